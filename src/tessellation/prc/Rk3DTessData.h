#pragma once
// The PRC tessellation of faces: triangles over the shared points.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "tessellation/containers/RkBoundingSphere.h"

class RkArrayOfTessData;

// The PRC record of one face of a 3D tessellation.
class PALVEX_API RkFaceTessData {
public:
    RkFaceTessData() noexcept = default;
    RkFaceTessData(const RkFaceTessData& other) = default;
    // Every field, arrays element by element; nothing for the record itself.
    RkFaceTessData& operator=(const RkFaceTessData& other);
    virtual ~RkFaceTessData();

    RkgArray<std::uint16_t> lineAttributes;
    RkgArray<std::uint8_t> rgbaVertices;
    std::uint32_t startWire = 0;
    RkgArray<std::uint16_t> textureCoordinateIndexes;
    std::uint16_t behaviour = 0;
    std::uint32_t startTriangulated = 0;
    RkgArray<std::uint32_t> sizesTriangulated;
    std::uint32_t counts[3] = {0, 0, 0};
    std::uint16_t usedEntitiesFlag = 1;
    std::uint16_t reserved = 0;
};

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
    std::uint8_t firstFlagByte = 0;
    std::uint8_t secondFlagByte = 0;
    float creaseAngle = -1.0f;
};
