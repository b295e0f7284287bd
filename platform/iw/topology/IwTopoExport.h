#pragma once
// The toolkit B-rep, or one face of it, as OpenCASCADE topology, made where
// an algorithm needs it and thrown away after. The shapes stay inside
// platform/iw/occt; this holder answers in toolkit terms: the index maps
// both ways (OpenCASCADE's TopTools_IndexedMapOfShape numbering, from 1) and
// what the checks and measures of the exported shape give.

#include <cstdint>
#include <memory>

#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwTopoExport {
public:
    IwTopoExport();
    ~IwTopoExport();
    IwTopoExport(const IwTopoExport&) = delete;
    IwTopoExport& operator=(const IwTopoExport&) = delete;

    // The B-rep: a solid per material region closed by shells, else a shell
    // or compound of faces. Surfaces go over natively or through the Geom
    // bridge, trim curves become pcurves (two on a seam), a vertex loop an
    // INTERNAL vertex. 1001 for an edge-use without trim curve or an edge
    // without 3D curve, 1006 for a face without surface.
    std::uint32_t ExportBrep(const IwBrep& brep);
    // One face, as the face-use of orientation 1 sees it.
    std::uint32_t ExportFace(const IwFace& face);

    // Counts of the maps (0 before an export).
    std::uint32_t GetFaceCount() const noexcept;
    std::uint32_t GetEdgeCount() const noexcept;
    std::uint32_t GetVertexCount() const noexcept;
    // The toolkit item of an index (1-based), null outside.
    IwFace* GetFace(std::uint32_t index) const noexcept;
    IwEdge* GetEdge(std::uint32_t index) const noexcept;
    IwVertex* GetVertex(std::uint32_t index) const noexcept;
    // The index of a toolkit item, 0 when it was not exported.
    std::uint32_t IndexOf(const IwFace* face) const noexcept;
    std::uint32_t IndexOf(const IwEdge* edge) const noexcept;
    std::uint32_t IndexOf(const IwVertex* vertex) const noexcept;

    // OpenCASCADE's shape type of the result (TopAbs_ShapeEnum), and the
    // number of solids in it.
    std::uint32_t GetShapeType() const noexcept;
    std::uint32_t GetSolidCount() const noexcept;
    // BRepCheck_Analyzer over the result: 1000 when every status is NoError,
    // 1001 otherwise (and before an export).
    std::uint32_t Check() const;
    // The area of exported face i (BRepGProp), for measures and tests.
    std::uint32_t FaceArea(std::uint32_t index, double& area) const;
    // The volume the result bounds (BRepGProp); negative for a solid whose
    // faces look inwards.
    std::uint32_t Volume(double& volume) const;
    // Where the UV point lies against exported face i by
    // BRepClass_FaceClassifier with the UV tolerance.
    std::uint32_t ClassifyUV(std::uint32_t index, const IwVector2d& uv, double uvTolerance,
                             IwPointClassification& result) const;
    // BRepFeat_SplitShape of exported face i along the UV segments (pairs of
    // points, laid as edges on the face): the number of faces and their
    // total area. For checking the toolkit's own imprinting.
    std::uint32_t SplitFaceByUVSegments(std::uint32_t index, const IwTA<IwVector2d>& segmentEnds,
                                        std::uint32_t& faceCount, double& totalArea) const;

    struct Shapes;
    // The shapes and maps, for the algorithms of platform/iw/occt that work
    // on the export (their definition is private to it).
    const Shapes& GetShapes() const noexcept { return *shapes; }

private:
    std::unique_ptr<Shapes> shapes;
};
