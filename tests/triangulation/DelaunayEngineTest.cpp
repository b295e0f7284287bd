/*
 * Checks the triangulation engine's memory pools, its vertex lookup, its start and stop cycle and
 * its exception text, through the one global delaunayEngine. PoolTest and VertexTest cases run on
 * a fixture that has the engine started; cases that need their own start mode, injected limit or
 * stop order call StartDelaunayEngine and StopDelaunayEngine themselves. Lookups are judged by
 * running the indexed search and the plain scan on the same query and counting where they part.
 * Since engine state, failure hooks and kept blocks are global, a test that changes a period or a
 * limit sets it back before it ends.
 */
#include <gtest/gtest.h>

#include "support/PrintedText.h"

#include <algorithm>
#include <cstdarg>
#include <random>
#include <string>
#include <vector>

#include "MeshChecks.h"
#include "base/output/RkOutputFunctions.h"
#include "win/TextConversion.h"
#include "win/WideFormat.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "session/RkStepSession.h"
#include "triangulation/engine/RkDelaunayException.h"

using meshtest::EngineFixture;
using meshtest::Input;

namespace {

using palvex::test::PrintedText;

// Makes n triangles and returns them in the order they were made, so that a test can tell block
// boundaries from the index. The pointers are borrowed from the engine's pool and end with
// StopDelaunayEngine. Corners are not filled in here: a test that walks live triangles has to set
// corner[0] itself.
std::vector<MeshTriangle*> AllocateTriangles(int n) {
    std::vector<MeshTriangle*> out;
    for (int i = 0; i < n; ++i) {
        TriangleHandle h;
        MakeTriangle(h);
        out.push_back(h.tri);
    }
    return out;
}

using PoolTest = EngineFixture;
using VertexTest = EngineFixture;

}  // namespace

// The start takes no slot of this pool for itself: exactly 4092 triangles still fit in the first
// block, and the 4093rd opens the second.
TEST_F(PoolTest, ABlockHolds4092TrianglesAndFreedSlotsComeBackFirst) {
    ItemPool& pool = delaunayEngine.trianglePool;
    const std::vector<MeshTriangle*> tris = AllocateTriangles(4092);
    void* first = pool.firstBlock;
    EXPECT_EQ(pool.currentBlock, first);
    TriangleHandle extra;
    MakeTriangle(extra);
    EXPECT_NE(pool.currentBlock, first);
    EXPECT_EQ(pool.maxItems, 4093);
    // Freed slots form a stack: 10 goes in first and 20 on top of it, so the next triangle gets
    // slot 20 and the one after it slot 10.
    FreeTriangle(tris[10]);
    FreeTriangle(tris[20]);
    TriangleHandle again;
    MakeTriangle(again);
    EXPECT_EQ(again.tri, tris[20]);
    MakeTriangle(again);
    EXPECT_EQ(again.tri, tris[10]);
    // Two frees and two reuses bring liveItems back to 4093. maxItems counts slots ever handed
    // out, so reuse does not move it.
    EXPECT_EQ(pool.liveItems, 4093);
    EXPECT_EQ(pool.maxItems, 4093);
}

// Triangles are packed at 36 bytes, their blocks lie in one range, and a
// slot (offset | orientation) names its triangle from any block.
TEST_F(PoolTest, TrianglesArePackedInOneRangeAndTheirSlotsNameThem) {
    const DelaunayEngineState& e = delaunayEngine;
    // 12281 triangles: three full blocks and five triangles in a fourth.
    const std::vector<MeshTriangle*> tris = AllocateTriangles(3 * 4092 + 5);
    EXPECT_EQ(e.trianglePool.itemBytes, 36);
    std::vector<std::uintptr_t> addresses;
    for (std::size_t i = 0; i < tris.size(); ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(tris[i]);
        // Strictly above the base, so offset 0 names no triangle.
        ASSERT_GT(address, e.triangleBase);
        // The whole record, not just its first byte, has to lie inside the range that a slot can
        // reach.
        ASSERT_LT(address + sizeof(MeshTriangle) - e.triangleBase, palvex::detail::kPoolRangeBytes);
        // Alignment to 4 leaves the two low bits free, and the orientation 0 to 2 is stored there.
        ASSERT_EQ(address % 4, 0u);
        // Neighbours in the list are 36 bytes apart only within a block. At i = 4092, 8184 and
        // 12276 a new block begins, and its distance from the last one is not fixed.
        if (i % 4092 != 0) {
            ASSERT_EQ(address - reinterpret_cast<std::uintptr_t>(tris[i - 1]), 36u) << i;
        }
        for (std::int32_t orient = 0; orient < 3; ++orient) {
            const TriangleHandle h{tris[i], orient};
            ASSERT_EQ(DecodeTriangle(EncodeTriangle(h)), h);
        }
        addresses.push_back(address);
    }
    // Once sorted, equal addresses would stand side by side, so finding no such pair shows that no
    // slot was handed out twice.
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(std::adjacent_find(addresses.begin(), addresses.end()), addresses.end());
    // A bond made across blocks reads back from both sides.
    Bond({tris.front(), 1}, {tris.back(), 2});
    EXPECT_EQ(Opposite({tris.front(), 1}), (TriangleHandle{tris.back(), 2}));
    EXPECT_EQ(Opposite({tris.back(), 2}), (TriangleHandle{tris.front(), 1}));
}

TEST_F(PoolTest, WalksVisitFreedSlotsAndTypedWalksSkipThem) {
    // 5000 triangles fill one block and 908 slots of the next, so the two frees below, 4 and 4500,
    // fall in different blocks.
    std::vector<MeshTriangle*> tris = AllocateTriangles(5000);
    for (MeshTriangle* t : tris) {
        t->corner[0] = 4;  // any non-zero corner marks it live
    }
    FreeTriangle(tris[4]);
    FreeTriangle(tris[4500]);
    int slots = 0;
    BeginPoolWalk(delaunayEngine.trianglePool);
    while (NextPoolItem(delaunayEngine.trianglePool) != nullptr) {
        ++slots;
    }
    // The raw walk counts slots, freed ones included; the typed walk leaves out the two freed,
    // which gives 4998.
    EXPECT_EQ(slots, 5000);
    EXPECT_EQ(meshtest::LiveTriangles().size(), 4998u);
    // The marker 4 stood for no vertex, as this test makes none, so it is cleared before the
    // fixture ends.
    for (MeshTriangle* t : tris) {
        t->corner[0] = 0;
    }
}

// A step from the outer triangle or the outer subsegment leads back to one of these two records,
// so code that walks off the mesh lands on a readable record instead of a null pointer. The zero
// corners tell the outer triangle from a real one.
TEST_F(PoolTest, SentinelsPointAtThemselves) {
    const DelaunayEngineState& e = delaunayEngine;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(DecodeTriangle(e.outerTriangle->neighbor[i]).tri, e.outerTriangle);
        EXPECT_EQ(DecodeSubsegment(e.outerTriangle->subsegment[i]).ss, e.outerSubsegment);
        EXPECT_EQ(e.outerTriangle->corner[i], 0u);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(DecodeSubsegment(e.outerSubsegment->adjacentSubsegment[i]).ss, e.outerSubsegment);
        EXPECT_EQ(DecodeTriangle(e.outerSubsegment->adjacentTriangle[i]).tri, e.outerTriangle);
    }
}

TEST_F(VertexTest, WalksSkipFreedVerticesAndNumberingIsDense) {
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(AddVertexUV(Input(i, 0, 100 + i)), i + 1);
    }
    std::vector<MeshVertex*> all = meshtest::LiveVertices();
    // Frees the vertices with point indices 101 and 104, leaving gaps at numbers 2 and 5.
    FreeVertex(all[1]);
    FreeVertex(all[4]);
    NumberVertices();
    std::vector<MeshVertex*> live = meshtest::LiveVertices();
    ASSERT_EQ(live.size(), 4u);
    const int indices[] = {100, 102, 103, 105};
    for (int i = 0; i < 4; ++i) {
        // NumberVertices closes the gaps in walk order: point 103 had number 4 and now has 3,
        // while its pointIndex stays as given.
        EXPECT_EQ(live[i]->number, i + 1);
        EXPECT_EQ(live[i]->pointIndex, indices[i]);
        EXPECT_EQ(VertexAuxIndex(live[i]), -1);
    }
    // vertexCount counts vertices made, not vertices alive, so neither the frees nor the
    // renumbering lowers it from 6.
    EXPECT_EQ(delaunayEngine.vertexCount, 6);
}

// Runs without the fixture because refinement mode is chosen by the argument of the start and
// changes the size of the vertex record.
TEST(VertexRefinement, RefinementModeAddsTwoZeroWords) {
    StartDelaunayEngine(true);
    EXPECT_EQ(delaunayEngine.vertexDoubles, 8);
    AddVertexUV(Input(0.5, 0.5));
    MeshVertex* v = meshtest::LiveVertices().at(0);
    EXPECT_EQ(RefineData(v)[0], 0u);
    EXPECT_EQ(RefineData(v)[1], 0u);
    StopDelaunayEngine();
}

// The bool is read as well as written: it can go from true to false, but a match does not turn
// false into true. A caller can therefore pass one flag through several calls and learn whether
// all of them agreed.
TEST_F(VertexTest, SameParameterAnswersTheFirstNumberAndCompares3D) {
    struct Case {
        double dz;
        bool sameOnEntry;
        bool sameAfter;
    };
    const Case cases[] = {{0.0, true, true}, {0.5e-8, true, true}, {1e-3, true, false}, {0.0, false, false}};
    // A newly made vertex clears the flag too, as there was no earlier point to agree with.
    bool created = true;
    const std::int32_t first = AddVertex(Input(0.25, 0.75, 1, 1.0f, 2.0f, 3.0f), &created);
    EXPECT_FALSE(created);
    for (const Case& c : cases) {
        bool same = c.sameOnEntry;
        DelaunayInputPoint in = Input(0.25, 0.75, 2, 1.0f, 2.0f, 3.0f);
        // Near 3.0 floats lie about 2.4e-7 apart, so 0.5e-8 is rounded away and z is again exactly
        // 3.0; 1e-3 survives the cast and counts as a different point in space.
        in.z = static_cast<float>(3.0 + c.dz);
        // Parameters alone decide which vertex answers: even the case whose z differs gets the
        // first number, and only the flag reports the difference.
        EXPECT_EQ(AddVertex(in, &same), first);
        EXPECT_EQ(same, c.sameAfter) << c.dz;
    }
    EXPECT_EQ(delaunayEngine.vertexCount, 1);
}

TEST_F(VertexTest, MergeDistanceIsAMicronInScaledUnits) {
    const std::int32_t a = AddVertexUV(Input(0.0, 0.0));
    // The two distances enclose the limit of 1e-6, one on each axis: 0.9e-6 in u merges, 1.1e-6 in
    // v makes a second vertex.
    EXPECT_EQ(AddVertexUV(Input(0.9e-6, 0.0)), a);
    EXPECT_NE(AddVertexUV(Input(0.0, 1.1e-6)), a);
    delaunayEngine.uScale = 10.0;
    EXPECT_EQ(delaunayEngine.vertexCount, 2);
}

TEST_F(VertexTest, PeriodicMatchShiftsByOnePeriodOnly) {
    DelaunayEngineState& e = delaunayEngine;
    e.uPeriodic = 1;
    e.uPeriod = 2.0;
    const std::int32_t a = AddVertexUV(Input(0.0, 0.5));
    // With period 2.0 the points 2.0 and -2.0 are one period from 0.0 and match it. 4.0 is two
    // periods away, and the lookup does not reduce it further, so it becomes a new vertex.
    EXPECT_EQ(AddVertexUV(Input(2.0, 0.5)), a);
    EXPECT_EQ(AddVertexUV(Input(-2.0, 0.5)), a);
    EXPECT_NE(AddVertexUV(Input(4.0, 0.5)), a);
    e.uPeriodic = 0;
}

TEST_F(VertexTest, PointIndicesPastTwoToThe24StayExact) {
    // A float holds integers exactly only up to 2^24 = 16777216, and 16777217 would come back as
    // 16777216. The last value is close to the top of the signed 32-bit pointIndex.
    const std::uint32_t indices[] = {16777216, 16777217, 16777221, 0x7FFFFFF0};
    double u = 0.0;
    for (std::uint32_t index : indices) {
        // Steps of 0.1 in u keep the four points far beyond the merge distance, so each gets its
        // own vertex.
        AddVertexUV(Input(u += 0.1, 0.5, index));
    }
    std::vector<MeshVertex*> live = meshtest::LiveVertices();
    ASSERT_EQ(live.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<std::uint32_t>(live[i]->pointIndex), indices[i]);
    }
}

TEST_F(VertexTest, NonFiniteInputIsRefused) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    // Five fields, two bad values and two entry points make 20 refusals.
    for (int field = 0; field < 5; ++field) {
        for (float value : bad) {
            DelaunayInputPoint in = Input(0.5, 0.5);
            (&in.u)[field] = value;
            EXPECT_THROW(AddVertexUV(in), RkDelaunayException);
            bool same = true;
            EXPECT_THROW(AddVertex(in, &same), RkDelaunayException);
        }
    }
    // The refusal comes before anything is counted, so a rejected point leaves no trace in the
    // engine.
    EXPECT_EQ(delaunayEngine.vertexCount, 0);
}

TEST_F(VertexTest, IndexedLookupAnswersWhatTheScanAnswers) {
    DelaunayEngineState& e = delaunayEngine;
    e.uPeriodic = 1;
    e.uPeriod = 1.0;
    e.vPeriodic = 1;
    e.vPeriod = 2.0;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<double, double>> probes;
    for (int i = 0; i < 3000; ++i) {
        const double u = unit(rng);
        const double v = 2 * unit(rng);
        probes.push_back({u, v});
        // Near-duplicates across seams and freed / reused slots.
        AddVertexUV(Input(u, v, static_cast<std::uint32_t>(i)));
        // Repeats a point one u period away and 0.6e-6 off in v, so that the match has to cross
        // the seam and use the tolerance at once.
        if (i % 7 == 0) {
            AddVertexUV(Input(u + 1.0, v + 0.6e-6, 0));
        }
        // Random frees take vertices out of the lookup, and later additions reuse their slots; an
        // entry left behind for a freed vertex would show up as a difference below.
        if (i % 11 == 0) {
            std::vector<MeshVertex*> live = meshtest::LiveVertices();
            FreeVertex(live[rng() % live.size()]);
        }
    }
    int differences = 0;
    for (int i = 0; i < 3000; ++i) {
        // The offsets cover an exact hit, a point inside the merge distance, one period down, one
        // period up with an error, two periods, and a point beyond the merge distance.
        for (const double du : {0.0, 0.7e-6, -1.0, 1.0 + 0.5e-6, 2.0, 3e-6}) {
            const double u = probes[i].first + du;
            const double v = probes[i].second + (i % 3 == 0 ? 2.0 : 0.0);
            // Input points carry floats, so the query is rounded the same way before it is
            // compared.
            const double fu = static_cast<float>(u);
            const double fv = static_cast<float>(v);
            MeshVertex* a = nullptr;
            MeshVertex* b = nullptr;
            const std::int32_t ia = FindVertex(fu, fv, nullptr, 0, 0, 0, &a, nullptr);
            const std::int32_t ib = palvex::detail::FindVertexByScan(fu, fv, nullptr, 0, 0, 0, &b, nullptr);
            // A difference in either the number or the vertex counts. Summing over the 18000
            // queries gives one result instead of a flood of failures.
            differences += ia != ib || a != b;
        }
    }
    EXPECT_EQ(differences, 0);
    e.uPeriodic = 0;
    e.vPeriodic = 0;
}

// The construction frees the lookup index while it makes the triangles; the
// lookups after it, and vertices made meanwhile, must come out as the scan's.
TEST_F(VertexTest, LookupsAfterAConstructionAnswerWhatTheScanAnswers) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<double, double>> probes;
    for (int i = 0; i < 2000; ++i) {
        probes.push_back({unit(rng), unit(rng)});
        AddVertexUV(Input(probes.back().first, probes.back().second, static_cast<std::uint32_t>(i)));
    }
    ASSERT_NE(delaunayEngine.vertexIndex, nullptr);
    ASSERT_EQ(BuildDelaunay(), 0);
    EXPECT_EQ(delaunayEngine.vertexIndex, nullptr);
    // Made as the segment insertion makes its vertices, while the index is away.
    auto* late = static_cast<MeshVertex*>(AllocPoolItem(delaunayEngine.vertexPool));
    *late = MeshVertex{0.25, 2.5, 0, 0, 0, 7, ++delaunayEngine.vertexCount};
    // The index is null at this point, so this call has to cope with having none; the vertex must
    // still turn up once a lookup has made the index again.
    palvex::detail::IndexVertex(late);
    probes.push_back({0.25, 2.5});
    int differences = 0;
    int found = 0;
    for (const auto& [u, v] : probes) {
        for (const double du : {0.0, 0.7e-6, 3e-6}) {
            MeshVertex* a = nullptr;
            MeshVertex* b = nullptr;
            // u is passed as a double here, but its distance from the stored float is far below
            // the merge distance, so offset 0 still finds its point.
            const std::int32_t ia = FindVertex(u + du, v, nullptr, 0, 0, 0, &a, nullptr);
            const std::int32_t ib = palvex::detail::FindVertexByScan(u + du, v, nullptr, 0, 0, 0, &b, nullptr);
            differences += ia != ib || a != b;
            found += ia != 0;
        }
    }
    EXPECT_EQ(differences, 0);
    // Each of the 2001 probes is found at offsets 0 and 0.7e-6, which gives 4002. The offset 3e-6
    // may hit another random point by chance, hence a lower bound.
    EXPECT_GE(found, 2 * 2001);
    // The first lookup made the index again, and a new vertex enters it.
    EXPECT_NE(delaunayEngine.vertexIndex, nullptr);
    // Whichever call runs first makes the vertex and the other must find it, so the order in which
    // the arguments are evaluated does not matter.
    EXPECT_EQ(AddVertexUV(Input(0.125, 3.5)), AddVertexUV(Input(0.125, 3.5)));
    // v = 2.5 lies outside the unit square of the random points, so only the late vertex can
    // answer.
    EXPECT_EQ(AddVertexUV(Input(0.25, 2.5)), late->number);
}

// A stopped engine's small lookup index serves the next start emptied: that
// start finds none of the vertices of the one before (their records are
// gone), and its own as the scan does, through starts whose index outgrew the
// kept size and starts that set it aside for a construction.
TEST_F(VertexTest, EachStartFindsItsOwnVerticesAndNoneOfTheStartBefore) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<double, double>> before;
    const struct {
        int vertices;
        bool build;
    } rounds[] = {{300, false}, {300, true}, {6000, false}, {300, false}, {40, true}, {300, false}};
    for (const auto& round : rounds) {
        // The fixture's engine is running, so each round stops before it starts. The last round
        // leaves the engine running for the fixture to stop.
        StopDelaunayEngine();
        StartDelaunayEngine(false);
        std::vector<std::pair<double, double>> own;
        for (int i = 0; i < round.vertices; ++i) {
            own.push_back({unit(rng), unit(rng)});
            AddVertexUV(Input(own.back().first, own.back().second, static_cast<std::uint32_t>(i)));
        }
        if (round.build) {
            ASSERT_EQ(BuildDelaunay(), 0);
        }
        int stale = 0;
        // Empty in the first round; afterwards it holds the points of the round before. A returned
        // number or a vertex pointer that was set both count as stale.
        for (const auto& [u, v] : before) {
            MeshVertex* found = nullptr;
            stale += FindVertex(u, v, nullptr, 0, 0, 0, &found, nullptr) != 0 || found != nullptr;
        }
        EXPECT_EQ(stale, 0) << round.vertices << " vertices";
        int differences = 0;
        int found = 0;
        for (const auto& [u, v] : own) {
            MeshVertex* a = nullptr;
            MeshVertex* b = nullptr;
            const std::int32_t ia = FindVertex(u, v, nullptr, 0, 0, 0, &a, nullptr);
            const std::int32_t ib = palvex::detail::FindVertexByScan(u, v, nullptr, 0, 0, 0, &b, nullptr);
            differences += ia != ib || a != b;
            found += ia != 0;
        }
        EXPECT_EQ(differences, 0) << round.vertices << " vertices";
        // Agreement with the scan alone would also hold if both found nothing, so every point of
        // the round has to be found as well.
        EXPECT_EQ(found, round.vertices);
        before = own;
    }
}

TEST(DelaunayEngineLifecycle, ASecondStopDoesNothing) {
    StartDelaunayEngine(false);
    AddVertexUV(Input(0, 0));
    StopDelaunayEngine();
    EXPECT_EQ(delaunayEngine.outerTriangle, nullptr);
    EXPECT_EQ(delaunayEngine.vertexPool.firstBlock, nullptr);
    StopDelaunayEngine();
    StartDelaunayEngine(false);
    EXPECT_EQ(AddVertexUV(Input(0, 0)), 1);
    StopDelaunayEngine();
}

TEST(DelaunayEngineLifecycle, AFailingBlockThrowsTheMemoryText) {
    StartDelaunayEngine(false);
    // Set after the start, so that the blocks the start takes do not use up the countdown; the
    // next new block is the one that fails.
    palvex::detail::SetPoolBlockFailureCountdown(1);
    try {
        // 4092 triangles fill the block from the start, and the 4093rd asks for the block that
        // fails.
        AllocateTriangles(4093);
        FAIL() << "no exception";
    } catch (const RkDelaunayException& ex) {
        EXPECT_EQ(std::u16string(ex.Text()), u"Memory allocation problem\n");
    }
    // The hook is global, and zero turns it off for whatever runs next.
    palvex::detail::SetPoolBlockFailureCountdown(0);
    StopDelaunayEngine();
}

// 32-bit slots reach 4 GiB of each pool: a build that needs more fails with
// its own error instead of wrapping. A small injected limit shows it for
// triangles and vertices; what was made before still reads back through its
// slots, and the next build with the full range runs whole.
TEST(DelaunayEngineLifecycle, APoolPastItsRangeFailsClearlyInsteadOfWrapping) {
    // 1 MiB holds at most seven blocks of 4092 * 36 = 147312 bytes, or 28644 triangles, so the
    // loop of 200000 runs into the limit long before its end.
    constexpr std::size_t kLimit = std::size_t{1} << 20;
    struct Case {
        const char* pool;
        bool triangles;
    };
    for (const Case c : {Case{"triangles", true}, Case{"vertices", false}}) {
        SCOPED_TRACE(c.pool);
        palvex::detail::SetPoolRangeLimit(kLimit);
        StartDelaunayEngine(false);
        const DelaunayEngineState& e = delaunayEngine;
        std::vector<MeshTriangle*> tris;
        std::vector<MeshVertex*> vertices;
        bool failed = false;
        try {
            for (int i = 0; i < 200000; ++i) {
                if (c.triangles) {
                    TriangleHandle h;
                    MakeTriangle(h);
                    // Gives each triangle its own non-zero value, 4, 8, 12 and so on, so that a
                    // record overwritten by a wrapped address shows when it is read back.
                    h.tri->corner[0] = static_cast<MeshSlot>(4 * (i + 1));
                    tris.push_back(h.tri);
                } else {
                    MeshVertex* v = nullptr;
                    // Lays the points on an integer grid, such as (234, 1) for i = 1234, so that
                    // none merge and each makes a record.
                    AddVertexUV(Input(i % 1000, i / 1000, static_cast<std::uint32_t>(i)));
                    // AddVertexUV answers a number, so the vertex's address comes from a lookup.
                    FindVertex(i % 1000, i / 1000, nullptr, 0, 0, 0, &v, nullptr);
                    vertices.push_back(v);
                }
            }
        } catch (const RkDelaunayException& ex) {
            failed = true;
            EXPECT_EQ(std::u16string(ex.Text()), u"Too many points for one triangulation\n");
        }
        // Lifted before the checks below, because a failing ASSERT leaves the test at once and
        // would otherwise pass the limit on to later tests.
        palvex::detail::SetPoolRangeLimit(0);
        EXPECT_TRUE(failed);
        // The limit was reached, not some earlier failure.
        EXPECT_GT(tris.size() + vertices.size(), 3u * 4092u);
        for (std::size_t i = 0; i < tris.size(); ++i) {
            const auto offset = reinterpret_cast<std::uintptr_t>(tris[i]) - e.triangleBase;
            ASSERT_LE(offset + sizeof(MeshTriangle), kLimit);
            // Orientation 2 sets a low bit in the slot, which decoding has to strip to get back to
            // the same triangle.
            ASSERT_EQ(DecodeTriangle(EncodeTriangle({tris[i], 2})).tri, tris[i]);
            ASSERT_EQ(tris[i]->corner[0], 4 * (i + 1));
        }
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            ASSERT_NE(vertices[i], nullptr);
            const auto offset = reinterpret_cast<std::uintptr_t>(vertices[i]) - e.vertexBase;
            ASSERT_LE(offset + sizeof(MeshVertex), kLimit);
            // Tag 3 sets both low bits, the hardest case for getting the plain vertex address
            // back.
            ASSERT_EQ(CornerVertex(TaggedCorner(vertices[i], 3)), vertices[i]);
            ASSERT_EQ(vertices[i]->pointIndex, static_cast<std::int32_t>(i));
        }
        StopDelaunayEngine();
    }
    StartDelaunayEngine(false);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 60000; ++i) {
        AddVertexUV(Input(unit(rng), unit(rng), static_cast<std::uint32_t>(i)));
    }
    EXPECT_EQ(BuildDelaunay(), 0);
    // A triangulation has close to two triangles a point, about 120000 here; the bound leaves room
    // for hull points and merged points.
    EXPECT_GT(delaunayEngine.trianglePool.liveItems, 100000);
    StopDelaunayEngine();
}

TEST(DelaunayException, ReportsTheDefaultTextAndPrintsPercentLiterally) {
    struct Case {
        const RkWChar* text;
        const char* printed;
    };
    // Null stands for the default text; percent signs must not be taken as a print format; and
    // U+00E9 has to come out as its two UTF-8 bytes, C3 A9.
    const Case cases[] = {
        {nullptr, "Problem in face triangulation\n"},
        {u"100% done %s %d\n", "100% done %s %d\n"},
        {u"caf\u00e9\n", "caf\xc3\xa9\n"},
    };
    PrintedText printed;
    for (const Case& c : cases) {
        const RkDelaunayException ex(c.text);
        // Reporting through the copy shows that the text survives copying, which can happen when
        // an exception is thrown or caught by value.
        const RkDelaunayException copy(ex);
        copy.Report();
        EXPECT_EQ(printed.Take(), c.printed);
    }
}

// A stopped engine's blocks serve the next start (no new memory to fault in),
// never more than the bound, and the session's end hands them back.
TEST(DelaunayEngineLifecycle, StoppedEnginesKeepTheirBlocksUntilTheSessionEnds) {
    // Tests run earlier in the same process may have left blocks, so the count is brought to zero
    // first.
    palvex::detail::ReleaseKeptDelaunayBlocks();
    ASSERT_EQ(palvex::detail::KeptDelaunayBlockBytes(), 0u);
    StartDelaunayEngine(false);
    AllocateTriangles(3 * 4092);
    const std::size_t blockBytes = 4092 * sizeof(MeshTriangle);
    StopDelaunayEngine();
    const std::size_t kept = palvex::detail::KeptDelaunayBlockBytes();
    // Three triangle blocks, one each of vertices and subsegments.
    EXPECT_GE(kept, 3 * blockBytes);
    EXPECT_LE(kept, palvex::detail::kMaxKeptBlockBytes);
    StartDelaunayEngine(false);
    // The start took one block per pool, the triangles take the other two.
    EXPECT_LT(palvex::detail::KeptDelaunayBlockBytes(), kept - blockBytes);
    AllocateTriangles(3 * 4092);
    // Every kept block is in use again (each pool took back blocks of its
    // own size); one more comes from the heap.
    EXPECT_EQ(palvex::detail::KeptDelaunayBlockBytes(), 0u);
    AllocateTriangles(1);
    EXPECT_EQ(palvex::detail::KeptDelaunayBlockBytes(), 0u);
    StopDelaunayEngine();
    // The pool now gives back four triangle blocks instead of three, so more is kept than after
    // the first stop.
    EXPECT_GT(palvex::detail::KeptDelaunayBlockBytes(), kept);
    // A session is opened so that there is one to end; it is the end that releases the blocks.
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    ASSERT_EQ(EndSession(), 0u);
    EXPECT_EQ(palvex::detail::KeptDelaunayBlockBytes(), 0u);
}
