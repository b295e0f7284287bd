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

// A stand-in takes the place its entity was filed in whatever it stores
// itself: a reader frees the entity it replaced, and a reference to that one
// must find the stand-in, never the freed entity.
TEST(RkUniqueIdTablesTest, AStandInTakesThePlaceOfTheFiledEntityWhateverItStoresItself) {
    TypedEntity old(310, 4), sameKey(310, 4), cleared(310, 0), otherType(311, 9), unfiled(310, 8),
        unfiledNew(310, 8), impostor(310, 4), none(310, 0);
    RkUniqueIdTables tables;
    tables.AddReadEntity(&old, 0);
    EXPECT_EQ(tables.ReplaceReadEntity(&unfiledNew, &unfiled, 0), -1);
    EXPECT_EQ(tables.FindByUniqueId(310, 8), nullptr);
    EXPECT_EQ(tables.ReplaceReadEntity(&sameKey, &old, 0), 0);
    EXPECT_EQ(tables.FindByUniqueId(310, 4), &sameKey);
    // An entity of the same key that is not the one filed there replaces
    // nothing; nor does one without an identifier.
    EXPECT_EQ(tables.ReplaceReadEntity(&cleared, &impostor, 0), -1);
    EXPECT_EQ(tables.ReplaceReadEntity(&cleared, &none, 0), -1);
    EXPECT_EQ(tables.FindByUniqueId(310, 4), &sameKey);
    // A stand-in whose own record lost the identifier, then one of another
    // type: each is found under the key of the entity it stands for.
    EXPECT_EQ(tables.ReplaceReadEntity(&cleared, &sameKey, 0), 0);
    EXPECT_EQ(tables.FindByUniqueId(310, 4), &cleared);
    EXPECT_EQ(tables.FindByUniqueId(310, 0), nullptr);
    TypedEntity second(310, 5);
    tables.AddReadEntity(&second, 0);
    EXPECT_EQ(tables.ReplaceReadEntity(&otherType, &second, 0), 0);
    EXPECT_EQ(tables.FindByUniqueId(310, 5), &otherType);
    EXPECT_EQ(tables.FindByUniqueId(311, 9), nullptr);
}

}  // namespace
