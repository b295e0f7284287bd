#include "streaming/DimensionPartTables.h"

#include <cstring>
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// Both names present and the same text.
bool SameNamed(const RkString& a, const RkString& b) {
    const RkWChar* const x = a.GetText();
    const RkWChar* const y = b.GetText();
    return x != nullptr && y != nullptr && (x == y || a.Compare(y) == 0);
}

}  // namespace

namespace palvex::detail {

bool SameValueFormat(const RkDimValueFormat& entry, const RkDimValueFormat& format) {
    return SameNamed(entry.name, format.name);
}

bool SameToleranceFormat(const RkToleranceFormat& entry, const RkToleranceFormat& format) {
    return SameNamed(entry.name, format.name);
}

bool SameDimLine(const RkDimLine& entry, const RkDimLine& line) { return entry == line; }

bool SameExtentionLine(const RkDimExtentionLine& entry, const RkDimExtentionLine& line) { return entry == line; }

bool SameDimLineSymbol(const RkDimLineSymbol& entry, const RkDimLineSymbol& symbol) { return entry == symbol; }

}  // namespace palvex::detail

std::uint32_t DimensionPartTables::Write(RkSerialization& stream) const {
    ValueFormatTable.Write(stream);
    ToleranceFormatTable.Write(stream);
    LineSymbolTable.Write(stream);
    DimLineTable.Write(stream);
    ExtentionLineTable.Write(stream);
    return 1;
}

std::uint32_t DimensionPartTables::Read(RkDeserialization& stream) {
    return ValueFormatTable.Read(stream) != 0 && ToleranceFormatTable.Read(stream) != 0 &&
                   LineSymbolTable.Read(stream) != 0 && DimLineTable.Read(stream) != 0 &&
                   ExtentionLineTable.Read(stream) != 0
               ? 1
               : 0;
}

void DimensionPartTables::Clear() noexcept {
    ValueFormatTable.Clear();
    ToleranceFormatTable.Clear();
    DimLineTable.Clear();
    ExtentionLineTable.Clear();
    LineSymbolTable.Clear();
}
