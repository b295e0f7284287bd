// The entry classes of the session's graphics tables answer their own ids and
// those of their bases only.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/RkPRCBase.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterial.h"
#include "visual/styles/RkPattern.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkTextureDefinition.h"

namespace {

// The pattern base's own kind test, through a kind that adds none.
class BarePattern : public RkPattern {
public:
    // Neither override runs in this test, which asks the class only about its type, so the stub
    // answers have no effect.
    bool IsSame(const RkPattern&) const override { return false; }
    RkPattern* Clone() const override { return nullptr; }
};

TEST(GraphicsTableEntries, AnswerTheirOwnKindAndTheirBasesOnly) {
    struct Case {
        // Held through the common base, so the type questions have to reach the concrete class by
        // virtual dispatch.
        std::unique_ptr<RkPRCBase> entry;
        std::uint32_t type;
    };
    std::vector<Case> cases;
    cases.push_back({std::make_unique<RkMaterial>(), 1001604});
    cases.push_back({std::make_unique<RkPicture>(), 1001603});
    cases.push_back({std::make_unique<RkTextureDefinition>(), 1001612});
    cases.push_back({std::make_unique<BarePattern>(), 1001500});
    cases.push_back({std::make_unique<RkLinePattern>(), 1001621});
    cases.push_back({std::make_unique<RkCategory1LineStyle>(), 1001601});
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry->GetType(), c.type);
        // Each entry is also asked about its own id. Six entries give 36 questions, and only the
        // six where both ids are equal may answer true.
        for (const Case& other : cases) {
            EXPECT_EQ(c.entry->IsOfType(other.type), other.type == c.type) << c.type << " as " << other.type;
        }
        // The pairwise loop covers the entries' own ids; these two belong to bases that all six
        // share. The neighbouring id 1000041 has to be refused.
        EXPECT_TRUE(c.entry->IsOfType(1000044)) << c.type;
        EXPECT_TRUE(c.entry->IsOfType(1000040)) << c.type;
        EXPECT_FALSE(c.entry->IsOfType(1000041)) << c.type;
    }
}

}  // namespace
