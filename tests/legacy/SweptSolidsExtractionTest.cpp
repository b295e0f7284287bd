// Swept-area solids give copies of their contours and their extrusion vector
// or revolution axis.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkPoint.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "legacy/extraction/CsgExtraction.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

#include "CsgExtractionTestSupport.h"
#include "support/SessionTest.h"

namespace {

using namespace csgtest;

// Checks what swept-area solids give when they are extracted: copies of their contours, followed
// where it can be built by a line for the extrusion or the axis of revolution. Small factories
// build contours, planes and solids, and the solids go as counted pointers into a table with the
// expected status, names and geometry. The main test extracts each row into an output that already
// holds a stray point and compares the items one by one. Two further tests cover mode 2, which
// leaves the output empty, and the placement of a transformed solid whose contour has its own
// coordinate system.
class SweptSolidsExtraction : public palvex::test::SessionTest {};

// A contour item of straight sides through the corners in order.
RkgCountedPtr<RkCurve> Contour(std::vector<Point3> corners) {
    RkgArray<RkgCountedPtr<RkgCurve>> sides;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list. Five corners
    // give four sides.
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        RkgCountedPtr<RkgCurve> side;
        EXPECT_EQ(MakeLineFromPoints(corners[i], corners[i + 1], 3, side), 0);
        sides.Append(side);
    }
    return RkgCountedPtr<RkCurve>(new RkCurve(new RkgCompositeCurve(sides, false, nullptr, 3)));
}

// Starts and ends at (0, 0, z). The extrusion rows expect their vector to begin at that point
// unless a plane moves it.
RkgCountedPtr<RkCurve> Square(double z = 0.0) {
    return Contour({{0, 0, z}, {2, 0, z}, {2, 2, z}, {0, 2, z}, {0, 0, z}});
}

// The normal is handed on as given and need not have length 1; one row passes (0, 1, 1).
RkgCountedPtr<RkPlane> PlaneAt(Point3 origin, Point3 normal) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.InitializeFromAxis(origin, normal), 0);
    RkgSurface* surface = nullptr;
    EXPECT_EQ(MakePlane(placement, surface), 0);
    return RkgCountedPtr<RkPlane>(new RkPlane(surface));
}

// Returns the pointer it was given, so that a new solid can be filled within one expression and
// keep its own type. Null profiles are appended like others and make the gaps in the numbering.
// Nothing owns the solid until the caller wraps it in a counted pointer.
template <class Solid>
Solid* WithProfiles(Solid* solid, std::vector<RkgCountedPtr<RkCurve>> profiles) {
    for (const auto& profile : profiles) {
        solid->Profiles.Append(profile);
    }
    return solid;
}

// The direction keeps its length, which counts in the result: (0, 0, 2) with depth 5 gives a
// vector 10 long.
RkSolidOfLinearExtrusion* Extrusion(Point3 direction, double depth, std::vector<RkgCountedPtr<RkCurve>> profiles) {
    auto* solid = WithProfiles(new RkSolidOfLinearExtrusion(), std::move(profiles));
    solid->Direction = direction;
    solid->Depth = depth;
    return solid;
}

// The profile and the direction are fixed, so the prism rows differ only in depth and planes. A
// null pointer stands for an absent plane.
RkTruncatedPrism* Prism(double depth, RkgCountedPtr<RkPlane> first, RkgCountedPtr<RkPlane> second) {
    auto* prism = WithProfiles(new RkTruncatedPrism(), {Square()});
    prism->Direction = Point3(0, 0, 1);
    prism->Depth = depth;
    prism->FirstPlane = first;
    prism->SecondPlane = second;
    return prism;
}

// The axis origin need not lie at the contour's height; the expected line shows which part of the
// axis is used.
RkSolidOfRevolution* Revolution(RkgCountedPtr<RkCurve> contour, Point3 origin, Point3 axis) {
    auto* solid = WithProfiles(new RkSolidOfRevolution(), {contour});
    solid->AxisOrigin = origin;
    solid->RevolutionAxis = axis;
    return solid;
}

// The corners of Square() at z = 0, in the same order. The two must be changed together.
const std::vector<Point3> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};

// Rows are copied from an initializer list into the vector, which works because the node is a
// counted pointer. Names and items are both in output order.
struct Row {
    const char* name;
    RkgCountedPtr<RkCsgBooleanOperand> node;
    // Matters to the revolutions. The nearly closed contour has ends 1e-6 apart, within 1e-3, so
    // its axis line spans the contour's extent from z = 0 to 2. The distance between the projected
    // ends would be only 1e-6.
    double tolerance;
    // The rows with 200 still expect their contour, so a failure to build the construction line
    // does not undo the items already delivered.
    std::uint32_t status;
    std::vector<std::u16string> names;
    std::vector<ExpectedItem> items;
};

TEST_F(SweptSolidsExtraction, EachClassGivesItsContoursThenItsConstructionLine) {
    // Kept outside the table so that its reference count can be checked after the loop.
    const RkgCountedPtr<RkCurve> named = Square(5);
    named->SetName(u"Base");
    // A bare line instead of a composite: the extrusion copies it but gives no vector, and the
    // status stays 0.
    const RkgCountedPtr<RkCurve> line(new RkCurve(new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 1))));
    // Closed within 1e-6: its box runs from (1, 0, 0) to (3, 0, 2).
    const RkgCountedPtr<RkCurve> nearlyClosed = Contour({{1, 0, 0}, {3, 0, 0}, {3, 0, 2}, {1, 0, 2}, {1, 0, 1e-6}});
    // Prism numbers, all along z: a second plane through (0, 0, 4) with normal (0, 1, 1) meets the
    // axis at z = 4, which overrides the depth of 10. A first plane at z = 1 alone gives 1 + 10 =
    // 11 as the end. Without a depth, origins (0, 0, 1) and (3, 0, 5) are sqrt(9 + 16) = 5 apart,
    // so the end is 1 + 5 = 6.
    const std::vector<Row> rows = {
        {"contours with a gap",
         RkgCountedPtr<RkCsgBooleanOperand>(WithProfiles(new RkSweptAreaSolid(), {Square(), nullptr, Square(1)})),
         0.0, 0, {u"Contour 1", u"Contour 3"}, {ContourOf(kSquare), ContourOf({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}, {0, 0, 1}})}},
        {"a named contour keeps its name",
         RkgCountedPtr<RkCsgBooleanOperand>(WithProfiles(new RkSweptAreaSolid(), {named})), 0.0, 0, {u"Base"},
         {ContourOf({{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}, {0, 0, 5}})}},
        {"extrusion along a direction 2 long",
         RkgCountedPtr<RkCsgBooleanOperand>(Extrusion({0, 0, 2}, 5, {Square()})), 0.0, 0,
         {u"Contour 1", u"Extrusion vector"}, {ContourOf(kSquare), SegmentOf({0, 0, 0}, {0, 0, 10})}},
        {"extrusion from the first present contour",
         RkgCountedPtr<RkCsgBooleanOperand>(Extrusion({1, 0, 0}, 3, {nullptr, Square(1)})), 0.0, 0,
         {u"Contour 2", u"Extrusion vector"},
         {ContourOf({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}, {0, 0, 1}}), SegmentOf({0, 0, 1}, {3, 0, 1})}},
        {"extrusion of depth 0", RkgCountedPtr<RkCsgBooleanOperand>(Extrusion({0, 0, 1}, 0, {Square()})), 0.0, 0,
         {u"Contour 1"}, {ContourOf(kSquare)}},
        {"extrusion of a contour that is no composite",
         RkgCountedPtr<RkCsgBooleanOperand>(Extrusion({0, 0, 1}, 4, {line})), 0.0, 0, {u"Contour 1"},
         {SegmentOf({0, 0, 0}, {1, 0, 0})}},
        {"prism, depth 10, second plane only",
         RkgCountedPtr<RkCsgBooleanOperand>(Prism(10, nullptr, PlaneAt({0, 0, 4}, {0, 1, 1}))), 0.0, 0,
         {u"Contour 1", u"Extrusion vector"}, {ContourOf(kSquare), SegmentOf({0, 0, 0}, {0, 0, 4})}},
        {"prism, depth 10, first plane only",
         RkgCountedPtr<RkCsgBooleanOperand>(Prism(10, PlaneAt({5, 5, 1}, {0, 0, 1}), nullptr)), 0.0, 0,
         {u"Contour 1", u"Extrusion vector"}, {ContourOf(kSquare), SegmentOf({0, 0, 1}, {0, 0, 11})}},
        {"prism between two planes",
         RkgCountedPtr<RkCsgBooleanOperand>(Prism(10, PlaneAt({0, 0, 1}, {0, 0, 1}), PlaneAt({0, 0, 3}, {0, 0, -1}))),
         0.0, 0, {u"Contour 1", u"Extrusion vector"}, {ContourOf(kSquare), SegmentOf({0, 0, 1}, {0, 0, 3})}},
        // The second plane runs along the axis: the length comes from the
        // planes' origins, 5 apart.
        {"prism without depth",
         RkgCountedPtr<RkCsgBooleanOperand>(Prism(0, PlaneAt({0, 0, 1}, {0, 0, 1}), PlaneAt({3, 0, 5}, {1, 0, 0}))),
         0.0, 0, {u"Contour 1", u"Extrusion vector"}, {ContourOf(kSquare), SegmentOf({0, 0, 1}, {0, 0, 6})}},
        {"prism without depth or second plane",
         RkgCountedPtr<RkCsgBooleanOperand>(Prism(0, PlaneAt({0, 0, 1}, {0, 0, 1}), nullptr)), 0.0, 200,
         {u"Contour 1"}, {ContourOf(kSquare)}},
        {"prism without depth, a plane without surface",
         RkgCountedPtr<RkCsgBooleanOperand>(Prism(-1, PlaneAt({0, 0, 1}, {0, 0, 1}), RkgCountedPtr<RkPlane>(new RkPlane()))),
         0.0, 200, {u"Contour 1"}, {ContourOf(kSquare)}},
        {"revolution of an open contour",
         RkgCountedPtr<RkCsgBooleanOperand>(Revolution(Contour({{1, 0, 0}, {3, 0, 1}, {2, 0, 3}}), {0, 0, -1}, {0, 0, 1})),
         1e-3, 0, {u"Contour 1", u"Revolution axis"},
         {ContourOf({{1, 0, 0}, {3, 0, 1}, {2, 0, 3}}), SegmentOf({0, 0, 0}, {0, 0, 3})}},
        {"revolution of a contour closed within the tolerance",
         RkgCountedPtr<RkCsgBooleanOperand>(Revolution(nearlyClosed, {0, 0, 0}, {0, 0, 1})), 1e-3, 0,
         {u"Contour 1", u"Revolution axis"},
         {ContourOf({{1, 0, 0}, {3, 0, 0}, {3, 0, 2}, {1, 0, 2}, {1, 0, 1e-6}}), SegmentOf({0, 0, 0}, {0, 0, 2})}},
        {"revolution about a tilted axis",
         RkgCountedPtr<RkCsgBooleanOperand>(Revolution(Contour({{2, 0, 0}, {0, 4, 0}}), {0, 0, 0}, {0, 1, 0})), 1e-3,
         0, {u"Contour 1", u"Revolution axis"}, {ContourOf({{2, 0, 0}, {0, 4, 0}}), SegmentOf({0, 0, 0}, {0, 4, 0})}},
    };
    for (const Row& row : rows) {
        Output output;
        // A stray item that must be gone afterwards; if it stayed, the names and items would no
        // longer match.
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
        EXPECT_EQ(row.node->Extract(WithMode(1), row.tolerance, output), row.status) << row.name;
        EXPECT_EQ(Names(output), row.names) << row.name;
        ExpectItems(output, row.items, row.name);
        // The cast is unchecked and holds only because the rows are built from swept-area solids.
        // A row with another kind of operand would make it undefined.
        const auto& profiles = static_cast<const RkSweptAreaSolid&>(*row.node).Profiles;
        for (std::uint32_t i = 0; i < output.size; ++i) {
            for (std::uint32_t k = 0; k < profiles.size; ++k) {
                EXPECT_NE(output.data[i].GetPointer(), profiles.data[k].GetPointer()) << row.name << ": copies";
            }
        }
    }
    // The outputs of the loop are gone by now, so the two holders are this pointer and the solid
    // in the table. A higher count would mean that extraction took a reference and never gave it
    // back.
    EXPECT_EQ(named->GetReferenceCount(), 2u) << "the solid and this test hold it, no output does";
}

TEST_F(SweptSolidsExtraction, ModeTwoGivesNothingAndAPrismWithoutItsPlanesDoesNotRaise) {
    // The prism without depth and planes has nothing to measure a length from, and such a prism
    // fails with 200 in mode 1. In mode 2 it must return 0.
    const RkgCountedPtr<RkCsgBooleanOperand> nodes[] = {
        RkgCountedPtr<RkCsgBooleanOperand>(WithProfiles(new RkSweptAreaSolid(), {Square()})),
        RkgCountedPtr<RkCsgBooleanOperand>(Extrusion({0, 0, 1}, 5, {Square()})),
        RkgCountedPtr<RkCsgBooleanOperand>(Prism(10, nullptr, nullptr)),
        RkgCountedPtr<RkCsgBooleanOperand>(Prism(0, nullptr, nullptr)),
        RkgCountedPtr<RkCsgBooleanOperand>(Revolution(Square(), {0, 0, 0}, {0, 0, 1})),
    };
    for (const auto& node : nodes) {
        Output output;
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
        EXPECT_EQ(node->Extract(WithMode(2), 1e-3, output), 0u) << node->GetType();
        EXPECT_EQ(output.size, 0u) << node->GetType();
    }
}

TEST_F(SweptSolidsExtraction, APlacedSolidMovesItsContourCopiesAfterTheirOwnSystemAndLocatesItsLine) {
    const RkgCountedPtr<RkCurve> contour = Square();
    const RkgCountedPtr<RkCoordinateSystem> own(new RkCoordinateSystem(Translation(Point3(1, 0, 0))));
    // The test keeps its own reference to the system, so that the address can still be compared
    // after the extractions.
    contour->SetCoordinateSystem(own.GetPointer());
    // Both solids share one contour. If the first extraction moved it, the second would start from
    // the moved contour and show a wrong place.
    const RkgCountedPtr<RkCsgBooleanOperand> solids[] = {
        RkgCountedPtr<RkCsgBooleanOperand>(Extrusion({0, 0, 1}, 5, {contour})),
        RkgCountedPtr<RkCsgBooleanOperand>(Revolution(contour, {0, 0, 0}, {0, 1, 0})),
    };
    for (const auto& solid : solids) {
        solid->Transformation = Translation(Point3(0, 0, 10));
        Output output;
        // Mode 3 delivers items as mode 1 does, in contrast to mode 2.
        ASSERT_EQ(solid->Extract(WithMode(3), 1e-3, output), 0u);
        ASSERT_EQ(output.size, 2u);
        // The contour's own (1, 0, 0) and the solid's (0, 0, 10) add up to (1, 0, 10). Both are
        // translations, so this sum would be the same in either order.
        CSG_EXPECT_POINT(Placed(*output.data[0], Point3(0, 0, 0)), 1, 0, 10, "the contour copy: both moves");
        CSG_EXPECT_POINT(Placed(*output.data[1], Point3(0, 0, 0)), 0, 0, 10, "the line: the solid's own");
        EXPECT_EQ(contour->GetCoordinateSystem(), own.GetPointer()) << "the solid's contour does not move";
    }
}

}  // namespace
