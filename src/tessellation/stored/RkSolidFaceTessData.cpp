/*
 * Copies the tessellation of one face, checks it and lists its indices, for the plain face and for
 * the one closed in a parameter direction. Both Clone methods make an object of their own class on
 * the same pool, then let CopyFaceInto fill it under FinishCopy, which gives out either a complete
 * copy or none. The continuity check runs one shared walk, over loopStripes or over
 * closedLoopStripes depending on the class. The point and normal lists share one corner walk, so
 * their entries match one to one. A call that lists indices first empties the caller's array.
 */
#include "tessellation/stored/RkSolidFaceTessData.h"

#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPoolOfPoints.h"

namespace {
// target gets one stripe array per source array, each holding clones of the
// source's stripes in order. False when a clone cannot be allocated; a null
// stripe raises.
bool CloneStripeLists(RkgArray<RkArrayOfStripes>& target, const RkgArray<RkArrayOfStripes>& source) {
    // target has to come in empty: the loop fills target.data[l], which is the array just appended
    // only when both started counting from 0.
    target.Reserve(source.size);
    for (std::uint32_t l = 0; l < source.size; ++l) {
        target.Append(RkArrayOfStripes());
        const RkgArray<RkgCountedPtr<RkStripe>>& from = source.data[l].stripes;
        RkgArray<RkgCountedPtr<RkStripe>>& to = target.data[l].stripes;
        to.Reserve(from.size);
        for (std::uint32_t s = 0; s < from.size; ++s) {
            RkStripe* const copy = from.data[s].Get()->Clone();
            if (copy == nullptr) {
                return false;
            }
            to.Append(RkgCountedPtr<RkStripe>(copy));
        }
    }
    return true;
}

// The UV and the three floats of a stripe's entry; an entry outside the
// stripe or the pool raises.
struct StripeEnd {
    UVFloatPair uv;
    const float* xyz;
};

StripeEnd EntryOf(const RkStripe& stripe, std::int32_t entry, const RkPoolOfPoints& pool) {
    const RkgArray<float>& xyz = pool.Coordinates;
    const std::uint32_t index = stripe.pointIndices[entry];
    // Point indices count floats, not points, and a point takes three of them from there. With 9
    // floats, index 6 passes (6 + 2 = 8) and 7 raises (9 is not below 9). The sum is made in 64
    // bits because 0xFFFFFFFF + 2 would wrap to 1 in 32 and pass.
    if (static_cast<std::uint64_t>(index) + 2 >= xyz.size) {
        RaiseStrongAssert();
    }
    return {stripe.uvs[entry], xyz.data + index};
}

// The bound itself is excluded, and a NaN difference compares false, so a joint with a NaN
// coordinate counts as open.
bool Below(float difference, double bound) { return std::fabs(static_cast<double>(difference)) < bound; }

// Every end of a stripe against the start of the next one of its loop, the
// last against the first; the walk goes on past a failing joint.
std::int32_t CheckContinuity(const RkgArray<RkArrayOfStripes>& loops, const RkgCountedPtr<RkPoolOfPoints>& pool) {
    std::int32_t status = 0;
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkgArray<RkgCountedPtr<RkStripe>>& stripes = loops.data[l].stripes;
        for (std::uint32_t i = 0; i < stripes.size; ++i) {
            const RkStripe& current = *stripes.data[i].Get();
            // The index wraps to 0 after the last stripe: three stripes are compared as 0-1, 1-2
            // and 2-0, and a single stripe has its own end compared with its own start.
            const RkStripe& next = *stripes.data[i + 1 < stripes.size ? i + 1 : 0].Get();
            // Dereferenced inside the loop, so that loops without any stripe give 0 even when
            // there is no pool.
            const RkPoolOfPoints& points = *pool.Get();
            StripeEnd end = EntryOf(current, static_cast<std::int32_t>(current.pointIndices.size) - 1, points);
            if (current.endUVs.size != 0) {
                end.uv = current.endUVs.data[current.endUVs.size - 1];
            }
            StripeEnd start = EntryOf(next, 0, points);
            if (next.startUVs.size != 0) {
                start.uv = next.startUVs.data[0];
            }
            const float du = end.uv.u - start.uv.u;
            const float dv = end.uv.v - start.uv.v;
            const float squared = du * du + dv * dv;
            // Near 1.0 neighbouring floats lie about 6e-8 apart, so there 1e-12 passes equal
            // values alone. UV and position must both agree: ends at the same 3D point but one
            // period apart in UV count as open.
            const bool joined = Below(du, 1e-12) && Below(dv, 1e-12) && static_cast<double>(squared) < 1e-6 &&
                                Below(end.xyz[0] - start.xyz[0], 1e-12) && Below(end.xyz[1] - start.xyz[1], 1e-12) &&
                                Below(end.xyz[2] - start.xyz[2], 1e-12);
            if (!joined) {
                status = -1;
            }
        }
    }
    return status;
}

// The copy of steps shared by both classes, into a freshly made target.
bool CopyFaceInto(RkSolidFaceTessData& copy, const RkSolidFaceTessData& source) {
    // Pool, orientation and outer loop index are not copied here: the callers hand them to the
    // constructor. Fields left out of this function keep their initial values, so a new field that
    // a clone must carry has to be added here.
    copy.styleIndex = source.styleIndex;
    copy.behaviour = source.behaviour;
    for (int i = 0; i < 3; ++i) {
        copy.identifiers[i] = source.identifiers[i];
    }
    copy.boundingSphere = source.boundingSphere;
    if (!CloneStripeLists(copy.loopStripes, source.loopStripes)) {
        return false;
    }
    copy.loopFlags.Reserve(source.loopFlags.size);
    copy.loopFlags.AppendArray(source.loopFlags);
    if (!CloneStripeLists(copy.fillStripes, source.fillStripes) ||
        !CloneStripeLists(copy.auxStripes1, source.auxStripes1) ||
        !CloneStripeLists(copy.auxStripes2, source.auxStripes2)) {
        return false;
    }
    copy.triangles.Reserve(source.triangles.size);
    copy.triangles.AppendArray(source.triangles);
    copy.triangleStrips.Reserve(source.triangleStrips.size);
    copy.triangleStrips.AppendArray(source.triangleStrips);
    return true;
}

// Runs the fill of a new copy; the copy is deleted when the fill fails or
// raises.
template <class Face, class Fill>
Face* FinishCopy(Face* copy, Fill fill) {
    if (copy == nullptr) {
        return nullptr;
    }
    // The copy is destroyed with delete and not through a count, so fill must not leave a counted
    // pointer to it behind.
    try {
        if (!fill(*copy)) {
            delete copy;
            return nullptr;
        }
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

// Strip entries are passed as stored, not expanded into triangles: two triangles and one strip of
// 5 entries give 6 + 5 = 11 calls. A repeated corner is reported again, and nothing marks where a
// strip begins.
template <class Walk>
void WalkCorners(const RkSolidFaceTessData& face, Walk walk) {
    for (std::uint32_t t = 0; t < face.triangles.size; ++t) {
        for (const PointNormalIndex& corner : face.triangles.data[t].corners) {
            walk(corner);
        }
    }
    for (std::uint32_t s = 0; s < face.triangleStrips.size; ++s) {
        const RkgArray<PointNormalIndex>& entries = face.triangleStrips.data[s].Indices;
        for (std::uint32_t k = 0; k < entries.size; ++k) {
            walk(entries.data[k]);
        }
    }
}

}  // namespace

RkSolidFaceTessData::RkSolidFaceTessData(RkPoolOfPoints* points, std::uint8_t orientationByte,
                                         std::uint16_t outerLoop, std::uint16_t style) noexcept
    : RkTessData(points), orientation(orientationByte), outerLoopIndex(outerLoop), styleIndex(style) {}

RkSolidFaceTessData::~RkSolidFaceTessData() = default;

RKG_DEFINE_KIND(RkSolidFaceTessData, kRkSolidFaceTessDataType)

RkSolidFaceTessData* RkSolidFaceTessData::Clone() const {
    // The style passed here does not last: CopyFaceInto overwrites 0xFFFF with this face's style.
    return FinishCopy(new RkSolidFaceTessData(pool.GetPointer(), orientation, outerLoopIndex, 0xFFFF),
                      [this](RkSolidFaceTessData& copy) { return CopyFaceInto(copy, *this); });
}

std::int32_t RkSolidFaceTessData::CheckLoopContinuity(std::uint32_t /*unused*/, std::uint8_t /*unusedFlag*/) const {
    return CheckContinuity(loopStripes, pool);
}

RkgArray<RkArrayOfStripes>& RkSolidFaceTessData::GetLoopStripes() { return loopStripes; }

std::int32_t RkSolidFaceTessData::ComputeOuterPolygons() { return ComputeOuterLoop(); }

std::uint32_t RkSolidFaceTessData::GetOuterLoopIndices(RkgArray<std::uint32_t>& indices) const {
    indices.size = 0;
    // The index is held as a signed 16-bit value: -1 means none, and any
    // other negative value travels sign-extended.
    const auto index = static_cast<std::int16_t>(outerLoopIndex);
    if (index != -1) {
        // 3 gives {3}, while 0x8000 is -32768 and gives {0xFFFF8000}; a reader must range-check
        // the value before using it as a loop number.
        indices.Append(static_cast<std::uint32_t>(static_cast<std::int32_t>(index)));
    }
    return 0;
}

bool RkSolidFaceTessData::GetLoopFlag(std::uint32_t i) const {
    // Tested before the cast, which would turn a larger index negative: 0x80000000 would become
    // -2147483648.
    if (i > 0x7FFFFFFFu) {
        RaiseStrongAssert();
    }
    return loopFlags[static_cast<std::int32_t>(i)] != 0;
}

bool RkSolidFaceTessData::HasValidLoopStripes() const {
    if (loopStripes.size == 0) {
        return false;
    }
    for (std::uint32_t l = 0; l < loopStripes.size; ++l) {
        if (!loopStripes.data[l].IsComplete()) {
            return false;
        }
    }
    return true;
}

std::int32_t RkSolidFaceTessData::GetTrianglePointIndices(RkgArray<std::uint32_t>& indices) const {
    indices.size = 0;
    WalkCorners(*this, [&indices](const PointNormalIndex& corner) { indices.Append(corner.point); });
    return 0;
}

std::int32_t RkSolidFaceTessData::GetTriangleNormalIndices(RkgArray<std::uint32_t>& indices) const {
    indices.size = 0;
    // The list is emptied before this test, so a caller that ignores -1 finds no normals from an
    // earlier call.
    if (!pool || !pool->IsOfType(kRkNormalizedPoolOfPointsType)) {
        return -1;
    }
    WalkCorners(*this, [&indices](const PointNormalIndex& corner) { indices.Append(corner.normal); });
    return 0;
}

std::int32_t RkSolidFaceTessData::SetUVShift(double u, double v) {
    uvShift = Point2(u, v);
    return 0;
}

RkSolidFaceTessDataLClosed::RkSolidFaceTessDataLClosed(RkPoolOfPoints* points, std::uint8_t orientationByte,
                                                       std::uint16_t outerLoop, std::uint16_t style) noexcept
    : RkSolidFaceTessData(points, orientationByte, outerLoop, style) {}

RkSolidFaceTessDataLClosed::~RkSolidFaceTessDataLClosed() = default;

RKG_DEFINE_KIND(RkSolidFaceTessDataLClosed, kRkSolidFaceTessDataLClosedType)

RkSolidFaceTessDataLClosed* RkSolidFaceTessDataLClosed::Clone() const {
    return FinishCopy(new RkSolidFaceTessDataLClosed(pool.GetPointer(), orientation, outerLoopIndex, 0xFFFF),
                      [this](RkSolidFaceTessDataLClosed& copy) {
                          if (!CopyFaceInto(copy, *this) ||
                              !CloneStripeLists(copy.closedLoopStripes, closedLoopStripes)) {
                              return false;
                          }
                          copy.outerPolygonIndices.Reserve(outerPolygonIndices.size);
                          copy.outerPolygonIndices.AppendArray(outerPolygonIndices);
                          return true;
                      });
}

std::int32_t RkSolidFaceTessDataLClosed::CheckLoopContinuity(std::uint32_t /*unused*/,
                                                             std::uint8_t /*unusedFlag*/) const {
    return CheckContinuity(closedLoopStripes, pool);
}

RkgArray<RkArrayOfStripes>& RkSolidFaceTessDataLClosed::GetLoopStripes() { return closedLoopStripes; }

std::uint32_t RkSolidFaceTessDataLClosed::GetOuterLoopIndices(RkgArray<std::uint32_t>& indices) const {
    indices.size = 0;
    // indices must not be outerPolygonIndices itself, which would already be empty by now.
    indices.Reserve(outerPolygonIndices.size);
    indices.AppendArray(outerPolygonIndices);
    return 0;
}

// The index is not checked, so one past the list answers true instead of raising.
bool RkSolidFaceTessDataLClosed::GetLoopFlag(std::uint32_t /*i*/) const { return true; }
