/*
 * Finds where the edges of a closed UV polygon meet other than at the ends neighbours share, and
 * keeps the records of edges and contacts. HasIntersections empties the result, settles the
 * tolerance and runs a search that first collects the usable segments and then sweeps them in
 * order of their lowest u. Pairs whose boxes come within the tolerance go to RkgIntersectSegments,
 * and contacts explained by a shared end are dropped. Both steps write straight into the list's
 * intersections array, and Sweep works on what Collect kept, so their order is fixed.
 */
#include "rkgeom/operations/RkgListOfIntersect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rkgeom/operations/RkgGeometryTools.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr double kRelativeTolerance = 1e-12;
// Segment arrays refuse this many records (the limit of the 32-bit block
// sizes the loop code was laid out for).
constexpr std::uint32_t kMaxSegments = 0x4000000;

bool IsFinite(const Point2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

Point3 Lift(const Point2& p) {
    return Point3(p.x, p.y, 0.0);
}

// A kept segment with its box, for the sweep along u.
struct SweptSegment {
    // position is the index in the caller's array and goes into the records; order counts kept
    // segments alone. With segment 1 of 0, 1, 2 skipped, segment 2 has position 2 and order 1,
    // which makes it the neighbour of segment 0.
    std::uint32_t position;
    std::uint32_t order;
    double uMin;
    double uMax;
    double vMin;
    double vMax;
};

// The end the two neighbours share, when `first` runs into `second`.
bool SharedEnd(const CSegment& first, const CSegment& second, double tolerance, Point2& out) {
    if (Point2Distance(first.end, second.start) > tolerance) {
        return false;
    }
    out = first.end;
    return true;
}

class IntersectionSearch {
public:
    IntersectionSearch(const RkgArray<CSegment>& segmentList, double tol, RkgArray<CSegment>& found)
        : segments(segmentList), tolerance(tol), out(found) {}

    // The segments that take part, in polygon order; non-finite ones are
    // reported at once.
    void Collect() {
        for (std::uint32_t i = 0; i < segments.size; ++i) {
            const CSegment& s = segments.data[i];
            if (!IsFinite(s.start) || !IsFinite(s.end)) {
                // A non-finite segment names itself as both partners and leaves the chain, as NaN
                // coordinates would break the ordering the sweep's sort needs.
                Report(i, i, s.start, s.end);
                continue;
            }
            if (Point2Distance(s.start, s.end) <= tolerance) {
                continue;
            }
            kept.push_back(SweptSegment{i, static_cast<std::uint32_t>(kept.size()), std::min(s.start.x, s.end.x),
                                        std::max(s.start.x, s.end.x), std::min(s.start.y, s.end.y),
                                        std::max(s.start.y, s.end.y)});
        }
    }

    void Sweep() {
        std::vector<SweptSegment> byU = kept;
        std::sort(byU.begin(), byU.end(),
                  [](const SweptSegment& a, const SweptSegment& b) { return a.uMin < b.uMin; });
        for (std::size_t i = 0; i < byU.size(); ++i) {
            // Sorted by uMin, so the first segment starting beyond uMax + tolerance ends the inner
            // loop: no later one can reach back. Starting at i + 1 tests each pair once.
            for (std::size_t j = i + 1; j < byU.size() && byU[j].uMin <= byU[i].uMax + tolerance; ++j) {
                if (byU[j].vMin <= byU[i].vMax + tolerance && byU[i].vMin <= byU[j].vMax + tolerance) {
                    TestPair(byU[i], byU[j]);
                }
            }
        }
    }

private:
    // Neighbours run into each other in the closed order of kept segments.
    std::uint32_t SharedEnds(const SweptSegment& a, const SweptSegment& b, Point2* ends) const {
        const std::uint32_t n = static_cast<std::uint32_t>(kept.size());
        const CSegment& sa = segments.data[a.position];
        const CSegment& sb = segments.data[b.position];
        std::uint32_t count = 0;
        // The modulo closes the polygon: of three kept segments, order 2 is followed by order 0.
        // With just two kept, both tests can hold, hence room for two ends.
        if ((a.order + 1) % n == b.order && SharedEnd(sa, sb, tolerance, ends[count])) {
            ++count;
        }
        if ((b.order + 1) % n == a.order && SharedEnd(sb, sa, tolerance, ends[count])) {
            ++count;
        }
        return count;
    }

    void TestPair(const SweptSegment& a, const SweptSegment& b) {
        const CSegment& sa = segments.data[a.position];
        const CSegment& sb = segments.data[b.position];
        RkgArray<Point3> points;
        if (RkgIntersectSegments(Lift(sa.start), Lift(sa.end), Lift(sb.start), Lift(sb.end), tolerance, points) !=
                0 ||
            points.size == 0) {
            return;
        }
        const std::uint32_t first = std::min(a.position, b.position);
        const std::uint32_t second = std::max(a.position, b.position);
        const Point2 p(points.data[0].x, points.data[0].y);
        // One contact point gives p equal to q; an overlap gives its two ends.
        const Point2 q(points.data[points.size - 1].x, points.data[points.size - 1].y);
        Point2 ends[2];
        const std::uint32_t shared = SharedEnds(a, b, ends);
        // Collinear neighbours overlapping along a stretch fold back.
        const bool overlap = Point2Distance(p, q) > tolerance;
        // Edges (0,0)-(1,0) and (1,0)-(1,1) meet at their shared end (1,0) and give no record;
        // edges 0 and 2 of the polygon (0,0), (1,1), (1,0), (0,1) cross at (0.5,0.5) and are
        // reported.
        if (shared == 0 || overlap || !NearAny(p, ends, shared) || !NearAny(q, ends, shared)) {
            Report(first, second, p, q);
        }
    }

    bool NearAny(const Point2& p, const Point2* ends, std::uint32_t count) const {
        for (std::uint32_t k = 0; k < count; ++k) {
            if (Point2Distance(p, ends[k]) <= tolerance) {
                return true;
            }
        }
        return false;
    }

    void Report(std::uint32_t first, std::uint32_t second, const Point2& p, const Point2& q) {
        CSegment record(first, p, q);
        record.value = static_cast<double>(second);
        out.Append(record);
    }

    const RkgArray<CSegment>& segments;
    const double tolerance;
    RkgArray<CSegment>& out;
    std::vector<SweptSegment> kept;
};

double DefaultTolerance(const RkgArray<CSegment>& segments) {
    double extent = 0.0;
    for (std::uint32_t i = 0; i < segments.size; ++i) {
        const CSegment& s = segments.data[i];
        for (const Point2& p : {s.start, s.end}) {
            if (IsFinite(p)) {
                extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
            }
        }
    }
    // extent is the largest absolute coordinate, not the polygon's width, as rounding grows with
    // distance from the origin: a largest coordinate of 999 gives 1e-9.
    return kRelativeTolerance * (1.0 + extent);
}

}  // namespace

CSegment::CSegment() noexcept : index(0), start(), end(), value(0.0) {}

CSegment::CSegment(std::uint32_t number, const Point2& first, const Point2& second) noexcept
    : index(number), start(first), end(second), value(0.0) {}

CSegment::~CSegment() = default;

RkgListOfIntersect::~RkgListOfIntersect() = default;

void RkgListOfIntersect::Assign(const RkgListOfIntersect& other) {
    // Without this exit a self-assignment would cut its own source to size 0 below.
    if (&other == this) {
        return;
    }
    if (other.segments.size >= kMaxSegments || other.intersections.size >= kMaxSegments) {
        RaiseStrongAssert();
    }
    segments.size = 0;
    intersections.size = 0;
    AppendCSegments(segments, other.segments);
    AppendCSegments(intersections, other.intersections);
}

void ReserveCSegments(RkgArray<CSegment>& segments, std::uint32_t n) {
    if (n <= segments.capacity) {
        return;
    }
    if (n >= kMaxSegments) {
        RaiseStrongAssert();
    }
    segments.Reserve(n);
}

void AppendCSegments(RkgArray<CSegment>& target, const RkgArray<CSegment>& source) {
    const std::uint32_t count = source.size;
    const std::uint32_t first = target.size;
    // Tested as a subtraction because first + count could wrap around 32 bits and pass the reserve
    // with a small number.
    if (count > 0xFFFFFFFFu - first) {
        RaiseStrongAssert();
    }
    ReserveCSegments(target, first + count);
    // Read through the source after the reserve: it may be the target.
    for (std::uint32_t i = 0; i < count; ++i) {
        target.data[first + i] = source.data[i];
    }
    target.size = first + count;
}

std::uint32_t RkgListOfIntersect::HasIntersections(double tolerance) {
    intersections.size = 0;
    // NaN fails the comparison too and so gets the default.
    const double tol = tolerance > 0.0 ? tolerance : DefaultTolerance(segments);
    IntersectionSearch search(segments, tol, intersections);
    search.Collect();
    search.Sweep();
    return intersections.size;
}
