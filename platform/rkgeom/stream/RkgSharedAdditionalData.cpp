// The per-stream tables of additional-data entries that old native streams
// let later entries refer back to.

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgSerialization.h"

// An entry's index is its place in the order of these calls, counted from 0.
void RkgSerialization::AddSharedAdditionalData(RkgAdditionalData* entry) {
    sharedAdditionalData.Append(RkgCountedPtr<RkgAdditionalData>(entry));
}

// With two entries held, index 1 gives the second and index 2 gives null.
RkgAdditionalData* RkgSerialization::GetSharedAdditionalData(std::uint32_t index) const noexcept {
    return index < sharedAdditionalData.size ? sharedAdditionalData.data[index].GetPointer() : nullptr;
}

// Entries must be added in the order the writer added them, or an index read back finds another
// entry.
void RkgDeserialization::AddSharedAdditionalData(RkgAdditionalData* entry) {
    sharedAdditionalData.Append(RkgCountedPtr<RkgAdditionalData>(entry));
}

RkgAdditionalData* RkgDeserialization::GetSharedAdditionalData(std::uint32_t index) const noexcept {
    return index < sharedAdditionalData.size ? sharedAdditionalData.data[index].GetPointer() : nullptr;
}
