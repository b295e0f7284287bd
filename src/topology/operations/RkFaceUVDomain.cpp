// The UV domain of a face from its loops: loops closed in UV, loops running
// once around a period, degenerate loops at a pole or apex, and faces whose
// coedges have only 3D curves.

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "base/util/RkBoxOperations.h"
#include "base/util/RkNumericHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "topology/operations/RkBrepServiceAccess.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

// Works out the parameter box that a face's loops cover and stores it as the face's domain.
// UpdateUVDomain calls ComputeUVDomain, which takes one box per loop from the singular, UV-curve
// or 3D-curve routine. Boxes of closed loops are united, while loops around a period or at a pole
// give a reach to one side, and those reaches are intersected unless some loop lacks UV curves. On
// this general path the result gets a margin and is cut to the face's current domain, so that
// domain must be set beforehand and can only stay or shrink.
constexpr double kAccuracy = 5e-9;

Box2 Part2d(const Box3& box) { return Box2(Point2(box.min.x, box.min.y), Point2(box.max.x, box.max.y)); }

// A box whose max lies below its min counts as empty; a box of zero width is still valid, so a
// loop along a parameter line is kept.
bool IsValid(const Box2& box) { return box.max.x >= box.min.x && box.max.y >= box.min.y; }

// Unites the box into the target; the first one is copied.
void Unite(Box2& target, const Box2& box) {
    if (!IsValid(target)) {
        target = box;
    } else if (IsValid(box)) {
        Box2Union(target, box);
    }
}

// UV points are held in a Box3 with z at 0 so that they unite with the boxes of UV curves. The
// last argument tells whether the box already holds something, judged by its x range alone.
void AddPoint(Box3& box, double u, double v) { Box3AddPoint(box, Point3(u, v, 0.0), box.max.x >= box.min.x); }

// The listed values of one direction (see AddCurveBoxWithPeriods).
void ListValues(bool periodic, double lo, double hi, double a, double c, RkgArray<double>& out, bool& shifted) {
    if (!periodic) {
        out.Append(a);
        out.Append(c);
        return;
    }
    const double period = hi - lo;
    // Snapping the ends to the domain bounds comes before the floor below: a value a hair under lo
    // would otherwise count as one period down and list the whole domain.
    if (AreDoublesEqual(a, lo)) {
        a = lo;
    }
    if (AreDoublesEqual(c, hi)) {
        c = hi;
    }
    // The number of whole periods between lo and the start, as a length. With a domain of 0 to 10,
    // a start of 12 gives 10 and a start of -1 gives -10; a domain without width gives 0 rather
    // than a division by zero.
    const double k = period > 0.0 ? std::floor((a - lo) / period) * period : 0.0;
    a -= k;
    const auto list = [&out](double value) {
        if (FindDoubleInArray(out, value) < 0) {
            out.Append(value);
        }
    };
    // A curve that starts in another period gets the whole domain instead of being moved back: 12
    // to 14 over a domain of 0 to 10 lists 0 and 10.
    if (k != 0.0) {
        list(lo);
        list(hi);
        shifted = true;
    } else {
        list(a);
        // The start lies in the domain here, so only the end can run over the seam. For 8 to 12
        // over 0 to 10 the list becomes 8, 0 and 10, which again spans the whole domain; 2 to 5
        // stays 2 and 5.
        if (c <= hi) {
            list(c);
        } else {
            list(lo);
            list(hi);
            shifted = true;
        }
    }
}

// The (u, v) of points on the surface, as the 3D-curve path maps corners:
// the surface's kind is read once for all the corners of a loop.
class CornerMapper {
public:
    // Keeps references to both surfaces, so they must outlive the mapper. The plane shortcut needs
    // the exact type RkgPlane, not a derived one, while the revolution path is chosen by the
    // target, which may be the basis of an offset surface.
    CornerMapper(const RkgSurface& surface, const RkgSurface& target, double tolerance)
        : surface(surface),
          target(target),
          plane(&typeid(surface) == &typeid(RkgPlane) ? static_cast<const RkgPlane*>(&surface) : nullptr),
          revolution(target.IsOfType(RkgTypeSurfOfRevolution)),
          tolerance(tolerance) {}

    // Adds the parameters of one corner to the box. A corner for which the inversion finds no foot
    // adds nothing and still returns 0, so the box may stay empty after all corners.
    std::int32_t Map(const Point3& corner, Box3& out) const {
        // Corners of a 3D box usually lie off the surface; for a surface of revolution they are
        // projected on the target by the solver, and its status is handed on as it is.
        if (revolution) {
            Point2 uv;
            const std::int32_t status =
                target.ProjectPointWithSolver(corner, palvex::detail::BrepServices().pointProjection, nullptr, uv);
            if (status != 0) {
                return status;
            }
            AddPoint(out, uv.x, uv.y);
            return 0;
        }
        double reach = tolerance;
        // A plane's one foot: the parameters the inversion's first record
        // holds, without the record.
        if (plane != nullptr) {
            Point2 uv;
            bool alone = false;
            const std::int32_t status = plane->ProjectPointToOneFoot(corner, &reach, uv, alone);
            // A single foot is taken before the status is looked at. Without one, status 0 or
            // RkgStatusNotOffered falls through to the general inversion, and other statuses end
            // with -1.
            if (alone) {
                AddPoint(out, uv.x, uv.y);
                return 0;
            }
            if (status != 0 && status != RkgStatusNotOffered) {
                return -1;
            }
        }
        RkgArray<SurfaceProjectionResult> found;
        if (surface.InvertPoint(corner, &reach, nullptr, found) != 0) {
            return -1;
        }
        // Only the first record counts, even where the corner has several feet.
        if (found.size > 0) {
            AddPoint(out, found.data[0].uv.x, found.data[0].uv.y);
        }
        return 0;
    }

private:
    const RkgSurface& surface;
    const RkgSurface& target;
    const RkgPlane* plane;
    bool revolution;
    double tolerance;
};

// Compares representations, not values: 0.0 and -0.0 differ, and a NaN equals a NaN with the same
// bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

// The corners of a box that differ bitwise (a flat box repeats some), each
// once and in Box3Corners' order: two corners are alike exactly where they
// take the same end on every axis whose ends differ.
std::uint32_t DistinctCorners(const Box3& box, Point3 corners[8]) {
    if (Box3Corners(box, corners) != 0) {
        return 0;
    }
    static_assert(sizeof(Point3) == 3 * sizeof(double));
    // An axis whose two ends are alike gives no bit to the key, so corners that differ only there
    // fall together. A box flat in z keeps 4 corners, and a single point keeps 1, which saves
    // repeated projections.
    const bool flat[3] = {SameBits(box.min.x, box.max.x), SameBits(box.min.y, box.max.y),
                          SameBits(box.min.z, box.max.z)};
    std::uint32_t seen = 0, count = 0;
    for (std::uint32_t k = 0; k < 8; ++k) {
        const Point3& c = corners[k];
        const std::uint32_t key = (!flat[0] && SameBits(c.x, box.max.x) ? 1u : 0u) |
                                  (!flat[1] && SameBits(c.y, box.max.y) ? 2u : 0u) |
                                  (!flat[2] && SameBits(c.z, box.max.z) ? 4u : 0u);
        if ((seen & (1u << key)) != 0) {
            continue;
        }
        seen |= 1u << key;
        // Packing in place is possible because count never exceeds k, so no corner is overwritten
        // before it has been read.
        corners[count++] = c;
    }
    return count;
}

// Grows the box by the same length on all six sides. With the absolute offset distance it also
// takes in the basis points that belong to the offset points in the box, since no coordinate can
// move further than that distance.
Box3 Enlarged(const Box3& box, double by) {
    return Box3(Point3(box.min.x - by, box.min.y - by, box.min.z - by),
                Point3(box.max.x + by, box.max.y + by, box.max.z + by));
}

}  // namespace

// Extends the loop's box by one curve's box, combining the listed u values with the listed v
// values. The shift flags report that a direction was widened to the whole domain; the callers
// gather them over the curves, as each call resets them.
std::int32_t AddCurveBoxWithPeriods(bool periodicU, bool periodicV, const Box2& domain, const Box3& curveBox,
                                    Box3& loopBox, bool& shiftedU, bool& shiftedV) {
    shiftedU = false;
    shiftedV = false;
    // A curve box already inside adds nothing, and the flags then stay false. The first test keeps
    // an empty loop box from being asked.
    if (loopBox.max.x >= loopBox.min.x && Box3ContainsBox3(loopBox, curveBox, false)) {
        return 0;
    }
    RkgArray<double> us, vs;
    ListValues(periodicU, domain.min.x, domain.max.x, curveBox.min.x, curveBox.max.x, us, shiftedU);
    ListValues(periodicV, domain.min.y, domain.max.y, curveBox.min.y, curveBox.max.y, vs, shiftedV);
    for (std::uint32_t i = 0; i < us.size; ++i) {
        for (std::uint32_t j = 0; j < vs.size; ++j) {
            AddPoint(loopBox, us.data[i], vs.data[j]);
        }
    }
    return 0;
}

// The stored domain changes only after a successful computation. A nonzero exact drops the margin
// that is otherwise added around the loops' box.
std::int32_t RkFace::UpdateUVDomain(RkTopoContext& context, std::uint8_t exact) {
    Box2 box;
    const std::int32_t status = ComputeUVDomain(context, exact != 0, box);
    if (status != 0) {
        return status;
    }
    return SetUVDomain(box);
}

std::int32_t RkFace::ComputeUVDomain(RkTopoContext& context, bool exact, Box2& out) const {
    const RkgSurface& surfaceRef = palvex::detail::NonNull(surface.GetPointer());
    const bool allUV = HasUVCurves();
    // With UV curves on the whole face both directions are bounded by the loops. Otherwise the
    // surface tells which directions to bound, and an unbounded one keeps the face's current
    // range.
    bool boundedU = allUV, boundedV = allUV;
    if (!allUV) {
        const palvex::detail::BrepServiceAccess& services = palvex::detail::BrepServices();
        const struct {
            std::uint32_t kind;
            palvex::detail::BrepServiceAccess::FaceUVDomain routine;
        } special[] = {{RkgTypeBlendSurface, services.faceUVDomainOnBlendSurface},
                       {RkgTypeTorus, services.faceUVDomainOnTorus},
                       {RkgTypeOffsetSurface, services.faceUVDomainOnOffsetSurface}};
        for (const auto& entry : special) {
            // Only the answer 7 means that the routine has settled the domain in out; any other
            // answer leads on to the general path. This shortcut bypasses the margin and the cut
            // below.
            if (surfaceRef.GetType() == entry.kind && entry.routine(context, *this, out) == 7) {
                return 0;
            }
        }
        surfaceRef.GetDomainDirectionFlags(boundedU, boundedV);
    }
    if (!boundedU && !boundedV) {
        return -1;
    }
    const double contextTolerance = context.GetTolerance();
    Box2 domain;
    surfaceRef.GetDomain(domain);
    double periodU = 0.0, periodV = 0.0;
    bool periodicU = false, periodicV = false;
    // Without this behaviour bit both directions count as not periodic, so loops with UV curves
    // skip the closure check and are taken as closed. The argument 1 asks about u, 0 about v.
    if (context.IsBehaviourBit1Set()) {
        periodicU = surfaceRef.IsPeriodic(1);
        periodicV = surfaceRef.IsPeriodic(0);
        periodU = domain.max.x - domain.min.x;
        periodV = domain.max.y - domain.min.y;
    }

    Box2 main;
    RkgArray<Box2> reaches, plains;
    bool openSeen = false, without = false, anyShiftU = false, anyShiftV = false;
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        const RkLoop& loop = palvex::detail::NonNull(loops.data[i].GetPointer());
        Box2 reach, plain;
        bool closed = false;
        std::int32_t status;
        if (loop.IsSingular()) {
            status = SingularLoopUVBox(loop, contextTolerance, reach, plain);
        } else if (loop.HasUVCurves()) {
            bool shiftU = false, shiftV = false;
            status = LoopUVBoxFromUVCurves(loop, contextTolerance, periodicU ? &periodU : nullptr,
                                           periodicV ? &periodV : nullptr, reach, plain, closed, shiftU, shiftV);
            anyShiftU = anyShiftU || shiftU;
            anyShiftV = anyShiftV || shiftV;
        } else {
            without = true;
            closed = true;
            status = LoopUVBoxFrom3DCurves(loop, contextTolerance, periodicU, periodicV, reach);
        }
        if (status != 0) {
            return status;
        }
        // Closed loops bound the face by their own box. Open ones, singular loops among them, only
        // bound it on one side and must wait until all loops are known.
        if (closed) {
            Unite(main, reach);
        } else {
            openSeen = true;
            reaches.Append(reach);
            plains.Append(plain);
        }
    }
    if (openSeen) {
        Box2 combined;
        // When a loop lacks UV curves the one-sided reaches are left aside and just the open
        // loops' own boxes are united.
        if (without) {
            for (std::uint32_t i = 0; i < plains.size; ++i) {
                Unite(combined, plains.data[i]);
            }
        } else {
            // Two rings around a cylinder show the intersection: over a v domain of 0 to 10,
            // reaches of 2 to 10 and 0 to 7 leave 2 to 7.
            combined = domain;
            for (std::uint32_t i = 0; i < reaches.size; ++i) {
                Box2Intersect(combined, reaches.data[i]);
                // A reach that was widened over the seam gets its range back in the shifted
                // direction, as the intersection could have cut it. In an unshifted direction the
                // copy takes the combined range, so the union changes nothing there.
                if (anyShiftU || anyShiftV) {
                    Box2 copy = reaches.data[i];
                    if (!anyShiftU) {
                        copy.min.x = combined.min.x;
                        copy.max.x = combined.max.x;
                    }
                    if (!anyShiftV) {
                        copy.min.y = combined.min.y;
                        copy.max.y = combined.max.y;
                    }
                    Unite(combined, copy);
                }
            }
        }
        Unite(main, combined);
    }
    // Empty loop boxes leave main empty, which ends here before a margin could be put on
    // meaningless bounds.
    if (!IsValid(main)) {
        return -1;
    }

    Box2 faceDomain;
    GetUVDomain(faceDomain);
    Box2 result = faceDomain;
    // The apex lies on a line of constant v, of constant u once the cone's
    // parameters are swapped.
    bool cone = false;
    std::uint8_t found = 0;
    double apex = 0.0;
    if (surfaceRef.GetType() == RkgTypeCone) {
        cone = static_cast<const RkgCone&>(surfaceRef).GetApexParameter(apex, found) == 0 && found != 0;
    }
    const bool apexInU = surfaceRef.IsUVSwapped();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? boundedU : boundedV)) {
            continue;
        }
        double lo = axis == 0 ? main.min.x : main.min.y;
        double hi = axis == 0 ? main.max.x : main.max.y;
        // Boxes from UV curves get only a rounding margin, whereas those with 3D curves get a
        // tenth of their width, since mapped box corners are a rough estimate. A range of 0 to 20
        // becomes -2 to 22 in the second case.
        double margin = allUV ? std::fabs(hi - lo) * 1e-12 : std::fabs(hi - lo) / 10.0;
        if (exact) {
            margin = 0.0;
        }
        // Only the direction across the apex line is held back, so that the margin doesn't carry
        // the domain onto the other half of the cone. With the apex at 0, a low bound of 1 and a
        // margin of 2 give 0, not -1; a range already beyond the apex is widened as usual.
        if (cone && (axis == 0) == apexInU) {
            lo = lo >= apex && lo - margin < apex ? apex : lo - margin;
            hi = hi <= apex && hi + margin > apex ? apex : hi + margin;
        } else {
            lo -= margin;
            hi += margin;
        }
        double& resultMin = axis == 0 ? result.min.x : result.min.y;
        double& resultMax = axis == 0 ? result.max.x : result.max.y;
        // The loops' bounds replace the face's current ones only where they are tighter.
        if (lo > resultMin) {
            resultMin = lo;
        }
        if (hi < resultMax) {
            resultMax = hi;
        }
    }
    Box2Intersect(result, faceDomain);
    // Written as negated comparisons so that a NaN width fails as well as one under 1e-12. The
    // caller's box is written only after this test.
    if (!(result.max.x - result.min.x >= 1e-12) || !(result.max.y - result.min.y >= 1e-12)) {
        return -1;
    }
    out = result;
    return 0;
}

// Boxes the loop's UV curves and, if it doesn't close in UV, extends that box to the side the face
// lies on. Plain is set for open loops only; a null period pointer means that the direction isn't
// periodic.
std::int32_t RkFace::LoopUVBoxFromUVCurves(const RkLoop& loop, double contextTolerance, const double* periodU,
                                           const double* periodV, Box2& reach, Box2& plain, bool& closed,
                                           bool& shiftedU, bool& shiftedV) const {
    const RkgSurface& surfaceRef = palvex::detail::NonNull(surface.GetPointer());
    Box2 domain;
    surfaceRef.GetDomain(domain);
    Box3 loopBox;
    shiftedU = false;
    shiftedV = false;
    for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
        const RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[i].GetPointer());
        if (coedge.CurveUV().IsNull()) {
            return 200;
        }
        Box3 box;
        const std::int32_t status = coedge.CurveUV()->GetBoundingBox(coedge.CurveUV()->GetInterval(), box);
        if (status != 0) {
            return status;
        }
        // Without periods the curve boxes are united as they are, even where they leave the
        // surface's domain.
        if (periodU == nullptr && periodV == nullptr) {
            Box3Union(loopBox, box);
        } else {
            bool u = false, v = false;
            AddCurveBoxWithPeriods(periodU != nullptr, periodV != nullptr, domain, box, loopBox, u, v);
            shiftedU = shiftedU || u;
            shiftedV = shiftedV || v;
        }
    }
    closed = true;
    std::uint8_t closure = 1, wrapsInU = 0;
    Point2 a, b;
    if (periodU != nullptr || periodV != nullptr) {
        // Closure is asked modulo the given periods. For an open loop, wrapsInU tells the
        // direction it runs around, and a and b are the two points tested for a singularity below.
        const std::int32_t status = loop.CheckUVClosure(closure, periodU, periodV, &wrapsInU, &a, &b);
        if (status != 0) {
            return status;
        }
        closed = closure != 0;
    }
    if (!closed) {
        bool directionA = false, singularA = false, directionB = false, singularB = false;
        std::int32_t status = surfaceRef.GetSingularity(a, &contextTolerance, &directionA, &singularA);
        if (status == 0) {
            status = surfaceRef.GetSingularity(b, &contextTolerance, &directionB, &singularB);
        }
        if (status != 0) {
            return status;
        }
        // Both points on singular lines of the same direction and at one place in space: the gap
        // in UV has no length on the surface. Such a loop has no side to extend to, so its own box
        // serves as its reach, though it still counts as open.
        if (singularA && singularB && directionA == directionB) {
            Point3 pa, pb;
            if (surfaceRef.EvaluatePoint(a, pa) == 0 && surfaceRef.EvaluatePoint(b, pb) == 0 &&
                std::sqrt(Point3SquaredDistance(pa, pb)) <= contextTolerance) {
                plain = Part2d(loopBox);
                reach = plain;
                closed = false;
                return 0;
            }
        }
    }
    if (closed) {
        reach = Part2d(loopBox);
        return 0;
    }
    // Once around a period: the face lies on one side of the loop.
    if (loop.GetOrientationWithSurface() == 2) {
        return 4;
    }
    plain = Part2d(loopBox);
    reach = plain;
    Point2 travel;
    // Summed over the coedges, the steps of a connected loop cancel except for the net run around
    // the period; only its sign is used. Null coedges and curves were already ruled out by the
    // first pass.
    for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
        const RkCoEdge& coedge = *loop.CoEdges().data[i];
        Point2 start, end;
        std::int32_t status = coedge.EvaluateEndPoint(end);
        if (status == 0) {
            status = coedge.EvaluateStartPoint(start);
        }
        if (status != 0) {
            return status;
        }
        travel.x += end.x - start.x;
        travel.y += end.y - start.y;
    }
    const bool inverted = loop.GetOrientationWithSurface() == 0;
    // The face lies to the left of the travel, or to the right if inverted. Running towards higher
    // v therefore opens the box down to the lowest u.
    if (wrapsInU == 0) {
        const bool positive = (travel.y > 0.0) != inverted;
        if (positive) {
            reach.min.x = domain.min.x;
        } else {
            reach.max.x = domain.max.x;
        }
    } else {
        const bool positive = (travel.x > 0.0) != inverted;
        // Running towards higher u, the left side is higher v: a ring at v = 2 in a domain of 0 to
        // 10 reaches from 2 to 10, and from 0 to 2 when inverted.
        if (positive) {
            reach.max.y = domain.max.y;
        } else {
            reach.min.y = domain.min.y;
        }
    }
    // UV curves may run past the domain, and the reach must not, as it is intersected with the
    // domain later.
    reach.min = Box2ClampPoint(domain, reach.min);
    reach.max = Box2ClampPoint(domain, reach.max);
    closed = false;
    return 0;
}

// Handles loops where some or all coedges lack a UV curve. Existing UV curves go straight to a
// parameter box, the other edges' curves to one box in space, which is then mapped to parameters
// as a whole.
std::int32_t RkFace::LoopUVBoxFrom3DCurves(const RkLoop& loop, double contextTolerance, bool periodicU,
                                           bool periodicV, Box2& reach) const {
    const RkgSurface& surfaceRef = palvex::detail::NonNull(surface.GetPointer());
    Box2 domain;
    surfaceRef.GetDomain(domain);
    Box3 uvBox, spaceBox, parameterBox;
    bool missingUV = false;
    for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
        const RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[i].GetPointer());
        std::int32_t status = 0;
        if (coedge.CurveUV().IsNull()) {
            missingUV = true;
            // The edge holds the curve: no count taken for each coedge.
            const RkgCurve* curve = coedge.Edge().IsNull() ? nullptr : coedge.Edge()->Curve().GetPointer();
            if (curve == nullptr) {
                return -1;
            }
            Interval range;
            coedge.Edge()->GetInterval(range);
            Box3 box;
            status = curve->GetBoundingBox(range, box);
            if (status != 0) {
                return status;
            }
            Box3Union(spaceBox, box);
        } else {
            Box3 box;
            status = coedge.CurveUV()->GetBoundingBox(coedge.CurveUV()->GetInterval(), box);
            if (status != 0) {
                return status;
            }
            if (periodicU || periodicV) {
                bool u = false, v = false;
                status = AddCurveBoxWithPeriods(periodicU, periodicV, domain, box, uvBox, u, v);
                if (status != 0) {
                    return status;
                }
            } else {
                Box3Union(uvBox, box);
            }
        }
    }
    // The looser of the face's and the context's tolerances is used for mapping the corners.
    const double tolerance = std::fmax(GetTolerance(), contextTolerance);
    if (missingUV) {
        const RkgSurface* basis = nullptr;
        double offset = 0.0;
        if (surfaceRef.IsOfType(RkgTypeOffsetSurface)) {
            const auto& offsetSurface = static_cast<const RkgOffsetSurface&>(surfaceRef);
            basis = offsetSurface.GetBasisSurface();
            offset = std::fabs(offsetSurface.GetDistance());
        }
        Box2 mapped;
        // For an extrusion the surface maps the whole box in one call, and two opposite corners of
        // the answer are enough. An empty answer adds nothing.
        if (surfaceRef.IsOfType(RkgTypeSurfOfExtrusion)) {
            const std::int32_t status = surfaceRef.SpaceBoxToParameterBox(spaceBox, mapped);
            if (status != 0) {
                return status;
            }
            if (IsValid(mapped)) {
                AddPoint(parameterBox, mapped.min.x, mapped.min.y);
                AddPoint(parameterBox, mapped.max.x, mapped.max.y);
            }
        } else if (basis != nullptr && basis->IsOfType(RkgTypeSurfOfExtrusion)) {
            // An offset of an extrusion is mapped through its basis, so the box must first grow by
            // the offset distance to reach the basis surface.
            const std::int32_t status = basis->SpaceBoxToParameterBox(Enlarged(spaceBox, offset), mapped);
            if (status != 0) {
                return status;
            }
            if (IsValid(mapped)) {
                AddPoint(parameterBox, mapped.min.x, mapped.min.y);
                AddPoint(parameterBox, mapped.max.x, mapped.max.y);
            }
        } else {
            const bool onBasis = basis != nullptr && basis->IsOfType(RkgTypeSurfOfRevolution);
            const Box3 space = onBasis ? Enlarged(spaceBox, offset) : spaceBox;
            Point3 corners[8];
            const std::uint32_t count = DistinctCorners(space, corners);
            if (count > 0) {
                // With a basis of revolution the corners are projected on the basis, not on the
                // offset surface, which is why the box was enlarged for that case alone.
                const CornerMapper mapper(surfaceRef, onBasis ? *basis : surfaceRef, tolerance);
                for (std::uint32_t k = 0; k < count; ++k) {
                    const std::int32_t status = mapper.Map(corners[k], parameterBox);
                    if (status != 0) {
                        return status;
                    }
                }
            }
        }
    }
    // If nothing was mapped and no UV curve was found, the reach stays empty, and Unite doesn't
    // let it shrink a valid box.
    Box3Union(parameterBox, uvBox);
    reach = Part2d(parameterBox);
    return 0;
}

// Gives a loop at a pole the part of the face's domain between the pole's parameter line and the
// bound on the side of the other loops. Plain is just the box of the pole's own feet. The loop
// must have at least one coedge.
std::int32_t RkFace::SingularLoopUVBox(const RkLoop& loop, double contextTolerance, Box2& reach, Box2& plain) const {
    const RkgSurface& surfaceRef = palvex::detail::NonNull(surface.GetPointer());
    const RkCoEdge& first = palvex::detail::NonNull(loop.CoEdges().data[0].GetPointer());
    const RkgCountedPtr<RkVertex> vertex = first.StartVertex();
    if (vertex.IsNull()) {
        return -1;
    }
    Point3 pole;
    vertex->Point(pole);
    double tolerance = std::fmax(vertex->Tolerance(), contextTolerance);
    // Only the feet within the tolerance: the pole's own parameter line.
    const double onSurface = 0.0;
    RkgArray<SurfaceProjectionResult> found;
    if (surfaceRef.InvertPoint(pole, &tolerance, &onSurface, found) != 0 || found.size == 0) {
        return -1;
    }
    Box2 singular;
    bool direction = false;
    for (std::uint32_t i = 0; i < found.size; ++i) {
        bool constantV = false, isSingular = false;
        const double accuracy = kAccuracy;
        if (surfaceRef.GetSingularity(found.data[i].uv, &accuracy, &constantV, &isSingular) != 0) {
            return -1;
        }
        // All feet must agree on the direction of the singular line; mixed directions give no
        // single line to measure the side from, and the result is -1.
        if (i == 0) {
            direction = constantV;
        } else if (constantV != direction) {
            return -1;
        }
        Box2AddPoint(singular, found.data[i].uv, i > 0);
    }

    // A point of another loop tells the side the face lies on.
    bool haveReference = false;
    Point2 reference;
    // The search stops at the first coedge of another loop that yields a point. A failed
    // evaluation or inversion only moves on to the next coedge, but a missing 3D curve where the
    // vertex is missing too ends with 200.
    for (std::uint32_t i = 0; i < loops.size && !haveReference; ++i) {
        const RkLoop* other = loops.data[i].GetPointer();
        if (other == &loop || other == nullptr) {
            continue;
        }
        for (std::uint32_t j = 0; j < other->CoEdges().size && !haveReference; ++j) {
            const RkCoEdge& coedge = palvex::detail::NonNull(other->CoEdges().data[j].GetPointer());
            if (!coedge.CurveUV().IsNull()) {
                if (coedge.EvaluateStartPoint(reference) == 0) {
                    haveReference = true;
                }
                continue;
            }
            Point3 point;
            double pointTolerance;
            const RkgCountedPtr<RkVertex> start = coedge.StartVertex();
            if (!start.IsNull()) {
                start->Point(point);
                pointTolerance = start->Tolerance();
            } else {
                // Without a start vertex the point comes from the low end of the curve's interval.
                // Which end it is doesn't matter, as any point of the loop shows the side.
                const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
                if (curve.IsNull()) {
                    return 200;
                }
                const double accuracy = kAccuracy;
                const std::int32_t status = curve->EvaluatePoint(curve->GetInterval().min, &accuracy, 0, point);
                if (status != 0) {
                    return status;
                }
                pointTolerance = coedge.GetTolerance();
            }
            pointTolerance = std::fmax(pointTolerance, contextTolerance);
            RkgArray<SurfaceProjectionResult> feet;
            if (surfaceRef.InvertPoint(point, &pointTolerance, &onSurface, feet) == 0 && feet.size > 0) {
                reference = feet.data[0].uv;
                haveReference = true;
            }
        }
    }
    // A face with no usable other loop can't tell which side of the pole it covers.
    if (!haveReference) {
        return -1;
    }
    Box2 faceDomain;
    GetUVDomain(faceDomain);
    // The whole domain along the pole line; across it, from the line to the
    // bound on the reference point's side.
    Point2 low = faceDomain.min, high = faceDomain.max;
    // These are references into low and high, so setting one moves the corner of the reach itself.
    // Direction true means a line of constant v, so across it is v.
    double& lowAcross = direction ? low.y : low.x;
    double& highAcross = direction ? high.y : high.x;
    const double poleMin = direction ? singular.min.y : singular.min.x;
    // With a v range of -2 to 2 and a reference at 0.5, a pole line at -1.5 gives -1.5 to 2, and
    // one at 1.5 gives -2 to 1.5. A reference on the line itself takes the upper side.
    if (poleMin <= (direction ? reference.y : reference.x)) {
        lowAcross = poleMin;
    } else {
        highAcross = direction ? singular.max.y : singular.max.x;
    }
    Box2AddPoint(reach, low, false);
    Box2AddPoint(reach, high, true);
    plain = singular;
    return 0;
}
