/*
 * Reads a markup's leaders into the point lists of the link part and translates symbol codes into
 * the arrow kinds those lists carry. BuildLeadersFromMarkup is the main path: it fixes the
 * placement once and adds one list per markup leader, far end first, with symbols, codes and a
 * secondary leader attached by list index. It calls the virtual AddLeader, AddLeaderPoint and
 * SetPositionPoint, so a derived class can act on those steps, while several other virtual methods
 * are empty here.
 */
#include "markup/representation/RkKRiLink.h"

#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/MarkupNumberText.h"
#include "markup/representation/MarkupViewPlane.h"
#include "markup/representation/notes/RkKRiNote.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

RkKRiLink::RkKRiLink() noexcept {
    SetFlags(GetFlags() | kFlagLink);
    link.Owner = this;
}

RkKRiLink::RkKRiLink(const RkKRiLink& other)
    : RkKRiMarkup(other),
      LinkPoints(other.LinkPoints),
      LinkArrow(other.LinkArrow),
      LinkEndFlag(other.LinkEndFlag),
      link(other.link) {
    SetFlags(GetFlags() | kFlagLink);
    // The copied link part must refer to this object, not to the one it was copied from.
    link.Owner = this;
}

RkKRiLink& RkKRiLink::operator=(const RkKRiLink& other) {
    if (&other == this) {
        return *this;
    }
    RkKRiMarkup::operator=(other);
    LinkPoints = other.LinkPoints;
    LinkArrow = other.LinkArrow;
    LinkEndFlag = other.LinkEndFlag;
    // Set after the base assignment, so the bit holds whatever that did to the flag word.
    SetFlags(GetFlags() | kFlagLink);
    return *this;
}

RkKRiLink::~RkKRiLink() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiLink, kKindLink)

RKG_DEFINE_CLONE(RkKRiLink, RkKRi)

std::int32_t RkKRiLink::AddLeader(const Point3& first, std::int32_t firstArrowKind, std::int32_t secondArrowKind) {
    return link.AddLeader(first, firstArrowKind, secondArrowKind);
}

void RkKRiLink::SetAnchor2d(const Point2&) {}

std::int32_t RkKRiLink::AddLeaderPoint(std::int32_t i, const Point3& point, const RkMarkupTessParam*) {
    link.AddLeaderPoint(i, point);
    return 0;
}

void RkKRiLink::SetPositionPoint(const Point3&, std::uint8_t) {}

bool RkKRiLink::SetLeaderAnchorOnly(std::int32_t i, std::uint8_t on) { return link.SetLeaderAnchorOnly(i, on != 0); }

void RkKRiLink::GenerateGraphics(RkMarkupTessData&, RkMarkupTessParam&, RkKGraphicState&) {}

void RkKRiLink::ApplyPositionPoint() {}

void RkKRiLink::GetPositionPoint(Point3&) const {}

std::int32_t RkKRiLink::BuildFromMarkup(const RkgCountedPtr<RkMarkup>&, RkMarkupTessParam&) { return 0; }

namespace {

// The plane leader stubs are measured in: the view's, else the position's.
RkgCountedPtr<RkgPlane> StubPlane(const RkMarkup& markup, const RkMarkupPosition& position) {
    // A missing view, an empty hook entry and a view without a placement all end at the position's
    // plane below.
    if (markup.GetView() != nullptr) {
        const palvex::detail::MarkupViewAccess& views = palvex::detail::MarkupViews();
        if (views.planePlacement != nullptr) {
            const RkgAxis2Placement* axes = views.planePlacement(*markup.GetView());
            if (axes != nullptr) {
                return RkgCountedPtr<RkgPlane>(new RkgPlane(*axes));
            }
        }
    }
    return RkgCountedPtr<RkgPlane>(position.GetPlane());
}

}  // namespace

// Lists are appended and not cleared first, so list k matches markup leader k only when the link
// part is empty on entry. The results of the point reads are ignored; a point that is not filled
// in stays at the origin.
std::int32_t RkKRiLink::BuildLeadersFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                               RkMarkupTessParam& parameters) {
    if (markupPointer.IsNull()) {
        return 0;
    }
    RkMarkup& markup = *markupPointer;
    RkMarkupPosition* position = markup.GetPosition();
    // Without a position the leaders are not read: one list at the origin without arrows is made,
    // and only the view can supply the placement.
    if (position == nullptr) {
        (void)AddLeader(Point3(0.0, 0.0, 0.0), -1, -1);
        (void)ComputeMarkupPlacement(*this, markup, nullptr, parameters, nullptr);
        return 0;
    }
    Point3 anchor(0.0, 0.0, 0.0);
    (void)position->GetPoint3d(anchor);
    link.ClipFlag = markup.GetFlagBit2() ? 0 : 1;
    const RkgCountedPtr<RkgPlane> stubPlane = StubPlane(markup, *position);

    bool placed = false;
    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& leaders = markup.Leaders();
    for (std::uint32_t k = 0; k < leaders.size; ++k) {
        RkMarkupLeader* leader = leaders.data[k].GetPointer();
        const std::uint32_t m = leader != nullptr ? leader->Positions().size : 0;
        if (m == 0) {
            // Kept as an empty list, never drawn, so list k stays markup
            // leader k for every later step.
            const std::int32_t index = link.AddLeader(Point3(0.0, 0.0, 0.0), -1, -1);
            // The list was added on link itself, so an override of AddLeader is not run for it.
            // The first point it was given is dropped again below.
            RkgCountedPtr<RkKListPointGi> list;
            if (link.GetLeader(index, list)) {
                list->Points().size = 0;
                list->SetFlag(RkKListPointGi::kAnchorOnly, true);
            }
            continue;
        }
        const RkgArray<RkgCountedPtr<RkMarkupPosition>>& positions = leader->Positions();
        Point3 farEnd(0.0, 0.0, 0.0);
        if (!positions.data[m - 1].IsNull()) {
            (void)positions.data[m - 1]->GetPoint3d(farEnd);
        }
        // The first leader with positions decides the plane for the whole markup; the point passed
        // on is still the markup's own anchor.
        if (!placed) {
            (void)ComputeMarkupPlacement(*this, markup, positions.data[0].GetPointer(), parameters, nullptr);
            SetPositionPoint(anchor, 0);
            placed = true;
        }
        const RkLeaderSymbol* start = leader->GetEndSymbol().GetPointer();
        // A missing symbol object counts as code 14, which converts to kind 0, the open head.
        const std::int32_t firstKind =
            ConvertLeaderSymbolToArrowKind(start != nullptr ? static_cast<std::int32_t>(start->Kind()) : 14);
        const std::int32_t secondKind =
            ConvertLeaderSymbolToArrowKind(static_cast<std::int32_t>(leader->GetEndSymbolCode()));
        const std::int32_t index = AddLeader(farEnd, firstKind, secondKind);
        if (start != nullptr) {
            link.SetFirstArrowSizes(index, start->Size(), start->Angle());
        }
        if (leader->HasTranslateMark()) {
            (void)link.SetLeaderDataFlag(index, 1);
        }
        // The last position is already in the list, so this walks back from the one before it: m =
        // 4 visits 2, 1, 0 and m = 1 visits none. Testing before the decrement ends the loop at 0
        // although the index is unsigned.
        for (std::uint32_t j = m - 1; j-- > 0;) {
            Point3 point(0.0, 0.0, 0.0);
            if (!positions.data[j].IsNull()) {
                (void)positions.data[j]->GetPoint3d(point);
            }
            (void)AddLeaderPoint(index, point, &parameters);
        }
        const std::int32_t word = static_cast<std::int32_t>(leader->GetStubSelector());
        // The low five bits hold the code and the rest a second number: 67 splits into 2 and 3,
        // while 31 splits into 0 and a code passed on as -1.
        const std::int32_t code = word & 31;
        link.SetLeaderAnchorCodes(index, word >> 5, code == 31 ? -1 : code);
        link.SetLeaderLinkedObject(index, RkgCountedPtr<RkMemoryManageableObject>(leader->GetStub().GetPointer()));
        const RkgCountedPtr<RkMarkupLeader>& secondary = leader->GetNextLeader();
        if (!secondary.IsNull()) {
            RkgCountedPtr<RkKListPointGi> list;
            if (link.GetLeader(index, list)) {
                list->CreateSubList();
                RkKListPointGi& sub = *list->SubList();
                (void)sub.AppendPositionsReversed(secondary, stubPlane.GetPointer());
                // A selector of 5 gives 1 here, one of 37 gives 0.
                sub.DrawnFlag = (static_cast<std::int32_t>(secondary->GetStubSelector()) >> 5) == 0 ? 1 : 0;
            }
        }
    }
    if (!placed) {
        // No leader with positions: the lists of empty leaders stay first so
        // that their indices keep their markup leader's.
        (void)ComputeMarkupPlacement(*this, markup, position, parameters, nullptr);
        (void)position->GetPoint3d(anchor);
        SetPositionPoint(anchor, 0);
        const std::int32_t index = AddLeader(anchor, -1, -1);
        // With two empty leaders the new list gets index 2 and stays unflagged; only a markup
        // without leaders gets the anchor-only flag.
        if (leaders.size == 0) {
            (void)SetLeaderAnchorOnly(index, 1);
        }
    } else if (IsOfType(kKindNote)) {
        static_cast<RkKRiNote*>(this)->SetLeadersPresent(1);
    }
    return 0;
}

std::int32_t RkKRiLink::GetDecimalCount(double value) { return palvex::detail::PrecisionDecimals(value, 6); }

// Several codes share a kind, such as 15 and 16 or 5 and 20, so the mapping cannot be run
// backwards. Unlisted codes, 3 for instance, give -1.
std::int32_t ConvertLeaderSymbolToArrowKind(std::int32_t code) noexcept {
    switch (code) {
    case 1: return 12;
    case 2: return 11;
    case 5: return 5;
    case 6: return 17;
    case 14: return 0;
    case 15: return 1;
    case 16: return 1;
    case 17: return 2;
    case 18: return 6;
    case 19: return 6;
    case 20: return 5;
    case 21: return 8;
    case 22: return 16;
    case 23: return 17;
    case 24: return 9;
    case 25: return 10;
    case 30: return 14;
    case 31: return 18;
    case 32: return 19;
    default: return -1;
    }
}

std::int32_t ConvertDimensionSymbolToArrowKind(const RkgCountedPtr<RkDimLineSymbol>& symbol) noexcept {
    if (symbol.IsNull()) {
        return -1;
    }
    // Each entry is the symbol kind less one, except that 6 stays 6 and 7 becomes 5.
    static constexpr std::int32_t kKinds[14] = {0, 1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13};
    const std::uint32_t kind = symbol->symbolKind;
    if (kind < 1 || kind > 14) {
        return -1;
    }
    return kKinds[kind - 1];
}
