#pragma once
// The stored tessellations of wires: polylines over the coordinates, one
// start per wire.
// Members on other floors (see docs/layout.md): RkStoredWCalcTessData in serialization/tessellation;
//   RkStoredWRawTessData in serialization/tessellation; RkStoredWTessData in serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/stored/RkStoredTessData.h"

class Rk3DWireTessData;

// Counted. Wire starts: bits 0-27 the point (not float) index of the wire's
// first point, bit 28 set when the wire closes; wire i runs up to the start
// of wire i + 1, the last one up to the last point. No starts: the points
// form one run.
class RkTessData;
class RkDeserialization;
class RkSerialization;

class PALVEX_API RkStoredWTessData : public RkStoredTessData {
public:
    static constexpr std::uint32_t kStartMask = 0x0FFFFFFF;
    static constexpr std::uint32_t kClosedBit = 0x10000000;

    RkStoredWTessData() noexcept = default;
    // Mapped wire starts are let go of, never freed.
    ~RkStoredWTessData() override;

    // 1000219, then 1000214, 1000211 and 1000040.
    RKG_KIND(RkStoredTessData);
    // The coordinates, then the wire starts; the entry fails before writing
    // when its bytes would end past 32 bits.
    std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total) override;
    std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) override;
    // The box of every point, each through the matrix when one is given. 0.
    std::uint32_t EvaluateBox(Box3* box, const RkMatrix* matrix) override;
    // Wires make no items: 0xFFFFFFFF.
    std::uint32_t ComputeTessellation(const RkExtractParameters& parameters, double value,
                                      RkgArray<RkgCountedPtr<RkRepresentationItem>>& items) override;
    const RkgArray<std::uint32_t>* GetWireIndices() const override;
    // One count word per wire (0x10000000 when it closes; never the
    // continuous bit, since every wire keeps all of its points), then one
    // float index per point, each point once. A leading run before the
    // first start is a wire of its own. The target's earlier wire runs are
    // replaced. Starts that decrease or pass the point count: 0xFFFFFFFF,
    // nothing changed. Mapped coordinates are copied rather than moved.
    std::uint32_t ConvertToWireTessData(RkgCountedPtr<Rk3DWireTessData>& out, std::uint8_t share) override;
    // Replaces the wires with the source's: without runs the coordinate
    // storage is taken; else one start per run, the run's points copied, a
    // continuous run first repeating the previous run's last point. -1,
    // nothing changed, when mapped or when a run names a point the source
    // does not hold.
    std::int32_t SetFromWireTessData(Rk3DWireTessData& tessellation) override;
    // Appends the source's points behind the held ones and its wires as
    // starts shifted by the points held before (P0): a wireframe's starts,
    // or for a source without starts one start P0 when points were held
    // (its points form a new wire after them). 0xFFFFFFFF, nothing changed,
    // without a source pool, when mapped, or when the source's starts
    // decrease or pass its points.
    std::uint32_t SetFromWireframe(const RkTessData& source);
    // A new Rk3DWireTessData filled by ConvertToWireTessData with the
    // request's KeepStoredTessellation.
    std::int32_t MakeTessData(const RkGraphicsRequest& request, RkgCountedPtr<RkBaseTessData>& out) override;
    // 4 bytes per coordinate and per wire start.
    std::uint32_t DataSize() const override;

    // Bit 28 of wire start i; an i outside the starts raises
    // RkStrongAssertFailed.
    bool IsWireClosed(std::int32_t i) const;

    // ---- Native record (serialization/tessellation) ----
    // No record of its own: as the root's.
    std::uint32_t Serialize(RkSerialization& stream) override;
    // The stored part, then the wire starts (signed below 6300).
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeWireData(RkSerialization& stream) const;

    RkgArray<std::uint32_t> wireIndices;
};

// Counted. The wire form the tessellators compute.
class PALVEX_API RkStoredWCalcTessData : public RkStoredWTessData {
public:
    RkStoredWCalcTessData() noexcept = default;
    ~RkStoredWCalcTessData() override;

    // 1000220, then the wire chain.
    RKG_KIND(RkStoredWTessData);
    // Type id, then the wire content.
    std::uint32_t Serialize(RkSerialization& stream) override;
};

// Counted. The wire form taken over unchanged from a read.
class PALVEX_API RkStoredWRawTessData : public RkStoredWTessData {
public:
    RkStoredWRawTessData() noexcept = default;
    ~RkStoredWRawTessData() override;

    // 1000221, then the wire chain.
    RKG_KIND(RkStoredWTessData);
    // Type id, then the wire content.
    std::uint32_t Serialize(RkSerialization& stream) override;
};
