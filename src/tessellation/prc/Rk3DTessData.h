#pragma once
// The PRC tessellation of faces: triangles over the shared points.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/containers/RkBoundingSphere.h"

class RkArrayOfTessData;

// Counted. Normals, wire and triangle indices, texture coordinates and one
// record per face beside the base's points.
class PALVEX_API Rk3DTessData : public RkBaseTessData {
public:
    Rk3DTessData() noexcept = default;
    ~Rk3DTessData() override;

    // 1000228, then 1000227 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // The number of face records.
    std::uint32_t GetFaceCount() const override;
    // Record i; an index outside the records raises RkStrongAssertFailed.
    RkFaceTessData* GetFaceTessData(std::uint32_t index) override;
    RkFaceTessData* GetFaceTessDatas(std::uint32_t& count) override;
    std::uint32_t GetNumberOfWireIndices() const override;

    // Fills the tessellation from a result array of face tessellations: 0 on
    // success. The fill comes with the PRC 3D tessellation; until then -1
    // and nothing changed.
    std::int32_t MakeFromArrayOfTessData(const RkArrayOfTessData& results);

    // Normals. The flat normal of the triangle at point indices i0, i1, i2
    // (float offsets into the coordinates): true with normalIndex = its float
    // offset in `normals` once appended; false for a degenerate triangle
    // (normalIndex 0, nothing added, except one zero normal into an empty
    // array so that index 0 exists). A point outside the coordinates raises
    // RkStrongAssertFailed.
    bool AddTriangleNormal(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, std::uint32_t& normalIndex);
    // One normal index per point of a fan or strip: the indices of its
    // non-degenerate triangles in order, then copies of the first. False,
    // with the output empty, when no triangle gives a normal.
    bool AddFanNormals(const RkgArray<std::uint32_t>& points, RkgArray<std::uint32_t>& normalIndices);
    bool AddStripNormals(const RkgArray<std::uint32_t>& points, RkgArray<std::uint32_t>& normalIndices);
    // Replaces every normal by crease angle (radians): triangles of one face
    // meeting across edges flatter than the angle share one area-weighted
    // normal at their common corners; every other corner gets its triangle's
    // flat normal. Every corner's normal entry is rewritten in place. 0, or
    // 0xFFFFFFFF: the adjacency could not be built, a corner found no normal
    // (the normals are then already replaced), or the normals are lent
    // (borrowed bit), which cannot be replaced without freeing the lender's
    // storage (nothing changed).
    std::uint32_t RecomputeNormals(std::uint32_t pointCount, double creaseAngle);
    // RecomputeNormals under the name the readers use; the byte has no effect.
    std::uint32_t ComputeNormals(std::uint32_t pointCount, const double* creaseAngle, std::uint8_t /*unused*/ = 0) {
        return creaseAngle == nullptr ? 0xFFFFFFFFu : RecomputeNormals(pointCount, *creaseAngle);
    }

    RkgArray<float> normals;
    RkgArray<std::uint32_t> wireIndices;
    RkgArray<std::uint32_t> triangulatedIndices;
    RkgArray<float> textureCoordinates;
    RkBoundingSphere boundingSphere;
    RkgArray<RkFaceTessData> faceRecords;
    std::uint8_t mustRecalculateNormals = 0;
    std::uint8_t normalsRecalculationFlags = 0;
    // Degrees; -1 when none. A double: files store one, and f32 loses digits.
    double creaseAngle = -1.0;
};
