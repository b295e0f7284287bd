// The face driver of the stripe tessellator and the B-rep data entry: which
// path a face takes, the fields every loop path completes, the flat retry,
// failures that leave no samples behind, and whole bodies with their extra
// passes and reuse runs.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/RkGraphics.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "support/FaceServiceBuilders.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"
#include "triangulation/TriangulationFaultHooks.h"
#include "triangulation/face/IndexPairs.h"
#include "triangulation/stripes/TessellateFaceByStripes.h"

namespace palvex::test {
namespace {

// Checks stripe tessellation at two levels. DriverRun hands one face to TessellateFaceByStripes
// with a chosen slot and pool, while EntryRun sends a whole body through GetTessellation; the
// tests then read the result slots, the point pool and the edge map. Parameters and result live as
// long as the run object, so a second Run on the same object sees the face data, pool and edge
// records left by the first. TessMaxLoopCount and the first-attempt hook are global, so the tests
// that depend on them set them first, and HookScope clears the hook again.
constexpr std::uint32_t kFull = RkGraphicParameters::kFirstPass;
// A run with this bit but without kFull is a reuse run: it works on the face data an earlier run
// left in the same result, so one must have gone before.
constexpr std::uint32_t kFill = RkGraphicParameters::kSecondPass;

// Both run helpers start from these limits, so point counts of different runs can be compared;
// only the option bits vary.
RkGraphicParameters Parameters(std::uint32_t options = kFull) {
    RkGraphicParameters p;
    p.ChordHeight = 0.01;
    p.Angle = 40.0;
    p.Options = options;
    return p;
}

// One face through the driver into slot `slot` of a result of `slots`
// slots, on the given pool (its own when null), with an edge map made for
// the call.
struct DriverRun {
    RkGraphicParameters parameters = Parameters();
    RkgCountedPtr<RkArrayOfTessData> result{new RkArrayOfTessData};
    std::int32_t status = 0;

    // The driver is called directly here, so the map and its tables have to exist before the first
    // Run. EntryRun starts without a map and leaves that to GetTessellation.
    DriverRun() {
        parameters.EdgeMap = new RkEdgeTessellationMap;
        parameters.EdgeMap->CreateMaps();
    }

    std::int32_t Run(RkBrepData& data, std::uint32_t faceInShell, RkPoolOfPoints* pool, std::int32_t slot = 0,
                     std::uint32_t slots = 1) {
        // Pads with null entries up to `slots` and keeps whatever a test appended before. `slot`
        // is passed on unchecked, so that a test can also ask for one outside the result.
        while (result->Items.size < slots) {
            result->Items.Append(RkgCountedPtr<RkTessData>());
        }
        // Only the first shell of the first connex is reached; `faceInShell` counts within that
        // shell and is independent of the result slot.
        RkShell& shell = *data.Connexes()[0]->Shells()[0];
        RkFace& face = *shell.Faces()[static_cast<std::int32_t>(faceInShell)];
        status = TessellateFaceByStripes(face, *data.TopoContext(), shell, static_cast<std::int32_t>(faceInShell),
                                         slot, pool, parameters, 0, result, data);
        return status;
    }

    // Null stands both for an empty slot and for an entry of another kind; the type is tested
    // before the cast. `i` must lie below the size of the result.
    RkSolidFaceTessData* Slot(std::uint32_t i) const {
        RkTessData* entry = result->Items.data[i].GetPointer();
        return entry != nullptr && entry->IsOfType(kRkSolidFaceTessDataType) ? static_cast<RkSolidFaceTessData*>(entry)
                                                                              : nullptr;
    }

    std::uintptr_t RecordCount() const { return parameters.EdgeMap->EdgeRecordMap->GetCount(); }
};

// The domain is the rectangle from (0, 0) to (u1, v1). A face without loops has no other boundary,
// so this rectangle is what gets sampled.
SurfacePtr BoundedPlane(double u1, double v1) {
    SurfacePtr plane = Plane();
    EXPECT_EQ(plane->SetDomain(Box2(Point2(0, 0), Point2(u1, v1))), 0);
    return plane;
}

// Faces on one shell with the given orientation bytes.
BrepPtr BrepOfFaces(const ContextPtr& context, const std::vector<FacePtr>& faces,
                    const std::vector<std::uint8_t>& orientations) {
    // `orientations` is indexed alongside `faces`, so it needs at least as many entries.
    ShellPtr shell(new RkShell(0));
    for (std::size_t i = 0; i < faces.size(); ++i) {
        EXPECT_EQ(shell->AddFace(faces[i], orientations[i]), 0);
    }
    return Brep(context, {Connex({shell})});
}

// In the uv plane an outer square runs counterclockwise and a hole clockwise: Square(1, 2, true)
// visits (1,1), (1,2), (2,2), (2,1). The opposite sense is what marks the loop as a hole beside
// the outer one.
LoopPtr Square(double lo, double hi, bool hole) {
    return hole ? UVPolygon({Point2(lo, lo), Point2(lo, hi), Point2(hi, hi), Point2(hi, lo)})
                : UVPolygon({Point2(lo, lo), Point2(hi, lo), Point2(hi, hi), Point2(lo, hi)});
}

class StripeFaceDriverTest : public SessionTest {};

TEST_F(StripeFaceDriverTest, SeamOnlyFacesAreThoseWhoseEdgesComeInPairs) {
    SolidFixture sphere = UnitSphere();
    SolidFixture torus = Torus(2, 0.5);
    // `a` is the sphere's real seam, while `b` has no curve at all. That is enough, because the
    // rows differ only in how often each edge object is used.
    const EdgePtr a = sphere.edges[0];
    const EdgePtr b(new RkEdge(nullptr, Interval()));
    // Each call makes a new coedge, and with the same orientation, so two uses of a seam can be
    // matched only through the edge they share.
    const auto coedge = [](const EdgePtr& edge) { return CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge)); };
    SurfacePtr sphereSurface = sphere.faces[0]->Surface();
    SurfacePtr torusSurface = torus.faces[0]->Surface();
    // A torus with one trimming edge beside its two seams.
    FacePtr trimmedTorus = Face(torusSurface.GetPointer(),
                                {Loop({coedge(torus.edges[0]), coedge(torus.edges[0])}),
                                 Loop({coedge(torus.edges[1]), coedge(torus.edges[1]), coedge(b)})});
    // The rows pin down the rule: a sphere with one loop or a torus with two, where each edge is
    // non-null and used exactly twice. The uses need not be neighbours, as a, b, a, b passes.
    // Empty torus loops pass because no edge breaks the rule, whereas [a, a, a, b] has an even
    // number of coedges and still fails, with three uses of one edge and one of the other.
    struct Row {
        const char* name;
        FacePtr face;
        bool seamOnly;
    } rows[] = {
        {"sphere of its seam", sphere.faces[0], true},
        {"torus of its two seams", torus.faces[0], true},
        {"torus with a trimming edge", trimmedTorus, false},
        {"[a, a, a, b]", Face(sphereSurface.GetPointer(), {Loop({coedge(a), coedge(a), coedge(a), coedge(b)})}),
         false},
        {"[a, a, b, b] on a sphere", Face(sphereSurface.GetPointer(), {Loop({coedge(a), coedge(b), coedge(a),
                                                                              coedge(b)})}),
         true},
        {"a seam once", Face(sphereSurface.GetPointer(), {Loop({coedge(a)})}), false},
        {"two empty loops of a torus", Face(torusSurface.GetPointer(), {Loop({}), Loop({})}), true},
        {"null edges", Face(sphereSurface.GetPointer(), {Loop({coedge(EdgePtr()), coedge(EdgePtr())})}), false},
        {"a sphere of two loops", Face(sphereSurface.GetPointer(), {Loop({coedge(a), coedge(a)}), Loop({})}),
         false},
        {"a plane", Face(Plane().GetPointer(), {Loop({coedge(a), coedge(a)})}), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsSeamOnlyFace(*row.face), row.seamOnly) << row.name;
    }
}

TEST_F(StripeFaceDriverTest, FacesWithoutRealLoopsAreSampledOnTheDomainWithoutCompletion) {
    struct Row {
        std::string name;
        SolidFixture solid;
    };
    std::vector<Row> rows;
    {
        // Built by hand because the plane has no loops; only the faces and the data are filled in,
        // which is all the loop below reads besides the context.
        SolidFixture plane;
        plane.faces = {Face(BoundedPlane(2, 1).GetPointer())};
        plane.data = Brep(plane.context, {plane.faces[0]});
        rows.push_back({"loopless plane", plane});
    }
    rows.push_back({"seam-only sphere", UnitSphere()});
    rows.push_back({"seam-only torus", Torus(2, 0.5)});
    for (Row& row : rows) {
        // The context gets a tolerance of 0.001 on purpose: the 0.0 expected in the face data
        // below then shows that the domain path did not copy it, not that there was nothing to
        // copy.
        row.solid.context->SetContextParameters(0.0, 0.001, 0.1, 1.0);
        // The counter keeps its value from earlier tests, so it is reset for each row; still 0
        // afterwards means the domain path did not count its loop entry.
        TessMaxLoopCount = 0;
        RkgCountedPtr<RkPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        DriverRun run;
        ASSERT_EQ(run.Run(*row.solid.data, 0, pool.GetPointer()), 0) << row.name;
        const RkSolidFaceTessData* data = run.Slot(0);
        ASSERT_NE(data, nullptr) << row.name;
        ASSERT_EQ(data->loopStripes.size, 1u) << row.name;
        // Four stripes in a single loop entry in all three rows, even for the plane, which has no
        // edge to take them from.
        EXPECT_EQ(data->loopStripes.data[0].stripes.size, 4u) << row.name;
        EXPECT_EQ(data->pool.GetPointer(), pool.GetPointer()) << row.name;
        // None of the completion's fields.
        EXPECT_EQ(data->tolerance, 0.0) << row.name;
        EXPECT_EQ(data->vertexTolerance, 0.0) << row.name;
        EXPECT_EQ(data->hasOrientedLoop, 0) << row.name;
        EXPECT_EQ(TessMaxLoopCount, 0) << row.name;
        // The boundary comes from the domain and not from the edges, so no edge is recorded for a
        // neighbour to pick up.
        EXPECT_EQ(run.RecordCount(), 0u) << row.name;
    }
}

TEST_F(StripeFaceDriverTest, TheDomainPathOnItsOwnPoolOrientsOnlyItsSlot) {
    const ContextPtr context(new RkTopoContext);
    const BrepPtr data = BrepOfFaces(context, {Face(BoundedPlane(2, 1).GetPointer())}, {0});
    DriverRun run;
    // Slot 1 belongs to another face (same sense); slot 2 is empty.
    run.result->Items.Append(RkgCountedPtr<RkTessData>());
    // This entry starts with orientation 1 while the face being run has 0. Were the driver to
    // write the orientation into all slots, the check on slot 1 would see 0.
    run.result->Items.Append(RkgCountedPtr<RkTessData>(new RkSolidFaceTessData(nullptr, 1, 0xFFFF, 0xFFFF)));
    run.result->Items.Append(RkgCountedPtr<RkTessData>());
    // The result already holds three entries, so Run appends nothing; the null pool makes the
    // driver create one.
    ASSERT_EQ(run.Run(*data, 0, nullptr, 0, 3), 0);
    ASSERT_NE(run.Slot(0), nullptr);
    EXPECT_EQ(run.Slot(0)->orientation, 0);
    EXPECT_EQ(run.Slot(1)->orientation, 1);
    EXPECT_TRUE(run.result->Items.data[2].IsNull());
    const RkPoolOfPoints& own = *run.Slot(0)->pool;
    EXPECT_TRUE(own.IsOfType(kRkNormalizedPoolOfPointsType));
    // Twelve floats are four points of three coordinates, the least that the corners of the
    // rectangle need.
    EXPECT_GE(own.Coordinates.size, 12u);
    EXPECT_EQ(own.Coordinates.capacity, own.Coordinates.size) << "shrunk to fit";
}

TEST_F(StripeFaceDriverTest, BadCallsStoreNothing) {
    // The three bad calls below share this pool, so the check for zero coordinates at the end
    // covers them all.
    FaceFixture square = PlanarSquare(0, 2, true, true);
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    {
        DriverRun run;
        // Slot 1 of a result with one slot is the first index past the end.
        EXPECT_EQ(run.Run(*square.data, 0, pool.GetPointer(), 1, 1), -1) << "slot outside the result";
        RkgCountedPtr<RkArrayOfTessData> none;
        RkShell& shell = *square.data->Connexes()[0]->Shells()[0];
        // Called without the helper, since Run would pass its own result and this case needs a
        // null one.
        EXPECT_EQ(TessellateFaceByStripes(*square.face, *square.context, shell, 0, 0, pool.GetPointer(),
                                          run.parameters, 0, none, *square.data),
                  -1);
    }
    // Taken away only now, because the calls above must fail for their slot and their result, not
    // for a missing surface.
    square.face->SetSurface(SurfacePtr());
    DriverRun run;
    EXPECT_EQ(run.Run(*square.data, 0, pool.GetPointer()), -1);
    EXPECT_TRUE(run.result->Items.data[0].IsNull());
    EXPECT_EQ(pool->Coordinates.size, 0u);
}

TEST_F(StripeFaceDriverTest, TheLoopPathsCompleteTheFaceData) {
    // The behaviour value given to FaceOn selects the path. Both paths must complete the same
    // fields, so they share the checks below and differ only in the outer loop index.
    for (const std::uint8_t behaviour : {0, 1}) {
        const std::string name = behaviour == 0 ? "closed-face path" : "loop-stripe path";
        FaceFixture holed = FaceOn(Plane(), {Square(0, 4, false), Square(1, 2, true)}, behaviour);
        holed.context->SetContextParameters(0.0, 0.001, 0.1, 1.0);
        auto* graphics = new RkSpecificBaseData;
        graphics->SetLineStyleIndex(7);
        // Not the value that selects the path: both rows set the same bits here and expect them
        // unchanged in the face data.
        graphics->SetBehaviour(0x0021);
        graphics->Identifiers().CadIdentifier = 11;
        graphics->Identifiers().CadPersistentIdentifier = 12;
        graphics->Identifiers().PrcUniqueIdentifier = 13;
        holed.face->SetSpecificBaseData(graphics);
        // A vertex tolerance above the context's raises vertexTolerance.
        const RkgCountedPtr<RkVertex> loose(new RkUniqueVertex(Point3(4, 4, 0), 0.05));
        const RkgCountedPtr<RkVertex> tight(new RkUniqueVertex(Point3(0, 0, 0), 0.0));
        const RkLoop& outer = *holed.face->Loops()[0];
        // Coedge 1 of the outer square runs from (4, 0) to (4, 4), so its end vertex is the loose
        // one. Its 0.05 lies above the context's 0.001 and must win, while the 0.0 of the other
        // vertex must not lower anything.
        outer.CoEdges()[1]->Edge()->SetEndVertex(loose);
        outer.CoEdges()[0]->Edge()->SetStartVertex(tight);
        // The loop-stripe path keeps the face's index even where it is not
        // the one the polygons would give.
        holed.face->SetOuterLoopIndex(behaviour == 1 ? 1 : -1);
        DriverRun run;
        RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
        ASSERT_EQ(run.Run(*holed.data, 0, pool.GetPointer()), 0) << name;
        const RkSolidFaceTessData* data = run.Slot(0);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(data->loopStripes.size, 2u) << name;
        // The closed-face path starts from the unset index -1 and finds loop 0, the square from 0
        // to 4 that encloses the other. The loop-stripe path hands back the 1 it was given.
        EXPECT_EQ(data->outerLoopIndex, behaviour == 1 ? 1 : 0) << name;
        EXPECT_EQ(data->orientation, 1) << name;
        // Compared exactly because the context's value is copied, not computed; the vertex
        // tolerance goes into its own field and leaves this one alone.
        EXPECT_EQ(data->tolerance, 0.001) << name;
        EXPECT_EQ(data->vertexTolerance, 0.05) << name;
        EXPECT_EQ(data->hasOrientedLoop, 1) << name;
        EXPECT_EQ(data->styleIndex, 7) << name;
        EXPECT_EQ(data->behaviour, 0x0021) << name;
        EXPECT_EQ(data->identifiers[0], 11u) << name;
        EXPECT_EQ(data->identifiers[1], 12u) << name;
        EXPECT_EQ(data->identifiers[2], 13u) << name;
        EXPECT_EQ(data->pool.GetPointer(), pool.GetPointer()) << name;
    }
}

TEST_F(StripeFaceDriverTest, TheLargestLoopCountIsKept) {
    TessMaxLoopCount = 0;
    // The loop counts are 1, 3 and 2. With the largest in the middle, keeping the last count would
    // give 2 and adding them up would give 6, so only a true maximum ends at 3.
    const std::vector<std::vector<LoopPtr>> faces = {
        {Square(0, 8, false)},
        {Square(0, 8, false), Square(1, 2, true), Square(3, 4, true)},
        {Square(0, 8, false), Square(5, 6, true)},
    };
    for (const std::vector<LoopPtr>& loops : faces) {
        FaceFixture face = FaceOn(Plane(), {});
        for (const LoopPtr& loop : loops) face.face->AddLoop(loop);
        face.context->SetContextParameters(0.0, 0.001, 0.1, 1.0);
        DriverRun run;
        RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
        ASSERT_EQ(run.Run(*face.data, 0, pool.GetPointer()), 0);
        EXPECT_EQ(run.Slot(0)->loopStripes.size, loops.size());
    }
    EXPECT_EQ(TessMaxLoopCount, 3);
}

TEST(RaiseToVertexTolerance, TakesTheLargestPositiveVertexToleranceOfNonSingularLoops) {
    FaceFixture square = PlanarSquare(0, 2, false, true);
    const RkLoop& loop = *square.face->Loops()[0];
    // Without vertices the starting value comes back unchanged.
    EXPECT_EQ(RaiseToVertexTolerance(0.001, *square.face), 0.001) << "no vertices";
    loop.CoEdges()[0]->Edge()->SetStartVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(), 0.02)));
    loop.CoEdges()[2]->Edge()->SetEndVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(), 0.03)));
    // A negative tolerance has to be ignored, like an unset one.
    loop.CoEdges()[3]->Edge()->SetEndVertex(RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(), -1.0)));
    // From 0.001 the value rises to 0.02 and then 0.03, and the -1.0 changes nothing. A start of
    // 0.5 is already above them all and stays, so the function never lowers its input.
    EXPECT_EQ(RaiseToVertexTolerance(0.001, *square.face), 0.03);
    EXPECT_EQ(RaiseToVertexTolerance(0.5, *square.face), 0.5);
    // A singular loop (one coedge from its vertex back to it, no curve) is
    // passed over.
    const RkgCountedPtr<RkVertex> apex(new RkUniqueVertex(Point3(), 0.9));
    // With 0.9 this vertex would outweigh all the others, so a result of 0.03 shows that its loop
    // was not looked at.
    const EdgePtr degenerate(new RkEdge(apex, apex, nullptr, Interval(), 0.0));
    square.face->AddLoop(Loop({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, degenerate))}));
    ASSERT_TRUE(square.face->Loops()[1]->IsSingular());
    EXPECT_EQ(RaiseToVertexTolerance(0.001, *square.face), 0.03);
}

// The first closed-face attempt comes out flat: every loop entry at u = 0.5.
std::int32_t FlattenInU(std::int32_t, RkSolidFaceTessData* data) {
    // Only u is overwritten; v and the pool's points stay as sampled. All u values being equal is
    // what makes the attempt flat, and the -1 returned is what makes it failed: the retry needs
    // both. 0.5 is exact in a float, so the test can compare the resulting shift exactly.
    if (data != nullptr) {
        for (std::uint32_t l = 0; l < data->loopStripes.size; ++l) {
            for (std::uint32_t s = 0; s < data->loopStripes.data[l].stripes.size; ++s) {
                RkStripe& stripe = *data->loopStripes.data[l].stripes.data[s];
                for (std::uint32_t i = 0; i < stripe.uvs.size; ++i) {
                    stripe.uvs.data[i].u = 0.5f;
                }
            }
        }
    }
    return -1;
}

// Leaves the samples as they are, so the attempt fails without being flat. The code -7 is unusual
// enough to be recognised when the driver passes it on.
std::int32_t FailWithoutData(std::int32_t, RkSolidFaceTessData*) { return -7; }

// The first attempt fails and leaves no loop entry at all.
std::int32_t FailEmpty(std::int32_t, RkSolidFaceTessData* data) {
    // With the entries cleared there is no parameter left from which a flat value, and so a shift,
    // could be taken.
    if (data != nullptr) {
        data->loopStripes.Clear();
    }
    return -5;
}

struct HookScope {
    explicit HookScope(palvex::detail::FirstClosedAttemptHook hook) { palvex::detail::SetFirstClosedAttemptHook(hook); }
    // Runs also when a failed ASSERT leaves the test early, so the hook cannot leak into the next
    // test.
    ~HookScope() { palvex::detail::SetFirstClosedAttemptHook(nullptr); }
};

TEST_F(StripeFaceDriverTest, AFlatFirstAttemptIsRetriedOnAShiftedCopy) {
    FaceFixture square = PlanarSquare(0, 2, false, true);
    // The domain is wider than the square on all sides. After the shift by -0.5 the square covers
    // u from -0.5 to 1.5, which still lies between -1 and 3.
    ASSERT_EQ(square.face->Surface()->SetDomain(Box2(Point2(-1, -1), Point2(3, 3))), 0);
    // Marks the outer loop as not yet known, so that the 0 read back at the end must have been
    // found during the run.
    square.face->SetOuterLoopIndex(-1);
    square.context->SetContextParameters(0.0, 0.001, 0.1, 1.0);
    const RkgSurface* surface = square.face->Surface().GetPointer();
    DriverRun run;
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    {
        // The hook is needed only while the driver runs, so the inner block ends its scope before
        // the checks.
        const HookScope hook(&FlattenInU);
        ASSERT_EQ(run.Run(*square.data, 0, pool.GetPointer()), 0);
    }
    const RkSolidFaceTessData* data = run.Slot(0);
    ASSERT_NE(data, nullptr);
    // The shift is the flat u value itself. v was not flat, so its part stays zero.
    EXPECT_EQ(data->uvShift.x, 0.5);
    EXPECT_EQ(data->uvShift.y, 0.0);
    // The copy's parameters: u moved by -0.5, v as it was.
    Box2 box;
    bool any = false;
    for (std::uint32_t s = 0; s < data->loopStripes.data[0].stripes.size; ++s) {
        const RkStripe& stripe = *data->loopStripes.data[0].stripes.data[s];
        for (std::uint32_t i = 0; i < stripe.uvs.size; ++i) {
            Box2AddPoint(box, Point2(stripe.uvs.data[i].u, stripe.uvs.data[i].v), any);
            any = true;
        }
    }
    EXPECT_NEAR(box.min.x, -0.5, 1e-6);
    EXPECT_NEAR(box.max.x, 1.5, 1e-6);
    EXPECT_NEAR(box.min.y, 0.0, 1e-6);
    EXPECT_NEAR(box.max.y, 2.0, 1e-6);
    // The face keeps its own surface; the copy's edge records are gone with
    // the copy, and those of the face went with the failed attempt.
    EXPECT_EQ(square.face->Surface().GetPointer(), surface);
    EXPECT_EQ(square.face->GetOuterLoopIndex(), 0) << "found on the copy";
    EXPECT_EQ(data->outerLoopIndex, 0);
    EXPECT_EQ(run.RecordCount(), 0u);
    // The count of zero is confirmed edge by edge: neither the failed attempt nor the shifted copy
    // may leave a record under one of the face's own edges.
    for (const CoEdgePtr& coedge : square.coedges) {
        std::uint8_t found = 9;
        EXPECT_EQ(run.parameters.EdgeMap->FindEdge(coedge->Edge().GetPointer(), found), nullptr);
    }
}

TEST_F(StripeFaceDriverTest, AFailedAttemptThatIsNotFlatIsNotRetried) {
    FaceFixture square = PlanarSquare(0, 2, false, true);
    square.context->SetContextParameters(0.0, 0.001, 0.1, 1.0);
    DriverRun run;
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    const HookScope hook(&FailWithoutData);
    // The square spans 0 to 2 in both u and v, so neither direction is flat. The hook's own code
    // comes back, which a successful second attempt would have replaced with 0.
    EXPECT_EQ(run.Run(*square.data, 0, pool.GetPointer()), -7);
    EXPECT_TRUE(run.result->Items.data[0].IsNull());
    EXPECT_EQ(run.RecordCount(), 0u) << "the failed face's records are removed";
}

TEST_F(StripeFaceDriverTest, AFailedAttemptWithoutEntriesHasNoFlatValueToMove) {
    FaceFixture square = PlanarSquare(0, 2, false, true);
    ASSERT_EQ(square.face->Surface()->SetDomain(Box2(Point2(-1, -1), Point2(3, 3))), 0);
    square.context->SetContextParameters(0.0, 0.001, 0.1, 1.0);
    DriverRun run;
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    const HookScope hook(&FailEmpty);
    // The surface has the same roomy domain as in the retry test, yet -5 is returned unchanged:
    // without loop entries no second attempt takes place.
    EXPECT_EQ(run.Run(*square.data, 0, pool.GetPointer()), -5);
    EXPECT_TRUE(run.result->Items.data[0].IsNull());
}

// --- The B-rep data entry ----------------------------------------------------

struct EntryRun {
    // Kept between calls to Run. A test changes only Options and calls again to get a reuse run on
    // the same slots, pool and edge map.
    RkGraphicParameters parameters;
    RkgCountedPtr<RkArrayOfTessData> result{new RkArrayOfTessData};

    explicit EntryRun(std::uint32_t options = kFull) : parameters(Parameters(options)) {}

    // Gives the number of faces that failed, or 0xFFFFFFFF when there was nothing to walk or no
    // result to fill.
    std::uint32_t Run(RkBrepData& data) { return data.GetTessellation(parameters, result); }
    // Casts without looking at the type, so call it only for slots that are null or hold face
    // data; a test that puts in another kind reads Items directly.
    RkSolidFaceTessData* Slot(std::uint32_t i) const {
        return static_cast<RkSolidFaceTessData*>(result->Items.data[i].GetPointer());
    }
    // Valid only once a run has given the result its pool.
    RkPoolOfPoints& Pool() const { return *result->PoolOfPoints; }
};

TEST_F(StripeFaceDriverTest, BrepDataWithoutFacesGivesMinusOneWithTheNewPool) {
    const ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {ConnexPtr(new RkConnex)});
    EntryRun run;
    // A pool of the plain kind is put in first, so the type check below can tell that the run
    // replaced it although there was no face to sample.
    run.result->SetPoolOfPoints(new RkPoolOfPoints);
    const RkPoolOfPoints* old = run.result->PoolOfPoints.GetPointer();
    EXPECT_EQ(run.Run(*data), 0xFFFFFFFFu);
    EXPECT_EQ(run.result->Items.size, 0u);
    ASSERT_FALSE(run.result->PoolOfPoints.IsNull());
    EXPECT_NE(run.result->PoolOfPoints.GetPointer(), old);
    EXPECT_TRUE(run.result->PoolOfPoints->IsOfType(kRkNormalizedPoolOfPointsType));
    EXPECT_FALSE(run.parameters.EdgeMap.IsNull()) << "made for the run";
    RkgCountedPtr<RkArrayOfTessData> none;
    EXPECT_EQ(data->GetTessellation(run.parameters, none), 0xFFFFFFFFu);
    // Data without a context has no topology to walk.
    const BrepPtr bare(new RkBrepData);
    EntryRun other;
    EXPECT_EQ(other.Run(*bare), 0xFFFFFFFFu);
    EXPECT_EQ(other.result->Items.size, 0u);
}

TEST_F(StripeFaceDriverTest, TheCubeFillsSixSlotsOnSharedCorners) {
    SolidFixture cube = UnitCube();
    EntryRun run;
    ASSERT_EQ(run.Run(*cube.data), 0u);
    ASSERT_EQ(run.result->Items.size, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        const RkSolidFaceTessData* face = run.Slot(i);
        ASSERT_NE(face, nullptr) << i;
        EXPECT_EQ(face->pool.GetPointer(), &run.Pool()) << i;
        EXPECT_EQ(face->loopStripes.size, 1u) << i;
        EXPECT_TRUE(face->HasValidLoopStripes()) << i;
        EXPECT_GT(face->boundingSphere.radius, 0.0) << i;
    }
    // Eight corners, each once in the pool, below the first mark; no fill
    // mark without the fill pass.
    EXPECT_EQ(run.Pool().Coordinates.size, 24u);
    // The marks count floats, not points, just like the size of the coordinate array.
    EXPECT_EQ(run.Pool().FirstPassMark, 24);
    // The two stripes of every edge (one edge index) end on the same points.
    std::map<std::int32_t, std::vector<std::pair<std::uint32_t, std::uint32_t>>> ends;
    for (std::uint32_t i = 0; i < 6; ++i) {
        const RkArrayOfStripes& loop = run.Slot(i)->loopStripes.data[0];
        for (std::uint32_t s = 0; s < loop.stripes.size; ++s) {
            const RkStripe& stripe = *loop.stripes.data[s];
            const std::uint32_t a = stripe.pointIndices.data[0];
            const std::uint32_t b = stripe.pointIndices.data[stripe.pointIndices.size - 1];
            // The two faces at an edge may run along it in opposite directions, so the ends are
            // stored smaller index first; otherwise equal ends could compare as different.
            ends[stripe.edgeIndex].push_back({std::min(a, b), std::max(a, b)});
        }
    }
    ASSERT_EQ(ends.size(), 12u);
    for (const auto& [edge, pairs] : ends) {
        ASSERT_EQ(pairs.size(), 2u) << edge;
        EXPECT_EQ(pairs[0], pairs[1]) << edge;
        // Both ends being the same point would also make the two pairs equal, so that case is
        // ruled out separately.
        EXPECT_NE(pairs[0].first, pairs[0].second) << edge;
    }
    EXPECT_EQ(run.Pool().SecondPassMark, -1);
    EXPECT_EQ(run.Pool().Coordinates.capacity, run.Pool().Coordinates.size) << "shrunk after the run";
    EXPECT_EQ(run.parameters.EdgeMap->UseCount, 1u);
    // One record for each of the cube's twelve edges, though each edge is used by two faces.
    EXPECT_EQ(run.parameters.EdgeMap->EdgeRecordMap->GetCount(), 12u);
}

TEST_F(StripeFaceDriverTest, TheClosedCylinderMeetsOnOnePointAtEachSeamCorner) {
    SolidFixture cylinder = ClosedCylinder();
    EntryRun run;
    ASSERT_EQ(run.Run(*cylinder.data), 0u);
    RkgArray<IndexPair> edges;
    for (std::uint32_t i = 0; i < 3; ++i) {
        RkSolidFaceTessData* face = run.Slot(i);
        ASSERT_NE(face, nullptr) << i;
        ASSERT_EQ(face->Triangulate(cylinder.faces[i]->Surface().GetPointer(), 0), 0u) << i;
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            const PointNormalIndex* c = face->triangles.data[t].corners;
            for (int e = 0; e < 3; ++e) {
                // Side e joins corner e to the next, and the remainder closes the triangle from
                // corner 2 back to corner 0. Sorting the ends lets the sides of two neighbouring
                // triangles match whatever their direction.
                const std::uint32_t a = c[e].point, b = c[(e + 1) % 3].point;
                edges.Append(IndexPair{std::min(a, b), std::max(a, b)});
            }
        }
    }
    // The lateral face's closed circles end on their own first points, on
    // which the discs close: the three faces close up.
    EXPECT_TRUE(EveryIndexPairTwice(edges));
    std::uint32_t atCorners = 0;
    const RkPoolOfPoints& pool = run.Pool();
    // Written as k + 2 < size because the size is unsigned: size - 2 would wrap round to a huge
    // number on an empty pool.
    for (std::uint32_t k = 0; k + 2 < pool.Coordinates.size; k += 3) {
        const float* p = pool.Coordinates.data + k;
        // The seam's corners are (1, 0, 0) and (1, 0, 2). A circle that ended on a second copy of
        // its first point would push the count above two.
        const bool corner = std::fabs(p[0] - 1.0f) < 1e-6f && std::fabs(p[1]) < 1e-6f &&
                            (std::fabs(p[2]) < 1e-6f || std::fabs(p[2] - 2.0f) < 1e-6f);
        atCorners += corner ? 1 : 0;
    }
    EXPECT_EQ(atCorners, 2u);
}

TEST_F(StripeFaceDriverTest, AFailedFaceLeavesANullSlotAndNoRecordOfItsEdges) {
    SolidFixture cube = UnitCube();
    // Face 3 (y = 1) has lost its surface; its neighbours before it are faces
    // 0 and 1 (x = 0, x = 1), after it faces 4 and 5.
    cube.faces[3]->SetSurface(SurfacePtr());
    EntryRun run;
    ASSERT_EQ(run.Run(*cube.data), 1u);
    // The failed face keeps its place as a null entry, so slot i still belongs to face i for the
    // faces after it.
    ASSERT_EQ(run.result->Items.size, 6u);
    EXPECT_TRUE(run.result->Items.data[3].IsNull());
    std::vector<const RkEdge*> faceEdges;
    const RkLoop::CoEdgeList& coedges = cube.faces[3]->Loops()[0]->CoEdges();
    for (std::uint32_t c = 0; c < coedges.size; ++c) {
        faceEdges.push_back(coedges.data[c]->Edge().GetPointer());
    }
    ASSERT_EQ(faceEdges.size(), 4u);
    std::uint32_t kept = 0;
    for (const RkEdge* edge : faceEdges) {
        std::uint8_t found = 0;
        kept += run.parameters.EdgeMap->FindEdge(edge, found) != nullptr ? 1 : 0;
    }
    // The two edges shared with faces 0 and 1 lost their records; faces 4
    // and 5 sampled theirs afresh and recorded them.
    EXPECT_EQ(kept, 2u);
    // An edge of the cube lies on two faces only. The two edges that lost their records with face
    // 3 had their other face handled before it, so nothing records them again: 12 - 2 = 10.
    EXPECT_EQ(run.parameters.EdgeMap->EdgeRecordMap->GetCount(), 10u);
    for (std::uint32_t i : {0u, 1u, 2u, 4u, 5u}) {
        EXPECT_NE(run.Slot(i), nullptr) << i;
    }
}

TEST_F(StripeFaceDriverTest, TheFillPassGivesEverySlotFillStripesAboveTheLoopMark) {
    std::vector<SolidFixture> solids;
    solids.push_back(UnitSphere());
    solids.push_back(Torus(2, 0.5));
    for (SolidFixture& solid : solids) {
        EntryRun run(kFull | kFill);
        ASSERT_EQ(run.Run(*solid.data), 0u);
        ASSERT_NE(run.Slot(0), nullptr);
        EXPECT_GT(run.Slot(0)->fillStripes.size, 0u);
        const RkPoolOfPoints& pool = run.Pool();
        ASSERT_GE(pool.FirstPassMark, 0);
        EXPECT_GT(pool.SecondPassMark, pool.FirstPassMark);
        // A multiple of three means the mark falls between points and never inside one.
        EXPECT_EQ(pool.SecondPassMark % 3, 0);
        // Nothing is added after the fill, so the mark is also the end of the pool.
        EXPECT_EQ(static_cast<std::uint32_t>(pool.SecondPassMark), pool.Coordinates.size);
        const std::uint32_t afterFirst = pool.Coordinates.size;
        const std::uint32_t fillArrays = run.Slot(0)->fillStripes.size;
        // The plain pointer is kept only to show that the reuse run works on the same object and
        // does not put a new one in the slot.
        const RkSolidFaceTessData* before = run.Slot(0);

        // A reuse run with the fill redone cuts back to the loop mark first:
        // the same float count, the same face data with its fill made anew.
        run.parameters.Options = kFill;
        ASSERT_EQ(run.Run(*solid.data), 0u);
        EXPECT_EQ(run.Slot(0), before);
        EXPECT_EQ(run.Pool().Coordinates.size, afterFirst);
        EXPECT_EQ(run.Slot(0)->fillStripes.size, fillArrays);
        EXPECT_EQ(run.parameters.EdgeMap->UseCount, 1u) << "a reuse run is no new generation";
    }
}

// Patches sharing their straight edges: the band check of the loop pass
// places each face's grid and the fill pass of the same run writes it. A fill
// run of its own places the grids afresh; both fills must be the same points,
// each on its surface.
TEST_F(StripeFaceDriverTest, APatchGridFilledInTheLoopRunTakesTheGridsAFillRunPlaces) {
    SolidFixture grid = SquareGrid(3, true);
    EntryRun together(kFull | kFill);
    ASSERT_EQ(together.Run(*grid.data), 0u);
    // A separate run object brings its own result and edge map, so the two fills share nothing
    // except the body they are made from.
    EntryRun apart(kFull);
    ASSERT_EQ(apart.Run(*grid.data), 0u);
    apart.parameters.Options = kFill;
    ASSERT_EQ(apart.Run(*grid.data), 0u);
    ASSERT_EQ(together.result->Items.size, 9u);
    ASSERT_EQ(apart.result->Items.size, 9u);
    RkgArray<RkFace*> faces;
    // The faces come in the order of the slots, which lets index i stand for both in the loop
    // below.
    grid.data->GetFaces(faces, nullptr);
    ASSERT_EQ(faces.size, 9u);
    for (std::uint32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const RkSolidFaceTessData* a = together.Slot(i);
        const RkSolidFaceTessData* b = apart.Slot(i);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(a->fillStripes.size, 1u);
        ASSERT_EQ(b->fillStripes.size, 1u);
        const RkArrayOfStripes& lineA = a->fillStripes.data[0];
        const RkArrayOfStripes& lineB = b->fillStripes.data[0];
        ASSERT_EQ(lineA.stripes.size, lineB.stripes.size);
        ASSERT_GT(lineA.stripes.size, 0u);
        for (std::uint32_t s = 0; s < lineA.stripes.size; ++s) {
            const RkStripe& sa = *lineA.stripes.data[s];
            const RkStripe& sb = *lineB.stripes.data[s];
            // The sizes are asserted before indexing, because the inner loop uses one counter for
            // both stripes.
            ASSERT_EQ(sa.pointIndices.size, sb.pointIndices.size);
            for (std::uint32_t k = 0; k < sa.pointIndices.size; ++k) {
                EXPECT_EQ(sa.uvs.data[k].u, sb.uvs.data[k].u);
                EXPECT_EQ(sa.uvs.data[k].v, sb.uvs.data[k].v);
                // A point index is an offset into the float array, so it is added without
                // multiplying by three. Offsets may differ between the two pools, which is why the
                // coordinates are compared instead.
                const float* pa = together.Pool().Coordinates.data + sa.pointIndices.data[k];
                const float* pb = apart.Pool().Coordinates.data + sb.pointIndices.data[k];
                Point3 onSurface;
                ASSERT_EQ(faces.data[i]->Surface()->EvaluatePoint(Point2(sa.uvs.data[k].u, sa.uvs.data[k].v),
                                                                  onSurface),
                          0);
                for (int c = 0; c < 3; ++c) {
                    // The two fills must agree to the last bit, while the checks against the
                    // surface below allow 1e-5, because the pool holds floats and the surface is
                    // evaluated in double precision.
                    EXPECT_EQ(pa[c], pb[c]);
                }
                EXPECT_NEAR(pa[0], onSurface.x, 1e-5);
                EXPECT_NEAR(pa[1], onSurface.y, 1e-5);
                EXPECT_NEAR(pa[2], onSurface.z, 1e-5);
            }
        }
    }
}

TEST_F(StripeFaceDriverTest, AReuseRunOverDataOfAnotherKindFillsOnlyPlanes) {
    SolidFixture cube = UnitCube();
    EntryRun run(kFull | kFill);
    ASSERT_EQ(run.Run(*cube.data), 0u);
    // Held in a handle of the test's own, so the object outlives its removal from the slot and can
    // still be examined afterwards.
    const RkgCountedPtr<RkTessData> other(new RkTessData(&run.Pool()));
    run.result->Items.data[2] = other;
    // Planes need no fill: the entry stays.
    run.parameters.Options = kFill;
    EXPECT_EQ(run.Run(*cube.data), 0u);
    EXPECT_EQ(run.result->Items.data[2].GetPointer(), other.GetPointer());
    // Iso-parameter curves need face data: the entry is dropped and counted.
    run.parameters.Options = RkGraphicParameters::kLastPass;
    EXPECT_EQ(run.Run(*cube.data), 1u);
    EXPECT_TRUE(run.result->Items.data[2].IsNull());
    // While in the slot the object had two references, the slot's and this handle's. One left
    // means the slot really released it.
    EXPECT_EQ(other->GetReferenceCount(), 1u);
}

TEST_F(StripeFaceDriverTest, AReuseRunCutToAnUnsetMarkLeavesThePool) {
    SolidFixture sphere = UnitSphere();
    EntryRun run;
    ASSERT_EQ(run.Run(*sphere.data), 0u);
    RkPoolOfPoints& pool = run.Pool();
    ASSERT_EQ(pool.SecondPassMark, -1);
    // Added after the run, so it lies above the loop mark; a cut to either the loop mark or a mark
    // of -1 read as a length would show as a changed count.
    pool.AddPoint(7.0f, 8.0f, 9.0f);
    const std::uint32_t count = pool.Coordinates.size;
    // With no pass bit set the run only reuses what is there, and the cut then goes by the fill
    // mark, which is still -1.
    run.parameters.Options = 0;
    ASSERT_EQ(run.Run(*sphere.data), 0u);
    EXPECT_EQ(pool.Coordinates.size, count);
    EXPECT_EQ(pool.Coordinates.data[count - 1], 9.0f);
}

TEST_F(StripeFaceDriverTest, AReuseRunWithoutEarlierFaceDataRaises) {
    SolidFixture sphere = UnitSphere();
    // A fresh result and no first-pass bit: there is nothing to reuse, and the run throws instead
    // of counting a failed face.
    EntryRun run(0);
    EXPECT_THROW(run.Run(*sphere.data), RkStrongAssertFailed);
}

TEST_F(StripeFaceDriverTest, ASecondBodyOnTheSameParametersFindsNoRecordOfTheFirst) {
    SolidFixture first = UnitCube();
    // Same shape, but different edge objects. Records are looked up by edge pointer, so the second
    // cube finds none of the first one's.
    SolidFixture second = UnitCube();
    EntryRun run;
    ASSERT_EQ(run.Run(*first.data), 0u);
    ASSERT_EQ(run.parameters.EdgeMap->EdgeRecordMap->GetCount(), 12u);
    ASSERT_EQ(run.Run(*second.data), 0u);
    // Twelve and not 24: the first body's records are dropped when the second body is run.
    EXPECT_EQ(run.parameters.EdgeMap->EdgeRecordMap->GetCount(), 12u);
    for (const EdgePtr& edge : first.edges) {
        std::uint8_t found = 0;
        EXPECT_EQ(run.parameters.EdgeMap->FindEdge(edge.GetPointer(), found), nullptr);
        // The edge's index goes along with its record, so -1 is expected here as well.
        EXPECT_EQ(run.parameters.EdgeMap->GetIndex(edge.GetPointer()), -1);
    }
    for (const EdgePtr& edge : second.edges) {
        std::uint8_t found = 0;
        EXPECT_NE(run.parameters.EdgeMap->FindEdge(edge.GetPointer(), found), nullptr);
        EXPECT_EQ(found, 1);
    }
    // The same body again keeps its records into the new generation.
    ASSERT_EQ(run.Run(*second.data), 0u);
    // Three runs with the first pass make three generations, whichever body they were for.
    EXPECT_EQ(run.parameters.EdgeMap->UseCount, 3u);
    EXPECT_EQ(run.parameters.EdgeMap->EdgeRecordMap->GetCount(), 12u);
    std::uint8_t found = 9;
    EXPECT_NE(run.parameters.EdgeMap->FindEdge(second.edges[0].GetPointer(), found), nullptr);
    EXPECT_EQ(found, 1) << "recorded again by the first face that used it in this run";
    // The faces meet on the new pool's points as in the first run.
    EXPECT_EQ(run.Pool().Coordinates.size, 24u);
}

}  // namespace
}  // namespace palvex::test
