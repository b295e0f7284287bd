// The swap state of a topological context and the moves of its content to
// its swap file and back.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support/SwapFixtures.h"
#include "support/SwapSession.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/swap/RkStepProtectedInMemory.h"
#include "topology/swap/RkSwapState.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"

using namespace palvex::test;

namespace {

// Builds small models, moves their content to a swap file and back, and compares what returns with
// what was recorded before. The fixture turns swapping on and supplies three kinds of snapshot:
// the swap file's name, the stored shape and the bounding box. A typical test records a snapshot,
// calls SwapOutEntity, checks the flags and the file, calls SwapInEntity and compares. Const
// access reads the stored lists as they are, while modifying access brings the content in and
// marks it modified, so the kind of reference a test uses decides what it measures.
class SwapStateTest : public SwapSession {
protected:
    void SetUp() override {
        SwapSession::SetUp();
        // Threshold 0 turns swapping on, so a context without a guard is not kept in memory;
        // 0xFFFFFFFF, used by two tests below, turns it off. It is set after the base SetUp so
        // that nothing done there can override it.
        SetSwapThreshold(0);
    }
    // An empty result means that the context has no swap file, which several tests use as the sign
    // that nothing was written.
    static std::string FileOf(const RkTopoContext& context) { return Narrow(context.SwapState().FileName()); }

    // A cheap summary for before and after comparisons: a plain strip of 51 faces gives connexes
    // 1, faces 51 and 51 orientations. The orientations keep their order, so two faces changing
    // places can show even when the counts agree.
    struct Shape {
        std::uint32_t connexes = 0, faces = 0;
        std::vector<std::uint8_t> orientations;
        bool operator==(const Shape&) const = default;
    };
    // Read without the swap state: the stored lists as they are.
    static Shape ShapeOf(const RkBrepData& data) {
        Shape shape;
        // The const overload matters here: the modifying one would swap the content in and set the
        // modified mark, and a test would then see the effect of its own check. For a context that
        // is out, the list is empty and the result is all zeros.
        const RkBrepData::ConnexList& connexes = data.Connexes();
        shape.connexes = connexes.size;
        for (std::uint32_t c = 0; c < connexes.size; ++c) {
            const auto& shells = connexes.data[c]->Shells();
            for (std::uint32_t s = 0; s < shells.size; ++s) {
                shape.faces += shells.data[s]->Faces().size;
                for (std::uint32_t f = 0; f < shells.data[s]->Faces().size; ++f) {
                    shape.orientations.push_back(shells.data[s]->FaceOrientations().data[f]);
                }
            }
        }
        return shape;
    }
    // Flattened to min x, y, z and then max x, y, z, so that a test can compare it with a literal
    // list. EXPECT is used because the ASSERT macros can only appear in functions returning void.
    static std::vector<double> BoxOf(RkBrepData& data) {
        Box3 box;
        EXPECT_EQ(data.GetBoundingBox(RkBrepData::kFixedBox, box), 0);
        return {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    }
    static void SetBox(RkBrepData& data) {
        Box3 box;
        box.min = Point3(0, 0, -1);
        box.max = Point3(51, 1, 2);
        ASSERT_EQ(data.SetBoundingBox(RkBrepData::kFixedBox, box), 0);
    }
};

}  // namespace

TEST_F(SwapStateTest, FlagsAndThePinsWithSwappingOffAndOn) {
    RkTopoContext context;
    // The flag values used throughout: 1 is in memory, 2 is modified since the last write, so 3 is
    // both and 0 is out with the file up to date. A new context starts at 1.
    EXPECT_EQ(GetEntitySwapFlags(context), 1);
    SetEntityModified(context, true);
    EXPECT_EQ(GetEntitySwapFlags(context), 3);
    EXPECT_FALSE(IsKeptInMemory(context)) << "threshold 0, no guard";
    // Raising the threshold alone changes the answer for the same context: no guard is created,
    // and the modified flag set above plays no part.
    SetSwapThreshold(0xFFFFFFFF);
    EXPECT_TRUE(IsKeptInMemory(context)) << "swapping off keeps everything";
    EXPECT_FALSE(IsKeptOnDisk(context));
}

TEST_F(SwapStateTest, OnlyDataAboveTheMinimumSizeGoesOut) {
    struct Case {
        std::uint32_t faces;
        bool out;
    };
    // The limit itself still stays in: 50 faces remain in memory and 51 go out. Both cases use the
    // same steps, so the face count is the only difference.
    for (const Case c : {Case{50, false}, Case{51, true}}) {
        SCOPED_TRACE(c.faces);
        SolidFixture strip = FaceStrip(c.faces);
        SetBox(*strip.data);
        // Recorded before the swap-out because the box belongs to the body, not to the content
        // that leaves. State and values must be the same afterwards, even when the topology is
        // gone.
        const std::uint8_t bodyBoxState = static_cast<std::uint8_t>(strip.data->BoxState());
        // Returns 0 in both cases: content too small to go out is not an error. Callers must ask
        // IsEntityInMemory to learn whether it really left.
        EXPECT_EQ(SwapOutEntity(*strip.context), 0);
        EXPECT_EQ(IsEntityInMemory(*strip.context), !c.out);
        EXPECT_EQ(FileOf(*strip.context).empty(), !c.out);
        EXPECT_EQ(EntryCount(CacheFolder()), c.out ? 1u : 0u);
        // A const reference, so that the next check sees the stored list, empty when the content
        // is out, instead of triggering a swap-in.
        const RkBrepData& data = *strip.data;
        EXPECT_EQ(data.Connexes().size == 0, c.out) << "the read form does not swap in";
        EXPECT_EQ(strip.data->BoxState(), bodyBoxState);
        EXPECT_EQ(BoxOf(*strip.data), (std::vector<double>{0, 0, -1, 51, 1, 2}));
        // Goes through the non-const pointer, so the modifying overload is chosen and the content
        // returns before the list is handed out. This has to follow the checks made on the
        // swapped-out state, since it ends that state.
        EXPECT_EQ(strip.data->Connexes().size, 1u) << "the modifiable form brings the topology back";
        EXPECT_TRUE(IsEntityInMemory(*strip.context));
    }
}

TEST_F(SwapStateTest, SwappingOffAgainChangesNothing) {
    SolidFixture strip = FaceStrip(51);
    // The strip is large enough to go out, as the 51-face case above shows, so only the threshold
    // can be what holds it in. The request still returns 0, and flags, file name and folder stay
    // as they were.
    const std::uint8_t flags = GetEntitySwapFlags(*strip.context);
    SetSwapThreshold(0xFFFFFFFF);
    EXPECT_EQ(SwapOutEntity(*strip.context), 0);
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), flags);
    EXPECT_TRUE(FileOf(*strip.context).empty());
    EXPECT_EQ(EntryCount(CacheFolder()), 0u);
}

TEST_F(SwapStateTest, ACopyHasItsOwnFileAndTheFileGoesWithTheContext) {
    std::string file;
    {
        SolidFixture strip = FaceStrip(51);
        ASSERT_EQ(SwapOutEntity(*strip.context), 0);
        file = FileOf(*strip.context);
        {
            // Copying the state of a swapped-out context duplicates the file under a new name. If
            // both shared one file, the destruction of either would delete the content the other
            // still needs.
            const RkSwapState copy(strip.context->SwapState());
            const std::string copied = Narrow(copy.FileName());
            ASSERT_FALSE(copied.empty());
            EXPECT_NE(copied, file);
            EXPECT_EQ(FileBytes(copied), FileBytes(file));
            EXPECT_EQ(copy.Flags(), strip.context->SwapState().Flags());
            // Readable and writable by the owner alone, also for a file made by copying.
            EXPECT_EQ(Mode(copied), 0600u);
        }
        EXPECT_EQ(EntryCount(CacheFolder()), 1u) << "the copy's file went with the copy";
        // A state that was never swapped out has no name, so it owns no file.
        const RkSwapState fresh(RkSwapState{});
        EXPECT_TRUE(fresh.FileName().IsEmpty());
    }
    // The strip has left its scope while still out. The state's destructor removes the file
    // without a swap-in having been asked for, and the name saved outside the scope is what lets
    // this be checked.
    EXPECT_FALSE(Exists(file)) << "destroying a swapped-out context deletes its file";
    EXPECT_EQ(EntryCount(CacheFolder()), 0u);
}

TEST_F(SwapStateTest, AFailedWriteKeepsTheContentAndLeavesNoFile) {
    SolidFixture strip = FaceStrip(51);
    // Shape and flags are taken before the limit is lowered, as the failed attempt must leave both
    // untouched.
    const Shape before = ShapeOf(*strip.data);
    const std::uint8_t flags = GetEntitySwapFlags(*strip.context);
    // Writes past 16 bytes fail as on a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    // By default the kernel ends a process that exceeds its file size limit with SIGXFSZ. With the
    // signal ignored, the write fails with an error instead, which is the path under test.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored, not checked on the spot, so that the limit is restored first. A
    // failure message written while the limit holds could itself fail if the output goes to a
    // file.
    const std::int32_t result = SwapOutEntity(*strip.context);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), flags) << "flags unchanged";
    EXPECT_TRUE(FileOf(*strip.context).empty());
    EXPECT_EQ(EntryCount(CacheFolder()), 0u) << "no file is left";
    // The content may be released only after the whole file is written. Were it released earlier,
    // the failed write would leave neither a file nor the faces.
    EXPECT_EQ(ShapeOf(*strip.data), before);
}

TEST_F(SwapStateTest, RoundTripKeepsTheBodiesAndBringsNewItemsOfTheSameShape) {
    SolidFixture strip = FaceStrip(51);
    SetBox(*strip.data);
    const RkBrepData& data = *strip.data;
    const Shape before = ShapeOf(data);
    // Held, so that its address cannot be handed to the connex read back.
    const RkgCountedPtr<RkConnex> oldConnex = data.Connexes().data[0];
    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    ASSERT_FALSE(IsEntityInMemory(*strip.context));
    const std::string file = FileOf(*strip.context);
    ASSERT_EQ(SwapInEntity(*strip.context), 0);
    // The file stays after a swap-in and still matches the content, hence 1 and not 3. The
    // write-free swap-out further down relies on this.
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), 1) << "in memory, the same as the file";
    ASSERT_EQ(strip.context->Bodies().size, 1u);
    // Bodies are not recreated, only refilled, so pointers to a body stay valid across a round
    // trip. Pointers to connexes, shells, faces and the items below them do not, as the check on
    // the connex shows.
    EXPECT_EQ(strip.context->Bodies().data[0], strip.data.GetPointer()) << "the body keeps its identity";
    EXPECT_EQ(strip.data->TopoContext().GetPointer(), strip.context.GetPointer());
    ASSERT_EQ(data.Connexes().size, 1u);
    EXPECT_NE(data.Connexes().data[0].GetPointer(), oldConnex.GetPointer()) << "the items are new";
    EXPECT_EQ(ShapeOf(data), before);
    EXPECT_EQ(BoxOf(*strip.data), (std::vector<double>{0, 0, -1, 51, 1, 2}));

    // Unchanged content goes out without a write.
    const std::string bytes = FileBytes(file);
    // The pause after this line separates the two swap-outs by 20 ms, so that a rewrite with
    // identical bytes would still show in the modification time.
    const long long written = ModificationTime(file);
    ::usleep(20000);
    EXPECT_EQ(SwapOutEntity(*strip.context), 0);
    EXPECT_FALSE(IsEntityInMemory(*strip.context));
    EXPECT_EQ(FileBytes(file), bytes);
    EXPECT_EQ(ModificationTime(file), written);
}

TEST_F(SwapStateTest, EveryBodyOfTheContextGetsItsContentBackAtItsIndex) {
    SolidFixture strip = FaceStrip(51);
    // Passing the first strip's context puts the second data into the same one, so both share one
    // swap state and one file. Body indices follow the order of creation: strip 0, small 1, wire
    // 2.
    const SolidFixture small = FaceStrip(10, strip.context);
    RkWireBody* made = nullptr;
    ASSERT_EQ(RkWireBody::Create(strip.context.GetPointer(), strip.context->Behaviour(), made), 0);
    // Create hands the body out through a plain pointer; the counted pointer holds it for the rest
    // of the test.
    const RkgCountedPtr<RkWireBody> wire(made);
    const RkgCountedPtr<RkWireEdge> edge(new RkWireEdge(Segment(Point3(0, 0, 0), Point3(1, 2, 3), 3).GetPointer(),
                                                        Interval()));
    ASSERT_EQ(wire->AddWireEdge(edge), 0);
    // The same edge is added a second time on purpose, giving two entries for one object. A format
    // that wrote each entry separately would bring back two objects.
    ASSERT_EQ(wire->AddWireEdge(edge), 0);
    ASSERT_EQ(strip.context->Bodies().size, 3u);

    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    // Const access again: asking the wire itself for its edges could bring the whole context in
    // and hide that the list was emptied.
    const RkWireBody& wireRead = *wire;
    EXPECT_EQ(wireRead.WireEdges().size, 0u);
    const RkBrepData& smallRead = *small.data;
    EXPECT_EQ(smallRead.Connexes().size, 0u) << "the small data goes out with the large one";
    ASSERT_EQ(SwapInEntity(*strip.context), 0);
    // Content is matched to bodies by index, so the order must hold. With two bodies exchanged,
    // the strip would receive 10 faces and the small data 51.
    EXPECT_EQ(strip.context->Bodies().data[0], strip.data.GetPointer());
    EXPECT_EQ(strip.context->Bodies().data[1], small.data.GetPointer());
    EXPECT_EQ(strip.context->Bodies().data[2], wire.GetPointer());
    EXPECT_EQ(strip.data->FaceCount(), 51u);
    EXPECT_EQ(small.data->FaceCount(), 10u);
    ASSERT_EQ(wireRead.WireEdges().size, 2u);
    // The test still holds the old edge, so its address cannot be reused and a different pointer
    // proves a new object.
    EXPECT_NE(wireRead.WireEdges().data[0].GetPointer(), edge.GetPointer());
    EXPECT_EQ(wireRead.WireEdges().data[0].GetPointer(), wireRead.WireEdges().data[1].GetPointer())
        << "a shared item stays shared";
}

TEST_F(SwapStateTest, ReadingAccessorsPutTheContextBackOutAndModifyingOnesKeepItIn) {
    SolidFixture strip = FaceStrip(51);
    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    const std::string file = FileOf(*strip.context);
    const std::string bytes = FileBytes(file);
    const long long written = ModificationTime(file);
    ::usleep(20000);
    // FaceCount is called through this const reference. Called through strip.data, the same object
    // would offer its modifying overloads where they exist.
    const RkBrepData& reader = *strip.data;
    EXPECT_EQ(reader.FaceCount(), 51u);
    EXPECT_FALSE(IsEntityInMemory(*strip.context)) << "out again after the read";
    EXPECT_EQ(reader.Connexes().size, 0u);
    // The content was never changed, so the file is still current. The name, bytes and time
    // recorded above show that going out again costs no write.
    EXPECT_EQ(ModificationTime(file), written) << "nothing written";
    EXPECT_EQ(FileBytes(file), bytes);

    EXPECT_EQ(strip.data->Connexes().size, 1u) << "the modifying form swaps in";
    // Handing out a modifiable list counts as a change, since the caller may edit it later without
    // further notice: 1 for in memory plus 2 for modified gives 3.
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), 3);
    EXPECT_EQ(reader.FaceCount(), 51u);
    // Reading restores the state it found, and here it found the context in memory. It neither
    // swaps out nor clears the modified mark.
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), 3) << "a read of an in-memory context leaves it in";
}

TEST_F(SwapStateTest, ADamagedSwapFileLeavesTheContextOutWithEmptyBodies) {
    SolidFixture strip = FaceStrip(51);
    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    const std::string file = FileOf(*strip.context);
    const std::int32_t size = GetSwapFileSize(strip.context->SwapState().FileName().GetText());
    // Half the file keeps the beginning intact, so reading can start and has to notice that the
    // rest is absent.
    ASSERT_EQ(::truncate(file.c_str(), size / 2), 0);
    // A failed swap-in must not leave half-built bodies: the flag still says out and the lists
    // stay empty, so accessors report zero faces and do not walk partial content.
    EXPECT_EQ(SwapInEntity(*strip.context), -1);
    EXPECT_FALSE(IsEntityInMemory(*strip.context));
    const RkBrepData& reader = *strip.data;
    EXPECT_EQ(reader.FaceCount(), 0u) << "accessors see empty bodies";
    EXPECT_EQ(reader.Connexes().size, 0u);
    EXPECT_FALSE(IsEntityInMemory(*strip.context));

    // With the file removed the failure comes from opening it instead of from its content. It
    // returns the same -1 but also prints a message, which is why stderr is captured.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SwapInEntity(*strip.context), -1) << "a missing file";
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("File or path not found"), std::string::npos);
}

TEST_F(SwapStateTest, AFailedRewriteKeepsTheContentAndItsModifiedMark) {
    SolidFixture strip = FaceStrip(51);
    const Shape before = ShapeOf(*strip.data);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 16;
    // This first write runs under the normal limit, so a good file exists. Only then does the
    // later failure concern a rewrite rather than a first write.
    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    ASSERT_EQ(SwapInEntity(*strip.context), 0);
    // Without this mark the next swap-out would find the file current, write nothing and succeed,
    // and the failure would never happen.
    SetEntityModified(*strip.context, true);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::int32_t rewrite = SwapOutEntity(*strip.context);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(rewrite, -1);
    // The modified mark has to survive. If it were cleared, a later swap-out would trust the file
    // and drop the content without saving the change.
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), 3);
    EXPECT_EQ(ShapeOf(*strip.data), before);
}

TEST_F(SwapStateTest, TheCubeComesBackWithItsCountsAndGeometry) {
    // A cube has six faces, far below the usual limit seen above, but 6 is above 5, so it may go
    // out.
    SetSwapMinimumSize(5);
    SolidFixture cube = UnitCube();
    RkBrepData& data = *cube.data;
    struct Counts {
        std::uint32_t faces, edges, coedges, vertices;
        bool operator==(const Counts&) const = default;
    };
    // Counted by walking the topology and collecting each kind of item, so lost sharing shows as a
    // higher number: two faces that no longer share an edge would give 13 edges and not 12.
    const auto counts = [&] {
        RkgArray<EdgePtr> edges;
        RkgArray<CoEdgePtr> coedges;
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        data.GetEdges(edges);
        data.GetCoEdges(coedges);
        data.GetVertices(vertices);
        return Counts{data.FaceCount(), edges.size, coedges.size, vertices.size};
    };
    // Points of every face's surface and every edge's curve, in walk order.
    const auto points = [&] {
        std::vector<double> out;
        RkgArray<RkFace*> faces;
        data.GetFaces(faces, nullptr);
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            Point3 p;
            EXPECT_EQ(faces.data[i]->Surface()->Evaluate(Point2(0.25, 0.5), 0, nullptr, 0, &p), 0);
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        RkgArray<EdgePtr> edges;
        data.GetEdges(edges);
        for (std::uint32_t i = 0; i < edges.size; ++i) {
            Point3 p;
            EXPECT_EQ(edges.data[i]->Curve()->Evaluate(0.5, 0, nullptr, 0, &p), 0);
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    // Built before the first count, so that vertices are part of the content that is written and
    // of the numbers compared.
    ASSERT_EQ(data.BuildVertices(), 0);
    const Counts before = counts();
    const std::vector<double> geometry = points();
    const Shape shape = ShapeOf(data);
    // The fixture's own lists of faces and edges are emptied, so what is compared later is reached
    // through the data alone.
    cube.faces.clear();
    cube.edges.clear();
    ASSERT_EQ(SwapOutEntity(*cube.context), 0);
    ASSERT_FALSE(IsEntityInMemory(*cube.context));
    ASSERT_EQ(SwapInEntity(*cube.context), 0);
    // Pinned while the plain pointers of the walks are used.
    const RkStepProtectedInMemory pin(cube.context.GetPointer());
    EXPECT_EQ(counts(), before);
    // Fixed numbers besides the comparison, so that a walk finding nothing both times cannot pass:
    // 6 faces with 4 coedges each give 24, and as each edge serves two faces, 24 / 2 gives 12
    // edges.
    EXPECT_EQ(counts(), (Counts{6, 12, 24, 8}));
    EXPECT_EQ(points(), geometry);
    EXPECT_EQ(ShapeOf(data), shape);
}

TEST_F(SwapStateTest, StateGuardsRestoreTheStateTheyFound) {
    SolidFixture out = FaceStrip(51);
    SolidFixture in = FaceStrip(51);
    ASSERT_EQ(SwapOutEntity(*out.context), 0);
    {
        // The guard notes the state at construction, here out. It does not prevent the swap-in
        // that follows; it only undoes it when it is reset or ends.
        RkInMemoryStateGuard guard(out.context.GetPointer());
        ASSERT_EQ(SwapInEntity(*out.context), 0);
        EXPECT_TRUE(IsEntityInMemory(*out.context));
        // Reset finishes the work for the first context and starts over with the second, whose
        // state at this moment is in memory. The end of the block therefore leaves that one in.
        guard.Reset(in.context.GetPointer());
        EXPECT_FALSE(IsEntityInMemory(*out.context)) << "Reset restores the first context";
        EXPECT_TRUE(IsEntityInMemory(*in.context));
    }
    EXPECT_TRUE(IsEntityInMemory(*in.context)) << "an in-memory context stays in";
}

TEST_F(SwapStateTest, AChangedContextIsRewrittenToTheSizeOfItsNewContent) {
    SolidFixture strip = FaceStrip(51);
    const Shape before = ShapeOf(*strip.data);
    // The first write holds the faces of another strip as a second connex,
    // the rewrite not.
    const SolidFixture other = FaceStrip(20);
    // The connex of the other strip is added to this data, so the first file describes 51 + 20
    // faces and is longer than one for 51.
    strip.data->AddConnex(other.data->Connexes().data[0]);
    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    const std::string file = FileOf(*strip.context);
    const std::size_t longer = FileBytes(file).size();
    ASSERT_EQ(SwapInEntity(*strip.context), 0);
    ASSERT_EQ(strip.data->Connexes().size, 2u);
    // The list is replaced by one holding only the first connex, which takes the content back to
    // the original 51 faces while the long file still exists.
    RkBrepData::ConnexList kept;
    kept.Append(strip.data->Connexes().data[0]);
    strip.data->Connexes() = kept;
    SetEntityModified(*strip.context, true);
    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    EXPECT_FALSE(IsEntityInMemory(*strip.context));
    // A rewrite reuses the name, so the file has to be shortened to the new content. Old bytes
    // left at the end would make it longer than a first write of the same strip.
    EXPECT_EQ(FileOf(*strip.context), file) << "the context keeps its file";

    // A new strip with the same content gives the expected length without a fixed number that
    // would depend on the file format.
    SolidFixture fresh = FaceStrip(51);
    ASSERT_EQ(SwapOutEntity(*fresh.context), 0);
    const std::size_t firstWrite = FileBytes(FileOf(*fresh.context)).size();
    EXPECT_LT(firstWrite, longer);
    EXPECT_EQ(FileBytes(file).size(), firstWrite) << "nothing is left of the longer block";
    ASSERT_EQ(SwapInEntity(*strip.context), 0);
    EXPECT_EQ(ShapeOf(*strip.data), before);
}

namespace {

// Everything the topology of the data says, walked in order: orientations,
// tolerances, geometry sampled at fixed parameters, and which topology items
// are shared (each coedge, edge and vertex by the order it was first met), so
// that a round trip must rebuild the same structure. Geometry is compared by
// its values, not by which objects hold it.
std::vector<double> Fingerprint(const RkBrepData& data) {
    std::vector<double> out;
    std::map<const void*, double> ids;
    const auto id = [&](const void* item) {
        // emplace leaves an existing entry alone, and the map's size serves as the next number.
        // The first three items get 0, 1 and 2, and meeting the second again gives 1. Coedges,
        // edges and vertices share one series, so addresses never reach the result.
        return ids.emplace(item, static_cast<double>(ids.size())).first->second;
    };
    const auto curveAt = [&](const RkgCurve* curve, double t) {
        Point3 p;
        EXPECT_EQ(curve->Evaluate(t, 0, nullptr, 0, &p), 0);
        out.insert(out.end(), {p.x, p.y, p.z});
    };
    const auto vertex = [&](const RkgCountedPtr<RkVertex>& v) {
        // A missing vertex becomes -1, which no id can equal, so absent and present vertices
        // cannot be confused.
        out.push_back(v ? id(v.GetPointer()) : -1.0);
        if (v) {
            Point3 p;
            v->Point(p);
            out.insert(out.end(), {p.x, p.y, p.z, v->Tolerance()});
        }
    };
    const RkBrepData::ConnexList& connexes = data.Connexes();
    // Every list length goes in before its elements, so that two different structures cannot
    // flatten to the same sequence by moving an item from one list to the next.
    out.push_back(connexes.size);
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const auto& shells = connexes.data[c]->Shells();
        out.push_back(shells.size);
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkShell& shell = *shells.data[s];
            out.push_back(shell.Faces().size);
            for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
                const RkFace& face = *shell.Faces().data[f];
                out.insert(out.end(), {static_cast<double>(shell.FaceOrientations().data[f]),
                                       static_cast<double>(face.GetSurfaceOrientation()), face.GetTolerance()});
                Point3 p;
                // EXPECT and not ASSERT, as this function returns a value. A failed evaluation is
                // reported and the walk goes on.
                EXPECT_EQ(face.Surface()->Evaluate(Point2(0.3, 0.7), 0, nullptr, 0, &p), 0);
                out.insert(out.end(), {p.x, p.y, p.z, static_cast<double>(face.Loops().size)});
                for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
                    const RkLoop& loop = *face.Loops().data[l];
                    out.insert(out.end(), {static_cast<double>(loop.GetOrientationWithSurface()),
                                           static_cast<double>(loop.CoEdges().size)});
                    for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                        const RkCoEdge& coedge = *loop.CoEdges().data[k];
                        out.insert(out.end(), {id(&coedge), static_cast<double>(coedge.GetOrientationWithLoop()),
                                               static_cast<double>(coedge.GetOrientationUV()),
                                               coedge.CurveUV() ? 1.0 : 0.0});
                        // The neighbours are written in the order given, so the ring's order is
                        // compared and not just its members. An item met here first takes its
                        // number here, before the walk reaches it; the same happens on both sides
                        // of a round trip.
                        RkgArray<CoEdgePtr> ring;
                        EXPECT_EQ(coedge.GetNeighbours(ring), 0);
                        out.push_back(ring.size);
                        for (std::uint32_t r = 0; r < ring.size; ++r) {
                            out.push_back(id(ring.data[r].GetPointer()));
                        }
                        const RkEdge& edge = *coedge.Edge();
                        out.insert(out.end(), {id(&edge), edge.StoredInterval().min,
                                               edge.StoredInterval().max});
                        // Two parameters per curve, since one matching point would not tell apart
                        // two curves that cross there.
                        curveAt(edge.Curve().GetPointer(), 0.0);
                        curveAt(edge.Curve().GetPointer(), 0.5);
                        vertex(edge.StartVertex());
                        vertex(edge.EndVertex());
                    }
                }
            }
        }
    }
    return out;
}

}  // namespace

TEST_F(SwapStateTest, AGridComesBackItemForItemWithItsSharingAndGeometry) {
    SolidFixture grid = SquareGrid(12);
    ASSERT_EQ(grid.data->BuildVertices(), 0);
    // A tolerance of its own on one face, so that values off the defaults
    // must travel too.
    grid.faces[7]->SetTolerance(0.25);
    grid.faces.clear();
    const std::vector<double> before = Fingerprint(*grid.data);
    // A 12 by 12 grid has 144 faces. Asking for more than 40 values each, 5760 in all, ensures
    // that the comparison below has real content and is not two empty lists.
    ASSERT_GT(before.size(), 144u * 40u);
    // The second round writes what the first one read, so an error that only shows when restored
    // items are saved again is caught as well.
    for (int round = 0; round < 2; ++round) {
        // Forces a real write in each round; without it the second swap-out would keep the file of
        // the first.
        SetEntityModified(*grid.context, true);
        ASSERT_EQ(SwapOutEntity(*grid.context), 0);
        ASSERT_FALSE(IsEntityInMemory(*grid.context));
        const RkBrepData& reader = *grid.data;
        ASSERT_EQ(reader.Connexes().size, 0u) << "the content really went";
        ASSERT_EQ(SwapInEntity(*grid.context), 0);
        // Holds the context in while the fingerprint walks plain references. The pin ends with the
        // loop body, so the next round can swap out again.
        const RkStepProtectedInMemory pin(grid.context.GetPointer());
        const std::vector<double> after = Fingerprint(*grid.data);
        ASSERT_EQ(after.size(), before.size()) << "round " << round;
        for (std::size_t i = 0; i < after.size(); ++i) {
            ASSERT_EQ(after[i], before[i]) << "round " << round << ", value " << i;
        }
    }
}

TEST_F(SwapStateTest, CountsOfASwappedOutContextReadNoFileAndLeaveItOut) {
    SolidFixture strip = FaceStrip(51);
    SolidFixture small = FaceStrip(10, strip.context);
    RkWireBody* made = nullptr;
    ASSERT_EQ(RkWireBody::Create(strip.context.GetPointer(), strip.context->Behaviour(), made), 0);
    const RkgCountedPtr<RkWireBody> wire(made);
    const RkgCountedPtr<RkWireEdge> edge(new RkWireEdge(Segment(Point3(0, 0, 0), Point3(1, 2, 3), 3).GetPointer(),
                                                        Interval()));
    ASSERT_EQ(wire->AddWireEdge(edge), 0);
    ASSERT_EQ(wire->AddWireEdge(edge), 0);
    ASSERT_EQ(wire->AddWireEdge(edge), 0);
    // A second connex in the small data.
    const SolidFixture other = FaceStrip(4);
    // The small data now holds two connexes with 10 + 4 faces. This makes the face total differ
    // from the first connex alone and gives HasSingleConnex a negative case.
    ASSERT_EQ(small.data->AddConnex(other.data->Connexes().data[0]), 0);
    strip.faces.clear();
    small.faces.clear();

    const RkBrepData& large = *strip.data;
    const RkBrepData& second = *small.data;
    const RkWireBody& wireRead = *wire;
    struct Counts {
        std::uint32_t largeFaces, largeConnexes, smallFaces, smallConnexes, wireEdges;
        bool largeSingle, smallSingle;
        bool operator==(const Counts&) const = default;
    };
    // Goes through const references only, so the same function can be used in memory and out
    // without changing the state it measures.
    const auto counts = [&] {
        return Counts{large.FaceCount(),     large.NumberOfConnexes(), second.FaceCount(),
                      second.NumberOfConnexes(), wireRead.NumberOfWireEdges(), large.HasSingleConnex(),
                      second.HasSingleConnex()};
    };
    const Counts inMemory = counts();
    // The wire reports 3 although one edge object was added three times: entries are counted, not
    // distinct edges.
    ASSERT_EQ(inMemory, (Counts{51, 1, 14, 2, 3, true, false}));

    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    ASSERT_FALSE(IsEntityInMemory(*strip.context));
    // Without its file the context could not come in: the counts still come.
    const std::string file = FileOf(*strip.context);
    const std::string moved = file + ".away";
    ASSERT_EQ(::rename(file.c_str(), moved.c_str()), 0);
    EXPECT_EQ(counts(), inMemory);
    EXPECT_EQ(large.EntityCount(), 51u);
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), 0) << "still out, nothing read";
    EXPECT_EQ(large.Connexes().size, 0u);
    // The file must be back under its name before the edit below, because that edit swaps the
    // context in.
    ASSERT_EQ(::rename(moved.c_str(), file.c_str()), 0);

    // While an on-disk guard holds the context out its content is absent,
    // for counts as for every other accessor.
    {
        const RkStepProtectedOnDisk onDisk(strip.context.GetPointer());
        EXPECT_EQ(large.FaceCount(), 0u);
        EXPECT_EQ(wireRead.NumberOfWireEdges(), 0u);
    }

    // New content goes out with new counts.
    small.data->Connexes().RemoveAt(1);
    EXPECT_EQ(GetEntitySwapFlags(*strip.context), 3);
    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    ASSERT_FALSE(IsEntityInMemory(*strip.context));
    EXPECT_EQ(counts(), (Counts{51, 1, 10, 1, 3, true, true}));
    EXPECT_FALSE(IsEntityInMemory(*strip.context));
}

TEST_F(SwapStateTest, AnUnreadableSwapFileDropsTheKeptCounts) {
    SolidFixture strip = FaceStrip(51);
    strip.faces.clear();
    ASSERT_EQ(SwapOutEntity(*strip.context), 0);
    const RkBrepData& reader = *strip.data;
    // The counts were kept at the swap-out, so the answer is 51 although the topology is gone.
    EXPECT_EQ(reader.FaceCount(), 51u);
    const std::string file = FileOf(*strip.context);
    ASSERT_EQ(::truncate(file.c_str(), 8), 0);
    // Only a failed swap-in reveals that the content is lost. From then on the kept counts would
    // promise faces nobody can reach, so they are dropped and the body reads as empty.
    EXPECT_EQ(SwapInEntity(*strip.context), -1);
    EXPECT_EQ(reader.FaceCount(), 0u) << "what cannot come back reads as empty";
    EXPECT_EQ(reader.NumberOfConnexes(), 0u);
    EXPECT_FALSE(IsEntityInMemory(*strip.context));
}

namespace {

// What the fingerprint leaves out: the stored fields of faces, edges and
// shells, and which faces share a surface and which edges a curve (each by
// the first item holding the same object).
std::vector<double> StoredFields(const RkBrepData& data) {
    std::vector<double> out;
    std::map<const void*, double> firstHolder;
    // Names shared geometry by the number of its first holder. If the first face is item 1 and its
    // four coedges are 2 to 5, a second face on the same surface records 1 instead of 6. A
    // separate copy of the surface would record 6 and fail the comparison.
    const auto holder = [&](const void* geometry, double item) {
        return firstHolder.emplace(geometry, item).first->second;
    };
    double item = 0.0;
    for (std::uint32_t c = 0; c < data.Connexes().size; ++c) {
        const auto& shells = data.Connexes().data[c]->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkShell& shell = *shells.data[s];
            out.push_back(shell.IsClosed() ? 1.0 : 0.0);
            for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
                const RkFace& face = *shell.Faces().data[f];
                const Box2& uv = face.StoredUVDomain();
                out.insert(out.end(), {uv.min.x, uv.min.y, uv.max.x, uv.max.y,
                                       static_cast<double>(face.GetOuterLoopIndex()),
                                       holder(face.Surface().GetPointer(), ++item)});
                for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
                    const RkLoop& loop = *face.Loops().data[l];
                    for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                        const RkCoEdge& coedge = *loop.CoEdges().data[k];
                        const RkEdge& edge = *coedge.Edge();
                        out.insert(out.end(), {edge.GetTolerance(), holder(edge.Curve().GetPointer(), ++item),
                                               loop.GetSurface() == face.Surface().GetPointer() ? 1.0 : 0.0});
                    }
                }
            }
        }
    }
    return out;
}

// The sizes are compared first, so indexing the other vector stays in range. An ASSERT failing
// here leaves only this helper, and the calling test continues; the label and index in the message
// tell which value differed.
void ExpectSameValues(const std::vector<double>& after, const std::vector<double>& before, const char* what) {
    ASSERT_EQ(after.size(), before.size()) << what;
    for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i], before[i]) << what << ", value " << i;
    }
}

}  // namespace

TEST_F(SwapStateTest, EveryStoredFieldAndEverySharedGeometryComesBack) {
    SetSwapMinimumSize(5);
    SolidFixture cube = UnitCube(true);
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    // Values off the defaults, a face on its neighbour's plane and an edge
    // on another edge's curve: a round trip must keep one object for each.
    cube.faces[0]->SetTolerance(0.125);
    cube.faces[0]->SetOuterLoopIndex(0);
    ASSERT_EQ(cube.faces[0]->SetUVDomain(Box2(Point2(-1, -2), Point2(3, 4))), 0);
    // Faces 4 and 5 now hold one surface object and, two lines on, edges 4 and 5 hold one curve.
    // The fields check fails if a round trip turns either into two equal copies.
    cube.faces[5]->SetSurface(cube.faces[4]->Surface());
    cube.edges[3]->SetTolerance(0.01);
    cube.edges[5]->SetCurve(cube.edges[4]->Curve().GetPointer());
    // A fin on edge 0 makes a ring of three coedges, whose order must come
    // back as it was.
    RkCoEdge* onEdge = nullptr;
    for (const FacePtr& face : cube.faces) {
        for (std::uint32_t k = 0; k < face->Loops().data[0]->CoEdges().size; ++k) {
            RkCoEdge* const coedge = face->Loops().data[0]->CoEdges().data[k].GetPointer();
            if (onEdge == nullptr && coedge->Edge().GetPointer() == cube.edges[0].GetPointer()) {
                onEdge = coedge;
            }
        }
    }
    ASSERT_NE(onEdge, nullptr);
    const CoEdgePtr fin(new RkCoEdge(1, onEdge, nullptr, 2, cube.edges[0]));
    const FacePtr finFace = Face(PlaneThrough(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1)).GetPointer(),
                                 {Loop({fin}, 1)});
    ASSERT_EQ(cube.data->Connexes().data[0]->Shells().data[0]->AddFace(finFace, 2), 0);
    RkgArray<CoEdgePtr> ring;
    ASSERT_EQ(fin->GetNeighbours(ring), 0);
    // GetNeighbours leaves out the coedge it is asked on, so a ring of three gives 2.
    ASSERT_EQ(ring.size, 2u);
    cube.faces.clear();
    cube.edges.clear();
    // Both records are taken after the last edit, so they include the fin, the shared geometry and
    // the changed tolerances.
    const std::vector<double> shape = Fingerprint(*cube.data);
    const std::vector<double> fields = StoredFields(*cube.data);
    for (int round = 0; round < 2; ++round) {
        SetEntityModified(*cube.context, true);
        ASSERT_EQ(SwapOutEntity(*cube.context), 0);
        const RkBrepData& reader = *cube.data;
        ASSERT_EQ(reader.Connexes().size, 0u) << "the content really went";
        ASSERT_EQ(SwapInEntity(*cube.context), 0);
        const RkStepProtectedInMemory pin(cube.context.GetPointer());
        ExpectSameValues(Fingerprint(*cube.data), shape, "topology and geometry values");
        ExpectSameValues(StoredFields(*cube.data), fields, "stored fields and geometry sharing");
    }
}

namespace {

// One item of each level of the strip, reached by the same walk before and
// after a round trip: the first connex, shell, face 3, its loop, the loop's
// second coedge, that coedge's edge and the edge's start vertex.
std::vector<RkStep*> ItemsOfEachLevel(const RkBrepData& data) {
    // The results are plain pointers into the content, valid only while it stays in memory; after
    // a round trip the walk must be repeated. It needs at least four faces in the first shell, two
    // coedges in the loop, and vertices built beforehand.
    RkConnex* const connex = data.Connexes().data[0].GetPointer();
    RkShell* const shell = connex->Shells().data[0].GetPointer();
    RkFace* const face = shell->Faces().data[3].GetPointer();
    RkLoop* const loop = face->Loops().data[0].GetPointer();
    RkCoEdge* const coedge = loop->CoEdges().data[1].GetPointer();
    RkEdge* const edge = coedge->Edge().GetPointer();
    return {connex, shell, face, loop, coedge, edge, edge->StartVertex().GetPointer()};
}

}  // namespace

TEST_F(SwapStateTest, ANamedItemOfAnyLevelTravelsWithItsNameAndEverythingElse) {
    // The order must match that of ItemsOfEachLevel, because one index selects both the item and
    // its label.
    const char* const levels[] = {"connex", "shell", "face", "loop", "coedge", "edge", "vertex"};
    for (std::size_t level = 0; level < std::size(levels); ++level) {
        // A new strip for each level, so that exactly one item carries a name in each pass.
        SolidFixture strip = FaceStrip(51);
        ASSERT_EQ(strip.data->BuildVertices(), 0);
        strip.faces.clear();
        strip.edges.clear();
        ItemsOfEachLevel(*strip.data)[level]->SetName(u"kept");
        const std::vector<double> before = Fingerprint(*strip.data);
        ASSERT_EQ(SwapOutEntity(*strip.context), 0) << levels[level];
        ASSERT_FALSE(IsEntityInMemory(*strip.context)) << levels[level];
        ASSERT_EQ(SwapInEntity(*strip.context), 0) << levels[level];
        const RkStepProtectedInMemory pin(strip.context.GetPointer());
        ExpectSameValues(Fingerprint(*strip.data), before, levels[level]);
        const std::vector<RkStep*> items = ItemsOfEachLevel(*strip.data);
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Checks all levels and not just the named one: for level 2 only the face may have a
            // name, so a name that moved to a neighbouring level is caught.
            EXPECT_EQ(items[i]->HasName(), i == level) << levels[level] << " named, " << levels[i] << " read";
        }
        EXPECT_EQ(Narrow(items[level]->GetNameCopy()), "kept") << levels[level];
    }
}

TEST_F(SwapStateTest, ADamagedFileOfPlainDataIsRefusedAndTheGoodFileStillReads) {
    SolidFixture grid = SquareGrid(8);
    ASSERT_EQ(grid.data->BuildVertices(), 0);
    grid.faces.clear();
    const std::vector<double> before = Fingerprint(*grid.data);
    ASSERT_EQ(SwapOutEntity(*grid.context), 0);
    const std::string path = FileOf(*grid.context);
    const std::string good = FileBytes(path);
    // Ensures that the cut at 100 bytes below really shortens the file and that the overwritten
    // range lies inside it.
    ASSERT_GT(good.size(), 200u);
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string counts = good;
    // Overwrites bytes 8 to 71 and keeps the first eight as well as the file's length. The refusal
    // must then come from checking the counts themselves, before they are used to size or read
    // anything.
    for (std::size_t i = 8; i < 72; ++i) {
        counts[i] = '\xFF';
    }
    const std::vector<Damage> damages = {
        {"the first eight bytes alone", good.substr(0, 8)},
        {"cut inside the counts", good.substr(0, 40)},
        {"cut after the counts", good.substr(0, 100)},
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte too many", good + '\0'},
        {"counts past the file", counts},
    };
    for (const Damage& damage : damages) {
        {
            // The inner block closes the stream, which flushes it, before the swap-in reads the
            // file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << damage.bytes;
        }
        // The same context is tried with each damaged file in turn, so a refusal must also leave
        // it ready for another attempt under the same file name.
        EXPECT_EQ(SwapInEntity(*grid.context), -1) << damage.what;
        EXPECT_FALSE(IsEntityInMemory(*grid.context)) << damage.what;
        const RkBrepData& reader = *grid.data;
        EXPECT_EQ(reader.Connexes().size, 0u) << damage.what;
    }
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << good;
    }
    // Succeeds after six refusals, which shows that a failed read spoils neither the bodies nor
    // the swap state.
    ASSERT_EQ(SwapInEntity(*grid.context), 0);
    const RkStepProtectedInMemory pin(grid.context.GetPointer());
    ExpectSameValues(Fingerprint(*grid.data), before, "the grid from its good file");
}

// Counts answered while out must be what the content reads after a swap-in,
// through edits and unmodified in/out cycles, in both file forms (a named
// face sends the context through the stream form).
TEST_F(SwapStateTest, CountsWhileOutFollowEditsAndCyclesAndMatchTheContentThatComesBack) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "stream form" : "record form");
        SolidFixture strip = FaceStrip(51);
        SolidFixture small = FaceStrip(10, strip.context);
        // Done before the fixture's face list is cleared, as that list is used to reach face 3.
        if (named) {
            strip.faces[3]->SetName(u"kept");
        }
        strip.faces.clear();
        small.faces.clear();
        strip.edges.clear();
        small.edges.clear();
        RkTopoContext& context = *strip.context;
        const RkBrepData& large = *strip.data;
        const RkBrepData& second = *small.data;
        struct Counts {
            std::uint32_t largeFaces, largeConnexes, smallFaces, smallConnexes;
            bool operator==(const Counts&) const = default;
        };
        // The counts while out (which must leave the context out), then the
        // stored lists after a swap-in; the context goes out again unmodified.
        const auto check = [&](const Counts& expected, const char* step) {
            SCOPED_TRACE(step);
            ASSERT_FALSE(IsEntityInMemory(context));
            const Counts out{large.FaceCount(), large.NumberOfConnexes(), second.FaceCount(),
                             second.NumberOfConnexes()};
            EXPECT_FALSE(IsEntityInMemory(context)) << "a count brought the context in";
            EXPECT_EQ(out, expected);
            EXPECT_EQ(large.HasSingleConnex(), expected.largeConnexes == 1);
            ASSERT_EQ(SwapInEntity(context), 0);
            // ShapeOf reads through const references, so the content is not marked modified and
            // the swap-out at the end can keep its file.
            const Shape a = ShapeOf(large);
            const Shape b = ShapeOf(second);
            EXPECT_EQ((Counts{a.faces, a.connexes, b.faces, b.connexes}), expected) << "the content that came back";
            ASSERT_EQ(SwapOutEntity(context), 0);
        };

        ASSERT_EQ(SwapOutEntity(context), 0);
        check({51, 1, 10, 1}, "first out");
        // The previous check ended with an unmodified swap-out, so this one shows that the counts
        // survive a cycle that had no new write to renew them.
        check({51, 1, 10, 1}, "after an unmodified cycle");

        const SolidFixture other = FaceStrip(4);
        // The context is out at this point. Adding a connex brings it in first and marks it
        // modified, which the next line confirms; otherwise the following swap-out would keep the
        // old file and counts.
        ASSERT_EQ(small.data->AddConnex(other.data->Connexes().data[0]), 0);
        EXPECT_TRUE(IsEntityModified(context));
        ASSERT_EQ(SwapOutEntity(context), 0);
        check({51, 1, 14, 2}, "after a connex was added");
        check({51, 1, 14, 2}, "after a cycle following the addition");

        // Removes the original connex of 10 faces and leaves the added one, so 4 faces in 1 connex
        // are expected. Removing the other would give 10, the same as at the start, and old counts
        // could pass unnoticed.
        small.data->Connexes().RemoveAt(0);
        ASSERT_EQ(SwapOutEntity(context), 0);
        check({51, 1, 4, 1}, "after a connex was removed");
    }
}
