// Plane sections of kit B-reps: the cube cut across and along its faces, the
// identified edges handed out once per map, the plane sized to each face,
// the pieces along edges already taken, and the refused normals.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/services/RkKitSections.h"
#include "base/util/RkMapPtrToPtr.h"
#include "iw/core/IwAttribute.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/KitSectionBuilders.h"

namespace rkeval {
namespace {

using namespace palvex::test;
using Curves = RkgArray<RkgCountedPtr<RkgCurve>>;
using Ends = std::pair<Point3, Point3>;

constexpr double kTolerance = 1e-6;

Point3 At(const RkgCurve& curve, double t) {
    const double tolerance = 5e-9;
    Point3 p;
    EXPECT_EQ(curve.Evaluate(t, 0, &tolerance, 1, &p), 0);
    return p;
}

Ends EndsOf(const RkgCurve& curve) {
    const Interval range = curve.GetInterval();
    return {At(curve, range.min), At(curve, range.max)};
}

bool SameSegment(const Ends& a, const Ends& b) {
    return (Point3Distance(a.first, b.first) < kTolerance && Point3Distance(a.second, b.second) < kTolerance) ||
           (Point3Distance(a.first, b.second) < kTolerance && Point3Distance(a.second, b.first) < kTolerance);
}

// Every expected segment is one output curve, straight between its ends,
// and nothing else came out.
::testing::AssertionResult AreSegments(const Curves& out, const std::vector<Ends>& expected) {
    if (out.size != expected.size())
        return ::testing::AssertionFailure() << out.size << " curves for " << expected.size() << " segments";
    std::vector<bool> used(expected.size(), false);
    for (std::uint32_t i = 0; i < out.size; ++i) {
        const RkgCurve& curve = *out.data[i];
        const Ends ends = EndsOf(curve);
        bool found = false;
        for (std::size_t k = 0; k < expected.size() && !found; ++k) {
            if (!used[k] && SameSegment(ends, expected[k])) used[k] = found = true;
        }
        if (!found)
            return ::testing::AssertionFailure() << "curve " << i << " from (" << ends.first.x << ", " << ends.first.y
                                                 << ", " << ends.first.z << ") to (" << ends.second.x << ", "
                                                 << ends.second.y << ", " << ends.second.z << ") is no expected one";
        // Straight: the middle on the chord.
        const Interval range = curve.GetInterval();
        const Point3 middle = At(curve, 0.5 * (range.min + range.max));
        const Point3 chordMiddle((ends.first.x + ends.second.x) / 2, (ends.first.y + ends.second.y) / 2,
                                 (ends.first.z + ends.second.z) / 2);
        if (Point3Distance(middle, chordMiddle) > kTolerance)
            return ::testing::AssertionFailure() << "curve " << i << " is not straight";
    }
    return ::testing::AssertionSuccess();
}

// The four sides of the square at the height along the axis (0 x, 1 y,
// 2 z) of the unit cube.
std::vector<Ends> SquareAt(int axis, double height) {
    const auto p = [&](double a, double b) {
        double c[3];
        c[axis] = height;
        c[(axis + 1) % 3] = a;
        c[(axis + 2) % 3] = b;
        return Point3(c[0], c[1], c[2]);
    };
    return {{p(0, 0), p(1, 0)}, {p(1, 0), p(1, 1)}, {p(1, 1), p(0, 1)}, {p(0, 1), p(0, 0)}};
}

using KitSectionsTest = KitSession;

TEST_F(KitSectionsTest, PlanesAcrossTheCubeGiveTheSquaresOfTheirHeight) {
    const struct {
        const char* name;
        Point3 point;
        Point3 normal;
        int axis;
        double height;
    } rows[] = {
        {"z = 0.5", Point3(0.3, 0.2, 0.5), Point3(0, 0, 1), 2, 0.5},
        {"x = 0.25, normal reversed", Point3(0.25, 4, -3), Point3(-1, 0, 0), 0, 0.25},
        {"y = 0.9", Point3(0, 0.9, 0), Point3(0, 1, 0), 1, 0.9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SolidFixture cube = IdentifiedCube();
        const KitBrep brep = KitBrepOf(*cube.data);
        ASSERT_NE(brep, nullptr);
        RkMapPtrToPtr identifiers;
        Curves out;
        EXPECT_EQ(SectionIwBrepByPlane(brep.get(), row.point, row.normal, 1.0, 1e-6, identifiers, out), 0);
        EXPECT_TRUE(AreSegments(out, SquareAt(row.axis, row.height)));
        EXPECT_EQ(identifiers.GetCount(), 0u);  // no edge lies in these planes
    }
}

// In a face's plane the face's edges come out once each; the side faces
// meet the plane along the same edges and their lines there are dropped.
TEST_F(KitSectionsTest, AFacesOwnPlaneGivesItsEdgesOnceAndTheSideLinesGo) {
    const struct {
        const char* name;
        Point3 point;
        Point3 normal;
        int axis;
        double height;
    } rows[] = {
        {"bottom", Point3(0, 0, 0), Point3(0, 0, 1), 2, 0.0},
        {"top, normal down", Point3(0.5, 0.5, 1), Point3(0, 0, -1), 2, 1.0},
        {"x = 1", Point3(1, 0, 0), Point3(1, 0, 0), 0, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SolidFixture cube = IdentifiedCube();
        const KitBrep brep = KitBrepOf(*cube.data);
        ASSERT_NE(brep, nullptr);
        RkMapPtrToPtr identifiers;
        Curves out;
        EXPECT_EQ(SectionIwBrepByPlane(brep.get(), row.point, row.normal, 1.0, 1e-6, identifiers, out), 0);
        EXPECT_TRUE(AreSegments(out, SquareAt(row.axis, row.height)));
        EXPECT_EQ(identifiers.GetCount(), 4u);
        // A second call with the same map hands nothing out again.
        Curves again;
        EXPECT_EQ(SectionIwBrepByPlane(brep.get(), row.point, row.normal, 1.0, 1e-6, identifiers, again), 0);
        EXPECT_EQ(again.size, 0u);
        EXPECT_EQ(identifiers.GetCount(), 4u);
    }
}

// A flat face in the plane hands out only identified edges, and never an
// intersection curve; a curved face whose edges lie in the plane hands its
// edges out as meeting the plane, identified or not.
TEST_F(KitSectionsTest, OnlyFlatFacesCountAsLyingInThePlane) {
    const struct {
        const char* name;
        SurfacePtr surface;
        std::uint32_t curves;
    } rows[] = {
        {"a plane", Plane(), 0},
        {"a flat B-spline", BulgedPatch(0.0), 0},
        {"a bulged B-spline", BulgedPatch(0.3), 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SolidFixture square = SquareFaceOn(row.surface);
        const KitBrep brep = KitBrepOf(*square.data);
        ASSERT_NE(brep, nullptr);
        RkMapPtrToPtr identifiers;
        Curves out;
        EXPECT_EQ(SectionIwBrepByPlane(brep.get(), Point3(0, 0, 0), Point3(0, 0, 1), 1.0, 1e-6, identifiers, out), 0);
        if (row.curves == 0) {
            EXPECT_EQ(out.size, 0u);
        } else {
            EXPECT_TRUE(AreSegments(out, SquareAt(2, 0.0)));
        }
        EXPECT_EQ(identifiers.GetCount(), 0u);
    }
}

// A bulge cut below its top: the contour comes out closed, in the plane and
// inside the face.
TEST_F(KitSectionsTest, ACurvedFaceIsCutAlongAClosedContour) {
    const struct {
        double height;
        bool cut;
    } rows[] = {{0.05, true}, {0.12, true}, {0.5, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.height);
        SolidFixture square = SquareFaceOn(BulgedPatch(0.3));
        const KitBrep brep = KitBrepOf(*square.data);
        ASSERT_NE(brep, nullptr);
        RkMapPtrToPtr identifiers;
        Curves out;
        EXPECT_EQ(SectionIwBrepByPlane(brep.get(), Point3(0, 0, row.height), Point3(0, 0, 1), 1.0, 1e-6, identifiers,
                                       out),
                  0);
        EXPECT_EQ(out.size != 0, row.cut);
        std::vector<Point3> ends;
        for (std::uint32_t i = 0; i < out.size; ++i) {
            const RkgCurve& curve = *out.data[i];
            const Interval range = curve.GetInterval();
            for (int k = 0; k <= 20; ++k) {
                const Point3 p = At(curve, range.min + (range.max - range.min) * k / 20);
                EXPECT_NEAR(p.z, row.height, 1e-6);
                EXPECT_GT(p.x, 0.0);
                EXPECT_LT(p.x, 1.0);
                EXPECT_GT(p.y, 0.0);
                EXPECT_LT(p.y, 1.0);
            }
            const Ends e = EndsOf(curve);
            ends.push_back(e.first);
            ends.push_back(e.second);
        }
        // Closed: every end meets another end.
        for (std::size_t i = 0; i < ends.size(); ++i) {
            std::size_t meets = 0;
            for (std::size_t k = 0; k < ends.size(); ++k)
                if (k != i && Point3Distance(ends[i], ends[k]) < 1e-5) ++meets;
            EXPECT_GE(meets, 1u) << "end " << i;
        }
    }
}

TEST_F(KitSectionsTest, ASecondBrepWithTheSameIdentifiersAddsNothingThroughTheSameMap) {
    SolidFixture first = IdentifiedCube();
    SolidFixture second = IdentifiedCube();
    const KitBrep a = KitBrepOf(*first.data);
    const KitBrep b = KitBrepOf(*second.data);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    RkMapPtrToPtr identifiers;
    Curves out;
    EXPECT_EQ(SectionIwBrepByPlane(a.get(), Point3(0, 0, 0), Point3(0, 1, 0), 1.0, 1e-6, identifiers, out), 0);
    EXPECT_TRUE(AreSegments(out, SquareAt(1, 0.0)));
    EXPECT_EQ(SectionIwBrepByPlane(b.get(), Point3(0, 0, 0), Point3(0, 1, 0), 1.0, 1e-6, identifiers, out), 0);
    EXPECT_EQ(out.size, 0u);
    // A fresh map hands them out again.
    RkMapPtrToPtr fresh;
    EXPECT_EQ(SectionIwBrepByPlane(b.get(), Point3(0, 0, 0), Point3(0, 1, 0), 1.0, 1e-6, fresh, out), 0);
    EXPECT_TRUE(AreSegments(out, SquareAt(1, 0.0)));
}

// Without trim curves on the kit's edge-uses the first face's cut cannot be
// trimmed: the section ends there, what went out before stays out.
TEST_F(KitSectionsTest, AFailingStepEndsTheSectionAndKeepsWhatWasHandedOut) {
    SolidFixture cube = UnitCube();  // no UV curves
    for (std::size_t i = 0; i < cube.edges.size(); ++i) {
        auto* identifier = new RkgAdditionalDataBaseTypes(107, 1, 0);
        identifier->words.Append(static_cast<std::uint32_t>(i + 1));
        cube.edges[i]->AddAdditionalData(identifier);
    }
    MarkFirstLoopsOuter(*cube.data);
    const KitBrep brep = KitBrepOf(*cube.data);
    ASSERT_NE(brep, nullptr);
    RkMapPtrToPtr identifiers;
    Curves out;
    // The first face (x = 0) hands out its bottom edge, then fails to trim.
    EXPECT_EQ(SectionIwBrepByPlane(brep.get(), Point3(0, 0, 0), Point3(0, 0, 1), 1.0, 1e-6, identifiers, out), -1);
    EXPECT_TRUE(AreSegments(out, {{Point3(0, 0, 0), Point3(0, 1, 0)}}));
    EXPECT_EQ(identifiers.GetCount(), 1u);
    // Across the cube no edge goes out before the failure.
    Curves across;
    RkMapPtrToPtr fresh;
    EXPECT_EQ(SectionIwBrepByPlane(brep.get(), Point3(0, 0, 0.5), Point3(0, 0, 1), 1.0, 1e-6, fresh, across), -1);
    EXPECT_EQ(across.size, 0u);
}

TEST_F(KitSectionsTest, PlanesMissingTheCubeGiveNothing) {
    const struct {
        const char* name;
        Point3 point;
        Point3 normal;
    } rows[] = {
        {"above", Point3(0, 0, 5), Point3(0, 0, 1)},
        {"beside, tilted", Point3(-3, 0, 0), Point3(1, 1, 0)},
        {"just past a corner", Point3(1.001, 1.001, 1.001), Point3(1, 1, 1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SolidFixture cube = IdentifiedCube();
        const KitBrep brep = KitBrepOf(*cube.data);
        ASSERT_NE(brep, nullptr);
        RkMapPtrToPtr identifiers;
        Curves out;
        out.Append(Segment(Point3(0, 0, 0), Point3(1, 0, 0)));  // emptied by the call
        EXPECT_EQ(SectionIwBrepByPlane(brep.get(), row.point, row.normal, 1.0, 1e-6, identifiers, out), 0);
        EXPECT_EQ(out.size, 0u);
    }
}

// The normal is made unit length first: the toolkit's distances refuse any
// other, which left every vertex off the plane.
TEST_F(KitSectionsTest, NormalsOfAnyLengthCutAlikeAndAZeroOneIsRefused) {
    const struct {
        const char* name;
        Point3 normal;
        std::int32_t status;
    } rows[] = {
        {"unit", Point3(0, 0, 1), 0},
        {"length 2", Point3(0, 0, 2), 0},
        {"length 1e-3", Point3(0, 0, 1e-3), 0},
        {"zero", Point3(0, 0, 0), -1},
        {"not a number", Point3(0, std::nan(""), 1), -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SolidFixture cube = IdentifiedCube();
        const KitBrep brep = KitBrepOf(*cube.data);
        ASSERT_NE(brep, nullptr);
        RkMapPtrToPtr identifiers;
        Curves out;
        // In the bottom face's plane: the vertex tests decide what comes out.
        EXPECT_EQ(SectionIwBrepByPlane(brep.get(), Point3(0, 0, 0), row.normal, 1.0, 1e-6, identifiers, out),
                  row.status);
        if (row.status == 0) {
            EXPECT_TRUE(AreSegments(out, SquareAt(2, 0.0)));
            EXPECT_EQ(identifiers.GetCount(), 4u);
        } else {
            EXPECT_EQ(out.size, 0u);
            EXPECT_EQ(identifiers.GetCount(), 0u);
        }
    }
    RkMapPtrToPtr identifiers;
    Curves out;
    EXPECT_EQ(SectionIwBrepByPlane(nullptr, Point3(0, 0, 0), Point3(0, 0, 1), 1.0, 1e-6, identifiers, out), -1);
}

// The cutting plane spans twice the face's box radius r; past the toolkit's
// unbounded range its parameters are slowed by k and its domain shrinks to
// match.
TEST_F(KitSectionsTest, TheCuttingPlaneIsSizedToTheFace) {
    const struct {
        const char* name;
        double halfX, halfY;  // the face's half sides; r is half the diagonal
        double scale;
    } rows[] = {
        {"r = 10000", 6000, 8000, (20000.0 / 12345.0) * 1.5},
        {"r = 5", 3, 4, 1.0},
        {"2r just under 12345", 3703.5, 4938.0 - 1e-3, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IwAxis2Placement frame;
        ASSERT_EQ(frame.Set({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1000u);
        IwPlane* made = nullptr;
        ASSERT_EQ(IwPlane::CreatePlane(kit, frame, made), 1000u);
        const std::unique_ptr<IwPlane, void (*)(IwPlane*)> face(made, [](IwPlane* p) { p->Destroy(1); });
        const IwExtent2d domain{{-row.halfX, row.halfX}, {-row.halfY, row.halfY}};
        ASSERT_EQ(face->RestrictDomain(domain), 1000u);
        IwTA<IwCurve*> curves;
        IwPlane* cutter = nullptr;
        // The plane x = 1 across the face.
        EXPECT_EQ(IntersectSurfaceWithPlane(*face, kit, domain, {1, 0, 0}, {1, 0, 0}, 1e-6, 1e-6, curves, cutter),
                  1000u);
        ASSERT_NE(cutter, nullptr);
        const double reach = std::sqrt(row.halfX * row.halfX + row.halfY * row.halfY) * 2.0;
        double alongX = 0.0, alongY = 0.0;
        cutter->GetParameterScale(alongX, alongY);
        EXPECT_NEAR(alongX, row.scale, 1e-12 * row.scale);
        EXPECT_NEAR(alongY, row.scale, 1e-12 * row.scale);
        const IwExtent2d square = cutter->GetUVDomain();
        const double limit = reach / row.scale;
        EXPECT_NEAR(square.u.min, -limit, 1e-9 * limit);
        EXPECT_NEAR(square.u.max, limit, 1e-9 * limit);
        EXPECT_NEAR(square.v.min, -limit, 1e-9 * limit);
        EXPECT_NEAR(square.v.max, limit, 1e-9 * limit);
        // The cut runs along y over the whole face.
        ASSERT_EQ(curves.GetSize(), 1u);
        IwVector3d a{}, b{};
        const IwExtent1d range = curves[0]->GetInterval();
        ASSERT_EQ(curves[0]->EvaluatePoint(range.min, a), 1000u);
        ASSERT_EQ(curves[0]->EvaluatePoint(range.max, b), 1000u);
        EXPECT_NEAR(a.x, 1.0, 1e-6);
        EXPECT_NEAR(b.x, 1.0, 1e-6);
        EXPECT_NEAR(std::fabs(b.y - a.y), 2 * row.halfY, 1e-6 * row.halfY);
        for (std::uint32_t i = 0; i < curves.GetSize(); ++i) curves[i]->Destroy(1);
        cutter->Destroy(1);
    }
}

// Through the whole section: a face past the toolkit's unbounded range is
// cut by the rescaled plane and the cut trimmed to it.
TEST_F(KitSectionsTest, AFaceOfBoxRadius10000IsCutAcross) {
    SolidFixture face = SquareFaceOn(Plane(), Point2(-6000, -8000), Point2(6000, 8000));
    const KitBrep brep = KitBrepOf(*face.data);
    ASSERT_NE(brep, nullptr);
    const struct {
        double x;
        std::size_t lines;
    } rows[] = {{1.0, 1}, {-5999.0, 1}, {6001.0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        RkMapPtrToPtr identifiers;
        Curves out;
        EXPECT_EQ(SectionIwBrepByPlane(brep.get(), Point3(row.x, 0, 0), Point3(1, 0, 0), 1.0, 1e-6, identifiers, out),
                  0);
        if (row.lines == 0) {
            EXPECT_EQ(out.size, 0u);
        } else {
            EXPECT_TRUE(AreSegments(out, {{Point3(row.x, -8000, 0), Point3(row.x, 8000, 0)}}));
        }
    }
}

TEST_F(KitSectionsTest, APlaneOutsideTheFacesBoundingSphereCutsNothing) {
    IwAxis2Placement frame;
    ASSERT_EQ(frame.Set({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1000u);
    IwPlane* made = nullptr;
    ASSERT_EQ(IwPlane::CreatePlane(kit, frame, made), 1000u);
    const std::unique_ptr<IwPlane, void (*)(IwPlane*)> face(made, [](IwPlane* p) { p->Destroy(1); });
    const IwExtent2d domain{{-3, 3}, {-4, 4}};  // r = 5
    ASSERT_EQ(face->RestrictDomain(domain), 1000u);
    const struct {
        double offset;
        bool cut;
    } rows[] = {{4.9, true}, {5.1, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.offset);
        IwTA<IwCurve*> curves;
        IwPlane* cutter = nullptr;
        // A plane tilted against the face, its foot of the centre at the offset.
        const double s = std::sqrt(0.5);
        EXPECT_EQ(IntersectSurfaceWithPlane(*face, kit, domain, {row.offset * s, 0, row.offset * s}, {s, 0, s}, 1e-6,
                                            1e-6, curves, cutter),
                  1000u);
        EXPECT_EQ(cutter != nullptr, row.cut);
        if (!row.cut) {
            EXPECT_EQ(curves.GetSize(), 0u);
        }
        for (std::uint32_t i = 0; i < curves.GetSize(); ++i) curves[i]->Destroy(1);
        if (cutter != nullptr) cutter->Destroy(1);
    }
}

// Kit curves of RKGEOM segments, destroyed with the holder.
struct KitCurves {
    IwTA<IwCurve*> list;
    ~KitCurves() {
        for (std::uint32_t i = 0; i < list.GetSize(); ++i)
            if (list[i] != nullptr) list[i]->Destroy(1);
    }
    IwCurve* Add(const Point3& a, const Point3& b) {
        IwCurve* made = nullptr;
        EXPECT_EQ(ConvertCurveToIw(Segment(a, b), true, &made), 0);
        list.Add(made);
        return made;
    }
};

TEST_F(KitSectionsTest, PiecesAlongTakenEdgesAreRemovedAndTheRestKeepTheirOrder) {
    const double tol = 1e-3;
    const struct {
        const char* name;
        Point3 from, to;
        bool removed;
    } rows[] = {
        {"the whole edge", Point3(0, 0, 0), Point3(4, 0, 0), true},
        {"the whole edge reversed", Point3(4, 0, 0), Point3(0, 0, 0), true},
        {"its first half", Point3(0, 0, 0), Point3(2, 0, 0), true},
        {"its last quarter, reversed", Point3(4, 0, 0), Point3(3, 0, 0), true},
        {"the edge within the tolerance", Point3(0, 0.5 * tol, 0), Point3(4, -0.5 * tol, 0), true},
        {"an inner piece touching no end", Point3(1, 0, 0), Point3(3, 0, 0), false},
        {"from an end away from the edge", Point3(0, 0, 0), Point3(2, 1, 0), false},
        {"from an end out past the other", Point3(0, 0, 0), Point3(6, 0, 0), false},
        {"beside the edge", Point3(0, 2 * tol, 0), Point3(4, 2 * tol, 0), false},
    };
    KitCurves edgesHeld;
    RkKitSectionEdges edges;
    // One edge of tolerance tol / 10 along x; the minimum brings it to tol.
    IwCurve* edge = edgesHeld.Add(Point3(0, 0, 0), Point3(4, 0, 0));
    edges.Add(edge, edge->GetInterval(), tol / 10);
    // A second edge far away, which removes nothing.
    IwCurve* far = edgesHeld.Add(Point3(0, 9, 9), Point3(4, 9, 9));
    edges.Add(far, far->GetInterval(), tol);
    KitCurves sections;
    for (const auto& row : rows) sections.Add(row.from, row.to);
    std::vector<IwCurve*> kept;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (!rows[i].removed) kept.push_back(sections.list[static_cast<std::uint32_t>(i)]);
    EXPECT_EQ(RemoveCurvesOnEdges(edges, sections.list, tol), 1000u);
    ASSERT_EQ(sections.list.GetSize(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sections.list[static_cast<std::uint32_t>(i)], kept[i]);
    }
    // Without the minimum the piece within tol misses the edge's tolerance.
    KitCurves near;
    near.Add(Point3(0, 0.5 * tol, 0), Point3(4, -0.5 * tol, 0));
    EXPECT_EQ(RemoveCurvesOnEdges(edges, near.list, 0.0), 1000u);
    EXPECT_EQ(near.list.GetSize(), 1u);
}

TEST_F(KitSectionsTest, AnEdgeIdentifierIsOneIntegerUnderKey107) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    const KitBrep brep = KitBrepOf(*cube.data);
    ASSERT_NE(brep, nullptr);
    ASSERT_GE(brep->GetEdges().GetSize(), 6u);
    const struct {
        const char* name;
        IwAttribute* attribute;
        bool found;
        std::uint32_t identifier;
    } rows[] = {
        {"one integer", new (kit) IwGenericAttribute(107, 0, 0, {42}, {}, {}), true, 42},
        {"a long value", new (kit) IwLongAttribute(107, 0, 0, 77), true, 77},
        {"two integers", new (kit) IwGenericAttribute(107, 0, 0, {1, 2}, {}, {}), false, 0},
        {"a double beside", new (kit) IwGenericAttribute(107, 0, 0, {1}, {0.5}, {}), false, 0},
        {"another key", new (kit) IwGenericAttribute(106, 0, 0, {5}, {}, {}), false, 0},
        {"nothing", nullptr, false, 0},
    };
    std::uint32_t index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        IwEdge& edge = *brep->GetEdges()[index++];
        if (row.attribute != nullptr) {
            ASSERT_EQ(edge.AddAttribute(row.attribute), 1000u);
        }
        std::uint32_t identifier = 0;
        EXPECT_EQ(GetIwEdgeIdentifier(edge, identifier), row.found);
        if (row.found) {
            EXPECT_EQ(identifier, row.identifier);
        }
    }
    // The conversion carries the library edge's generic data 107 across.
    SolidFixture identified = IdentifiedCube();
    const KitBrep converted = KitBrepOf(*identified.data);
    ASSERT_NE(converted, nullptr);
    std::vector<bool> seen(13, false);
    for (std::uint32_t i = 0; i < converted->GetEdges().GetSize(); ++i) {
        std::uint32_t identifier = 0;
        ASSERT_TRUE(GetIwEdgeIdentifier(*converted->GetEdges()[i], identifier));
        ASSERT_GE(identifier, 1u);
        ASSERT_LE(identifier, 12u);
        EXPECT_FALSE(seen[identifier]);
        seen[identifier] = true;
    }
}

}  // namespace
}  // namespace rkeval
