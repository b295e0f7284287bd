// What the PRC writer puts in a file, as other readers take it: a cube's
// corners once each, the part's box, a file identifier of its own per save,
// and a read file saved again without its identifiers moving.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "geometry/RkBrepModel.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "streaming/WriteClock.h"
#include "support/FileBytes.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace {

class PrcWriteFidelityTest : public palvex::test::SessionTest {};

std::string TempPath(const char* name) {
    return ::testing::TempDir() + "/prc_fidelity_" + std::to_string(::getpid()) + "_" + name;
}

// The model saved to a file and read back into a new one.
struct SavedAndRead {
    explicit SavedAndRead(RkModelFile& model, const char* name) : path(TempPath(name)), read(new RkModelFile()) {
        saved = palvex::test::SavePrc(model, path.c_str());
        bytes = palvex::test::ReadFileBytes(path);
        loaded = palvex::test::LoadPrc(path.c_str(), *read);
        std::remove(path.c_str());
    }
    ~SavedAndRead() { read->ClearProductOccurences(); }
    std::string path;
    std::uint32_t saved = 1;
    std::vector<std::uint8_t> bytes;
    RkgCountedPtr<RkModelFile> read;
    palvex::test::LoadResult loaded;
};

RkPartDefinition* CubePart(RkModelFile& model) {
    if (model.ProductOccurences().size == 0 || model.ProductOccurences().data[0]->Sons().size == 0) {
        return nullptr;
    }
    return model.ProductOccurences().data[0]->Sons().data[0]->GetPartDefinition();
}

// The distinct vertices the edges of a B-rep end at.
std::set<const RkVertex*> Vertices(const RkBrepData& data) {
    std::set<const RkVertex*> out;
    for (std::uint32_t c = 0; c < data.Connexes().size; ++c) {
        const RkConnex& connex = *data.Connexes().data[c];
        for (std::uint32_t s = 0; s < connex.Shells().size; ++s) {
            const RkShell& shell = *connex.Shells().data[s];
            for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
                const RkFace& face = *shell.Faces().data[f];
                for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
                    const RkLoop& loop = *face.Loops().data[l];
                    for (std::uint32_t e = 0; e < loop.CoEdges().size; ++e) {
                        const RkEdge* edge = loop.CoEdges().data[e]->Edge().GetPointer();
                        if (edge != nullptr) {
                            out.insert(edge->StartVertex().GetPointer());
                            out.insert(edge->EndVertex().GetPointer());
                        }
                    }
                }
            }
        }
    }
    return out;
}

TEST_F(PrcWriteFidelityTest, ACubeWritesEightUniqueCornersOneLoopFacesAndItsBox) {
    RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
    const SavedAndRead file(*model, "cube.prc");
    model->ClearProductOccurences();
    ASSERT_EQ(file.saved, 0u);
    ASSERT_EQ(file.loaded.result, 1u);
    RkPartDefinition* part = CubePart(*file.read);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->RepresentationItems().size, 1u);
    auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[0].GetPointer());
    ASSERT_NE(brep, nullptr);
    ASSERT_NE(brep->GetBrepData(), nullptr);
    const std::set<const RkVertex*> corners = Vertices(*brep->GetBrepData());
    EXPECT_EQ(corners.size(), 8u);
    std::set<std::vector<double>> points;
    for (const RkVertex* vertex : corners) {
        ASSERT_NE(vertex, nullptr);
        ASSERT_TRUE(vertex->IsOfType(kRkUniqueVertexType)) << vertex->GetType();
        Point3 p;
        vertex->Point(p);
        points.insert({p.x, p.y, p.z});
    }
    EXPECT_EQ(points.size(), 8u) << "one vertex per corner";
    EXPECT_EQ(brep->FaceCount(), 6u);
    const RkConnex& connex = *brep->GetBrepData()->Connexes().data[0];
    const RkShell& shell = *connex.Shells().data[0];
    for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
        EXPECT_EQ(shell.Faces().data[f]->GetOuterLoopIndex(), 0) << f;
    }
    const Box3& box = part->BoundingBox();
    EXPECT_DOUBLE_EQ(box.min.x, 0.0);
    EXPECT_DOUBLE_EQ(box.min.y, 0.0);
    EXPECT_DOUBLE_EQ(box.min.z, 0.0);
    EXPECT_DOUBLE_EQ(box.max.x, 1.0);
    EXPECT_DOUBLE_EQ(box.max.y, 1.0);
    EXPECT_DOUBLE_EQ(box.max.z, 1.0);
}

std::int64_t OneSecond() { return 1767225600; }

TEST_F(PrcWriteFidelityTest, SavesInOneSecondGiveEveryFileItsOwnIdentifier) {
    const palvex::detail::WriteClockFunction previous = palvex::detail::SetWriteClock(&OneSecond);
    std::set<std::vector<std::uint8_t>> uuids;
    for (int i = 0; i < 100; ++i) {
        RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
        const std::string path = TempPath("uuid.prc");
        ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
        model->ClearProductOccurences();
        const std::vector<std::uint8_t> bytes = palvex::test::ReadFileBytes(path);
        std::remove(path.c_str());
        // The file's UUID follows the signature and the two versions.
        ASSERT_GE(bytes.size(), 27u);
        uuids.insert(std::vector<std::uint8_t>(bytes.begin() + 11, bytes.begin() + 27));
    }
    palvex::detail::SetWriteClock(previous);
    EXPECT_EQ(uuids.size(), 100u);
}

// Every fixture read in one process, one after another, then one of ours (the
// cube and cylinder saved once). The independent writer's files share one
// file-structure UUID, so the session's graphics entries they have in common
// (a line pattern) hold a record of each read under one UUID: each save must
// write the identifiers its own read gave, not an earlier file's, or its
// saves move until its counter passes the other file's identifier.
TEST_F(PrcWriteFidelityTest, EveryFileReadInOneProcessSavesAFixedPointFromItsFirstSave) {
    const std::string ours = TempPath("ours.prc");
    {
        RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
        ASSERT_EQ(palvex::test::SavePrc(*model, ours.c_str()), 0u);
        model->ClearProductOccurences();
    }
    std::vector<std::string> sources;
    for (const char* name : {"brep_analytic.prc", "cube_and_curve.prc", "disk_and_tube.prc", "assembly_two_parts.prc",
                             "tess_tetra.prc", "brep_compressed.prc", "nurbs_wire_points.prc"}) {
        sources.push_back(std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name);
    }
    sources.push_back(ours);
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        RkgCountedPtr<RkModelFile> fixture(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(source.c_str(), *fixture).result, 1u);
        const SavedAndRead first(*fixture, "first.prc");
        fixture->ClearProductOccurences();
        ASSERT_EQ(first.saved, 0u);
        ASSERT_EQ(first.loaded.result, 1u);
        const SavedAndRead second(*first.read, "second.prc");
        ASSERT_EQ(second.saved, 0u);
        ASSERT_EQ(second.loaded.result, 1u);
        const SavedAndRead third(*second.read, "third.prc");
        ASSERT_EQ(third.saved, 0u);
        EXPECT_EQ(first.bytes.size(), second.bytes.size());
        EXPECT_TRUE(first.bytes == second.bytes);
        EXPECT_TRUE(second.bytes == third.bytes);
        // The file identifier travels with the file.
        EXPECT_TRUE(std::equal(first.bytes.begin() + 11, first.bytes.begin() + 27, second.bytes.begin() + 11));
    }
    std::remove(ours.c_str());
}

}  // namespace
