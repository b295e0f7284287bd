#include "markup/RkMarkupLeader.h"

#include <gtest/gtest.h>

#include "base/RkCyclicReferenceFathers.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"

TEST(RkMarkupLeader, NewLeaderHoldsStubSelector11BetweenNullPointers) {
    const RkMarkupLeader leader;
    EXPECT_EQ(leader.GetType(), 1000618u);
    EXPECT_EQ(leader.GetPRCType(), 503u);
    EXPECT_TRUE(leader.IsOfType(1000041));
    EXPECT_FALSE(leader.IsOfType(1000601));
    EXPECT_EQ(leader.Positions().size, 0u);
    EXPECT_EQ(leader.GetLinkedItem(), nullptr);
    EXPECT_EQ(leader.GetEndSymbolCode(), 0u);
    EXPECT_EQ(leader.Parameters().size, 0u);
    EXPECT_FALSE(leader.GetEndSymbol());
    EXPECT_FALSE(leader.GetNextLeader());
    EXPECT_EQ(leader.GetStubSelector(), 11u);
    EXPECT_FALSE(leader.GetStub());
    EXPECT_FALSE(leader.GetTessellation());
}

TEST(RkMarkupLinkedItem, RegistersItsHolderOnTargetsThatRecordFathers) {
    const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    const RkgCountedPtr<RkMarkupLeader> holder(new RkMarkupLeader());
    RkMarkupLinkedItem linked{RkgCountedPtr<RkPRCAllBase>(markup.GetPointer())};
    EXPECT_TRUE(linked.IsOfType(1000603));
    EXPECT_TRUE(linked.IsOfType(1000604));
    EXPECT_TRUE(linked.IsOfType(1000903));
    EXPECT_FALSE(linked.IsOfType(1000601));

    EXPECT_EQ(linked.AddReferenceFather(holder.GetPointer(), true), 0u);
    EXPECT_TRUE(HasCyclicReferenceFathers(markup.GetPointer()));
    EXPECT_EQ(linked.RemoveReferenceFather(holder.GetPointer(), true), 0u);
    EXPECT_FALSE(HasCyclicReferenceFathers(markup.GetPointer()));

    RkMarkupLinkedItem untargeted;
    EXPECT_EQ(untargeted.AddReferenceFather(holder.GetPointer(), true), 0xFFFFFFFFu);
    EXPECT_EQ(untargeted.RemoveReferenceFather(holder.GetPointer(), true), 0u);
}
