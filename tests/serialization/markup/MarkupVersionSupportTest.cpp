// The markup classes an own-format stream of a version can carry.

#include <gtest/gtest.h>

#include "rkgeom/core/RkgCountedObject.h"
#include "serialization/markup/MarkupVersionSupport.h"

namespace {

// Stands for any class by its type id.
class TypedObject : public RkgCountedObjectWithType {
public:
    explicit TypedObject(std::uint32_t id) : id(id) {}
    std::uint32_t GetType() const override { return id; }

private:
    std::uint32_t id;
};

struct Row {
    std::uint32_t type;
    std::uint32_t version;
    bool supported;
};

TEST(MarkupVersionSupportTest, EachClassTravelsFromItsOwnVersion) {
    // Rows sit on both sides of the versions where support starts: 1000611 is refused at 3147 and
    // accepted at 3148. The two sides may use different ids, as with 1000612 refused at 4036 and
    // 1000615 accepted at 4037, so such a pair also checks that the ids between them are grouped
    // as expected.
    const Row rows[] = {
        {1000611, 3147, false}, {1000611, 3148, true},  {1000612, 4036, false}, {1000615, 4037, true},
        {1000616, 4280, false}, {1000617, 4281, true},  {1000619, 4352, false}, {1000623, 4353, true},
        {1000624, 5083, false}, {1000625, 5084, true},  {1000626, 5093, false}, {1000626, 5094, true},
        {1000627, 5291, false}, {1000627, 5292, true},  {1000628, 5356, false}, {1000629, 5357, true},
        {1000640, 6261, false}, {1000640, 6262, true},  {1000640, 8227, true},
        // Never on their own: the leader, the tolerance and dimension parts.
        {1000618, 8227, false}, {1000618, 0xFFFFFFFF, false},
        // Outside the markup classes.
        {1000601, 8227, false}, {1000610, 8227, false}, {1000641, 8227, false}, {0, 8227, false},
    };
    for (const Row& row : rows) {
        const TypedObject markup(row.type);
        EXPECT_EQ(IsMarkupSupportedInVersion(&markup, row.version), row.supported)
            << row.type << " at " << row.version;
        // Both queries have to agree on each row, so a starting version changed for one of them
        // alone fails here.
        EXPECT_EQ(IsMarkupTypeInVersion(&markup, row.version), row.supported) << row.type;
    }
    // Asking at the highest 32-bit version shows that these ten ids are refused as such, and not
    // because their starting version is still to come.
    for (std::uint32_t type = 1000630; type <= 1000639; ++type) {
        const TypedObject part(type);
        EXPECT_FALSE(IsMarkupSupportedInVersion(&part, 0xFFFFFFFF)) << type;
    }
}

TEST(MarkupVersionSupportTest, NullIsNoMarkup) { EXPECT_FALSE(IsMarkupSupportedInVersion(nullptr, 8227)); }

}  // namespace
