// UV curves of loops on closed surfaces moved by whole periods: the loops
// become connected in the parameter plane while every 3D point stays.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "HealerInvariant.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/TopologyBuilders.h"

namespace {

using namespace palvex::test;

// The cylinder's angle runs in degrees.
constexpr double kPeriod = 360.0;

CurvePtr SegmentUV(const Point2& from, const Point2& to) {
    return Segment(Point3(from.x, from.y, 0), Point3(to.x, to.y, 0), 2);
}

// A face on a cylinder of radius 1 about z with one loop of four coedges on
// four edges; each coedge's UV curve runs between the given points.
struct CylinderLoop {
    ContextPtr context{new RkTopoContext};
    SurfacePtr surface;
    BrepPtr data;
    FacePtr face;
    std::vector<CoEdgePtr> coedges;
};

CylinderLoop MakeCylinderLoop(const std::vector<std::pair<Point2, Point2>>& uv,
                              const std::vector<int>& edgeOf = {}) {
    CylinderLoop fixture;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, fixture.surface), 0);
    EXPECT_EQ(fixture.surface->SetDomain(Box2(Point2(0, -1), Point2(kPeriod, 2))), 0);
    EXPECT_TRUE(fixture.surface->IsClosed(1, 0.001));
    std::vector<EdgePtr> edges;
    for (std::size_t i = 0; i < uv.size(); ++i) {
        const std::size_t e = edgeOf.empty() ? i : static_cast<std::size_t>(edgeOf[i]);
        if (e >= edges.size()) {
            edges.resize(e + 1);
        }
        if (edges[e].IsNull()) {
            edges[e] = EdgePtr(new RkEdge(nullptr, Interval()));
        }
        fixture.coedges.push_back(
            CoEdgePtr(new RkCoEdge(1, nullptr, SegmentUV(uv[i].first, uv[i].second).GetPointer(), 1, edges[e])));
    }
    LoopPtr loop(new RkLoop(1));
    for (const CoEdgePtr& coedge : fixture.coedges) {
        EXPECT_EQ(loop->AddCoEdge(coedge), 0);
    }
    fixture.face = Face(fixture.surface.GetPointer(), {loop});
    fixture.data = Brep(fixture.context, {fixture.face});
    return fixture;
}

Point2 Start(const CoEdgePtr& coedge) {
    Point2 p;
    EXPECT_EQ(coedge->EvaluateStartPoint(p), 0);
    return p;
}
Point2 End(const CoEdgePtr& coedge) {
    Point2 p;
    EXPECT_EQ(coedge->EvaluateEndPoint(p), 0);
    return p;
}

// Every coedge ends where the next one starts.
void ExpectConnected(const CylinderLoop& fixture) {
    const std::size_t n = fixture.coedges.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 end = End(fixture.coedges[i]);
        const Point2 start = Start(fixture.coedges[(i + 1) % n]);
        EXPECT_NEAR(end.x, start.x, 1e-12) << "after coedge " << i;
        EXPECT_NEAR(end.y, start.y, 1e-12) << "after coedge " << i;
    }
}

using Operation = std::function<std::int32_t(RkBrepData&)>;

struct Pass {
    const char* name;
    Operation run;
    std::int32_t movedResult;
};

const Pass kPasses[] = {
    {"CloseUVLoops", RkBrepHealer::CloseUVLoops, 0},
    {"ComputeUVLoopShifts", RkBrepHealer::ComputeUVLoopShifts, 7},
};

// A rectangle loop bottom, seam up, top, seam down (u in [0, 360], v in
// [0, 1]) with some of its curves placed a period away.
std::vector<std::pair<Point2, Point2>> Rectangle(double seamUpShift, double topShift, double seamDownShift) {
    return {{Point2(0, 0), Point2(kPeriod, 0)},
            {Point2(kPeriod + seamUpShift, 0), Point2(kPeriod + seamUpShift, 1)},
            {Point2(kPeriod + topShift, 1), Point2(topShift, 1)},
            {Point2(seamDownShift, 1), Point2(seamDownShift, 0)}};
}

// Both passes bring a loop whose curves lie in the wrong copy of the domain
// back into one connected polygon, moving exactly the curves that were off.
TEST(BrepHealerUVLoops, CurvesAPeriodAwayAreMovedBack) {
    struct Row {
        const char* name;
        double seamUp, top, seamDown;
    };
    const Row rows[] = {
        {"the next coedge starts at u = 0 instead of the period", -kPeriod, 0.0, 0.0},
        {"the rest of the chain follows the moved coedge", -kPeriod, -kPeriod, -kPeriod},
        {"one curve a period beyond", kPeriod, 0.0, 0.0},
    };
    for (const Pass& pass : kPasses) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(pass.name) + ": " + row.name);
            CylinderLoop fixture = MakeCylinderLoop(Rectangle(row.seamUp, row.top, row.seamDown));
            RkgCurve* const bottom = fixture.coedges[0]->CurveUV().GetPointer();
            const HealerInvariant before(*fixture.data);
            EXPECT_EQ(pass.run(*fixture.data), pass.movedResult);
            ExpectConnected(fixture);
            // The bottom circle is the anchor: it stays in place.
            EXPECT_EQ(fixture.coedges[0]->CurveUV().GetPointer(), bottom);
            EXPECT_NEAR(Start(fixture.coedges[0]).x, 0.0, 1e-12);
            EXPECT_NEAR(Start(fixture.coedges[1]).x, kPeriod, 1e-12);
            EXPECT_TRUE(before.Holds(*fixture.data));
        }
    }
}

// A connected loop, and a loop whose surface is closed only in V, are left
// alone by both passes: no curve moves, no curve is replaced.
TEST(BrepHealerUVLoops, NothingToCloseLeavesEveryCurve) {
    for (const Pass& pass : kPasses) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(pass.name) + (swapped ? ": closed only in V" : ": connected"));
            CylinderLoop fixture = MakeCylinderLoop(Rectangle(swapped ? -kPeriod : 0.0, 0.0, 0.0));
            if (swapped) {
                // The same loop read with u and v exchanged: its jump now
                // runs along the open direction.
                ASSERT_EQ(fixture.surface->SwapUV(), 0);
                ASSERT_FALSE(fixture.surface->IsClosed(1, 0.001));
                ASSERT_TRUE(fixture.surface->IsClosed(0, 0.001));
            }
            std::vector<Point2> starts;
            for (const CoEdgePtr& coedge : fixture.coedges) {
                starts.push_back(Start(coedge));
            }
            EXPECT_EQ(pass.run(*fixture.data), 0);
            for (std::size_t i = 0; i < starts.size(); ++i) {
                EXPECT_EQ(Start(fixture.coedges[i]).x, starts[i].x);
                EXPECT_EQ(Start(fixture.coedges[i]).y, starts[i].y);
            }
        }
    }
}

// A seam edge run up and straight back down: the second use goes to the
// other side of the domain, +P from u = 0 and -P from u = P. Both uses hold
// one UV curve object, as readers make them: the copy taken before the move
// keeps the first use where it was.
TEST(BrepHealerUVLoops, SecondUseOfASeamGoesAcross) {
    struct Row {
        const char* name;
        double seam;
        double expected;
    };
    const Row rows[] = {{"seam on u = 0", 0.0, kPeriod}, {"seam on u = P", kPeriod, 0.0}};
    for (const Row& row : rows) {
        for (const bool shared : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (shared ? ", one curve object" : ", two curve objects"));
            const double across = kPeriod - row.seam;
            CylinderLoop fixture = MakeCylinderLoop({{Point2(across, 0), Point2(row.seam, 0)},
                                                     {Point2(row.seam, 0), Point2(row.seam, 1)},
                                                     {Point2(row.seam, 1), Point2(row.seam, 0)}},
                                                    {0, 1, 1});
            if (shared) {
                fixture.coedges[2]->SetCurveUVAndOrientation(fixture.coedges[1]->CurveUV().GetPointer(), 0);
            }
            const HealerInvariant before(*fixture.data);
            EXPECT_EQ(RkBrepHealer::CloseUVLoops(*fixture.data), 0);
            EXPECT_NEAR(Start(fixture.coedges[1]).x, row.seam, 1e-12);
            EXPECT_NEAR(End(fixture.coedges[1]).x, row.seam, 1e-12);
            EXPECT_NEAR(Start(fixture.coedges[2]).x, row.expected, 1e-12);
            EXPECT_NEAR(End(fixture.coedges[2]).x, row.expected, 1e-12);
            EXPECT_NE(fixture.coedges[1]->CurveUV().GetPointer(), fixture.coedges[2]->CurveUV().GetPointer());
            EXPECT_TRUE(before.Holds(*fixture.data));
        }
    }
}

// Two coedges on one UV curve object that both need the same move: each
// ends in its right place, the curve moved once for each of them.
TEST(BrepHealerUVLoops, OneCurveObjectOnTwoShiftedCoEdges) {
    for (const Pass& pass : kPasses) {
        SCOPED_TRACE(pass.name);
        // Seam up and seam down, both a period to the left, on one object.
        CylinderLoop fixture =
            MakeCylinderLoop({{Point2(0, 0), Point2(kPeriod, 0)},
                              {Point2(0, 0), Point2(0, 1)},
                              {Point2(kPeriod, 1), Point2(0, 1)},
                              {Point2(-kPeriod, 1), Point2(-kPeriod, 0)}},
                             {0, 1, 2, 3});
        fixture.coedges[3]->SetCurveUVAndOrientation(fixture.coedges[1]->CurveUV().GetPointer(), 0);
        // Coedge 3 now runs (0, 1) to (0, 0): the loop needs coedge 1 at
        // u = P and coedge 3 at u = 0.
        EXPECT_EQ(pass.run(*fixture.data), pass.movedResult);
        ExpectConnected(fixture);
        EXPECT_NEAR(Start(fixture.coedges[1]).x, kPeriod, 1e-12);
        EXPECT_NEAR(Start(fixture.coedges[3]).x, 0.0, 1e-12);
    }
}

// The gap rules of the period walk: a coedge that jumps in both directions
// stays where it is; a loop whose closing pair stays apart with the first
// coedge held fixed is refused and not touched.
TEST(BrepHealerUVLoops, ShiftsThatCannotBeMade) {
    {
        SCOPED_TRACE("a gap in both directions on a torus");
        ContextPtr context(new RkTopoContext);
        SurfacePtr torus;
        ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 3.0, 1.0, torus), 0);
        const Box2 domain = torus->GetDomain();
        const double pu = domain.max.x - domain.min.x, pv = domain.max.y - domain.min.y;
        const Point2 corners[] = {Point2(10, 10), Point2(20, 10), Point2(20, 20), Point2(10, 20)};
        std::vector<CoEdgePtr> coedges;
        LoopPtr loop(new RkLoop(1));
        for (int i = 0; i < 4; ++i) {
            Point2 from = corners[i], to = corners[(i + 1) % 4];
            if (i == 1) {
                from = Point2(from.x + pu, from.y + pv);
                to = Point2(to.x + pu, to.y + pv);
            }
            coedges.push_back(CoEdgePtr(new RkCoEdge(1, nullptr, SegmentUV(from, to).GetPointer(), 1,
                                                     EdgePtr(new RkEdge(nullptr, Interval())))));
            ASSERT_EQ(loop->AddCoEdge(coedges.back()), 0);
        }
        const BrepPtr data = Brep(context, {Face(torus.GetPointer(), {loop})});
        EXPECT_EQ(RkBrepHealer::ComputeUVLoopShifts(*data), 0);
        EXPECT_NEAR(Start(coedges[1]).x, 20.0 + pu, 1e-12);
        EXPECT_NEAR(Start(coedges[1]).y, 10.0 + pv, 1e-12);
    }
    {
        // The cylinder's v runs over [-1, 2]: a start at v = 50 lies in no
        // copy of the domain, so its U gap records no move.
        SCOPED_TRACE("a start point the surface does not confirm");
        CylinderLoop fixture = MakeCylinderLoop({{Point2(0, 0), Point2(kPeriod, 0)}, {Point2(0, 50), Point2(0, 0)}});
        EXPECT_EQ(RkBrepHealer::ComputeUVLoopShifts(*fixture.data), 0);
        EXPECT_NEAR(Start(fixture.coedges[1]).x, 0.0, 1e-12);
    }
    {
        SCOPED_TRACE("a closing pair still apart after the second walk");
        CylinderLoop fixture = MakeCylinderLoop({{Point2(60, 0), Point2(120, 0)}, {Point2(120, 0), Point2(300, 1)}});
        EXPECT_EQ(RkBrepHealer::ComputeUVLoopShifts(*fixture.data), -1);
        EXPECT_NEAR(Start(fixture.coedges[0]).x, 60.0, 1e-12);
        EXPECT_NEAR(Start(fixture.coedges[1]).x, 120.0, 1e-12);
    }
}


}  // namespace
