#pragma once
// Marking of the triangles outside a face or inside its holes after the loop
// segments are in the mesh: fills from seed subsegments that never cross a
// subsegment, sides chosen by loop direction or by ray parity, a check, and
// a two-sided fallback pass.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "triangulation/engine/DelaunayEngine.h"

class RkMapPtrToPtr;

// A subsegment with the squared 3D distance of its ends.
struct PALVEX_API SubsegmentLength {
    MeshSubsegment* subsegment = nullptr;
    double length2 = 0.0;
};

// Seeds of the oriented pass when loops crossed; created on first use and
// kept for the next face.
PALVEX_API RkgArray<SubsegmentLength>& OutsideSeedList();
// Frees the seed list's storage (the driver's global release).
PALVEX_API void ReleaseOutsideSeedList();

PALVEX_API void RemoveOutsideTriangles(bool oriented, double tolerance, double crossingTolerance);
PALVEX_API MeshSubsegment* NextSubsegment();
PALVEX_API void ClassifyFromSubsegment(SubsegmentHandle s, bool oriented, bool keepShort, double tolerance,
                                       bool bothSides);
PALVEX_API bool IsOutsideByRayCast(TriangleHandle& t, double tolerance, bool* decided);
PALVEX_API void InfectRegion(TriangleHandle t, const std::uint8_t* sideFlag, RkMapPtrToPtr* map,
                             const std::uint64_t* value);
PALVEX_API bool ClassificationFailed(double* tolerance);
PALVEX_API void ClearInfection();
PALVEX_API void CollectSubsegmentsByLength(RkgArray<SubsegmentLength>& list);
PALVEX_API void ClassifyBothSides(bool oriented, double tolerance);
PALVEX_API void KeepOutsideInfection();
