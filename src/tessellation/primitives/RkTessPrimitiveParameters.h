#pragma once
// The exported primitive-shape mesh generators: boxes, spheres, half
// ellipsoids, tori, cylinders, cones, pyramids, lofts, extrusions and
// circle-to-rectangle transitions written straight into a new stored surface
// tessellation, guided by one parameter record.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"

class RkStoredSCalcTessData;
class RkStoredSRawTessData;

// Plain record, read only by the generators.
struct PALVEX_API RkTessPrimitiveParameters {
    // The fewest and the most points per turn GetPointCount answers: a
    // closed ring needs three, and a bound keeps every array size of the
    // generators far inside 32 bits.
    static constexpr std::uint32_t kMinPointCount = 3;
    static constexpr std::uint32_t kMaxPointCount = 1000001;

    // Origin (0, 0, 0), the other fields as declared.
    RkTessPrimitiveParameters();

    // Points per full turn: pointCount when set, else from the chord ratio
    // and the angle limit (a limit of 0 or below, or NaN, is no limit); an
    // odd count (even segments plus the repeated first point) in both
    // cases bounded to [kMinPointCount, kMaxPointCount].
    std::uint32_t GetPointCount() const;
    // The three origin values, or 0, 0, 0 unless origin holds exactly three.
    void GetOrigin(float* x, float* y, float* z) const;

    // Whole flag word given to the target at the end; 32 also asks for wires.
    std::uint16_t tessFlags = 16;
    std::uint8_t textured = 0;
    RkgArray<std::uint16_t> styleIndices;
    RkgArray<float> origin;
    // 0: computed from chordRatio and maxAngle.
    std::uint32_t pointCount = 50;
    float chordRatio = 600.0f;
    // Radians.
    float maxAngle = 40.0f;
};

// The record's style indices become the one value.
PALVEX_API void SetSingleStyleIndex(RkAnySolidFaceTessData& record, std::uint16_t value);
// Every record gets the texture index count; then one style each when there
// are as many styles as records, else the single style when exactly one is
// given, else the records keep theirs.
PALVEX_API void ApplyStyleIndices(const RkTessPrimitiveParameters& parameters, std::uint16_t textureIndexCount,
                                  RkgArray<RkAnySolidFaceTessData>& records);

// Every generator fills a newly constructed target and answers whether it
// did; false for the degenerate inputs each one checks. Sizes x, y, z are
// half sizes for the box.
PALVEX_API bool MeshBox(RkStoredSCalcTessData* target, float sx, float sy, float sz,
                        const RkTessPrimitiveParameters& parameters);
PALVEX_API bool MeshSphere(RkStoredSRawTessData* target, float radius, const RkTessPrimitiveParameters& parameters);
PALVEX_API bool MeshSemiEllipsoid(RkStoredSCalcTessData* target, float horizontalRadius, float verticalRadius,
                                  const RkTessPrimitiveParameters& parameters);
PALVEX_API bool MeshTorus(RkStoredSCalcTessData* target, float tubeRadius, float centreRadius, float sweepDegrees,
                          const RkTessPrimitiveParameters& parameters);
PALVEX_API bool MeshCylinder(RkStoredSCalcTessData* target, float bottomRadius, float topRadius, double dx, double dy,
                             double dz, const RkTessPrimitiveParameters& parameters);
PALVEX_API bool MeshCone(RkStoredSCalcTessData* target, float radius, double dx, double dy, double dz,
                         std::uint8_t swap, const RkTessPrimitiveParameters& parameters);
PALVEX_API bool MeshPyramid(RkStoredSCalcTessData* target, float sx, float sz, float unused1, float unused2, double dx,
                            double dy, double dz, const RkTessPrimitiveParameters& parameters);
PALVEX_API bool MeshSolidLoft(RkStoredSCalcTessData* target, float topSx, float topSz, float baseSx, float baseSz,
                              float u1, float u2, double dx, double dy, double dz,
                              const RkTessPrimitiveParameters& parameters);
PALVEX_API bool MeshSolidExtrusion(RkStoredSCalcTessData* target, float unused1, float unused2, double dx, double dy,
                                   double dz, const RkgArray<float>& profile,
                                   const RkTessPrimitiveParameters& parameters);
PALVEX_API bool MeshTransition(RkStoredSCalcTessData* target, float radius, float halfX, float halfZ, float u1,
                               float u2, double dx, double dy, double dz,
                               const RkTessPrimitiveParameters& parameters);
