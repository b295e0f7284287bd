#pragma once
// Test support of the face refinement: an engine started for refinement, a
// face record with its arena, vertices made directly, and edge lookups.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MeshChecks.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/refinement/FaceBoundaryLoading.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RefinementWords.h"

namespace refinetest {

// The engine in refinement mode for one test, and the engine values the
// refinement changes put back afterwards.
struct EngineScope {
    EngineScope() {
        StartDelaunayEngine(true);
        palvex::detail::ClearTriangleQualities();
    }
    ~EngineScope() {
        delaunayEngine.uPeriodic = 0;
        delaunayEngine.vPeriodic = 0;
        delaunayEngine.uScale = 1.0;
        delaunayEngine.vScale = 1.0;
        delaunayEngine.recentTriangle = nullptr;
        palvex::detail::ClearTriangleQualities();
    }
    DelaunayEngineGuard guard;
};

struct FaceScope {
    FaceScope() : arena(1 << 16) {
        record.arena = &arena;
        record.tolerance = 1e-6;
        record.scale = 1.0;
        record.sameSense = 1;
    }
    RefinementArena arena;
    RefinementFaceRecord record;
};

inline MeshVertex* AddVertexAt(double u, double v, const Point3& p, std::uint32_t poolIndex = 0) {
    MeshVertex* out = nullptr;
    AddRefinementVertex(Point2(u, v), p, poolIndex, nullptr, &out, nullptr);
    return out;
}

// The handle holding a -> b, or a null triangle when no live triangle has it.
inline TriangleHandle FindEdge(const MeshVertex* a, const MeshVertex* b) {
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle h{t, i};
            if (Origin(h) == a && Destination(h) == b) {
                return h;
            }
        }
    }
    return TriangleHandle{};
}

inline bool HasEdge(const MeshVertex* a, const MeshVertex* b) {
    return FindEdge(a, b).tri != nullptr || FindEdge(b, a).tri != nullptr;
}

// The mesh checker over refinement words, and every live triangle with its
// quality record.
inline void ExpectValidRefinedMesh() {
    meshtest::ExpectValidMesh(true);
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        ASSERT_NE(QualityOf(t), nullptr);
    }
}

inline std::vector<MeshTriangle*> DirtyListOf(MeshTriangle* head) {
    std::vector<MeshTriangle*> out;
    for (MeshTriangle* t = head; t != nullptr && out.size() < 100000; t = QualityOf(t)->next) {
        out.push_back(t);
    }
    return out;
}

}  // namespace refinetest
