#include "markup/RkMarkup.h"

#include "base/util/RkCountedArrayRemoval.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkupLeader.h"

namespace {

constexpr std::uint32_t kMarkupPRCType = 502;

template <class T>
std::int32_t IndexOf(const RkgArray<RkgCountedPtr<T>>& list, const T* object) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].GetPointer() == object) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// Whether the item's main target is a model entity (no markup).
bool LinksToEntity(const RkMarkupLinkedItem* item) {
    const RkPRCAllBase* const main = item == nullptr ? nullptr : item->GetMainTarget();
    return main != nullptr && !main->IsOfType(kRkMarkupType);
}

}  // namespace

RkMarkup::RkMarkup() noexcept = default;

RkMarkup::RkMarkup(const RkMarkup& other)
    : RkStep(other),
      reservedValue(other.reservedValue),
      angle(other.angle),
      secondFlagWord(other.secondFlagWord),
      frameAttachCode(other.frameAttachCode),
      flagWord(other.flagWord),
      frameHeight(other.frameHeight),
      frameWidth(other.frameWidth),
      leaders(other.leaders),
      linkedToEntity(other.linkedToEntity),
      tessellation(other.tessellation) {
    linkedItems.Reserve(other.linkedItems.size);
    for (std::uint32_t i = 0; i < other.linkedItems.size; ++i) {
        const RkMarkupLinkedItem* const source = other.linkedItems.data[i].GetPointer();
        if (source == nullptr) {
            linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>());
            continue;
        }
        RkMarkupLinkedItem* const copy = new RkMarkupLinkedItem(*source);
        linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>(copy));
        copy->AddReferenceFather(this, true);
    }
}

RkMarkup::~RkMarkup() {
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        if (RkMarkupLinkedItem* item = linkedItems.data[i].GetPointer()) {
            item->RemoveReferenceFather(this, true);
        }
    }
    tessellation.Release();
    leaders.Clear();
    linkedItems.Clear();
}

std::uint32_t RkMarkup::GetType() const { return kRkMarkupType; }

bool RkMarkup::IsOfType(std::uint32_t type) const { return type == kRkMarkupType || RkStep::IsOfType(type); }

std::uint32_t RkMarkup::GetPRCType() const { return kMarkupPRCType; }

RkgCountedPtr<RkMarkupLinkedItem>* RkMarkup::GetLinkedItems(std::uint32_t& count) {
    count = linkedItems.size;
    return linkedItems.data;
}

RkMarkup* RkMarkup::Clone() const { return new RkMarkup(*this); }

std::uint32_t RkMarkup::AddLinkedItem(RkMarkupLinkedItem* item) {
    if (item == nullptr) {
        return kFailed;
    }
    if (IndexOf(linkedItems, item) < 0) {
        linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>(item));
        item->AddReferenceFather(this, true);
    }
    if (LinksToEntity(item)) {
        linkedToEntity = 1;
    }
    return 0;
}

std::uint32_t RkMarkup::RemoveLinkedItem(RkMarkupLinkedItem* item) {
    const std::int32_t index = item == nullptr ? -1 : IndexOf(linkedItems, item);
    if (index < 0) {
        return kFailed;
    }
    const std::uint32_t result = item->RemoveReferenceFather(this, true);
    palvex::detail::RemoveCountedPtrAt(linkedItems, static_cast<std::uint32_t>(index));
    return result;
}

std::uint32_t RkMarkup::AddLeader(RkMarkupLeader* leader) {
    if (leader == nullptr || IndexOf(leaders, leader) >= 0) {
        return kFailed;
    }
    leaders.Append(RkgCountedPtr<RkMarkupLeader>(leader));
    return 0;
}

void RkMarkup::SetLinkedItemCount(std::uint32_t count) {
    for (std::uint32_t i = count; i < linkedItems.size; ++i) {
        if (RkMarkupLinkedItem* item = linkedItems.data[i].GetPointer()) {
            item->RemoveReferenceFather(this, true);
        }
    }
    while (linkedItems.size > count) {
        palvex::detail::RemoveCountedPtrAt(linkedItems, linkedItems.size - 1);
    }
    while (linkedItems.size < count) {
        linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>());
    }
}

void RkMarkup::SetLinkedItemAt(std::uint32_t index, RkMarkupLinkedItem* item) {
    RkgCountedPtr<RkMarkupLinkedItem>& slot = linkedItems[static_cast<std::int32_t>(index)];
    if (slot.GetPointer() == item) {
        return;
    }
    if (RkMarkupLinkedItem* old = slot.GetPointer()) {
        old->RemoveReferenceFather(this, true);
    }
    slot = item;
    if (LinksToEntity(item)) {
        linkedToEntity = 1;
    }
}

void RkMarkup::SetTessellation(RkMarkupTessData* newTessellation) { tessellation = newTessellation; }

bool RkMarkup::RefersToMarkup() const {
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        const RkMarkupLinkedItem* item = linkedItems.data[i].GetPointer();
        const RkPRCAllBase* target = item != nullptr ? item->GetMainTarget() : nullptr;
        if (target != nullptr && target->IsOfType(kRkMarkupType)) {
            return true;
        }
    }
    return false;
}
