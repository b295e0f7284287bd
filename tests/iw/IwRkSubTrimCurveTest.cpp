// The sub-trimmed curve: a part of another curve answered by the source at
// the same parameters; the hyperbola's rebuild and the offset curve's
// approximation that go through one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwHyperbola.h"
#include "iw/geometry/IwOffsetCurve.h"
#include "iw/rk/IwRkSubTrimCurve.h"

namespace {

// Checks that a curve made from a source curve and an interval answers evaluations and point
// solves just as its source does, while its natural interval is its own. The parts point at the
// fixture's line without taking it over, so they must be out of use before TearDown destroys it.
// Two further tests need little more than the fixture's context: one trims a hyperbola to an
// interval whose spline build fails, the other asks an offset curve for an approximation over all
// or part of its interval. Kit calls answer 1000 on success, and the refusals tested here mostly
// answer 1001.
struct IwRkSubTrimCurveTest : ::testing::Test {
    IwContext context{0, 0, 0, 0};
    IwLine* line = nullptr;  // (1, 2, 3) + t (1, -1, 0.5) over [0, 10]
    void SetUp() override {
        ASSERT_EQ(IwLine::CreateLine(&context, 3, {1, 2, 3}, {1, -1, 0.5}, {0, 10}, line), 1000u);
    }
    void TearDown() override { line->Destroy(1); }
};

TEST_F(IwRkSubTrimCurveTest, KindDimensionAndForwarding) {
    const IwRkSubTrimCurve part(line, {2, 8});
    EXPECT_EQ(part.GetTypeId(), 14301u);
    for (std::uint32_t id : {14301u, 14001u, 12061u, 12060u, 11001u}) EXPECT_TRUE(part.IsKindOf(id)) << id;
    // 14033 is the kind the offset approximation test expects of its result, so a part must not
    // pass for one of those.
    for (std::uint32_t id : {14300u, 14033u, 14010u}) EXPECT_FALSE(part.IsKindOf(id)) << id;
    EXPECT_EQ(part.GetNaturalInterval(), (IwExtent1d{2, 8}));
    EXPECT_EQ(part.GetSourceCurve(), line);
    EXPECT_EQ(part.GetDimension(), 3u);
    // Inside and outside the part: the source's value at the same parameter.
    for (double t : {2.0, 5.5, 8.0, 0.5, 9.75}) {
        // The results are compared with exact equality, not a tolerance. That holds only while the
        // part hands t to the source unchanged. 0.5 and 9.75 lie outside {2, 8} but within the
        // line's {0, 10}, so a part that clamped to its own interval would fail here.
        IwVector3d a{}, b{};
        ASSERT_EQ(part.EvaluatePoint(t, a), 1000u);
        ASSERT_EQ(line->EvaluatePoint(t, b), 1000u);
        EXPECT_EQ(a, b) << t;
        IwTA<IwVector3d> da, db;
        ASSERT_EQ(part.Evaluate(t, 2, false, da), 1000u);
        ASSERT_EQ(line->Evaluate(t, 2, false, db), 1000u);
        EXPECT_EQ(da, db);
    }
    IwVector3d start{}, end{};
    double t0 = 0, t1 = 0;
    ASSERT_EQ(part.GetEndPoints(start, end, &t0, &t1), 1000u);
    EXPECT_EQ(t0, 2.0);
    EXPECT_EQ(t1, 8.0);
    IwVector3d expected{};
    ASSERT_EQ(line->EvaluatePoint(8.0, expected), 1000u);
    EXPECT_EQ(end, expected);
    // A solve on the part is the source's solve.
    IwSolutionArray a, b;
    ASSERT_EQ(part.GlobalPointSolve({2, 8}, 3, {4, 0, 0}, 1e-9, nullptr, 0, a), 1000u);
    ASSERT_EQ(line->GlobalPointSolve({2, 8}, 3, {4, 0, 0}, 1e-9, nullptr, 0, b), 1000u);
    // Both sizes are asserted before index 0 is read, so a solve without an answer ends the test
    // instead of reading an absent element.
    ASSERT_EQ(a.GetSize(), 1u);
    ASSERT_EQ(b.GetSize(), 1u);
    EXPECT_EQ(a[0].parameters[0], b[0].parameters[0]);

    IwLine* flat = nullptr;
    ASSERT_EQ(IwLine::CreateLine(&context, 2, {0, 0, 0}, {1, 0, 0}, {0, 1}, flat), 1000u);
    // The dimension follows the source: a line made with 2 gives 2, where the fixture's line gave
    // 3. The temporary part is gone at the end of this statement, before its source is destroyed.
    EXPECT_EQ(IwRkSubTrimCurve(flat, {0, 1}).GetDimension(), 2u);
    flat->Destroy(1);

    const IwRkSubTrimCurve empty;
    // The default interval is inverted, with min above max, so no parameter lies in it.
    EXPECT_EQ(empty.GetNaturalInterval().min, 1e20);
    EXPECT_EQ(empty.GetNaturalInterval().max, -1e20);
}

TEST_F(IwRkSubTrimCurveTest, SplitTable) {
    const IwRkSubTrimCurve part(line, {2, 8});
    // Both ends of the part are valid cuts and leave one half of zero length, such as {2, 2}. The
    // nearest double outside either end is refused, so the bounds carry no tolerance. NaN needs
    // care: a test written as t < min or t > max is false for it and would let it through.
    struct Row {
        double t;
        std::uint32_t status;
        IwExtent1d first, second;
    } rows[] = {
        {2.0, 1000, {2, 2}, {2, 8}},
        {8.0, 1000, {2, 8}, {8, 8}},
        {5.0, 1000, {2, 5}, {5, 8}},
        {std::nextafter(2.0, 0.0), 1001, {}, {}},
        {std::nextafter(8.0, 9.0), 1001, {}, {}},
        {std::nan(""), 1001, {}, {}},
    };
    for (const Row& row : rows) {
        IwRkSubTrimCurve* first = nullptr;
        IwRkSubTrimCurve* second = nullptr;
        EXPECT_EQ(part.Split(row.t, first, second), row.status) << row.t;
        if (row.status != 1000) {
            // Both pointers start as null, so a refused split must not leave a half behind in
            // either of them.
            EXPECT_EQ(first, nullptr);
            EXPECT_EQ(second, nullptr);
            continue;
        }
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(first->GetNaturalInterval(), row.first);
        EXPECT_EQ(second->GetNaturalInterval(), row.second);
        EXPECT_EQ(first->GetContext(), &context);
        // A half split again re-uses the first source.
        IwRkSubTrimCurve* a = nullptr;
        IwRkSubTrimCurve* b = nullptr;
        // The cut is at the second half's own upper end. For the row with t = 5 that half is {5,
        // 8} and is cut at 8; for t = 8 it is {8, 8}, so a part of zero length must be divisible
        // too.
        ASSERT_EQ(second->Split(row.second.max, a, b), 1000u);
        EXPECT_EQ(a->GetSourceCurve(), line);
        EXPECT_EQ(b->GetSourceCurve(), line);
        EXPECT_EQ(first->GetSourceCurve(), line);
        // The four parts are separate objects with one source. Destroying them must leave the line
        // alone, because TearDown destroys it afterwards.
        for (IwRkSubTrimCurve* c : {first, second, a, b}) c->Destroy(1);
    }
}

TEST_F(IwRkSubTrimCurveTest, CopiesEvaluateAsTheOriginal) {
    const IwRkSubTrimCurve part(line, {1, 9});
    IwCurve* copy = nullptr;
    ASSERT_EQ(part.Copy(&context, copy), 1000u);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsKindOf(14301u));
    EXPECT_EQ(copy->GetNaturalInterval(), (IwExtent1d{1, 9}));
    // A byte copy (as the curve cache keeps them) needs nothing more.
    alignas(IwRkSubTrimCurve) unsigned char bytes[sizeof(IwRkSubTrimCurve)];
    // The bytes take over the source pointer as it stands, and no destructor runs for them. This
    // works only while the class holds no pointer into itself and needs no count or registration
    // for each copy.
    std::memcpy(static_cast<void*>(bytes), static_cast<const void*>(&part), sizeof bytes);
    const auto* const raw = std::launder(reinterpret_cast<const IwRkSubTrimCurve*>(bytes));
    for (double t : {1.0, 3.25, 9.0}) {
        IwVector3d a{}, b{}, c{};
        ASSERT_EQ(part.EvaluatePoint(t, a), 1000u);
        ASSERT_EQ(copy->EvaluatePoint(t, b), 1000u);
        ASSERT_EQ(raw->EvaluatePoint(t, c), 1000u);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, c);
    }
    EXPECT_EQ(raw->GetNaturalInterval(), (IwExtent1d{1, 9}));
    copy->Destroy(1);
}

// A rebuild whose exact form fails on a hyperbola that holds data: the
// data goes (it no longer matches the definition) and the answer is 1001.
TEST_F(IwRkSubTrimCurveTest, HyperbolaRebuildFallbackReleasesTheData) {
    IwHyperbola* h = nullptr;
    IwHyperbolaDefinition d;
    d.interval = {-1, 1};
    ASSERT_EQ(IwHyperbola::CreateHyperbola(&context, 3, d, h), 1000u);
    ASSERT_TRUE(h->HasControlData());
    EXPECT_EQ(h->TrimWithInterval({0, 800}), 1001u);
    EXPECT_FALSE(h->HasControlData());
    // Without data the exact construction's own status is the answer.
    IwBSplineCurveDefinition spline;
    // The definition is read back from h after the failed trim, and its build has to fail as well.
    // So the trim must keep the new interval {0, 800} although it answered 1001; a return to {-1,
    // 1} would show up here.
    const std::uint32_t exact = IwHyperbola::BuildSpline(3, h->GetHyperbola(), spline);
    EXPECT_NE(exact, 1000u);
    EXPECT_EQ(h->RebuildBSpline(), exact);
    h->Destroy(1);
}

TEST_F(IwRkSubTrimCurveTest, OffsetCurveApproximation) {
    IwLine* basis = nullptr;
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {0, 0, 0}, {1, 0, 0}, {0, 4}, basis), 1000u);
    IwOffsetCurve* offset = nullptr;
    ASSERT_EQ(IwOffsetCurve::CreateOffsetCurve(&context, basis, 0.5, {0, 0, 1}, offset), 1000u);
    struct Row {
        // The flag alone decides the status. The interval only chooses the range: null stands for
        // the offset curve's whole natural interval.
        bool flag;
        bool interval;
        std::uint32_t status;
    } rows[] = {{false, false, 1001}, {false, true, 1001}, {true, false, 1000}, {true, true, 1000}};
    const IwExtent1d part{1, 3};
    for (const Row& row : rows) {
        IwApproximationSettings settings;
        settings.useApproximateCurve = row.flag ? 1 : 0;
        settings.tolerance = 1e-7;
        // This address only serves as a recognisable non-null value and is never dereferenced. A
        // refused call must leave it in place, which a null start could not tell from a call that
        // wrote null.
        IwCurve* sentinel = reinterpret_cast<IwCurve*>(&settings);
        IwCurve* result = sentinel;
        double achieved = -1;
        EXPECT_EQ(offset->CreateApproximation(&context, row.interval ? &part : nullptr, settings, &achieved, result),
                  row.status);
        if (row.status != 1000) {
            EXPECT_EQ(result, sentinel) << "no curve written";
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(result->IsKindOf(14033u));
        const IwExtent1d expected = row.interval ? part : offset->GetNaturalInterval();
        EXPECT_NEAR(result->GetNaturalInterval().min, expected.min, 1e-12);
        EXPECT_NEAR(result->GetNaturalInterval().max, expected.max, 1e-12);
        EXPECT_LE(achieved, 1e-7);
        for (int i = 0; i <= 8; ++i) {
            // Nine parameters including both ends; for {1, 3}, i = 4 gives t = 2. Both curves get
            // the same t, so the approximation must keep the offset curve's parametrisation as
            // well as its shape.
            const double t = expected.min + (expected.max - expected.min) * i / 8;
            IwVector3d a{}, b{};
            ASSERT_EQ(result->EvaluatePoint(t, a), 1000u);
            ASSERT_EQ(offset->EvaluatePoint(t, b), 1000u);
            EXPECT_LE((a - b).Length(), 1e-7) << t;
        }
        result->Destroy(1);
    }
    offset->Destroy(1);
}

}  // namespace
