#pragma once
// What the fuzz targets that walk stored 2D wire tessellations into markup
// buffers share: index arrays filled from the input, and the check that a
// drawn buffer validates without being changed by it.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "markup/RkMarkupTessData.h"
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

inline std::vector<std::uint32_t> BufferCodes(const RkMarkupTessData& buffer) {
    return std::vector<std::uint32_t>(buffer.Codes().data, buffer.Codes().data + buffer.Codes().size);
}

inline bool ValidatesUnchanged(RkMarkupTessData& buffer) {
    const std::vector<std::uint32_t> codes = BufferCodes(buffer);
    const bool valid = buffer.Validate();
    return valid && BufferCodes(buffer) == codes;
}

}  // namespace palvex::fuzz
