// The compressed face, vertex and edge classes (ids, kind tests, members)
// and the write and read contexts (defaults, settings copies, tables,
// owner accessors), with the process-wide state they share.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "base/RkTypeIds.h"
#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkVertex.h"

using xktest::BitsOf;
using xktest::Strip;
using xktest::Written;
using xktest::XKRead;

namespace {

// Put back the process-wide state they change.
class XKObjectsTest : public xktest::XKStateGuard {};
// A fixture apart from XKObjectsTest keeps the two groups under their own names in the test
// report, while both take the same guard as base.
class XKContextsTest : public xktest::XKStateGuard {};
// The start values this group asserts hold only if tests that ran earlier in the same process have
// put theirs back, so any test that sets a tolerance or a version needs the guard too.
class XKStateTest : public xktest::XKStateGuard {};

// One expected answer set per face class. The tests below walk the same rows, so a new class gets
// its id, factory and failure checks from a single added row.
struct FaceClassRow {
    std::string name;
    // Gives a new object with no owner. The caller has to put it into a counted pointer at once,
    // or it leaks.
    std::function<RkXKFace*()> make;
    std::uint32_t type;
    // The ids of its bases below RkXKFace (0 for none).
    std::uint32_t kindBase;
    // The answer expected from IsIsoFace. It is stated per row, not derived from the id.
    bool iso;
};

// Fixes the class at compile time and hides it behind one signature, so classes of different types
// fit in one table. A class needs a default constructor and RkXKFace as a base to be used here.
template <class T>
std::function<RkXKFace*()> Make() {
    return [] { return new T(); };
}

// The ids are written as numbers so that a changed constant shows up as a failure. An iso id is
// its base less 50 and an analytic id its base less 40, as with 1001111 and 1001121 for 1001161.
// The generic pair breaks the pattern: 1001131 belongs to 1001170, and there is no iso row.
std::vector<FaceClassRow> FaceClasses() {
    return {
        {"plane", Make<RkXKPlane>(), 1001161, 0, false},
        {"iso plane", Make<RkXKIsoPlane>(), 1001111, 1001161, true},
        {"analytic plane", Make<RkXKAnaPlane>(), 1001121, 1001161, false},
        {"cylinder", Make<RkXKCylinder>(), 1001162, 0, false},
        {"iso cylinder", Make<RkXKIsoCylinder>(), 1001112, 1001162, true},
        {"analytic cylinder", Make<RkXKAnaCylinder>(), 1001122, 1001162, false},
        {"torus", Make<RkXKTorus>(), 1001163, 0, false},
        {"iso torus", Make<RkXKIsoTorus>(), 1001113, 1001163, true},
        {"analytic torus", Make<RkXKAnaTorus>(), 1001123, 1001163, false},
        {"sphere", Make<RkXKSphere>(), 1001164, 0, false},
        {"iso sphere", Make<RkXKIsoSphere>(), 1001114, 1001164, true},
        {"analytic sphere", Make<RkXKAnaSphere>(), 1001124, 1001164, false},
        {"cone", Make<RkXKCone>(), 1001165, 0, false},
        {"iso cone", Make<RkXKIsoCone>(), 1001115, 1001165, true},
        {"analytic cone", Make<RkXKAnaCone>(), 1001125, 1001165, false},
        {"extrusion", Make<RkXKSurfOfExtrusion>(), 1001166, 0, false},
        {"iso extrusion", Make<RkXKIsoSurfOfExtrusion>(), 1001116, 1001166, true},
        {"analytic extrusion", Make<RkXKAnaSurfOfExtrusion>(), 1001126, 1001166, false},
        {"revolution", Make<RkXKSurfOfRevolution>(), 1001167, 0, false},
        {"iso revolution", Make<RkXKIsoSurfOfRevolution>(), 1001117, 1001167, true},
        {"analytic revolution", Make<RkXKAnaSurfOfRevolution>(), 1001127, 1001167, false},
        {"sweep", Make<RkXKSweep>(), 1001168, 0, false},
        {"iso sweep", Make<RkXKIsoSweep>(), 1001118, 1001168, true},
        {"analytic sweep", Make<RkXKAnaSweep>(), 1001128, 1001168, false},
        {"B-spline", Make<RkXKBSplineSurface>(), 1001169, 0, false},
        {"iso B-spline", Make<RkXKIsoBSplineSurface>(), 1001119, 1001169, true},
        {"analytic B-spline", Make<RkXKAnaBSplineSurface>(), 1001129, 1001169, false},
        {"generic", Make<RkXKGenericFace>(), 1001170, 0, false},
        {"analytic generic", Make<RkXKAnaGenericFace>(), 1001131, 1001170, false},
    };
}

TEST(XKFaceClassesTest, IdsAndKindTestsFollowTheClassTree) {
    const std::vector<FaceClassRow> rows = FaceClasses();
    // Nine kinds with three classes each, plus the two generic ones. A row lost from the table
    // would otherwise go unnoticed, since the loop checks just what it finds.
    ASSERT_EQ(rows.size(), 29u);
    for (const FaceClassRow& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkXKFace> face(row.make());
        EXPECT_EQ(face->GetType(), row.type);
        EXPECT_EQ(face->IsIsoFace(), row.iso);
        EXPECT_EQ(face->GetPRCType(), 0u);
        EXPECT_TRUE(face->IsOfType(row.type));
        EXPECT_TRUE(face->IsOfType(kRkXKFaceType));
        EXPECT_TRUE(face->IsOfType(kRkMemoryManageableObjectType));
        // A zero means that the class itself is the kind, so there is no further base to ask
        // about.
        if (row.kindBase != 0) {
            EXPECT_TRUE(face->IsOfType(row.kindBase));
        }
        EXPECT_FALSE(face->IsOfType(kRkXKCurveType));
        EXPECT_FALSE(face->IsOfType(kRkXKVertexType));
        // No other class's id: the test does not wander across the tree.
        for (const FaceClassRow& other : rows) {
            // The own id and the kind's id are the two allowed matches. An iso plane answers to
            // 1001111 and 1001161 but must refuse its sibling 1001121, and the plain plane must
            // refuse both derived ids, because the test works upwards only.
            if (other.type != row.type && other.type != row.kindBase) {
                EXPECT_FALSE(face->IsOfType(other.type)) << other.name;
            }
        }
        // Fresh objects carry no writer data.
        EXPECT_EQ(face->reversed, 0);
        EXPECT_EQ(face->loops.size, 0u);
        EXPECT_EQ(face->isoFaceData, nullptr);
    }
}

TEST(XKFaceClassesTest, TheRootHasNoIdOfItsOwn) {
    RkgCountedPtr<RkTarget> root(new RkTarget());
    // The root answers with the general id that the face classes also accept through IsOfType.
    // That id therefore cannot tell a face from a bare root.
    EXPECT_EQ(root->GetType(), kRkMemoryManageableObjectType);
    EXPECT_TRUE(root->IsOfType(kRkMemoryManageableObjectType));
    EXPECT_FALSE(root->IsOfType(kRkXKFaceType));
    EXPECT_FALSE(root->IsOfType(kRkXKCurveType));
}

TEST(XKFaceClassesTest, TheFactoryMakesEveryCodedKindAndNoBase) {
    for (const FaceClassRow& row : FaceClasses()) {
        RkgCountedPtr<RkXKFace> made(CreateXKFace(row.type));
        // Here kindBase doubles as the mark for ids the factory refuses: 1001161 gives null, while
        // 1001111 and 1001121 give objects of exactly that type.
        if (row.kindBase == 0) {
            EXPECT_EQ(made.GetPointer(), nullptr) << row.name;
        } else {
            ASSERT_NE(made.GetPointer(), nullptr) << row.name;
            EXPECT_EQ(made->GetType(), row.type);
        }
    }
    // Ids from outside the face rows, among them the loop end and no-face marks and zero, must
    // give null and not some default face.
    for (const std::uint32_t other : {kRkXKFaceType, kRkXKNoFaceKindType, kRkXKLoopEndType, kRkXKLineType, 0u}) {
        EXPECT_EQ(CreateXKFace(other), nullptr) << other;
    }
}

TEST(XKFaceClassesTest, NewFacesStartWithTheirDefaults) {
    // The objects in this test live on the stack or as temporaries, which works because no counted
    // pointer ever takes hold of them.
    RkXKAnaTorus torus;
    for (const Point3* p : {&torus.point1, &torus.point2, &torus.point3, &torus.degeneratePoint}) {
        EXPECT_EQ(p->x, 0.0);
        EXPECT_EQ(p->y, 0.0);
        EXPECT_EQ(p->z, 0.0);
    }
    EXPECT_EQ(torus.hasDegeneratePoint, 0);
    EXPECT_EQ(RkXKAnaGenericFace().surface.GetPointer(), nullptr);
    EXPECT_TRUE(RkXKAnaSurfOfExtrusion().profile.IsNull());
    EXPECT_EQ(RkXKIsoPlane().normal.z, 0.0);

    RkXKIsoBSplineSurface iso;
    for (int k = 0; k < 4; ++k) {
        // The side indices start with all bits set, while the points and pointers beside them
        // start at zero or null. Clearing the whole object to zero would therefore not give its
        // defaults.
        EXPECT_EQ(iso.sideEdgeIndices[k], 0xFFFFFFFFu);
        EXPECT_EQ(iso.sideCircles[k].GetPointer(), nullptr);
        EXPECT_EQ(iso.cornerPoints[k].x, 0.0);
    }
    EXPECT_EQ(iso.closedU, 0);
    EXPECT_EQ(iso.controlPoints.size, 0u);

    RkXKAnaCylinder cylinder;
    // Set answers 0 on success. The coordinates checked would expose swapped arguments: point1.y
    // is 2 from the first point, where the second would have given 0.
    EXPECT_EQ(cylinder.Set(Point3(1, 2, 3), Point3(0, 0, 1)), 0);
    EXPECT_EQ(cylinder.point1.y, 2.0);
    EXPECT_EQ(cylinder.point2.z, 1.0);
    RkXKAnaCone cone;
    EXPECT_EQ(cone.SetAxis(Point3(4, 5, 6), Point3(7, 8, 9)), 0);
    EXPECT_EQ(cone.point1.x, 4.0);
    EXPECT_EQ(cone.point2.z, 9.0);
}

TEST(XKFaceClassesTest, AFaceReleasesWhatItHolds) {
    RkgCountedPtr<RkgCurve> curve = palvex::test::Line3d();
    RkgCountedPtr<RkXKCurve> coded(new RkXKLine());
    const Point3 corner(1, 2, 3);
    {
        RkgCountedPtr<RkXKFace> face(new RkXKIsoPlane());
        RkgArray<RkgCountedPtr<RkgCurve>> loop;
        loop.Append(curve);
        // A loop may hold an empty entry, so copying and releasing the loop has to cope with null
        // pointers.
        loop.Append(RkgCountedPtr<RkgCurve>());
        // Append copies the whole inner array, and with it takes one more reference on the curve.
        // The count of 3 below is the local pointer, the local array and the face's copy.
        face->loops.Append(loop);
        // The coded curve goes in as a raw pointer, yet its count rises to 2: the iso data takes a
        // reference of its own and must give it back when the face goes.
        face->isoFaceData = std::make_unique<XKIsoFaceData>(1, 0, coded.Get(), nullptr, 7, 0xFFFFFFFFu, &corner);
        EXPECT_EQ(curve->GetReferenceCount(), 3u);
        EXPECT_EQ(coded->GetReferenceCount(), 2u);
        ASSERT_NE(face->isoFaceData->GetCornerPoint(), nullptr);
        EXPECT_EQ(face->isoFaceData->GetCornerPoint()->z, 3.0);
        // With the local array emptied, the face's copy is the only holder left besides the test's
        // own pointer, so the fall to 1 after the scope is the face's doing.
        loop.Clear();
    }
    EXPECT_EQ(curve->GetReferenceCount(), 1u);
    EXPECT_EQ(coded->GetReferenceCount(), 1u);
    // Without a corner the accessor answers null, so callers have to test it before they read a
    // coordinate.
    EXPECT_EQ(XKIsoFaceData(0, 0, nullptr, nullptr, 1, 2, nullptr).GetCornerPoint(), nullptr);

    RkgCountedPtr<RkXKAnaGenericFace> generic(new RkXKAnaGenericFace());
    RkgCountedPtr<RkgSurface> plane = palvex::test::Plane();
    generic->surface = plane;
    EXPECT_EQ(plane->GetReferenceCount(), 2u);
    // Assigning an empty pointer drops the last reference to the face. Its destruction then
    // releases the surface, and the count goes from 2 back to 1.
    generic = RkgCountedPtr<RkXKAnaGenericFace>();
    EXPECT_EQ(plane->GetReferenceCount(), 1u);
}

// The slots the body reader and writer fill later answer failure, and a
// read that fails leaves a status, so nothing passes for a read face. The
// rebuilds built so far fail on a face without boundary or data, but for
// the generic face, whose null surface is a face without surface. Every
// read of a stream of ones reaches a record not read yet (loops, sweeps)
// or a damaged width, or runs out of bits.
TEST(XKFaceClassesTest, SlotsNotYetBuiltFailCleanly) {
    RkFace face;
    for (const FaceClassRow& row : FaceClasses()) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkXKFace> xk(row.make());
        EXPECT_FALSE(xk->PrepareFace(&face, 0));
        // True for the analytic generic row alone. A caller that needs an actual surface must look
        // at the face afterwards, as success here does not promise one.
        EXPECT_EQ(xk->RebuildSurface(face), row.type == 1001131);
        XKRead read(std::string(64, '1'));
        std::uint8_t sense = 9;
        // A default context has no bit stream behind it, so Write has to answer 0 without putting
        // out any bits.
        RkXKSerialization writer;
        EXPECT_EQ(xk->Write(&face, 1, writer, nullptr), 0u);
        EXPECT_EQ(xk->Read(read.xk(), nullptr, &face, &sense), 0u);
        EXPECT_NE(read.Status(), 0u);
        EXPECT_EQ(read.xk().faceMode, -1);
    }
    EXPECT_FALSE(RkXKIsoSurfOfRevolution().PrepareRevolution(nullptr, 1));
    // The same face went through every row, so this one check covers them all: no rebuild, whether
    // it failed or succeeded with a null surface, may leave a surface behind.
    EXPECT_EQ(face.Surface().GetPointer(), nullptr);
}

TEST_F(XKObjectsTest, VerticesAndEdgesKeepTheirFirstOwner) {
    RkXKVertex vertex(4);
    EXPECT_EQ(vertex.GetType(), kRkXKVertexType);
    EXPECT_TRUE(vertex.IsOfType(kRkXKVertexType));
    EXPECT_TRUE(vertex.IsOfType(kRkMemoryManageableObjectType));
    EXPECT_FALSE(vertex.IsOfType(kRkXKEdgeType));
    EXPECT_EQ(vertex.GetIndex(), 4u);
    RkCoEdge a;
    RkCoEdge b;
    EXPECT_TRUE(vertex.SetOwner(&a));
    EXPECT_FALSE(vertex.SetOwner(&b));
    EXPECT_EQ(vertex.GetOwner(), &a);
    // Null is always accepted by a vertex and frees the place for a new owner. Without this step b
    // would be refused again, as it was two lines earlier.
    EXPECT_TRUE(vertex.SetOwner(nullptr));
    EXPECT_TRUE(vertex.SetOwner(&b));
    EXPECT_EQ(vertex.GetOwner(), &b);

    RkgCountedPtr<RkXKCurve> curve(new RkXKLine());
    {
        RkgCountedPtr<RkXKEdge> edge(new RkXKEdge(1, 9));
        EXPECT_EQ(edge->GetType(), kRkXKEdgeType);
        EXPECT_TRUE(edge->IsOfType(kRkXKEdgeType));
        EXPECT_FALSE(edge->IsOfType(kRkXKVertexType));
        EXPECT_EQ(edge->GetKind(), 1);
        EXPECT_EQ(edge->GetIndex(), 9u);
        EXPECT_TRUE(edge->SetOwner(&a));
        EXPECT_FALSE(edge->SetOwner(&b));
        // Unlike a vertex, an edge refuses null as well once it has an owner, so its first coedge
        // stays for good.
        EXPECT_FALSE(edge->SetOwner(nullptr));
        EXPECT_EQ(edge->GetFirstCoEdge(), &a);
        // The edge takes a reference of its own on the curve, and the count falls back to 1 when
        // the edge goes at the end of the scope.
        edge->SetCurve(curve.Get());
        EXPECT_EQ(curve->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(curve->GetReferenceCount(), 1u);
}

TEST_F(XKObjectsTest, AttachmentsAndTheIsoMark) {
    EXPECT_EQ(GetXKAttachment(nullptr), nullptr);
    // A missing target is reported as -1, against 0 for success, and reading from a null target
    // gives null.
    EXPECT_EQ(SetXKAttachment(nullptr, nullptr), -1);
    RkFace face;
    RkgCountedPtr<RkXKFace> xk(new RkXKAnaPlane());
    EXPECT_EQ(SetXKAttachment(&face, xk.Get()), 0);
    EXPECT_EQ(GetXKAttachment(&face), xk.Get());
    EXPECT_EQ(GetXKObject(&face), xk.Get());
    // One reference is the test's and one the attachment's, so the compressed face stays alive
    // while it is attached.
    EXPECT_EQ(xk->GetReferenceCount(), 2u);

    // Nothing can be checked after the null call; it just has to return.
    MarkXKIsoFaceRead(nullptr);
    MarkXKIsoFaceRead(&face);
    const std::uint32_t word = 17;
    RkFace marked;
    MarkXKIsoFaceRead(&marked, &word);
    struct Row {
        RkFace* face;
        std::uint32_t words;
    };
    for (const Row& row : {Row{&face, 0}, Row{&marked, 1}}) {
        RkgCountedPtr<RkgAdditionalData> entry = row.face->GetAdditionalData(kRkIsoFaceReadKey);
        ASSERT_NE(entry.GetPointer(), nullptr);
        // The cast below is unchecked, so the type has to be settled first, and by an ASSERT that
        // ends the test. The size check before the first byte is an ASSERT for the same reason.
        ASSERT_TRUE(entry->IsOfType(RkgAdditionalDataBaseTypesType));
        auto* values = static_cast<RkgAdditionalDataBaseTypes*>(entry.Get());
        ASSERT_EQ(values->bytes.size, 1u);
        EXPECT_EQ(values->bytes.data[0], 73);
        // The word is optional: the face marked without one gets an empty list, and the one marked
        // with 17 a single entry.
        ASSERT_EQ(values->words.size, row.words);
        if (row.words == 1) {
            EXPECT_EQ(values->words.data[0], 17u);
        }
    }
    EXPECT_EQ(kRkIsoFaceReadKey, 109u);
}

// A coedge on an edge between two vertices that carry compressed vertices.
struct VertexRecordScene {
    // The indices 3 and 5 come out as 0011 and 0101 in four bits, so a swap of the two ends shows
    // in the expected streams. Neither vertex has an owner yet; a test that wants a full record
    // must set one.
    VertexRecordScene() {
        start = new RkUniqueVertex(Point3(1, 0, 0), 0.0);
        end = new RkUniqueVertex(Point3(0, 2, 0), 0.0);
        edge = palvex::test::Edge();
        edge->SetStartVertex(start);
        edge->SetEndVertex(end);
        coedge = palvex::test::CoEdge(edge);
        first = new RkXKVertex(3);
        second = new RkXKVertex(5);
        SetXKAttachment(start.Get(), first.Get());
        SetXKAttachment(end.Get(), second.Get());
    }
    RkgCountedPtr<RkVertex> start;
    RkgCountedPtr<RkVertex> end;
    palvex::test::EdgePtr edge;
    palvex::test::CoEdgePtr coedge;
    RkgCountedPtr<RkXKVertex> first;
    RkgCountedPtr<RkXKVertex> second;
};

TEST_F(XKObjectsTest, AVertexIsWrittenInFullOnceThenByIndex) {
    SetXKToleranceState(1.0);
    VertexRecordScene scene;
    // Ownership is what makes the first record a full one: the vertex is written with its point
    // when the coedge passed in is its owner.
    scene.first->SetOwner(scene.coedge.Get());
    std::uint32_t counted = 0;
    const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
        xk.indexWidth = 4;
        // The first call writes a 1, the width 8 in six bits and the point, then clears the owner.
        // The second call therefore finds none and writes a 0 and index 3. The end vertex never
        // had an owner, so it goes by index 5 at once.
        EXPECT_EQ(WriteXKVertex(xk, scene.coedge.Get(), scene.start.Get()), 1u);
        EXPECT_EQ(WriteXKVertex(xk, scene.coedge.Get(), scene.start.Get()), 1u);
        EXPECT_EQ(WriteXKVertex(xk, scene.coedge.Get(), scene.end.Get()), 1u);
        counted = xk.vertexCounter;
    });
    // (1, 0, 0) at step 0.01: 100 steps, k = 101, width 8.
    const std::string expected = Strip("1 001000 01100100 00000000 00000000  0 0011  0 0101");
    // The records take 41 bits and the stream comes in whole bytes, so only the front part is
    // compared.
    EXPECT_EQ(BitsOf(bytes).substr(0, expected.size()), expected);
    // Only the full record moves the counter; the two index records leave it alone.
    EXPECT_EQ(counted, 1u);
    EXPECT_EQ(scene.first->GetOwner(), nullptr);
}

// Only orientation 1 keeps the order of start and end. The vertices have no owner here, so both go
// out as a 0 and an index. The isolated row has no such leading bit: each point is a six-bit width
// and three coordinates, and 0.01 at step 0.01 is one step, written as 01 in two bits.
TEST_F(XKObjectsTest, CurveEndsFollowTheCoEdgeOrUseThePoints) {
    SetXKToleranceState(1.0);
    struct Row {
        std::string what;
        std::uint8_t orientation;
        bool withCoEdge;
        std::string bits;
    };
    const std::vector<Row> rows = {
        {"same sense: start then end", 1, true, "0 0011 0 0101"},
        {"reversed: end then start", 0, true, "0 0101 0 0011"},
        {"unknown counts as reversed", 2, true, "0 0101 0 0011"},
        {"isolated curve: the two points", 1, false, "000001 0 0 0  000010 00 01 00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new scene for each row, because writing and orienting change the objects in it.
        VertexRecordScene scene;
        scene.coedge->SetOrientationWithLoop(row.orientation);
        const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
            xk.indexWidth = 4;
            // A null coedge selects the points passed in. With a coedge they are ignored in favour
            // of its vertices.
            EXPECT_EQ(WriteXKCurveEnds(xk, row.withCoEdge ? scene.coedge.Get() : nullptr, Point3(0, 0, 0),
                                       Point3(0, 0.01, 0)),
                      1u);
        });
        const std::string expected = Strip(row.bits);
        EXPECT_EQ(BitsOf(bytes).substr(0, expected.size()), expected);
    }
}

TEST_F(XKObjectsTest, AVertexWithoutCompressedVertexWritesNothing) {
    VertexRecordScene scene;
    RkgCountedPtr<RkVertex> bare(new RkUniqueVertex(Point3(0, 0, 0), 0.0));
    // Starts at 1 so that the 0 expected below must come from the call.
    std::uint32_t answer = 1;
    const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
        answer = WriteXKVertex(xk, scene.coedge.Get(), bare.Get());
        EXPECT_EQ(WriteXKVertex(xk, scene.coedge.Get(), nullptr), 0u);
    });
    EXPECT_EQ(answer, 0u);
    // Not even the leading bit may go out, because a reader would take it for the start of a
    // record.
    EXPECT_TRUE(bytes.empty());
    // An edge without vertices has no ends to write.
    palvex::test::CoEdgePtr lone = palvex::test::CoEdge(palvex::test::Edge());
    Written([&](RkXKSerialization& xk) { EXPECT_EQ(WriteXKCurveEnds(xk, lone.Get(), Point3(), Point3()), 0u); });
}

TEST_F(XKContextsTest, ANewWriteContextHasItsDefaults) {
    RkXKSerialization xk;
    EXPECT_EQ(xk.GetBitStream(), nullptr);
    EXPECT_EQ(xk.setting, 0u);
    EXPECT_EQ(xk.edgeCounter, 0u);
    EXPECT_EQ(xk.vertexCounter, 0u);
    EXPECT_EQ(xk.indexWidth, 0u);
    EXPECT_EQ(xk.resetFlag, 0);
    EXPECT_EQ(xk.toleranceFactor, 100u);
    EXPECT_EQ(xk.GetTolerance(), 0.1);
    EXPECT_EQ(xk.GetRequestedTolerance(), 0.1);
    EXPECT_EQ(xk.secondTolerance, 1e-6);
    EXPECT_EQ(xk.readBackFlag, 0);
    EXPECT_EQ(xk.thirdFlag, 1);
    EXPECT_EQ(xk.scale.firstFactor, 1.0);
    EXPECT_EQ(xk.scale.secondFactor, 1.0);
    EXPECT_TRUE(xk.IsValid());
    EXPECT_EQ(xk.GetScaleFactor1(), 1.0);
    EXPECT_EQ(xk.GetSerializationContext(), nullptr);
    EXPECT_EQ(xk.GetProgressCounter(), nullptr);
    RkXKWrittenItem item;
    EXPECT_EQ(item.flag, 1);
    EXPECT_EQ(item.item.GetPointer(), nullptr);

    RkSerialization owner;
    // This context stands beside the one the serialization owns. Both are bound to the same owner,
    // but they are separate objects with settings of their own.
    RkXKSerialization bound(&owner, 7);
    EXPECT_EQ(bound.GetBitStream(), &owner);
    EXPECT_EQ(bound.setting, 7u);
    // The serialization's own compressed context is bound to it, and its
    // tolerance question is the context's.
    EXPECT_EQ(owner.XKSerialization().GetBitStream(), &owner);
    // Set on the context and read through the owner, which shows that there is a single stored
    // value and no copy to keep in step.
    owner.XKSerialization().SetTolerance(0.25);
    EXPECT_EQ(owner.GetBrepCompressionTolerance(), 0.25);
    // The first factor answers two accessors, GetScaleFactor1 and GetUnitFactor, and the second
    // only GetScaleFactor2.
    owner.SetScales(2.0, 3.0);
    EXPECT_EQ(owner.XKSerialization().GetScaleFactor1(), 2.0);
    EXPECT_EQ(owner.XKSerialization().GetUnitFactor(), 2.0);
    EXPECT_EQ(owner.XKSerialization().GetScaleFactor2(), 3.0);
    EXPECT_EQ(owner.XKSerialization().GetProgressCounter(), &owner.Progress());
}

TEST_F(XKContextsTest, CopySettingsCopiesSettingsOnly) {
    RkSerialization ownerA;
    RkSerialization ownerB;
    RkXKSerialization source(&ownerA, 3);
    // The values differ from the defaults, such as 50 against 100 and 0 against 1 for thirdFlag,
    // so a setting that is not copied shows up.
    source.resetFlag = 1;
    source.toleranceFactor = 50;
    source.SetTolerance(0.02);
    source.secondTolerance = 2e-6;
    source.readBackFlag = 1;
    source.thirdFlag = 0;
    // The edge counter and the scale are set here to prove that they stay behind: the target must
    // keep 5 and 1.0, not take 11 and 4.0.
    source.edgeCounter = 11;
    source.scale.firstFactor = 4.0;

    RkXKSerialization target(&ownerB, 0);
    target.edgeCounter = 5;
    target.vertexCounter = 6;
    target.indexWidth = 7;
    // The lists take any counted object, so a compressed vertex can serve as the entry.
    RkgCountedPtr<RkgCountedObject> body(new RkXKVertex());
    target.bodyCopies.Append(body);
    RkXKWrittenItem written;
    written.item = body;
    target.writtenCurves.Append(written);

    target.CopySettings(source);
    EXPECT_EQ(target.setting, 3u);
    EXPECT_EQ(target.resetFlag, 1);
    EXPECT_EQ(target.toleranceFactor, 50u);
    EXPECT_EQ(target.GetTolerance(), 0.02);
    EXPECT_EQ(target.secondTolerance, 2e-6);
    EXPECT_EQ(target.readBackFlag, 1);
    EXPECT_EQ(target.thirdFlag, 0);
    EXPECT_EQ(target.GetBitStream(), &ownerB);
    EXPECT_EQ(target.edgeCounter, 5u);
    EXPECT_EQ(target.vertexCounter, 6u);
    EXPECT_EQ(target.indexWidth, 7u);
    EXPECT_EQ(target.bodyCopies.size, 1u);
    EXPECT_EQ(target.writtenCurves.size, 1u);
    EXPECT_EQ(target.scale.firstFactor, 1.0);
    // Ours, the copies list, the written item and its copy in the list.
    EXPECT_EQ(body->GetReferenceCount(), 4u);
}

TEST_F(XKContextsTest, AReadContextStartsEmptyAndReleasesItsTables) {
    palvex::test::EdgePtr edge = palvex::test::Edge();
    RkgCountedPtr<RkVertex> vertex(new RkUniqueVertex(Point3(0, 0, 0), 0.0));
    palvex::test::CoEdgePtr coedge = palvex::test::CoEdge(edge);
    // The coedge was built on this edge, so the starting count depends on the helpers. It is
    // measured here after the setup and not assumed to be 1.
    const std::uint32_t edgeRefs = edge->GetReferenceCount();
    const std::uint32_t coedgeRefs = coedge->GetReferenceCount();
    {
        auto xk = std::make_unique<RkXKDeserialization>();
        EXPECT_EQ(xk->faceMode, -1);
        EXPECT_EQ(xk->edgeTable.size, 0u);
        EXPECT_EQ(xk->vertexTable.size, 0u);
        EXPECT_EQ(xk->firstCoEdgeTable.size, 0u);
        EXPECT_EQ(xk->GetBitStream(), nullptr);
        EXPECT_EQ(xk->GetVersion(), 0u);
        // With no stream to read from, the status is already 1, whereas a context on a fresh
        // stream reports 0.
        EXPECT_EQ(xk->GetInputStatus(), 1u);
        xk->edgeTable.Append(edge);
        // The same edge may stand in the table twice, and each entry holds its own reference,
        // hence the rise by 2.
        xk->edgeTable.Append(edge);
        xk->vertexTable.Append(vertex);
        xk->firstCoEdgeTable.Append(coedge);
        EXPECT_EQ(edge->GetReferenceCount(), edgeRefs + 2);
    }
    EXPECT_EQ(edge->GetReferenceCount(), edgeRefs);
    EXPECT_EQ(vertex->GetReferenceCount(), 1u);
    EXPECT_EQ(coedge->GetReferenceCount(), coedgeRefs);
}

TEST_F(XKContextsTest, ReadContextAnswersTheOwnersVersionsAndStatus) {
    struct Row {
        std::uint32_t version;
        std::uint32_t compression;
        std::uint32_t expected;
        std::uint32_t geometry;
    };
    // Only the 5000 row answers with its compression version, 4100. The 8137 row ignores 4000 and
    // the 6300 row ignores 0. The version for geometry is the file's own in all three, so the two
    // accessors cannot replace each other.
    for (const Row& row : {Row{8137, 4000, 8137, 8137}, Row{5000, 4100, 4100, 5000}, Row{6300, 0, 6300, 6300}}) {
        XKRead read(std::string("1"), row.version);
        read.context.FileInfo().Version = row.version;
        read.context.FileInfo().CompressionVersion = row.compression;
        EXPECT_EQ(read.xk().GetBitStream(), &read.stream);
        EXPECT_EQ(read.xk().GetVersion(), row.expected) << row.version;
        EXPECT_EQ(read.xk().GetVersionForGeometry(), row.geometry) << row.version;
        EXPECT_EQ(read.xk().GetReadContext(), &read.context);
        EXPECT_EQ(read.xk().GetProgressCounter(), &read.stream.Progress());
        EXPECT_EQ(read.xk().GetInputStatus(), 0u);
        // Once a status is set, reading stops: the stream still holds its one unread bit, yet
        // ReadBit answers 0.
        read.xk().SetInputStatus(2);
        EXPECT_EQ(read.Status(), 2u);
        std::uint8_t bit = 0;
        EXPECT_EQ(read.xk().ReadBit(&bit), 0u);
    }
    // Typed reads forward to the stream.
    const std::vector<std::uint8_t> bytes = Written([](RkXKSerialization& xk) {
        // The values have to be read back in the order they are written here. 300 does not fit in
        // a byte, -7 needs the sign, and 200 is beyond a signed character.
        xk.WriteUnsignedInteger(300);
        xk.WriteInteger(-7);
        xk.WriteDouble(2.5);
        xk.WriteCharacter(200);
        xk.WriteBooleanValue(1);
    });
    XKRead read(bytes);
    std::uint32_t u = 0;
    std::int32_t i = 0;
    double d = 0;
    std::uint8_t c = 0;
    std::uint32_t b = 0;
    EXPECT_EQ(read.xk().ReadUnsignedInteger(&u), 1u);
    EXPECT_EQ(read.xk().ReadInteger(&i), 1u);
    EXPECT_EQ(read.xk().ReadDouble(&d), 1u);
    EXPECT_EQ(read.xk().ReadCharacter(&c), 1u);
    EXPECT_EQ(read.xk().ReadBooleanValue(&b), 1u);
    EXPECT_EQ(u, 300u);
    EXPECT_EQ(i, -7);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(c, 200);
    EXPECT_EQ(b, 1u);
}

TEST_F(XKStateTest, ProcessWideValuesStartAsDocumentedAndSetTogether) {
    EXPECT_EQ(GetXKReadVersion(), 0xFFFFFFFFu);
    EXPECT_EQ(*GetXKEpsilon(), 1e-9);
    EXPECT_EQ(*GetXKTolerance(), 0.0);
    EXPECT_EQ(*GetXKQuantizationStep(), 0.0);
    EXPECT_EQ(IsXKKeepCodedGeometry(), 0);
    EXPECT_EQ(IsXKExactMode(), 0);
    EXPECT_EQ(GetXKCodedTolerance(), -1.0);

    // The 5.0 does not survive: after the tolerance call epsilon is 1e-9 again. A caller that
    // wants another epsilon has to set it after the tolerance.
    SetXKEpsilon(5.0);
    SetXKToleranceState(0.5);
    EXPECT_EQ(*GetXKEpsilon(), 1e-9);
    EXPECT_EQ(*GetXKTolerance(), 0.5);
    // One call sets the whole group: 0.5 gives a tenth of 0.05 and a hundredth of 0.005, and the
    // quantization step equals the hundredth.
    EXPECT_EQ(*GetXKTenthTolerance(), 0.05);
    EXPECT_EQ(*GetXKFineTolerance(), 0.005);
    EXPECT_EQ(*GetXKQuantizationStep(), 0.005);

    // Exact mode is not set by a call of its own. It answered 0 at the start and answers 1 once
    // coded geometry is kept and a coded tolerance of 0.01 is in place.
    SetXKKeepCodedGeometry(1);
    SetXKCodedTolerance(0.01);
    EXPECT_EQ(IsXKExactMode(), 1);
    EXPECT_EQ(GetXKCodedTolerance(), 0.01);

    XKRead read(std::string("1"), 5000);
    // With a stream, the version goes both to the process-wide value and to the file info,
    // replacing the 5000 given at construction.
    SetXKReadVersion(&read.stream, 5100);
    EXPECT_EQ(GetXKReadVersion(), 5100u);
    EXPECT_EQ(read.context.FileInfo().CompressionVersion, 5100u);
    // The stream is optional: with null the process-wide value still changes, here from 5100 to
    // 5200.
    SetXKReadVersion(nullptr, 5200);
    EXPECT_EQ(GetXKReadVersion(), 5200u);
}

}  // namespace
