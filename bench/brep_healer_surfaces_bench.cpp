// The geometry passes of the B-rep healer beside OpenCASCADE's conversions
// and wire fixes on the same shapes built as its own topology. Rates are
// faces per second; the counters give what each side changed and, for the
// conversions, the largest distance found between old and new geometry.
// - ConvertPlanes then ConvertEdgeCurves on 1000 faces: 250 closed
//   cylinders (a cylinder and two planar discs each) and 250 cone faces,
//   beside BRepBuilderAPI_NurbsConvert and ShapeCustom::ConvertToBSpline on
//   the compound of the same 250 cylinders and 250 cone faces.
// - CloseUVLoops then ComputeUVLoopShifts on 1000 cylinder faces whose seam
//   up and top UV curves lie a period to the left ("moved": curves moved
//   back), beside ShapeFix_Wire::FixShifted on 1000 cylinder faces whose
//   bottom pcurve lies a period away ("fixed": wires it changed).
// - NormalizeCones then NormalizeTori on 10^4 faces: 5000 cones of radius -2
//   and semi-angle 2.0 and 5000 tori of minor radius -5 ("canonical": faces
//   whose values ended non-negative and in range).

#include <benchmark/benchmark.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtPC.hxx>
#include <Geom2d_Curve.hxx>
#include <ShapeAnalysis.hxx>
#include <ShapeCustom.hxx>
#include <ShapeFix_Wire.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/AnalyticFaceBuilders.h"
#include "support/TopologyBuilders.h"

namespace {

using namespace palvex::test;

// A group is one closed cylinder with three faces and one cone face. The factor 4 in the item
// counts below comes from here.
constexpr int kGroups = 250;       // 250 x (3 + 1) = 1000 faces
constexpr int kLoopFaces = 1000;
// MakeCone takes it as it is; OcctModel converts it to radians, as gp_Cone expects.
constexpr double kConeSemiAngle = 30.0;  // degrees

// --- Conversions --------------------------------------------------------------

// A cone face of radius 1 at its placement, bounded by its circle at v = 0,
// its seam and its circle at v = 1.
BrepPtr ConeFace() {
    // The bounding curves are derived from points evaluated on the cone and not from a formula, so
    // they lie on the surface whichever way its v parameter is measured.
    SurfacePtr cone;
    EXPECT_EQ(MakeCone(RkgAxis2Placement(), 1.0, kConeSemiAngle, cone), 0);
    Point3 low, high;
    EXPECT_EQ(cone->EvaluatePoint(Point2(0, 0), low), 0);
    EXPECT_EQ(cone->EvaluatePoint(Point2(0, 1), high), 0);
    RkgAxis2Placement lowFrame, highFrame;
    EXPECT_EQ(lowFrame.Initialize(Point3(0, 0, low.z), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    EXPECT_EQ(highFrame.Initialize(Point3(0, 0, high.z), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr bottom, top;
    // The cone's axis is the z axis of the default placement, so the distance of the point from
    // that axis is the radius of the circle at its height.
    EXPECT_EQ(MakeCircle(lowFrame, std::hypot(low.x, low.y), bottom), 0);
    EXPECT_EQ(MakeCircle(highFrame, std::hypot(high.x, high.y), top), 0);
    const EdgePtr bottomEdge(new RkEdge(bottom.GetPointer(), Interval()));
    const EdgePtr topEdge(new RkEdge(top.GetPointer(), Interval()));
    const EdgePtr seam(new RkEdge(Segment(low, high, 3).GetPointer(), Interval()));
    // Kept in a variable because the coedge that comes back down the seam is given a pointer to
    // it. The seam is a single edge used twice, with sense 1 going up and 0 going down.
    const CoEdgePtr up(new RkCoEdge(1, nullptr, nullptr, 2, seam));
    // The order goes once round the face: bottom circle forwards, up the seam, top circle
    // backwards, down the seam. The coedges are given no UV curves here.
    const LoopPtr loop = Loop({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, bottomEdge)), up,
                               CoEdgePtr(new RkCoEdge(0, nullptr, nullptr, 2, topEdge)),
                               CoEdgePtr(new RkCoEdge(0, up.GetPointer(), nullptr, 2, seam))},
                              1);
    return Brep(ContextPtr(new RkTopoContext), {Face(cone.GetPointer(), {loop})});
}

struct Model {
    std::vector<BrepPtr> parts;
};

// Cylinders and cones alternate, giving 500 parts. The order is fixed, which lets Collect walk a
// model before and after conversion and pair the results by index.
Model MakeModel() {
    Model model;
    for (int i = 0; i < kGroups; ++i) {
        model.parts.push_back(ClosedCylinder().data);
        model.parts.push_back(ConeFace());
    }
    return model;
}

// Every edge curve and surface of the parts, as they stand.
struct Geometry {
    // These run in pairs: ranges[i] belongs to curves[i] and boxes[i] to surfaces[i]. The counted
    // pointers keep a curve or surface alive after its edge or face has been given another one.
    std::vector<CurvePtr> curves;
    std::vector<Interval> ranges;
    std::vector<SurfacePtr> surfaces;
    std::vector<Box2> boxes;
};

// Called before and after the conversion. The comparison relies on both calls meeting the edges
// and faces in the same order.
Geometry Collect(const Model& model) {
    Geometry geometry;
    for (const BrepPtr& part : model.parts) {
        RkgArray<RkgCountedPtr<RkEdge>> edges;
        (void)part->GetEdges(edges);
        for (std::uint32_t e = 0; e < edges.size; ++e) {
            geometry.curves.push_back(edges.data[e]->Curve());
            Interval range;
            geometry.ranges.push_back(edges.data[e]->GetInterval(range));
        }
        RkgArray<RkFace*> faces;
        (void)part->GetFaces(faces, nullptr);
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            geometry.surfaces.push_back(faces.data[f]->Surface());
            Box2 box;
            geometry.boxes.push_back(faces.data[f]->GetUVDomain(box));
        }
    }
    return geometry;
}

// The largest distance between old and new at 50 parameters of every edge
// and 25 UV points of every face (both keep their parameters).
double LargestDeviation(const Geometry& before, const Geometry& after) {
    double worst = 0.0;
    for (std::size_t i = 0; i < before.curves.size() && i < after.curves.size(); ++i) {
        for (int k = 0; k < 50; ++k) {
            // Dividing by 49 puts the 50 samples on both ends of the range: k = 0 gives min and k
            // = 49 gives max. The old range is used for both curves, so a converted curve that ran
            // at a different pace would show up as a deviation.
            const double t = before.ranges[i].min + (before.ranges[i].max - before.ranges[i].min) * k / 49.0;
            Point3 a, b;
            // A sample counts only when both evaluations return 0. Others are passed over, so a
            // result of 0 can also mean that nothing could be compared.
            if (before.curves[i]->EvaluatePoint(t, nullptr, 0, a) == 0 &&
                after.curves[i]->EvaluatePoint(t, nullptr, 0, b) == 0) {
                worst = std::max(worst, Point3Distance(a, b));
            }
        }
    }
    for (std::size_t i = 0; i < before.surfaces.size() && i < after.surfaces.size(); ++i) {
        Box2 box = before.boxes[i];
        // Limits v to -5 to 5 so that a very long or unbounded box still gives usable sample
        // points. A box from 0 to 2 passes unchanged.
        box.min.y = std::max(box.min.y, -5.0);
        box.max.y = std::min(box.max.y, 5.0);
        for (int s = 0; s < 5; ++s) {
            for (int t = 0; t < 5; ++t) {
                // Five steps of a quarter in both directions, so the corners and borders of the
                // box are sampled along with the inside.
                const Point2 uv = Box2PointAt(box, s / 4.0, t / 4.0);
                Point3 a, b;
                if (before.surfaces[i]->EvaluatePoint(uv, a) == 0 && after.surfaces[i]->EvaluatePoint(uv, b) == 0) {
                    worst = std::max(worst, Point3Distance(a, b));
                }
            }
        }
    }
    return worst;
}

// Both passes change the parts in place, so a new model is built for each iteration, with its old
// geometry collected before the timer resumes.
void BM_ConvertPlanesAndEdgeCurves(benchmark::State& state) {
    double deviation = 0.0;
    double failures = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Model model = MakeModel();
        const Geometry before = Collect(model);
        state.ResumeTiming();
        RkgApproximationParameters settings;
        for (const BrepPtr& part : model.parts) {
            const std::int32_t planes = RkBrepHealer::ConvertPlanes(*part);
            const std::int32_t curves = RkBrepHealer::ConvertEdgeCurves(*part, settings);
            // ConvertPlanes may answer 0 as well as 7, since a cone part has no plane to convert.
            // ConvertEdgeCurves has curves to work on in both kinds of part, so anything but 7
            // counts as a failure.
            failures += (planes == 0 || planes == 7) && curves == 7 ? 0 : 1;
        }
        state.PauseTiming();
        // Keeps the worst value over the iterations, while failures adds up over them; the two
        // counters read differently when the iteration count changes.
        deviation = std::max(deviation, LargestDeviation(before, Collect(model)));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * 4);
    state.counters["deviation"] = deviation;
    state.counters["failures"] = failures;
}
BENCHMARK(BM_ConvertPlanesAndEdgeCurves)->Unit(benchmark::kMillisecond);

TopoDS_Compound OcctModel() {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    // 30 * pi / 180 = 0.5236 radians, with radius 1 at the reference plane.
    const gp_Cone cone(gp_Ax3(), kConeSemiAngle * M_PI / 180.0, 1.0);
    for (int i = 0; i < kGroups; ++i) {
        builder.Add(compound, BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape());
        // A full turn in u and v from 0 to 1. OpenCASCADE measures v along the slant, so the upper
        // circle has radius 1 + sin 30 = 1.5 at height cos 30 = 0.866.
        builder.Add(compound, BRepBuilderAPI_MakeFace(cone, 0.0, 2.0 * M_PI, 0.0, 1.0).Face());
    }
    return compound;
}

// The largest distance from 50 points of every converted edge to the
// original edge it came from (edges met in the same order).
double OcctDeviation(const TopoDS_Shape& before, const TopoDS_Shape& after) {
    // The explorer returns an edge once for each use in a face, so seams and shared edges come up
    // repeatedly. This happens in both shapes alike, and pairing by index works as long as the
    // conversion keeps the order of faces and edges.
    std::vector<TopoDS_Edge> old, now;
    for (TopExp_Explorer it(before, TopAbs_EDGE); it.More(); it.Next()) {
        old.push_back(TopoDS::Edge(it.Current()));
    }
    for (TopExp_Explorer it(after, TopAbs_EDGE); it.More(); it.Next()) {
        now.push_back(TopoDS::Edge(it.Current()));
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < old.size() && i < now.size(); ++i) {
        BRepAdaptor_Curve source(old[i]);
        BRepAdaptor_Curve converted(now[i]);
        for (int k = 0; k < 50; ++k) {
            // The samples are spread over the range of the converted edge and then projected onto
            // the original. Unlike LargestDeviation, this does not need the two curves to share a
            // parameter.
            const double t = converted.FirstParameter() +
                             (converted.LastParameter() - converted.FirstParameter()) * k / 49.0;
            // Finds the points of the original curve where the distance to the sample is extremal.
            // These include far ones: for a point on the unit circle the distances are 0 and 2,
            // hence the search for the smallest.
            Extrema_ExtPC foot(converted.Value(t), source);
            if (!foot.IsDone()) {
                continue;
            }
            double best = 1e300;
            // OpenCASCADE numbers the solutions from 1, and it returns squared distances.
            for (int n = 1; n <= foot.NbExt(); ++n) {
                best = std::min(best, std::sqrt(foot.SquareDistance(n)));
            }
            // If no extremum was found, best is still at its starting value and the sample is left
            // out. Otherwise 1e300 would be reported as the deviation.
            if (best < 1e300) {
                worst = std::max(worst, best);
            }
        }
    }
    return worst;
}

// The model is built once, since the conversion is asked to work on a copy. The original must stay
// as it is, because OcctDeviation measures against it.
void BM_OcctNurbsConvert(benchmark::State& state) {
    const TopoDS_Compound model = OcctModel();
    double deviation = 0.0;
    for (auto _ : state) {
        // The constructor already does the conversion; Standard_True asks for the copy.
        BRepBuilderAPI_NurbsConvert convert(model, Standard_True);
        benchmark::DoNotOptimize(convert.Shape());
        state.PauseTiming();
        deviation = std::max(deviation, OcctDeviation(model, convert.Shape()));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * 4);
    state.counters["deviation"] = deviation;
}
BENCHMARK(BM_OcctNurbsConvert)->Unit(benchmark::kMillisecond);

void BM_OcctConvertToBSpline(benchmark::State& state) {
    const TopoDS_Compound model = OcctModel();
    double deviation = 0.0;
    for (auto _ : state) {
        const TopoDS_Shape converted =
            ShapeCustom::ConvertToBSpline(model, Standard_True, Standard_True, Standard_True, Standard_True);
        benchmark::DoNotOptimize(converted);
        state.PauseTiming();
        deviation = std::max(deviation, OcctDeviation(model, converted));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * 4);
    state.counters["deviation"] = deviation;
}
BENCHMARK(BM_OcctConvertToBSpline)->Unit(benchmark::kMillisecond);

// --- UV loops -------------------------------------------------------------------

CurvePtr SegmentUV(const Point2& from, const Point2& to) {
    // The two UV coordinates go into x and y with z = 0, and the final 2 makes it a curve in two
    // dimensions, as a coedge on a surface needs.
    return Segment(Point3(from.x, from.y, 0), Point3(to.x, to.y, 0), 2);
}

// A cylinder face (u in degrees over [0, 360], v over [0, 1]) whose seam up
// and top UV curves lie a period to the left, the seam down in place.
BrepPtr ShiftedCylinderFace() {
    SurfacePtr cylinder;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    // The v range from -1 to 2 leaves room around the loop, which uses 0 to 1, while u covers
    // exactly one period.
    EXPECT_EQ(cylinder->SetDomain(Box2(Point2(0, -1), Point2(360, 2))), 0);
    // The bottom ends at (360, 0) but the seam starts at (0, 0), and the top ends at (-360, 1)
    // where the way down starts at (0, 1). Adding 360 to the u of the two middle curves closes the
    // loop: (360, 0) to (360, 1) to (0, 1) to (0, 0).
    const Point2 ends[4][2] = {{Point2(0, 0), Point2(360, 0)},
                               {Point2(0, 0), Point2(0, 1)},
                               {Point2(0, 1), Point2(-360, 1)},
                               {Point2(0, 1), Point2(0, 0)}};
    LoopPtr loop(new RkLoop(1));
    for (const auto& end : ends) {
        // The edges have no curve in space, so the loop is described by its UV curves alone.
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, SegmentUV(end[0], end[1]).GetPointer(), 1,
                                                        EdgePtr(new RkEdge(nullptr, Interval()))))),
                  0);
    }
    return Brep(ContextPtr(new RkTopoContext), {Face(cylinder.GetPointer(), {loop})});
}

// Runs the two passes in sequence on fresh faces, since the first changes the curves the second
// looks at. The counter shows what is left for the second.
void BM_CloseUVLoopsThenShifts(benchmark::State& state) {
    double moved = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<BrepPtr> faces;
        for (int i = 0; i < kLoopFaces; ++i) {
            faces.push_back(ShiftedCylinderFace());
        }
        state.ResumeTiming();
        moved = 0.0;
        for (const BrepPtr& face : faces) {
            benchmark::DoNotOptimize(RkBrepHealer::CloseUVLoops(*face));
            // A result of 7 is counted as a face whose curves were moved.
            moved += RkBrepHealer::ComputeUVLoopShifts(*face) == 7 ? 1 : 0;
        }
        // Left for ComputeUVLoopShifts after CloseUVLoops: nothing (0).
    }
    state.SetItemsProcessed(state.iterations() * kLoopFaces);
    state.counters["still_moved"] = moved;
}
BENCHMARK(BM_CloseUVLoopsThenShifts)->Unit(benchmark::kMillisecond);

// The same faces without CloseUVLoops before it, so here ComputeUVLoopShifts meets the shifted
// curves itself. Together with the benchmark above it shows how the work divides between the two
// passes.
void BM_ComputeUVLoopShiftsAlone(benchmark::State& state) {
    double moved = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<BrepPtr> faces;
        for (int i = 0; i < kLoopFaces; ++i) {
            faces.push_back(ShiftedCylinderFace());
        }
        state.ResumeTiming();
        moved = 0.0;
        for (const BrepPtr& face : faces) {
            moved += RkBrepHealer::ComputeUVLoopShifts(*face) == 7 ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLoopFaces);
    state.counters["moved"] = moved;
}
BENCHMARK(BM_ComputeUVLoopShiftsAlone)->Unit(benchmark::kMillisecond);

// A cylinder face over [0, 2 pi] x [0, 1] whose bottom edge's pcurve lies a
// period to the right.
TopoDS_Face OcctShiftedFace() {
    const gp_Cylinder cylinder(gp_Ax3(), 1.0);
    TopoDS_Face face = BRepBuilderAPI_MakeFace(cylinder, 0.0, 2.0 * M_PI, 0.0, 1.0).Face();
    const TopoDS_Wire wire = ShapeAnalysis::OuterWire(face);
    for (BRepTools_WireExplorer it(wire, face); it.More(); it.Next()) {
        const TopoDS_Edge& edge = it.Current();
        // The seam is closed on the face and carries two pcurves. It is passed over, which leaves
        // the two circles, whose v is constant.
        if (BRep_Tool::IsClosed(edge, face)) {
            continue;
        }
        double first = 0.0, last = 0.0;
        Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
        gp_Pnt2d p = pcurve->Value(first);
        // The bottom circle lies at v = 0 and the top one at v = 1, so the first point of the
        // pcurve is enough to tell them apart.
        if (std::fabs(p.Y()) > 1e-9) {
            continue;  // the top edge
        }
        // Translated makes a moved copy and returns it under the general geometry type, hence the
        // cast back to a curve. The shift is one full period, so the points on the cylinder stay
        // where they were.
        Handle(Geom2d_Curve) moved = Handle(Geom2d_Curve)::DownCast(pcurve->Translated(gp_Vec2d(2.0 * M_PI, 0.0)));
        // The pcurve is stored in the data the edge shares with its copies, so updating it here
        // changes the edge inside the face as well. The edge keeps the tolerance it had.
        BRep_Builder().UpdateEdge(edge, moved, face, BRep_Tool::Tolerance(edge));
        break;
    }
    return face;
}

// The faces are rebuilt for each iteration because the fix writes moved pcurves back into edges
// that the faces share. A second pass over the same faces would find the work already done.
void BM_OcctFixShifted(benchmark::State& state) {
    double fixed = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TopoDS_Face> faces;
        for (int i = 0; i < kLoopFaces; ++i) {
            faces.push_back(OcctShiftedFace());
        }
        state.ResumeTiming();
        fixed = 0.0;
        for (const TopoDS_Face& face : faces) {
            ShapeFix_Wire fix(ShapeAnalysis::OuterWire(face), face, 1e-3);
            // FixShifted returns true when it changed something, so this counts wires and not the
            // number of curves moved.
            fixed += fix.FixShifted() ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLoopFaces);
    state.counters["fixed"] = fixed;
}
BENCHMARK(BM_OcctFixShifted)->Unit(benchmark::kMillisecond);

// --- Cone and torus normalisation -------------------------------------------------

constexpr int kNormalFaces = 10000;

// Builds surfaces with values outside the usual range. They are first made with ordinary values
// and then overwritten through the setter, and one shell holds all 10000 faces.
BrepPtr NonCanonicalFaces() {
    const ShellPtr shell(new RkShell(0));
    for (int i = 0; i < kNormalFaces; ++i) {
        SurfacePtr surface;
        Box2 box;
        if (i % 2 == 0) {
            EXPECT_EQ(MakeCone(RkgAxis2Placement(), 1.0, 10.0, surface), 0);
            // Here the angle is in radians, while MakeCone above took degrees. 2.0 is more than pi
            // / 2 = 1.571, so both the radius and the angle need to be changed. The cast relies on
            // MakeCone having produced a cone.
            EXPECT_EQ(static_cast<RkgCone&>(*surface.GetPointer()).SetDefinition(-2.0, 2.0), 0);
            box = Box2(Point2(0, 0), Point2(90, 1));
        } else {
            EXPECT_EQ(MakeTorus(RkgAxis2Placement(), 10.0, 1.0, surface), 0);
            EXPECT_EQ(static_cast<RkgTorus&>(*surface.GetPointer()).SetRadii(10.0, -5.0), 0);
            // Both directions of a torus are angles, so the box is 90 by 90 degrees. On the cone v
            // is a length and runs from 0 to 1.
            box = Box2(Point2(0, 0), Point2(90, 90));
        }
        const FacePtr face = Face(surface.GetPointer());
        EXPECT_EQ(face->SetUVDomain(box), 0);
        std::vector<CoEdgePtr> coedges;
        // The loop follows the same box that was set as the UV domain, so the face and its
        // boundary agree before the passes run.
        EXPECT_EQ(face->AddLoop(BoxLoop(box, coedges)), 0);
        EXPECT_EQ(shell->AddFace(face, 1), 0);
    }
    return Brep(ContextPtr(new RkTopoContext), {Connex({shell})});
}

// Both passes go over the same model of mixed faces, so each of them also meets the 5000 faces of
// the other kind.
void BM_NormalizeConesAndTori(benchmark::State& state) {
    double canonical = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const BrepPtr data = NonCanonicalFaces();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RkBrepHealer::NormalizeCones(*data));
        benchmark::DoNotOptimize(RkBrepHealer::NormalizeTori(*data));
        state.PauseTiming();
        RkgArray<RkFace*> faces;
        (void)data->GetFaces(faces, nullptr);
        canonical = 0.0;
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            const RkgSurface& surface = *faces.data[f]->Surface();
            const bool cone = surface.IsOfType(RkgTypeCone);
            const double first = surface.GetDefiningValue(0);
            const double second = surface.GetDefiningValue(1);
            // Before the passes no face meets this test: the cones stand at (-2, 2.0) and the tori
            // at (10, -5). The upper limit of pi / 2 applies to cones only, because the second
            // value of a torus is a radius. A count of 10000 means that the passes brought all
            // faces into range.
            canonical += first >= 0.0 && second >= 0.0 && (!cone || second < M_PI / 2) ? 1 : 0;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNormalFaces);
    state.counters["canonical"] = canonical;
}
BENCHMARK(BM_NormalizeConesAndTori)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation, including those of other source files linked into the same program. A program
// can hold this line once, since a second one would define main again.
BENCHMARK_MAIN();
