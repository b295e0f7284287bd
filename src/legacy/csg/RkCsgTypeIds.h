#pragma once
// The type ids of the legacy CSG classes: the nodes, primitives, operations
// and elements that the two CSG factories recreate.

#include <cstdint>

#include "base/RkTypeIds.h"

constexpr std::uint32_t kRkCsgPrimitiveType = 1000103;
constexpr std::uint32_t kRkSphereType = 1000106;
constexpr std::uint32_t kRkHollowSphereType = 1000107;
constexpr std::uint32_t kRkRightCircularConeType = 1000108;
constexpr std::uint32_t kRkRightCircularCylinderType = 1000109;
constexpr std::uint32_t kRkHollowCylinderType = 1000110;
constexpr std::uint32_t kRkTorusType = 1000111;
constexpr std::uint32_t kRkBlockType = 1000112;
constexpr std::uint32_t kRkPipeType = 1000113;
constexpr std::uint32_t kRkSweptAreaSolidType = 1000114;
constexpr std::uint32_t kRkSolidOfLinearExtrusionType = 1000115;
constexpr std::uint32_t kRkSolidOfRevolutionType = 1000116;
constexpr std::uint32_t kRkSweepType = 1000117;
constexpr std::uint32_t kRkBrepPrimitiveType = 1000118;
constexpr std::uint32_t kRkOffsetPrimitiveType = 1000119;
constexpr std::uint32_t kRkTruncatedPrismType = 1000120;
constexpr std::uint32_t kRkNotSupportedPrimitiveType = 1000121;
constexpr std::uint32_t kRkHalfSpaceSolidType = 1000122;
constexpr std::uint32_t kRkSolidReplicaType = 1000123;
constexpr std::uint32_t kRkTransformationPrimitiveType = 1000125;
constexpr std::uint32_t kRkMirrorTransformationPrimitiveType = 1000126;
constexpr std::uint32_t kRkDraftType = 1000127;
constexpr std::uint32_t kRkFromUntilType = 1000128;
constexpr std::uint32_t kRkFilletType = 1000129;
constexpr std::uint32_t kRkChamferType = 1000130;
constexpr std::uint32_t kRkCtxElementEdgeType = 1000131;
constexpr std::uint32_t kRkCtxElementFaceType = 1000132;
constexpr std::uint32_t kRkCtxElementVariableType = 1000133;
constexpr std::uint32_t kRkThicknessType = 1000134;
constexpr std::uint32_t kRkHollowType = 1000135;
constexpr std::uint32_t kRkProjectionPrimitiveType = 1000136;
constexpr std::uint32_t kRkClosePrimitiveType = 1000137;
constexpr std::uint32_t kRkVvolType = 1000140;
constexpr std::uint32_t kRkSgenType = 1000141;
constexpr std::uint32_t kRkHalfSpaceSolidAgreedType = 1000142;
constexpr std::uint32_t kRkHalfSpaceSolidWithPointType = 1000143;
constexpr std::uint32_t kRkDirectTransformationPrimitiveType = 1000144;
constexpr std::uint32_t kRkSgenDefinitionType = 1000145;
constexpr std::uint32_t kRkDraftSurfaceType = 1000146;
constexpr std::uint32_t kRkDraftElementType = 1000147;
constexpr std::uint32_t kRkCtxElementType = 1000148;
constexpr std::uint32_t kRkElementType = 1000149;
constexpr std::uint32_t kRkFilletElementType = 1000150;
constexpr std::uint32_t kRkChamferElementType = 1000151;
constexpr std::uint32_t kRkThicknessElementType = 1000152;
constexpr std::uint32_t kRkHollowElementType = 1000153;
constexpr std::uint32_t kRkPrimitiveWithFeatureTypeType = 1000203;
