/*
 * Checks the base markup from the outside: its flag word, position, view, leaders, linked items,
 * stored tessellation and the old-style links kept as additional data. The tests build small
 * graphs of reference-counted objects, hand them to a markup, then look at what it holds, at the
 * reference counts, and at the fathers recorded on the targets of its linked items. Adding a
 * linked item registers the markup as a father of the item's target, so tests that link things
 * detach them again before they end. Status 0 means success throughout, and 0xFFFFFFFF means
 * failure.
 */
#include "markup/RkMarkup.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkPolyBrepModel.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkView.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "support/SessionTest.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

// Adds nothing to its base; the name sets the suite under which the cases below are listed.
class MarkupBase : public palvex::test::SessionTest {};

using Markup = RkgCountedPtr<RkMarkup>;
using Link = RkgCountedPtr<RkMarkupLinkedItem>;
using Leader = RkgCountedPtr<RkMarkupLeader>;

// Looks for the father by pointer identity in the target's record. A target without a record and a
// record that does not list the father both give false, so the move test asks
// HasCyclicReferenceFathers separately when it needs to know that the whole record is gone.
bool NamesFather(RkgObjectWithAdditionalData* target, const RkPRCAllBase* father) {
    const RkArrayOfCyclicReferenceFathers* const record = CyclicReferenceFathers(target);
    if (record == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < record->GetCount(); ++i) {
        if (record->GetFather(i) == father) {
            return true;
        }
    }
    return false;
}

// Leaves every registration of the markup, so that targets no longer hold
// it alive (as a model teardown does).
void Detach(RkMarkup& markup) {
    // Takes element 0 and reads the size again on each pass, because a removal shortens the array
    // being walked. An index counting upwards would skip entries. The loop ends only if each
    // removal really takes its item out.
    while (markup.LinkedItems().size != 0) {
        markup.RemoveLinkedItem(markup.LinkedItems().data[0].GetPointer());
    }
}

// The result is not yet held by any counted pointer. SetPosition adopts such a position as it is
// but clones one that somebody already holds, so the callers pass the result straight on.
RkMarkupPositionReference* ReferenceOn(RkMarkupLinkedItem* item) {
    auto* reference = new RkMarkupPositionReference();
    reference->SetLinkedItem(item);
    return reference;
}

}  // namespace

TEST_F(MarkupBase, DefaultsAndReservedSlots) {
    const Markup markup(new RkMarkup());
    EXPECT_EQ(markup->GetPosition(), nullptr);
    EXPECT_EQ(markup->GetView(), nullptr);
    // The default is kept apart from 0, because 0 is an anchor code of its own when the offset of
    // a rich-text note is computed.
    EXPECT_EQ(markup->frameAttachCode, 0xFFFFFFFFu);
    EXPECT_FALSE(markup->IsTextMarkup());
    EXPECT_FALSE(markup->IsDatumMarkup());
    EXPECT_FALSE(markup->IsGdtMarkup());
    EXPECT_FALSE(markup->IsDimensionMarkup());
    EXPECT_FALSE(markup->IsRoughnessMarkup());
    EXPECT_EQ(markup->TextProperties(), nullptr);
    // Both start at 9, so the zeros below prove that the call writes its outputs even for a markup
    // without a specific kind.
    std::uint32_t type = 9;
    std::uint32_t subType = 9;
    EXPECT_EQ(markup->GetMarkupType(type, subType), 0u);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(subType, 0u);
    // There are no leaders to apply the values to, and an empty leader list counts as success.
    const double v[3] = {1, 2, 3};
    EXPECT_EQ(markup->ApplyToLeaders(v), 0u);
}

// Each row runs one setter on a fresh markup and compares the whole word, so a setter that touches
// a neighbouring bit fails too. Bit 2 belongs both to a single-bit accessor and to the three-bit
// field in bits 2 to 4; the second half checks that the two see each other's writes.
TEST_F(MarkupBase, FlagWordAccessorsShareBitTwo) {
    struct Row {
        const char* name;
        void (*set)(RkMarkup&);
        // The complete word expected after the call, not a mask to test against.
        std::uint16_t word;
    };
    // Field values are cut to their width and then shifted. 5 is binary 101, and shifted by two it
    // gives 0x14. 9 is binary 1001, of which three bits keep 001, giving 0x04. 3 in bits 5 and 6
    // gives 0x60.
    const Row rows[] = {
        {"bit 0", [](RkMarkup& m) { m.SetFlagBit0(true); }, 0x0001},
        {"bit 1", [](RkMarkup& m) { m.SetFlagBit1(true); }, 0x0002},
        {"bit 2", [](RkMarkup& m) { m.SetFlagBit2(true); }, 0x0004},
        {"bits 2-4", [](RkMarkup& m) { m.SetFlagBits2To4(5); }, 0x0014},
        {"bits 2-4 masked", [](RkMarkup& m) { m.SetFlagBits2To4(9); }, 0x0004},
        {"bits 5-6", [](RkMarkup& m) { m.SetFlagBits5To6(3); }, 0x0060},
        {"bit 9", [](RkMarkup& m) { m.RaiseFlagBit9(); }, 0x0200},
        {"bit 10", [](RkMarkup& m) { m.SetFlagBit10(true); }, 0x0400},
        {"bit 11", [](RkMarkup& m) { m.SetFlagBit11(true); }, 0x0800},
        {"bit 12", [](RkMarkup& m) { m.SetFlagBit12(true); }, 0x1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkMarkup markup;
        row.set(markup);
        EXPECT_EQ(markup.flagWord, row.word);
    }
    // The shared bit traced through the field: 5 (101) has its lowest bit set, so bit 2 reads
    // true, while 2 (010) clears it. Setting bit 2 turns 010 into 011, which is 3, and clearing it
    // gives 2 again, so the upper two field bits survive the single-bit setter.
    RkMarkup markup;
    markup.SetFlagBits2To4(5);
    EXPECT_TRUE(markup.GetFlagBit2());
    markup.SetFlagBits2To4(2);
    EXPECT_FALSE(markup.GetFlagBit2());
    markup.SetFlagBit2(true);
    EXPECT_EQ(markup.GetFlagBits2To4(), 3u);
    markup.SetFlagBit2(false);
    EXPECT_EQ(markup.GetFlagBits2To4(), 2u);
    // Starting from all ones shows what the setters clear. Switching bit 11 off removes 0x0800.
    // Writing 1 (01) into bits 5 and 6 keeps bit 5 and removes bit 6, 0x0040, which leaves 0xF7BF.
    markup.flagWord = 0xFFFF;
    EXPECT_TRUE(markup.GetFlagBit8());
    EXPECT_EQ(markup.GetFlagBits5To6(), 3u);
    markup.SetFlagBit11(false);
    markup.SetFlagBits5To6(1);
    EXPECT_EQ(markup.flagWord, 0xFFFF & ~0x0800 & ~0x0040);
}

// Whether the position is adopted or cloned depends on whether somebody holds it already. Callers
// that keep their own pointer must therefore read the position back from the markup instead of
// assuming it is theirs.
TEST_F(MarkupBase, PositionIsAdoptedOrClonedAndAReferenceAddsItsItem) {
    const Markup markup(new RkMarkup());
    auto* fresh = new RkMarkupPosition3d(Point3(1, 2, 3));
    EXPECT_EQ(markup->SetPosition(fresh), 0u);
    EXPECT_EQ(markup->GetPosition(), fresh);

    const RkgCountedPtr<RkMarkupPosition> held(new RkMarkupPosition3d(Point3(4, 5, 6)));
    EXPECT_EQ(markup->SetPosition(held.GetPointer()), 0u);
    ASSERT_NE(markup->GetPosition(), held.GetPointer());
    Point3 point;
    ASSERT_EQ(markup->GetPosition()->GetPoint3d(point), 0u);
    EXPECT_EQ(point.z, 6.0);
    // A count of 1 is the local pointer alone: the markup kept the clone and took no reference to
    // the original.
    EXPECT_EQ(held->GetReferenceCount(), 1u);

    const Markup target(new RkMarkup());
    const Link item(new RkMarkupLinkedItem(target));
    EXPECT_EQ(markup->SetPosition(ReferenceOn(item.GetPointer())), 0u);
    ASSERT_EQ(markup->LinkedItems().size, 1u);
    EXPECT_EQ(markup->LinkedItems().data[0], item);
    // Adding the item registered the linking markup with the item's target. The target is itself a
    // markup, which is what makes IsLinkedToMarkup true.
    EXPECT_TRUE(NamesFather(target.GetPointer(), markup.GetPointer()));
    EXPECT_TRUE(markup->IsLinkedToMarkup());

    EXPECT_EQ(markup->SetPosition(nullptr), 0u);
    EXPECT_EQ(markup->GetPosition(), nullptr);
    Detach(*markup);
}

// A leader brings its linked item into the markup when its one and only position is a reference.
// AddLeader then adds that item just as SetPosition does.
TEST_F(MarkupBase, LeaderWithASingleReferencePositionAddsItsItem) {
    const Markup target(new RkMarkup());
    const Link item(new RkMarkupLinkedItem(target));
    const Markup markup(new RkMarkup());
    const Leader single(new RkMarkupLeader());
    single->AddPosition(ReferenceOn(item.GetPointer()));
    ASSERT_EQ(markup->AddLeader(single.GetPointer()), 0u);
    ASSERT_EQ(markup->LinkedItems().size, 1u);
    EXPECT_EQ(markup->LinkedItems().data[0], item);

    // The reference comes first here, but a second, plain position follows, so the item must stay
    // out and the count stays at 1.
    const Link other(new RkMarkupLinkedItem(target));
    const Leader two(new RkMarkupLeader());
    two->AddPosition(ReferenceOn(other.GetPointer()));
    two->AddPosition(new RkMarkupPosition3d());
    ASSERT_EQ(markup->AddLeader(two.GetPointer()), 0u);
    EXPECT_EQ(markup->LinkedItems().size, 1u);
    Detach(*markup);
}

// A clone gets its own linked items, position and leader chain. References inside the clone that
// pointed at an item of the source must then be turned to the clone's item at the same index, or
// editing the copy would reach into the source.
TEST_F(MarkupBase, CopyReaimsPositionLeadersAndChainsAtTheCopysItems) {
    const Markup targetA(new RkMarkup()), targetB(new RkMarkup());
    const Link first(new RkMarkupLinkedItem(targetA));
    const Link second(new RkMarkupLinkedItem(targetB));
    // Shares its target with the first item but is not added to the source. It shows that items
    // are matched by identity and not by what they point at.
    const Link outside(new RkMarkupLinkedItem(targetA));
    const RkgCountedPtr<RkView> view(new RkView());
    const Markup source(new RkMarkup());
    source->AddLinkedItem(first.GetPointer());
    source->AddLinkedItem(second.GetPointer());
    source->SetPosition(ReferenceOn(second.GetPointer()));
    // Set so that the copy has a view to leave out: the clone is expected to have none.
    source->SetView(view.GetPointer());

    // No linked item is set on this leader directly. The checks below still expect one, because
    // its single reference position supplies it.
    const Leader leader(new RkMarkupLeader());
    leader->AddPosition(ReferenceOn(first.GetPointer()));
    const Leader chained(new RkMarkupLeader());
    chained->SetLinkedItem(second.GetPointer());
    const Leader stray(new RkMarkupLeader());
    stray->SetLinkedItem(outside.GetPointer());
    // The followers hang on the first leader and are not listed by the markup themselves, so the
    // copy has one leader in its list and the rest must be reached through GetNextLeader.
    leader->SetNextLeader(chained.GetPointer());
    chained->SetNextLeader(stray.GetPointer());
    source->AddLeader(leader.GetPointer());

    const Markup copy(source->Clone());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->LinkedItems().size, 2u);
    // The clone keeps the order of the items, so index 0 and 1 correspond to the first and second
    // item of the source.
    RkMarkupLinkedItem* const copyFirst = copy->LinkedItems().data[0].GetPointer();
    RkMarkupLinkedItem* const copySecond = copy->LinkedItems().data[1].GetPointer();
    EXPECT_NE(copyFirst, first.GetPointer());
    EXPECT_EQ(copySecond->GetMainTarget(), targetB.GetPointer());
    EXPECT_EQ(copy->GetView(), nullptr);

    ASSERT_NE(copy->GetPosition(), source->GetPosition());
    // The cast relies on the clone keeping the class of the source's position. The next check
    // makes sure that turning the copy's reference left the source's own reference alone.
    EXPECT_EQ(static_cast<RkMarkupPositionReference*>(copy->GetPosition())->GetLinkedItem(), copySecond);
    EXPECT_EQ(static_cast<RkMarkupPositionReference*>(source->GetPosition())->GetLinkedItem(), second.GetPointer());

    ASSERT_EQ(copy->Leaders().size, 1u);
    RkMarkupLeader* const copyLeader = copy->Leaders().data[0].GetPointer();
    EXPECT_NE(copyLeader, leader.GetPointer());
    EXPECT_EQ(copyLeader->GetLinkedItem(), copyFirst);
    EXPECT_EQ(static_cast<RkMarkupPositionReference&>(*copyLeader->Positions().data[0]).GetLinkedItem(), copyFirst);
    RkMarkupLeader* const copyChained = copyLeader->GetNextLeader().GetPointer();
    ASSERT_NE(copyChained, nullptr);
    EXPECT_NE(copyChained, chained.GetPointer());
    EXPECT_EQ(copyChained->GetLinkedItem(), copySecond);
    // Not among the source's items: left as the clone made it.
    EXPECT_EQ(copyChained->GetNextLeader()->GetLinkedItem(), outside.GetPointer());
    // The source keeps its own.
    EXPECT_EQ(leader->GetLinkedItem(), first.GetPointer());
    EXPECT_EQ(chained->GetLinkedItem(), second.GetPointer());

    // Copy and source are both registered with the targets, so each has to leave on its own.
    Detach(*copy);
    Detach(*source);
}

// Mended: the move leaves no reference behind in the source, and every moved
// item's father registration names the target.
TEST_F(MarkupBase, TakeContentFromMovesEverythingButTheFrameSize) {
    // Serves as the link target, so that its father record can be watched as it passes from the
    // source to the target of the move.
    const Markup entity(new RkMarkup());
    const Link item(new RkMarkupLinkedItem(entity));
    const Leader leader(new RkMarkupLeader());
    const RkgCountedPtr<RkView> view(new RkView());
    const RkgCountedPtr<RkMarkupTessData> buffer(new RkMarkupTessData());
    const Markup source(new RkMarkup());
    source->AddLinkedItem(item.GetPointer());
    source->AddLeader(leader.GetPointer());
    auto* position = new RkMarkupPosition3d(Point3(1, 1, 1));
    source->SetPosition(position);
    source->SetView(view.GetPointer());
    source->SetTessellation(buffer.GetPointer());
    source->angle = 12.5;
    source->reservedValue = 4;
    source->secondFlagWord = 3;
    source->frameAttachCode = 21;
    source->flagWord = 0x0404;
    source->frameHeight = 7.0;
    source->frameWidth = 8.0;
    source->SetSpecificBaseData(new RkSpecificBaseData());
    source->AddAdditionalData(new RkgAdditionalDataBaseTypes(555, 0, 0));

    const Markup target(new RkMarkup());
    ASSERT_EQ(target->TakeContentFrom(*source), 0u);
    // The very same object has changed hands; a clone would have another address.
    EXPECT_EQ(target->GetPosition(), position);
    EXPECT_EQ(source->GetPosition(), nullptr);
    ASSERT_EQ(target->LinkedItems().size, 1u);
    EXPECT_EQ(target->LinkedItems().data[0], item);
    EXPECT_EQ(source->LinkedItems().size, 0u);
    ASSERT_EQ(target->Leaders().size, 1u);
    EXPECT_EQ(source->Leaders().size, 0u);
    // The two references are the local pointer and the new owner. A count of 3 would mean that the
    // source still holds the item.
    EXPECT_EQ(item->GetReferenceCount(), 2u);
    EXPECT_EQ(leader->GetReferenceCount(), 2u);
    EXPECT_EQ(target->GetView(), view.GetPointer());
    EXPECT_EQ(source->GetView(), nullptr);
    EXPECT_EQ(target->GetTessellation(), buffer);
    EXPECT_FALSE(source->GetTessellation());
    EXPECT_EQ(buffer->GetReferenceCount(), 2u);
    EXPECT_EQ(target->angle, 12.5);
    EXPECT_EQ(target->reservedValue, 4u);
    EXPECT_EQ(target->secondFlagWord, 3u);
    EXPECT_EQ(target->frameAttachCode, 21u);
    EXPECT_EQ(target->flagWord, 0x0404u);
    EXPECT_TRUE(target->IsLinkedToMarkup());
    // The frame size stays behind: the source had 7 and 8, while the target keeps its initial
    // zeros.
    EXPECT_EQ(target->frameHeight, 0.0);
    EXPECT_EQ(target->frameWidth, 0.0);
    // The base data does not travel by pointer as the position does; the target ends up with an
    // object of its own.
    ASSERT_NE(target->GetSpecificBaseData(), nullptr);
    EXPECT_NE(target->GetSpecificBaseData(), source->GetSpecificBaseData());
    EXPECT_GE(target->FindAdditionalData(555), 0);
    EXPECT_TRUE(NamesFather(entity.GetPointer(), target.GetPointer()));
    EXPECT_FALSE(NamesFather(entity.GetPointer(), source.GetPointer()));
    Detach(*target);
    // The target was the last father on record, so after detaching the record itself must be gone
    // and not merely be empty.
    EXPECT_FALSE(HasCyclicReferenceFathers(entity.GetPointer()));
}

TEST_F(MarkupBase, TessellationRequestsWithoutARepresentationFailAndKeepWhatIsThere) {
    // A plain markup has no representation class: nothing is kept.
    const Markup plain(new RkMarkup());
    RkMarkupTessRecord record;
    EXPECT_EQ(plain->ComputeTessellation(&record), 0xFFFFFFFFu);
    EXPECT_FALSE(plain->GetTessellation());
    RkMarkupTessParam parameters;
    // The request on the markup's own buffer empties it before failing.
    const RkgCountedPtr<RkMarkupTessData> old(new RkMarkupTessData());
    old->BeginPolyLine();
    old->AddPolyLinePoint(Point3(1, 2, 3));
    old->EndPolyLine();
    plain->SetTessellation(old.GetPointer());
    EXPECT_EQ(plain->Tessellate(&parameters, 0), 0xFFFFFFFFu);
    EXPECT_EQ(plain->GetTessellation(), old);
    // The failed request keeps the buffer object attached but has already emptied it, so a failure
    // is not without effect on the old content.
    EXPECT_EQ(old->Codes().size, 0u);

    // A graphics markup is drawn; its source graphics go unless the record
    // keeps them.
    for (const std::uint8_t keep : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(keep);
        // Built anew for each value, because a pass with 0 strips the stored tessellation from the
        // model it draws.
        const RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics());
        const RkgCountedPtr<RkPolyBrepModel> drawn(new RkPolyBrepModel());
        drawn->SetStoredTessellation(new RkStoredTessData());
        graphics->SetGraphics(drawn.GetPointer());
        record.KeepSource = keep;
        EXPECT_EQ(graphics->ComputeTessellation(&record), 0u);
        EXPECT_TRUE(graphics->GetTessellation());
        EXPECT_EQ(static_cast<bool>(drawn->GetStoredTessellation()), keep != 0);
    }

    // A markup holding a buffer keeps it untouched.
    const RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics());
    // Left empty on purpose: any drawing would add codes, so a size of 0 after success shows that
    // the request returned without drawing. Tessellate differs, as it empties an existing buffer
    // first.
    const RkgCountedPtr<RkMarkupTessData> buffer(new RkMarkupTessData());
    graphics->SetTessellation(buffer.GetPointer());
    record.KeepSource = 0;
    EXPECT_EQ(graphics->ComputeTessellation(&record), 0u);
    EXPECT_EQ(graphics->GetTessellation(), buffer);
    EXPECT_EQ(buffer->Codes().size, 0u);
}

TEST_F(MarkupBase, CopyTessellationFromClonesOrClears) {
    const Markup source(new RkMarkup());
    const Markup markup(new RkMarkup());
    const RkgCountedPtr<RkMarkupTessData> buffer(new RkMarkupTessData());
    buffer->BeginPolyLine();
    buffer->AddPolyLinePoint(Point3(1, 2, 3));
    buffer->EndPolyLine();
    source->SetTessellation(buffer.GetPointer());
    EXPECT_EQ(markup->CopyTessellationFrom(*source), 0u);
    ASSERT_TRUE(markup->GetTessellation());
    EXPECT_NE(markup->GetTessellation(), buffer);
    // One polyline point takes three floats, so the content was cloned along with the object.
    EXPECT_EQ(markup->GetTessellation()->Floats().size, 3u);

    // A source without a buffer clears the destination; the earlier clone must not stay behind.
    const Markup empty(new RkMarkup());
    EXPECT_EQ(markup->CopyTessellationFrom(*empty), 0u);
    EXPECT_FALSE(markup->GetTessellation());
    markup->SetTessellation(buffer.GetPointer());
    markup->ClearTessellation();
    EXPECT_FALSE(markup->GetTessellation());
    // Held by the local pointer and the source. Clearing the markup gave back its reference.
    EXPECT_EQ(buffer->GetReferenceCount(), 2u);
}

// The old-style links sit in one array, stored as additional data under kRkAttachedObjectKey. The
// functions that take a markup pointer handle the typed array, those that take a reference handle
// the bare object, and both must work on that same entry.
TEST_F(MarkupBase, OldStyleLinksShareOneEntryWithTheUntypedForm) {
    const Markup markup(new RkMarkup());
    const RkgCountedPtr<RkOldMarkupLinkedItem> a(new RkOldMarkupLinkedItem());
    const RkgCountedPtr<RkOldMarkupLinkedItem> b(new RkOldMarkupLinkedItem());
    AddOldMarkupLinkedItem(markup.GetPointer(), a);
    AddOldMarkupLinkedItem(markup.GetPointer(), b);
    RkgCountedPtr<RkArrayOfOldMarkupLinkedItem> items;
    GetOldMarkupLinkedItems(markup.GetPointer(), items);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->Items().size, 2u);
    // The same address shows that the getter hands out the stored array itself and not a copy, so
    // changes made through it are seen by the markup.
    EXPECT_EQ(OldMarkupLinkedItems(*markup).GetPointer(), items.GetPointer());

    RemoveOldMarkupLinkedItem(markup.GetPointer(), a);
    EXPECT_GE(markup->FindAdditionalData(kRkAttachedObjectKey), 0);
    // Taking out the last link drops the whole entry, while the removal before it left the entry
    // in place.
    RemoveOldMarkupLinkedItem(markup.GetPointer(), b);
    EXPECT_LT(markup->FindAdditionalData(kRkAttachedObjectKey), 0);
    // The array is still held by the local pointer, so a count of 1 means the link was really
    // taken out of it and not just lost with the entry.
    EXPECT_EQ(a->GetReferenceCount(), 1u);

    // A holder that holds nothing is filled, not doubled.
    SetOldMarkupLinkedItems(*markup, nullptr);
    AddOldMarkupLinkedItem(markup.GetPointer(), a);
    GetOldMarkupLinkedItems(markup.GetPointer(), items);
    ASSERT_TRUE(items);
    EXPECT_EQ(items->Items().size, 1u);
    // Only the entry goes. The local pointer keeps the array alive, and it is stored again as a
    // whole below.
    markup->RemoveAdditionalData(kRkAttachedObjectKey);
    EXPECT_LT(markup->FindAdditionalData(kRkAttachedObjectKey), 0);

    // Whole arrays: stored and fetched; an entry holding no array fetches
    // null.
    SetOldMarkupLinkedItems(markup.GetPointer(), items);
    RkgCountedPtr<RkArrayOfOldMarkupLinkedItem> fetched;
    GetOldMarkupLinkedItems(markup.GetPointer(), fetched);
    EXPECT_EQ(fetched, items);
    // An object of another class under the same key. The typed getter has to check the class, and
    // it must overwrite the array still held from the previous fetch with null.
    const RkgCountedPtr<RkMarkup> notAnArray(new RkMarkup());
    SetOldMarkupLinkedItems(*markup, notAnArray.GetPointer());
    GetOldMarkupLinkedItems(markup.GetPointer(), fetched);
    EXPECT_FALSE(fetched);
    // The copying form meets the same foreign object and gives an empty list.
    RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> copied;
    CopyOldMarkupLinkedItems(markup.GetPointer(), copied);
    EXPECT_EQ(copied.size, 0u);
    // Removal goes by the key, so it works even though the entry holds no array.
    RemoveOldMarkupLinkedItems(markup.GetPointer());
    EXPECT_FALSE(OldMarkupLinkedItems(*markup));
}
