/*
 * Keeps a list of linked items on an object as additional data: one pointer attribute under a
 * fixed key, whose value is the counted array. The functions that work on single items go through
 * OldLinks, which yields null unless object, attribute and array type all fit, so they test one
 * pointer. Adding creates the array on first use, and removing the last item takes the entry away
 * again.
 */
#include "markup/RkOldMarkupLinkedItem.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"

namespace {

// The returned pointer is not counted, so it is good only while the entry stays on the object.
RkPointerAttribute* OldLinksAttribute(const RkgObjectWithAdditionalData& object) {
    const RkgCountedPtr<RkgAdditionalData> entry = object.GetAdditionalData(kRkAttachedObjectKey);
    if (entry.IsNull() || !entry->IsOfType(kRkPointerAttributeType)) {
        return nullptr;
    }
    return static_cast<RkPointerAttribute*>(entry.GetPointer());
}

// The array under key 10151, null when the entry holds something else.
RkArrayOfOldMarkupLinkedItem* OldLinks(const RkgObjectWithAdditionalData* object) {
    const RkPointerAttribute* const attribute = object != nullptr ? OldLinksAttribute(*object) : nullptr;
    return attribute != nullptr ? dynamic_cast<RkArrayOfOldMarkupLinkedItem*>(attribute->GetValue()) : nullptr;
}

}  // namespace

RkOldMarkupLinkedItem::~RkOldMarkupLinkedItem() = default;

RKG_DEFINE_KIND(RkOldMarkupLinkedItem, kRkOldMarkupLinkedItemType)

RkArrayOfOldMarkupLinkedItem::~RkArrayOfOldMarkupLinkedItem() = default;

// Hands out the value whatever its class, without the array check that OldLinks makes.
RkgCountedPtr<RkgCountedObject> OldMarkupLinkedItems(const RkgObjectWithAdditionalData& object) {
    const RkPointerAttribute* const attribute = OldLinksAttribute(object);
    return RkgCountedPtr<RkgCountedObject>(attribute != nullptr ? attribute->GetValue() : nullptr);
}

void SetOldMarkupLinkedItems(RkgObjectWithAdditionalData& object, RkgCountedObject* target) {
    if (RkPointerAttribute* const attribute = OldLinksAttribute(object)) {
        attribute->SetValue(target);
        return;
    }
    // An entry of another type may still occupy the key, so it is cleared before the new attribute
    // goes in.
    object.RemoveAdditionalData(kRkAttachedObjectKey);
    object.AddAdditionalData(new RkPointerAttribute(kRkAttachedObjectKey, target, 1, 0));
}

void RemoveOldMarkupLinkedItems(RkgObjectWithAdditionalData& object) {
    if (object.FindAdditionalData(kRkAttachedObjectKey) >= 0) {
        object.RemoveAdditionalData(kRkAttachedObjectKey);
    }
}

void CopyOldMarkupLinkedItems(const RkgObjectWithAdditionalData* object,
                              RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>>& items) {
    const RkArrayOfOldMarkupLinkedItem* const links = OldLinks(object);
    // The output is overwritten in both cases, so its earlier contents do not survive an object
    // without a list.
    items = links != nullptr ? links->Items() : RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>>();
}

void AddOldMarkupLinkedItem(RkgObjectWithAdditionalData* object, const RkgCountedPtr<RkOldMarkupLinkedItem>& item) {
    if (object == nullptr) {
        return;
    }
    RkArrayOfOldMarkupLinkedItem* links = OldLinks(object);
    if (links == nullptr) {
        const RkgCountedPtr<RkArrayOfOldMarkupLinkedItem> made(new RkArrayOfOldMarkupLinkedItem());
        SetOldMarkupLinkedItems(*object, made.GetPointer());
        // The local counted pointer ends with this block; from then on the array lives only
        // through the attribute, which is why it is stored first.
        links = made.GetPointer();
    }
    links->Items().AppendUnique(item);
}

void RemoveOldMarkupLinkedItem(RkgObjectWithAdditionalData* object, const RkgCountedPtr<RkOldMarkupLinkedItem>& item) {
    RkArrayOfOldMarkupLinkedItem* const links = OldLinks(object);
    if (links == nullptr) {
        return;
    }
    const std::int32_t index = links->Items().Find(item);
    if (index >= 0) {
        links->Items().RemoveAt(static_cast<std::uint32_t>(index));
    }
    // Tested even when the item was not found, so an array that was already empty loses its entry
    // too. Dropping the entry can free the array, so nothing may use links afterwards.
    if (links->Items().size == 0) {
        RemoveOldMarkupLinkedItems(*object);
    }
}

// Null items store a null value and keep the entry in place; RemoveOldMarkupLinkedItems is the
// call that drops it.
void SetOldMarkupLinkedItems(RkgObjectWithAdditionalData* object,
                             const RkgCountedPtr<RkArrayOfOldMarkupLinkedItem>& items) {
    if (object != nullptr) {
        SetOldMarkupLinkedItems(*object, items.GetPointer());
    }
}

void GetOldMarkupLinkedItems(const RkgObjectWithAdditionalData* object,
                             RkgCountedPtr<RkArrayOfOldMarkupLinkedItem>& items) {
    // This is the stored array itself, so edits made through it change the object's own list.
    items = OldLinks(object);
}

void RemoveOldMarkupLinkedItems(RkgObjectWithAdditionalData* object) {
    if (object != nullptr) {
        RemoveOldMarkupLinkedItems(*object);
    }
}

// Answers the first item only, as an uncounted pointer; a caller that keeps it past a change to
// the list must take its own reference.
RkOldMarkupLinkedItem* LeaderOldLinkedItem(const RkMarkupLeader* leader) {
    const RkArrayOfOldMarkupLinkedItem* const links = OldLinks(leader);
    if (links == nullptr || links->Items().size == 0) {
        return nullptr;
    }
    return links->Items().data[0].GetPointer();
}
