#pragma once
// A legacy feature-based entity: feature trees, the items that make up its
// result and the items its features only refer to. Everything that asks an
// item for geometry is answered from the result items; the trees serve
// writers, copies, validity checks and the extraction.
// Members on other floors (see docs/layout.md): model, serialization/items, serialization/legacy.

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkFeatureParameter.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkBrepExtractParameters;
class RkBrepModel;
class RkPolyBrepModel;

class PALVEX_API RkOldFeatureBasedEntity : public RkRepresentationItem {
public:
    using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;
    using ParameterList = RkgArray<RkgOwnedPtr<RkFeatureParameter>>;

    RkOldFeatureBasedEntity() noexcept;
    // The parameters' Clone (features shared, not registered with the
    // entity), then every result item through AddResultItem and every
    // reference item through AddReferenceItem, in order.
    RkOldFeatureBasedEntity(const ParameterList& parameters, const ItemList& results, const ItemList& references);
    // The item part; the parameters' Clone, registered with the copy (a copy
    // parameter naming one of the source's parameters names the copy's); the
    // items and the auxiliary object shared.
    RkOldFeatureBasedEntity(const RkOldFeatureBasedEntity& other);
    // Every parameter leaves its features' owners before any is destroyed.
    ~RkOldFeatureBasedEntity() override;

    // 1000202.
    RKG_KIND(RkRepresentationItem);
    // 239.
    std::uint32_t GetPRCType() const override;
    // Reference items in the context; result items and feature parameters in
    // its linked context, where the set made of the entity writes them. A
    // read of this class fails.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Native record (type id 1000202): the item content, the result items,
    // the reference items (below 3279 one that is also a result as its
    // result index) and the feature parameters, travelling inside a feature
    // table of the entity. Streams below 4015 name the items features refer
    // to in the table's old lists, converted once the entity is read.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    // 1, or 0 with the input status set (what was read stays).
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // Slots 20 and 21: the output emptied, then every result item's models
    // appended in order (an item met twice gives its models twice). 0.
    std::uint32_t GetBrepModels(RkgArray<RkBrepModel*>& models) override;
    std::uint32_t GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) override;
    // Slot 23: the result items' counts summed.
    std::uint32_t EntityCount() const override;
    // Slot 26: the union of the result items' boxes (items without a box
    // skipped). 0, or 200 with the box empty when no result item gives one.
    std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t flag) override;
    // Slot 27: every result item's; the last nonzero status, else 0.
    std::uint32_t GetTessellation(RkGraphicParameters& parameters) override;
    // Slot 28: every result item with the chord height of the entity's box
    // (the caller's chord height when there is no box); the caller's record
    // comes back unchanged. The last nonzero status, else 0.
    std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                               std::uint8_t* unused) override;
    // Slot 29: no result item, or the first one is empty.
    bool IsEmpty() const override;
    // Slot 30: new result and reference items (their Clone) and deep copies
    // of the trees whose references name the new items. Slot 31: the items
    // shared and the trees' shallow copies. Either way a copy parameter
    // names the copy's own parameter, and the source's features list only
    // the source as owner.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // Slot 33: the request takes the entity's box and its chord height (kept
    // afterwards; nothing without a box), then every result item draws. The
    // last nonzero status, else 0.
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override;
    // Slot 40.
    ParameterList& GetFeatureParameters() noexcept { return featureParameters; }
    // Slot 41: the output emptied. 0.
    std::uint32_t ExtractFaceItems(const RkBrepExtractParameters& parameters,
                                   RkgArray<RkgCountedPtr<RkRepresentationItem>>& output);
    // Slot 42: every feature of every parameter checked against the entity;
    // the first nonzero answer, else 0.
    std::uint32_t CheckValidity() const;

    // Takes over a parameter no one else holds: the entity keeps its Clone,
    // registered with the entity, and destroys the given one. The new index,
    // or 0xFFFFFFFF (nothing taken) for null or a shared one.
    std::uint32_t AddFeature(RkFeatureParameter* feature);
    // Destroys the first held parameter equal to the given one (which stays
    // with the caller), after it leaves its features' owners; a copy
    // parameter that named it is left without source. Its former index, or
    // 0xFFFFFFFF.
    std::uint32_t RemoveFeature(const RkFeatureParameter* feature);
    // `fromReferences` (when given) receives the item's former index among the
    // reference items, or 0xFFFFFFFF. Answers the item's result index, or
    // 0xFFFFFFFF when the item is not of an accepted kind.
    std::uint32_t AddResultItem(const RkgCountedPtr<RkRepresentationItem>& item, std::uint32_t* fromReferences);
    // A result item answers its result index with `inReferences` 0; any
    // other accepted item its index among the reference items (appended
    // when absent) with `inReferences` 1. 0xFFFFFFFF (flag 1) for an item
    // of a kind not accepted.
    std::uint32_t AddReferenceItem(const RkgCountedPtr<RkRepresentationItem>& item, std::uint8_t* inReferences);
    // Asks every parameter; 1 with nothing changed when every one answers 1
    // (so also without parameters; a copy parameter whose source answers 1
    // counts as answering 1). Otherwise those parameters go, the item leaves
    // the result items, and geometric sets and sets among the results that
    // the item's removal empties go too: 0.
    std::uint32_t RemoveResultItem(const RkgCountedPtr<RkRepresentationItem>& item, std::uint8_t flag);
    // Every feature of every parameter replaces the item; -1 at the first
    // that does not answer 0, else 0.
    std::uint32_t ReplaceItem(const RkgCountedPtr<RkRepresentationItem>* oldItem,
                              const RkgCountedPtr<RkRepresentationItem>* newItem, std::int32_t mode);
    // `out` takes the one result item itself (without `force`), else a new
    // set of all result items; that item then gets the entity's record,
    // stored tessellation, coordinate system and attributes. With `transfer`
    // the entity gives its results up and the item records the entity as
    // its source. 0.
    std::uint32_t GetResultItem(std::uint8_t force, std::uint8_t transfer, RkgCountedPtr<RkRepresentationItem>& out);

    // The item's index among the result (reference) items, or -1; a lookup
    // through a pointer map once the lists are long.
    std::int32_t FindResultItem(const RkRepresentationItem* item) const;
    std::int32_t FindReferenceItem(const RkRepresentationItem* item) const;

    const ParameterList& FeatureParameters() const noexcept { return featureParameters; }
    const RkgCountedPtr<RkgCountedObject>& Auxiliary() const noexcept { return auxiliary; }
    void SetAuxiliary(const RkgCountedPtr<RkgCountedObject>& object) { auxiliary = object; }
    const ItemList& ResultItems() const noexcept { return resultItems; }
    const ItemList& ReferenceItems() const noexcept { return referenceItems; }

    // Whether the entity may hold the item as a result or reference.
    static bool IsAcceptedResultItem(const RkRepresentationItem* item);

    // Slot 32: the output emptied, then each result item's extraction (its
    // own copy of the parameters) appended in order; reference items give
    // nothing. The last nonzero status, else 0.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;
    // Slot 39: every item the result and reference items collect (a set
    // through its members) converts with the options' approximation mode set,
    // the trees' face references in place of `references` and the caller's
    // holders. The items' answers are not looked at: 0.
    std::uint32_t Convert(const RkBrepConversionOptions& options,
                          RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& references,
                          RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& referenceHolders) override;
    // A new entity, handed out at once through `out` (count 0), with this
    // entity's settings and deep copies of its trees registered with it; no
    // item moves. 0, or 0xFFFFFFFF (the entity still in `out`) when a face
    // reference collection of the copies fails.
    std::uint32_t CreateConverted(const RkBrepConversionOptions& options, RkOldFeatureBasedEntity*& out) const;

private:
    struct ItemIndex;
    struct ItemPart {};
    // The item part alone, for the copies that fill the rest themselves.
    RkOldFeatureBasedEntity(const RkOldFeatureBasedEntity& other, ItemPart);

    // Every parameter replaced by the source's copy at the given depth inside
    // a copy context of the four item lists.
    void CopyTreesFrom(const RkOldFeatureBasedEntity& source, bool deep);
    // Every parameter enters the entity in its features' owners again (after
    // a removal, which a shared feature must not see as its last).
    void RegisterWithFeatures();
    // Drops the lookup maps after a removal; the next lookup rebuilds them.
    void ForgetItemIndex() noexcept;
    void NoteAppended(bool result, const RkRepresentationItem* item, std::uint32_t index);
    // Copy parameters in the trees that name one of these lose their source.
    void DetachCopiesOf(const std::unordered_set<const RkFeatureParameter*>& going);

    ParameterList featureParameters;
    ItemList resultItems;
    ItemList referenceItems;
    RkgCountedPtr<RkgCountedObject> auxiliary;
    // Built on the first lookup of long lists; not copied.
    mutable std::unique_ptr<ItemIndex> itemIndex;
};

namespace palvex::detail {

// Copy parameters of `to` (made from `from` element by element) that name an
// element of `from` name the element of `to` in its place.
PALVEX_API void RepointCopySources(const RkOldFeatureBasedEntity::ParameterList& from,
                                   RkOldFeatureBasedEntity::ParameterList& to);

}  // namespace palvex::detail
