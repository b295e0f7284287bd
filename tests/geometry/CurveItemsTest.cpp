/*
 * Checks how curve items and direction items hold, trim, scale, move and copy their geometry. An
 * item reaches its curve through a single-wire body, whose context carries the recorded scale, so
 * the tests look at the item, the body and the edge together. The helpers trim a curve, evaluate a
 * point or build a placement, and the tests then compare status codes, object identity and
 * evaluated points. A status of 0 means success, and operations that need geometry answer 200 on
 * an empty item.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/GeometryTestSupport.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "model/structure/RkBrepConversionOptions.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// SingleWireBody() yields a pointer to a counted pointer, hence the double dereference. The cast
// is unchecked, so the item must already have a body with a wire edge.
const RkWireEdge& EdgeOf(const RkCurve& item) {
    return *static_cast<const RkSingleWireBody&>(**item.SingleWireBody()).WireEdge();
}

// The item must have a curve. A failed evaluation is recorded but does not stop the test, so the
// returned point is then not meaningful.
Point3 PointAt(const RkCurve& item, double parameter) {
    Point3 point;
    EXPECT_EQ(item.GetCurve()->EvaluatePoint(parameter, nullptr, 0, point), 0);
    return point;
}

// The axes stay along x and y, so applying this placement moves geometry by the origin without
// turning it.
RkgAxis2Placement Shifted(const Point3& origin) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return placement;
}

// An item over the curve trimmed to [2, 5].
ItemPtr TrimmedItem(const CurvePtr& curve) {
    const Interval part(2, 5);
    RkCurve* made = nullptr;
    EXPECT_EQ(RkCurve::CreateFromCurve(curve.GetPointer(), &part, nullptr, made), 0u);
    // The counted pointer takes over the raw result. If creation failed it holds null, which is
    // why callers assert on the pointer before using it.
    return ItemPtr(made);
}

}  // namespace

TEST(RkCurveItem, ReplacingTheCurveKeepsTheBodyAndStartsUntrimmed) {
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(10, 0, 0), 3);
    const ItemPtr held = TrimmedItem(line);
    RkCurve* const made = static_cast<RkCurve*>(held.GetPointer());
    ASSERT_NE(made, nullptr);
    RkCurve& item = *made;
    ASSERT_TRUE(item.IsTrimmed());
    const RkWireEdge* const edge = &EdgeOf(item);
    RkSingleWireBody* const body = item.SingleWireBody()->GetPointer();

    // Setting the curve already held must be a no-op: the edge keeps its address and the trim
    // stays [2, 5].
    EXPECT_EQ(item.SetCurve(line.GetPointer()), 0u);
    EXPECT_EQ(&EdgeOf(item), edge) << "the held curve changes nothing";
    Interval range;
    EXPECT_EQ(item.GetTrimInterval(range).min, 2.0);
    EXPECT_EQ(range.max, 5.0);

    // A different curve goes into the same body, and the old trim is dropped because it belonged
    // to the previous curve's parameters.
    const CurvePtr other = Line3d(1.0);
    EXPECT_EQ(item.SetCurve(other.GetPointer()), 0u);
    EXPECT_EQ(item.SingleWireBody()->GetPointer(), body) << "the body stays";
    EXPECT_EQ(item.GetCurve(), other.GetPointer());
    EXPECT_FALSE(item.IsTrimmed());

    RkgArray<RkgCountedObjectWithType*> geometries;
    EXPECT_EQ(item.CollectGeometries(geometries), 0u);
    ASSERT_EQ(geometries.size, 1u);
    EXPECT_EQ(geometries.data[0], body) << "the body, not its curve";

    // An item without a body gets one when its first curve is set.
    RkCurve empty;
    EXPECT_EQ(empty.SetCurve(line.GetPointer()), 0u);
    ASSERT_TRUE(*empty.SingleWireBody());
    EXPECT_EQ(empty.SingleWireBody()->GetPointer()->Behaviour(), 0);
}

TEST(RkCurveItem, CreateFromCurveRefusesANullCurveAndARefusedInterval) {
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(10, 0, 0), 3);
    struct Case {
        const char* name;
        RkgCurve* curve;
        Interval interval;
        std::uint32_t status;
    };
    const Case cases[] = {
        {"a null curve", nullptr, Interval(0, 1), 200},
        {"an interval across the curve's end", line.GetPointer(), Interval(5, 20), 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // The pointer is preset to a non-null dummy, never dereferenced, so the null check below
        // proves that a refused call clears its output.
        RkCurve* made = reinterpret_cast<RkCurve*>(&made);
        EXPECT_EQ(RkCurve::CreateFromCurve(c.curve, &c.interval, nullptr, made), c.status) << c.name;
        EXPECT_EQ(made, nullptr) << c.name;
    }
    const RkgCountedPtr<RkTopoContext> context(new RkTopoContext(8));
    RkCurve* made = nullptr;
    // A null interval means the whole curve, so the item is not trimmed.
    ASSERT_EQ(RkCurve::CreateFromCurve(line.GetPointer(), nullptr, context.GetPointer(), made), 0u);
    // The new item arrives with no references; the counted pointer below takes the first one and
    // releases the item at the end.
    EXPECT_EQ(made->GetReferenceCount(), 0u);
    const ItemPtr held(made);
    EXPECT_FALSE(made->IsTrimmed());
    EXPECT_EQ(made->SingleWireBody()->GetPointer()->TopoContext().GetPointer(), context.GetPointer());
    // The flag set through the item must show up in the context the caller passed in, which proves
    // it is shared and not copied.
    made->SetNoSwapFlag(1);
    EXPECT_EQ(context->GetNoSwapFlag(), 1);
}

TEST(RkCurveItem, AnEmptyItemAnswersNeutralValuesAnd200) {
    RkCurve empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetCurve(), nullptr);
    EXPECT_EQ(empty.CurrentScale(), 1.0);
    // Starting from a valid range shows that the call overwrites it with the empty interval, where
    // min 1 lies above max -1.
    Interval range(0, 1);
    empty.GetTrimInterval(range);
    EXPECT_EQ(range.min, 1.0);
    EXPECT_EQ(range.max, -1.0);
    EXPECT_FALSE(empty.IsTrimmed());
    EXPECT_FALSE(empty.IsComposite());
    EXPECT_FALSE(empty.IsPolyline());
    EXPECT_EQ(empty.SetScale(2.0), 200u);
    EXPECT_EQ(empty.Shrink(), 200u);
    EXPECT_EQ(empty.Scale(2.0), 200u);
    EXPECT_EQ(empty.Transform(Shifted(Point3(1, 0, 0)), 1.0), 200u);
    // With no body there is no context to store the flag in, so the call only has to return.
    empty.SetNoSwapFlag(1);
    RkgArray<RkgCountedObjectWithType*> geometries;
    EXPECT_EQ(empty.CollectGeometries(geometries), 0u);
    EXPECT_EQ(geometries.size, 0u);

    const RkCurveParameterization none(empty);
    EXPECT_EQ(none.curve, nullptr);
    EXPECT_EQ(none.interval.min, 1.0);
    EXPECT_EQ(none.interval.max, -1.0);
    EXPECT_EQ(none.context, nullptr);
    EXPECT_EQ(none.Scale(), 1.0);
}

TEST(RkCurveItem, KindQueriesAndTheParameterizationOfATrimmedItem) {
    const CurvePtr polyline = PolylineUV();
    RkgArray<CurvePtr> pieces;
    pieces.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3));
    CurvePtr composite;
    ASSERT_EQ(MakeCompositeCurve(pieces, false, nullptr, 3, composite), 0);
    struct Case {
        const char* name;
        CurvePtr curve;
        bool composite;
        bool polyline;
    };
    for (const Case& c : {Case{"line", Line3d(), false, false}, Case{"composite", composite, true, false},
                          Case{"polyline", polyline, false, true}}) {
        const RkCurve item(c.curve.GetPointer());
        EXPECT_EQ(item.IsComposite(), c.composite) << c.name;
        EXPECT_EQ(item.IsPolyline(), c.polyline) << c.name;
    }
    RkgArray<Point3> points;
    // This leftover point shows that GetPoints replaces the array's content: the size afterwards
    // is 2, not 3.
    points.Append(Point3(9, 9, 9));
    RkOldPolyLine(polyline.GetPointer()).GetPoints(points);
    ASSERT_EQ(points.size, 2u);
    ExpectPointNear(points.data[1], Point3(1, 0, 0));
    RkOldPolyLine(Line3d().GetPointer()).GetPoints(points);
    EXPECT_EQ(points.size, 0u) << "not a polyline";
    EXPECT_TRUE(RkOldPolyLine().IsOfType(1000052));
    EXPECT_EQ(RkOldCompositeCurve().GetType(), 1000060u);
    // The clone must keep the legacy type and outlive the temporary it was copied from.
    const ItemPtr legacyCopy(RkOldCompositeCurve(composite.GetPointer()).Clone());
    EXPECT_EQ(legacyCopy->GetType(), 1000060u);

    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(10, 0, 0), 3);
    const ItemPtr held = TrimmedItem(line);
    RkCurve* const made = static_cast<RkCurve*>(held.GetPointer());
    ASSERT_NE(made, nullptr);
    // A scale other than the neutral 1 shows that the record reads it from the item.
    ASSERT_EQ(made->SetScale(0.5), 0u);
    const RkCurveParameterization record(*made);
    EXPECT_EQ(record.curve, line.GetPointer());
    EXPECT_EQ(record.interval.min, 2.0);
    EXPECT_EQ(record.interval.max, 5.0);
    EXPECT_EQ(record.context, made->SingleWireBody()->GetPointer()->TopoContext().GetPointer());
    EXPECT_EQ(record.Scale(), 0.5);
}

TEST(RkCurveItem, ShrinkAndScaleWorkThroughTheBody) {
    const CurvePtr line = Segment(Point3(0, 0, 0), Point3(10, 0, 0), 3);
    const ItemPtr held = TrimmedItem(line);
    RkCurve* const made = static_cast<RkCurve*>(held.GetPointer());
    ASSERT_NE(made, nullptr);
    // Shrinking turns the trim into the curve's own range, so the new curve starts at 2 and the
    // item no longer counts as trimmed.
    EXPECT_EQ(made->Shrink(), 0u);
    EXPECT_NE(made->GetCurve(), line.GetPointer()) << "a restricted copy";
    EXPECT_EQ(made->GetCurve()->GetInterval().min, 2.0);
    EXPECT_FALSE(made->IsTrimmed());

    // The requested factor meets the recorded scale first: 2 x 0.5 is 1.
    ASSERT_EQ(made->SetScale(0.5), 0u);
    const Point3 before = PointAt(*made, 5.0);
    EXPECT_EQ(made->Scale(2.0), 0u);
    ExpectPointNear(PointAt(*made, 5.0), before);
    // With a recorded scale of 1 the factor 2 reaches the geometry: the end at x = 5 moves to x =
    // 10. The range is read again after scaling rather than assumed.
    ASSERT_EQ(made->SetScale(1.0), 0u);
    EXPECT_EQ(made->Scale(2.0), 0u);
    ExpectPointNear(PointAt(*made, made->GetCurve()->GetInterval().max), Point3(10, 0, 0));
}

TEST(RkDirection, ALineAlongTheDirectionThroughTheOriginOrTheOrigin) {
    const double up[3] = {0, 0, 1};
    struct Case {
        const char* name;
        bool withOrigin;
        Point3 through;
    };
    for (const Case& c : {Case{"no origin", false, Point3(0, 0, 0)}, Case{"origin", true, Point3(1, 2, 3)}}) {
        double* origin = nullptr;
        if (c.withOrigin) {
            // The array is handed to the direction and not freed here. The clone must carry its
            // own array, so the addresses are compared below.
            origin = new double[3]{1, 2, 3};
        }
        const RkDirection direction(up, origin, nullptr);
        EXPECT_EQ(direction.GetType(), 1000064u) << c.name;
        EXPECT_EQ(direction.GetPRCType(), 234u) << c.name;
        EXPECT_TRUE(direction.IsOfType(1000052)) << c.name;
        ASSERT_NE(direction.GetCurve(), nullptr) << c.name;
        // Parameter 0 gives the point the line passes through, and one unit further gives the
        // direction: (1, 2, 4) minus (1, 2, 3) is (0, 0, 1).
        ExpectPointNear(PointAt(direction, 0.0), c.through);
        const Point3 along = PointAt(direction, 1.0);
        ExpectPointNear(Point3(along.x - c.through.x, along.y - c.through.y, along.z - c.through.z), Point3(0, 0, 1));
        const ItemPtr copy(direction.Clone());
        const auto& copied = static_cast<const RkDirection&>(*copy);
        EXPECT_EQ(copied.GetType(), 1000064u) << c.name;
        EXPECT_EQ(copied.GetDirection()[2], 1.0) << c.name;
        if (c.withOrigin) {
            ASSERT_NE(copied.GetOrigin(), nullptr) << c.name;
            EXPECT_NE(copied.GetOrigin(), direction.GetOrigin()) << c.name << ": duplicated";
            EXPECT_EQ(copied.GetOrigin()[1], 2.0) << c.name;
        } else {
            EXPECT_EQ(copied.GetOrigin(), nullptr) << c.name;
        }
    }
}

TEST(RkDirection, WithoutGeometryEveryOperationAnswers200) {
    RkDirection direction;
    EXPECT_TRUE(direction.IsEmpty());
    EXPECT_EQ(direction.Shrink(), 200u);
    EXPECT_EQ(direction.Scale(2.0), 200u);
    EXPECT_EQ(direction.Transform(Shifted(Point3(1, 0, 0)), 1.0), 200u);
    RkBrepModel model;
    // Presetting a real address shows that a refused conversion leaves the output alone, unlike
    // CreateFromCurve, which nulls it.
    RkBrepModel* out = &model;
    EXPECT_EQ(direction.CreateConverted(RkBrepConversionOptions(), out), 0xFFFFFFFFu);
    EXPECT_EQ(out, &model) << "out untouched";
}

TEST(RkDirection, TransformBringsThePlacementsOriginIntoTheContextUnit) {
    const double up[3] = {0, 0, 1};
    RkDirection direction(up, nullptr, nullptr);
    // The temporary curve pointer is gone after this statement, so the item must hold its own
    // reference.
    RkCurve curve(Line3d().GetPointer());
    ASSERT_EQ(direction.SetScale(2.0), 0u);
    ASSERT_EQ(curve.SetScale(2.0), 0u);
    const RkgAxis2Placement placement = Shifted(Point3(2, 4, 6));
    EXPECT_EQ(direction.Transform(placement, 1.0), 0u);
    EXPECT_EQ(curve.Transform(placement, 1.0), 0u);
    // Both items have scale 2 and get the same placement, but only the direction divides its
    // origin: (2, 4, 6) becomes (1, 2, 3), while the plain curve moves by the full (2, 4, 6).
    ExpectPointNear(PointAt(direction, 0.0), Point3(1, 2, 3), 1e-12);
    ExpectPointNear(PointAt(curve, 0.0), Point3(2, 4, 6), 1e-12);

    // A scale of 0 gives no unit to bring the origin into.
    ASSERT_EQ(direction.SetScale(0.0), 0u);
    // The direction does have geometry, so the status is 20 and not 200, and the refused call must
    // leave the line where the first transform put it.
    EXPECT_EQ(direction.Transform(placement, 1.0), 20u);
    ExpectPointNear(PointAt(direction, 0.0), Point3(1, 2, 3), 1e-12);
}
