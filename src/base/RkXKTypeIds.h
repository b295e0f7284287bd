#pragma once
// Type ids of the compressed-geometry objects (the face, curve, vertex and
// edge objects of the compressed body streams) and of the two loop markers
// of their type code. Kept apart from RkTypeIds.h: only the compressed
// streams ask them.

#include <cstdint>

constexpr std::uint32_t kRkXKLineType = 1001101;
constexpr std::uint32_t kRkXKCircleType = 1001102;
constexpr std::uint32_t kRkXKReservedCurveType1 = 1001103;
constexpr std::uint32_t kRkXKBSplineHermiteCurveType = 1001104;
constexpr std::uint32_t kRkXKCompositeCurveType = 1001105;
constexpr std::uint32_t kRkXKReservedCurveType2 = 1001106;
constexpr std::uint32_t kRkXKIsoPlaneType = 1001111;
constexpr std::uint32_t kRkXKIsoCylinderType = 1001112;
constexpr std::uint32_t kRkXKIsoTorusType = 1001113;
constexpr std::uint32_t kRkXKIsoSphereType = 1001114;
constexpr std::uint32_t kRkXKIsoConeType = 1001115;
constexpr std::uint32_t kRkXKIsoSurfOfExtrusionType = 1001116;
constexpr std::uint32_t kRkXKIsoSurfOfRevolutionType = 1001117;
constexpr std::uint32_t kRkXKIsoSweepType = 1001118;
constexpr std::uint32_t kRkXKIsoBSplineSurfaceType = 1001119;
constexpr std::uint32_t kRkXKAnaPlaneType = 1001121;
constexpr std::uint32_t kRkXKAnaCylinderType = 1001122;
constexpr std::uint32_t kRkXKAnaTorusType = 1001123;
constexpr std::uint32_t kRkXKAnaSphereType = 1001124;
constexpr std::uint32_t kRkXKAnaConeType = 1001125;
constexpr std::uint32_t kRkXKAnaSurfOfExtrusionType = 1001126;
constexpr std::uint32_t kRkXKAnaSurfOfRevolutionType = 1001127;
constexpr std::uint32_t kRkXKAnaSweepType = 1001128;
constexpr std::uint32_t kRkXKAnaBSplineSurfaceType = 1001129;
// Read only: face code 15, which names no face kind.
constexpr std::uint32_t kRkXKNoFaceKindType = 1001130;
constexpr std::uint32_t kRkXKAnaGenericFaceType = 1001131;
constexpr std::uint32_t kRkXKFaceType = 1001142;
constexpr std::uint32_t kRkXKEdgeType = 1001146;
// Loop markers: another loop follows; the last loop of the face.
constexpr std::uint32_t kRkXKLoopEndType = 1001148;
constexpr std::uint32_t kRkXKFaceEndType = 1001149;
constexpr std::uint32_t kRkXKCurveType = 1001150;
constexpr std::uint32_t kRkXKVertexType = 1001151;
// The three circle kinds under RkXKCircle (1001102).
constexpr std::uint32_t kRkXKClassicalCircleType = 1001155;
constexpr std::uint32_t kRkXKLineUpPointsCircleType = 1001156;
constexpr std::uint32_t kRkXKSameVerticesCircleType = 1001157;
constexpr std::uint32_t kRkXKPlaneType = 1001161;
constexpr std::uint32_t kRkXKCylinderType = 1001162;
constexpr std::uint32_t kRkXKTorusType = 1001163;
constexpr std::uint32_t kRkXKSphereType = 1001164;
constexpr std::uint32_t kRkXKConeType = 1001165;
constexpr std::uint32_t kRkXKSurfOfExtrusionType = 1001166;
constexpr std::uint32_t kRkXKSurfOfRevolutionType = 1001167;
constexpr std::uint32_t kRkXKSweepType = 1001168;
constexpr std::uint32_t kRkXKBSplineSurfaceType = 1001169;
constexpr std::uint32_t kRkXKGenericFaceType = 1001170;
