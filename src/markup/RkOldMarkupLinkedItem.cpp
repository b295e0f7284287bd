#include "markup/RkOldMarkupLinkedItem.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"

namespace {

// The array under key 10151 when that entry is a pointer attribute. On
// markups, leaders, definitions and model files the entry holds nothing else.
RkArrayOfOldMarkupLinkedItem* OldLinks(const RkgObjectWithAdditionalData* object) {
    if (object == nullptr) {
        return nullptr;
    }
    const RkgCountedPtr<RkgAdditionalData> entry = object->GetAdditionalData(kRkAttachedObjectKey);
    if (!entry || !entry->IsOfType(kRkPointerAttributeType)) {
        return nullptr;
    }
    return static_cast<RkArrayOfOldMarkupLinkedItem*>(static_cast<RkPointerAttribute*>(entry.GetPointer())->GetValue());
}

}  // namespace

RkOldMarkupLinkedItem::~RkOldMarkupLinkedItem() = default;

std::uint32_t RkOldMarkupLinkedItem::GetType() const { return kRkOldMarkupLinkedItemType; }

bool RkOldMarkupLinkedItem::IsOfType(std::uint32_t type) const {
    return type == kRkOldMarkupLinkedItemType || RkLinkedItem::IsOfType(type);
}

RkArrayOfOldMarkupLinkedItem::~RkArrayOfOldMarkupLinkedItem() = default;

void CopyOldMarkupLinkedItems(const RkgObjectWithAdditionalData* object,
                              RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>>& items) {
    const RkArrayOfOldMarkupLinkedItem* const links = OldLinks(object);
    items = links != nullptr ? links->Items() : RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>>();
}

void AddOldMarkupLinkedItem(RkgObjectWithAdditionalData* object, const RkgCountedPtr<RkOldMarkupLinkedItem>& item) {
    RkArrayOfOldMarkupLinkedItem* links = OldLinks(object);
    if (links == nullptr) {
        links = new RkArrayOfOldMarkupLinkedItem();
        object->RemoveAdditionalData(kRkAttachedObjectKey);
        object->AddAdditionalData(new RkPointerAttribute(kRkAttachedObjectKey, links, 1, 0));
    }
    links->Items().AppendUnique(item);
}

void RemoveOldMarkupLinkedItems(RkgObjectWithAdditionalData* object) {
    if (object != nullptr && object->FindAdditionalData(kRkAttachedObjectKey) >= 0) {
        object->RemoveAdditionalData(kRkAttachedObjectKey);
    }
}

void DetachOldMarkupLinks(RkMarkup* markup) {
    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& leaders = markup->Leaders();
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        RemoveOldMarkupLinkedItems(leaders.data[i].GetPointer());
    }
    RemoveOldMarkupLinkedItems(markup);
}

RkOldMarkupLinkedItem* LeaderOldLinkedItem(const RkMarkupLeader* leader) {
    const RkArrayOfOldMarkupLinkedItem* const links = OldLinks(leader);
    if (links == nullptr || links->Items().size == 0) {
        return nullptr;
    }
    return links->Items().data[0].GetPointer();
}
