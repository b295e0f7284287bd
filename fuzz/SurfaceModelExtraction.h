#pragma once
// What a writer module asks of a surface B-rep model it was handed: the
// face-by-face extraction in the converting modes and the copying one, each
// face extracted on its own, and the canonical axes of its faces. Run on
// every model a target reads, so that geometry from a file reaches the
// surface recognisers and the canonical-surface conversion.

#include <cstdint>

#include "FuzzSupport.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "legacy/extraction/RkCanonicFaceAxe.h"
#include "legacy/extraction/RkFaceExtraction.h"
#include "topology/RkBrepData.h"

namespace palvex::fuzz {

// Faces extracted one by one and models walked per item: enough to reach
// every path, bounded so that a large model stays a quick input.
constexpr std::uint32_t kExtractedFaces = 8;
constexpr std::uint32_t kExtractedModels = 4;

inline void CheckExtracted(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) {
    for (std::uint32_t i = 0; i < output.size; ++i) {
        PALVEX_FUZZ_CHECK(output.data[i]);
    }
}

inline void ExtractSurfaceModel(RkBrepModel& model) {
    if (!model.IsSurface()) {
        RkgArray<RkgCountedPtr<RkRepresentationItem>> output;
        PALVEX_FUZZ_CHECK(model.Extract(RkExtractParameters(), 1e-6, output) == 0);
        PALVEX_FUZZ_CHECK(output.size == 0);
        return;
    }
    const double tolerance = model.GetTolerance();
    for (const std::uint32_t mode : {1u, 2u, 3u}) {
        RkgArray<RkgCountedPtr<RkRepresentationItem>> output;
        (void)model.Extract(RkExtractParameters(mode, 1, 1, 1, mode == 1 ? 1 : 0), tolerance > 0.0 ? tolerance : 1e-6,
                            output);
        CheckExtracted(output);
    }
}

// The models the item hands out, then the item's faces on their own and
// its canonical face axes.
inline void ExtractSurfaceModels(RkRepresentationItem& item) {
    RkgArray<RkBrepModel*> models;
    (void)item.GetBrepModels(models);
    std::uint32_t faces = 0;
    for (std::uint32_t i = 0; i < models.size && i < kExtractedModels; ++i) {
        if (RkBrepModel* const model = models.data[i]) {
            const RkgCountedPtr<RkBrepModel> held(model);
            ExtractSurfaceModel(*model);
            if (const RkBrepData* const data = model->GetBrepData()) {
                faces = data->FaceCount();
            }
        }
    }
    const RkgCountedPtr<RkPRCAllBase> held(&item);
    for (std::uint32_t face = 0; face < faces && face < kExtractedFaces; ++face) {
        RkRepresentationItem* out = nullptr;
        const std::uint32_t status = ExtractFace(&held, face, &out);
        PALVEX_FUZZ_CHECK(status == 0 ? out != nullptr : out == nullptr);
        const RkgCountedPtr<RkRepresentationItem> adopted(out);
    }
    RkCanonicFaceAxeArray axes;
    if (ComputeCanonicFaceAxes(&held, axes, 0xFFFFFFFFu) == 0) {
        for (std::uint32_t i = 0; i < axes.size; ++i) {
            PALVEX_FUZZ_CHECK(axes.data[i].FaceIndex < faces);
        }
    } else {
        PALVEX_FUZZ_CHECK(axes.size == 0);
    }
}

}  // namespace palvex::fuzz
