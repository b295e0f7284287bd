/*
 * Exercises GetTessellation on curve items: a curve with a context scale, an optional trim and
 * tolerances goes in, and a wireframe of float points and start indices comes out in the
 * parameters' Auxiliary. The helpers build polylines, composites and circles and unpack the result
 * into points and starts that can be compared with written-out values. ResultOf gives a borrowed
 * pointer, so the parameters must outlive its use. A call also changes the process-wide sampler
 * granularity, which the fixture saves and restores around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/RkCurve.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "topology/RkTopoContext.h"

namespace {

using CurvePtr = RkgCountedPtr<RkgCurve>;
using ContextPtr = RkgCountedPtr<RkTopoContext>;
// The general failure status. A failing box request is answered with its own status instead, as
// the row expecting 200 shows.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

// A curve none of whose points can be evaluated.
class UnevaluableCurve : public RkgCurve {
public:
    // With a range of 0 to 1 the curve can be asked for samples, and each request for a point then
    // fails.
    UnevaluableCurve() : RkgCurve(3) { (void)SetInterval(Interval(0.0, 1.0)); }
    UnevaluableCurve(const UnevaluableCurve&) = default;

protected:
    std::int32_t EvaluateImplicit(double, std::uint32_t, std::uint8_t, Point3*) const override {
        return RkgStatusUndefined;
    }
    RkgCurve* CreateCopy() const override { return new UnevaluableCurve(*this); }
};

// A curve item with a box of the test's choosing, counting the requests.
class BoxedCurve : public RkCurve {
public:
    // In the initialisers the name outside the brackets is the member and the one inside the
    // parameter.
    BoxedCurve(RkgCurve* curve, RkTopoContext* context, const Box3& box, std::uint32_t status)
        : RkCurve(curve, context), box(box), status(status) {}
    // Replaces the real box, so the chord height derived from it can be checked against known
    // numbers. The corners are written, minimum first, even when a failing status is returned; the
    // caller must therefore go by the status and not by the values.
    std::uint32_t ComputeBoundingBox(double values[6], std::uint8_t flag) override {
        ++calls;
        lastFlag = flag;
        values[0] = box.min.x, values[1] = box.min.y, values[2] = box.min.z;
        values[3] = box.max.x, values[4] = box.max.y, values[5] = box.max.z;
        return status;
    }
    Box3 box;
    std::uint32_t status;
    int calls = 0;
    // Starts at something other than 0, so finding 0 afterwards proves that the flag was passed.
    std::uint8_t lastFlag = 0xFF;
};

CurvePtr Polyline(const std::vector<Point3>& points) {
    RkgArray<Point3> array;
    for (const Point3& p : points) {
        array.Append(p);
    }
    CurvePtr out;
    // A failure is recorded but does not stop the test; the caller then gets whatever out holds.
    EXPECT_EQ(MakePolyline(array, 3, out), 0);
    return out;
}

// n points along x from x0, one unit apart, at height y.
CurvePtr Row(int n, double x0, double y) {
    std::vector<Point3> points;
    for (int i = 0; i < n; ++i) {
        points.emplace_back(x0 + i, y, 0.0);
    }
    return Polyline(points);
}

// An empty senses list is passed on as a null array, and the members then run forwards. Otherwise
// there is one entry per member, and 0 reverses it: x 10 to 13 comes out as 13 down to 10.
CurvePtr Composite(const std::vector<CurvePtr>& members, const std::vector<std::uint8_t>& senses) {
    RkgArray<RkgCountedPtr<RkgCurve>> array;
    RkgArray<std::uint8_t> senseArray;
    for (const CurvePtr& m : members) {
        array.Append(m);
    }
    for (const std::uint8_t s : senses) {
        senseArray.Append(s);
    }
    CurvePtr out;
    EXPECT_EQ(MakeCompositeCurve(array, false, senses.empty() ? nullptr : &senseArray, 3, out), 0);
    return out;
}

// The axes lie along x and y, so the placement is a pure shift: with origin (10, 0, 0) the points
// x 0, 1, 2 move to 10, 11, 12.
RkgAxis2Placement At(const Point3& origin) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return placement;
}

CurvePtr Circle(const Point3& centre, double radius) {
    CurvePtr out;
    EXPECT_EQ(MakeCircle(At(centre), radius, out), 0);
    return out;
}

// The scale is handed on unchecked, 0 included; the tables expect 0 to behave like 1.
ContextPtr Context(double scale) {
    ContextPtr context(new RkTopoContext);
    context->SetScale(scale);
    return context;
}

// A chord height other than 0 keeps GetTessellation from asking for the item's box, so these
// parameters make a result independent of the box and of SizeToChordRatio.
RkGraphicParameters Fixed(double chord) {
    RkGraphicParameters p;
    p.ChordHeight = chord;
    p.Angle = 20.0;
    return p;
}

// Null when Auxiliary is empty or its type is not the wireframe type. The pointer adds no
// reference, so another GetTessellation with the same parameters may end its life.
const RkWireframeTessData* ResultOf(const RkGraphicParameters& p) {
    const RkgCountedObject* held = p.Auxiliary.GetPointer();
    if (held == nullptr) {
        return nullptr;
    }
    const auto* data = static_cast<const RkWireframeTessData*>(held);
    return data->IsOfType(kRkWireframeTessDataType) ? data : nullptr;
}

// Point i begins at float 3 * i, so point 2 is made of floats 6, 7 and 8. The coordinates have
// been through float, hence the tolerances where they are compared.
std::vector<Point3> PointsOf(const RkWireframeTessData& data) {
    std::vector<Point3> out;
    const float* f = data.GetCoordinates();
    for (std::uint32_t i = 0; i < data.GetNumberOfPoints(); ++i) {
        out.emplace_back(f[3 * i], f[3 * i + 1], f[3 * i + 2]);
    }
    return out;
}

// The starts count points and not floats: {0, 5} means the second sub-curve begins at point 5. A
// curve that is not a composite leaves the list empty, while a composite cut down to one member
// still gives {0}.
std::vector<std::uint32_t> StartsOf(const RkWireframeTessData& data) {
    return std::vector<std::uint32_t>(data.startIndices.data, data.startIndices.data + data.startIndices.size);
}

// The sizes are asserted first because the loop indexes both vectors. A fatal failure leaves this
// helper only, and the calling test goes on.
void ExpectPoints(const std::vector<Point3>& actual, const std::vector<Point3>& expected, const char* name) {
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << name << " point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << name << " point " << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-6) << name << " point " << i;
    }
}

// The process-wide tolerances the call sets, restored after each test.
class CurveTessellation : public ::testing::Test {
protected:
    void SetUp() override { savedGranularity = *GetTessGranularity(); }
    // Runs after a fatal assertion as well, so the granularity set by one test does not reach the
    // next.
    void TearDown() override { SetTessGranularity(savedGranularity); }
    double savedGranularity = 0.0;
};

// A trim adds its cut points to the vertices in between: 0.5 to 2.5 gives x 0.5, 1, 2, 2.5, and a
// trim ending on a vertex does not double it. In the composite, 5 to 6.5 lies 1 to 2.5 into the
// second member, so x runs from 11 to 12.5; the member cut away entirely leaves no start. The
// scale multiplies every coordinate, so (1, 2) at scale 2 becomes (2, 4).
TEST_F(CurveTessellation, PolylinesAndCompositesOfPolylinesGiveTheirPointsAndStarts) {
    const CurvePtr five = Row(5, 0, 0);
    const CurvePtr four = Row(4, 10, 1);
    const struct {
        const char* name;
        CurvePtr curve;
        Interval trim;  // empty: the whole curve
        double scale;
        std::vector<Point3> points;
        std::vector<std::uint32_t> starts;
    } cases[] = {
        {"single polyline", five, Interval(), 1.0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {}},
        {"trimmed between vertices", five, Interval(0.5, 2.5), 1.0,
         {{0.5, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2.5, 0, 0}}, {}},
        {"trimmed on vertices", five, Interval(1, 3), 1.0, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {}},
        {"context scale 2", Row(3, 1, 2), Interval(), 2.0, {{2, 4, 0}, {4, 4, 0}, {6, 4, 0}}, {}},
        {"context scale 0 keeps the unit", Row(2, 1, 2), Interval(), 0.0, {{1, 2, 0}, {2, 2, 0}}, {}},
        {"composite forward", Composite({five, four}, {}), Interval(), 1.0,
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {10, 1, 0}, {11, 1, 0}, {12, 1, 0}, {13, 1, 0}},
         {0, 5}},
        {"sense 0 reverses its member", Composite({five, four}, {1, 0}), Interval(), 1.0,
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {13, 1, 0}, {12, 1, 0}, {11, 1, 0}, {10, 1, 0}},
         {0, 5}},
        // The composite's parameter runs 0..4 over the first member, 4..7
        // over the second.
        {"composite trimmed across the joint", Composite({five, four}, {}), Interval(3, 5), 1.0,
         {{3, 0, 0}, {4, 0, 0}, {10, 1, 0}, {11, 1, 0}}, {0, 2}},
        {"composite trimmed inside one member", Composite({five, four}, {}), Interval(5, 6.5), 1.0,
         {{11, 1, 0}, {12, 1, 0}, {12.5, 1, 0}}, {0}},
        {"composite at scale 2", Composite({Row(2, 0, 0), Row(2, 5, 0)}, {}), Interval(), 2.0,
         {{0, 0, 0}, {2, 0, 0}, {10, 0, 0}, {12, 0, 0}}, {0, 2}},
    };
    for (const auto& c : cases) {
        const ContextPtr context = Context(c.scale);
        RkgCountedPtr<RkRepresentationItem> held;
        RkCurve* item = nullptr;
        // An empty interval has its minimum above its maximum, which selects the null trim and so
        // the whole curve.
        ASSERT_EQ(RkCurve::CreateFromCurve(c.curve.GetPointer(), c.trim.min <= c.trim.max ? &c.trim : nullptr,
                                           context.GetPointer(), item),
                  0u)
            << c.name;
        // CreateFromCurve hands back a raw pointer; the counted one releases the item when the row
        // ends.
        held = item;
        RkGraphicParameters p = Fixed(1e-3);
        ASSERT_EQ(item->GetTessellation(p), 0u) << c.name;
        const RkWireframeTessData* result = ResultOf(p);
        ASSERT_NE(result, nullptr) << c.name;
        ExpectPoints(PointsOf(*result), c.points, c.name);
        EXPECT_EQ(StartsOf(*result), c.starts) << c.name;
        // The pool is cut to its points.
        EXPECT_EQ(result->pool->Coordinates.capacity, result->pool->Coordinates.size) << c.name;
    }
}

// The placement sits on the composite and not on its members, and it must reach both kinds: the
// polyline, whose vertices are taken, and the circle, which is sampled.
TEST_F(CurveTessellation, ACompositeCarryingATransformationMovesEverySubCurve) {
    CurvePtr composite = Composite({Row(3, 0, 0), Circle(Point3(0, 0, 0), 1.0)}, {});
    const RkgAxis2Placement moved = At(Point3(10, 0, 0));
    ASSERT_EQ(composite->SetPlacement(&moved), 0);
    const RkgCountedPtr<RkRepresentationItem> held(new RkCurve(composite.GetPointer(), Context(1.0).GetPointer()));
    RkCurve& item = static_cast<RkCurve&>(*held);
    RkGraphicParameters p = Fixed(1e-3);
    ASSERT_EQ(item.GetTessellation(p), 0u);
    const RkWireframeTessData* result = ResultOf(p);
    ASSERT_NE(result, nullptr);
    const std::vector<Point3> points = PointsOf(*result);
    ASSERT_EQ(StartsOf(*result).size(), 2u);
    // Three polyline points put the circle's start at 3. This is fatal because the slice and the
    // loop below rely on that index.
    ASSERT_EQ(StartsOf(*result)[1], 3u);
    ExpectPoints(std::vector<Point3>(points.begin(), points.begin() + 3), {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}},
                 "polyline member");
    // Asks for more than eight circle samples, so the loop cannot pass by having next to nothing
    // to look at.
    ASSERT_GT(points.size(), 3u + 8u);
    for (std::size_t i = 3; i < points.size(); ++i) {
        // The circle's samples lie on the moved circle, within the chord.
        const double r = std::hypot(points[i].x - 10.0, points[i].y);
        EXPECT_NEAR(r, 1.0, 1e-5) << i;
        EXPECT_NEAR(points[i].z, 0.0, 1e-6) << i;
    }
}

// The chord height is measured on the curve before the context scale is applied. At scale 2 the
// circle comes out with radius 10, and its chords are halved again before they are held against
// 0.01 on radius 5.
TEST_F(CurveTessellation, ASampledCircleIsOnePolylineWithinTheChordHeightInModelUnits) {
    for (const double scale : {1.0, 2.0}) {
        const RkgCountedPtr<RkRepresentationItem> held(
            new RkCurve(Circle(Point3(1, 2, 3), 5.0).GetPointer(), Context(scale).GetPointer()));
        RkGraphicParameters p = Fixed(0.01);
        ASSERT_EQ(static_cast<RkCurve&>(*held).GetTessellation(p), 0u) << scale;
        const RkWireframeTessData* result = ResultOf(p);
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(StartsOf(*result).empty());
        const std::vector<Point3> points = PointsOf(*result);
        // Keeps the loops below from passing on a nearly empty result and makes front() and back()
        // valid.
        ASSERT_GE(points.size(), 20u) << scale;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The centre is scaled along with the radius: at scale 2, (1, 2, 3) becomes (2, 4, 6).
            const double r = std::hypot(points[i].x - scale * 1, points[i].y - scale * 2);
            EXPECT_NEAR(r, scale * 5.0, 1e-5) << scale << " " << i;
            EXPECT_NEAR(points[i].z, scale * 3, 1e-5);
        }
        for (std::size_t i = 1; i < points.size(); ++i) {
            // A chord of length c leaves the circle by r - sqrt(r^2 - c^2/4).
            const double c = std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y) / scale;
            // The longest chord allowed is about 0.632, since c^2/4 may reach 25 - 4.99^2 =
            // 0.0999. The 1e-9 leaves room for rounding.
            EXPECT_LE(5.0 - std::sqrt(25.0 - c * c / 4), 0.01 + 1e-9) << scale << " " << i;
        }
        // A closed curve writes its closing point out: the last sample repeats the first.
        ExpectPoints({points.front()}, {points.back()}, "closed");
    }
}

// The chord height becomes the box diagonal divided by ratio times scale: 13 / 600 at scale 1, 13
// / 1200 at scale 2, and 13 / 130 = 0.1 with the row's own ratio. Scale 0 counts as 1, which
// avoids a division by zero. Both the derived height and the box are written back into the
// caller's parameters.
TEST_F(CurveTessellation, AZeroChordHeightIsDerivedFromTheItemsBox) {
    // Box diagonal 3-4-12: 13.
    const Box3 box(Point3(1, 1, 1), Point3(4, 5, 13));
    const struct {
        const char* name;
        double scale;
        double ratio;
        double chord;
    } cases[] = {
        {"unit scale", 1.0, 600.0, 13.0 / 600.0},
        {"scale 2 divides", 2.0, 600.0, 13.0 / 1200.0},
        {"scale 0 does not divide", 0.0, 600.0, 13.0 / 600.0},
        {"own ratio", 1.0, 130.0, 0.1},
    };
    for (const auto& c : cases) {
        const RkgCountedPtr<RkRepresentationItem> held(
            new BoxedCurve(Row(3, 0, 0).GetPointer(), Context(c.scale).GetPointer(), box, 0));
        BoxedCurve& item = static_cast<BoxedCurve&>(*held);
        // ChordHeight is left at its default, the zero that sets off the derivation.
        RkGraphicParameters p;
        p.SizeToChordRatio = c.ratio;
        ASSERT_EQ(item.GetTessellation(p), 0u) << c.name;
        EXPECT_EQ(item.calls, 1) << c.name;
        EXPECT_EQ(item.lastFlag, 0) << c.name;
        EXPECT_NEAR(p.ChordHeight, c.chord, 1e-15) << c.name;
        ExpectPoints({p.ModelBox.min, p.ModelBox.max}, {box.min, box.max}, c.name);
        EXPECT_NE(ResultOf(p), nullptr) << c.name;
    }
    // A chord height already set is used as it is: no box asked, none stored.
    const RkgCountedPtr<RkRepresentationItem> held(
        new BoxedCurve(Row(3, 0, 0).GetPointer(), Context(1.0).GetPointer(), box, 0));
    BoxedCurve& item = static_cast<BoxedCurve&>(*held);
    RkGraphicParameters p = Fixed(1e-3);
    // Copied before the call, so that a box written into the parameters without need would show up
    // as a difference.
    const Box3 before = p.ModelBox;
    ASSERT_EQ(item.GetTessellation(p), 0u);
    EXPECT_EQ(item.calls, 0);
    EXPECT_EQ(p.ChordHeight, 1e-3);
    EXPECT_EQ(p.ModelBox.min.x, before.min.x);
    EXPECT_EQ(p.ModelBox.max.x, before.max.x);
}

// There are two kinds of failure. In the rows marked untouched the former Auxiliary and the one
// Results entry survive the call; in the other two both are cleared although the call fails.
// ChordHeight keeps its input value in every row, so a caller never finds a half-derived one.
TEST_F(CurveTessellation, FailuresAnswerTheirStatusAndLeaveNoResult) {
    const Box3 box(Point3(0, 0, 0), Point3(1, 1, 1));
    RkgCountedPtr<RkRepresentationItem> unevaluable(new RkCurve(new UnevaluableCurve, Context(1.0).GetPointer()));
    // The box itself is valid, so it is the status 200 that makes the call fail, and that status
    // is expected back unchanged.
    RkgCountedPtr<RkRepresentationItem> failingBox(
        new BoxedCurve(Row(3, 0, 0).GetPointer(), Context(1.0).GetPointer(), box, 200));
    RkgCountedPtr<RkRepresentationItem> noContext(new RkCurve(Row(3, 0, 0).GetPointer(), nullptr));
    RkgCountedPtr<RkRepresentationItem> empty(new RkCurve);
    RkgCountedPtr<RkRepresentationItem> ratioZero(new RkCurve(Row(3, 0, 0).GetPointer(), Context(1.0).GetPointer()));
    // The item was built with a null context; clearing the one on its wire body leaves none to be
    // found there either.
    ASSERT_EQ(static_cast<RkCurve&>(*noContext).SingleWireBody()->GetPointer()->SetTopoContext(ContextPtr()), 0);
    const struct {
        const char* name;
        RkRepresentationItem* item;
        double chord;
        double ratio;
        std::uint32_t status;
        bool untouched;  // the parameters keep their former result and chord
    } cases[] = {
        {"nothing sampled", unevaluable.GetPointer(), 1e-3, 600.0, kFailed, false},
        {"box fails", failingBox.GetPointer(), 0.0, 600.0, 200u, false},
        {"no context", noContext.GetPointer(), 0.0, 600.0, kFailed, true},
        {"no curve", empty.GetPointer(), 0.0, 600.0, kFailed, true},
        {"ratio 0", ratioZero.GetPointer(), 0.0, 0.0, kFailed, true},
        {"negative ratio", ratioZero.GetPointer(), 0.0, -5.0, kFailed, true},
    };
    for (const auto& c : cases) {
        RkGraphicParameters p;
        p.ChordHeight = c.chord;
        p.SizeToChordRatio = c.ratio;
        // Stands in for the result of an earlier call, in Auxiliary here and in Results below, so
        // that clearing can be told from leaving alone. The extra reference keeps the old object
        // alive for the address comparison.
        RkgCountedPtr<RkgCountedObject> former(new RkWireframeTessData);
        p.Auxiliary = former;
        p.Results->Items.Append(RkgCountedPtr<RkTessData>(new RkWireframeTessData));
        EXPECT_EQ(c.item->GetTessellation(p), c.status) << c.name;
        EXPECT_EQ(p.ChordHeight, c.chord) << c.name;
        if (c.untouched) {
            EXPECT_EQ(p.Auxiliary.GetPointer(), former.GetPointer()) << c.name;
            EXPECT_EQ(p.Results->Items.size, 1u) << c.name;
        } else {
            EXPECT_TRUE(p.Auxiliary.IsNull()) << c.name;
            EXPECT_EQ(p.Results->Items.size, 0u) << c.name;
        }
    }
}

// A composite fails only if none of its members gives a point; with at least one good member the
// status is 0.
TEST_F(CurveTessellation, FailedMembersOfACompositeAddNoPoints) {
    // Every member fails its sampling: no point at all, -1.
    const CurvePtr failing = Composite({CurvePtr(new UnevaluableCurve), CurvePtr(new UnevaluableCurve)}, {});
    const RkgCountedPtr<RkRepresentationItem> item(new RkCurve(failing.GetPointer(), Context(1.0).GetPointer()));
    RkGraphicParameters p = Fixed(1e-3);
    EXPECT_EQ(item->GetTessellation(p), kFailed);
    EXPECT_TRUE(p.Auxiliary.IsNull());
    // A failed member is skipped: its start equals the next one.
    const CurvePtr mixed = Composite({Row(5, 0, 0), CurvePtr(new UnevaluableCurve), Row(4, 10, 0)}, {});
    const RkgCountedPtr<RkRepresentationItem> item2(new RkCurve(mixed.GetPointer(), Context(1.0).GetPointer()));
    // The parameters are used again after the failed call. Auxiliary was null at that point, so
    // the result read next belongs to this call.
    ASSERT_EQ(item2->GetTessellation(p), 0u);
    const RkWireframeTessData* result = ResultOf(p);
    ASSERT_NE(result, nullptr);
    // The members give 5, 0 and 4 points, hence starts 0, 5, 5 and 9 points in all. The failed
    // member keeps its entry, unlike one cut away by a trim, so the starts still match the three
    // members by position.
    EXPECT_EQ(StartsOf(*result), (std::vector<std::uint32_t>{0, 5, 5}));
    EXPECT_EQ(result->GetNumberOfPoints(), 9u);
}

// GetTessellation copies the context's granularity into the process-wide setting and leaves it
// there after returning, so later sampling elsewhere sees it too. Here the fixture undoes the
// change.
TEST_F(CurveTessellation, TheContextsGranularityBecomesTheSamplersOwn) {
    const ContextPtr context = Context(1.0);
    context->SetContextParameters(2e-4, 1e-6, 1e-3, 1.0);
    const RkgCountedPtr<RkRepresentationItem> item(new RkCurve(Row(2, 0, 0).GetPointer(), context.GetPointer()));
    // Set to a larger value just before the call, so that a smaller one afterwards can only come
    // from the context.
    SetTessGranularity(1e-3);
    RkGraphicParameters p = Fixed(1e-3);
    ASSERT_EQ(item->GetTessellation(p), 0u);
    EXPECT_DOUBLE_EQ(*GetTessGranularity(), context->GetGranularity());
    // Rules out a context whose granularity is 1e-3 itself, for which the equality would hold even
    // if the call had set nothing.
    EXPECT_LT(*GetTessGranularity(), 1e-3);
}

}  // namespace
