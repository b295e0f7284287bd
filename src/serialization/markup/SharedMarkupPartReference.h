#pragma once
// How an owner refers to a shared markup part (leader symbol, leader stub,
// text properties): the part's index in the table of the markup tables, or -1
// and the part inline. A part read inline is replaced by an equal part of the
// read table, so that owners of equal parts share one object after reading.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace palvex::detail {

constexpr std::int32_t kInlineSharedPart = -1;

// The index of that very part in `table` (null: -1), then after -1 the part
// through its Serialize.
template <class Table, class Part>
void WriteSharedPartReference(RkSerialization& stream, const Table* table, const Part& part) {
    const std::int32_t index = table != nullptr ? table->IndexOfObject(&part) : kInlineSharedPart;
    stream.WriteInteger(index);
    if (index == kInlineSharedPart) {
        part.Serialize(stream);
    }
}

// The part an index names in `table` (null: no table), or for -1 the part
// read with `readPart` and then the first equal entry of the table in its
// place. 1, or 0 with status 1 for a failed read or an index the table
// holds no part at; `out` keeps what was read.
template <class Table, class Part, class ReadPart>
std::uint32_t ReadSharedPartReference(RkDeserialization& stream, const Table* table, RkgCountedPtr<Part>& out,
                                      ReadPart readPart) {
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (index != kInlineSharedPart) {
        if (table == nullptr || table->GetAt(out, index).GetPointer() == nullptr) {
            return PALVEX_READ_DAMAGED(stream);
        }
        return 1;
    }
    if (readPart(stream, out) == 0 || out.GetPointer() == nullptr) {
        return PALVEX_READ_DAMAGED(stream);
    }
    if (table != nullptr) {
        const std::int32_t equal = table->FindEqual(*out.Get());
        if (equal >= 0) {
            table->GetAt(out, equal);
        }
    }
    return 1;
}

}  // namespace palvex::detail
