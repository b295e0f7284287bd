// A model file's PRC reads cut their objects, and the arrays of their bodies,
// from an arena the model owns:
// objects that outlive the model stay whole, a model read twice or after a
// failed read holds what a fresh one does, and every chunk goes back once
// the model and the objects taken from it are gone. Builds without arenas
// read onto the heap, where the sanitizer watches the same sequences.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgMemory.h"
#include "support/FileBytes.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"

namespace {

using palvex::detail::IsObjectArenaBlock;
using palvex::detail::ObjectArenaChunksInUse;
using palvex::detail::ObjectArenasServed;

constexpr std::uint32_t kGrid = 12;

// The first B-rep model of the first occurrence's part, or null.
RkgCountedPtr<RkBrepModel> FirstBrep(RkModelFile& model) {
    if (model.ProductOccurences().size == 0) {
        return {};
    }
    RkPartDefinition* const part = model.ProductOccurences().data[0]->GetPartDefinition();
    if (part == nullptr || part->RepresentationItems().size == 0) {
        return {};
    }
    return RkgCountedPtr<RkBrepModel>(dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[0].GetPointer()));
}

// Each face surface evaluated at the centre of its domain.
std::vector<Point3> FaceCentres(RkBrepModel& brep) {
    RkgArray<RkgSurface*> surfaces;
    std::vector<Point3> centres;
    if (brep.GetFaceSurfaces(surfaces) != 0) {
        return centres;
    }
    for (std::uint32_t i = 0; i < surfaces.size; ++i) {
        const Box2 domain = surfaces.data[i]->GetDomain();
        Point3 point(0, 0, 0);
        surfaces.data[i]->EvaluatePoint(Point2((domain.min.x + domain.max.x) / 2, (domain.min.y + domain.max.y) / 2),
                                        point);
        centres.push_back(point);
    }
    return centres;
}

void ExpectSamePoints(const std::vector<Point3>& got, const std::vector<Point3>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, expected[i].x) << "face " << i;
        EXPECT_EQ(got[i].y, expected[i].y) << "face " << i;
        EXPECT_EQ(got[i].z, expected[i].z) << "face " << i;
    }
}

class PrcReadArena : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(tree.IsValid());
        path = tree.Path("grid.prc");
        {
            const palvex::test::SolidFixture grid = palvex::test::SquareGrid(kGrid, true);
            RkgCountedPtr<RkModelFile> model(new RkModelFile());
            RkgCountedPtr<RkProductOccurence> occurrence = palvex::test::NamedOccurrence(u"grid");
            occurrence->SetPartDefinition(
                palvex::test::SolidPart(grid, palvex::test::SessionStyle(0.5f, 0.5f, 0.5f, false)).GetPointer());
            model->AddProductOccurence(occurrence.GetPointer(), true);
            ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
            model->ClearProductOccurences();
        }
        // A first read and its teardown: what the session keeps of a read
        // (its tables' entries) is made once, and the chunks it holds are
        // the level every later sequence must come back to.
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *model).result, 1u);
        expected = FaceCentres(*FirstBrep(*model));
        ASSERT_EQ(expected.size(), std::size_t{kGrid} * kGrid);
        model->ClearProductOccurences();
        model = nullptr;
        settled = ObjectArenaChunksInUse();
    }

    palvex::test::TempTree tree;
    std::string path;
    std::vector<Point3> expected;
    std::uint64_t settled = 0;
};

TEST_F(PrcReadArena, ObjectsTakenFromTheModelOutliveItWhole) {
    RkgCountedPtr<RkBrepModel> brep;
    {
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *model).result, 1u);
        brep = FirstBrep(*model);
        ASSERT_FALSE(brep.IsNull());
        EXPECT_EQ(IsObjectArenaBlock(brep.GetPointer()), ObjectArenasServed());
        EXPECT_FALSE(IsObjectArenaBlock(model.GetPointer())) << "the model was made before its read";
        model->ClearProductOccurences();
    }
    // The model and its arena are gone; the B-rep's chunks stay.
    if (ObjectArenasServed()) {
        EXPECT_GT(ObjectArenaChunksInUse(), settled);
    }
    ExpectSamePoints(FaceCentres(*brep), expected);
    brep = nullptr;
    EXPECT_EQ(ObjectArenaChunksInUse(), settled);
}

TEST_F(PrcReadArena, AModelReadTwiceHoldsWhatAFreshReadDoes) {
    {
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *model).result, 1u);
        model->ClearProductOccurences();
        // The first read's objects go while the model and its arena live.
        ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *model).result, 1u);
        RkgCountedPtr<RkBrepModel> brep = FirstBrep(*model);
        ASSERT_FALSE(brep.IsNull());
        EXPECT_EQ(IsObjectArenaBlock(brep.GetPointer()), ObjectArenasServed());
        ExpectSamePoints(FaceCentres(*brep), expected);
        model->ClearProductOccurences();
    }
    EXPECT_EQ(ObjectArenaChunksInUse(), settled);
}

TEST_F(PrcReadArena, AFailedReadLeavesNothingAndTheModelReadsAgain) {
    const std::vector<std::uint8_t> whole = palvex::test::ReadFileBytes(path);
    ASSERT_GT(whole.size(), 400u);
    const std::string cut = tree.Path("cut.prc");
    // Cut inside the geometry section: much of the B-rep is read before the
    // read fails.
    std::ofstream(cut, std::ios::binary)
        .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size() / 2));
    {
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        const palvex::test::LoadResult failed = palvex::test::LoadPrc(cut.c_str(), *model);
        EXPECT_EQ(failed.result, 0u);
        EXPECT_NE(failed.status, 0u);
        EXPECT_TRUE(FirstBrep(*model).IsNull());
        model->ClearProductOccurences();
        const palvex::test::LoadResult read = palvex::test::LoadPrc(path.c_str(), *model);
        ASSERT_EQ(read.result, 1u);
        EXPECT_EQ(read.status, 0u);
        RkgCountedPtr<RkBrepModel> brep = FirstBrep(*model);
        ASSERT_FALSE(brep.IsNull());
        ExpectSamePoints(FaceCentres(*brep), expected);
        model->ClearProductOccurences();
    }
    EXPECT_EQ(ObjectArenaChunksInUse(), settled);
}

// The bodies' arrays are cut beside their objects: an array an edit replaces
// while the model lives, and the arrays of faces kept after the model is
// gone, go back one by one with the objects that hold them.
TEST_F(PrcReadArena, ArraysOfTheBodiesGoBackOneByOneWithTheirObjects) {
    std::vector<RkgCountedPtr<RkFace>> kept;
    {
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(path.c_str(), *model).result, 1u);
        RkgCountedPtr<RkBrepModel> brep = FirstBrep(*model);
        ASSERT_FALSE(brep.IsNull());
        RkBrepData* const data = brep->GetBrepData();
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->Connexes().size, 1u);
        RkConnex& connex = *data->Connexes().data[0];
        ASSERT_EQ(connex.Shells().size, 1u);
        const RkShell::FaceList& faces = connex.Shells().data[0]->Faces();
        ASSERT_EQ(faces.size, kGrid * kGrid);
        EXPECT_EQ(IsObjectArenaBlock(faces.data), ObjectArenasServed());
        RkFace& first = *faces.data[0];
        ASSERT_EQ(first.Loops().size, 1u);
        EXPECT_EQ(IsObjectArenaBlock(first.Loops().data), ObjectArenasServed());
        // An edit after the read: the loop list grows onto the heap and its
        // block from the read goes back while the arena still cuts.
        const RkgCountedPtr<RkLoop> loop = first.Loops().data[0];
        ASSERT_EQ(first.AddLoop(loop), 0);
        EXPECT_FALSE(IsObjectArenaBlock(first.Loops().data)) << "an edit after the read takes heap blocks";
        first.SetLoopCount(1);
        ASSERT_EQ(first.Loops().data[0].GetPointer(), loop.GetPointer());
        for (std::uint32_t i = 0; i < faces.size; i += 5) {
            kept.emplace_back(faces.data[i]);
        }
        model->ClearProductOccurences();
    }
    ASSERT_FALSE(kept.empty());
    // The kept faces, their loops and surfaces are whole after the model
    // and its arena are gone; each goes back on its own.
    for (std::size_t k = 0; k < kept.size(); ++k) {
        RkFace& face = *kept[k];
        ASSERT_EQ(face.Loops().size, 1u) << "face " << k;
        ASSERT_FALSE(face.Loops().data[0].IsNull()) << "face " << k;
        const std::uint32_t index = static_cast<std::uint32_t>(5 * k);
        RkgSurface* const surface = face.Surface().GetPointer();
        ASSERT_NE(surface, nullptr);
        const Box2 domain = surface->GetDomain();
        Point3 point(0, 0, 0);
        surface->EvaluatePoint(Point2((domain.min.x + domain.max.x) / 2, (domain.min.y + domain.max.y) / 2), point);
        EXPECT_EQ(point.x, expected[index].x) << "face " << index;
        EXPECT_EQ(point.y, expected[index].y) << "face " << index;
        EXPECT_EQ(point.z, expected[index].z) << "face " << index;
    }
    while (!kept.empty()) {
        kept.pop_back();
    }
    EXPECT_EQ(ObjectArenaChunksInUse(), settled);
}

}  // namespace
