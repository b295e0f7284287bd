#pragma once
// Steps of the hull merge shared by the construction and the seam knit; the
// callers supply the predicates, since the knit reads one side shifted.

#include <cstdint>

#include "triangulation/engine/DelaunayEngine.h"

namespace palvex::detail {

inline void ThrowIfPast(std::int64_t count, std::int64_t limit) {
    if (count > limit) {
        throw RkDelaunayException();
    }
}

// Moves the hull handles to the lowest and highest vertices before a merge
// across a horizontal cut. V is the record type the corners hold.
template <class V = MeshVertex>
inline void MoveToVerticalExtremes(TriangleHandle& farleft, TriangleHandle& innerleft, TriangleHandle& innerright,
                                   TriangleHandle& farright) {
    while (OriginAs<V>(farleft)->v > ApexAs<V>(farleft)->v) {
        farleft = Opposite(NextEdge(farleft));
    }
    for (TriangleHandle check = Opposite(innerleft); ApexAs<V>(check)->v > DestinationAs<V>(innerleft)->v;
         check = Opposite(innerleft)) {
        innerleft = NextEdge(check);
    }
    while (OriginAs<V>(innerright)->v > ApexAs<V>(innerright)->v) {
        innerright = Opposite(NextEdge(innerright));
    }
    for (TriangleHandle check = Opposite(farright); ApexAs<V>(check)->v > DestinationAs<V>(farright)->v;
         check = Opposite(farright)) {
        farright = NextEdge(check);
    }
}

// Walks innerleft and innerright down to the lower common tangent of the two
// hulls. leftAbove(dest, apex, org) and rightAbove(apex, org, dest) say that
// the side's next hull vertex lies below the tangent through the other side.
template <class V, class LeftAbove, class RightAbove>
inline void FindLowerTangent(TriangleHandle& innerleft, TriangleHandle& innerright, V*& innerleftdest,
                             V*& innerrightorg, LeftAbove leftAbove, RightAbove rightAbove) {
    innerleftdest = DestinationAs<V>(innerleft);
    V* innerleftapex = ApexAs<V>(innerleft);
    innerrightorg = OriginAs<V>(innerright);
    V* innerrightapex = ApexAs<V>(innerright);
    for (bool moved = true; moved;) {
        moved = false;
        if (leftAbove(innerleftdest, innerleftapex, innerrightorg)) {
            innerleft = Opposite(PrevEdge(innerleft));
            innerleftdest = innerleftapex;
            innerleftapex = ApexAs<V>(innerleft);
            moved = true;
        }
        if (rightAbove(innerrightapex, innerrightorg, innerleftdest)) {
            innerright = Opposite(NextEdge(innerright));
            innerrightorg = innerrightapex;
            innerrightapex = ApexAs<V>(innerright);
            moved = true;
        }
    }
}

// The hull merge's two sides are mirror images: the left side turns forward
// with NextEdge and its edges run from the base vertex, the right side the
// reverse.
template <bool kLeft>
inline TriangleHandle Forward(const TriangleHandle& h) noexcept {
    return kLeft ? NextEdge(h) : PrevEdge(h);
}
template <bool kLeft>
inline TriangleHandle Backward(const TriangleHandle& h) noexcept {
    return kLeft ? PrevEdge(h) : NextEdge(h);
}
template <bool kLeft, class V>
inline void SetEnds(const TriangleHandle& h, const V* nearEnd, const V* farEnd) noexcept {
    OriginSlot(h) = TaggedCornerOf(kLeft ? nearEnd : farEnd, 0);
    DestinationSlot(h) = TaggedCornerOf(kLeft ? farEnd : nearEnd, 0);
}

// Flips the candidate edge of one side while the next apex beyond it lies in
// the circle through the base and the candidate's top (inCircle(upper,
// nextapex) > 0), deleting the edges that fail; upper follows the candidate.
template <bool kLeft, class V, class InCircle>
inline void FlipCandidate(TriangleHandle& cand, V* lower, V*& upper, std::int64_t flipLimit, InCircle inCircle) {
    TriangleHandle nextedge = Opposite(Backward<kLeft>(cand));
    V* nextapex = ApexAs<V>(nextedge);
    std::int64_t flips = 0;
    while (nextapex != nullptr && inCircle(upper, nextapex) > 0.0) {
        ThrowIfPast(++flips, flipLimit);
        nextedge = Forward<kLeft>(nextedge);
        const TriangleHandle topcasing = Opposite(nextedge);
        nextedge = Forward<kLeft>(nextedge);
        const TriangleHandle sidecasing = Opposite(nextedge);
        Bond(nextedge, topcasing);
        Bond(cand, sidecasing);
        cand = Forward<kLeft>(cand);
        const TriangleHandle outercasing = Opposite(cand);
        nextedge = Backward<kLeft>(nextedge);
        Bond(nextedge, outercasing);
        SetEnds<kLeft, V>(cand, lower, nullptr);
        ApexSlot(cand) = TaggedCornerOf(nextapex, 0);
        SetEnds<kLeft, V>(nextedge, nullptr, upper);
        ApexSlot(nextedge) = TaggedCornerOf(nextapex, 0);
        upper = nextapex;
        nextedge = sidecasing;
        nextapex = ApexAs<V>(nextedge);
    }
}

// Tags a corner that holds a vertex (0 leaves it as it is).
inline void AddTag(MeshSlot& corner, std::uint32_t tag) noexcept {
    if (corner != 0) {
        corner |= tag;
    }
}

// Moves the base up onto the left candidate's top: the new base triangle is
// the left candidate's; the right end is read with rightTag (0 within one
// period).
template <class V>
inline void RaiseBaseLeft(TriangleHandle& base, TriangleHandle& leftcand, V*& lowerleft, V*& upperleft,
                          const V* lowerright, std::uint32_t rightTag) noexcept {
    Bond(base, leftcand);
    base = NextEdge(leftcand);
    OriginSlot(base) = TaggedCornerOf(lowerright, rightTag);
    lowerleft = upperleft;
    leftcand = Opposite(base);
    upperleft = ApexAs<V>(leftcand);
}

// The mirror step up the right side; rightTag marks the corners the right
// side supplies to the new base triangle.
template <class V>
inline void RaiseBaseRight(TriangleHandle& base, TriangleHandle& rightcand, V*& lowerright, V*& upperright,
                           const V* lowerleft, std::uint32_t rightTag) noexcept {
    Bond(base, rightcand);
    base = PrevEdge(rightcand);
    DestinationSlot(base) = TaggedCornerOf(lowerleft, 0);
    AddTag(OriginSlot(base), rightTag);
    AddTag(ApexSlot(base), rightTag);
    lowerright = upperright;
    rightcand = Opposite(base);
    upperright = ApexAs<V>(rightcand);
}

}  // namespace palvex::detail
