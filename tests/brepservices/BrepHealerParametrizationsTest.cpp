// Surface maps folded into the face data: identity maps over the mapped
// intervals, UV data mapped, bytes inverted for a mirroring map, no point of
// a face moved.

#include <gtest/gtest.h>

#include <cmath>

#include "HealerInvariant.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "support/AnalyticFaceBuilders.h"
#include "topology/RkShell.h"

namespace {

using namespace palvex::test;

constexpr double kPi = 3.141592653589793;

// The cast to a reference throws std::bad_cast when the surface is of another type, so a wrong
// fixture fails loudly. The tests fetch the surface again after healing, so they read the one the
// face holds by then.
RkgParamSurface& MappedOf(const FacePtr& face) {
    return dynamic_cast<RkgParamSurface&>(*face->Surface().GetPointer());
}

// A cylinder of radius 2 with the given maps, one face over the box plus an
// inner loop of undetermined orientation.
AnalyticFace CylinderFace(const RkgParam1d& u, const RkgParam1d& v, const Box2& box, const Box2& hole) {
    SurfacePtr surface;
    RkgAxis2Placement frame;
    // EXPECT and not ASSERT, here and below: a fatal assertion returns void and cannot be used in
    // a function that returns a value.
    EXPECT_EQ(frame.Initialize(Point3(0, 1, 2), Point3(0, 0, 1), Point3(1, 0, 0), 1), 0);
    EXPECT_EQ(MakeCylinder(frame, 2.0, surface), 0);
    // The maps are set before the face is built, so the box and the hole are given in mapped
    // parameters, for example 30 to 170 in the degrees row.
    dynamic_cast<RkgParamSurface&>(*surface.GetPointer()).EditParametrization().SetParams(u, v);
    AnalyticFace built = FaceOnBox(surface, box);
    LoopPtr inner = BoxLoop(hole, built.coedges);
    // A sense of 2 has no opposite, so even a mirroring map must leave this loop as it is.
    inner->SetOrientationWithSurface(2);
    EXPECT_EQ(built.face->AddLoop(inner), 0);
    return built;
}

// GetFaces fills both arrays in step. The fixture has a single face, so its sense with the shell
// is entry 0.
std::uint8_t FaceByte(const AnalyticFace& built) {
    RkgArray<RkFace*> faces;
    RkgArray<std::uint8_t> bytes;
    built.data->GetFaces(faces, &bytes);
    return bytes[0];
}

TEST(BrepHealerParametrizations, MapsFoldedIntoTheFaceData) {
    const Interval turn(0.0, 2.0 * kPi);
    struct Row {
        const char* name;
        RkgParam1d u, v;
        Box2 box, hole;
        Interval expectedU, expectedV;
        std::uint32_t uKind;
        double uPeriod;
        // True when exactly one direction has a negative coefficient; two mirrorings cancel out.
        bool inverted;
    };
    // An expected interval is the old one sent through coefficient * t + offset, with its ends put
    // in order. For v in "both mirrored", [-5, 5] with -1 and 1 gives 6 and -4, hence [-4, 6]. The
    // scaled v row is the exception: [-12345, 12345] stays as it is and does not become [-24689,
    // 24691].
    const Row rows[] = {
        {"identity", RkgAngleParam1d(turn), RkgParam1d(Interval(-5, 5)), Box2(Point2(0.5, -1), Point2(3, 2)),
         Box2(Point2(1, 0), Point2(2, 1)), turn, Interval(-5, 5), RkgTypeAngleParam1d, 2.0 * kPi, false},
        {"u mirrored", RkgAngleParam1d(turn, -1.0, 0.5), RkgParam1d(Interval(-5, 5)),
         Box2(Point2(0.5, -1), Point2(3, 2)), Box2(Point2(1, 0), Point2(2, 1)), Interval(0.5 - 2.0 * kPi, 0.5),
         Interval(-5, 5), RkgTypeAngleParam1d, 2.0 * kPi, true},
        {"both mirrored", RkgAngleParam1d(turn, -1.0, 0.0), RkgParam1d(Interval(-5, 5), -1.0, 1.0),
         Box2(Point2(0.5, -1), Point2(3, 2)), Box2(Point2(1, 0), Point2(2, 1)), Interval(-2.0 * kPi, 0.0),
         Interval(-4, 6), RkgTypeAngleParam1d, 2.0 * kPi, false},
        {"unbounded v, scaled", RkgAngleParam1d(turn), RkgParam1d(Interval(-12345, 12345), 2.0, 1.0),
         Box2(Point2(0.5, -1), Point2(3, 2)), Box2(Point2(1, 0), Point2(2, 1)), turn, Interval(-12345, 12345),
         RkgTypeAngleParam1d, 2.0 * kPi, false},
        {"periodic u", RkgPeriodicParam1d(Interval(0, 2.0 * kPi), 1.0, 3.0, 2.0 * kPi),
         RkgParam1d(Interval(-5, 5)), Box2(Point2(0.5, -1), Point2(3, 2)), Box2(Point2(1, 0), Point2(2, 1)),
         Interval(3.0, 3.0 + 2.0 * kPi), Interval(-5, 5), RkgTypePeriodicParam1d, 2.0 * kPi, false},
        {"degrees", RkgDegreeParam1d(), RkgParam1d(Interval(-5, 5)), Box2(Point2(30, -1), Point2(170, 2)),
         Box2(Point2(60, 0), Point2(90, 1)), turn, Interval(-5, 5), RkgTypePeriodicParam1d, 2.0 * kPi, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AnalyticFace built = CylinderFace(row.u, row.v, row.box, row.hole);
        // Must be built before the healer runs, as it holds the state that the final Holds call
        // compares with.
        const HealerInvariant invariant(*built.data);
        // Without curve points the comparison at the end would pass with nothing compared.
        ASSERT_GT(invariant.CurvePointCount(), 0u);
        EXPECT_EQ(RkBrepHealer::RemoveParametrizations(*built.data), 0);
        const RkgParam2d& param = MappedOf(built.face).GetParametrization();
        // Coefficient and offset must be exactly 1 and 0, while the interval ends below are
        // computed and get a tolerance.
        for (const RkgParam1d* direction : {&param.GetUParametrization(), &param.GetVParametrization()}) {
            EXPECT_EQ(direction->GetCoefficient(), 1.0);
            EXPECT_EQ(direction->GetOffset(), 0.0);
        }
        EXPECT_NEAR(param.GetUParametrization().GetInterval().min, row.expectedU.min, 1e-12);
        EXPECT_NEAR(param.GetUParametrization().GetInterval().max, row.expectedU.max, 1e-12);
        EXPECT_NEAR(param.GetVParametrization().GetInterval().min, row.expectedV.min, 1e-12);
        EXPECT_NEAR(param.GetVParametrization().GetInterval().max, row.expectedV.max, 1e-12);
        EXPECT_TRUE(param.GetUParametrization().IsOfType(row.uKind));
        EXPECT_NEAR(param.GetUParametrization().GetPeriod(), row.uPeriod, 1e-12);
        EXPECT_FALSE(param.GetVParametrization().IsPeriodic());
        // Face and outer loop bytes turn together: with "u mirrored" both go from 1 to 0, with
        // "both mirrored" both stay 1.
        EXPECT_EQ(FaceByte(built), row.inverted ? 0 : 1);
        EXPECT_EQ(built.face->Loops()[0]->GetOrientationWithSurface(), row.inverted ? 0 : 1);
        EXPECT_EQ(built.face->Loops()[1]->GetOrientationWithSurface(), 2);
        EXPECT_TRUE(invariant.Holds(*built.data));
    }
}

// A zero coefficient sends the whole v range to the single value 1, so folding it in would flatten
// the UV data. The healer still answers 0, and the face keeps its maps, box and curve.
TEST(BrepHealerParametrizations, ZeroCoefficientLeavesTheFaceAlone) {
    AnalyticFace built = CylinderFace(RkgAngleParam1d(Interval(0, 1)), RkgParam1d(Interval(-5, 5), 0.0, 1.0),
                                      Box2(Point2(0.2, -1), Point2(0.8, 2)), Box2(Point2(0.3, 0), Point2(0.4, 1)));
    // Kept for its address alone: the same pointer afterwards shows that the curve was not
    // replaced by a mapped copy.
    const RkgCurve* curve = built.coedges[0]->CurveUV().GetPointer();
    const Box2 before = built.face->StoredUVDomain();
    EXPECT_EQ(RkBrepHealer::RemoveParametrizations(*built.data), 0);
    const RkgParam2d& param = MappedOf(built.face).GetParametrization();
    EXPECT_EQ(param.GetVParametrization().GetCoefficient(), 0.0);
    EXPECT_EQ(param.GetVParametrization().GetOffset(), 1.0);
    EXPECT_EQ(param.GetUParametrization().GetInterval().max, 1.0);
    EXPECT_EQ(built.face->StoredUVDomain().max.y, before.max.y);
    EXPECT_EQ(built.coedges[0]->CurveUV().GetPointer(), curve);
    EXPECT_EQ(FaceByte(built), 1);
}

TEST(BrepHealerParametrizations, RefusedWithoutOrWithASharedContext) {
    // The u coefficient of 2 makes a fold visible: it would read 1 if the healer had worked before
    // refusing.
    AnalyticFace alone = CylinderFace(RkgAngleParam1d(Interval(0, 1), 2.0, 0.0), RkgParam1d(Interval(-5, 5)),
                                      Box2(Point2(0.2, -1), Point2(0.8, 2)), Box2(Point2(0.3, 0), Point2(0.4, 1)));
    // Puts a second body on the same context and keeps it alive through the healer's call.
    const BrepPtr other = Brep(alone.context, {Face(Plane().GetPointer())});
    EXPECT_EQ(RkBrepHealer::RemoveParametrizations(*alone.data), -1);
    EXPECT_EQ(MappedOf(alone.face).GetParametrization().GetUParametrization().GetCoefficient(), 2.0);
    // Data that was never given a context answers 200, distinct from the -1 for a shared one.
    RkBrepData orphan;
    EXPECT_EQ(RkBrepHealer::RemoveParametrizations(orphan), 200);
}

// A UV curve two faces' coedges share follows each face's map once.
TEST(BrepHealerParametrizations, SharedUVCurveCopiedBeforeTheMap) {
    AnalyticFace first = CylinderFace(RkgAngleParam1d(Interval(0, 6), -1.0, 0.5), RkgParam1d(Interval(-5, 5)),
                                      Box2(Point2(0.5, -1), Point2(3, 2)), Box2(Point2(1, 0), Point2(2, 1)));
    SurfacePtr copy;
    // The second face gets a surface of its own with the same maps, so the UV curve is what the
    // two faces share.
    ASSERT_EQ(first.face->Surface()->Clone(copy), 0);
    // Passes the first coedge's curve itself and not a clone, so both coedges refer to one object.
    const FacePtr second = Face(copy.GetPointer(), {Loop({CoEdge(Edge(), first.coedges[0]->CurveUV().GetPointer())}, 1)});
    ASSERT_EQ(second->SetUVDomain(Box2(Point2(0.5, -1), Point2(3, 2))), 0);
    first.data = BrepPtr();  // the context serves the new data alone
    const BrepPtr data = Brep(first.context, {first.face, second});
    const HealerInvariant invariant(*data);
    EXPECT_EQ(RkBrepHealer::RemoveParametrizations(*data), 0);
    // Mapping the shared object once per face would undo the mirroring: u = 3 goes to -2.5 and
    // then back to 3. Separate curves afterwards show that each face's map was applied to its own
    // copy.
    EXPECT_NE(second->Loops()[0]->CoEdges()[0]->CurveUV().GetPointer(), first.coedges[0]->CurveUV().GetPointer());
    EXPECT_TRUE(invariant.Holds(*data));
}

}  // namespace
