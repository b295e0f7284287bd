#pragma once
// The PRC record of one face of a 3D tessellation: which run of the shared
// index arrays belongs to the face and how to read it.
// Members on other floors (see docs/layout.md): serialization/tessellation.

#include <cstdint>
#include <cstdio>
#include <string>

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

class Rk3DTessData;
class RkAnySolidFaceTessData;
class RkDeserialization;
class RkSolidFaceTessData;
class RkStoredSTessData;
class RkTessConversionBuffer;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkFaceTessData {
public:
    RkFaceTessData() noexcept = default;
    RkFaceTessData(const RkFaceTessData& other) = default;
    // Every field, arrays element by element; nothing for the record itself.
    RkFaceTessData& operator=(const RkFaceTessData& other);
    virtual ~RkFaceTessData();

    // The PRC entity 174: the code, then WriteContent. 1.
    virtual std::uint32_t WritePRC(RkSerialization& stream);
    // Enters every line attribute's session style into the write context's
    // graphics tables. 1.
    virtual std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context);
    // The record after its code. 1, or 0 with the input status set.
    virtual std::uint32_t ReadPRC(RkDeserialization& stream);
    // 174.
    virtual std::uint32_t GetPRCType() const;
    // The fields of 174 after its code. Colours travel only when the array
    // holds one colour per triangulated vertex (a reader could not size any
    // other block), else has-colours is written false. 1.
    std::uint32_t WriteContent(RkSerialization& stream) const;

    // Text forms are not supported: 0xFFFFFFFF, nothing written or read. A
    // face read from a text file keeps its constructed state.
    std::uint32_t Dump(std::FILE* file) const;
    std::uint32_t ReadFromTextFile(std::FILE* file);
    // Compares nothing: 0.
    std::uint32_t Compare(const RkFaceTessData& other, double tolerance, std::uint32_t flags) const;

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
    std::uint32_t CountTriangulatedVertices() const noexcept { return GetNumberOfTriangulatedVertices(); }

    // Triangles of entity n (entity numbering across the face): 1 for a
    // triangle, v - 2 for a fan or strip of v >= 3 vertices, else 0; 0 for
    // an entity past the last.
    std::uint32_t GetEntityTriangleCount(std::uint32_t n) const;
    // Triangles of the face: the triangle counts plus v - 2 per fan or strip
    // of more than 2 vertices. Unsigned 32-bit sums, as the counts are.
    std::uint32_t GetNumberOfTriangles() const;
    // Entities of the face: one per triangle, fan and strip.
    std::uint32_t GetNumberOfTriangulatedEntities() const;
    std::uint32_t GetNumberOfTriangulatedEntries() const { return GetNumberOfTriangulatedEntities(); }
    // Wire words with the closing bit.
    std::uint32_t GetNumberOfClosingWires() const;
    // Every normal index a of the face's run in `indices` becomes
    // normalMap[a / 3], every point index pointMap[a / 3]; texture indices,
    // size words and kinds stay. A position past a map or past `indices`
    // raises RkStrongAssertFailed; what was replaced before stays replaced.
    void RemapIndices(const RkgArray<std::uint32_t>& pointMap, const RkgArray<std::uint32_t>& normalMap,
                      RkgArray<std::uint32_t>& indices);
    void RenumberIndices(const RkgArray<std::uint32_t>& pointMap, const RkgArray<std::uint32_t>& normalMap,
                         RkgArray<std::uint32_t>& indices) {
        RemapIndices(pointMap, normalMap, indices);
    }
    // From a stored face of `stored`, into a record in its constructed state
    // (the forms append). The triangle forms append the face's triangles to
    // the target's triangulated indices as triangles of the four triangle
    // kinds, in kind order (delivery order within a kind), the colours
    // following their corners; the wires keep the stored offsets. The styles
    // forms give each triangle its entity's style (an entity past the styles
    // raises RkStrongAssertFailed). The Take forms consume the stored face:
    // its wire sizes move here, its sizes, colours and extra wire sizes are
    // released. 0.
    std::int32_t SetTrianglesFromStoredFace(const RkStoredSTessData& stored, const RkAnySolidFaceTessData& face,
                                            Rk3DTessData& target);
    std::int32_t TakeTrianglesFromStoredFace(const RkStoredSTessData& stored, RkAnySolidFaceTessData& face,
                                             Rk3DTessData& target);
    std::int32_t SetTrianglesWithStylesFromStoredFace(const RkStoredSTessData& stored,
                                                      const RkAnySolidFaceTessData& face,
                                                      const RkgArray<std::uint16_t>& styles, Rk3DTessData& target);
    std::int32_t TakeTrianglesWithStylesFromStoredFace(const RkStoredSTessData& stored, RkAnySolidFaceTessData& face,
                                                       const RkgArray<std::uint16_t>& styles, Rk3DTessData& target);
    // The stored face's entities kept as they are, over index arrays the
    // caller made equal to the stored ones: its sizes, wires and colours
    // copied, or taken over (the stored arrays left without storage). 0.
    std::int32_t CopyFromStoredFace(const RkStoredSTessData& stored, const RkAnySolidFaceTessData& face);
    std::int32_t TakeFromStoredFace(const RkStoredSTessData& stored, RkAnySolidFaceTessData& face);
    // From a face tessellation whose points and normals the caller appended
    // to the target's at pointBase and normalBase (float offsets), or packed
    // through pointMap (new vertex number per old one; empty: no packing).
    // Its loop stripes become the face's wires (the first loop list, filled
    // from the second when empty), its triangles and strips its entities.
    // A stripe of more points than a wire word holds is written as several
    // wires, each starting at the previous one's last point. 0; an index past
    // the map raises RkStrongAssertFailed.
    std::int32_t SetFromSolidFaceTessData(Rk3DTessData& target, RkSolidFaceTessData& source, std::uint32_t pointBase,
                                          std::uint32_t normalBase, const RkgArray<std::uint32_t>& pointMap);

    // Wires along the borders between faces. CollectBorderEdges, called for
    // every face in face order with one table, adds the face's border edges
    // (outline edges no other entity of the face shares) to the table: an
    // edge already there gets this face as its second, a new one is
    // appended; the table reads sorted (see RkTessConversionBuffer for when
    // the faces are merged in). BuildNeighbourWires
    // then gives the face one wire per stretch of its border shared with one
    // same neighbour (or none), appended to the tessellation's wire indices;
    // the last wire of each loop closes it. Both do nothing for a face
    // without triangles. 0.
    std::uint32_t CollectBorderEdges(const Rk3DTessData& target, std::uint32_t faceNumber,
                                     RkTessConversionBuffer& table) const;
    std::uint32_t BuildNeighbourWires(Rk3DTessData& target, std::uint32_t faceNumber, RkTessConversionBuffer& table);

    // Second name of ValidateFaceTriangulation.
    bool ValidateIndices(const Rk3DTessData& tessellation, RkgArray<std::uint32_t>& indices, bool normalsOmitted,
                         std::uint32_t& missing);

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

// Appends one style per triangle of the stored face: entity e's entry of
// `styles` once per triangle it makes (a fan or strip of fewer than 3
// vertices makes none). An entity past the styles raises RkStrongAssertFailed.
PALVEX_API void ExpandEntityStylesToTriangles(const RkAnySolidFaceTessData& face, const RkgArray<std::uint16_t>& styles,
                                              RkgArray<std::uint16_t>& out);

// Entity n of the face: start (the address of its first entry, computed only
// with an index base), its vertex count, 1 when it has one normal, and its
// kind bit. All four are first set to null or 0 and stay so for an n past
// the last entity or below 0. Always 0: callers tell success by the kind.
PALVEX_API std::int32_t LocateFaceTessEntity(const RkFaceTessData& face, std::uint32_t* indexBase, std::int32_t n,
                                             std::uint32_t*& start, std::uint32_t& vertexCount,
                                             std::uint8_t& singleNormal, std::uint16_t& kind);

// Checks the face against the tessellation's arrays, entry by entry, in
// `indices` (the triangulated entries as read). Point entries must name a
// whole point or the face is rejected; a normal or texture entry that names
// none becomes 0, or rejects the face when the tessellation has not one whole
// normal or texture index. A texture index is `textureDimension`
// coordinates (the dimension of the face's texture; 0 is taken as 2), and a
// texture coordinate count that is no multiple of it is a fault, noted when
// the face has texture entries. With normals omitted, `indices` has no normal
// entries: `missing` counts those of the faces validated so far (the caller
// starts it at 0 and passes it on, face by face), and full-layout position p
// is entry p - missing. A fan or strip group promising more size words than
// the face holds rejects it. Colours of a size other than 1 + V x c bytes are
// dropped, the geometry kept. True: the face is usable. `problem`, when
// given and empty, gets one line on the first rejection or repair (a read
// fails on it: the published layout admits neither). Without `repair` the
// face and the indices stay as they are and only the answer and `problem`
// are given (a writer's question: would a reader refuse these entries?);
// colours are not looked at then, as a writer writes only whole blocks.
PALVEX_API bool ValidateFaceTriangulation(RkFaceTessData& face, const Rk3DTessData& tessellation,
                                          RkgArray<std::uint32_t>& indices, bool normalsOmitted,
                                          std::uint32_t& missing, std::string* problem = nullptr,
                                          std::uint32_t textureDimension = 2, bool repair = true);

inline bool RkFaceTessData::ValidateIndices(const Rk3DTessData& tessellation, RkgArray<std::uint32_t>& indices,
                                            bool normalsOmitted, std::uint32_t& missing) {
    return ValidateFaceTriangulation(*this, tessellation, indices, normalsOmitted, missing);
}
