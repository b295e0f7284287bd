#pragma once
// The session's scratch pool of the stripe tessellator: eleven arrays reused
// between calls, so that a face does not allocate its working storage anew.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgArrayStorage.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"

// One sample of an edge or a loop. Aligned to 64 bytes so that sample arrays
// start on a cache line.
struct PALVEX_API RkTessSamplePoint {
    static constexpr std::uint32_t kNoPoolIndex = 0xFFFFFFFFu;
    static constexpr double kNoUV = 12345.0;

    alignas(64) double parameter = 0.0;
    Point3 point;
    // Float index of x in the shared pool; kNoPoolIndex until added.
    std::uint32_t poolIndex = kNoPoolIndex;
    // kNoUV in both coordinates until the sample has a UV.
    Point2 uv{kNoUV, kNoUV};

    // The samplers' record operations. Set widens the f32 UV to f64;
    // SetWithoutUV marks the UV unknown (a sample of a 3D curve).
    void Set(double t, const UVFloatPair& uvFloats, const Point3& p, std::uint32_t index) noexcept;
    void SetWithoutUV(double t, const Point3& p, std::uint32_t index) noexcept;
    // The UV narrowed to f32.
    UVFloatPair GetUVFloats() const noexcept;
};

// Constructed slots, so that fresh samples start with their defaults rather
// than zero bytes.
template <>
struct RkgArrayStorage<RkTessSamplePoint> : palvex::detail::ArrayAssignment<RkTessSamplePoint> {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::ElementAligned;
    static constexpr bool countsInsertedElement = false;
};

// An 8-byte entry the tessellator reads as two u32 (or two f32 by its bits).
struct PALVEX_API RkTessEntryPair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

static_assert(sizeof(RkTessEntryPair) == 8 && sizeof(UVFloatPair) == 8, "8-byte entries");

// All arrays start empty; users empty one by setting its size to 0 and keep
// its storage. Nothing guards them: two users of one array never nest.
class PALVEX_API RkTessAlloc : public RkMemoryManageableObject {
public:
    RkTessAlloc() noexcept = default;
    ~RkTessAlloc() override;
    RkTessAlloc(const RkTessAlloc&) = delete;
    RkTessAlloc& operator=(const RkTessAlloc&) = delete;

    // Frees the storage of all eleven arrays: each is left with no storage,
    // size 0 and capacity 0.
    void ReleaseAll() noexcept;

    RkgArray<RkTessSamplePoint> samples;
    RkgArray<double> doubles1;
    RkgArray<std::uint32_t> indices1;
    RkgArray<RkTessSamplePoint> samples2;
    RkgArray<double> doubles2;
    RkgArray<RkTessEntryPair> pairs1;
    RkgArray<std::uint32_t> indices2;
    RkgArray<double> doubles3;
    RkgArray<double> doubles4;
    RkgArray<RkTessEntryPair> pairs2;
    RkgArray<UVFloatPair> uvPairs;
};

namespace palvex::detail {
// The session's scratch pool, which the samplers empty and reuse; null
// without a session.
PALVEX_API RkTessAlloc* SessionTessAlloc() noexcept;
}  // namespace palvex::detail
