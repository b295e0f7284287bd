// The compressed form of B-spline faces: the side code of iso faces, the
// box bounds moved onto knots, and the choice between the iso and the
// analytic form over the part of the surface a face uses.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKUVFaces.h"
#include "support/TopologyBuilders.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/compressed/conversion/RkXKFaceBuilders.h"
#include "serialization/compressed/conversion/RkXKIsoParametricAnalysis.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

using namespace xktest;

// Checks how a face on a B-spline surface is coded, by building small quads on patches and running
// them through the iso and analytic builders, the knot snapping and the iso analysis. The fixture
// supplies a tolerance of 0.1 and a body with a topological context; its Build wraps that body in
// a writer and hands back the result code with the face. The tolerance and the keep-coded switch
// are state shared with the builders, so they have to be set before the call they are meant for,
// and the tests that turn keep-coded on turn it off again themselves.
constexpr double kTolerance = 0.1;
// Stands in a side array for a boundary on which no side of the face is known to lie.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// S(u, v) = (10u, 10v, 0) with an interior u knot at 0.5 and v knots at
// 0.25 and 0.75.
SurfaceRef KnottedPatch() {
    // Three rows of four poles with v running fastest. Each pole sits at ten times its knot, which
    // keeps the degree 1 surface linear across the interior knots: S(0.5, 0.25) = (5, 2.5, 0).
    RkgArray<Point3> net;
    for (double x : {0.0, 5.0, 10.0}) {
        for (double y : {0.0, 2.5, 7.5, 10.0}) {
            net.Append(Point3(x, y, 0));
        }
    }
    SurfaceRef out;
    // The knot lists are written out with their repeats, so their lengths must be poles + degree +
    // 1: 5 for the three poles in u, 6 for the four in v.
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, Values({0, 0, 0.5, 1, 1}), Values({0, 0, 0.25, 0.75, 1, 1}),
                                          1, 1, out),
              0);
    return out;
}

// The outcome of one builder call. The result starts at 7, a value no case expects, so a result
// that was never assigned cannot pass for 0 or -1.
struct Made {
    std::int32_t result = 7;
    RkXKFace* face = nullptr;
    RkgCountedPtr<RkXKFace> hold;
    // To be called once the builder has filled in the raw pointer: the counted reference then
    // keeps the face alive as long as this object or a copy of it. After a refusal the pointer is
    // null and nothing is held.
    void Keep() {
        if (face != nullptr) {
            hold = face;
        }
    }
};

class XKBSplineFaceBuilder : public XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        // Set after the base class has run, so nothing done there can replace the tolerance the
        // worked distances below rely on.
        SetXKToleranceState(kTolerance);
        body = new RkBrepData();
        body->TopoContext() = new RkTopoContext();
    }
    // Passing false hands the builder a null writer, and with it no topological context. The
    // writer ends with this call, so the face is taken into its counted reference before
    // returning.
    Made Build(const FaceRef& face, bool withWriter = true) {
        RkXKBrepDataWriter writer(nullptr, body.GetPointer());
        Made m;
        m.result = BuildXKBSplineFace(withWriter ? &writer : nullptr, face, m.face);
        m.Keep();
        return m;
    }
    RkgCountedPtr<RkBrepData> body;
};

TEST_F(XKBSplineFaceBuilder, SideCodeFromTheSideIndices) {
    const SurfaceRef patch = FlatPatch();
    const Quad q = QuadOn(patch, patch->GetDomain(), true);
    struct Case {
        const char* name;
        // Indexed by boundary, holding the side that lies there: 0 is umin, 1 vmin, 2 umax, 3
        // vmax. In {1, 2, 3, 0} side 0 is on boundary 3.
        std::uint32_t sides[4];
        std::int32_t result;
        // Low bit and high bit of side 0's boundary, then 1 if side 1 lies on the next boundary
        // modulo 4. For {1, 2, 3, 0}, boundary 3 gives 1 and 1, and side 1 on boundary 0 = (3 + 1)
        // mod 4 gives ascending. Side 1 on the opposite boundary has no code.
        std::uint8_t a, b, c;
    };
    const Case cases[] = {
        {"side k on boundary k", {0, 1, 2, 3}, 0, 0, 0, 1},
        {"descending", {0, 3, 2, 1}, 0, 0, 0, 0},
        {"side 0 on vmax, ascending", {1, 2, 3, 0}, 0, 1, 1, 1},
        {"side 0 on vmin, descending", {1, 0, 3, 2}, 0, 1, 0, 0},
        {"only side 0 and side 1 known", {0, 1, kNone, kNone}, 0, 0, 0, 1},
        {"side 0 on no boundary", {1, 2, 3, kNone}, -1, 0, 0, 0},
        {"sides 0 and 1 on opposite boundaries", {0, 2, 1, 3}, -1, 0, 0, 0},
        {"no side known", {kNone, kNone, kNone, kNone}, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Made m;
        m.result = MakeXKIsoBSpline(nullptr, q.face, patch.GetPointer(), c.sides, m.face);
        m.Keep();
        ASSERT_EQ(m.result, c.result);
        if (c.result != 0) {
            // A refusal must leave no face behind; the checks after this branch dereference it.
            EXPECT_EQ(m.face, nullptr);
            continue;
        }
        // Has to stop the test on a mismatch, since the cast below is valid for this type alone.
        ASSERT_EQ(m.face->GetType(), kRkXKIsoBSplineSurfaceType);
        const auto& iso = static_cast<const RkXKIsoBSplineSurface&>(*m.face);
        EXPECT_EQ(iso.firstBoundaryLowBit, c.a);
        EXPECT_EQ(iso.firstBoundaryHighBit, c.b);
        EXPECT_EQ(iso.ascendingBoundaries, c.c);
        // Fitted: the net of the patch.
        EXPECT_EQ(iso.controlPointCountU, 2u);
        EXPECT_EQ(iso.controlPointCountV, 2u);
    }
}

TEST_F(XKBSplineFaceBuilder, KeepCodedSideCodeAndFitFailures) {
    const SurfaceRef patch = FlatPatch();
    // On their own these sides would give the code 0, 0, ascending, which differs from the stored
    // code below and so shows which of the two was used.
    const std::uint32_t ignored[4] = {0, 1, 2, 3};
    SetXKKeepCodedGeometry(1);
    {
        Quad q = QuadOn(patch, patch->GetDomain(), true);
        // Bits 0 and 1 hold the boundary of side 0 and bit 2 the ascending flag: 1 | 4 is boundary
        // 1, ascending.
        const std::uint32_t stored = 1 | 4;
        MarkXKIsoFaceRead(q.face.GetPointer(), &stored);
        Made m;
        m.result = MakeXKIsoBSpline(nullptr, q.face, patch.GetPointer(), ignored, m.face);
        m.Keep();
        ASSERT_EQ(m.result, 0);
        const auto& iso = static_cast<const RkXKIsoBSplineSurface&>(*m.face);
        EXPECT_EQ(iso.firstBoundaryLowBit, 1);
        EXPECT_EQ(iso.firstBoundaryHighBit, 0);
        EXPECT_EQ(iso.ascendingBoundaries, 1);
    }
    // In keep-coded mode the side indices are no fallback: a face with no stored code is refused
    // even though the sides would give a valid one.
    for (bool markWithoutValue : {false, true}) {
        SCOPED_TRACE(markWithoutValue ? "a mark without its value" : "no mark");
        Quad q = QuadOn(patch, patch->GetDomain(), true);
        if (markWithoutValue) {
            MarkXKIsoFaceRead(q.face.GetPointer());
        }
        RkXKFace* out = nullptr;
        EXPECT_EQ(MakeXKIsoBSpline(nullptr, q.face, patch.GetPointer(), ignored, out), -1);
        EXPECT_EQ(out, nullptr);
    }
    // The fit failures below are meant for the ordinary mode, where a missing mark is no reason to
    // refuse.
    SetXKKeepCodedGeometry(0);

    RkgAxis2Placement frame;
    SurfaceRef plane;
    ASSERT_EQ(MakePlane(frame, plane), 0);
    const Quad q = QuadOn(patch, patch->GetDomain(), true);
    // A non-null marker that is never dereferenced: finding null afterwards proves that the
    // failing builder cleared its output.
    RkXKFace* out = reinterpret_cast<RkXKFace*>(0x1);
    EXPECT_EQ(MakeXKAnaBSpline(nullptr, q.face, plane.GetPointer(), out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(MakeXKAnaBSpline(nullptr, q.face, nullptr, out), -1);
    EXPECT_EQ(MakeXKIsoBSpline(nullptr, q.face, plane.GetPointer(), ignored, out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(XKBSplineFaceBuilder, BoxBoundsMovedOntoKnots) {
    const SurfaceRef knotted = KnottedPatch();
    // dS/du = dS/dv = 10: a bound 0.004 off a knot is 0.04 from its iso
    // line, within t / 2; 0.006 off is 0.06, beyond it.
    struct Case {
        const char* name;
        Box2 box;
        Box2 expected;
    };
    const Case cases[] = {
        {"near the interior knots", Box2(Point2(0.504, 0.246), Point2(0.996, 0.754)),
         Box2(Point2(0.5, 0.25), Point2(1.0, 0.75))},
        {"too far from them", Box2(Point2(0.506, 0.244), Point2(0.994, 0.756)),
         Box2(Point2(0.506, 0.244), Point2(0.994, 0.756))},
        {"midway between knots", Box2(Point2(0.25, 0.1), Point2(0.9, 0.9)),
         Box2(Point2(0.25, 0.1), Point2(0.9, 0.9))},
        // Both u bounds nearest to 0.5: the minimum moves, the maximum would
        // meet it and stays.
        {"bounds that would meet", Box2(Point2(0.498, 0.1), Point2(0.503, 0.9)),
         Box2(Point2(0.5, 0.1), Point2(0.503, 0.9))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapping changes its argument in place, so it works on a copy of the row's box.
        Box2 box = c.box;
        EXPECT_EQ(SnapUVBoxToKnots(*knotted, box), 0);
        // Compared with no slack: a moved bound must be the knot's own double, and a bound that
        // stays must be untouched.
        ExpectBox(box, c.expected, 0.0);
    }
    {
        SCOPED_TRACE("exchanged parameters: the knots follow the caller's u");
        SurfaceRef swapped;
        ASSERT_EQ(knotted->Clone(swapped), 0);
        ASSERT_EQ(swapped->SwapUV(), 0);
        // With u and v exchanged, the u knots are 0.25 and 0.75 and the v knot is 0.5. Matched
        // against the net's own u knots, 0.254 would be far from 0.5 and would not move.
        Box2 box(Point2(0.254, 0.504), Point2(0.9, 0.9));
        EXPECT_EQ(SnapUVBoxToKnots(*swapped, box), 0);
        ExpectBox(box, Box2(Point2(0.25, 0.5), Point2(0.9, 0.9)), 0.0);
    }
    {
        SCOPED_TRACE("a closed direction keeps its bounds");
        // The square tube: closed in u, knots at quarters.
        const SurfaceRef tube =
            Patch({Point3(0, 0, 0), Point3(0, 0, 10), Point3(10, 0, 0), Point3(10, 0, 10), Point3(10, 10, 0),
                   Point3(10, 10, 10), Point3(0, 10, 0), Point3(0, 10, 10), Point3(0, 0, 0), Point3(0, 0, 10)},
                  5);
        // Each quarter of u runs along a side of length 10, so 0.251 is 0.04 from the iso line at
        // 0.25 and would move if u were open. The v bounds, 0.01 from the ends, do move.
        Box2 box(Point2(0.251, 0.001), Point2(0.7, 0.999));
        EXPECT_EQ(SnapUVBoxToKnots(*tube, box), 0);
        ExpectBox(box, Box2(Point2(0.251, 0.0), Point2(0.7, 1.0)), 0.0);
    }
}

TEST_F(XKBSplineFaceBuilder, IsoOrAnalyticOverTheUsedBox) {
    const SurfaceRef patch = FlatPatch();
    {
        SCOPED_TRACE("the whole patch bounded by iso lines");
        Quad q = QuadOn(patch, patch->GetDomain(), true);
        Made m = Build(q.face);
        ASSERT_EQ(m.result, 0);
        EXPECT_EQ(m.face->GetType(), kRkXKIsoBSplineSurfaceType);
        // Coedge 0 lies on vmin, 1 on umax: ascending from vmin.
        const auto& iso = static_cast<const RkXKIsoBSplineSurface&>(*m.face);
        EXPECT_EQ(iso.firstBoundaryLowBit + 2 * iso.firstBoundaryHighBit, 1);
        EXPECT_EQ(iso.ascendingBoundaries, 1);
    }
    {
        SCOPED_TRACE("without a topological context: over the whole domain, analytic");
        Quad q = QuadOn(patch, patch->GetDomain(), true);
        // The same quad as in the block above; the missing writer alone changes the form.
        Made m = Build(q.face, false);
        ASSERT_EQ(m.result, 0);
        EXPECT_EQ(m.face->GetType(), kRkXKAnaBSplineSurfaceType);
    }
    {
        SCOPED_TRACE("part of the patch: the analytic form of the part");
        Quad q = QuadOn(patch, Box2(Point2(0.2, 0.1), Point2(0.8, 0.6)), true);
        Made m = Build(q.face);
        ASSERT_EQ(m.result, 0);
        ASSERT_EQ(m.face->GetType(), kRkXKAnaBSplineSurfaceType);
        // The part is cut from something other than the face's own surface, which must still start
        // at 0 and not at 0.2.
        EXPECT_EQ(q.face->Surface()->GetDomain().min.x, 0.0);
    }
    {
        SCOPED_TRACE("keep-coded: the read mark's code over the whole surface");
        SetXKKeepCodedGeometry(1);
        // A partial box that gives the analytic form in the block above; here the mark decides
        // instead.
        Quad q = QuadOn(patch, Box2(Point2(0.2, 0.1), Point2(0.8, 0.6)), false);
        const std::uint32_t stored = 2;
        MarkXKIsoFaceRead(q.face.GetPointer(), &stored);
        Made m = Build(q.face);
        // Switched back before the assertions, because a failing one leaves the test at once and
        // would skip it.
        SetXKKeepCodedGeometry(0);
        ASSERT_EQ(m.result, 0);
        ASSERT_EQ(m.face->GetType(), kRkXKIsoBSplineSurfaceType);
        EXPECT_EQ(static_cast<const RkXKIsoBSplineSurface&>(*m.face).firstBoundaryHighBit, 1);
        EXPECT_EQ(m.face->loops.size, 0u);
    }
    {
        SCOPED_TRACE("not a B-spline");
        RkgAxis2Placement frame;
        SurfaceRef plane;
        ASSERT_EQ(MakePlane(frame, plane), 0);
        Quad q = QuadOn(patch, patch->GetDomain(), true);
        // The loops still come from the patch; the surface kind is what the builder has to refuse.
        q.face->SetSurface(plane);
        Made m = Build(q.face);
        EXPECT_EQ(m.result, -1);
        EXPECT_EQ(m.face, nullptr);
    }
}

// Samples of each loop curve, bit for bit: the same curves, or copies that
// evaluate alike.
std::vector<Point3> LoopCurveSamples(const RkXKFace& face) {
    std::vector<Point3> samples;
    for (std::uint32_t l = 0; l < face.loops.size; ++l) {
        for (std::uint32_t c = 0; c < face.loops.data[l].size; ++c) {
            const RkgCurve* curve = face.loops.data[l].data[c].GetPointer();
            if (curve == nullptr) {
                // A missing curve leaves a placeholder with its loop and position, so a null on
                // one side cannot line up with a real curve on the other.
                samples.emplace_back(-1e300, l, c);
                continue;
            }
            const Interval over = curve->GetInterval();
            // Five points including both ends: over the interval 0 to 2 they are 0, 0.5, 1, 1.5
            // and 2.
            for (int k = 0; k <= 4; ++k) {
                Point3 p;
                EXPECT_EQ(curve->EvaluatePoint(over.min + (over.max - over.min) * k / 4, nullptr, 0, p), 0);
                samples.push_back(p);
            }
        }
    }
    return samples;
}

// Stricter than comparing doubles, since 0.0 and -0.0 differ here. The size test comes first so
// that memcmp stays inside both arrays, and empty lists are equal without calling it.
bool SameBits(const std::vector<Point3>& a, const std::vector<Point3>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Point3)) == 0);
}

// A box computed during the iso analysis can be handed to the builder. The face built from it must
// match, in type, loop curves and written bytes, the one the builder makes by itself.
TEST_F(XKBSplineFaceBuilder, TheAnalysisAnswerStandsForTheBoxComputation) {
    struct Row {
        const char* what;
        SurfaceRef surface;
        Box2 box;
        bool uv;
    };
    const SurfaceRef bumpy = palvex::test::BicubicPatch(2, 1);
    const SurfaceRef wide = palvex::test::BicubicPatch(0, 3, 6);
    const std::vector<Row> rows = {
        {"a bumpy patch, projected sides", bumpy, bumpy->GetDomain(), false},
        {"a bumpy patch, its own UV sides", bumpy, bumpy->GetDomain(), true},
        {"part of a patch of six poles, projected", wide, Box2(Point2(0.1, 0.2), Point2(0.7, 0.9)), false},
        {"part of a patch of six poles, its own UV sides", wide, Box2(Point2(0.1, 0.2), Point2(0.7, 0.9)), true},
    };
    // Counts the runs in which the analysis left no box to hand over and there is nothing to
    // compare.
    std::uint32_t computed = 0;
    for (const double tolerance : {0.1, 1e-3}) {
        SetXKToleranceState(tolerance);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + " at " + std::to_string(tolerance));
            Quad q = QuadOn(row.surface, row.box, row.uv);
            RkXKBrepDataWriter writer(nullptr, body.GetPointer());
            XKFaceUVBoxAnswer answer;
            RkXKFace* analysed = nullptr;
            // The quad must be declined as an iso face, with no face returned; otherwise the
            // analytic build that follows would not be the path taken.
            ASSERT_EQ(AnalyseIsoParametricFace(&writer, q.face, analysed, &answer), 0u);
            ASSERT_EQ(analysed, nullptr);
            if (!answer.known) {
                // Refused after its curves served a test: the builder
                // computes its own.
                ++computed;
                continue;
            }
            Made taken;
            taken.result = BuildXKBSplineFace(&writer, q.face, taken.face, &answer);
            taken.Keep();
            // Built from the same face as the first one, but with no answer passed, so the builder
            // works out the box itself.
            const Made own = Build(q.face);
            ASSERT_EQ(taken.result, own.result);
            ASSERT_NE(taken.face, nullptr);
            ASSERT_NE(own.face, nullptr);
            EXPECT_EQ(taken.face->GetType(), own.face->GetType());
            EXPECT_TRUE(SameBits(LoopCurveSamples(*taken.face), LoopCurveSamples(*own.face)));
            // Writes the face to a stream of its own. The bytes cover the coded surface and fields
            // that the curve samples do not reach.
            const auto bytes = [](RkXKFace& face) {
                return Written([&](RkXKSerialization& w) { (void)face.Write(nullptr, 1, w, nullptr); });
            };
            EXPECT_EQ(bytes(*taken.face), bytes(*own.face));
            EXPECT_EQ(row.surface->GetDomain().min.x, q.face->Surface()->GetDomain().min.x);
        }
    }
    // Four rows at two tolerances make 8 runs, so at least 6 must really have compared the two
    // builds; without this limit the test could pass by skipping them all.
    EXPECT_LE(computed, 2u);
}

}  // namespace
