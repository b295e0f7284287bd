// The representation items of the fixture files, read in turn from their
// part definition's item list: the tree section is walked with primitive
// reads up to the list, each item is read whole with its user data, and the
// part definition's fields after the list must follow at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "serialization/PrcFixtureSections.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "model/RkFileStructure.h"
#include "streaming/RkDeserialization.h"
#include "serialization/items/RkPrcItems.h"
#include "support/PrcEntityStreams.h"

namespace {

using Reader = palvex::test::PrcEntityReader;
using Items = std::vector<RkgCountedPtr<RkRepresentationItem>>;

// The version the fixtures were written with.
constexpr std::uint32_t kFixtureVersion = 8137;

struct Expected {
    std::uint32_t type;
    std::uint32_t uniqueId;
    const char* name;
    // Biased context and body numbers of a geometry reference waiting for
    // its body; 0, 0 for none.
    std::uint32_t contextNumber;
    std::uint32_t bodyNumber;
    // The stored tessellation index (biased); 0 for none.
    std::uint32_t tessellation;
    // The kind of a B-rep or poly B-rep model; 0 for other items.
    std::uint32_t kind;
};

struct Fixture {
    const char* file;
    std::size_t treeOffset;
    std::uint32_t styles;
    std::vector<Expected> items;
};

void ExpectUnsigned(RkDeserialization& stream, std::uint32_t expected, const char* what) {
    std::uint32_t value = 0xFFFFFFFF;
    ASSERT_EQ(stream.ReadUnsignedInteger(value), 1u) << what;
    EXPECT_EQ(value, expected) << what;
}

// Walks the tree section to the first part definition's item list and reads
// its items; then the part definition's markups, views and user data, and
// the count of product occurrences, must follow.
void ReadFirstPartItems(const Fixture& fixture, Reader& reader, Items& items) {
    RkDeserialization& stream = reader.stream;
    ExpectUnsigned(stream, 304, "tree section code");
    RkgCountedPtr<RkFileStructureTree> tree(new RkFileStructureTree());
    ASSERT_EQ(tree->RkPRCBase::ReadPRC(stream), 1u);
    std::uint32_t parts = 0;
    ASSERT_EQ(stream.ReadUnsignedInteger(parts), 1u);
    ASSERT_EQ(parts, 1u);
    ExpectUnsigned(stream, 311, "part definition code");
    // The part definition's base with graphics, read into a scratch step.
    RkgCountedPtr<RkPointSet> scratch(new RkPointSet());
    ASSERT_EQ(scratch->RkStep::ReadPRC(stream), 1u);
    for (int i = 0; i < 6; ++i) {
        double corner = 1.0;
        ASSERT_EQ(stream.ReadDouble(corner), 1u);
        EXPECT_EQ(corner, 0.0) << "the box is empty";
    }
    std::uint32_t count = 0;
    ASSERT_EQ(stream.ReadUnsignedInteger(count), 1u);
    ASSERT_EQ(count, fixture.items.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkRepresentationItem> item;
        ASSERT_EQ(ReadPrcRepresentationItem(stream, item), 1u) << "item " << i;
        ASSERT_TRUE(item) << "item " << i;
        items.push_back(item);
    }
    // Markups: linked items, leaders, markups, annotations; then views and
    // the part definition's empty user data.
    for (const char* what : {"linked items", "leaders", "markups", "annotations", "views", "user data"}) {
        ExpectUnsigned(stream, 0, what);
    }
    ExpectUnsigned(stream, 1, "product occurrences");
    EXPECT_EQ(stream.GetStatus(), 0u);
}

}  // namespace

TEST(PrcFixtureItems, EachPartDefinitionsItemsReadInTurnWithTheirValues) {
    const Fixture fixtures[] = {
        {"nurbs_wire_points.prc",
         325,
         3,
         {{236, 8, "", 0, 0, 0, 0}, {233, 10, "", 1, 1, 0, 0}, {232, 11, "", 2, 1, 0, 1000028}}},
        {"tess_tetra.prc", 276, 1, {{237, 7, "tetra", 0, 0, 1, 1000030}}},
        {"brep_analytic.prc",
         360,
         4,
         {{232, 13, "", 1, 1, 0, 1000028},
          {232, 14, "", 1, 2, 0, 1000028},
          {232, 15, "", 1, 3, 0, 1000028},
          {232, 16, "", 1, 4, 0, 1000028}}},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.file);
        const std::vector<std::uint8_t> bits = InflatedSection(fixture.file, fixture.treeOffset);
        ASSERT_FALSE(bits.empty());
        // Bit-array-only: the files' application UUID is all zero. The
        // line-style translation is the identity over the file's styles.
        Reader reader(bits, kFixtureVersion, true);
        for (std::uint32_t style = 0; style < fixture.styles; ++style) {
            reader.context.GraphicsRemap().LineStyles.Append(style);
        }
        Items items;
        ReadFirstPartItems(fixture, reader, items);
        ASSERT_EQ(items.size(), fixture.items.size());
        const auto& pendingBodies = reader.context.GeometryReferences().PendingBodyReferences();
        const auto& pendingTessellations = reader.context.TessellationReferences().GetPendingLinks();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Expected& expected = fixture.items[i];
            RkRepresentationItem& item = *items[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(item.GetPRCType(), expected.type);
            const RkSpecificBaseData* record = item.GetSpecificBaseData();
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->Identifiers().PrcUniqueIdentifier, expected.uniqueId);
            EXPECT_EQ(item.GetNameCopy(), RkString(expected.name));
            // The files' user data is the empty bit array: read, and nothing
            // to keep.
            EXPECT_FALSE(item.GetAdditionalData(kPrcUserDataKey));
            bool waitsForBody = false;
            for (std::uint32_t p = 0; p < pendingBodies.size; ++p) {
                if (pendingBodies.data[p].Item == &item) {
                    waitsForBody = true;
                    EXPECT_EQ(pendingBodies.data[p].ContextIndex, expected.contextNumber);
                    EXPECT_EQ(pendingBodies.data[p].BodyIndex, expected.bodyNumber);
                }
            }
            EXPECT_EQ(waitsForBody, expected.contextNumber != 0);
            bool waitsForTessellation = false;
            for (std::uint32_t p = 0; p < pendingTessellations.size; ++p) {
                if (pendingTessellations.data[p].Item.GetPointer() == &item) {
                    waitsForTessellation = true;
                    EXPECT_EQ(pendingTessellations.data[p].Index + 1, expected.tessellation);
                }
            }
            EXPECT_EQ(waitsForTessellation, expected.tessellation != 0);
            if (expected.type == 232) {
                EXPECT_EQ(static_cast<RkBrepModel&>(item).GetSourceType(), expected.kind);
            } else if (expected.type == 237) {
                EXPECT_EQ(static_cast<RkPolyBrepModel&>(item).GetSourceType(), expected.kind);
            }
        }
        if (fixture.items.front().type == 236) {
            const RkgArray<Point3>& points = *static_cast<RkPointSet&>(*items.front()).GetPoints();
            const Point3 expected[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0.5, 0.5, 2}};
            ASSERT_EQ(points.size, 5u);
            for (std::uint32_t p = 0; p < points.size; ++p) {
                EXPECT_EQ(points.data[p].x, expected[p].x);
                EXPECT_EQ(points.data[p].y, expected[p].y);
                EXPECT_EQ(points.data[p].z, expected[p].z);
            }
        }
    }
}
