// The face list of a compressed body: connexes, shells, the face factory
// and the process-wide read state, over hand-built bit strings. A test face
// class stands in for the face records: its read takes one bit, 1 for a
// face read and 0 for a failed read, and does to the face what the test
// asks.

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/output/RkOutputFunctions.h"
#include "base/runtime/RkProgressCounter.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/faces/RkXKFaceList.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "support/CountingAllocator.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

using xktest::XKRead;

namespace {

// What the test faces do when their bit is 1.
struct FaceScript {
    // Returned by IsIsoFace. An object that answers true is expected on the deletion list after
    // the read instead of attached to its face, unless its own read attached it.
    bool iso = false;
    // 0xFF: leave the sense alone.
    std::uint8_t sense = 0xFF;
    // Empty loops the read adds to the face. With one loop the reader is expected to set the outer
    // index to 0 although outerIndex is still -1; with two it keeps the index given below.
    std::uint32_t loops = 0;
    std::int16_t outerIndex = -1;
    // Makes the read store the object in the face's pointer attribute, so that the reader meets an
    // iso face that is already held and must not register it for deletion as well.
    bool attachItself = false;
};

// One script shared by the test faces and consulted while their methods run, so a test sets it
// before it starts the read. SetUp puts the defaults back.
FaceScript script;
// Constructions minus destructions of test faces. SetUp does not reset it, so an object leaked by
// one test would also upset the exact counts in later tests of the same process.
std::uint32_t facesAlive = 0;
// Type ids in the order the reader asked the factory for them. An empty list after a read means
// the code was refused before the factory was called.
std::vector<std::uint32_t> typesMade;

class TestFace : public RkXKFace {
public:
    TestFace() { ++facesAlive; }
    ~TestFace() override { --facesAlive; }
    bool IsIsoFace() const override { return script.iso; }
    bool RebuildSurface(RkFace&) override { return false; }
    // Returns 0 both when the bit cannot be read and when it is 0, in either case before the face
    // or the sense is touched.
    std::uint32_t Read(RkXKDeserialization& stream, RkXKBrepDataReader*, RkFace* face, std::uint8_t* sense) override {
        std::uint8_t ok = 0;
        if (stream.ReadBit(&ok) == 0 || ok == 0) {
            return 0;
        }
        if (script.sense != 0xFF) {
            *sense = script.sense;
        }
        // The loops go in before the index is set, so index 1 with two loops names a loop the face
        // already has.
        for (std::uint32_t i = 0; i < script.loops; ++i) {
            face->AddLoop(RkgCountedPtr<RkLoop>(new RkLoop()));
        }
        face->SetOuterLoopIndex(script.outerIndex);
        if (script.attachItself) {
            SetPointerAttribute10001(face, this);
        }
        return 1;
    }
};

// Only records the id: whichever kind the reader asks for, it gets the same test class. The caller
// takes over the new object.
RkXKFace* MakeTestFace(std::uint32_t type) {
    typesMade.push_back(type);
    return new TestFace();
}

// A factory that has no class to offer. It leaves typesMade alone.
RkXKFace* MakeNothing(std::uint32_t) { return nullptr; }

class XKFaceListTest : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        script = FaceScript();
        typesMade.clear();
        // The installer hands back the creator it replaces. Keeping that one here lets TearDown
        // restore it even after a test has installed a further creator, as the test with
        // MakeNothing does.
        previous = palvex::detail::InstallXKFaceCreator(&MakeTestFace);
        CreateXKReadMaps();
    }
    // The deletion lists and the read maps are process-wide, so whatever a test left in them is
    // cleared here before the next test. The base guard goes last, the reverse of SetUp.
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        palvex::detail::InstallXKFaceCreator(previous);
        XKStateGuard::TearDown();
    }

    // An empty body with a topology context. ReadConnexes needs that context and fails on a body
    // without one, as the last test of the file checks.
    static RkgCountedPtr<RkBrepData> Body() {
        RkgCountedPtr<RkBrepData> body(new RkBrepData());
        body->TopoContext() = new RkTopoContext();
        return body;
    }

    palvex::detail::XKFaceCreator previous = nullptr;
};

// An analytic plane code followed by the test face's bit.
std::string Face(bool ok) { return std::string("0 1000 ") + (ok ? "1 " : "0 "); }

// The first 1 stands for one connex with one shell and the second for a shell with a single face,
// so no counts are written. The face's own last bit is 0, which makes its read fail after the
// connex and the shell are already in the body.
TEST_F(XKFaceListTest, ASingleShellBodyKeepsItsShellWhenTheFaceFails) {
    XKRead r("1 1 " + Face(false));
    RkgCountedPtr<RkBrepData> body = Body();
    RkgArray<RkgArray<std::uint8_t>> flags;
    EXPECT_EQ(ReadConnexes(r.xk(), nullptr, *body, flags), 0);
    EXPECT_NE(r.Status(), 0u) << "a failed face read leaves a status";
    ASSERT_EQ(body->Connexes().size, 1u);
    ASSERT_EQ(body->Connexes().data[0]->Shells().size, 1u);
    EXPECT_EQ(body->Connexes().data[0]->Shells().data[0]->Faces().size, 0u);
    // The flag list belongs to the shell, so there is one even though the shell's only face
    // failed.
    EXPECT_EQ(flags.size, 1u);
    EXPECT_TRUE(body->TopoContext()->IsBehaviourBit2Set());
    EXPECT_EQ(facesAlive, 0u) << "the object of a failed read is freed";
}

// A count is written as five bits of width and then that many bits of value: 00010 10 is width 2,
// value 2. The leading 0 says that a connex count follows, and the 0 before a face count says that
// the shell is not a single-face one.
TEST_F(XKFaceListTest, ShellsConnexesAndFaceFlagsByVersion) {
    struct Row {
        std::string what;
        std::uint32_t version;
        std::string bits;
        std::vector<std::uint32_t> shellsPerConnex;
        std::vector<std::vector<std::uint8_t>> flags;
        // In shell order over the whole body, like flags. In these rows the shell with a written
        // face count ends closed and the single-face shells stay open.
        std::vector<bool> closed;
    };
    // Two connexes: one shell of two faces, then two single-face shells.
    const std::string body = "0 00010 10 "
                             "00001 1 0 00010 10 " + Face(true) + Face(true);
    // Width 2 and value 2 give this connex two shells, and the 1 marks the first as holding a
    // single face. The string stops after that face because version 5298 has the shell's flag
    // here, before the next shell begins.
    const std::string second = "00010 10 1 " + Face(true);
    const std::string third = "1 " + Face(true);
    const std::vector<Row> rows = {
        {"5297 reads no face flags", 5297, body + second + third + "111", {1, 2}, {{}, {}, {}},
         {true, false, false}},
        {"5298 reads one flag per face after the faces", 5298,
         body + "10 " + second + "1 " + third + "0 " + "111", {1, 2}, {{1, 0}, {1}, {0}},
         {true, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKRead r(row.bits, row.version);
        r.context.FileInfo().CompressionVersion = row.version;
        RkgCountedPtr<RkBrepData> brep = Body();
        RkgArray<RkgArray<std::uint8_t>> flags;
        ASSERT_EQ(ReadConnexes(r.xk(), nullptr, *brep, flags), 1);
        ASSERT_EQ(brep->Connexes().size, row.shellsPerConnex.size());
        // Runs on across the connexes and is not reset for each, since the expected values are
        // listed by shell over the whole body.
        std::uint32_t shellIndex = 0;
        for (std::uint32_t c = 0; c < brep->Connexes().size; ++c) {
            const auto& shells = brep->Connexes().data[c]->Shells();
            ASSERT_EQ(shells.size, row.shellsPerConnex[c]);
            for (std::uint32_t s = 0; s < shells.size; ++s, ++shellIndex) {
                EXPECT_EQ(shells.data[s]->IsClosed(), row.closed[shellIndex]) << shellIndex;
            }
        }
        ASSERT_EQ(flags.size, row.flags.size());
        for (std::uint32_t i = 0; i < flags.size; ++i) {
            EXPECT_EQ(std::vector<std::uint8_t>(flags.data[i].data, flags.data[i].data + flags.data[i].size),
                      row.flags[i])
                << i;
        }
        // The string ends in three 1 bits after the last face or flag, so a read that ran on by
        // one bit would find only two of them here.
        std::uint32_t tail = 0;
        ASSERT_EQ(ReadBits(r.xk(), 3, tail), 1u);
        EXPECT_EQ(tail, 7u) << "the list took exactly its bits";
        EXPECT_EQ(facesAlive, 4u) << "every face object stays attached to its face";
    }
}

// Each code is followed by a 1 that would let a test face succeed, so the refusal must come from
// the code itself. The empty typesMade shows that it comes before an object is made.
TEST_F(XKFaceListTest, TheFactoryRefusesCodesOfNoFaceKind) {
    struct Row {
        std::string what;
        std::string code;
        std::uint32_t status;
    };
    const std::vector<Row> rows = {
        {"face value 15", "0 1111 1", 1},
        {"face value 0, a loop end", "0 0000 1", 1},
        {"face value 1, a face end", "0 0001 1", 1},
        {"a curve code", "1 00 1", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKRead r(row.code);
        RkFace face;
        std::uint8_t sense = 2;
        EXPECT_EQ(ReadXKFace(r.xk(), nullptr, face, &sense), 0);
        EXPECT_EQ(r.Status(), row.status);
        EXPECT_TRUE(typesMade.empty());
    }
    // A kind the factory knows but cannot make: status 2.
    palvex::detail::InstallXKFaceCreator(&MakeNothing);
    XKRead r(Face(true));
    RkFace face;
    std::uint8_t sense = 2;
    EXPECT_EQ(ReadXKFace(r.xk(), nullptr, face, &sense), 0);
    EXPECT_EQ(r.Status(), 2u);
}

// The kinds stand in the order of their code values, so the ids the factory was asked for must
// equal the array: value 2 asks for the iso plane, 8 for the analytic plane and 14 for the generic
// face.
TEST_F(XKFaceListTest, EveryFaceCodeReachesItsKind) {
    const std::uint32_t kinds[] = {kRkXKIsoPlaneType,  kRkXKIsoCylinderType, kRkXKIsoTorusType,
                                   kRkXKIsoSphereType, kRkXKIsoConeType,     kRkXKIsoBSplineSurfaceType,
                                   kRkXKAnaPlaneType,  kRkXKAnaCylinderType, kRkXKAnaTorusType,
                                   kRkXKAnaSphereType, kRkXKAnaConeType,     kRkXKAnaBSplineSurfaceType,
                                   kRkXKAnaGenericFaceType};
    std::string bits;
    // Records of six bits follow each other without gaps, so each read must end exactly where the
    // next begins. Value 8 becomes 0 1000 1: the 0 that sets it apart from a curve code, the value
    // from its highest bit down, and the bit that lets the test face succeed.
    for (std::uint32_t value = 2; value <= 14; ++value) {
        bits += "0";
        for (int b = 3; b >= 0; --b) {
            bits += ((value >> b) & 1) != 0 ? "1" : "0";
        }
        bits += "1";
    }
    XKRead r(bits);
    for (const std::uint32_t kind : kinds) {
        RkFace face;
        std::uint8_t sense = 2;
        ASSERT_EQ(ReadXKFace(r.xk(), nullptr, face, &sense), 1) << kind;
    }
    EXPECT_EQ(typesMade, std::vector<std::uint32_t>(std::begin(kinds), std::end(kinds)));
    // The real factory makes the class of each id, and nothing for the rest.
    for (const std::uint32_t kind : kinds) {
        RkgCountedPtr<RkXKFace> made(CreateXKFace(kind));
        ASSERT_TRUE(made) << kind;
        EXPECT_EQ(made->GetType(), kind);
    }
    // An id that is no face kind gives null. That holds for the plain plane id too, which is
    // distinct from the iso and analytic plane face ids.
    EXPECT_EQ(CreateXKFace(kRkXKNoFaceKindType), nullptr);
    EXPECT_EQ(CreateXKFace(kRkXKPlaneType), nullptr);
}

TEST_F(XKFaceListTest, SensesOuterLoopsAndWhereTheObjectGoes) {
    struct Row {
        std::string what;
        FaceScript face;
        std::uint8_t orientation;
        std::int16_t outerIndex;
        bool attached;
        // Length of the deletion list after the read. In these rows the object is either on that
        // list or attached to its face, not both: otherwise it would have two owners.
        std::uint32_t registered;
    };
    // Keeps the defaults, so the orientation 2 in its row is the value the reader itself started
    // from.
    FaceScript untouched;
    FaceScript reversed;
    reversed.sense = 0;
    FaceScript oneLoop;
    oneLoop.loops = 1;
    oneLoop.sense = 1;
    FaceScript twoLoops;
    twoLoops.loops = 2;
    twoLoops.outerIndex = 1;
    FaceScript iso;
    iso.iso = true;
    FaceScript isoHeld;
    isoHeld.iso = true;
    isoHeld.attachItself = true;
    const std::vector<Row> rows = {
        {"a read that leaves the sense", untouched, 2, -1, true, 0},
        {"a reversed face", reversed, 0, -1, true, 0},
        {"a single loop becomes the outer loop", oneLoop, 1, 0, true, 0},
        {"two loops keep their index", twoLoops, 2, 1, true, 0},
        {"an iso face ends with the read", iso, 2, -1, false, 1},
        {"an iso face its read attached stays with the face", isoHeld, 2, -1, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        script = row.face;
        // The last 1 is the flag that follows the shell's faces; it is checked below as the first
        // entry of the first flag list.
        XKRead r("1 1 " + Face(true) + "1");
        RkgCountedPtr<RkBrepData> body = Body();
        RkgArray<RkgArray<std::uint8_t>> flags;
        ASSERT_EQ(ReadConnexes(r.xk(), nullptr, *body, flags), 1);
        const RkShell& shell = *body->Connexes().data[0]->Shells().data[0];
        ASSERT_EQ(shell.Faces().size, 1u);
        EXPECT_FALSE(shell.IsClosed());
        EXPECT_EQ(shell.FaceOrientations().data[0], row.orientation);
        RkFace* face = shell.Faces().data[0].GetPointer();
        EXPECT_EQ(face->GetOuterLoopIndex(), row.outerIndex);
        EXPECT_EQ(GetPointerAttribute10001(face) != nullptr, row.attached);
        EXPECT_EQ(palvex::detail::FirstCompressedGeometryList().size, row.registered);
        // 99 is an orientation no row expects, so a lookup that succeeded without writing the
        // value would show. The map must hold the same sense as the shell's orientation list.
        std::uintptr_t sense = 99;
        ASSERT_TRUE(GetFaceSenseMap()->Lookup(*face, sense));
        EXPECT_EQ(sense, row.orientation);
        EXPECT_EQ(flags.data[0].size, 1u);
        EXPECT_EQ(flags.data[0].data[0], 1);
        // Attached objects go with the body and the registered iso object goes with the deletion
        // list, so both steps are needed before the count can be 0. The shell reference and the
        // face pointer above must not be used after this.
        body.Release();
        DeleteRegisteredXKObjects();
        EXPECT_EQ(facesAlive, 0u);
    }
}

// Faces and curves are kept on separate lists, and a null is not entered: three face registrations
// leave two entries.
TEST_F(XKFaceListTest, DeletingTheRegisteredObjectsFreesEachOnce) {
    RegisterXKFaceForDeletion(new TestFace());
    RegisterXKFaceForDeletion(nullptr);
    RegisterXKFaceForDeletion(new TestFace());
    RegisterXKCurveForDeletion(new RkXKLine());
    RegisterXKCurveForDeletion(new RkXKCompositeCurve());
    EXPECT_EQ(facesAlive, 2u);
    EXPECT_EQ(palvex::detail::FirstCompressedGeometryList().size, 2u);
    EXPECT_EQ(palvex::detail::SecondCompressedGeometryList().size, 2u);
    DeleteRegisteredXKObjects();
    EXPECT_EQ(facesAlive, 0u);
    EXPECT_EQ(palvex::detail::FirstCompressedGeometryList().size, 0u);
    EXPECT_EQ(palvex::detail::SecondCompressedGeometryList().size, 0u);
    EXPECT_GE(palvex::detail::FirstCompressedGeometryList().capacity, 2u) << "the storage stays";
    // Both lists are empty by now, so a second call must find nothing to free again.
    DeleteRegisteredXKObjects();
}

TEST_F(XKFaceListTest, TheReadMapsAreMadeOnFirstUseAndEmptiedAfter) {
    // SetUp has already made both maps, so they are dropped to start from none.
    DeleteXKReadMaps();
    EXPECT_EQ(GetCoEdgeToFaceMap(), nullptr);
    EXPECT_EQ(GetFaceSenseMap(), nullptr);
    CreateXKReadMaps();
    ASSERT_NE(GetCoEdgeToFaceMap(), nullptr);
    ASSERT_NE(GetFaceSenseMap(), nullptr);
    RkCoEdge coedge;
    RkFace face;
    (*GetCoEdgeToFaceMap())[coedge] = 2;
    (*GetFaceSenseMap())[face] = 4;
    // The address shows whether the second creation reuses the table. It is compared only while
    // that table exists, before the maps are deleted below.
    const palvex::detail::XKReadTable* const first = GetFaceSenseMap();
    CreateXKReadMaps();
    EXPECT_EQ(GetFaceSenseMap(), first) << "an existing map is emptied, not remade";
    EXPECT_EQ(GetCoEdgeToFaceMap()->GetCount(), 0u);
    EXPECT_EQ(GetFaceSenseMap()->GetCount(), 0u);
    std::uintptr_t value = 0;
    EXPECT_FALSE(GetCoEdgeToFaceMap()->Lookup(coedge, value)) << "an entry from before the emptying";
    EXPECT_FALSE(GetFaceSenseMap()->Lookup(face, value));
    DeleteXKReadMaps();
    EXPECT_EQ(GetFaceSenseMap(), nullptr);
    // A shell read without maps makes them.
    XKRead r("1 " + Face(true));
    RkShell shell;
    RkgArray<std::uint8_t> flags;
    ASSERT_EQ(ReadShellFaces(r.xk(), nullptr, shell, flags), 1);
    ASSERT_NE(GetFaceSenseMap(), nullptr);
    // The maps were deleted just before this read, so the single entry comes from the one face it
    // took.
    EXPECT_EQ(GetFaceSenseMap()->GetCount(), 1u);
}

// Against a plain map of object identities over random entries, lookups,
// reserves, clears and objects let go and made anew, across growths of the
// array: an object finds its entry through its own field, an object entered
// before the table was emptied finds nothing (its field still names a
// position other objects took since) and a new object has no entry.
TEST_F(XKFaceListTest, TheReadTablesAnswerAsAPlainMapOverRandomOperations) {
    constexpr std::uint32_t kObjects = 700;
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Local tables, apart from the process-wide pair. One index drives a coedge and a face
        // side by side, each with its own model.
        palvex::detail::XKReadTable coedges;
        palvex::detail::XKReadTable faces;
        std::vector<RkgCountedPtr<RkCoEdge>> coedgeObjects;
        std::vector<RkgCountedPtr<RkFace>> faceObjects;
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            coedgeObjects.emplace_back(new RkCoEdge());
            faceObjects.emplace_back(new RkFace());
        }
        std::unordered_map<std::uint32_t, std::uintptr_t> coedgeModel;
        std::unordered_map<std::uint32_t, std::uintptr_t> faceModel;
        // Entries made since the last clear: an object let go keeps its own.
        std::uint32_t coedgeEntries = 0;
        std::uintptr_t next = 1;
        // An assertion in here returns from the lambda only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test. The preset 0xDEAD must survive a failed
        // lookup. Entered values stay clear of it: about 40 in 100 of the 30000 steps use two
        // values each, which ends near 24000, while 0xDEAD is 57005.
        const auto check = [&](std::uint32_t i) {
            std::uintptr_t value = 0xDEAD;
            const auto expected = coedgeModel.find(i);
            ASSERT_EQ(coedges.Lookup(*coedgeObjects[i], value), expected != coedgeModel.end()) << "coedge " << i;
            ASSERT_EQ(value, expected != coedgeModel.end() ? expected->second : 0xDEAD) << "coedge " << i;
            value = 0xDEAD;
            const auto expectedFace = faceModel.find(i);
            ASSERT_EQ(faces.Lookup(*faceObjects[i], value), expectedFace != faceModel.end()) << "face " << i;
            ASSERT_EQ(value, expectedFace != faceModel.end() ? expectedFace->second : 0xDEAD) << "face " << i;
        };
        for (std::uint32_t step = 0; step < 30000; ++step) {
            // Of 100 draws, 40 enter or overwrite, 50 look up, 6 replace a coedge, 2 reserve, and
            // 2 clear with a chance of one in 8. The fixed seeds repeat the same sequence in each
            // run.
            const std::uint32_t op = random() % 100;
            const std::uint32_t i = random() % kObjects;
            if (op < 40) {
                // Writing to an object that already has an entry replaces its value and must leave
                // the count alone, so only an index missing from the model counts. This has to be
                // asked before the model is updated below.
                coedgeEntries += coedgeModel.count(i) == 0 ? 1 : 0;
                coedges[*coedgeObjects[i]] = next;
                coedgeModel[i] = next++;
                faces[*faceObjects[i]] = next;
                faceModel[i] = next++;
            } else if (op < 90) {
                ASSERT_NO_FATAL_FAILURE(check(i));
            } else if (op < 96) {
                // Let go and made anew: the new object has no entry.
                coedgeObjects[i] = RkgCountedPtr<RkCoEdge>(new RkCoEdge());
                // coedgeEntries is left alone because the old object's entry stays in the table
                // until RemoveAll. Entering index i, replacing its coedge and entering i again
                // gives a table count of 2 with one entry in the model.
                coedgeModel.erase(i);
                ASSERT_NO_FATAL_FAILURE(check(i));
            } else if (op < 98) {
                // Only the face table is ever reserved. The coedge table has to grow by insertion
                // alone, which is what the capacity check after the loop looks at.
                faces.Reserve(faces.GetCount() + random() % 2000);
            } else if (random() % 8 == 0) {
                coedges.RemoveAll();
                coedgeModel.clear();
                coedgeEntries = 0;
                faces.RemoveAll();
                faceModel.clear();
            }
            ASSERT_EQ(coedges.GetCount(), coedgeEntries);
            // Faces are not replaced during the steps, so here the size of the model is the count.
            ASSERT_EQ(faces.GetCount(), faceModel.size());
        }
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            ASSERT_NO_FATAL_FAILURE(check(i));
        }
        EXPECT_GE(coedges.GetCapacity(), 512u) << "the array grew past its first";
    }
}

// A shell's count reserves both tables and the shell's lists before its first face: the whole count
// up to 2^18 faces; past it, one face for each 128 bits left, at least 2^18
// (a count is only checked at 6 bits a face). The first face record here is
// zero bits, which name no face: the read stops right after the reserve.
TEST_F(XKFaceListTest, AShellCountReservesTheMapsWithinItsBitsLeft) {
    struct Row {
        std::string what;
        std::uint32_t count;
        std::uint64_t bitsAfterCount;
        std::uint32_t faceSlots;
    };
    constexpr std::uint32_t k18 = 1u << 18;
    // In the third row 266240 faces have 1597440 bits, which at 128 bits a face would allow only
    // 12480, so the floor of 262144 applies. In the last row 2097152 faces are announced but the
    // bits make room for 393216, and that is what gets reserved.
    const std::vector<Row> rows = {
        {"a small count, whole", 1000, 6 * 1000, 1000},
        {"2^18 faces, whole", k18, 6ull * k18, k18},
        {"past 2^18 on few bits: 2^18", k18 + 4096, 6ull * (k18 + 4096), k18},
        {"past 2^18 on 128 bits a face: whole", 3 * k18, 128ull * 3 * k18, 3 * k18},
        {"a count past its 128 bits a face: the bits' faces", 1u << 21, 128ull * (k18 + k18 / 2), k18 + k18 / 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::uint32_t width = 0;
        // Finds how many bits the count needs. 1000 needs 10, so its header is 0 01010 1111101000,
        // exactly 16 bits; 2^18 needs 19, which makes 25 bits and leaves 7 of padding.
        while ((row.count >> width) != 0) {
            ++width;
        }
        std::string header = "0 ";
        for (std::uint32_t b = 5; b-- > 0;) {
            header += ((width >> b) & 1) != 0 ? '1' : '0';
        }
        for (std::uint32_t b = width; b-- > 0;) {
            header += ((row.count >> b) & 1) != 0 ? '1' : '0';
        }
        // The header's padding bits count among the zeros after it.
        std::vector<std::uint8_t> bytes = xktest::BytesOf(header);
        // At most seven padding bits precede these bytes, too few to add another face at 128 bits
        // each, so the expected capacities hold exactly.
        bytes.resize(bytes.size() + static_cast<std::size_t>(row.bitsAfterCount / 8), 0);
        // Drops the tables of the row before, so that the capacities below come from this read
        // alone.
        DeleteXKReadMaps();
        XKRead r(bytes);
        RkShell shell;
        RkgArray<std::uint8_t> flags;
        EXPECT_EQ(ReadShellFaces(r.xk(), nullptr, shell, flags), 0);
        ASSERT_NE(GetFaceSenseMap(), nullptr);
        EXPECT_EQ(GetFaceSenseMap()->GetCapacity(), row.faceSlots);
        EXPECT_EQ(GetCoEdgeToFaceMap()->GetCapacity(), 4 * row.faceSlots) << "four coedges a face";
        EXPECT_EQ(shell.Faces().capacity, row.faceSlots) << "the shell's lists as well";
        EXPECT_EQ(shell.FaceOrientations().capacity, row.faceSlots);
    }
}

TEST_F(XKFaceListTest, ACancelStopsTheListAndProgressCountsFaces) {
    struct Row {
        std::string what;
        std::int32_t cancel;
        std::int32_t answer;
        std::uint32_t faces;
    };
    for (const Row& row : {Row{"no cancel", 0, 1, 3}, Row{"cancel", 1, 0, 1}}) {
        SCOPED_TRACE(row.what);
        // Width 2 and value 3 announce three faces, and all three would read well; only the cancel
        // can stop the list early.
        XKRead r("0 00010 11 " + Face(true) + Face(true) + Face(true));
        RkOutputFunctions observer = DefaultOutputFunctions();
        std::int32_t cancel = row.cancel;
        // The flag reaches the observer's functions through this pointer, so it must outlive the
        // read.
        observer.context = &cancel;
        RkProgressCounter& progress = *r.xk().GetProgressCounter();
        progress.observer = &observer;
        progress.phase = 1;
        progress.total = 3;
        progress.current = 0;
        RkShell shell;
        RkgArray<std::uint8_t> flags;
        EXPECT_EQ(ReadShellFaces(r.xk(), nullptr, shell, flags), row.answer);
        EXPECT_EQ(shell.Faces().size, row.faces);
        // The cancel takes effect after the first face is in the shell but before progress is
        // advanced for it, hence one face with a current of 0.
        EXPECT_EQ(progress.current, row.cancel != 0 ? 0u : 3u);
        if (row.cancel != 0) {
            EXPECT_EQ(r.Status(), 0u) << "a cancel is no damage";
        }
        // The observer is destroyed before the reader, which was declared first, so the counter
        // must not keep pointing at it.
        progress.observer = nullptr;
    }
}

TEST_F(XKFaceListTest, HostileCountsFailBeforeAnythingGrows) {
    struct Row {
        std::string what;
        std::string bits;
    };
    // The first row has width 31 and value 2^30. The second announces 2^31 - 1 shells. The third
    // announces 1023 faces, which need 6138 bits at six a face, with 40 bits left. The last
    // promises two faces and brings one, so it fails in the middle of a shell.
    const std::vector<Row> rows = {
        {"a connex count of 2^30", "0 11111 1" + std::string(30, '0') + std::string(40, '0')},
        {"a shell count beyond the data", "0 00001 1 11111 " + std::string(31, '1') + std::string(40, '0')},
        {"a face count beyond the data", "1 0 01010 1111111111 " + std::string(40, '0')},
        {"the list cut short", "0 00010 10 00001 1 0 00010 10 " + Face(true)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKRead r(row.bits);
        RkgCountedPtr<RkBrepData> body = Body();
        RkgArray<RkgArray<std::uint8_t>> flags;
        // Taken before the read because the check below is for a rise: a failed read must also
        // leave a trace, not only a status.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        {
            // Lives only around the read, so that allocations made by the rest of the test are not
            // measured. The limit is 64 KiB for the largest single block, far below what the
            // announced connex or shell counts would take.
            const palvex::test::LargestBlockWatch watch;
            EXPECT_EQ(ReadConnexes(r.xk(), nullptr, *body, flags), 0);
            EXPECT_LE(watch.Largest(), std::size_t{64} << 10);
        }
        EXPECT_NE(r.Status(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
    }
}

// The bits are the same as for a good single-face body, so the failure comes from the absent
// context alone, and it must come before a connex is added.
TEST_F(XKFaceListTest, ABodyWithoutContextFailsWithoutRaising) {
    XKRead r("1 1 " + Face(true));
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    RkgArray<RkgArray<std::uint8_t>> flags;
    EXPECT_EQ(ReadConnexes(r.xk(), nullptr, *body, flags), 0);
    EXPECT_NE(r.Status(), 0u);
    EXPECT_EQ(body->Connexes().size, 0u);
}

}  // namespace
