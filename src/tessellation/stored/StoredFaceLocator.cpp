// One stored face record: its size words, locating its entities and
// triangles, its counts, copying it, and rewriting its run of the
// triangulated indices (textured layout, merged points). Every walk goes
// through the face layout walker.

#include "tessellation/stored/StoredFaceLocator.h"

#include <algorithm>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/FaceTessQueries.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/StoredArrayMoves.h"

namespace {

using palvex::detail::FaceTessEntry;
using palvex::detail::FaceTessRun;

// The textured counterpart of a non-textured kind bit.
constexpr std::uint16_t TexturedKind(std::uint16_t kind) noexcept { return static_cast<std::uint16_t>(kind << 8); }

}  // namespace

namespace palvex::detail {

// Gives the place of a vertex's point counted from the entity's first entry. Texture entries stand
// between the normal and the point; with one normal they repeat before each point, after the
// leading normal. For vertex 3 with 2 textures this is 4 * 3 + 3 = 15 with a normal per vertex and
// 3 * 4 = 12 with one normal; without textures it is 7 and 4. The 64-bit arithmetic keeps large
// counts from wrapping.
std::uint64_t StoredEntityPointEntry(const FaceTessRun& run, std::uint32_t textures, std::uint32_t vertex) noexcept {
    const std::uint64_t t = textures;
    const std::uint64_t k = vertex;
    const bool one = palvex::detail::FaceTessRunHasOneNormal(run);
    if (!IsFaceTessTexturedKind(run.kind)) {
        return one ? k + 1 : 2 * k + 1;
    }
    return one ? (t + 1) * (k + 1) : (t + 2) * k + t + 1;
}

}  // namespace palvex::detail

// ---------------------------------------------------------------------------
// Size words and the sphere

std::uint32_t RkAnySolidFaceTessData::SizeTriangulated(std::int32_t i) const noexcept {
    // A size word may carry flags beside its count, so counts are taken through the mask and flags
    // from the raw word.
    return RawSizeTriangulated(i) & FaceTessSizeMask;
}

std::uint32_t RkAnySolidFaceTessData::RawSizeTriangulated(std::int32_t i) const noexcept {
    return palvex::detail::FaceRawSizeTriangulated(*this, i);
}

// Reads the word directly, so i must name an existing size word.
bool RkAnySolidFaceTessData::IsSingleNormal(std::int32_t i) const {
    return (triangulatedSizes[i] & FaceTessSingleNormal) != 0;
}

std::int32_t RkAnySolidFaceTessData::UpdateBoundingSphere(const Box3& box) {
    return boundingSphere.AddBox(box) == 0 ? 0 : -1;
}

// The arrays go through MoveArray, so face should not be used for them afterwards. The bounding
// sphere and extraWireSizes of this record are not touched.
std::int32_t RkAnySolidFaceTessData::TakeFromFaceTessData(RkFaceTessData& face) {
    behaviour = face.behaviour;
    startExtraWire = 0;
    for (int i = 0; i < 3; ++i) {
        carriedWords[i] = face.carriedWords[i];
    }
    palvex::detail::MoveArray(face.lineAttributes, lineAttributes);
    palvex::detail::MoveArray(face.vertexColors, vertexColors);
    palvex::detail::MoveArray(face.wireSizes, wireSizes);
    palvex::detail::MoveArray(face.triangulatedSizes, triangulatedSizes);
    startWire = face.startWire;
    startTriangulated = face.startTriangulated;
    usedEntities = face.usedEntities;
    textureIndexCount = face.textureIndexCount;
    // The face supplies no edge numbers, so each wire gets 0xFFFFFFFF to keep this array as long
    // as wireSizes. The loop depends on wireSizes having been moved in already.
    wireEdgeNumbers = RkgArray<std::uint32_t>();
    wireEdgeNumbers.SetCapacity(wireSizes.size);
    for (std::uint32_t i = 0; i < wireSizes.size; ++i) {
        wireEdgeNumbers.Append(0xFFFFFFFF);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Locating

std::int32_t LocateFaceTessEntity(const RkAnySolidFaceTessData& face, std::uint32_t* indexBase, std::int32_t n,
                                  std::uint32_t*& start, std::uint32_t& vertexCount, std::uint8_t& singleNormal,
                                  std::uint16_t& kind) {
    // A negative number is past the end: nothing before the run is read.
    palvex::detail::LocateFaceTessEntityOf(face, indexBase, n, start, vertexCount, singleNormal, kind);
    // The result is 0 for every n, so it does not tell the caller whether the entity exists.
    return 0;
}

// Finds triangle n by walking the runs and subtracting the triangles of those passed. Textured
// runs are skipped without being counted, so n numbers the remaining triangles only. On success
// corners point at the index entries themselves, not at copies; on -1 they are left as they were.
std::int32_t LocateFaceTessTriangle(const RkAnySolidFaceTessData& face, std::uint32_t* indexBase, std::int32_t n,
                                    std::uint32_t* corners[3]) {
    if (n < 0) {
        return -1;
    }
    const auto wanted = static_cast<std::uint64_t>(n);
    std::uint64_t passed = 0;
    bool found = false;
    palvex::detail::WalkFaceTessLayout(face, [&](const FaceTessRun& run) {
        if (palvex::detail::IsFaceTessTexturedKind(run.kind)) {
            return true;
        }
        const std::uint64_t triangles = run.Triangles();
        // With a run of 4 triangles followed by a strip of 3, n = 5 passes the first run and
        // becomes triangle 1 of the strip. Returning true continues the walk, false ends it.
        if (wanted >= passed + triangles) {
            passed += triangles;
            return true;
        }
        const std::uint64_t j = wanted - passed;
        const bool one = palvex::detail::FaceTessRunHasOneNormal(run);
        std::uint64_t first = run.firstEntry;
        std::uint64_t vertices[3] = {0, 1, 2};
        if (palvex::detail::IsFaceTessTriangleKind(run.kind)) {
            // Separate triangles share no vertices, so the start moves by j whole entities and the
            // vertices stay 0, 1, 2. Fans and strips keep the start and move the vertices.
            first += j * run.entriesPerEntity;
        } else if (palvex::detail::IsFaceTessFanKind(run.kind)) {
            // Vertex 0 belongs to every triangle of a fan: j = 2 gives 0, 3, 4.
            vertices[1] = j + 1;
            vertices[2] = j + 2;
        } else if (j % 2 == 0) {
            vertices[0] = j;
            vertices[1] = j + 1;
            vertices[2] = j + 2;
        } else {
            // Every second triangle of a strip runs the other way round, so its corners are taken
            // backwards to keep one orientation: j = 0 gives 0, 1, 2 and j = 1 gives 3, 2, 1.
            vertices[0] = j + 2;
            vertices[1] = j + 1;
            vertices[2] = j;
        }
        std::uint32_t* const run0 = indexBase + face.startTriangulated + first;
        for (int c = 0; c < 3; ++c) {
            // Textured runs never get here, so only two layouts remain: a leading normal before
            // all points, or a normal before each point.
            corners[c] = run0 + (one ? vertices[c] + 1 : 2 * vertices[c] + 1);
        }
        found = true;
        return false;
    });
    return found ? 0 : -1;
}

std::uint32_t GetFaceTessTriangleCoordinates(const RkAnySolidFaceTessData& face, const float* coordinates,
                                             std::uint32_t* indexBase, std::uint32_t n, const float* points[3]) {
    std::uint32_t* corners[3] = {nullptr, nullptr, nullptr};
    // Numbers above 0x7FFFFFFF would turn negative in the cast, so they are refused first.
    if (n > 0x7FFFFFFFu || LocateFaceTessTriangle(face, indexBase, static_cast<std::int32_t>(n), corners) != 0) {
        return 0xFFFFFFFF;
    }
    for (int c = 0; c < 3; ++c) {
        // The entry is already a float offset, so it is added without multiplying by 3. The
        // results point into coordinates and hold only as long as that array does.
        points[c] = coordinates + *corners[c];
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Counts

std::uint32_t RkAnySolidFaceTessData::GetNumberOfTriangles() const {
    return palvex::detail::CountFaceTriangles(*this);
}

std::uint32_t RkAnySolidFaceTessData::GetNumberOfTriangulatedEntities() const {
    // The mask has every bit set, so no kind is left out.
    return GetNumberOfEntitiesOfKinds(0xFFFF);
}

std::uint32_t RkAnySolidFaceTessData::GetNumberOfEntitiesOfKinds(std::uint16_t mask) const {
    return palvex::detail::CountFaceEntitiesOfKinds(*this, mask);
}

std::uint32_t RkAnySolidFaceTessData::GetNumberOfClosingWires() const {
    return palvex::detail::CountFaceClosingWires(*this);
}

std::uint32_t RkAnySolidFaceTessData::GetEntityTriangleCount(std::uint32_t n) const {
    return palvex::detail::FaceEntityTriangleCount(*this, n);
}

// ---------------------------------------------------------------------------
// Copies and rewrites

std::int32_t RkAnySolidFaceTessData::CopyTo(RkAnySolidFaceTessData& target) const {
    // The start positions are copied unchanged, so the copy refers to the same runs of the shared
    // arrays as this record.
    target = *this;
    return 0;
}

// Appends the face's run to target with one texture entry before every point, then points the
// record at the new run. Vertex counts do not change, so the size words stay valid as they are.
// Both refusals come before any change to the record or target.
std::uint32_t RkAnySolidFaceTessData::ConvertToTextured(const RkgArray<std::uint32_t>& source,
                                                        RkgArray<std::uint32_t>& target) {
    // Appending to the array being read could move its storage and leave the run pointer dangling.
    if (&source == &target) {
        return 0xFFFFFFFF;
    }
    const palvex::detail::FaceTessTotals totals = palvex::detail::CountFaceTessLayout(*this);
    // Textured entities would keep a T of their own that the rewritten face
    // cannot carry beside T = 1.
    if ((usedEntities & 0xEE00) != 0 || std::uint64_t{startTriangulated} + totals.entries > source.size) {
        return 0xFFFFFFFF;
    }
    // Each vertex gains one texture entry: the new run is at most 1.5 times
    // the old one (plus nothing for the single normals).
    target.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(
        0xFFFFFFFFu, std::uint64_t{target.size} + totals.entries + totals.vertexOccurrences)));
    // The walk numbers entries from the start of the face's run, so the pointer includes the old
    // start; it must be formed before startTriangulated is replaced.
    const std::uint32_t* const run = source.data + startTriangulated;
    const std::uint32_t newStart = target.size;
    // Every kind present keeps its size words, so it stays present (as its
    // textured form) even when its count is 0.
    std::uint16_t kinds = 0;
    for (const std::uint16_t kind : palvex::detail::kFaceTessKindOrder) {
        if ((usedEntities & kind) != 0) {
            kinds = static_cast<std::uint16_t>(kinds | TexturedKind(kind));
        }
    }
    palvex::detail::WalkFaceTessLayout(*this, [&](const FaceTessRun& layout) {
        // The 0 is the number of texture entries per vertex in the old layout, which has none.
        return palvex::detail::WalkFaceTessRunEntries(
            layout, 0, [&](const FaceTessRun&, std::uint32_t, std::uint32_t, FaceTessEntry what, std::uint64_t entry) {
                const std::uint32_t value = run[entry];
                if (what == FaceTessEntry::Point) {
                    // Points use three floats and texture coordinates two, so point offset 12,
                    // point 4, becomes texture offset 8. This assumes one texture pair per point,
                    // in point order. A pair 6, 12 is rewritten as 6, 8, 12.
                    target.Append(value / 3 * 2);
                }
                target.Append(value);
                return true;
            });
    });
    // The walk reads its layout from this record, so the start and kinds may change only after it
    // has finished.
    startTriangulated = newStart;
    usedEntities = kinds;
    textureIndexCount = 1;
    return 0;
}

// The record is const here: its size words and run start stay as they are, and only the entries in
// indices are open to change.
void RkAnySolidFaceTessData::RemapIndices(const RkgArray<std::uint32_t>& pointMap,
                                          const RkgArray<std::uint32_t>& normalMap,
                                          RkgArray<std::uint32_t>& indices) const {
    palvex::detail::RemapFaceTessIndices(*this, pointMap, normalMap, indices);
}
