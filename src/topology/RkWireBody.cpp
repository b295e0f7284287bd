/*
 * Implements bodies that hold one wire edge or a list of them, and whose content may be swapped
 * out with their topology context. The modifiable accessors, the setters and the trim call
 * PrepareChange before they touch the members; the exchange and the edge count hold reading scopes
 * instead. The const accessors do neither and show the member as it stands. Both Create methods
 * leave their work to one shared helper.
 */
#include "topology/RkWireBody.h"

#include "base/RkTypeIds.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/swap/RkSwapState.h"
#include "topology/operations/RkTopologyCopy.h"

namespace {

constexpr std::uint32_t kSingleWireBodyPRCType = 153;
constexpr std::uint32_t kSingleWireBodyCompressedType = 155;
constexpr std::uint32_t kWireBodyPRCType = 157;

}  // namespace

// ---- RkSingleWireBody

RkSingleWireBody::~RkSingleWireBody() = default;

std::int32_t RkSingleWireBody::Create(RkTopoContext* context, std::uint8_t behaviour, RkSingleWireBody*& out) {
    return palvex::detail::CreateBodyInContext(context, behaviour, out);
}

RKG_DEFINE_KIND(RkSingleWireBody, kRkSingleWireBodyType)

std::uint32_t RkSingleWireBody::GetPRCType() const { return kSingleWireBodyPRCType; }

std::uint32_t RkSingleWireBody::GetPRCCompressedType() const { return kSingleWireBodyCompressedType; }

bool RkSingleWireBody::IsEmpty() const {
    // While the context is swapped out, the member cannot tell whether the body has an edge, so
    // the body counts as filled.
    if (TopoContext() && !IsEntityInMemory(*TopoContext())) {
        return false;
    }
    return !wireEdge;
}

RkgCountedPtr<RkWireEdge>& RkSingleWireBody::WireEdge() {
    PrepareChange();
    return wireEdge;
}

const RkgCountedPtr<RkWireEdge>& RkSingleWireBody::WireEdge() const { return wireEdge; }

std::int32_t RkSingleWireBody::ClearArray(RkgArray<RkgCurve*>& array) {
    array.Clear();
    return 0;
}

std::int32_t RkSingleWireBody::SetWireEdge(const RkgCountedPtr<RkWireEdge>& edge) {
    PrepareChange();
    wireEdge = edge;
    return 0;
}

std::int32_t RkSingleWireBody::SwapContents(RkSingleWireBody& other) {
    const RkgCountedPtr<RkTopoContext> mine = TopoContext();
    const RkgCountedPtr<RkTopoContext> theirs = other.TopoContext();
    // Declared after the counted pointers, the scopes end before them, while both contexts are
    // still held.
    const palvex::detail::ReadingScope keepMine(mine.GetPointer());
    const palvex::detail::ReadingScope keepTheirs(theirs.GetPointer());
    RkgCountedPtr<RkWireEdge> edge = wireEdge;
    wireEdge = other.wireEdge;
    other.wireEdge = edge;
    (void)SwapTopoContexts(other);
    const std::uint8_t flags = Flags();
    SetFlags(other.Flags());
    other.SetFlags(flags);
    return 0;
}

std::int32_t RkSingleWireBody::TrimCurveToInterval(std::uint8_t /*flag*/) {
    PrepareChange();
    if (!wireEdge || wireEdge->IsIntervalUnset()) {
        return 0;
    }
    RkTopoCopyMap map;
    RkgCountedPtr<RkWireEdge> copy;
    const std::int32_t status = CopyWireEdgeWithContext(*wireEdge, map, copy);
    if (status != 0) {
        return status;
    }
    // With a curve on 0 to 10 and an edge on 2 to 5, the copied curve is cut to 2 to 5. The copy's
    // stored interval then matches its curve's own, so a second call finds nothing to trim.
    Interval range;
    wireEdge->GetInterval(range);
    if (!copy->Curve() || copy->Curve()->SetInterval(range) != 0) {
        return -1;
    }
    // Replaced only once the copy and the restriction have succeeded; after an earlier return the
    // body still has its old edge.
    wireEdge = copy;
    return 0;
}

// ---- RkWireBody

RkWireBody::~RkWireBody() = default;

std::int32_t RkWireBody::Create(RkTopoContext* context, std::uint8_t behaviour, RkWireBody*& out) {
    return palvex::detail::CreateBodyInContext(context, behaviour, out);
}

RKG_DEFINE_KIND(RkWireBody, kRkWireBodyType)

std::uint32_t RkWireBody::GetPRCType() const { return kWireBodyPRCType; }

RkWireBody::WireEdgeList& RkWireBody::WireEdges() {
    PrepareChange();
    return wireEdges;
}

const RkWireBody::WireEdgeList& RkWireBody::WireEdges() const { return wireEdges; }

std::uint32_t RkWireBody::NumberOfWireEdges() const {
    // The count taken when the content went out: no swap-in for it.
    if (const RkTopoContext* const context = TopoContext().GetPointer()) {
        if (const RkSwapState::KeptCounts* kept = RkSwapState::FindKeptCounts(*context, this)) {
            return kept->items;
        }
    }
    // Without a kept count the content must be in memory before the size is read, and the scope
    // lasts until the value is taken.
    const palvex::detail::ReadingScope scope(TopoContext().GetPointer());
    return wireEdges.size;
}

std::int32_t RkWireBody::AddWireEdge(const RkgCountedPtr<RkWireEdge>& edge) {
    PrepareChange();
    wireEdges.Append(edge);
    return 0;
}

std::int32_t RkWireBody::SetWireEdge(std::uint32_t index, const RkgCountedPtr<RkWireEdge>& edge) {
    // Must come before the index check, since the size of a swapped-out list need not be the real
    // count.
    PrepareChange();
    if (index >= wireEdges.size) {
        return -1;
    }
    wireEdges.data[index] = edge;
    return 0;
}
