// The toolkit B-rep as OpenCASCADE topology. Items are made once each and
// recorded in indexed maps beside vectors of their toolkit items, so both
// directions of the maps share OpenCASCADE's numbering. OpenCASCADE wants
// face <= edge <= vertex tolerances, so an edge takes the largest of its own
// and its faces', a vertex the largest of its own and its edges'.

#include "iw/topology/IwTopoExport.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include "iw/occt/detail/IwOcctBridges.hxx"
#include "iw/occt/detail/IwTopoExportShapes.hxx"
#include "iw/topology/IwFaceClassifier.h"

namespace {

// Builds the shapes of one export into the Shapes it is given. Face, Edge and Vertex look for a
// known shape first, and on a first visit add to the indexed map, the vector and keys together.
// That joint step keeps the numbering aligned: faces[3] is the toolkit face of faceMap(3), and
// slot 0 of the vectors stands for no item. A face is recorded only once its loops are done, but
// edges and vertices recorded before a failure stay in the maps.
class Exporter {
public:
    explicit Exporter(IwTopoExport::Shapes& shapes) : s(shapes) {}

    std::uint32_t Face(const IwFace& face, TopoDS_Face& out) {
        const int known = s.faceMap.FindIndex(Lookup(face));
        if (known != 0) {
            out = TopoDS::Face(s.faceMap(known));
            return 1000;
        }
        if (face.GetSurface() == nullptr) return 1006;
        Handle(Geom_Surface) surface;
        if (const std::uint32_t status = IwMakeGeomSurface(*face.GetSurface(), surface); status != 1000) return status;
        builder.MakeFace(out, surface, face.GetTolerance());
        const IwTA<IwLoop*>& loops = face.GetLoops();
        for (std::uint32_t i = 0; i < loops.GetSize(); ++i) {
            // The wire follows the loop's first use, and the face keeps the sense of its surface
            // here; Shell orients the copy it places.
            const IwLoopuse* const lu = loops[i]->GetLoopuse(0);
            if (lu->GetVertexuse() != nullptr) {
                TopoDS_Vertex v;
                if (const std::uint32_t status = Vertex(*lu->GetVertexuse()->GetVertex(), v); status != 1000)
                    return status;
                // A loop that is a single vertex has no edges to make a wire of, so the vertex
                // goes straight into the face.
                builder.Add(out, v.Oriented(TopAbs_INTERNAL));
                continue;
            }
            IwTA<IwEdgeuse*> ring;
            lu->GetEdgeuses(ring);
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            for (std::uint32_t k = 0; k < ring.GetSize(); ++k) {
                TopoDS_Edge e;
                if (const std::uint32_t status = Edge(*ring[k]->GetEdge(), e); status != 1000) return status;
                builder.Add(wire, e.Oriented(ring[k]->GetOrientation() == IW_OT_SAME ? TopAbs_FORWARD : TopAbs_REVERSED));
            }
            builder.Add(out, wire);
            // The pcurves once the wire stands: a seam edge (two pairs in this
            // face) gets its two at once, the one of its forward use first.
            for (std::uint32_t k = 0; k < ring.GetSize(); ++k) {
                const IwEdge* const edge = ring[k]->GetEdge();
                const IwEdgeuse* forward = nullptr;
                const IwEdgeuse* reversed = nullptr;
                for (std::uint32_t j = 0; j < ring.GetSize(); ++j)
                    if (ring[j]->GetEdge() == edge)
                        (ring[j]->GetOrientation() == IW_OT_SAME ? forward : reversed) = ring[j];
                // Takes each edge of the ring once, at its forward use or, lacking one, at its
                // reversed use. In a ring of e1 forward, e2 forward, e1 reversed, e3 forward the
                // third step is skipped, because the first has already written both pcurves of e1.
                if (ring[k] != (forward != nullptr ? forward : reversed)) continue;
                // This copy shares its underlying edge with the one in the wire, so pcurves
                // written through it show up there and in a neighbouring face that uses the same
                // edge.
                TopoDS_Edge e = TopoDS::Edge(s.edgeMap(s.edgeMap.FindIndex(LookupEdge(*edge))));
                Handle(Geom2d_Curve) first, second;
                if (const std::uint32_t status = Pcurve(forward != nullptr ? forward : reversed, first); status != 1000)
                    return status;
                const double tolerance = EdgeTolerance(*edge);
                if (forward != nullptr && reversed != nullptr) {
                    if (const std::uint32_t status = Pcurve(reversed, second); status != 1000) return status;
                    builder.UpdateEdge(e, first, second, out, tolerance);
                } else {
                    builder.UpdateEdge(e, first, out, tolerance);
                }
                // Has to follow UpdateEdge, because Range on a face looks for the edge's pcurve
                // there and raises when it finds none. The pcurve gets the interval of the 3D
                // curve, so both must run over the same parameters.
                builder.Range(e, out, edge->GetInterval().min, edge->GetInterval().max);
            }
        }
        s.faceMap.Add(out);
        s.faces.push_back(const_cast<IwFace*>(&face));
        keys[&face] = out;
        return 1000;
    }

    // Makes one solid for each material region, or one shell for each exterior shell when no
    // region has material. A face between two material regions is already known the second time,
    // so both solids hold the same face, each with its own orientation. One piece becomes the
    // result itself, while several, or none, give a compound. The result is set only at the end,
    // so a failure leaves it null.
    std::uint32_t Brep(const IwBrep& brep) {
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        std::uint32_t pieces = 0;
        TopoDS_Shape single;
        auto add = [&](const TopoDS_Shape& shape) {
            builder.Add(compound, shape);
            single = shape;
            ++pieces;
        };
        const IwTA<IwRegion*>& regions = brep.GetRegions();
        bool anyMaterial = false;
        for (std::uint32_t r = 0; r < regions.GetSize(); ++r) {
            const IwRegion* const region = regions[r];
            if (region->GetOuterRegionMark() != 0 || region->IsVoid()) continue;
            anyMaterial = true;
            TopoDS_Solid solid;
            builder.MakeSolid(solid);
            for (std::uint32_t k = 0; k < region->GetShells().GetSize(); ++k) {
                TopoDS_Shell shell;
                if (const std::uint32_t status = Shell(*region->GetShells()[k], shell); status != 1000) return status;
                builder.Add(solid, shell);
            }
            add(solid);
            ++s.solids;
        }
        if (!anyMaterial) {
            // Open bodies: the shells of the exterior region, each face once.
            const IwRegion* const exterior = brep.GetExteriorRegion();
            for (std::uint32_t k = 0; exterior != nullptr && k < exterior->GetShells().GetSize(); ++k) {
                TopoDS_Shell shell;
                if (const std::uint32_t status = Shell(*exterior->GetShells()[k], shell); status != 1000) return status;
                add(shell);
            }
        }
        s.result = pieces == 1 ? single : TopoDS_Shape(compound);
        return 1000;
    }

private:
    TopoDS_Shape Lookup(const IwFace& face) const { return Find(&face); }
    TopoDS_Shape LookupEdge(const IwEdge& edge) const { return Find(&edge); }
    TopoDS_Shape Find(const void* item) const {
        const auto found = keys.find(item);
        return found != keys.end() ? found->second : TopoDS_Shape();
    }

    // Reads all uses of the edge in the B-rep, not just those being exported, so the value is the
    // same from ExportFace and ExportBrep. An edge of 0.001 between faces of 0.01 and 0.002 gets
    // 0.01.
    double EdgeTolerance(const IwEdge& edge) const {
        double t = edge.GetTolerance();
        for (std::uint32_t i = 0; i < edge.GetEdgeuses().GetSize(); ++i)
            if (const IwFace* f = edge.GetEdgeuses()[i]->GetFace(); f != nullptr) t = std::max(t, f->GetTolerance());
        return t;
    }

    // Goes through EdgeTolerance instead of the edges' own values, so that a face's tolerance
    // reaches the vertex too: vertex 0.0001, edge 0.001 and face 0.01 give 0.01. It scans the
    // whole edge list, which Vertex pays for once per vertex, on the first visit.
    double VertexTolerance(const IwVertex& vertex) const {
        double t = vertex.GetTolerance();
        const IwTA<IwEdge*>& edges = vertex.GetBrep()->GetEdges();
        for (std::uint32_t i = 0; i < edges.GetSize(); ++i)
            if (edges[i]->GetStartVertex() == &vertex || edges[i]->GetEndVertex() == &vertex)
                t = std::max(t, EdgeTolerance(*edges[i]));
        return t;
    }

    std::uint32_t Vertex(const IwVertex& vertex, TopoDS_Vertex& out) {
        const TopoDS_Shape known = Find(&vertex);
        if (!known.IsNull()) {
            out = TopoDS::Vertex(known);
            return 1000;
        }
        builder.MakeVertex(out, IwToPnt(vertex.GetPoint()), VertexTolerance(vertex));
        s.vertexMap.Add(out);
        s.vertices.push_back(const_cast<IwVertex*>(&vertex));
        keys[&vertex] = out;
        return 1000;
    }

    std::uint32_t Edge(const IwEdge& edge, TopoDS_Edge& out) {
        const TopoDS_Shape known = Find(&edge);
        if (!known.IsNull()) {
            out = TopoDS::Edge(known);
            return 1000;
        }
        if (edge.GetCurve() == nullptr || edge.GetInterval().IsEmpty() || edge.GetStartVertex() == nullptr ||
            edge.GetEndVertex() == nullptr)
            return 1001;
        Handle(Geom_Curve) curve;
        if (const std::uint32_t status = IwMakeGeomCurve(*edge.GetCurve(), curve); status != 1000) return status;
        builder.MakeEdge(out, curve, EdgeTolerance(edge));
        TopoDS_Vertex a, b;
        if (const std::uint32_t status = Vertex(*edge.GetStartVertex(), a); status != 1000) return status;
        if (const std::uint32_t status = Vertex(*edge.GetEndVertex(), b); status != 1000) return status;
        // OpenCASCADE takes the forward vertex as the start and the reversed one as the end, and
        // the Range below ties them to the interval's min and max. When an edge starts and ends at
        // one vertex, the second Vertex call finds it in keys and both ends share it.
        builder.Add(out, a.Oriented(TopAbs_FORWARD));
        builder.Add(out, b.Oriented(TopAbs_REVERSED));
        builder.Range(out, edge.GetInterval().min, edge.GetInterval().max);
        s.edgeMap.Add(out);
        s.edges.push_back(const_cast<IwEdge*>(&edge));
        keys[&edge] = out;
        return 1000;
    }

    // Fails with 1001 when the use has no trim curve. SolvedBrep::Export relies on that value: it
    // answers 1001 by exporting a copy that has been given trim curves, so another status here
    // would end the solve instead.
    std::uint32_t Pcurve(const IwEdgeuse* use, Handle(Geom2d_Curve)& out) const {
        const IwCurve* const trim = use->GetTrimCurveOfPair();
        if (trim == nullptr) return 1001;
        return IwMakeGeom2dCurve(*trim, out);
    }

    std::uint32_t Shell(const IwShell& shell, TopoDS_Shell& out) {
        builder.MakeShell(out);
        std::vector<const IwFace*> placed;
        for (std::uint32_t i = 0; i < shell.GetFaceuses().GetSize(); ++i) {
            const IwFaceuse* const use = shell.GetFaceuses()[i];
            // In an open body both uses of a face can lie in the same shell. The face is placed
            // once, with the orientation of the use that comes first.
            if (std::find(placed.begin(), placed.end(), use->GetFace()) != placed.end()) continue;
            placed.push_back(use->GetFace());
            TopoDS_Face face;
            if (const std::uint32_t status = Face(*use->GetFace(), face); status != 1000) return status;
            builder.Add(out, face.Oriented(use->GetOrientation() == IW_OT_SAME ? TopAbs_FORWARD : TopAbs_REVERSED));
        }
        // BRep_Builder does not work out the closed flag, so it is set by hand, and only after the
        // last face, since the test looks for edges left free by the faces present.
        out.Closed(BRep_Tool::IsClosed(out));
        return 1000;
    }

    IwTopoExport::Shapes& s;
    BRep_Builder builder;
    // The shapes made so far by toolkit item.
    std::unordered_map<const void*, TopoDS_Shape> keys;
};

template <class T>
std::uint32_t IndexIn(const std::vector<T*>& items, const T* item) {
    // Starts at 1 to pass over the empty slot, which leaves 0 free to mean that the item was not
    // exported.
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i] == item) return static_cast<std::uint32_t>(i);
    return 0;
}

}  // namespace

IwTopoExport::IwTopoExport() : shapes(std::make_unique<Shapes>()) {}
IwTopoExport::~IwTopoExport() = default;

std::uint32_t IwTopoExport::ExportBrep(const IwBrep& brep) {
    // Replaces the earlier export before the new one starts, so indices and counts from before no
    // longer hold, even if this export fails.
    shapes = std::make_unique<Shapes>();
    return IwOcctBoundary([&] { return Exporter(*shapes).Brep(brep); });
}

std::uint32_t IwTopoExport::ExportFace(const IwFace& face) {
    shapes = std::make_unique<Shapes>();
    return IwOcctBoundary([&] {
        TopoDS_Face out;
        const std::uint32_t status = Exporter(*shapes).Face(face, out);
        // Set on success only. After a failure the result stays null, which GetShapeType reports
        // as TopAbs_SHAPE and which Check and Volume answer with 1001.
        if (status == 1000) shapes->result = out;
        return status;
    });
}

// Slot 0 is not an item, so three exported faces make a vector of four and a count of 3.
std::uint32_t IwTopoExport::GetFaceCount() const noexcept { return static_cast<std::uint32_t>(shapes->faces.size() - 1); }
std::uint32_t IwTopoExport::GetEdgeCount() const noexcept { return static_cast<std::uint32_t>(shapes->edges.size() - 1); }
std::uint32_t IwTopoExport::GetVertexCount() const noexcept {
    return static_cast<std::uint32_t>(shapes->vertices.size() - 1);
}

IwFace* IwTopoExport::GetFace(std::uint32_t i) const noexcept {
    return i >= 1 && i < shapes->faces.size() ? shapes->faces[i] : nullptr;
}
IwEdge* IwTopoExport::GetEdge(std::uint32_t i) const noexcept {
    return i >= 1 && i < shapes->edges.size() ? shapes->edges[i] : nullptr;
}
IwVertex* IwTopoExport::GetVertex(std::uint32_t i) const noexcept {
    return i >= 1 && i < shapes->vertices.size() ? shapes->vertices[i] : nullptr;
}
std::uint32_t IwTopoExport::IndexOf(const IwFace* face) const noexcept { return IndexIn(shapes->faces, face); }
std::uint32_t IwTopoExport::IndexOf(const IwEdge* edge) const noexcept { return IndexIn(shapes->edges, edge); }
std::uint32_t IwTopoExport::IndexOf(const IwVertex* vertex) const noexcept { return IndexIn(shapes->vertices, vertex); }

std::uint32_t IwTopoExport::GetShapeType() const noexcept {
    // A null shape has no type to ask for, and ShapeType would raise on it.
    return shapes->result.IsNull() ? static_cast<std::uint32_t>(TopAbs_SHAPE)
                                   : static_cast<std::uint32_t>(shapes->result.ShapeType());
}
std::uint32_t IwTopoExport::GetSolidCount() const noexcept { return shapes->solids; }

std::uint32_t IwTopoExport::Check() const {
    if (shapes->result.IsNull()) return 1001;
    return IwOcctBoundary([&]() -> std::uint32_t {
        // Any status other than NoError fails, on every sub-shape.
        BRepCheck_Analyzer analyzer(shapes->result, Standard_True);
        // IsValid also covers the statuses a sub-shape gets in the context of its parent, such as
        // an edge within a face. The loop below reads only the list kept for each shape by itself,
        // so neither test replaces the other.
        if (!analyzer.IsValid()) return 1001;
        for (TopAbs_ShapeEnum kind : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_WIRE, TopAbs_FACE, TopAbs_SHELL, TopAbs_SOLID})
            for (TopExp_Explorer it(shapes->result, kind); it.More(); it.Next()) {
                const Handle(BRepCheck_Result)& r = analyzer.Result(it.Current());
                if (r.IsNull()) continue;
                for (const BRepCheck_Status status : r->Status())
                    if (status != BRepCheck_NoError) return 1001;
            }
        return 1000;
    });
}

std::uint32_t IwTopoExport::FaceArea(std::uint32_t index, double& area) const {
    // Indices run from 1 to Extent, as in GetFace. The output is written only when the answer is
    // 1000.
    if (index < 1 || index > static_cast<std::uint32_t>(shapes->faceMap.Extent())) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(shapes->faceMap(static_cast<int>(index)), props);
        area = props.Mass();
        return 1000;
    });
}

std::uint32_t IwTopoExport::Volume(double& volume) const {
    if (shapes->result.IsNull()) return 1001;
    return IwOcctBoundary([&]() -> std::uint32_t {
        GProp_GProps props;
        // Open shells are integrated too, since the argument that limits this to closed ones is
        // left at its default. For them the number is not an enclosed volume.
        BRepGProp::VolumeProperties(shapes->result, props);
        volume = props.Mass();
        return 1000;
    });
}

std::uint32_t IwTopoExport::ClassifyUV(std::uint32_t index, const IwVector2d& uv, double uvTolerance,
                                       IwPointClassification& result) const {
    if (index < 1 || index > static_cast<std::uint32_t>(shapes->faceMap.Extent())) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        const TopoDS_Face face = TopoDS::Face(shapes->faceMap(static_cast<int>(index)).Oriented(TopAbs_FORWARD));
        // The tolerance is in UV units, not a 3D length; Classify converts its band before it
        // calls this.
        BRepClass_FaceClassifier classifier(face, gp_Pnt2d(uv.x, uv.y), uvTolerance);
        switch (classifier.State()) {
            case TopAbs_IN: result = IW_PC_IN; return 1000;
            case TopAbs_OUT: result = IW_PC_OUT; return 1000;
            case TopAbs_ON: result = IW_PC_ON; return 1000;
            default: return 1001;
        }
    });
}

// The ends are read in pairs, so A, B, C, D cut along A-B and C-D, and an odd count is refused
// with 1007. The exported face itself stays as it is; only the number of pieces and their summed
// area are handed back, and both are left untouched unless the split succeeds.
std::uint32_t IwTopoExport::SplitFaceByUVSegments(std::uint32_t index, const IwTA<IwVector2d>& ends,
                                                  std::uint32_t& faceCount, double& totalArea) const {
    if (index < 1 || index > static_cast<std::uint32_t>(shapes->faceMap.Extent()) || ends.GetSize() % 2 != 0)
        return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        const TopoDS_Face face = TopoDS::Face(shapes->faceMap(static_cast<int>(index)).Oriented(TopAbs_FORWARD));
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        BRepFeat_SplitShape splitter(face);
        // Segments meeting at a UV point share its vertex, so that crossing
        // cuts given in pieces form one network.
        const double tolerance = BRep_Tool::Tolerance(face);
        std::vector<std::pair<IwVector2d, TopoDS_Vertex>> corners;
        auto corner = [&](const IwVector2d& uv) {
            // Compared in UV units. For the pieces (0, 0.5)-(0.5, 0.5) and (0.5, 0.5)-(1, 0.5)
            // this yields three vertices, not four, and the edges join at the middle one.
            for (const auto& c : corners)
                if ((c.first - uv).Length() <= 1e-9) return c.second;
            TopoDS_Vertex v;
            BRep_Builder().MakeVertex(v, surface->Value(uv.x, uv.y), tolerance);
            corners.push_back({uv, v});
            return v;
        };
        for (std::uint32_t i = 0; i < ends.GetSize(); i += 2) {
            const Handle(Geom2d_TrimmedCurve) segment =
                GCE2d_MakeSegment(gp_Pnt2d(ends[i].x, ends[i].y), gp_Pnt2d(ends[i + 1].x, ends[i + 1].y)).Value();
            TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(segment, surface, corner(ends[i]), corner(ends[i + 1])).Edge();
            // An edge made from a 2D curve on a surface has only its pcurve, and the splitter
            // needs the 3D curve as well.
            BRepLib::BuildCurves3d(edge, tolerance);
            splitter.Add(edge, face);
        }
        splitter.Build();
        if (!splitter.IsDone()) return 1001;
        faceCount = 0;
        totalArea = 0.0;
        // The pieces together cover the face, so a flat square of area 4 cut once from side to
        // side gives a count of 2 and a total of 4.
        for (TopExp_Explorer it(splitter.Shape(), TopAbs_FACE); it.More(); it.Next()) {
            ++faceCount;
            GProp_GProps props;
            BRepGProp::SurfaceProperties(it.Current(), props);
            totalArea += props.Mass();
        }
        return 1000;
    });
}

// ---------------------------------------------------------------------------
// The B-rep services that stand on the export

std::uint32_t IwBrep::FinalCheck() const {
    IwTopoExport exported;
    const std::uint32_t status = exported.ExportBrep(*this);
    // A B-rep that cannot be exported fails with the export's own status, before any shape is
    // checked.
    if (status != 1000) return status;
    return exported.Check();
}

IwFaceClassifier::IwFaceClassifier(const IwFace& face) : face(face), exported(std::make_unique<IwTopoExport>()) {
    if (face.GetSurface() == nullptr) {
        // The constructor cannot return a status, so it is kept, and Classify hands it back before
        // it touches the surface or the export.
        status = 1006;
        return;
    }
    status = exported->ExportFace(face);
    faceBand = face.GetTolerance();
    IwTA<IwEdge*> edges;
    face.GetEdges(edges);
    // Only edges looser than the face need the extra distance test in Classify. With a face of
    // 0.01 and edges of 0.01 and 0.05, just the second is kept.
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i)
        if (edges[i]->GetTolerance() > faceBand) wideEdges.Add(edges[i]);
}

IwFaceClassifier::~IwFaceClassifier() = default;

// Works in two steps: OpenCASCADE classifies the point with the band turned into UV units, then an
// IN or OUT is changed to ON if the 3D point lies within the tolerance of a wide edge.
std::uint32_t IwFaceClassifier::Classify(const IwVector2d& uv, double tolerance, IwPointClassification& result) const {
    if (status != 1000) return status;
    const double band = std::max(tolerance, faceBand);
    IwTA<IwVector3d> d;
    double stretch = 1.0;
    const bool evaluated = face.GetSurface()->Evaluate(uv, 1, 1, false, false, d) == 1000;
    // The longer of the two first derivatives gives the smaller UV tolerance, so the band is not
    // exceeded along either parameter. A band of 0.01 with lengths 20 and 5 becomes 0.01 / 20 =
    // 0.0005.
    if (evaluated) stretch = std::max(d[1].Length(), d[2].Length());
    // Written as a negation so that NaN is caught along with zero. At a point where both
    // derivatives vanish the band is used unscaled.
    if (!(stretch > 0.0) || !std::isfinite(stretch)) stretch = 1.0;
    // ExportFace exports a single face, so its index is 1.
    const std::uint32_t classified = exported->ClassifyUV(1, uv, band / stretch, result);
    // The edge test measures from the evaluated point d[0], so it is left out when the evaluation
    // failed.
    if (classified != 1000 || result == IW_PC_ON || !evaluated) return classified;
    // Within the tolerance of an edge wider than the face's band: on it.
    for (std::uint32_t i = 0; i < wideEdges.GetSize(); ++i) {
        const IwEdge* const edge = wideEdges[i];
        // The caller's tolerance may have widened the band past this edge's own, and then the
        // classification above has already allowed for it.
        if (edge->GetTolerance() <= band || edge->GetCurve() == nullptr) continue;
        IwSolutionArray found;
        // A solve that fails or finds nothing leaves the classifier's IN or OUT standing.
        if (edge->GetCurve()->GlobalPointSolve(edge->GetInterval(), 3, d[0], edge->GetTolerance(), nullptr, 0,
                                               found) == 1000 &&
            found.GetSize() != 0 && found[0].distance <= edge->GetTolerance()) {
            result = IW_PC_ON;
            break;
        }
    }
    return 1000;
}

std::uint32_t IwFace::ClassifyPoint(const IwVector2d& uv, double tolerance, IwPointClassification& result) const {
    // Exports the face anew on each call. For many points on one face, a single IwFaceClassifier
    // does that work once.
    return IwFaceClassifier(*this).Classify(uv, tolerance, result);
}
