/*
 * Checks who holds whom when markups are linked. A linked item points to a main and a second
 * target, and adding a father through the item enters that father, with a use count, in a record
 * kept on each target that supports one. Such an entry holds a reference to the father, so a link
 * and its markup must be detached before the counts can drop back to the local handles. The tests
 * follow these records and reference counts through retargeting, adding, removing and cloning,
 * then cover leaders, old linked items and the copies of smaller classes.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "base/RkCyclicReferenceFathers.h"
#include "geometry/RkCoordinateSystem.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "markup/RkRow.h"
#include "model/RkView.h"
#include "support/DynamicType.h"

namespace {

using Markup = RkgCountedPtr<RkMarkup>;
using Link = RkgCountedPtr<RkMarkupLinkedItem>;

// Gives 0 both when the target has no record and when the record does not list this father. Tests
// that need the record itself to be gone ask HasCyclicReferenceFathers instead.
std::uint32_t UseCount(RkgObjectWithAdditionalData* target, const RkPRCAllBase* father) {
    const RkArrayOfCyclicReferenceFathers* const record = CyclicReferenceFathers(target);
    if (record == nullptr) {
        return 0;
    }
    for (std::uint32_t i = 0; i < record->GetCount(); ++i) {
        if (record->GetFather(i) == father) {
            return record->GetUseCount(i);
        }
    }
    return 0;
}

}  // namespace

TEST(RkMarkupLinkedItem, SetTargetsMovesTheFatherToTheNewTargets) {
    const Markup oldMain(new RkMarkup()), oldSecond(new RkMarkup());
    const Markup newMain(new RkMarkup()), newSecond(new RkMarkup());
    const Markup father(new RkMarkup());
    const Link link(new RkMarkupLinkedItem(oldMain));
    link->SetSecondTarget(oldSecond.GetPointer());
    // The father has to be registered on the old targets first, or there would be nothing for
    // SetTargets to move.
    ASSERT_EQ(link->AddReferenceFather(father.GetPointer(), true), 0u);

    // Mind the argument order: the second target comes before the main one.
    EXPECT_EQ(link->SetTargets(newSecond.GetPointer(), newMain.GetPointer(), father.GetPointer()), 0u);
    EXPECT_EQ(UseCount(oldMain.GetPointer(), father.GetPointer()), 0u);
    EXPECT_EQ(UseCount(oldSecond.GetPointer(), father.GetPointer()), 0u);
    EXPECT_EQ(UseCount(newMain.GetPointer(), father.GetPointer()), 1u);
    EXPECT_EQ(UseCount(newSecond.GetPointer(), father.GetPointer()), 1u);
    EXPECT_EQ(link->GetMainTarget(), newMain.GetPointer());
    // Only the local handle is left, so the link has let go of its old main target.
    EXPECT_EQ(oldMain->GetReferenceCount(), 1u);

    // Both null: only detaches.
    EXPECT_EQ(link->SetTargets(nullptr, nullptr, father.GetPointer()), 0xFFFFFFFFu);
    // The detaching took place although the call answered 0xFFFFFFFF, so that value alone does not
    // mean that nothing changed. With its last father gone, the whole record disappears.
    EXPECT_FALSE(HasCyclicReferenceFathers(newMain.GetPointer()));
    EXPECT_FALSE(HasCyclicReferenceFathers(newSecond.GetPointer()));
    // The entries on the targets held references to the father; a count of 1 shows that all of
    // them were released.
    EXPECT_EQ(father->GetReferenceCount(), 1u);
}

TEST(RkMarkupLinkedItem, TargetThatKeepsNoFathersIsRefusedAfterTheSecondIsRegistered) {
    const RkgCountedPtr<RkView> view(new RkView());
    const Markup context(new RkMarkup());
    const Markup father(new RkMarkup());
    RkMarkupLinkedItem link{RkgCountedPtr<RkPRCAllBase>(view.GetPointer())};
    link.SetSecondTarget(context.GetPointer());
    EXPECT_EQ(link.AddReferenceFather(father.GetPointer(), true), 0xFFFFFFFFu);
    // The refusal does not undo the first half: the second target is registered before the main
    // one and stays so. A caller must still remove the father after a failed call.
    EXPECT_EQ(UseCount(context.GetPointer(), father.GetPointer()), 1u);
    EXPECT_FALSE(HasCyclicReferenceFathers(view.GetPointer()));
    // Removal answers 0xFFFFFFFF for the view as well, yet still clears the second target.
    EXPECT_EQ(link.RemoveReferenceFather(father.GetPointer(), true), 0xFFFFFFFFu);
    EXPECT_FALSE(HasCyclicReferenceFathers(context.GetPointer()));
}

TEST(RkMarkupLinkedItem, CopyKeepsTargetsFlagsAndValueButNoSymbol) {
    const Markup main(new RkMarkup()), context(new RkMarkup());
    RkMarkupLinkedItem source(main);
    source.SetSecondTarget(context.GetPointer());
    source.SetFlagBit1(true);
    source.SetFlagBit3(true);
    source.SetValue(42);
    source.SetSymbol(new RkLeaderSymbol());
    const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
    source.SetCoordinateSystem(system.GetPointer());
    const RkMarkupLinkedItem copy(source);
    EXPECT_EQ(copy.GetCoordinateSystem(), system.GetPointer());
    EXPECT_EQ(copy.GetMainTarget(), main.GetPointer());
    EXPECT_EQ(copy.GetSecondTarget(), context.GetPointer());
    // Bits 1 and 3 are 0x02 and 0x08, together 0x0A.
    EXPECT_EQ(copy.GetFlags(), 0x0Au);
    EXPECT_EQ(copy.GetValue(), 42u);
    EXPECT_EQ(copy.GetSymbol(), nullptr);
    // The symbol is left behind, not moved: the source still has it.
    EXPECT_NE(source.GetSymbol(), nullptr);
    // Copying a link registers no father on the targets; that remains a separate step for whoever
    // takes the copy.
    EXPECT_FALSE(HasCyclicReferenceFathers(main.GetPointer()));
}

TEST(RkMarkup, AddLinkedItemOnceRegistersOnceAndMarksEntityLinks) {
    const Markup markup(new RkMarkup());
    const Markup otherMarkup(new RkMarkup());
    const RkgCountedPtr<RkView> entity(new RkView());
    const Link toMarkup(new RkMarkupLinkedItem(otherMarkup));
    const Link toEntity(new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(entity.GetPointer())));

    EXPECT_EQ(markup->AddLinkedItem(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(markup->AddLinkedItem(toMarkup.GetPointer()), 0u);
    // Adding the same item again answers 0 but changes nothing: the list keeps one entry and the
    // use count stays 1. AddLeader differs and refuses a duplicate.
    EXPECT_EQ(markup->AddLinkedItem(toMarkup.GetPointer()), 0u);
    EXPECT_EQ(markup->LinkedItems().size, 1u);
    EXPECT_EQ(UseCount(otherMarkup.GetPointer(), markup.GetPointer()), 1u);
    EXPECT_FALSE(markup->IsLinkedToEntity());
    // The call succeeds although a view accepts no fathers, as the refused registration above
    // shows.
    EXPECT_EQ(markup->AddLinkedItem(toEntity.GetPointer()), 0u);
    EXPECT_TRUE(markup->IsLinkedToEntity());

    EXPECT_EQ(markup->RemoveLinkedItem(toMarkup.GetPointer()), 0u);
    EXPECT_EQ(markup->RemoveLinkedItem(toMarkup.GetPointer()), 0xFFFFFFFFu);
    EXPECT_FALSE(HasCyclicReferenceFathers(otherMarkup.GetPointer()));
    EXPECT_EQ(toMarkup->GetReferenceCount(), 1u);
    // Removing the link to a markup must not clear the mark, because the link to the view is still
    // in the list.
    EXPECT_TRUE(markup->IsLinkedToEntity());
}

TEST(RkMarkup, CloneMakesNewLinkedItemsRegisteredForTheCopy) {
    const Markup target(new RkMarkup());
    const Markup source(new RkMarkup());
    const Link link(new RkMarkupLinkedItem(target));
    source->AddLinkedItem(link.GetPointer());
    source->angle = 30.0;
    source->flagWord = 0x0404;
    const RkgCountedPtr<RkMarkupTessData> tessellation(new RkMarkupTessData());
    source->SetTessellation(tessellation.GetPointer());

    const Markup copy(source->Clone());
    ASSERT_EQ(copy->LinkedItems().size, 1u);
    // Borrowed from the copy's list, so it is valid only while the copy keeps the item.
    RkMarkupLinkedItem* const copied = copy->LinkedItems().data[0].GetPointer();
    EXPECT_NE(copied, link.GetPointer());
    EXPECT_EQ(copied->GetMainTarget(), target.GetPointer());
    // Source and copy each have an entry of their own on the shared target, so detaching one
    // leaves the other in place.
    EXPECT_EQ(UseCount(target.GetPointer(), copy.GetPointer()), 1u);
    EXPECT_EQ(UseCount(target.GetPointer(), source.GetPointer()), 1u);
    EXPECT_EQ(copy->angle, 30.0);
    EXPECT_EQ(copy->flagWord, 0x0404u);
    // Unlike the linked items, the tessellation is shared: both markups hold the same object.
    EXPECT_EQ(copy->GetTessellation(), tessellation);

    // The registrations hold both markups; detach them as a model teardown does.
    copied->SetTargets(nullptr, nullptr, copy.GetPointer());
    link->SetTargets(nullptr, nullptr, source.GetPointer());
    EXPECT_EQ(copy->GetReferenceCount(), 1u);
}

TEST(RkMarkup, AddLeaderOnceAndDetachOldLinksFromLeadersAndMarkup) {
    const Markup markup(new RkMarkup());
    const RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    EXPECT_EQ(markup->AddLeader(nullptr), 0xFFFFFFFFu);
    // The leader must belong to the markup before the removal below, which reaches the leader's
    // old link through the markup.
    EXPECT_EQ(markup->AddLeader(leader.GetPointer()), 0u);
    EXPECT_EQ(markup->AddLeader(leader.GetPointer()), 0xFFFFFFFFu);

    const RkgCountedPtr<RkOldMarkupLinkedItem> onLeader(new RkOldMarkupLinkedItem());
    const RkgCountedPtr<RkOldMarkupLinkedItem> onMarkup(new RkOldMarkupLinkedItem());
    AddOldMarkupLinkedItem(leader.GetPointer(), onLeader);
    AddOldMarkupLinkedItem(markup.GetPointer(), onMarkup);
    // The repeated add leaves one entry, as the size of 1 below shows.
    AddOldMarkupLinkedItem(markup.GetPointer(), onMarkup);
    EXPECT_EQ(LeaderOldLinkedItem(leader.GetPointer()), onLeader.GetPointer());

    RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> copied;
    CopyOldMarkupLinkedItems(markup.GetPointer(), copied);
    ASSERT_EQ(copied.size, 1u);
    EXPECT_EQ(copied.data[0], onMarkup);

    markup->RemoveAllOldMarkupLinkedItems();
    EXPECT_EQ(LeaderOldLinkedItem(leader.GetPointer()), nullptr);
    // Reusing the filled array shows that the function replaces its content. It also drops the
    // handle from the first call, without which onMarkup would still count 2 below.
    CopyOldMarkupLinkedItems(markup.GetPointer(), copied);
    EXPECT_EQ(copied.size, 0u);
    EXPECT_EQ(onLeader->GetReferenceCount(), 1u);
    EXPECT_EQ(onMarkup->GetReferenceCount(), 1u);
}

TEST(RkOldMarkupLinkedItem, IsALinkedItemOfItsOwnKind) {
    const RkOldMarkupLinkedItem link;
    EXPECT_EQ(link.GetType(), 1000602u);
    EXPECT_TRUE(link.IsOfType(1000043));
    EXPECT_FALSE(link.IsOfType(1000076));
}

TEST(RkMarkupTessData, CopyKeepsTheBehaviourByte) {
    RkMarkupTessData source;
    EXPECT_FALSE(source.IsKeptOutOfViews());
    // The answer of IsKeptOutOfViews comes from this byte: it is false on a fresh object and true
    // with 0x11, so a copy that lost the byte would change it.
    source.SetBehaviour(0x11);
    const RkMarkupTessData copy(source);
    EXPECT_EQ(copy.GetBehaviour(), 0x11u);
    EXPECT_TRUE(copy.IsKeptOutOfViews());
}

TEST(RkRow, CloneKeepsTheRowClass) {
    // The handles all have the base type, so a class without its own Clone would quietly come back
    // as a plain RkRow. Only the dynamic type reveals that.
    const RkgCountedPtr<RkRow> rows[] = {new RkRow(), new RkDrwRow(), new RkDftRow()};
    for (const RkgCountedPtr<RkRow>& row : rows) {
        const RkgCountedPtr<RkRow> clone(row->Clone());
        EXPECT_NE(clone.GetPointer(), row.GetPointer());
        EXPECT_EQ(palvex::test::DynamicType(*clone.GetPointer()), palvex::test::DynamicType(*row.GetPointer()));
    }
}
