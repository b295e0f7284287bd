// The legacy representation items in PRC. They have no form of their own:
// the writer of one item converts them into B-rep models, poly B-rep models
// or sets, or leaves them out. What they do is prepare: each registers what
// its converted item will refer to, every member under the member's own
// scale. Their reads fail.

#include "geometry/RkCoordinateSystem.h"
#include "geometry/features/RkCsgSelect.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "legacy/RkOldSolidModel.h"
#include "model/RkGeometricSet.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "topology/RkBrepData.h"

namespace {

// The member's preparation with its own scale in force.
void PrepareMember(RkSerializationWriteContext& context, RkRepresentationItem* member) {
    if (member == nullptr) {
        return;
    }
    const WriteScaleGuard scale(&context, member);
    member->PrepareWritePRC(context);
}

// The exact or faceted item a solid model wraps (none at its own level).
void PrepareHeldItems(RkSerializationWriteContext& context, const RkOldSolidModel& model) {
    PrepareMember(context, model.GetBrepItem());
    PrepareMember(context, model.GetPolyItem());
}

void PrepareMembers(RkSerializationWriteContext& context, const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items) {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        PrepareMember(context, items.data[i].GetPointer());
    }
}

// What a legacy class's own PRC read answers: it has no form to read.
std::uint32_t NoLegacyRead(RkDeserialization& stream, const char* file = __builtin_FILE(),
                           std::uint32_t line = __builtin_LINE()) {
    stream.Fail(kRkgInputDamaged);
    return TraceReadError(1, file, line);
}

}  // namespace

std::uint32_t RkOldPureBrep::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareWritePRC(context);
    if (RkBrepData* data = GetBrepData(); data != nullptr) {
        data->PrepareWritePRC(context);
    }
    return 1;
}

std::uint32_t RkOldPureBrep::ReadPRC(RkDeserialization& stream) { return NoLegacyRead(stream); }

std::uint32_t RkOldPolyBrep::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareWritePRC(context);
    if (RkAnyTessData* tessellation = GetStoredTessellation().GetPointer(); tessellation != nullptr) {
        tessellation->PrepareSerialize(context);
    }
    return 1;
}

std::uint32_t RkOldPolyBrep::ReadPRC(RkDeserialization& stream) { return NoLegacyRead(stream); }

// A solid model's tessellation is its held item's: the held items are
// prepared first, under their own scale, so that the model's own base
// preparation finds the mesh registered already instead of registering it
// under the model's scale.
std::uint32_t RkOldSolidModel::PrepareWritePRC(RkSerializationWriteContext& context) {
    PrepareHeldItems(context, *this);
    RkRepresentationItem::PrepareWritePRC(context);
    return 1;
}

std::uint32_t RkOldSolidModel::ReadPRC(RkDeserialization& stream) { return NoLegacyRead(stream); }

std::uint32_t RkOldPureCsgSolid::PrepareWritePRC(RkSerializationWriteContext& context) {
    // The resulting item of a CSG solid or a faceted one, first for the
    // reason above.
    PrepareHeldItems(context, *this);
    RkRepresentationItem::PrepareWritePRC(context);
    if (RkCsgBooleanOperand* root = GetRoot(); root != nullptr) {
        root->PrepareSerialize(context);
    }
    return 1;
}

std::uint32_t RkOldFeatureBasedSolid::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkOldPureBrep* result = GetBrepItem();
    {
        const WriteScaleGuard scale(&context, result);
        if (result != nullptr) {
            result->PrepareWritePRC(context);
        }
        // The model made of the solid writes its features in its extension
        // block: they and the items they name (result references included)
        // are prepared there, as a feature-based entity's are.
        RkSerializationWriteContext* linked = context.GetLinkedContext();
        RkSerializationWriteContext& block = linked != nullptr ? *linked : context;
        for (std::uint32_t i = 0; i < Elements().size; ++i) {
            block.PrepareFeature(Elements().data[i].GetPointer());
        }
    }
    // After the resulting item, whose mesh is the solid's (see above).
    RkRepresentationItem::PrepareWritePRC(context);
    return 1;
}

std::uint32_t RkGeometricSet::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareWritePRC(context);
    PrepareMembers(context, Points());
    PrepareMembers(context, Curves());
    PrepareMembers(context, Surfaces());
    PrepareMembers(context, Entities());
    return 1;
}

std::uint32_t RkGeometricSet::ReadPRC(RkDeserialization& stream) { return NoLegacyRead(stream); }

std::uint32_t RkOldFeatureBasedEntity::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareWritePRC(context);
    const ItemList& references = ReferenceItems();
    for (std::uint32_t i = 0; i < references.size; ++i) {
        if (RkRepresentationItem* item = references.data[i].GetPointer(); item != nullptr) {
            item->PrepareWritePRC(context);
        }
    }
    // The set made of the entity writes these in its extension block.
    RkSerializationWriteContext* linked = context.GetLinkedContext();
    RkSerializationWriteContext& block = linked != nullptr ? *linked : context;
    const ItemList& results = ResultItems();
    for (std::uint32_t i = 0; i < results.size; ++i) {
        if (RkRepresentationItem* item = results.data[i].GetPointer(); item != nullptr) {
            item->PrepareWritePRC(block);
        }
    }
    for (std::uint32_t i = 0; i < FeatureParameters().size; ++i) {
        if (RkFeatureParameter* parameter = FeatureParameters().data[i].Get(); parameter != nullptr) {
            parameter->PrepareSerialize(block);
        }
    }
    return 1;
}

std::uint32_t RkOldFeatureBasedEntity::ReadPRC(RkDeserialization& stream) { return NoLegacyRead(stream); }
