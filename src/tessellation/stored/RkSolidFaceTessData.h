#pragma once
// The tessellation of one B-rep face: its loops and fill stripes in the
// parameter domain, the output triangles and strips, and the values that
// the face triangulation reads. Only the fields and construction here; the
// copying, checks and index lists come with the B-rep tessellation drivers.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"
#include "tessellation/containers/RkStripe.h"

constexpr std::uint32_t kRkSolidFaceTessDataType = 1000082;

// Output kinds: strips with normals, triangles without normals, strips
// without normals; none of them means triangles with normals.
constexpr std::uint8_t FaceOutputStripsWithNormals = 0x08;
constexpr std::uint8_t FaceOutputTrianglesNoNormals = 0x20;
constexpr std::uint8_t FaceOutputStripsNoNormals = 0x80;

class PALVEX_API RkSolidFaceTessData : public RkTessData {
public:
    RkSolidFaceTessData() noexcept : RkSolidFaceTessData(nullptr, 1, 0xFFFF, 0xFFFF) {}
    RkSolidFaceTessData(RkPoolOfPoints* points, std::uint8_t orientation, std::uint16_t outerLoopIndex,
                        std::uint16_t styleIndex) noexcept;
    RkSolidFaceTessData(const RkSolidFaceTessData&) = delete;
    RkSolidFaceTessData& operator=(const RkSolidFaceTessData&) = delete;
    ~RkSolidFaceTessData() override;

    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    virtual RkgArray<RkArrayOfStripes>& GetLoopStripes();

    RkgArray<RkArrayOfStripes> loopStripesAlt;
    RkgArray<RkArrayOfStripes> loopStripes;
    RkgArray<std::uint8_t> loopFlags;
    RkgArray<RkArrayOfStripes> auxStripes1;
    RkgArray<RkArrayOfStripes> auxStripes2;
    RkgArray<RkArrayOfStripes> fillStripes;
    RkgArray<TriangleIndices> triangles;
    RkgArray<RkTriangleStripe> triangleStrips;
    std::uint8_t orientation;
    std::uint16_t outerLoopIndex;
    std::uint16_t styleIndex;
    std::uint16_t behaviour = 0;
    std::uint32_t identifiers[3] = {0, 0, 0};
    std::uint8_t outputKind = 2;
    std::uint16_t gridCountU = 0;
    std::uint16_t gridCountV = 0;
    double reservedValues[2] = {-1.0, -1.0};
    Point2 uvShift;
    double tolerance = 0.0;
    double vertexTolerance = 0.0;
    std::uint8_t hasOrientedLoop = 0;
    RkBoundingSphere boundingSphere;
};
