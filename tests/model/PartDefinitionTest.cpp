/*
 * Checks what a part definition holds and how it treats it: representation items and their marks,
 * feature-based entities, annotation trees, views, and the conversion and tessellation that follow
 * a read. Probe items report the calls that reach them to one shared record, so a test that counts
 * calls resets it first. The destruction tests put the part in an inner block and keep items,
 * links and markups outside, so that they can look at what the part's end has undone. The writer
 * test changes a table that other tests share and has to put the old entry back.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/ProductStructureTestItems.h"
#include "model/RkGeometricSet.h"
#include "model/RkPartDefinition.h"
#include "model/RkView.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkReadParameters.h"
#include "plugins/writers/WriterEntryTable.h"

using palvex::test::Probe;
using palvex::test::Probes;
using palvex::test::ResetProbes;

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using EntityPtr = RkgCountedPtr<RkAnnotationEntity>;

// The mark is a bit in the item's specific base data and not in the item itself. An item that no
// part has taken yet may have no such record, so false covers both a missing record and an unset
// bit.
bool Marked(const RkRepresentationItem& item) {
    const RkSpecificBaseData* record = item.GetSpecificBaseData();
    return record != nullptr && (record->GetBehaviour() & kRkAdoptedItemBit) != 0;
}

RkgArray<std::uint32_t> Path(std::initializer_list<std::uint32_t> indices) {
    RkgArray<std::uint32_t> path;
    for (const std::uint32_t index : indices) {
        path.Append(index);
    }
    return path;
}

}  // namespace

TEST(RkPartDefinition, StartsEmptyAndRefusesWhatItCannotHold) {
    RkPartDefinition part;
    EXPECT_EQ(part.GetType(), kRkPartDefinitionType);
    EXPECT_EQ(part.GetPRCType(), 311u);
    // The type test accepts the class's own type and its base types, while an unrelated type is
    // refused below.
    for (const std::uint32_t type : {kRkPartDefinitionType, kRkStepType, kRkMemoryManageableObjectType}) {
        EXPECT_TRUE(part.IsOfType(type)) << type;
    }
    EXPECT_FALSE(part.IsOfType(kRkModelFileType));
    EXPECT_FALSE(part.IsBoundingBoxValid());
    EXPECT_EQ(part.GetTessellation(), nullptr);
    EXPECT_EQ(part.AddDrawing(nullptr), 200u);
    EXPECT_EQ(part.Write(nullptr), 0xFFFFFFFFu) << "no writer bound";

    part.AddRepresentationItem(Probe(), false);
    // The part holds one item, so index 1 is just past the end. It is answered with -1 and removes
    // nothing.
    EXPECT_EQ(part.RemoveRepresentationItemAt(1), -1);
    part.AddPointToBox(1, 2, 3);
    // Status 4 leaves the contents alone, while 5 below drops the items and makes the bounding box
    // invalid again. The box had become valid through the single point added above.
    part.SetLoadStatus(4);
    EXPECT_EQ(part.RepresentationItems().size, 1u) << "only unknown and error unload";
    EXPECT_TRUE(part.IsBoundingBoxValid());
    part.SetLoadStatus(5);
    EXPECT_EQ(part.RepresentationItems().size, 0u);
    EXPECT_FALSE(part.IsBoundingBoxValid());
}

TEST(RkPartDefinition, MarkingAnItemTwiceAppendsAMarkedClone) {
    RkPartDefinition part;
    const ItemPtr item = Probe();
    part.AddRepresentationItem(item, true);
    // The item already carries the mark from the first call, so this call adds a clone with a mark
    // of its own and leaves the first entry as it was.
    part.AddRepresentationItem(item, true);
    // A reference to the part's live list and not a snapshot: the size read at the end of the test
    // includes the items added later.
    const auto& items = part.RepresentationItems();
    ASSERT_EQ(items.size, 2u);
    EXPECT_EQ(items.data[0].GetPointer(), item.GetPointer());
    EXPECT_NE(items.data[1].GetPointer(), item.GetPointer());
    EXPECT_TRUE(Marked(*items.data[0]));
    EXPECT_TRUE(Marked(*items.data[1]));

    const ItemPtr plain = Probe();
    part.AddRepresentationItem(plain, false);
    ASSERT_NE(plain->GetSpecificBaseData(), nullptr) << "every held item gets a record";
    EXPECT_FALSE(Marked(*plain));
    // A null item is ignored, so the count stays at three: the item, its clone and the plain one.
    part.AddRepresentationItem(nullptr, true);
    EXPECT_EQ(items.size, 3u);
}

TEST(RkPartDefinition, RemovingAResultItemDropsTheFeatureBasedEntitiesThatListIt) {
    RkPartDefinition part;
    const ItemPtr result(new RkGeometricSet);
    const ItemPtr other(new RkGeometricSet);
    part.AddRepresentationItem(result, false);
    part.AddRepresentationItem(other, false);
    RkgCountedPtr<RkOldFeatureBasedEntity> owner(new RkOldFeatureBasedEntity);
    RkgCountedPtr<RkOldFeatureBasedEntity> bystander(new RkOldFeatureBasedEntity);
    // Each entity lists a different item, so removing one item must take exactly one entity with
    // it.
    ASSERT_EQ(owner->AddResultItem(result, nullptr), 0u);
    ASSERT_EQ(bystander->AddResultItem(other, nullptr), 0u);
    part.FeatureBasedEntities().Append(owner);
    part.FeatureBasedEntities().Append(bystander);

    // Success is 0, against -1 for a bad index. Removing the result item also removes the entity
    // that lists it, so that no entity stays in the part with a result the part has given up.
    EXPECT_EQ(part.RemoveRepresentationItemAt(0), 0);
    ASSERT_EQ(part.FeatureBasedEntities().size, 1u);
    EXPECT_EQ(part.FeatureBasedEntities().data[0].GetPointer(), bystander.GetPointer());
    ASSERT_EQ(part.RepresentationItems().size, 1u);
    EXPECT_EQ(part.RepresentationItems().data[0].GetPointer(), other.GetPointer());
    EXPECT_EQ(part.RepresentationItems().capacity, 1u) << "arrays shrink to their sizes";
}

TEST(RkPartDefinition, ConversionRequestReachesEveryItemWithTheConversionSettings) {
    // The defaults are recorded to compare with what the items receive later. For example,
    // unitScale is 1.0 here but 0.0 in the conversion request, so the request does not simply pass
    // on a default object.
    const RkBrepConversionOptions defaults;
    EXPECT_EQ(defaults.approximationCount1, 3u);
    EXPECT_EQ(defaults.approximationCount2, 16u);
    EXPECT_EQ(defaults.unitScale, 1.0);

    ResetProbes();
    RkPartDefinition part;
    part.AddRepresentationItem(Probe(), false);
    part.AddRepresentationItem(Probe(), false);
    RkReadParameters parameters;
    // Tessellation is switched off so that this test sees the conversion alone; the null
    // tessellation at the end confirms it.
    parameters.Tessellation.TessellateAfterRead = 0;
    EXPECT_EQ(part.ProcessAfterRead(parameters), 0u);
    EXPECT_EQ(Probes().conversions, 0) << "no conversion request";

    // This option is the switch for the conversion. The same call made no conversions before it
    // was set and now makes two, one for each item.
    parameters.StandardOptions.OptionNumber2 = 1;
    EXPECT_EQ(part.ProcessAfterRead(parameters), 0u);
    EXPECT_EQ(Probes().conversions, 2);
    // Refers to the shared probe record, which holds the options of the latest conversion. Another
    // conversion or a reset could change what the checks below read.
    const RkBrepConversionOptions& seen = Probes().lastOptions;
    for (const std::uint8_t on : {seen.updateUVDomains, seen.createUVCurves, seen.rebuildThroughKitIfFlagged, seen.forceKitRebuild, seen.repairUVCurvesThroughKit, seen.computeUVCurves,
                                  seen.unshareGeometry}) {
        EXPECT_EQ(on, 1);
    }
    EXPECT_EQ(seen.approximationFlag1, 0);
    EXPECT_EQ(seen.unitizeUVDomains, 0);
    EXPECT_EQ(seen.continueOnConversionError, 0);
    EXPECT_EQ(seen.reserved, 0);
    EXPECT_EQ(seen.tolerance, 0.0);
    EXPECT_EQ(seen.unitScale, 0.0);
    EXPECT_EQ(seen.targetScale, 0.0);
    EXPECT_EQ(seen.approximationMode1, 3);
    EXPECT_EQ(seen.approximationMode2, 3);
    EXPECT_EQ(seen.approximationCount1, 3u);
    EXPECT_EQ(part.GetTessellation(), nullptr) << "switch off: no tessellation";
}

TEST(RkPartDefinition, TessellatesAfterReadWithACopyOfTheReadRecord) {
    ResetProbes();
    RkPartDefinition part;
    part.AddRepresentationItem(Probe(), false);
    part.AddRepresentationItem(Probe(), false);
    RkReadParameters parameters;
    // An arbitrary value that serves as a marker: finding it in the tessellation's record shows
    // that the settings came from the parameters passed in.
    parameters.Tessellation.SizeToChordRatio = 123.0;
    EXPECT_EQ(part.ProcessAfterRead(parameters), 0u);
    EXPECT_EQ(Probes().polyItems, 2);
    ASSERT_NE(part.GetTessellation(), nullptr);
    EXPECT_EQ(part.GetTessellation()->Record().SizeToChordRatio, 123.0);
    // There must be room for at least one result for each of the two items.
    EXPECT_GE(part.GetTessellation()->Results().capacity, 2u);
}

// The tree is top -> nested -> item, so removing the item leaves nested empty and, once that is
// gone, top as well. The flag decides just the last step: whether an emptied set directly in the
// part is removed too.
TEST(RkPartDefinition, RemovalPrunesOnlyWhenAskedAtTheTop) {
    for (const bool prune : {true, false}) {
        RkPartDefinition part;
        RkAnnotationSet* top = new RkAnnotationSet;
        RkAnnotationSet* nested = new RkAnnotationSet;
        const EntityPtr item(new RkAnnotationItem);
        top->AddEntity(nested);
        nested->AddEntity(item.GetPointer());
        part.AddAnnotationEntity(EntityPtr(top));
        part.AddAnnotationEntity(EntityPtr(top));
        ASSERT_EQ(part.AnnotationEntities().size, 1u) << "unique append";

        EXPECT_TRUE(part.RemoveAnnotationEntity(item, prune));
        EXPECT_EQ(part.AnnotationEntities().size, prune ? 0u : 1u) << prune;
        if (!prune) {
            // Reading top is possible here because the part still holds it. With pruning, the part
            // has let go of the set, and the raw pointer must not be used.
            EXPECT_EQ(top->Entities().size, 0u) << "nested sets are always pruned";
        }
        // The item is already gone, so a second removal reports false with either setting.
        EXPECT_FALSE(part.RemoveAnnotationEntity(item, prune));
    }
}

TEST(RkPartDefinition, PathsLeadToNestedEntitiesAndNowhereElse) {
    RkPartDefinition part;
    const EntityPtr loose(new RkAnnotationItem);
    RkAnnotationSet* set = new RkAnnotationSet;
    const EntityPtr first(new RkAnnotationItem);
    const EntityPtr second(new RkAnnotationItem);
    set->AddEntity(first.GetPointer());
    set->AddEntity(second.GetPointer());
    part.AddAnnotationEntity(loose);
    part.AddAnnotationEntity(EntityPtr(set));

    RkgArray<std::uint32_t> path;
    // The loose item has index 0 and the set index 1. The second item is entry 1 of that set, so
    // its path is 1, 1.
    ASSERT_TRUE(part.FindAnnotationEntityPath(second, path));
    ASSERT_EQ(path.size, 2u);
    EXPECT_EQ(path.data[0], 1u);
    EXPECT_EQ(path.data[1], 1u);
    RkgArray<std::uint32_t> none;
    EXPECT_FALSE(part.FindAnnotationEntityPath(EntityPtr(new RkAnnotationItem), none));

    struct Case {
        RkgArray<std::uint32_t> path;
        const RkAnnotationEntity* expected;
    };
    // The failing paths cover an index past the top level (2), a step into an item that is no set
    // (0, 0), an index past the end of the set (1, 2) and an empty path.
    const Case cases[] = {
        {Path({1, 1}), second.GetPointer()},
        {Path({0}), loose.GetPointer()},
        {Path({2}), nullptr},
        {Path({0, 0}), nullptr},
        {Path({1, 2}), nullptr},
        {Path({}), nullptr},
    };
    for (const Case& c : cases) {
        // Starts out non-null, so a null result shows that the lookup resets its output on failure
        // instead of leaving it untouched.
        EntityPtr out(new RkAnnotationItem);
        part.GetAnnotationEntityByPath(out, c.path);
        EXPECT_EQ(out.GetPointer(), c.expected) << c.path.size;
    }
}

TEST(RkPartDefinition, DestructionDetachesTheLinksOfItsMarkups) {
    const ItemPtr target = Probe();
    RkgCountedPtr<RkMarkup> markup(new RkMarkup);
    RkgCountedPtr<RkMarkupLinkedItem> link(new RkMarkupLinkedItem(target));
    markup->AddLinkedItem(link.GetPointer());
    {
        RkPartDefinition part;
        part.AddRepresentationItem(target, false);
        const EntityPtr item(new RkAnnotationItem);
        static_cast<RkAnnotationItem&>(*item).GetMarkup() = markup.GetPointer();
        part.AddAnnotationEntity(item);
        // Makes sure the link has registered a father on the target. Without this, the checks
        // after the block could pass with nothing to detach.
        ASSERT_TRUE(HasCyclicReferenceFathers(target.GetPointer()));
    }
    EXPECT_LT(target->FindAdditionalData(kRkCyclicReferenceFathersKey), 0) << "no key-10200 entry is left";
    // The test still holds the link, so it outlives the part. Its target is null because the
    // part's end detached it, not because the link was destroyed.
    EXPECT_EQ(link->GetMainTarget(), nullptr);
}

// Each link makes its markup a counted father of its target, so two markups
// linked to each other hold each other; the part's end is what breaks that.
TEST(RkPartDefinition, TwoMarkupsLinkedToEachOtherAreReleasedWithTheirPart) {
    RkgCountedPtr<RkMarkup> first(new RkMarkup);
    RkgCountedPtr<RkMarkup> second(new RkMarkup);
    {
        RkPartDefinition part;
        for (RkMarkup* markup : {first.GetPointer(), second.GetPointer()}) {
            RkMarkup* const other = markup == first.GetPointer() ? second.GetPointer() : first.GetPointer();
            // The link's target is the other markup, so after both rounds each is registered as a
            // father of the other.
            markup->AddLinkedItem(new RkMarkupLinkedItem(RkgCountedPtr<RkMarkup>(other)));
            const EntityPtr item(new RkAnnotationItem);
            static_cast<RkAnnotationItem&>(*item).GetMarkup() = markup;
            part.AddAnnotationEntity(item);
        }
        ASSERT_TRUE(HasCyclicReferenceFathers(first.GetPointer()));
        ASSERT_TRUE(HasCyclicReferenceFathers(second.GetPointer()));
        // The test's pointer and the annotation item account for two references. Anything above
        // that comes from the links and must be gone after the block.
        ASSERT_GT(first->GetReferenceCount(), 2u);
    }
    // Only this test's own pointers still hold them, so both go with these.
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    EXPECT_FALSE(HasCyclicReferenceFathers(first.GetPointer()));
    EXPECT_FALSE(HasCyclicReferenceFathers(second.GetPointer()));
}

TEST(RkPartDefinition, DestructionDetachesTheLinksOfItsViews) {
    const ItemPtr target = Probe();
    RkgCountedPtr<RkView> view(new RkView);
    RkgCountedPtr<RkMarkupLinkedItem> link(new RkMarkupLinkedItem(target));
    {
        RkPartDefinition part;
        part.AddRepresentationItem(target, false);
        part.AddView(view);
        // The link is added after the view has joined the part, so the part has to find the view's
        // links when it ends and cannot rely on what was there at AddView.
        view->AddLinkedItem(link);
        ASSERT_TRUE(HasCyclicReferenceFathers(target.GetPointer()));
    }
    // The view is still held by the test, so its own destructor has not run; the part is what
    // removed the father entry from the target.
    EXPECT_FALSE(HasCyclicReferenceFathers(target.GetPointer())) << "the view outlives the part";
    EXPECT_EQ(link->GetMainTarget(), nullptr);
}

TEST(RkPartDefinition, WriteForwardsToItsOwnWriterEntry) {
    // Static, because the table takes a plain function pointer: the lambda may capture nothing,
    // but it can still use a static local.
    static void* seen = nullptr;
    WriterEntryTable[kRkPartDefinitionWriter] = [](void* object, std::uint64_t argument) -> std::uint32_t {
        seen = object;
        return static_cast<std::uint32_t>(argument);
    };
    RkPartDefinition part;
    int argument = 0;
    const std::uint32_t answer = part.Write(&argument);
    // The table outlives this test, and the test of an empty part expects the unbound answer from
    // this same entry, so it must be restored.
    WriterEntryTable[kRkPartDefinitionWriter] = palvex::detail::UnboundWriterEntry;
    EXPECT_EQ(seen, &part);
    // The handler returns the low 32 bits of its argument. Where pointers are wider, the address
    // is cut the same way on both sides, so the comparison still shows that the argument arrived.
    EXPECT_EQ(answer, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&argument)));
    EXPECT_EQ(RkProductOccurence().Write(nullptr), 0xFFFFFFFFu) << "other entries stay unbound";
}
