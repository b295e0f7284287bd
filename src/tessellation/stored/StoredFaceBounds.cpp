// Bounds of one stored face: its box (optionally placed by a matrix), its
// extent along given axes, and one box per entity. All of them walk the
// face's points the same way: the entities in layout order, or the first
// wire run of a face without size words.

#include <cstdint>
#include <limits>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/StoredFaceLocator.h"

namespace {

using palvex::detail::FaceTessRun;

constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

// Where the points of a walk come from: the coordinates and an index array,
// with their element counts when known. Every point read is checked against
// the known counts, so a damaged record fails instead of reading past them.
struct PointSource {
    const float* coordinates = nullptr;
    std::uint64_t coordinateCount = kUnknown;
    const std::uint32_t* indices = nullptr;
    std::uint64_t indexCount = kUnknown;
    const RkMatrix* matrix = nullptr;

    // The point whose index is entry `at` of the index array.
    bool Read(std::uint64_t at, Point3& point) const {
        if (at >= indexCount) {
            return false;
        }
        const std::uint64_t p = indices[at];
        if (p + 3 > coordinateCount) {
            return false;
        }
        point = Point3(coordinates[p], coordinates[p + 1], coordinates[p + 2]);
        if (matrix != nullptr) {
            palvex::detail::PlaceTessPoint(*matrix, point);
        }
        return true;
    }
};

// Calls begin(run) before each entity (false: the entity is passed over),
// point(p) for each of its vertices in order, end() after it. False as soon
// as a point cannot be read.
template <class Begin, class Feed, class End>
bool WalkEntityPoints(const RkAnySolidFaceTessData& face, const PointSource& source, Begin&& begin, Feed&& feed,
                      End&& end) {
    const std::uint32_t textures = face.textureIndexCount;
    const std::uint64_t first = face.startTriangulated;
    return palvex::detail::WalkFaceTessLayout(face, [&](const FaceTessRun& run) {
        for (std::uint32_t e = 0; e < run.entities && run.vertices != 0; ++e) {
            if (!begin(run)) {
                continue;
            }
            const std::uint64_t entity = first + run.firstEntry + std::uint64_t{e} * run.entriesPerEntity;
            for (std::uint32_t k = 0; k < run.vertices; ++k) {
                Point3 point;
                if (!source.Read(entity + palvex::detail::StoredEntityPointEntry(run, textures, k), point)) {
                    return false;
                }
                feed(point);
            }
            end();
        }
        return true;
    });
}

template <class Feed>
bool WalkFacePoints(const RkAnySolidFaceTessData& face, const PointSource& source, Feed&& feed) {
    return WalkEntityPoints(
        face, source, [](const FaceTessRun&) { return true; }, feed, [] {});
}

// The points of the first wire run.
template <class Feed>
bool WalkWirePoints(const RkAnySolidFaceTessData& face, const PointSource& source, Feed&& feed) {
    std::uint64_t at = face.startWire;
    for (std::uint32_t w = 0; w < face.wireSizes.size; ++w) {
        const std::uint32_t count = face.wireSizes.data[w] & FaceTessWireSizeMask;
        for (std::uint32_t i = 0; i < count; ++i, ++at) {
            Point3 point;
            if (!source.Read(at, point)) {
                return false;
            }
            feed(point);
        }
    }
    return true;
}

// The face's points from the tessellation's arrays: entities, or the first
// wire run when the face has no size words but wires. `empty` tells the
// caller a face with neither. False when an array the face needs is missing
// or a point cannot be read.
template <class Feed>
bool WalkTessellationFacePoints(const RkAnySolidFaceTessData& face, const RkAnyTessData& tessellation,
                                const RkMatrix* matrix, bool& empty, Feed&& feed) {
    empty = false;
    PointSource source;
    source.coordinates = tessellation.GetCoordinates();
    source.coordinateCount = tessellation.GetNumberOfCoordinates();
    source.matrix = matrix;
    if (source.coordinates == nullptr) {
        return false;
    }
    if (face.triangulatedSizes.size == 0 && face.wireSizes.size != 0) {
        source.indices = tessellation.GetFaceWireIndices();
        source.indexCount = tessellation.GetNumberOfWireIndices();
        return source.indices != nullptr && WalkWirePoints(face, source, feed);
    }
    empty = face.triangulatedSizes.size == 0;
    const RkgArray<std::uint32_t>* const indices = tessellation.GetTriangulatedIndices();
    if (indices == nullptr || indices->data == nullptr) {
        return false;
    }
    source.indices = indices->data;
    source.indexCount = indices->size;
    return WalkFacePoints(face, source, feed);
}

}  // namespace

std::uint32_t RkAnySolidFaceTessData::ComputeBoundingBox(const RkAnyTessData& tessellation, Box3& box,
                                                         const RkMatrix* matrix) const {
    Box3InitEmpty(box);
    bool empty = false;
    const bool read = WalkTessellationFacePoints(*this, tessellation, matrix, empty,
                                                 [&](const Point3& point) { Box3AddPoint(box, point, true); });
    if (!read || empty) {
        Box3InitEmpty(box);
        return 0xFFFFFFFF;
    }
    return 0;
}

std::uint32_t RkAnySolidFaceTessData::ComputeExtent(const RkAnyTessData& tessellation, OrientedBox3& extent) const {
    // Checked first, so that a face that fails leaves the extent as it was.
    bool empty = false;
    if (!WalkTessellationFacePoints(*this, tessellation, nullptr, empty, [](const Point3&) {})) {
        return 0xFFFFFFFF;
    }
    (void)WalkTessellationFacePoints(*this, tessellation, nullptr, empty,
                                     [&](const Point3& point) { (void)OrientedBox3AddPoint(extent, point, 1); });
    return 0;
}

std::uint32_t RkAnySolidFaceTessData::ComputeExtent(const RkAnyTessData& tessellation, std::uint32_t n,
                                                    OrientedBox3& extent) const {
    const RkgArray<std::uint32_t>* const indices = tessellation.GetTriangulatedIndices();
    if (indices == nullptr || indices->data == nullptr) {
        return 0xFFFFFFFF;
    }
    FaceTessRun found;
    bool located = false;
    if (n <= 0x7FFFFFFFu) {
        palvex::detail::WalkFaceTessLayout(*this, [&](const FaceTessRun& run) {
            if (n >= run.firstEntity + run.entities) {
                return true;
            }
            found = run;
            found.firstEntry = run.firstEntry + (n - run.firstEntity) * run.entriesPerEntity;
            found.entities = 1;
            located = true;
            return false;
        });
    }
    if (!located || found.vertices == 0) {
        return 0;
    }
    PointSource source;
    source.coordinates = tessellation.GetCoordinates();
    source.coordinateCount = tessellation.GetNumberOfCoordinates();
    source.indices = indices->data;
    source.indexCount = indices->size;
    if (source.coordinates == nullptr) {
        return 0xFFFFFFFF;
    }
    const std::uint64_t entity = std::uint64_t{startTriangulated} + found.firstEntry;
    Point3 points[2];
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t k = 0; k < found.vertices; ++k) {
            Point3& point = points[pass];
            if (!source.Read(entity + palvex::detail::StoredEntityPointEntry(found, textureIndexCount, k), point)) {
                return 0xFFFFFFFF;
            }
            if (pass == 1) {
                (void)OrientedBox3AddPoint(extent, point, 1);
            }
        }
    }
    return 0;
}

std::uint32_t RkAnySolidFaceTessData::ComputeEntityBoxes(const float* coordinates, const std::uint32_t* indices,
                                                         RkgArray<Box3>& boxes, const RkMatrix* matrix,
                                                         std::uint8_t includeTriangles) const {
    if (triangulatedSizes.size == 0 || coordinates == nullptr || indices == nullptr) {
        return 0;
    }
    // Room for this face's boxes after those the caller already holds.
    const std::uint64_t wanted = std::uint64_t{boxes.size} + GetNumberOfTriangulatedEntities();
    boxes.Reserve(static_cast<std::uint32_t>(wanted > 0xFFFFFFFFu ? 0xFFFFFFFFu : wanted));
    PointSource source;
    source.coordinates = coordinates;
    source.indices = indices;
    source.matrix = matrix;
    Box3 box;
    (void)WalkEntityPoints(
        *this, source,
        [&](const FaceTessRun& run) {
            if (includeTriangles == 0 && (run.kind == FaceTessTriangle || run.kind == FaceTessTriangleTextured)) {
                return false;
            }
            Box3InitEmpty(box);
            return true;
        },
        [&](const Point3& point) { Box3AddPoint(box, point, true); }, [&] { boxes.Append(box); });
    return 0;
}
