#include "triangulation/engine/StitchPeriodic.h"

#include <algorithm>

#include "triangulation/engine/DelaunayPredicates.h"

namespace {

struct Pos {
    double u;
    double v;
};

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

void ThrowIfPast(std::int64_t count, std::int64_t limit) {
    if (count > limit) {
        throw RkDelaunayException();
    }
}

void AddTag(std::uintptr_t& corner, std::uint32_t tag) {
    if (corner != 0) {
        corner |= tag;
    }
}

void MoveToVerticalExtremes(TriangleHandle& farleft, TriangleHandle& innerleft, TriangleHandle& innerright,
                            TriangleHandle& farright) {
    while (Origin(farleft)->v > Apex(farleft)->v) {
        farleft = Opposite(NextEdge(farleft));
    }
    for (TriangleHandle check = Opposite(innerleft); Apex(check)->v > Destination(innerleft)->v;
         check = Opposite(innerleft)) {
        innerleft = NextEdge(check);
    }
    while (Origin(innerright)->v > Apex(innerright)->v) {
        innerright = Opposite(NextEdge(innerright));
    }
    for (TriangleHandle check = Opposite(farright); Apex(check)->v > Destination(farright)->v;
         check = Opposite(farright)) {
        farright = NextEdge(check);
    }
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
    MeshVertex* innerleftdest = Destination(innerleft);
    MeshVertex* innerleftapex = Apex(innerleft);
    MeshVertex* innerrightorg = Origin(innerright);
    MeshVertex* innerrightapex = Apex(innerright);
    for (bool moved = true; moved;) {
        moved = false;
        if (Orient(seam.Left(innerleftdest), seam.Left(innerleftapex), seam.Right(innerrightorg)) > 0.0) {
            innerleft = Opposite(PrevEdge(innerleft));
            innerleftdest = innerleftapex;
            innerleftapex = Apex(innerleft);
            moved = true;
        }
        if (Orient(seam.Right(innerrightapex), seam.Right(innerrightorg), seam.Left(innerleftdest)) > 0.0) {
            innerright = Opposite(NextEdge(innerright));
            innerrightorg = innerrightapex;
            innerrightapex = Apex(innerright);
            moved = true;
        }
    }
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
            TriangleHandle nextedge = Opposite(PrevEdge(leftcand));
            MeshVertex* nextapex = Apex(nextedge);
            std::int64_t flips = 0;
            while (nextapex != nullptr && Incircle(seam.Left(lowerleft), seam.Right(lowerright), seam.Left(upperleft),
                                                   seam.Left(nextapex)) > 0.0) {
                ThrowIfPast(++flips, flipLimit);
                nextedge = NextEdge(nextedge);
                const TriangleHandle topcasing = Opposite(nextedge);
                nextedge = NextEdge(nextedge);
                const TriangleHandle sidecasing = Opposite(nextedge);
                Bond(nextedge, topcasing);
                Bond(leftcand, sidecasing);
                leftcand = NextEdge(leftcand);
                const TriangleHandle outercasing = Opposite(leftcand);
                nextedge = PrevEdge(nextedge);
                Bond(nextedge, outercasing);
                SetOrigin(leftcand, lowerleft);
                SetDestination(leftcand, nullptr);
                SetApex(leftcand, nextapex);
                SetOrigin(nextedge, nullptr);
                SetDestination(nextedge, upperleft);
                SetApex(nextedge, nextapex);
                upperleft = nextapex;
                nextedge = sidecasing;
                nextapex = Apex(nextedge);
            }
        }
        if (!rightfinished && !done) {
            TriangleHandle nextedge = Opposite(NextEdge(rightcand));
            MeshVertex* nextapex = Apex(nextedge);
            std::int64_t flips = 0;
            while (nextapex != nullptr && Incircle(seam.Left(lowerleft), seam.Right(lowerright),
                                                   seam.Right(upperright), seam.Right(nextapex)) > 0.0) {
                ThrowIfPast(++flips, flipLimit);
                nextedge = PrevEdge(nextedge);
                const TriangleHandle topcasing = Opposite(nextedge);
                nextedge = PrevEdge(nextedge);
                const TriangleHandle sidecasing = Opposite(nextedge);
                Bond(nextedge, topcasing);
                Bond(rightcand, sidecasing);
                rightcand = PrevEdge(rightcand);
                const TriangleHandle outercasing = Opposite(rightcand);
                nextedge = NextEdge(nextedge);
                Bond(nextedge, outercasing);
                SetOrigin(rightcand, nullptr);
                SetDestination(rightcand, lowerright);
                SetApex(rightcand, nextapex);
                SetOrigin(nextedge, upperright);
                SetDestination(nextedge, nullptr);
                SetApex(nextedge, nextapex);
                upperright = nextapex;
                nextedge = sidecasing;
                nextapex = Apex(nextedge);
            }
        }
        if (!leftfinished && (rightfinished || !(Incircle(seam.Left(upperleft), seam.Left(lowerleft),
                                                          seam.Right(lowerright), seam.Right(upperright)) > 0.0))) {
            Bond(base, leftcand);
            base = NextEdge(leftcand);
            OriginSlot(base) = TaggedCorner(lowerright, seam.tag);
            lowerleft = upperleft;
            leftcand = Opposite(base);
            upperleft = Apex(leftcand);
        } else {
            Bond(base, rightcand);
            base = PrevEdge(rightcand);
            SetDestination(base, lowerleft);
            AddTag(OriginSlot(base), seam.tag);
            AddTag(ApexSlot(base), seam.tag);
            lowerright = upperright;
            rightcand = Opposite(base);
            upperright = Apex(rightcand);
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


