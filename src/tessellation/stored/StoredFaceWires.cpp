// Wires a stored face draws over its triangles: its border cut at corners,
// one wire per border loop, one per run shared with a neighbouring face, or
// one per piece of every entity outline; and the outline edges from which a
// tessellation tells whether it is closed.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/FaceBorderWires.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/RkTessConversionBuffer.h"
#include "tessellation/stored/iterators/RkAnyIteratorEntitiesBounds.h"

namespace {

constexpr std::uint32_t kFailed = 0xFFFFFFFF;
constexpr std::uint32_t kNoEdgeNumber = 0xFFFFFFFF;
constexpr std::uint32_t kNotLinked = 0xFFFFFFFF;
// States of a border record.
constexpr std::uint32_t kFree = 99;
constexpr std::uint32_t kTaken = 33;

using palvex::detail::UnorderedTessEdge;

// Calls visit(ring) for every entity outline of the face (loose triangles,
// fans and strips of at least 3 vertices); a face whose entries pass the
// tessellation's indices walks as empty.
template <class Visit>
void ForEachOutline(const RkAnySolidFaceTessData& face, const RkStoredSTessData& tessellation, Visit&& visit) {
    RkAnyIteratorEntitiesBounds outlines(&face, &tessellation);
    RkgArray<std::uint32_t> ring;
    while (outlines.GetNext(ring) == 0) {
        // Visitors rely on this test: AppendDistinctSteps reads the first and the last entry of a
        // ring without looking at its size.
        if (ring.size != 0) {
            visit(ring);
        }
    }
}

// The edges of one ring with repeated points passed over. In a ring of three
// points a repeat ends the walk at once; when the repeat is r1 = r0 the
// closing edge is taken to r2.
void AppendDistinctSteps(const RkgArray<std::uint32_t>& ring, RkgArray<RkTessEdge>& edges) {
    const std::uint32_t* r = ring.data;
    const std::uint32_t m = ring.size;
    // `q` is the last distinct point, so a repeat adds no edge from a point to itself. The ring 4,
    // 7, 7, 2 gives the edges 4-7 and 7-2 in the loop, then 4-2 as the closing edge.
    std::uint32_t q = r[0];
    std::uint32_t lastRead = r[m - 1];
    for (std::uint32_t i = 1; i < m; ++i) {
        if (r[i] == q) {
            if (m == 3) {
                lastRead = r[2];
                break;
            }
            continue;
        }
        edges.Append(UnorderedTessEdge(q, r[i]));
        q = r[i];
    }
    // A ring that already ends on its first point needs no closing edge.
    if (lastRead != r[0]) {
        edges.Append(UnorderedTessEdge(r[0], lastRead));
    }
}

std::uint32_t ReserveForTriangles(std::uint32_t triangles, const RkStoredSTessData& tessellation) {
    // Three edges per triangle, formed in 64 bits so that the product cannot wrap, and capped by
    // the stored indices so that a damaged triangle count cannot force a huge reservation.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(3ull * triangles, tessellation.triangulatedIndices.size));
}

// Both directions of every border edge, sorted, each linked to its reverse.
// Records are RkTessEdge (start, end, state, position of the reverse).
RkgArray<RkTessEdge> BorderTable(const RkgArray<RkTessEdge>& border) {
    RkgArray<RkTessEdge> table;
    table.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(2ull * border.size, 0xFFFFFFFFu)));
    for (std::uint32_t i = 0; i < border.size; ++i) {
        table.Append(RkTessEdge{border.data[i].first, border.data[i].second, kFree, kNotLinked});
        table.Append(RkTessEdge{border.data[i].second, border.data[i].first, kFree, kNotLinked});
    }
    RkTessEdge* begin = table.data;
    RkTessEdge* end = table.data + table.size;
    // Sorting has to come before linking, since the links are positions in the table. It also
    // brings the records that leave the same point together, which ChainBorderTable depends on.
    std::sort(begin, end, palvex::detail::TessEdgeLess);
    for (std::uint32_t i = 0; i < table.size; ++i) {
        // Each match below links both records at once, so the second one of a pair is already done
        // when the loop reaches it.
        if (table.data[i].secondFace != kNotLinked) {
            continue;
        }
        const RkTessEdge reverse{table.data[i].second, table.data[i].first, 0, 0};
        RkTessEdge* found = std::lower_bound(begin, end, reverse, palvex::detail::TessEdgeLess);
        if (found != end && CompareTessEdges(*found, reverse) == 0) {
            const auto at = static_cast<std::uint32_t>(found - begin);
            table.data[i].secondFace = at;
            found->secondFace = i;
        }
    }
    return table;
}

// Border loops chained through the table: every chain's points one after
// the other in `points`, its point count in `sizes`. A loop's last point
// repeats its first; a chain stops where no record continues it.
void ChainBorderTable(RkgArray<RkTessEdge>& table, RkgArray<std::uint32_t>& points, RkgArray<std::uint32_t>& sizes) {
    // Signed: a chain that stops counts its last record twice.
    std::int64_t remaining = table.size;
    const std::uint32_t last = table.size - 1;
    std::uint32_t scan = 0;
    const auto take = [&](std::uint32_t at) {
        // Both directions are marked, so an edge walked one way is not started again the other
        // way.
        table.data[at].firstFace = kTaken;
        const std::uint32_t reverse = table.data[at].secondFace;
        if (reverse != kNotLinked) {
            table.data[reverse].firstFace = kTaken;
        }
        remaining -= 2;
    };
    while (remaining >= 1) {
        // No record goes back to kFree, so `scan` only moves forward and the search for chain
        // starts passes over the table once in total.
        while (scan < table.size && table.data[scan].firstFace != kFree) {
            ++scan;
        }
        if (scan == table.size) {
            return;
        }
        std::uint32_t current = scan;
        const std::uint32_t s = table.data[current].first;
        std::uint32_t end = table.data[current].second;
        const std::uint32_t before = points.size;
        points.Append(s);
        points.Append(end);
        // `remaining` falls by two with each step, which ends the walk even if the chain does not
        // come back to its start.
        while (remaining > 0 && end != s) {
            take(current);
            const std::uint32_t r = table.data[current].secondFace;
            if (r == kNotLinked) {
                break;
            }
            std::uint32_t next;
            // The reverse of the current record starts at `end`, so the record that continues the
            // chain is looked for right beside it. The triangle 1, 2, 3 sorts to (1,2) (1,3) (2,1)
            // (2,3) (3,1) (3,2). From record 0 the reverse is 2, so record 3 follows; its reverse
            // is 5, the last, so record 4 follows and leads back to 1. The points are 1, 2, 3, 1
            // and the size is 4.
            if (r != last) {
                next = r + 1;
                if (table.data[next].first != end) {
                    next = r == 0 ? r : r - 1;
                }
            } else {
                next = r - 1;
                if (table.data[next].first != end) {
                    next = r;
                }
            }
            if (table.data[next].first != end) {
                break;
            }
            end = table.data[next].second;
            current = next;
            points.Append(end);
        }
        // The loop marks a record only when it moves on from it, so the record that closed the
        // loop is still unmarked here.
        take(current);
        sizes.Append(points.size - before);
    }
}

// The face's wires start where its new points are appended.
void PrepareWires(RkAnySolidFaceTessData& face, RkStoredSTessData& tessellation, std::uint32_t borderRecords) {
    // A face that already has wires keeps its startWire, and the new size words follow the old
    // ones.
    if (face.wireSizes.size != 0) {
        return;
    }
    face.wireSizes.Reserve(10);
    face.wireEdgeNumbers.Reserve(10);
    face.startWire = tessellation.wireIndices.size;
    if (face.startWire == 0) {
        // The table holds two records per edge, so half its size is the number of edges; one more
        // leaves room for the point that closes a single loop.
        tessellation.wireIndices.Reserve(borderRecords / 2 + 1);
        face.wireEdgeNumbers.Reserve(borderRecords / 2 + 1);
    }
}

void AppendWireWord(RkAnySolidFaceTessData& face, std::uint32_t count, bool closing) {
    // The size and the flag share one 16-bit word, so callers must keep `count` within
    // FaceTessWireSizeMask. Each size word gets an entry in wireEdgeNumbers, which keeps the two
    // arrays parallel.
    face.wireSizes.Append(static_cast<std::uint16_t>(count | (closing ? FaceTessWireClosing : 0)));
    face.wireEdgeNumbers.Append(kNoEdgeNumber);
}

// A run of points as one wire, or as joined wires when a size word cannot
// hold it; the last carries the closing flag when asked.
void AppendRunAsWires(RkAnySolidFaceTessData& face, RkgArray<std::uint32_t>& wireIndices, const std::uint32_t* run,
                      std::uint32_t count, bool closing) {
    std::uint32_t from = 0;
    for (;;) {
        const std::uint32_t length = std::min<std::uint32_t>(count - from, FaceTessWireSizeMask);
        for (std::uint32_t k = 0; k < length; ++k) {
            wireIndices.Append(run[from + k]);
        }
        const bool end = from + length == count;
        AppendWireWord(face, length, closing && end);
        // A piece shorter than two points would not move `from` forward, so the loop has to end
        // here as well.
        if (end || length < 2) {
            return;
        }
        // The next piece starts on the last point of this one, so the joined wires leave no gap.
        // If a word could hold only 4 points, a run of 6 would become points 0 to 3 and points 3
        // to 5.
        from += length - 1;
    }
}

// The outline edges of the face with repeats passed over, and its border.
struct FaceBorder {
    RkgArray<RkTessEdge> edges;
    RkgArray<RkTessEdge> table;
};

void FindBorder(const RkAnySolidFaceTessData& face, const RkStoredSTessData& tessellation, std::uint32_t triangles,
                FaceBorder& border, RkgArray<RkFaceEdgePair>* pairs) {
    border.edges.Reserve(ReserveForTriangles(triangles, tessellation));
    ForEachOutline(face, tessellation, [&](const RkgArray<std::uint32_t>& ring) {
        const std::uint32_t before = border.edges.size;
        AppendDistinctSteps(ring, border.edges);
        // The pairs are taken before KeepBorderEdges reduces the list, so they cover all outline
        // edges of the face and not just its border.
        if (pairs != nullptr) {
            for (std::uint32_t i = before; i < border.edges.size; ++i) {
                pairs->Append(RkFaceEdgePair{border.edges.data[i].first, border.edges.data[i].second});
            }
        }
    });
    palvex::detail::KeepBorderEdges(border.edges);
    border.table = BorderTable(border.edges);
}

Point3 UnitBetween(const float* coordinates, std::uint32_t from, std::uint32_t to) {
    // Entries are float positions, widened to 64 bits before 1 or 2 is added so that a large entry
    // cannot wrap to the front of the array.
    Point3 d(double(coordinates[to]) - double(coordinates[from]),
             double(coordinates[std::uint64_t{to} + 1]) - double(coordinates[std::uint64_t{from} + 1]),
             double(coordinates[std::uint64_t{to} + 2]) - double(coordinates[std::uint64_t{from} + 2]));
    Vector3Normalize(d);
    return d;
}

double Length(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

}  // namespace

std::int32_t RkAnySolidFaceTessData::CollectBorderEdges(const RkStoredSTessData& tessellation,
                                                        std::uint32_t faceNumber,
                                                        RkTessConversionBuffer& table) const {
    const std::uint32_t triangles = GetNumberOfTriangles();
    if (triangles == 0) {
        return 0;
    }
    RkAnyIteratorEntitiesBounds outlines(this, &tessellation);
    // The rings are pulled from the iterator one at a time, until GetNext returns something other
    // than 0.
    palvex::detail::EnterFaceBorderEdges(
        triangles, tessellation.triangulatedIndices.size,
        [&](RkgArray<std::uint32_t>& ring) { return outlines.GetNext(ring) == 0; }, table, faceNumber);
    return 0;
}

std::int32_t RkAnySolidFaceTessData::BuildNeighbourWires(RkStoredSTessData& tessellation, std::uint32_t faceNumber,
                                                         RkTessConversionBuffer& table) {
    const std::uint32_t triangles = GetNumberOfTriangles();
    if (triangles == 0) {
        return 0;
    }
    if (wireSizes.size == 0) {
        wireEdgeNumbers.Reserve(10);
    }
    const std::uint32_t added =
        palvex::detail::BuildFaceNeighbourWires(*this, tessellation.wireIndices, triangles, table, faceNumber);
    // BuildFaceNeighbourWires reports how many wires it added; each needs an edge number, or
    // wireEdgeNumbers would fall out of step with wireSizes.
    for (std::uint32_t i = 0; i < added; ++i) {
        wireEdgeNumbers.Append(kNoEdgeNumber);
    }
    return 0;
}

std::int32_t RkAnySolidFaceTessData::BuildBorderWires(RkStoredSTessData& tessellation) {
    const std::uint32_t triangles = GetNumberOfTriangles();
    if (triangles == 0) {
        return 0;
    }
    FaceBorder border;
    FindBorder(*this, tessellation, triangles, border, nullptr);
    // A face without a border gets no wires here and still succeeds, while ComputeWireEdges turns
    // to the entity outlines in that case.
    if (border.table.size == 0) {
        return 0;
    }
    RkgArray<std::uint32_t> points;
    RkgArray<std::uint32_t> sizes;
    points.Reserve(border.table.size / 2 + 1);
    ChainBorderTable(border.table, points, sizes);
    PrepareWires(*this, tessellation, border.table.size);
    std::uint32_t at = 0;
    for (std::uint32_t c = 0; c < sizes.size; ++c) {
        // Every chain ends with the closing flag. A chain too long for one size word carries it on
        // its last piece only.
        AppendRunAsWires(*this, tessellation.wireIndices, points.data + at, sizes.data[c], true);
        at += sizes.data[c];
    }
    return 0;
}

void RkAnySolidFaceTessData::CollectEntityEdges(const RkStoredSTessData& tessellation, std::uint32_t /*faceNumber*/,
                                                RkgArray<RkFaceEdgePair>& pairs) const {
    RkgArray<RkTessEdge> edges;
    ForEachOutline(*this, tessellation,
                   [&](const RkgArray<std::uint32_t>& ring) { palvex::detail::AppendRingSteps(ring, edges); });
    // No border filter is applied, so an edge that two outlines share is reported once for each of
    // them.
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        pairs.Append(RkFaceEdgePair{edges.data[i].first, edges.data[i].second});
    }
}

std::uint32_t RkAnySolidFaceTessData::BuildEntityEdgeWires(RkStoredSTessData& tessellation) {
    if (wireSizes.size == 0) {
        startWire = tessellation.wireIndices.size;
    }
    // An estimate of the number of pieces, used for reservations and to refuse a face without
    // entities. Two entities of the 0x2222 kinds and one of the 0x8888 kinds give 3 * 2 + 4 * 1 =
    // 10.
    const std::uint64_t cap = 3ull * GetNumberOfEntitiesOfKinds(0x2222) + 3ull * GetNumberOfEntitiesOfKinds(0x4444) +
                              4ull * GetNumberOfEntitiesOfKinds(0x8888);
    if (cap == 0) {
        return kFailed;
    }
    // A damaged count must not size the lists: no more than the entries.
    const std::uint64_t limit = tessellation.triangulatedIndices.size;
    wireSizes.Reserve(static_cast<std::uint32_t>(std::min(cap, limit)));
    if (tessellation.wireIndices.size == 0) {
        tessellation.wireIndices.Reserve(static_cast<std::uint32_t>(std::min(2 * cap, limit)));
    }
    const std::uint32_t wiresBefore = wireSizes.size;
    RkAnyIteratorEntitiesEdges pieces(this, &tessellation);
    RkgArray<std::uint32_t> piece;
    bool first = true;
    std::uint32_t entity = 0;
    while (pieces.GetNext(piece) == 0) {
        const std::uint32_t number = pieces.GetCurrentIndex();
        // An entity's last wire is known only when a piece of the next entity arrives, so the flag
        // is set afterwards on the wire before it. Comparing with wiresBefore keeps wires from
        // earlier calls unchanged.
        if (!first && number != entity && piece.size != 0 && wireSizes.size > wiresBefore) {
            SetWireClosing(static_cast<std::int32_t>(wireSizes.size - 1), true);
        }
        first = false;
        entity = number;
        if (piece.size != 0) {
            AppendRunAsWires(*this, tessellation.wireIndices, piece.data, piece.size, false);
        }
    }
    // No further piece follows the last entity, so its closing flag is set here.
    if (wireSizes.size > wiresBefore) {
        SetWireClosing(static_cast<std::int32_t>(wireSizes.size - 1), true);
    }
    return 0;
}

std::uint32_t RkAnySolidFaceTessData::ComputeWireEdges(RkStoredSTessData& tessellation, const float* coordinates,
                                                       double angle, std::uint8_t collect,
                                                       RkgArray<RkFaceEdgePair>& pairs) {
    const std::uint32_t triangles = GetNumberOfTriangles();
    if (triangles == 0) {
        return 0;
    }
    FaceBorder border;
    FindBorder(*this, tessellation, triangles, border, collect != 0 ? &pairs : nullptr);
    // The pairs have been collected by now, so a face without a border delivers them too.
    if (border.table.size == 0) {
        return BuildEntityEdgeWires(tessellation);
    }
    // Each edge stands in the table in both directions, so testing `first` covers both of its
    // ends. The test runs before PrepareWires, so a bad index raises before any wire is added.
    for (std::uint32_t i = 0; i < border.table.size; ++i) {
        if (coordinates == nullptr || std::uint64_t{border.table.data[i].first} + 3 > tessellation.coordinates.size) {
            RaiseStrongAssert();
        }
    }
    RkgArray<std::uint32_t> points;
    RkgArray<std::uint32_t> sizes;
    points.Reserve(border.table.size / 2 + 1);
    ChainBorderTable(border.table, points, sizes);
    PrepareWires(*this, tessellation, border.table.size);

    // `angle` is in degrees: 60 gives 0.5, so a step continues the wire while its dot product with
    // the step before is at least 0.5.
    const double c0 = std::cos(angle * 3.14159265358979323846 / 180.0);
    // A unit dot product may round just past 1 on a straight run.
    const auto turnsLittle = [&](const Point3& p, const Point3& d) {
        const double dot = Vector3Dot(p, d);
        // The test for a positive dot product applies whatever the angle, so a turn of 90 degrees
        // or more cuts the wire even when c0 is negative.
        return dot > 0.0 && dot <= 1.0 + 1e-12 && dot >= c0;
    };
    // Keeps turning the same way; a straight step (a cross product shorter
    // than 1e-9) turns no way and never cuts the wire.
    const auto sameWay = [](const Point3& pp, const Point3& p, const Point3& d) {
        // The two cross products are the axes of the previous turn and of this one. In an S-shaped
        // run they point opposite ways, their dot product is negative and the wire is cut.
        const Point3 a = Vector3Cross(pp, p);
        const Point3 b = Vector3Cross(p, d);
        return Length(a) < 1e-9 || Length(b) < 1e-9 || Vector3Dot(a, b) > 0.0;
    };
    RkgArray<std::uint32_t>& out = tessellation.wireIndices;
    std::uint32_t at = 0;
    for (std::uint32_t c = 0; c < sizes.size; ++c) {
        const std::uint32_t* q = points.data + at;
        const std::uint32_t length = sizes.data[c];
        at += length;
        // Each chain holds at least two points, because ChainBorderTable stores both ends of the
        // first record before it walks on.
        std::uint32_t count = 2;
        out.Append(q[0]);
        out.Append(q[1]);
        std::uint32_t last = q[1];
        Point3 p = UnitBetween(coordinates, q[0], q[1]);
        Point3 pp;
        for (std::uint32_t k = 2; k < length; ++k) {
            const Point3 d = UnitBetween(coordinates, last, q[k]);
            // With two points in the wire there is only one earlier direction, and `pp` is unset
            // or left from the wire before, so the turning test waits for a third point.
            const bool accepted = count < FaceTessWireSizeMask && turnsLittle(p, d) &&
                                  (count == 2 || sameWay(pp, p, d));
            if (accepted) {
                out.Append(q[k]);
                ++count;
                pp = p;
            } else {
                AppendWireWord(*this, count, false);
                // The new wire begins on the point where the old one ended. For a square A, B, C,
                // D, A and an angle of 30, every corner has a dot product of 0, below 0.866, which
                // gives the wires AB, BC, CD and DA.
                out.Append(last);
                out.Append(q[k]);
                count = 2;
            }
            p = d;
            last = q[k];
        }
        // Only the last wire of a loop carries the closing flag. The loop's first point is not
        // tested for a turn, so a wire starts there even on a smooth border.
        AppendWireWord(*this, count, true);
    }
    return 0;
}
