// Curve removal and completion over the bodies of one context.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "brepservices/uvtools/RkTopoTools.h"
#include "support/UVToolsBuilders.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "topology/RkBrepData.h"
#include "topology/operations/RkBrepServiceAccess.h"
#include "topology/RkShell.h"

namespace palvex::test {
namespace {

// Runs the removal and completion of UV and 3D curves on small bodies and compares status codes,
// curve counts and geometry with what is expected. The first test is a table: each row builds two
// bodies in one context, plays its steps in order, then counts the curves left on each square. The
// completion tests start from faces that lack UV curves, set behaviour bit 1, call CreateUVCurves,
// and check the new curves against the edges, the face domain and the neighbouring coedges. One of
// them swaps the installed projection for a splitting one through file-level variables, restored
// when a guard object goes out of scope. The last test checks the interval predicate by itself.
enum class Operation { Delete3d, DeleteUV, Create };
enum class Target { Context, First, Second, Foreign };

// The expected value is the status of this one call, so a row can ask for a success followed by a
// refusal.
struct Step {
    Operation operation;
    Target target;
    std::int32_t expected;
};

struct Curves {
    bool uv;
    bool curve3d;
};

// The counts and the final bit are compared once, after the last step; between steps only the
// status codes are checked.
struct CurveCase {
    std::string name;
    Curves first;
    Curves second;
    bool singularLoopOnFirst;
    bool bit1;
    std::vector<Step> steps;
    CurveCounts firstAfter;   // of the square's four coedges
    CurveCounts secondAfter;
    bool bit1After;
};

// A Context target leaves the body pointer null, which makes the call work on the whole context.
// The foreign body is passed together with a context it does not belong to.
std::int32_t RunStep(const Step& step, TwoBodies& bodies, const BrepPtr& foreign) {
    const RkBody* body = nullptr;
    switch (step.target) {
        case Target::Context: break;
        case Target::First: body = bodies.first.GetPointer(); break;
        case Target::Second: body = bodies.second.GetPointer(); break;
        case Target::Foreign: body = foreign.GetPointer(); break;
    }
    switch (step.operation) {
        case Operation::Delete3d: return RkTopoTools::Delete3dCurves(*bodies.context, body);
        case Operation::DeleteUV: return RkTopoTools::DeleteUVCurves(*bodies.context, body);
        case Operation::Create: return RkTopoTools::CreateUVCurves(*bodies.context, body);
    }
    // Reached only for an operation outside the enum. No row expects this value, so such a step
    // fails its comparison.
    return -12345;
}

// The square's own coedges (a singular loop added to it is counted apart).
CurveCounts SquareCounts(const FacePtr& face) {
    CurveCounts counts;
    // Only loop 0 is read. The singular loop is added after the square is built, so it does not
    // enter these counts.
    const RkLoop& loop = *face->Loops().data[0];
    for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
        counts.uv += loop.CoEdges().data[c]->CurveUV().IsNull() ? 0 : 1;
        counts.curves3d += loop.CoEdges().data[c]->Curve3d().IsNull() ? 0 : 1;
    }
    return counts;
}

TEST(TopoToolsCurves, RemovalAndCompletionFollowTheCoverageAndTheBody) {
    using enum Operation;
    using enum Target;
    const Curves both{true, true}, uvOnly{true, false}, only3d{false, true};
    // Status 0 covers both work done and nothing to do: Create with bit 1 unset returns 0 and
    // leaves {0, 4} as it was. A foreign body gives 20 for the removals but -1 for completion. In
    // the row with three steps, Delete3d takes {4, 4} to {4, 0}; both DeleteUV calls then return
    // -1 and the counts stay {4, 0}, since the UV curves are the last ones left.
    const std::vector<CurveCase> cases = {
        {"singular loop passes the 3D check", both, both, true, false, {{Delete3d, Context, 0}}, {4, 0}, {4, 0},
         false},
        {"singular loop passes the UV check", both, both, true, false, {{DeleteUV, Context, 0}}, {0, 4}, {0, 4},
         false},
        {"a coedge without UV curve keeps its 3D curve", only3d, only3d, false, false, {{Delete3d, Context, -1}},
         {0, 4}, {0, 4}, false},
        {"an edge without 3D curve keeps its UV curves", uvOnly, uvOnly, false, false, {{DeleteUV, Context, -1}},
         {4, 0}, {4, 0}, false},
        {"one bare coedge refuses the whole context", both, only3d, false, false, {{Delete3d, Context, -1}},
         {4, 4}, {0, 4}, false},
        {"second body: the first's bare coedges are not its concern", only3d, both, false, false,
         {{Delete3d, Second, 0}}, {0, 4}, {4, 0}, false},
        {"3D curves of a foreign body", both, both, false, false, {{Delete3d, Foreign, 20}}, {4, 4}, {4, 4},
         false},
        {"first body: UV curves of the first only", both, both, false, false, {{DeleteUV, First, 0}}, {0, 4},
         {4, 4}, false},
        {"UV curves of a foreign body: refused, nothing cleared", both, both, false, false,
         {{DeleteUV, Foreign, 20}}, {4, 4}, {4, 4}, false},
        {"3D curves twice", both, both, false, false, {{Delete3d, Context, 0}, {Delete3d, Context, 0}}, {4, 0},
         {4, 0}, false},
        {"UV curves twice", both, both, false, false, {{DeleteUV, Context, 0}, {DeleteUV, Context, 0}}, {0, 4},
         {0, 4}, false},
        {"after the 3D curves the UV curves must stay", both, both, false, false,
         {{Delete3d, Context, 0}, {DeleteUV, Context, -1}, {DeleteUV, First, -1}}, {4, 0}, {4, 0}, false},
        {"completion waits for bit 1", only3d, only3d, false, false, {{Create, Context, 0}}, {0, 4}, {0, 4},
         false},
        {"completion of one body of two keeps the bit", only3d, only3d, false, true, {{Create, First, 0}},
         {4, 4}, {0, 4}, true},
        {"completion of the whole context clears the bit", only3d, only3d, false, true, {{Create, Context, 0}},
         {4, 4}, {4, 4}, false},
        {"completion of a foreign body", only3d, only3d, false, true, {{Create, Foreign, -1}}, {0, 4}, {0, 4},
         true},
        {"completion makes no 3D curves", uvOnly, uvOnly, false, true, {{Create, Context, 0}}, {4, 0}, {4, 0},
         false},
        {"a singular loop needs no UV curve", only3d, only3d, true, true, {{Create, Context, 0}}, {4, 4}, {4, 4},
         false},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, because the steps change the curves and the bit, and a row must
        // not see what an earlier one removed.
        TwoBodies bodies = TwoBodyContext(c.first.uv, c.first.curve3d, c.second.uv, c.second.curve3d);
        if (c.singularLoopOnFirst) {
            bodies.firstFace->AddLoop(SingularLoop(Point3(0.5, 0.5, 0)));
        }
        // Set once before the steps; Create does its work only while the bit is set, and a
        // completion of the whole context that succeeds clears it.
        bodies.context->SetBehaviourBit1(c.bit1);
        // Built with both kinds of curve, so a removal that wrongly reached it would show as a
        // count below {4, 4}.
        const BrepPtr foreign = PlanarSquare(0, 1, true, true).data;
        for (const Step& step : c.steps) {
            EXPECT_EQ(RunStep(step, bodies, foreign), step.expected);
        }
        EXPECT_EQ(SquareCounts(bodies.firstFace), c.firstAfter);
        EXPECT_EQ(SquareCounts(bodies.secondFace), c.secondAfter);
        EXPECT_EQ(bodies.context->IsBehaviourBit1Set(), c.bit1After);
        // The foreign body is never touched.
        EXPECT_EQ(CountCurves(foreign->Connexes().data[0]->Shells().data[0]->Faces().data[0]), (CurveCounts{4, 4}));
    }
}

// The distance from the point to the edge's 3D curve over the edge's interval.
double DistanceToEdge(const RkEdge& edge, const Point3& point) {
    Interval range;
    edge.GetInterval(range);
    RkgArray<CurveProjectionResult> feet;
    const double tolerance = 1e-9;
    EXPECT_EQ(edge.Curve()->ProjectPoint(range, point, 0, nullptr, &tolerance, 0, feet), 0);
    // Without any foot there is no data[0] to read. The huge distance makes the caller's tolerance
    // check fail instead.
    return feet.size == 0 ? 1e300 : feet.data[0].distance;
}

Point2 UVAt(const RkgCurve& uv, double t) {
    // A UV curve is an ordinary curve whose points hold u in x and v in y; z is dropped.
    Point3 p;
    EXPECT_EQ(uv.EvaluatePoint(t, nullptr, 0, p), 0);
    return Point2(p.x, p.y);
}

// Every coedge of the face has a UV curve lying in the face's UV domain
// whose image on the surface runs along its edge's 3D curve, from the
// coedge's start to its end.
void ExpectUVCurvesOnTheEdges(const FacePtr& facePtr, double tolerance) {
    const RkFace& face = *facePtr;
    const RkgSurface& surface = *face.Surface();
    Box2 domain;
    face.GetUVDomain(domain);
    // The margin grows with the size of the domain: a domain 360 wide and 4 high gives 1e-6 * 364
    // = 3.64e-4.
    const double slack = 1e-6 * (domain.max.x - domain.min.x + domain.max.y - domain.min.y);
    for (const CoEdgePtr& coedge : CoEdgesOf(facePtr)) {
        ASSERT_FALSE(coedge->CurveUV().IsNull());
        const RkgCurve& uv = *coedge->CurveUV();
        const Interval range = uv.GetInterval();
        // Nine samples, both ends included, so a curve that meets its edge only at the ends is
        // caught in between.
        for (int k = 0; k <= 8; ++k) {
            const Point2 p = UVAt(uv, range.min + (range.max - range.min) * k / 8.0);
            EXPECT_TRUE(domain.min.x - slack <= p.x && p.x <= domain.max.x + slack && domain.min.y - slack <= p.y &&
                        p.y <= domain.max.y + slack)
                << "(" << p.x << ", " << p.y << ") outside [" << domain.min.x << ", " << domain.max.x << "] x ["
                << domain.min.y << ", " << domain.max.y << "]";
            Point3 onSurface;
            ASSERT_EQ(surface.EvaluatePoint(p, onSurface), 0);
            EXPECT_LE(DistanceToEdge(*coedge->Edge(), onSurface), tolerance);
        }
        Point3 start3d, end3d, startUV, endUV;
        ASSERT_EQ(coedge->GetEndPoints3d(start3d, end3d), 0);  // along the edge
        // The 3D ends come in the edge's direction. With orientation 0 the coedge runs the other
        // way, so they are swapped before being compared with the UV curve's start and end. The
        // sampled distances above cannot tell a reversed UV curve from a correct one; this
        // comparison can.
        if (coedge->GetOrientationWithLoop() == 0) {
            std::swap(start3d, end3d);
        }
        ASSERT_EQ(coedge->EvaluateStartPointOnSurface(surface, startUV), 0);
        ASSERT_EQ(coedge->EvaluateEndPointOnSurface(surface, endUV), 0);
        EXPECT_LE(Point3Distance(start3d, startUV), tolerance);
        EXPECT_LE(Point3Distance(end3d, endUV), tolerance);
    }
}

// The coedges of one loop meet end to start in the parameter plane.
void ExpectContinuousLoops(const RkFace& face) {
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = *face.Loops().data[l];
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            const RkCoEdge& coedge = *loop.CoEdges().data[c];
            // The index wraps, so the last coedge is checked against the first; in a loop of one
            // coedge, its end must meet its own start.
            const RkCoEdge& next = *loop.CoEdges().data[(c + 1) % loop.CoEdges().size];
            Point2 end, start;
            ASSERT_EQ(coedge.EvaluateEndPoint(end), 0);
            ASSERT_EQ(next.EvaluateStartPoint(start), 0);
            // Parameters are compared as they are, without reducing by a period. A jump from u =
            // 360 to u = 0 counts as a gap even though both are the same point in space, so this
            // check is run only for the rows marked continuous.
            EXPECT_NEAR(end.x, start.x, 1e-6) << "loop " << l << " after coedge " << c;
            EXPECT_NEAR(end.y, start.y, 1e-6) << "loop " << l << " after coedge " << c;
        }
    }
}

// The two coedges of a seam edge within one face lie a whole period apart,
// one on each side of the domain.
void ExpectSeamSidesApart(const FacePtr& facePtr) {
    const RkFace& face = *facePtr;
    Box2 domain;
    face.Surface()->GetDomain(domain);
    // The widths come from the surface's domain, not the face's, and serve as the periods in u and
    // v.
    const double period[2] = {domain.max.x - domain.min.x, domain.max.y - domain.min.y};
    const std::vector<CoEdgePtr> coedges = CoEdgesOf(facePtr);
    for (std::size_t i = 0; i < coedges.size(); ++i) {
        for (std::size_t j = i + 1; j < coedges.size(); ++j) {
            // Two coedges belong to a seam only if they share the same edge object. A face without
            // such a pair, like the plane square, passes with nothing compared.
            if (coedges[i]->Edge().GetPointer() != coedges[j]->Edge().GetPointer()) {
                continue;
            }
            const RkgCurve& a = *coedges[i]->CurveUV();
            const RkgCurve& b = *coedges[j]->CurveUV();
            // The middle of a straight curve stays in place when it is run backwards, so two seam
            // coedges of opposite direction can be compared there; their starts would lie at
            // opposite ends of the seam.
            const Point2 pa = UVAt(a, 0.5 * (a.GetInterval().min + a.GetInterval().max));
            const Point2 pb = UVAt(b, 0.5 * (b.GetInterval().min + b.GetInterval().max));
            // With a period of 360, middles at u = 0 and u = 360 give |360 - 360| = 0 and pass.
            // Two curves on the same side give |0 - 360| = 360 and fail, unless v lies a period
            // apart.
            const bool uSeam = std::fabs(std::fabs(pa.x - pb.x) - period[0]) < 1e-6 * period[0];
            const bool vSeam = std::fabs(std::fabs(pa.y - pb.y) - period[1]) < 1e-6 * period[1];
            EXPECT_TRUE(uSeam || vSeam) << "seam coedges " << i << " and " << j << " at (" << pa.x << ", " << pa.y
                                        << ") and (" << pb.x << ", " << pb.y << ")";
        }
    }
}

struct SurfaceCase {
    std::string name;
    SolidFixture (*build)();
    bool continuous;     // every loop runs around its face without a gap
    bool shiftedDomain;  // the first face's UV domain stored a period up in u
};

// Wraps the single square as a solid, with 3D curves but no UV curves, so that the plane goes
// through the same loop as the closed surfaces.
SolidFixture OneSquare() {
    FaceFixture square = PlanarSquare(0, 1, false, true);
    SolidFixture solid;
    solid.context = square.context;
    solid.data = square.data;
    solid.faces = {square.face};
    return solid;
}

// The table stores builders without arguments, so the radii are fixed here.
SolidFixture OneTorus() { return Torus(3.0, 1.0); }

TEST(TopoToolsCurves, CompletedUVCurvesFollowTheEdgesInsideTheFaceDomain) {
    const std::vector<SurfaceCase> cases = {
        {"plane", &OneSquare, true, false},
        {"cylinder with its seam, and its discs", &ClosedCylinder, true, false},
        {"cylinder whose face lies a period up", &ClosedCylinder, true, true},
        {"sphere around its seam", &UnitSphere, false, false},
        {"torus with both seams", &OneTorus, false, false},
    };
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SolidFixture solid = c.build();
        const RkFace& first = *solid.faces.front();
        if (c.shiftedDomain) {
            Box2 domain;
            first.Surface()->GetDomain(domain);
            const double period = domain.max.x - domain.min.x;
            // Moving the face by the width of the domain names the same points only if the surface
            // repeats in u.
            ASSERT_TRUE(first.Surface()->IsPeriodic(1));
            // The height of the cylinder's face, the u range one period up.
            ASSERT_EQ(solid.faces.front()->SetUVDomain(
                          Box2(Point2(domain.min.x + period, -1.0), Point2(domain.max.x + period, 3.0))),
                      0);
        }
        // Completion fills gaps only, so a UV curve already present would be checked below in
        // place of a computed one.
        for (const FacePtr& face : solid.faces) {
            ASSERT_FALSE(face->HasSomeUVCurve());
        }
        // Without the bit the call would return 0 and create nothing.
        solid.context->SetBehaviourBit1(true);
        EXPECT_EQ(RkTopoTools::CreateUVCurves(*solid.context, nullptr), 0);
        EXPECT_FALSE(solid.context->IsBehaviourBit1Set());
        for (std::size_t f = 0; f < solid.faces.size(); ++f) {
            SCOPED_TRACE("face " + std::to_string(f));
            ExpectUVCurvesOnTheEdges(solid.faces[f], 2.0 * solid.context->GetTolerance());
            ExpectSeamSidesApart(solid.faces[f]);
            if (c.continuous) {
                ExpectContinuousLoops(*solid.faces[f]);
            }
        }
    }
}

TEST(TopoToolsCurves, CompletionKeepsTheUVCurvesThere) {
    FaceFixture square = PlanarSquare(0, 1, true, true);
    square.coedges[2]->SetCurveUV(nullptr);
    // A UV curve off the edge stays as it is: completion only fills gaps.
    const CurvePtr elsewhere = UVSegment(5, 5, 6, 5);
    square.coedges[0]->SetCurveUV(elsewhere.GetPointer());
    // Raw addresses are enough, because the test is whether the same objects are still attached.
    // kept[2] is null, which is why the loop below leaves out coedge 2.
    const RkgCurve* kept[4];
    for (int k = 0; k < 4; ++k) {
        kept[k] = square.coedges[k]->CurveUV().GetPointer();
    }
    square.context->SetBehaviourBit1(true);
    ASSERT_EQ(RkTopoTools::CreateUVCurves(*square.context, nullptr), 0);
    for (int k : {0, 1, 3}) {
        EXPECT_EQ(square.coedges[k]->CurveUV().GetPointer(), kept[k]) << "coedge " << k;
    }
    ASSERT_FALSE(square.coedges[2]->CurveUV().IsNull());
    // The top side runs from (1, 1) to (0, 1).
    Point2 start, end;
    ASSERT_EQ(square.coedges[2]->EvaluateStartPoint(start), 0);
    ASSERT_EQ(square.coedges[2]->EvaluateEndPoint(end), 0);
    EXPECT_NEAR(start.x, 1.0, 1e-9);
    EXPECT_NEAR(start.y, 1.0, 1e-9);
    EXPECT_NEAR(end.x, 0.0, 1e-9);
    EXPECT_NEAR(end.y, 1.0, 1e-9);
}

// The projection as installed, except that the 3D curve marked here comes
// back in two pieces (the projected piece and a copy of it).
using Projection = std::int32_t (*)(const RkgSurface&, const RkgCurve&, const Interval&, const double*, double&,
                                    RkgArray<RkgCurve*>&, std::uint8_t);
// The projection is installed as a plain function pointer and can carry no state, so the original
// and the curve to split are kept at file level. Only one SplitProjection may exist at a time.
Projection installedProjection = nullptr;
const RkgCurve* splitCurve = nullptr;

std::int32_t ProjectionSplittingOne(const RkgSurface& surface, const RkgCurve& curve, const Interval& interval,
                                    const double* tolerance, double& value, RkgArray<RkgCurve*>& out,
                                    std::uint8_t flag) {
    const std::int32_t status = installedProjection(surface, curve, interval, tolerance, value, out, flag);
    // The curve is recognised by address, so an equal curve on another edge is not split. A failed
    // projection, or one that did not give exactly one piece, is passed on unchanged.
    if (status == 0 && &curve == splitCurve && out.size == 1) {
        RkgCountedPtr<RkgCurve> copy;
        EXPECT_EQ(out.data[0]->Clone(copy), 0);
        // The array holds raw pointers. Detach hands over the reference; otherwise the counted
        // pointer would release the copy at the end of this block and leave a dangling entry.
        out.Append(copy.Detach());
    }
    return status;
}

class SplitProjection {
public:
    explicit SplitProjection(const RkgCurve* curve) {
        // Read before the replacement is installed; read afterwards, it would be the replacement
        // itself, which would then call itself without end.
        installedProjection = palvex::detail::BrepServices().uvCurvesOnSurface;
        splitCurve = curve;
        palvex::detail::BrepServiceAccess access;
        access.uvCurvesOnSurface = &ProjectionSplittingOne;
        palvex::detail::InstallBrepServiceAccess(access);
    }
    // Restoring in the destructor also covers a test that leaves early, so later tests do not run
    // with the splitting projection.
    ~SplitProjection() {
        palvex::detail::BrepServiceAccess access;
        access.uvCurvesOnSurface = installedProjection;
        palvex::detail::InstallBrepServiceAccess(access);
        splitCurve = nullptr;
    }
    // A copy's destructor would put the installed projection back while the first object is still
    // in use.
    SplitProjection(const SplitProjection&) = delete;
    SplitProjection& operator=(const SplitProjection&) = delete;
};

TEST(TopoToolsCurves, CompletionGoesOnPastAFailingFaceAndKeepsTheBit) {
    // A null spoil marks the row whose bodies stay intact and whose projection is split instead.
    struct Row {
        std::string name;
        void (*spoil)(TwoBodies&);
        std::int32_t expected;
        CurveCounts firstAfter;
    };
    // Each count shows what the failure costs. Clearing one edge's curve loses that 3D curve and
    // leaves no source for its UV curve, hence {3, 3}; the split projection loses only the UV
    // curve, hence {3, 4}. A face without surface gets no UV curve at all.
    const std::vector<Row> rows = {
        {"a face without surface", [](TwoBodies& b) { b.firstFace->SetSurface(RkgCountedPtr<RkgSurface>()); }, 200,
         {0, 4}},
        // The face's other coedges are completed all the same.
        {"a coedge with neither curve",
         [](TwoBodies& b) { b.firstFace->Loops().data[0]->CoEdges().data[0]->Edge()->SetCurve(nullptr); }, 200,
         {3, 3}},
        {"a projection in two pieces", nullptr, -1, {3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoBodies bodies = TwoBodyContext(false, true);
        if (row.spoil != nullptr) {
            row.spoil(bodies);
        }
        const RkgCurve* split = row.spoil != nullptr
                                    ? nullptr
                                    : bodies.firstFace->Loops().data[0]->CoEdges().data[1]->Curve3d().GetPointer();
        // Declared after the bodies, so it is destroyed first and the marked curve outlives its
        // use. With a null curve the replacement passes every projection through unchanged.
        const SplitProjection projection(split);
        bodies.context->SetBehaviourBit1(true);
        EXPECT_EQ(RkTopoTools::CreateUVCurves(*bodies.context, nullptr), row.expected);
        EXPECT_EQ(SquareCounts(bodies.firstFace), row.firstAfter);
        // The other face is completed all the same; the context still asks.
        EXPECT_EQ(SquareCounts(bodies.secondFace), (CurveCounts{4, 4}));
        EXPECT_TRUE(bodies.context->IsBehaviourBit1Set());
    }
}

TEST(TopoToolsCurves, IntervalTestWidensByTheTolerance) {
    struct Row {
        Interval interval;
        double value;
        bool strict;
        double tolerance;
        bool expected;
    };
    // The tolerance moves both ends outwards before the comparison: [0, 1] with 0.1 becomes [-0.1,
    // 1.1], which holds 1.05 and -0.05 but not 1.2. Strict then excludes the widened ends, so the
    // point interval at 2 holds 2 strictly once the tolerance is 1e-9, but not at 0. An empty
    // interval stays empty even when widened by 10.
    const Row rows[] = {
        {Interval(), 0.0, false, 10.0, false},        // empty, whatever the tolerance
        {Interval(0, 1), 1.0, false, 0.0, true},      // the end belongs to it
        {Interval(0, 1), 1.0, true, 0.0, false},      // but not strictly
        {Interval(0, 1), 1.05, false, 0.1, true},     // widened at the top
        {Interval(0, 1), -0.05, true, 0.1, true},     // and at the bottom
        {Interval(0, 1), 1.2, false, 0.1, false},     // beyond the widening
        {Interval(2, 2), 2.0, true, 0.0, false},      // a point has no inside
        {Interval(2, 2), 2.0, true, 1e-9, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RkTopoTools::IsInInterval(row.interval, row.value, row.strict, row.tolerance), row.expected)
            << row.interval.min << ".." << row.interval.max << " " << row.value << " strict " << row.strict;
    }
}

}  // namespace
}  // namespace palvex::test
