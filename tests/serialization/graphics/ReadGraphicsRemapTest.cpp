// File index to session index of the graphics of a file structure being read.
#include <gtest/gtest.h>

#include "streaming/ReadGraphicsRemap.h"

namespace {

// Fills the index lists of a ReadGraphicsRemap and checks that a file index answers the session
// index appended at that position, and 0xFFFFFFFF when it is negative or past the end.
TEST(ReadGraphicsRemapTest, LookupsAnswerTheStoredIndexOrNone) {
    ReadGraphicsRemap remap;
    EXPECT_EQ(remap.GetReadMaterialIndex(0), 0xFFFFFFFFu);
    // Two file entries may share a session index: 0 and 2 both answer 5.
    for (std::uint32_t v : {5u, 2u, 5u}) {
        remap.Materials.Append(v);
    }
    remap.Patterns.Append(7);
    remap.Pictures.Append(8);
    remap.Standards.Append(9);
    remap.TextureDefinitions.Append(4);
    EXPECT_EQ(remap.GetReadMaterialIndex(0), 5u);
    EXPECT_EQ(remap.GetReadMaterialIndex(1), 2u);
    EXPECT_EQ(remap.GetReadMaterialIndex(2), 5u);
    EXPECT_EQ(remap.GetReadMaterialIndex(3), 0xFFFFFFFFu);
    EXPECT_EQ(remap.GetReadMaterialIndex(-1), 0xFFFFFFFFu);
    EXPECT_EQ(GetReadPatternIndex(remap, 0), 7u);
    EXPECT_EQ(GetReadPatternIndex(remap, -1), 0xFFFFFFFFu);

    remap.Clear();
    for (std::int32_t i : {0, 1}) {
        EXPECT_EQ(remap.GetReadMaterialIndex(i), 0xFFFFFFFFu);
        EXPECT_EQ(remap.GetReadPatternIndex(i), 0xFFFFFFFFu);
        EXPECT_EQ(remap.GetReadPictureIndex(i), 0xFFFFFFFFu);
        EXPECT_EQ(remap.GetReadStandardIndex(i), 0xFFFFFFFFu);
    }
    // Clear empties the other four lists but keeps the texture definitions, so file index 0 still
    // answers 4.
    EXPECT_EQ(remap.GetReadTextureDefinitionIndex(0), 4u);
}

}  // namespace
