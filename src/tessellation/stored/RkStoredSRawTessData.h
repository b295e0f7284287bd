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
    // The surface form's arrays, then one PRC face from the embedded record
    // (several styles kept whole, or one per triangle); has-faces and
    // has-loops cleared. 0.
    std::uint32_t ConvertTo(const RkGraphicsRequest& request, Rk3DTessData& out) override;
    // The surface form's fill; a single PRC face moves into the embedded
    // record. Then UpdateFlags.
    std::int32_t CopyInto(Rk3DTessData& tessellation) override;
    // 0x200 exactly when the record holds colours; 0x100 cleared.
    std::uint32_t UpdateFlags() override;
    // The wires, then every record's point and normal entries.
    std::uint32_t RenumberIndices(const RkgArray<std::uint32_t>& pointMap,
                                  const RkgArray<std::uint32_t>& normalMap) override;

    // The record's face list (its first indices) with their number.
    const RkAnySolidFaceTessData* GetFaces(std::uint32_t index, std::uint32_t& count) const override;
    // More than one face, and none.
    bool HasSeveralFaces() const noexcept override { return face.lineAttributes.size > 1; }
    bool HasNoFace() const noexcept { return face.lineAttributes.size == 0; }
    // Fills the tessellation from the entities of the kinds in the mask: 0
    // on success. Until the containers land 0xFFFFFFFF, nothing changed.
    virtual std::uint32_t SetFromPolyBrepData(std::uint32_t entityMask, const RkPolyBrepData& data, bool flag);

    RkAnySolidFaceTessData face;
    RkgArray<float> entitySpheres;
};
