#pragma once
// Point location by a straight walk and vertex insertion with Delaunay
// restoration, in plain and periodic parameter domains.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "triangulation/engine/DelaunayEngine.h"

// Location answers of LocatePoint.
constexpr std::int32_t InTriangle = 0;
constexpr std::int32_t OnEdge = 1;
constexpr std::int32_t OnVertex = 2;
constexpr std::int32_t Outside = 3;

// Insertion answers of InsertVertex.
constexpr std::int32_t SuccessfulVertex = 0;
constexpr std::int32_t ViolatingVertex = 2;
constexpr std::int32_t DuplicateVertex = 3;

// p is a scaled (u, v) pair.
PALVEX_API void ChooseLocateStart(const double* p, TriangleHandle& h, const TriangleHandle* hint);
PALVEX_API std::int32_t LocatePoint(const double* p, TriangleHandle& h, std::int32_t* crossingCount,
                                    const double* tolerance3d);
PALVEX_API std::int32_t InsertVertex(MeshVertex* v, TriangleHandle& h, const SubsegmentHandle* split);

// Bounds that valid input cannot pass: walk steps and restoration tests.
PALVEX_API std::int64_t LocateStepLimit();
PALVEX_API std::int64_t RestorationTestLimit();
