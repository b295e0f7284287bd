// B-rep models, planes and sets in PRC. Their user data carries what a
// legacy entity was before it became the model or set: its kind, source
// entity, features and record for a model; the source type, result items and
// feature parameters for a set, which travel while a feature write state of
// the set is current.

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "base/util/ThreadNestingScope.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkSet.h"
#include "geometry/RkSetExtraData.h"
#include "geometry/features/RkCsgSelect.h"
#include "geometry/features/RkFeature.h"
#include "serialization/legacy/RkFeatureTable.h"
#include "serialization/legacy/RkLegacySolidStreaming.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/items/RkPrcItems.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "topology/RkBrepData.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kBrepModelCode = 232;
constexpr std::uint32_t kPlaneCode = 235;
constexpr std::uint32_t kSetCode = 239;
// Kinds a model is given by its closedness alone.
constexpr std::uint32_t kClosedKind = kRkOldManifoldSolidBrepType;
constexpr std::uint32_t kOpenKind = kRkOldShellBasedSurfaceModelType;
// From this version a set's continuation is its user data.
constexpr std::uint32_t kSetUserDataVersion = 6300;
// Sets nested deeper than this in a file are damage, not data.
constexpr std::uint32_t kMaxSetReadDepth = 64;
// A type id takes a bit at least.
constexpr std::uint32_t kTypeIdBits = 1;

bool IsOpenKind(std::uint32_t kind) {
    return kind == kRkOldTrimmedSurfaceType || kind == kRkOldUntrimmedSurfaceType || kind == kOpenKind;
}

// The depth of the sets being read.
struct SetReads {};

// Fields 6.1 to 6.7 of a model: kind, source entity, features, and the
// record of the legacy entity being written, as the context inside the block
// sees it.
void WriteModelExtension(RkSerialization& stream, RkBrepModel& model) {
    stream.WriteUnsignedInteger(model.GetSourceType());
    RkCsgBooleanOperand* source = model.GetSourceEntity();
    stream.WriteBoolean(source != nullptr ? 1 : 0);
    if (source != nullptr) {
        source->Serialize(stream);
    }
    const RkgArray<RkgCountedPtr<RkFeature>>& features = model.SourceFeatureElements();
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < features.size; ++i) {
        count += features.data[i] ? 1 : 0;
    }
    stream.WriteUnsignedInteger(count);
    for (std::uint32_t i = 0; i < features.size; ++i) {
        if (features.data[i]) {
            features.data[i]->Serialize(stream);
        }
    }
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    const RkSpecificBaseData* record = context != nullptr ? context->SourceBaseData : nullptr;
    stream.WriteBoolean(record != nullptr ? 1 : 0);
    if (record != nullptr) {
        record->Serialize(stream);
    }
}

std::uint32_t ReadModelExtension(RkDeserialization& stream, RkBrepModel& model) {
    std::uint32_t kind = 0;
    std::uint32_t hasSource = 0;
    if (stream.ReadUnsignedInteger(kind) == 0 || stream.ReadBoolean(hasSource) == 0) {
        return PALVEX_TRACE_READ();
    }
    model.SetSourceType(kind);
    if (hasSource != 0) {
        RkgCountedPtr<RkStep> source;
        if (ReadLegacySolidObject(stream, source) == 0) {
            return PALVEX_TRACE_READ();
        }
        if (source && !source->IsOfType(kRkCsgBooleanOperandType)) {
            return PALVEX_READ_DAMAGED(stream);
        }
        // The record owns its entity: one read alone is handed over, not copied.
        auto* const entity = static_cast<RkCsgBooleanOperand*>(source.GetPointer());
        if (entity != nullptr && entity->GetReferenceCount() == 1) {
            source.Detach();
        }
        model.SetSourceEntity(entity);
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kTypeIdBits, count)) {
        return PALVEX_TRACE_READ();
    }
    RkgArray<RkgCountedPtr<RkFeature>>& features = model.SourceFeatureElements();
    features.Reserve(features.size + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkStep> feature;
        if (ReadLegacySolidObject(stream, feature) == 0) {
            return PALVEX_TRACE_READ();
        }
        if (!feature || !feature->IsOfType(kRkFeatureType)) {
            return PALVEX_READ_DAMAGED(stream);
        }
        features.Append(RkgCountedPtr<RkFeature>(static_cast<RkFeature*>(feature.GetPointer())));
    }
    std::uint32_t hasRecord = 0;
    if (stream.ReadBoolean(hasRecord) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (hasRecord == 0) {
        return 1;
    }
    auto record = std::make_unique<RkSpecificBaseData>();
    if (record->Deserialize(stream) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (RkDeserializationContext* context = stream.GetReadContext();
        context != nullptr && context->SourceBaseDataSlot != nullptr) {
        *context->SourceBaseDataSlot = std::move(record);
    }
    return 1;
}

// Fields 5.1 to 5.6 of a set, with a state of the set current in the
// context they are written in.
void WriteSetContinuation(RkSerialization& stream, RkSet& set) {
    std::optional<palvex::detail::FeatureTableScope<RkSerializationWriteContext>> state;
    if (RkSerializationWriteContext* context = stream.GetWriteContext(); context != nullptr) {
        state.emplace(*context, &set);
    }
    stream.WriteUnsignedInteger(set.GetSourceType());
    RkSetExtraData* extra = set.GetExtraData();
    stream.WriteBoolean(extra != nullptr ? 1 : 0);
    if (extra == nullptr) {
        return;
    }
    palvex::detail::WritePrcItemList(stream, extra->ResultItems, false);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < extra->FeatureParameters.size; ++i) {
        count += extra->FeatureParameters.data[i] ? 1 : 0;
    }
    stream.WriteUnsignedInteger(count);
    for (std::uint32_t i = 0; i < extra->FeatureParameters.size; ++i) {
        if (RkFeatureParameter* parameter = extra->FeatureParameters.data[i].Get(); parameter != nullptr) {
            parameter->Serialize(stream);
        }
    }
}

std::uint32_t ReadSetContinuation(RkDeserialization& stream, RkSet& set) {
    std::optional<palvex::detail::FeatureTableScope<RkDeserializationContext>> state;
    if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
        state.emplace(*context, &set);
    }
    std::uint32_t sourceType = 0;
    std::uint32_t hasExtra = 0;
    if (stream.ReadUnsignedInteger(sourceType) == 0 || stream.ReadBoolean(hasExtra) == 0) {
        return PALVEX_TRACE_READ();
    }
    set.SetSourceType(sourceType);
    if (hasExtra == 0) {
        return 1;
    }
    if (set.GetExtraData() == nullptr) {
        set.SetExtraData(new RkSetExtraData());
    }
    RkSetExtraData& extra = *set.GetExtraData();
    if (palvex::detail::ReadPrcItemList(stream, extra.ResultItems) == 0) {
        return PALVEX_TRACE_READ();
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kTypeIdBits, count)) {
        return PALVEX_TRACE_READ();
    }
    extra.FeatureParameters.Reserve(extra.FeatureParameters.size + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkFeatureParameter* parameter = nullptr;
        if (ReadFeatureParameter(stream, parameter) == 0) {
            return PALVEX_TRACE_READ();
        }
        if (parameter != nullptr) {
            // An owned-pointer array copies nothing in: an empty slot first.
            const std::uint32_t index = extra.FeatureParameters.Append(RkgOwnedPtr<RkFeatureParameter>());
            extra.FeatureParameters.data[index] = parameter;
        }
    }
    return 1;
}

}  // namespace

// The source record of a converted item.

SourceBaseDataGuard::SourceBaseDataGuard(RkSerializationWriteContext* context, const RkSpecificBaseData* record)
    : Context(context) {
    if (context == nullptr) {
        return;
    }
    Saved = context->SourceBaseData;
    context->SourceBaseData = record;
    if (RkSerializationWriteContext* linked = context->GetLinkedContext(); linked != nullptr) {
        SavedLinked = linked->SourceBaseData;
        linked->SourceBaseData = record;
    }
}

SourceBaseDataGuard::~SourceBaseDataGuard() {
    if (Context == nullptr) {
        return;
    }
    Context->SourceBaseData = Saved;
    if (RkSerializationWriteContext* linked = Context->GetLinkedContext(); linked != nullptr) {
        linked->SourceBaseData = SavedLinked;
    }
}

// B-rep models.

void RkBrepModel::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kBrepModelCode, "PRC_TYPE_RI_BrepModel");
    WriteContent(stream);
}

void RkBrepModel::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    palvex::detail::WritePrcGeometryReference(stream, GetBrepData());
    stream.WriteBoolean(IsOpenKind(GetSourceType()) ? 0 : 1);
    palvex::detail::WritePrcUserData(stream, *this, [this](RkSerialization& s) { WriteModelExtension(s, *this); });
}

std::uint32_t RkBrepModel::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareWritePRC(context);
    if (RkBrepData* data = GetBrepData(); data != nullptr) {
        data->PrepareWritePRC(context);
    }
    return 1;
}

std::uint32_t RkBrepModel::ReadPRC(RkDeserialization& stream) {
    if (RkRepresentationItem::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t hasData = 0;
    if (palvex::detail::ReadPrcGeometryReference(stream, *this, hasData) == 0) {
        return FailPrcRead(stream);
    }
    // A model whose closedness cannot be read is damaged, not open.
    std::uint32_t closed = 0;
    if (stream.ReadBoolean(closed) == 0) {
        return FailPrcRead(stream);
    }
    SetSourceType(closed != 0 ? kClosedKind : kOpenKind);
    CountReadEntityForStatistics(stream, this, hasData != 0 ? 1 : 0);
    return palvex::detail::ReadPrcEntityEnd(
        stream, *this, kBrepModelCode,
        [this](RkDeserialization& s, std::uint32_t) { return ReadModelExtension(s, *this); },
        palvex::detail::PrcUserDataContext::Current);
}

// Planes.

void RkPlane::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPlaneCode, "PRC_TYPE_RI_Plane");
    WriteBaseContent(stream);
    palvex::detail::WritePrcGeometryReference(stream, GetBrepData());
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkPlane::ReadPRC(RkDeserialization& stream) {
    if (RkRepresentationItem::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t hasData = 0;
    if (palvex::detail::ReadPrcGeometryReference(stream, *this, hasData) == 0 ||
        stream.ReadSchemaForType(kPlaneCode) == 0) {
        return FailPrcRead(stream);
    }
    // The user data is kept in every mode; a block that cannot be read is
    // damage, not an empty one.
    return ReadBitArray(stream, kPrcUserDataKey, this) != 0 ? 1 : FailPrcRead(stream);
}

// Sets.

void RkSet::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kSetCode, "PRC_TYPE_RI_Set");
    WriteContent(stream);
}

void RkSet::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    palvex::detail::WritePrcItemList(stream, items, true);
    if (stream.GetVersion() < kSetUserDataVersion) {
        WriteSetContinuation(stream, *this);
        return;
    }
    palvex::detail::WritePrcUserData(stream, *this, [this](RkSerialization& s) { WriteSetContinuation(s, *this); });
}

std::uint32_t RkSet::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareWritePRC(context);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (RkRepresentationItem* item = items.data[i].GetPointer(); item != nullptr) {
            item->PrepareWritePRC(context);
        }
    }
    return 1;
}

bool palvex::detail::NestsSetsPastReadBound(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items) {
    // The sets below each set, counted with it, once it is done: a set shared
    // by many others is walked once.
    std::unordered_map<const RkSet*, std::uint32_t> heights;
    struct Open {
        const RkSet* set;
        std::uint32_t next;
        std::uint32_t below;
    };
    std::vector<Open> open;
    // The nesting a member starts at, under the open sets; false when it
    // goes past the bound.
    const auto enter = [&](const RkRepresentationItem* item) {
        const RkSet* set = item != nullptr && item->IsOfType(kRkSetType) ? static_cast<const RkSet*>(item) : nullptr;
        if (set == nullptr) {
            return true;
        }
        std::uint32_t height = 0;
        if (const auto done = heights.find(set); done != heights.end()) {
            height = done->second;
        } else if (open.size() < kMaxSetReadDepth) {
            open.push_back({set, 0, 0});
            return true;
        } else {
            // One more level than the reader takes (or a set under itself).
            return false;
        }
        if (open.size() + height > kMaxSetReadDepth) {
            return false;
        }
        if (!open.empty()) {
            open.back().below = std::max(open.back().below, height);
        }
        return true;
    };
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (!enter(items.data[i].GetPointer())) {
            return true;
        }
        while (!open.empty()) {
            Open& top = open.back();
            if (top.next < top.set->Items().size) {
                if (!enter(top.set->Items().data[top.next++].GetPointer())) {
                    return true;
                }
                continue;
            }
            const std::uint32_t height = top.below + 1;
            heights[top.set] = height;
            open.pop_back();
            if (!open.empty()) {
                open.back().below = std::max(open.back().below, height);
            }
        }
    }
    return false;
}

std::uint32_t RkSet::ReadPRC(RkDeserialization& stream) {
    const palvex::detail::ThreadNestingScope<SetReads> depth;
    if (depth.Depth() > kMaxSetReadDepth) {
        return FailPrcRead(stream);
    }
    if (RkRepresentationItem::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    // B-rep models count themselves as they are read.
    const auto count = [&stream](RkRepresentationItem& item) {
        if (item.GetPRCType() != kBrepModelCode) {
            CountReadEntityForStatistics(stream, &item, 0);
        }
    };
    if (palvex::detail::ReadPrcItemList(stream, items, count) == 0 || stream.ReadSchemaForType(kSetCode) == 0) {
        return FailPrcRead(stream);
    }
    if (stream.GetVersion() < kSetUserDataVersion) {
        return ReadSetContinuation(stream, *this) != 0 ? 1 : FailPrcRead(stream);
    }
    return palvex::detail::ReadPrcUserData(
        stream, *this, [this](RkDeserialization& s, std::uint32_t) { return ReadSetContinuation(s, *this); });
}
