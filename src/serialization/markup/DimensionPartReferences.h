#pragma once
// How dimension parts and formats refer to the shared ones: a presence flag,
// then the index of that very part in its dimension-part table, or -1 and
// the part inline. A part read inline gives way to the read table's equal
// entry (formats: the same name).

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/DimensionPartTables.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/SharedMarkupPartReference.h"

namespace palvex::detail {

// The dimension-part tables of the stream's context; null without one.
inline const DimensionPartTables* WrittenDimensionParts(const RkSerialization& stream) {
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    return context != nullptr ? &context->DimensionParts() : nullptr;
}

inline const DimensionPartTables* ReadDimensionParts(const RkDeserialization& stream) {
    RkDeserializationContext* const context = stream.GetReadContext();
    return context != nullptr ? &context->DimensionParts() : nullptr;
}

#define PALVEX_DIMENSION_PART_TABLE(Name, Type, Member)                                   \
    inline const DimensionPartTables::Type* Written##Name(const RkSerialization& stream) { \
        const DimensionPartTables* const parts = WrittenDimensionParts(stream);           \
        return parts != nullptr ? &parts->Member : nullptr;                               \
    }                                                                                     \
    inline const DimensionPartTables::Type* Read##Name(const RkDeserialization& stream) { \
        const DimensionPartTables* const parts = ReadDimensionParts(stream);              \
        return parts != nullptr ? &parts->Member : nullptr;                               \
    }

PALVEX_DIMENSION_PART_TABLE(ValueFormats, ValueFormats, ValueFormatTable)
PALVEX_DIMENSION_PART_TABLE(ToleranceFormats, ToleranceFormats, ToleranceFormatTable)
PALVEX_DIMENSION_PART_TABLE(LineSymbols, LineSymbols, LineSymbolTable)
PALVEX_DIMENSION_PART_TABLE(DimLines, DimLines, DimLineTable)
PALVEX_DIMENSION_PART_TABLE(ExtentionLines, ExtentionLines, ExtentionLineTable)

#undef PALVEX_DIMENSION_PART_TABLE

// Present flag, then for a part its reference.
template <class Table, class Part>
void WriteDimensionPartReference(RkSerialization& stream, const Table* table, const Part* part) {
    stream.WriteBoolean(part != nullptr ? 1 : 0);
    if (part != nullptr) {
        WriteSharedPartReference(stream, table, *part);
    }
}

// The flag, and when set the reference; a false flag leaves `out`. 1, or 0
// with status 1 (2 when memory ran out).
template <class Table, class Part, class ReadPart>
std::uint32_t ReadDimensionPartReference(RkDeserialization& stream, const Table* table, RkgCountedPtr<Part>& out,
                                         ReadPart readPart) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return present != 0 ? ReadSharedPartReference(stream, table, out, readPart) : 1;
}

}  // namespace palvex::detail
