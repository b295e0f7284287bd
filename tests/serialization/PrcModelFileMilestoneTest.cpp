// The first whole model through a PRC file and back: "Cube and cylinder",
// saved, checked for its file shape, saved again with the same bytes, and
// reloaded with its tree, placement and B-rep models.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SerializationTestSupport.h"
#include "plugins/readers/RkInfoFastCheck.h"
#include "serialization/RkPrcFastCheck.h"
#include "support/PrcModelFileStreams.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::PrcHeaderWords;

// A file that cannot be opened gives an empty vector, so callers have to check the size before
// they index into it.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        // `c` is an int so that a 0xFF byte stays distinct from EOF; in a narrower type the two
        // could be confused and the loop end early.
        for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
        std::fclose(file);
    }
    return bytes;
}

class PrcModelFileMilestoneTest : public palvex::test::SessionTest {
protected:
    // Writing an empty file first gives the path that SavePrc then fills. The model is built anew
    // on each call, so two saves share no model object. The path is remembered for removal in
    // TearDown.
    std::string Saved(const char* name) {
        const std::string path = WriteTempFile(name, {});
        RkgCountedPtr<RkModelFile> model = palvex::test::BuildCubeAndCylinder();
        EXPECT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
        paths.push_back(path);
        return path;
    }
    void TearDown() override {
        for (const std::string& path : paths) {
            std::remove(path.c_str());
        }
        SessionTest::TearDown();
    }
    std::vector<std::string> paths;
};

TEST_F(PrcModelFileMilestoneTest, TheCubeAndCylinderFileHasOneFileStructureAndSavesTheSameTwice) {
    // The clock object lives to the end of the test and so spans both saves, which must see the
    // same time to give equal bytes.
    PinnedWriteClock clock;
    const std::string path = Saved("milestone-a.prc");
    const std::vector<std::uint8_t> bytes = FileBytes(path);
    // Stops here on a missing or cut file, because the reads below index into the bytes.
    ASSERT_GT(bytes.size(), PrcHeaderWords::kCountAt + 4);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "PRC");
    // The words follow the three signature letters directly: the first at byte 3, the next four
    // bytes on at byte 7.
    EXPECT_EQ(WordAt(bytes, 3), 7094u);
    EXPECT_EQ(WordAt(bytes, 7), 8227u);
    const PrcHeaderWords header(bytes);
    ASSERT_EQ(header.count, 1u);
    ASSERT_EQ(header.offsets[0].size(), 6u);
    // Neighbouring offsets may be equal but must not go backwards. The loop starts at 1 because
    // each offset is compared with the one before it.
    for (std::size_t k = 1; k < 6; ++k) {
        EXPECT_LE(header.offsets[0][k - 1], header.offsets[0][k]) << k;
    }
    EXPECT_LT(header.start, header.end);
    // The end given in the header is the file's size, so nothing follows the last section.
    EXPECT_EQ(header.end, bytes.size());
    RkInfoFastCheck check(RkString(path.c_str()));
    RkSerializationFileInfo info;
    EXPECT_EQ(PrcFastCheck(&check, &info), 0);

    // The second save goes to another name, so the comparison also fails if the file's name gets
    // into its bytes.
    EXPECT_EQ(FileBytes(Saved("milestone-b.prc")), bytes);
}

TEST_F(PrcModelFileMilestoneTest, TheCubeAndCylinderComeBackWithTheirTreeAndPlacement) {
    const std::string path = Saved("milestone-c.prc");
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    // A failed load stops the test, since the tree below is dereferenced.
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    EXPECT_EQ(RkString(back->ModelName()).Compare(u"Cube and cylinder"), 0);
    ASSERT_NE(back->GetModellerInformation(), nullptr);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    EXPECT_EQ(back->FlaggedRootPositions().size, 1u);
    RkProductOccurence& assembly = *back->ProductOccurences().data[0];
    EXPECT_EQ(RkString(assembly.GetName()).Compare(u"assembly"), 0);
    ASSERT_EQ(assembly.Sons().size, 2u);
    const char16_t* names[] = {u"cube", u"cylinder"};
    // The cube has its six sides; the cylinder has one lateral face and two caps, which makes
    // three.
    const std::uint32_t faces[] = {6, 3};
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        RkProductOccurence& son = *assembly.Sons().data[i];
        EXPECT_EQ(RkString(son.GetName()).Compare(names[i]), 0);
        RkPartDefinition* part = son.GetPartDefinition();
        ASSERT_NE(part, nullptr);
        ASSERT_EQ(part->RepresentationItems().size, 1u);
        // The cast gives null for an item of another kind, which the next assertion reports.
        auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[0].GetPointer());
        ASSERT_NE(brep, nullptr);
        EXPECT_EQ(brep->FaceCount(), faces[i]);
    }
    RkProductOccurence& cylinder = *assembly.Sons().data[1];
    ASSERT_NE(cylinder.Location().Get(), nullptr);
    // The origin is moved in place by the cylinder's location, so the result is the translation
    // alone: (0, 0, 0) becomes (5, 0, 0).
    double origin[3] = {0, 0, 0};
    cylinder.Location()->TransformPoint(origin, true);
    EXPECT_NEAR(origin[0], 5.0, 1e-12);
    EXPECT_NEAR(origin[1], 0.0, 1e-12);
    EXPECT_NEAR(origin[2], 0.0, 1e-12);
    back->ClearProductOccurences();
}

}  // namespace
