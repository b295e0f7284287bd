// The face count every stored tessellation answers from its face records.
#include "tessellation/containers/RkAnyTessData.h"

std::uint32_t RkAnyTessData::GetNumberOfFaces() const {
    std::uint32_t count = 0;
    (void)GetFaceRecords(count);
    return count;
}
