/*
 * Supplies adapter tests with a surface whose native answers are either computed in closed form or
 * set beforehand by the test. A test gets the surface from the fixture with one mapper per
 * direction, sets status fields or candidates, runs an adapter operation, and then reads which
 * arguments reached the native side. The surface lives in the fixture's context and is held by one
 * reference until Release, which has to come before the fixture ends.
 */
#pragma once
// A native surface for the adapter operations that stand on the native
// interface: a cylinder of radius 2 about Z whose first native parameter
// runs in degrees, with scripted answers for the native projection and
// counters of what it was asked.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/core/IwSolution.h"
#include "iw/rk/IwRkAnalyticIsoCurve.h"
#include "iw/rk/IwRkSurface.h"

namespace iwnative {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// d^j/dθ^j d^i/dz^i of (r cos θ°, r sin θ°, z).
inline IwVector3d CylinderDerivative(double radius, double theta, double z, std::uint32_t j, std::uint32_t i) {
    // Position splits into a part in theta and a part in z, so each mixed derivative is zero.
    if (j > 0 && i > 0) return {0, 0, 0};
    if (i == 1) return {0, 0, 1};
    if (i > 1) return {0, 0, 0};
    // Each theta derivative brings one factor of pi/180 and a quarter turn: radius 2, theta 0 and
    // j = 1 give (0, 2 pi/180, 0).
    const double f = radius * std::pow(kDegree, j);
    const double a = theta * kDegree + j * kPi / 2;
    return {f * std::cos(a), f * std::sin(a), j == 0 ? z : 0.0};
}

class ScriptedCylinder : public IwRkSurface {
public:
    ScriptedCylinder() = default;
    // Only the base, the candidates and projectStatus carry over; the counter and the recorded
    // arguments of a copy start afresh.
    ScriptedCylinder(const ScriptedCylinder& other)
        : IwRkSurface(other), candidates(other.candidates), projectStatus(other.projectStatus) {}

    double radius = 2.0;
    // (u, v) answers of ProjectPointNative, native parameters.
    std::vector<IwVector2d> candidates;
    std::uint32_t projectStatus = 1000;
    std::uint32_t localStatus = 1000;
    std::uint32_t evaluateStatus = 1000;
    // The recorded arguments are mutable because the native operations that write them are const;
    // 99 and -1 mark a value not yet written.
    mutable std::uint32_t askedOrders[2] = {99, 99};
    mutable bool askedSides[2] = {false, false};
    mutable double askedTolerance = -1;
    mutable int projections = 0;
    // 1008: no native iso-curve; 1000: the native evaluation along the line
    // (no adapter curve); anything else: a failing native construction.
    std::uint32_t isoStatus = 1008;
    mutable std::uint32_t askedIsoDirection = 99;
    mutable double askedIsoValue = -1;
    mutable double askedApproximationTolerance = -1;
    std::uint32_t extendStatus = 1000;
    IwExtent2d extendedTo{};

    std::uint32_t EvaluatePointNative(const IwVector2d& uv, double tolerance, std::uint32_t,
                                      IwVector3d& point) const override {
        askedTolerance = tolerance;
        if (evaluateStatus != 1000) return evaluateStatus;
        point = CylinderDerivative(radius, uv.x, uv.y, 0, 0);
        return 1000;
    }
    std::uint32_t EvaluateNative(const IwVector2d& uv, std::uint32_t o1, std::uint32_t o2, bool s1, bool s2,
                                 std::uint32_t, double tolerance, std::uint32_t, IwVector3d* values) const override {
        askedOrders[0] = o1;
        askedOrders[1] = o2;
        askedSides[0] = s1;
        askedSides[1] = s2;
        askedTolerance = tolerance;
        if (evaluateStatus != 1000) return evaluateStatus;
        // Row j, column i with o2 + 1 columns: for o1 = 1 and o2 = 2 the first theta derivative is
        // values[3]. The caller's array needs (o1 + 1)(o2 + 1) entries.
        for (std::uint32_t j = 0; j <= o1; ++j)
            for (std::uint32_t i = 0; i <= o2; ++i)
                values[j * (o2 + 1) + i] = CylinderDerivative(radius, uv.x, uv.y, j, i);
        return 1000;
    }
    std::uint32_t ProjectPointNative(const IwExtent2d&, std::uint32_t, const IwVector3d&, double, double,
                                     std::uint32_t, std::uint32_t, IwSolutionArray& out,
                                     const void*) const override {
        ++projections;
        if (projectStatus != 1000) return projectStatus;
        // The box, the point and the tolerances play no part: the candidates come back in list
        // order, even when they lie outside the asked box.
        for (const IwVector2d& c : candidates) {
            IwSolution s{};
            s.kind = IW_SK_POINT;
            s.parameterCount = 2;
            s.parameters[0] = c.x;
            s.parameters[1] = c.y;
            out.Add(s);
        }
        return 1000;
    }
    std::uint32_t LocalPointSolveNative(const IwVector3d&, const IwVector2d& guess, const IwExtent2d&, double, double,
                                        bool, std::uint32_t& found, IwVector2d& result, bool) const override {
        // Written before the status is returned, so a failing localStatus still comes with one
        // found solution at the guess.
        found = 1;
        result = guess;
        return localStatus;
    }
    std::uint32_t ComputeBoundingBoxNative(const IwExtent2d& box, IwOrientedBox& out) const override {
        out = IwOrientedBox{};
        // The u range is ignored: a quarter cylinder still gets the full [-radius, radius] in x
        // and y, and v serves as z.
        out.extents = {IwExtent1d{-radius, radius}, IwExtent1d{-radius, radius}, box.v};
        return 1000;
    }
    std::uint32_t CreateIsoCurveNative(IwContext* context, std::uint32_t direction, double value, const IwExtent1d&,
                                       IwCurve*& curve) const override {
        askedIsoDirection = direction;
        askedIsoValue = value;
        curve = nullptr;
        if (isoStatus != 1000) return isoStatus;
        // The cast is needed because this method is const while the curve is given a non-const
        // surface. A null result of the allocation becomes 1006.
        curve = new (context) IwRkAnalyticIsoCurve(const_cast<ScriptedCylinder*>(this), direction, value, 1e-12);
        return curve != nullptr ? 1000 : 1006;
    }
    std::uint32_t ApproximateAsBSplineNative(IwContext*, const IwExtent2d&, double tolerance,
                                             IwSurface*& surface) const override {
        askedApproximationTolerance = tolerance;
        surface = nullptr;
        return 1008;
    }
    std::uint32_t ExtendNativeDomain(const IwExtent2d& box, void*) override {
        // Only recorded here; the mappers and the kit domain stay as they were.
        extendedTo = box;
        return extendStatus;
    }
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override {
        copy = new (into) ScriptedCylinder(*this);
        return copy != nullptr ? 1000 : 1006;
    }
};

struct NativeFixture : ::testing::Test {
    IwContext context{0, 0, 0, 0};

    // Held by the fixture (one reference) until Release, so that counted
    // pointers of the code under test never destroy it.
    ScriptedCylinder* Make(const IwRkParam1d& u, const IwRkParam1d& v) {
        ScriptedCylinder* const c = new (&context) ScriptedCylinder();
        EXPECT_EQ(c->SetMappers(u, v), 1000u);
        c->AddReference();
        return c;
    }
    static void Release(IwRkSurface* c) {
        // Destroys only at zero, so a reference still held by the code under test keeps the
        // surface alive.
        if (c->RemoveReference() == 0) c->Destroy(1);
    }
    // Kit u in degrees over [0, 360] (periodic), v over [0, 10].
    ScriptedCylinder* Make() { return Make(IwRkPeriodicParam1d({0, 360}, 0, 360), IwRkParam1d({0, 10}, 1, 0)); }
};

inline void ExpectNear(const IwVector3d& a, const IwVector3d& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace iwnative
