#pragma once
// The process-wide writer entries: the Write slot of each class forwards to
// the entry a writer module binds for it. An unbound entry answers
// 0xFFFFFFFF. Entries are added in the table's fixed order as their classes
// land; the binding operations come with the writer framework.

#include <array>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

using RkWriterEntry = std::uint32_t (*)(void* object, std::uint64_t argument);

enum RkWriterEntryIndex : std::uint32_t {
    kRkStepWriter = 0,
    kRkRgbColorsWriter = 1,
    kRkModelFileWriter = 2,
    kRkProductRelationshipWriter = 3,
    kRkProductDefinitionWriter = 4,
    kRkProductOccurenceWriter = 5,
    kRkPartDefinitionWriter = 6,
    kRkNewPureFaceWriter = 78,
};

constexpr std::uint32_t kRkWriterEntryCount = 79;

// Every entry starts as the unbound entry.
PALVEX_API extern std::array<RkWriterEntry, kRkWriterEntryCount> WriterEntryTable;

namespace palvex::detail {

// Ignores its arguments: 0xFFFFFFFF.
PALVEX_API std::uint32_t UnboundWriterEntry(void* object, std::uint64_t argument);

}  // namespace palvex::detail

// The entry's answer for the object; 0xFFFFFFFF for an index past the table.
PALVEX_API std::uint32_t CallWriterEntry(std::uint32_t index, void* object, void* argument);
