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
