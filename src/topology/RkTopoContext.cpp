/*
 * Keeps what the bodies of one B-rep have in common: their list, the tolerances and behaviour
 * bits, and the queries over their topology. A query here runs PrepareWalk first, then picks
 * bodies with ForEachBrepData and mostly descends with WalkBrepData. Coedges, edges and vertices
 * go through CollectFrom, which drops repeats and can record paths; faces and loops are gathered
 * without it. Merging two contexts settles the parameters first and moves bodies only when that
 * succeeds. The copy map at the end stands apart and ties item addresses to copies and indices.
 */
#include "topology/RkTopoContext.h"

#include <vector>

#include "base/util/PrefetchLines.h"
#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"
#include "topology/RkBody.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"
#include "topology/operations/RkWalkPrefetch.h"

namespace {

// The start of both merges, with the target swapped in and marked modified:
// -1 when the scales differ, else the larger tolerance kept; 0.
std::int32_t MergeTolerance(RkTopoContext& target, const RkTopoContext& other) {
    (void)SwapInEntity(target);
    // This comes before the scale test, so the target counts as modified even when the merge is
    // refused.
    SetEntityModified(target, true);
    // Nothing is converted between scales, so a mismatch ends the merge before the tolerance or
    // the behaviour bits change.
    if (!AreDoublesEqual(target.GetScale(), other.GetScale())) {
        return -1;
    }
    if (other.GetTolerance() > target.GetTolerance()) {
        target.SetTolerance(other.GetTolerance());
    }
    return 0;
}

// Where a walk stands: face in shell, loop in face, coedge in loop.
struct WalkPosition {
    // The shell and connex are not recorded, so faces of two shells can have equal positions.
    std::uint32_t face = 0;
    std::uint32_t loop = 0;
    std::uint32_t coedge = 0;
};

// The index handed on is the slot in the list, with null entries counted: for A, null, B the
// visits are A with 0 and B with 2.
template <typename T, typename Visit>
void ForEachPresent(const RkgArray<RkgCountedPtr<T>>& list, Visit&& visit) {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (T* const element = list.data[i].GetPointer()) {
            visit(*element, i);
        }
    }
}

// Calls visitFace(face, position) for every face of the data, and
// visitCoEdge(coedge, position) for every coedge under it.
template <typename VisitFace, typename VisitLoop, typename VisitCoEdge>
void WalkBrepData(RkBrepData& data, VisitFace&& visitFace, VisitLoop&& visitLoop, VisitCoEdge&& visitCoEdge) {
    // An item reached by several routes is visited once per route; dropping repeats is left to the
    // visitors.
    ForEachPresent(data.Connexes(), [&](const RkConnex& connex, std::uint32_t) {
        ForEachPresent(connex.Shells(), [&](const RkShell& shell, std::uint32_t) {
            ForEachPresent(shell.Faces(), [&](RkFace& face, std::uint32_t faceIndex) {
                palvex::detail::PrefetchFacesAhead(shell.Faces(), faceIndex);
                // One position serves the whole face. At a second loop's visit, coedge still holds
                // the last index of the loop before, so it has meaning in visitCoEdge only.
                WalkPosition position;
                position.face = faceIndex;
                visitFace(face, position);
                ForEachPresent(face.Loops(), [&](RkLoop& loop, std::uint32_t loopIndex) {
                    position.loop = loopIndex;
                    visitLoop(loop, position);
                    ForEachPresent(loop.CoEdges(), [&](RkCoEdge& coedge, std::uint32_t coedgeIndex) {
                        position.coedge = coedgeIndex;
                        visitCoEdge(coedge, position);
                    });
                });
            });
        });
    });
}

// The B-rep data bodies of the list in order; `keep` filters them.
template <typename Keep, typename Visit>
void ForEachBrepData(const RkgArray<RkBody*>& bodies, Keep&& keep, Visit&& visit) {
    for (std::uint32_t i = 0; i < bodies.size; ++i) {
        RkBody* const body = bodies.data[i];
        // The type test must pass before the cast below, as the list may hold bodies of other
        // kinds.
        if (body != nullptr && keep(body) && body->IsOfType(kRkBrepDataType)) {
            visit(static_cast<RkBrepData&>(*body));
        }
    }
}

// Null lets every body through. The pointer is captured by value, so the filter stays usable after
// this call returns.
auto OnlyBody(const RkBody* only) {
    return [only](const RkBody* body) { return only == nullptr || body == only; };
}

// It must run once per item kept, so that path k describes result k. The end vertex of coedge 3 in
// loop 0 of face 1 gives 1, 0, 3, 1.
void AppendPath(RkTopoContext::PathList* paths, const WalkPosition& position, const std::uint32_t* extra = nullptr) {
    if (paths == nullptr) {
        return;
    }
    RkgArray<std::uint32_t> path;
    path.Append(position.face);
    path.Append(position.loop);
    path.Append(position.coedge);
    if (extra != nullptr) {
        path.Append(*extra);
    }
    paths->Append(path);
}

void ClearPaths(RkTopoContext::PathList* paths) {
    if (paths != nullptr) {
        paths->Clear();
    }
}

// An item offered by the walk, held until its turn in the seen set comes.
template <typename T>
struct PendingOffer {
    T* item = nullptr;
    // A copy, because the walk has moved its own position on by the time the offer is settled.
    WalkPosition position;
    // Only the address is kept, so the number it points to must outlive the pick call that offered
    // it.
    const std::uint32_t* extra = nullptr;
};

// The walk meets its items in no memory order, so each look-up in the seen
// set and each count taken on an item would wait for memory: offers queue a
// few places behind a prefetch of their slot, and the counted list is filled
// from the plain pointers with the items asked for ahead.
constexpr std::size_t kLookahead = 16;

// The distinct items that `pick` offers for each coedge of the walked bodies,
// each with the path of its first offer. The items met first are gathered as
// plain pointers and the counted list is filled once at its final size: a
// list grown by appends would move every counted pointer several times, each
// move a count up and down on an item far away in memory.
template <typename T, typename Pick>
void CollectFrom(const RkgArray<RkBody*>& bodies, RkgArray<RkgCountedPtr<T>>& out, const RkBody* body,
                 RkTopoContext::PathList* paths, Pick&& pick) {
    out.Clear();
    ClearPaths(paths);
    palvex::detail::SeenSet seen;
    std::vector<T*> met;
    // A ring: head is the oldest offer, and queued grows to kLookahead and then stays there.
    PendingOffer<T> queue[kLookahead];
    std::size_t head = 0;
    std::size_t queued = 0;
    // Offers settle in the order they were made, so the path kept is that of the first offer, and
    // met and paths grow in step.
    const auto settle = [&](const PendingOffer<T>& offer) {
        if (seen.Insert(offer.item)) {
            met.push_back(offer.item);
            AppendPath(paths, offer.position, offer.extra);
        }
    };
    ForEachBrepData(bodies, OnlyBody(body), [&](RkBrepData& data) {
        WalkBrepData(
            data, [](RkFace&, const WalkPosition&) {}, [](RkLoop&, const WalkPosition&) {},
            [&](RkCoEdge& coedge, const WalkPosition& position) {
                pick(coedge, [&](T* item, const std::uint32_t* extra) {
                    if (item == nullptr) {
                        return;
                    }
                    seen.Prefetch(item);
                    const PendingOffer<T> offer{item, position, extra};
                    if (queued < kLookahead) {
                        // While the ring fills, head is still 0 and the offers take slots 0 to 15
                        // in turn.
                        queue[(head + queued++) % kLookahead] = offer;
                        return;
                    }
                    // The ring is full: the oldest offer leaves and the new one takes its slot.
                    // The 17th offer settles slot 0, is stored there, and head becomes 1.
                    settle(queue[head]);
                    queue[head] = offer;
                    head = (head + 1) % kLookahead;
                });
            });
    });
    // Settles what the walk left waiting, oldest first. After 20 offers head is 4, and slots 4 to
    // 15 then 0 to 3 remain; without this loop those 16 would be lost.
    for (std::size_t k = 0; k < queued; ++k) {
        settle(queue[(head + k) % kLookahead]);
    }
    out.Reserve(static_cast<std::uint32_t>(met.size()));
    for (std::size_t i = 0; i < met.size(); ++i) {
        if (i + kLookahead < met.size()) {
            // For write, because taking a counted pointer changes the count inside the item.
            palvex::detail::PrefetchLineForWrite(met[i + kLookahead]);
        }
        out.Append(RkgCountedPtr<T>(met[i]));
    }
}

}  // namespace

RkTopoContext::~RkTopoContext() = default;

RKG_DEFINE_KIND(RkTopoContext, kRkTopoContextType)

std::uint32_t RkTopoContext::GetPRCType() const { return 141; }

std::int32_t RkTopoContext::CreateTopoContext(const RkgCountedPtr<RkTopoContext>& source,
                                              RkgCountedPtr<RkTopoContext>& out) {
    // Out gives up its old context before source is looked at, so the two must not be the same
    // pointer object.
    out.Release();
    if (source.IsNull()) {
        out = RkgCountedPtr<RkTopoContext>(new RkTopoContext(0));
        return 0;
    }
    // The new context starts with an empty body list and its own swap state; neither is taken from
    // the source.
    RkTopoContext* const made = new RkTopoContext(source->behaviour);
    made->noSwapFlag = source->noSwapFlag;
    // The stored fields are passed, not the getters' results, which would bring the scale in
    // twice. The copy counts as set even if the source did not.
    made->SetContextParameters(source->granularity, source->tolerance, source->smallestFaceThickness, source->scale);
    // These five belong together: with all of them copied, the new context writes the same
    // behaviour and tolerance as the source.
    made->hasDeclaredValues = source->hasDeclaredValues;
    made->declaredBehaviour = source->declaredBehaviour;
    made->behaviourAtRead = source->behaviourAtRead;
    made->declaredTolerance = source->declaredTolerance;
    made->toleranceAtRead = source->toleranceAtRead;
    out = RkgCountedPtr<RkTopoContext>(made);
    return 0;
}

// Granularity and thickness are expected already divided by the scale: 0.001 given with scale 10
// reads back as 0.01 from GetGranularity.
void RkTopoContext::SetContextParameters(double newGranularity, double newTolerance, double newThickness,
                                         double newScale) {
    granularity = newGranularity;
    tolerance = newTolerance;
    smallestFaceThickness = newThickness;
    scale = newScale;
    parametersSet = 1;
}

namespace {
// The behaviour bits the PRC record carries; the others are the library's.
constexpr std::uint8_t kRecordBehaviour = 0x07;
}  // namespace

// Call it once the read has set behaviour and tolerance, since their current values become the
// reference for later changes.
void RkTopoContext::KeepDeclaredValues(std::uint8_t declaredBits, double declaredValue) noexcept {
    hasDeclaredValues = 1;
    declaredBehaviour = declaredBits;
    declaredTolerance = declaredValue;
    SettleReadValues();
}

// Run again after a later step of reading alters the values, this keeps that step from counting as
// an edit.
void RkTopoContext::SettleReadValues() noexcept {
    behaviourAtRead = behaviour;
    toleranceAtRead = tolerance;
}

// Only the record's bits decide. With 0x05 at read, a current 0x85 still gives the declared byte,
// while 0x87 differs in bit 1 and gives 0x07.
std::uint8_t RkTopoContext::WrittenBehaviour() const noexcept {
    const std::uint8_t bits = behaviour & kRecordBehaviour;
    return hasDeclaredValues != 0 && bits == (behaviourAtRead & kRecordBehaviour) ? declaredBehaviour : bits;
}

// The comparison is exact, so even a tiny change of tolerance drops the declared value. Behaviour
// is judged separately.
double RkTopoContext::WrittenTolerance() const noexcept {
    return hasDeclaredValues != 0 && tolerance == toleranceAtRead ? declaredTolerance : tolerance;
}

// The scale must be final and nonzero by now. A session granularity of 0.001 at scale 10 is stored
// as 0.0001 and handed out as 0.001; the tolerance is left alone.
void RkTopoContext::SetDefaultParameters() {
    granularity = palvex::detail::SessionGranularity() / scale;
    smallestFaceThickness = palvex::detail::SessionSmallestFaceThickness() / scale;
    parametersSet = 1;
}

void RkTopoContext::PrepareWalk() noexcept {
    (void)SwapInEntity(*this);
    SetEntityModified(*this, true);
}

// Only the list side is handled here; the body's own context pointer is not set.
std::int32_t RkTopoContext::AddBody(RkBody* body) {
    const RkTopoContext* const current = palvex::detail::NonNull(body).TopoContext().GetPointer();
    if (current != nullptr && current != this) {
        return -1;
    }
    // A body listed already returns 0 without marking the context modified, so repeated calls
    // leave one entry.
    if (bodies.Find(body) < 0) {
        PrepareWalk();
        bodies.Append(body);
    }
    return 0;
}

// The body's own context pointer is left as it is.
std::int32_t RkTopoContext::RemoveBody(RkBody* body) {
    const std::int32_t index = bodies.Find(body);
    if (index < 0) {
        return -1;
    }
    PrepareWalk();
    bodies.RemoveAt(static_cast<std::uint32_t>(index));
    return 0;
}

std::int32_t RkTopoContext::MergeParameters(RkTopoContext& other) {
    if (&other == this) {
        return 0;
    }
    if (MergeTolerance(*this, other) != 0) {
        return -1;
    }
    // Bit 0 is left out of the OR because it needs both sides. Merging 0x04 into 0x03 gives 0x07
    // here, then 0x06 once bit 0 is cleared below.
    behaviour = static_cast<std::uint8_t>(behaviour | (other.behaviour & (kBit1 | kBit2 | kBit3)));
    if (!other.IsBehaviourBit0Set()) {
        SetBit(kBit0, false);
    }
    return 0;
}

std::int32_t RkTopoContext::MergeFrom(RkTopoContext& old) {
    if (&old == this) {
        return 0;
    }
    if (MergeTolerance(*this, old) != 0) {
        return -1;
    }
    // Unlike MergeParameters, bit 0 is ORed in and bit 3 is not taken: 0x00 with an old 0x09
    // becomes 0x01.
    behaviour = static_cast<std::uint8_t>(behaviour | (old.behaviour & (kBit0 | kBit1 | kBit2)));
    return 0;
}

std::int32_t RkTopoContext::MergeContext(RkTopoContext& other) {
    if (&other == this) {
        return 0;
    }
    PrepareWalk();
    other.PrepareWalk();
    const std::int32_t status = MergeParameters(other);
    // With differing scales the bodies stay where they are.
    if (status != 0 || other.bodies.size == 0) {
        return status;
    }
    // Its bodies hold the other context (so it is counted); they may be its
    // only holders, and it must outlive the departure of the last one.
    const RkgCountedPtr<RkTopoContext> keepOther(&other);
    const RkgCountedPtr<RkTopoContext> self(this);
    // Going backwards, a removal does not shift the entries still to come. The test before the
    // decrement keeps the unsigned index from wrapping at 0.
    for (std::uint32_t i = other.bodies.size; i-- > 0;) {
        // Moving one body may shorten the list by more than one entry, so the index is checked
        // again.
        if (i >= other.bodies.size) {
            continue;
        }
        RkBody* const body = other.bodies.data[i];
        (void)palvex::detail::NonNull(body).SetTopoContext(self);
        // Leaving the other list is what SetTopoContext does first; an entry
        // it could not move goes all the same, so the other context ends empty.
        if (i < other.bodies.size && other.bodies.data[i] == body) {
            other.bodies.RemoveAt(i);
        }
    }
    return 0;
}

std::int32_t RkTopoContext::MapTopoItems(RkgArray<RkgCountedPtr<RkFace>>& out, const RkBody* body,
                                         std::uint8_t onlyThis) {
    PrepareWalk();
    out.Clear();
    palvex::detail::SeenSet seen;
    const auto keep = [&](const RkBody* candidate) {
        if (body == nullptr) {
            return true;
        }
        // Only listed bodies are visited, so an unlisted body gives an empty result with onlyThis
        // set, and excludes nothing without it.
        return onlyThis != 0 ? candidate == body : candidate != body;
    };
    ForEachBrepData(bodies, keep, [&](RkBrepData& data) {
        WalkBrepData(
            data, [&](RkFace& face, const WalkPosition&) { palvex::detail::AppendFirstMet(seen, out, &face); },
            [](RkLoop&, const WalkPosition&) {}, [](RkCoEdge&, const WalkPosition&) {});
    });
    return 0;
}

std::int32_t RkTopoContext::CollectTopoItems(RkgArray<RkgCountedPtr<RkFace>>& out, std::uint8_t perBody,
                                             const RkgArray<RkBody*>* bodyList) {
    PrepareWalk();
    // The whole list is checked before out is cleared, which is why a refusal leaves out
    // untouched.
    if (bodyList != nullptr) {
        for (std::uint32_t i = 0; i < bodyList->size; ++i) {
            if (bodies.Find(bodyList->data[i]) < 0) {
                return 20;
            }
        }
    }
    const RkgArray<RkBody*>& visited = bodyList != nullptr ? *bodyList : bodies;
    out.Clear();
    const auto all = [](const RkBody*) { return true; };
    if (perBody == 0) {
        // One seen set spans all bodies, so a face they share appears once, where it was first
        // met.
        palvex::detail::SeenSet seen;
        ForEachBrepData(visited, all, [&](RkBrepData& data) {
            WalkBrepData(
                data, [&](RkFace& face, const WalkPosition&) { palvex::detail::AppendFirstMet(seen, out, &face); },
                [](RkLoop&, const WalkPosition&) {}, [](RkCoEdge&, const WalkPosition&) {});
        });
        return 0;
    }
    // Each body's faces start at the sum of the face counts before it.
    ForEachBrepData(visited, all, [&](RkBrepData& data) {
        // With bodies of 6 and 4 faces, the second body's faces start at index 6.
        RkBrepData::FaceList faces;
        data.GetFaces(faces, nullptr);
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            out.Append(faces.data[i]);
        }
    });
    return 0;
}

std::int32_t RkTopoContext::CollectLoops(RkgArray<RkgCountedPtr<RkLoop>>& out, const RkBody* body) {
    PrepareWalk();
    out.Clear();
    palvex::detail::SeenSet seen;
    ForEachBrepData(bodies, OnlyBody(body), [&](RkBrepData& data) {
        WalkBrepData(
            data, [](RkFace&, const WalkPosition&) {},
            [&](RkLoop& loop, const WalkPosition&) { palvex::detail::AppendFirstMet(seen, out, &loop); },
            [](RkCoEdge&, const WalkPosition&) {});
    });
    return 0;
}

std::int32_t RkTopoContext::CollectCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& out, const RkBody* body,
                                           PathList* paths) {
    PrepareWalk();
    CollectFrom(bodies, out, body, paths, [](RkCoEdge& coedge, auto&& offer) { offer(&coedge, nullptr); });
    return 0;
}

std::int32_t RkTopoContext::CollectEdges(RkgArray<RkgCountedPtr<RkEdge>>& out, const RkBody* body,
                                         PathList* paths) {
    PrepareWalk();
    CollectFrom(bodies, out, body, paths,
                [](RkCoEdge& coedge, auto&& offer) { offer(coedge.Edge().GetPointer(), nullptr); });
    return 0;
}

std::int32_t RkTopoContext::CollectVertices(RkgArray<RkgCountedPtr<RkVertex>>& out, const RkBody* body,
                                            PathList* paths) {
    PrepareWalk();
    CollectFrom(bodies, out, body, paths, [](RkCoEdge& coedge, auto&& offer) {
        // Static because the queued offers keep these addresses after the lambda has returned.
        static constexpr std::uint32_t kStart = 0;
        static constexpr std::uint32_t kEnd = 1;
        // Start goes before end. In a closed loop of three coedges the paths end in 0, 0 for the
        // first vertex, 0, 1 for the second and 1, 1 for the third.
        offer(coedge.StartVertex().GetPointer(), &kStart);
        offer(coedge.EndVertex().GetPointer(), &kEnd);
    });
    return 0;
}

std::int32_t RkTopoContext::CollectCoEdgesOfEdge(const RkEdge* edge, RkgArray<RkgCountedPtr<RkCoEdge>>& out) {
    PrepareWalk();
    // CollectCoEdges clears its output, so a separate list protects what the caller already has in
    // out.
    RkgArray<RkgCountedPtr<RkCoEdge>> all;
    const std::int32_t status = CollectCoEdges(all, nullptr);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < all.size; ++i) {
        // A null edge matches the coedges that have no edge.
        if (all.data[i]->Edge().GetPointer() == edge) {
            out.Append(all.data[i]);
        }
    }
    return 0;
}

RkTopoCopyMap::RkTopoCopyMap() : copies(10), indices(10) {}

RkTopoCopyMap::~RkTopoCopyMap() { Clear(); }

namespace {
// The address alone identifies an item, so an entry is meaningful only while that item stays alive
// in place.
std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }
}  // namespace

std::int32_t RkTopoCopyMap::SetCopy(const void* item, void* copy) {
    // A second call for the same item replaces its copy.
    copies[Key(item)] = reinterpret_cast<std::uintptr_t>(copy);
    return 0;
}

// A null result can also be a stored null; LookupCopy tells the two apart.
void* RkTopoCopyMap::GetCopy(const void* item) const { return reinterpret_cast<void*>(copies.GetValue(Key(item))); }

bool RkTopoCopyMap::LookupCopy(const void* item, void*& out) const {
    std::uintptr_t value = 0;
    if (!copies.Lookup(Key(item), value)) {
        return false;
    }
    out = reinterpret_cast<void*>(value);
    return true;
}

std::int32_t RkTopoCopyMap::SetIndex(const void* item, std::int32_t index) {
    // Widening through the signed type keeps negative indices: -1 comes back as -1 from
    // LookupIndex, but as 4294967295 from GetIndex.
    indices[Key(item)] = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(index));
    return 0;
}

std::int32_t RkTopoCopyMap::GetIndex(const void* item, std::uint32_t& out) const {
    std::uintptr_t value = 0;
    if (!indices.Lookup(Key(item), value)) {
        return -1;
    }
    out = static_cast<std::uint32_t>(value);
    return 0;
}

bool RkTopoCopyMap::LookupIndex(const void* item, std::int32_t& out) const {
    std::uintptr_t value = 0;
    if (!indices.Lookup(Key(item), value)) {
        return false;
    }
    out = static_cast<std::int32_t>(static_cast<std::intptr_t>(value));
    return true;
}

// The maps hold plain addresses, so neither items nor copies are freed.
std::int32_t RkTopoCopyMap::Clear() {
    copies.RemoveAll();
    indices.RemoveAll();
    return 0;
}
