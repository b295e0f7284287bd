#pragma once
// The compressed 3D tessellation writer's state and its preparation: the
// analysis of one tessellation at a tolerance filling the arrays the stream
// carries. The stream output sits with the PRC writers; the preparation
// needs nothing of the stream but the factors and the line-style remap its
// entry copies in.
//
// Writer arrays and the reader fields (XKRk3DTessDataReader) that take them:
//   pointWidths, pointValues     quantisedCoordinates (fields 6-8)
//   triangleCodes                gateCodes (9-10)
//   faceIndices                  triangleFaces (11-13)
//   reuseFlags                   vertexFlags (14)
//   reusedPointIndices           vertexReferences (15-16)
//   recalculateNormals           mustRecalculateNormals (17)
//   normalBits, normalAngleCodes normalBits, normalCodes (18-20)
//   faceNormalBits               flatFaces (21)
//   triangleNormalBits           orientationFlags (22)
//   creaseAngle, normalFlags     creaseAngle, normalsRecalculationFlags (23-24)
//   faceColourFlags, cornerColours  faceHasColours, colours (25-28)
//   faceStyleFlags, triangleStyles  severalStyles, styles (29-32)
//   textureCoordinates, faceTextureFlags  textureCoder, textureSets (33-36)
//   faceBehaviours               behaviours (37-39)

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcPt.h"

class Rk3DTessData;
class RkXKSerialization;

// The section writer's block for one tessellation.
struct PALVEX_API CompressedTessParameters {
    std::uint8_t recalculateNormals = 0;
    // The tolerance to write at instead of the save's own; null for that.
    double* toleranceOverride = nullptr;
    // The tessellation's crease angle (degrees), written as held.
    double* creaseAngle = nullptr;
    // When set, receives the triangles a successful preparation left out for
    // having no area (a point named twice, or a first edge shorter than
    // 1e-12); every other triangle is written.
    std::uint32_t* degenerateTriangles = nullptr;
};

class PALVEX_API XKRk3DTessDataWriter : public RkMemoryManageableObject {
public:
    XKRk3DTessDataWriter(RkXKSerialization* xk, Rk3DTessData* tessellation);
    // Each attempt's analysis releases its own pool context; one current
    // here belongs to another run and is left to it.
    ~XKRk3DTessDataWriter() override;
    XKRk3DTessDataWriter(const XKRk3DTessDataWriter&) = delete;
    XKRk3DTessDataWriter& operator=(const XKRk3DTessDataWriter&) = delete;

    Rk3DTessData* tessData = nullptr;
    RkXKSerialization* xkSerialization = nullptr;
    PrcPt centre{0, 0, 0};
    RkgArray<char> pointWidths;
    // Signed multiples of the tolerance, x, y, z per new point.
    RkgArray<std::uint32_t> pointValues;
    // One per triangle coded.
    RkgArray<std::uint8_t> triangleCodes;
    RkgArray<std::uint32_t> faceIndices;
    RkgArray<std::uint8_t> faceColourFlags;
    RkgArray<std::uint8_t> cornerColours;
    RkgArray<std::uint8_t> faceStyleFlags;
    RkgArray<std::uint16_t> triangleStyles;
    RkgArray<std::uint8_t> reuseFlags;
    RkgArray<std::uint32_t> reusedPointIndices;
    PrcByteBitStream normalBits;
    std::uint8_t recalculateNormals = 0;
    // Degrees, the tessellation's double.
    double creaseAngle = -1.0;
    std::uint8_t normalFlags = 0;
    RkgArray<std::uint8_t> triangleNormalBits;
    RkgArray<std::uint16_t> normalAngleCodes;
    RkgArray<std::uint8_t> faceNormalBits;
    RkgArray<std::uint8_t> faceBehaviours;
    std::uint8_t hasFaceBehaviours = 0;
    std::uint8_t flagsBit1 = 0;
    std::uint8_t hasFaces = 0;
    PrcCodedDoubleArray textureCoordinates;
    RkgArray<std::uint32_t> faceTextureFlags;

    // Copied in by the entry from the serialization: the unit and item
    // factors and the written index of each session line style.
    double unitFactor = 1.0;
    double scaleFactor = 1.0;
    const RkgArray<std::uint32_t>* lineStyleRemap = nullptr;

    // What the last preparation used: its tolerance and its attempts.
    double tolerance = 0.0;
    std::uint32_t attempts = 0;
    // The triangles of the last preparation left out for having no area.
    std::uint32_t degenerateTriangles = 0;
};

// Fills the writer from its tessellation. A mesh read from a 173 that still
// spans the box it was decoded with is coded first on the grid it was read on
// (its tolerance and origin), so that its points come back unchanged; an
// attempt there that fails falls back to this save's own grid, which is
// never refined: the error stays within the tolerance asked and near it.
// 0, or -1 with nothing to write (a tessellation the analysis cannot take,
// factors below 1e-12, a point beyond 2^30 steps, a walk that fails, more
// than one texture layer, which the stream's per-face texture flags cannot
// say, or any exception). Leaves the XK
// tolerances and the 10-bit normal precision set, and no pool context
// current.
PALVEX_API std::int32_t PrepareCompressedTess3D(XKRk3DTessDataWriter& writer, const CompressedTessParameters& parameters);
inline std::int32_t PrepareTess3DCompression(XKRk3DTessDataWriter& writer, const CompressedTessParameters& parameters) {
    return PrepareCompressedTess3D(writer, parameters);
}
// Empties what an attempt appends to; storage is kept.
PALVEX_API void ResetTess3DWriter(XKRk3DTessDataWriter& writer);
// The residuals as signed multiples of the XK tolerance with their widths:
// 0, or -1 for a coordinate beyond 2^30 steps (or a tolerance not above 0).
PALVEX_API std::int32_t SplitPointResiduals(const RkgArray<PrcPt>& points, RkgArray<char>& widths,
                                            RkgArray<std::uint32_t>& values);
// values become differences from their predecessor (32-bit wrap); widths[0]
// is the first one's width, widths[i] the change of width: 0, or -1 (values
// unchanged) when a width would exceed 32.
PALVEX_API std::int32_t DeltaCodeWidths(RkgArray<std::uint32_t>& values, RkgArray<char>& widths);
// The smallest w >= 2 with 2^(w-2) >= |v|.
PALVEX_API std::uint32_t ResidualWidth(std::int64_t v);
