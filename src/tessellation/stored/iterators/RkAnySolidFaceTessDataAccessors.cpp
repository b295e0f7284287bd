// The face-record accessors the stored-face iterators read.
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"

// Changes the closing bit alone, because the same word also holds the wire's index count and its
// other flag.
void RkAnySolidFaceTessData::SetWireClosing(std::int32_t i, bool closing) {
    std::uint16_t& word = wireSizes[i];
    word = static_cast<std::uint16_t>(closing ? (word | FaceTessWireClosing) : (word & ~FaceTessWireClosing));
}

bool RkAnySolidFaceTessData::IsWireClosing(std::int32_t i) const { return (wireSizes[i] & FaceTessWireClosing) != 0; }

bool RkAnySolidFaceTessData::IsWireFlag0x4000(std::int32_t i) const {
    return (wireSizes[i] & FaceTessWireNotDrawn) != 0;
}

std::uint32_t RkAnySolidFaceTessData::GetWireSize(std::int32_t i) const { return wireSizes[i] & FaceTessWireSizeMask; }

// The index is a position in the size array, where a group of fans or strips has its count word
// ahead of its sizes.
void RkAnySolidFaceTessData::SetOneNormal(std::int32_t i, bool single) {
    std::uint32_t& word = triangulatedSizes[i];
    word = single ? (word | FaceTessSingleNormal) : (word & ~FaceTessSingleNormal);
}

// The first value holds the format, not a colour. With fewer than two values rgba is left as it
// was.
bool RkAnySolidFaceTessData::GetColourFormat(bool& rgba) const {
    if (vertexColors.size < 2) {
        return false;
    }
    rgba = (vertexColors.data[0] & 0x01) != 0;
    return true;
}
