/*
 * Walks the triangles of one face tessellation, kind by kind, and hands each out as index
 * positions, index values, float pointers, colours or texture entries. The triangle iterator's
 * forms all end in DecodeTriangle, which gets its read position from PositionWalk or CursorWalk
 * and asks AdvanceEntity for the next fan or strip. The position decoder moves `offset` and the
 * walking one moves `faceIndices`, yet both share the entity and triangle counters. One pass must
 * therefore stay with one decoder; Reinit rewinds everything.
 */
#include "tessellation/prc/RkTessDataIterator.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

using palvex::detail::FaceTessEntityEntries;
using palvex::detail::IsFaceTessFanKind;
using palvex::detail::IsFaceTessOneNormalKind;
using palvex::detail::IsFaceTessTexturedKind;
using palvex::detail::IsFaceTessTriangleKind;

// Every kind bit but the polyface ones, which carry nothing.
constexpr std::uint16_t kWalkedKinds = 0xEEEE;

// A null result is no error yet: CursorWalk::Check raises only once there is a triangle to read,
// so an empty face needs no index array.
const std::uint32_t* FaceStart(const std::uint32_t* indices, const RkFaceTessData* face) noexcept {
    return indices != nullptr && face != nullptr ? indices + face->startTriangulated : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The base: bindings, restart, slot selection, entity advance

RkTessDataIterator::RkTessDataIterator() noexcept = default;

// Binds arrays but no face. While the face is null DecodeTriangle returns kEnd.
RkTessDataIterator::RkTessDataIterator(const Rk3DTessData& tessellation) {
    BindTessellation(tessellation);
    SelectTextureSlots(kNoStyle);
}

RkTessDataIterator::RkTessDataIterator(const RkFaceTessData& boundFace, const Rk3DTessData& tessellation,
                                       std::uint16_t style, std::uint8_t all) {
    // The face must be set before Reinit, which takes the start of its indices, its kinds and its
    // texture count. Inside this constructor the call reaches the base Reinit, so the triangle
    // iterator's constructors call Prepare themselves.
    face = &boundFace;
    BindTessellation(tessellation);
    Reinit(style, all);
}

RkTessDataIterator::RkTessDataIterator(const RkFaceTessData& boundFace, const float* pointArray,
                                       const float* normalArray, const float* textureArray,
                                       const std::uint32_t* indexArray, std::uint16_t style, std::uint8_t all) {
    face = &boundFace;
    BindArrays(pointArray, normalArray, indexArray);
    textureCoordinates = textureArray;
    // Bare pointers come without sizes. An unbounded limit switches the range checks off, so the
    // caller must pass arrays that cover every index of the face.
    textureLimit = kUnbounded;
    Reinit(style, all);
}

RkTessDataIterator::RkTessDataIterator(const RkFaceTessData& boundFace, const float* pointArray,
                                       const float* normalArray, const std::uint32_t* indexArray,
                                       std::uint16_t style, std::uint8_t all) {
    face = &boundFace;
    BindArrays(pointArray, normalArray, indexArray);
    // textureLimit may stay as it is: FloatsAt returns null for a null base before it looks at the
    // limit.
    textureCoordinates = nullptr;
    Reinit(style, all);
}

RkTessDataIterator::~RkTessDataIterator() {
    if (textureSlots.capacity != 0) {
        textureSlots.SetCapacity(0);
    }
    textureSlots.size = 0;
    textureSlots.data = nullptr;
}

// Copies the data pointers and sizes as they are now. If one of these arrays is reallocated later,
// the iterator keeps the stale pointer until it is bound again.
void RkTessDataIterator::BindTessellation(const Rk3DTessData& tessellation) {
    points = tessellation.Coordinates().data;
    normals = tessellation.normals.data;
    textureCoordinates = tessellation.textureCoordinates.data;
    triangulatedIndices = tessellation.triangulatedIndices.data;
    pointLimit = tessellation.Coordinates().size;
    normalLimit = tessellation.normals.size;
    textureLimit = tessellation.textureCoordinates.size;
    indexLimit = tessellation.triangulatedIndices.size;
}

void RkTessDataIterator::BindArrays(const float* pointArray, const float* normalArray,
                                    const std::uint32_t* indexArray) {
    points = pointArray;
    normals = normalArray;
    triangulatedIndices = indexArray;
    pointLimit = kUnbounded;
    normalLimit = kUnbounded;
    indexLimit = kUnbounded;
}

void RkTessDataIterator::Reinit(const RkFaceTessData& boundFace, const float* pointArray, const float* normalArray,
                                const float* textureArray, const std::uint32_t* indexArray, std::uint16_t style) {
    face = &boundFace;
    BindArrays(pointArray, normalArray, indexArray);
    textureCoordinates = textureArray;
    textureLimit = kUnbounded;
    // The qualified name pins the call to this class's restart. The derived Reinit that calls this
    // overload then runs Prepare once, after the slots are chosen.
    RkTessDataIterator::Reinit(style, 0);
}

void RkTessDataIterator::Reinit(const RkFaceTessData& boundFace, const float* pointArray, const float* normalArray,
                                const std::uint32_t* indexArray, std::uint16_t style, std::uint8_t all) {
    face = &boundFace;
    BindArrays(pointArray, normalArray, indexArray);
    RkTessDataIterator::Reinit(style, all);
}

void RkTessDataIterator::Reinit(std::uint16_t style, std::uint8_t all) {
    entityCounter = 0;
    triangleCounter = 0;
    firstSizeEntry = 0;
    entityCount = 0;
    entitySize = 0;
    sizeCursor = 0;
    pivotPointPosition = 0;
    pivotNormalPosition = 0;
    offset = 0;
    // kEnd marks that nothing has been counted yet. It is the highest 32-bit value, so the first
    // increment wraps it to 0.
    currentIndex = kEnd;
    pivotPointPointer = nullptr;
    pivotNormalPointer = nullptr;
    allTextures = all;
    // The walking decoder moves faceIndices itself, so a restart has to compute the face's start
    // again.
    faceIndices = FaceStart(triangulatedIndices, face);
    remainingKinds = face != nullptr ? face->usedEntities : 0;
    SelectTextureSlots(style);
}

std::uint32_t RkTessDataIterator::GetNext(void* /*element*/) { return kEnd; }

std::uint32_t RkTessDataIterator::GetNext(const float* /*pointers*/[6]) { return kEnd; }

std::uint32_t RkTessDataIterator::GetCurrentIndex() const { return currentIndex; }

// Does not restart the walk. With `all` zero the choice falls back to the face's first line
// attribute, whatever style an earlier Reinit was given.
void RkTessDataIterator::SetAllTextures(std::uint8_t all) {
    allTextures = all;
    SelectTextureSlots(kNoStyle);
}

void RkTessDataIterator::SelectTextureSlots(std::uint16_t style) {
    textureSlots.size = 0;
    if (face == nullptr) {
        textureCount = 0;
        return;
    }
    // Set from the face even if no slot gets selected: it is the number of texture entries each
    // textured vertex holds, and the decoder needs it to step from one vertex to the next.
    textureCount = face->textureIndexCount;
    if (allTextures != 0) {
        textureSlots.Reserve(textureCount);
        for (std::uint32_t slot = 0; slot < textureCount; ++slot) {
            textureSlots.Append(slot);
        }
        return;
    }
    // A given style wins over the face's first line attribute. With neither, no slot is selected
    // here and the texture forms deliver no entries.
    if (style != kNoStyle) {
        AddStyleTextureSlot(style);
    } else if (face->lineAttributes.size != 0) {
        AddStyleTextureSlot(face->lineAttributes.data[0]);
    }
}

// Isolates the lowest set bit by combining the value with its two's complement. With 0x0006
// remaining it returns 0x0002; once the decoder clears that bit, 0x0004 follows. Zero means no
// walked kind is left. The index and size arrays must hold the kinds in this same rising order.
std::uint16_t RkTessDataIterator::CurrentKind() const noexcept {
    const std::uint16_t kinds = remainingKinds & kWalkedKinds;
    return static_cast<std::uint16_t>(kinds & (~kinds + 1u));
}

// n vertices give n - 2 triangles: with 5 vertices, counters 0, 1 and 2 are still open and 3 is
// done. The signed casts make sizes 1 and 0 give -1 and -2, so such entities are done at once;
// unsigned, the difference would wrap to a huge count.
bool RkTessDataIterator::IsFanOrStripDone() const {
    return static_cast<std::int32_t>(triangleCounter) >= static_cast<std::int32_t>(entitySize) - 2;
}

bool RkTessDataIterator::IsEntityDone() const { return triangleCounter >= entitySize; }

// Finds the entity that yields the next item, true, or leaves this kind's group, false. A group is
// one count word followed by one size word per entity. With sizes 2, 4, 3 and the cursor at 0, the
// entities have 4 and 3 vertices, so two triangles and one, and the cursor ends at 3, on the next
// group's count. The count is read again on every call; the place within the group is kept in
// entityCounter and triangleCounter.
bool RkTessDataIterator::AdvanceEntity(EndPredicate done, EntitySkip skip) {
    for (;;) {
        firstSizeEntry = sizeCursor + 1;
        entityCount = face->SizeTriangulated(static_cast<std::int32_t>(sizeCursor));
        while (entityCounter < entityCount) {
            // Added in 64 bits so that a huge entity count cannot wrap the position back into the
            // array.
            const std::uint64_t word = std::uint64_t{firstSizeEntry} + entityCounter;
            if (word >= face->triangulatedSizes.size) {
                // Every entity past the last word has size 0: leave them all
                // at once rather than one by one (a damaged count may promise
                // a billion).
                currentIndex += entityCount - entityCounter;
                entityCounter = entityCount;
                break;
            }
            // The mask removes the flag bits and leaves the vertex count. The flags are read from
            // the same word separately.
            entitySize = face->triangulatedSizes.data[word] & FaceTessSizeMask;
            if (entitySize != 0) {
                break;
            }
            // A fan or strip of no vertices flagged single-normal still holds
            // its normal entry: passing it keeps the walk on the layout.
            if (skip != nullptr) {
                const std::uint16_t kind = CurrentKind();
                const bool single = IsFaceTessOneNormalKind(kind) &&
                                    (face->triangulatedSizes.data[word] & FaceTessSingleNormal) != 0;
                if (const std::uint64_t entries = FaceTessEntityEntries(kind, single, textureCount, 0); entries != 0) {
                    skip(*this, entries, 0);
                }
            }
            ++entityCounter;
            ++currentIndex;
        }
        if (entityCounter >= entityCount) {
            // Steps over the count word and all its size words. Both counters go back to 0 because
            // the next kind starts with them.
            sizeCursor = firstSizeEntry + entityCount;
            entityCounter = 0;
            triangleCounter = 0;
            return false;
        }
        if (!(this->*done)()) {
            // Still kEnd means this is the first thing counted, so it gets number 0.
            if (currentIndex == kEnd) {
                currentIndex = 0;
            }
            return true;
        }
        // An entity that did yield triangles needs no skip: DecodeTriangle moved past its
        // remaining vertices along with the last one.
        if (triangleCounter == 0 && skip != nullptr) {
            // Nothing came out of it: 1 or 2 vertices, no triangle.
            const std::uint16_t kind = CurrentKind();
            const bool single = IsFaceTessOneNormalKind(kind) &&
                                face->IsSingleNormal(static_cast<std::int32_t>(firstSizeEntry + entityCounter));
            skip(*this, FaceTessEntityEntries(kind, single, textureCount, entitySize), entitySize);
        }
        ++entityCounter;
        ++currentIndex;
        triangleCounter = 0;
    }
}

// vertexTextures points at the textureCount entries of one vertex. A slot beyond them gives kEnd,
// which TexturePointer later turns into null: with two entries and slots 1 and 3 selected, out
// receives entry 1 and kEnd.
void RkTessDataIterator::CopySelectedTextureIndices(const std::uint32_t* vertexTextures, std::uint32_t* out) const {
    for (std::uint32_t s = 0; s < textureSlots.size; ++s) {
        const std::uint32_t slot = textureSlots.data[s];
        out[s] = slot < textureCount ? vertexTextures[slot] : kEnd;
    }
}

// ---------------------------------------------------------------------------
// The triangle iterator: construction, restarts, colour and texture buffers

RkTessDataIteratorTriangleNormal::RkTessDataIteratorTriangleNormal() noexcept = default;

RkTessDataIteratorTriangleNormal::RkTessDataIteratorTriangleNormal(const Rk3DTessData& tessellation)
    : RkTessDataIterator(tessellation) {}

RkTessDataIteratorTriangleNormal::RkTessDataIteratorTriangleNormal(const RkFaceTessData& boundFace,
                                                                   const Rk3DTessData& tessellation,
                                                                   std::uint16_t style, std::uint8_t all)
    : RkTessDataIterator(boundFace, tessellation, style, all) {
    Prepare();
}

RkTessDataIteratorTriangleNormal::RkTessDataIteratorTriangleNormal(const RkFaceTessData& boundFace,
                                                                   const float* pointArray, const float* normalArray,
                                                                   const float* textureArray,
                                                                   const std::uint32_t* indexArray,
                                                                   std::uint16_t style, std::uint8_t all)
    : RkTessDataIterator(boundFace, pointArray, normalArray, textureArray, indexArray, style, all) {
    Prepare();
}

RkTessDataIteratorTriangleNormal::RkTessDataIteratorTriangleNormal(const RkFaceTessData& boundFace,
                                                                   const float* pointArray, const float* normalArray,
                                                                   const std::uint32_t* indexArray,
                                                                   std::uint16_t style, std::uint8_t all)
    : RkTessDataIterator(boundFace, pointArray, normalArray, indexArray, style, all) {
    Prepare();
}

RkTessDataIteratorTriangleNormal::~RkTessDataIteratorTriangleNormal() { ReleaseTextureBuffer(); }

// Leaves null and size 0 behind, so it may run again at once, as it does when Prepare is followed
// by the destructor.
void RkTessDataIteratorTriangleNormal::ReleaseTextureBuffer() noexcept {
    delete[] textureBuffer;
    textureBuffer = nullptr;
    textureBufferSize = 0;
}

// Must follow the base restart: the buffer size comes from the texture slots chosen there. The
// colour cursor is cleared first, so a face without colours does not keep the previous face's
// cursor.
void RkTessDataIteratorTriangleNormal::Prepare() {
    colorCursor = nullptr;
    pivotColor = nullptr;
    ReleaseTextureBuffer();
    if (face != nullptr) {
        PrepareColorsAndTextures(*face);
    }
}

void RkTessDataIteratorTriangleNormal::PrepareColorsAndTextures(const RkFaceTessData& boundFace) {
    std::uint8_t rgba = 0;
    if (boundFace.GetVertexColorMode(rgba)) {
        // The colours begin after the first byte of the array. Each takes 4 components or 3, and
        // this is the stride of every colour step in the walk.
        colorCursor = boundFace.vertexColors.data + 1;
        colorComponents = rgba != 0 ? 4 : 3;
    }
    colorPosition = 0;
    pivotTextures = nullptr;
    std::uint32_t* const replaced = textureBuffer;
    // Three corners times the selected slots: with two slots the buffer has 6 entries, and corner
    // 1 owns entries 2 and 3.
    const std::uint32_t size = 3 * textureSlots.size;
    textureBuffer = new std::uint32_t[size];
    textureBufferSize = size;
    delete[] replaced;
}

void RkTessDataIteratorTriangleNormal::FitTextureBuffer() {
    // SetAllTextures through the base changes the slots without the buffer.
    if (textureBufferSize != 3 * textureSlots.size) {
        ReleaseTextureBuffer();
        textureBufferSize = 3 * textureSlots.size;
        textureBuffer = new std::uint32_t[textureBufferSize];
    }
}

void RkTessDataIteratorTriangleNormal::Reinit(const RkFaceTessData& boundFace, const float* pointArray,
                                              const float* normalArray, const float* textureArray,
                                              const std::uint32_t* indexArray, std::uint16_t style) {
    RkTessDataIterator::Reinit(boundFace, pointArray, normalArray, textureArray, indexArray, style);
    Prepare();
}

void RkTessDataIteratorTriangleNormal::Reinit(const RkFaceTessData& boundFace, const float* pointArray,
                                              const float* normalArray, const std::uint32_t* indexArray,
                                              std::uint16_t style, std::uint8_t all) {
    RkTessDataIterator::Reinit(boundFace, pointArray, normalArray, indexArray, style, all);
    Prepare();
}

void RkTessDataIteratorTriangleNormal::Reinit(std::uint16_t style, std::uint8_t all) {
    RkTessDataIterator::Reinit(style, all);
    Prepare();
}

void RkTessDataIteratorTriangleNormal::Reinit() { Reinit(kNoStyle, 0); }

void RkTessDataIteratorTriangleNormal::SetAllTextures(std::uint8_t all) {
    RkTessDataIterator::SetAllTextures(all);
    // Without a face the base has just emptied the slots, so there is nothing to fit; binding a
    // face through Reinit sizes the buffer.
    if (face != nullptr) {
        FitTextureBuffer();
    }
}

// ---------------------------------------------------------------------------
// Triangle decoding
//
// One decoder serves every form; a walk says where the read position lives
// and what each vertex record gives. A vertex with its own normal is
// (normal, T' textures, point); one of a single-normal entity (T' textures,
// point) after the entity's one normal entry. T' is T in the textured kinds.

// The position decoder: relative positions, the read position in `offset`.
struct RkTessDataIteratorTriangleNormal::PositionWalk {
    using Addr = std::uint32_t;
    RkTessDataIteratorTriangleNormal& it;
    std::uint32_t* out;
    bool textured = false;
    // The decoder notes a texture position for each fan pivot. This form never hands it out, so it
    // may vanish with the walk, whereas the pivot's point and normal positions must live in the
    // iterator until the next call.
    std::uint32_t pivotTextureDummy = 0;

    Addr& Cursor() { return it.offset; }
    Addr& PivotPoint() { return it.pivotPointPosition; }
    Addr& PivotNormal() { return it.pivotNormalPosition; }
    Addr& PivotTextures() { return pivotTextureDummy; }
    void Move(std::uint64_t entries) { it.offset += static_cast<std::uint32_t>(entries); }
    // No index entry is read here, so positions can be had without an index array.
    void Check() const {}
    void TakePivotColor() {}
    void MoveColor(std::uint32_t) {}
    // Turns positions relative to the face into positions in the whole index array, point before
    // normal. With the face starting at 100, a normal at 0 and its point at 1 come out as 101 and
    // then 100.
    void Emit(const Addr pointAt[3], const Addr normalAt[3], const Addr* /*texturesAt*/, const std::uint32_t*) {
        const std::uint32_t start = it.face->startTriangulated;
        for (int i = 0; i < 3; ++i) {
            out[2 * i] = start + pointAt[i];
            out[2 * i + 1] = start + normalAt[i];
        }
    }
    // Static because AdvanceEntity takes a plain function and knows only the base class. The
    // vertex count goes unused, as this walk does not follow colours.
    static void Skip(RkTessDataIterator& base, std::uint64_t entries, std::uint32_t) {
        static_cast<RkTessDataIteratorTriangleNormal&>(base).offset += static_cast<std::uint32_t>(entries);
    }
};

// The walking decoder: values read through `faceIndices`, which moves, with
// the colours and texture indices of the vertices when asked for.
struct RkTessDataIteratorTriangleNormal::CursorWalk {
    using Addr = const std::uint32_t*;
    RkTessDataIteratorTriangleNormal& it;
    std::uint32_t* out;
    // Null means that this output was not asked for; the same holds for `colors`.
    std::uint32_t* textures;
    const std::uint8_t** colors;
    bool textured = false;

    Addr& Cursor() { return it.faceIndices; }
    Addr& PivotPoint() { return it.pivotPointPointer; }
    Addr& PivotNormal() { return it.pivotNormalPointer; }
    Addr& PivotTextures() { return it.pivotTextures; }
    void Move(std::uint64_t entries) { it.faceIndices += entries; }
    // A face with entries but no index array to find them in.
    void Check() const {
        if (it.faceIndices == nullptr) {
            RaiseStrongAssert();
        }
    }
    std::uint32_t Read(Addr at) const {
        // An address before the array gives a negative distance, which the cast turns into a huge
        // one, so this single comparison covers both ends.
        if (it.indexLimit != kUnbounded && static_cast<std::uint64_t>(at - it.triangulatedIndices) >= it.indexLimit) {
            RaiseStrongAssert();
        }
        return *at;
    }
    // The colour cursor follows the vertices whenever the face has colours,
    // whether or not this form hands them out.
    void TakePivotColor() {
        // The pivot's colour is stored once, ahead of the fan's other vertices, and the cursor
        // moves past it. Its address is kept for the later triangles of the fan.
        if (it.colorCursor != nullptr) {
            it.pivotColor = it.colorCursor;
            it.colorCursor += it.colorComponents;
            ++it.colorPosition;
        }
    }
    void MoveColor(std::uint32_t occurrences) {
        if (it.colorCursor != nullptr) {
            it.colorCursor += std::size_t{occurrences} * it.colorComponents;
            it.colorPosition += occurrences;
        }
    }
    // colorAt: occurrence offsets from the colour cursor, or 0xFFFFFFFF for
    // the fan's pivot.
    void Emit(const Addr pointAt[3], const Addr normalAt[3], const Addr* texturesAt, const std::uint32_t* colorAt) {
        // All entries are read and the colour range is checked before the first output is written,
        // so a raised assert leaves the caller's arrays as they were.
        std::uint32_t values[6];
        for (int i = 0; i < 3; ++i) {
            values[2 * i] = Read(pointAt[i]);
            values[2 * i + 1] = Read(normalAt[i]);
        }
        if (colors != nullptr) {
            const std::uint8_t* at[3];
            const std::uint8_t* last = nullptr;
            for (int i = 0; i < 3; ++i) {
                at[i] = colorAt[i] == kEnd ? it.pivotColor : it.colorCursor + std::size_t{colorAt[i]} * it.colorComponents;
                // Testing the furthest colour covers all three. A strip's offsets 0, 1, 2 with 3
                // components put the last one 6 bytes on, so 9 bytes must remain; a fan's pivot
                // always lies behind the cursor.
                if (last == nullptr || at[i] > last) {
                    last = at[i];
                }
            }
            const RkgArray<std::uint8_t>& bytes = it.face->vertexColors;
            if (last + it.colorComponents > bytes.data + bytes.size) {
                RaiseStrongAssert();
            }
            for (int i = 0; i < 3; ++i) {
                colors[i] = at[i];
            }
        }
        const std::uint32_t s = it.textureSlots.size;
        if (textures != nullptr && s != 0) {
            if (textured) {
                // The point entry, read above, closes each record: the
                // texture entries before it lie inside the array too.
                for (int i = 0; i < 3; ++i) {
                    it.CopySelectedTextureIndices(texturesAt[i], textures + i * s);
                }
            } else {
                // A plain kind has no texture entries, though the face may have selected slots for
                // its textured kinds. kEnd in every place keeps the output the same size for each
                // triangle.
                for (std::uint32_t j = 0; j < 3 * s; ++j) {
                    textures[j] = kEnd;
                }
            }
        }
        for (int i = 0; i < 6; ++i) {
            out[i] = values[i];
        }
    }
    static void Skip(RkTessDataIterator& base, std::uint64_t entries, std::uint32_t vertices) {
        auto& self = static_cast<RkTessDataIteratorTriangleNormal&>(base);
        // No arithmetic on a null pointer. Without an index array the walk still passes empty
        // entities and raises only at the first real triangle.
        if (self.faceIndices != nullptr) {
            self.faceIndices += entries;
        }
        if (self.colorCursor != nullptr) {
            self.colorCursor += std::size_t{vertices} * self.colorComponents;
            self.colorPosition += vertices;
        }
    }
};

// Delivers one triangle and returns 0, or kEnd when no kind is left. The loop repeats only when
// the current kind's group is used up: its bit is cleared and the next kind tried. For a triangle,
// the corner addresses are worked out from the cursor, Emit hands them over, and the cursor then
// moves past what no later triangle needs.
template <class Walk>
std::uint32_t RkTessDataIteratorTriangleNormal::DecodeTriangle(Walk& walk) {
    using Addr = typename Walk::Addr;
    if (face == nullptr) {
        return kEnd;
    }
    for (;;) {
        const std::uint16_t kind = CurrentKind();
        if (kind == 0) {
            // Also drops the polyface bits that the walk ignores, so further calls keep returning
            // kEnd.
            remainingKinds = 0;
            return kEnd;
        }
        // Plain kinds have no texture entries even in a face whose textured kinds do.
        const std::uint32_t tex = IsFaceTessTexturedKind(kind) ? textureCount : 0;
        Addr pointAt[3];
        Addr normalAt[3];
        Addr texturesAt[3];
        walk.textured = IsFaceTessTexturedKind(kind);
        if (IsFaceTessTriangleKind(kind)) {
            // Single triangles have one size word for the whole group, the number of triangles.
            // Leaving the group therefore moves the size cursor by just one, and entityCounter
            // counts triangles here.
            entitySize = face->SizeTriangulated(static_cast<std::int32_t>(sizeCursor));
            if (entityCounter >= entitySize) {
                ++sizeCursor;
                entityCounter = 0;
                triangleCounter = 0;
                remainingKinds = static_cast<std::uint16_t>(remainingKinds & ~kind);
                continue;
            }
            walk.Check();
            ++entityCounter;
            ++currentIndex;
            // One-normal triangles: the normal entry, then three records
            // without normals.
            const bool single = IsFaceTessOneNormalKind(kind);
            // Entries per vertex. With two textures a vertex with its own normal takes 4 entries
            // and the triangle 12; with one shared normal it takes 3, and the triangle 1 + 9 = 10.
            const std::uint32_t record = (single ? 1u : 2u) + tex;
            const Addr first = walk.Cursor() + (single ? 1u : 0u);
            for (std::uint32_t i = 0; i < 3; ++i) {
                const Addr r = first + i * record;
                // Without textures and from cursor c, own normals lie at c, c + 2, c + 4 and
                // points at c + 1, c + 3, c + 5. With a shared normal at c the points are at c +
                // 1, c + 2, c + 3.
                normalAt[i] = single ? walk.Cursor() : r;
                texturesAt[i] = single ? r : r + 1;
                pointAt[i] = texturesAt[i] + tex;
            }
            const std::uint32_t colorAt[3] = {0, 1, 2};
            walk.Emit(pointAt, normalAt, texturesAt, colorAt);
            // Moves come after Emit, because the colour offsets passed to it count from the
            // cursor's present place.
            walk.Move((single ? 1u : 0u) + 3u * record);
            walk.MoveColor(3);
            return 0;
        }
        if (!AdvanceEntity(&RkTessDataIteratorTriangleNormal::IsFanOrStripDone, &Walk::Skip)) {
            remainingKinds = static_cast<std::uint16_t>(remainingKinds & ~kind);
            continue;
        }
        walk.Check();
        // The kind alone does not decide: an entity of a one-normal kind without the flag in its
        // size word still holds a normal for every vertex.
        const bool single = IsFaceTessOneNormalKind(kind) &&
                            face->IsSingleNormal(static_cast<std::int32_t>(firstSizeEntry + entityCounter));
        const std::uint32_t record = (single ? 1u : 2u) + tex;
        // In a single-normal entity each corner takes the stored pivot normal, so that must be set
        // before the first call, for strips as well as fans.
        const auto vertexAt = [&](Addr r, int i) {
            normalAt[i] = single ? walk.PivotNormal() : r;
            texturesAt[i] = single ? r : r + 1;
            pointAt[i] = texturesAt[i] + tex;
        };
        // The last triangle of an entity has to move the cursor past all vertices still in use, so
        // that the next entity starts on its own first entry.
        const bool last = static_cast<std::int32_t>(triangleCounter) + 1 >= static_cast<std::int32_t>(entitySize) - 2;
        if (IsFaceTessFanKind(kind)) {
            // Only the first triangle reads the pivot. It is stored in the iterator and the cursor
            // moves on to the second vertex, where later calls continue.
            if (triangleCounter == 0) {
                if (single) {
                    walk.PivotNormal() = walk.Cursor();
                    walk.Move(1);
                }
                const Addr pivot = walk.Cursor();
                if (!single) {
                    walk.PivotNormal() = pivot;
                }
                walk.PivotTextures() = single ? pivot : pivot + 1;
                walk.PivotPoint() = walk.PivotTextures() + tex;
                walk.Move(record);
                // Taken before Emit, so that colour offsets 0 and 1 mean the two vertices after
                // the pivot.
                walk.TakePivotColor();
            }
            pointAt[0] = walk.PivotPoint();
            normalAt[0] = walk.PivotNormal();
            texturesAt[0] = walk.PivotTextures();
            vertexAt(walk.Cursor(), 1);
            vertexAt(walk.Cursor() + record, 2);
            const std::uint32_t colorAt[3] = {kEnd, 0, 1};
            walk.Emit(pointAt, normalAt, texturesAt, colorAt);
            // Five vertices give (0, 1, 2), (0, 2, 3), (0, 3, 4). After the pivot's own record the
            // cursor moves by 1, 1 and 2 records, which makes five.
            walk.Move(std::uint64_t{record} * (last ? 2u : 1u));
            walk.MoveColor(last ? 2u : 1u);
        } else {
            if (triangleCounter == 0 && single) {
                walk.PivotNormal() = walk.Cursor();
                walk.Move(1);
            }
            // Odd triangles turn the other way round: (v2, v1, v0) in the
            // untextured strips, (v0, v2, v1) in the textured ones.
            static constexpr int kEven[3] = {0, 1, 2};
            static constexpr int kOddPlain[3] = {2, 1, 0};
            static constexpr int kOddTextured[3] = {0, 2, 1};
            // At the second triangle, with the cursor on vertex 1, the plain order gives vertices
            // 3, 2, 1 and the textured one 1, 3, 2. Both turn the same way and differ only in the
            // corner they start from.
            const int* order = (triangleCounter & 1u) == 0 ? kEven
                               : IsFaceTessTexturedKind(kind) ? kOddTextured
                                                              : kOddPlain;
            std::uint32_t colorAt[3];
            for (int i = 0; i < 3; ++i) {
                vertexAt(walk.Cursor() + static_cast<std::uint32_t>(order[i]) * record, i);
                // Colours follow the same reordering as the vertices, so each corner keeps its
                // own.
                colorAt[i] = static_cast<std::uint32_t>(order[i]);
            }
            walk.Emit(pointAt, normalAt, texturesAt, colorAt);
            // A strip of five vertices moves by 1, 1 and 3 records, again five in all. The colour
            // cursor below keeps step.
            walk.Move(std::uint64_t{record} * (last ? 3u : 1u));
            walk.MoveColor(last ? 3u : 1u);
        }
        // Raised only after delivery; the next AdvanceEntity tests it to tell whether the entity
        // has more.
        ++triangleCounter;
        return 0;
    }
}

// ---------------------------------------------------------------------------
// The delivering forms

std::uint32_t RkTessDataIteratorTriangleNormal::GetTriangleIndexPositions(std::uint32_t positions[6]) {
    PositionWalk walk{*this, positions};
    return DecodeTriangle(walk);
}

std::uint32_t RkTessDataIteratorTriangleNormal::GetNext(std::uint32_t values[6]) {
    std::uint32_t positions[6];
    if (GetTriangleIndexPositions(positions) != 0) {
        return kEnd;
    }
    const std::uint32_t start = face->startTriangulated;
    std::uint32_t read[6];
    for (int i = 0; i < 6; ++i) {
        // The positions count from the start of the index array, while faceIndices already points
        // at the face, so the start is taken off again. This holds only as long as faceIndices has
        // not been moved by a walking form.
        const std::uint32_t relative = positions[i] - start;
        if (faceIndices == nullptr ||
            (indexLimit != kUnbounded && std::uint64_t{start} + relative >= indexLimit)) {
            RaiseStrongAssert();
        }
        read[i] = faceIndices[relative];
    }
    for (int i = 0; i < 6; ++i) {
        values[i] = read[i];
    }
    return 0;
}

namespace {

// base + value, the `width` floats there inside the array; null without one.
const float* FloatsAt(const float* base, std::uint64_t limit, std::uint32_t value, std::uint32_t width) {
    // Tested before the limit, so an array that is not bound yields null pointers instead of an
    // assert.
    if (base == nullptr) {
        return nullptr;
    }
    // An all-ones limit means the size is unknown. The value is the index of the first float: with
    // 9 floats and width 3, value 6 passes and 7 raises.
    if (limit != ~std::uint64_t{0} && std::uint64_t{value} + width > limit) {
        RaiseStrongAssert();
    }
    return base + value;
}

}  // namespace

void RkTessDataIteratorTriangleNormal::FillPointers(const std::uint32_t values[6], const float* pointers[6]) const {
    // Filled completely before the copy, so an assert on a late corner leaves the caller's
    // pointers untouched.
    const float* at[6];
    for (int i = 0; i < 3; ++i) {
        at[2 * i] = FloatsAt(points, pointLimit, values[2 * i], 3);
        at[2 * i + 1] = FloatsAt(normals, normalLimit, values[2 * i + 1], 3);
    }
    for (int i = 0; i < 6; ++i) {
        pointers[i] = at[i];
    }
}

const float* RkTessDataIteratorTriangleNormal::TexturePointer(std::uint32_t index) const {
    // A texture coordinate takes two floats. kEnd marks an absent texture and must be caught
    // before it is used as an index.
    return index == kEnd ? nullptr : FloatsAt(textureCoordinates, textureLimit, index, 2);
}

std::uint32_t RkTessDataIteratorTriangleNormal::GetNext(const float* pointers[6]) {
    // The member `triangle` holds the six values between decoding and the pointer lookup.
    if (GetNext(triangle) != 0) {
        return kEnd;
    }
    FillPointers(triangle, pointers);
    return 0;
}

std::uint32_t RkTessDataIteratorTriangleNormal::WalkNext(std::uint32_t out[6], std::uint32_t* textures,
                                                     const std::uint8_t** colors) {
    // Every form that comes through here moves faceIndices and, if the face has colours, the
    // colour cursor, so colours stay in step even when not asked for.
    CursorWalk walk{*this, out, textures, colors};
    return DecodeTriangle(walk);
}

std::uint32_t RkTessDataIteratorTriangleNormal::GetNext(std::uint32_t values[6], const std::uint8_t* colors[3]) {
    // Prepare decides this for the whole pass, so this form does not change decoder between two
    // triangles. Without colours it uses the position decoder and sets the colour pointers to
    // null.
    if (colorCursor == nullptr) {
        const std::uint32_t status = GetNext(values);
        if (status == 0) {
            colors[0] = colors[1] = colors[2] = nullptr;
        }
        return status;
    }
    return WalkNext(values, nullptr, colors);
}

std::uint32_t RkTessDataIteratorTriangleNormal::GetNext(const float* pointers[6], const std::uint8_t* colors[3]) {
    if (GetNext(triangle, colors) != 0) {
        return kEnd;
    }
    FillPointers(triangle, pointers);
    return 0;
}

// `textures` needs room for three times the number of selected slots, corner after corner.
std::uint32_t RkTessDataIteratorTriangleNormal::GetNext(std::uint32_t values[6], std::uint32_t* textures) {
    return WalkNext(values, textures, nullptr);
}

std::uint32_t RkTessDataIteratorTriangleNormal::GetNext(std::uint32_t values[6], std::uint32_t* textures,
                                                        const std::uint8_t* colors[3]) {
    if (colorCursor == nullptr) {
        // Unlike the form without textures, this one walks even when there are no colours, because
        // only the walking decoder reads texture entries.
        const std::uint32_t status = WalkNext(values, textures, nullptr);
        if (status == 0) {
            colors[0] = colors[1] = colors[2] = nullptr;
        }
        return status;
    }
    return WalkNext(values, textures, colors);
}

std::uint32_t RkTessDataIteratorTriangleNormal::GetNext(const float* pointers[6],
                                                        RkgArray<const float*>& texturePointers) {
    // The slots may have changed since the last call, and WalkNext writes three entries per slot
    // into this buffer.
    FitTextureBuffer();
    if (WalkNext(triangle, textureBuffer, nullptr) != 0) {
        return kEnd;
    }
    FillPointers(triangle, pointers);
    const std::uint32_t count = textureBufferSize;
    if (texturePointers.capacity < count) {
        texturePointers.Reserve(count);
    }
    // The size is set to fit this triangle, so a larger array from an earlier face is cut down.
    // Entry i * s + j belongs to corner i and selected slot j, where s is the number of slots.
    texturePointers.size = count;
    for (std::uint32_t j = 0; j < count; ++j) {
        texturePointers.data[j] = TexturePointer(textureBuffer[j]);
    }
    return 0;
}

std::uint32_t RkTessDataIteratorTriangleNormal::GetNext(const float* pointers[6],
                                                        RkgArray<const float*>& texturePointers,
                                                        const std::uint8_t* colors[3]) {
    FitTextureBuffer();
    // With or without colours this ends in the walking decoder, so textureBuffer is filled either
    // way.
    if (GetNext(triangle, textureBuffer, colors) != 0) {
        return kEnd;
    }
    FillPointers(triangle, pointers);
    for (std::uint32_t j = 0; j < textureBufferSize; ++j) {
        texturePointers[static_cast<std::int32_t>(j)] = TexturePointer(textureBuffer[j]);
    }
    return 0;
}
