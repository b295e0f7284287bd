// Fathers whose linked items target an object: the object clears those links
// when it detaches (destruction or explicit removal), and IsLinkedFrom finds them.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkPRCBase.h"
#include "markup/RkMarkupLinkedItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

// A father showing the linked items it holds.
class LinkHolder : public RkPRCBase {
public:
    // The pointer leads into the holder's own array, so a link that is emptied through it is seen
    // empty in the holder as well.
    RkgCountedPtr<RkMarkupLinkedItem>* GetLinkedItems(std::uint32_t& count) override {
        count = links.size;
        return links.data;
    }

    // The new link counts its target, so each call raises the target's reference count by one. The
    // returned pointer is borrowed: the array holds the counted reference, and the link lives only
    // as long as that or another reference does.
    RkMarkupLinkedItem* Link(RkPRCAllBase* target) {
        RkMarkupLinkedItem* const link = new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(target));
        links.Append(RkgCountedPtr<RkMarkupLinkedItem>(link));
        return link;
    }

    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> links;
};

TEST(IsLinkedFrom, AnswersWhetherAnyLinkedItemTargetsTheObject) {
    const RkgCountedPtr<LinkHolder> holder(new LinkHolder());
    const RkgCountedPtr<RkPRCAllBase> target(new RkPRCBase());
    const RkgCountedPtr<RkPRCAllBase> other(new RkPRCBase());
    const RkgCountedPtr<RkPRCAllBase> unlinked(new RkPRCBase());
    // The other object is linked first, so finding the target means searching past the first item.
    holder->Link(other.GetPointer());
    holder->Link(target.GetPointer());

    EXPECT_TRUE(IsLinkedFrom(target.GetPointer(), holder.GetPointer()));
    EXPECT_TRUE(IsLinkedFrom(other.GetPointer(), holder.GetPointer()));
    EXPECT_FALSE(IsLinkedFrom(unlinked.GetPointer(), holder.GetPointer()));
    EXPECT_FALSE(IsLinkedFrom(target.GetPointer(), nullptr));
    EXPECT_FALSE(IsLinkedFrom(holder.GetPointer(), unlinked.GetPointer())) << "no linked items at all";
}

TEST(RkCyclicReferenceFathers, DestroyingATargetEmptiesOnlyTheLinksToItWithoutASecondDeletion) {
    const RkgCountedPtr<LinkHolder> holder(new LinkHolder());
    const RkgCountedPtr<RkPRCAllBase> bystander(new RkPRCBase());
    // A plain pointer, because the test deletes the object itself; a counted pointer here would
    // delete it again at the end of the test.
    RkPRCBase* const target = new RkPRCBase();
    RkMarkupLinkedItem* const toTarget = holder->Link(target);
    RkMarkupLinkedItem* const toBystander = holder->Link(bystander.GetPointer());
    AddCyclicReferenceFather(target, holder.GetPointer());
    // The one reference is the link's. Registering the holder as a father adds none.
    ASSERT_EQ(target->GetReferenceCount(), 1u);

    // Deleted while the link still counts it: the link must let go without
    // releasing (that would delete the object a second time).
    delete target;
    EXPECT_EQ(toTarget->GetMainTarget(), nullptr);
    EXPECT_EQ(toBystander->GetMainTarget(), bystander.GetPointer());
    // One reference from the test's own pointer and one from its link, which the target's end left
    // alone.
    EXPECT_EQ(bystander->GetReferenceCount(), 2u);
    EXPECT_FALSE(IsLinkedFrom(target, holder.GetPointer()));
}

TEST(RkCyclicReferenceFathers, ExplicitRemovalEmptiesTheLinksAndGivesBackTheirReferences) {
    const RkgCountedPtr<LinkHolder> holder(new LinkHolder());
    const RkgCountedPtr<RkPRCAllBase> target(new RkPRCBase());
    RkMarkupLinkedItem* const first = holder->Link(target.GetPointer());
    RkMarkupLinkedItem* const second = holder->Link(target.GetPointer());
    AddCyclicReferenceFather(target.GetPointer(), holder.GetPointer());
    // The test's pointer and two links make 3. Two links to the same object from one holder show
    // that the removal does not stop at the first match.
    ASSERT_EQ(target->GetReferenceCount(), 3u);

    target->RemoveCyclicReferenceFathers();
    EXPECT_EQ(first->GetMainTarget(), nullptr);
    EXPECT_EQ(second->GetMainTarget(), nullptr);
    // Here the object lives on, so the emptied links do release it: 3 minus 2 leaves the test's
    // own reference.
    EXPECT_EQ(target->GetReferenceCount(), 1u);
    EXPECT_FALSE(HasCyclicReferenceFathers(target.GetPointer()));
    // Once the last father is gone, no empty record stays attached to the object.
    EXPECT_EQ(target->GetAdditionalDataList(), nullptr);
}

}  // namespace
