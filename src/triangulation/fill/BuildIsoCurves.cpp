/*
 * Draws the trimmed iso-parameter curves of a face. BuildIsoCurves spaces lines over each UV box
 * and gives them to AppendTrimmedIsoCurve, which clips a line to the box of the loops, cuts it at
 * the loop edges and samples the stretches whose middle passes IsInsideFaceLoops. The cut points
 * are held in order along the line, and both the insertion and the stretches depend on it. Loop
 * stripes and the point pool must exist beforehand. The inside test is not read-only, as it may
 * set outerLoopIndex on the face data.
 */
#include "triangulation/fill/BuildIsoCurves.h"

#include <cmath>
#include <limits>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/fill/BuildFillStripes.h"
#include "triangulation/fill/IsoLineFill.h"
#include "triangulation/loops/IsPointInLoopPolygon.h"

namespace {

// Used both as a distance in UV and, in ClipSegmentToBox, as a share of the segment's length.
constexpr double kSameParameter = 1e-12;
constexpr std::uint16_t kNoOuterLoop = 0xFFFF;

bool IsFinite(const Point2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The parameter interval [t0, t1] of the line p + t d inside the box. False
// for an invalid box, a line that misses it, or a point that is not finite.
bool IntersectLineWithBox(const Box2& box, const Point2& p, const Point2& d, double& t0, double& t1) {
    // The comparison is negated as a whole so that a box with a NaN side is refused too.
    if (!(box.min.x <= box.max.x && box.min.y <= box.max.y) || !IsFinite(p) || !IsFinite(d)) {
        return false;
    }
    // Starts with the whole line and lets each axis narrow it. For the unit box, p = (-1, 0.5) and
    // d = (4, 0), the u axis leaves [0.25, 0.5] and the v axis, being parallel, changes nothing.
    t0 = -std::numeric_limits<double>::infinity();
    t1 = std::numeric_limits<double>::infinity();
    const double origin[2] = {p.x, p.y};
    const double direction[2] = {d.x, d.y};
    const double low[2] = {box.min.x, box.min.y};
    const double high[2] = {box.max.x, box.max.y};
    for (int axis = 0; axis < 2; ++axis) {
        // A line parallel to this pair of sides is either between them all along or misses the
        // box; dividing by its zero direction would give no usable bound.
        if (direction[axis] == 0.0) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) {
                return false;
            }
            continue;
        }
        double a = (low[axis] - origin[axis]) / direction[axis];
        double b = (high[axis] - origin[axis]) / direction[axis];
        // With a negative direction the line meets the high side first, so the two bounds trade
        // places.
        if (a > b) {
            const double kept = a;
            a = b;
            b = kept;
        }
        t0 = a > t0 ? a : t0;
        t1 = b < t1 ? b : t1;
    }
    // If the line leaves one pair of sides before it enters the other, t0 ends up beyond t1.
    return t0 <= t1;
}

// Strictly after in the order along the line: a point within 1e-12 of
// another never comes after it.
bool IsAfter(const Point2& a, const Point2& b) noexcept { return !IsUVOrdered(a, b); }

// Inserts x between the first two consecutive cut points it lies strictly
// between; a crossing at or beyond a cut point is dropped.
void InsertCut(RkgArray<Point2>& cuts, const Point2& x) {
    // Cuts must already be in order, and insertion keeps them so without displacing the first or
    // last. A loop corner on the line is reported by both edges that meet there; the second report
    // is not strictly between two cuts and is dropped.
    for (std::uint32_t m = 0; m + 1 < cuts.size; ++m) {
        if (IsAfter(x, cuts.data[m]) && IsAfter(cuts.data[m + 1], x)) {
            cuts.InsertAt(m + 1, x);
            return;
        }
    }
}

std::int32_t AppendLines(RkSolidFaceTessData& tessData, const RkgSurface& surface,
                         const RkGraphicParameters& parameters, const Box2& box, std::uint32_t count, bool closed,
                         bool alongU, RkgArray<RkArrayOfStripes>& out) {
    // Also keeps the closed spacing below from dividing by zero.
    if (count == 0) {
        return 0;
    }
    const double lo = alongU ? box.min.x : box.min.y;
    const double hi = alongU ? box.max.x : box.max.y;
    // Over a box from 0 to 4, three lines on an open direction have step 1/4 and fall on 1, 2 and
    // 3. Four lines on a closed one start at t = 0.125 and fall on 0.5, 1.5, 2.5 and 3.5.
    const double step = closed ? 1.0 / count : 1.0 / (count + 1.0);
    double t = closed ? 0.5 / count : step;
    for (std::uint32_t i = 0; i < count; ++i) {
        const double c = (1.0 - t) * lo + t * hi;
        t += step;
        const Point2 start = alongU ? Point2(c, box.min.y) : Point2(box.min.x, c);
        const Point2 end = alongU ? Point2(c, box.max.y) : Point2(box.max.x, c);
        RkArrayOfStripes array;
        if (const std::int32_t status =
                AppendTrimmedIsoCurve(tessData, surface, start, end, parameters, array, true);
            status != 0) {
            return status;
        }
        // Lines with no inside stretch leave no entry, so a position in out does not tell which
        // line it was.
        if (array.stripes.size != 0) {
            out.Append(array);
        }
    }
    return 0;
}

// A closed surface is not enough: the box must also reach both ends of the domain, or the lines
// are spaced as on an open direction.
bool SpansClosedDirection(double domainLow, double domainHigh, double low, double high, bool surfaceClosed) {
    return std::fabs(domainLow - low) <= kSameParameter && std::fabs(domainHigh - high) <= kSameParameter &&
           surfaceClosed;
}

}  // namespace

std::int32_t BuildIsoCurves(RkSolidFaceTessData& tessData, const RkgSurface& surface,
                            const RkGraphicParameters& parameters) {
    RkgArray<Box2> boxes;
    if (const std::int32_t status = ComputeStripeUVBoxes(tessData, surface, boxes); status != 0) {
        return status;
    }
    std::uint32_t countV = 0;
    std::uint32_t countU = 0;
    // The v count comes first in this call. countU is the number of constant-u lines, which are
    // spread along the box's u range.
    palvex::detail::GetIsoLineCounts(countV, countU);
    Box2 domain;
    surface.GetUVDomain(domain);
    for (std::uint32_t b = 0; b < boxes.size; ++b) {
        const Box2& box = boxes.data[b];
        // A face without loop entries has no box to draw lines across.
        if (box.min.x > box.max.x || box.min.y > box.max.y) {
            continue;
        }
        // Direction 1 is u and 0 is v in IsClosed.
        const bool closedU =
            SpansClosedDirection(domain.min.x, domain.max.x, box.min.x, box.max.x, surface.IsClosed(1));
        const bool closedV =
            SpansClosedDirection(domain.min.y, domain.max.y, box.min.y, box.max.y, surface.IsClosed(0));
        if (const std::int32_t status =
                AppendLines(tessData, surface, parameters, box, countU, closedU, true, tessData.auxStripes1);
            status != 0) {
            return status;
        }
        if (const std::int32_t status =
                AppendLines(tessData, surface, parameters, box, countV, closedV, false, tessData.auxStripes2);
            status != 0) {
            return status;
        }
    }
    return 0;
}

std::int32_t AppendTrimmedIsoCurve(RkSolidFaceTessData& tessData, const RkgSurface& surface, const Point2& start,
                                   const Point2& end, const RkGraphicParameters& parameters,
                                   RkArrayOfStripes& stripes, bool needHit) {
    // The sampler is handed the pool by reference below, so a missing one has to be caught here.
    if (!tessData.pool) {
        return -1;
    }
    Box2 loopBox;
    ComputeLoopUVBox(tessData, loopBox);
    bool hit = false;
    Point2 q0;
    Point2 q1;
    ClipSegmentToBox(loopBox, start, end, hit, q0, q1);
    if (!hit) {
        if (needHit) {
            return 0;
        }
        // Not asked to meet the loops' box: the line is cut as it is.
        q0 = start;
        q1 = end;
    }
    // InsertCut relies on the first cut coming before the last; a line given from high to low
    // would otherwise take no cuts.
    if (!IsUVOrdered(q0, q1)) {
        SwapUV(q0, q1);
    }
    RkgArray<Point2> cuts;
    cuts.Append(q0);
    cuts.Append(q1);
    // Taken from the line as given, because clipping does not change its direction.
    const bool alongConstantU = IsSameU(start, end);
    RkgArray<RkArrayOfStripes>& loops = tessData.GetLoopStripes();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkArrayOfStripes& loop = loops.data[l];
        for (std::uint32_t s = 0; s < loop.stripes.size; ++s) {
            const RkStripe* const stripe = loop.stripes.data[s].Get();
            if (stripe == nullptr) {
                continue;
            }
            // Here the last entry of a stripe does count, as the end of its last edge; leaving it
            // out would open a gap before the next stripe.
            for (std::uint32_t j = 0; j + 1 < stripe->uvs.size; ++j) {
                std::uint32_t count = 0;
                Point2 crossings[2];
                IntersectIsoLineWithEdge(start, alongConstantU, stripe->uvs.data[j], stripe->uvs.data[j + 1], count,
                                         crossings);
                for (std::uint32_t k = 0; k < count; ++k) {
                    InsertCut(cuts, crossings[k]);
                }
            }
        }
    }
    // No loop is crossed between neighbouring cuts, so the middle decides for the whole stretch.
    // With a square from 0 to 1 and a hole from 0.25 to 0.75, the cuts are 0, 0.25, 0.75 and 1;
    // the middles 0.125 and 0.875 lie in one polygon and are kept, 0.5 lies in two and is skipped.
    for (std::uint32_t m = 0; m + 1 < cuts.size; ++m) {
        const Point2& a = cuts.data[m];
        const Point2& b = cuts.data[m + 1];
        const Point2 mid(0.5 * (a.x + b.x), 0.5 * (a.y + b.y));
        if (!IsInsideFaceLoops(tessData, mid)) {
            continue;
        }
        RkgCountedPtr<RkStripe> stretch;
        const UVFloatPair from{static_cast<float>(a.x), static_cast<float>(a.y)};
        const UVFloatPair to{static_cast<float>(b.x), static_cast<float>(b.y)};
        if (const std::int32_t status =
                BuildStripeOnSegment(surface, &loopBox, from, to, parameters, *tessData.pool, stretch, false);
            status != 0) {
            return status;
        }
        // A stretch may succeed and still have no points; it is left out so that stripes holds
        // only drawable ones.
        if (stretch && stretch->pointIndices.size != 0) {
            stripes.stripes.Append(stretch);
        }
    }
    return 0;
}

std::int32_t ComputeLoopUVBox(RkSolidFaceTessData& tessData, Box2& box) {
    // Whatever the caller had in the box is discarded. Unlike ComputeStripeUVBoxes, this neither
    // refuses entries that are not finite nor moves sides onto the domain.
    Box2InitEmpty(box);
    const RkgArray<RkArrayOfStripes>& loops = tessData.GetLoopStripes();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkArrayOfStripes& loop = loops.data[l];
        for (std::uint32_t s = 0; s < loop.stripes.size; ++s) {
            const RkStripe* const stripe = loop.stripes.data[s].Get();
            if (stripe == nullptr) {
                continue;
            }
            for (std::uint32_t i = 0; i + 1 < stripe->uvs.size; ++i) {
                const UVFloatPair& uv = stripe->uvs.data[i];
                Box2AddPoint(box, Point2(uv.u, uv.v), true);
            }
        }
    }
    return 0;
}

std::int32_t ClipSegmentToBox(const Box2& box, const Point2& start, const Point2& end, bool& hit,
                              Point2& clippedStart, Point2& clippedEnd) {
    const Point2 d(end.x - start.x, end.y - start.y);
    double t0 = 0.0;
    double t1 = 0.0;
    hit = IntersectLineWithBox(box, start, d, t0, t1);
    // The clipped points are not written on a miss, so callers have to look at hit first.
    if (!hit) {
        return 0;
    }
    // The line's interval is cut down to the segment, which runs from 0 to 1. An interval of
    // [-0.5, 0.4] becomes [0, 0.4].
    t0 = t0 > 0.0 ? t0 : 0.0;
    t1 = t1 < 1.0 ? t1 : 1.0;
    // t0 beyond t1: the line meets the box, the segment stops short of it.
    if (t1 - t0 < kSameParameter || (d.x == 0.0 && d.y == 0.0)) {
        hit = false;
        return 0;
    }
    clippedStart = Point2(start.x + t0 * d.x, start.y + t0 * d.y);
    clippedEnd = Point2(start.x + t1 * d.x, start.y + t1 * d.y);
    const Point2 middle(0.5 * (clippedStart.x + clippedEnd.x), 0.5 * (clippedStart.y + clippedEnd.y));
    // Inside the box the middle can lie on a side only if both ends do. A box without width or
    // height is all border, so its hits are dropped here as well, with the clipped points already
    // written.
    if (IsOnBoxBorder(box, middle, kSameParameter)) {
        hit = false;
    }
    return 0;
}

bool IsOnBoxBorder(const Box2& box, const Point2& point, double tolerance) noexcept {
    // Each side is tested as an endless line: (0, 5) counts as on the border of the unit box. That
    // suits ClipSegmentToBox, whose point already lies within the box. The comparison is strict,
    // so a tolerance of 0 matches nothing.
    return std::fabs(point.x - box.min.x) < tolerance || std::fabs(point.y - box.min.y) < tolerance ||
           std::fabs(point.x - box.max.x) < tolerance || std::fabs(point.y - box.max.y) < tolerance;
}

bool IsInsideFaceLoops(RkSolidFaceTessData& tessData, const Point2& point) {
    const std::uint32_t loops = tessData.GetLoopStripes().size;
    if (loops == 0) {
        return true;
    }
    std::uint32_t count = 0;
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i < loops; ++i) {
        if (IsPointInLoopPolygon(tessData, static_cast<std::int32_t>(i), point) == 0) {
            continue;
        }
        last = i;
        // A second polygon settles the answer, so the rest are not tested and outerLoopIndex is
        // left alone.
        if (++count > 1) {
            return false;
        }
    }
    // Once set, the index is not changed here again. The bound on last keeps the 16-bit value from
    // being cut short or matching the unset mark.
    if (count == 1 && tessData.outerLoopIndex == kNoOuterLoop && last < kNoOuterLoop) {
        tessData.outerLoopIndex = static_cast<std::uint16_t>(last);
    }
    return count == 1;
}

std::int32_t IntersectIsoLineWithEdge(const Point2& linePoint, bool alongConstantU, const UVFloatPair& edgeStart,
                                      const UVFloatPair& edgeEnd, std::uint32_t& count, Point2 crossings[2]) {
    count = 0;
    // Across: the coordinate the line fixes; along: the one that runs.
    const double c = alongConstantU ? linePoint.x : linePoint.y;
    const double a = alongConstantU ? edgeStart.u : edgeStart.v;
    const double b = alongConstantU ? edgeEnd.u : edgeEnd.v;
    // The line has to lie between the edge's two ends, both included; otherwise there is nothing
    // to cross.
    if (!((c <= a || c <= b) && (a <= c || b <= c))) {
        return 0;
    }
    const bool startOnLine = std::fabs(a - c) < kSameParameter;
    const bool endOnLine = std::fabs(b - c) < kSameParameter;
    if (startOnLine) {
        crossings[count++] = Point2(edgeStart.u, edgeStart.v);
    }
    if (endOnLine) {
        crossings[count++] = Point2(edgeEnd.u, edgeEnd.v);
    }
    // An edge lying in the line reports both its ends, and one that touches it with an end reports
    // just that end, with no interpolation.
    if (startOnLine || endOnLine) {
        return 0;
    }
    const double aAlong = alongConstantU ? edgeStart.v : edgeStart.u;
    const double bAlong = alongConstantU ? edgeEnd.v : edgeEnd.u;
    // Both ends are now off the line and on opposite sides, so b - a is not zero. For the line u =
    // 0.5 and the edge (0.25, 2) to (1.25, 6), the share is 0.25 and the crossing (0.5, 3).
    const double along = static_cast<float>((c - a) / (b - a) * (bAlong - aAlong) + aAlong);
    crossings[count++] = alongConstantU ? Point2(c, along) : Point2(along, c);
    return 0;
}
