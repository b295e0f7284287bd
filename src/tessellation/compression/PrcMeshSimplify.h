#pragma once
// Small-edge simplification of the compression mesh: every edge shorter than
// a tolerance has its ends merged and the triangles that vanish with it are
// dropped. The compressed writer does not run it: its walk keeps the ends of
// short edges apart on the grid and writes every triangle. The mesh stays consistent throughout: a dropped
// triangle leaves no edge side naming it and is no longer counted in its
// region, so the face records written agree with the triangles written. At
// the end the triangle indices are compacted and renumbered, and every edge
// leaves with flag bit 0 clear for the traversal.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcMeshRecords.h"

class PrcMeshAnalysis;
class RkProgressCounter;
class RkXKSerialization;

class PALVEX_API XKPrcMeshDataSimplify {
public:
    // Copies the tolerance (a null pointer leaves it NaN, which Simplify
    // refuses); the analysis is simplified in place and not owned.
    XKPrcMeshDataSimplify(const double* tolerance, PrcMeshAnalysis* analysis);
    virtual ~XKPrcMeshDataSimplify();
    XKPrcMeshDataSimplify(const XKPrcMeshDataSimplify&) = delete;
    XKPrcMeshDataSimplify& operator=(const XKPrcMeshDataSimplify&) = delete;

    // Drops the removed triangles and those left degenerate by the merges,
    // compacts the triangle indices and gives the edges of the triangles
    // left their new numbers. 0, or -1: no mesh, a kept triangle whose edge
    // is missing, more removals than triangles.
    virtual std::int32_t ApplyRemovals();
    // 0, or nonzero when the mesh could not be simplified: the analysis is
    // then unusable and the writer discards it.
    virtual std::int32_t Simplify() = 0;

    // Lowers the triangle count of triangle t's region, once per triangle
    // however many ways it is dropped.
    void LowerRegion(std::uint32_t t, std::uint32_t region);
    // Drops triangle t from the mesh: frees every edge side naming it, lowers
    // its region once, and unlinks an edge left without triangles from its
    // ends and from the work list.
    void DropTriangle(std::uint32_t t, PrcGateList* workList);

    double tolerance;
    PrcMeshAnalysis* analysis;
    // Appended in any order; a triangle may be listed several times.
    RkgArray<std::uint32_t> removedTriangles;

    // Edges removed with their triangles, leaving a hole, because merging
    // their ends would have pinched the surface: how often the simplifier
    // opens the mesh it was given.
    std::uint32_t holes = 0;

private:
    // Per triangle: 1 once its region count was lowered.
    std::vector<std::uint8_t> regionLowered;
};

class PALVEX_API XKSmallEdgeSimplicateur : public XKPrcMeshDataSimplify {
public:
    XKSmallEdgeSimplicateur(const double* tolerance, PrcMeshAnalysis* analysis)
        : XKPrcMeshDataSimplify(tolerance, analysis) {}
    ~XKSmallEdgeSimplicateur() override;

    // Collapses every edge shorter than the tolerance (an edge exactly as long
    // stays), then applies the removals. 0; -1 without an analysis or mesh,
    // for a negative or non-finite tolerance, triangle indices the mesh does
    // not hold, no pool context to take records from, a failed renumbering,
    // or when no triangle would be left; -2 when the mesh proved inconsistent.
    std::int32_t Simplify() override;

    // The write settings of the serialization being written; set after
    // construction and only carried for the writer.
    const RkXKSerialization* writeSettings = nullptr;
    // The output stream's progress, advanced every fourth triangle of the
    // first pass; null when none.
    RkProgressCounter* progress = nullptr;
};

// Collapses edge e, merging its higher-index end into its lower: 0 when the
// edge was handled (collapsed, or removed with its triangles where a merge
// would pinch the surface), -1 when it cannot be collapsed (its triangles are
// then listed as removed; the caller drops them), -2 when the mesh around it
// is inconsistent. The edges it makes join the work list; an edge it drops
// leaves it by losing its work-list mark (edge flag bit 3), which the
// simplifier's pop honours.
PALVEX_API std::int32_t CollapseSmallEdges(XKPrcMeshDataSimplify& simplifier, PrcMeshEdge* e,
                                           PrcGateList& workList);
