#pragma once
// The records the refinement mesh and its face refinement share: the state
// of one refinement mesh, the edge sampler with its node table, the sample
// lists of the edges, and the per-face record the refinement of one face
// reads and fills. Their operations live with the steps that use them.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "triangulation/refinement/RefinementArena.h"

class RkFace;
class RkCoEdge;
class RkgSurface;
class RkSolidFaceTessData;
class RkArrayOfTessData;
struct BoundaryLoop;

struct PALVEX_API EdgeSamplePoint {
    Point3 point;
    Point2 uvA;
    Point2 uvB;

    EdgeSamplePoint() noexcept : point(0.0, 0.0, 0.0), uvA(0.0, 0.0), uvB(0.0, 0.0) {}
};

struct PALVEX_API SampleNode {
    // 0 at the edge's start, 1 at its end.
    double parameter = 0.0;
    // Float index of x in the pool.
    std::uint32_t poolIndex = 0;
    EdgeSamplePoint sample;
    SampleNode* next = nullptr;
    SampleNode* previous = nullptr;
};

// The samples of one edge, in edge order, on the shared pool; allocated in
// the refinement mesh's arena.
struct PALVEX_API EdgeSampleList {
    std::uint32_t count = 0;
    std::uint32_t* poolIndices = nullptr;
    // UV on surface A (B), or null until the face on that side fills it.
    Point2* uvA = nullptr;
    Point2* uvB = nullptr;
    const RkgSurface* surfaceA = nullptr;
    const RkgSurface* surfaceB = nullptr;
    // Set when a face refinement rebuilt the samples.
    std::uint8_t modified = 0;
    // Per sample: 1 when that refinement inserted it, 0 when it was there.
    std::uint8_t* insertMarkers = nullptr;
    // The face record whose refinement last rebuilt the list.
    struct RefinementFaceRecord* ownerRecord = nullptr;
};

class PALVEX_API EdgeSampler {
public:
    static constexpr std::uint32_t kNodeCapacity = 5000;

    EdgeSampler() noexcept = default;
    EdgeSampler(const EdgeSampler&) = delete;
    EdgeSampler& operator=(const EdgeSampler&) = delete;

    void Bind(const RkgCountedPtr<RkBrepData>& data, const RkgCountedPtr<RkNormalizedPoolOfPoints>& sharedPool,
              RefinementArena* sharedArena, double squaredDistanceBound, double angleCosineBound);
    // Sides, the UV flags and the swap of the coedge's edge. 0.
    std::int32_t BeginCoEdge(const RkCoEdge* coedge, std::uint8_t isForward);
    std::int32_t SampleVertex(std::uint8_t start, RkMapPtrToPtr& vertexMap, RkMapPtrToPtr& edgeMap,
                              EdgeSamplePoint& out, std::uint32_t& index);
    bool ReuseVertexSample(RkMapPtrToPtr& edgeMap, std::uint8_t start, EdgeSamplePoint& sample,
                           std::uint32_t& index);
    // The sample at t in [0, 1] along the edge.
    std::int32_t Evaluate(double t, EdgeSamplePoint& out);
    void StartList(const EdgeSamplePoint& startSample, const EdgeSamplePoint& endSample, std::uint32_t startIndex,
                   std::uint32_t endIndex, SampleNode*& first, SampleNode*& last);
    std::int32_t Bisect(double t0, double t1, SampleNode* a, SampleNode* b);
    std::int32_t RefineTurns();
    std::int32_t InsertBefore(SampleNode* b, const EdgeSamplePoint& sample, std::uint32_t index, double t,
                              SampleNode*& out);
    // Null when the arena cannot hold it.
    EdgeSampleList* MakeSampleList();
    bool IsChordFlat(const Point3& a, const Point3& m, const Point3& b) const;
    bool IsTurnSmall(const Point3& previous, const Point3& point, const Point3& next) const;

    SampleNode nodes[kNodeCapacity];
    std::uint32_t nodeCount = 0;
    RkgCountedPtr<RkBrepData> brepData;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool;
    RefinementArena* arena = nullptr;
    double squaredDistance = 0.0;
    double angleCosine = 1.0;
    double scale = 1.0;
    const RkgSurface* surfaceA = nullptr;
    const RkgSurface* surfaceB = nullptr;
    const RkCoEdge* coEdge = nullptr;
    std::uint8_t forward = 0;
    std::uint8_t uvAFromCurve = 0;
    std::uint8_t uvBFromCurve = 0;
    std::uint8_t surfacesSwapped = 0;
};

// One face of the refinement mesh; allocated in the state's arena.
struct PALVEX_API RefinementFaceRecord {
    // Body tolerance; its address is the tolerance of every RKGEOM query.
    double tolerance = 0.0;
    // Pool points divided by it are in the B-rep data's own coordinates.
    double scale = 1.0;
    Box2 domain;
    std::uint8_t closedU = 0;
    std::uint8_t closedV = 0;
    RkFace* face = nullptr;
    // The face runs with its surface (orientation byte 1 in its shell).
    std::uint8_t sameSense = 0;
    // Left to the face refinement; it reads none of them.
    void* engineData[3] = {nullptr, nullptr, nullptr};
    // The boundary loops the face refinement loaded, last loaded first.
    BoundaryLoop* loops = nullptr;
    std::uint32_t seedCount = 0;
    // Per pole group: the pole corner, then the points at 1/3 and 2/3 along
    // the collapsed side.
    Point2 seeds[6];
    RefinementFaceRecord* next = nullptr;
    RefinementArena* arena = nullptr;
    // The face's tessellation, owned by the record.
    RkSolidFaceTessData* result = nullptr;
    // The face's position in the walk of connexes, shells and faces: its
    // slot in the results.
    std::uint32_t faceIndex = 0;
    // Some triangle was left beyond the distance bound: its refining point
    // fell on a vertex already there. The face's tessellation says so.
    std::uint8_t coarserThanBound = 0;

    // Deletes the result the record owns.
    void ReleaseResult() noexcept;
};

class PALVEX_API RefinementMeshState {
public:
    explicit RefinementMeshState(std::uint64_t chunkSize);
    RefinementMeshState(const RefinementMeshState&) = delete;
    RefinementMeshState& operator=(const RefinementMeshState&) = delete;
    ~RefinementMeshState();

    RkgCountedPtr<RkBrepData> brepData;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool;
    RefinementArena arena;
    // Edge -> EdgeSampleList (in the arena).
    RkMapPtrToPtr edgeSampleLists{10};
    // Vertex -> pool index of its point.
    RkMapPtrToPtr vertexPoints{10};
    EdgeSampler sampler;
    // Of the distance bound on pool coordinates.
    double squaredDistance = 0.0;
    double angle = 0.0;
    double angleCosine = 1.0;
    double refinementValue = 10.0;
    RkGraphicParameters parameters;
    RefinementFaceRecord* faceRecords = nullptr;
    // Faces of the last run whose tessellation came from the fallback.
    std::uint32_t fallbackFaces = 0;

    void Initialize(const RkgCountedPtr<RkBrepData>& data, const RkgCountedPtr<RkNormalizedPoolOfPoints>& sharedPool,
                    double distance, double angleRadians, double refinement,
                    const RkGraphicParameters& graphicParameters);
    // 0, -1 for an unknown face or loop orientation, else the last failing
    // sampler status; every edge gets a list.
    std::int32_t SampleEdges();
    // 0, or -1 for an unknown orientation or an edge without samples.
    std::int32_t BuildFaceRecords();
};

// The whole run: both passes, the sewing and the output in face order.
PALVEX_API std::int32_t RefinementMeshRun(RefinementMeshState& state, RkgCountedPtr<RkArrayOfTessData> results,
                                          std::int32_t option);

namespace palvex::detail {

// The key a pointer takes in the pointer maps of the refinement.
template <class T>
std::uintptr_t RefinementKey(const T* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// The point at a float index of the pool; the array's own bound check
// covers all three coordinates.
inline Point3 RefinementPoolPoint(const RkPoolOfPoints& pool, std::uint32_t index) {
    const float* c = &pool.Coordinates[static_cast<std::int32_t>(index)];
    (void)pool.Coordinates[static_cast<std::int32_t>(index + 2)];
    return Point3(c[0], c[1], c[2]);
}

// The tolerance the refinement measures lengths with, in model units: the
// body's, or for a body without one (files may give 0) the distance bound's
// ten-thousandth. The mesh needs a length below which it splits nothing and
// within which points coincide (a pole's own points lie 1e-16 apart).
PALVEX_API double RefinementLengthTolerance(double bodyTolerance, double squaredDistance, double scale);

inline double RefinementSquaredDistance(const Point3& a, const Point3& b) {
    const double x = b.x - a.x, y = b.y - a.y, z = b.z - a.z;
    return x * x + y * y + z * z;
}

// Calls `visit(face, faceSense, faceIndex)` for each face of the data's
// shells in order, the index counting every face. -1 for a face of unknown
// orientation; else the first nonzero answer of `visit`, which ends the
// walk, or 0.
template <class Visit>
std::int32_t VisitRefinementFaces(RkBrepData& data, Visit&& visit) {
    std::uint32_t faceIndex = 0;
    RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = connexes[static_cast<std::int32_t>(c)].Get()->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkShell& shell = *shells[static_cast<std::int32_t>(s)].Get();
            const RkShell::FaceList& faces = shell.Faces();
            for (std::uint32_t f = 0; f < faces.size; ++f, ++faceIndex) {
                const std::uint8_t faceSense = shell.FaceOrientations()[static_cast<std::int32_t>(f)];
                if (faceSense == 2) {
                    return -1;
                }
                const std::int32_t answer = visit(*faces[static_cast<std::int32_t>(f)].Get(), faceSense, faceIndex);
                if (answer != 0) {
                    return answer;
                }
            }
        }
    }
    return 0;
}

}  // namespace palvex::detail
