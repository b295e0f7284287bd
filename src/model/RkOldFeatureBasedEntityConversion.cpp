// Conversion of a feature-based entity: its items convert in place; a
// converted copy takes the source's settings and deep copies of its feature
// trees. Here, where the conversion options are known.

#include <cstdint>

#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/structure/RkBrepConversionOptions.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

using ItemList = RkOldFeatureBasedEntity::ItemList;

// Each feature of each parameter, in order; a null parameter or feature is a
// broken tree.
template <class Visit>
void ForEachFeature(const RkOldFeatureBasedEntity::ParameterList& parameters, Visit visit) {
    for (std::uint32_t p = 0; p < parameters.size; ++p) {
        const RkFeatureParameter* parameter = parameters.data[p].Get();
        if (parameter == nullptr) {
            RaiseStrongAssert();
        }
        std::uint32_t count = 0;
        const RkgCountedPtr<RkFeature>* features = parameter->GetFeatures(count);
        for (std::uint32_t f = 0; f < count; ++f) {
            if (features[f].IsNull()) {
                RaiseStrongAssert();
            }
            visit(*features[f]);
        }
    }
}

// The options every item conversion of the entity receives: the caller's,
// with approximationMode1 set.
RkBrepConversionOptions EntityConversionOptions(const RkBrepConversionOptions& options) {
    RkBrepConversionOptions copy(options);
    copy.approximationMode1 = 1;
    return copy;
}

// The topology references of the trees' face references, held for the
// item conversions, which may retarget or drop entries. They live inside the
// references that own them, so each is pinned with one reference of its own
// while the list holds it, and unpinned (never deleted) afterwards.
class PinnedFaceReferences {
public:
    explicit PinnedFaceReferences(const RkgArray<RkFeatureReferenceGeometry*>& references) {
        for (std::uint32_t i = 0; i < references.size; ++i) {
            RkReferenceOnTopoItem& reference = references.data[i]->TopologyReference;
            reference.AddReference();
            pinned.Append(&reference);
            list.Append(RkgCountedPtr<RkReferenceOnTopoItem>(&reference));
        }
    }
    PinnedFaceReferences(const PinnedFaceReferences&) = delete;
    PinnedFaceReferences& operator=(const PinnedFaceReferences&) = delete;
    ~PinnedFaceReferences() {
        list.Clear();
        for (std::uint32_t i = 0; i < pinned.size; ++i) {
            pinned.data[i]->RemoveReference();
        }
    }

    RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>> list;

private:
    RkgArray<RkReferenceOnTopoItem*> pinned;
};

// The creator's reference to an entity it hands out at count 0: given up
// without deleting, whichever way the creation ends.
class CreatorReference {
public:
    explicit CreatorReference(RkOldFeatureBasedEntity* entity) : held(entity) { held->AddReference(); }
    CreatorReference(const CreatorReference&) = delete;
    CreatorReference& operator=(const CreatorReference&) = delete;
    ~CreatorReference() { held->RemoveReference(); }

private:
    RkOldFeatureBasedEntity* held;
};

}  // namespace

std::uint32_t RkOldFeatureBasedEntity::Convert(const RkBrepConversionOptions& options,
                                               RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& references,
                                               RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& referenceHolders) {
    (void)references;
    const RkBrepConversionOptions entityOptions = EntityConversionOptions(options);
    RkgArray<RkRepresentationItem*> items;
    for (const ItemList* list : {&resultItems, &referenceItems}) {
        for (std::uint32_t i = 0; i < list->size; ++i) {
            if (!list->data[i].IsNull()) {
                (void)list->data[i]->CollectItems(items);
            }
        }
    }
    RkgArray<RkFeatureReferenceGeometry*> faceReferences;
    ForEachFeature(featureParameters, [&](RkFeature& feature) { feature.CollectResultFaceReferences(faceReferences); });
    PinnedFaceReferences faces(faceReferences);
    // The items' own answers are theirs: a failed conversion leaves its item
    // as it was.
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // A set collects itself before its members; only the members convert.
        if (items.data[i] != nullptr && !items.data[i]->IsOfType(kRkSetType)) {
            (void)items.data[i]->Convert(entityOptions, faces.list, referenceHolders);
        }
    }
    return 0;
}

std::uint32_t RkOldFeatureBasedEntity::CreateConverted(const RkBrepConversionOptions& options,
                                                       RkOldFeatureBasedEntity*& out) const {
    const RkBrepConversionOptions entityOptions = EntityConversionOptions(options);
    (void)entityOptions;
    auto* converted = new RkOldFeatureBasedEntity();
    out = converted;
    const CreatorReference hold(converted);
    (void)CopyItemSettings(*converted, *this);
    // The items' conversion into the new entity moves nothing in this
    // library: it keeps no result or reference item, and the face maps it
    // would fill stay empty.
    RkgArray<void*> resultFaces;
    RkgArray<void*> resultOwners;
    RkgArray<void*> referenceFaces;
    RkgArray<void*> referenceOwners;

    ParameterList& copies = converted->GetFeatureParameters();
    {
        const FeatureCopyContextScope scope(&resultItems, &referenceItems, &converted->resultItems,
                                            &converted->referenceItems);
        for (std::uint32_t i = 0; i < featureParameters.size; ++i) {
            const RkFeatureParameter* source = featureParameters.data[i].Get();
            if (source == nullptr) {
                RaiseStrongAssert();
            }
            const std::uint32_t slot = copies.Append(RkgOwnedPtr<RkFeatureParameter>());
            copies.data[slot] = source->DeepCopy();
            if (copies.data[slot].Get() != nullptr) {
                (void)copies.data[slot]->AddFeatureBasedEntity(converted);
            }
        }
    }
    std::uint32_t status = 0;
    ForEachFeature(copies, [&](RkFeature& feature) {
        if (status == 0 && (feature.CollectFaceReferences(resultFaces, resultOwners, 1) != 0 ||
                            feature.CollectFaceReferences(referenceFaces, referenceOwners, 0) != 0)) {
            status = 0xFFFFFFFFu;
        }
    });
    return status;
}
