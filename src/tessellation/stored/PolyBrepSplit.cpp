/*
 * Breaks poly B-rep data into pieces of one entity each, and measures and checks such pieces
 * before they are written out. The split visits the entity kinds in a fixed order with one running
 * entity number, which a forward-only cursor matches against the style ranges. Pieces, styles and
 * behaviours are parallel arrays, so index i means the same piece in all three. Counting and
 * checking choose kinds by a piece's used-entities flag, so that flag has to be current before
 * either runs.
 */
#include "tessellation/stored/PolyBrepSplit.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPolyBrepData.h"

namespace {

// The cursor only moves forward: entities are asked for in ascending order.
class StyleCursor {
public:
    // Keeps a reference, so the ranges must outlive the cursor and stay unchanged while it is in
    // use.
    explicit StyleCursor(const RkgArray<PolyBrepStyleRange>& ranges) : ranges(ranges) {}

    std::uint16_t StyleOf(std::int64_t entity) {
        // With ranges 0..1 and 4..4, entity 2 moves the cursor to the second range, whose first is
        // still ahead, so 2 and 3 get 0xFFFF and 4 gets that range's style. An empty range such as
        // first 2, last 1 is passed over at entity 2.
        while (at < ranges.size && ranges.data[at].last < entity) {
            ++at;
        }
        if (at < ranges.size && ranges.data[at].first <= entity) {
            return ranges.data[at].styleIndex;
        }
        return 0xFFFF;
    }

private:
    const RkgArray<PolyBrepStyleRange>& ranges;
    std::uint32_t at = 0;
};

// The entity number and the cursor are references, so the next kind carries on where this one
// stopped.
template <class Entity>
void SplitKind(const RkPolyBrepData& data, const RkgArray<Entity>& entities,
               RkgArray<Entity>& (*arrayOf)(RkPolyBrepData&), StyleCursor& cursor, std::int64_t& entity,
               palvex::detail::PolyBrepSplit& out) {
    for (std::uint32_t i = 0; i < entities.size; ++i, ++entity) {
        // Sharing the pool keeps the copied entity's offsets valid without renumbering.
        const RkgCountedPtr<RkPolyBrepData> piece(new RkPolyBrepData(data.pool, data.Tolerance));
        arrayOf(*piece).Append(entities.data[i]);
        // Has to follow the append, since CountPieceEntries and CheckPieceOffsets look only at
        // kinds the flag reports.
        piece->ComputeUsedEntitiesFlag();
        out.pieces.Append(piece);
        out.styles.Append(cursor.StyleOf(entity));
        // Placeholder that keeps the arrays the same length; SplitMergedPiece overwrites it.
        out.behaviours.Append(0);
    }
}

void CheckPoint(std::uint32_t offset, std::uint32_t floats) {
    // Widened because offset 0xFFFFFFFE plus 3 would wrap to 1 in 32 bits and pass. With 9 floats,
    // offset 6 is the last one accepted.
    if (std::uint64_t{offset} + 3 > floats) {
        RaiseStrongAssert();
    }
}

// Overloads pick the check by vertex type: a point and normal pair has both offsets tested, a bare
// offset only its point. The limits count floats, not triples.
struct OffsetCheck {
    std::uint32_t points;
    std::uint32_t normals;

    void Vertex(const PointNormalIndex& v) const {
        CheckPoint(v.point, points);
        CheckPoint(v.normal, normals);
    }
    void Vertex(std::uint32_t v) const { CheckPoint(v, points); }
    void Triangle(const TriangleIndices& t) const {
        for (const PointNormalIndex& v : t.corners) {
            Vertex(v);
        }
    }
    void Triangle(const TriangleOneNormal& t) const {
        for (std::uint32_t v : t.points) {
            Vertex(v);
        }
    }
    template <class Vertices>
    void Run(const Vertices& vertices) const {
        for (std::uint32_t k = 0; k < vertices.size; ++k) {
            Vertex(vertices.data[k]);
        }
    }
    template <class Triangulation>
    void Triangulated(const Triangulation& t) const {
        for (std::uint32_t k = 0; k < t.Triangles.size; ++k) {
            Triangle(t.Triangles.data[k]);
        }
        for (std::uint32_t k = 0; k < t.Fans.size; ++k) {
            Run(VerticesOf(t.Fans.data[k]));
        }
        for (std::uint32_t k = 0; k < t.Strips.size; ++k) {
            Run(VerticesOf(t.Strips.data[k]));
        }
    }

    // These overloads let Run walk fans and strips of both vertex kinds, whose index arrays have
    // different names.
    static const RkgArray<PointNormalIndex>& VerticesOf(const RkTriangleFan& e) { return e.Indices; }
    static const RkgArray<PointNormalIndex>& VerticesOf(const RkTriangleStripe& e) { return e.Indices; }
    static const RkgArray<std::uint32_t>& VerticesOf(const RkTriangleFanNoNormal& e) { return e.PointIndices; }
    static const RkgArray<std::uint32_t>& VerticesOf(const RkTriangleStripeNoNormal& e) { return e.PointIndices; }
};

// Entries of a one-normal fan or strip: its points and one normal, or a
// normal per point.
template <class Run>
void CountOneNormalRun(const Run& run, std::uint64_t& indices, std::uint64_t& normalFloats) {
    // Five points with a single normal add 6 entries and 3 normal floats; with any other normal
    // array size they add 10 entries and 15 floats.
    const std::uint64_t n = run.PointIndices.size;
    if (run.Normals.size == 3) {
        indices += n + 1;
        normalFloats += 3;
    } else {
        indices += 2 * n;
        normalFloats += 3 * n;
    }
}

}  // namespace

bool palvex::detail::StyleRangesHold(const RkPolyBrepData& data) {
    // Signed 64-bit values keep first - 1 and last + 1 from wrapping at the ends of the 32-bit
    // range.
    const std::int64_t entities = data.GetNumberOfEntities();
    std::int64_t next = 0;
    for (std::uint32_t i = 0; i < data.StyleRanges.size; ++i) {
        const PolyBrepStyleRange& range = data.StyleRanges.data[i];
        const std::int64_t first = range.first;
        const std::int64_t last = range.last;
        // For 5 entities, 0..1, then the empty 2..1, then 2..4 pass: next goes 2, 2, 5. A range
        // starting at 1 after 0..1 fails because next is already 2. Gaps are allowed.
        if (first < next || last < first - 1 || last >= entities) {
            return false;
        }
        next = last + 1;
    }
    return true;
}

void palvex::detail::SplitIntoPieces(const RkPolyBrepData& data, std::uint8_t mask, PolyBrepSplit& out) {
    const std::uint8_t used = static_cast<std::uint8_t>(data.GetUsedEntitiesFlag() & mask);
    // An upper bound: kinds excluded by the mask reserve room but add no pieces.
    const std::uint32_t n = out.pieces.size + data.GetNumberOfEntities();
    out.pieces.Reserve(n);
    out.styles.Reserve(n);
    out.behaviours.Reserve(n);
    StyleCursor cursor(data.StyleRanges);
    std::int64_t entity = 0;
    // A skipped kind does not advance the entity number: with two poly faces masked out, the first
    // triangle is entity 0.
    const auto kind = [&](std::uint8_t bit, const auto& entities, auto arrayOf) {
        if ((used & bit) != 0) {
            SplitKind(data, entities, arrayOf, cursor, entity, out);
        }
    };
    // The order of these calls sets the entity numbers that the ranges are matched against, so it
    // must not change. The unary plus turns each lambda into a plain function pointer, which
    // template deduction in SplitKind requires.
    kind(kPolyBrepPolyFaces, data.PolyFaces, +[](RkPolyBrepData& d) -> RkgArray<RkPolyFace>& { return d.PolyFaces; });
    kind(kPolyBrepTriangles, data.Triangles,
         +[](RkPolyBrepData& d) -> RkgArray<TriangleIndices>& { return d.Triangles; });
    kind(kPolyBrepFans, data.Fans, +[](RkPolyBrepData& d) -> RkgArray<RkTriangleFan>& { return d.Fans; });
    kind(kPolyBrepStrips, data.Strips, +[](RkPolyBrepData& d) -> RkgArray<RkTriangleStripe>& { return d.Strips; });
    kind(kPolyBrepPolyFacesOneNormal, data.PolyFacesOneNormal,
         +[](RkPolyBrepData& d) -> RkgArray<RkPolyFaceNoNormal>& { return d.PolyFacesOneNormal; });
    kind(kPolyBrepTrianglesOneNormal, data.TrianglesOneNormal,
         +[](RkPolyBrepData& d) -> RkgArray<TriangleOneNormal>& { return d.TrianglesOneNormal; });
    kind(kPolyBrepFansOneNormal, data.FansOneNormal,
         +[](RkPolyBrepData& d) -> RkgArray<RkTriangleFanNoNormal>& { return d.FansOneNormal; });
    kind(kPolyBrepStripsOneNormal, data.StripsOneNormal,
         +[](RkPolyBrepData& d) -> RkgArray<RkTriangleStripeNoNormal>& { return d.StripsOneNormal; });
}

// Adds to both totals without resetting them, so a caller can sum over several pieces starting
// from zero.
void palvex::detail::CountPieceEntries(const RkPolyBrepData& piece, std::uint64_t& indices,
                                       std::uint64_t& normalFloats) {
    const std::uint8_t used = piece.GetUsedEntitiesFlag();
    if ((used & kPolyBrepTriangles) != 0) {
        // Three corners, each a point and a normal entry. Kinds with a normal per vertex add no
        // normal floats, as their normals are offsets into the pool.
        indices += 6ull * piece.Triangles.size;
    }
    const auto perVertex = [&](const auto& runs) {
        for (std::uint32_t i = 0; i < runs.size; ++i) {
            indices += 2ull * runs.data[i].Indices.size;
        }
    };
    const auto oneNormal = [&](const auto& runs) {
        for (std::uint32_t i = 0; i < runs.size; ++i) {
            CountOneNormalRun(runs.data[i], indices, normalFloats);
        }
    };
    if ((used & kPolyBrepFans) != 0) {
        perVertex(piece.Fans);
    }
    if ((used & kPolyBrepStrips) != 0) {
        perVertex(piece.Strips);
    }
    if ((used & kPolyBrepPolyFaces) != 0) {
        for (std::uint32_t i = 0; i < piece.PolyFaces.size; ++i) {
            const auto& t = piece.PolyFaces.data[i].Triangulation;
            if (t) {
                indices += 6ull * t->Triangles.size;
                perVertex(t->Fans);
                perVertex(t->Strips);
            }
        }
    }
    if ((used & kPolyBrepTrianglesOneNormal) != 0) {
        // Three points and one normal entry per triangle: 10 triangles add 40 entries and 30
        // normal floats.
        indices += 4ull * piece.TrianglesOneNormal.size;
        normalFloats += 3ull * piece.TrianglesOneNormal.size;
    }
    if ((used & kPolyBrepFansOneNormal) != 0) {
        oneNormal(piece.FansOneNormal);
    }
    if ((used & kPolyBrepStripsOneNormal) != 0) {
        oneNormal(piece.StripsOneNormal);
    }
    if ((used & kPolyBrepPolyFacesOneNormal) != 0) {
        for (std::uint32_t i = 0; i < piece.PolyFacesOneNormal.size; ++i) {
            const auto& t = piece.PolyFacesOneNormal.data[i].Triangulation;
            if (!t) {
                continue;
            }
            indices += 4ull * t->Triangles.size;
            normalFloats += 3ull * t->Triangles.size;
            const auto runs = [&](const auto& list) {
                for (std::uint32_t k = 0; k < list.size; ++k) {
                    // Inside a poly face a run counts one normal whatever its own normal array
                    // holds, unlike CountOneNormalRun: 5 points add 6 entries and 3 floats.
                    indices += std::uint64_t{list.data[k].PointIndices.size} + 1;
                    normalFloats += 3;
                }
            };
            runs(t->Fans);
            runs(t->Strips);
        }
    }
}

void palvex::detail::CheckPieceOffsets(const RkPolyBrepData& piece, std::uint32_t pointFloats,
                                       std::uint32_t normalFloats, bool withPolyFaces) {
    const OffsetCheck check{pointFloats, normalFloats};
    const std::uint8_t used = piece.GetUsedEntitiesFlag();
    const auto triangles = [&](const auto& list) {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            check.Triangle(list.data[i]);
        }
    };
    const auto runs = [&](const auto& list) {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            check.Run(OffsetCheck::VerticesOf(list.data[i]));
        }
    };
    const auto faces = [&](const auto& list) {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            // A face without a triangulation has no offsets to check, matching the count, which
            // adds nothing for it.
            if (list.data[i].Triangulation) {
                check.Triangulated(*list.data[i].Triangulation);
            }
        }
    };
    if ((used & kPolyBrepPolyFaces) != 0 && withPolyFaces) faces(piece.PolyFaces);
    if ((used & kPolyBrepTriangles) != 0) triangles(piece.Triangles);
    if ((used & kPolyBrepFans) != 0) runs(piece.Fans);
    if ((used & kPolyBrepStrips) != 0) runs(piece.Strips);
    if ((used & kPolyBrepPolyFacesOneNormal) != 0 && withPolyFaces) faces(piece.PolyFacesOneNormal);
    if ((used & kPolyBrepTrianglesOneNormal) != 0) triangles(piece.TrianglesOneNormal);
    if ((used & kPolyBrepFansOneNormal) != 0) runs(piece.FansOneNormal);
    if ((used & kPolyBrepStripsOneNormal) != 0) runs(piece.StripsOneNormal);
}

void palvex::detail::SplitMergedPiece(const RkPolyBrepData& merged, const RkgArray<std::uint16_t>& styleIndices,
                                      const RkgArray<std::uint8_t>& behaviourBytes, PolyBrepSplit& out) {
    // Mask 0xFF admits every kind, so entity numbers cover the whole merged piece and line up with
    // its ranges.
    SplitIntoPieces(merged, 0xFF, out);
    const bool ranged = merged.StyleRanges.size != 0;
    const std::uint16_t common = styleIndices.size != 0 ? styleIndices.data[0] : 0xFFFF;
    const std::uint8_t behaviour = behaviourBytes.size != 0 ? behaviourBytes.data[0] : 1;
    // Runs over everything in out, not only the pieces just added, so out should arrive empty.
    // With ranges present the styles found by the cursor stay, including 0xFFFF for entities
    // outside them.
    for (std::uint32_t i = 0; i < out.pieces.size; ++i) {
        if (!ranged) {
            out.styles.data[i] = common;
        }
        out.behaviours.data[i] = behaviour;
    }
}
