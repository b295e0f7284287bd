#pragma once
// Curves for the shape tests and the curve coding, the distance between two
// curves at samples, and the stand-alone round trip of a coded curve
// through the bit stream and the curve record reader.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/curves/RkXKCurves.h"

namespace xktest {

using CurvePtr = RkgCountedPtr<RkgCurve>;

inline RkgAxis2Placement Frame(const Point3& origin = Point3(0, 0, 0), const Point3& x = Point3(1, 0, 0),
                               const Point3& z = Point3(0, 0, 1)) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, x, z, 1), 0);
    return placement;
}

// An arc of degrees [from, to] of the circle.
inline CurvePtr Arc(double radius, double from, double to, const RkgAxis2Placement& placement = Frame()) {
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(placement, radius, circle), 0);
    EXPECT_EQ(circle->SetInterval(Interval(from, to)), 0);
    return circle;
}

inline CurvePtr EllipseArc(double rx, double ry, double from, double to) {
    CurvePtr ellipse;
    EXPECT_EQ(MakeEllipse(Frame(), rx, ry, ellipse), 0);
    EXPECT_EQ(ellipse->SetInterval(Interval(from, to)), 0);
    return ellipse;
}

inline CurvePtr Segment3d(const Point3& from, const Point3& to) {
    CurvePtr line;
    EXPECT_EQ(MakeLineSegment(from, to, 3, line), 0);
    return line;
}

// A clamped uniform B-spline of the degree on the poles (2: a UV curve).
inline CurvePtr Spline(const std::vector<Point3>& poles, std::uint32_t degree, std::uint32_t dimension = 3) {
    RkgArray<Point3> points;
    for (const Point3& p : poles) {
        points.Append(p);
    }
    const std::uint32_t spans = static_cast<std::uint32_t>(poles.size()) - degree;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    for (std::uint32_t i = 0; i <= spans; ++i) {
        knots.Append(static_cast<double>(i));
        multiplicities.Append(i == 0 || i == spans ? degree + 1 : 1);
    }
    CurvePtr spline;
    EXPECT_EQ(MakeBSplineCurve(points, nullptr, knots, multiplicities, degree, dimension, 0, spline), 0);
    return spline;
}

inline double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

inline void ExpectNear(const Point3& got, const Point3& want, double tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

inline Point3 At(const RkgCurve& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve.EvaluatePoint(t, nullptr, 0, p), 0);
    return p;
}

inline Point3 StartOf(const RkgCurve& curve) { return At(curve, curve.GetInterval().min); }
inline Point3 EndOf(const RkgCurve& curve) { return At(curve, curve.GetInterval().max); }

// The largest distance of `samples` + 1 evenly spread points of `a` from
// `b`, and of `b`'s from `a`. Each distance comes from the nearest of 4000
// points of the other curve, refined between its neighbours: a global foot
// search can settle on a far foot of a curve of many spans.
inline double Deviation(const RkgCurve& a, const RkgCurve& b, std::uint32_t samples = 100) {
    constexpr std::uint32_t kDense = 4000;
    double worst = 0.0;
    const RkgCurve* curves[2] = {&a, &b};
    for (int k = 0; k < 2; ++k) {
        const RkgCurve& from = *curves[k];
        const RkgCurve& onto = *curves[1 - k];
        const Interval range = from.GetInterval();
        const Interval ontoRange = onto.GetInterval();
        std::vector<Point3> dense(kDense + 1);
        for (std::uint32_t j = 0; j <= kDense; ++j) {
            dense[j] = At(onto, ontoRange.min + (ontoRange.max - ontoRange.min) * j / kDense);
        }
        for (std::uint32_t i = 0; i <= samples; ++i) {
            const Point3 p = At(from, range.min + (range.max - range.min) * i / samples);
            std::uint32_t nearest = 0;
            double best = 1e300;
            for (std::uint32_t j = 0; j <= kDense; ++j) {
                const double d = Point3Distance(p, dense[j]);
                if (d < best) {
                    best = d;
                    nearest = j;
                }
            }
            // The distance is unimodal between the dense neighbours of the
            // nearest point: a ternary search finds its minimum.
            const double step = (ontoRange.max - ontoRange.min) / kDense;
            double lo = std::max(ontoRange.min, ontoRange.min + step * (static_cast<double>(nearest) - 1.0));
            double hi = std::min(ontoRange.max, ontoRange.min + step * (static_cast<double>(nearest) + 1.0));
            for (int iteration = 0; iteration < 100; ++iteration) {
                const double m1 = lo + (hi - lo) / 3.0;
                const double m2 = hi - (hi - lo) / 3.0;
                if (Point3Distance(p, At(onto, m1)) < Point3Distance(p, At(onto, m2))) {
                    hi = m2;
                } else {
                    lo = m1;
                }
            }
            best = std::min(best, Point3Distance(p, At(onto, (lo + hi) / 2.0)));
            worst = std::max(worst, best);
        }
    }
    return worst;
}

// The coded curve written as a stand-alone record from `start` to `end`
// (the ends as the reader will see them) and read back into its exact
// curve; null when the write or the read fails.
inline CurvePtr ReadBack(RkXKCurve& coded, const Point3& start, const Point3& end) {
    bool written = false;
    const std::vector<std::uint8_t> bytes =
        Written([&](RkXKSerialization& xk) { written = coded.Write(xk, nullptr, start, end) == 1; });
    if (!written) {
        return CurvePtr();
    }
    XKRead reader(bytes);
    RkgCurve* raw = nullptr;
    const std::uint32_t read = ReadXKCurveRecord(reader.xk(), raw);
    CurvePtr curve(raw);
    DeleteRegisteredXKObjects();
    return read == 1 ? curve : CurvePtr();
}

}  // namespace xktest
