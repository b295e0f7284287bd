#pragma once
// What the fuzz targets that walk stored 2D wire tessellations into markup
// buffers share: index arrays filled from the input, and the check that a
// drawn buffer validates without being changed by it.
#include <cstdint>
#include <limits>
#include <vector>

#include "FuzzSupport.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

namespace palvex::fuzz {

// A coordinate offset mostly inside the `floats` coordinates, now and then
// past them, and up to 23 entry words from `entryWord`.
template <class EntryWord>
void FillIndexArray(InputBytes& in, RkAnyTessIndexArray& array, std::uint32_t floats, EntryWord entryWord) {
    const std::uint32_t offset = in.Byte();
    array.SetCoordinateOffset(offset < 0xF0 && floats != 0 ? offset % floats : offset * 4);
    const std::uint32_t entries = in.Byte() % 24;
    for (std::uint32_t i = 0; i < entries && in.More(); ++i) {
        array.AppendEntry(entryWord(in));
    }
}

// A 2D wire tessellation from the input: coordinates (0xFF a NaN), then up to
// `maxArrays` - 1 index arrays besides the main one, each filled as above.
template <class EntryWord>
RkgCountedPtr<RkStoredW2DTessData> ReadW2DTessellation(InputBytes& in, std::uint32_t maxArrays, EntryWord entryWord) {
    RkgCountedPtr<RkStoredW2DTessData> tessellation(new RkStoredW2DTessData());
    const std::uint32_t pairs = in.Byte();
    for (std::uint32_t i = 0; i < 2 * pairs; ++i) {
        const std::uint8_t b = in.Byte();
        tessellation->coordinates.Append(b == 0xFF ? std::numeric_limits<float>::quiet_NaN()
                                                   : static_cast<float>(b) / 4.0f - 32.0f);
    }
    const std::uint32_t floats = tessellation->coordinates.size;
    const std::uint32_t arrays = in.Byte() % maxArrays;
    for (std::uint32_t a = 0; a < arrays; ++a) {
        std::uint32_t number = 0;
        tessellation->AddIndexArray(number);
    }
    FillIndexArray(in, tessellation->mainIndexArray, floats, entryWord);
    for (std::uint32_t a = 0; a < arrays; ++a) {
        FillIndexArray(in, *tessellation->GetIndexArray(a), floats, entryWord);
    }
    return tessellation;
}

inline std::vector<std::uint32_t> BufferCodes(const RkMarkupTessData& buffer) {
    return std::vector<std::uint32_t>(buffer.Codes().data, buffer.Codes().data + buffer.Codes().size);
}

inline bool ValidatesUnchanged(RkMarkupTessData& buffer) {
    const std::vector<std::uint32_t> codes = BufferCodes(buffer);
    const bool valid = buffer.Validate();
    return valid && BufferCodes(buffer) == codes;
}

}  // namespace palvex::fuzz
