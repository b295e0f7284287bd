#pragma once
// The drawing buffer of a markup, a leader or a view: a stream of code words
// with the floats its entries consume, in entry order. Each primitive is
// opened, fed with points and closed; the closing writes the float count of
// the entry. The other entry kinds and the base tessellation class come with
// the markup model.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgDefs.h"

class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkMarkupTessData : public RkMemoryManageableObject {
public:
    RkMarkupTessData() noexcept = default;
    RkMarkupTessData(const RkMarkupTessData& other) = default;
    RkMarkupTessData& operator=(const RkMarkupTessData&) = delete;
    ~RkMarkupTessData() override;

    // 1000230.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // The PRC form comes with the markup tessellation coder: until then the
    // write writes nothing and sets the output status to 1 after a trace,
    // and the preparation registers nothing (1).
    void WritePRC(RkSerialization& stream) const;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) const;

    // Bit 0 keeps a markup's tessellation out of a view tessellation.
    std::uint8_t GetFlags() const noexcept { return flags; }
    void SetFlags(std::uint8_t value) noexcept { flags = value; }
    bool IsKeptOutOfViews() const noexcept { return (flags & 0x01) != 0; }

    // Points entry: code 0x05E00000, then its float count.
    void BeginPoints();
    void AddPoint(const Point3& point);
    void EndPoints();
    // Polyline entry: code 0, then its float count.
    void BeginPolyLine();
    void AddPolyLinePoint(const Point3& point);
    // The float form answers the index of the point's first float.
    std::uint32_t AddPolyLinePoint(float x, float y, float z);
    void EndPolyLine();

    const RkgArray<std::uint32_t>& Codes() const noexcept { return codes; }
    const RkgArray<float>& Floats() const noexcept { return floats; }
    std::uint32_t PendingFloatCount() const noexcept { return pendingFloatCount; }

private:
    // Word 0 of a primitive; its float count starts afresh.
    void OpenPrimitive(std::uint32_t code);
    // Word 1: the floats added since the opening.
    void ClosePrimitive();
    std::uint32_t AppendPoint(float x, float y, float z);

    std::uint8_t flags = 0;
    RkgArray<float> floats;
    RkgArray<std::uint32_t> codes;
    std::uint32_t pendingFloatCount = 0;
};
