#pragma once
// A native curve behind the curve adapter, for the tests of the adapter's
// operations: a circle in the plane z = 0 (radius 2, native parameter in
// degrees or radians) or the line (s·t, 0, 0). Its projection answers from
// the geometry, from a script, or with a status; evaluations can be made
// to fail at chosen parameters.

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwApproximationSettings.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkCurve.h"

namespace iwtest {

inline constexpr double kCurvePi = 3.14159265358979323846;
inline constexpr double kCurveDegree = kCurvePi / 180.0;

class NativeTestCurve : public IwRkCurve {
public:
    bool straight = false;
    // The native parameter in radians instead of degrees.
    bool radians = false;
    bool scalesWithGeometry = false;
    // Takes any native extension (and records it) instead of refusing.
    bool extends = false;
    mutable std::vector<IwExtent1d> extendedTo;
    // Approximates itself natively (in native parameters and frame).
    bool nativeApproximation = false;
    mutable std::vector<IwExtent1d> boxIntervals;
    double radius = 2.0;
    double lineScale = 1.0;
    std::uint32_t projectStatus = 1000;
    bool scripted = false;
    std::vector<double> script;
    std::set<double> failAt;

    NativeTestCurve() = default;
    NativeTestCurve(const NativeTestCurve& other)
        : IwRkCurve(other), straight(other.straight), radians(other.radians),
          scalesWithGeometry(other.scalesWithGeometry), extends(other.extends), nativeApproximation(other.nativeApproximation), radius(other.radius), lineScale(other.lineScale),
          projectStatus(other.projectStatus),
          scripted(other.scripted), script(other.script), failAt(other.failAt) {}

    IwVector3d At(double t, std::uint32_t order) const {
        if (radians) t /= kCurveDegree;
        if (straight)
            return order == 0 ? IwVector3d{lineScale * t, 0, 0} : order == 1 ? IwVector3d{lineScale, 0, 0} : IwVector3d{0, 0, 0};
        const double f = radius * std::pow(kCurveDegree, order), a = t * kCurveDegree + order * kCurvePi / 2;
        return {f * std::cos(a), f * std::sin(a), 0};
    }
    std::uint32_t EvaluatePointNative(double t, double, std::uint32_t, IwVector3d& point) const override {
        if (failAt.count(t) != 0) return 1001;
        point = At(t, 0);
        return 1000;
    }
    std::uint32_t EvaluateNative(double t, std::uint32_t n, bool, double, std::uint32_t,
                                 IwVector3d* values) const override {
        if (failAt.count(t) != 0) return 1001;
        for (std::uint32_t k = 0; k <= n; ++k) values[k] = At(t, k);
        return 1000;
    }
    std::uint32_t ProjectPointNative(std::uint32_t, const IwVector3d& p, double, std::uint32_t, std::uint32_t,
                                     IwTA<double>& parameters, const double*) const override {
        parameters.RemoveAll();
        if (projectStatus != 1000) return projectStatus;
        if (scripted) {
            for (double t : script) parameters.Add(t);
        } else if (straight) {
            parameters.Add(p.x / lineScale);
        } else {
            double a = std::atan2(p.y, p.x) / kCurveDegree;
            if (a < 0) a += 360;
            if (radians) a *= kCurveDegree;
            parameters.Add(a);
        }
        return 1000;
    }
    // Sampled: the tests compare unions of these boxes, not their tightness.
    std::uint32_t ComputeBoundingBoxNative(const IwExtent1d& interval, IwOrientedBox& box) const override {
        boxIntervals.push_back(interval);
        box = IwOrientedBox{};
        for (int i = 0; i <= 1000; ++i) box.Unite(At(interval.min + (interval.max - interval.min) * i / 1000.0, 0));
        return 1000;
    }
    // A line whose parameter scales with the geometry is in arc length
    // through the origin: scaled, it is itself with the parameter scaled,
    // which the adapter's mapper takes up.
    std::uint32_t ScaleNative(double factor) override {
        radius *= factor;
        if (!scalesWithGeometry) lineScale *= factor;
        return 1000;
    }
    // The native curve alone (identity mapper over the native interval, no
    // placement) approximated by the toolkit.
    std::uint32_t CreateApproximationNative(IwContext* context, const IwExtent1d& interval,
                                            const IwApproximationSettings* settings, double& achieved,
                                            IwBSplineCurve*& curve) const override {
        if (!nativeApproximation) return 1008;
        NativeTestCurve bare;
        bare.straight = straight;
        bare.radians = radians;
        bare.radius = radius;
        bare.lineScale = lineScale;
        if (bare.SetParam(IwRkParam1d(interval, 1, 0)) != 1000) return 1001;
        IwCurve* made = nullptr;
        const std::uint32_t status =
            bare.ApproximateCurve(context, 0, IwTA<double>{interval.min, interval.max}, settings->tolerance,
                                  &achieved, made);
        if (status != 1000) return status;
        curve = static_cast<IwBSplineCurve*>(made);
        return 1000;
    }
    std::uint32_t ExtendNativeInterval(const IwExtent1d& interval) override {
        if (!extends) return 1008;
        extendedTo.push_back(interval);
        return 1000;
    }
    bool ParameterScalesWithGeometryNative() const override { return scalesWithGeometry; }
    std::uint32_t Copy(IwContext* into, IwCurve*& copy) const override {
        copy = new (into) NativeTestCurve(*this);
        return copy != nullptr ? 1000 : 1006;
    }
};

}  // namespace iwtest
