#pragma once
// The extraction pass of the feature targets: every feature a target read
// extracts in Modes 1, 2 and 3, so that hostile trees (rings, null slots,
// copies without placement, NaN directions) reach the feature extraction.
// Every entry appended must hold an item, and the call must leave the
// caller's list of taken items as it gave it.

#include <cstdint>

#include "FuzzSupport.h"
#include "geometry/RkExtractParameters.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/extraction/RkFeatureExtractParameters.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "serialization/legacy/RkFeatureTable.h"
#include "serialization/legacy/RkLegacySolidStreaming.h"

namespace palvex::fuzz {

inline void ExtractFeatureInEveryMode(RkFeature& feature) {
    for (const std::uint32_t mode : {1u, 2u, 3u}) {
        RkFeatureExtractParameters parameters;
        parameters.Mode = mode;
        RkgArray<RkgCountedPtr<RkRepresentationItem>> made;
        PALVEX_FUZZ_CHECK(feature.ExtractFeature(parameters, 1e-3, made) == 0);
        PALVEX_FUZZ_CHECK(parameters.ExtractedItems.size == 0);
        PALVEX_FUZZ_CHECK(mode != 2 || made.size == 0);
        for (std::uint32_t i = 0; i < made.size; ++i) {
            PALVEX_FUZZ_CHECK(!made.data[i].IsNull());
        }
    }
}

// Each feature of each parameter (null slots skipped).
inline void ExtractParameterFeatures(const RkgArray<RkgOwnedPtr<RkFeatureParameter>>& parameters) {
    for (std::uint32_t p = 0; p < parameters.size; ++p) {
        const RkFeatureParameter* parameter = parameters.data[p].Get();
        if (parameter == nullptr) {
            continue;
        }
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* features = parameter->GetFeatures(count);
        for (std::uint32_t f = 0; features != nullptr && f < count; ++f) {
            if (!features[f].IsNull()) {
                ExtractFeatureInEveryMode(*features[f]);
            }
        }
    }
}

// An item extracted in every mode: whatever it answers, every entry holds an
// item.
inline void ExtractItemInEveryMode(RkRepresentationItem& item) {
    for (const std::uint32_t mode : {1u, 2u, 3u}) {
        RkExtractParameters parameters;
        parameters.Mode = mode;
        RkgArray<RkgCountedPtr<RkRepresentationItem>> made;
        (void)item.Extract(parameters, 1e-3, made);
        for (std::uint32_t i = 0; i < made.size; ++i) {
            PALVEX_FUZZ_CHECK(!made.data[i].IsNull());
        }
    }
}

// The input read again as the feature target `kind` reads it (0 an entity,
// 1 parameters in the table of `owner`, 2 a feature-based solid), whatever
// the read answers, and everything read extracted.
inline void ExtractFeatureTargetInput(std::uint32_t kind, const std::uint8_t* data, std::size_t size,
                                      std::uint32_t version, RkOldFeatureBasedEntity* owner) {
    RkDeserializationContext context(version);
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    switch (kind % 3) {
        case 0: {
            const RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
            (void)entity->Deserialize(stream);
            ExtractItemInEveryMode(*entity);
            ExtractParameterFeatures(entity->FeatureParameters());
            break;
        }
        case 1: {
            RkgArray<RkgOwnedPtr<RkFeatureParameter>> parameters;
            {
                RkFeatureTable table(owner);
                const FeatureReadTableScope scope(stream, &table);
                std::uint32_t count = 0;
                bool fine = palvex::detail::ReadCount(stream, 8, count);
                for (std::uint32_t i = 0; i < count && fine; ++i) {
                    RkFeatureParameter* read = nullptr;
                    fine = ReadFeatureParameter(stream, read) == 1;
                    const std::uint32_t slot = parameters.Append(RkgOwnedPtr<RkFeatureParameter>());
                    parameters.data[slot] = read;
                }
            }
            ExtractParameterFeatures(parameters);
            break;
        }
        default: {
            const RkgCountedPtr<RkOldFeatureBasedSolid> solid(new RkOldFeatureBasedSolid());
            (void)solid->Deserialize(stream);
            ExtractItemInEveryMode(*solid);
            for (std::uint32_t i = 0; i < solid->Elements().size; ++i) {
                if (!solid->Elements().data[i].IsNull()) {
                    ExtractFeatureInEveryMode(*solid->Elements().data[i]);
                }
            }
            break;
        }
    }
}

}  // namespace palvex::fuzz
