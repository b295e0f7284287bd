#pragma once
// The markup parts and fonts that a file structure lists once in its globals
// section: leader stubs, text properties, leader symbols, the font names and
// the font families.

#include <cstdint>

#include "base/RkString.h"
#include "fontmgr/RkFontKey.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/MarkupReferenceTable.h"

class RkDeserialization;
class RkMarkup;
class RkSerialization;

// -1, 0 or 1 by style index, then size index, then the attribute byte taken
// as signed (bit 7 set sorts first).
PALVEX_API int CompareFontKeys(const RkFontKey& a, const RkFontKey& b);

// One font family of the globals section: its name, the character set of the
// key that made it, and its keys, each once, in CompareFontKeys order.
class PALVEX_API FontFamilyRecord {
public:
    static constexpr std::uint32_t kDefaultCharSet = 0x40000000;

    // Inserted before the first greater key unless an equal one is there.
    void AddKey(const RkFontKey& key);
    // The equal key's position; -1 when absent.
    std::int32_t IndexOfKey(const RkFontKey& key) const;
    // Name, character set, key count, then per key its size plus one and its
    // attribute byte.
    void Write(RkSerialization& stream) const;
    // The same; each key is looked up in the font manager, a key it does not
    // find stays default. 1, or 0 with the input's status set.
    std::uint32_t Read(RkDeserialization& stream);

    RkString Name;
    std::uint32_t CharSet = kDefaultCharSet;
    RkgArray<RkFontKey> Keys;
};

namespace palvex::detail {
// Same arrays, entry by entry (a NaN value equals nothing).
PALVEX_API bool SameLeaderStub(const RkMarkupLeaderStub& entry, const RkMarkupLeaderStub& stub);
PALVEX_API bool SameTextProperties(const RkMarkupTextProperties& entry, const RkMarkupTextProperties& properties);
PALVEX_API bool SameLeaderSymbol(const RkLeaderSymbol& entry, const RkLeaderSymbol& symbol);
}  // namespace palvex::detail

// Clear keeps the leader stubs, the default family name and the font names;
// a read replaces the stubs and the font names by what it reads, so that no
// index of one file structure reaches the next.
class PALVEX_API MarkupGlobalsTables {
public:
    using LeaderStubs = MarkupReferenceTable<RkMarkupLeaderStub, palvex::detail::SameLeaderStub>;
    using TextPropertiesList = MarkupReferenceTable<RkMarkupTextProperties, palvex::detail::SameTextProperties>;
    using LeaderSymbols = MarkupReferenceTable<RkLeaderSymbol, palvex::detail::SameLeaderSymbol>;

    MarkupGlobalsTables() = default;
    MarkupGlobalsTables(const MarkupGlobalsTables&) = delete;
    MarkupGlobalsTables& operator=(const MarkupGlobalsTables&) = delete;
    ~MarkupGlobalsTables();

    // From 6300: font names, text properties, leader symbols, leader stubs.
    std::uint32_t WriteV6300(RkSerialization& stream) const;
    std::uint32_t ReadV6300(RkDeserialization& stream);
    // Below 6300 the stream version decides which tables follow and where
    // the font names stand. The read lets the font manager load each font.
    std::uint32_t WriteLegacy(RkSerialization& stream) const;
    std::uint32_t ReadLegacy(RkDeserialization& stream);
    // Same object, or the same four bytes, font name, line style and first
    // value, slant angles within 1e-12, and character metrics both unset or
    // equal in all four values.
    static bool TextPropertiesEqual(const RkMarkupTextProperties& a, const RkMarkupTextProperties& b);
    void Clear() noexcept;
    // Drops the shared parts and the font names. The tables of a file
    // structure whose globals are written from kept bits are never written:
    // emptied, they make every new block carry its parts inline, while the
    // kept blocks go on indexing the kept tables.
    void ForgetSharedParts() noexcept;

    // Whether a stream of the version carries the font-name and the
    // leader-symbol tables: below, a record names its font or symbol inline,
    // since an index would name nothing its readers hold.
    static bool HasFontNames(std::uint32_t version) noexcept;
    static bool HasLeaderSymbols(std::uint32_t version) noexcept;

    // Font names, each once, in RkString::Compare order.
    void AddFontName(const RkString& name);
    // -1 when absent.
    std::int32_t FindFontName(const RkString& name) const;
    // Empty outside the list.
    RkString& GetFontName(RkString& out, std::int32_t index) const;
    const RkgArray<RkString>& FontNames() const noexcept { return fontNames; }

    // By name the key's family joins the font names; else the key joins its
    // family record, made in name order when new.
    void AddFontKey(const RkFontKey& key, std::uint8_t byName);
    // By name the font-name index; else the key's flat index over all
    // families; -1 when absent.
    std::int32_t IndexOfFontKey(const RkFontKey& key, std::uint8_t byName) const;
    // The key at the flat index; a default key past the last.
    RkFontKey& GetFontKey(RkFontKey& out, std::uint32_t flatIndex) const;
    // The default family name, the family count and each family.
    std::uint32_t WriteFontFamilies(RkSerialization& stream) const;
    // Replaces the families by those read; 1, or 0 with the input's status set.
    std::uint32_t ReadFontFamilies(RkDeserialization& stream);
    const RkgArray<FontFamilyRecord>& FontFamilies() const noexcept { return fontFamilies; }

    LeaderStubs LeaderStubTable;
    TextPropertiesList TextPropertiesTable;
    LeaderSymbols LeaderSymbolTable;
    // The markup whose leaders are being written or read; not counted.
    RkMarkup* ReservedPointer = nullptr;
    RkString DefaultFontFamilyName;

private:
    // Replaces the font names by a count and as many strings.
    std::uint32_t ReadFontNames(RkDeserialization& stream, bool loadFonts);
    void WriteFontNames(RkSerialization& stream) const;

    RkgArray<FontFamilyRecord> fontFamilies;
    RkgArray<RkString> fontNames;
};
