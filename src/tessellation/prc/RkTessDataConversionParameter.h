#pragma once
// The working state of one conversion of a 3D tessellation into B-rep
// topology: edge numbers per point pair, the last coedge made along each
// edge and the vertex made for each point, so that the triangles of the mesh
// share edges and vertices. The container lives here; its members that build
// or take apart topology are defined with the conversion on the floor of
// meshgeometry.
// Members on other floors (see docs/layout.md): meshgeometry.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgMemory.h"

class RkCoEdge;
class RkFace;
class RkLoop;
class RkUniqueVertex;

// An edge seen from its lower point number.
struct PALVEX_API PointEdgeEntry {
    std::uint32_t higherPoint = 0;
    std::uint32_t edgeNumber = 0;
};

// Holds no references: the coedges and vertices in its maps belong to the
// B-rep being built. Point numbers are coordinate indices / 3; a number not
// below the point count raises RkStrongAssertFailed.
class PALVEX_API RkTessDataConversionParameter : public RkMemoryManageableObject {
public:
    // n empty edge lists (n = coordinate count / 3), both maps empty and
    // sized for the mesh so that lookups stay short on large meshes.
    explicit RkTessDataConversionParameter(std::uint32_t pointCount);
    RkTessDataConversionParameter(const RkTessDataConversionParameter&) = delete;
    RkTessDataConversionParameter& operator=(const RkTessDataConversionParameter&) = delete;
    // Empties the lists and the maps; the topology they name is not touched.
    ~RkTessDataConversionParameter() override;

    // The number of the unordered pair of coordinate indices: found in the
    // lower point's list, else the next number, appended there.
    std::uint32_t GetEdgeNumber(std::uint32_t a, std::uint32_t b);
    // The coedge last stored for the edge number, or null.
    RkCoEdge* FindCoEdge(std::uint32_t edgeNumber) const;
    // Replaces any coedge stored for the number.
    void SetCoEdge(std::uint32_t edgeNumber, RkCoEdge* coedge);
    // The vertex stored under the coordinate index when it is a topology
    // item, else null.
    RkUniqueVertex* FindVertex(std::uint32_t coordinateIndex) const;

    // The names the 3D tessellation's conversion calls them by.
    static std::int32_t LinkCoEdge(RkTessDataConversionParameter& parameter, const float* const* points,
                                   RkCoEdge* coedge, std::uint32_t from, std::uint32_t to);
    static void ForgetFace(RkTessDataConversionParameter& parameter, const RkFace& face);

    RkgArray<RkgArray<PointEdgeEntry>> pointEdgeLists;
    std::uint32_t nextEdgeNumber = 0;
    RkMapPtrToPtr edgeMap{10};
    RkMapPtrToPtr vertexMap{10};

    // What each coedge of the loop being built added, so that detaching a
    // failed face takes out only what that face made: vertices shared with
    // earlier triangles stay, and an edge's earlier coedge is stored again.
    // Restarted when a coedge of another loop (or of none) is attached.
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct AttachRecord {
        const RkCoEdge* coedge = nullptr;
        std::uint32_t edgeNumber = 0;
        // Coordinate indices of the vertices this coedge made; kNone when
        // it made none at that end.
        std::uint32_t madeVertices[2] = {kNone, kNone};
    };
    RkgArray<AttachRecord> pendingAttaches;
    const RkLoop* pendingLoop = nullptr;

private:
    // Serves the storage of the point edge lists: one short list a point
    // costs a cut instead of a heap call, and its free no heap work.
    const palvex::detail::OwnedObjectArena listArena;
};

// Gives the coedge from coordinate index a to b its edge: the edge's earlier
// coedge's edge and ring when the pair has one, else a new edge with the
// segment from the lower to the higher index and the vertices of both ends
// (found or made). Orientation 1 when a < b, else 0. 0; -1 when a = b
// (nothing changed) or the segment cannot be made (the new edge stays on
// the coedge, nothing is recorded). `points` is the address of the
// tessellation's coordinate pointer; a null coedge, a null array or an index
// whose point lies outside the parameter's points raises
// RkStrongAssertFailed.
PALVEX_API std::int32_t AttachMeshEdge(RkTessDataConversionParameter& parameter, const float* const* points,
                                       RkCoEdge* coedge, std::uint32_t a, std::uint32_t b);
// Takes what attaching the coedge recorded out of the maps: its edge entry
// when it is still the stored coedge (the earlier coedge of that edge, if
// any, stored again), and the vertices it made. A coedge of an earlier loop
// only gives back its edge entry: whether its vertices are shared is no
// longer known, so they stay. The coedges leave their rings when destroyed.
// A null coedge raises RkStrongAssertFailed.
PALVEX_API void DetachMeshCoEdge(RkTessDataConversionParameter& parameter, const RkCoEdge* coedge);
// Every coedge of the loop, every loop of the face, in order; a null entry
// raises RkStrongAssertFailed.
PALVEX_API void DetachMeshLoop(RkTessDataConversionParameter& parameter, const RkLoop& loop);
PALVEX_API void DetachMeshFace(RkTessDataConversionParameter& parameter, const RkFace& face);

inline std::int32_t RkTessDataConversionParameter::LinkCoEdge(RkTessDataConversionParameter& parameter,
                                                             const float* const* points, RkCoEdge* coedge,
                                                             std::uint32_t from, std::uint32_t to) {
    return AttachMeshEdge(parameter, points, coedge, from, to);
}

inline void RkTessDataConversionParameter::ForgetFace(RkTessDataConversionParameter& parameter, const RkFace& face) {
    DetachMeshFace(parameter, face);
}
