#pragma once
// The stored tessellations of faces that the tessellators fill: the
// coordinate array with its flag word, the surface form with normals,
// indices and face records, and the calculated forms that also remember the
// parameters they were made with.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/containers/RkBoundingSphere.h"

class RkArrayOfTessData;

// Counted. Three floats per point.
class PALVEX_API RkStoredTessData : public RkAnyTessData {
public:
    // Bits of the flag word.
    static constexpr std::uint16_t kFlag0x10 = 0x0010;
    static constexpr std::uint16_t kCalculated = 0x0100;
    static constexpr std::uint16_t kCalculatedEx = 0x0200;
    static constexpr std::uint16_t kFlag0x400 = 0x0400;
    static constexpr std::uint16_t kFlag0x800 = 0x0800;
    static constexpr std::uint16_t kRecalculateNormals = 0x1000;

    RkStoredTessData() noexcept = default;
    ~RkStoredTessData() override;

    // 1000214, then the root's chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    std::uint16_t GetFlags() const override;
    // Bit 0x200 or 0x100.
    bool IsCalculated() const override;
    // Out: bit 0x200; true with bit 0x100 or out.
    bool IsCalculatedEx(std::uint8_t& out) const override;
    bool GetFlag0x400() const override;
    // Bit 0x1000.
    bool MustRecalculateNormals() const override;
    std::uint32_t GetNumberOfCoordinates() const override;
    // Bytes of the arrays: 4 per coordinate here.
    virtual std::uint32_t DataSize() const;

    // Stores the flag word and answers it.
    std::uint16_t SetFlags(std::uint16_t value) noexcept;
    bool IsFlag0x800() const noexcept { return (flagWord & kFlag0x800) != 0; }
    // Sets or clears bit 0x1000.
    void SetRecalculateNormalsFlag(bool value) noexcept;

    RkgArray<float> coordinates;

protected:
    std::uint16_t flagWord = 0;
};

// Counted. The surface form: normals, wire and triangulated indices and
// texture coordinates beside the coordinates.
class PALVEX_API RkStoredSTessData : public RkStoredTessData {
public:
    // Flag word 32, sphere not computed, crease angle -1.
    RkStoredSTessData() noexcept;
    ~RkStoredSTessData() override;

    // 1000215, then the stored chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // The recalculate-normals byte.
    bool MustRecalculateNormals() const override;
    std::uint8_t GetNormalsRecalculationFlags() const override;
    double GetCreaseAngle() const override;
    bool IsFlag0x10() const override;
    std::uint32_t GetNumberOfNormals() const override;
    std::uint32_t GetNumberOfWireIndices() const override;
    // 4 bytes per element of the five arrays.
    std::uint32_t DataSize() const override;

    // The byte, with bit 0x1000 of the flag word set exactly when it is not 0.
    void SetMustRecalculateNormals(std::uint8_t value) noexcept;
    void SetNormalsRecalculationFlags(std::uint8_t value) noexcept { normalsRecalculationFlags = value; }
    // Kept as given: files store a double.
    void SetCreaseAngle(double angle) noexcept { creaseAngle = angle; }

    RkgArray<float> normals;
    RkgArray<std::uint32_t> wireIndices;
    RkgArray<float> textureCoordinates;
    RkgArray<std::uint32_t> triangulatedIndices;
    RkBoundingSphere boundingSphere;

private:
    std::uint8_t mustRecalculateNormals = 0;
    std::uint8_t normalsRecalculationFlags = 0;
    double creaseAngle = -1.0;
};

// Counted. The surface form with one record per face.
class PALVEX_API RkStoredSCalcTessData : public RkStoredSTessData {
public:
    RkStoredSCalcTessData() noexcept = default;
    ~RkStoredSCalcTessData() override;

    // 1000218, then the surface chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // The record's address; an index outside the records raises
    // RkStrongAssertFailed.
    RkAnySolidFaceTessData* GetFace(std::uint32_t index) override;

    RkgArray<RkAnySolidFaceTessData> faces;
};

// Counted. Also keeps the parameters the tessellation was computed with.
class PALVEX_API RkSCalcTessData : public RkStoredSCalcTessData {
public:
    RkSCalcTessData() = default;
    ~RkSCalcTessData() override;

    // 1000212, then the calculated surface chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    RkGraphicParameters parameters;
};

// Counted. The calculated tessellation built from a result array of face
// tessellations.
class PALVEX_API RkCalcArrayOfSolidFaceTessData : public RkSCalcTessData {
public:
    RkCalcArrayOfSolidFaceTessData() = default;
    ~RkCalcArrayOfSolidFaceTessData() override;

    // 1000213, then the calculated chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // Fills the records from the face tessellations: 0 on success. The fill
    // comes with the tessellation containers; until then 0xFFFFFFFF and
    // nothing changed.
    virtual std::uint32_t SetFromArrayOfTessData(const RkArrayOfTessData& results);
};
