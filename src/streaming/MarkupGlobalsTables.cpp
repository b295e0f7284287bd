/*
 * Writes and reads the shared tables of the globals section, and compares their entries. The Same
 * functions are the equality tests that the header plugs into the reference tables, so they decide
 * which parts share one entry. WriteV6300 and ReadV6300 use one fixed order of tables, while
 * WriteLegacy and ReadLegacy choose tables and order by the stream version. Each reader must take
 * the tables in exactly its writer's order. A failed read returns 0 at once and leaves the tables
 * read before it filled.
 */
#include "streaming/MarkupGlobalsTables.h"

#include <cmath>

#include "fontmgr/RkFontMgr.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// The tables of the old globals layout appear from these versions on.
constexpr std::uint32_t kLeaderSymbolsVersion = 4191;
constexpr std::uint32_t kLateFontNamesVersion = 4343;
constexpr std::uint32_t kLeaderStubsVersion = 6185;
constexpr std::uint32_t kEarlyFontNamesVersion = 6208;
// Text sizes this close are one size.
constexpr double kSizeTolerance = 1e-12;
// The size the font manager is asked for when a font name is read.
constexpr std::uint16_t kProbeFontSize = 10;
constexpr char16_t kProbeText[] = u"a";

}  // namespace

namespace palvex::detail {

bool SameLeaderStub(const RkMarkupLeaderStub& entry, const RkMarkupLeaderStub& stub) {
    // Equal sizes are settled first, because the loops below index both objects by the first one's
    // sizes.
    if (entry.Values().size != stub.Values().size || entry.Codes().size != stub.Codes().size) {
        return false;
    }
    for (std::uint32_t i = 0; i < entry.Codes().size; ++i) {
        if (entry.Codes().data[i] != stub.Codes().data[i]) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < entry.Values().size; ++i) {
        if (!(entry.Values().data[i] == stub.Values().data[i])) {
            return false;
        }
    }
    return true;
}

bool SameTextProperties(const RkMarkupTextProperties& entry, const RkMarkupTextProperties& properties) {
    return MarkupGlobalsTables::TextPropertiesEqual(entry, properties);
}

bool SameLeaderSymbol(const RkLeaderSymbol& entry, const RkLeaderSymbol& symbol) { return entry == symbol; }

}  // namespace palvex::detail

MarkupGlobalsTables::~MarkupGlobalsTables() { Clear(); }

bool MarkupGlobalsTables::TextPropertiesEqual(const RkMarkupTextProperties& a, const RkMarkupTextProperties& b) {
    // An object equals itself even when its slant angle is NaN; between two objects the negated
    // comparison below makes a NaN angle unequal.
    if (&a == &b) {
        return true;
    }
    if (a.SlantFlag != b.SlantFlag || a.Weight != b.Weight || a.HeightCode != b.HeightCode || a.FlagB != b.FlagB ||
        a.FontName != b.FontName || !(std::fabs(a.SlantAngle - b.SlantAngle) <= kSizeTolerance) ||
        a.LineStyle != b.LineStyle || a.FirstValue != b.FirstValue ||
        a.HasCharacterMetrics() != b.HasCharacterMetrics()) {
        return false;
    }
    // The second and third values do not count.
    return !a.HasCharacterMetrics() ||
           (a.CharacterHeight == b.CharacterHeight && a.SecondMetric == b.SecondMetric &&
            a.CharacterWidth == b.CharacterWidth && a.MetricValue == b.MetricValue);
}

// Shares its limit with WriteLegacy and ReadLegacy, so the answer matches what the stream holds:
// 4343 gives true, 4342 false. The two must change together.
bool MarkupGlobalsTables::HasFontNames(std::uint32_t version) noexcept { return version >= kLateFontNamesVersion; }

bool MarkupGlobalsTables::HasLeaderSymbols(std::uint32_t version) noexcept {
    return version >= kLeaderSymbolsVersion;
}

void MarkupGlobalsTables::Clear() noexcept {
    TextPropertiesTable.Clear();
    LeaderSymbolTable.Clear();
    fontFamilies.Clear();
}

void MarkupGlobalsTables::ForgetSharedParts() noexcept {
    // The font families and the default family name are left in place.
    LeaderStubTable.Clear();
    TextPropertiesTable.Clear();
    LeaderSymbolTable.Clear();
    fontNames.Clear();
}

void MarkupGlobalsTables::WriteFontNames(RkSerialization& stream) const {
    stream.WriteUnsignedInteger(fontNames.size);
    for (std::uint32_t i = 0; i < fontNames.size; ++i) {
        stream.WriteString(fontNames.data[i]);
    }
}

std::uint32_t MarkupGlobalsTables::ReadFontNames(RkDeserialization& stream, bool loadFonts) {
    fontNames.Clear();
    std::uint32_t count = 0;
    // A string takes at least its presence bit.
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        stream.Fail(1);
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkString name;
        if (stream.ReadString(name) == 0) {
            stream.Fail(1);
            return 0;
        }
        // Names keep their stream order and duplicates are not merged, unlike in AddFontName, so
        // that a stored index still finds its name.
        if (!palvex::detail::AppendReadElement(stream, fontNames, count, name)) {
            return 0;
        }
        if (loadFonts) {
            // Only so that the font manager loads the font; the answers are
            // not needed.
            RkFontKey key;
            const char16_t* const text = name.GetText() != nullptr ? name.GetText() : u"";
            // A font that is not found is skipped without failing the read; its name is already in
            // the list, so later indices do not move.
            if (FontLibFindFontKey(text, kProbeFontSize, key, false, false, false, false)) {
                FontLibCreateTextByBmp(key, kProbeText);
                FontLibCreateTextByVector(key, kProbeText, nullptr);
            }
        }
    }
    return 1;
}

std::uint32_t MarkupGlobalsTables::WriteV6300(RkSerialization& stream) const {
    WriteFontNames(stream);
    TextPropertiesTable.Write(stream);
    LeaderSymbolTable.Write(stream);
    LeaderStubTable.Write(stream);
    return 1;
}

std::uint32_t MarkupGlobalsTables::ReadV6300(RkDeserialization& stream) {
    // The stubs are read last, and a failure in an earlier table ends the chain before them;
    // clearing here keeps old stubs from surviving that.
    LeaderStubTable.Clear();
    return ReadFontNames(stream, false) != 0 && TextPropertiesTable.Read(stream) != 0 &&
                   LeaderSymbolTable.Read(stream) != 0 && LeaderStubTable.Read(stream) != 0
               ? 1
               : 0;
}

std::uint32_t MarkupGlobalsTables::WriteLegacy(RkSerialization& stream) const {
    const std::uint32_t version = stream.GetVersion();
    // Examples by version: 4100 writes text properties only; 4200 adds leader symbols; 5000 adds
    // font names after them; 6190 adds leader stubs at the end; 6208 moves the font names to the
    // front.
    if (version >= kEarlyFontNamesVersion) {
        WriteFontNames(stream);
    }
    TextPropertiesTable.Write(stream);
    if (version < kLeaderSymbolsVersion) {
        return 1;
    }
    LeaderSymbolTable.Write(stream);
    if (version < kLateFontNamesVersion) {
        return 1;
    }
    // Excludes the versions that wrote the names at the start, so that they are written once.
    if (version < kEarlyFontNamesVersion) {
        WriteFontNames(stream);
    }
    if (version >= kLeaderStubsVersion) {
        LeaderStubTable.Write(stream);
    }
    return 1;
}

std::uint32_t MarkupGlobalsTables::ReadLegacy(RkDeserialization& stream) {
    // Versions that carry no font names or stubs leave none of a previous
    // file structure behind either.
    fontNames.Clear();
    LeaderStubTable.Clear();
    const std::uint32_t version = stream.GetVersion();
    // The version is tested first, so nothing is consumed from a stream that has no names at this
    // place.
    if (version >= kEarlyFontNamesVersion && ReadFontNames(stream, true) == 0) {
        return 0;
    }
    if (TextPropertiesTable.Read(stream) == 0) {
        return 0;
    }
    if (version < kLeaderSymbolsVersion) {
        return 1;
    }
    if (LeaderSymbolTable.Read(stream) == 0) {
        return 0;
    }
    if (version < kLateFontNamesVersion) {
        return 1;
    }
    if (version < kEarlyFontNamesVersion && ReadFontNames(stream, true) == 0) {
        return 0;
    }
    // The same limit as in WriteLegacy; older streams end before the stubs, and the table stays
    // empty as cleared above.
    if (version >= kLeaderStubsVersion && LeaderStubTable.Read(stream) == 0) {
        return 0;
    }
    return 1;
}
