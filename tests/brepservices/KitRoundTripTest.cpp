// The kit B-rep back to library topology: counts and orientations, names,
// data and attributes, and what a failed build leaves behind.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/bridge/RkIwTopologyBuild.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "support/KitBridgeBuilders.h"
#include "topology/RkConnex.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace rkeval {
namespace {

using namespace palvex::test;

KitBrep ToKit(RkBrepData& data) {
    IwBrep* made = nullptr;
    // EXPECT rather than ASSERT, because ASSERT needs a void function. After a failure made may
    // still be null, so callers test the returned holder before using it.
    EXPECT_EQ(ConvertBrepDataToIwBrep(&data, false, &made, false, nullptr), 0);
    return KitBrep(made);
}

// The caller takes the new record over: SameRecord puts it in a unique_ptr, the naming test hands
// it to an item. The last two arguments are fixed, so records differ by id and name alone.
RkSpecificBaseData* Record(std::uint32_t id, const char* name) { return new RkSpecificBaseData(id, RkString(name), 2, 5); }

bool SameRecord(const RkStep& item, std::uint32_t id, const char* name) {
    const RkSpecificBaseData* record = item.GetSpecificBaseData();
    // An item without a record counts as different, which turns a lost name into a failed check.
    if (record == nullptr) return false;
    const std::unique_ptr<RkSpecificBaseData> expected(Record(id, name));
    return *record == *expected;
}

using KitRoundTripTest = KitSession;

TEST_F(KitRoundTripTest, CubeComesBackAsOneClosedShell) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    const KitBrep brep = ToKit(*cube.data);
    ASSERT_NE(brep, nullptr);

    ContextPtr target(new RkTopoContext);
    RkBrepData* back = nullptr;
    ASSERT_EQ(CreateBrepDataFromIwBrep(brep.get(), target.GetPointer(), &back), 0);
    ASSERT_NE(back, nullptr);
    // Takes hold of the data at once, so that a later ASSERT returning early still releases it.
    const BrepPtr held(back);
    ASSERT_EQ(back->Connexes().size, 1U);
    const RkConnex& connex = *back->Connexes()[0];
    ASSERT_EQ(connex.Shells().size, 1U);
    const RkShell& shell = *connex.Shells()[0];
    EXPECT_TRUE(shell.IsClosed());
    ASSERT_EQ(shell.Faces().size, 6U);
    // Checked face by face, because a flipped face would leave all the counts in this test
    // unchanged.
    for (std::uint32_t f = 0; f < 6; ++f) EXPECT_EQ(shell.FaceOrientations()[static_cast<int>(f)], 1U);
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    back->GetEdges(edges);
    back->GetVertices(vertices);
    // With six faces the counts fit a closed solid: 8 - 12 + 6 = 2. Edges made once per face
    // instead of shared would number 6 * 4 = 24.
    EXPECT_EQ(edges.size, 12U);
    EXPECT_EQ(vertices.size, 8U);
    // Every coedge has its partner across the edge.
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    back->GetCoEdges(coedges);
    EXPECT_EQ(coedges.size, 24U);
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge* coedge = coedges[static_cast<int>(i)].GetPointer();
        // A missing partner ends the test, since the next line follows the pointer.
        ASSERT_NE(coedge->GetNeighbour(), nullptr);
        EXPECT_EQ(coedge->GetNeighbour()->Edge().GetPointer(), coedge->Edge().GetPointer());
    }
    EXPECT_EQ(target->GetTolerance(), brep->GetTolerance());
    EXPECT_TRUE(target->IsBehaviourBit0Set());
}

TEST_F(KitRoundTripTest, NamesDataAndAttributesComeBackAsCopies) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    RkBrepData& data = *cube.data;
    // Ids and names differ from level to level, so a record landing on the wrong item is noticed.
    // They must be set before ToKit, which reads them.
    data.SetSpecificBaseData(Record(1, "body"));
    data.Connexes()[0]->SetSpecificBaseData(Record(2, "connex"));
    RkShell& shell = *data.Connexes()[0]->Shells()[0];
    shell.SetSpecificBaseData(Record(3, "shell"));
    RkFace& face = *cube.faces[0];
    face.SetSpecificBaseData(Record(4, "face"));
    RkLoop& loop = *face.Loops()[0];
    loop.SetSpecificBaseData(Record(5, "loop"));
    // The kit edge takes the record of the coedge converted for it.
    RkCoEdge& coedge = *loop.CoEdges()[0];
    coedge.SetSpecificBaseData(Record(6, "edge"));
    // 106 is the key the data is looked up by later; the raw pointer is kept to tell the copy from
    // the source.
    auto* generic = new RkgAdditionalDataBaseTypes(106, 1, 0);
    generic->words.Append(17);
    face.AddAdditionalData(generic);
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString("Material"));
    attribute.AddTextValue("steel");
    ASSERT_EQ(AddModellerAttribute(&face, attribute), 0U);

    const KitBrep brep = ToKit(data);
    ASSERT_NE(brep, nullptr);
    RkBrepData* back = nullptr;
    ContextPtr target(new RkTopoContext);
    ASSERT_EQ(CreateBrepDataFromIwBrep(brep.get(), target.GetPointer(), &back), 0);
    const BrepPtr held(back);

    EXPECT_TRUE(SameRecord(*back, 1, "body"));
    EXPECT_TRUE(SameRecord(*back->Connexes()[0], 2, "connex"));
    const RkShell& backShell = *back->Connexes()[0]->Shells()[0];
    EXPECT_TRUE(SameRecord(backShell, 3, "shell"));
    // Kit face 0 is library face 0, and the walk starts from it.
    RkFace& backFace = *backShell.Faces()[0];
    EXPECT_TRUE(SameRecord(backFace, 4, "face"));
    EXPECT_TRUE(SameRecord(*backFace.Loops()[0], 5, "loop"));
    std::uint32_t named = 0;
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    back->GetEdges(edges);
    // Searches all the edges, as no edge order is assumed; exactly one hit also shows that the
    // record did not spread to others.
    for (std::uint32_t e = 0; e < edges.size; ++e)
        if (SameRecord(*edges[static_cast<int>(e)], 6, "edge")) ++named;
    EXPECT_EQ(named, 1U);

    const RkgCountedPtr<RkgAdditionalData> data106 = backFace.GetAdditionalData(106);
    ASSERT_NE(data106.GetPointer(), nullptr);
    EXPECT_NE(data106.GetPointer(), generic);
    // The type has to be confirmed before the static_cast, which makes no check of its own.
    ASSERT_TRUE(data106->IsOfType(RkgAdditionalDataBaseTypesType));
    const auto& words = static_cast<const RkgAdditionalDataBaseTypes&>(*data106).words;
    ASSERT_EQ(words.size, 1U);
    EXPECT_EQ(words[0], 17U);
    const RkgCountedPtr<RkgAdditionalData> attributes = backFace.GetAdditionalData(11000);
    ASSERT_NE(attributes.GetPointer(), nullptr);
    EXPECT_NE(attributes.GetPointer(), face.GetAdditionalData(11000).GetPointer());
    const auto& array = static_cast<const RkArrayOfModellerAttributes&>(*attributes);
    ASSERT_EQ(array.attributes.size, 1U);
    EXPECT_TRUE(array.attributes[0] == attribute);

    // Vertices at the kit B-rep's tolerance keep the constructor's 0.
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    back->GetVertices(vertices);
    ASSERT_EQ(vertices.size, 8U);
    for (std::uint32_t v = 0; v < vertices.size; ++v) EXPECT_EQ(vertices[static_cast<int>(v)]->Tolerance(), 0.0);
}

// The cube's kit B-rep with the curve of its first edge replaced by a kit
// line, which has no library counterpart.
KitBrep KitCubeWithLineEdge() {
    // This fixture ends with the function while the kit B-rep goes on to the caller, so the B-rep
    // has to stand without the library data it came from.
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    KitBrep brep = ToKit(*cube.data);
    if (brep == nullptr) return brep;
    IwLine* line = nullptr;
    IwExtent1d interval;
    interval.min = 0.0;
    interval.max = 1.0;
    // Kit calls answer 1000 for success, where the bridge functions answer 0.
    EXPECT_EQ(IwLine::CreateLine(CurrentKitContext(), 3, IwVector3d{0, 0, 0}, IwVector3d{1, 0, 0}, interval, line),
              1000U);
    // One edge is enough: the build has to fail as a whole although the other eleven still have
    // their converted curves.
    brep->GetEdges()[0]->SetCurve(line);
    return brep;
}

TEST_F(KitRoundTripTest, FailedBuildKeepsTheTargetsTopology) {
    const KitBrep brep = KitCubeWithLineEdge();
    ASSERT_NE(brep, nullptr);
    SolidFixture target = UnitCube();
    // The target already holds a cube, so a build that cleared it before converting would be seen
    // here.
    EXPECT_EQ(BuildTopologyFromIwBrep(target.data.GetPointer(), brep.get(), 1), 20);
    ASSERT_EQ(target.data->Connexes().size, 1U);
    EXPECT_EQ(target.data->Connexes()[0]->Shells()[0]->Faces().size, 6U);
    // Compares the face object itself: a topology rebuilt with the same counts would pass the
    // checks above but not this one.
    EXPECT_EQ(target.data->Connexes()[0]->Shells()[0]->Faces()[0].GetPointer(), target.faces[0].GetPointer());

    ContextPtr context(new RkTopoContext);
    // A non-null marker that is never followed: null afterwards shows that the call itself cleared
    // the output.
    RkBrepData* made = reinterpret_cast<RkBrepData*>(std::uintptr_t{1});
    EXPECT_EQ(CreateBrepDataFromIwBrep(brep.get(), context.GetPointer(), &made), 20);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(context->Bodies().size, 0U);
}

TEST_F(KitRoundTripTest, OpenQuiltComesBackWithItsFaceSenses) {
    SolidFixture quilt = OpenQuilt();
    const KitBrep brep = ToKit(*quilt.data);
    ASSERT_NE(brep, nullptr);
    SolidFixture target = OpenQuilt();
    // Builds into data that already has an equal quilt; a single connex afterwards shows that the
    // old topology was replaced, not added to.
    ASSERT_EQ(BuildTopologyFromIwBrep(target.data.GetPointer(), brep.get(), 0), 0);
    ASSERT_EQ(target.data->Connexes().size, 1U);
    const RkShell& shell = *target.data->Connexes()[0]->Shells()[0];
    EXPECT_FALSE(shell.IsClosed());
    ASSERT_EQ(shell.Faces().size, 2U);
    EXPECT_EQ(shell.FaceOrientations()[0], 1U);
    EXPECT_EQ(shell.FaceOrientations()[1], 1U);
    // The shared edge's two coedges are one ring.
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    target.data->GetEdges(edges);
    // Two four-sided faces have 4 + 4 - 1 = 7 edges; a shared edge coming back once per face would
    // make 8.
    EXPECT_EQ(edges.size, 7U);
}

}  // namespace
}  // namespace rkeval
