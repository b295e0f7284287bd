#pragma once
// The five tables of dimension parts that a file structure shares among its
// dimension markups.

#include <cstdint>

#include "markup/dimension/RkDimensionParts.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/MarkupReferenceTable.h"

class RkDeserialization;
class RkSerialization;

namespace palvex::detail {
// Formats are merged by name; a format without a name is merged with none,
// so that an unnamed format read in place keeps its own content. Lines,
// extension lines and line symbols are merged by their own equality.
PALVEX_API bool SameValueFormat(const RkDimValueFormat& entry, const RkDimValueFormat& format);
PALVEX_API bool SameToleranceFormat(const RkToleranceFormat& entry, const RkToleranceFormat& format);
PALVEX_API bool SameDimLine(const RkDimLine& entry, const RkDimLine& line);
PALVEX_API bool SameExtentionLine(const RkDimExtentionLine& entry, const RkDimExtentionLine& line);
PALVEX_API bool SameDimLineSymbol(const RkDimLineSymbol& entry, const RkDimLineSymbol& symbol);
}  // namespace palvex::detail

class PALVEX_API DimensionPartTables {
public:
    using ValueFormats = MarkupReferenceTable<RkDimValueFormat, palvex::detail::SameValueFormat>;
    using ToleranceFormats = MarkupReferenceTable<RkToleranceFormat, palvex::detail::SameToleranceFormat>;
    using DimLines = MarkupReferenceTable<RkDimLine, palvex::detail::SameDimLine>;
    using ExtentionLines = MarkupReferenceTable<RkDimExtentionLine, palvex::detail::SameExtentionLine>;
    using LineSymbols = MarkupReferenceTable<RkDimLineSymbol, palvex::detail::SameDimLineSymbol>;

    // Value formats, tolerance formats, line symbols, dimension lines, then
    // extension lines, each as its count and records; 1.
    std::uint32_t Write(RkSerialization& stream) const;
    // The same order, each table replaced by what is read; 1, or 0 with the
    // input's status set.
    std::uint32_t Read(RkDeserialization& stream);
    void Clear() noexcept;

    ValueFormats ValueFormatTable;
    ToleranceFormats ToleranceFormatTable;
    DimLines DimLineTable;
    ExtentionLines ExtentionLineTable;
    LineSymbols LineSymbolTable;
};
