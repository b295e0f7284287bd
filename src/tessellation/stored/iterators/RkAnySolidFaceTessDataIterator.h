#pragma once
// The root of the iterators over one face of a stored tessellation: binding
// to a face record and its arrays, and the kind walk they all share (kinds in
// layout order, loose triangles one by one, fans and strips entity by entity,
// the current index, the colour and texture fields). Iterators live on the
// caller's stack; the face record and the arrays must outlive them and stay
// unchanged while they walk. The runs of the face come from the one layout
// walker (tessellation/prc/FaceTessLayout.h), pulled one at a time, so a walk
// allocates nothing: the texture buffer is made at binding only.

#include <cstdint>
#include <memory>

#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/FaceTessLayout.h"

class RkAnySolidFaceTessData;
class RkAnyTessData;

class PALVEX_API RkAnySolidFaceTessDataIterator {
public:
    static constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

    using DoneTest = bool (RkAnySolidFaceTessDataIterator::*)() const;

    // Unbound: every walk ends at once until a Reinit form with arrays.
    RkAnySolidFaceTessDataIterator() noexcept = default;
    // The tessellation's coordinates, normals, triangulated indices and
    // texture coordinates. A face whose entries pass the end of the
    // triangulated indices walks as empty.
    RkAnySolidFaceTessDataIterator(const RkAnySolidFaceTessData* face, const RkAnyTessData* tess);
    // Arrays given by the caller, who answers for their sizes.
    RkAnySolidFaceTessDataIterator(const RkAnySolidFaceTessData* face, const float* coordinates, const float* normals,
                                   const std::uint32_t* indices);
    RkAnySolidFaceTessDataIterator(const RkAnySolidFaceTessData* face, const float* coordinates, const float* normals,
                                   const float* textureCoordinates, const std::uint32_t* indices);
    RkAnySolidFaceTessDataIterator(const RkAnySolidFaceTessDataIterator&) = delete;
    RkAnySolidFaceTessDataIterator& operator=(const RkAnySolidFaceTessDataIterator&) = delete;
    virtual ~RkAnySolidFaceTessDataIterator();

    // The vertex walk (entry pointers into the triangulated indices) and its
    // pointer form (array addresses): 0 for an element, kEnd at the end.
    // The root and the triangle and outline walks hand out no vertices.
    virtual std::uint32_t GetNext(const std::uint32_t** entries);
    virtual std::uint32_t GetNext(const float** pointers);
    // kNoIndex before the first element; +1 per loose triangle, per fan or
    // strip (so after T loose triangles the first fan answers T - 1).
    virtual std::uint32_t GetCurrentIndex() const;

    // The same face from its start (the texture buffer made again when its
    // size changes), or new data bound as the constructors do.
    void Reinit();
    void Reinit(const RkAnySolidFaceTessData* face, const float* coordinates, const float* normals,
                const std::uint32_t* indices);
    void Reinit(const RkAnySolidFaceTessData* face, const float* coordinates, const float* normals,
                const float* textureCoordinates, const std::uint32_t* indices);
    void Reinit(const RkAnySolidFaceTessData* face, const RkAnyTessData* tess);

    // One step of the fan and strip walk: true when the current fan or strip
    // still has something to give under the done test (a fresh one entered
    // when it is done), false when the kind's block is exhausted. Fans and
    // strips of fewer than 3 vertices are stepped over: their entries and
    // colours passed, nothing given, the entity still counted.
    bool AdvanceEntity(DoneTest done);
    // Every vertex, or every triangle, of the current entity given.
    bool AllVerticesDone() const;
    bool AllTrianglesDone() const;

protected:
    // Positions the walk on its next element: a loose triangle (step: the
    // vertex within it in the vertex walks) or, through AdvanceEntity, a fan
    // or strip with `step` its next element. `textured` false ends the walk
    // at the first textured kind. False at the end.
    bool Seek(DoneTest done, bool textured);
    // After a loose triangle has been handed out whole: the next one.
    void FinishLooseTriangle();
    // After a vertex of the vertex walks: the next vertex, and after the
    // third of a loose triangle the current index and the next triangle.
    void StepVertex();
    // After a triangle of the triangle walks: the current index for a loose
    // triangle, the step for a fan or strip.
    void StepTriangle();

    bool InLooseTriangles() const noexcept { return palvex::detail::IsFaceTessTriangleKind(run.kind); }
    bool IsFan() const noexcept { return palvex::detail::IsFaceTessFanKind(run.kind); }
    std::uint16_t CurrentKind() const noexcept { return run.kind; }
    // The current entity has one normal (a one-normal loose triangle, or a
    // one-normal fan or strip with the single-normal flag).
    bool HasEntityNormal() const noexcept { return oneNormal; }
    bool HasSingleNormalFlag() const noexcept { return run.singleNormal; }
    std::uint32_t VertexCount() const noexcept { return static_cast<std::uint32_t>(currentCount); }
    // The vertices of triangle `k` of the current entity, in corner order.
    void TriangleCorners(std::uint32_t k, std::uint32_t corners[3]) const noexcept;
    // Entries of vertex k of the current entity.
    const std::uint32_t* PointEntry(std::uint32_t k) const noexcept { return VertexEntries(k) + pointOffset; }
    const std::uint32_t* NormalEntry(std::uint32_t k) const noexcept {
        return oneNormal ? cursor : VertexEntries(k);
    }
    const std::uint32_t* TextureEntries(std::uint32_t k) const noexcept { return VertexEntries(k) + textureOffset; }
    bool IsTexturedKind() const noexcept { return palvex::detail::IsFaceTessTexturedKind(run.kind); }
    // An address in one of the bound arrays; null when the array is not bound.
    template <class T>
    static const T* At(const T* array, std::uint32_t offset) noexcept {
        return array != nullptr ? array + offset : nullptr;
    }
    const std::uint8_t* VertexColour(std::uint32_t k) const noexcept {
        return colourCursor != nullptr ? colourCursor + static_cast<std::size_t>(k) * colourStride : nullptr;
    }

    const RkAnySolidFaceTessData* face = nullptr;
    const float* coordinates = nullptr;
    const float* normals = nullptr;
    const float* textureCoordinates = nullptr;
    const std::uint32_t* indexArray = nullptr;
    // The first entry of the current loose triangle or fan or strip.
    const std::uint32_t* cursor = nullptr;
    std::uint32_t sizePosition = 0;
    std::uint32_t currentIndex = kNoIndex;
    std::int32_t entityNumber = 0;
    std::int32_t step = 0;
    std::uint32_t firstSizeEntry = 0;
    std::uint32_t entityCount = 0;
    std::int32_t currentCount = 0;
    const std::uint32_t* pivotPoint = nullptr;
    const std::uint32_t* rememberedNormal = nullptr;
    std::uint16_t remainingKinds = 0;
    // The colour of the current entity's first vertex; null without colours.
    const std::uint8_t* colourCursor = nullptr;
    const std::uint8_t* pivotColour = nullptr;
    std::uint32_t colourStride = 0;
    std::uint32_t textureCount = 0;
    const std::uint32_t* pivotTexture = nullptr;
    std::unique_ptr<std::int32_t[]> textureBuffer;

private:
    void Bind(const RkAnySolidFaceTessData* record, const float* points, const float* vectors, const float* uvs,
              const std::uint32_t* indices);
    void Reset();
    bool PullRun(bool textured);
    void EndBlock();
    bool OpenNextEntity();
    void OpenEntity();
    void CloseEntity();
    void SetVertexLayout(bool entityNormal) noexcept;
    const std::uint32_t* VertexEntries(std::uint32_t k) const noexcept {
        return cursor + firstVertexOffset + static_cast<std::size_t>(k) * vertexStride;
    }
    const std::uint32_t* EntryAt(std::uint64_t offset) const noexcept { return indexArray + entryBase + offset; }

    palvex::detail::FaceTessLayoutCursor layout;
    palvex::detail::FaceTessRun run;
    palvex::detail::FaceTessRun ahead;
    bool runValid = false;
    bool aheadValid = false;
    bool entityOpen = false;
    bool oneNormal = false;
    bool walkable = false;
    // Entities of the current run already entered.
    std::uint32_t runEntity = 0;
    std::uint64_t entryBase = 0;
    // Vertex occurrences before the current entity (colours follow them).
    std::uint64_t colourVertex = 0;
    const std::uint8_t* colourBase = nullptr;
    std::uint32_t textureBufferSize = 0;
    std::uint32_t vertexStride = 0;
    std::uint32_t firstVertexOffset = 0;
    std::uint32_t pointOffset = 0;
    std::uint32_t textureOffset = 0;
};
