// Outline sides of one entity of a stored face and the wires of its loops,
// as runs of points.

#include <cstdint>

#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/StoredFaceArrayChecks.h"

namespace {

// One located entity: where its run starts and how its vertices lie in it.
struct Entity {
    // Points into the caller's index array, which this struct does not own; null until Locate has
    // filled it.
    const std::uint32_t* start = nullptr;
    std::uint32_t vertices = 0;
    std::uint16_t kind = 0;
    bool single = false;
    std::uint32_t textures = 0;

    // The run entry holding vertex k's point index.
    std::uint64_t PointPosition(std::uint32_t k) const {
        // Widened to 64 bits so that the products with k below cannot wrap.
        const std::uint64_t t = textures;
        const bool textured = palvex::detail::IsFaceTessTexturedKind(kind);
        if (!textured) {
            // Without textures the entries are either normal, point pairs or one normal followed
            // by bare points, so vertex 2 has its point at entry 5 or at entry 3.
            return single ? k + 1ull : 2ull * k + 1;
        }
        // Each vertex has t texture entries ahead of its point. With t = 1, vertex 1 has its point
        // at entry 5 when every vertex brings a normal (N T P N T P), and at entry 4 when one
        // normal leads (N T P T P).
        return single ? (t + 1) * (k + 1ull) : (t + 2) * k + t + 1;
    }
    // The value is the offset of the point's x in the coordinate array, not a point number;
    // AppendPoint reads it and the two floats after it.
    std::uint32_t Point(std::uint32_t k) const { return start[PointPosition(k)]; }
};

// Bits 1 to 3 of each of the four hex digits, twelve in all; bits 0, 4, 8 and 12 do not count as a
// kind.
constexpr std::uint16_t kEntityKinds = 0xEEEE;

// False for an entity the face lacks (a count that reads negative as i32
// included) or a kind outside the twelve entity kinds.
bool Locate(const RkAnySolidFaceTessData& face, const std::uint32_t* indices, std::int32_t n, Entity& entity) {
    std::uint32_t* start = nullptr;
    std::uint8_t single = 0;
    // The cast only satisfies the locator's parameter type; the pointer that comes back is kept as
    // const and only read here.
    LocateFaceTessEntity(face, const_cast<std::uint32_t*>(indices), n, start, entity.vertices, single, entity.kind);
    entity.start = start;
    entity.single = single != 0;
    entity.textures = face.textureIndexCount;
    return entity.vertices != 0 && static_cast<std::int32_t>(entity.vertices) > 0 && start != nullptr &&
           (entity.kind & kEntityKinds) != 0;
}

// Up to n + 1 vertex numbers of one side or of the closed outline.
struct VertexRun {
    // Vertex numbers within the entity; Entity::Point turns them into coordinate offsets later.
    RkgArray<std::uint32_t> k;
    void Add(std::uint32_t v) { k.Append(v); }
};

// The vertices of a side; false for a side the shape lacks.
bool SideVertices(const Entity& e, std::int32_t side, VertexRun& run) {
    const std::uint32_t n = e.vertices;
    if (palvex::detail::IsFaceTessTriangleKind(e.kind) || palvex::detail::IsFaceTessFanKind(e.kind)) {
        const bool fan = palvex::detail::IsFaceTessFanKind(e.kind);
        // A triangle kind ends at vertex 2 whatever e.vertices holds, a fan at its last rim
        // vertex.
        const std::uint32_t last = fan ? n - 1 : 2;
        switch (side) {
            case 0:
                // A fan of two vertices gives vertex 1 alone for this side, while side 2 still
                // runs from 1 back to 0.
                if (fan && n == 2) {
                    run.Add(1);
                } else {
                    run.Add(0);
                    run.Add(1);
                }
                return true;
            case 1:
                // The rim without the centre: 1, 2, 3, 4 for a fan of five vertices, 1, 2 for a
                // triangle.
                for (std::uint32_t k = 1; k <= last; ++k) {
                    run.Add(k);
                }
                return true;
            case 2:
                run.Add(last);
                run.Add(0);
                return true;
            default:
                return false;
        }
    }
    switch (side) {
        case 0:
            run.Add(0);
            run.Add(1);
            return true;
        case 1:
            // The odd vertices form one long border of the strip: 1, 3, 5 for six vertices, 1, 3
            // for five.
            for (std::uint32_t k = 1; k < n; k += 2) {
                run.Add(k);
            }
            return true;
        case 2:
            // n - 2 wraps for one vertex and is refused by the range test.
            if ((n & 1) != 0) {
                // The closing side starts where the odd border ended. With five vertices that is
                // 3, so the side is 3, 4; with six it is 5, 4.
                run.Add(n - 2);
                run.Add(n - 1);
            } else {
                run.Add(n - 1);
                run.Add(n - 2);
            }
            return true;
        default:
            // Walks the even border backwards from the largest even vertex, 4, 2, 0 for both five
            // and six vertices. The exit test sits after the Add because k is unsigned: k >= 0
            // would always hold, and subtracting from 0 would wrap.
            for (std::uint32_t k = (n - 1) & ~1u;; k -= 2) {
                run.Add(k);
                if (k < 2) {
                    break;
                }
            }
            return true;
    }
}

// Gives the closed outline, so the first vertex comes again at the end. GetOutlineSide counts
// positions along this same order, so the two must change together.
void OutlineVertices(const Entity& e, VertexRun& run) {
    const std::uint32_t n = palvex::detail::IsFaceTessTriangleKind(e.kind) ? 3 : e.vertices;
    if (!palvex::detail::IsFaceTessStripKind(e.kind)) {
        for (std::uint32_t k = 0; k < n; ++k) {
            run.Add(k);
        }
        run.Add(0);
        return;
    }
    run.Add(0);
    for (std::uint32_t k = 1; k < n; k += 2) {
        run.Add(k);
    }
    // This border ends at vertex 0 and so closes the outline without a further Add. Six vertices
    // give 0, 1, 3, 5, 4, 2, 0.
    for (std::uint32_t k = (n - 1) & ~1u;; k -= 2) {
        run.Add(k);
        if (k < 2) {
            break;
        }
    }
}

// The coordinate array must reach p + 2, as nothing is tested here; StoredFaceFitsArrays makes
// that test for a whole face. The sums are 64-bit so that a large p does not wrap to the array's
// start.
void AppendPoint(const float* coordinates, std::uint32_t p, RkgArray<float>& out) {
    out.Append(coordinates[p]);
    out.Append(coordinates[std::uint64_t{p} + 1]);
    out.Append(coordinates[std::uint64_t{p} + 2]);
}

void AppendVertices(const Entity& e, const float* coordinates, const VertexRun& run, RkgArray<float>& out) {
    for (std::uint32_t i = 0; i < run.k.size; ++i) {
        AppendPoint(coordinates, e.Point(run.k.data[i]), out);
    }
}

}  // namespace

bool RkAnySolidFaceTessData::GetEntitySidePoints(const float* coordinates, const std::uint32_t* triangulatedIndices,
                                                 std::int32_t entity, std::int32_t side, RkgArray<float>& out) const {
    Entity e;
    if (entity == -1 || side == -1 || !Locate(*this, triangulatedIndices, entity, e)) {
        return false;
    }
    VertexRun run;
    if (!SideVertices(e, side, run)) {
        return false;
    }
    const std::uint32_t n = palvex::detail::IsFaceTessTriangleKind(e.kind) ? 3 : e.vertices;
    // The whole run is tested before anything is appended, so a refused side leaves out as it was.
    // A strip of one vertex fails here for side 0, which names vertex 1.
    for (std::uint32_t i = 0; i < run.k.size; ++i) {
        if (run.k.data[i] >= n) {
            return false;
        }
    }
    AppendVertices(e, coordinates, run, out);
    return true;
}

bool RkAnySolidFaceTessData::GetEntityOutlinePoints(const float* coordinates, const std::uint32_t* triangulatedIndices,
                                                    std::int32_t entity, RkgArray<float>& out) const {
    Entity e;
    if (entity == -1 || !Locate(*this, triangulatedIndices, entity, e)) {
        return false;
    }
    VertexRun run;
    // No range test is needed as for a single side: the outline names only vertices below the
    // entity's count, even when that count is 1.
    OutlineVertices(e, run);
    AppendVertices(e, coordinates, run, out);
    return true;
}

bool RkAnySolidFaceTessData::GetEntityBoundaryPoints(const float* coordinates,
                                                     const std::uint32_t* triangulatedIndices, std::int32_t entity,
                                                     std::int32_t side, RkgArray<float>& out) const {
    if (entity == -1) {
        return false;
    }
    // Side -1 stands for the whole outline; GetEntitySidePoints itself refuses it.
    if (side == -1) {
        return GetEntityOutlinePoints(coordinates, triangulatedIndices, entity, out);
    }
    return GetEntitySidePoints(coordinates, triangulatedIndices, entity, side, out);
}

std::int32_t RkAnySolidFaceTessData::GetOutlineSide(const std::uint32_t* triangulatedIndices, std::int32_t entity,
                                                    std::int32_t position, bool& corner) const {
    corner = false;
    Entity e;
    if (!Locate(*this, triangulatedIndices, entity, e)) {
        return -1;
    }
    const auto n = static_cast<std::int32_t>(e.vertices);
    // In the outline 0, 1, 2, 0 the side starting at position p is side p, so the position is the
    // answer.
    if (palvex::detail::IsFaceTessTriangleKind(e.kind)) {
        return position;
    }
    if (palvex::detail::IsFaceTessFanKind(e.kind)) {
        // A rim that comes back to its first point has one side only; so has
        // a fan too short to have a rim (vertex 1 is not read then).
        bool special = n <= 2;
        if (!special && (e.kind == FaceTessFanTextured || e.kind == FaceTessFanOneNormalTextured)) {
            special = e.Point(1) == e.Point(e.vertices - 1);
        }
        if (special) {
            return position < n ? 0 : -1;
        }
        // With five vertices the outline is 0, 1, 2, 3, 4, 0: position 0 starts side 0, positions
        // 1 to 3 lie on the rim, and position 4 starts the way back to the centre.
        corner = position == 0 || position == 1 || position == n - 1;
        if (position < 1) {
            return 0;
        }
        return position == n - 1 ? 2 : 1;
    }
    // The strip has h odd vertices, which fill outline positions 1 to h; the even ones follow from
    // h + 1 to n. For six vertices h is 3: position 3 is vertex 5 and starts side 2, position 4 is
    // vertex 4 and starts side 3.
    const std::int32_t h = n / 2;
    corner = position == 0 || position == 1 || position == h || position == h + 1 || position == n;
    if (position < 1) {
        return 0;
    }
    if (position < h) {
        return 1;
    }
    if (position == h) {
        return 2;
    }
    // Position n is the repeated first vertex and still counts to side 3.
    return position > n ? -1 : 3;
}

bool RkAnySolidFaceTessData::GetWirePoints(const float* coordinates, const std::uint32_t* wireIndices,
                                           std::int32_t loop, std::int32_t edge, RkgArray<float>& out) const {
    // Position in wireIndices of the current wire. The append lambda sees it by reference, so it
    // may move on only after the wire has been appended, and must move past skipped wires too.
    std::uint64_t c = startWire;
    const auto append = [&](std::uint32_t j) {
        // The size word also carries flags such as the closing one, so it is masked wherever it
        // serves as a count.
        const std::uint32_t count = wireSizes.data[j] & FaceTessWireSizeMask;
        for (std::uint32_t k = 0; k < count; ++k) {
            AppendPoint(coordinates, wireIndices[c + k], out);
        }
    };
    const auto closing = [&](std::uint32_t j) { return (wireSizes.data[j] & FaceTessWireClosing) != 0; };
    if (loop == -1) {
        for (std::uint32_t j = 0; j < wireSizes.size; ++j) {
            append(j);
            c += wireSizes.data[j] & FaceTessWireSizeMask;
        }
        return true;
    }
    std::int32_t l = 0;
    if (edge != -1) {
        std::int32_t e = 0;
        for (std::uint32_t j = 0; j < wireSizes.size; ++j) {
            // Edges are counted only inside the wanted loop, starting at 0. If the loop has too
            // few, l moves on, nothing matches any more and the result is false with nothing
            // appended.
            if (l == loop) {
                if (e == edge) {
                    append(j);
                    return true;
                }
                ++e;
            }
            c += wireSizes.data[j] & FaceTessWireSizeMask;
            if (closing(j)) {
                ++l;
            }
        }
        return false;
    }
    for (std::uint32_t j = 0; j < wireSizes.size; ++j) {
        if (l == loop) {
            append(j);
        }
        c += wireSizes.data[j] & FaceTessWireSizeMask;
        if (closing(j)) {
            ++l;
            // The loop counts as found once its closing wire has passed, which also stops the walk
            // before the next loop.
            if (l > loop) {
                return true;
            }
        }
    }
    return false;
}

namespace palvex::detail {

bool StoredFaceFitsArrays(const RkAnySolidFaceTessData& face, const RkStoredSTessData& tessellation) {
    const std::uint64_t points = tessellation.coordinates.size;
    const RkgArray<std::uint32_t>& triangulated = tessellation.triangulatedIndices;
    const std::uint64_t first = face.startTriangulated;
    // Comes before the walk, which reads these entries to get at the point indices.
    if (first + CountFaceTessLayout(face).entries > triangulated.size) {
        return false;
    }
    bool fits = true;
    WalkFaceTessEntries(face, [&](const FaceTessRun&, std::uint32_t, std::uint32_t, FaceTessEntry what,
                                  std::uint64_t entry) {
        // A point needs three floats from its offset on: with nine coordinates offset 6 passes and
        // 7 is refused.
        if (what == FaceTessEntry::Point && std::uint64_t{triangulated.data[first + entry]} + 3 > points) {
            fits = false;
        }
        return fits;
    });
    std::uint64_t wire = face.startWire;
    for (std::uint32_t j = 0; fits && j < face.wireSizes.size; ++j) {
        const std::uint32_t count = face.wireSizes.data[j] & FaceTessWireSizeMask;
        // The wire's range is tested before its indices are read, in 64 bits so that the sum
        // cannot wrap.
        if (wire + count > tessellation.wireIndices.size) {
            return false;
        }
        for (std::uint32_t k = 0; k < count; ++k) {
            if (std::uint64_t{tessellation.wireIndices.data[wire + k]} + 3 > points) {
                return false;
            }
        }
        wire += count;
    }
    return fits;
}

}  // namespace palvex::detail
