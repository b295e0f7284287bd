#pragma once
// The own-format wire tessellation of a curve: the points of its polylines in
// a shared pool, and the point number at which each polyline starts.
// Members on other floors (see docs/layout.md): serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/containers/RkTessData.h"

constexpr std::uint32_t kRkWireframeTessDataType = 1000088;

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Counted. Start k is the point number of polyline k's first point (entry 0
// is 0, starts never decrease); empty: all points form one polyline.
class PALVEX_API RkWireframeTessData : public RkTessData {
public:
    RkWireframeTessData() noexcept = default;
    // One reference on the pool; no starts.
    explicit RkWireframeTessData(RkPoolOfPoints* points) noexcept : RkTessData(points) {}
    // One reference on the pool; the starts copied.
    RkWireframeTessData(RkPoolOfPoints* points, const RkgArray<std::uint32_t>& starts)
        : RkTessData(points), startIndices(starts) {}
    // Shares the pool, copies the starts.
    RkWireframeTessData(const RkWireframeTessData& other) : RkTessData(other.pool.GetPointer()), startIndices(other.startIndices) {}
    RkWireframeTessData& operator=(const RkWireframeTessData&) = delete;
    ~RkWireframeTessData() override;

    RKG_KIND(RkTessData);

    // A new object by the copy constructor, reference count 0.
    RkWireframeTessData* Clone() const override;
    // Own format: type id 1000088 (1000081 below 2281), then the pool
    // block; the starts do not travel, so a read leaves them empty.
    std::uint32_t Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t PrepareSerialize(RkSerializationWriteContext& context) override;

    // Unlike the root's, these two take a missing pool for no point, as the
    // wire code has always called them.
    // The pool's float count / 3; 0 without pool.
    std::uint32_t GetNumberOfPoints() const noexcept override {
        return pool.GetPointer() != nullptr ? pool.GetPointer()->Coordinates.size / 3 : 0;
    }
    // The pool's floats; null without pool or storage.
    const float* GetCoordinates() const noexcept override {
        return pool.GetPointer() != nullptr ? pool.GetPointer()->Coordinates.data : nullptr;
    }

    RkgArray<std::uint32_t> startIndices;
};
