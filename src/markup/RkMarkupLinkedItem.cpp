#include "markup/RkMarkupLinkedItem.h"

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kRefused = 0xFFFFFFFF;

}  // namespace

RkMarkupLinkedItem::RkMarkupLinkedItem(const RkgCountedPtr<RkPRCAllBase>& target) : mainTarget(target) {}

RkMarkupLinkedItem::~RkMarkupLinkedItem() = default;

std::uint32_t RkMarkupLinkedItem::GetType() const { return kRkMarkupLinkedItemType; }

bool RkMarkupLinkedItem::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupLinkedItemType || type == kRkStepExtendedEntityReferenceType ||
           type == kRkStepEntityReferenceType || RkStep::IsOfType(type);
}

std::uint32_t RkMarkupLinkedItem::GetPRCType() const { return 204; }

std::uint32_t RkMarkupLinkedItem::AddReferenceFather(RkPRCAllBase* father, bool alsoSecond) {
    if (alsoSecond && secondTarget) {
        AddCyclicReferenceFather(secondTarget.GetPointer(), father);
    }
    if (!mainTarget || !IsCyclicReferenceFatherHolder(mainTarget.GetPointer())) {
        return kRefused;
    }
    return AddCyclicReferenceFather(mainTarget.GetPointer(), father);
}

std::uint32_t RkMarkupLinkedItem::RemoveReferenceFather(RkPRCAllBase* father, bool alsoSecond) {
    if (alsoSecond && secondTarget) {
        RemoveCyclicReferenceFather(secondTarget.GetPointer(), father);
    }
    if (!mainTarget) {
        return 0;
    }
    if (!IsCyclicReferenceFatherHolder(mainTarget.GetPointer())) {
        return kRefused;
    }
    return RemoveCyclicReferenceFather(mainTarget.GetPointer(), father);
}
