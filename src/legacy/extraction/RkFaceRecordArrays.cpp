// Heap arrays of stored face records that carry their own count, so that a
// holder knowing only the first record's address can release them all.

#include <cstddef>
#include <cstdint>
#include <new>

#include "tessellation/stored/RkAnySolidFaceTessData.h"

namespace {

// The count sits in a header as wide as the records' alignment, so that the
// first record stays aligned.
constexpr std::size_t kHeader = alignof(RkAnySolidFaceTessData) > sizeof(std::uint64_t)
                                    ? alignof(RkAnySolidFaceTessData)
                                    : sizeof(std::uint64_t);

unsigned char* BlockOf(RkAnySolidFaceTessData* first) { return reinterpret_cast<unsigned char*>(first) - kHeader; }

}  // namespace

RkAnySolidFaceTessData* RkAnySolidFaceTessData::NewArray(std::uint32_t count) {
    unsigned char* const block = static_cast<unsigned char*>(
        ::operator new[](kHeader + static_cast<std::size_t>(count) * sizeof(RkAnySolidFaceTessData)));
    *reinterpret_cast<std::uint64_t*>(block) = count;
    RkAnySolidFaceTessData* const first = reinterpret_cast<RkAnySolidFaceTessData*>(block + kHeader);
    // Records hold nothing that can throw on default construction.
    for (std::uint32_t i = 0; i < count; ++i) {
        new (first + i) RkAnySolidFaceTessData();
    }
    return first;
}

void* RkAnySolidFaceTessData::VectorDeletingDestructor(std::uint32_t flags) {
    if ((flags & 2u) != 0) {
        unsigned char* const block = BlockOf(this);
        const std::uint64_t count = *reinterpret_cast<const std::uint64_t*>(block);
        // Last to first, as arrays are destroyed.
        for (std::uint64_t i = count; i > 0; --i) {
            this[i - 1].~RkAnySolidFaceTessData();
        }
        if ((flags & 1u) != 0) {
            ::operator delete[](block);
        }
        return block;
    }
    this->~RkAnySolidFaceTessData();
    if ((flags & 1u) != 0) {
        ::operator delete(this);
    }
    return this;
}
