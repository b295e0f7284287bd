// UV curves of loops on closed surfaces moved by whole periods, so that each
// loop runs as one connected polygon in a single copy of the parameter
// domain.

#include <cmath>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

using palvex::detail::NonNull;

struct CoEdgeEnds {
    Point2 start{0.0, 0.0};
    Point2 end{0.0, 0.0};
};

// A point that cannot be evaluated (no curve, undetermined orientation)
// stays at (0, 0).
std::vector<CoEdgeEnds> EvaluateEnds(const RkLoop& loop) {
    std::vector<CoEdgeEnds> ends(loop.CoEdges().size);
    for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
        const RkCoEdge& coedge = NonNull(loop.CoEdges().data[i].GetPointer());
        if (coedge.EvaluateStartPoint(ends[i].start) != 0) {
            ends[i].start = Point2(0.0, 0.0);
        }
        if (coedge.EvaluateEndPoint(ends[i].end) != 0) {
            ends[i].end = Point2(0.0, 0.0);
        }
    }
    return ends;
}

// The coedge's UV curve translated by (du, dv). A curve another holder also
// uses is copied first, so that the move meant for this coedge does not drag
// a second coedge along with it.
std::int32_t TranslateUVCurve(RkCoEdge& coedge, double du, double dv) {
    RkgCurve* curve = coedge.CurveUV().GetPointer();
    if (curve == nullptr) {
        return 200;
    }
    if (curve->GetReferenceCount() > 1) {
        RkgCountedPtr<RkgCurve> own;
        const std::int32_t status = curve->Clone(own);
        if (status != 0) {
            return status;
        }
        if (own.IsNull()) {
            return -1;
        }
        coedge.SetCurveUV(own.GetPointer());
        curve = own.GetPointer();
    }
    RkgAxis2Placement placement;
    const std::int32_t status = placement.Initialize(Point3(du, dv, 0.0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    if (status != 0) {
        return status;
    }
    return curve->Transform(placement, nullptr);
}

// The rules of one direction for the pair (a, b), from that direction's
// coordinate of a's end and b's start: a jump of nearly a period moves b
// towards a; the second use of a seam edge in place goes to the other side
// of the domain. The offset is assigned, never accumulated.
void AssignPeriodShift(bool same, double endValue, double startValue, double period, double centre,
                       double& offsetB) {
    const double gap = std::fabs(endValue - startValue);
    if (!same && gap > 0.9 * period) {
        offsetB = endValue > startValue ? period : -period;
    } else if (same && gap < 0.1 * period) {
        offsetB = endValue > centre ? -period : period;
    }
}

std::int32_t CloseLoop(RkLoop& loop, const Box2& domain, bool closedU, bool closedV) {
    const std::uint32_t n = loop.CoEdges().size;
    if (n == 0) {
        return 0;
    }
    const double periodU = domain.max.x - domain.min.x;
    const double periodV = domain.max.y - domain.min.y;
    const Point2 low = Box2PointAt(domain, 0.1, 0.1);
    const Point2 high = Box2PointAt(domain, 0.9, 0.9);
    const Point2 centre = Box2PointAt(domain, 0.5, 0.5);
    const std::vector<CoEdgeEnds> ends = EvaluateEnds(loop);

    // The anchor: the first coedge that starts well inside the domain or
    // spans more than a tenth of a period, in a closed direction.
    std::uint32_t anchor = n;
    for (std::uint32_t i = 0; i < n && anchor == n; ++i) {
        const Point2& s = ends[i].start;
        const Point2& e = ends[i].end;
        const bool inU = closedU && ((low.x < s.x && s.x < high.x) || std::fabs(s.x - e.x) > 0.1 * periodU);
        const bool inV = closedV && ((low.y < s.y && s.y < high.y) || std::fabs(s.y - e.y) > 0.1 * periodV);
        if (inU || inV) {
            anchor = i;
        }
    }
    if (anchor == n) {
        return 0;
    }

    std::vector<Point2> offsets(n, Point2(0.0, 0.0));
    for (std::uint32_t j = anchor; j < anchor + n; ++j) {
        const std::uint32_t a = j % n;
        const std::uint32_t b = (j + 1) % n;
        const Point2 end(ends[a].end.x + offsets[a].x, ends[a].end.y + offsets[a].y);
        const Point2 start(ends[b].start.x + offsets[b].x, ends[b].start.y + offsets[b].y);
        const bool same = loop.CoEdges().data[a]->Edge().GetPointer() == loop.CoEdges().data[b]->Edge().GetPointer();
        if (closedU) {
            AssignPeriodShift(same, end.x, start.x, periodU, centre.x, offsets[b].x);
        }
        if (closedV) {
            AssignPeriodShift(same, end.y, start.y, periodV, centre.y, offsets[b].y);
        }
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        if (offsets[i].x == 0.0 && offsets[i].y == 0.0) {
            continue;
        }
        const std::int32_t status =
            TranslateUVCurve(NonNull(loop.CoEdges().data[i].GetPointer()), offsets[i].x, offsets[i].y);
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

// The faces whose loops can be moved: UV curves on every coedge, a surface
// closed in at least one direction within the tolerance.
template <typename PerFace>
std::int32_t ForEachClosedFace(RkBrepData& data, PerFace&& perFace) {
    const double tolerance = data.GetTolerance();
    RkgArray<RkFace*> faces;
    const std::int32_t status = data.GetFaces(faces, nullptr);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace& face = NonNull(faces.data[f]);
        const RkgSurface* surface = face.Surface().GetPointer();
        if (surface == nullptr || !face.HasUVCurves()) {
            continue;
        }
        const bool closedU = surface->IsClosed(1, tolerance);
        const bool closedV = surface->IsClosed(0, tolerance);
        if (!closedU && !closedV) {
            continue;
        }
        const std::int32_t faceStatus = perFace(face, *surface, surface->GetDomain(), closedU, closedV, tolerance);
        if (faceStatus != 0) {
            return faceStatus;
        }
    }
    return 0;
}

enum class LoopShift : std::int32_t { None = 0, U = 1, V = 2, Both = 3 };

struct ShiftPass {
    std::vector<LoopShift> state;
    std::vector<double> shift;
};

Point2 Shifted(Point2 point, LoopShift state, double shift) {
    if (state == LoopShift::U) {
        point.x += shift;
    } else if (state == LoopShift::V) {
        point.y += shift;
    }
    return point;
}

// One walk of the loop from `first`; false when a moved point leaves the
// domain (by more than its margin) or the loop still does not close.
bool RunShiftPass(const std::vector<CoEdgeEnds>& ends, std::uint32_t first, const Box2& domain, bool closedU, bool closedV, double tolerance, ShiftPass& pass) {
    const std::size_t n = ends.size();
    pass.state.assign(n, LoopShift::None);
    pass.shift.assign(n, 0.0);
    const double mu = (domain.max.x - domain.min.x) / 100.0;
    const double mv = (domain.max.y - domain.min.y) / 100.0;
    const double hu = (domain.max.x - domain.min.x) / 2.0;
    const double hv = (domain.max.y - domain.min.y) / 2.0;
    const auto outsideU = [&](double u) { return u > domain.max.x + mu || u < domain.min.x - mu; };
    const auto outsideV = [&](double v) { return v > domain.max.y + mv || v < domain.min.y - mv; };
    // The surface confirms a start point that lies in some copy of its
    // domain: brought back by whole periods of the closed directions, it is
    // within the tolerance of the domain.
    const auto confirmed = [&](const Point2& uv) {
        const auto inRange = [tolerance](double value, double low, double high, bool closed) {
            const double period = high - low;
            if (closed && period > 0.0 && std::isfinite(value)) {
                value -= std::floor((value - low) / period) * period;
            }
            return low - tolerance <= value && value <= high + tolerance;
        };
        return inRange(uv.x, domain.min.x, domain.max.x, closedU) && inRange(uv.y, domain.min.y, domain.max.y, closedV);
    };
    for (std::size_t j = first; j < n; ++j) {
        const std::size_t p = j == 0 ? n - 1 : j - 1;
        const Point2 end = Shifted(ends[p].end, pass.state[p], pass.shift[p]);
        if ((pass.state[p] == LoopShift::U && outsideU(end.x)) || (pass.state[p] == LoopShift::V && outsideV(end.y))) {
            return false;
        }
        const Point2& start = ends[j].start;
        const bool gapU = std::fabs(start.x - end.x) > hu && closedU;
        const bool gapV = std::fabs(start.y - end.y) > hv && closedV;
        if (gapU && gapV) {
            pass.state[j] = LoopShift::Both;
        } else if (gapU && confirmed(start)) {
            pass.state[j] = LoopShift::U;
            pass.shift[j] = end.x - start.x;
        } else if (gapV && confirmed(start)) {
            pass.state[j] = LoopShift::V;
            pass.shift[j] = end.y - start.y;
        }
        if (j == n - 1) {
            const Point2 last = Shifted(ends[n - 1].end, pass.state[n - 1], pass.shift[n - 1]);
            const Point2 head = Shifted(ends[0].start, pass.state[0], pass.shift[0]);
            if (outsideU(last.x) || outsideV(last.y)) {
                return false;
            }
            if (std::fabs(head.y - last.y) > hv || std::fabs(head.x - last.x) > hu) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::int32_t RkBrepHealer::CloseUVLoops(RkBrepData& data) {
    return ForEachClosedFace(data, [](RkFace& face, const RkgSurface&, const Box2& domain, bool closedU,
                                      bool closedV, double) -> std::int32_t {
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            const std::int32_t status = CloseLoop(NonNull(face.Loops().data[l].GetPointer()), domain, closedU, closedV);
            if (status != 0) {
                return status;
            }
        }
        return 0;
    });
}

std::int32_t RkBrepHealer::ComputeUVLoopShifts(RkBrepData& data) {
    bool moved = false;
    const std::int32_t status = ForEachClosedFace(
        data, [&moved](RkFace& face, const RkgSurface&, const Box2& domain, bool closedU, bool closedV,
                       double tolerance) -> std::int32_t {
            for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
                RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
                if (loop.CoEdges().size < 2) {
                    continue;
                }
                const std::vector<CoEdgeEnds> ends = EvaluateEnds(loop);
                ShiftPass pass;
                if (!RunShiftPass(ends, 0, domain, closedU, closedV, tolerance, pass) &&
                    !RunShiftPass(ends, 1, domain, closedU, closedV, tolerance, pass)) {
                    return -1;
                }
                for (std::uint32_t j = 0; j < loop.CoEdges().size; ++j) {
                    if (pass.state[j] != LoopShift::U && pass.state[j] != LoopShift::V) {
                        continue;
                    }
                    const double du = pass.state[j] == LoopShift::U ? pass.shift[j] : 0.0;
                    const double dv = pass.state[j] == LoopShift::V ? pass.shift[j] : 0.0;
                    const std::int32_t moveStatus = TranslateUVCurve(NonNull(loop.CoEdges().data[j].GetPointer()), du, dv);
                    if (moveStatus != 0) {
                        return moveStatus;
                    }
                    moved = true;
                }
            }
            return 0;
        });
    if (status != 0) {
        return status;
    }
    return moved ? 7 : 0;
}
