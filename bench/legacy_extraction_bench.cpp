// Extraction of legacy CSG nodes, curve items and feature trees into
// construction items: slot 40 of 10^4 nodes of each class that extracts
// (unplaced, and a torus row placed by 16 transformations that the session's
// table shares), B-rep and imported primitives among them; RkCurve::Extract
// of 10^4 composites of a line, an arc, a B-spline that is a line and a free
// B-spline; ConvertWithinTolerance calls per second on a B-spline circle, a
// B-spline line and a free B-spline; ExtractFeature on trees of fan-out 4 and
// depth 5 to 10 whose nodes refer to 10^3 items, so that the growth per node
// with the depth shows. Counters: nodes (curves, calls) per second and items
// made per node. No peer: OpenCASCADE has no such extraction, and 7.6 no
// curve-to-analytic converter.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkExtractParameters.h"
#include "geometry/RkPoint.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkElements.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/csg/RkSweep.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "legacy/csg/RkTorus.h"
#include "legacy/extraction/RkFeatureExtractParameters.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "session/RkStepSession.h"
#include "support/BenchSession.h"

namespace {

// Both node and curve benchmarks build this many distinct objects before timing, and one iteration
// walks over all of them. The same figure multiplies the iteration count in their counters, so the
// loops and the counters have to keep using it together.
constexpr std::uint32_t kNodes = 10000;
constexpr double kTolerance = 1e-6;

using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;
using NodePtr = RkgCountedPtr<RkCsgBooleanOperand>;
using CurvePtr = RkgCountedPtr<RkCurve>;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// Called first in each benchmark, before it builds any geometry.
void Session() { palvex::bench::EnsureSession(); }

RkgCountedPtr<RkgCurve> Segment(const Point3& a, const Point3& b) {
    RkgCountedPtr<RkgCurve> line;
    MakeLineFromPoints(a, b, 3, line);
    return line;
}

// The pieces go in as listed, with no check here that they meet. Contours and spines pass them end
// to end; the composites of BM_ExtractComposites do not, as three of their four pieces start at
// (x, 0, 0).
RkgCountedPtr<RkgCurve> Composite(std::initializer_list<RkgCountedPtr<RkgCurve>> pieces) {
    RkgArray<RkgCountedPtr<RkgCurve>> members;
    for (const auto& piece : pieces) {
        members.Append(piece);
    }
    RkgCountedPtr<RkgCurve> composite;
    MakeCompositeCurve(members, false, nullptr, 3, composite);
    return composite;
}

// A square contour of side 1 at height z, offset by i along x.
CurvePtr Square(std::uint32_t i, double z = 0.0) {
    // The offset keeps the 10^4 contours distinct while they stay within 10 units of the origin: i
    // = 2500 gives x = 2.5 and the corners (2.5, 0), (3.5, 0), (3.5, 1) and (2.5, 1).
    const double x = i * 0.001;
    const Point3 a(x, 0, z), b(x + 1, 0, z), c(x + 1, 1, z), d(x, 1, z);
    // The temporary composite gives up its reference at the end of this statement, so the RkCurve
    // must hold one of its own by then. The fourth segment ends at the first one's start, which
    // closes the contour.
    return CurvePtr(new RkCurve(Composite({Segment(a, b), Segment(b, c), Segment(c, d), Segment(d, a)}).GetPointer()));
}

// A spine up z, then along x.
CurvePtr Spine(std::uint32_t i) {
    // Same offset as in Square, so for equal i the spine starts on the corner (x, 0, 0) of the
    // profile it carries. The two legs are 4 and 3 long and meet at a right angle, which gives a
    // sweep a corner to handle.
    const double x = i * 0.001;
    const Point3 a(x, 0, 0), b(x, 0, 4), c(x + 3, 0, 4);
    return CurvePtr(new RkCurve(Composite({Segment(a, b), Segment(b, c)}).GetPointer()));
}

// Stands in wherever a node needs some representation item. Each call makes a new object, so two
// calls with the same i give equal geometry but two separate items.
ItemPtr CurveItem(std::uint32_t i) {
    return ItemPtr(new RkCurve(Segment(Point3(i, 0, 0), Point3(i, 1, 0)).GetPointer()));
}

// Only the origin varies. The two directions are fixed to x and y, so a placement made here shifts
// and does not rotate.
RkgAxis2Placement Frame(const Point3& origin) {
    RkgAxis2Placement placement;
    placement.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return placement;
}

RkgCountedPtr<RkPlane> PlaneAt(double z) {
    return RkgCountedPtr<RkPlane>(new RkPlane(new RkgPlane(Frame(Point3(0, 0, z)))));
}

// Gives an element one edge context and one face context, then returns the same pointer with its
// concrete type, so that the call nests inside WithElement. The element is still a raw pointer
// here; WithElement puts it under a counted one.
template <class Element>
Element* WithContext(Element* element, std::uint32_t i) {
    auto* edge = new RkCtxElementEdge();
    edge->Curve = CurveItem(i);
    element->ContextElements.Append(RkgCountedPtr<RkCtxElement>(edge));
    auto* face = new RkCtxElementFace();
    // An empty model: the face context carries an object to extract but no geometry of its own.
    face->Face = new RkBrepModel();
    element->ContextElements.Append(RkgCountedPtr<RkCtxElement>(face));
    return element;
}

// The operation is named by the caller and the element type is deduced from the argument, as in
// WithElement<RkFillet>(element). The returned operation is uncounted until the caller wraps it.
template <class Operation, class Element>
RkCsgBooleanOperand* WithElement(Element* element) {
    auto* operation = new Operation();
    operation->Elements.Append(RkgCountedPtr<Element>(element));
    return operation;
}

using Make = std::function<RkCsgBooleanOperand*(std::uint32_t)>;

// The position of a row is the argument of its benchmark, so inserting a row in the middle
// renumbers those after it. A maker returns a new, uncounted node, and the caller must wrap it in
// a NodePtr. Where rows use i in coordinates, it keeps the geometry of the nodes apart.
const struct Row {
    const char* name;
    Make make;
} kRows[] = {
    {"block",
     [](std::uint32_t i) {
         auto* n = new RkBlock();
         n->Placement = Frame(Point3(i, 0, 0));
         n->XLength = n->YLength = n->ZLength = 1.0;
         return n;
     }},
    {"cylinder",
     [](std::uint32_t i) {
         auto* n = new RkRightCircularCylinder();
         n->Origin = Point3(i, 0, 0);
         n->Axis = Point3(0, 0, 1);
         n->Height = 2.0;
         n->Radius = 1.0;
         return n;
     }},
    {"hollow_cylinder",
     [](std::uint32_t i) {
         auto* n = new RkHollowCylinder();
         n->Origin = Point3(i, 0, 0);
         n->Axis = Point3(0, 0, 1);
         n->Height = 2.0;
         n->Radius = 1.0;
         n->InnerRadius = 0.5;
         return n;
     }},
    {"cone",
     [](std::uint32_t i) {
         auto* n = new RkRightCircularCone();
         n->Origin = Point3(i, 0, 0);
         n->Axis = Point3(0, 0, 1);
         n->Height = 2.0;
         n->Radius = 1.0;
         n->SemiAngle = 30.0;
         return n;
     }},
    {"sphere",
     [](std::uint32_t i) {
         auto* n = new RkSphere();
         n->Centre = Point3(i, 0, 0);
         n->Radius = 1.0;
         return n;
     }},
    {"hollow_sphere",
     [](std::uint32_t i) {
         auto* n = new RkHollowSphere();
         n->Centre = Point3(i, 0, 0);
         n->Radius = 1.0;
         n->InnerRadius = 0.5;
         return n;
     }},
    {"swept_area",
     [](std::uint32_t i) {
         auto* n = new RkSweptAreaSolid();
         n->Profiles.Append(Square(i));
         return n;
     }},
    {"linear_extrusion",
     [](std::uint32_t i) {
         auto* n = new RkSolidOfLinearExtrusion();
         n->Profiles.Append(Square(i));
         n->Direction = Point3(0, 0, 1);
         n->Depth = 3.0;
         return n;
     }},
    {"truncated_prism",
     [](std::uint32_t i) {
         auto* n = new RkTruncatedPrism();
         n->Profiles.Append(Square(i));
         n->Direction = Point3(0, 0, 1);
         n->Depth = 3.0;
         // The planes at z = -1 and z = 5 lie outside the span from 0 to 3 that the profile, the
         // direction and the depth describe.
         n->FirstPlane = PlaneAt(-1.0);
         n->SecondPlane = PlaneAt(5.0);
         return n;
     }},
    {"revolution",
     [](std::uint32_t i) {
         auto* n = new RkSolidOfRevolution();
         n->Profiles.Append(Square(i));
         // The axis runs along x at y = -2 while the square covers y from 0 to 1, so the contour
         // stays 2 to 3 away from the axis and the revolved solid does not cut itself.
         n->AxisOrigin = Point3(0, -2, 0);
         n->RevolutionAxis = Point3(1, 0, 0);
         return n;
     }},
    {"sweep",
     [](std::uint32_t i) {
         auto* n = new RkSweep();
         n->Profile = Square(i);
         n->Spine = Spine(i);
         // Parallel to the first leg of the spine and of length 3, not a unit vector.
         n->PullingDirection = Point3(0, 0, 3);
         return n;
     }},
    {"swept_volume",
     [](std::uint32_t i) {
         auto* n = new RkVvol();
         n->Profile = Square(i);
         n->Spine = Spine(i);
         n->PullingDirection = Point3(0, 0, 3);
         return n;
     }},
    {"pipe",
     [](std::uint32_t i) {
         auto* n = new RkPipe();
         n->Spine = Spine(i);
         n->Radius = 1.0;
         n->InnerRadius = 0.5;
         return n;
     }},
    {"general_sweep",
     [](std::uint32_t i) {
         auto* n = new RkSgen();
         n->Profiles.Append(Square(i));
         RkgArray<CurvePtr> contours;
         // With the profile at z = 0 these make three equal sections stacked at heights 0, 1 and
         // 2.
         contours.Append(Square(i, 1.0));
         contours.Append(Square(i, 2.0));
         n->AddDefinition(contours);
         return n;
     }},
    {"torus",
     [](std::uint32_t i) {
         auto* n = new RkTorus();
         n->Centre = Point3(i, 0, 0);
         n->Axis = Point3(0, 0, 1);
         n->MajorRadius = 10.0;
         n->MinorRadius = 2.0;
         return n;
     }},
    {"torus_placed_16",
     [](std::uint32_t i) {
         auto* n = new RkTorus();
         n->Axis = Point3(0, 0, 1);
         n->MajorRadius = 10.0;
         n->MinorRadius = 2.0;
         // Each node allocates its own transformation, but only 16 values occur, x = 0 to 15, with
         // 625 nodes on each: i = 17 and i = 33 both give x = 1. This is the row that exercises
         // sharing; the plain torus row moves the centre instead.
         n->Transformation = new RkCartesianTransformation3d(Frame(Point3(i % 16, 0, 0)), false, 1.0);
         return n;
     }},
    {"half_space",
     [](std::uint32_t i) {
         auto* n = new RkHalfSpaceSolid();
         n->BaseSurface = PlaneAt(i).GetPointer();
         return n;
     }},
    {"half_space_point",
     [](std::uint32_t i) {
         auto* n = new RkHalfSpaceSolidWithPoint();
         n->BaseSurface = PlaneAt(i).GetPointer();
         // One unit below the plane at z = i. The 1.0 makes the subtraction a double one: i = 0
         // gives -1, where an unsigned subtraction would wrap to 4294967295.
         n->InsidePoint = Point3(0, 0, i - 1.0);
         return n;
     }},
    {"chamfer", [](std::uint32_t i) { return WithElement<RkChamfer>(WithContext(new RkChamferElement(), i)); }},
    {"fillet", [](std::uint32_t i) { return WithElement<RkFillet>(WithContext(new RkFilletElement(), i)); }},
    {"hollow",
     [](std::uint32_t i) {
         auto* e = WithContext(new RkHollowElement(), i);
         // The two offsets differ, so the two sides of the hollow can be told apart.
         e->Offset1 = 1.5;
         e->Offset2 = 2.0;
         return WithElement<RkHollow>(e);
     }},
    {"thickness", [](std::uint32_t i) { return WithElement<RkThickness>(WithContext(new RkThicknessElement(), i)); }},
    {"draft",
     [](std::uint32_t i) {
         auto* surface = new RkDraftSurface();
         // Two separate empty models, so the draft surface has more than one face to go through.
         surface->Faces.Append(RkgCountedPtr<RkBrepModel>(new RkBrepModel()));
         surface->Faces.Append(RkgCountedPtr<RkBrepModel>(new RkBrepModel()));
         auto* e = new RkDraftElement();
         e->Angle = 5.0;
         e->DraftSurfaces.Append(RkgCountedPtr<RkDraftSurface>(surface));
         e->NeutralElements.Append(CurveItem(i));
         // A second object with the same geometry as the neutral element, not the same item twice.
         e->PartingElement = CurveItem(i);
         return WithElement<RkDraft>(e);
     }},
    {"from_until",
     [](std::uint32_t i) {
         auto* n = new RkFromUntil();
         n->FromSurface = PlaneAt(i).GetPointer();
         // One unit above the from surface, so the two planes never coincide.
         n->UntilSurface = PlaneAt(i + 1.0).GetPointer();
         return n;
     }},
    {"close",
     [](std::uint32_t i) {
         auto* n = new RkClosePrimitive();
         n->Item = CurveItem(i);
         return n;
     }},
    {"offset",
     [](std::uint32_t i) {
         auto* n = new RkOffsetPrimitive();
         n->Item = CurveItem(i);
         return n;
     }},
    {"projection",
     [](std::uint32_t i) {
         auto* n = new RkProjectionPrimitive();
         n->BaseSurface = CurveItem(i);
         n->ReferencePlane = PlaneAt(i);
         return n;
     }},
    // A one-face model on a plane, placed by the primitive.
    {"brep_primitive",
     [](std::uint32_t i) {
         auto* n = new RkBrepPrimitive();
         RkBrepModel* model = nullptr;
         RkBrepModel::CreateFromSurface(new RkgPlane(Frame(Point3(0, 0, i))), model);
         n->BrepModel = model;
         // The plane lies at z = i in the model and the transformation adds 1, so the placed plane
         // is at z = i + 1: for i = 4 it is at 5.
         n->Transformation = new RkCartesianTransformation3d(Frame(Point3(0, 0, 1)), false, 1.0);
         return n;
     }},
    // An occurrence located by (5, 0, 0) whose part holds one curve.
    {"imported_solid",
     [](std::uint32_t i) {
         const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
         // The curve is at x = i in the part and the occurrence shifts by 5, so for i = 2 the
         // placed curve is at x = 7.
         part->AddRepresentationItem(CurveItem(i), false);
         const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence(
             nullptr, part, new RkCartesianTransformation3d(Frame(Point3(5, 0, 0)), false, 1.0), nullptr));
         auto* n = new RkImportedSolid();
         // The local pointers to the part and the occurrence go away when the lambda returns, so
         // from then on the node has to keep the occurrence alive.
         n->SetImportedOccurrence(occurrence.GetPointer());
         return n;
     }},
};

// Builds the nodes of one row before the timed loop, so the time covers the extraction and not the
// construction. The same nodes are extracted again in each iteration.
void BM_ExtractNodes(benchmark::State& state) {
    Session();
    const Row& row = kRows[state.range(0)];
    state.SetLabel(row.name);
    std::vector<NodePtr> nodes;
    nodes.reserve(kNodes);
    for (std::uint32_t i = 0; i < kNodes; ++i) {
        nodes.emplace_back(row.make(i));
    }
    const RkExtractParameters parameters;
    std::uint64_t items = 0;
    Items output;
    for (auto _ : state) {
        for (const NodePtr& node : nodes) {
            node->Extract(parameters, kTolerance, output);
            // One list serves all the calls and its size is added after each of them, so the items
            // per node come out right only if Extract starts the list afresh instead of appending
            // to it.
            items += output.size;
        }
        benchmark::DoNotOptimize(output.data);
    }
    output.size = 0;
    // The library divides this total by the elapsed time. The items per node below are a plain
    // average and carry no rate flag.
    state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kNodes,
                                                   benchmark::Counter::kIsRate);
    state.counters["items/node"] = static_cast<double>(items) / (static_cast<double>(state.iterations()) * kNodes);
}

// The count comes from the size of the table, so a new row is registered without any change here.
void NodeRows(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < sizeof(kRows) / sizeof(kRows[0]); ++i) {
        b->Arg(static_cast<std::int64_t>(i));
    }
}
// The reported time is for a pass over all 10^4 nodes: 5 ms means 0.5 microseconds per node.
BENCHMARK(BM_ExtractNodes)->Apply(NodeRows)->Unit(benchmark::kMillisecond);

// The knots are given in full, repeated ones written out, so their number must be poles + degree +
// 1: 3 + 2 + 1 = 6 for the quarter circle, 4 + 3 + 1 = 8 for the cubics. Without weights the curve
// is not rational.
RkgCountedPtr<RkgCurve> BSpline(std::initializer_list<Point3> poles, std::initializer_list<double> knots,
                                std::uint32_t degree, std::initializer_list<double> weights = {}) {
    RkgArray<Point3> p;
    for (const Point3& pole : poles) {
        p.Append(pole);
    }
    RkgArray<double> k;
    for (double knot : knots) {
        k.Append(knot);
    }
    RkgArray<double> w;
    for (double weight : weights) {
        w.Append(weight);
    }
    RkgCurve* out = nullptr;
    // The weights are passed only when there are some; null asks for a polynomial curve. The
    // result comes back as a raw pointer, which the return statement puts under a counted one.
    MakeBSplineCurveFromKnots(p, weights.size() != 0 ? &w : nullptr, k, degree, 3, out);
    return RkgCountedPtr<RkgCurve>(out);
}

// A rational quadratic quarter circle of radius 5 about (x, 0, 0).
RkgCountedPtr<RkgCurve> CircleBSpline(double x = 0.0) {
    // The middle weight must be the cosine of half the 90 degree arc, or the curve leaves the
    // circle. Check at parameter 0.5 with x = 0: both coordinates are (1.25 + 2.5 w) / (0.5 + 0.5
    // w) = 3.0178 / 0.8536 = 3.5355, which is at distance 5 from the centre.
    const double w = std::sqrt(0.5);
    return BSpline({{x + 5, 0, 0}, {x + 5, 5, 0}, {x, 5, 0}}, {0, 0, 0, 1, 1, 1}, 2, {1, w, 1});
}

// A cubic on collinear poles from (x, 0, 0) to (x + 3, 3, 0).
RkgCountedPtr<RkgCurve> LineBSpline(double x = 0.0) {
    // The poles are collinear but unevenly spaced, so the shape is a line while the speed along it
    // varies: at parameter 0.5 the point is at x + 1.3125, not at the middle x + 1.5.
    return BSpline({{x, 0, 0}, {x + 0.5, 0.5, 0}, {x + 2, 2, 0}, {x + 3, 3, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, 3);
}

// A cubic S from (x, 0, 0) to (x + 3, 0, 0).
RkgCountedPtr<RkgCurve> FreeBSpline(double x = 0.0) {
    // Here y = 6t(1 - t)(1 - 2t), which is 0.5625 at t = 0.25 and crosses zero at 0.5. The curve
    // strays from its chord by far more than kTolerance, so it cannot pass for a line.
    return BSpline({{x, 0, 0}, {x + 1, 2, 0}, {x + 2, -2, 0}, {x + 3, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1}, 3);
}

void BM_ExtractComposites(benchmark::State& state) {
    Session();
    std::vector<CurvePtr> curves;
    curves.reserve(kNodes);
    for (std::uint32_t i = 0; i < kNodes; ++i) {
        // Shifts all four pieces together, so the composites differ in position but not in shape.
        const double x = i * 0.001;
        RkgAxis2Placement centre = Frame(Point3(x + 1, 0, 0));
        RkgCountedPtr<RkgCurve> arc;
        MakeCircle(centre, 1.0, arc);
        curves.emplace_back(new RkCurve(
            Composite({Segment(Point3(x, 0, 0), Point3(x + 1, 0, 0)), arc, LineBSpline(x), FreeBSpline(x)})
                .GetPointer()));
    }
    const RkExtractParameters parameters;
    std::uint64_t items = 0;
    Items output;
    for (auto _ : state) {
        for (const CurvePtr& curve : curves) {
            curve->Extract(parameters, kTolerance, output);
            // As in BM_ExtractNodes, the sum relies on each call starting the list afresh.
            items += output.size;
        }
        benchmark::DoNotOptimize(output.data);
    }
    output.size = 0;
    state.counters["curves/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kNodes,
                                                    benchmark::Counter::kIsRate);
    state.counters["items/curve"] = static_cast<double>(items) / (static_cast<double>(state.iterations()) * kNodes);
}
BENCHMARK(BM_ExtractComposites)->Unit(benchmark::kMillisecond);

void BM_ConvertWithinTolerance(benchmark::State& state) {
    const struct {
        const char* name;
        RkgCountedPtr<RkgCurve> curve;
    } rows[] = {{"bspline_circle", CircleBSpline()}, {"bspline_line", LineBSpline()}, {"free_bspline", FreeBSpline()}};
    // All three curves are built on each entry and one is picked by the argument. This happens
    // before the loop and is not timed.
    const auto& row = rows[state.range(0)];
    state.SetLabel(row.name);
    const double tolerance = kTolerance;
    std::uint32_t kind = 0;
    for (auto _ : state) {
        // Declared inside the loop, so each call starts with a null result, and releasing the
        // converted curve is part of the measured time.
        RkgCountedPtr<RkgCurve> result;
        row.curve->ConvertWithinTolerance(row.curve->GetInterval(), nullptr, &tolerance, result);
        // A null result is recorded as 0, so the counter also shows a curve for which no
        // conversion came back.
        kind = result ? result->GetType() : 0;
        benchmark::DoNotOptimize(kind);
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The kind from the last call, not a sum or a rate.
    state.counters["result_kind"] = kind;
}
// The range must match the rows of the table inside the function; unlike NodeRows it is written by
// hand.
BENCHMARK(BM_ConvertWithinTolerance)->DenseRange(0, 2);

// A feature tree of the given depth below the root, each node with one
// array parameter of four children and one reference: node k names item
// k mod 10^3, so a path takes a new item at nearly every level.
struct FeatureTree {
    static constexpr std::uint32_t kItems = 1000;
    static constexpr std::uint32_t kFanOut = 4;

    // The items must exist before the first call of Node, which indexes into them. A tree of depth
    // d has (4^(d+1) - 1) / 3 nodes: 1365 at depth 5 and 1398101 at depth 10.
    explicit FeatureTree(std::uint32_t depth) {
        for (std::uint32_t i = 0; i < kItems; ++i) {
            items.emplace_back(new RkPoint(Point3(i, 0, 0)));
        }
        root = Node(depth);
    }

    RkgCountedPtr<RkFeature> Node(std::uint32_t levels) {
        const RkgCountedPtr<RkFeature> node(new RkFeature());
        const std::uint32_t slot = node->ItemReferences.Append(RkgOwnedPtr<RkFeatureReferenceGeometry>());
        // The counter advances before the children are made, so nodes are numbered parent first:
        // at depth 5 the root is 0, its first child 1 and, after that child's 341 nodes, its
        // second child 342. Node 1000 starts again at item 0.
        node->ItemReferences.data[slot] = new RkFeatureReferenceGeometry(items[nodes++ % kItems]);
        // Ends the recursion: a node at level 0 gets its reference but no array parameter.
        if (levels > 0) {
            auto* children = new RkFeatureParameterArray();
            for (std::uint32_t c = 0; c < kFanOut; ++c) {
                children->Features.Append(Node(levels - 1));
            }
            node->AddParameter(children);
        }
        return node;
    }

    std::vector<ItemPtr> items;
    // Serves as the running number while the tree is built and as its node count afterwards, which
    // the counters use.
    std::uint64_t nodes = 0;
    RkgCountedPtr<RkFeature> root;
};

void BM_ExtractFeatureTree(benchmark::State& state) {
    Session();
    const FeatureTree tree(static_cast<std::uint32_t>(state.range(0)));
    state.SetLabel("depth " + std::to_string(state.range(0)));
    std::uint64_t items = 0;
    for (auto _ : state) {
        // A new list in each iteration, so its growth and its release are timed, unlike in the
        // benchmarks that keep one list.
        Items output;
        tree.root->ExtractFeature(RkFeatureExtractParameters(), kTolerance, output);
        items += output.size;
        benchmark::DoNotOptimize(output.data);
    }
    const double nodes = static_cast<double>(state.iterations()) * static_cast<double>(tree.nodes);
    state.counters["nodes/s"] = benchmark::Counter(nodes, benchmark::Counter::kIsRate);
    // The inverted rate is time per node. If it stays level from depth to depth, the cost is
    // linear in the number of nodes; a rise shows what a longer path adds.
    state.counters["ns/node"] = benchmark::Counter(nodes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["items/node"] = static_cast<double>(items) / nodes;
}
// Each step in depth makes the tree about four times larger.
BENCHMARK(BM_ExtractFeatureTree)->DenseRange(5, 10)->Unit(benchmark::kMillisecond);

}  // namespace
