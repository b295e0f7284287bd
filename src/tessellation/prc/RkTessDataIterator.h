#pragma once
// Iterators over one face record of a PRC 3D tessellation: the base binds the
// face and the tessellation's arrays and walks the kind groups; the triangle
// iterator hands out one triangle per call, as positions in the triangulated
// indices, as index values, as float pointers, with vertex colours and with
// the texture indices of the selected slots.
//
// Iterators borrow every array they read: the face and the tessellation must
// stay unchanged while one runs. Delivery allocates nothing.
// Members on other floors (see docs/layout.md): visual/materials.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/RkFaceTessData.h"

class Rk3DTessData;

class PALVEX_API RkTessDataIterator {
public:
    // Answer of every delivering call at the end of the face.
    static constexpr std::uint32_t kEnd = 0xFFFFFFFF;
    static constexpr std::uint16_t kNoStyle = 0xFFFF;

    // An empty slot list only, for arrays of iterators; delivers nothing.
    RkTessDataIterator() noexcept;
    // The tessellation's arrays, no face: delivers nothing until a Reinit
    // binds one.
    explicit RkTessDataIterator(const Rk3DTessData& tessellation);
    // The face over its tessellation. The style picks the texture slot (0xFFFF:
    // the face's own first style); allTextures selects every slot instead.
    RkTessDataIterator(const RkFaceTessData& face, const Rk3DTessData& tessellation, std::uint16_t style,
                       std::uint8_t allTextures);
    // The face over explicit arrays, with or without texture coordinates.
    // Reads through explicit arrays are not bounded: they must hold what the
    // face names.
    RkTessDataIterator(const RkFaceTessData& face, const float* points, const float* normals,
                       const float* textureCoordinates, const std::uint32_t* triangulatedIndices,
                       std::uint16_t style, std::uint8_t allTextures);
    RkTessDataIterator(const RkFaceTessData& face, const float* points, const float* normals,
                       const std::uint32_t* triangulatedIndices, std::uint16_t style, std::uint8_t allTextures);
    RkTessDataIterator(const RkTessDataIterator&) = delete;
    RkTessDataIterator& operator=(const RkTessDataIterator&) = delete;

    virtual ~RkTessDataIterator();
    // Binds a face and five arrays, then restarts with the style and no
    // all-textures selection.
    virtual void Reinit(const RkFaceTessData& face, const float* points, const float* normals,
                        const float* textureCoordinates, const std::uint32_t* triangulatedIndices,
                        std::uint16_t style);
    // Binds a face and four arrays (texture coordinates kept), then restarts.
    virtual void Reinit(const RkFaceTessData& face, const float* points, const float* normals,
                        const std::uint32_t* triangulatedIndices, std::uint16_t style, std::uint8_t allTextures);
    // Back to the face's first element. Without a bound face the iterator
    // stays empty.
    virtual void Reinit(std::uint16_t style, std::uint8_t allTextures);
    // No element of its own: kEnd.
    virtual std::uint32_t GetNext(void* element);
    // Six float pointers of a triangle; kEnd here, the triangle iterator
    // delivers them.
    virtual std::uint32_t GetNext(const float* pointers[6]);
    // 0xFFFFFFFF before the first element. It grows by one per triangle of a
    // triangle list, before the triangle is handed out, and by one per fan or
    // strip (empty and passed-over ones too) when that entity is left; a
    // group's first fan or strip reports the value the previous group left.
    // So it is not the entity number of the face's layout: that comes from
    // LocateFaceTessEntity.
    virtual std::uint32_t GetCurrentIndex() const;

    // Selects every slot (or the face's own style slot) again.
    void SetAllTextures(std::uint8_t allTextures);

    // Positions 0..T-1 inside a vertex's T texture indices, in delivery order.
    const RkgArray<std::uint32_t>& GetTextureSlots() const noexcept { return textureSlots; }
    std::uint32_t GetTextureCount() const noexcept { return textureCount; }

protected:
    using EndPredicate = bool (RkTessDataIterator::*)() const;
    // Passes a fan or strip of 1 or 2 vertices, which yields nothing: its
    // entries and its vertices (for the colours).
    using EntitySkip = void (*)(RkTessDataIterator& iterator, std::uint64_t entries, std::uint32_t vertices);

    // Runs on every construction and Reinit.
    void SelectTextureSlots(std::uint16_t style);
    // Appends the UV-coordinates index of the style's texture application;
    // nothing for no style, a style outside the session's table, a style
    // without material, a material missing from the table, one that is no
    // texture application, or one without UV index. Defined with the visual
    // attributes it reads.
    void AddStyleTextureSlot(std::uint16_t style);
    // Moves to the next fan or strip of the current group that `done` does
    // not call finished; false, with the size cursor on the next group's
    // count word, when the group has none left.
    bool AdvanceEntity(EndPredicate done, EntitySkip skip);
    bool IsFanOrStripDone() const;
    bool IsEntityDone() const;
    // out[s] = vertexTextures[textureSlots[s]]; a slot not below T names no
    // index the face carries and gives 0xFFFFFFFF.
    void CopySelectedTextureIndices(const std::uint32_t* vertexTextures, std::uint32_t* out) const;
    // The lowest kind bit still to walk (the polyface bits never), 0 at the end.
    std::uint16_t CurrentKind() const noexcept;

    const RkFaceTessData* face = nullptr;
    const float* points = nullptr;
    const float* normals = nullptr;
    const float* textureCoordinates = nullptr;
    const std::uint32_t* triangulatedIndices = nullptr;
    const std::uint32_t* faceIndices = nullptr;
    std::uint32_t sizeCursor = 0;
    std::uint32_t textureCount = 0;
    RkgArray<std::uint32_t> textureSlots;
    std::uint8_t allTextures = 0;
    std::uint32_t currentIndex = kEnd;
    std::uint32_t entityCounter = 0;
    std::uint32_t triangleCounter = 0;
    std::uint32_t firstSizeEntry = 0;
    std::uint32_t entityCount = 0;
    std::uint32_t entitySize = 0;
    std::uint32_t pivotPointPosition = 0;
    std::uint32_t pivotNormalPosition = 0;
    std::uint32_t offset = 0;
    const std::uint32_t* pivotPointPointer = nullptr;
    const std::uint32_t* pivotNormalPointer = nullptr;
    std::uint16_t remainingKinds = 0;

    // Entries (index array) and floats (point, normal, texture arrays) the
    // bound tessellation holds; kUnbounded for explicit arrays. Reads and
    // handed-out pointers beyond them raise RkStrongAssertFailed instead of
    // reaching outside the arrays of a face that disagrees with them.
    static constexpr std::uint64_t kUnbounded = ~std::uint64_t{0};
    std::uint64_t indexLimit = kUnbounded;
    std::uint64_t pointLimit = kUnbounded;
    std::uint64_t normalLimit = kUnbounded;
    std::uint64_t textureLimit = kUnbounded;

private:
    void BindTessellation(const Rk3DTessData& tessellation);
    void BindArrays(const float* pointArray, const float* normalArray, const std::uint32_t* indexArray);
};

class PALVEX_API RkTessDataIteratorTriangleNormal : public RkTessDataIterator {
public:
    RkTessDataIteratorTriangleNormal() noexcept;
    explicit RkTessDataIteratorTriangleNormal(const Rk3DTessData& tessellation);
    RkTessDataIteratorTriangleNormal(const RkFaceTessData& face, const Rk3DTessData& tessellation,
                                     std::uint16_t style, std::uint8_t allTextures);
    RkTessDataIteratorTriangleNormal(const RkFaceTessData& face, const float* points, const float* normals,
                                     const float* textureCoordinates, const std::uint32_t* triangulatedIndices,
                                     std::uint16_t style, std::uint8_t allTextures);
    RkTessDataIteratorTriangleNormal(const RkFaceTessData& face, const float* points, const float* normals,
                                     const std::uint32_t* triangulatedIndices, std::uint16_t style,
                                     std::uint8_t allTextures);

    // Frees the texture buffer, then the slot list.
    ~RkTessDataIteratorTriangleNormal() override;
    // Every form rebinds or restarts, then prepares colours and the texture
    // buffer again for the face: a restart after a colour or texture pass
    // repeats it, and a restart that changes the slot count sizes the buffer
    // to match.
    void Reinit(const RkFaceTessData& face, const float* points, const float* normals,
                const float* textureCoordinates, const std::uint32_t* triangulatedIndices,
                std::uint16_t style) override;
    void Reinit(const RkFaceTessData& face, const float* points, const float* normals,
                const std::uint32_t* triangulatedIndices, std::uint16_t style, std::uint8_t allTextures) override;
    void Reinit(std::uint16_t style, std::uint8_t allTextures) override;
    using RkTessDataIterator::GetNext;
    // Pointer form: points + point value and normals + normal value of each
    // vertex (null where the tessellation has no such array).
    std::uint32_t GetNext(const float* pointers[6]) override;

    // Restart with no style and no all-textures selection.
    virtual void Reinit();
    // Index form: point value, normal value of vertex 0, 1, 2.
    virtual std::uint32_t GetNext(std::uint32_t triangle[6]);
    // Positions in the tessellation's triangulated indices (counted from its
    // start) of the same six entries.
    virtual std::uint32_t GetTriangleIndexPositions(std::uint32_t positions[6]);

    // The walking forms below read through a moving cursor; between two
    // restarts an iterator uses either them or the three forms above.

    // Index form with the three vertex colours (colorComponents bytes each);
    // without vertex colours three null pointers and the index form.
    std::uint32_t GetNext(std::uint32_t triangle[6], const std::uint8_t* colors[3]);
    // Pointer form with the three vertex colours.
    std::uint32_t GetNext(const float* pointers[6], const std::uint8_t* colors[3]);
    // Index form with S texture indices per vertex (S = selected slots),
    // vertex 0 first; untextured kinds give 0xFFFFFFFF. With no slot the
    // texture output is not written.
    std::uint32_t GetNext(std::uint32_t triangle[6], std::uint32_t* textures);
    std::uint32_t GetNext(std::uint32_t triangle[6], std::uint32_t* textures, const std::uint8_t* colors[3]);
    // Pointer form with 3S texture coordinate pointers (null for 0xFFFFFFFF);
    // the array is resized to exactly 3S.
    std::uint32_t GetNext(const float* pointers[6], RkgArray<const float*>& texturePointers);
    // The same with colours, into an array that already holds 3S entries: it
    // is not resized, and a short one raises RkStrongAssertFailed.
    std::uint32_t GetNext(const float* pointers[6], RkgArray<const float*>& texturePointers,
                          const std::uint8_t* colors[3]);

    // Names other callers know these forms by.
    std::uint32_t GetNextIndices(std::uint32_t triangle[6]) { return GetNext(triangle); }
    std::uint32_t GetNextPositions(std::uint32_t positions[6]) { return GetTriangleIndexPositions(positions); }
    std::uint32_t GetNextPoints(const float* pointers[6]) { return GetNext(pointers); }

    // As the base's, and the texture buffer follows the new slot count.
    void SetAllTextures(std::uint8_t allTextures);

    // The index values of the last triangle a pointer form delivered.
    const std::uint32_t* GetTriangle() const noexcept { return triangle; }
    std::uint32_t GetTextureBufferSize() const noexcept { return textureBufferSize; }
    std::uint32_t GetColorComponents() const noexcept { return colorComponents; }
    // Colours the walking forms consumed since the last preparation; 64 bits,
    // as a face's vertex occurrences times the walks can pass 32.
    std::uint64_t GetColorPosition() const noexcept { return colorPosition; }

protected:
    // The face's colours (cursor on byte 1, 3 or 4 bytes each) when it has
    // them, else the cursor and components as they were; the colour
    // position back to 0; a new texture buffer of 3 x the selected slots,
    // which replaces (and frees) the one held, so preparing again leaks
    // nothing.
    void PrepareColorsAndTextures(const RkFaceTessData& boundFace);
    void PrepareColors(const RkFaceTessData& boundFace) { PrepareColorsAndTextures(boundFace); }

    std::uint32_t triangle[6] = {0, 0, 0, 0, 0, 0};
    std::uint32_t* textureBuffer = nullptr;
    std::uint32_t textureBufferSize = 0;
    const std::uint8_t* colorCursor = nullptr;
    const std::uint8_t* pivotColor = nullptr;
    std::uint32_t colorComponents = 3;
    std::uint64_t colorPosition = 0;
    const std::uint32_t* pivotTextures = nullptr;

private:
    struct PositionWalk;
    struct CursorWalk;
    friend struct PositionWalk;
    friend struct CursorWalk;

    template <class Walk>
    std::uint32_t DecodeTriangle(Walk& walk);
    void ReleaseTextureBuffer() noexcept;
    void Prepare();
    // The walking decoder with optional colour and texture outputs.
    std::uint32_t WalkNext(std::uint32_t out[6], std::uint32_t* textures, const std::uint8_t** colors);
    void FillPointers(const std::uint32_t values[6], const float* pointers[6]) const;
    const float* TexturePointer(std::uint32_t index) const;
    void FitTextureBuffer();
};
