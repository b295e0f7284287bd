// Entities filed by PRC type and unique identifier.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/RkPRCBase.h"
#include "streaming/RkUniqueIdTables.h"

namespace {

class TypedEntity : public RkPRCBase {
public:
    TypedEntity(std::uint32_t prcType, std::uint32_t identifier) : type(prcType) {
        SetEntityUniqueId(*this, identifier);
    }
    std::uint32_t GetPRCType() const override { return type; }

private:
    std::uint32_t type;
};

TEST(RkUniqueIdTablesTest, AFullTypeMovesToMapFormAndKeepsEveryEntity) {
    std::vector<std::unique_ptr<TypedEntity>> entities;
    RkUniqueIdTables tables;
    for (std::uint32_t id = 1; id <= 4097; ++id) {
        entities.push_back(std::make_unique<TypedEntity>(310, id));
        ASSERT_NE(tables.AddReadEntity(entities.back().get(), 0), 0xFFFFFFFFu);
        if (id == 4096) {
            EXPECT_FALSE(tables.GetTypeTable(310)->IsMapForm());
        }
    }
    EXPECT_TRUE(tables.GetTypeTable(310)->IsMapForm());
    EXPECT_EQ(tables.FindByUniqueId(310, 1), entities[0].get());
    EXPECT_EQ(tables.FindByUniqueId(310, 4097), entities[4096].get());
    EXPECT_EQ(tables.FindByUniqueId(310, 4098), nullptr);
    EXPECT_EQ(tables.FindByUniqueId(311, 1), nullptr);
}

TEST(RkUniqueIdTablesTest, OutOfOrderFilingStaysSortedAndTheLaterEntityWins) {
    TypedEntity a(702, 5), b(702, 2), c(702, 9), d(702, 5), other(701, 5);
    RkUniqueIdTables tables;
    for (TypedEntity* e : {&a, &b, &c, &other}) {
        tables.AddReadEntity(e, 0);
    }
    tables.AddReadEntity(&d, 0);
    EXPECT_EQ(tables.FindByUniqueId(702, 2), &b);
    EXPECT_EQ(tables.FindByUniqueId(702, 5), &d);
    EXPECT_EQ(tables.FindByUniqueId(702, 9), &c);
    EXPECT_EQ(tables.FindByUniqueId(701, 5), &other);
    EXPECT_EQ(tables.AddReadEntity(nullptr, 0), 0xFFFFFFFFu);
}

TEST(RkUniqueIdTablesTest, ReplacementNeedsTheSameTypeAndAFiledIdentifier) {
    TypedEntity old(310, 4), replacement(310, 4), otherType(311, 4), unfiled(310, 8), unfiledNew(310, 8);
    RkUniqueIdTables tables;
    tables.AddReadEntity(&old, 0);
    EXPECT_EQ(tables.ReplaceReadEntity(&otherType, &old, 0), -1);
    EXPECT_EQ(tables.ReplaceReadEntity(&unfiledNew, &unfiled, 0), -1);
    EXPECT_EQ(tables.ReplaceReadEntity(&replacement, &old, 0), 0);
    EXPECT_EQ(tables.FindByUniqueId(310, 4), &replacement);
}

}  // namespace
