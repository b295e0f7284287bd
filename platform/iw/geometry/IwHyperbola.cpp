#include "iw/geometry/IwHyperbola.h"

#include <cmath>

namespace {
bool Finite(const IwVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// cosh overflows a double past about 710; the spans stay well inside.
constexpr double kParameterLimit = 700.0;
// The longest span in the hyperbola's parameter; the weights of the middle
// poles are cosh of half of it.
constexpr double kSpanLength = 1.0;
constexpr std::uint32_t kMaxSpans = 64;
}  // namespace

std::uint32_t IwHyperbola::BuildSpline(std::uint32_t dimension, const IwHyperbolaDefinition& h,
                                       IwBSplineCurveDefinition& spline) {
    IwVector3d major = h.major, minor = h.minor, centre = h.centre;
    if (dimension == 2) major.z = minor.z = centre.z = 0;
    const IwExtent1d& t = h.interval;
    if (!Finite(centre) || !Finite(major) || !Finite(minor)) return 1007;
    if (!std::isfinite(t.min) || !std::isfinite(t.max) || !(t.max > t.min)) return 1007;
    if (std::fabs(t.min) > kParameterLimit || std::fabs(t.max) > kParameterLimit) return 1007;
    const double area = major.Cross(minor).Length();
    if (!(area > 1e-12 * major.Length() * minor.Length()) || !(area > 0.0)) return 1007;

    const double length = t.max - t.min;
    const std::uint32_t spans =
        static_cast<std::uint32_t>(std::fmin(kMaxSpans, std::fmax(1.0, std::ceil(length / kSpanLength))));
    spline = IwBSplineCurveDefinition{};
    spline.degree = 2;
    spline.form = 4;
    auto at = [&](double x, double y) { return centre + major * x + minor * y; };
    for (std::uint32_t i = 0; i <= spans; ++i) {
        // The last knot is the interval's end exactly.
        const double a = i == spans ? t.max : t.min + length * i / spans;
        spline.knots.Add(a);
        spline.multiplicities.Add(i == 0 || i == spans ? 3 : 2);
        if (i == 0) {
            spline.poles.Add(at(std::cosh(a), std::sinh(a)));
            spline.weights.Add(1.0);
            continue;
        }
        const double b = spline.knots[i - 1];
        // The tangents at the span's ends meet at the middle pole; its
        // weight cosh(half) puts the span's middle on the hyperbola.
        const double mid = 0.5 * (a + b), half = 0.5 * (a - b), c = std::cosh(half);
        spline.poles.Add(at(std::cosh(mid) / c, std::sinh(mid) / c));
        spline.weights.Add(c);
        spline.poles.Add(at(std::cosh(a), std::sinh(a)));
        spline.weights.Add(1.0);
    }
    return Validate(dimension, spline);
}

std::uint32_t IwHyperbola::CreateHyperbola(IwContext* context, std::uint32_t dimension,
                                           const IwHyperbolaDefinition& definition, IwHyperbola*& curve) {
    curve = nullptr;
    IwBSplineCurveDefinition spline;
    const std::uint32_t status = BuildSpline(dimension, definition, spline);
    if (status != 1000) return status;
    curve = new (context) IwHyperbola(dimension, definition);
    if (curve == nullptr) return 1006;
    return 1000;
}

IwHyperbola::IwHyperbola(std::uint32_t dimension, const IwHyperbolaDefinition& definition)
    : IwBSplineCurve(dimension), hyperbola(definition) {
    if (GetDimension() == 2) hyperbola.centre.z = hyperbola.major.z = hyperbola.minor.z = 0;
    if (RebuildBSpline() == 1000) ResetParametrisation();
}

IwHyperbola::~IwHyperbola() = default;
std::uint32_t IwHyperbola::GetTypeId() const { return kTypeId; }
bool IwHyperbola::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwBSplineCurve::IsKindOf(typeId); }
bool IwHyperbola::IsAnalytic() const { return true; }

// RebuildBSpline approximates through a sub-trimmed curve when the exact
// form fails: it is defined with that curve, in the adapter layer.

std::uint32_t IwHyperbola::TrimWithInterval(const IwExtent1d& newInterval) {
    NotifyChange(3);
    if (!std::isfinite(newInterval.min) || !std::isfinite(newInterval.max) || !(newInterval.max > newInterval.min))
        return 1007;
    const double a = OwnParameter(newInterval.min), b = OwnParameter(newInterval.max);
    hyperbola.interval = a <= b ? IwExtent1d{a, b} : IwExtent1d{b, a};
    // Past what the exact form can follow, the rebuild releases the data
    // and answers 1001; the curve then evaluates to 1001 as well.
    const std::uint32_t status = RebuildBSpline();
    if (status != 1000) return status;
    SetIntervalKeepingMap(newInterval);
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwHyperbola::SetDefinition(const IwBSplineCurveDefinition&) {
    NotifyChange(3);
    return 1001;
}

IwCurve* IwHyperbola::MakeCopy(IwContext* into) const { return new (into) IwHyperbola(GetDimension(), hyperbola); }

std::uint32_t IwHyperbola::TransformOwn(const IwAffine3d& map) {
    IwHyperbolaDefinition moved = hyperbola;
    moved.centre = map.Point(hyperbola.centre);
    moved.major = map.Vector(hyperbola.major);
    moved.minor = map.Vector(hyperbola.minor);
    IwBSplineCurveDefinition spline;
    const std::uint32_t status = BuildSpline(GetDimension(), moved, spline);
    if (status != 1000) return status;
    hyperbola = moved;
    Store(spline);
    return 1000;
}
