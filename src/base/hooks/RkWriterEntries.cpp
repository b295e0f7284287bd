#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint32_t kUnbound = 0xFFFFFFFF;

constexpr std::array<RkWriterEntry, kRkWriterEntryCount> UnboundTable() {
    std::array<RkWriterEntry, kRkWriterEntryCount> table{};
    table.fill(&palvex::detail::UnboundWriterEntry);
    return table;
}

}  // namespace

namespace palvex::detail {

std::uint32_t UnboundWriterEntry(void* /*object*/, std::uint64_t /*argument*/) { return kUnbound; }

}  // namespace palvex::detail

// Constant-initialised, so it holds its defaults before any load-time code.
constinit std::array<RkWriterEntry, kRkWriterEntryCount> WriterEntryTable = UnboundTable();

namespace palvex::detail {

// The table as it starts, for the reset of the plug-in framework.
void ResetWriterEntryTable() { WriterEntryTable = UnboundTable(); }

}  // namespace palvex::detail

std::uint32_t CallWriterEntry(std::uint32_t index, void* object, void* argument) {
    if (index >= kRkWriterEntryCount || WriterEntryTable[index] == nullptr) {
        return kUnbound;
    }
    return WriterEntryTable[index](object, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(argument)));
}
