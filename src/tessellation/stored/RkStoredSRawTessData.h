#pragma once
// The raw stored surface tessellation the poly B-rep models make from a PRC
// mesh or from poly data: one embedded face record.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

class RkPolyBrepData;

// Counted. Every face index designates the one embedded record. The fills
// from a PRC mesh and from poly data come with the tessellation containers.
class PALVEX_API RkStoredSRawTessData : public RkStoredSTessData {
public:
    // The surface part, an empty embedded record, flag word 0x410.
    RkStoredSRawTessData() noexcept;
    ~RkStoredSRawTessData() override;

    // 1000217, then the surface chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // The embedded record, whatever the index.
    RkAnySolidFaceTessData* GetFace(std::uint32_t index) override;
    // The record's face list (its first indices) with their number.
    const RkAnySolidFaceTessData* GetFaces(std::uint32_t index, std::uint32_t& count) const override;
    // More than one face, and none.
    bool HasSeveralFaces() const noexcept { return face.lineAttributes.size > 1; }
    bool HasNoFace() const noexcept { return face.lineAttributes.size == 0; }
    // Fills the tessellation from the entities of the kinds in the mask: 0
    // on success. Until the containers land 0xFFFFFFFF, nothing changed.
    virtual std::uint32_t SetFromPolyBrepData(std::uint32_t entityMask, const RkPolyBrepData& data, bool flag);

    RkAnySolidFaceTessData face;
    RkgArray<float> entitySpheres;
};
