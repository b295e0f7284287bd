/*
 * Keeps a markup's position, linked items, leaders and tessellation, and keeps the registrations
 * on the items' targets in step with the item list. The rule behind most methods is that an item
 * is registered with this markup as father while it is in the list, and that the registration is
 * undone before the list lets the item go. Positions and leaders may point at items of the same
 * list, so copying fills the lists first and re-aims those pointers afterwards. The tessellation
 * methods pass the markup to a scope object and store the buffer it fills.
 */
#include "markup/RkMarkup.h"

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "base/util/RkCountedArrayRemoval.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/RkMarkupTypes.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr std::uint32_t kMarkupPRCType = 502;

// Compares addresses, not contents, and answers the first match or -1. Searching for null would
// find an empty slot, so callers rule out null first.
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
    // An item without a main target answers false, just like one that targets a markup.
    const RkPRCAllBase* const main = item == nullptr ? nullptr : item->GetMainTarget();
    return main != nullptr && !main->IsOfType(kRkMarkupType);
}

RkMarkupPositionReference* AsReference(RkMarkupPosition* position) {
    return position != nullptr && position->IsOfType(kRkMarkupPositionReferenceType)
               ? static_cast<RkMarkupPositionReference*>(position)
               : nullptr;
}

// The leader's reference position when it holds exactly one and that one is
// a reference.
RkMarkupPositionReference* SingleReferencePosition(const RkMarkupLeader& leader) {
    // With two or more positions the answer is null even if one of them is a reference.
    const auto& positions = leader.Positions();
    return positions.size == 1 ? AsReference(positions.data[0].GetPointer()) : nullptr;
}

// A null source is a valid "no position"; only a clone that comes back null raises.
RkMarkupPosition* ClonePosition(const RkMarkupPosition* source) {
    if (source == nullptr) {
        return nullptr;
    }
    RkMarkupPosition* const copy = source->Clone();
    if (copy == nullptr) {
        RaiseStrongAssert();
    }
    return copy;
}

}  // namespace

RkMarkup::RkMarkup() noexcept = default;

// A position that cannot be cloned raises before any item is registered, so only the body needs a
// rollback. The linked-to-entity flag is copied as it stands, not worked out again from the new
// items.
RkMarkup::RkMarkup(const RkMarkup& other)
    : RkStep(other),
      reservedValue(other.reservedValue),
      angle(other.angle),
      secondFlagWord(other.secondFlagWord),
      frameAttachCode(other.frameAttachCode),
      flagWord(other.flagWord),
      frameHeight(other.frameHeight),
      frameWidth(other.frameWidth),
      position(ClonePosition(other.position.Get())),
      linkedToEntity(other.linkedToEntity),
      tessellation(other.tessellation) {
    try {
        CopyLinksAndLeaders(other);
    } catch (...) {
        // The body's destructor will not run: no target may keep a father
        // that is about to die.
        for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
            if (RkMarkupLinkedItem* const item = linkedItems.data[i].GetPointer()) {
                item->RemoveReferenceFather(this, true);
            }
        }
        throw;
    }
}

void RkMarkup::CopyLinksAndLeaders(const RkMarkup& other) {
    // Reserving both lists up front keeps the appends below from growing them one by one.
    linkedItems.Reserve(other.linkedItems.size);
    leaders.Reserve(other.leaders.size);
    for (std::uint32_t i = 0; i < other.linkedItems.size; ++i) {
        const RkMarkupLinkedItem* const source = other.linkedItems.data[i].GetPointer();
        if (source == nullptr) {
            // An empty slot is copied as an empty slot, because ReaimCopiedLinks pairs items by
            // index: skipping it would shift every later item by one.
            linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>());
            continue;
        }
        RkMarkupLinkedItem* const copy = new RkMarkupLinkedItem(*source);
        if (copy == nullptr) {
            RaiseStrongAssert();
        }
        // The list takes hold of the copy before it is registered, so if registering throws, the
        // constructor's handler still finds the item and undoes it.
        linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>(copy));
        copy->AddReferenceFather(this, true);
    }
    for (std::uint32_t i = 0; i < other.leaders.size; ++i) {
        const RkMarkupLeader* const source = other.leaders.data[i].GetPointer();
        RkMarkupLeader* const copy = source != nullptr ? source->Clone() : nullptr;
        if (source != nullptr && copy == nullptr) {
            RaiseStrongAssert();
        }
        leaders.Append(RkgCountedPtr<RkMarkupLeader>(copy));
    }
    // Has to come last: until both lists are filled, the cloned position and leaders still name
    // the source's items and there is nothing to re-aim them at.
    ReaimCopiedLinks(other);
}

void RkMarkup::ReaimCopiedLinks(const RkMarkup& source) {
    // The copy's item at the index where the source holds `item`; null when
    // the source does not hold it (the pointer then stays).
    const auto counterpart = [&](const RkMarkupLinkedItem* item) -> RkMarkupLinkedItem* {
        // A leader that names the source's item 2 gets the copy's item 2.
        const std::int32_t k = item != nullptr ? IndexOf(source.linkedItems, item) : -1;
        return k >= 0 ? linkedItems.data[k].GetPointer() : nullptr;
    };
    if (RkMarkupPositionReference* const reference = AsReference(position.Get())) {
        if (RkMarkupLinkedItem* const item = counterpart(reference->GetLinkedItem())) {
            reference->SetLinkedItem(item);
        }
    }
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        RkMarkupLeader* const leader = leaders.data[i].GetPointer();
        if (leader == nullptr) {
            continue;
        }
        if (RkMarkupLinkedItem* const item = counterpart(leader->GetLinkedItem())) {
            leader->SetLinkedItem(item);
            if (RkMarkupPositionReference* const reference = SingleReferencePosition(*leader)) {
                reference->SetLinkedItem(item);
            }
        }
        // A leader can carry a chain of further leaders that are not in the list, so the chain is
        // walked to re-aim their items too.
        for (RkMarkupLeader* next = leader->GetNextLeader().GetPointer(); next != nullptr;
             next = next->GetNextLeader().GetPointer()) {
            if (RkMarkupLinkedItem* const item = counterpart(next->GetLinkedItem())) {
                next->SetLinkedItem(item);
            }
        }
    }
}

RkMarkup::~RkMarkup() {
    // Each registration is undone through its item, so this loop must run before linkedItems is
    // cleared. Otherwise the targets would keep a pointer to a destroyed markup.
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        if (RkMarkupLinkedItem* item = linkedItems.data[i].GetPointer()) {
            item->RemoveReferenceFather(this, true);
        }
    }
    tessellation.Release();
    leaders.Clear();
    linkedItems.Clear();
}

RKG_DEFINE_KIND(RkMarkup, kRkMarkupType)

std::uint32_t RkMarkup::GetPRCType() const { return kMarkupPRCType; }

// The pointer leads straight into the list's storage, so it is good only until the list next
// changes. Entries can be null.
RkgCountedPtr<RkMarkupLinkedItem>* RkMarkup::GetLinkedItems(std::uint32_t& count) {
    count = linkedItems.size;
    return linkedItems.data;
}

// Only RkStrongAssertFailed turns into null; any other exception passes through to the caller.
RkMarkup* RkMarkup::Clone() const {
    try {
        return new RkMarkup(*this);
    } catch (const RkStrongAssertFailed&) {
        // An inner copy could not be allocated; the partial copy is gone.
        return nullptr;
    }
}

// Goes through the virtual Clone, so a subclass that overrides Clone alone also gets its own class
// from here.
RkMarkup* RkMarkup::ShallowCopy() const { return Clone(); }

bool RkMarkup::IsTextMarkup() const { return false; }

bool RkMarkup::IsDatumMarkup() const { return false; }

bool RkMarkup::IsGdtMarkup() const { return false; }

bool RkMarkup::IsDimensionMarkup() const { return false; }

bool RkMarkup::IsRoughnessMarkup() const { return false; }

RkMarkupTextProperties* RkMarkup::TextProperties() const { return nullptr; }

std::uint32_t RkMarkup::ApplyToLeaders(const double* v) {
    std::uint32_t called = 0;
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        if (RkMarkupLeader* const leader = leaders.data[i].GetPointer()) {
            leader->Translate(v);
            ++called;
        }
    }
    return called;
}

std::uint32_t RkMarkup::GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const {
    palvex::detail::BaseMarkupType(GetType(), type, subType);
    return 0;
}

std::uint32_t RkMarkup::TakeContentFrom(RkMarkup& source) {
    // Taking from itself would empty the very lists that are about to be read.
    if (&source == this) {
        return 0;
    }
    reservedValue = source.reservedValue;
    position = source.position.Detach();
    // This markup's own items leave first; the moved ones change fathers.
    SetLinkedItemCount(0);
    leaders.Clear();
    linkedItems.Reserve(source.linkedItems.size);
    for (std::uint32_t i = 0; i < source.linkedItems.size; ++i) {
        RkMarkupLinkedItem* const item = source.linkedItems.data[i].GetPointer();
        // The item is held here before the source gives it up, so its count cannot reach zero
        // during the move.
        linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>(item));
        if (item != nullptr) {
            item->RemoveReferenceFather(&source, true);
            item->AddReferenceFather(this, true);
        }
    }
    // By now the source's registrations are gone, so clearing the list only drops its counts, and
    // its destructor finds no item left to unregister.
    source.linkedItems.Clear();
    leaders.Reserve(source.leaders.size);
    for (std::uint32_t i = 0; i < source.leaders.size; ++i) {
        leaders.Append(source.leaders.data[i]);
    }
    source.leaders.Clear();
    angle = source.angle;
    linkedToEntity = source.linkedToEntity;
    // The view is a plain pointer without a count, so it is moved by assigning it and clearing the
    // source's.
    view = source.view;
    source.view = nullptr;
    secondFlagWord = source.secondFlagWord;
    frameAttachCode = source.frameAttachCode;
    flagWord = source.flagWord;
    tessellation = source.tessellation;
    source.tessellation.Release();
    // The base data is copied and the source keeps its own record. When the source has none, the
    // record held here stays.
    if (const RkSpecificBaseData* const record = source.GetSpecificBaseData()) {
        SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    if (source.GetAdditionalDataList() != nullptr) {
        SetAdditionalDataList(source.CloneAdditionalDataList());
    }
    return 0;
}

std::uint32_t RkMarkup::SetPosition(RkMarkupPosition* newPosition) {
    position = newPosition;
    if (newPosition != nullptr && position.IsNull()) {
        // A held position whose clone could not be made.
        return kFailed;
    }
    // Asks the position now held, not the argument, since a position that already had a holder was
    // cloned on assignment.
    if (RkMarkupPositionReference* const reference = AsReference(position.Get())) {
        // A reference that names no item answers 0xFFFFFFFF, but the new position stays set.
        return AddLinkedItem(reference->GetLinkedItem());
    }
    return 0;
}

std::uint32_t RkMarkup::AddLinkedItem(RkMarkupLinkedItem* item) {
    if (item == nullptr) {
        return kFailed;
    }
    // The check keeps an item from being listed and registered twice; a second registration would
    // outlive the single removal.
    if (IndexOf(linkedItems, item) < 0) {
        linkedItems.Append(RkgCountedPtr<RkMarkupLinkedItem>(item));
        item->AddReferenceFather(this, true);
    }
    // Also runs for an item already held, so adding it again after its target was set can still
    // raise the flag. Removing items does not lower it.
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
    // Must come before the slot goes, because the list may hold the last count on the item.
    const std::uint32_t result = item->RemoveReferenceFather(this, true);
    palvex::detail::RemoveCountedPtrAt(linkedItems, static_cast<std::uint32_t>(index));
    return result;
}

std::uint32_t RkMarkup::AddLeader(RkMarkupLeader* leader) {
    // A leader already held is refused, whereas AddLinkedItem answers 0 for an item already held.
    if (leader == nullptr || IndexOf(leaders, leader) >= 0) {
        return kFailed;
    }
    leaders.Append(RkgCountedPtr<RkMarkupLeader>(leader));
    // The result is not passed on: the leader stays added and the answer is 0 even when the
    // reference names no item.
    if (const RkMarkupPositionReference* const reference = SingleReferencePosition(*leader)) {
        AddLinkedItem(reference->GetLinkedItem());
    }
    return 0;
}

void RkMarkup::SetLinkedItemCount(std::uint32_t count) {
    // Registrations are undone for all surplus items before any slot goes. With five items and a
    // count of 3, items 3 and 4 are unregistered, then slots 4 and 3 are removed from the end.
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
    // Storing the same item again must change nothing: going on would undo its registration, and
    // this method does not register anew.
    if (slot.GetPointer() == item) {
        return;
    }
    if (RkMarkupLinkedItem* old = slot.GetPointer()) {
        old->RemoveReferenceFather(this, true);
    }
    slot = item;
    // The flag follows the main target the item has at this moment; an item whose targets are set
    // later does not raise it here.
    if (LinksToEntity(item)) {
        linkedToEntity = 1;
    }
}

bool RkMarkup::IsLinkedToMarkup() const {
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        const RkMarkupLinkedItem* item = linkedItems.data[i].GetPointer();
        const RkPRCAllBase* target = item != nullptr ? item->GetMainTarget() : nullptr;
        // The kind test also accepts subclasses, so a link to any kind of markup counts.
        if (target != nullptr && target->IsOfType(kRkMarkupType)) {
            return true;
        }
    }
    return false;
}

// Tessellation requests.

std::uint32_t RkMarkup::ComputeTessellation(RkMarkupTessRecord* record) {
    // A held tessellation ends the call before the record is looked at, so even a null record
    // answers 0 here.
    if (tessellation) {
        return 0;
    }
    if (record == nullptr) {
        return kFailed;
    }
    // Drawing goes into a separate buffer, so a failed run leaves the markup without a
    // tessellation and a later call can try again.
    RkgCountedPtr<RkMarkupTessData> made(new RkMarkupTessData());
    if (!made) {
        return kFailed;
    }
    RkMarkupTessScope scope;
    if (scope.ComputeMarkupTessellation(this, record->Parameters, made, false) != 0 || !made) {
        return kFailed;
    }
    // The source graphics go only after a successful drawing; dropping them earlier would leave
    // nothing to draw from on a retry.
    if (record->KeepSource == 0) {
        if (IsOfType(kRkMarkupGraphicsType)) {
            static_cast<RkMarkupGraphics*>(this)->ClearGraphicsAttachment();
        } else if (IsOfType(kRkMarkupRichTextGraphicsType)) {
            static_cast<RkMarkupRichTextGraphics*>(this)->ClearGraphicsAttachment();
        }
    }
    tessellation = made;
    return 0;
}

std::uint32_t RkMarkup::Tessellate(RkMarkupTessParam* parameters, std::uint8_t option) {
    if (parameters == nullptr) {
        return kFailed;
    }
    RkMarkupTessScope scope;
    // The engine works on the member itself, so unlike ComputeTessellation a tessellation already
    // held does not stop the call. The cast turns a status of -1 into 0xFFFFFFFF, the value of
    // kFailed.
    return static_cast<std::uint32_t>(scope.ComputeMarkupTessellation(this, *parameters, tessellation, option != 0));
}

std::uint32_t RkMarkup::TessellateKeepingRepresentation(RkMarkupTessParam* parameters,
                                                        RkgCountedPtr<RkKRi>& representation, std::uint8_t option) {
    if (parameters == nullptr) {
        return kFailed;
    }
    RkMarkupTessScope scope;
    return static_cast<std::uint32_t>(
        scope.ComputeMarkupTessellation(this, *parameters, tessellation, representation, option != 0));
}

std::uint32_t RkMarkup::TessellateRepresentation(const RkgCountedPtr<RkKRi>& representation,
                                                 RkMarkupTessParam* parameters, std::uint8_t option) {
    if (parameters == nullptr) {
        return kFailed;
    }
    RkMarkupTessScope scope;
    // The drawing comes from the given representation and not from this markup's content, but the
    // result is still stored in this markup.
    return static_cast<std::uint32_t>(
        scope.ComputeMarkupTessellation(representation, *parameters, tessellation, option != 0));
}

std::uint32_t RkMarkup::CopyTessellationFrom(const RkMarkup& other) {
    if (!other.tessellation) {
        tessellation.Release();
        return 0;
    }
    // Starts as null, so if Clone fails without setting it, the old tessellation is replaced by
    // none, and the status tells the caller.
    RkMarkupTessData* copy = nullptr;
    const std::uint32_t status = other.tessellation->Clone(copy);
    tessellation = copy;
    return status;
}

// After this, ComputeTessellation builds anew instead of stopping at the held buffer.
void RkMarkup::ClearTessellation() { tessellation.Release(); }

void RkMarkup::SetTessellation(RkMarkupTessData* newTessellation) { tessellation = newTessellation; }

void RkMarkup::RemoveAllOldMarkupLinkedItems() {
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        // Leader slots can be empty, since copying a markup keeps a null leader as null.
        if (RkMarkupLeader* const leader = leaders.data[i].GetPointer()) {
            RemoveOldMarkupLinkedItems(leader);
        }
    }
    RemoveOldMarkupLinkedItems(this);
}
