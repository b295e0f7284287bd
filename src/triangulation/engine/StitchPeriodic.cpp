#include "triangulation/engine/StitchPeriodic.h"

#include <algorithm>

#include "rkgeom/core/RkgArray.h"

#include "triangulation/engine/CornerPlace.h"
#include "triangulation/engine/DelaunayPredicates.h"
#include "triangulation/engine/HullMerge.h"
#include "triangulation/engine/TriangleFlip.h"

namespace {

using namespace palvex::detail;

// The seam: the shift of the right (copied) side and the tag it is stored with.
struct Seam {
    double du;
    double dv;
    std::uint32_t tag;

    Pos Left(const MeshVertex* v) const { return {v->u, v->v}; }
    Pos Right(const MeshVertex* v) const { return {v->u + du, v->v + dv}; }
};

double Orient(const Pos& a, const Pos& b, const Pos& c) { return OrientTest(&a.u, &b.u, &c.u); }
double Incircle(const Pos& a, const Pos& b, const Pos& c, const Pos& d) {
    return IncircleTest(&a.u, &b.u, &c.u, &d.u);
}

}  // namespace

std::int64_t SeamRoundLimit(std::int32_t vertexCount) {
    return std::max<std::int64_t>(10000, 2 * std::int64_t{vertexCount} + 2);
}

std::int64_t SeamFlipLimit(std::int32_t vertexCount) {
    return std::max<std::int64_t>(10000, 3 * std::int64_t{vertexCount} + 3);
}

void StitchPeriodicSeam(TriangleHandle& farleft, TriangleHandle& innerleft, TriangleHandle& innerright,
                        TriangleHandle& farright, bool vSeam, std::int32_t vertexCount) {
    const DelaunayEngineState& e = delaunayEngine;
    const Seam seam = vSeam ? Seam{0.0, e.periodicDomain.max.y - e.periodicDomain.min.y, 2u}
                            : Seam{e.periodicDomain.max.x - e.periodicDomain.min.x, 0.0, 1u};
    if (vSeam) {
        MoveToVerticalExtremes(farleft, innerleft, innerright, farright);
    }
    MeshVertex* innerleftdest = nullptr;
    MeshVertex* innerrightorg = nullptr;
    FindLowerTangent(
        innerleft, innerright, innerleftdest, innerrightorg,
        [&](const MeshVertex* dest, const MeshVertex* apex, const MeshVertex* org) {
            return Orient(seam.Left(dest), seam.Left(apex), seam.Right(org)) > 0.0;
        },
        [&](const MeshVertex* apex, const MeshVertex* org, const MeshVertex* dest) {
            return Orient(seam.Right(apex), seam.Right(org), seam.Left(dest)) > 0.0;
        });
    TriangleHandle leftcand = Opposite(innerleft);
    TriangleHandle rightcand = Opposite(innerright);
    TriangleHandle base;
    MakeTriangle(base);
    if (leftcand.tri != innerright.tri && rightcand.tri != innerleft.tri) {
        Bond(base, innerleft);
        base = NextEdge(base);
        Bond(base, innerright);
    } else {
        base = NextEdge(base);
    }
    base = NextEdge(base);
    OriginSlot(base) = TaggedCorner(innerrightorg, seam.tag);
    SetDestination(base, innerleftdest);
    if (innerleftdest == Origin(farleft)) {
        farleft = NextEdge(base);
    }
    if (innerrightorg == Destination(farright)) {
        farright = PrevEdge(base);
    }
    const TriangleHandle first = base;
    MeshVertex* lowerleft = innerleftdest;
    MeshVertex* lowerright = innerrightorg;
    MeshVertex* upperleft = Apex(leftcand);
    MeshVertex* upperright = Apex(rightcand);
    bool done = false;
    const std::int64_t roundLimit = SeamRoundLimit(vertexCount);
    const std::int64_t flipLimit = SeamFlipLimit(vertexCount);
    for (std::int64_t round = 1;; ++round) {
        ThrowIfPast(round, roundLimit);
        const bool leftfinished = Orient(seam.Left(upperleft), seam.Left(lowerleft), seam.Right(lowerright)) <= 0.0;
        const bool rightfinished =
            Orient(seam.Right(upperright), seam.Left(lowerleft), seam.Right(lowerright)) <= 0.0;
        if (leftfinished && rightfinished) {
            break;
        }
        if (!leftfinished && !done) {
            FlipCandidate<true>(leftcand, lowerleft, upperleft, flipLimit,
                                [&](const MeshVertex* upper, const MeshVertex* next) {
                                    return Incircle(seam.Left(lowerleft), seam.Right(lowerright), seam.Left(upper),
                                                    seam.Left(next));
                                });
        }
        if (!rightfinished && !done) {
            FlipCandidate<false>(rightcand, lowerright, upperright, flipLimit,
                                 [&](const MeshVertex* upper, const MeshVertex* next) {
                                     return Incircle(seam.Left(lowerleft), seam.Right(lowerright),
                                                     seam.Right(upper), seam.Right(next));
                                 });
        }
        if (!leftfinished && (rightfinished || !(Incircle(seam.Left(upperleft), seam.Left(lowerleft),
                                                          seam.Right(lowerright), seam.Right(upperright)) > 0.0))) {
            RaiseBaseLeft(base, leftcand, lowerleft, upperleft, lowerright, seam.tag);
        } else {
            RaiseBaseRight(base, rightcand, lowerright, upperright, lowerleft, seam.tag);
        }
        if (rightcand.tri == leftcand.tri) {
            done = true;
        }
    }
    TriangleHandle last;
    MakeTriangle(last);
    SetOrigin(last, lowerleft);
    DestinationSlot(last) = TaggedCorner(lowerright, seam.tag);
    Bond(last, base);
    if (lowerleft != lowerright) {
        last = NextEdge(last);
        Bond(last, rightcand);
        last = NextEdge(last);
        Bond(last, leftcand);
        last = NextEdge(last);
    }
    innerleft = first;
    innerright = last;
}


namespace {

// Membership of the legalisation work list: the mark bit of a triangle's
// third subsegment slot, which nothing else uses during construction.
bool InWorkList(const MeshTriangle* t) { return (t->subsegment[2] & TriangleMarkBit) != 0; }
void SetInWorkList(MeshTriangle* t, bool on) {
    t->subsegment[2] = on ? (t->subsegment[2] | TriangleMarkBit) : (t->subsegment[2] & ~TriangleMarkBit);
}

// A stack of triangles that holds each one at most once.
class FlipWorkList {
public:
    FlipWorkList() = default;
    FlipWorkList(const FlipWorkList&) = delete;
    FlipWorkList& operator=(const FlipWorkList&) = delete;
    ~FlipWorkList() {
        for (std::uint32_t i = 0; i < list_.size; ++i) {
            SetInWorkList(list_[static_cast<std::int32_t>(i)], false);
        }
    }

    void Push(MeshTriangle* t) {
        if (t == delaunayEngine.outerTriangle || InWorkList(t)) {
            return;
        }
        list_.Append(t);
        SetInWorkList(t, true);
    }
    bool Empty() const { return list_.size == 0; }
    MeshTriangle* Top() { return list_[static_cast<std::int32_t>(list_.size) - 1]; }
    void Pop() {
        SetInWorkList(Top(), false);
        list_.RemoveAt(list_.size - 1);
    }

private:
    RkgArray<MeshTriangle*> list_;
};

Shift Minus(Shift a, Shift b) { return {a.u - b.u, a.v - b.v}; }

// The shift of n's frame against h's across their shared edge: the tag
// difference of the shared vertices, per direction when both agree.
Shift FrameOffset(const TriangleHandle& h, const TriangleHandle& n) {
    const Shift a = Minus(TagShift(DestinationSlot(n)), TagShift(OriginSlot(h)));
    const Shift c = Minus(TagShift(OriginSlot(n)), TagShift(DestinationSlot(h)));
    return {a.u == c.u ? a.u : 0, a.v == c.v ? a.v : 0};
}

// Flips h's edge when the apex across it lies inside h's circumcircle and
// both new triangles span at most one period; the four outer neighbours
// join the work list.
bool LegaliseEdge(const TriangleHandle& h, FlipWorkList& work) {
    const TriangleHandle n = Opposite(h);
    if (IsOuter(n)) {
        return false;
    }
    MeshVertex* a = Origin(h);
    MeshVertex* c = Destination(h);
    MeshVertex* b = Apex(h);
    MeshVertex* d = Apex(n);
    const Shift sa = TagShift(OriginSlot(h));
    const Shift sc = TagShift(DestinationSlot(h));
    const Shift sb = TagShift(ApexSlot(h));
    const Shift sd = Minus(TagShift(ApexSlot(n)), FrameOffset(h, n));
    const Pos pa = Place(a, sa);
    const Pos pb = Place(b, sb);
    const Pos pc = Place(c, sc);
    const Pos pd = Place(d, sd);
    if (!(IncircleTest(&pb.u, &pa.u, &pc.u, &pd.u) > 0.0)) {
        return false;
    }
    const Shift bA = Minus(sb, sa);
    const Shift dA = Minus(sd, sa);
    const Shift bC = Minus(sb, sc);
    const Shift dC = Minus(sd, sc);
    // A tag records one period at most: such a flip cannot be stored.
    if (!WithinOnePeriod(bA, dA) || !WithinOnePeriod(bA, {}) || !WithinOnePeriod(dA, {}) ||
        !WithinOnePeriod(bC, dC) || !WithinOnePeriod(bC, {}) || !WithinOnePeriod(dC, {})) {
        return false;
    }
    const TriangleHandle oldEdges[4] = {NextEdge(h), PrevEdge(h), NextEdge(n), PrevEdge(n)};
    TagFromShifts(h, d, dA, b, bA, a, Shift{});
    TagFromShifts(n, b, bC, d, dC, c, Shift{});
    const TriangleHandle newEdges[4] = {PrevEdge(n), NextEdge(h), PrevEdge(h), NextEdge(n)};
    RelinkFlip(oldEdges, newEdges);
    for (const TriangleHandle& edge : newEdges) {
        work.Push(Opposite(edge).tri);
    }
    return true;
}

// Walks one boundary chain of ghosts from `from`, giving each the missing
// corner `fill` (and, with ownTag, tagging its own two corners) until the
// walk reaches `stop`; answers the last ghost reached.
TriangleHandle FillChain(TriangleHandle from, MeshVertex* start, const MeshVertex* stop, MeshSlot fill,
                         std::uint32_t ownTag, FlipWorkList& work) {
    const std::int64_t limit = std::int64_t{delaunayEngine.trianglePool.liveItems} + 1;
    TriangleHandle current = from;
    std::int64_t steps = 0;
    for (const MeshVertex* walking = start; walking != stop; walking = Origin(current)) {
        const TriangleHandle ghost = PrevEdge(Opposite(current));
        ThrowIfPast(++steps, limit);
        if (IsOuter(ghost) || CornerVertex(DestinationSlot(ghost)) != nullptr) {
            throw RkDelaunayException();
        }
        work.Push(ghost.tri);
        DestinationSlot(ghost) = fill;
        AddTag(OriginSlot(ghost), ownTag);
        AddTag(ApexSlot(ghost), ownTag);
        current = ghost;
    }
    return current;
}

}  // namespace

void StitchPeriodicCorners(TriangleHandle& first, TriangleHandle& last) {
    // first is the v seam's triangle on the high-u side, its edge running
    // down from above the seam (origin tagged in v); last is the one on the
    // low-u side, running up across the seam. Neither has an apex yet; they
    // become the two triangles around the domain's corner.
    const MeshSlot firstOrg = OriginSlot(first);
    MeshVertex* firstDest = Destination(first);
    MeshVertex* lastOrg = Origin(last);
    MeshVertex* lastDest = Destination(last);
    AddTag(OriginSlot(last), 1u);
    AddTag(DestinationSlot(last), 1u);
    const MeshSlot lowTop = OriginSlot(last);
    ApexSlot(first) = lowTop;
    ApexSlot(last) = firstOrg;
    first = PrevEdge(first);
    last = PrevEdge(last);
    Bond(first, last);
    first = PrevEdge(first);
    last = PrevEdge(last);
    FlipWorkList work;
    // The high-u chain fans to the low-u top one period on; the low-u chain,
    // moved one period on, fans to the high-u bottom below the v seam.
    const TriangleHandle rightEnd = FillChain(first, firstDest, CornerVertex(firstOrg), lowTop, 0u, work);
    const MeshSlot bottom = TaggedCorner(CornerVertex(firstOrg), CornerTag(firstOrg) & ~2u);
    const TriangleHandle leftEnd = FillChain(last, lastDest, lastOrg, bottom, 1u, work);
    Bond(rightEnd, leftEnd);
    first = PrevEdge(first);
    last = PrevEdge(last);
    work.Push(first.tri);
    work.Push(last.tri);
    work.Push(Opposite(first).tri);
    work.Push(Opposite(last).tri);
    while (!work.Empty()) {
        TriangleHandle t{work.Top(), 0};
        bool flipped = false;
        for (int edge = 0; edge < 3 && !flipped; ++edge, t = NextEdge(t)) {
            flipped = LegaliseEdge(t, work);
        }
        if (!flipped) {
            work.Pop();
        }
    }
}
