#pragma once
// Exact geometry for the approximation, projection and UV-curve tests:
// circles as toolkit curves that are no B-splines (their parameter in
// degrees), and native surfaces behind the surface adapter (cylinder, torus,
// sphere, first parameter in degrees), as the RKGEOM adapters present them.

#include <cmath>
#include <cstdint>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkParam1d.h"
#include "iw/rk/IwRkSurface.h"
#include "IwNativeProjection.h"

namespace iwfix {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// centre + radius (cos t°, sin t°) in the plane z = height (2D: z = 0),
// over [from, to] degrees; exact derivatives.
class Circle : public IwCurve {
public:
    static Circle* Make(IwContext* context, std::uint32_t dimension, IwVector3d centre, double radius, double from,
                        double to, IwVector3d xAxis = {1, 0, 0}, IwVector3d yAxis = {0, 1, 0}) {
        Circle* c = new (context) Circle(dimension, centre, radius, from, to);
        if (c != nullptr) {
            c->xAxis = xAxis;
            c->yAxis = yAxis;
        }
        return c;
    }
    std::uint32_t GetDegree() const override { return 2; }

protected:
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool, IwVector3d* values) const override {
        for (std::uint32_t k = 0; k <= n; ++k) {
            const double f = radius * std::pow(kDegree, static_cast<double>(k));
            const double a = u * kDegree + k * kPi / 2;
            IwVector3d p = xAxis * (f * std::cos(a)) + yAxis * (f * std::sin(a));
            if (k == 0) p = p + centre;
            if (GetDimension() == 2) p.z = 0.0;
            values[k] = p;
        }
        return 1000;
    }
    IwExtent1d GetOwnInterval() const override { return own; }
    IwCurve* MakeCopy(IwContext* into) const override {
        Circle* c = new (into) Circle(GetDimension(), centre, radius, own.min, own.max);
        if (c != nullptr) {
            c->xAxis = xAxis;
            c->yAxis = yAxis;
        }
        return c;
    }
    std::uint32_t TransformOwn(const IwAffine3d&) override { return 1001; }

private:
    Circle(std::uint32_t dimension, IwVector3d centre, double radius, double from, double to)
        : IwCurve(dimension), centre(centre), radius(radius), own{from, to} {
        ResetParametrisation();
    }
    IwVector3d centre;
    double radius;
    IwExtent1d own;
    IwVector3d xAxis{1, 0, 0}, yAxis{0, 1, 0};
};

// A B-spline from its data; null (and a test failure) when refused.
inline IwBSplineCurve* BSpline(IwContext* context, std::uint32_t dimension, std::uint32_t degree,
                               IwTA<double> knots, IwTA<std::uint32_t> mults, IwTA<IwVector3d> poles,
                               IwTA<double> weights = {}) {
    IwBSplineCurveDefinition d;
    d.degree = degree;
    d.knots = knots;
    d.multiplicities = mults;
    d.poles = poles;
    d.weights = weights;
    IwBSplineCurve* curve = nullptr;
    return IwBSplineCurve::CreateFromKnots(context, dimension, d, curve) == 1000 ? curve : nullptr;
}

// The largest distance between two curves at n + 1 parameters spread over
// the first one's interval, the second taken at the same parameter.
inline double SameParameterGap(const IwCurve& a, const IwCurve& b, int n) {
    const IwExtent1d over = a.GetInterval();
    double worst = 0;
    for (int i = 0; i <= n; ++i) {
        const double t = over.min + over.GetLength() * i / n;
        IwVector3d p{}, q{};
        if (a.EvaluatePoint(t, p) != 1000 || b.EvaluatePoint(t, q) != 1000) return HUGE_VAL;
        worst = std::fmax(worst, (p - q).Length());
    }
    return worst;
}

// Native surfaces in native parameters (first one in degrees), the
// adapter mapping kit parameters onto them.
class NativeSurface : public IwRkSurface {
public:
    std::uint32_t EvaluatePointNative(const IwVector2d& uv, double, std::uint32_t, IwVector3d& point) const override {
        IwVector3d d[1];
        Partials(uv.x, uv.y, 0, 0, d);
        point = d[0];
        return 1000;
    }
    std::uint32_t EvaluateNative(const IwVector2d& uv, std::uint32_t o1, std::uint32_t o2, bool, bool, std::uint32_t,
                                 double, std::uint32_t, IwVector3d* values) const override {
        Partials(uv.x, uv.y, o1, o2, values);
        return 1000;
    }
    // A library surface projects points itself; here the kit's generic solve
    // stands in for it.
    bool UsesKitLocalSolve(const IwExtent2d&, std::uint32_t, const IwVector3d&) const override { return true; }
    std::uint32_t ProjectPointNative(const IwExtent2d& box, std::uint32_t type, const IwVector3d& p, double,
                                     double tolerance, std::uint32_t, std::uint32_t mode, IwSolutionArray& out,
                                     const void*) const override {
        return iwtest::ProjectThroughKit(*this, box, type, p, tolerance, mode, out);
    }

protected:
    // values[j · (o2 + 1) + i] = ∂^j/∂a^j ∂^i/∂b^i.
    virtual void Partials(double a, double b, std::uint32_t o1, std::uint32_t o2, IwVector3d* values) const = 0;
};

// Radius r about Z: (r cos a°, r sin a°, b).
class NativeCylinder : public NativeSurface {
public:
    explicit NativeCylinder(double radius) : radius(radius) {}
    NativeCylinder(const NativeCylinder& other) : NativeSurface(other), radius(other.radius) {}
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override {
        copy = new (into) NativeCylinder(*this);
        return copy != nullptr ? 1000 : 1006;
    }
    double radius;

protected:
    void Partials(double a, double b, std::uint32_t o1, std::uint32_t o2, IwVector3d* values) const override {
        for (std::uint32_t j = 0; j <= o1; ++j)
            for (std::uint32_t i = 0; i <= o2; ++i) {
                IwVector3d& v = values[j * (o2 + 1) + i];
                if (j > 0 && i > 0) {
                    v = {0, 0, 0};
                } else if (i > 0) {
                    v = {0, 0, i == 1 ? 1.0 : 0.0};
                } else {
                    const double f = radius * std::pow(kDegree, static_cast<double>(j));
                    const double t = a * kDegree + j * kPi / 2;
                    v = {f * std::cos(t), f * std::sin(t), j == 0 ? b : 0.0};
                }
            }
    }
};

// The partials of ((R + r cos b°) cos a°, (R + r cos b°) sin a°, r sin b°),
// laid out as NativeSurface::Partials lays them: the torus, and the sphere
// where R is 0.
inline void RevolutionPartials(double major, double minor, double a, double b, std::uint32_t o1, std::uint32_t o2,
                               IwVector3d* values) {
        for (std::uint32_t j = 0; j <= o1; ++j)
            for (std::uint32_t i = 0; i <= o2; ++i) {
                // ρ(b) = R + r cos b, z(b) = r sin b, each differentiated i times.
                const double fb = std::pow(kDegree, static_cast<double>(i));
                const double tb = b * kDegree + i * kPi / 2;
                const double rho = (i == 0 ? major : 0.0) + minor * fb * std::cos(tb);
                const double z = minor * fb * std::sin(tb);
                const double fa = std::pow(kDegree, static_cast<double>(j));
                const double ta = a * kDegree + j * kPi / 2;
                values[j * (o2 + 1) + i] = {rho * fa * std::cos(ta), rho * fa * std::sin(ta), j == 0 ? z : 0.0};
            }
}

// Major radius R about Z, minor r: ((R + r cos b°) cos a°, (R + r cos b°) sin a°, r sin b°).
class NativeTorus : public NativeSurface {
public:
    NativeTorus(double major, double minor) : major(major), minor(minor) {}
    NativeTorus(const NativeTorus& other) : NativeSurface(other), major(other.major), minor(other.minor) {}
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override {
        copy = new (into) NativeTorus(*this);
        return copy != nullptr ? 1000 : 1006;
    }
    double major, minor;

protected:
    void Partials(double a, double b, std::uint32_t o1, std::uint32_t o2, IwVector3d* values) const override {
        RevolutionPartials(major, minor, a, b, o1, o2, values);
    }
};

// Radius r about the origin: (r cos b° cos a°, r cos b° sin a°, r sin b°),
// b from -90 to 90; the poles are degenerate.
class NativeSphere : public NativeSurface {
public:
    explicit NativeSphere(double radius) : radius(radius) {}
    // The outward normal, also at the poles where the partials vanish.
    std::uint32_t EvaluateNormalNative(const IwVector2d& uv, bool, bool, double, std::uint32_t,
                                       IwVector3d& normal) const override {
        IwVector3d p[1];
        Partials(uv.x, uv.y, 0, 0, p);
        normal = p[0] * (1.0 / radius);
        return 1000;
    }
    NativeSphere(const NativeSphere& other) : NativeSurface(other), radius(other.radius) {}
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override {
        copy = new (into) NativeSphere(*this);
        return copy != nullptr ? 1000 : 1006;
    }
    double radius;

protected:
    void Partials(double a, double b, std::uint32_t o1, std::uint32_t o2, IwVector3d* values) const override {
        RevolutionPartials(0.0, radius, a, b, o1, o2, values);
    }
};

// The adapter over a native surface with the first direction periodic over
// [0, 360] and the second linear over the range.
template <class T>
T* Adapter(IwContext* context, T* surface, const IwExtent1d& second, bool periodicSecond = false) {
    if (surface == nullptr) return nullptr;
    const std::uint32_t status =
        periodicSecond
            ? surface->SetMappers(IwRkPeriodicParam1d({0, 360}, 0, 360),
                                  IwRkPeriodicParam1d(second, second.min, 360))
            : surface->SetMappers(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d(second, 1, 0));
    (void)context;
    if (status != 1000) {
        surface->Destroy(1);
        return nullptr;
    }
    return surface;
}

}  // namespace iwfix
