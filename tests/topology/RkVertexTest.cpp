/*
 * Checks the three kinds of vertex through their common interface: one with a stored point and
 * tolerance, one that derives both from a list of points, and one that also keeps an object and a
 * parameter for each point. Position and tolerance of the list kinds are worked out from the
 * points, so adding, scaling or transforming points changes them too. Copies come out as raw
 * pointers with a reference count of 0, and each test puts its copy into a counted pointer at once
 * so that it is released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "topology/RkVertex.h"

namespace {

// Compares each coordinate within an absolute 1e-12, which absorbs the rounding of means and
// transforms. A failure does not stop the test; the label tells which call it came from.
void ExpectPoint(const Point3& actual, const Point3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << what;
}

// Origin (10, 0, 0), x axis along +y and y axis along -x, so (1, 0, 0) goes to (10, 1, 0). The
// check is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
RkgAxis2Placement QuarterTurnAt10() {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(Point3(10, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    return placement;
}

}  // namespace

TEST(RkVertex, KindsAndPrcCodes) {
    struct Case {
        const char* name;
        std::unique_ptr<RkVertex> vertex;
        std::uint32_t type;
        std::uint32_t prcType;
        bool multiple;
    };
    Case cases[] = {
        {"unique", std::make_unique<RkUniqueVertex>(), kRkUniqueVertexType, 144, false},
        {"multiple", std::make_unique<RkMultipleVertex>(), kRkMultipleVertexType, 143, true},
        {"parameter", std::make_unique<RkMultipleParamVertex>(), kRkMultipleParamVertexType, 143, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.vertex->GetType(), c.type) << c.name;
        EXPECT_EQ(c.vertex->GetPRCType(), c.prcType) << c.name;
        for (const std::uint32_t base : {c.type, kRkVertexType, kRkTopoItemType, kRkStepType}) {
            EXPECT_TRUE(c.vertex->IsOfType(base)) << c.name << " " << base;
        }
        EXPECT_EQ(c.vertex->IsOfType(kRkMultipleVertexType), c.multiple) << c.name;
        EXPECT_FALSE(c.vertex->IsOfType(kRkUniqueVertexType) && c.multiple) << c.name;
        EXPECT_FALSE(c.vertex->IsOfType(kRkEdgeType)) << c.name;
    }
    // The relation runs one way: a parameter vertex is a multiple vertex, but not the reverse.
    EXPECT_FALSE(RkMultipleVertex().IsOfType(kRkMultipleParamVertexType));
}

TEST(RkMultipleVertex, PositionIsTheMeanAndToleranceTheWidestPair) {
    RkMultipleVertex vertex;
    Point3 point;
    // An empty list gives the origin and tolerance 0, so the mean must not divide by the number of
    // points in that case.
    ExpectPoint(vertex.Point(point), Point3(0, 0, 0), "no point");
    EXPECT_EQ(vertex.Tolerance(), 0.0);
    vertex.ModifiablePoints().Append(Point3(0, 0, 0));
    EXPECT_EQ(vertex.SquaredTolerance(), 0.0) << "one point";
    ExpectPoint(vertex.Point(point), Point3(0, 0, 0), "one point");

    vertex.ModifiablePoints().Append(Point3(3, 4, 0));
    ExpectPoint(vertex.Point(point), Point3(1.5, 2, 0), "two points");
    // The squared distance between the two points is 3*3 + 4*4 = 25, hence a tolerance of 5. It is
    // the full distance of the pair, not the distance from the mean.
    EXPECT_DOUBLE_EQ(vertex.SquaredTolerance(), 25.0);
    EXPECT_DOUBLE_EQ(vertex.Tolerance(), 5.0);

    // Lies closer than 5 to both others, so the widest pair stays the same while the mean moves to
    // (0 + 3 + 1) / 3 = 4/3 in x and (0 + 4 + 0) / 3 = 4/3 in y. Values kept from before the
    // append would fail here.
    vertex.ModifiablePoints().Append(Point3(1, 0, 0));
    EXPECT_DOUBLE_EQ(vertex.Tolerance(), 5.0);
    ExpectPoint(vertex.Point(point), Point3(4.0 / 3.0, 4.0 / 3.0, 0), "three points");

    RkVertex* copy = nullptr;
    ASSERT_EQ(vertex.CopyTopology(copy), 0);
    const RkgCountedPtr<RkVertex> held(copy);
    EXPECT_EQ(copy->GetType(), kRkMultipleVertexType);
    EXPECT_EQ(copy->Points().size, 3u);
    EXPECT_NE(copy->Points().data, vertex.Points().data) << "the copy has its own points";
}

// Vertices built from coincident curve ends hold one point many times; a
// single point off the others, wherever it stands, still sets the spread.
TEST(RkMultipleVertex, RepeatedPointsSpreadOnlyByTheOddOneOut) {
    struct Case {
        const char* name;
        std::vector<Point3> points;
        double squared;
    };
    const Point3 p(1, 2, 3);
    // Distances along one axis give whole squares, so the checks can ask for exact equality. In
    // the last row the odd points lie 2 and 3 from p but 5 from each other, so measuring from the
    // first point alone would give 9 instead of 25. Signed zeros compare equal although their bits
    // differ, so a bytewise comparison would not see those points as one.
    const Case cases[] = {
        {"five times one point", {p, p, p, p, p}, 0.0},
        {"signed zeros coincide", {Point3(0, 0, 0), Point3(-0.0, 0, -0.0), Point3(0, -0.0, 0)}, 0.0},
        {"last one off", {p, p, p, p, Point3(1, 2, 5)}, 4.0},
        {"first one off", {Point3(4, 2, 3), p, p, p}, 9.0},
        {"two off on either side", {p, Point3(1, 0, 3), p, Point3(1, 5, 3)}, 25.0},
    };
    for (const Case& c : cases) {
        RkMultipleVertex vertex;
        for (const Point3& point : c.points) {
            vertex.ModifiablePoints().Append(point);
        }
        EXPECT_EQ(vertex.SquaredTolerance(), c.squared) << c.name;
        EXPECT_EQ(vertex.Tolerance(), std::sqrt(c.squared)) << c.name;
    }
}

TEST(RkUniqueVertex, ToleranceIsStoredAndPointsStayTheSharedEmptyList) {
    const RkUniqueVertex vertex(Point3(1, 2, 3), 0.01);
    EXPECT_DOUBLE_EQ(vertex.SquaredTolerance(), 0.0001);
    EXPECT_EQ(vertex.Tolerance(), 0.01);
    EXPECT_EQ(vertex.Points().size, 0u);
    // The address is compared, not the contents: two vertices return the very same list, so a list
    // held inside each vertex would fail.
    EXPECT_EQ(&vertex.Points(), &RkUniqueVertex(0.5).Points()) << "one shared list";
    EXPECT_EQ(&vertex.Points(), &palvex::detail::EmptyPointList());
    EXPECT_EQ(RkUniqueVertex(0.5).Tolerance(), 0.5);

    RkUniqueVertex named(Point3(1, 2, 3), 0.01);
    named.SetName(u"corner");
    RkVertex* copy = nullptr;
    ASSERT_EQ(named.CopyTopology(copy), 0);
    const RkgCountedPtr<RkVertex> held(copy);
    EXPECT_FALSE(copy->HasName()) << "a copy carries the geometry only";
    // The single reference is the one taken by held, so the copy itself arrived with none.
    EXPECT_EQ(copy->GetReferenceCount(), 1u) << "handed out with count 0";
    Point3 point;
    ExpectPoint(copy->Point(point), Point3(1, 2, 3), "copy");
    EXPECT_EQ(copy->Tolerance(), 0.01);
}

TEST(RkMultipleParamVertex, AddPointKeepsTheThreeListsOfOneLength) {
    RkMultipleParamVertex vertex;
    EXPECT_EQ(vertex.Points().size + vertex.Objects().size + vertex.Parameters().size, 0u) << "starts empty";
    int object = 0;
    // A null object is refused with 200 before a point, object or parameter is stored. The
    // overload that takes three coordinates follows the same rule.
    EXPECT_EQ(vertex.AddPoint(nullptr, 0.5, Point3(1, 0, 0)), 200);
    EXPECT_EQ(vertex.AddPoint(&object, 0.25, Point3(1, 0, 0)), 0);
    EXPECT_EQ(vertex.AddPoint(&object, 0.75, 3, 0, 0), 0);
    EXPECT_EQ(vertex.AddPoint(nullptr, 0.5, 5, 0, 0), 200);
    EXPECT_EQ(vertex.Points().size, 2u);
    EXPECT_EQ(vertex.Objects().size, 2u);
    ASSERT_EQ(vertex.Parameters().size, 2u);
    // The parameter of the refused call, 0.5, must not appear between 0.25 and 0.75, or the
    // entries would no longer belong to the points at the same index.
    EXPECT_EQ(vertex.Parameters().data[1], 0.75);
    EXPECT_DOUBLE_EQ(vertex.Tolerance(), 2.0);

    RkVertex* copy = nullptr;
    ASSERT_EQ(vertex.CopyTopology(copy), 0);
    const RkgCountedPtr<RkVertex> held(copy);
    ASSERT_EQ(copy->GetType(), kRkMultipleParamVertexType);
    // The cast relies on the type asserted just above.
    const auto& copied = static_cast<const RkMultipleParamVertex&>(*copy);
    EXPECT_EQ(copied.Objects().size, 2u);
    EXPECT_EQ(copied.Parameters().data[0], 0.25);
}

TEST(RkVertex, ScaleAndTransform) {
    RkUniqueVertex unique(Point3(1, 2, 3), 0.01);
    // Scaling works about the origin and takes the stored tolerance along: 0.01 becomes 0.02. For
    // a multiple vertex the points themselves are scaled.
    ASSERT_EQ(unique.Scale(2.0), 0);
    Point3 point;
    ExpectPoint(unique.Point(point), Point3(2, 4, 6), "scaled unique");
    EXPECT_DOUBLE_EQ(unique.Tolerance(), 0.02);

    RkMultipleVertex multiple;
    multiple.ModifiablePoints().Append(Point3(1, 0, 0));
    multiple.ModifiablePoints().Append(Point3(0, 1, 0));
    ASSERT_EQ(multiple.Scale(3.0), 0);
    ExpectPoint(multiple.Points().data[0], Point3(3, 0, 0), "scaled multiple 0");
    ExpectPoint(multiple.Points().data[1], Point3(0, 3, 0), "scaled multiple 1");

    const RkgAxis2Placement placement = QuarterTurnAt10();
    struct Case {
        double factor;
        Point3 expected;
        double tolerance;
    };
    // The factor applies to the point before the placement, not to the placement's origin: with
    // 2.0, (1, 0, 0) becomes (2, 0, 0) and then (10, 2, 0). Scaling afterwards would give x = 20.
    for (const Case& c : {Case{1.0, Point3(10, 1, 0), 0.01}, Case{2.0, Point3(10, 2, 0), 0.02}}) {
        RkUniqueVertex moved(Point3(1, 0, 0), 0.01);
        ASSERT_EQ(moved.Transform(placement, c.factor), 0);
        ExpectPoint(moved.Point(point), c.expected, "transformed unique");
        EXPECT_DOUBLE_EQ(moved.Tolerance(), c.tolerance) << c.factor;

        RkMultipleVertex many;
        many.ModifiablePoints().Append(Point3(1, 0, 0));
        ASSERT_EQ(many.Transform(placement, c.factor), 0);
        ExpectPoint(many.Points().data[0], c.expected, "transformed multiple");
    }

    // The result may overwrite its own input, so all three coordinates must be read before one is
    // written. If x were set to 10 first and then read again for y, y would come out as 10 instead
    // of 1.
    Point3 inPlace(1, 0, 0);
    ASSERT_EQ(TransformPointByPlacement(placement, inPlace, inPlace), 0);
    ExpectPoint(inPlace, Point3(10, 1, 0), "input and output the same point");
}
