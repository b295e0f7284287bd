// The conversions between a set and the classes it stands for: a geometric
// set of the model and a legacy feature-based entity. They need both classes,
// so they are kept on the model floor while the set itself sits in geometry.

#include <vector>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkSet.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkGeometricSet.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

constexpr std::uint32_t kCopyParameterType = 1000255;

// The record, stored tessellation, placement and attributes that a set and
// the class it stands for carry alike.
void CopyCommonSettings(RkRepresentationItem& target, const RkRepresentationItem& source) {
    if (const RkSpecificBaseData* record = source.GetSpecificBaseData()) {
        target.SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    target.SetStoredTessellation(source.GetStoredTessellation().GetPointer());
    target.SetCoordinateSystem(source.GetCoordinateSystem());
    target.SetAdditionalDataList(source.CloneAdditionalDataList());
}

// The entity consumes each parameter of the list in order (its slot is left
// empty). AddFeature stores a copy and destroys the one given, so a copy
// parameter is re-pointed at the entity's copy of its source: before it is
// added when the source came first, afterwards when it comes later.
void AdoptParameters(RkOldFeatureBasedEntity& entity, RkgArray<RkgOwnedPtr<RkFeatureParameter>>& parameters) {
    const std::uint32_t count = parameters.size;
    std::vector<const RkFeatureParameter*> given(count, nullptr);
    std::vector<RkFeatureParameter*> stored(count, nullptr);
    for (std::uint32_t i = 0; i < count; ++i) {
        given[i] = parameters.data[i].Get();
    }
    const auto counterpart = [&](const RkFeatureParameter* source, std::uint32_t first, std::uint32_t last,
                                 RkFeatureParameter*& out) {
        for (std::uint32_t j = first; j < last; ++j) {
            if (source != nullptr && given[j] == source) {
                out = stored[j];
                return true;
            }
        }
        return false;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        RkFeatureParameter* const parameter = parameters.data[i].Detach();
        if (parameter == nullptr) {
            continue;
        }
        if (parameter->IsOfType(kCopyParameterType)) {
            auto* const copy = static_cast<RkFeatureParameterCopy*>(parameter);
            counterpart(copy->Source, 0, i, copy->Source);
        }
        const std::uint32_t index = entity.AddFeature(parameter);
        if (index == 0xFFFFFFFF) {
            delete parameter;
            continue;
        }
        stored[i] = entity.FeatureParameters().data[index].Get();
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (stored[i] != nullptr && stored[i]->IsOfType(kCopyParameterType)) {
            auto* const copy = static_cast<RkFeatureParameterCopy*>(stored[i]);
            counterpart(copy->Source, i + 1, count, copy->Source);
        }
    }
}

}  // namespace

std::uint32_t RkSet::CreateFromEntity(RkRepresentationItem* source, RkSet*& out) {
    out = nullptr;
    if (source == nullptr) {
        return 200;
    }
    const bool geometricSet = source->IsOfType(kRkGeometricSetType);
    if (!geometricSet && !source->IsOfType(kRkOldFeatureBasedEntityType)) {
        return 20;
    }
    RkgCountedPtr<RkSet> set(new RkSet);
    if (geometricSet) {
        auto& geometric = static_cast<RkGeometricSet&>(*source);
        for (const RkGeometricSet::MemberList* list :
             {&geometric.Points(), &geometric.Curves(), &geometric.Surfaces(), &geometric.Entities()}) {
            set->items.AppendArray(*list);
        }
        if (geometric.IsBoxComputed()) {
            double box[6];
            if (geometric.ComputeBoundingBox(box, 0) == 0) {
                set->boundingBox = Box3(Point3(box[0], box[1], box[2]), Point3(box[3], box[4], box[5]));
                set->boxComputed = 1;
            }
        }
    } else {
        const auto& entity = static_cast<const RkOldFeatureBasedEntity&>(*source);
        set->items.AppendArray(entity.ResultItems());
        RkgCountedPtr<RkSetExtraData> extra(new RkSetExtraData());
        const auto& features = entity.FeatureParameters();
        for (std::uint32_t i = 0; i < features.size; ++i) {
            // The entity keeps its own: the owned slot takes a copy.
            const std::uint32_t slot = extra->FeatureParameters.Append(RkgOwnedPtr<RkFeatureParameter>());
            extra->FeatureParameters.data[slot] = features.data[i].Get();
        }
        // The set may outlive the entity: its copy parameters name its own.
        palvex::detail::RepointCopySources(features, extra->FeatureParameters);
        extra->ResultItems.AppendArray(entity.ReferenceItems());
        extra->EntityPointer = entity.Auxiliary();
        set->SetExtraData(extra.GetPointer());
    }
    set->sourceType = source->GetType();
    CopyCommonSettings(*set, *source);
    if (RkSpecificBaseData* record = set->GetSpecificBaseData()) {
        const std::uint16_t behaviour = record->GetBehaviour();
        if ((behaviour & RkGraphics::kShowBit) == 0) {
            record->SetBehaviour(static_cast<std::uint16_t>(behaviour | RkGraphics::kShowSonPriorityBit));
        }
    }
    out = set.Detach();
    return 0;
}

std::uint32_t RkSet::ConvertBack(ItemPtr& out) {
    out = nullptr;
    if (sourceType == kRkOldFeatureBasedEntityType) {
        RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity);
        for (std::uint32_t i = 0; i < items.size; ++i) {
            if (!items.data[i].IsNull()) {
                entity->AddResultItem(items.data[i], nullptr);
            }
        }
        if (RkSetExtraData* extra = extraData.GetPointer()) {
            for (std::uint32_t i = 0; i < extra->ResultItems.size; ++i) {
                entity->AddReferenceItem(extra->ResultItems.data[i], nullptr);
            }
            AdoptParameters(*entity, extra->FeatureParameters);
            entity->SetAuxiliary(extra->EntityPointer);
        }
        CopyCommonSettings(*entity, *this);
        out = entity.GetPointer();
        return 0;
    }
    if (sourceType != kRkGeometricSetType) {
        return 0xFFFFFFFF;
    }
    RkgCountedPtr<RkGeometricSet> geometric(new RkGeometricSet);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        geometric->AddRepresentationItem(items[static_cast<std::int32_t>(i)], false);
    }
    if (boxComputed != 0) {
        geometric->SetCachedBox(boundingBox);
    }
    CopyCommonSettings(*geometric, *this);
    out = geometric.GetPointer();
    return 0;
}
