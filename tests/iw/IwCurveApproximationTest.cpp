// Approximation of toolkit curves by B-splines between breaks, the
// alternative entry, joins of B-splines at given ends and composite curves
// made into one B-spline.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "IwProjectionFixtures.h"
#include "iw/geometry/IwApproximationSettings.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCompositeCurve.h"
#include "iw/geometry/IwCurve.h"

namespace {

using iwfix::BSpline;
using iwfix::Circle;

// Fits B-splines to circles and polylines, joins B-spline arcs at chosen ends and turns composites
// into a single B-spline, then compares each successful result with its source at equal
// parameters. A raw curve pointer from a successful call goes into an Owned, whose destructor
// calls Destroy, so a failing ASSERT that leaves the test early still releases it. Owned cannot be
// copied, since two holders of one curve would destroy it twice. Joins change their first curve in
// place, so the join tests keep a copy or a definition of it from before the call.
struct Owned {
    IwCurve* curve = nullptr;
    Owned() = default;
    explicit Owned(IwCurve* c) : curve(c) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (curve != nullptr) curve->Destroy(1);
    }
};

// A failed query also gives false, so an error shows up in the tests as a missing break. The match
// is absolute, within 1e-9 of the parameter.
bool HasBreakAt(const IwCurve& curve, double t) {
    IwTA<double> breaks;
    if (curve.GetBreakParameters(breaks) != 1000) return false;
    for (std::uint32_t i = 0; i < breaks.GetSize(); ++i)
        if (std::fabs(breaks[i] - t) < 1e-9) return true;
    return false;
}

// A quarter of the unit-radius circle as an exact rational quadratic,
// turned by the angle and over the given parameter range.
IwBSplineCurve* QuarterArc(double radius, double startDegrees, IwExtent1d range) {
    const double a = startDegrees * iwfix::kDegree, b = a + iwfix::kPi / 2;
    const IwVector3d p0{radius * std::cos(a), radius * std::sin(a), 0};
    const IwVector3d p2{radius * std::cos(b), radius * std::sin(b), 0};
    // The end tangents of a quarter arc meet at p0 + p2. For radius 2 and start 0° the poles are
    // (2, 0), (2, 2) and (0, 2).
    const IwVector3d corner{radius * (std::cos(a) - std::sin(a)), radius * (std::sin(a) + std::cos(a)), 0};
    // The middle weight √0.5 is the cosine of half the 90° arc and makes the curve an exact
    // circle. Halfway, x = (0.25 * 2 + 0.5 * 0.7071 * 2) / (0.5 + 0.5 * 0.7071) = 1.4142, which is
    // 2 cos 45°. The range changes the parameters and not the shape.
    return BSpline(nullptr, 3, 2, {range.min, range.max}, {3, 3}, {p0, corner, p2}, {1, std::sqrt(0.5), 1});
}

TEST(IwCurveApproximation, ArcOverBreaksWithinTheToleranceWithAKnotAtEachBreak) {
    struct Row {
        std::uint32_t dimension;
        IwTA<double> breaks;
        double tolerance;
    };
    const Row rows[] = {
        {3, {0, 90, 180}, 1e-6},
        {2, {0, 90, 180}, 1e-6},
        {3, {10, 200, 300, 350}, 1e-8},
        {3, {0, 360}, 1e-5},
    };
    for (const Row& row : rows) {
        const std::string label = std::to_string(row.dimension) + "D, " + std::to_string(row.breaks.GetSize());
        // The circle's parameter runs from 0 to 360, and the breaks are given in that same
        // parameter. A row may cover part of it: {10, 200, 300, 350} has to give a fit over [10,
        // 350].
        Owned circle(Circle::Make(nullptr, row.dimension, {1, -2, 3}, 2.0, 0, 360));
        IwCurve* fit = nullptr;
        // Starts at a value no error can have, so the check for at least 0 below fails if the call
        // leaves it unwritten.
        double achieved = -1;
        ASSERT_EQ(circle.curve->ApproximateCurve(nullptr, 0, row.breaks, row.tolerance, &achieved, fit), 1000u)
            << label;
        Owned owner(fit);
        ASSERT_NE(fit, nullptr);
        EXPECT_TRUE(fit->IsKindOf(14033)) << label;
        EXPECT_EQ(fit->GetDimension(), row.dimension) << label;
        const IwExtent1d expected{row.breaks[0], row.breaks[row.breaks.GetSize() - 1]};
        EXPECT_NEAR(fit->GetInterval().min, expected.min, 1e-12) << label;
        EXPECT_NEAR(fit->GetInterval().max, expected.max, 1e-12) << label;
        EXPECT_LE(achieved, row.tolerance) << label;
        EXPECT_GE(achieved, 0.0) << label;
        // Measured separately from the reported error, so a fit that understates its own error is
        // still caught.
        EXPECT_LE(iwfix::SameParameterGap(*fit, *circle.curve, 1000), row.tolerance) << label;
        // The first and last break are the ends of the fit and are left out. With two breaks the
        // loop does not run.
        for (std::uint32_t i = 1; i + 1 < row.breaks.GetSize(); ++i)
            EXPECT_TRUE(HasBreakAt(*fit, row.breaks[i])) << label << " at " << row.breaks[i];
        EXPECT_LE(fit->GetDegree(), IwApproximationSettings::kMaxDegree);
    }
}

TEST(IwCurveApproximation, OwnCornersBecomeKnotsAndTheFitStaysOnTheCorner) {
    // A polyline with corners at 1 and 2: a smooth fit over them could not
    // stay within the tolerance.
    Owned polyline(BSpline(nullptr, 3, 1, {0, 1, 2, 3}, {2, 1, 1, 2}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 1}}));
    ASSERT_NE(polyline.curve, nullptr);
    IwCurve* fit = nullptr;
    double achieved = -1;
    // The call passes just the ends 0 and 3, so breaks at 1 and 2 in the fit have to come from the
    // polyline itself.
    ASSERT_EQ(polyline.curve->ApproximateCurve(nullptr, 0, {0, 3}, 1e-7, &achieved, fit), 1000u);
    Owned owner(fit);
    EXPECT_TRUE(HasBreakAt(*fit, 1.0));
    EXPECT_TRUE(HasBreakAt(*fit, 2.0));
    EXPECT_LE(achieved, 1e-7);
    EXPECT_LE(iwfix::SameParameterGap(*fit, *polyline.curve, 999), 1e-7);
}

TEST(IwCurveApproximation, UnusableBreaksOrToleranceGiveNoCurve) {
    Owned circle(Circle::Make(nullptr, 3, {0, 0, 0}, 1.0, 0, 180));
    struct Row {
        const char* what;
        IwTA<double> breaks;
        double tolerance;
    };
    // Usable breaks are at least two finite, strictly increasing parameters within the curve, and
    // a usable tolerance is finite and above zero. Each row breaks one of these rules; for
    // example, 200 lies past the circle's end at 180.
    const Row rows[] = {
        {"one break", {0}, 1e-6},
        {"no break", {}, 1e-6},
        {"decreasing", {90, 0}, 1e-6},
        {"repeated", {0, 90, 90, 180}, 1e-6},
        {"not finite", {0, NAN}, 1e-6},
        {"beyond the curve", {0, 200}, 1e-6},
        {"zero tolerance", {0, 90}, 0.0},
        {"negative tolerance", {0, 90}, -1e-3},
        {"tolerance not finite", {0, 90}, INFINITY},
    };
    for (const Row& row : rows) {
        // Borrows the circle's address just to be non-null. It must not go into an Owned, which
        // would destroy the circle a second time.
        IwCurve* fit = circle.curve;  // must be cleared
        double achieved = -1;
        EXPECT_EQ(circle.curve->ApproximateCurve(nullptr, 0, row.breaks, row.tolerance, &achieved, fit), 1007u)
            << row.what;
        EXPECT_EQ(fit, nullptr) << row.what;
    }
}

TEST(IwCurveApproximation, SettingsSelectTheEntryAndTheAlternativeIsRefused) {
    Owned circle(Circle::Make(nullptr, 3, {0, 0, 0}, 1.0, 0, 180));
    IwCurve* fit = circle.curve;  // must be cleared
    double achieved = -1;
    EXPECT_EQ(IwCurve::ApproximateCurveAlternative(*circle.curve, nullptr, 0, {0, 180}, 1e-6, &achieved, fit),
              1001u);
    EXPECT_EQ(fit, nullptr);

    IwApproximationSettings settings;
    // With the flag at 0 the settings lead to the alternative entry, so the same 1001 is expected
    // as from the direct call above. With 1 they lead to the fit.
    settings.useApproximateCurve = 0;
    settings.tolerance = 1e-6;
    fit = circle.curve;
    EXPECT_EQ(circle.curve->ApproximateWithSettings(nullptr, nullptr, settings, &achieved, fit), 1001u);
    EXPECT_EQ(fit, nullptr);

    // With the flag, over a given interval, and with a lower degree limit.
    settings.useApproximateCurve = 1;
    settings.maxDegree = 5;
    // Lies strictly inside the circle's [0, 180], so the fit has to follow the interval passed in
    // and not the curve's own.
    const IwExtent1d over{30, 120};
    ASSERT_EQ(circle.curve->ApproximateWithSettings(nullptr, &over, settings, &achieved, fit), 1000u);
    // From here on fit is a new curve and needs an owner; after the refusals above it was null.
    Owned owner(fit);
    EXPECT_EQ(fit->GetInterval(), over);
    EXPECT_LE(fit->GetDegree(), 5u);
    EXPECT_LE(achieved, 1e-6);
    EXPECT_LE(iwfix::SameParameterGap(*fit, *circle.curve, 500), 1e-6);
}

TEST(IwCurveJoin, ArcsJoinAtAnyPairOfMatchingEnds) {
    // The first arc runs from 0° to 90° over [0, 1]; the second covers 90°
    // to 180° in the direction and over the range of the row.
    struct Row {
        std::uint32_t end, otherEnd;
        bool secondReversed;
    };
    const Row rows[] = {{1, 0, false}, {1, 1, true}, {0, 1, true}, {0, 0, false}};
    for (const Row& row : rows) {
        const std::string label = std::to_string(row.end) + "/" + std::to_string(row.otherEnd);
        // For a join at the start the first arc is the 90°..180° one and
        // the other the 0°..90° one.
        const bool atStart = row.end == 0;
        Owned first(QuarterArc(2.0, atStart ? 90 : 0, {0, 1}));
        // The range [5, 7] differs from the first arc's [0, 1] in both start and length, so the
        // checks can tell whether the other curve's parameters were shifted to fit on.
        Owned second(QuarterArc(2.0, atStart ? 0 : 90, {5, 7}));
        ASSERT_NE(first.curve, nullptr);
        ASSERT_NE(second.curve, nullptr);
        // The ends joined must both lie at 90°. A second arc from 90° to 180° has that point at
        // its end 0 and needs reversing for end 1. One from 0° to 90° has it at its end 1 and
        // needs reversing for end 0.
        const bool reverse = atStart ? row.otherEnd == 0 : row.otherEnd == 1;
        if (reverse) {
            ASSERT_EQ(second.curve->ReverseParameter(), 1000u);
        }
        // The join rewrites the first curve in place, so its earlier state is copied beforehand
        // for the comparison below.
        Owned before;
        IwCurve* copy = nullptr;
        ASSERT_EQ(first.curve->Copy(nullptr, copy), 1000u);
        before.curve = copy;

        auto& joined = static_cast<IwBSplineCurve&>(*first.curve);
        ASSERT_EQ(IwCurve::JoinBSplineCurves(joined, row.end, static_cast<IwBSplineCurve&>(*second.curve),
                                             row.otherEnd, 1e-9),
                  1000u)
            << label;
        // The joined curve keeps the first one's parameters over its part
        // and adds the other's length.
        const IwExtent1d over = joined.GetInterval();
        // The lengths 1 and 2 add up to 3. A join at the end gives [0, 3] and one at the start
        // [-2, 1], so the side away from the join keeps its parameter.
        EXPECT_NEAR(over.GetLength(), 3.0, 1e-12) << label;
        EXPECT_NEAR(atStart ? over.max : over.min, atStart ? 1.0 : 0.0, 1e-12) << label;
        EXPECT_LE(iwfix::SameParameterGap(*before.curve, joined, 50), 1e-12) << label;
        // Every point lies on the circle, and the ends are 0° and 180°.
        for (int i = 0; i <= 100; ++i) {
            IwVector3d p{};
            ASSERT_EQ(joined.EvaluatePoint(over.min + over.GetLength() * i / 100, p), 1000u);
            // The arcs are centred on the origin, so the distance from it is the radius. The tight
            // limit demands that the join keep the rational arcs exact and not fit them anew.
            EXPECT_NEAR(p.Length(), 2.0, 1e-12) << label;
        }
        IwVector3d s{}, e{};
        ASSERT_EQ(joined.GetEndPoints(s, e), 1000u);
        const IwVector3d zero{2, 0, 0}, half{-2, 0, 0};
        // Both cases come down to the same demand: the joined curve starts at (2, 0, 0) and ends
        // at (-2, 0, 0).
        EXPECT_LT(((atStart ? e : s) - (atStart ? half : zero)).Length(), 1e-12) << label;
        EXPECT_LT(((atStart ? s : e) - (atStart ? zero : half)).Length(), 1e-12) << label;
        // The joint sits at the first curve's own end parameter, 0 or 1, and stays a break.
        EXPECT_TRUE(HasBreakAt(joined, atStart ? 0.0 : 1.0)) << label;
    }
}

TEST(IwCurveJoin, AGapOrBadArgumentsLeaveBothCurvesAsTheyWere) {
    const double tolerance = 1e-6;
    Owned first(QuarterArc(2.0, 0, {0, 1}));
    // The second arc starts 10 × the tolerance away from the first's end.
    Owned second(BSpline(nullptr, 3, 1, {0, 1}, {2, 2}, {{0, 2 + 10 * tolerance, 0}, {-2, 2, 0}}));
    // Starts exactly where the first arc ends, at (0, 2), so its dimension is the one reason to
    // refuse it.
    Owned flat(BSpline(nullptr, 2, 1, {0, 1}, {2, 2}, {{0, 2, 0}, {-2, 2, 0}}));
    ASSERT_NE(second.curve, nullptr);
    IwBSplineCurveDefinition before, after;
    auto& a = static_cast<IwBSplineCurve&>(*first.curve);
    ASSERT_EQ(a.GetDefinition(before), 1000u);
    struct Row {
        const char* what;
        std::uint32_t end, otherEnd;
        const IwCurve* other;
        std::uint32_t status;
    };
    // Two kinds of refusal are told apart: 1001 for valid arguments whose ends do not meet, and
    // 1007 for arguments that cannot be used, such as an end other than 0 or 1 or the curve itself
    // as its partner.
    const Row rows[] = {
        {"gap", 1, 0, second.curve, 1001},
        {"end 2", 2, 0, second.curve, 1007},
        {"other end 5", 1, 5, second.curve, 1007},
        {"2D onto 3D", 1, 0, flat.curve, 1007},
        {"itself", 1, 0, first.curve, 1007},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IwCurve::JoinBSplineCurves(a, row.end, static_cast<const IwBSplineCurve&>(*row.other),
                                             row.otherEnd, tolerance),
                  row.status)
            << row.what;
        // Read again after each refusal, because a join that fails halfway could already have
        // changed poles or knots.
        ASSERT_EQ(a.GetDefinition(after), 1000u);
        EXPECT_TRUE(after.poles == before.poles && after.knots == before.knots) << row.what;
        EXPECT_EQ(a.GetInterval(), (IwExtent1d{0, 1})) << row.what;
    }
    // Within a larger tolerance the same pair joins.
    EXPECT_EQ(IwCurve::JoinBSplineCurves(a, 1, static_cast<const IwBSplineCurve&>(*second.curve), 0, 20 * tolerance),
              1000u);
}

TEST(IwCompositeToBSpline, SegmentsBecomeOneLinearBSplineThroughTheirPoints) {
    const IwVector3d points[] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}};
    struct Row {
        const char* what;
        bool lines;
        bool reverse;
        bool trim;
    };
    for (const Row& row : {Row{"lines", true, false, false}, Row{"B-spline segments", false, false, false},
                           Row{"reversed", true, true, false}, Row{"trimmed", false, false, true}}) {
        IwTA<IwCurve*> pieces;
        for (int i = 0; i < 3; ++i) {
            const IwVector3d d = points[i + 1] - points[i];
            if (row.lines) {
                IwLine* line = nullptr;
                ASSERT_EQ(IwLine::CreateLine(nullptr, 3, points[i], d, {0, 1}, line), 1000u);
                // Each piece at its own speed: the composite runs 1, 2, 3
                // parameter units over them.
                ASSERT_EQ(line->ReparametrizeWithInterval({0, i + 1.0}), 1000u);
                pieces.Add(line);
            } else {
                // The pieces start at parameter 10 but have the lengths 1, 2 and 3, as the lines
                // do, so their own starting values must not show in the composite.
                pieces.Add(BSpline(nullptr, 3, 1, {10, 10 + i + 1.0}, {2, 2}, {points[i], points[i + 1]}));
            }
        }
        IwCompositeCurve* composite = nullptr;
        ASSERT_EQ(IwCompositeCurve::CreateComposite(nullptr, 3, pieces, composite), 1000u);
        Owned compositeOwner(composite);
        // Stretches the total length 1 + 2 + 3 = 6 to 12, a factor of 2, which puts the corners at
        // -1 and 3.
        ASSERT_EQ(composite->ReparametrizeWithInterval({-3, 9}), 1000u);
        if (row.reverse) {
            ASSERT_EQ(composite->ReverseParameter(), 1000u);
        }
        if (row.trim) {
            // Cuts one unit off each end and leaves both corners inside. The curve now starts
            // halfway along the first piece, at (0.5, 0, 0).
            ASSERT_EQ(composite->TrimWithInterval({-2, 8}), 1000u);
        }

        IwCurve* single = nullptr;
        ASSERT_EQ(IwCurve::ConvertCompositeToBSpline(nullptr, *composite, 1e-9, single), 1000u) << row.what;
        Owned owner(single);
        EXPECT_TRUE(single->IsKindOf(14033)) << row.what;
        EXPECT_EQ(single->GetDegree(), 1u) << row.what;
        EXPECT_EQ(single->GetInterval(), composite->GetInterval()) << row.what;
        EXPECT_LE(iwfix::SameParameterGap(*composite, *single, 240), 1e-12) << row.what;
        // After trimming, the end poles are no longer the given points. The reversed row is
        // checked here as well and expects the poles in the original order, so its reversal has to
        // lie in the parameter direction and not in the poles.
        if (!row.trim) {
            IwTA<IwVector3d> poles;
            ASSERT_EQ(static_cast<IwBSplineCurve*>(single)->GetControlPoints(poles), 1000u);
            // Three pieces share their corners, so 3 + 1 poles are enough; doubled poles at the
            // joints would show here.
            ASSERT_EQ(poles.GetSize(), 4u) << row.what;
            for (std::uint32_t i = 0; i < 4; ++i)
                EXPECT_LT((poles[i] - points[i]).Length(), 1e-12) << row.what;
        }
    }
}

TEST(IwCompositeToBSpline, PiecesThatAreNoBSplinesAreApproximated) {
    IwTA<IwCurve*> pieces;
    pieces.Add(Circle::Make(nullptr, 3, {0, 0, 0}, 1.0, 0, 90));
    // Begins at (0, 1, 0), where the arc ends, and goes on in the same direction. The speed jumps,
    // though, from (π/2) / 90 = 0.0175 to 1 per parameter unit, so the joint at 90 remains a
    // break.
    pieces.Add(BSpline(nullptr, 3, 1, {0, 1}, {2, 2}, {{0, 1, 0}, {-1, 1, 0}}));
    IwCompositeCurve* composite = nullptr;
    ASSERT_EQ(IwCompositeCurve::CreateComposite(nullptr, 3, pieces, composite), 1000u);
    Owned compositeOwner(composite);
    IwCurve* single = nullptr;
    ASSERT_EQ(IwCurve::ConvertCompositeToBSpline(nullptr, *composite, 1e-7, single), 1000u);
    Owned owner(single);
    // The bound is the conversion tolerance and not the 1e-12 of the linear pieces, because the
    // arc is fitted and not carried over exactly.
    EXPECT_LE(iwfix::SameParameterGap(*composite, *single, 910), 1e-7);
    EXPECT_TRUE(HasBreakAt(*single, 90.0));
}

}  // namespace
