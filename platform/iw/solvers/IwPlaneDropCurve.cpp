// The plane's own projection of a curve: exact, as the plane's parameters
// are an affine image of space. A line becomes a UV line, any other curve
// with a B-spline definition its control net in UV; the adapters' curves
// and nets that the domain would clamp go to the general projection.

#include <algorithm>
#include <cmath>
#include <memory>

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwPlane.h"

namespace {
struct Destroyer {
    void operator()(IwObject* object) const {
        if (object != nullptr) object->Destroy(1);
    }
};

IwVector2d Clamp(const IwVector2d& p, const IwExtent2d& box) {
    return {std::clamp(p.x, box.u.min, box.u.max), std::clamp(p.y, box.v.min, box.v.max)};
}
}  // namespace

std::uint32_t IwPlane::DropCurve(IwContext* context, const IwExtent2d& domain, const IwCurve* curve,
                                 const IwExtent1d& interval, double tolerance, double* deviation,
                                 double* marchDistance, IwTA<IwCurve*>& uvCurves, bool extrapolate,
                                 const double* degeneracyTolerance, bool last) const {
    const auto general = [&](bool extrapolateFlag, const double* degeneracy, bool lastFlag) {
        return IwSurface::DropCurve(context, domain, curve, interval, tolerance, deviation, marchDistance, uvCurves,
                                    extrapolateFlag, degeneracy, lastFlag);
    };
    // 1. The adapters' curves evaluate library geometry: no shortcut.
    if (curve == nullptr || curve->IsKindOf(IwTypeIds::RkCurve))
        return general(extrapolate, degeneracyTolerance, last);
    // 2.
    if (deviation != nullptr) *deviation = 0.0;
    if (marchDistance != nullptr) *marchDistance = 0.0;
    uvCurves.RemoveAll();
    if (curve->GetDimension() != 3 || !std::isfinite(tolerance) || tolerance < 0.0 ||
        !(interval.max > interval.min) || domain.IsEmpty())
        return 1007;
    const double tol2 = tolerance * tolerance;

    // 3. A line: its end points' UV.
    IwBSplineCurveDefinition net;
    bool haveNet = false;
    if (curve->IsKindOf(IwTypeIds::Line)) {
        IwVector3d p0{}, p1{}, s0{}, s1{};
        IwVector2d uv0{}, uv1{};
        std::uint32_t status = curve->EvaluatePoint(interval.min, p0);
        if (status == 1000) status = curve->EvaluatePoint(interval.max, p1);
        if (status == 1000) status = PointToUV(p0, uv0);
        if (status == 1000) status = PointToUV(p1, uv1);
        if (status != 1000) return status;
        uv0 = Clamp(uv0, domain);
        uv1 = Clamp(uv1, domain);
        status = EvaluatePoint(uv0, s0);
        if (status == 1000) status = EvaluatePoint(uv1, s1);
        if (status != 1000) return status;
        if (deviation != nullptr) *deviation = std::max((s0 - p0).Length(), (s1 - p1).Length());
        const IwVector2d chord = uv1 - uv0;
        const double length = chord.Length();
        if (length > 1e-12) {
            IwLine* line = nullptr;
            status = IwLine::CreateLine(context, 2, {uv0.x, uv0.y, 0}, {chord.x / length, chord.y / length, 0},
                                        {0, length}, line);
            if (status != 1000) return status == 1007 ? status : 1006;
            if (line == nullptr) return 1006;
            std::unique_ptr<IwCurve, Destroyer> owner(line);
            status = line->ReparametrizeWithInterval(interval);
            if (status != 1000) return status;
            uvCurves.Add(owner.release());
            return 1000;
        }
        // 3.4: standing on the plane, the line's net is its two end points.
        net.degree = 1;
        net.poles.Add(p0);
        net.poles.Add(p1);
        net.knots.Add(interval.min);
        net.knots.Add(interval.max);
        net.multiplicities.Add(2);
        net.multiplicities.Add(2);
        haveNet = true;
    }

    // 4. Any other curve: its B-spline definition, pole by pole.
    const bool bspline = !haveNet && curve->IsKindOf(IwTypeIds::BSplineCurve) &&
                         static_cast<const IwBSplineCurve*>(curve)->GetDefinition(net) == 1000;
    if (!haveNet && !bspline) return general(false, nullptr, false);
    double worst2 = 0.0;
    IwBSplineCurveDefinition uvNet = net;
    for (std::uint32_t i = 0; i < net.poles.GetSize(); ++i) {
        const IwVector3d& p = net.poles[i];
        IwVector2d uv{};
        IwVector3d s{}, n{};
        std::uint32_t status = PointToUV(p, uv);
        if (status != 1000) return status;
        uv = Clamp(uv, domain);
        status = EvaluatePoint(uv, s);
        if (status == 1000) status = EvaluateNormal(uv, true, true, n);
        if (status != 1000) return status;
        worst2 = std::max(worst2, (s - p).Dot(s - p));
        const IwVector3d q = s + n * (p - s).Dot(n);
        // The clamping moved the pole: the net cannot be projected exactly.
        if ((q - p).Dot(q - p) > tol2) {
            if (deviation != nullptr) *deviation = 0.0;
            return general(false, nullptr, false);
        }
        uvNet.poles[i] = {uv.x, uv.y, 0};
    }

    // 5. The UV curve, in the curve's toolkit parameter.
    IwBSplineCurve* made = nullptr;
    if (!curve->IsRational()) uvNet.weights.RemoveAll();
    std::uint32_t status = IwBSplineCurve::CreateFromKnots(context, 2, uvNet, made);
    if (status != 1000) return status;
    std::unique_ptr<IwCurve, Destroyer> owner(made);
    if (!haveNet) {
        // The definition is in the curve's own parameter: its toolkit map
        // (possibly reversed) is carried over, decided a third of the way
        // along, which tells closed curves apart too.
        const IwExtent1d natural = curve->GetNaturalInterval();
        const IwExtent1d own = made->GetNaturalInterval();
        IwVector3d p{}, f{}, b{};
        IwVector2d q{};
        status = curve->EvaluatePoint(natural.min + natural.GetLength() / 3.0, p);
        if (status == 1000) status = PointToUV(p, q);
        if (status == 1000) status = made->EvaluatePoint(own.min + own.GetLength() / 3.0, f);
        if (status == 1000) status = made->EvaluatePoint(own.max - own.GetLength() / 3.0, b);
        if (status != 1000) return status;
        const IwVector3d uvq{q.x, q.y, 0};
        if ((b - uvq).Length() < (f - uvq).Length()) status = made->ReverseParameter();
        if (status == 1000) status = made->ReparametrizeWithInterval(natural);
        if (status != 1000) return status;
    }
    if (!(made->GetInterval() == interval)) {
        status = made->TrimWithInterval(interval);
        if (status != 1000) return status;
    }
    uvCurves.Add(owner.release());
    // 6.
    if (deviation != nullptr) *deviation = std::sqrt(worst2);
    if (marchDistance != nullptr) *marchDistance = 0.0;
    return 1000;
}
