#pragma once
// The markups block of a product definition, occurrence or part definition:
// the markups its annotation entities refer to and those it holds besides,
// with their leaders and the linked items of markups, trees and views,
// written in an order the reader can rebuild; on reading, linked items are
// tied to the markups they point to once the whole block is known, and the
// markups no entity names go back to the owner's own list.

#include <cstdint>

#include "base/util/PointerSet.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkDeserializationContext.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// A linked item whose target is resolved once the whole block is read.
struct PALVEX_API RkPendingLinkedItem {
    // Null until the markup that owns the item is read.
    RkgCountedPtr<RkMarkup> Markup;
    RkgCountedPtr<RkMarkupLinkedItem> LinkedItem;
    RkReferenceUniqueIdentifier Reference;
};

class PALVEX_API RkProductMarkupSerializationHelper {
public:
    RkProductMarkupSerializationHelper() = default;
    // The written counter, the markup list and the markup count.
    RkProductMarkupSerializationHelper(const RkProductMarkupSerializationHelper& other);
    RkProductMarkupSerializationHelper& operator=(const RkProductMarkupSerializationHelper&) = delete;

    // Slots, in this order.
    virtual const RkAnnotationEntityList& GetAnnotationEntities() const = 0;
    virtual const RkAnnotationEntityList& AnnotationEntities() = 0;
    // The owner's array grows as entities arrive: a count read from a file
    // reserves nothing.
    virtual void ReserveAnnotationEntities(std::uint32_t count) = 0;
    // Appended unless the owner holds it already.
    virtual void AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity> entity) = 0;
    virtual const RkViewList& GetViews() const = 0;
    virtual const RkViewList& Views() = 0;
    virtual ~RkProductMarkupSerializationHelper();
    // Below 6300 the native layout, else ReadPrc. 1, or 0 with status 1.
    virtual int Read(RkDeserialization& stream);
    virtual int ReadPrc(RkDeserialization& stream);
    int ReadPRC(RkDeserialization& stream) { return ReadPrc(stream); }
    virtual RkPRCAllBase* Owner() const = 0;
    // Keeps a markup of the block that no annotation entity names, so that
    // it travels on the next save; without effect for an owner that holds
    // no markups of its own.
    virtual void HoldUnnamedMarkup(const RkgCountedPtr<RkMarkup>& markup);

    // Below 6300 the native layout, else WritePrc. 1, or 0 with the output
    // status 1 when a markup could not be placed exactly once.
    int Write(RkSerialization& stream);
    // Linked items, leaders, markups and annotation entities, each counted.
    int WritePrc(RkSerialization& stream);
    int WritePRC(RkSerialization& stream) { return WritePrc(stream); }
    // The same entities' preparation, in the same order.
    void PrepareWritePrc(RkSerializationWriteContext& context);
    void PrepareWritePRC(RkSerializationWriteContext& context) { PrepareWritePrc(context); }

    // Position in the markup list; 0xFFFFFFFF when absent.
    std::uint32_t GetMarkupIndex(const RkgCountedPtr<RkMarkup>& markup) const;
    // Null for a negative index or one not below the markup count.
    RkMarkup* GetMarkup(std::int32_t index) const;
    std::uint32_t AddPendingLinkedItem(const RkPendingLinkedItem& record);
    // Gives the markup to the first pending record of each of its linked
    // items that has none yet, moving that record to the end.
    void AttachMarkupToPendingLinkedItems(const RkgCountedPtr<RkMarkup>& markup);
    // Ties each pending linked item without target to the markup its
    // reference names; the owning markup becomes a referring father. 0.
    std::uint32_t ResolvePendingLinkedItems(RkDeserializationContext* context);
    // Without effect.
    void SetFather(RkPRCAllBase* father);
    RkPRCAllBase* GetFather() const;

    RkMarkupList& Markups() noexcept { return markups; }
    const RkMarkupList& Markups() const noexcept { return markups; }
    std::uint32_t GetMarkupCount() const noexcept { return markupCount; }
    const RkgArray<RkPendingLinkedItem>& PendingLinkedItems() const noexcept { return pending; }

private:
    struct Gathered;
    void Gather(Gathered& out, bool writing);
    bool WriteLegacyMarkup(RkSerialization& stream, std::uint32_t index, RkgArray<std::uint8_t>& visited);
    int WriteLegacy(RkSerialization& stream);
    int ReadLegacy(RkDeserialization& stream);
    using EntityReader = std::uint32_t (*)(RkDeserialization&, RkgCountedPtr<RkAnnotationEntity>&);
    // The owner's annotation entities, counted, each through `read`.
    int ReadAnnotationEntities(RkDeserialization& stream, EntityReader read);
    // Hands the markups read from `first` on that the owner's tree does not
    // name to HoldUnnamedMarkup.
    void HoldUnnamedMarkups(std::uint32_t first);

    RkMarkupList markups;
    std::uint32_t markupCount = 0;
    std::uint32_t writtenCount = 0;
    RkgArray<RkPendingLinkedItem> pending;
};

namespace palvex::detail {

// The owner-side slots, the same for every kind of owner: its annotation
// entities and views, read-only, and additions of entities it lacks.
template <class OwnerType>
class OwnerMarkupSerializationHelper : public RkProductMarkupSerializationHelper {
public:
    const RkAnnotationEntityList& GetAnnotationEntities() const override {
        static const RkAnnotationEntityList none;
        return owner != nullptr ? owner->AnnotationEntities() : none;
    }
    const RkAnnotationEntityList& AnnotationEntities() override { return GetAnnotationEntities(); }
    void ReserveAnnotationEntities(std::uint32_t /*count*/) override {}
    // A read adds its entities one by one: a set of the owner's entities
    // answers whether one is held, so that n additions cost no n searches of
    // the list. The set is rebuilt whenever the list has changed otherwise.
    void AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity> entity) override {
        if (owner == nullptr) {
            return;
        }
        const RkAnnotationEntityList& list = owner->AnnotationEntities();
        if (entity.GetPointer() == nullptr) {
            owner->AddAnnotationEntity(entity);
            heldCount = kUnknownCount;
            return;
        }
        if (!HeldSetMatches(list)) {
            held = PointerSet();
            held.Reserve(list.size + 1);
            for (std::uint32_t i = 0; i < list.size; ++i) {
                held.Insert(list.data[i].GetPointer());
            }
        }
        if (held.Insert(entity.GetPointer())) {
            // Unknown until the append is done: one that raises leaves the
            // set holding an entity the list lacks.
            heldCount = kUnknownCount;
            owner->AppendAbsentAnnotationEntity(entity);
        }
        heldCount = list.size;
        heldLast = list.size != 0 ? list.data[list.size - 1].GetPointer() : nullptr;
    }
    const RkViewList& GetViews() const override {
        static const RkViewList none;
        return owner != nullptr ? owner->Views() : none;
    }
    const RkViewList& Views() override { return GetViews(); }
    RkPRCAllBase* Owner() const override { return owner; }

protected:
    explicit OwnerMarkupSerializationHelper(OwnerType* o) noexcept : owner(o) {}

    OwnerType* owner;

private:
    static constexpr std::uint32_t kUnknownCount = 0xFFFFFFFFu;

    bool HeldSetMatches(const RkAnnotationEntityList& list) const noexcept {
        return heldCount == list.size &&
               (list.size == 0 ? heldLast == nullptr : list.data[list.size - 1].GetPointer() == heldLast);
    }

    PointerSet held;
    std::uint32_t heldCount = kUnknownCount;
    const RkAnnotationEntity* heldLast = nullptr;
};

}  // namespace palvex::detail

class PALVEX_API RkProductDefinitionMarkupSerializationHelper
    : public palvex::detail::OwnerMarkupSerializationHelper<RkProductDefinition> {
public:
    // Collects the owner's markups (none for null).
    explicit RkProductDefinitionMarkupSerializationHelper(RkProductDefinition* owner);
    RkProductDefinitionMarkupSerializationHelper(const RkProductDefinitionMarkupSerializationHelper& other) = default;
};

class PALVEX_API RkProductOccurenceMarkupSerializationHelper
    : public palvex::detail::OwnerMarkupSerializationHelper<RkProductOccurence> {
public:
    RkProductOccurenceMarkupSerializationHelper() : RkProductOccurenceMarkupSerializationHelper(nullptr) {}
    // Collects the owner's markups when it has annotation entities or
    // markups of its own: a prototype's are the prototype's to write.
    explicit RkProductOccurenceMarkupSerializationHelper(RkProductOccurence* owner);
    RkProductOccurenceMarkupSerializationHelper(const RkProductOccurenceMarkupSerializationHelper& other) = default;
    void HoldUnnamedMarkup(const RkgCountedPtr<RkMarkup>& markup) override;
};

class PALVEX_API RkPartDefinitionMarkupSerializationHelper
    : public palvex::detail::OwnerMarkupSerializationHelper<RkPartDefinition> {
public:
    explicit RkPartDefinitionMarkupSerializationHelper(RkPartDefinition* owner);
    RkPartDefinitionMarkupSerializationHelper(const RkPartDefinitionMarkupSerializationHelper& other) = default;
    void HoldUnnamedMarkup(const RkgCountedPtr<RkMarkup>& markup) override;
};

namespace palvex::detail {

// While it lives, `helper` is the current markup helper of the context.
template <class Context>
class MarkupHelperScope {
public:
    MarkupHelperScope(Context* context, RkProductMarkupSerializationHelper* helper) noexcept : context(context) {
        if (context != nullptr) {
            saved = context->CurrentMarkupHelper;
            context->CurrentMarkupHelper = helper;
        }
    }
    ~MarkupHelperScope() {
        if (context != nullptr) {
            context->CurrentMarkupHelper = saved;
        }
    }
    MarkupHelperScope(const MarkupHelperScope&) = delete;
    MarkupHelperScope& operator=(const MarkupHelperScope&) = delete;

private:
    Context* context;
    RkProductMarkupSerializationHelper* saved = nullptr;
};

}  // namespace palvex::detail
