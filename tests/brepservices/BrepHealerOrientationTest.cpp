// The healer's validity repair, loop inversion and orientation dump.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"

namespace {

using namespace palvex::test;

// B-rep data whose checks answer a script (its last entry from then on) and
// whose repairs are counted.
class ScriptedData : public RkBrepData {
public:
    // The script must hold at least one entry, because CheckValidity falls back on index size() -
    // 1.
    explicit ScriptedData(std::vector<std::uint32_t> script) : script(std::move(script)) {}
    std::uint32_t CheckValidity(std::uint8_t flags, RkgArray<RkTopoCheckRecord>*) override {
        // Flags are kept in call order, so a test can tell a plain check (0) from one made with
        // flags 4.
        checks.push_back(flags);
        // With {1, 0} the calls answer 1, 0, 0 and so on: next keeps counting while the index
        // stays on the last entry. A surplus check therefore gets an answer and shows up in checks
        // instead of reading past the script.
        const std::size_t at = next < script.size() ? next : script.size() - 1;
        ++next;
        return script[at];
    }
    std::int32_t BuildVertices() override {
        // Counted before the status is answered, so a failing rebuild counts too. Nothing is
        // really built: the next script entry decides whether the repair helped.
        ++builds;
        return buildStatus;
    }
    std::int32_t ComputeCoEdgeOrientations() override {
        // Succeeds whatever the script holds. A pass that did not help is expressed by the check
        // after it, as in {5, 2}.
        ++orientations;
        return 0;
    }
    std::vector<std::uint8_t> checks;
    int builds = 0;
    int orientations = 0;
    std::int32_t buildStatus = 0;

private:
    std::vector<std::uint32_t> script;
    std::size_t next = 0;
};

// The unsigned form of -1: CheckValidity answers an unsigned status and CheckAndRepair a signed
// one, so this entry is expected back as -1.
constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

// Each row scripts the answers of successive checks and pins the final status, the number of
// repairs and the flags of the checks. The counts matter as much as the status: a redundant repair
// or check would otherwise go unnoticed.
TEST(BrepHealerOrientation, CheckAndRepairActsOnTheStatusItIsGiven) {
    struct Row {
        const char* what;
        std::vector<std::uint32_t> script;
        bool bit0;
        std::int32_t status;
        int builds;
        int orientations;
        std::vector<std::uint8_t> checks;
    };
    // Traced for {2, 5, 0} with bit 0: the check with flags 0 answers 2, so a check with flags 4
    // follows. Its 5 calls for one orientation pass, and the closing check with flags 4 answers 0,
    // the final status. In {5, 2} the closing check answers 2 and the result is -1. A first status
    // of 3 comes back as 3, but an unlisted 7 becomes -1.
    const std::vector<Row> rows = {
        {"valid", {0}, true, 0, 0, 0, {0}},
        {"valid with 6", {6}, true, 0, 0, 0, {0}},
        {"3 as it is", {3}, true, 3, 0, 0, {0}},
        {"-1 as it is", {kFailed}, true, -1, 0, 0, {0}},
        {"unknown status", {7}, true, -1, 0, 0, {0}},
        {"vertices rebuilt", {1, 0}, true, 0, 1, 0, {0, 0}},
        // Twice 1: the final check decides.
        {"vertices twice, then valid", {1, 1, 0}, true, 0, 2, 0, {0, 0, 4}},
        {"vertices twice, still not", {1, 1, 1}, true, -1, 2, 0, {0, 0, 4}},
        {"orientations", {5, 0}, true, 0, 0, 1, {0, 4}},
        {"orientations not enough", {5, 2}, true, -1, 0, 1, {0, 4}},
        {"reversed, then 5", {2, 5, 0}, true, 0, 0, 1, {0, 4, 4}},
        {"reversed, then fine", {4, 3, 0}, true, 0, 0, 0, {0, 4, 4}},
        {"reversed without bit 0", {2}, false, -1, 0, 0, {0}},
        {"open without bit 0", {4}, false, -1, 0, 0, {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Data and context are new for each row, so counters, script position and behaviour start
        // afresh.
        const RkgCountedPtr<ScriptedData> data(new ScriptedData(row.script));
        const ContextPtr context(new RkTopoContext);
        context->SetBehaviour(row.bit0 ? 1 : 0);
        ASSERT_EQ(data->SetTopoContext(context), 0);
        EXPECT_EQ(RkBrepHealer::CheckAndRepair(*data), row.status);
        EXPECT_EQ(data->builds, row.builds);
        EXPECT_EQ(data->orientations, row.orientations);
        EXPECT_EQ(data->checks, row.checks);
    }
    // A failing repair answers its own status.
    const RkgCountedPtr<ScriptedData> failing(new ScriptedData({1}));
    // The scripted 1 leads to a vertex rebuild, whose 200 must come back unchanged. That differs
    // from a rebuild that succeeds without curing the body, which ends in -1.
    failing->buildStatus = 200;
    ASSERT_EQ(failing->SetTopoContext(ContextPtr(new RkTopoContext)), 0);
    EXPECT_EQ(RkBrepHealer::CheckAndRepair(*failing), 200);
}

TEST(BrepHealerOrientation, TheCubeIsRepairedBackToValid) {
    {
        const SolidFixture cube = UnitCube();
        // With the vertices built up front the check already answers 0, so the healer has nothing
        // to repair. The second block leaves this step out to make the healer do it.
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        ASSERT_EQ(cube.data->CheckValidity(0), 0u);
        EXPECT_EQ(RkBrepHealer::CheckAndRepair(*cube.data), 0);
    }
    {
        // Without vertices: rebuilt.
        const SolidFixture cube = UnitCube();
        EXPECT_EQ(RkBrepHealer::CheckAndRepair(*cube.data), 0);
        EXPECT_TRUE(cube.edges[0]->StartVertex());
        EXPECT_EQ(cube.data->CheckValidity(0), 0u);
    }
}

TEST(BrepHealerOrientation, ALoopThatFailsReversedIsInverted) {
    const SolidFixture cube = UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    RkLoop& flipped = *cube.faces[2]->Loops().data[0];
    // Pins the starting sense, so that setting 0 really reverses the loop and the 1 expected later
    // is its original byte.
    ASSERT_EQ(flipped.GetOrientationWithSurface(), 1);
    flipped.SetOrientationWithSurface(0);
    // The opposite face, which shares no edge with the flipped one.
    RkLoop& unknown = *cube.faces[3]->Loops().data[0];
    unknown.SetOrientationWithSurface(2);
    // Has to tell the loops apart: inverting them all without testing each one would turn those at
    // 1 to 0.
    ASSERT_EQ(RkBrepHealer::InvertLoopOrientations(*cube.data), 0);
    EXPECT_EQ(flipped.GetOrientationWithSurface(), 1);
    // Undetermined stays undetermined.
    EXPECT_EQ(unknown.GetOrientationWithSurface(), 2);
    // Face 3 is skipped because its loop carries 2. The five others, the flipped one included,
    // must read 1.
    for (const FacePtr& face : cube.faces) {
        if (face != cube.faces[3]) {
            EXPECT_EQ(face->Loops().data[0]->GetOrientationWithSurface(), 1);
        }
    }
}

TEST(BrepHealerOrientation, TheDumpListsEveryByteFaceByFace) {
    // The first argument is the sense with the loop and the fourth the sense of the UV curve.
    // Across the three coedges the bytes take the values 1, 0 and 2, printed as TRUE, FALSE and
    // UNKNOWN. As b has 0 and 2, swapped fields would show in the dump.
    const CoEdgePtr a(new RkCoEdge(1, nullptr, nullptr, 1, Edge()));
    const CoEdgePtr b(new RkCoEdge(0, nullptr, nullptr, 2, Edge()));
    const FacePtr first = Face(Plane().GetPointer(), {Loop({a, b}, 1)});
    const FacePtr second = Face(Plane().GetPointer(), {Loop({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 0, Edge()))}, 0)});
    const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {first, second}, 0);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "palvex_orientation_dump.txt";
    ASSERT_EQ(RkBrepHealer::DumpBrepOrientation(path.string().c_str(), *data), 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(path);
    // The whole text is compared, so indentation, the empty line after each face and the numbering
    // are pinned as well. Loop and coedge numbers restart at 0 under each parent.
    EXPECT_EQ(text.str(),
              "Face 0\n"
              "   OrientationSurfaceWithShell = TRUE\n"
              "   Loop 0\n"
              "      OrientationWithSurface = TRUE\n"
              "      CoEdge 0\n"
              "         OrientationWithLoop = TRUE\n"
              "         OrientationUVWithLoop = TRUE\n"
              "      CoEdge 1\n"
              "         OrientationWithLoop = FALSE\n"
              "         OrientationUVWithLoop = UNKNOWN\n"
              "\n"
              "Face 1\n"
              "   OrientationSurfaceWithShell = TRUE\n"
              "   Loop 0\n"
              "      OrientationWithSurface = FALSE\n"
              "      CoEdge 0\n"
              "         OrientationWithLoop = TRUE\n"
              "         OrientationUVWithLoop = FALSE\n"
              "\n");
    // A path that cannot be written: -1, not success.
    EXPECT_EQ(RkBrepHealer::DumpBrepOrientation("/nonexistent-folder/dump.txt", *data), -1);
}

TEST(BrepHealerOrientation, AContextServingOtherBodiesIsRefused) {
    const SolidFixture cube = UnitCube();
    RkLoop& flipped = *cube.faces[2]->Loops().data[0];
    // Gives the inversion something to change; with all loops in order, an unchanged body would
    // not prove a refusal.
    flipped.SetOrientationWithSurface(0);
    // A second body on the cube's context. It is held in a variable so that it still exists when
    // the healer is called.
    const BrepPtr other = Brep(cube.context, {Face(Plane().GetPointer())}, 0);
    EXPECT_EQ(RkBrepHealer::CheckAndRepair(*cube.data), -1);
    EXPECT_EQ(RkBrepHealer::InvertLoopOrientations(*cube.data), -1);
    EXPECT_EQ(flipped.GetOrientationWithSurface(), 0);
    // The cube was never given vertices, so a start vertex here would mean that a repair ran
    // before the refusal.
    EXPECT_FALSE(cube.edges[0]->StartVertex());
}

}  // namespace

namespace {

using namespace palvex::test;

// The repairs behind behaviour bit 0 derive loop senses with the session's
// granularity, so these run inside a session.
class BrepHealerOrientationInSession : public SessionTest {};

// Flattens the senses in face order: the byte of a face's first loop, then those of its coedges.
// With the loop byte included, a repair that reversed a loop to suit its face would be noticed.
std::vector<std::uint8_t> CoEdgeBytes(const SolidFixture& cube) {
    std::vector<std::uint8_t> bytes;
    for (const FacePtr& face : cube.faces) {
        const RkLoop& loop = *face->Loops().data[0];
        bytes.push_back(loop.GetOrientationWithSurface());
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            bytes.push_back(loop.CoEdges().data[k]->GetOrientationWithLoop());
        }
    }
    return bytes;
}

std::vector<std::uint8_t> FaceBytes(const SolidFixture& cube) {
    // Reads the first shell of the first connex, the same one whose bytes the tests overwrite. The
    // bytes are copied out, so a snapshot keeps its values when the shell changes.
    const RkShell& shell = *cube.data->Connexes().data[0]->Shells().data[0];
    return std::vector<std::uint8_t>(shell.FaceOrientations().data,
                                     shell.FaceOrientations().data + shell.FaceOrientations().size);
}

TEST_F(BrepHealerOrientationInSession, UnknownFaceSensesAreWorkedOutAgainFromTheCoEdges) {
    // Every face byte undetermined: the check answers 5, the status of a face
    // of unknown sense, and the orientation pass propagates the senses from
    // the first face back to the fixture's bytes, with or without bit 0. (A
    // known face beside unknown ones fails its coedge check with 2 instead,
    // so only a shell of unknown faces is at 5.)
    for (const bool withUVCurves : {false, true}) {
        for (const std::uint8_t behaviour : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "UV " << withUVCurves << ", behaviour " << int(behaviour));
            const SolidFixture cube = UnitCube(withUVCurves);
            ASSERT_EQ(cube.data->BuildVertices(), 0);
            cube.context->SetBehaviour(behaviour);
            // Taken before the face bytes are wiped: these are the values the healer has to reach
            // again.
            const std::vector<std::uint8_t> faces = FaceBytes(cube), coedges = CoEdgeBytes(cube);
            RkShell& shell = *cube.data->Connexes().data[0]->Shells().data[0];
            for (std::uint32_t f = 0; f < 6; ++f) {
                // Puts the same face back at its own index with byte 2, so its sense is lost while
                // the topology stays.
                ASSERT_EQ(shell.SetFace(static_cast<std::int32_t>(f), cube.faces[f], 2), 0);
            }
            ASSERT_EQ(cube.data->CheckValidity(0), 5u);
            EXPECT_EQ(RkBrepHealer::CheckAndRepair(*cube.data), 0);
            EXPECT_EQ(FaceBytes(cube), faces);
            // Face senses must be fitted to the coedges and not the reverse, so loop and coedge
            // bytes have to be unchanged.
            EXPECT_EQ(CoEdgeBytes(cube), coedges);
            EXPECT_EQ(cube.data->CheckValidity(0), 0u);
        }
    }
}

TEST_F(BrepHealerOrientationInSession, EachUnknownFaceSenseIsRestoredBesideKnownOnes) {
    // Some face bytes undetermined, the others known: each unknown one comes
    // back from its known neighbours, with or without bit 0.
    const struct {
        const char* name;
        // Indices into cube.faces whose bytes become 2. With {0, 1, 2, 3, 5} face 4 alone keeps
        // its sense. The face opposite shares no edge with it, so its sense has to arrive through
        // a face in between.
        std::vector<std::uint32_t> unknown;
    } rows[] = {
        {"one face", {3}},
        {"the first face", {0}},
        {"two opposite faces", {1, 4}},
        {"all but one", {0, 1, 2, 3, 5}},
    };
    for (const auto& row : rows) {
        for (const bool withUVCurves : {false, true}) {
            for (const std::uint8_t behaviour : {0, 1}) {
                SCOPED_TRACE(testing::Message() << row.name << ", UV " << withUVCurves << ", behaviour "
                                                << int(behaviour));
                const SolidFixture cube = UnitCube(withUVCurves);
                ASSERT_EQ(cube.data->BuildVertices(), 0);
                cube.context->SetBehaviour(behaviour);
                const std::vector<std::uint8_t> faces = FaceBytes(cube), coedges = CoEdgeBytes(cube);
                RkShell& shell = *cube.data->Connexes().data[0]->Shells().data[0];
                for (const std::uint32_t f : row.unknown) {
                    ASSERT_EQ(shell.SetFace(static_cast<std::int32_t>(f), cube.faces[f], 2), 0);
                }
                // No particular status is pinned; a nonzero one shows that there is something to
                // repair.
                ASSERT_NE(cube.data->CheckValidity(0), 0u);
                // Success is expected with behaviour 0 too, whereas the scripted table answers -1
                // to a first status of 2 or 4 without bit 0.
                EXPECT_EQ(RkBrepHealer::CheckAndRepair(*cube.data), 0);
                EXPECT_EQ(FaceBytes(cube), faces);
                EXPECT_EQ(CoEdgeBytes(cube), coedges);
                EXPECT_EQ(cube.data->CheckValidity(0), 0u);
            }
        }
    }
}

TEST_F(BrepHealerOrientationInSession, UnknownCoEdgeSensesAreNotRepaired) {
    // A coedge of unknown sense fails its own check (2, not the face status
    // 5). Without bit 0 that is refused at once; with it the repairing check
    // runs (inside the session it needs) and the final check still fails.
    for (const std::uint8_t behaviour : {0, 1}) {
        SCOPED_TRACE(int(behaviour));
        const SolidFixture cube = UnitCube(true);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        cube.context->SetBehaviour(behaviour);
        for (const FacePtr& face : cube.faces) {
            const RkLoop& loop = *face->Loops().data[0];
            for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                // Wipes the coedge's sense with its loop and leaves the loop and face bytes alone.
                loop.CoEdges().data[k]->SetOrientationWithLoop(2);
            }
        }
        ASSERT_EQ(cube.data->CheckValidity(0), 2u);
        const std::vector<std::uint8_t> faces = FaceBytes(cube);
        EXPECT_EQ(RkBrepHealer::CheckAndRepair(*cube.data), -1);
        // The failed repair must not leave altered face senses behind.
        EXPECT_EQ(FaceBytes(cube), faces);
        EXPECT_NE(cube.data->CheckValidity(0), 0u);
    }
}

}  // namespace
