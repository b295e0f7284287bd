// Extraction of curve items into their end points, converted curve and the
// construction elements of their kind.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkExtractParameters.h"
#include "geometry/RkPoint.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/operations/RkgCurveRecognition.h"

namespace {

using Output = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// Builds curves, wraps each in an RkCurve, runs Extract on it and compares the names, order and
// geometry of the items that arrive in an Output array. Data takes one path in each test: a
// builder makes the curve, ExtractOf runs the extraction with mode 1 and tolerance 1e-6 unless
// told otherwise, and small readers turn the items back into names, points and curves. The readers
// record a failure for an item of the wrong class but still return, so tests check sizes and null
// pointers before reading on. Tests share no state.
std::u16string NameOf(const RkRepresentationItem& item) {
    const RkWChar* name = item.GetName();
    // A null name has to be caught here, because constructing a string from a null pointer is
    // undefined. It reads as empty, so the tests can't tell a null name from an empty one.
    return name != nullptr ? std::u16string(name) : std::u16string();
}

// Keeps the order of the output and gives an unnamed item an empty string, so each name stays at
// the index of its item.
std::vector<std::u16string> Names(const Output& output) {
    std::vector<std::u16string> names;
    for (std::uint32_t i = 0; i < output.size; ++i) {
        names.push_back(NameOf(*output.data[i]));
    }
    return names;
}

// For an item that is no RkPoint or holds no point the result has x = 1e300, so a following
// ExpectPoint fails as well and nothing null is dereferenced. EXPECT is used because ASSERT
// returns without a value and can't stand in a function that returns one.
Point3 PointOf(const RkRepresentationItem& item) {
    const auto* point = dynamic_cast<const RkPoint*>(&item);
    EXPECT_NE(point, nullptr);
    return point != nullptr && point->GetPoint() != nullptr ? *point->GetPoint() : Point3(1e300, 0, 0);
}

// The returned pointer belongs to the item, so the output must stay filled while it is used. Null
// means either another class, which records a failure, or a curve item without geometry, which
// does not; callers therefore assert on the result.
RkgCurve* CurveOf(const RkRepresentationItem& item) {
    const auto* curve = dynamic_cast<const RkCurve*>(&item);
    EXPECT_NE(curve, nullptr);
    return curve != nullptr ? curve->GetCurve() : nullptr;
}

// Compares coordinate by coordinate, not by distance: a point 0.9e-9 off in all three directions
// passes although it lies about 1.6e-9 away.
void ExpectPoint(const Point3& actual, const Point3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

// The frame is parallel to the world axes, so a local offset is simply added to the origin and the
// plane normal is (0, 0, 1).
RkgAxis2Placement At(Point3 origin) {
    RkgAxis2Placement placement;
    placement.SetFrame(origin, Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    return placement;
}

// Knots are written out with their repeats, so their count must be poles + degree + 1: three poles
// of degree 2 take six knots. A failed build is recorded but does not stop the calling test.
RkgCurve* BSpline(std::initializer_list<Point3> poles, std::initializer_list<double> knots, std::uint32_t degree,
                  std::initializer_list<double> weights = {}) {
    RkgArray<Point3> p;
    for (const Point3& pole : poles) {
        p.Append(pole);
    }
    RkgArray<double> k;
    for (double knot : knots) {
        k.Append(knot);
    }
    RkgArray<double> w;
    for (double weight : weights) {
        w.Append(weight);
    }
    RkgCurve* out = nullptr;
    // Without weights a null pointer is passed, not an empty array; this is how the non-rational
    // curves of these tests are made.
    EXPECT_EQ(MakeBSplineCurveFromKnots(p, weights.size() != 0 ? &w : nullptr, k, degree, 3, out), 0);
    return out;
}

RkgCurve* Polyline(std::initializer_list<Point3> points) {
    RkgArray<Point3> p;
    for (const Point3& point : points) {
        p.Append(point);
    }
    return new RkgPolyline(p, 3);
}

// A cubic S through (0,0,0) and (3,0,0), bulging both ways.
RkgCurve* FreeCubic() {
    // Four poles of degree 3 need 4 + 3 + 1 = 8 knots. Repeating 0 and 1 four times makes the
    // curve start and end exactly at its first and last pole, which the end point checks rely on.
    // The poles at y = 2 and y = -2 keep it from being a line or a circle.
    return BSpline({{0, 0, 0}, {1, 2, 0}, {2, -2, 0}, {3, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, 3);
}

// Starts from fresh parameters in each call and changes just the mode, so the extraction flags
// keep their default values.
std::uint32_t ExtractOf(RkCurve& item, Output& output, std::uint32_t mode = 1, double tolerance = 1e-6) {
    RkExtractParameters parameters;
    parameters.Mode = mode;
    return item.Extract(parameters, tolerance, output);
}

TEST(CurveExtraction, CurvesReadOffDirectlyGiveOnlyTheirKindsItems) {
    // The table stores raw pointers, so the circle needs this holder until its row has built an
    // item.
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(At(Point3(1, 0, 0)), 3.0, circle), 0);
    const struct {
        const char* name;
        RkgCurve* curve;
        std::vector<std::u16string> names;
    } rows[] = {
        {"circle", circle.GetPointer(), {u"Circle center", u"Circle plane"}},
        {"ellipse", new RkgEllipse(At(Point3(0, 2, 0)), 4.0, 1.0), {u"Ellipse center", u"Ellipse plane"}},
        {"parabola", new RkgParabola(At(Point3(0, 2, 0)), 1.5), {u"Parabola center", u"Parabola plane"}},
        {"hyperbola",
         new RkgHyperbola(RkgAxis2Placement(), 3.0, 4.0),
         {u"Hyperbola focus", u"Hyperbola center", u"Hyperbola plane"}},
        {"line", new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 2)), {}},
    };
    for (const auto& row : rows) {
        // Guards the expectation: a curve that needs converting would also give end points and a
        // converted curve, and the expected names would not apply.
        ASSERT_TRUE(row.curve->NeedsNoConversion()) << row.name;
        RkCurve item(row.curve);
        Output output;
        // A leftover point in the output shows that Extract empties it first; otherwise an extra
        // unnamed entry would lead the names.
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint()));
        EXPECT_EQ(ExtractOf(item, output), 0u) << row.name;
        EXPECT_EQ(Names(output), row.names) << row.name;
    }
}

// The focus lies at c = sqrt(3 * 3 + 4 * 4) = 5 from the centre along X, so a centre at x = 1 puts
// it at x = 6. It comes before the centre and the plane.
TEST(CurveExtraction, ConicCentresPlanesAndTheHyperbolaFocusSitWhereTheCurveIs) {
    RkgAxis2Placement moved = At(Point3(1, 2, 3));
    RkCurve hyperbola(new RkgHyperbola(moved, 3.0, 4.0));
    Output output;
    ASSERT_EQ(ExtractOf(hyperbola, output), 0u);
    ASSERT_EQ(output.size, 3u);
    ExpectPoint(PointOf(*output.data[0]), Point3(6, 2, 3), "focus at c = 5 along X");
    ExpectPoint(PointOf(*output.data[1]), Point3(1, 2, 3), "centre");
    auto* plane = dynamic_cast<RkPlane*>(output.data[2].GetPointer());
    ASSERT_NE(plane, nullptr);
    const RkgSurface* surface = plane->GetPlaneSurface();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->GetPlacement(), nullptr);
    ExpectPoint(surface->GetPlacement()->GetOrigin(), Point3(1, 2, 3), "plane origin");
    ExpectPoint(surface->GetPlacement()->GetZDirection(), Point3(0, 0, 1), "plane normal");
    // A count above 1 would mean that the extraction kept a reference of its own, and the item
    // would outlive the output.
    EXPECT_EQ(output.data[0]->GetReferenceCount(), 1u) << "one reference, the output's";
}

// Runs at scale 1 and 2, so a scale that is ignored or applied twice shows in the coordinates: at
// scale 2 the last corner (1, 2, 2) must come out as (2, 4, 4).
TEST(CurveExtraction, APolylineGivesOneLinePerSegmentAndTheScaleMovesPointsAndCentres) {
    for (const double scale : {1.0, 2.0}) {
        RkCurve polyline(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 2}}));
        ASSERT_EQ(polyline.SetScale(scale), 0u);
        Output output;
        ASSERT_EQ(ExtractOf(polyline, output), 0u);
        ASSERT_EQ(Names(output),
                  (std::vector<std::u16string>{u"Sub-curve (line) 1", u"Sub-curve (line) 2", u"Sub-curve (line) 3"}));
        // Neighbouring segments share a corner: segment i runs from ends[i] to ends[i + 1], so
        // four points make three segments.
        const Point3 ends[] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 2}};
        for (std::uint32_t i = 0; i < 3; ++i) {
            RkgCurve* line = CurveOf(*output.data[i]);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->GetType(), static_cast<std::uint32_t>(RkgTypeLine));
            Point3 start;
            Point3 end;
            ASSERT_EQ(line->GetEndPoints(start, end), 0);
            ExpectPoint(start, Point3(ends[i].x * scale, ends[i].y * scale, ends[i].z * scale), "segment start");
            ExpectPoint(end, Point3(ends[i + 1].x * scale, ends[i + 1].y * scale, ends[i + 1].z * scale),
                        "segment end");
        }

        RkgCountedPtr<RkgCurve> circle;
        ASSERT_EQ(MakeCircle(At(Point3(1, 0, 0)), 3.0, circle), 0);
        RkCurve item(circle.GetPointer());
        ASSERT_EQ(item.SetScale(scale), 0u);
        // The output still holds the three lines of the polyline; a size of 2 shows that they were
        // replaced and not added to.
        ASSERT_EQ(ExtractOf(item, output), 0u);
        ASSERT_EQ(output.size, 2u);
        ExpectPoint(PointOf(*output.data[0]), Point3(scale, 0, 0), "circle centre");
    }

    // n points make n - 1 segments, so a single point gives none; that counts as success with an
    // empty output, not as a failure.
    RkCurve single(Polyline({{0, 0, 0}}));
    Output output;
    EXPECT_EQ(ExtractOf(single, output), 0u);
    EXPECT_EQ(output.size, 0u) << "one point has no segment";
}

TEST(CurveExtraction, ACurveThatNeedsConvertingGivesItsEndsAndTheConvertedCurveFirst) {
    // The raw pointer is kept to compare it with the extracted curve later; the item holds the
    // curve meanwhile.
    RkgCurve* cubic = FreeCubic();
    ASSERT_FALSE(cubic->NeedsNoConversion());
    RkCurve item(cubic);
    ASSERT_EQ(item.SetScale(2.0), 0u);
    Output output;
    ASSERT_EQ(ExtractOf(item, output), 0u);
    // The converted curve carries no name, so it shows as an empty string after the two end
    // points.
    ASSERT_EQ(Names(output), (std::vector<std::u16string>{u"Curve start point", u"Curve end point", u""}));
    ExpectPoint(PointOf(*output.data[0]), Point3(0, 0, 0), "start");
    ExpectPoint(PointOf(*output.data[1]), Point3(6, 0, 0), "end, scaled");
    RkgCurve* converted = CurveOf(*output.data[2]);
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(converted, cubic) << "a new curve, not the item's";
    EXPECT_EQ(converted->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
}

TEST(CurveExtraction, ABSplineThatIsACircleGivesItsEndsTheCircleAndItsCentreAndPlane) {
    // This is the cosine of 45 degrees, the middle weight that turns a quadratic with a
    // right-angled corner into an exact quarter circle. At the middle parameter the curve reaches
    // about (4.536, 3.536), which is 5 away from (1, 0).
    const double w = std::sqrt(0.5);
    RkCurve item(BSpline({{6, 0, 0}, {6, 5, 0}, {1, 5, 0}}, {0, 0, 0, 1, 1, 1}, 2, {1, w, 1}));
    Output output;
    ASSERT_EQ(ExtractOf(item, output, 3, 1e-9), 0u);
    ASSERT_EQ(Names(output), (std::vector<std::u16string>{u"Curve start point", u"Curve end point", u"",
                                                          u"Circle center", u"Circle plane"}));
    ExpectPoint(PointOf(*output.data[0]), Point3(6, 0, 0), "start");
    ExpectPoint(PointOf(*output.data[1]), Point3(1, 5, 0), "end");
    RkgCurve* circle = CurveOf(*output.data[2]);
    ASSERT_NE(circle, nullptr);
    // The type has to be asserted before the static_cast below, since casting another kind of
    // curve to RkgCircle would be undefined.
    ASSERT_EQ(circle->GetType(), static_cast<std::uint32_t>(RkgTypeCircle));
    EXPECT_NEAR(static_cast<RkgCircle*>(circle)->GetRadius(), 5.0, 1e-9);
    ExpectPoint(PointOf(*output.data[3]), Point3(1, 0, 0), "centre");
}

TEST(CurveExtraction, WithoutAUsableToleranceOnlyTheEndPointsCome) {
    // NaN needs its own row: it compares false with everything, so a test such as tolerance <= 0
    // would not catch it.
    for (const double tolerance : {0.0, -1.0, std::nan("")}) {
        RkCurve item(FreeCubic());
        Output output;
        EXPECT_EQ(ExtractOf(item, output, 1, tolerance), 0u) << tolerance;
        EXPECT_EQ(Names(output), (std::vector<std::u16string>{u"Curve start point", u"Curve end point"}))
            << tolerance;
    }
}

// The name follows what a piece turns into, not what it was: the B-spline with poles in a row
// counts as a line, the free cubic stays analytic, and the full circle is called an arc. A
// polyline inside a composite stays one item instead of being split. Numbers give the position in
// the composite from 1 and run on across the kinds.
TEST(CurveExtraction, CompositePiecesAreNamedByTheirResultingKind) {
    RkgArray<RkgCountedPtr<RkgCurve>> pieces;
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLineFromPoints(Point3(0, 0, 0), Point3(1, 0, 0), 3, line), 0);
    pieces.Append(line);
    RkgCountedPtr<RkgCurve> arc;
    ASSERT_EQ(MakeCircle(At(Point3(1, 1, 0)), 1.0, arc), 0);
    pieces.Append(arc);
    pieces.Append(RkgCountedPtr<RkgCurve>(BSpline({{2, 1, 0}, {2.5, 1, 0}, {3, 1, 0}}, {0, 0, 0, 1, 1, 1}, 2)));
    pieces.Append(RkgCountedPtr<RkgCurve>(FreeCubic()));
    pieces.Append(RkgCountedPtr<RkgCurve>(Polyline({{3, 0, 0}, {4, 0, 0}})));
    RkCurve composite(new RkgCompositeCurve(pieces, false, nullptr, 3));
    Output output;
    ASSERT_EQ(ExtractOf(composite, output), 0u);
    EXPECT_EQ(Names(output), (std::vector<std::u16string>{u"Sub-curve (line) 1", u"Sub-curve (arc) 2",
                                                          u"Sub-curve (line) 3", u"Sub-curve (analytic) 4",
                                                          u"Sub-curve (polyline) 5"}));
    for (std::uint32_t i = 0; i < output.size; ++i) {
        RkgCurve* piece = CurveOf(*output.data[i]);
        ASSERT_NE(piece, nullptr);
        // Compares with all pieces and not just the one at the same index, so a curve shared from
        // another position would show too.
        for (std::uint32_t j = 0; j < pieces.size; ++j) {
            EXPECT_NE(piece, pieces.data[j].GetPointer()) << "pieces are copies";
        }
    }
}

TEST(CurveExtraction, ModeTwoOrNoGeometryGivesNothing) {
    const struct {
        const char* name;
        bool old;
        RkgCurve* curve;
        std::uint32_t mode;
    } rows[] = {
        {"mode 2", false, FreeCubic(), 2},
        {"old polyline in mode 2", true, Polyline({{0, 0, 0}, {1, 0, 0}}), 2},
        {"unknown mode", false, FreeCubic(), 7},
        {"no geometry", false, nullptr, 1},
        {"old polyline without geometry", true, nullptr, 3},
    };
    for (const auto& row : rows) {
        // One curve goes into both items below, so a holder keeps it for the whole turn; a null
        // row simply leaves it empty.
        RkgCountedPtr<RkgCurve> hold(row.curve);
        RkCurve plain(row.curve);
        RkOldPolyLine old(row.curve);
        // Binding to the base class as a reference keeps the old polyline whole, so the call
        // reaches its own Extract.
        RkCurve& item = row.old ? static_cast<RkCurve&>(old) : plain;
        Output output;
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint()));
        EXPECT_EQ(ExtractOf(item, output, row.mode), 0u) << row.name;
        EXPECT_EQ(output.size, 0u) << row.name << ": the output is emptied";
    }

    // Three points give two segments in mode 3, the mode in which the row without geometry gave
    // nothing.
    RkOldPolyLine old(Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    Output output;
    EXPECT_EQ(ExtractOf(old, output, 3), 0u);
    EXPECT_EQ(output.size, 2u) << "an old polyline extracts as a curve otherwise";
}

}  // namespace
