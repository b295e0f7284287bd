/*
 * Checks how markup leaders are built, chained, moved, copied and released, and how linked items
 * and stubs behave beside them. A leader gathers positions, parameter pairs, an end symbol, a
 * stub, a next leader and a linked item that it can take from a position reference. Moving one
 * depends on state set beforehand: an additional data mark and at least two positions. Chains are
 * tested for cycles, for reference counts, and at a length where one stack frame per leader would
 * be too much.
 */
#include "markup/RkMarkupLeader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkCyclicReferenceFathers.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "support/SessionTest.h"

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
    // The father is added through the item but recorded on the markup it points at, which is why
    // the markup is asked here.
    EXPECT_TRUE(HasCyclicReferenceFathers(markup.GetPointer()));
    EXPECT_EQ(linked.RemoveReferenceFather(holder.GetPointer(), true), 0u);
    EXPECT_FALSE(HasCyclicReferenceFathers(markup.GetPointer()));

    RkMarkupLinkedItem untargeted;
    // Without a target there is nothing to record the father on, so adding reports 0xFFFFFFFF.
    // Removing still returns 0, so its result does not tell whether a record existed.
    EXPECT_EQ(untargeted.AddReferenceFather(holder.GetPointer(), true), 0xFFFFFFFFu);
    EXPECT_EQ(untargeted.RemoveReferenceFather(holder.GetPointer(), true), 0u);
}

namespace {

class MarkupLeaders : public palvex::test::SessionTest {};

using Leader = RkgCountedPtr<RkMarkupLeader>;

void MarkForTranslation(RkMarkupLeader& leader) {
    leader.AddAdditionalData(new RkgAdditionalDataBaseTypes(kRkLeaderTranslateMarkKey, 0, 0));
}

// The cast is unchecked, so position i must exist and be a 3D one. The 2D position further down is
// therefore read through its own pointer.
Point3 PointOf(const RkMarkupLeader& leader, std::uint32_t i) {
    return static_cast<const RkMarkupPosition3d&>(*leader.Positions().data[i]).GetPoint();
}

}  // namespace

TEST_F(MarkupLeaders, TranslateMovesTheFirstTwoPositionsOfAMarkedLeaderOnly) {
    const double v[3] = {1, 2, 3};
    const Leader leader(new RkMarkupLeader());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(leader->AddPosition(new RkMarkupPosition3d(Point3(i, 0, 0))), 0u);
    }
    const RkgCountedPtr<RkMarkup> markup(new RkMarkup());
    markup->AddLeader(leader.GetPointer());

    // Without the mark nothing moves, yet the leader is called.
    EXPECT_FALSE(leader->HasTranslateMark());
    EXPECT_EQ(markup->ApplyToLeaders(v), 1u);
    EXPECT_EQ(PointOf(*leader, 0).x, 0.0);

    MarkForTranslation(*leader);
    EXPECT_TRUE(leader->HasTranslateMark());
    EXPECT_EQ(markup->ApplyToLeaders(v), 1u);
    EXPECT_EQ(PointOf(*leader, 0).x, 1.0);
    EXPECT_EQ(PointOf(*leader, 0).z, 3.0);
    EXPECT_EQ(PointOf(*leader, 1).x, 2.0);
    EXPECT_EQ(PointOf(*leader, 1).y, 2.0);
    // The third position started at (2, 0, 0) and the second has moved from (1, 0, 0) to (2, 2,
    // 3), so both now have x = 2. The y of 0 is what shows that the third stayed put.
    EXPECT_EQ(PointOf(*leader, 2).x, 2.0);
    EXPECT_EQ(PointOf(*leader, 2).y, 0.0);

    // A 2D position moves on its plane; its offset stays.
    const Leader flat(new RkMarkupLeader());
    MarkForTranslation(*flat);
    // The plane pointer is empty, and the first two components of v are added straight to the
    // plane coordinates: (5, 6) + (1, 2) = (6, 8). The raw pointer stays usable as long as flat
    // holds the position.
    auto* onPlane = new RkMarkupPosition2d(Point2(5, 6), RkgCountedPtr<RkgPlane>(), 0.5);
    flat->AddPosition(onPlane);
    flat->AddPosition(new RkMarkupPosition3d());
    flat->Translate(v);
    EXPECT_EQ(onPlane->GetPlaneCoordinates()[0], 6.0);
    EXPECT_EQ(onPlane->GetPlaneCoordinates()[1], 8.0);
    EXPECT_EQ(onPlane->GetNormalOffset(), 0.5);

    // One position is not enough.
    const Leader single(new RkMarkupLeader());
    MarkForTranslation(*single);
    single->AddPosition(new RkMarkupPosition3d());
    single->Translate(v);
    EXPECT_EQ(PointOf(*single, 0).x, 0.0);
}

TEST_F(MarkupLeaders, PositionsAndParameterPairs) {
    const Leader leader(new RkMarkupLeader());
    EXPECT_EQ(leader->AddPosition(nullptr), 0xFFFFFFFFu);
    const RkgCountedPtr<RkMarkupPositionReference> reference(new RkMarkupPositionReference());
    const RkgCountedPtr<RkMarkup> target(new RkMarkup());
    const RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem(target));
    reference->SetLinkedItem(item.GetPointer());
    EXPECT_EQ(leader->AddPosition(reference.GetPointer()), 0u);
    EXPECT_EQ(leader->GetLinkedItem(), item.GetPointer());
    // Held already: not appended again, the item still taken.
    leader->SetLinkedItem(nullptr);
    EXPECT_EQ(leader->AddPosition(reference.GetPointer()), 0u);
    EXPECT_EQ(leader->Positions().size, 1u);
    EXPECT_EQ(leader->GetLinkedItem(), item.GetPointer());

    // A pair of equal values is dropped. The pair (1.0, 2.0) is stored as two consecutive entries,
    // so size counts values, not pairs.
    leader->AddParameterPair(2.0, 2.0);
    EXPECT_EQ(leader->Parameters().size, 0u);
    leader->AddParameterPair(1.0, 2.0);
    ASSERT_EQ(leader->Parameters().size, 2u);
    EXPECT_EQ(leader->Parameters().data[0], 1.0);
    EXPECT_EQ(leader->Parameters().data[1], 2.0);
}

TEST_F(MarkupLeaders, StubLooksValuesUpByGroupAndKind) {
    RkMarkupLeaderStub stub;
    const double values[] = {1.5, 2.5, 3.5};
    // Code 95 is stored twice, with 1.5 and 3.5. The first lookup lands on 1.5, the earlier entry,
    // while group 11 lands on 2.5, the value stored beside code 11.
    const std::uint32_t codes[] = {95, 11, 95};
    EXPECT_EQ(stub.AddValues(values, codes, 3), 3u);
    double found = 0.0;
    EXPECT_TRUE(stub.FindValueFor(0xFFFFFFFF, 2, found));
    EXPECT_EQ(found, 1.5);
    EXPECT_TRUE(stub.FindValueFor(11, 0, found));
    EXPECT_EQ(found, 2.5);
    EXPECT_FALSE(stub.FindValue(12, found));
    // Arrays of different lengths answer nothing.
    stub.Codes().Append(12);
    // There are now four codes for three values. Even 95, whose value at index 0 is intact, is no
    // longer found, so the lengths must match before a lookup can succeed.
    EXPECT_FALSE(stub.FindValue(12, found));
    EXPECT_FALSE(stub.FindValue(95, found));
}

TEST_F(MarkupLeaders, StubsCompareEntryByEntryAndNaNEqualsNothing) {
    const auto make = [](double value, std::uint32_t code) {
        RkMarkupLeaderStub stub;
        stub.Values().Append(1.0);
        stub.Codes().Append(3);
        stub.Values().Append(value);
        stub.Codes().Append(code);
        return stub;
    };
    EXPECT_TRUE(make(2.0, 4) == make(2.0, 4));
    EXPECT_FALSE(make(2.0, 4) == make(2.5, 4));
    EXPECT_FALSE(make(2.0, 4) == make(2.0, 5));
    const RkMarkupLeaderStub withNaN = make(std::nan(""), 4);
    // Comparing a stub with itself must still look at the values: a shortcut on equal addresses
    // would answer true here.
    EXPECT_FALSE(withNaN == withNaN);
    EXPECT_FALSE(withNaN == make(std::nan(""), 4));
    RkMarkupLeaderStub shorter;
    shorter.Values().Append(1.0);
    shorter.Codes().Append(3);
    EXPECT_FALSE(shorter == make(2.0, 4));
}

TEST_F(MarkupLeaders, CopyClonesPositionsAndTheChainAndSharesSymbolsAndStubs) {
    Leader first(new RkMarkupLeader());
    first->AddPosition(new RkMarkupPosition3d(Point3(1, 2, 3)));
    first->SetEndSymbol(new RkLeaderSymbol(3, 1.0, 45.0));
    first->SetStub(new RkMarkupLeaderStub());
    first->SetEndSymbolCode(7);
    first->SetStubSelector(40);
    first->AddParameterPair(0.5, 1.5);
    Leader second(new RkMarkupLeader());
    second->SetEndSymbol(new RkLeaderSymbol());
    Leader third(new RkMarkupLeader());
    ASSERT_EQ(first->SetNextLeader(second.GetPointer()), 0u);
    ASSERT_EQ(second->SetNextLeader(third.GetPointer()), 0u);

    const Leader copy(first->Clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.GetPointer(), first.GetPointer());
    ASSERT_EQ(copy->Positions().size, 1u);
    EXPECT_NE(copy->Positions().data[0], first->Positions().data[0]);
    EXPECT_EQ(PointOf(*copy, 0).z, 3.0);
    EXPECT_EQ(copy->GetEndSymbol(), first->GetEndSymbol());
    EXPECT_EQ(copy->GetStub(), first->GetStub());
    EXPECT_EQ(copy->GetEndSymbolCode(), 7u);
    EXPECT_EQ(copy->GetStubSelector(), 40u);
    EXPECT_EQ(copy->Parameters().size, 2u);
    RkMarkupLeader* const copiedSecond = copy->GetNextLeader().GetPointer();
    ASSERT_NE(copiedSecond, nullptr);
    EXPECT_NE(copiedSecond, second.GetPointer());
    EXPECT_EQ(copiedSecond->GetEndSymbol(), second->GetEndSymbol());
    RkMarkupLeader* const copiedThird = copiedSecond->GetNextLeader().GetPointer();
    ASSERT_NE(copiedThird, nullptr);
    EXPECT_NE(copiedThird, third.GetPointer());
    EXPECT_FALSE(copiedThird->GetNextLeader());
    // The source chain is untouched.
    EXPECT_EQ(first->GetNextLeader(), second);
    // The two references are the local pointer and the link from second. A copy that shared third
    // instead of cloning it would raise the count to 3.
    EXPECT_EQ(third->GetReferenceCount(), 2u);
}

// Mended: a next leader that closes a cycle is refused, the chain left as it
// was.
TEST_F(MarkupLeaders, NextLeaderThatClosesACycleIsRefused) {
    const Leader a(new RkMarkupLeader()), b(new RkMarkupLeader()), c(new RkMarkupLeader());
    ASSERT_EQ(a->SetNextLeader(b.GetPointer()), 0u);
    ASSERT_EQ(b->SetNextLeader(c.GetPointer()), 0u);
    // With a to b to c in place, linking c back to a would make the chain own itself, and counted
    // pointers would then never free it. A leader naming itself is the shortest such cycle.
    EXPECT_EQ(c->SetNextLeader(a.GetPointer()), 0xFFFFFFFFu);
    EXPECT_EQ(a->SetNextLeader(a.GetPointer()), 0xFFFFFFFFu);
    EXPECT_FALSE(c->GetNextLeader());
    EXPECT_EQ(a->GetNextLeader(), b);
    // A refused link must not leave a reference behind: a is held by its local pointer alone.
    EXPECT_EQ(a->GetReferenceCount(), 1u);
    // Cutting the chain is always allowed.
    EXPECT_EQ(a->SetNextLeader(nullptr), 0u);
}

// Mended: copies and releases walk a chain without recursion, so a long one
// neither exhausts the stack when copied nor when it dies.
TEST_F(MarkupLeaders, LongChainCopiesAndDies) {
    constexpr int kLength = 100000;
    Leader head(new RkMarkupLeader());
    RkMarkupLeader* tail = head.GetPointer();
    for (int i = 1; i < kLength; ++i) {
        auto* next = new RkMarkupLeader();
        // Each code equals the leader's index in the chain, the head having none set, so a last
        // code of 99999 together with the length shows that the copy reached the true end.
        next->SetEndSymbolCode(static_cast<std::uint32_t>(i));
        ASSERT_EQ(tail->SetNextLeader(next), 0u);
        tail = next;
    }
    Leader copy(head->Clone());
    ASSERT_TRUE(copy);
    int length = 0;
    std::uint32_t lastCode = 0;
    for (const RkMarkupLeader* walk = copy.GetPointer(); walk != nullptr; walk = walk->GetNextLeader().GetPointer()) {
        ++length;
        lastCode = walk->GetEndSymbolCode();
    }
    EXPECT_EQ(length, kLength);
    EXPECT_EQ(lastCode, static_cast<std::uint32_t>(kLength - 1));
    // The original goes first and the copy after it, so each chain of 100000 leaders is taken down
    // on its own, inside the test.
    head.Release();
    copy.Release();
}
