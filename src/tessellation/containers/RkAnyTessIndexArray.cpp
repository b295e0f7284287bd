#include "tessellation/containers/RkAnyTessIndexArray.h"

#include <cstring>

#include "base/runtime/RkFileMapMgr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

RkAnyTessIndexArray::VisitScope::VisitScope(const RkAnyTessIndexArray& array) : record(array) {
    if (record.visiting) {
        RaiseStrongAssert();
    }
    record.visiting = true;
}

std::uint32_t RkAnyTessIndexArray::GetIndex(std::int32_t i) const { return entries[i] & kValueMask; }

std::uint32_t RkAnyTessIndexArray::GetIndex(std::int32_t i, bool& special) const {
    const std::uint32_t raw = entries[i];
    special = (raw & kSpecial) != 0;
    return raw & kValueMask;
}

std::uint32_t RkAnyTessIndexArray::ComputeTotals(RkStoredW2DTessData& tessellation, std::uint32_t* out) {
    const VisitScope scope(*this);
    entryTotal = 0;
    floatCount = 0;
    if (out != nullptr) {
        *out = 0;
    }
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        ++entryTotal;
        bool special = false;
        std::uint32_t value = GetIndex(at, special);
        if (!special) {
            floatCount += 2 * value;
            continue;
        }
        if (IsNestedArray(at)) {
            RkAnyTessIndexArray& nested = *tessellation.GetIndexArray(value);
            if (const std::uint32_t status = nested.ComputeTotals(tessellation, &value); status != 0) {
                return status;
            }
            entryTotal += nested.entryTotal;
        }
        if (!IsDetached(at)) {
            floatCount += value;
        }
    }
    if (out != nullptr) {
        *out = floatCount;
    }
    return 0;
}

std::uint32_t RkAnyTessIndexArray::CountPolylineFloats(const RkStoredW2DTessData& tessellation,
                                                      const RkAnyTessIndexArray& array) {
    const VisitScope scope(array);
    std::uint32_t floats = 0;
    for (std::uint32_t i = 0; i < array.entries.size; ++i) {
        const auto at = static_cast<std::int32_t>(i);
        bool special = false;
        const std::uint32_t value = array.GetIndex(at, special);
        if (!special) {
            floats += 3 * value;
        } else if (array.IsNestedArray(at)) {
            floats += CountPolylineFloats(tessellation, *tessellation.GetIndexArray(value));
        }
    }
    return floats;
}

std::uint32_t RkAnyTessIndexArray::CountPoints(const RkStoredW2DTessData& tessellation) const {
    return CountPolylineFloats(tessellation, *this) / 3;
}

void RkAnyTessIndexArray::GetMatrix(const RkStoredW2DTessData& tessellation, double values[16]) const {
    if (!HasMatrix()) {
        for (int k = 0; k < 16; ++k) {
            values[k] = k % 5 == 0 ? 1.0 : 0.0;
        }
        return;
    }
    const RkgArray<float>& slots = tessellation.coordinates;
    if (std::uint64_t{coordinateOffset} + 32 > slots.size) {
        RaiseStrongAssert();
    }
    std::memcpy(values, slots.data + coordinateOffset, 16 * sizeof(double));
}

std::uint32_t RkAnyTessIndexArray::SaveExtra() { return 0; }

std::uint32_t RkAnyTessIndexArray::RestoreExtra(RkgCountedPtr<RkFileMapMgr> manager) {
    manager.Release();
    return 0;
}
