// The edge table and wires of random multi-face tessellations against a
// plain model that enters each face into the table on its own: sort the
// face's outline edges, look each border edge up among the earlier records,
// sort the whole table; then select each face's records by a scan of the
// table and chain them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "FaceRecordBuilder.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkTessConversionBuffer.h"

namespace {

using facetest::FaceRow;
using Corners = std::vector<std::uint32_t>;
using Record = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// The ends are signed because the library's order is signed too: CompareTessEdges puts 0x80000000
// before 1. A face side that is still open holds kNone.
struct ModelEdge {
    std::int32_t low = 0;
    std::int32_t high = 0;
    std::uint32_t firstFace = kNone;
    std::uint32_t secondFace = kNone;
    // Only the ends take part in the order, so a lookup finds a record whatever its faces are. The
    // table holds a pair of ends at most once, which leaves a single possible sorted order and
    // lets whole tables be compared.
    bool operator<(const ModelEdge& o) const { return std::tie(low, high) < std::tie(o.low, o.high); }
    bool SameEnds(const ModelEdge& o) const { return low == o.low && high == o.high; }
};

// Puts the smaller end first, so an edge walked either way gets the same key: 6 to 3 and 3 to 6
// both become 3-6. Both faces stay kNone for the caller to fill in.
ModelEdge Unordered(std::uint32_t a, std::uint32_t b) {
    const auto sa = static_cast<std::int32_t>(a);
    const auto sb = static_cast<std::int32_t>(b);
    return ModelEdge{std::min(sa, sb), std::max(sa, sb)};
}

// One face of loose triangles, each as three point indices.
struct ModelFace {
    std::vector<Corners> triangles;
};

// Needs the table sorted with no pair of ends twice, because it is searched by bisection, and
// leaves it that way for the next face. The order of calls matters: the face entered first becomes
// firstFace.
void ModelCollect(const ModelFace& face, std::uint32_t number, std::vector<ModelEdge>& table) {
    if (face.triangles.empty()) {
        return;
    }
    std::vector<ModelEdge> found;
    for (const Corners& t : face.triangles) {
        found.push_back(Unordered(t[0], t[1]));
        found.push_back(Unordered(t[1], t[2]));
        // A triangle a, b, a has only the edge a-b, already added twice, so a third entry a-a is
        // left out. In a, a, b the entry a-a comes from the first two corners, occurs once and so
        // ends up as a border edge.
        if (t[2] != t[0]) {
            found.push_back(Unordered(t[2], t[0]));
        }
    }
    std::sort(found.begin(), found.end());
    const std::size_t before = table.size();
    for (std::size_t i = 0; i < found.size();) {
        std::size_t j = i + 1;
        while (j < found.size() && found[j].SameEnds(found[i])) {
            ++j;
        }
        // An edge is on the border when exactly one triangle side of this face uses it. Two uses
        // make it an inner edge, and three or more drop it as well.
        if (j - i == 1) {
            // Only the first `before` records are sorted; those pushed in this call lie behind
            // them and are not searched. Nothing is missed, since a pair of ends gets here once
            // per face. The iterator is taken anew each time because push_back may move the
            // storage.
            const auto end = table.begin() + static_cast<std::ptrdiff_t>(before);
            const auto at = std::lower_bound(table.begin(), end, found[i]);
            if (at != end && at->SameEnds(found[i])) {
                // A later face overwrites the second side without looking at it. An edge on faces
                // 0, 1 and 2 ends as (0, 2), and a record that already names this face as
                // firstFace gets it on both sides.
                at->secondFace = number;
            } else {
                ModelEdge e = found[i];
                e.firstFace = number;
                table.push_back(e);
            }
        }
        i = j;
    }
    std::sort(table.begin(), table.end());
}

// `sizes` and `starts` have one slot per face, while `indices` is a single array that the faces
// append to in turn. A start is therefore an offset into that shared array.
struct ModelWires {
    std::vector<std::vector<std::uint16_t>> sizes;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> indices;
};

// One run of untaken selected edges between one pair of faces; false when
// no edge is left (count 0 then).
struct Chain {
    std::uint32_t count = 0;
    bool closed = false;
    bool more = true;
};

// `selected` holds positions in the table and `taken` runs parallel to it. The cursor carries the
// end of the previous chain from call to call, with kNone for no such point. Points are appended,
// never cleared, and `remaining` drops by one for each edge taken.
Chain ModelChain(const std::vector<ModelEdge>& table, const std::vector<std::size_t>& selected,
                 std::vector<bool>& taken, std::size_t& remaining, std::vector<std::uint32_t>& points,
                 std::uint32_t& cursor) {
    Chain out;
    const auto has = [](const ModelEdge& e, std::uint32_t p) {
        return e.low == static_cast<std::int32_t>(p) || e.high == static_cast<std::int32_t>(p);
    };
    std::size_t start = selected.size();
    bool reversed = false;
    // The next chain should go on where the last one stopped, so the first untaken edge at the
    // cursor wins, whichever faces it lies between. It is walked backwards when the cursor is its
    // high end.
    if (cursor != kNone) {
        for (std::size_t s = 0; s < selected.size() && start == selected.size(); ++s) {
            const ModelEdge& e = table[selected[s]];
            if (!taken[s] && has(e, cursor)) {
                start = s;
                reversed = e.low != static_cast<std::int32_t>(cursor);
            }
        }
    }
    // Without a cursor, or with no untaken edge touching it, the walk restarts at the first
    // untaken edge in table order, from its low end.
    for (std::size_t s = 0; s < selected.size() && start == selected.size(); ++s) {
        if (!taken[s]) {
            start = s;
        }
    }
    if (start == selected.size()) {
        out.more = remaining != 0;
        cursor = kNone;
        return out;
    }
    const ModelEdge& first = table[selected[start]];
    const auto s0 = static_cast<std::uint32_t>(reversed ? first.high : first.low);
    auto x = static_cast<std::uint32_t>(reversed ? first.low : first.high);
    points.push_back(s0);
    points.push_back(x);
    out.count = 2;
    cursor = x;
    taken[start] = true;
    --remaining;
    // The end is tested only after a step, so a first edge a-a, whose two ends are already equal,
    // does not count as a closed chain by itself.
    do {
        std::size_t next = selected.size();
        for (std::size_t s = 0; s < selected.size() && next == selected.size(); ++s) {
            const ModelEdge& e = table[selected[s]];
            // The pair of faces is compared in either order, since which face came first depends
            // on the order of entry: (1, 2) and (2, 1) belong to one chain.
            const bool sameFaces = (e.firstFace == first.firstFace && e.secondFace == first.secondFace) ||
                                   (e.firstFace == first.secondFace && e.secondFace == first.firstFace);
            if (!taken[s] && sameFaces && has(e, x)) {
                next = s;
            }
        }
        // The chain stops open here and the cursor stays on its last point, so the next call can
        // continue from there with another pair of faces.
        if (next == selected.size()) {
            return out;
        }
        const ModelEdge& e = table[selected[next]];
        x = static_cast<std::uint32_t>(e.low == static_cast<std::int32_t>(x) ? e.high : e.low);
        taken[next] = true;
        --remaining;
        points.push_back(x);
        ++out.count;
        cursor = x;
    } while (x != s0);
    // Closed means back at this chain's own first point. Several chains that only together go
    // round a loop are each reported open. Clearing the cursor makes the next chain start afresh.
    out.closed = true;
    cursor = kNone;
    return out;
}

// Run it once all faces are in the table, because chains are split by the second face. A face
// without triangles returns before the table is read, even if a prefilled record names it.
void ModelBuild(const ModelFace& face, std::uint32_t number, const std::vector<ModelEdge>& table, ModelWires& wires) {
    if (face.triangles.empty()) {
        return;
    }
    std::vector<std::size_t> selected;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].firstFace == number || table[i].secondFace == number) {
            selected.push_back(i);
        }
    }
    if (selected.empty()) {
        return;
    }
    std::vector<std::uint16_t>& sizes = wires.sizes[number];
    // The start is noted before any point of this face is appended, so it is the offset of its
    // first wire. A face that selects no edge keeps the 0 it was given.
    if (sizes.empty()) {
        wires.starts[number] = static_cast<std::uint32_t>(wires.indices.size());
    }
    const std::size_t before = sizes.size();
    // 0x8000 on a size word marks the last wire of a loop. Setting it with OR does no harm if the
    // word has it already, and the check against `before` keeps words from earlier calls
    // unchanged.
    const auto closeLast = [&]() {
        if (sizes.size() > before) {
            sizes.back() |= 0x8000;
        }
    };
    std::vector<bool> taken(selected.size(), false);
    std::size_t remaining = selected.size();
    // All chains of the face gather here and reach the shared array in one go when no edge is
    // left.
    std::vector<std::uint32_t> points;
    std::uint32_t cursor = kNone;
    for (;;) {
        const std::uint32_t from = cursor;
        const Chain chain = ModelChain(table, selected, taken, remaining, points, cursor);
        if (!chain.more || (chain.count == 0 && from == kNone)) {
            if (sizes.size() > before) {
                wires.indices.insert(wires.indices.end(), points.begin(), points.end());
                closeLast();
            }
            return;
        }
        if (chain.count == 0) {
            closeLast();
            continue;
        }
        // A count up to 0x3FFF leaves the two top bits of the word free, 0x8000 among them. Longer
        // runs would have to be cut, which the model does not do; the faces drawn here are far too
        // small for that.
        ASSERT_LE(chain.count, 0x3FFFu);
        sizes.push_back(static_cast<std::uint16_t>(chain.count));
        if (chain.closed) {
            closeLast();
        }
    }
}

// Faces of loose triangles over points 0, 3, 6, ...: random triangles over a
// small pool (edges on three or more faces, twice on one face, degenerate
// ones), or a grid of cells cut into rectangular tiles (shared borders).
std::vector<ModelFace> RandomFaces(std::mt19937& rng, bool tiles, std::uint32_t& pointCount) {
    // n must be at least 1: the upper bound n - 1 is unsigned and would wrap for 0.
    const auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng); };
    std::vector<ModelFace> faces;
    if (!tiles) {
        pointCount = 3 + pick(30);
        const std::uint32_t faceCount = 1 + pick(12);
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            ModelFace face;
            // About one face in five gets no triangle, to exercise the early returns.
            const std::uint32_t triangles = pick(5) == 0 ? 0 : 1 + pick(8);
            for (std::uint32_t t = 0; t < triangles; ++t) {
                Corners c{3 * pick(pointCount), 3 * pick(pointCount), 3 * pick(pointCount)};
                face.triangles.push_back(c);
            }
            faces.push_back(face);
        }
        return faces;
    }
    const std::uint32_t side = 2 + pick(9);
    pointCount = (side + 1) * (side + 1);
    // Points are numbered row by row and scaled by 3, as the faces expect. With side 2 there are 9
    // points, and (1, 1) is 3 * (1 * 3 + 1) = 12.
    const auto point = [&](std::uint32_t x, std::uint32_t y) { return 3 * (y * (side + 1) + x); };
    std::vector<std::uint32_t> cuts{0};
    while (cuts.back() < side) {
        // Each cut lies 1 to 3 cells after the last and is capped at `side`, so the cuts rise
        // strictly and the loop ends. With side 5 they may be 0, 3, 5, and both axes use the same
        // ones.
        cuts.push_back(std::min(side, cuts.back() + 1 + pick(3)));
    }
    for (std::size_t ty = 0; ty + 1 < cuts.size(); ++ty) {
        for (std::size_t tx = 0; tx + 1 < cuts.size(); ++tx) {
            ModelFace face;
            for (std::uint32_t y = cuts[ty]; y < cuts[ty + 1]; ++y) {
                for (std::uint32_t x = cuts[tx]; x < cuts[tx + 1]; ++x) {
                    face.triangles.push_back({point(x, y), point(x + 1, y), point(x + 1, y + 1)});
                    // Both triangles of a cell contain the diagonal from (x, y) to (x + 1, y + 1),
                    // so it cancels out as an inner edge and the tile's outline remains.
                    face.triangles.push_back({point(x, y), point(x + 1, y + 1), point(x, y + 1)});
                }
            }
            faces.push_back(face);
        }
    }
    // Shuffling separates a face's number from its place in the grid, so either neighbour may be
    // the one entered first.
    std::shuffle(faces.begin(), faces.end(), rng);
    return faces;
}

// Each corner becomes two entries, a normal (0 here) and a point, so a triangle takes six. `start`
// must equal the number of entries of all the faces added before.
FaceRow Row(const ModelFace& face, std::uint32_t start) {
    FaceRow row;
    if (face.triangles.empty()) {
        // A fan of two points: no triangle.
        row.kinds = 0x0004;
        row.sizes = {1, 2};
        row.entries = {0, 0, 0, 3};
    } else {
        row.kinds = 0x0002;
        row.sizes = {static_cast<std::uint32_t>(face.triangles.size())};
        for (const Corners& t : face.triangles) {
            for (const std::uint32_t p : t) {
                row.entries.push_back(0);
                row.entries.push_back(p);
            }
        }
    }
    row.start = start;
    return row;
}

// Both overloads turn their table into the same unsigned tuples, so the two can be compared as a
// whole and a mismatch is printed record by record.
std::vector<Record> Records(const std::vector<ModelEdge>& table) {
    std::vector<Record> out;
    for (const ModelEdge& e : table) {
        out.emplace_back(e.low, e.high, e.firstFace, e.secondFace);
    }
    return out;
}

std::vector<Record> Records(const RkTessConversionBuffer& table) {
    std::vector<Record> out;
    const RkgArray<RkTessEdge>& edges = table.Edges();
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        const RkTessEdge& e = edges.data[i];
        out.emplace_back(e.first, e.second, e.firstFace, e.secondFace);
    }
    return out;
}

}  // namespace

TEST(NeighbourWires, TablesAndWiresMatchFaceByFaceEntry) {
    // The engine's sequence is fixed by the standard, but the distributions and std::shuffle are
    // left to each library. The faces can thus differ between platforms, and the minimum counts at
    // the end need some slack.
    std::mt19937 rng(20240611);
    std::uint32_t sharedThrice = 0;
    std::uint32_t checked = 0;
    for (std::uint32_t trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        // The periods 2, 3 and 5 have no common factor, so any 30 trials in a row cover all eight
        // combinations of the three switches.
        const bool tiles = trial % 2 == 1;
        // Some trials read the table after every face, so queued faces are
        // merged in at every step rather than once.
        const bool readEachFace = trial % 3 == 0;
        // Some start from records already in the table.
        const bool prefilled = trial % 5 == 0;
        std::uint32_t pointCount = 0;
        const std::vector<ModelFace> faces = RandomFaces(rng, tiles, pointCount);

        Rk3DTessData tess;
        facetest::AddPointsAndNormals(tess, pointCount);
        std::uint32_t start = 0;
        for (const ModelFace& face : faces) {
            const FaceRow row = Row(face, start);
            facetest::AddFace(tess, row);
            start += static_cast<std::uint32_t>(row.entries.size());
        }
        std::vector<ModelEdge> model;
        RkTessConversionBuffer table;
        if (prefilled) {
            // Stepping by 2 gives edges with no common point, already in sorted order: for 5
            // points, 0-3 and 6-9. ModelCollect depends on that order.
            for (std::uint32_t p = 0; p + 1 < pointCount; p += 2) {
                ModelEdge e = Unordered(3 * p, 3 * (p + 1));
                // The named face need not have this edge at all, or may own it and then enter
                // itself as the second face too.
                e.firstFace = p % static_cast<std::uint32_t>(faces.size());
                model.push_back(e);
                RkTessEdge edge;
                edge.first = 3 * p;
                edge.second = 3 * (p + 1);
                edge.firstFace = e.firstFace;
                table.EditEdges().Append(edge);
            }
        }
        for (std::uint32_t f = 0; f < faces.size(); ++f) {
            ModelCollect(faces[f], f, model);
            ASSERT_EQ(tess.faceRecords.data[f].CollectBorderEdges(tess, f, table), 0u);
            if (readEachFace) {
                ASSERT_EQ(Records(table), Records(model)) << "after face " << f;
            }
        }
        ASSERT_EQ(Records(table), Records(model));
        // Counts the faces that have this edge on their own border, by entering each one into an
        // empty table. The search compares ends only, so the face number 0 is just a filler.
        for (const ModelEdge& e : model) {
            std::uint32_t holders = 0;
            for (const ModelFace& face : faces) {
                std::vector<ModelEdge> own;
                ModelCollect(face, 0, own);
                holders += std::binary_search(own.begin(), own.end(), e) ? 1 : 0;
            }
            sharedThrice += holders >= 3 ? 1 : 0;
        }

        ModelWires wires;
        wires.sizes.resize(faces.size());
        wires.starts.assign(faces.size(), 0);
        // The wires come in a second pass, when every record has its final faces. Model and
        // library must go through the faces in the same order, as each face's start depends on
        // what was appended before it.
        for (std::uint32_t f = 0; f < faces.size(); ++f) {
            ModelBuild(faces[f], f, model, wires);
            ASSERT_EQ(tess.faceRecords.data[f].BuildNeighbourWires(tess, f, table), 0u);
        }
        for (std::uint32_t f = 0; f < faces.size(); ++f) {
            const RkFaceTessData& face = tess.faceRecords.data[f];
            EXPECT_EQ(std::vector<std::uint16_t>(face.wireSizes.data, face.wireSizes.data + face.wireSizes.size),
                      wires.sizes[f])
                << "face " << f;
            EXPECT_EQ(face.startWire, wires.starts[f]) << "face " << f;
        }
        EXPECT_EQ(std::vector<std::uint32_t>(tess.wireIndices.data, tess.wireIndices.data + tess.wireIndices.size),
                  wires.indices);
        checked += wires.indices.empty() ? 0 : 1;
    }
    // These two limits guard the test itself: without edges on three faces the overwriting of
    // secondFace would go unchecked, and without wires the comparisons would hold on empty arrays.
    EXPECT_GT(sharedThrice, 50u) << "the random faces put edges on three or more faces";
    EXPECT_GT(checked, 300u) << "most trials make wires";
}

TEST(NeighbourWires, SelectionFollowsChangedRecords) {
    // A selection after the records change reads the changed faces, and
    // clears what the previous chains took.
    RkTessConversionBuffer set;
    const Record records[] = {{0, 3, 1, 2}, {3, 6, 2, 1}, {6, 9, 7, 8}};
    for (const Record& r : records) {
        RkTessEdge edge;
        std::tie(edge.first, edge.second, edge.firstFace, edge.secondFace) = r;
        set.EditEdges().Append(edge);
    }
    RkgArray<std::uint32_t> points;
    std::uint32_t added = 0;
    std::uint32_t cursor = kNone;
    bool closed = false;
    // Face 1 is on records 0 and 1, once as first and once as second face. They form one chain 0,
    // 3, 6, hence three points added, and the call after it finds nothing left.
    ASSERT_EQ(set.SelectFaceEdges(2, 1), 2u);
    ASSERT_EQ(NextEdgeChain(set, points, added, cursor, closed), 0);
    EXPECT_EQ(added, 3u);
    EXPECT_EQ(NextEdgeChain(set, points, added, cursor, closed), -1);
    ASSERT_EQ(set.SelectFaceEdges(2, 2), 2u) << "face 2 again finds its edges untaken";
    cursor = kNone;
    ASSERT_EQ(NextEdgeChain(set, points, added, cursor, closed), 0);
    EXPECT_EQ(added, 3u);

    // Record 2 now lies between faces 7 and 1, so face 1 gains a third edge and face 8 loses its
    // only one.
    set.EditEdges().data[2].secondFace = 1;
    ASSERT_EQ(set.SelectFaceEdges(3, 1), 3u);
    EXPECT_EQ(std::vector<std::uint32_t>(set.Selected().data, set.Selected().data + 3),
              (std::vector<std::uint32_t>{0, 1, 2}));
    // The result is still 2 with 0 as the first argument, so that argument does not cap the
    // selection.
    EXPECT_EQ(set.SelectFaceEdges(0, 2), 2u);
    EXPECT_EQ(set.SelectFaceEdges(0, 8), 0u) << "face 8 left the records";
    set.EditEdges().data[0].firstFace = 1;
    set.EditEdges().data[0].secondFace = 1;
    EXPECT_EQ(set.SelectFaceEdges(0, 1), 3u) << "an edge with the face on both sides is selected once";
}
