#pragma once
// The PRC record of one face of a 3D tessellation: which run of the shared
// index arrays belongs to the face and how to read it.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// Entity kinds of a face, in the order their entities follow one another.
// The four polyface bits carry nothing and every reader skips them.
enum EFaceTessEntityKind : std::uint16_t {
    FaceTessPolyface = 0x0001,
    FaceTessTriangle = 0x0002,
    FaceTessFan = 0x0004,
    FaceTessStrip = 0x0008,
    FaceTessPolyfaceOneNormal = 0x0010,
    FaceTessTriangleOneNormal = 0x0020,
    FaceTessFanOneNormal = 0x0040,
    FaceTessStripOneNormal = 0x0080,
    FaceTessPolyfaceTextured = 0x0100,
    FaceTessTriangleTextured = 0x0200,
    FaceTessFanTextured = 0x0400,
    FaceTessStripTextured = 0x0800,
    FaceTessPolyfaceOneNormalTextured = 0x1000,
    FaceTessTriangleOneNormalTextured = 0x2000,
    FaceTessFanOneNormalTextured = 0x4000,
    FaceTessStripOneNormalTextured = 0x8000,
};

// Size words: the value, and the flag of a one-normal fan or strip that has a
// single normal. Bit 31 means nothing and is masked away.
inline constexpr std::uint32_t FaceTessSizeMask = 0x3FFFFFFFu;
inline constexpr std::uint32_t FaceTessSingleNormal = 0x40000000u;
// Wire size words: the index count, not drawn, last wire of a loop.
inline constexpr std::uint16_t FaceTessWireSizeMask = 0x3FFF;
inline constexpr std::uint16_t FaceTessWireNotDrawn = 0x4000;
inline constexpr std::uint16_t FaceTessWireClosing = 0x8000;

class PALVEX_API RkFaceTessData {
public:
    RkFaceTessData() noexcept = default;
    RkFaceTessData(const RkFaceTessData& other) = default;
    // Every field, arrays element by element; nothing for the record itself.
    RkFaceTessData& operator=(const RkFaceTessData& other);
    virtual ~RkFaceTessData();

    // Size word i without its flags; 0 for any i outside the words, so a walk
    // past the last word sees counts of 0.
    std::uint32_t SizeTriangulated(std::int32_t i) const noexcept;
    // Size word i as stored; 0 outside the words.
    std::uint32_t RawSizeTriangulated(std::int32_t i) const noexcept;
    // Flags of size word i and wire word i; an index outside raises
    // RkStrongAssertFailed.
    bool IsSingleNormal(std::int32_t i) const;
    bool IsWireClosing(std::int32_t i) const;
    bool IsWireNotDrawn(std::int32_t i) const;
    void SetWireClosing(std::int32_t i, bool closing);
    // Vertex occurrences of the triangulated entities, in layout order: three
    // per triangle, v per fan or strip. Sizes the vertex colours.
    std::uint32_t GetNumberOfTriangulatedVertices() const noexcept;

    // Style indices: one for the whole face, or one per entity.
    RkgArray<std::uint16_t> lineAttributes;
    // Empty or one byte: no colours. Else a flag byte (bit 0: RGBA) and one
    // colour per triangulated vertex occurrence.
    RkgArray<std::uint8_t> vertexColors;
    // True when the face has vertex colours (two bytes or more); `rgba` then
    // takes bit 0 of the flag byte and is otherwise left alone.
    bool GetVertexColorMode(std::uint8_t& rgba) const noexcept {
        if (vertexColors.size < 2) {
            return false;
        }
        rgba = static_cast<std::uint8_t>(vertexColors.data[0] & 1u);
        return true;
    }
    bool HasVertexColors(std::uint8_t& rgba) const noexcept { return GetVertexColorMode(rgba); }
    std::uint32_t startWire = 0;
    RkgArray<std::uint16_t> wireSizes;
    // Entity kind bits of the face.
    std::uint16_t usedEntities = 0;
    std::uint32_t startTriangulated = 0;
    RkgArray<std::uint32_t> triangulatedSizes;
    // Identifier words carried over by the conversions; never in a PRC file.
    std::uint32_t carriedWords[3] = {0, 0, 0};
    std::uint16_t behaviour = 1;
    // Texture indices per textured vertex.
    std::uint16_t textureIndexCount = 0;
};
