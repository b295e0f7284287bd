// The exact values of line and plane evaluation: every coordinate bit-equal
// to the closed form written out here (the frame the transformation holds,
// the caller's parameter clamped unless extended, then a t + b), in the same
// operations and order, so that no rework of the evaluators' fast paths
// moves a result by a rounding step or a zero's sign.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

using rkgtest::TiltedFrame;

namespace {

::testing::AssertionResult SameBits(const Point3& actual, const Point3& expected) {
    const double a[3] = {actual.x, actual.y, actual.z};
    const double e[3] = {expected.x, expected.y, expected.z};
    for (int k = 0; k < 3; ++k) {
        if (std::bit_cast<std::uint64_t>(a[k]) != std::bit_cast<std::uint64_t>(e[k])) {
            return ::testing::AssertionFailure()
                   << "coordinate " << k << ": " << std::hexfloat << a[k] << " instead of " << e[k];
        }
    }
    return ::testing::AssertionSuccess();
}

// p x + q y + o per coordinate, each product rounded, summed left to right.
Point3 Combined(double p, const Point3& x, double q, const Point3& y, const Point3& o) {
    return Point3((p * x.x + q * y.x) + o.x, (p * x.y + q * y.y) + o.y, (p * x.z + q * y.z) + o.z);
}

Point3 Scaled(const Point3& v, double k) { return Point3(v.x * k, v.y * k, v.z * k); }

// Into the range unless extended (no NaN reaches it).
double Clamped(double t, const Interval& range, std::uint8_t extend) {
    if (extend != 0) {
        return t;
    }
    const double low = t > range.min ? t : range.min;
    return low < range.max ? low : range.max;
}

palvex::detail::PlacedFrame FrameOfCurve(const RkgCurve& curve) {
    const RkgTransformation* data = curve.GetTransformationData();
    return palvex::detail::FrameOf(data != nullptr, data != nullptr ? *data : RkgTransformation());
}

palvex::detail::PlacedFrame FrameOfSurface(const RkgParamSurface& surface) {
    const RkgTransformation* data = surface.GetTransformationData();
    return palvex::detail::FrameOf(data != nullptr, data != nullptr ? *data : RkgTransformation());
}

struct LineRow {
    std::string name;
    RkgCountedPtr<RkgCurve> curve;
};

std::vector<LineRow> LineRows() {
    std::vector<LineRow> rows;
    auto add = [&](const std::string& name, RkgCountedPtr<RkgCurve> curve) {
        EXPECT_TRUE(curve) << name;
        rows.push_back(LineRow{name, curve});
    };
    RkgCountedPtr<RkgCurve> made;
    EXPECT_EQ(MakeLine(Point3(1, -2, 3), Point3(2, -1, 0.5), made), RkgStatusSuccess);
    add("unbounded line", made);
    made = nullptr;
    EXPECT_EQ(MakeLineSegment(Point3(0.1, 0.2, -0.3), Point3(4.7, -1.9, 2.6), 3, made), RkgStatusSuccess);
    add("segment", made);
    // A stretched and moved parameter: s = a t + b with a != 1.
    RkgCountedPtr<RkgCurve> mapped;
    EXPECT_EQ(MakeLineSegment(Point3(-1, 0.5, 2), Point3(3, 1.5, -1), 3, mapped), RkgStatusSuccess);
    EXPECT_EQ(mapped->SetParameterInterval(Interval(-0.3, 0.9)), RkgStatusSuccess);
    add("segment with a mapped parameter", mapped);
    // Moved and turned after it was made: the frame is the composed one.
    RkgCountedPtr<RkgCurve> moved;
    EXPECT_EQ(MakeLine(Point3(0.25, 1, -4), Point3(0, 3, 1), moved), RkgStatusSuccess);
    EXPECT_EQ(moved->Transform(TiltedFrame(), nullptr), RkgStatusSuccess);
    add("line moved by a tilted frame", moved);
    return rows;
}

TEST(RkgLinePlaneValues, LinesAnswerTheClosedFormBitForBit) {
    for (const LineRow& row : LineRows()) {
        ASSERT_TRUE(row.curve) << row.name;
        const RkgCurve& line = *row.curve;
        ASSERT_EQ(line.GetType(), RkgTypeLine) << row.name;
        const RkgParam1d& map = line.GetParametrization();
        const Interval range = map.GetInterval();
        const palvex::detail::PlacedFrame frame = FrameOfCurve(line);
        const double width = range.max - range.min;
        for (const double f : {0.0, 1.0, 0.37, -0.25, 1.5, 1e-3}) {
            const double t = range.min + f * width;
            for (const std::uint8_t extend : {std::uint8_t{0}, std::uint8_t{1}}) {
                const double s = map.MapParameter(Clamped(t, range, extend));
                const Point3 point(s * frame.x.x + frame.origin.x, s * frame.x.y + frame.origin.y,
                               s * frame.x.z + frame.origin.z);
                const Point3 tangent = Scaled(frame.x, map.GetCoefficient());
                for (std::uint32_t order = 0; order <= 2; ++order) {
                    Point3 out[3];
                    ASSERT_EQ(line.Evaluate(t, order, nullptr, extend, out), RkgStatusSuccess) << row.name;
                    const std::string where =
                        row.name + " at " + std::to_string(t) + " extend " + std::to_string(extend) + " order " +
                        std::to_string(order);
                    EXPECT_TRUE(SameBits(out[0], point)) << where;
                    if (order >= 1) {
                        EXPECT_TRUE(SameBits(out[1], tangent)) << where;
                    }
                    if (order >= 2) {
                        EXPECT_TRUE(SameBits(out[2], Point3())) << where;
                    }
                }
            }
        }
        // Nothing is written for parameters that are not numbers.
        for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            Point3 out[3] = {Point3(7, 7, 7), Point3(7, 7, 7), Point3(7, 7, 7)};
            EXPECT_EQ(line.Evaluate(bad, 2, nullptr, 1, out), RkgStatusBadArgument) << row.name;
            EXPECT_TRUE(SameBits(out[0], Point3(7, 7, 7))) << row.name;
        }
    }
}

struct PlaneRow {
    std::string name;
    RkgCountedPtr<RkgSurface> surface;
};

std::vector<PlaneRow> PlaneRows() {
    std::vector<PlaneRow> rows;
    auto add = [&](const std::string& name, const RkgAxis2Placement& frame, const Box2* domain,
                   const Box2* parameterDomain, const RkgAxis2Placement* moved) {
        RkgCountedPtr<RkgSurface> plane;
        EXPECT_EQ(MakePlane(frame, plane), RkgStatusSuccess) << name;
        if (domain != nullptr) {
            EXPECT_EQ(plane->SetDomain(*domain), RkgStatusSuccess) << name;
        }
        if (parameterDomain != nullptr) {
            EXPECT_EQ(plane->SetParameterDomain(*parameterDomain), RkgStatusSuccess) << name;
        }
        if (moved != nullptr) {
            EXPECT_EQ(plane->Transform(*moved, nullptr), RkgStatusSuccess) << name;
        }
        rows.push_back(PlaneRow{name, plane});
    };
    const RkgAxis2Placement world;
    const RkgAxis2Placement tilted = TiltedFrame();
    RkgAxis2Placement shifted;
    shifted.Initialize(Point3(-4, 1, 2), Point3(0, 1, 0), Point3(0, 0, 1), 0);
    const Box2 domain(Point2(-3, -2), Point2(4, 5));
    const Box2 unit(Point2(0, 0), Point2(1, 2));
    add("world plane", world, nullptr, nullptr, nullptr);
    add("tilted plane", tilted, nullptr, nullptr, nullptr);
    add("tilted plane, bounded", tilted, &domain, nullptr, nullptr);
    add("tilted plane, mapped parameters", tilted, &domain, &unit, nullptr);
    add("world plane, bounded, moved", world, &domain, nullptr, &shifted);
    return rows;
}

TEST(RkgLinePlaneValues, PlanesAnswerTheClosedFormBitForBit) {
    for (const PlaneRow& row : PlaneRows()) {
        ASSERT_TRUE(row.surface) << row.name;
        const auto* plane = dynamic_cast<const RkgParamSurface*>(row.surface.GetPointer());
        ASSERT_NE(plane, nullptr) << row.name;
        ASSERT_EQ(plane->GetType(), RkgTypePlane) << row.name;
        const RkgParam1d& pu = plane->GetUParametrization();
        const RkgParam1d& pv = plane->GetVParametrization();
        const palvex::detail::PlacedFrame frame = FrameOfSurface(*plane);
        const Interval ur = pu.GetInterval();
        const Interval vr = pv.GetInterval();
        for (const Point2 f : {Point2(0, 0), Point2(1, 1), Point2(0.3, 0.7), Point2(-0.2, 0.5), Point2(1.25, 1.1),
                               Point2(0.5, -0.4), Point2(1e-3, 0.999)}) {
            const Point2 uv(ur.min + f.x * (ur.max - ur.min), vr.min + f.y * (vr.max - vr.min));
            for (const std::uint8_t extend : {std::uint8_t{0}, std::uint8_t{1}}) {
                const double s = pu.MapParameter(Clamped(uv.x, ur, extend));
                const double r = pv.MapParameter(Clamped(uv.y, vr, extend));
                const Point3 point = Combined(s, frame.x, r, frame.y, frame.origin);
                const Point3 du = Scaled(frame.x, pu.GetCoefficient());
                const Point3 dv = Scaled(frame.y, pv.GetCoefficient());
                for (std::uint32_t order = 0; order <= 2; ++order) {
                    const std::uint32_t n = order + 1;
                    Point3 grid[9];
                    ASSERT_EQ(plane->Evaluate(uv, order, nullptr, extend, grid), RkgStatusSuccess) << row.name;
                    for (std::uint32_t i = 0; i < n; ++i) {
                        for (std::uint32_t j = 0; j < n; ++j) {
                            const Point3 expected = i + j == 0        ? point
                                                    : i == 1 && j == 0 ? du
                                                    : i == 0 && j == 1 ? dv
                                                                       : Point3();
                            EXPECT_TRUE(SameBits(grid[i * n + j], expected))
                                << row.name << " at (" << uv.x << ", " << uv.y << ") extend " << int(extend)
                                << " entry (" << i << ", " << j << ") of order " << order;
                        }
                    }
                }
            }
        }
        Point3 grid[9];
        EXPECT_EQ(plane->Evaluate(Point2(std::numeric_limits<double>::quiet_NaN(), 0.0), 1, nullptr, 1, grid),
                  RkgStatusBadArgument)
            << row.name;
        EXPECT_EQ(plane->Evaluate(Point2(0.0, 0.0), 1, nullptr, 1, nullptr), RkgStatusBadArgument) << row.name;
    }
}

}  // namespace
