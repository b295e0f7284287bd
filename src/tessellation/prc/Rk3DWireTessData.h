#pragma once
// The PRC tessellation of a wire: polylines over the shared points.
// Members on other floors (see docs/layout.md): serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/prc/RkBaseTessData.h"

class RkWireframeTessData;

// Run header: the count of point indices that follow, the closing bit (the
// last point joins the first) and the continuous bit (the run joins the
// previous run's last point, which it does not repeat). Bits 30-31 mean
// nothing.
inline constexpr std::uint32_t WireTessCountMask = 0x0FFFFFFFu;
inline constexpr std::uint32_t WireTessClosing = 0x10000000u;
inline constexpr std::uint32_t WireTessContinuous = 0x20000000u;
// Flag byte of the colours: four bytes per colour, one colour per segment.
inline constexpr std::uint8_t WireColorRgba = 0x01;
inline constexpr std::uint8_t WireColorPerSegment = 0x02;

// Counted. The points, then runs of a header and point indices (offsets of a
// point's x in the coordinates); no runs: one polyline through every point.
// Colours, when present, are a flag byte and then ComputeColorCount colours.
class PALVEX_API Rk3DWireTessData : public RkBaseTessData {
public:
    Rk3DWireTessData() noexcept = default;
    ~Rk3DWireTessData() override;

    // 1000229, then 1000227 and 1000040.
    RKG_KIND(RkBaseTessData);
    // 175.
    std::uint32_t GetPRCType() const override;
    // The wire runs; null without storage.
    std::uint32_t* GetTessWireIndices() override;
    // Bit 28 of wire index i, a count word: whether that wire closes. An i
    // outside the wire indices raises RkStrongAssertFailed.
    bool IsWireClosed(std::int32_t i) const;

    // The flags of header i; i outside the runs raises RkStrongAssertFailed.
    bool IsClosing(std::int32_t i) const;
    bool IsContinuous(std::int32_t i) const;
    // Colours the runs need: no runs, one per point. Per point n, + 1 for a
    // closing run, + 1 for a continuous one; per segment n for a closing or
    // continuous run, else n - 1 (0 for an empty run). The count stops right
    // after an empty run: the file layout depends on it.
    std::uint32_t ComputeColorCount(bool perSegment) const;
    // Empties what is invalid and answers true: a run past the end or an
    // index that names no whole point drops the runs and colours; a lone flag
    // byte drops both; colours of another size than the runs need drop the
    // colours only.
    bool Validate();
    // The wireframe's points, and one run per polyline, those after the first
    // continuing the previous one. -1 with nothing changed: no pool, points
    // here already, or starts that decrease or pass the point count.
    std::int32_t SetFromWireframe(const RkWireframeTessData& source);
    // The polylines as points (a closing chain repeats its first point) and
    // their counts (the repeat not counted); both emptied first. Answers the
    // number of run entries. A run past the end or an index outside the
    // points raises RkStrongAssertFailed: Validate removes such data.
    std::uint32_t GetCoordinatesOfPolylines(RkgArray<float>& points, RkgArray<std::uint32_t>& counts) const;
    // False (rgba untouched) with fewer than two colour bytes; else the
    // RGBA bit of the flag byte and true.
    bool GetColorMode(std::uint8_t& rgba) const noexcept;

    // The PRC form (175): the common part, the wire indices, then the
    // colours when the array holds a whole one. A write whose colours do not
    // match the runs' count, or whose index does not fit an Integer, sets the
    // output status and answers 0; else 1. The read answers 1, or 0 with the
    // input's status set; what it read passes Validate.
    std::uint32_t WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    std::uint32_t WriteContent(RkSerialization& stream) const;

    RkgArray<std::uint32_t>& WireIndices() noexcept { return wireIndices; }
    const RkgArray<std::uint32_t>& WireIndices() const noexcept { return wireIndices; }
    RkgArray<std::uint8_t>& WireColors() noexcept { return wireColors; }
    const RkgArray<std::uint8_t>& WireColors() const noexcept { return wireColors; }

private:
    RkgArray<std::uint32_t> wireIndices;
    RkgArray<std::uint8_t> wireColors;
};
