// 3D curves from UV curves: the iso-line shortcut, the split of the UV
// curve at the surface's knot lines (not on adapters, which hold no patch
// structure of their own) and at its own breaks, the approximation of each
// piece as a curve on the surface, and their combination.

#include "iw/geometry/IwSegmentCurve.h"
#include "iw/solvers/IwCurveFromUV.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCompositeCurve.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/solvers/IwSurfaceCache.h"

namespace {

// Parameters within this of one another are one split value.
constexpr double kSame = 1e-6;
// A break splits below this continuity code.
constexpr std::uint32_t kSplitBelow = 5;

struct Destroyer {
    void operator()(IwObject* object) const {
        if (object != nullptr) object->Destroy(1);
    }
};
using CurveOwner = std::unique_ptr<IwCurve, Destroyer>;

// Releases the pieces unless handed over.
struct Pieces {
    IwTA<IwCurve*>& list;
    ~Pieces() {
        for (std::uint32_t i = 0; i < list.GetSize(); ++i)
            if (list[i] != nullptr) list[i]->Destroy(1);
        list.RemoveAll();
    }
};

std::uint32_t ControlPointCount(const IwCurve& curve) {
    if (curve.IsKindOf(IwTypeIds::Line)) return 2;
    if (curve.IsKindOf(IwTypeIds::BSplineCurve))
        return static_cast<const IwBSplineCurve&>(curve).GetControlPointCount();
    return ~0U;
}

void InsertSorted(std::vector<double>& values, double t) {
    for (const double v : values)
        if (std::fabs(v - t) < kSame) return;
    values.insert(std::upper_bound(values.begin(), values.end(), t), t);
}

// The parameters where the UV curve over the interval crosses the line
// (direction 0: u = value, 1: v = value) inside the domain.
std::uint32_t Crossings(IwContext* context, const IwCurve& uvCurve, const IwExtent1d& interval,
                        const IwExtent2d& domain, std::uint32_t direction, double value, std::vector<double>& out) {
    const IwExtent1d& across = direction == 0 ? domain.v : domain.u;
    const double margin = 1.0 + across.GetLength();
    const IwVector3d origin = direction == 0 ? IwVector3d{value, across.min - margin, 0}
                                             : IwVector3d{across.min - margin, value, 0};
    const IwVector3d along = direction == 0 ? IwVector3d{0, 1, 0} : IwVector3d{1, 0, 0};
    IwLine* line = nullptr;
    std::uint32_t status = IwLine::CreateLine(context, 2, origin, along, {0, across.GetLength() + 2 * margin}, line);
    if (status != 1000) return status;
    CurveOwner owner(line);
    IwSolutionArray meetings;
    status = uvCurve.GlobalCurveIntersect(interval, *line, line->GetInterval(), 1e-10, meetings);
    if (status != 1000) return status;
    for (std::uint32_t i = 0; i < meetings.GetSize(); ++i) {
        out.push_back(meetings[i].parameters[0]);
        if (meetings[i].kind == IW_SK_RANGE) out.push_back(meetings[i].endParameters[0]);
    }
    return 1000;
}

}  // namespace

bool CreateCurveFromIsoLine(IwContext* context, const IwSurface& surface, const IwExtent2d& domain,
                            const IwCurve& uvCurve, const IwExtent1d& interval, double tolerance, double* error,
                            IwCurve*& curve) {
    // 1. A straight segment.
    if (uvCurve.GetDegree() > 1 || ControlPointCount(uvCurve) > 2) return false;
    // 2.
    IwVector3d p0{}, p1{};
    if (uvCurve.GetEndPoints(p0, p1) != 1000) return false;
    const auto clamp = [&](const IwVector3d& p) {
        return IwVector2d{std::clamp(p.x, domain.u.min, domain.u.max), std::clamp(p.y, domain.v.min, domain.v.max)};
    };
    const IwVector2d uv0 = clamp(p0), uv1 = clamp(p1);
    const double eu = 1e-12 * (1.0 + domain.u.GetLength()), ev = 1e-12 * (1.0 + domain.v.GetLength());
    IwSurfParamType direction;
    double value;
    IwExtent1d range;
    IwExtent2d box;
    bool reversed;
    if (std::fabs(p0.x - p1.x) < eu && std::fabs(p0.y - p1.y) > ev) {
        // 3. u constant: the curve runs along v.
        direction = IW_SP_U;
        value = std::clamp(p0.x, domain.u.min, domain.u.max);
        range = {std::min(uv0.y, uv1.y), std::max(uv0.y, uv1.y)};
        reversed = p0.y > p1.y;
        box = {domain.u, range};
    } else if (std::fabs(p0.y - p1.y) < ev && std::fabs(p0.x - p1.x) > eu) {
        // 4. v constant.
        direction = IW_SP_V;
        value = std::clamp(p0.y, domain.v.min, domain.v.max);
        range = {std::min(uv0.x, uv1.x), std::max(uv0.x, uv1.x)};
        reversed = p0.x > p1.x;
        box = {range, domain.v};
    } else {
        // 5.
        return false;
    }
    if (!(range.max > range.min)) return false;
    IwCurve* iso = nullptr;
    if (surface.CreateIsoCurve(context, direction, value, tolerance / 3.0, iso, &box) != 1000 || iso == nullptr)
        return false;
    CurveOwner owner(iso);
    // 6. Refused: a collapsed iso-curve, or one without breaks.
    IwTA<double> breaks;
    if (iso->IsDegenerate(tolerance) || iso->GetBreakParameters(breaks) != 1000) return false;
    // (A curve on a surface other than an adapter's would be refused for an
    // end multiplicity above degree + 1; this toolkit's iso-curves are
    // B-splines, whose data never carry one.)
    // 7. Trimmed to the range, reversed, over the interval.
    if (!(iso->GetInterval() == range) && iso->Trim(range) != 1000) return false;
    if (reversed && iso->ReverseParameter() != 1000) return false;
    if (iso->ReparametrizeWithInterval(interval) != 1000) return false;
    // 8.
    curve = owner.release();
    if (error != nullptr) *error = 0.0;
    return true;
}

std::uint32_t IwCombineUVCurvePieces(IwContext* context, const IwSurface& surface, const IwCurve& uvCurve,
                                     const IwExtent1d& interval, double tolerance, bool allSkipped,
                                     IwTA<IwCurve*>& list, IwCurve*& curve) {
    Pieces pieces{list};
    curve = nullptr;
    if (list.GetSize() == 0) {
        if (!allSkipped) return 1001;
        // The whole interval is a point: the UV curve's point at its middle
        // on the surface, as a degree-1 B-spline with equal poles.
        IwVector3d uv{}, p{};
        std::uint32_t status = uvCurve.EvaluatePoint(interval.min + 0.5 * interval.GetLength(), uv);
        if (status == 1000) status = surface.EvaluatePoint({uv.x, uv.y}, p);
        if (status != 1000) return status;
        IwBSplineCurve* point = nullptr;
        status = CreateIwSegmentCurve(context, 3, p, p, IwExtent1d{0.0, 1.0}, point);
        if (status != 1000) return status;
        CurveOwner owner(point);
        if (interval.max > interval.min) {
            status = point->ReparametrizeWithInterval(interval);
            if (status != 1000) return status;
        }
        curve = owner.release();
        return 1000;
    }
    if (list.GetSize() == 1) {
        // A single piece that is no B-spline is a failure, not a success
        // with no curve.
        if (!list[0]->IsKindOf(IwTypeIds::BSplineCurve)) return 1001;
        curve = list[0];
        list[0] = nullptr;
        return 1000;
    }
    IwCompositeCurve* composite = nullptr;
    std::uint32_t status = IwCompositeCurve::CreateComposite(context, 3, list, composite);
    if (status != 1000) return status;
    // The composite owns the pieces now.
    list.RemoveAll();
    CurveOwner owner(composite);
    IwCurve* single = nullptr;
    status = IwCurve::ConvertCompositeToBSpline(context, *composite, tolerance, single);
    if (status != 1000) return status;
    CurveOwner result(single);
    status = single->ReparametrizeWithInterval(interval);
    if (status != 1000) return status;
    curve = result.release();
    return 1000;
}

std::uint32_t IwSurface::CreateCurveFromUVCurve(IwContext* context, const IwExtent2d& domain, const IwCurve& uvCurve,
                                                const IwExtent1d& interval, double tolerance, double* error,
                                                IwCurve*& curve, std::uint32_t noSplit) const {
    // 1.
    if (error != nullptr) *error = 0.0;
    curve = nullptr;
    if (uvCurve.GetDimension() != 2 || interval.IsEmpty() || !std::isfinite(interval.min) ||
        !std::isfinite(interval.max) || !std::isfinite(tolerance) || tolerance <= 0.0 || domain.IsEmpty())
        return 1007;
    if (CreateCurveFromIsoLine(context, *this, domain, uvCurve, interval, tolerance, error, curve)) return 1000;

    // 2.
    std::vector<double> splits{interval.min, interval.max};
    std::vector<double> breaks;
    std::uint32_t status = 1000;
    if (noSplit == 0) {
        // 3.1 The surface's knot lines, except on surfaces without a patch
        // structure of the toolkit's.
        if (!IsKindOf(IwTypeIds::STEPSurface) && !IsKindOf(IwTypeIds::RkSurface)) {
            IwCacheMgrSrf* manager = IwCacheMgrSrf::Of(context);
            IwSurfaceCache* cache = manager != nullptr ? manager->GetCache(*this, 0) : nullptr;
            if (cache == nullptr) return 1006;
            for (std::uint32_t direction = 0; direction < 2; ++direction) {
                IwTA<double> values;
                IwTA<std::uint32_t> continuity;
                status = cache->GetBreaks(direction, values, continuity);
                if (status != 1000) return status;
                for (std::uint32_t i = 1; i + 1 < values.GetSize(); ++i) {
                    if (i < continuity.GetSize() && continuity[i] >= kSplitBelow) continue;
                    std::vector<double> at;
                    status = Crossings(context, uvCurve, interval, domain, direction, values[i], at);
                    if (status != 1000) return status;
                    for (const double t : at)
                        if (t > interval.min && t < interval.max) InsertSorted(splits, t);
                }
            }
        }
        // 3.2 The UV curve's own breaks.
        IwTA<double> own;
        IwContinuityType lowest = IW_CT_SMOOTH;
        IwTA<IwContinuityType> perBreak;
        status = uvCurve.GetBreakParameters(own);
        if (status == 1000) status = uvCurve.GetEndContinuity(lowest, perBreak);
        if (status != 1000) return status;
        for (std::uint32_t i = 0; i < own.GetSize(); ++i)
            if (i < perBreak.GetSize() && perBreak[i] < kSplitBelow) InsertSorted(breaks, own[i]);
    } else {
        // 4.
        breaks = splits;
    }

    // 5. The pieces.
    IwTA<IwCurve*> pieces;
    Pieces owner{pieces};
    bool allSkipped = true;
    for (std::size_t k = 0; k + 1 < splits.size(); ++k) {
        const double a = splits[k], b = splits[k + 1];
        IwTA<double> list;
        list.Add(a);
        for (const double t : breaks)
            if (t > a + kSame && t < b - kSame) list.Add(t);
        if (b - a >= kSame) list.Add(b);
        if (list.GetSize() < 2) continue;
        allSkipped = false;
        IwTA<IwVector3d> at;
        status = uvCurve.Evaluate(a + kSame, 1, false, at);
        if (status != 1000) return status;
        IwExtent2d box{};
        status = GetPatchDomain({at[0].x, at[0].y}, box);
        if (status != 1000 || !(box.u.GetLength() > 0) || !(box.v.GetLength() > 0)) box = GetUVDomain();
        const double w = box.u.GetLength(), h = box.v.GetLength();
        if (w * w + h * h < 1e-24) return 1001;
        IwCrvOnSurf* onSurface = nullptr;
        status = IwCrvOnSurf::CreateCrvOnSurf(context, &uvCurve, this, box, onSurface);
        if (status != 1000) return status;
        CurveOwner onSurfaceOwner(onSurface);
        IwCurve* piece = nullptr;
        double pieceError = 0.0;
        status = onSurface->ApproximateCurve(context, 0, list, tolerance, &pieceError, piece);
        if (status != 1000) return status;
        if (error != nullptr) *error = std::max(*error, pieceError);
        pieces.Add(piece);
    }
    if (pieces.GetSize() == 0 && !allSkipped) return 1001;
    // 6.-8.
    return IwCombineUVCurvePieces(context, *this, uvCurve, interval, tolerance, allSkipped, pieces, curve);
}
