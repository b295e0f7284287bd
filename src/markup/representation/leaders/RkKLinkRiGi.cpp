/*
 * Owns a link's leaders and forwards the per-leader calls to the point list at the given index.
 * The lookups go through two helpers: ListAt answers null past the end, so its callers can do
 * nothing or return a default, while ExistingList raises there. The helper a method uses therefore
 * decides how it treats a missing leader. Copying goes through CopyLists, which gives the target
 * lists of its own, so later edits of points, flags or codes stay on one side.
 */
#include "markup/representation/leaders/RkKLinkRiGi.h"

#include "markup/representation/RkKRiArrow.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

RkKLinkRiGi::RkKLinkRiGi(const RkKLinkRiGi& other)
    : RkMemoryManageableObject(other),
      PrimaryBoxes(other.PrimaryBoxes),
      SecondaryBoxes(other.SecondaryBoxes),
      Frame(other.Frame),
      TextKind(other.TextKind),
      Owner(other.Owner),
      ClipFlag(other.ClipFlag) {
    CopyLists(other);
}

// BoxesMode, DefaultCentre and RichText are not assigned, so the target keeps the values it had
// before.
RkKLinkRiGi& RkKLinkRiGi::operator=(const RkKLinkRiGi& other) {
    if (this == &other) {
        return *this;
    }
    RkMemoryManageableObject::operator=(other);
    // Done before the members below because it raises on a null source list; lists, boxes and
    // frame then still hold their old values.
    CopyLists(other);
    PrimaryBoxes = other.PrimaryBoxes;
    SecondaryBoxes = other.SecondaryBoxes;
    Frame = other.Frame;
    TextKind = other.TextKind;
    Owner = other.Owner;
    ClipFlag = other.ClipFlag;
    return *this;
}

RkKLinkRiGi::~RkKLinkRiGi() = default;

void RkKLinkRiGi::CopyLists(const RkKLinkRiGi& other) {
    // Built aside first: a null source list raises before anything changes.
    RkgArray<ListPtr> copies;
    copies.Reserve(other.lists.size);
    for (std::uint32_t k = 0; k < other.lists.size; ++k) {
        const RkKListPointGi* source = other.lists.data[k].Get();
        copies.Append(ListPtr(new RkKListPointGi(*source)));
    }
    // A list handed out earlier by GetLeader no longer belongs to this link after this, and edits
    // to it do not show here.
    lists = copies;
}

RkKListPointGi* RkKLinkRiGi::ListAt(std::int32_t i) const {
    // Tested before the cast: -1 would turn into 4294967295 and pass for an index past the end,
    // giving null instead of raising.
    if (i < 0) {
        RaiseStrongAssert();
    }
    if (static_cast<std::uint32_t>(i) >= lists.size) {
        return nullptr;
    }
    return lists.data[i].Get();
}

RkKListPointGi& RkKLinkRiGi::ExistingList(std::int32_t i) const {
    RkKListPointGi* list = ListAt(i);
    if (list == nullptr) {
        RaiseStrongAssert();
    }
    // The raise above must not return, since the reference is formed without another test.
    return *list;
}

// A kind whose low byte is 20 or more leaves that end without an arrow, but the leader is added
// all the same. With two leaders present the new one gets index 2.
std::int32_t RkKLinkRiGi::AddLeader(const Point3& first, std::int32_t firstArrowKind, std::int32_t secondArrowKind) {
    ListPtr list(new RkKListPointGi(first));
    list->SetFirstArrow(firstArrowKind);
    list->SetSecondArrow(secondArrowKind);
    lists.Append(list);
    return static_cast<std::int32_t>(lists.size) - 1;
}

void RkKLinkRiGi::AddLeaderPoint(std::int32_t i, const Point3& point) {
    if (RkKListPointGi* list = ListAt(i)) {
        list->AppendPoint(point);
    }
}

bool RkKLinkRiGi::SetLeaderPoint(std::int32_t i, std::int32_t j, const Point3& point) {
    ExistingList(i).SetPoint(j, point);
    return true;
}

void RkKLinkRiGi::SetFirstArrowSizes(std::int32_t i, double size, double angle) {
    if (RkKListPointGi* list = ListAt(i)) {
        list->SetFirstArrowSizes(size, angle);
    }
}

void RkKLinkRiGi::SetLeaderAnchorCodes(std::int32_t i, std::int32_t first, std::int32_t second) {
    if (RkKListPointGi* list = ListAt(i)) {
        list->AnchorCode1 = first;
        list->AnchorCode2 = second;
    }
}

std::int32_t RkKLinkRiGi::GetLeaderAnchorCode1(std::int32_t i) const {
    const RkKListPointGi* list = ListAt(i);
    return list != nullptr ? list->AnchorCode1 : 0;
}

// A missing leader gives 0 here, not the -1 that a new list starts with.
std::int32_t RkKLinkRiGi::GetLeaderAnchorCode2(std::int32_t i) const {
    const RkKListPointGi* list = ListAt(i);
    return list != nullptr ? list->AnchorCode2 : 0;
}

void RkKLinkRiGi::SetLeaderLinkedObject(std::int32_t i, const RkgCountedPtr<RkMemoryManageableObject>& object) {
    if (RkKListPointGi* list = ListAt(i)) {
        list->LinkedObject = object;
    }
}

bool RkKLinkRiGi::GetLeaderLinkedObject(std::int32_t i, RkgCountedPtr<RkMemoryManageableObject>& out) const {
    const RkKListPointGi* list = ListAt(i);
    if (list == nullptr) {
        return false;
    }
    out = list->LinkedObject;
    return true;
}

bool RkKLinkRiGi::SetLeaderDataFlag(std::int32_t i, std::int32_t value) {
    RkKListPointGi* list = ListAt(i);
    if (list == nullptr) {
        return false;
    }
    list->DataFlag = value;
    return true;
}

std::int32_t RkKLinkRiGi::GetLeaderDataFlag(std::int32_t i) const {
    const RkKListPointGi* list = ListAt(i);
    return list != nullptr ? list->DataFlag : 0;
}

bool RkKLinkRiGi::GetLeader(std::int32_t i, ListPtr& out) const {
    if (ListAt(i) == nullptr) {
        return false;
    }
    // ListAt has checked the range for this direct index. The caller shares the list, so changes
    // made through out reach this link.
    out = lists.data[i];
    return true;
}

// On false both outputs keep what they held, unlike in GetSecondArrow, which clears its output.
bool RkKLinkRiGi::GetLeaderPoints(std::int32_t i, RkgArray<Point3>& points,
                                  RkgCountedPtr<RkKRiArrow>& firstArrow) const {
    const RkKListPointGi* list = ListAt(i);
    if (list == nullptr) {
        return false;
    }
    points = list->Points();
    firstArrow = list->FirstArrow();
    return true;
}

bool RkKLinkRiGi::GetSecondArrow(std::int32_t i, RkgCountedPtr<RkKRiArrow>& out) const {
    const RkKListPointGi* list = ListAt(i);
    if (list == nullptr) {
        out = nullptr;
        return false;
    }
    out = list->SecondArrow();
    return true;
}

std::int32_t RkKLinkRiGi::GetLeaderPointCount(std::int32_t i) const {
    const RkKListPointGi* list = ListAt(i);
    return list != nullptr ? static_cast<std::int32_t>(list->Points().size) : 0;
}

bool RkKLinkRiGi::SetLeaderFlagBit2(std::int32_t i, bool on) {
    RkKListPointGi* list = ListAt(i);
    if (list == nullptr) {
        return false;
    }
    list->SetFlag(RkKListPointGi::kFlagBit2, on);
    return true;
}

bool RkKLinkRiGi::IsLeaderFlagBit2(std::int32_t i) const {
    return ExistingList(i).HasFlag(RkKListPointGi::kFlagBit2);
}

bool RkKLinkRiGi::SetLeaderHideFlag1(std::int32_t i, bool on) {
    // Covers only a link without leaders: index 2 gives false there, but with two leaders the same
    // index goes on to ExistingList and raises. A negative index skips this test and raises in
    // both cases.
    if (i >= 0 && lists.size == 0) {
        return false;
    }
    ExistingList(i).SetFlag(RkKListPointGi::kHideFlag1, on);
    return true;
}

bool RkKLinkRiGi::SetLeaderHideFlag2(std::int32_t i, bool on) {
    if (i >= 0 && lists.size == 0) {
        return false;
    }
    ExistingList(i).SetFlag(RkKListPointGi::kHideFlag2, on);
    return true;
}

bool RkKLinkRiGi::IsLeaderHideFlag1(std::int32_t i) const {
    return ExistingList(i).HasFlag(RkKListPointGi::kHideFlag1);
}

bool RkKLinkRiGi::IsLeaderHideFlag2(std::int32_t i) const {
    return ExistingList(i).HasFlag(RkKListPointGi::kHideFlag2);
}

bool RkKLinkRiGi::SetLeaderAnchorOnly(std::int32_t i, bool on) {
    ExistingList(i).SetFlag(RkKListPointGi::kAnchorOnly, on);
    return true;
}

bool RkKLinkRiGi::IsLeaderAnchorOnly(std::int32_t i) const {
    // For a link without leaders this answers true, while IsLeaderDrawn raises for the same index.
    if (i >= 0 && lists.size == 0) {
        return true;
    }
    return ExistingList(i).HasFlag(RkKListPointGi::kAnchorOnly);
}

bool RkKLinkRiGi::IsLeaderDrawn(std::int32_t i) const { return ExistingList(i).IsDrawn(); }
