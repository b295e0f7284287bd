#pragma once
// The tables that let the polygons of poly B-rep data share edges, curves
// and vertices while the data becomes topology or wire curves. Only the
// container here; the conversion fills and reads it.
// Members on other floors (see docs/layout.md): meshgeometry.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkCoEdge;
class RkFace;
class RkLoop;
class RkPoolOfPoints;
class RkgCurve;

// An edge seen from its smaller point number: the other point number and
// the edge's id.
struct PALVEX_API PolyBrepEdgePair {
    std::uint32_t otherPoint = 0;
    std::uint32_t edgeId = 0;
};

// Holds no references: the coedges and curves in its maps belong to the
// topology or curve set under construction.
class PALVEX_API RkPolyBrepDataConversionParameter : public RkMemoryManageableObject {
public:
    // One empty edge list per point of the pool, next edge id 0, empty maps.
    explicit RkPolyBrepDataConversionParameter(std::uint32_t pointCount);
    RkPolyBrepDataConversionParameter(const RkPolyBrepDataConversionParameter&) = delete;
    RkPolyBrepDataConversionParameter& operator=(const RkPolyBrepDataConversionParameter&) = delete;
    // Empties the edge table and both maps.
    ~RkPolyBrepDataConversionParameter() override;

    // Sharing edges, curves and vertices (defined with the B-rep building
    // of meshgeometry). Points are pool float offsets; the table
    // works on point numbers (offset / 3), and a number outside it raises
    // RkStrongAssertFailed.
    // The id of the unordered pair, made on first request: dense, in order.
    std::uint32_t GetEdgeId(std::uint32_t a, std::uint32_t b);
    // The coedge or curve stored for the id, or null.
    RkCoEdge* GetEdgeCoEdge(std::uint32_t id) const;
    void SetEdgeCoEdge(std::uint32_t id, RkCoEdge* coedge);
    RkgCurve* GetEdgeCurve(std::uint32_t id) const;
    void SetEdgeCurve(std::uint32_t id, RkgCurve* curve);
    // n empty table entries for points appended to the pool; nothing for
    // n below 1.
    void AddPoints(std::int32_t n);
    // The segment of the edge from its lower to its higher offset, made once
    // and appended to curves. 0, also when nothing was added.
    std::int32_t AddEdgeSegment(const RkPoolOfPoints* pool, RkgArray<RkgCountedPtr<RkgCurve>>& curves,
                                std::uint32_t a, std::uint32_t b);
    // The coedge joins the ring of the coedge already on the edge, or gets a
    // new edge with its segment and the conversion vertices of its ends;
    // its orientation is 1 when start < end. 0; -1 when start equals end
    // (nothing changed) or the segment cannot be made. A null pool or
    // coedge raises.
    std::int32_t SetCoEdgeEdge(const RkPoolOfPoints* pool, RkCoEdge* coedge, std::uint32_t start, std::uint32_t end);
    // Forget the coedges of a face about to be discarded: edge ids, edges
    // and curves made stay, and the vertex map is left alone, since other
    // faces may still use its vertices. A null coedge raises.
    void ReleaseCoEdge(const RkCoEdge* coedge);
    void ReleaseLoop(const RkLoop& loop);
    void ReleaseFace(const RkFace& face);

    RkgArray<RkgArray<PolyBrepEdgePair>> EdgeTable;
    std::uint32_t NextEdgeId = 0;
    RkMapPtrToPtr EdgeToCoEdge{10};
    RkMapPtrToPtr EdgeToCurve{10};
};
