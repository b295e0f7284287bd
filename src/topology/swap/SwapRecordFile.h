#pragma once
// The record form of a swap file: the B-rep data of a context as flat
// records by index, its curves and surfaces in RKGEOM's own stream. Only
// this process reads the file back, so the records are in memory layout,
// uncompressed, and shared items and geometry are written once.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "topology/RkBrepData.h"

class RkTopoContext;

namespace palvex::detail {

enum class SwapRecordWrite {
    kWritten,
    // Something the records do not carry (a name, attributes, a wire body,
    // a computed loop, a multiple vertex, geometry with base data...): the
    // caller writes the stream form instead. Nothing was written.
    kNotPlain,
    kFailed,
};

// Writes the records of every body of the context from the file's current
// position, flushed.
SwapRecordWrite WriteSwapRecords(const RkTopoContext& context, std::FILE* file);

// Whether the bytes open a record file (its first eight bytes tell).
bool IsSwapRecordFile(const std::uint8_t* bytes, std::size_t size) noexcept;

// Rebuilds from a record file the connexes of each body of the context, by
// body index (empty for a body that was null). False when the records are
// damaged, or the context's bodies are not those they were written from;
// nothing of the context is touched either way.
bool ReadSwapRecords(const RkTopoContext& context, const std::uint8_t* bytes, std::size_t size,
                     std::vector<RkBrepData::ConnexList>& connexes);

}  // namespace palvex::detail
