#include "triangulation/engine/StitchPeriodic.h"

#include <algorithm>

#include "triangulation/engine/CornerPlace.h"
#include "triangulation/engine/DelaunayPredicates.h"
#include "triangulation/engine/HullMerge.h"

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


