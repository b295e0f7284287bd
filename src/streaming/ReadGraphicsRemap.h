#pragma once
// For the file structure being read: the session index each of its graphics
// entities became, by kind and file index.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API ReadGraphicsRemap {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    ReadGraphicsRemap() = default;
    ReadGraphicsRemap(const ReadGraphicsRemap&) = delete;
    ReadGraphicsRemap& operator=(const ReadGraphicsRemap&) = delete;

    // The tables a PRC globals read has read, by bit: from then on an index
    // into one that names no entry of it is damage, not "none".
    enum Table : std::uint8_t {
        kColoursRead = 1,
        kPicturesRead = 2,
        kTextureDefinitionsRead = 4,
        kMaterialsRead = 8,
        kLinePatternsRead = 16,
        kLineStylesRead = 32,
    };

    // Every kind but the texture definitions, whose entries stay; no table
    // counts as read.
    void Clear();
    bool HasRead(Table table) const noexcept { return (tablesRead & table) != 0; }
    void MarkRead(Table table) noexcept { tablesRead = static_cast<std::uint8_t>(tablesRead | table); }
    // kNone for an index outside the kind's entries.
    std::uint32_t GetReadMaterialIndex(std::int32_t fileIndex) const { return Lookup(Materials, fileIndex); }
    std::uint32_t GetReadPatternIndex(std::int32_t fileIndex) const { return Lookup(Patterns, fileIndex); }
    std::uint32_t GetReadPictureIndex(std::int32_t fileIndex) const { return Lookup(Pictures, fileIndex); }
    std::uint32_t GetReadStandardIndex(std::int32_t fileIndex) const { return Lookup(Standards, fileIndex); }
    std::uint32_t GetReadTextureDefinitionIndex(std::int32_t fileIndex) const {
        return Lookup(TextureDefinitions, fileIndex);
    }

    // Three entries per file colour: the session colour index at the first,
    // none at the other two, so that a file colour index translates as it is.
    RkgArray<std::uint32_t> Colors;
    RkgArray<std::uint32_t> LineStyles;
    // Coordinate systems: file index to session index.
    RkgArray<std::uint32_t> CoordinateSystems;
    RkgArray<std::uint32_t> Materials;
    RkgArray<std::uint32_t> Patterns;
    RkgArray<std::uint32_t> Pictures;
    RkgArray<std::uint32_t> Standards;
    RkgArray<std::uint32_t> TextureDefinitions;
    // The line patterns of the globals read, which translate apart.
    std::uint32_t LinePatternCount = 0;

private:
    std::uint8_t tablesRead = 0;

    static std::uint32_t Lookup(const RkgArray<std::uint32_t>& entries, std::int32_t fileIndex) {
        return fileIndex < 0 || static_cast<std::uint32_t>(fileIndex) >= entries.size ? kNone : entries.data[fileIndex];
    }
};

// The same lookup, under the name its readers call.
inline std::uint32_t GetReadPatternIndex(const ReadGraphicsRemap& remap, std::int32_t fileIndex) {
    return remap.GetReadPatternIndex(fileIndex);
}
