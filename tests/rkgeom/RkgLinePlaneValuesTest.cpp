// The exact values of line and plane evaluation: every coordinate bit-equal
// to the closed form written out here (the frame the transformation holds,
// the caller's parameter clamped unless extended, then a t + b), in the same
// operations and order, so that no rework of the evaluators' fast paths
// moves a result by a rounding step or a zero's sign.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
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
    // Compares bit patterns because == would hide what these tests look for: 0.0 == -0.0 holds
    // although the sign bits differ. The first coordinate that differs ends the comparison,
    // printed in hexfloat so that a difference in the last bit stays visible.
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
    // The grouping is part of the expected value, since rounded addition is not associative: (0.1
    // + 0.2) + 0.3 and 0.1 + (0.2 + 0.3) differ in the last bit. Adding the origin anywhere but
    // last could fail a correct evaluator.
    return Point3((p * x.x + q * y.x) + o.x, (p * x.y + q * y.y) + o.y, (p * x.z + q * y.z) + o.z);
}

// A zero coordinate times a negative factor gives -0.0, so a reversed parameter can show in the
// sign of a zero as well.
Point3 Scaled(const Point3& v, double k) { return Point3(v.x * k, v.y * k, v.z * k); }

// Into the range unless extended (no NaN reaches it).
double Clamped(double t, const Interval& range, std::uint8_t extend) {
    // Any nonzero extend passes the parameter through untouched, however far outside the range it
    // lies.
    if (extend != 0) {
        return t;
    }
    // Strict comparisons make a tie return the bound itself, which matters for zeros: t = -0.0
    // against range.min = 0.0 gives 0.0. For the range [-0.3, 0.9], t = 1.5 passes the first line
    // as 1.5 and leaves the second as 0.9.
    const double low = t > range.min ? t : range.min;
    return low < range.max ? low : range.max;
}

// Reads the frame from the object at the moment of the call, so it has to be called again after a
// change to the curve. An object without transformation data passes false together with a default
// transformation that only fills the argument.
palvex::detail::PlacedFrame FrameOfCurve(const RkgCurve& curve) {
    const RkgTransformation* data = curve.GetTransformationData();
    return palvex::detail::FrameOf(data != nullptr, data != nullptr ? *data : RkgTransformation());
}

// Takes RkgParamSurface rather than RkgSurface, so a caller holding the base class has to cast
// first.
palvex::detail::PlacedFrame FrameOfSurface(const RkgParamSurface& surface) {
    const RkgTransformation* data = surface.GetTransformationData();
    return palvex::detail::FrameOf(data != nullptr, data != nullptr ? *data : RkgTransformation());
}

// The name goes into failure messages only; the counted pointer keeps the curve alive as long as
// its row.
struct LineRow {
    std::string name;
    RkgCountedPtr<RkgCurve> curve;
};

// Builds lines that differ in what the closed form depends on: range, parameter map and frame. A
// new row is picked up by the bit-for-bit test without further changes, provided its curve is an
// RkgTypeLine.
std::vector<LineRow> LineRows() {
    std::vector<LineRow> rows;
    auto add = [&](const std::string& name, RkgCountedPtr<RkgCurve> curve) {
        EXPECT_TRUE(curve) << name;
        rows.push_back(LineRow{name, curve});
    };
    RkgCountedPtr<RkgCurve> made;
    // The fatal ASSERT macros need a function returning void, and this one returns the rows, so
    // failures are recorded here and the test asserts each pointer before it uses it.
    EXPECT_EQ(MakeLine(Point3(1, -2, 3), Point3(2, -1, 0.5), made), RkgStatusSuccess);
    add("unbounded line", made);
    // The row has a counted reference of its own, so dropping this one leaves the first line alive
    // while the variable is reused.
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
    // Transform runs before the row is read, and FrameOfCurve fetches the frame later, so the
    // expected values already contain the tilt.
    EXPECT_EQ(moved->Transform(TiltedFrame(), nullptr), RkgStatusSuccess);
    add("line moved by a tilted frame", moved);
    return rows;
}

TEST(RkgLinePlaneValues, LinesAnswerTheClosedFormBitForBit) {
    for (const LineRow& row : LineRows()) {
        ASSERT_TRUE(row.curve) << row.name;
        const RkgCurve& line = *row.curve;
        // The expected values below hold for a straight line only, so a row of another type stops
        // the test here instead of failing at every coordinate.
        ASSERT_EQ(line.GetType(), RkgTypeLine) << row.name;
        const RkgParam1d& map = line.GetParametrization();
        const Interval range = map.GetInterval();
        const palvex::detail::PlacedFrame frame = FrameOfCurve(line);
        const double width = range.max - range.min;
        // Fractions of the range, two of them outside it. For [-0.3, 0.9] the width is 1.2, so
        // 0.37 gives 0.144, -0.25 gives -0.6 and 1.5 gives 1.5; without extension the last two are
        // clamped to -0.3 and 0.9.
        for (const double f : {0.0, 1.0, 0.37, -0.25, 1.5, 1e-3}) {
            const double t = range.min + f * width;
            for (const std::uint8_t extend : {std::uint8_t{0}, std::uint8_t{1}}) {
                // Clamping comes first because the range is stated in the caller's parameter t,
                // not in the mapped s.
                const double s = map.MapParameter(Clamped(t, range, extend));
                // Only the x axis of the frame enters. Adding a term 0 * y for the unused axis
                // would not be harmless, because -0.0 + 0.0 is 0.0 and the sign of a zero could
                // change.
                const Point3 point(s * frame.x.x + frame.origin.x, s * frame.x.y + frame.origin.y,
                               s * frame.x.z + frame.origin.z);
                // The derivative of (a t + b) x + o by t is a x. It is expected unchanged at
                // clamped parameters too, where the tangent does not drop to zero.
                const Point3 tangent = Scaled(frame.x, map.GetCoefficient());
                // Every order is asked for separately, since an evaluator may take a different
                // path for a point alone than for a point with derivatives. Order k fills out[0]
                // to out[k].
                for (std::uint32_t order = 0; order <= 2; ++order) {
                    Point3 out[3];
                    // Fatal, because the comparisons that follow would otherwise read entries the
                    // call had not filled.
                    ASSERT_EQ(line.Evaluate(t, order, nullptr, extend, out), RkgStatusSuccess) << row.name;
                    const std::string where =
                        row.name + " at " + std::to_string(t) + " extend " + std::to_string(extend) + " order " +
                        std::to_string(order);
                    EXPECT_TRUE(SameBits(out[0], point)) << where;
                    if (order >= 1) {
                        EXPECT_TRUE(SameBits(out[1], tangent)) << where;
                    }
                    if (order >= 2) {
                        // The second derivative of a linear form is zero, and compared by bits a
                        // -0.0 does not pass for it.
                        EXPECT_TRUE(SameBits(out[2], Point3())) << where;
                    }
                }
            }
        }
        // Nothing is written for parameters that are not numbers.
        for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            // The sevens are a marker to be found again after the refused call. With extend set to
            // 1, clamping cannot turn the infinity into a finite bound first.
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

// Builds planes through one helper whose null arguments skip a step. The steps run in a fixed
// order: domain, then parameter domain, then movement.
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
    // A map from [0, 1] x [0, 2] onto the domain above is s = 7 u - 3 and r = 3.5 v - 2. The two
    // factors differ, so exchanging the u and v coefficients would show.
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
        // The rows hold the base class, while the parametrizations and the transformation are read
        // through RkgParamSurface. The cast pointer owns nothing; the row keeps the surface alive.
        const auto* plane = dynamic_cast<const RkgParamSurface*>(row.surface.GetPointer());
        ASSERT_NE(plane, nullptr) << row.name;
        ASSERT_EQ(plane->GetType(), RkgTypePlane) << row.name;
        const RkgParam1d& pu = plane->GetUParametrization();
        const RkgParam1d& pv = plane->GetVParametrization();
        const palvex::detail::PlacedFrame frame = FrameOfSurface(*plane);
        const Interval ur = pu.GetInterval();
        const Interval vr = pv.GetInterval();
        // Fractions inside the domain, outside it in u only, in v only and in both, so that each
        // direction is clamped on its own. Over [-3, 4] a fraction of -0.2 gives u = -4.4, which
        // clamps to -3 while v stays inside.
        for (const Point2 f : {Point2(0, 0), Point2(1, 1), Point2(0.3, 0.7), Point2(-0.2, 0.5), Point2(1.25, 1.1),
                               Point2(0.5, -0.4), Point2(1e-3, 0.999)}) {
            const Point2 uv(ur.min + f.x * (ur.max - ur.min), vr.min + f.y * (vr.max - vr.min));
            for (const std::uint8_t extend : {std::uint8_t{0}, std::uint8_t{1}}) {
                const double s = pu.MapParameter(Clamped(uv.x, ur, extend));
                const double r = pv.MapParameter(Clamped(uv.y, vr, extend));
                const Point3 point = Combined(s, frame.x, r, frame.y, frame.origin);
                // As with the line, the derivatives are the frame axes times the map coefficients,
                // and clamping does not change them.
                const Point3 du = Scaled(frame.x, pu.GetCoefficient());
                const Point3 dv = Scaled(frame.y, pv.GetCoefficient());
                for (std::uint32_t order = 0; order <= 2; ++order) {
                    // The row length of the grid depends on the order, so the same derivative
                    // moves: du, entry (1, 0), is grid[2] at order 1 and grid[3] at order 2, while
                    // dv is grid[1] in both.
                    const std::uint32_t n = order + 1;
                    Point3 grid[9];
                    ASSERT_EQ(plane->Evaluate(uv, order, nullptr, extend, grid), RkgStatusSuccess) << row.name;
                    for (std::uint32_t i = 0; i < n; ++i) {
                        for (std::uint32_t j = 0; j < n; ++j) {
                            // i counts derivatives in u and j in v, each up to the order, so order
                            // 2 also holds mixed entries up to (2, 2). Beyond the point and the
                            // two first derivatives everything is zero, the mixed (1, 1) included.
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
        // A null result array is answered with an error code instead of being written through.
        EXPECT_EQ(plane->Evaluate(Point2(0.0, 0.0), 1, nullptr, 1, nullptr), RkgStatusBadArgument) << row.name;
    }
}

// A grid of order k holds (k + 1)^2 entries and the caller's array may end
// there: the grid writes, stored a pair of doubles at a time across entries,
// must leave every word after the last entry as it was, on the call that
// decides the closed form and on the decided calls after it, inside the
// domain, clamped and extended.
TEST(RkgLinePlaneValues, PlaneGridsEndAtTheirLastEntry) {
    constexpr std::uint64_t kUntouched = 0x7ff4deadbeef1234u;  // a signalling NaN no answer holds
    // The largest grid, of order 2, has 9 entries, so at least 3 entries or 9 words remain behind
    // it to catch a write past the end.
    constexpr int kSlots = 12;
    for (const PlaneRow& row : PlaneRows()) {
        ASSERT_TRUE(row.surface) << row.name;
        const Box2 d = row.surface->GetDomain();
        for (const std::uint32_t order : {0u, 1u, 2u}) {
            const std::uint32_t used = (order + 1) * (order + 1);
            // A fresh copy, so that its first call is the deciding one.
            RkgCountedPtr<RkgSurface> copy;
            ASSERT_EQ(row.surface->Clone(copy), RkgStatusSuccess) << row.name;
            // One pass makes six evaluations, three points with two extend values, so only the
            // first evaluation of pass 0 meets an undecided copy. The later passes repeat the same
            // points on the decided one.
            for (int call = 0; call < 3; ++call) {
                for (const Point2 f : {Point2(0.5, 0.5), Point2(0, 1), Point2(1.5, -0.5)}) {
                    const Point2 uv(d.min.x + f.x * (d.max.x - d.min.x), d.min.y + f.y * (d.max.y - d.min.y));
                    for (const std::uint8_t extend : {std::uint8_t{0}, std::uint8_t{1}}) {
                        double words[kSlots * 3];
                        // Refilled before each evaluation; otherwise words written by the previous
                        // one would count as written by this one.
                        for (double& w : words) {
                            w = std::bit_cast<double>(kUntouched);
                        }
                        Point3 grid[kSlots];
                        // The pattern travels as bytes, not through Point3 arithmetic, which could
                        // alter a signalling NaN. The copies both ways rely on Point3 being
                        // exactly three doubles: 12 entries are 36 words, the size of the array.
                        std::memcpy(grid, words, sizeof grid);
                        ASSERT_EQ(copy->Evaluate(uv, order, nullptr, extend, grid), RkgStatusSuccess) << row.name;
                        std::memcpy(words, grid, sizeof grid);
                        for (std::uint32_t k = 0; k < kSlots * 3; ++k) {
                            const bool kept = std::bit_cast<std::uint64_t>(words[k]) == kUntouched;
                            // Checks both directions: words of the grid must have been written,
                            // words behind it must not. At order 1 there are 4 entries, so words 0
                            // to 11 have to change and 12 to 35 have to stay.
                            EXPECT_EQ(kept, k >= used * 3)
                                << row.name << " order " << order << " call " << call << " at (" << uv.x << ", "
                                << uv.y << ") extend " << int(extend) << ": word " << k << " of entry " << k / 3;
                        }
                    }
                }
            }
        }
    }
}

// The closed form's readiness is kept per object between calls: every change
// of map, range, frame or class made after an evaluation must reach the next
// one, and a copy into another class must not inherit it.
class FailingLine : public RkgLine {
public:
    // Copies the whole state of an ordinary line, including whatever that line had decided about
    // its closed form.
    explicit FailingLine(const RkgLine& line) : RkgLine(line) {}

protected:
    // Evaluate is expected to return this code, so a 9004 shows that the override was reached; an
    // answer from the closed form would be a success instead.
    std::int32_t EvaluateImplicit(double, std::uint32_t, std::uint8_t, Point3*) const override { return 9004; }
};

class FailingPlane : public RkgPlane {
public:
    // The same arrangement for planes: the state of an RkgPlane under a class whose evaluation
    // differs.
    explicit FailingPlane(const RkgPlane& plane) : RkgPlane(plane) {}

protected:
    std::int32_t EvaluateImplicit(const Point2&, std::uint32_t, Point3*) const override { return 9004; }
};

// Evaluates twice at each of a few parameters, so that the object has
// decided its closed form before the change under test.
void Warm(const RkgCurve& curve) {
    // An ASSERT in this helper returns from the helper only; the calling test records the failure
    // and goes on.
    const Interval range = curve.GetInterval();
    Point3 out[3];
    for (int pass = 0; pass < 2; ++pass) {
        for (const double f : {0.0, 0.5, 1.0}) {
            ASSERT_EQ(curve.Evaluate(range.min + f * (range.max - range.min), 2, nullptr, 0, out), RkgStatusSuccess);
        }
    }
}

// One fraction serves both coordinates, so the points lie on the domain's diagonal: its two
// corners and its centre.
void Warm(const RkgSurface& surface) {
    const Box2 d = surface.GetDomain();
    Point3 grid[9];
    for (int pass = 0; pass < 2; ++pass) {
        for (const double f : {0.0, 0.5, 1.0}) {
            const Point2 uv(d.min.x + f * (d.max.x - d.min.x), d.min.y + f * (d.max.y - d.min.y));
            ASSERT_EQ(surface.Evaluate(uv, 2, nullptr, 0, grid), RkgStatusSuccess);
        }
    }
}

TEST(RkgLinePlaneValues, LineChangesAfterAnEvaluationReachTheNextOne) {
    // Lambdas without captures convert to plain function pointers, which lets one table hold all
    // changes. The 0 they compare with is the success code, and a failed ASSERT leaves only the
    // lambda.
    const struct {
        const char* name;
        void (*change)(RkgCurve&);
    } changes[] = {
        {"parameter interval", [](RkgCurve& c) { ASSERT_EQ(c.SetParameterInterval(Interval(-0.3, 0.9)), 0); }},
        {"narrower interval", [](RkgCurve& c) { ASSERT_EQ(c.SetInterval(Interval(1.0, 2.0)), 0); }},
        {"reversal", [](RkgCurve& c) { ASSERT_EQ(c.Reverse(), 0); }},
        {"map replaced", [](RkgCurve& c) { c.SetParametrization(RkgParam1d(Interval(0.0, 3.0), 2.0, -1.0)); }},
        {"moved", [](RkgCurve& c) { ASSERT_EQ(c.Transform(TiltedFrame(), nullptr), 0); }},
        {"scaled", [](RkgCurve& c) {
             // A scale is passed by pointer; the rows that only move the curve pass null.
             const Point3 twice(2, 2, 2);
             ASSERT_EQ(c.Transform(RkgAxis2Placement(), &twice), 0);
         }},
        {"placement removed", [](RkgCurve& c) { ASSERT_EQ(c.SetPlacement(nullptr), 0); }},
        {"placement set", [](RkgCurve& c) {
             const RkgAxis2Placement frame = TiltedFrame();
             ASSERT_EQ(c.SetPlacement(&frame), 0);
         }},
    };
    for (const auto& change : changes) {
        // A new line for each change keeps the changes from building on one another, and Warm has
        // to come before the change or there would be nothing decided to go stale.
        RkgCountedPtr<RkgCurve> line;
        ASSERT_EQ(MakeLineSegment(Point3(0.1, 0.2, -0.3), Point3(4.7, -1.9, 2.6), 3, line), RkgStatusSuccess);
        Warm(*line);
        change.change(*line);
        // Map, range and frame are read after the change. Read earlier, they would describe the
        // old line and accept exactly the stale answer this test looks for.
        const RkgParam1d& map = line->GetParametrization();
        const Interval range = map.GetInterval();
        const palvex::detail::PlacedFrame frame = FrameOfCurve(*line);
        // Both ends, the middle and a point beyond either end. For [-0.3, 0.9] the outer two are
        // -1.05 and 2.4, clamped to -0.3 and 0.9 unless extended.
        for (const double t : {range.min, range.max, 0.5 * (range.min + range.max), range.min - 0.75,
                               range.max + 1.5}) {
            for (const std::uint8_t extend : {std::uint8_t{0}, std::uint8_t{1}}) {
                const double s = map.MapParameter(Clamped(t, range, extend));
                const Point3 point(s * frame.x.x + frame.origin.x, s * frame.x.y + frame.origin.y,
                                   s * frame.x.z + frame.origin.z);
                Point3 out[3];
                ASSERT_EQ(line->Evaluate(t, 1, nullptr, extend, out), RkgStatusSuccess) << change.name;
                EXPECT_TRUE(SameBits(out[0], point)) << change.name << " at " << t << " extend " << int(extend);
                EXPECT_TRUE(SameBits(out[1], Scaled(frame.x, map.GetCoefficient())))
                    << change.name << " at " << t << " extend " << int(extend);
            }
        }
    }
    // A copy into a class of its own evaluates as that class, whatever the
    // line it was copied from had decided.
    RkgLine line(Point3(1, 2, 3), Point3(0, 1, 0), Interval(-1.0, 1.0));
    Warm(line);
    const FailingLine failing(line);
    Point3 out[3];
    // A point alone inside the range and an extended call with derivatives both have to arrive at
    // the override.
    EXPECT_EQ(failing.Evaluate(0.5, 0, nullptr, 0, out), 9004);
    EXPECT_EQ(failing.Evaluate(0.5, 2, nullptr, 1, out), 9004);
}

TEST(RkgLinePlaneValues, PlaneChangesAfterAnEvaluationReachTheNextOne) {
    const struct {
        const char* name;
        void (*change)(RkgSurface&);
    } changes[] = {
        {"parameter domain", [](RkgSurface& s) { ASSERT_EQ(s.SetParameterDomain(Box2(Point2(0, 0), Point2(1, 2))), 0); }},
        {"narrower domain", [](RkgSurface& s) { ASSERT_EQ(s.SetDomain(Box2(Point2(-1, 2), Point2(3, 4))), 0); }},
        {"u reversed", [](RkgSurface& s) { ASSERT_EQ(s.Reverse(1), 0); }},
        {"v reversed", [](RkgSurface& s) { ASSERT_EQ(s.Reverse(0), 0); }},
        {"swapped", [](RkgSurface& s) { ASSERT_EQ(s.SwapUV(), 0); }},
        {"moved", [](RkgSurface& s) { ASSERT_EQ(s.Transform(TiltedFrame(), nullptr), 0); }},
        {"stretched", [](RkgSurface& s) {
             // The factors differ from axis to axis, so applying one common scale to both
             // derivatives would not pass.
             const Point3 stretch(2, 3, 1);
             ASSERT_EQ(s.Transform(TiltedFrame(), &stretch), 0);
         }},
        {"placement removed", [](RkgSurface& s) { ASSERT_EQ(s.SetPlacement(nullptr), 0); }},
    };
    // As for lines, each change starts from a fresh plane that has been evaluated before it is
    // changed.
    for (const auto& change : changes) {
        RkgCountedPtr<RkgSurface> made;
        ASSERT_EQ(MakePlane(TiltedFrame(), made), RkgStatusSuccess);
        ASSERT_EQ(made->SetDomain(Box2(Point2(-3, -2), Point2(4, 5))), RkgStatusSuccess);
        Warm(*made);
        change.change(*made);
        // A cast to a reference throws on a wrong class, so no null check follows.
        const auto& plane = dynamic_cast<const RkgParamSurface&>(*made);
        const Box2 d = plane.GetDomain();
        for (const Point2 f : {Point2(0, 0), Point2(1, 1), Point2(0.3, 0.7), Point2(-0.2, 0.5), Point2(1.25, 1.1)}) {
            // The domain is the one after the change. For [-1, 3] x [2, 4] the fractions (1.25,
            // 1.1) give (4, 4.2), clamped to (3, 4) unless extended.
            const Point2 uv(d.min.x + f.x * (d.max.x - d.min.x), d.min.y + f.y * (d.max.y - d.min.y));
            for (const std::uint8_t extend : {std::uint8_t{0}, std::uint8_t{1}}) {
                // The general path (implicit form, map, transformation) is
                // the reference; it differs from the closed form at most in
                // the sign of a zero.
                Point3 expected[9];
                // The qualified name switches virtual dispatch off, so this call runs the base
                // class version even though the object is a plane.
                ASSERT_EQ(plane.RkgParamSurface::Evaluate(uv, 2, nullptr, extend, expected), RkgStatusSuccess);
                Point3 grid[9];
                ASSERT_EQ(plane.Evaluate(uv, 2, nullptr, extend, grid), RkgStatusSuccess) << change.name;
                for (int k = 0; k < 9; ++k) {
                    // Plain == on purpose, unlike SameBits: it takes 0.0 and -0.0 as equal, while
                    // a NaN on either side still fails.
                    EXPECT_TRUE(grid[k].x == expected[k].x && grid[k].y == expected[k].y &&
                                grid[k].z == expected[k].z)
                        << change.name << " at (" << uv.x << ", " << uv.y << ") extend " << int(extend) << " entry "
                        << k << ": (" << grid[k].x << ", " << grid[k].y << ", " << grid[k].z << ") instead of ("
                        << expected[k].x << ", " << expected[k].y << ", " << expected[k].z << ")";
                }
            }
        }
    }
    // Built directly instead of through MakePlane, because FailingPlane copies an RkgPlane and not
    // a counted RkgSurface.
    RkgPlane plane(TiltedFrame());
    Warm(plane);
    const FailingPlane failing(plane);
    Point3 grid[9];
    EXPECT_EQ(failing.Evaluate(Point2(0.5, 0.5), 0, nullptr, 0, grid), 9004);
    EXPECT_EQ(failing.Evaluate(Point2(0.5, 0.5), 2, nullptr, 1, grid), 9004);
}

}  // namespace
