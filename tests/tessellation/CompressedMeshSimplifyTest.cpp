// The small-edge simplification of the compression mesh: which edges
// collapse, what the mesh looks like after each kind of collapse, and that
// whatever happens the mesh stays consistent with the triangles and region
// counts the writer will code. Each case puts back the normal precision, the
// tolerances and the pool pointer it found.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/runtime/RkProgressCounter.h"
#include "base/util/RkXKTolerances.h"
#include "tessellation/compression/PrcMeshAdjacency.h"
#include "tessellation/compression/PrcMeshAnalysis.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/CompressedMeshFixture.h"
#include "tessellation/compression/PrcMeshSimplify.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkBaseTessData.h"

namespace {

using CompressedMeshSimplify = palvex::test::CompressedMeshStateTest;

using Tri = std::array<std::uint32_t, 3>;

// A tessellation built face by face, analysed into the compression mesh.
// Every corner of a coloured face gets its own colour: red = the corner's
// serial number 3t + k, so colours can be followed through the merges.
struct TestMesh {
    Rk3DTessData tess;
    RkgArray<std::uint32_t> remap;
    PrcMeshAnalysis analysis;
    std::vector<std::uint32_t> before;  // triangle indices as analysed
    std::uint32_t triangles = 0;
    bool coloured = false;

    explicit TestMesh(bool hasFaces = true) {
        tess.SetFlags(hasFaces ? RkBaseTessData::kHasFaces : 0);
        for (int i = 0; i < 3; ++i) {
            tess.normals.Append(i == 2 ? 1.0f : 0.0f);
        }
    }
    std::uint32_t Point(double x, double y, double z = 0) {
        RkgArray<float>& c = tess.Coordinates();
        c.Append(static_cast<float>(x));
        c.Append(static_cast<float>(y));
        c.Append(static_cast<float>(z));
        return c.size / 3 - 1;
    }
    void Face(const std::vector<Tri>& rows, bool withColours = false) {
        RkFaceTessData face;
        face.usedEntities = 0x0002;
        face.triangulatedSizes.Append(static_cast<std::uint32_t>(rows.size()));
        face.startTriangulated = tess.triangulatedIndices.size;
        if (withColours) {
            coloured = true;
            face.vertexColors.Append(0);
        }
        for (const Tri& row : rows) {
            for (int k = 0; k < 3; ++k) {
                tess.triangulatedIndices.Append(0);
                tess.triangulatedIndices.Append(3 * row[k]);
                if (withColours) {
                    face.vertexColors.Append(static_cast<std::uint8_t>(3 * triangles + k));
                    face.vertexColors.Append(7);
                    face.vertexColors.Append(9);
                }
            }
            ++triangles;
        }
        tess.faceRecords.Append(face);
    }
    // 0 when the analysis and its mesh were made.
    std::int32_t Analyse() {
        std::int32_t r = analysis.Extract(tess, remap);
        if (r == 0 && (tess.GetFlags() & RkBaseTessData::kHasFaces) == 0) {
            r = analysis.GrowRegions(10.0);
        }
        const RkgArray<std::uint32_t>& idx = analysis.triangleIndices;
        before.assign(idx.data, idx.data + idx.size);
        return r;
    }
    std::int32_t Simplify(double tolerance, RkProgressCounter* progress = nullptr) {
        XKSmallEdgeSimplicateur s(&tolerance, &analysis);
        s.progress = progress;
        const std::int32_t r = s.Simplify();
        holes = s.holes;
        return r;
    }
    // Holes the last Simplify opened.
    std::uint32_t holes = 0;

    PrcMeshVertex* V(std::uint32_t i) const { return analysis.mesh->vertices + i; }
    PrcMeshEdge* E(std::uint32_t i, std::uint32_t j) const { return FindEdge(&V(i)->edges, V(i), V(j)); }
    std::vector<std::uint32_t> Indices() const {
        const RkgArray<std::uint32_t>& idx = analysis.triangleIndices;
        return {idx.data, idx.data + idx.size};
    }
    std::vector<std::uint32_t> Counts() const {
        return {analysis.triangleCounts, analysis.triangleCounts + analysis.triangleCountSize};
    }
    std::size_t Degree(std::uint32_t i) const {
        std::size_t n = 0;
        for (const PrcEdgeLink* l = &V(i)->edges; l != nullptr && l->edge != nullptr; l = l->next) {
            ++n;
        }
        return n;
    }
    bool Live(std::uint32_t i) const { return V(i)->detached == 0 && V(i)->index == i; }
    // Distinct edges listed by the live vertices.
    std::size_t EdgeCount() const {
        std::vector<const PrcMeshEdge*> seen;
        for (std::uint32_t i = 0; i < analysis.points.size; ++i) {
            if (!Live(i)) {
                continue;
            }
            for (const PrcEdgeLink* l = &V(i)->edges; l != nullptr && l->edge != nullptr; l = l->next) {
                seen.push_back(l->edge);
            }
        }
        std::sort(seen.begin(), seen.end());
        return static_cast<std::size_t>(std::unique(seen.begin(), seen.end()) - seen.begin());
    }

    static bool Lists(const PrcMeshVertex* v, const PrcMeshEdge* e) {
        for (const PrcEdgeLink* l = &v->edges; l != nullptr && l->edge != nullptr; l = l->next) {
            if (l->edge == e) {
                return true;
            }
        }
        return false;
    }

    // Everything the traversal relies on after a simplification, as a list of
    // faults (empty when consistent): every kept triangle on its three edges
    // with one region, region counts equal to the triangles per region and
    // summing to the triangles left, every listed edge live at both ends with
    // flag bits 0 and 3 clear and sides naming only kept triangles that hold both
    // its ends.
    std::string Problems() const {
        std::ostringstream out;
        const RkgArray<std::uint32_t>& idx = analysis.triangleIndices;
        const std::uint32_t t = idx.size / 3;
        if (idx.size % 3 != 0) {
            out << "index count " << idx.size << "; ";
        }
        std::uint64_t sum = 0;
        for (const std::uint32_t c : Counts()) {
            sum += c;
        }
        if (sum != t) {
            out << "counts sum " << sum << " for " << t << " triangles; ";
        }
        std::vector<std::uint32_t> perRegion(analysis.triangleCountSize, 0);
        for (std::uint32_t n = 0; n < t; ++n) {
            std::uint32_t region = kPrcNone;
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t p = idx.data[3 * n + k];
                const std::uint32_t q = idx.data[3 * n + (k + 1) % 3];
                if (p >= analysis.mesh->vertexCount || q >= analysis.mesh->vertexCount || !Live(p) || !Live(q)) {
                    out << "triangle " << n << " names a dead vertex; ";
                    continue;
                }
                const PrcMeshEdge* e = E(p, q);
                if (e == nullptr || !Lists(V(q), e)) {
                    out << "triangle " << n << " misses edge " << p << "-" << q << "; ";
                    continue;
                }
                const int sides = (e->triangle[0] == n ? 1 : 0) + (e->triangle[1] == n ? 1 : 0);
                if (sides != 1) {
                    out << "triangle " << n << " on " << sides << " sides of " << p << "-" << q << "; ";
                    continue;
                }
                const std::uint32_t r = e->faceId[e->triangle[0] == n ? 0 : 1];
                if (k > 0 && r != region) {
                    out << "triangle " << n << " in regions " << region << " and " << r << "; ";
                }
                region = r;
            }
            if (region < perRegion.size()) {
                ++perRegion[region];
            }
        }
        if (perRegion != Counts()) {
            out << "triangles per region differ from the counts; ";
        }
        for (std::uint32_t i = 0; i < analysis.points.size; ++i) {
            if (!Live(i)) {
                continue;
            }
            for (const PrcEdgeLink* l = &V(i)->edges; l != nullptr && l->edge != nullptr; l = l->next) {
                const PrcMeshEdge* e = l->edge;
                if (e->lo == nullptr || e->hi == nullptr || (e->lo != V(i) && e->hi != V(i)) ||
                    e->lo->detached != 0 || e->hi->detached != 0 || !(e->lo->index < e->hi->index) ||
                    !Lists(e->lo, e) || !Lists(e->hi, e)) {
                    out << "edge at " << i << " badly linked; ";
                    continue;
                }
                // Bit 0 (measured) and bit 3 (in the work list) are the
                // simplifier's own; the traversal starts with both clear.
                if ((e->flags & 9) != 0) {
                    out << "edge " << e->lo->index << "-" << e->hi->index << " flagged; ";
                }
                if (e->triangle[0] == kPrcNone && e->triangle[1] == kPrcNone) {
                    out << "edge " << e->lo->index << "-" << e->hi->index << " without triangles; ";
                }
                for (const std::uint32_t n : e->triangle) {
                    if (n == kPrcNone) {
                        continue;
                    }
                    if (n >= t) {
                        out << "edge " << e->lo->index << "-" << e->hi->index << " names dropped " << n << "; ";
                        continue;
                    }
                    const std::uint32_t* c = idx.data + 3 * n;
                    for (const PrcMeshVertex* end : {e->lo, e->hi}) {
                        if (c[0] != end->index && c[1] != end->index && c[2] != end->index) {
                            out << "edge " << e->lo->index << "-" << e->hi->index << " names " << n
                                << " without its end; ";
                        }
                    }
                }
            }
        }
        return out.str();
    }

    // Per-corner values of every kept triangle as its edges give them: the
    // corner value of each end must still be 3 o + k, o the triangle's number
    // at the start and k the corner of that end there (a merged vertex counts
    // as its survivor), and a coloured corner's red byte the same.
    std::string CornerProblems(const std::vector<std::uint32_t>& keptOriginals) const {
        std::ostringstream out;
        const RkgArray<std::uint32_t>& idx = analysis.triangleIndices;
        if (keptOriginals.size() * 3 != idx.size) {
            return "wrong triangle count";
        }
        for (std::uint32_t n = 0; n < keptOriginals.size(); ++n) {
            const std::uint32_t o = keptOriginals[n];
            for (std::uint32_t k = 0; k < 3; ++k) {
                const PrcMeshEdge* e = E(idx.data[3 * n + k], idx.data[3 * n + (k + 1) % 3]);
                if (e == nullptr) {
                    out << "no edge; ";
                    continue;
                }
                const int s = e->triangle[0] == n ? 0 : 1;
                for (int end = 0; end < 2; ++end) {
                    const PrcMeshVertex* v = end == 0 ? e->lo : e->hi;
                    std::uint32_t at = 3;
                    for (std::uint32_t j = 0; j < 3; ++j) {
                        if (V(before[3 * o + j])->index == v->index) {
                            at = j;
                        }
                    }
                    const std::uint32_t corner = end == 0 ? e->loCorner[s] : e->hiCorner[s];
                    const std::uint8_t red = end == 0 ? e->LoColour(s)[1] : e->HiColour(s)[1];
                    if (corner != 3 * o + at) {
                        out << "triangle " << n << " vertex " << v->index << " corner " << corner << "; ";
                    }
                    if (coloured && red != 3 * o + at) {
                        out << "triangle " << n << " vertex " << v->index << " red " << int{red} << "; ";
                    }
                }
            }
        }
        return out.str();
    }
};

// ---------------------------------------------------------------------------
// Collapses

// A hexagon of radius 1 around two interior vertices A (left) and B (right),
// 1/8 apart: AB has t0 above and t4 below; A's fan is face 0 (t0-t3), B's
// face 1 (t4-t7). A = 0, B = 1, rim point i = 2 + i.
void Hexagon(TestMesh& m) {
    const std::uint32_t a = m.Point(-0.0625, 0);
    const std::uint32_t b = m.Point(0.0625, 0);
    std::uint32_t r[6];
    for (int i = 0; i < 6; ++i) {
        r[i] = m.Point(std::cos(i * M_PI / 3), std::sin(i * M_PI / 3));
    }
    m.Face({{a, b, r[1]}, {a, r[1], r[2]}, {a, r[2], r[3]}, {a, r[3], r[4]}});
    m.Face({{a, r[4], b}, {b, r[4], r[5]}, {b, r[5], r[0]}, {b, r[0], r[1]}});
}

// The builder's per-triangle edges stop saying what the lists hold once the
// simplifier re-links edges and renumbers triangles: it drops them, and the
// walk's lookups then go by the lists.
TEST_F(CompressedMeshSimplify, TheSimplifierDropsTheBuildersTriangleEdges) {
    TestMesh m;
    Hexagon(m);
    ASSERT_EQ(m.Analyse(), 0);
    EXPECT_EQ(m.analysis.mesh->triangleEdges.size(), std::size_t{m.analysis.triangleIndices.size});
    ASSERT_EQ(m.Simplify(0.5), 0);
    EXPECT_TRUE(m.analysis.mesh->triangleEdges.empty());
    for (std::uint32_t t = 0; 3 * t < m.analysis.triangleIndices.size; ++t) {
        PrcMeshVertex* a = m.V(m.analysis.triangleIndices.data[3 * t]);
        PrcMeshVertex* b = m.V(m.analysis.triangleIndices.data[3 * t + 1]);
        EXPECT_EQ(TriangleEdge(*m.analysis.mesh, t, a, b), FindEdge(&a->edges, a, b));
    }
}

TEST_F(CompressedMeshSimplify, AnEdgeCollapsesOnlyWhenShorterThanTheTolerance) {
    // AB is 0.125 long, exactly; every other edge is longer than 0.9.
    struct Case {
        const char* name;
        double tolerance;
        bool collapses;
    };
    const Case cases[] = {
        {"tolerance 0", 0.0, false},
        {"an edge exactly at the tolerance", 0.125, false},
        {"the next double above", std::nextafter(0.125, 1.0), true},
        {"well above", 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMesh m;
        Hexagon(m);
        ASSERT_EQ(m.Analyse(), 0);
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::array<std::uint32_t, 2>> sides;
        for (std::uint32_t i = 0; i < 8; ++i) {
            for (const PrcEdgeLink* l = &m.V(i)->edges; l->edge != nullptr; l = l->next) {
                sides[{l->edge->lo->index, l->edge->hi->index}] = {l->edge->triangle[0], l->edge->triangle[1]};
            }
        }
        RkProgressCounter progress;
        progress.phase = 1;
        ASSERT_EQ(m.Simplify(c.tolerance, &progress), 0);
        EXPECT_EQ(m.Problems(), "");
        // Every fourth triangle of the first pass is a step.
        EXPECT_EQ(progress.current, 2u);
        if (c.collapses) {
            EXPECT_EQ(m.analysis.triangleIndices.size, 18u);
            continue;
        }
        // Nothing moved: the same triangles and numbers on every edge, every
        // flag clear (Problems checks the flags).
        EXPECT_EQ(m.Indices(), m.before);
        EXPECT_EQ(m.Counts(), (std::vector<std::uint32_t>{4, 4}));
        for (const auto& [ends, triangles] : sides) {
            const PrcMeshEdge* e = m.E(ends.first, ends.second);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->triangle[0], triangles[0]);
            EXPECT_EQ(e->triangle[1], triangles[1]);
        }
    }
}

TEST_F(CompressedMeshSimplify, AnInteriorEdgeMergesItsEndsAndDropsItsTwoTriangles) {
    TestMesh m;
    Hexagon(m);
    ASSERT_EQ(m.Analyse(), 0);
    ASSERT_EQ(m.EdgeCount(), 15u);
    const std::size_t r1 = m.Degree(3);
    const std::size_t r4 = m.Degree(6);
    ASSERT_EQ(m.Simplify(0.25), 0);
    EXPECT_EQ(m.holes, 0u);
    EXPECT_EQ(m.Problems(), "");
    // t0 and t4 go; B's triangles now name A, which kept its place.
    EXPECT_EQ(m.Indices(), (std::vector<std::uint32_t>{0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7, 0, 7, 2, 0, 2, 3}));
    EXPECT_EQ(m.Counts(), (std::vector<std::uint32_t>{3, 3}));
    EXPECT_TRUE(m.Live(0));
    EXPECT_FALSE(m.Live(1));
    EXPECT_EQ(m.V(1)->index, 0u);
    EXPECT_EQ(m.analysis.points.data[0].x, -0.0625);
    // AB and the four wings A-R1, B-R1, A-R4, B-R4 become A-R1 and A-R4.
    EXPECT_EQ(m.EdgeCount(), 12u);
    EXPECT_EQ(m.Degree(0), 6u);
    EXPECT_EQ(m.Degree(3), r1 - 1);
    EXPECT_EQ(m.Degree(6), r4 - 1);
    EXPECT_EQ(m.CornerProblems({1, 2, 3, 5, 6, 7}), "");
}

// One short boundary edge AB under a triangle t0 = (A, B, C) whose other
// edges are interior: t1 = (A, C, D) beside A, t2 = (B, E, C) beside B. The
// point order puts C, and B's neighbour E, on either side of A's and B's
// indices, so that the per-end values of B's edges must follow their vertex
// whichever way the merged edges turn.
struct BoundaryCase {
    const char* name;
    std::array<int, 5> order;  // creation rank of A, B, C, D, E
};

// Makes the five points of xy in the case's creation order; answers their
// ids, A first.
std::array<std::uint32_t, 5> MakePoints(TestMesh& m, const BoundaryCase& c, const double (&xy)[5][2]) {
    std::array<std::uint32_t, 5> id{};
    for (int rank = 0; rank < 5; ++rank) {
        for (int v = 0; v < 5; ++v) {
            if (c.order[v] == rank) {
                id[v] = m.Point(xy[v][0], xy[v][1]);
            }
        }
    }
    return id;
}

TEST_F(CompressedMeshSimplify, ABoundaryEdgeBuildsOneNewEdgeAndKeepsEveryCornersValues) {
    const BoundaryCase cases[] = {
        {"A, B, C, D, E", {0, 1, 2, 3, 4}},
        {"C between A and B", {0, 2, 1, 3, 4}},
        {"C and E between A and B", {0, 3, 2, 4, 1}},
    };
    const double xy[5][2] = {{0, 0}, {0.125, 0}, {0.0625, 1}, {-1, 0.5}, {1.125, 0.5}};
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestMesh m;
        const std::array<std::uint32_t, 5> id = MakePoints(m, c, xy);
        const std::uint32_t a = id[0], b = id[1], cc = id[2], d = id[3], e = id[4];
        m.Face({{a, b, cc}, {a, cc, d}, {b, e, cc}}, true);
        ASSERT_EQ(m.Analyse(), 0);
        ASSERT_EQ(m.CornerProblems({0, 1, 2}), "");
        ASSERT_EQ(m.Simplify(0.25), 0);
        EXPECT_EQ(m.Problems(), "");
        EXPECT_EQ(m.Counts(), (std::vector<std::uint32_t>{2}));
        EXPECT_EQ(m.EdgeCount(), 5u);
        const PrcMeshEdge* ac = m.E(a, cc);
        ASSERT_NE(ac, nullptr);
        EXPECT_EQ(ac->triangle[0], 0u);
        EXPECT_EQ(ac->triangle[1], 1u);
        EXPECT_EQ(m.CornerProblems({1, 2}), "");
    }
}

TEST_F(CompressedMeshSimplify, ACommonNeighbourZipsTheTwoEdgesToItIntoOne) {
    // A and B also meet at X across t2 = (B, X, M) and t3 = (A, M, X): B-X
    // folds into A-X, which then carries both. t0 below AB is an ear.
    const BoundaryCase cases[] = {
        {"A, B, C0, M, X", {0, 1, 2, 3, 4}},
        {"X between A and B", {0, 2, 3, 4, 1}},
        {"M and X between A and B", {0, 3, 4, 1, 2}},
    };
    const double xy[5][2] = {{0, 0}, {0.125, 0}, {0.0625, -1}, {0.0625, 0.5}, {0.0625, 1}};
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestMesh m;
        const std::array<std::uint32_t, 5> id = MakePoints(m, c, xy);
        const std::uint32_t a = id[0], b = id[1], c0 = id[2], mid = id[3], x = id[4];
        m.Face({{a, b, c0}, {a, b, mid}, {b, x, mid}, {a, mid, x}}, true);
        ASSERT_EQ(m.Analyse(), 0);
        ASSERT_EQ(m.Simplify(0.25), 0);
        // A-X had one triangle: the merge zips, it opens nothing.
        EXPECT_EQ(m.holes, 0u);
        EXPECT_EQ(m.Problems(), "");
        EXPECT_EQ(m.Indices(), (std::vector<std::uint32_t>{a, x, mid, a, mid, x}));
        EXPECT_EQ(m.Counts(), (std::vector<std::uint32_t>{2}));
        EXPECT_EQ(m.EdgeCount(), 3u);
        EXPECT_EQ(m.V(c0)->detached, 1);
        const PrcMeshEdge* ax = m.E(a, x);
        ASSERT_NE(ax, nullptr);
        EXPECT_EQ(ax->triangle[0], 1u);  // A-X's own, old t3
        EXPECT_EQ(ax->triangle[1], 0u);  // from B-X, old t2
        EXPECT_EQ(m.CornerProblems({2, 3}), "");
    }
}

TEST_F(CompressedMeshSimplify, EarsGoWithoutNewEdges) {
    // An ear t0 = (A, B, C) on AB, whose other side t1 = (B, A, D) is held
    // by t2 = (A, E, D) and t3 = (B, D, F): only A-D is rebuilt, C goes.
    {
        TestMesh m;
        const std::uint32_t a = m.Point(0, 0);
        const std::uint32_t b = m.Point(0.125, 0);
        const std::uint32_t c = m.Point(0.0625, -1);
        const std::uint32_t d = m.Point(0.0625, 1);
        const std::uint32_t e = m.Point(-1, 1);
        const std::uint32_t f = m.Point(1, 1);
        m.Face({{a, b, c}, {b, a, d}});
        m.Face({{a, e, d}, {b, d, f}});
        ASSERT_EQ(m.Analyse(), 0);
        ASSERT_EQ(m.Simplify(0.25), 0);
        EXPECT_EQ(m.Problems(), "");
        EXPECT_EQ(m.Indices(), (std::vector<std::uint32_t>{a, e, d, a, d, f}));
        EXPECT_EQ(m.Counts(), (std::vector<std::uint32_t>{0, 2}));
        EXPECT_EQ(m.EdgeCount(), 5u);
        EXPECT_EQ(m.V(c)->detached, 1);
        EXPECT_EQ(m.CornerProblems({2, 3}), "");
    }
    // Both triangles of AB ears: the edge goes with them and A and B stay
    // apart. A far triangle keeps the mesh from vanishing.
    {
        TestMesh m;
        const std::uint32_t a = m.Point(0, 0);
        const std::uint32_t b = m.Point(0.125, 0);
        m.Face({{a, b, m.Point(0.0625, -1)}, {b, a, m.Point(0.0625, 1)}});
        m.Face({{m.Point(5, 0), m.Point(6, 0), m.Point(5, 1)}});
        ASSERT_EQ(m.Analyse(), 0);
        ASSERT_EQ(m.Simplify(0.25), 0);
        EXPECT_EQ(m.Problems(), "");
        EXPECT_EQ(m.Indices(), (std::vector<std::uint32_t>{4, 5, 6}));
        EXPECT_EQ(m.Counts(), (std::vector<std::uint32_t>{0, 1}));
        EXPECT_EQ(m.V(b)->index, b);
        EXPECT_EQ(m.V(a)->detached, 1);
        EXPECT_EQ(m.V(b)->detached, 1);
    }
}

TEST_F(CompressedMeshSimplify, AMergeThatWouldPinchTheSurfaceLeavesAHoleInstead) {
    // A and B also meet at X, whose edge to A already has two triangles:
    // merging would give A-X three. AB goes with t0 and t1, A and B stay.
    TestMesh m;
    const std::uint32_t a = m.Point(0, 0);
    const std::uint32_t b = m.Point(0.125, 0);
    const std::uint32_t c0 = m.Point(0.0625, -1);
    const std::uint32_t mid = m.Point(0.0625, 0.5);
    const std::uint32_t x = m.Point(0.0625, 1);
    const std::uint32_t l = m.Point(-1, 1);
    m.Face({{a, b, c0}, {a, b, mid}, {b, x, mid}});
    m.Face({{a, mid, x}, {a, x, l}});
    ASSERT_EQ(m.Analyse(), 0);
    ASSERT_EQ(m.Simplify(0.25), 0);
    EXPECT_EQ(m.holes, 1u);
    EXPECT_EQ(m.Problems(), "");
    EXPECT_EQ(m.Indices(), (std::vector<std::uint32_t>{b, x, mid, a, mid, x, a, x, l}));
    EXPECT_EQ(m.Counts(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_TRUE(m.Live(a));
    EXPECT_TRUE(m.Live(b));
    EXPECT_EQ(m.E(a, b), nullptr);
    // C0 had only t0: it is gone. A-M and B-M keep one side each: the hole.
    EXPECT_EQ(m.V(c0)->detached, 1);
    const PrcMeshEdge* am = m.E(a, mid);
    const PrcMeshEdge* bm = m.E(b, mid);
    ASSERT_NE(am, nullptr);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ((am->triangle[0] == kPrcNone) + (am->triangle[1] == kPrcNone), 1);
    EXPECT_EQ((bm->triangle[0] == kPrcNone) + (bm->triangle[1] == kPrcNone), 1);
    EXPECT_EQ(m.CornerProblems({2, 3, 4}), "");
}

TEST_F(CompressedMeshSimplify, ATriangleListedTwiceIsDroppedOnceAndLeavesNoTrace) {
    // AB (t0 below, t1 above) cannot collapse once B no longer lists its
    // boundary edge to C1: the collapse lists t0 and t1 and gives up, the
    // first pass lists them again. Both are dropped once: the other three
    // stay, the counts follow and no edge side names them.
    TestMesh m;
    const std::uint32_t a = m.Point(0, 0);
    const std::uint32_t b = m.Point(0.125, 0);
    const std::uint32_t c0 = m.Point(0.0625, -1);
    const std::uint32_t c1 = m.Point(0.0625, 1);
    const std::uint32_t d = m.Point(-1, 0);
    const std::uint32_t e = m.Point(1.125, -0.5);
    m.Face({{a, b, c0}, {a, b, c1}});
    m.Face({{a, c1, d}, {a, d, c0}, {b, e, c0}});
    ASSERT_EQ(m.Analyse(), 0);
    PrcMeshEdge* bc1 = m.E(b, c1);
    ASSERT_NE(bc1, nullptr);
    ASSERT_EQ(RemoveEdgeFromVertex(*m.V(b), bc1), 0);

    const double tolerance = 0.25;
    XKSmallEdgeSimplicateur s(&tolerance, &m.analysis);
    ASSERT_EQ(s.Simplify(), 0);
    std::vector<std::uint32_t> listed(s.removedTriangles.data, s.removedTriangles.data + s.removedTriangles.size);
    EXPECT_EQ(listed, (std::vector<std::uint32_t>{0, 0, 1, 1}));
    EXPECT_EQ(m.Problems(), "");
    EXPECT_EQ(m.Indices(), (std::vector<std::uint32_t>{a, c1, d, a, d, c0, b, e, c0}));
    EXPECT_EQ(m.Counts(), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(m.E(a, b), nullptr);
    EXPECT_EQ(m.CornerProblems({2, 3, 4}), "");
}

// ---------------------------------------------------------------------------
// Refusals

TEST_F(CompressedMeshSimplify, WhatCannotBeSimplifiedIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        double tolerance;
        int damage;  // 0 none, 1 no analysis, 2 not analysed, 3 a corner beyond the mesh, 4 no tolerance
    };
    const Case cases[] = {
        {"no analysis", 0.25, 1},
        {"an analysis without a mesh", 0.25, 2},
        {"a negative tolerance", -0.25, 0},
        {"a NaN tolerance", std::numeric_limits<double>::quiet_NaN(), 0},
        {"an infinite tolerance", std::numeric_limits<double>::infinity(), 0},
        {"a corner beyond the mesh", 0.25, 3},
        {"no tolerance given", 0.25, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMesh m;
        Hexagon(m);
        if (c.damage != 2) {
            ASSERT_EQ(m.Analyse(), 0);
        }
        if (c.damage == 3) {
            m.analysis.triangleIndices.data[4] = 1000;
        }
        const std::vector<std::uint32_t> indices = m.Indices();
        double tolerance = c.tolerance;
        XKSmallEdgeSimplicateur s(c.damage == 4 ? nullptr : &tolerance, c.damage == 1 ? nullptr : &m.analysis);
        EXPECT_EQ(s.Simplify(), -1);
        EXPECT_EQ(m.Indices(), indices);
    }
    // A triangle on the short edge whose two other edges its ends no longer
    // list: the neighbourhood is inconsistent.
    {
        TestMesh m;
        const std::uint32_t a = m.Point(0, 0);
        const std::uint32_t b = m.Point(0.125, 0);
        const std::uint32_t c0 = m.Point(0.0625, -1);
        const std::uint32_t c1 = m.Point(0.0625, 1);
        m.Face({{a, b, c0}, {a, b, c1}, {a, c1, m.Point(-1, 0.5)}, {b, m.Point(1, 0.5), c1}});
        ASSERT_EQ(m.Analyse(), 0);
        ASSERT_EQ(RemoveEdgeFromVertex(*m.V(a), m.E(a, c1)), 0);
        ASSERT_EQ(RemoveEdgeFromVertex(*m.V(b), m.E(b, c1)), 0);
        EXPECT_EQ(m.Simplify(0.25), -2);
    }
    // A lone triangle that collapses whole.
    TestMesh m;
    m.Face({{m.Point(0, 0), m.Point(0.01, 0), m.Point(0, 0.01)}});
    ASSERT_EQ(m.Analyse(), 0);
    EXPECT_EQ(m.Simplify(0.1), -1);
    EXPECT_EQ(m.analysis.triangleIndices.size, 0u);
}

TEST_F(CompressedMeshSimplify, TheWorkListRemovesTheFirstNodeHoldingAnEdge) {
    PrcMeshEdge e[3];
    PrcGateList list;
    for (PrcMeshEdge* p : {&e[0], &e[1], &e[2], &e[1]}) {
        ASSERT_EQ(list.Push(p), 0);
    }
    // Head to tail: e1, e2, e1, e0. The first e1 goes, then e0 (the tail),
    // then an absent edge changes nothing.
    EXPECT_EQ(list.Remove(&e[1]), 0);
    EXPECT_EQ(list.Remove(&e[0]), 0);
    PrcMeshEdge absent;
    EXPECT_EQ(list.Remove(&absent), 0);
    std::vector<PrcMeshEdge*> popped;
    PrcMeshEdge* out = nullptr;
    while (list.Pop(out) == 0) {
        popped.push_back(out);
    }
    EXPECT_EQ(popped, (std::vector<PrcMeshEdge*>{&e[2], &e[1]}));
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    // Removing the only node empties the list at both ends.
    ASSERT_EQ(list.Push(&e[0]), 0);
    EXPECT_EQ(list.Remove(&e[0]), 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

// ---------------------------------------------------------------------------
// Consistency on generated meshes

// An n x n grid of unit cells, each split in two, with a share of its
// vertices pulled close to a neighbour so that short edges abound; faces are
// bands of rows (or one faceless face split into regions).
void JitteredGrid(TestMesh& m, std::uint32_t n, double shortShare, std::uint32_t seed, bool hasFaces) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::array<double, 2>> p((n + 1) * (n + 1));
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            double x = i + 0.2 * (unit(random) - 0.5);
            double y = j + 0.2 * (unit(random) - 0.5);
            if (i > 0 && unit(random) < shortShare) {
                // Next to the left neighbour, at a random fraction of the tolerance.
                const auto& left = p[j * (n + 1) + i - 1];
                x = left[0] + 0.05 * unit(random);
                y = left[1] + 0.05 * unit(random);
            }
            p[j * (n + 1) + i] = {x, y};
        }
    }
    for (const auto& q : p) {
        m.Point(q[0], q[1], 0.01 * q[0] * q[1]);
    }
    const auto at = [&](std::uint32_t i, std::uint32_t j) { return j * (n + 1) + i; };
    std::vector<Tri> band;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const bool flip = ((i + j) & 1) != 0;
            if (flip) {
                band.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                band.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            } else {
                band.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
                band.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
        if (hasFaces && (j % 3 == 2 || j + 1 == n)) {
            m.Face(band, j % 2 == 0);
            band.clear();
        }
    }
    if (!band.empty()) {
        m.Face(band);
    }
}

TEST_F(CompressedMeshSimplify, EveryRunLeavesTheMeshConsistentWithItsCounts) {
    struct Case {
        double shortShare;
        double tolerance;
        bool hasFaces;
    };
    const Case cases[] = {
        {0.0, 0.1, true}, {0.1, 0.1, true}, {0.3, 0.1, true}, {0.1, 0.1, false},
        {0.5, 0.3, true}, {0.1, 0.9, true}, {0.3, 0.7, false},
        {0.1, 1.05, true}, {0.3, 1.2, false}, {0.0, 1.45, true}, {0.2, 2.5, true},
    };
    std::uint32_t runs = 0;
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << "share " << c.shortShare << " tolerance " << c.tolerance << " faces "
                                            << c.hasFaces << " seed " << seed);
            TestMesh m(c.hasFaces);
            JitteredGrid(m, 12, c.shortShare, seed, c.hasFaces);
            ASSERT_EQ(m.Analyse(), 0);
            const std::uint32_t start = m.analysis.triangleIndices.size;
            const std::int32_t r = m.Simplify(c.tolerance);
            if (r != 0) {
                // Only a mesh that vanished whole may be refused here.
                EXPECT_EQ(r, -1);
                EXPECT_EQ(m.analysis.triangleIndices.size, 0u);
                continue;
            }
            ++runs;
            EXPECT_EQ(m.Problems(), "");
            EXPECT_LE(m.analysis.triangleIndices.size, start);
            if (c.shortShare > 0 && c.tolerance < 0.5) {
                EXPECT_LT(m.analysis.triangleIndices.size, start);
            }
        }
    }
    EXPECT_GT(runs, 20u);
}

}  // namespace
