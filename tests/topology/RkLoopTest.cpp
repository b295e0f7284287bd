/*
 * Exercises RkLoop through its calls: the type codes of the loop kinds, the UV polygon, edits of
 * the coedge list, singularity, UV closure and item search. Shapes come from the builders in
 * support/TopologyBuilders.h, and the tests read the loop's list back through CoEdges(). List
 * edits are covered both by short fixed sequences and by random operations run side by side on a
 * loop and on a plain vector of pointers. The calls report through return codes, so many tests
 * preload an output with a value such as 7, 9 or 99 to tell an untouched output from a written
 * one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "topology/RkFace.h"

using namespace palvex::test;

namespace {

// A loop of UV segments through the corners, closing back to the first,
// on the face's surface.
LoopPtr UVPolygonLoop(const FacePtr& face, const std::vector<Point3>& corners, bool close = true) {
    const LoopPtr loop(new RkLoop(1));
    // An open chain leaves out just the closing segment: 4 corners give 4 segments when closed and
    // 3 when open. With close false, corners must not be empty, since the unsigned size minus one
    // would wrap.
    const std::size_t count = close ? corners.size() : corners.size() - 1;
    for (std::size_t k = 0; k < count; ++k) {
        const CoEdgePtr coedge(new RkCoEdge);
        // The modulo takes effect only on the closing segment, where k + 1 equals the corner count
        // and becomes 0. The UV orientation 1 is needed because CheckUVClosure returns -1 for a
        // coedge whose UV orientation is 2.
        coedge->SetCurveUVAndOrientation(Segment(corners[k], corners[(k + 1) % corners.size()], 2).GetPointer(), 1);
        EXPECT_EQ(loop->AddCoEdge(coedge), 0);
    }
    // CheckUVClosure returns 200 for a loop that is attached to no face, so the loop has to join
    // one before a test can use it.
    face->AddLoop(loop);
    return loop;
}

// MakeCylinder hands the surface back through its last argument. The closure test below measures u
// on this surface in degrees, 360 for one turn.
SurfacePtr UnitCylinder() {
    SurfacePtr cylinder;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    return cylinder;
}

}  // namespace

TEST(RkLoop, KindsOfTheComputedLoops) {
    // Each row owns its loop, and the checks go through the RkLoop base pointer, so they see what
    // a caller gets who knows only the base class.
    struct Case {
        const char* name;
        std::unique_ptr<RkLoop> loop;
        std::uint32_t type, prcType;
        bool computed, notBoundary;
    };
    Case cases[] = {
        {"loop", std::make_unique<RkLoop>(), kRkLoopType, 148, false, true},
        {"computed", std::make_unique<RkComputedLoop>(), kRkComputedLoopType, 148, true, true},
        {"outer", std::make_unique<RkOuterLoop>(), kRkOuterLoopType, 140, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.loop->GetType(), c.type) << c.name;
        EXPECT_EQ(c.loop->GetPRCType(), c.prcType) << c.name;
        EXPECT_EQ(c.loop->IsComputed(), c.computed) << c.name;
        EXPECT_EQ(c.loop->IsNotSurfaceBoundary(), c.notBoundary) << c.name;
        // 2 is the unknown orientation, which a loop built without arguments starts with.
        EXPECT_EQ(c.loop->GetOrientationWithSurface(), 2) << c.name;
        EXPECT_TRUE(c.loop->IsOfType(kRkLoopType)) << c.name;
        EXPECT_TRUE(c.loop->IsOfType(kRkTopoItemType)) << c.name;
    }
    // The ancestry runs one way: an outer loop is also a computed loop, but a computed loop is not
    // an outer one and a plain loop is not a computed one.
    EXPECT_TRUE(RkOuterLoop().IsOfType(kRkComputedLoopType));
    EXPECT_FALSE(RkComputedLoop().IsOfType(kRkOuterLoopType));
    EXPECT_FALSE(RkLoop().IsOfType(kRkComputedLoopType));

    std::int8_t orientation = 0;

    // The UV polygon of a real loop: the counter-clockwise square [0, 2]^2
    // of UV lines, its orientation unknown, as the face's outer loop.
    const std::array<Point3, 4> corners = {Point3(0, 0, 0), Point3(2, 0, 0), Point3(2, 2, 0), Point3(0, 2, 0)};
    // Since the loop is built with orientation 2, the 1 expected below has to be worked out from
    // the polygon and cannot be a stored value handed back.
    const LoopPtr squareLoop(new RkLoop(2));
    for (std::size_t k = 0; k < 4; ++k) {
        const CurvePtr uv = Segment(corners[k], corners[(k + 1) % 4], 2);
        ASSERT_EQ(squareLoop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, Edge()))), 0);
    }
    // Members are destroyed in reverse order, so the context, declared first, outlives the face.
    struct {
        ContextPtr context{new RkTopoContext};
        FacePtr face;
    } square;
    square.face = Face(Plane().GetPointer(), {squareLoop});
    RkLoop& real = *squareLoop;
    RkPoolOfPoints pool;
    RkGraphicParameters parameters;
    parameters.ChordHeight = 0.01;
    RkArrayOfStripes stripes;
    double doubledArea = 0.0;
    orientation = 0;
    EXPECT_EQ(real.GetUVPolygon(square.context.GetPointer(), square.face->Surface().GetPointer(), 0,
                                square.face->Surface()->GetDomain(), &pool, &parameters, true, &stripes, orientation,
                                nullptr, &doubledArea),
              0);
    // One stripe per coedge: four segments give four stripes.
    EXPECT_EQ(stripes.stripes.size, 4u);
    EXPECT_EQ(orientation, 1);
    // Twice the enclosed area, with a negative sign for a counter-clockwise loop: the 2 by 2
    // square has area 4, hence -8.
    EXPECT_DOUBLE_EQ(doubledArea, -8.0);
    // A face closed in neither direction: the polygon for the closed faces
    // is the sampled one, as the outer loop, with no seam crossed and
    // nothing in the second array.
    RkPoolOfPoints closedPool;
    RkArrayOfStripes all, distinct;
    std::uint8_t seamFlag = 7;
    orientation = 0;
    EXPECT_EQ(real.GetTessellationUV(square.context.GetPointer(), square.face->Surface().GetPointer(), 0,
                                     square.face->Surface()->GetDomain(), &closedPool, &parameters, &all, &distinct,
                                     seamFlag, orientation),
              0);
    EXPECT_EQ(seamFlag, 0);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(distinct.stripes.size, 0u);
    ASSERT_EQ(all.stripes.size, stripes.stripes.size);
    // The values are compared exactly, without a tolerance, so any difference in how the two calls
    // sample a segment shows up. The point indices can match because each call fills a pool of its
    // own.
    for (std::uint32_t k = 0; k < all.stripes.size; ++k) {
        const RkStripe& a = *all.stripes.data[k];
        const RkStripe& b = *stripes.stripes.data[k];
        ASSERT_EQ(a.uvs.size, b.uvs.size) << k;
        for (std::uint32_t j = 0; j < a.uvs.size; ++j) {
            EXPECT_EQ(a.uvs.data[j].u, b.uvs.data[j].u) << k << " " << j;
            EXPECT_EQ(a.uvs.data[j].v, b.uvs.data[j].v) << k << " " << j;
            EXPECT_EQ(a.pointIndices.data[j], b.pointIndices.data[j]) << k << " " << j;
        }
    }
    // Without a context: -1, the orientation unknown.
    EXPECT_EQ(real.GetTessellationUV(nullptr, square.face->Surface().GetPointer(), 0, Box2(), &closedPool,
                                     &parameters, &all, &distinct, seamFlag, orientation),
              -1);
    // orientation still held 1 from the call before, so the 2 shows that the failing call writes
    // this output.
    EXPECT_EQ(orientation, 2);
    // Without a context or a pool there is no polygon.
    orientation = 0;
    EXPECT_EQ(real.GetUVPolygon(nullptr, square.face->Surface().GetPointer(), 0, Box2(), &pool, &parameters, true,
                                &stripes, orientation, nullptr, nullptr),
              -1);
    EXPECT_EQ(orientation, 2);
}

TEST(RkLoop, CoEdgeListOperations) {
    const LoopPtr loop(new RkLoop);
    const CoEdgePtr a = CoEdge(Edge()), b = CoEdge(Edge()), c = CoEdge(Edge());
    EXPECT_EQ(loop->AddCoEdge(a), 0);
    // Adding a listed coedge also returns 0, so the return code does not tell whether the list
    // grew. Only the size does.
    EXPECT_EQ(loop->AddCoEdge(a), 0);
    EXPECT_EQ(loop->CoEdges().size, 1u) << "listed once";
    EXPECT_EQ(loop->InsertCoEdge(1, b), 0) << "at the count: appended";
    // The list is a, b here, so 2 is the highest position InsertCoEdge takes, and 3 lies past it.
    // A bad position gives -1, a null coedge 200.
    EXPECT_EQ(loop->InsertCoEdge(3, c), -1);
    EXPECT_EQ(loop->InsertCoEdge(0, CoEdgePtr()), 200);
    // Gives c, a, b and sets the back-pointer of c to this loop.
    EXPECT_EQ(loop->InsertCoEdge(0, c), 0);
    EXPECT_EQ(loop->CoEdges().data[0].GetPointer(), c.GetPointer());
    EXPECT_EQ(c->GetLoop(), loop.GetPointer());

    // SetCoEdge needs an existing entry: with three entries, position 3 is refused where
    // InsertCoEdge would append. Its codes are compared as unsigned values, so the failure reads
    // as 0xFFFFFFFF, the bits of -1.
    EXPECT_EQ(loop->SetCoEdge(3, a), 0xFFFFFFFFu) << "at the count";
    EXPECT_EQ(loop->SetCoEdge(0, CoEdgePtr()), 200u);
    const LoopPtr other(new RkLoop);
    const CoEdgePtr d = CoEdge(Edge());
    // d takes the place of c, which gives d, a, b.
    EXPECT_EQ(loop->SetCoEdge(0, d), 0u);
    EXPECT_EQ(d->GetLoop(), loop.GetPointer());
    EXPECT_EQ(c->GetLoop(), loop.GetPointer()) << "the replaced coedge keeps its back-pointer";
    // Only the local c still holds the coedge: the list gave up its reference although the
    // back-pointer remains.
    EXPECT_EQ(c->GetReferenceCount(), 1u);

    std::uint32_t position = 99;
    EXPECT_TRUE(loop->GetCoEdgeIndex(b, position));
    EXPECT_EQ(position, 2u);
    position = 99;
    // A miss leaves position as it was. The back-pointer of c still names this loop, so it cannot
    // serve as proof that a coedge is listed.
    EXPECT_FALSE(loop->GetCoEdgeIndex(c, position));
    EXPECT_EQ(position, 99u);
}

// Whether a coedge is listed must follow every change of the list, on
// short loops and on loops long enough to keep their listing apart.
TEST(RkLoop, AddCoEdgeRefusesExactlyTheListedCoEdges) {
    for (const std::uint32_t length : {4u, 200u}) {
        SCOPED_TRACE(length);
        const LoopPtr loop(new RkLoop);
        std::vector<CoEdgePtr> coedges;
        for (std::uint32_t i = 0; i < length; ++i) {
            coedges.push_back(CoEdge(Edge()));
            ASSERT_EQ(loop->AddCoEdge(coedges.back()), 0);
        }
        for (const CoEdgePtr& coedge : coedges) {
            ASSERT_EQ(loop->AddCoEdge(coedge), 0);
        }
        EXPECT_EQ(loop->CoEdges().size, length) << "every second add refused";

        // Replaced: no longer listed, so it comes back at the end.
        const CoEdgePtr fresh = CoEdge(Edge());
        ASSERT_EQ(loop->SetCoEdge(1, fresh), 0u);
        // The replacement must count as listed at once, or this add would append it a second time.
        ASSERT_EQ(loop->AddCoEdge(fresh), 0);
        EXPECT_EQ(loop->CoEdges().size, length);
        ASSERT_EQ(loop->AddCoEdge(coedges[1]), 0);
        EXPECT_EQ(loop->CoEdges().size, length + 1);
        EXPECT_EQ(loop->CoEdges().data[length].GetPointer(), coedges[1].GetPointer());

        // Inserted twice, removed once: still listed.
        ASSERT_EQ(loop->InsertCoEdge(0, coedges[0]), 0);
        ASSERT_EQ(loop->RemoveCoEdge(coedges[0].GetPointer()), 0);
        ASSERT_EQ(loop->AddCoEdge(coedges[0]), 0);
        EXPECT_EQ(loop->CoEdges().size, length + 1);
        // Removed for good: added again.
        ASSERT_EQ(loop->RemoveCoEdge(coedges[0].GetPointer()), 0);
        ASSERT_EQ(loop->AddCoEdge(coedges[0]), 0);
        EXPECT_EQ(loop->CoEdges().size, length + 1);
        EXPECT_EQ(loop->CoEdges().data[length].GetPointer(), coedges[0].GetPointer());
    }
}

namespace {

// A loop beside the list its calls must give: AddCoEdge appends a coedge
// its list holds no entry of, whatever other lists hold it.
struct MirroredLoop {
    LoopPtr loop{new RkLoop};
    // Plain pointers that keep nothing alive: whoever uses the mirror must hold the coedges
    // elsewhere, as the pool of the random test does.
    std::vector<const RkCoEdge*> expected;

    // The loop returns 0 for new and for listed coedges alike, so the mirror runs its own search
    // to decide whether the list should have grown.
    void Add(const CoEdgePtr& coedge) {
        ASSERT_EQ(loop->AddCoEdge(coedge), 0);
        if (std::find(expected.begin(), expected.end(), coedge.GetPointer()) == expected.end()) {
            expected.push_back(coedge.GetPointer());
        }
        // This holds even when the coedge was already listed: if another loop took it in the
        // meantime, the add that appends nothing still points it back to this loop.
        EXPECT_EQ(coedge->GetLoop(), loop.GetPointer());
    }
    // At the count, InsertCoEdge behaves like AddCoEdge and refuses a listed coedge; below it,
    // duplicates are let in. From {a, b}, inserting a at 2 changes nothing, while inserting a at 1
    // gives {a, a, b}.
    void Insert(std::uint32_t position, const CoEdgePtr& coedge) {
        ASSERT_EQ(loop->InsertCoEdge(position, coedge), 0);
        if (position == expected.size()) {
            if (std::find(expected.begin(), expected.end(), coedge.GetPointer()) == expected.end()) {
                expected.push_back(coedge.GetPointer());
            }
        } else {
            expected.insert(expected.begin() + position, coedge.GetPointer());
        }
    }
    // No duplicate check here either, so one coedge may end up at several positions. The position
    // must be below the size.
    void Set(std::uint32_t position, const CoEdgePtr& coedge) {
        ASSERT_EQ(loop->SetCoEdge(position, coedge), 0u);
        expected[position] = coedge.GetPointer();
    }
    // The search stops at the first match, so of two equal entries the earlier one goes, and Check
    // notices if the loop drops the later one. A coedge that is not listed must give -1.
    void Remove(const RkCoEdge* coedge) {
        const auto at = std::find(expected.begin(), expected.end(), coedge);
        ASSERT_EQ(loop->RemoveCoEdge(coedge), at == expected.end() ? -1 : 0);
        if (at != expected.end()) {
            expected.erase(at);
        }
    }
    // The old loop goes away while the pool still holds its coedges, and the loop that replaces it
    // must start with none of them listed.
    void Renew() {
        loop = LoopPtr(new RkLoop);
        expected.clear();
    }
    // Compares the order as well as the content. The size is asserted first, which keeps the index
    // within both lists.
    void Check() const {
        const RkLoop::CoEdgeList& list = loop->CoEdges();
        ASSERT_EQ(list.size, expected.size());
        for (std::uint32_t i = 0; i < list.size; ++i) {
            ASSERT_EQ(list.data[i].GetPointer(), expected[i]) << i;
        }
    }
};

}  // namespace

// Every writer of the lists, mixed over loops that share coedges, short and
// long enough to keep their listing: no add admits a duplicate or refuses a
// coedge its list lost.
TEST(RkLoop, AddCoEdgeFollowsEveryWriterOfEveryList) {
    std::vector<CoEdgePtr> pool;
    for (int i = 0; i < 120; ++i) {
        pool.push_back(CoEdge(Edge()));
    }
    MirroredLoop loops[3];
    // A fixed seed repeats the same sequence in each run, so a failing step number can be
    // reproduced.
    std::mt19937 random(20270101);
    // n is a divisor and must not be 0, which is why the branches that pick from the size test
    // size > 0 first.
    const auto pick = [&](std::size_t n) { return static_cast<std::uint32_t>(random() % n); };
    for (int step = 0; step < 30000; ++step) {
        SCOPED_TRACE(step);
        MirroredLoop& target = loops[pick(3)];
        const CoEdgePtr& coedge = pool[pick(pool.size())];
        const std::uint32_t size = static_cast<std::uint32_t>(target.expected.size());
        // Sixty draws in a hundred add, so the lists tend to fill up. A draw that needs entries
        // falls through when there are none: 75 on an empty list ends in the last Remove, which
        // then expects -1. A renewal comes about once in 400 steps, or some 75 times in the run.
        const std::uint32_t op = pick(100);
        if (op < 60) {
            target.Add(coedge);
        } else if (op < 70) {
            // size + 1 makes the position at the count possible, where an insert turns into an
            // add.
            target.Insert(pick(size + 1), coedge);
        } else if (op < 80 && size > 0) {
            target.Set(pick(size), coedge);
        } else if (op < 90 && size > 0) {
            // Taken from the mirror, so this removal always finds an entry; the next branch
            // removes a random coedge, listed or not.
            target.Remove(target.expected[pick(size)]);
        } else if (op < 99) {
            target.Remove(coedge.GetPointer());
        } else if (pick(4) == 0) {
            // Let go with its coedges still held elsewhere.
            target.Renew();
        }
        target.Check();
        // A failed ASSERT inside a helper returns only from that helper, so the test has to stop
        // itself. Otherwise later steps would run on a mirror that no longer matches.
        if (HasFatalFailure()) {
            return;
        }
    }
    for (const MirroredLoop& loop : loops) {
        loop.Check();
        // Each coedge again: none of the lists grows.
        for (const CoEdgePtr& coedge : pool) {
            const std::uint32_t before = loop.loop->CoEdges().size;
            // A coedge missing from the mirror is expected to make the list one longer. The mirror
            // needs no update for this, as each pool entry is tried once per loop.
            const bool listed = std::find(loop.expected.begin(), loop.expected.end(), coedge.GetPointer()) !=
                                loop.expected.end();
            ASSERT_EQ(loop.loop->AddCoEdge(coedge), 0);
            EXPECT_EQ(loop.loop->CoEdges().size, before + (listed ? 0u : 1u));
        }
    }
}

// Coedges of a destroyed loop, of a copy and of its source: each list
// refuses exactly its own, at lengths on both sides of the listing.
TEST(RkLoop, AddCoEdgeAfterCopiesAndDestroyedLoops) {
    for (const std::uint32_t length : {5u, 31u, 32u, 33u, 300u}) {
        SCOPED_TRACE(length);
        std::vector<CoEdgePtr> coedges;
        {
            const LoopPtr first(new RkLoop);
            for (std::uint32_t i = 0; i < length; ++i) {
                coedges.push_back(CoEdge(Edge()));
                ASSERT_EQ(first->AddCoEdge(coedges.back()), 0);
                // Adding the front coedge again after each append tries the refusal at each size
                // from 1 to length.
                ASSERT_EQ(first->AddCoEdge(coedges.front()), 0);
            }
            ASSERT_EQ(first->CoEdges().size, length);
        }
        // The first loop is gone: its coedges go into another one, once.
        const LoopPtr second(new RkLoop);
        // The first pass must add each coedge although the destroyed loop had listed it, and the
        // second pass must add none.
        for (int pass = 0; pass < 2; ++pass) {
            for (const CoEdgePtr& coedge : coedges) {
                ASSERT_EQ(second->AddCoEdge(coedge), 0);
            }
        }
        ASSERT_EQ(second->CoEdges().size, length);
        for (std::uint32_t i = 0; i < length; ++i) {
            EXPECT_EQ(second->CoEdges().data[i].GetPointer(), coedges[i].GetPointer());
        }

        const FacePtr face = Face(Plane().GetPointer(), {second});
        RkFace* made = nullptr;
        ASSERT_EQ(face->CopyTopology(made), 0);
        const FacePtr copy(made);
        RkLoop& copied = *copy->Loops().data[0];
        ASSERT_EQ(copied.CoEdges().size, length);
        // Counted pointers are copied out because the adds below may move the list's storage,
        // which would leave pointers into it dangling.
        const std::vector<CoEdgePtr> copies(copied.CoEdges().data, copied.CoEdges().data + length);
        // The same coedge is refused by the copy, which lists it, and accepted by the source,
        // which does not. With length 5 both lists go from 5 to 10: the copy holds copies then
        // sources, the source loop sources then copies.
        for (const CoEdgePtr& coedge : copies) {
            ASSERT_EQ(copied.AddCoEdge(coedge), 0);
            ASSERT_EQ(second->AddCoEdge(coedge), 0);
        }
        for (const CoEdgePtr& coedge : coedges) {
            ASSERT_EQ(copied.AddCoEdge(coedge), 0);
        }
        EXPECT_EQ(copied.CoEdges().size, 2 * length) << "the sources added once";
        EXPECT_EQ(second->CoEdges().size, 2 * length) << "the copies added once";
        for (std::uint32_t i = 0; i < length; ++i) {
            EXPECT_EQ(copied.CoEdges().data[i].GetPointer(), copies[i].GetPointer());
            EXPECT_EQ(copied.CoEdges().data[length + i].GetPointer(), coedges[i].GetPointer());
            EXPECT_EQ(second->CoEdges().data[length + i].GetPointer(), copies[i].GetPointer());
        }
    }
}

TEST(RkLoop, SingularLoopsAndUVCurves) {
    const FacePtr face = Face(Plane().GetPointer());
    const LoopPtr empty(new RkLoop);
    face->AddLoop(empty);
    // With no coedges the loop is not singular, yet HasUVCurves holds, as no coedge lacks a curve.
    // The closure check has nothing to measure and fails with -1.
    EXPECT_FALSE(empty->IsSingular());
    EXPECT_TRUE(empty->HasUVCurves());
    std::uint8_t closed = 7;
    EXPECT_EQ(empty->CheckUVClosure(closed, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(closed, 7);

    EXPECT_TRUE(Loop({CoEdge(Edge())})->IsSingular()) << "an edge without vertices or curves";
    EXPECT_FALSE(Loop({CoEdge(Edge(Line3d().GetPointer()))})->IsSingular()) << "a 3D curve";
    EXPECT_FALSE(Loop({CoEdge(Edge(), SegmentUV().GetPointer())})->IsSingular()) << "a UV curve";
    // Both vertices are built the same way, so only their identity tells them apart. An edge from
    // p to q keeps its loop from being singular, while one from p back to p does not.
    const RkgCountedPtr<RkVertex> p(new RkUniqueVertex), q(new RkUniqueVertex);
    EXPECT_FALSE(Loop({CoEdge(EdgePtr(new RkEdge(p, q, nullptr, Interval(), 0.0)))})->IsSingular());
    EXPECT_TRUE(Loop({CoEdge(EdgePtr(new RkEdge(p, p, nullptr, Interval(), 0.0)))})->IsSingular());
    // Two coedges, each of which would make a singular loop alone, do not make one together.
    EXPECT_FALSE(Loop({CoEdge(Edge()), CoEdge(Edge())})->IsSingular());

    // A single coedge without a UV curve is enough for a no.
    EXPECT_FALSE(Loop({CoEdge(Edge(), SegmentUV().GetPointer()), CoEdge(Edge())})->HasUVCurves());
    EXPECT_TRUE(Loop({CoEdge(Edge(), SegmentUV().GetPointer())})->HasUVCurves());
}

TEST(RkLoop, UVClosureOnAPlaneAndAroundACylinder) {
    const FacePtr plane = Face(Plane().GetPointer());
    const LoopPtr rectangle =
        UVPolygonLoop(plane, {Point3(0, 0, 0), Point3(2, 0, 0), Point3(2, 1, 0), Point3(0, 1, 0)});
    std::uint8_t closed = 7, direction = 7;
    Point2 start(9, 9), end(9, 9);
    ASSERT_EQ(rectangle->CheckUVClosure(closed, nullptr, nullptr, &direction, &start, &end), 0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(direction, 0);
    EXPECT_NEAR(start.x, 0.0, 1e-12);
    EXPECT_NEAR(end.y, 0.0, 1e-12) << "the end of the last coedge, back at (0, 0)";

    const FacePtr other = Face(Plane().GetPointer());
    // The chain stops at (0, 1), one unit short of its start, and still counts as closed, because
    // the allowed gap grows with the extent of the surface.
    const LoopPtr gap = UVPolygonLoop(other,
                                      {Point3(0, 0, 0), Point3(2, 0, 0), Point3(2, 1, 0), Point3(0, 1, 0)}, false);
    ASSERT_EQ(gap->CheckUVClosure(closed, nullptr, nullptr, &direction, &start, &end), 0);
    EXPECT_EQ(closed, 1) << "a gap far below a tenth of the unbounded plane's extent";

    const double period = 360.0;
    const FacePtr lateral = Face(UnitCylinder().GetPointer());
    // Five corners without closing give four segments from u = 0 to u = 360 at v = 1: a full turn
    // whose ends meet in space but lie 360 apart in UV.
    const LoopPtr around = UVPolygonLoop(
        lateral, {Point3(0, 1, 0), Point3(90, 1, 0), Point3(180, 1, 0), Point3(270, 1, 0), Point3(360, 1, 0)},
        false);
    // Both passes must agree: knowing the period does not make the loop closed. The cast gives
    // both list entries one type, without which the loop could not deduce it.
    for (const double* pu : {&period, static_cast<const double*>(nullptr)}) {
        closed = 7;
        direction = 7;
        ASSERT_EQ(around->CheckUVClosure(closed, pu, nullptr, &direction, &start, &end), 0);
        EXPECT_EQ(closed, 0) << (pu != nullptr ? "with" : "without") << " the period";
        EXPECT_EQ(direction, 1);
        // The outputs bound the gap, not the chain: start is 360, where the last segment ends, and
        // end is 0, where the first begins. On the rectangle both lie at (0, 0), so only this case
        // tells them apart.
        EXPECT_NEAR(start.x, 360.0, 1e-9);
        EXPECT_NEAR(end.x, 0.0, 1e-9);
    }
}

TEST(RkLoop, UVClosureFailuresLeaveTheOutputsUntouched) {
    const CoEdgePtr withCurve = CoEdge(Edge(), SegmentUV().GetPointer());
    // Sets a known UV orientation, which leaves the missing face as the cause of the 200 below.
    withCurve->SetCurveUVAndOrientation(withCurve->CurveUV().GetPointer(), 1);
    const LoopPtr detached = Loop({withCurve});
    std::uint8_t closed = 7, direction = 7;
    Point2 start(9, 9);
    EXPECT_EQ(detached->CheckUVClosure(closed, nullptr, nullptr, &direction, &start, nullptr), 200)
        << "not attached to a face";

    const FacePtr face = Face(Plane().GetPointer());
    // Fails on its second coedge, which has no UV curve, with the same 200 as a missing face, so
    // the code alone does not tell the two apart.
    const LoopPtr missing = Loop({withCurve, CoEdge(Edge())});
    face->AddLoop(missing);
    EXPECT_EQ(missing->CheckUVClosure(closed, nullptr, nullptr, &direction, &start, nullptr), 200);
    const LoopPtr unknown = Loop({CoEdge(Edge(), SegmentUV().GetPointer())});
    face->AddLoop(unknown);
    EXPECT_EQ(unknown->CheckUVClosure(closed, nullptr, nullptr, &direction, &start, nullptr), -1)
        << "UV orientation 2";
    // Checked once after all three failures, since none of them may write an output.
    EXPECT_EQ(closed, 7);
    EXPECT_EQ(direction, 7);
    EXPECT_EQ(start.x, 9.0);
}

TEST(RkLoop, ItemSearchPutsTheCoEdgeIndexFirst) {
    const RkgCountedPtr<RkVertex> v(new RkUniqueVertex);
    const EdgePtr edge(new RkEdge(v, v, nullptr, Interval(), 0.0));
    const CoEdgePtr first = CoEdge(Edge()), second = CoEdge(edge);
    const LoopPtr loop = Loop({first, second});
    RkgArray<std::uint32_t> path;
    // The 7 stands for an index already written by a deeper level. The loop must put its own index
    // in front of it, and the edge with v belongs to coedge 1, so the path becomes 1, 7.
    path.Append(7);
    RkTopoItem* found = nullptr;
    ASSERT_EQ(loop->FindTopoItem(kRkLoopType, v.GetPointer(), found, &path), 0);
    EXPECT_EQ(found, loop.GetPointer());
    ASSERT_EQ(path.size, 2u);
    EXPECT_EQ(path.data[0], 1u);
    EXPECT_EQ(path.data[1], 7u);

    ASSERT_EQ(loop->FindTopoItem(kRkLoopType, first.GetPointer(), found, nullptr), 0);
    EXPECT_EQ(found, loop.GetPointer()) << "its own coedge";
    ASSERT_EQ(loop->FindTopoItem(kRkCoEdgeType, edge.GetPointer(), found, nullptr), 0);
    EXPECT_EQ(found, second.GetPointer());
    ASSERT_EQ(loop->FindTopoItem(kRkFaceType, edge.GetPointer(), found, nullptr), 0);
    EXPECT_EQ(found, loop.GetPointer()) << "the face level replaces it by the face";
    // A shell is beyond what a loop can answer for: the call returns 20 and clears found, which
    // still held the loop from the search before.
    EXPECT_EQ(loop->FindTopoItem(kRkShellType, edge.GetPointer(), found, nullptr), 20);
    EXPECT_EQ(found, nullptr);
}
