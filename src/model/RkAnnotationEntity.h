#pragma once
// The annotation tree of a product part: items that stand for one markup,
// sets that group entities (with the view and tolerance kinds), tree elements
// that carry links, and reference frames. Created empty and filled by the
// readers; copies and the remaining set operations come with the product
// structure.
// Members on other floors (see docs/layout.md): RkAnnotationEntity in serialization/views; RkAnnotationItem in
//   serialization/views; RkAnnotationSet in serialization/views; RkAnnotationTreeElement in serialization/views;
//   RkAnnotationViewSet in serialization/views; RkReferenceFrame in serialization/views.

#include <cstdint>

#include "base/RkStep.h"
#include "base/RkString.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkRow.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkView;

class RkAnnotationEntity;
using RkMarkupList = RkgArray<RkgCountedPtr<RkMarkup>>;
using RkAnnotationEntityList = RkgArray<RkgCountedPtr<RkAnnotationEntity>>;
using RkViewList = RkgArray<RkgCountedPtr<RkView>>;

class PALVEX_API RkAnnotationEntity : public RkStep {
public:
    RkAnnotationEntity() noexcept = default;
    RkAnnotationEntity(const RkAnnotationEntity& other) = default;
    RkAnnotationEntity& operator=(const RkAnnotationEntity&) = delete;
    ~RkAnnotationEntity() override;

    // 1000700; never written as a PRC entity of its own (code 0).
    RKG_KIND(RkStep);
    std::uint32_t GetPRCType() const override;

    // Only the concrete classes write a PRC entity: nothing here.
    void WritePRC(RkSerialization& stream) override;
    // The step's preparation, then the entity is registered.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The step's base content, then the entity is registered in the read
    // context.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The type id, then the step data. A write that fails marks the output
    // failed.
    void Serialize(RkSerialization& stream) override;
    // The step data, after the factory read the type id.
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    virtual bool IsSet() const;
    virtual bool IsViewSet() const;
    virtual bool IsTolSet() const;
    // Appends the distinct markups below the entity to `markups` and, when
    // `entities` is given, the items and sets leading to them. Nothing here.
    virtual void CollectMarkups(RkMarkupList& markups, RkAnnotationEntityList* entities);
    // Slot 26: a copy pointing at new markups and views: the entry of the
    // new list at the old one's index when both lists match in length, else
    // a new copy. Slot 27: a copy sharing them. Copies are handed out
    // unreferenced (RkAnnotationCopies.cpp).
    virtual RkAnnotationEntity* Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                                      const RkViewList* oldViews, const RkViewList* newViews) const;
    virtual RkAnnotationEntity* ShallowCopy() const;
};

// Stands for one markup, shared with the holder's markup list.
class PALVEX_API RkAnnotationItem : public RkAnnotationEntity {
public:
    RkAnnotationItem() noexcept = default;
    ~RkAnnotationItem() override;

    // 1000701, PRC 504.
    RKG_KIND(RkAnnotationEntity);
    std::uint32_t GetPRCType() const override;

    // 504, the base content, the markup's reference (the default one, index
    // -1, without markup), the user data.
    void WritePRC(RkSerialization& stream) override;
    // The markup is prepared too.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // A reference that names no markup leaves the item without one; the user
    // data is always kept as bits.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // From 6300 the markup's reference; below, its index in the markup
    // block being written (no block or a markup not in it fails the write).
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // The markup unless already listed; the item itself (when `entities` is
    // given) unless already listed, with or without a markup.
    void CollectMarkups(RkMarkupList& markups, RkAnnotationEntityList* entities) override;

    // The stored pointer itself: no reference is added.
    virtual RkgCountedPtr<RkMarkup>& GetMarkup();
    // `out` takes the markup (one reference added when there is one).
    virtual RkgCountedPtr<RkMarkup>& GetMarkup(RkgCountedPtr<RkMarkup>& out);

    RkAnnotationEntity* Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                              const RkViewList* oldViews, const RkViewList* newViews) const override;
    RkAnnotationEntity* ShallowCopy() const override;

private:
    RkgCountedPtr<RkMarkup> markup;
};

// Groups entities through counted pointers, so an entity may sit in several sets.
class PALVEX_API RkAnnotationSet : public RkAnnotationEntity {
public:
    RkAnnotationSet() noexcept = default;
    ~RkAnnotationSet() override;

    // 1000702, PRC 505.
    RKG_KIND(RkAnnotationEntity);
    std::uint32_t GetPRCType() const override;

    // 505, the base content, the children, then the set's own type id in the
    // extension block, so that a reader of this library makes the subclass.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // Also the read of view and tolerance sets: a type id other than 1000702
    // in the extension block is kept under key 110 for the factory.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The children by their own forms; an empty entry is type id 0.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    bool IsSet() const override;
    // The set unless already listed, then each member in order; a null member,
    // or nesting past the walk bound (a set inside itself), raises
    // RkStrongAssertFailed.
    void CollectMarkups(RkMarkupList& markups, RkAnnotationEntityList* entities) override;

    // The new index, or 0xFFFFFFFF when the same entity is a member already.
    std::uint32_t AddEntity(RkAnnotationEntity* entity);
    // Removes the first occurrence of the entity, here or in a nested set
    // (depth first, in order). With `prune`, a nested set left empty by the
    // removal goes too. False, with nothing changed, when absent. A null
    // member, or nesting past the walk bound, raises RkStrongAssertFailed.
    bool RemoveEntity(RkAnnotationEntity* entity, bool prune);
    // Appends the entity's index at each level, outermost first; false with
    // the path unchanged when absent.
    bool FindPath(RkAnnotationEntity* entity, RkgArray<std::uint32_t>& path);
    const RkAnnotationEntityList& Entities() const noexcept { return entities; }

    // Deep: every member cloned in turn; a set nested past the walk bound
    // (one containing itself) raises RkStrongAssertFailed.
    RkAnnotationEntity* Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                              const RkViewList* oldViews, const RkViewList* newViews) const override;
    RkAnnotationEntity* ShallowCopy() const override;
    // Takes the other set's entities (leaving it empty, without storage), a
    // copy of its specific base data and of its additional data. Answers 0.
    std::uint32_t TakeContentFrom(RkAnnotationSet& other);

protected:
    // Replaces every member of this copy by its clone.
    void CloneEntities(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups, const RkViewList* oldViews,
                       const RkViewList* newViews);

private:
    bool RemoveEntityAt(RkAnnotationEntity* entity, bool prune, std::uint32_t depth);
    bool FindPathAt(RkAnnotationEntity* entity, RkgArray<std::uint32_t>& path, std::uint32_t depth);

    RkAnnotationEntityList entities;
};

// The set a view shows; it refers to its view by a plain pointer (the view
// holds the set counted). The view keeps an uncounted list of the sets that
// point at it and clears their pointers when it dies, so the pointer never
// dangles; a dying set takes itself off that list.
class PALVEX_API RkAnnotationViewSet : public RkAnnotationSet {
public:
    RkAnnotationViewSet() noexcept = default;
    // Points at the same view without joining its list; the view still
    // learns of the copy, so its pointer never dangles.
    RkAnnotationViewSet(const RkAnnotationViewSet& other);
    ~RkAnnotationViewSet() override;

    // 1000703.
    RKG_KIND(RkAnnotationSet);

    // As a set; a set shown by no view has no form and fails the write.
    void WritePRC(RkSerialization& stream) override;
    void Serialize(RkSerialization& stream) override;

    bool IsViewSet() const override;

    RkView* GetView() const noexcept { return view; }
    // Leaves the current view's annotation list and joins the new view's
    // (counted, once). The same view does nothing; null only leaves.
    void SetView(RkView* newView);

    // The new view at the old one's index, else a new copy of the view that
    // nobody holds: the caller adopts it (it is the copy's GetView()).
    RkAnnotationEntity* Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                              const RkViewList* oldViews, const RkViewList* newViews) const override;
    RkAnnotationEntity* ShallowCopy() const override;

private:
    friend class RkView;

    RkView* view = nullptr;
};

class PALVEX_API RkAnnotationTolSet : public RkAnnotationSet {
public:
    RkAnnotationTolSet() noexcept = default;
    ~RkAnnotationTolSet() override;

    // 1000704.
    RKG_KIND(RkAnnotationSet);
    bool IsTolSet() const override;

    RkAnnotationEntity* Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                              const RkViewList* oldViews, const RkViewList* newViews) const override;
    // The entities shared, no strings.
    RkAnnotationEntity* ShallowCopy() const override;

    const RkgArray<RkString>& Strings() const noexcept { return strings; }
    RkgArray<RkString>& Strings() noexcept { return strings; }

private:
    RkgArray<RkString> strings;
};

// Carries links to model entities; contributes no markup.
class PALVEX_API RkAnnotationTreeElement : public RkAnnotationEntity {
public:
    RkAnnotationTreeElement() noexcept = default;
    ~RkAnnotationTreeElement() override;

    // 1000710, PRC 506 (its own PRC write does nothing).
    RKG_KIND(RkAnnotationEntity);
    std::uint32_t GetPRCType() const override;

    // Writes nothing: only a reference frame is a PRC entity.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The linked items: a reference that names anything else is dropped.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The linked items are prepared too.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    virtual bool IsReferenceFrame() const;

    // New copies of the linked items.
    RkAnnotationEntity* Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                              const RkViewList* oldViews, const RkViewList* newViews) const override;
    // Without linked items.
    RkAnnotationEntity* ShallowCopy() const override;

    const RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& LinkedItems() const noexcept { return linkedItems; }
    void AddLinkedItem(const RkgCountedPtr<RkMarkupLinkedItem>& item) { linkedItems.Append(item); }

protected:
    RkAnnotationTreeElement(const RkAnnotationTreeElement& other) : RkAnnotationEntity(other) {}
    void CopyLinkedItemsFrom(const RkAnnotationTreeElement& source);

private:
    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> linkedItems;
};

class PALVEX_API RkReferenceFrame : public RkAnnotationTreeElement {
public:
    RkReferenceFrame() noexcept = default;
    ~RkReferenceFrame() override;

    // 1000711, PRC 506.
    RKG_KIND(RkAnnotationTreeElement);

    // 506, the tree element's content, then the rows in the extension block.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    bool IsReferenceFrame() const override;

    // New copies of the linked items and of the rows.
    RkAnnotationEntity* Clone(const RkMarkupList* oldMarkups, const RkMarkupList* newMarkups,
                              const RkViewList* oldViews, const RkViewList* newViews) const override;
    // The rows shared, no linked items.
    RkAnnotationEntity* ShallowCopy() const override;

    const RkgArray<RkgCountedPtr<RkRow>>& Rows() const noexcept { return rows; }
    void AddRow(const RkgCountedPtr<RkRow>& row) { rows.Append(row); }

private:
    RkgArray<RkgCountedPtr<RkRow>> rows;
};
