// Drawing entities: curve holding and trimming, boxes under placements, the
// point estimate, filled areas, pictures of the session table, point sets and
// the fixed answers of the entity base.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "support/DrawingCurves.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "support/SessionTest.h"
#include "tessellation/RkGraphicParameters.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkPictures.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwFilledArea.h"
#include "visual/drawing/RkDrwPicture.h"
#include "visual/drawing/RkDrwVertices.h"

namespace {

using palvex::test::SessionTest;

constexpr double kPi = 3.14159265358979323846;

RkgCountedPtr<RkgCurve> Segment(const Point3& a, const Point3& b, std::uint32_t dimension) {
    RkgCountedPtr<RkgCurve> curve;
    EXPECT_EQ(MakeLineSegment(a, b, dimension, curve), 0);
    return curve;
}

using palvex::test::Spline2D;

// The closed rectangle of the two corners.
RkgCountedPtr<RkgCurve> Rectangle(double x0, double y0, double x1, double y1) {
    // The fifth point repeats the first, which closes the outline.
    return Spline2D({Point3(x0, y0, 0), Point3(x1, y0, 0), Point3(x1, y1, 0), Point3(x0, y1, 0), Point3(x0, y0, 0)});
}

RkgCountedPtr<RkgCurve> Circle(double radius) {
    RkgCountedPtr<RkgCurve> circle;
    EXPECT_EQ(MakeCircle(RkgAxis2Placement(), radius, circle), 0);
    return circle;
}

// The translation is set after the scaling and is not multiplied by it: with scale 2 and shift 1,
// x = 4 goes to 9, not to 10.
RkMatrix ScaleAndShift(double scale, const Point3& shift) {
    RkMatrix m;
    m.Scale(scale, scale, scale);
    m.SetTranslation(shift.x, shift.y, shift.z);
    return m;
}

void ExpectBox(const Box3& box, const Point3& min, const Point3& max, double tolerance = 1e-9) {
    EXPECT_NEAR(box.min.x, min.x, tolerance);
    EXPECT_NEAR(box.min.y, min.y, tolerance);
    EXPECT_NEAR(box.min.z, min.z, tolerance);
    EXPECT_NEAR(box.max.x, max.x, tolerance);
    EXPECT_NEAR(box.max.y, max.y, tolerance);
    EXPECT_NEAR(box.max.z, max.z, tolerance);
}

// Takes the first reference on an object that a creator handed out with count 0. Call it once for
// each created object; when the last handle ends, the object goes with it.
template <class T>
RkgCountedPtr<T> Own(T* entity) {
    EXPECT_NE(entity, nullptr);
    return RkgCountedPtr<T>(entity);
}

TEST(DrawingCurve, HoldsOnlyCurvesOfItsDimension) {
    const RkgCountedPtr<RkgCurve> flat = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 2);
    const RkgCountedPtr<RkgCurve> space = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);

    RkDrwCurve* raw = nullptr;
    // A curve of the wrong dimension is refused with 20 before anything is built, so the out
    // pointer stays null and there is nothing to release.
    EXPECT_EQ(RkDrwCurve::Create(space.GetPointer(), raw), 20u);
    EXPECT_EQ(raw, nullptr);
    ASSERT_EQ(RkDrwCurve::Create(flat.GetPointer(), raw), 0u);
    const RkgCountedPtr<RkDrwCurve> curve = Own(raw);
    EXPECT_EQ(curve->GetReferenceCount(), 1u) << "handed out with count 0";
    EXPECT_EQ(curve->SetCurve(space.GetPointer()), 20u);
    EXPECT_EQ(curve->GetCurve(), flat.GetPointer()) << "unchanged after a refusal";
    // Null passes the dimension check and clears the curve, so code that reads GetCurve has to
    // expect null.
    EXPECT_EQ(curve->SetCurve(nullptr), 0u);
    EXPECT_EQ(curve->GetCurve(), nullptr);

    RkDrwCurve3D* raw3 = nullptr;
    EXPECT_EQ(RkDrwCurve3D::Create(flat.GetPointer(), nullptr, raw3), 20u);
    EXPECT_EQ(raw3, nullptr);
    // The plane may be null at creation; it is needed later, when a box is asked for.
    ASSERT_EQ(RkDrwCurve3D::Create(space.GetPointer(), nullptr, raw3), 0u);
    const RkgCountedPtr<RkDrwCurve3D> curve3 = Own(raw3);
    EXPECT_EQ(curve3->SetCurve(flat.GetPointer()), 20u);
    EXPECT_EQ(curve3->GetCurve(), space.GetPointer());
    EXPECT_EQ(curve3->SetCurve(nullptr), 0u);
    EXPECT_EQ(curve3->GetCurve(), nullptr);
}

TEST(DrawingCurve, TrimIntervalInsideTheCurveOrNone) {
    RkDrwCurve* raw = nullptr;
    ASSERT_EQ(RkDrwCurve::Create(nullptr, raw), 0u);
    const RkgCountedPtr<RkDrwCurve> curve = Own(raw);
    Interval range;
    curve->GetInterval(range);
    // With neither trim nor curve there is no range to report, and the reversed interval from 1 to
    // -1 stands for that.
    EXPECT_EQ(range.min, 1.0);
    EXPECT_EQ(range.max, -1.0);
    EXPECT_TRUE(curve->IsIntervalUnset());

    const RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 2);
    ASSERT_EQ(curve->SetCurve(segment.GetPointer()), 0u);
    ASSERT_EQ(curve->SetInterval(Interval(0.2, 0.8)), 0u);
    EXPECT_FALSE(curve->IsIntervalUnset());
    curve->GetInterval(range);
    EXPECT_EQ(range.min, 0.2);
    EXPECT_EQ(range.max, 0.8);

    // A request for more than the whole curve is a request for the whole.
    EXPECT_EQ(curve->SetInterval(Interval(-1, 2)), 0u);
    // The wider request removes the trim instead of storing -1 to 2. GetInterval then falls back
    // to the range of the curve itself, 0 to 1 for a segment of length 1.
    EXPECT_TRUE(curve->IsIntervalUnset());
    curve->GetInterval(range);
    EXPECT_DOUBLE_EQ(range.min, 0.0);
    EXPECT_DOUBLE_EQ(range.max, 1.0);

    ASSERT_EQ(curve->SetInterval(Interval(0.2, 0.8)), 0u);
    // This interval starts inside the curve but ends beyond it. It is refused as a whole, not cut
    // to 0.5 to 1, and the earlier trim survives.
    EXPECT_EQ(curve->SetInterval(Interval(0.5, 2)), 0xFFFFFFFFu);
    curve->GetInterval(range);
    EXPECT_EQ(range.min, 0.2) << "the trim is kept";
    EXPECT_EQ(range.max, 0.8);
}

TEST(DrawingCurve, BoxIgnoresTheTrimAndFollowsThePlacement) {
    RkDrwCurve* raw = nullptr;
    const RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 0, 0), Point3(4, 3, 0), 2);
    ASSERT_EQ(RkDrwCurve::Create(segment.GetPointer(), raw), 0u);
    const RkgCountedPtr<RkDrwCurve> curve = Own(raw);
    // The segment from (0,0) to (4,3) has length 5 and its parameter runs along that length. The
    // trim would leave x from 0.8 to 3.2, yet the box below still spans the whole curve.
    ASSERT_EQ(curve->SetInterval(Interval(1, 4)), 0u);
    Box3 box;
    ASSERT_EQ(curve->ComputeBoundingBox(box, nullptr), 0u);
    ExpectBox(box, Point3(0, 0, 0), Point3(4, 3, 0));
    // The far corner (4,3) goes to (2 * 4 + 1, 2 * 3) = (9,6), and the near one to (1,0).
    const RkMatrix placed = ScaleAndShift(2, Point3(1, 0, 0));
    ASSERT_EQ(curve->ComputeBoundingBox(box, &placed), 0u);
    ExpectBox(box, Point3(1, 0, 0), Point3(9, 6, 0));

    ASSERT_EQ(curve->SetCurve(nullptr), 0u);
    // The box is filled first, to show that a call without a curve resets it to the empty box and
    // does not leave old extents behind.
    Box3Set(box, Point3(0, 0, 0), Point3(1, 1, 1));
    EXPECT_EQ(curve->ComputeBoundingBox(box, nullptr), 0u);
    EXPECT_LT(box.max.x, box.min.x) << "no curve: the empty box";
}

TEST(DrawingCurve3D, BoxProjectsOnThePlaneAndExtends) {
    const RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 0, 5), Point3(10, 0, 5), 3);
    RkDrwCurve3D* raw = nullptr;
    ASSERT_EQ(RkDrwCurve3D::Create(segment.GetPointer(), nullptr, raw), 0u);
    const RkgCountedPtr<RkDrwCurve3D> curve = Own(raw);
    Box3 box;
    // This box is an input too: the space curve extends what it is given, whereas RkDrwCurve
    // starts afresh. A caller who wants the curve alone must pass an empty box. The failing call
    // without a plane leaves the contents as they are, since the corner (-1,-1) is still there
    // later.
    Box3Set(box, Point3(-1, -1, 0), Point3(0, 0, 0));
    EXPECT_EQ(curve->ComputeBoundingBox(box, nullptr), 200u);

    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(RkgAxis2Placement(), plane), 0);
    ASSERT_EQ(curve->SetPlane(plane.GetPointer()), 0u);
    EXPECT_EQ(curve->GetPlane(), plane.GetPointer());
    ASSERT_EQ(curve->ComputeBoundingBox(box, nullptr), 0u);
    // The segment lies at z = 5 and is projected onto the plane z = 0, giving x from 0 to 10.
    // Joined with the earlier box, that makes x from -1 to 10 and y from -1 to 0.
    ExpectBox(box, Point3(-1, -1, 0), Point3(10, 0, 0));
    EXPECT_EQ(curve->SetPlane(nullptr), 0u);
    EXPECT_EQ(curve->GetPlane(), nullptr);
}

TEST(DrawingCurve3D, EstimateOfConics) {
    struct Case {
        double radius, chordHeight, angle, start, end;
        std::uint32_t expected;
    };
    // In the first case the chord step is 2 * acos(1 - 0.1 / 10) = 0.2831 radians, and a full turn
    // of 6.2832 holds 22.2 of them, hence 23. In the 1e6 case, 1 - 1e-18 rounds to 1 in a double,
    // so acos gives a step of 0 and the division has no finite result; it has to be bounded before
    // the cast to an integer. In the last case 1 - 3 = -2 lies outside the domain of acos.
    const Case cases[] = {
        {10, 0.1, 40, 0, 360, 32},      // chord step 0.2831: 23 -> 24 -> 32
        {10, 0.1, 40, 0, 90, 8},        // a quarter of it
        {10, 0.0, 40, 0, 360, 16},      // chord height 0 means none: the angle alone
        {10, 0.0, 0.0, 0, 360, 7},      // no criterion at all
        {10, NAN, NAN, 0, 360, 7},      // NaN meets none
        {1e6, 1e-12, 0.0, 0, 360, 1u << 30},  // a step of 0: the bound, no undefined cast
        {1.0, 3.0, 0.0, 0, 360, 2},     // chord wider than the circle: one full step
    };
    for (const Case& c : cases) {
        RkDrwCurve3D* raw = nullptr;
        const RkgCountedPtr<RkgCurve> circle = Circle(c.radius);
        // Circle parameters are in degrees here. A full circle keeps the interval it was made
        // with, and just the quarter arc is cut down.
        if (c.end - c.start != 360) {
            ASSERT_EQ(circle->SetInterval(Interval(c.start, c.end)), 0);
        }
        ASSERT_EQ(RkDrwCurve3D::Create(circle.GetPointer(), nullptr, raw), 0u);
        const RkgCountedPtr<RkDrwCurve3D> curve = Own(raw);
        RkGraphicParameters parameters;
        parameters.ChordHeight = c.chordHeight;
        parameters.Angle = c.angle;
        EXPECT_EQ(curve->EstimatePointCount(parameters, nullptr), c.expected) << c.radius << " " << c.chordHeight;
    }
}

TEST(DrawingCurve, EstimateByCurveKind) {
    RkgArray<Point3> five;
    for (int i = 0; i < 5; ++i) {
        // The points lie on a parabola, so no three of them are in line and none is redundant.
        five.Append(Point3(i, i * i, 0));
    }
    RkgCountedPtr<RkgCurve> polyline;
    ASSERT_EQ(MakePolyline(five, 3, polyline), 0);
    RkgArray<RkgCountedPtr<RkgCurve>> members;
    members.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3));
    members.Append(Segment(Point3(1, 0, 0), Point3(1, 1, 0), 3));
    RkgCountedPtr<RkgCurve> composite;
    ASSERT_EQ(MakeCompositeCurve(members, false, nullptr, 3, composite), 0);

    const RkGraphicParameters parameters;
    // A line counts its 2 ends and a polyline its 5 points. The composite gives 7, not the 4 that
    // adding up its two segments would give, so its members are not simply summed.
    for (const auto& [curve, expected] : {std::pair{Segment(Point3(0, 0, 0), Point3(1, 2, 3), 3), 2u},
                                          std::pair{polyline, 5u}, std::pair{composite, 7u}}) {
        RkDrwCurve3D* raw = nullptr;
        ASSERT_EQ(RkDrwCurve3D::Create(curve.GetPointer(), nullptr, raw), 0u);
        // The temporary handle releases the entity at the end of this statement, so `raw` must not
        // be used after it.
        EXPECT_EQ(Own(raw)->EstimatePointCount(parameters, nullptr), expected);
    }
    const RkgCountedPtr<RkgCurve> spline =
        Spline2D({Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 1, 0), Point3(3, 0, 0), Point3(4, 2, 0), Point3(5, 0, 0)});
    // The type is checked before the static_cast below, which makes no check of its own. The
    // spline's estimate is its point count, 6.
    ASSERT_EQ(spline->GetType(), RkgTypeBSplineCurve);
    EXPECT_EQ(static_cast<const RkgBSplineCurve&>(*spline).GetPointCount(), 6u);
    RkDrwCurve* raw = nullptr;
    ASSERT_EQ(RkDrwCurve::Create(spline.GetPointer(), raw), 0u);
    const RkgCountedPtr<RkDrwCurve> curve = Own(raw);
    EXPECT_EQ(curve->EstimatePointCount(parameters, nullptr), 6u);
    ASSERT_EQ(curve->SetCurve(nullptr), 0u);
    EXPECT_EQ(curve->EstimatePointCount(parameters, nullptr), 0u);
}

TEST(DrawingEntity, KindTests) {
    const RkDrwCurve3D curve;
    const RkDrwPicture picture;
    // Curve and picture share the ids from 1000164 on and part above it: 1000165 holds for the
    // curve and not for the picture, and 1000167 the other way round.
    for (std::uint32_t id : {1000170u, 1000165u, 1000164u, 1000001u, 1000041u, 1000040u}) {
        EXPECT_TRUE(curve.IsOfType(id)) << id;
    }
    EXPECT_FALSE(curve.IsOfType(1000167));
    EXPECT_EQ(curve.GetType(), 1000170u);
    for (std::uint32_t id : {1000167u, 1000164u, 1000001u, 1000041u, 1000040u}) {
        EXPECT_TRUE(picture.IsOfType(id)) << id;
    }
    EXPECT_FALSE(picture.IsOfType(1000165));
    EXPECT_EQ(picture.GetPRCType(), 140u);
    const RkDrwFilledArea area;
    const RkDrwVertices vertices;
    EXPECT_EQ(area.GetType(), 1000168u);
    EXPECT_EQ(vertices.GetType(), 1000166u);
    EXPECT_TRUE(area.IsOfType(1000164) && !area.IsOfType(1000166));
}

TEST(DrawingFilledArea, CreateAndSetters) {
    RkDrwFilledArea* raw = nullptr;
    const RkgArray<RkgCountedPtr<RkgCurve>> none;
    EXPECT_EQ(RkDrwFilledArea::Create(none, 2, 0, raw), 0xFFFFFFFFu);
    // Both arguments are bad here, an empty list and pattern 0xFFFFFFFF. The answer is 20 and not
    // the 0xFFFFFFFF of the empty list alone, which fixes the order of the checks.
    EXPECT_EQ(RkDrwFilledArea::Create(none, 2, 0xFFFFFFFF, raw), 20u) << "the pattern is checked first";
    EXPECT_EQ(raw, nullptr);

    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    curves.Append(Rectangle(0, 0, 1, 1));
    // A null curve in the list is accepted. The box below passes over it and spans the two
    // rectangles, from (0,0) to (3,4).
    curves.Append(RkgCountedPtr<RkgCurve>());
    curves.Append(Rectangle(2, 2, 3, 4));
    ASSERT_EQ(RkDrwFilledArea::Create(curves, 5, 3, raw), 0u);
    const RkgCountedPtr<RkDrwFilledArea> area = Own(raw);
    EXPECT_EQ(area->GetAreaMode(), 5u);
    EXPECT_EQ(area->GetPatternIndex(), 3u);
    EXPECT_EQ(area->GetCurves().data[0].GetPointer(), curves.data[0].GetPointer()) << "shared curves";

    // The angle is in radians and a full turn either way is still allowed. 7.0 is beyond 2 * kPi,
    // about 6.283. NaN compares false with everything, so the range test has to be one that NaN
    // fails. A refused value leaves the old angle in place.
    EXPECT_EQ(area->SetAngle(-2 * kPi), 0u);
    EXPECT_EQ(area->GetAngle(), -2 * kPi);
    EXPECT_EQ(area->SetAngle(7.0), 20u);
    EXPECT_EQ(area->SetAngle(NAN), 20u);
    EXPECT_EQ(area->GetAngle(), -2 * kPi);
    // A scale too close to 0 is refused, but a negative one is accepted, so the test is on the
    // magnitude and not on the sign.
    EXPECT_EQ(area->SetScale(1e-13), 20u);
    EXPECT_EQ(area->SetScale(-0.5), 0u);
    EXPECT_EQ(area->GetScale(), -0.5);

    Box3 box;
    ASSERT_EQ(area->ComputeBoundingBox(box, nullptr), 0u);
    ExpectBox(box, Point3(0, 0, 0), Point3(3, 4, 0));
    const RkMatrix placed = ScaleAndShift(2, Point3(0, 0, 1));
    ASSERT_EQ(area->ComputeBoundingBox(box, &placed), 0u);
    // The area is flat at z = 0, so its z is the shift alone, 2 * 0 + 1 = 1, while the corner
    // (3,4) doubles to (6,8).
    ExpectBox(box, Point3(0, 0, 1), Point3(6, 8, 1));
}

// Pictures are stored in a table of the session, so these tests need the session fixture where the
// other drawing tests do without.
class DrawingPicture : public SessionTest {};

// The bytes count up from 1, so buffers of equal length have equal content. That is what lets the
// test below expect one stored picture for two creations.
RkgArray<std::uint8_t> Bytes(std::uint32_t count) {
    RkgArray<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        bytes.Append(static_cast<std::uint8_t>(i + 1));
    }
    return bytes;
}

TEST_F(DrawingPicture, CreatorsStoreInTheSessionTable) {
    RkDrwPicture* raw = nullptr;
    // The two creators accept different formats: 4 is refused here but taken by CreateFromPixels,
    // which in turn refuses 5.
    EXPECT_EQ(RkDrwPicture::Create(4, Bytes(12), Point2(10, 5), raw), 20u);
    EXPECT_EQ(raw, nullptr);
    ASSERT_EQ(RkDrwPicture::Create(2, Bytes(8), Point2(10, 5), raw), 0u);
    const RkgCountedPtr<RkDrwPicture> compressed = Own(raw);
    const RkPictures& table = palvex::detail::RequireSession().Pictures();
    ASSERT_LT(compressed->GetPictureIndex(), table.Count());
    // The entity keeps an index, and GetPicture returns the table's own entry for it, not a copy.
    EXPECT_EQ(&compressed->GetPicture(), table.Entries().data[compressed->GetPictureIndex()].GetPointer());
    EXPECT_EQ(compressed->GetSize().x, 10.0);

    EXPECT_EQ(RkDrwPicture::CreateFromPixels(5, Bytes(12), 2, 2, Point2(1, 1), raw), 20u);
    // Format 4 takes 3 bytes per pixel, so 2 by 2 pixels need 12 bytes and 11 are one too few.
    EXPECT_EQ(RkDrwPicture::CreateFromPixels(4, Bytes(11), 2, 2, Point2(1, 1), raw), 0xFFFFFFFFu);
    // 65536 * 65536 * 3 is a multiple of 2^32 and would become 0 in 32 bits; the 12 bytes given
    // would then seem to be enough.
    EXPECT_EQ(RkDrwPicture::CreateFromPixels(4, Bytes(12), 65536, 65536, Point2(1, 1), raw), 0xFFFFFFFFu)
        << "the byte count is not wrapped to 32 bits";
    EXPECT_EQ(raw, nullptr);
    ASSERT_EQ(RkDrwPicture::CreateFromPixels(4, Bytes(12), 2, 2, Point2(1, 1), raw), 0u);
    const RkgCountedPtr<RkDrwPicture> first = Own(raw);
    ASSERT_EQ(RkDrwPicture::CreateFromPixels(4, Bytes(12), 2, 2, Point2(1, 1), raw), 0u);
    const RkgCountedPtr<RkDrwPicture> second = Own(raw);
    EXPECT_EQ(first->GetPictureIndex(), second->GetPictureIndex()) << "one picture stored once";
    // IsSame holds for two separate entities that refer to the same stored picture.
    EXPECT_TRUE(first->IsSame(*second));
    EXPECT_FALSE(first->IsSame(*compressed));
}

TEST_F(DrawingPicture, OutsideTheTableOneDefaultPicture) {
    const RkDrwPicture picture;
    // A new entity has the index 0xFFFFFFFF, which names no table entry. GetPicture still returns
    // a valid reference, to one default picture without data, so callers need no null check.
    EXPECT_EQ(picture.GetPictureIndex(), 0xFFFFFFFFu);
    const RkPicture& once = picture.GetPicture();
    EXPECT_EQ(&once, &picture.GetPicture());
    EXPECT_EQ(once.Data().size, 0u);
}

TEST_F(DrawingPicture, BoxKeepsItsSizeUnderScaling) {
    RkDrwPicture* raw = nullptr;
    ASSERT_EQ(RkDrwPicture::Create(2, Bytes(8), Point2(10, 5), raw), 0u);
    const RkgCountedPtr<RkDrwPicture> picture = Own(raw);
    Box3 box;
    ASSERT_EQ(picture->ComputeBoundingBox(box, nullptr), 0u);
    ExpectBox(box, Point3(0, 0, 0), Point3(10, 5, 0));
    const RkMatrix scaled = ScaleAndShift(2, Point3(4, 0, 0));
    ASSERT_EQ(picture->ComputeBoundingBox(box, &scaled), 0u);
    // The corners are transformed and then divided by the length of the matching column: x = 0
    // gives 4 / 2 = 2 and x = 10 gives 24 / 2 = 12. The width stays 10, but the shift is divided
    // as well.
    ExpectBox(box, Point3(2, 0, 0), Point3(12, 5, 0));

    // A column of length 0 leaves its coordinate undivided.
    RkMatrix degenerate;
    // With a zero column both x corners land on the shift, 4, and dividing by the length 0 would
    // give infinity. The y column has length 2, so 5 goes to 10 and back to 5.
    degenerate.SetColumn(0, Point3(0, 0, 0));
    degenerate.SetColumn(1, Point3(0, 2, 0));
    degenerate.SetColumn(2, Point3(0, 0, 1));
    degenerate.SetTranslation(4, 0, 0);
    ASSERT_EQ(picture->ComputeBoundingBox(box, &degenerate), 0u);
    ExpectBox(box, Point3(4, 0, 0), Point3(4, 5, 0));
    EXPECT_TRUE(std::isfinite(box.min.x) && std::isfinite(box.max.x));
}

TEST(DrawingVertices, PointsBoxAndCounters) {
    RkDrwVertices* raw = nullptr;
    ASSERT_EQ(RkDrwVertices::Create(raw), 0u);
    const RkgCountedPtr<RkDrwVertices> vertices = Own(raw);
    vertices->AddPoint(Point2(1, 2));
    vertices->AddPoint(Point2(3, -1));
    Box3 box;
    ASSERT_EQ(vertices->ComputeBoundingBox(box, nullptr), 0u);
    // Each corner mixes coordinates of both points: min takes x from the first and y from the
    // second.
    ExpectBox(box, Point3(1, -1, 0), Point3(3, 2, 0));
    const RkMatrix shifted = ScaleAndShift(1, Point3(10, 0, 0));
    ASSERT_EQ(vertices->ComputeBoundingBox(box, &shifted), 0u);
    ExpectBox(box, Point3(11, -1, 0), Point3(13, 2, 0));
    Point2 point;
    EXPECT_EQ(vertices->GetPoint(2, point), 20u);
    ASSERT_EQ(vertices->GetPoint(1, point), 0u);
    EXPECT_EQ(point.y, -1.0);
    EXPECT_TRUE(vertices->IsPointSet());
    EXPECT_EQ(vertices->EstimatePointCount(RkGraphicParameters(), nullptr), 2u);

    // Counter 5 is past the two points, so the set takes off its 2 and leaves 3 for whatever is
    // asked next. The entity pointer starts non-null to show that a miss clears it. Counter 1
    // falls inside the set and is left as the index of the point.
    std::uint32_t counter = 5;
    RkDrwEntity* entity = vertices.GetPointer();
    ASSERT_EQ(vertices->SelectPointByCounter(counter, entity), 0u);
    EXPECT_EQ(counter, 3u);
    EXPECT_EQ(entity, nullptr);
    counter = 1;
    ASSERT_EQ(vertices->SelectPointByCounter(counter, entity), 0u);
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(entity, vertices.GetPointer());

    RkTopoItem* item = vertices.GetPointer();
    // Here the whole set counts as one item, not as two points: counter 2 drops to 1 and misses,
    // and counter 0 hits. The topology item comes back null in both cases.
    counter = 2;
    ASSERT_EQ(vertices->SelectByCounter(counter, entity, item), 0u);
    EXPECT_EQ(counter, 1u);
    EXPECT_EQ(entity, nullptr);
    EXPECT_EQ(item, nullptr);
    counter = 0;
    ASSERT_EQ(vertices->SelectByCounter(counter, entity, item), 0u);
    EXPECT_EQ(entity, vertices.GetPointer());
    EXPECT_EQ(item, nullptr);
}

TEST(DrawingEntity, FixedAnswersOfTheBase) {
    const RkDrwVertices a;
    const RkDrwCurve b;
    EXPECT_EQ(&a.GetPlacement(), &b.GetPlacement()) << "one shared identity";
    EXPECT_TRUE(Matrix4IsIdentity(a.GetPlacement()));
    // The variable's own address serves as a non-null filler and is never read through; it shows
    // that GetSubItem clears the pointer even when it fails.
    RkTopoItem* item = reinterpret_cast<RkTopoItem*>(&item);
    EXPECT_EQ(a.GetSubItem(0, item), 0xFFFFFFFFu);
    EXPECT_EQ(item, nullptr);
    EXPECT_FALSE(a.ReservedTest());
    EXPECT_EQ(a.ReservedQuery(), nullptr);
    EXPECT_FALSE(b.IsPointSet());
    EXPECT_EQ(b.EstimatePointCount(RkGraphicParameters(), nullptr), 0u);

    RkgArray<RkMarkup*> markups;
    RkgArray<RkMatrix*> matrices;
    // The arrays start with different lengths and null entries, so there is nothing to free. The
    // call has to empty both, even though this entity has no markups to add.
    markups.Append(nullptr);
    matrices.Append(nullptr);
    matrices.Append(nullptr);
    const RkMatrix identity;
    EXPECT_EQ(a.GetPlacedMarkups(&identity, markups, matrices), 0u);
    EXPECT_EQ(markups.size, 0u);
    EXPECT_EQ(matrices.size, 0u);
}

}  // namespace
