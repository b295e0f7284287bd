/*
 * Implements a link to a model entity and the registration of the link's holder, the father, on
 * the entities it refers to. The constructors only set the targets; registration happens when a
 * holder calls AddReferenceFather or SetTargets, and it is undone through RemoveReferenceFather or
 * another SetTargets. The result codes speak for the main target alone. A small access table at
 * the end lets other code read or forget the target without knowing this class.
 */
#include "markup/RkMarkupLinkedItem.h"

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"

namespace {

constexpr std::uint32_t kRefused = 0xFFFFFFFF;
constexpr std::uint32_t kMarkupLinkedItemPRCType = 204;

}  // namespace

RkMarkupLinkedItem::RkMarkupLinkedItem() noexcept = default;

RkMarkupLinkedItem::RkMarkupLinkedItem(const RkgCountedPtr<RkPRCAllBase>& target)
    : RkStepExtendedEntityReference(target.GetPointer(), nullptr) {}

RkMarkupLinkedItem::RkMarkupLinkedItem(const RkgCountedPtr<RkRepresentationItem>& target)
    : RkStepExtendedEntityReference(target.GetPointer(), nullptr) {}

RkMarkupLinkedItem::RkMarkupLinkedItem(const RkgCountedPtr<RkReferenceOnTopoItem>& target)
    : RkStepExtendedEntityReference(target.GetPointer(), nullptr) {}

RkMarkupLinkedItem::RkMarkupLinkedItem(const RkgCountedPtr<RkMarkup>& target)
    : RkStepExtendedEntityReference(target.GetPointer(), nullptr) {}

RkMarkupLinkedItem::RkMarkupLinkedItem(const RkgCountedPtr<RkMarkupLeader>& target)
    : RkStepExtendedEntityReference(target.GetPointer(), nullptr) {}

RkMarkupLinkedItem::RkMarkupLinkedItem(const RkMarkupLinkedItem& other)
    : RkStepExtendedEntityReference(other), flags(other.flags), value(other.value) {}

RkMarkupLinkedItem::~RkMarkupLinkedItem() { symbol.Release(); }

RKG_DEFINE_KIND(RkMarkupLinkedItem, kRkMarkupLinkedItemType)

std::uint32_t RkMarkupLinkedItem::GetPRCType() const { return kMarkupLinkedItemPRCType; }

void RkMarkupLinkedItem::SetSymbol(RkLeaderSymbol* newSymbol) { symbol = newSymbol; }

void RkMarkupLinkedItem::SetFlagBit(unsigned bit, bool on) noexcept {
    // Bit 1 gives mask 2: flags 5 become 7 when it is switched on, and 7 become 5 when it is
    // switched off. The casts narrow the int results back to a byte. Bits above 7 don't fit the
    // mask.
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    flags = on ? static_cast<std::uint8_t>(flags | mask) : static_cast<std::uint8_t>(flags & ~mask);
}

std::uint32_t RkMarkupLinkedItem::AddReferenceFather(RkPRCAllBase* father, bool alsoSecond) {
    if (alsoSecond && GetSecondTarget() != nullptr) {
        // This result is dropped, so the father may be registered on the second target even when
        // the call answers kRefused for the main one.
        AddCyclicReferenceFather(GetSecondTarget(), father);
    }
    RkPRCAllBase* const main = GetMainTarget();
    if (main == nullptr || !IsCyclicReferenceFatherHolder(main)) {
        return kRefused;
    }
    return AddCyclicReferenceFather(main, father);
}

std::uint32_t RkMarkupLinkedItem::RemoveReferenceFather(RkPRCAllBase* father, bool alsoSecond) {
    if (alsoSecond && GetSecondTarget() != nullptr) {
        RemoveCyclicReferenceFather(GetSecondTarget(), father);
    }
    RkPRCAllBase* const main = GetMainTarget();
    // Without a main target there is nothing to undo, so this counts as success, whereas
    // AddReferenceFather refuses in the same state.
    if (main == nullptr) {
        return 0;
    }
    if (!IsCyclicReferenceFatherHolder(main)) {
        return kRefused;
    }
    return RemoveCyclicReferenceFather(main, father);
}

std::uint32_t RkMarkupLinkedItem::SetTargets(RkPRCAllBase* secondTarget, RkPRCAllBase* mainTarget,
                                             RkPRCAllBase* father) {
    // The new targets gain their reference before the old ones lose theirs:
    // an old target may hold the last reference to a new one.
    const RkgCountedPtr<RkPRCAllBase> keepSecond(secondTarget);
    const RkgCountedPtr<RkPRCAllBase> keepMain(mainTarget);
    // The father must leave each old target before the setter runs, because afterwards the getter
    // returns the new one and the old registration could no longer be reached from here.
    if (GetSecondTarget() != nullptr) {
        RemoveCyclicReferenceFather(GetSecondTarget(), father);
    }
    SetSecondTarget(secondTarget);
    if (GetMainTarget() != nullptr) {
        RemoveCyclicReferenceFather(GetMainTarget(), father);
    }
    SetReferencedEntity(mainTarget);
    // Registration comes last, when both new targets are in place. A target that is kept is thus
    // removed and added again. A call with both targets null detaches the father and still answers
    // kRefused, as there is no main target.
    return AddReferenceFather(father, true);
}

namespace palvex::detail {

LinkedItemAccess MarkupLinkedItemAccess() noexcept {
    LinkedItemAccess access;
    // The lambdas capture nothing and take the item as an argument, so one table serves every
    // linked item.
    access.target = [](const RkMarkupLinkedItem& item) noexcept { return item.GetReferencedEntity(); };
    access.forgetTarget = [](RkMarkupLinkedItem& item) noexcept { item.ForgetReferencedEntity(); };
    return access;
}

}  // namespace palvex::detail
