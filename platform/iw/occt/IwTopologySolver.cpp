// The topology solves on the B-reps' export. The faces go to OpenCASCADE as
// a compound, never as the solid: BRepExtrema_DistShapeShape would answer a
// point inside a solid with distance 0 and no support on the boundary. A
// B-rep whose edge-uses lack trim curves is solved through a copy that gets
// them, and the copy's items are answered as the source's, index for index.

#include "iw/solvers/IwTopologySolver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_ExtCS.hxx>
#include <GeomAPI_ExtremaCurveSurface.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt2d.hxx>

#include "iw/occt/detail/IwOcctBridges.hxx"
#include "iw/occt/detail/IwTopoExportShapes.hxx"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTopoExport.h"
#include "iw/topology/IwTrimCurves.h"

namespace {

// The B-rep as faces OpenCASCADE can work on, and the way back from its
// shapes to the B-rep's items.
class SolvedBrep {
public:
    explicit SolvedBrep(const IwBrep& brep) : brep(brep) {}
    SolvedBrep(const SolvedBrep&) = delete;
    SolvedBrep& operator=(const SolvedBrep&) = delete;
    ~SolvedBrep() {
        if (copy != nullptr) copy->Destroy(1);
    }

    std::uint32_t Export() {
        std::uint32_t status = exported.ExportBrep(brep);
        if (status == 1001) status = ExportCopyWithTrimCurves();
        if (status != 1000) return status;
        const IwTopoExport::Shapes& shapes = exported.GetShapes();
        BRep_Builder builder;
        builder.MakeCompound(faces);
        for (int i = 1; i <= shapes.faceMap.Extent(); ++i) builder.Add(faces, shapes.faceMap(i));
        for (std::uint32_t i = 0; i < brep.GetFaces().GetSize(); ++i) faceOrder[brep.GetFaces()[i]] = i;
        return 1000;
    }

    const TopoDS_Compound& Faces() const noexcept { return faces; }
    bool HasFaces() const noexcept { return exported.GetFaceCount() != 0; }

    // The B-rep's item of an exported shape; null for a shape of no map.
    IwObject* ItemOf(const TopoDS_Shape& shape) const {
        const IwTopoExport::Shapes& shapes = exported.GetShapes();
        IwObject* item = nullptr;
        switch (shape.ShapeType()) {
            case TopAbs_FACE: item = exported.GetFace(static_cast<std::uint32_t>(shapes.faceMap.FindIndex(shape))); break;
            case TopAbs_EDGE: item = exported.GetEdge(static_cast<std::uint32_t>(shapes.edgeMap.FindIndex(shape))); break;
            case TopAbs_VERTEX:
                item = exported.GetVertex(static_cast<std::uint32_t>(shapes.vertexMap.FindIndex(shape)));
                break;
            default: return nullptr;
        }
        if (item == nullptr || copy == nullptr) return item;
        const auto found = fromCopy.find(item);
        return found != fromCopy.end() ? found->second : nullptr;
    }

    // The index of the item's first face in the B-rep's face list: a face's
    // own, an edge's least over its uses, a vertex's least over its edges.
    std::uint32_t FaceOrder(const IwObject* item) const {
        constexpr std::uint32_t kNone = 0xFFFFFFFFU;
        if (item == nullptr) return kNone;
        if (item->IsKindOf(IwFace::kTypeId)) {
            const auto found = faceOrder.find(item);
            return found != faceOrder.end() ? found->second : kNone;
        }
        if (item->IsKindOf(IwEdge::kTypeId)) {
            const IwEdge* const edge = static_cast<const IwEdge*>(item);
            std::uint32_t least = kNone;
            for (std::uint32_t i = 0; i < edge->GetEdgeuses().GetSize(); ++i)
                least = std::min(least, FaceOrder(edge->GetEdgeuses()[i]->GetFace()));
            return least;
        }
        if (item->IsKindOf(IwVertex::kTypeId)) {
            std::uint32_t least = kNone;
            const IwTA<IwEdge*>& edges = brep.GetEdges();
            for (std::uint32_t i = 0; i < edges.GetSize(); ++i)
                if (edges[i]->GetStartVertex() == item || edges[i]->GetEndVertex() == item)
                    least = std::min(least, FaceOrder(edges[i]));
            return least;
        }
        return kNone;
    }

    double Tolerance() const noexcept { return brep.GetTolerance(); }

private:
    std::uint32_t ExportCopyWithTrimCurves() {
        copy = IwBrep::Create(brep.GetContext(), brep);
        if (copy == nullptr) return 1006;
        if (const std::uint32_t status = CreateIwBrepTrimCurves(copy, 0); status != 1000) return status;
        // The copy keeps the source's list order.
        Pair(copy->GetFaces(), brep.GetFaces());
        Pair(copy->GetEdges(), brep.GetEdges());
        Pair(copy->GetVertices(), brep.GetVertices());
        return exported.ExportBrep(*copy);
    }

    template <class T>
    void Pair(const IwTA<T*>& copied, const IwTA<T*>& source) {
        for (std::uint32_t i = 0; i < copied.GetSize() && i < source.GetSize(); ++i) fromCopy[copied[i]] = source[i];
    }

    const IwBrep& brep;
    IwTopoExport exported;
    IwBrep* copy = nullptr;
    std::unordered_map<const IwObject*, IwObject*> fromCopy;
    std::unordered_map<const IwObject*, std::uint32_t> faceOrder;
    TopoDS_Compound faces;
};

// One object of a solution with its parameters.
struct Support {
    IwObject* object = nullptr;
    std::uint32_t count = 0;
    double parameters[2] = {0, 0};
};

struct Candidate {
    IwSolution solution;
    gp_Pnt first, second;
    std::uint32_t order[2];
};

// The support of solution i on side 1 or 2 of the distance, as a B-rep item.
bool BrepSupport(const BRepExtrema_DistShapeShape& distance, int i, bool onFirst, const SolvedBrep& brep,
                 Support& out) {
    const BRepExtrema_SupportType type = onFirst ? distance.SupportTypeShape1(i) : distance.SupportTypeShape2(i);
    const TopoDS_Shape shape = onFirst ? distance.SupportOnShape1(i) : distance.SupportOnShape2(i);
    out.object = brep.ItemOf(shape);
    if (out.object == nullptr) return false;
    switch (type) {
        case BRepExtrema_IsVertex: out.count = 0; return true;
        case BRepExtrema_IsOnEdge:
            out.count = 1;
            if (onFirst)
                distance.ParOnEdgeS1(i, out.parameters[0]);
            else
                distance.ParOnEdgeS2(i, out.parameters[0]);
            return true;
        case BRepExtrema_IsInFace:
            out.count = 2;
            if (onFirst)
                distance.ParOnFaceS1(i, out.parameters[0], out.parameters[1]);
            else
                distance.ParOnFaceS2(i, out.parameters[0], out.parameters[1]);
            return true;
    }
    return false;
}

void AddSupport(IwSolution& solution, const Support& support) {
    solution.objects.Add(support.object);
    for (std::uint32_t k = 0; k < support.count; ++k) solution.parameters[solution.parameterCount++] = support.parameters[k];
}

Candidate MakeCandidate(double distance, const gp_Pnt& first, const gp_Pnt& second) {
    Candidate c{};
    c.solution.kind = IW_SK_POINT;
    c.solution.distance = distance;
    c.first = first;
    c.second = second;
    c.order[0] = c.order[1] = 0;
    return c;
}

// Sorts, leaves out coinciding pairs, keeps the first alone when asked, and
// appends.
// Distances this close are the same up to rounding.
constexpr double kTie = 1e-7;

void Deliver(std::vector<Candidate>& found, bool nearest, double same, std::uint32_t value,
             IwSolutionArray& solutions) {
    // Only the nearest, up to rounding: the passes that gathered the
    // candidates each had a least distance of their own, and BRepExtrema's
    // iterations leave pairs a little off a flat minimum. A ray's distances
    // are along it: all stay.
    double least = std::numeric_limits<double>::infinity();
    for (const Candidate& c : found) least = std::min(least, c.solution.distance);
    if (nearest) {
        const auto farther = [&](const Candidate& c) { return c.solution.distance > least + kTie; };
        found.erase(std::remove_if(found.begin(), found.end(), farther), found.end());
    }
    // Ordered by distance up to rounding, so that of two pairs left as one
    // below, the nearer stays.
    const double tie = kTie;
    std::stable_sort(found.begin(), found.end(), [&](const Candidate& a, const Candidate& b) {
        if (std::fabs(a.solution.distance - b.solution.distance) > tie)
            return a.solution.distance < b.solution.distance;
        return a.order[0] != b.order[0] ? a.order[0] < b.order[0] : a.order[1] < b.order[1];
    });
    std::vector<const Candidate*> kept;
    for (const Candidate& c : found) {
        const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const Candidate* k) {
            return k->first.Distance(c.first) <= same && k->second.Distance(c.second) <= same;
        });
        if (repeated) continue;
        kept.push_back(&c);
        if (value == IwTopologySolver::kFirstOnly) break;
    }
    for (const Candidate* c : kept) solutions.Add(c->solution);
}

// How far above the least distance BRepExtrema keeps pairs for the filter
// of Deliver: the B-rep's tolerance, at most the caller's, never below
// OpenCASCADE's confusion.
double EqualDistance(double tolerance, double brepTolerance) {
    return std::max(Precision::Confusion(), std::min(tolerance, brepTolerance));
}

std::uint32_t CheckInputs(std::uint32_t type, std::uint32_t value, double tolerance, double bound) {
    if (type != IwTopologySolver::kNearest && type != IwTopologySolver::kAlongDirection) return 1001;
    if (value != IwTopologySolver::kFirstOnly && value != IwTopologySolver::kEvery) return 1001;
    if (!(tolerance >= 0.0) || !std::isfinite(tolerance) || !(bound >= 0.0)) return 1007;
    return 1000;
}

// The nearest pairs between a shape of ours (a vertex or an edge, whose
// support is read by `first`) or a second B-rep and the B-rep.
template <class FirstSupport>
std::uint32_t SolveNearest(const TopoDS_Shape& shape, const SolvedBrep& brep, double tolerance, double bound,
                           double equal, FirstSupport&& first, std::vector<Candidate>& found) {
    if (!brep.HasFaces()) return 1000;
    BRepExtrema_DistShapeShape distance;
    // Pairs within this of the least distance are nearest too: the hits of a
    // curve through the B-rep all lie at distance 0 up to rounding.
    distance.SetDeflection(equal);
    distance.LoadS1(shape);
    distance.LoadS2(brep.Faces());
    if (!distance.Perform() || !distance.IsDone()) return 1001;
    const double limit = std::min(tolerance, bound);
    for (int i = 1; i <= distance.NbSolution(); ++i) {
        const gp_Pnt a = distance.PointOnShape1(i), b = distance.PointOnShape2(i);
        const double d = a.Distance(b);
        if (d > limit) continue;
        Candidate c = MakeCandidate(d, a, b);
        Support own, on;
        const bool hasOwn = first(distance, i, own);
        if (!BrepSupport(distance, i, false, brep, on)) continue;
        if (hasOwn) {
            AddSupport(c.solution, own);
            c.order[0] = own.object != nullptr ? first.Order(own.object) : 0;
        }
        AddSupport(c.solution, on);
        c.order[hasOwn ? 1 : 0] = brep.FaceOrder(on.object);
        found.push_back(std::move(c));
    }
    return 1000;
}

// The first side when it is a point: no object.
struct PointSide {
    bool operator()(const BRepExtrema_DistShapeShape&, int, Support&) const { return false; }
    std::uint32_t Order(const IwObject*) const { return 0; }
};

// The first side when it is the curve, made an edge over the interval.
struct CurveSide {
    IwCurve* curve;
    IwExtent1d interval;
    bool operator()(const BRepExtrema_DistShapeShape& distance, int i, Support& out) const {
        out.object = curve;
        out.count = 1;
        if (distance.SupportTypeShape1(i) == BRepExtrema_IsOnEdge) {
            distance.ParOnEdgeS1(i, out.parameters[0]);
            return true;
        }
        // At an end of the edge: the end the point is.
        IwVector3d start{}, end{};
        const gp_Pnt p = distance.PointOnShape1(i);
        if (curve->EvaluatePoint(interval.min, start) != 1000 || curve->EvaluatePoint(interval.max, end) != 1000) {
            out.parameters[0] = interval.min;
            return true;
        }
        out.parameters[0] = p.Distance(IwToPnt(start)) <= p.Distance(IwToPnt(end)) ? interval.min : interval.max;
        return true;
    }
    std::uint32_t Order(const IwObject*) const { return 0; }
};

// The first side when it is another B-rep.
struct BrepSide {
    const SolvedBrep& brep;
    bool operator()(const BRepExtrema_DistShapeShape& distance, int i, Support& out) const {
        return BrepSupport(distance, i, true, brep, out);
    }
    std::uint32_t Order(const IwObject* item) const { return brep.FaceOrder(item); }
};

// BRepExtrema leaves out a point's foot on a face that lies within the
// face's tolerance of its boundary (it takes it for the edges', which lie
// farther): the feet come from a projection on each face's surface too, kept
// when the face's classifier puts them inside or on the face.
bool InsideOrOn(const TopoDS_Face& face, const Handle(Geom_Surface)& surface, double u, double v);

// With a leading support (the curve at an end) the candidates are pairs.
void AddFaceFeet(const gp_Pnt& point, const SolvedBrep& brep, double limit, std::vector<Candidate>& found,
                 const Support* lead = nullptr) {
    for (TopExp_Explorer it(brep.Faces(), TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        IwObject* const item = brep.ItemOf(face);
        if (item == nullptr) continue;
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        GeomAPI_ProjectPointOnSurf projection(point, surface, u0, u1, v0, v1);
        for (int k = 1; k <= projection.NbPoints(); ++k) {
            const double d = projection.Distance(k);
            if (d > limit) continue;
            double u = 0, v = 0;
            projection.Parameters(k, u, v);
            if (!InsideOrOn(face, surface, u, v)) continue;
            const gp_Pnt foot = surface->Value(u, v);
            Candidate c = MakeCandidate(d, lead != nullptr ? point : foot, foot);
            Support on;
            on.object = item;
            on.count = 2;
            on.parameters[0] = u;
            on.parameters[1] = v;
            if (lead != nullptr) AddSupport(c.solution, *lead);
            AddSupport(c.solution, on);
            c.order[lead != nullptr ? 1 : 0] = brep.FaceOrder(item);
            found.push_back(std::move(c));
        }
    }
}

// Whether the face classifier puts (u, v) inside or on the face, with its
// tolerance turned into a UV band at that point.
bool InsideOrOn(const TopoDS_Face& face, const Handle(Geom_Surface)& surface, double u, double v) {
    gp_Pnt p;
    gp_Vec du, dv;
    surface->D1(u, v, p, du, dv);
    const double stretch = std::max(du.Magnitude(), dv.Magnitude());
    const double tolerance = BRep_Tool::Tolerance(face);
    const double band = stretch > 0 && std::isfinite(stretch) ? tolerance / stretch : tolerance;
    const TopAbs_State state = BRepClass_FaceClassifier(face, gp_Pnt2d(u, v), band).State();
    return state == TopAbs_IN || state == TopAbs_ON;
}

// The curve's nearest points on each face that BRepExtrema may have left
// out near the face's boundary: the interior extrema of the distance to
// each surface, and the feet of the curve's two ends. A face whose surface
// the curve runs parallel to, or whose extrema fail, adds nothing.
void AddCurveFaceFeet(const Handle(Geom_Curve)& geom, const IwExtent1d& interval, IwCurve* curve,
                      const SolvedBrep& brep, double limit, std::vector<Candidate>& found) {
    for (TopExp_Explorer it(brep.Faces(), TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        IwObject* const item = brep.ItemOf(face);
        if (item == nullptr) continue;
        try {
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            BRepTools::UVBounds(face, u0, u1, v0, v1);
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
            GeomAPI_ExtremaCurveSurface extrema(geom, surface, interval.min, interval.max, u0, u1, v0, v1);
            if (!extrema.Extrema().IsDone() || extrema.Extrema().IsParallel()) continue;
            for (int k = 1; k <= extrema.NbExtrema(); ++k) {
                const double d = extrema.Distance(k);
                if (d > limit) continue;
                double t = 0, u = 0, v = 0;
                extrema.Parameters(k, t, u, v);
                if (!InsideOrOn(face, surface, u, v)) continue;
                gp_Pnt onCurve, onFace;
                extrema.Points(k, onCurve, onFace);
                Candidate c = MakeCandidate(d, onCurve, onFace);
                AddSupport(c.solution, Support{curve, 1, {t, 0}});
                AddSupport(c.solution, Support{item, 2, {u, v}});
                c.order[1] = brep.FaceOrder(item);
                found.push_back(std::move(c));
            }
        } catch (const Standard_Failure&) {
            continue;
        }
    }
    for (const double end : {interval.min, interval.max}) {
        const Support lead{curve, 1, {end, 0}};
        AddFaceFeet(geom->Value(end), brep, limit, found, &lead);
    }
}

// The crossings of one B-rep's edges with the other's faces, which
// BRepExtrema leaves out near a face's boundary as it does for a curve's.
// Objects in the order (item of the first B-rep, item of the second).
void AddEdgeCrossings(const SolvedBrep& edgesOf, const SolvedBrep& facesOf, bool edgesFirst, double tolerance,
                      double limit, std::vector<Candidate>& found) {
    if (!facesOf.HasFaces()) return;
    IntCurvesFace_ShapeIntersector intersector;
    intersector.Load(facesOf.Faces(), std::max(tolerance, Precision::Confusion()));
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(edgesOf.Faces(), TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge edge = TopoDS::Edge(edges(i));
        IwObject* const item = edgesOf.ItemOf(edge);
        if (item == nullptr || BRep_Tool::Degenerated(edge)) continue;
        const Handle(BRepAdaptor_Curve) adapted = new BRepAdaptor_Curve(edge);
        intersector.Perform(adapted, adapted->FirstParameter(), adapted->LastParameter());
        for (int k = 1; intersector.IsDone() && k <= intersector.NbPnt(); ++k) {
            IwObject* const face = facesOf.ItemOf(intersector.Face(k));
            if (face == nullptr) continue;
            const double t = intersector.WParameter(k);
            const gp_Pnt onEdge = adapted->Value(t), onFace = intersector.Pnt(k);
            const double d = onEdge.Distance(onFace);
            if (d > limit) continue;
            const Support e{item, 1, {t, 0}};
            const Support f{face, 2, {intersector.UParameter(k), intersector.VParameter(k)}};
            Candidate c = edgesFirst ? MakeCandidate(d, onEdge, onFace) : MakeCandidate(d, onFace, onEdge);
            AddSupport(c.solution, edgesFirst ? e : f);
            AddSupport(c.solution, edgesFirst ? f : e);
            c.order[0] = edgesFirst ? edgesOf.FaceOrder(item) : facesOf.FaceOrder(face);
            c.order[1] = edgesFirst ? facesOf.FaceOrder(face) : edgesOf.FaceOrder(item);
            found.push_back(std::move(c));
        }
    }
}

}  // namespace

std::uint32_t IwTopologySolver::SolvePoint(const IwVector3d& point, const IwBrep& brep, std::uint32_t type,
                                           std::uint32_t value, double tolerance, double bound,
                                           const IwTA<IwVector3d>* start, IwSolutionArray& solutions) {
    if (const std::uint32_t status = CheckInputs(type, value, tolerance, bound); status != 1000) return status;
    IwVector3d direction{0, 0, 0};
    if (type == kAlongDirection) {
        if (start == nullptr || start->GetSize() == 0) return 1007;
        direction = (*start)[0];
        if (direction.Unitize() != 1000) return 1007;
    }
    return IwOcctBoundary([&]() -> std::uint32_t {
        SolvedBrep solved(brep);
        if (const std::uint32_t status = solved.Export(); status != 1000) return status;
        std::vector<Candidate> found;
        const double same = std::max(solved.Tolerance(), Precision::Confusion());
        const double equal = EqualDistance(tolerance, solved.Tolerance());
        if (type == kNearest) {
            const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(IwToPnt(point)).Vertex();
            if (const std::uint32_t status = SolveNearest(vertex, solved, tolerance, bound, equal, PointSide{}, found);
                status != 1000)
                return status;
            // One side only: both points of a candidate are the B-rep's.
            for (Candidate& c : found) c.first = c.second;
            AddFaceFeet(IwToPnt(point), solved, std::min(tolerance, bound), found);
        } else if (solved.HasFaces()) {
            IntCurvesFace_ShapeIntersector intersector;
            intersector.Load(solved.Faces(), std::max(tolerance, Precision::Confusion()));
            intersector.Perform(gp_Lin(IwToPnt(point), gp_Dir(direction.x, direction.y, direction.z)), -tolerance,
                                bound);
            if (!intersector.IsDone()) return 1001;
            for (int i = 1; i <= intersector.NbPnt(); ++i) {
                Support on;
                on.object = solved.ItemOf(intersector.Face(i));
                if (on.object == nullptr) continue;
                on.count = 2;
                on.parameters[0] = intersector.UParameter(i);
                on.parameters[1] = intersector.VParameter(i);
                Candidate c = MakeCandidate(intersector.WParameter(i), intersector.Pnt(i), intersector.Pnt(i));
                AddSupport(c.solution, on);
                c.order[0] = solved.FaceOrder(on.object);
                found.push_back(std::move(c));
            }
        }
        Deliver(found, type == kNearest, same, value, solutions);
        return 1000;
    });
}

std::uint32_t IwTopologySolver::SolveCurve(const IwCurve& curve, const IwExtent1d& interval, const IwBrep& brep,
                                           std::uint32_t type, std::uint32_t value, double tolerance, double bound,
                                           const IwTA<IwVector3d>*, IwSolutionArray& solutions) {
    if (const std::uint32_t status = CheckInputs(type, value, tolerance, bound); status != 1000) return status;
    if (type != kNearest || curve.GetDimension() != 3) return 1001;
    if (interval.IsEmpty()) return 1000;
    const IwExtent1d natural = curve.GetNaturalInterval();
    if (!natural.Contains(interval.min, 1e-12 * (1 + std::fabs(interval.min))) ||
        !natural.Contains(interval.max, 1e-12 * (1 + std::fabs(interval.max))))
        return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        SolvedBrep solved(brep);
        if (const std::uint32_t status = solved.Export(); status != 1000) return status;
        Handle(Geom_Curve) geom;
        if (const std::uint32_t status = IwMakeGeomCurve(curve, geom); status != 1000) return status;
        BRepBuilderAPI_MakeEdge made(geom, interval.min, interval.max);
        if (!made.IsDone()) return 1007;
        std::vector<Candidate> found;
        const CurveSide side{const_cast<IwCurve*>(&curve), interval};
        const double equal = EqualDistance(tolerance, solved.Tolerance());
        if (const std::uint32_t status = SolveNearest(made.Edge(), solved, tolerance, bound, equal, side, found);
            status != 1000)
            return status;
        // BRepExtrema leaves out a crossing that lies within a face's
        // tolerance of its boundary (the edges answer there, at their own
        // distance): the crossings come from the intersector as well.
        if (solved.HasFaces()) {
            IntCurvesFace_ShapeIntersector intersector;
            intersector.Load(solved.Faces(), std::max(tolerance, Precision::Confusion()));
            const Handle(Adaptor3d_Curve) adapted = new GeomAdaptor_Curve(geom, interval.min, interval.max);
            intersector.Perform(adapted, interval.min, interval.max);
            for (int i = 1; intersector.IsDone() && i <= intersector.NbPnt(); ++i) {
                Support on;
                on.object = solved.ItemOf(intersector.Face(i));
                if (on.object == nullptr) continue;
                on.count = 2;
                on.parameters[0] = intersector.UParameter(i);
                on.parameters[1] = intersector.VParameter(i);
                const double t = intersector.WParameter(i);
                const gp_Pnt onCurve = geom->Value(t);
                const double d = onCurve.Distance(intersector.Pnt(i));
                if (d > std::min(tolerance, bound)) continue;
                Candidate c = MakeCandidate(d, onCurve, intersector.Pnt(i));
                Support own;
                own.object = side.curve;
                own.count = 1;
                own.parameters[0] = t;
                AddSupport(c.solution, own);
                AddSupport(c.solution, on);
                c.order[1] = solved.FaceOrder(on.object);
                found.push_back(std::move(c));
            }
        }
        // Nothing touching: the nearest pair may be a foot BRepExtrema left
        // out (crossing curves, the common case of a line query, skip this).
        const bool touching = std::any_of(found.begin(), found.end(),
                                          [](const Candidate& c) { return c.solution.distance <= kTie; });
        if (!touching) AddCurveFaceFeet(geom, interval, side.curve, solved, std::min(tolerance, bound), found);
        Deliver(found, true, std::max(solved.Tolerance(), Precision::Confusion()), value, solutions);
        return 1000;
    });
}

std::uint32_t IwTopologySolver::SolveBreps(const IwBrep& first, const IwBrep& second, std::uint32_t type,
                                           std::uint32_t value, double tolerance, double bound,
                                           const IwTA<IwVector3d>*, IwSolutionArray& solutions) {
    if (const std::uint32_t status = CheckInputs(type, value, tolerance, bound); status != 1000) return status;
    if (type != kNearest) return 1001;
    return IwOcctBoundary([&]() -> std::uint32_t {
        SolvedBrep a(first), b(second);
        if (const std::uint32_t status = a.Export(); status != 1000) return status;
        if (const std::uint32_t status = b.Export(); status != 1000) return status;
        if (!a.HasFaces()) return 1000;
        std::vector<Candidate> found;
        const double equal = EqualDistance(tolerance, std::max(a.Tolerance(), b.Tolerance()));
        if (const std::uint32_t status = SolveNearest(a.Faces(), b, tolerance, bound, equal, BrepSide{a}, found);
            status != 1000)
            return status;
        AddEdgeCrossings(a, b, true, tolerance, std::min(tolerance, bound), found);
        AddEdgeCrossings(b, a, false, tolerance, std::min(tolerance, bound), found);
        Deliver(found, true, std::max({a.Tolerance(), b.Tolerance(), Precision::Confusion()}), value, solutions);
        return 1000;
    });
}
