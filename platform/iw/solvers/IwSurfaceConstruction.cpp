// The surfaces' construction operations: iso-curves and B-spline forms.
// Exact where the surface's data give the answer (B-splines and planes);
// otherwise the numerics approximate the surface's own evaluation.

#include <algorithm>
#include <cmath>
#include <utility>

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineBasis.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/geometry/IwPlane.h"
#include "iw/geometry/IwSurface.h"
#include "iw/solvers/IwConstructionNumerics.h"

namespace {
// Destroys what it holds unless released.
template <class T>
struct Owned {
    // Null means nothing is owned, as before a creation succeeds or after Release.
    T* object = nullptr;
    Owned() = default;
    explicit Owned(T* o) : object(o) {}
    // Two owners of one object would destroy it twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (object != nullptr) object->Destroy(1);
    }
    // Called on the success path once no later step can fail; the null left behind makes the
    // destructor do nothing.
    T* Release() noexcept { return std::exchange(object, nullptr); }
};

// Rounding allowance for a range, scaled by the size of its ends: 2e-12 for 0 to 1.
double Slack(const IwExtent1d& e) { return 1e-12 * (1.0 + std::fabs(e.min) + std::fabs(e.max)); }

bool Finite(const IwExtent1d& e) { return std::isfinite(e.min) && std::isfinite(e.max); }

// The knots with their repetitions.
std::vector<double> Flat(const IwTA<double>& knots, const IwTA<std::uint32_t>& multiplicities) {
    std::vector<double> flat;
    // Knots 0 and 1 with multiplicities 4 and 4 become 0,0,0,0,1,1,1,1, the form the span search
    // and the basis evaluation index.
    for (std::uint32_t i = 0; i < knots.GetSize(); ++i) flat.insert(flat.end(), multiplicities[i], knots[i]);
    return flat;
}

// The exact iso-curve of B-spline data in toolkit parameters: the fixed
// direction's basis at the value blends the rows of poles (in homogeneous
// form when rational) into the poles of a curve along the other direction.
std::uint32_t BSplineIso(const IwBSplineSurfaceDefinition& d, bool uFixed, double value,
                         IwBSplineCurveDefinition& out) {
    using palvex::detail::IwBasisDerivatives;
    using palvex::detail::kIwMaxBSplineDegree;
    const std::uint32_t p = uFixed ? d.degreeU : d.degreeV;
    // Keeps p + 1 within the fixed size of the basis array below.
    if (p > kIwMaxBSplineDegree) return 1007;
    const std::vector<double> flat = uFixed ? Flat(d.knotsU, d.multiplicitiesU) : Flat(d.knotsV, d.multiplicitiesV);
    const std::uint32_t nu = d.GetPoleCount(0), nv = d.GetPoleCount(1);
    // Poles in the fixed direction; it stops the span walk. Degree 1 with flat knots 0,0,1,2,2 has
    // 3 poles: value 1 moves the span from 1 to 2, and value 2 ends at 2 as well, since the walk
    // may not reach 3.
    const std::uint32_t count = uFixed ? nu : nv;
    // The span holding the value: U[span] <= value < U[span + 1], the last
    // span at the upper end.
    std::uint32_t span = p;
    while (span + 1 < count && flat[span + 1] <= value) ++span;
    double basis[1][kIwMaxBSplineDegree + 1];
    // Derivative order 0 fills row 0 only, with the p + 1 functions that can be nonzero on the
    // span; they belong to poles span - p to span.
    IwBasisDerivatives(flat.data(), span, value, p, 0, basis);
    const bool rational = d.weights.GetSize() != 0;
    const std::uint32_t along = uFixed ? nv : nu;
    out = IwBSplineCurveDefinition{};
    out.degree = uFixed ? d.degreeV : d.degreeU;
    // The running direction's knots pass over unchanged, so the curve covers the surface's whole
    // range there and CreateIsoCurve trims it afterwards.
    out.knots = uFixed ? d.knotsV : d.knotsU;
    out.multiplicities = uFixed ? d.multiplicitiesV : d.multiplicitiesU;
    out.poles.Reserve(along);
    if (rational) out.weights.Reserve(along);
    for (std::uint32_t k = 0; k < along; ++k) {
        IwVector3d sum{0, 0, 0};
        double weight = 0.0;
        for (std::uint32_t r = 0; r <= p; ++r) {
            const std::uint32_t i = span - p + r;
            // Poles are stored with v running fastest, u index times nv plus v index: with nv = 4,
            // u index 2 and v index 1 give 9.
            const std::uint32_t index = uFixed ? i * nv + k : k * nv + i;
            const double w = rational ? d.weights[index] : 1.0;
            sum = sum + d.poles[index] * (basis[0][r] * w);
            weight += basis[0][r] * w;
        }
        // Written as a negation so that a NaN weight is refused too. The output may be partly
        // filled by then, and the caller drops it.
        if (!(weight > 0.0)) return 1007;
        // Back from homogeneous form: poles at 0 and 4 with weights 1 and 3, blended half and
        // half, sum to 6 with weight 2, which gives a pole at 3. Without weights the basis values
        // sum to one, and the division only evens out rounding.
        out.poles.Add(sum * (1.0 / weight));
        if (rational) out.weights.Add(weight);
    }
    return 1000;
}

// The iso-curve of a plane: a line at the plane's own speed.
std::uint32_t PlaneIso(IwContext* context, const IwSurface& plane, bool uFixed, double value,
                       const IwExtent1d& running, IwCurve*& curve) {
    IwTA<IwVector3d> d;
    // The start of the running range serves as the sample point; the first derivatives of a plane
    // are the same everywhere.
    const IwVector2d at = uFixed ? IwVector2d{value, running.min} : IwVector2d{running.min, value};
    const std::uint32_t status = plane.Evaluate(at, 1, 1, false, false, d);
    if (status != 1000) return status;
    // Entries: point, d/dv, d/du, d2/dudv.
    const IwVector3d direction = uFixed ? d[1] : d[2];
    IwLine* line = nullptr;
    // The origin is moved back by running.min steps, so that the line's parameter equals the
    // plane's own: over 2 to 5, parameter 2 lands on the evaluated point d[0].
    const std::uint32_t made =
        IwLine::CreateLine(context, 3, d[0] - direction * running.min, direction, running, line);
    if (made == 1000) curve = line;
    return made;
}

// The bilinear patch of a plane over the box.
std::uint32_t PlanePatch(IwContext* context, const IwSurface& plane, const IwExtent2d& box,
                         IwBSplineSurface*& out) {
    IwBSplineSurfaceDefinition d;
    // A plane is affine in u and v, so degree 1 in each direction and four corner poles reproduce
    // it exactly.
    d.degreeU = d.degreeV = 1;
    d.knotsU = {box.u.min, box.u.max};
    d.knotsV = {box.v.min, box.v.max};
    // Multiplicity degree + 1 at both ends makes the patch start and end on its corner poles.
    d.multiplicitiesU = {2, 2};
    d.multiplicitiesV = {2, 2};
    // u outside and v inside gives the pole order that BSplineIso indexes by; swapping the loops
    // would transpose the patch.
    for (double u : {box.u.min, box.u.max})
        for (double v : {box.v.min, box.v.max}) {
            IwVector3d p{};
            const std::uint32_t status = plane.EvaluatePoint({u, v}, p);
            if (status != 1000) return status;
            d.poles.Add(p);
        }
    return IwBSplineSurface::CreateFromKnots(context, d, out);
}

bool InsideNatural(const IwSurface& surface, const IwExtent2d& box) {
    const IwExtent2d natural = surface.GetNaturalUVDomain();
    // A NaN bound fails its comparison, so such a box counts as outside.
    return box.u.min >= natural.u.min - Slack(natural.u) && box.u.max <= natural.u.max + Slack(natural.u) &&
           box.v.min >= natural.v.min - Slack(natural.v) && box.v.max <= natural.v.max + Slack(natural.v);
}
}  // namespace

// The direction names the parameter held at the value; the curve runs along the other one, over
// the given box's range or the surface's current domain. Planes and B-splines are answered exactly
// and never read the tolerance. The curve is assigned only on success.
std::uint32_t IwSurface::CreateIsoCurve(IwContext* context, IwSurfParamType direction, double value,
                                        double tolerance, IwCurve*& curve, const IwExtent2d* over) const {
    if (context == nullptr) return 1006;
    if (direction != IW_SP_U && direction != IW_SP_V) return 1007;
    const bool uFixed = direction == IW_SP_U;
    const IwExtent2d natural = GetNaturalUVDomain();
    const IwExtent1d fixedRange = uFixed ? natural.u : natural.v;
    IwExtent1d running = over != nullptr ? (uFixed ? over->v : over->u) : (uFixed ? GetUVDomain().v : GetUVDomain().u);
    const IwExtent1d allowed = uFixed ? natural.v : natural.u;
    if (!std::isfinite(value) || !Finite(running) || !(running.min < running.max) ||
        !fixedRange.Contains(value, Slack(fixedRange)) || !allowed.Contains(running.min, Slack(allowed)) ||
        !allowed.Contains(running.max, Slack(allowed)))
        return 1007;
    // The check above lets the value lie outside by the slack, so it is pulled back onto the range
    // before anything is evaluated there.
    value = std::clamp(value, fixedRange.min, fixedRange.max);
    running = {std::max(running.min, allowed.min), std::min(running.max, allowed.max)};

    // Tested ahead of the B-spline kind, so a surface answering to both is made as a line.
    if (IsKindOf(IwTypeIds::Plane)) return PlaneIso(context, *this, uFixed, value, running, curve);
    if (IsKindOf(IwTypeIds::BSplineSurface)) {
        IwBSplineSurfaceDefinition data;
        IwBSplineCurveDefinition iso;
        std::uint32_t status = static_cast<const IwBSplineSurface&>(*this).GetDefinition(data);
        if (status == 1000) status = BSplineIso(data, uFixed, value, iso);
        IwBSplineCurve* made = nullptr;
        if (status == 1000) status = IwBSplineCurve::CreateFromKnots(context, 3, iso, made);
        if (status != 1000) return status;
        // From here a failed trim destroys the new curve on return.
        Owned<IwCurve> owner(made);
        if (!(made->GetInterval() == running)) {
            status = made->TrimWithInterval(running);
            if (status != 1000) return status;
        }
        curve = owner.Release();
        return 1000;
    }

    // Any other surface: its own iso evaluation, traced along a UV line at
    // the surface's parameter, approximated within the tolerance.
    if (!std::isfinite(tolerance) || !(tolerance > 0.0)) return 1007;
    // The line runs through (value, t) or (t, value) at unit speed, so the traced curve keeps the
    // surface's own running parameter.
    IwLine* uvLine = nullptr;
    std::uint32_t status =
        IwLine::CreateLine(context, 2, uFixed ? IwVector3d{value, 0, 0} : IwVector3d{0, value, 0},
                           uFixed ? IwVector3d{0, 1, 0} : IwVector3d{1, 0, 0}, running, uvLine);
    if (status != 1000) return status;
    // Declared before the trace and therefore destroyed after it: the UV line outlasts the curve
    // made on it.
    Owned<IwCurve> line(uvLine);
    const IwExtent2d box = uFixed ? IwExtent2d{{value, value}, running} : IwExtent2d{running, {value, value}};
    IwCrvOnSurf* traced = nullptr;
    status = IwCrvOnSurf::CreateCrvOnSurf(context, uvLine, this, box, traced);
    if (status != 1000) return status;
    Owned<IwCurve> trace(traced);
    IwBSplineCurve* made = nullptr;
    double achieved = 0.0;
    status = IwApproximateCurveNumerics(context, *traced, running, tolerance, 8, 1000, made, achieved);
    if (status != 1000) return status;
    Owned<IwCurve> owner(made);
    // The numerics may answer 1000 and still miss the tolerance; the curve is then destroyed by
    // its owner and the caller gets 1001.
    if (!(achieved <= tolerance)) return 1001;
    curve = owner.Release();
    return 1000;
}

std::uint32_t IwSurface::ApproximateAsBSpline(IwContext* context, const IwExtent2d* over,
                                              const IwSurfaceApproximationSettings& settings,
                                              IwBSplineSurface*& surface, double* achieved) const {
    if (context == nullptr) return 1006;
    const IwExtent2d box = over != nullptr ? *over : GetUVDomain();
    if (!InsideNatural(*this, box)) return 1007;
    IwBSplineSurface* made = nullptr;
    double reached = 0.0;
    const std::uint32_t status = IwApproximateSurfaceNumerics(context, *this, box, settings, made, reached);
    if (status != 1000) return status;
    // Held as an IwSurface, which is why Release needs the cast back below; the object was made as
    // an IwBSplineSurface, so the cast holds.
    Owned<IwSurface> owner(made);
    if (!(reached <= settings.tolerance)) return 1001;
    // Reported only for an accepted surface; a missed tolerance leaves it untouched, as it does
    // the output surface.
    if (achieved != nullptr) *achieved = reached;
    surface = static_cast<IwBSplineSurface*>(owner.Release());
    return 1000;
}

// A plane becomes a bilinear patch, a B-spline is cut to the box, and other surfaces are
// approximated; the settings matter only for the last. The box is required here, must have
// positive size in both directions, and must lie in the natural domain up to the slack.
std::uint32_t IwSurface::ConvertToBSpline(IwContext* context, const IwExtent2d& over,
                                          const IwSurfaceApproximationSettings& settings,
                                          IwBSplineSurface*& surface) const {
    if (context == nullptr) return 1006;
    if (!std::isfinite(over.u.min) || !std::isfinite(over.u.max) || !std::isfinite(over.v.min) ||
        !std::isfinite(over.v.max) || !(over.u.min < over.u.max) || !(over.v.min < over.v.max) ||
        !InsideNatural(*this, over))
        return 1007;
    if (IsKindOf(IwTypeIds::Plane)) return PlanePatch(context, *this, over, surface);
    if (IsKindOf(IwTypeIds::BSplineSurface)) {
        // Through a plain copy of the data in toolkit parameters, so that a
        // derived class holding its data in another form is cut the same way.
        IwBSplineSurfaceDefinition data;
        std::uint32_t status = static_cast<const IwBSplineSurface&>(*this).GetDefinition(data);
        IwBSplineSurface* plain = nullptr;
        if (status == 1000) status = IwBSplineSurface::CreateFromKnots(context, data, plain);
        if (status != 1000) return status;
        // The copy is only a source for the cut and is destroyed on return, whether the cut
        // succeeds or fails.
        Owned<IwSurface> copy(plain);
        return IwSegmentBSplineSurface(context, *plain, over, surface);
    }
    double achieved = 0.0;
    // Only status 1008 leads to the second attempt, whose qualified call runs the definition above
    // whatever the surface's class. Other failures, such as 1001 for a missed tolerance, go to the
    // caller as they are.
    const std::uint32_t status = ApproximateAsBSpline(context, &over, settings, surface, &achieved);
    // A surface that offers no approximation of its own gets the general one.
    if (status == 1008) return IwSurface::ApproximateAsBSpline(context, &over, settings, surface, &achieved);
    return status;
}
