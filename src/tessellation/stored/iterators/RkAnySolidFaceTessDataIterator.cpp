/*
 * Walks the index entries of one stored face, kind by kind, for the subclasses that give out its
 * vertices or triangles. Reinit binds the arrays and Reset reads the first run into ahead. A
 * subclass then calls Seek to reach an entity with something left to give, reads its entries and
 * calls a step method. A run is a stretch of entities with the same layout; ahead holds the one
 * after it, which shows whether a group of fans or strips goes on. colourVertex counts the
 * vertices passed across all kinds, so that colours stay paired with entries.
 */
#include "tessellation/stored/iterators/RkAnySolidFaceTessDataIterator.h"

#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"

namespace {

using palvex::detail::FaceTessRun;
using palvex::detail::IsFaceTessStripKind;
using palvex::detail::IsFaceTessTexturedKind;
using palvex::detail::IsFaceTessTriangleKind;

// The twelve kinds the walks read; the poly-face bits are never walked.
constexpr std::uint16_t kWalkedKinds = 0xEEEE;

}  // namespace

RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator(const RkAnySolidFaceTessData* face,
                                                               const RkAnyTessData* tess) {
    Reinit(face, tess);
}

RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator(const RkAnySolidFaceTessData* face,
                                                               const float* coordinates, const float* normals,
                                                               const std::uint32_t* indices) {
    Reinit(face, coordinates, normals, indices);
}

RkAnySolidFaceTessDataIterator::RkAnySolidFaceTessDataIterator(const RkAnySolidFaceTessData* face,
                                                               const float* coordinates, const float* normals,
                                                               const float* textureCoordinates,
                                                               const std::uint32_t* indices) {
    Reinit(face, coordinates, normals, textureCoordinates, indices);
}

RkAnySolidFaceTessDataIterator::~RkAnySolidFaceTessDataIterator() = default;

// The base gives nothing out, so a subclass that does not override this form ends at once when
// called through it.
std::uint32_t RkAnySolidFaceTessDataIterator::GetNext(const std::uint32_t** /*entries*/) { return kEnd; }

std::uint32_t RkAnySolidFaceTessDataIterator::GetNext(const float** /*pointers*/) { return kEnd; }

std::uint32_t RkAnySolidFaceTessDataIterator::GetCurrentIndex() const { return currentIndex; }

// Starts the same face again; the bound arrays and the walkable result are kept.
void RkAnySolidFaceTessDataIterator::Reinit() { Reset(); }

void RkAnySolidFaceTessDataIterator::Reinit(const RkAnySolidFaceTessData* record, const float* points,
                                            const float* vectors, const std::uint32_t* indices) {
    Bind(record, points, vectors, nullptr, indices);
    // Bare pointers carry no length to check against, so the caller must supply an index array
    // that covers the face's entries.
    walkable = true;
    Reset();
}

void RkAnySolidFaceTessDataIterator::Reinit(const RkAnySolidFaceTessData* record, const float* points,
                                            const float* vectors, const float* uvs, const std::uint32_t* indices) {
    Bind(record, points, vectors, uvs, indices);
    walkable = true;
    Reset();
}

void RkAnySolidFaceTessDataIterator::Reinit(const RkAnySolidFaceTessData* record, const RkAnyTessData* tess) {
    const RkgArray<std::uint32_t>* const indices = tess != nullptr ? tess->GetTriangulatedIndices() : nullptr;
    Bind(record, tess != nullptr ? tess->GetCoordinates() : nullptr, tess != nullptr ? tess->GetNormals() : nullptr,
         tess != nullptr ? tess->GetTextureCoordinates() : nullptr, indices != nullptr ? indices->data : nullptr);
    // The one check the array sizes allow here: a face whose entries do not
    // lie inside the triangulated indices is not walked at all, so no walk
    // reads past them.
    walkable = false;
    if (record != nullptr) {
        const std::uint64_t entries = palvex::detail::CountFaceTessLayout(*record).entries;
        const std::uint64_t size = indices != nullptr ? indices->size : 0;
        // The sum is made in 64 bits: a start of 4294967290 with 10 entries gives 4294967300,
        // where 32 bits would wrap to 4 and pass the test.
        walkable = entries == 0 || (indices != nullptr && indices->data != nullptr &&
                                    static_cast<std::uint64_t>(record->startTriangulated) + entries <= size);
    }
    // Comes after walkable is set, because Reset reads it to decide whether any kinds remain.
    Reset();
}

void RkAnySolidFaceTessDataIterator::Bind(const RkAnySolidFaceTessData* record, const float* points,
                                          const float* vectors, const float* uvs, const std::uint32_t* indices) {
    face = record;
    coordinates = points;
    normals = vectors;
    textureCoordinates = uvs;
    indexArray = indices;
}

void RkAnySolidFaceTessDataIterator::Reset() {
    currentIndex = kNoIndex;
    sizePosition = 0;
    entityNumber = 0;
    step = 0;
    firstSizeEntry = 0;
    entityCount = 0;
    currentCount = 0;
    pivotPoint = nullptr;
    rememberedNormal = nullptr;
    pivotColour = nullptr;
    pivotTexture = nullptr;
    colourCursor = nullptr;
    colourBase = nullptr;
    colourStride = 0;
    colourVertex = 0;
    runValid = false;
    aheadValid = false;
    entityOpen = false;
    oneNormal = false;
    runEntity = 0;
    run = FaceTessRun();
    remainingKinds = 0;
    textureCount = 0;
    entryBase = 0;
    cursor = indexArray;
    // Without a face no kinds remain and nothing is ahead, so the first Seek returns false.
    if (face == nullptr) {
        layout = palvex::detail::FaceTessLayoutCursor();
        textureBuffer.reset();
        textureBufferSize = 0;
        return;
    }
    // Clearing the kinds is what stops a walk of an unwalkable face or a null index array.
    remainingKinds = walkable && indexArray != nullptr ? face->usedEntities : 0;
    entryBase = face->startTriangulated;
    cursor = indexArray != nullptr ? indexArray + entryBase : nullptr;
    textureCount = face->textureIndexCount;
    layout.Reset(*face);
    aheadValid = (remainingKinds & kWalkedKinds) != 0 && layout.Next(ahead);
    // Colours count only when there is one for every vertex occurrence the
    // size words give: with any other size a colour walk would read past
    // the array or pair colours with the wrong vertices.
    bool rgba = false;
    if (face->GetColourFormat(rgba)) {
        const std::uint32_t stride = rgba ? 4 : 3;
        const std::uint64_t vertices = palvex::detail::CountFaceTessLayout(*face).vertexOccurrences;
        // The leading 1 is the format value: 10 vertices need 31 values as rgb or 41 as rgba. On a
        // mismatch colourBase stays null and the walk goes on without colours.
        if (static_cast<std::uint64_t>(face->vertexColors.size) == 1 + vertices * stride) {
            colourStride = stride;
            colourBase = face->vertexColors.data + 1;
            colourCursor = colourBase;
        }
    }
    // Room for three corners: 2 textures need 6 positions. A buffer of the right size is kept when
    // the walk is restarted or bound to another face.
    const std::uint32_t bufferSize = 3 * textureCount;
    if (bufferSize != textureBufferSize || (bufferSize != 0 && !textureBuffer)) {
        textureBuffer.reset(bufferSize != 0 ? new std::int32_t[bufferSize]() : nullptr);
        textureBufferSize = bufferSize;
    }
}

bool RkAnySolidFaceTessDataIterator::AllVerticesDone() const { return step >= currentCount; }

// A fan or strip of m vertices has m - 2 triangles: with 5 vertices, steps 0, 1 and 2 give one
// each and step 3 is the end.
bool RkAnySolidFaceTessDataIterator::AllTrianglesDone() const { return step >= currentCount - 2; }

void RkAnySolidFaceTessDataIterator::SetVertexLayout(bool entityNormal) noexcept {
    oneNormal = entityNormal;
    const std::uint32_t t = IsFaceTessTexturedKind(run.kind) ? textureCount : 0;
    if (entityNormal) {
        // [normal, (t, point) x m]
        firstVertexOffset = 1;
        // With 2 textures the stride is 3, so vertex 1 has its textures at entries 4 and 5 and its
        // point at 6.
        vertexStride = t + 1;
        textureOffset = 0;
        pointOffset = t;
    } else {
        // per vertex [normal, t, point]
        firstVertexOffset = 0;
        // With 1 texture the stride is 3, so vertex 1 has its normal at entry 3, its texture at 4
        // and its point at 5.
        vertexStride = t + 2;
        textureOffset = 1;
        pointOffset = t + 1;
    }
}

// Makes the run ahead the current one and reads another behind it. Without textured, the first
// textured kind ends the walk for good, since the remaining kinds are cleared as well.
bool RkAnySolidFaceTessDataIterator::PullRun(bool textured) {
    if (!aheadValid || (!textured && IsFaceTessTexturedKind(ahead.kind))) {
        // No walked kind left (or, for the normal walks, only textured ones).
        aheadValid = false;
        runValid = false;
        remainingKinds = static_cast<std::uint16_t>(remainingKinds & ~kWalkedKinds);
        return false;
    }
    run = ahead;
    runValid = true;
    aheadValid = layout.Next(ahead);
    // Kinds before this one are behind the walk.
    remainingKinds = static_cast<std::uint16_t>(remainingKinds & ~(kWalkedKinds & (run.kind - 1)));
    sizePosition = run.countWord;
    entityNumber = 0;
    step = 0;
    runEntity = 0;
    entityOpen = false;
    if (IsFaceTessTriangleKind(run.kind)) {
        // For loose triangles currentCount is the number of triangles and is compared with
        // entityNumber; for fans and strips it is the vertex count of the open entity and is
        // compared with step.
        currentCount = static_cast<std::int32_t>(run.entities);
        SetVertexLayout(run.kind == 0x0020 || run.kind == 0x2000);
        if (run.entities != 0) {
            cursor = EntryAt(run.firstEntry);
            rememberedNormal = oneNormal ? cursor : nullptr;
            if (colourBase != nullptr) {
                colourCursor = colourBase + colourVertex * colourStride;
            }
        }
        return true;
    }
    // The count word stands right before the sizes: a count of 3 at position 4 has its sizes at 5,
    // 6 and 7, and the block ends at 8. A count word outside the array gives 0.
    firstSizeEntry = run.countWord + 1;
    const RkgArray<std::uint32_t>& sizes = face->triangulatedSizes;
    entityCount = run.countWord < sizes.size ? (sizes.data[run.countWord] & FaceTessSizeMask) : 0;
    currentCount = 0;
    return true;
}

// Moves the size position past the block, by one word for loose triangles or past all the sizes of
// a fan or strip group. Clearing runValid makes Seek pull the next run.
void RkAnySolidFaceTessDataIterator::EndBlock() {
    if (!InLooseTriangles()) {
        sizePosition = firstSizeEntry + entityCount;
    } else {
        ++sizePosition;
    }
    entityNumber = 0;
    step = 0;
    entityOpen = false;
    remainingKinds = static_cast<std::uint16_t>(remainingKinds & ~run.kind);
    runValid = false;
}

// Returns true with an entity ready at the current step, and false when no kind is left. It does
// not step, so a second call without a step stays at the same place. Empty blocks are passed in
// the loop.
bool RkAnySolidFaceTessDataIterator::Seek(DoneTest done, bool textured) {
    for (;;) {
        if (!runValid) {
            if ((remainingKinds & kWalkedKinds) == 0 || !PullRun(textured)) {
                return false;
            }
        }
        if (InLooseTriangles()) {
            if (entityNumber < currentCount) {
                return true;
            }
        } else if (AdvanceEntity(done)) {
            return true;
        }
        EndBlock();
    }
}

// The entry cursor, the colour position and the remembered normal move together; if one stayed
// behind, the next triangle would mix data of two triangles.
void RkAnySolidFaceTessDataIterator::FinishLooseTriangle() {
    step = 0;
    ++entityNumber;
    cursor += run.entriesPerEntity;
    colourVertex += 3;
    if (colourCursor != nullptr) {
        colourCursor += 3 * colourStride;
    }
    rememberedNormal = oneNormal ? cursor : nullptr;
}

// A loose triangle is finished here after its third vertex. The end of a fan or strip is left to
// the done test in the next Seek.
void RkAnySolidFaceTessDataIterator::StepVertex() {
    ++step;
    if (InLooseTriangles() && step == 3) {
        ++currentIndex;
        FinishLooseTriangle();
    }
}

// currentIndex rises with each loose triangle, but for a fan or strip only when CloseEntity ends
// the whole entity.
void RkAnySolidFaceTessDataIterator::StepTriangle() {
    if (InLooseTriangles()) {
        ++currentIndex;
        FinishLooseTriangle();
    } else {
        ++step;
    }
}

// Stays on the open fan or strip until the done test says it is used up, then closes it and opens
// the next one with at least 3 vertices. False means the group has no more.
bool RkAnySolidFaceTessDataIterator::AdvanceEntity(DoneTest done) {
    if (!runValid || InLooseTriangles()) {
        return false;
    }
    if (entityOpen) {
        if (!(this->*done)()) {
            if (currentIndex == kNoIndex) {
                currentIndex = 0;
            }
            return true;
        }
        CloseEntity();
    }
    while (OpenNextEntity()) {
        if (currentCount >= 3) {
            OpenEntity();
            return true;
        }
        // Too short for a triangle: passed whole, counted as an entity.
        if (currentIndex == kNoIndex) {
            currentIndex = 0;
        }
        ++currentIndex;
        ++entityNumber;
        // Passed vertices have colours too: after a skipped strip of 2 vertices, the next entity's
        // colours start 2 vertices further on.
        colourVertex += static_cast<std::uint32_t>(currentCount);
    }
    sizePosition = firstSizeEntry + entityCount;
    entityNumber = 0;
    step = 0;
    return false;
}

bool RkAnySolidFaceTessDataIterator::OpenNextEntity() {
    for (;;) {
        if (runEntity < run.entities) {
            if (run.vertices == 0 && run.entities - runEntity > 1) {
                // The fans or strips a damaged count promises past the size
                // words, all of 0 vertices: passed in one step.
                const std::uint32_t passed = run.entities - runEntity - 1;
                runEntity += passed;
                if (currentIndex == kNoIndex) {
                    currentIndex = 0;
                }
                currentIndex += passed;
                entityNumber += static_cast<std::int32_t>(passed);
            }
            ++runEntity;
            currentCount = static_cast<std::int32_t>(run.vertices);
            sizePosition = run.sizeWord;
            return true;
        }
        // The next fan or strip of the same group, if the layout has one.
        if (!aheadValid || ahead.kind != run.kind || ahead.countWord != run.countWord) {
            return false;
        }
        // A group whose entities differ in layout spans several runs; the same kind and count word
        // show that the next run still belongs to it.
        run = ahead;
        runEntity = 0;
        aheadValid = layout.Next(ahead);
    }
}

void RkAnySolidFaceTessDataIterator::OpenEntity() {
    entityOpen = true;
    step = 0;
    SetVertexLayout(run.singleNormal);
    // runEntity already counts this entity, hence the minus 1: the third entity of a run that
    // starts at entry 20 with 10 entries each begins at 40.
    cursor = EntryAt(run.firstEntry + static_cast<std::uint64_t>(runEntity - 1) * run.entriesPerEntity);
    if (colourBase != nullptr) {
        colourCursor = colourBase + colourVertex * colourStride;
    }
    if (currentIndex == kNoIndex) {
        currentIndex = 0;
    }
    rememberedNormal = NormalEntry(0);
    if (IsFaceTessStripKind(run.kind)) {
        pivotPoint = nullptr;
        pivotColour = nullptr;
        pivotTexture = nullptr;
        return;
    }
    // Each triangle of a fan shares vertex 0, so its data are kept as the pivot; a strip has no
    // such vertex and leaves the pivots null.
    pivotPoint = PointEntry(0);
    pivotColour = VertexColour(0);
    pivotTexture = IsTexturedKind() ? TextureEntries(0) : nullptr;
}

// Must run before the next entity is opened, while currentCount still holds the vertex count of
// this one.
void RkAnySolidFaceTessDataIterator::CloseEntity() {
    entityOpen = false;
    ++entityNumber;
    ++currentIndex;
    step = 0;
    colourVertex += static_cast<std::uint32_t>(currentCount);
}

// Gives the vertex numbers of triangle k within the current entity. In a fan, k = 2 gives 0, 3, 4.
void RkAnySolidFaceTessDataIterator::TriangleCorners(std::uint32_t k, std::uint32_t corners[3]) const noexcept {
    if (InLooseTriangles()) {
        corners[0] = 0;
        corners[1] = 1;
        corners[2] = 2;
    } else if (IsFan()) {
        corners[0] = 0;
        corners[1] = k + 1;
        corners[2] = k + 2;
    } else if ((k & 1) == 0) {
        corners[0] = k;
        corners[1] = k + 1;
        corners[2] = k + 2;
    } else if (!IsTexturedKind()) {
        // Odd strip triangles are turned round to keep the orientation of the even ones: k = 1
        // gives 3, 2, 1 here and 1, 3, 2 for a textured kind, the same turning sense from a
        // different first corner.
        corners[0] = k + 2;
        corners[1] = k + 1;
        corners[2] = k;
    } else {
        corners[0] = k;
        corners[1] = k + 2;
        corners[2] = k + 1;
    }
}
