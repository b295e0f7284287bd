/*
 * Tests the animation library and what it reaches: modifiers, their motion informations, and from
 * those the resources and linked markup items. Two small classes defined here cover the library on
 * its own; the U3D classes then cover the full chain. The cases separate sharing through counted
 * pointers from clones that must be new objects. A linked item also makes its motion information
 * register on the target markup, whose record then holds a reference back, so many cases count
 * references and registrations to show that this cycle gets broken.
 */
#include "visual/animation/RkAnimationLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/attributes/RkPHasAttribute.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/animation/RkU3DAnimationModifier.h"
#include "visual/animation/RkU3DMotionInformation.h"
#include "visual/animation/RkU3DMotionResource.h"

namespace {

// A resource kind that copies itself.
class TestResource : public RkAnimated {
public:
    // The Clone of a plain RkAnimated gives null, so a resource kind that should survive a library
    // clone needs its own override.
    RkBaseAnimation* Clone() const override { return new TestResource(*this); }
};

// A modifier that plays one resource on one linked item.
class TestModifier : public RkAnimation {
public:
    // Each new modifier creates its own resource and item, while a clone shares both, since the
    // copy constructor copies the pointers.
    RkgCountedPtr<RkAnimated> resource{new TestResource()};
    RkgCountedPtr<RkMarkupLinkedItem> item{new RkMarkupLinkedItem()};

    RkBaseAnimation* Clone() const override { return new TestModifier(*this); }
    std::uint32_t CollectLinkedItems(RkgArray<RkAnimationChannel*>& /*channels*/,
                                     RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& linkedItems) override {
        linkedItems.Append(item);
        return 0;
    }
    std::uint32_t AddAnimatedToLibrary(RkAnimationLibrary& library) override {
        // Appends without looking for duplicates. Keeping a resource from being listed twice is
        // left to the library, which does not make this call for a modifier it refuses.
        library.AnimatedItems().Append(resource);
        return 0;
    }
};

}  // namespace

TEST(RkAnimationLibrary, KindsOfTheAnimationRoots) {
    const RkAnimationLibrary library;
    const RkAnimation animation;
    const RkAnimated animated;
    const RkAnimationChannel channel;
    const struct {
        const RkBaseAnimation* object;
        std::uint32_t type;
    } cases[] = {{&library, 1001801}, {&animation, 1001802}, {&animated, 1001804}, {&channel, 1001803}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.object->GetType(), c.type);
        EXPECT_TRUE(c.object->IsOfType(1001800));
        EXPECT_TRUE(c.object->IsOfType(1000044));
        EXPECT_EQ(c.object->GetPRCType(), 0u);
    }
    EXPECT_EQ(RkgCountedPtr<RkBaseAnimation>(animated.Clone()).GetPointer(), nullptr);
    RkAnimation base;
    RkAnimationLibrary target;
    RkgArray<RkAnimationChannel*> channels;
    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> items;
    // The base versions answer 0xFFFFFFFF where working overrides answer 0.
    EXPECT_EQ(base.CollectLinkedItems(channels, items), 0xFFFFFFFFu);
    EXPECT_EQ(base.AddAnimatedToLibrary(target), 0xFFFFFFFFu);
}

TEST(RkAnimationLibrary, UniqueAddRegistersResourcesOnce) {
    RkAnimationLibrary library;
    const RkgCountedPtr<RkAnimation> modifier(new TestModifier());
    // The result is the index of the modifier in the library. With true, one already present is
    // refused with 0xFFFFFFFF and its resource is not registered again; with false it is added
    // once more, and so is its resource.
    EXPECT_EQ(library.AddAnimation(modifier, true), 0u);
    EXPECT_EQ(library.AddAnimation(modifier, true), 0xFFFFFFFFu);
    EXPECT_EQ(library.AnimatedItems().size, 1u);
    EXPECT_EQ(library.AddAnimation(modifier, false), 1u);
    EXPECT_EQ(library.AnimatedItems().size, 2u);
    EXPECT_THROW(library.AddAnimation(RkgCountedPtr<RkAnimation>(), false), RkStrongAssertFailed);
}

TEST(RkAnimationLibrary, CloneReplacesEveryElementByItsOwnClone) {
    RkAnimationLibrary library;
    library.AddAnimation(RkgCountedPtr<RkAnimation>(new TestModifier()), true);
    library.AnimatedItems().Append(RkgCountedPtr<RkAnimated>(new RkAnimated()));

    const RkgCountedPtr<RkAnimationLibrary> clone(library.Clone());
    ASSERT_EQ(clone->Animations().size, 1u);
    ASSERT_EQ(clone->AnimatedItems().size, 2u);
    EXPECT_NE(clone->Animations().data[0], library.Animations().data[0]);
    EXPECT_NE(clone->AnimatedItems().data[0], library.AnimatedItems().data[0]);
    // The plain RkAnimated clones to null, yet its slot stays, so indices match those of the
    // source.
    EXPECT_FALSE(clone->AnimatedItems().data[1]);

    // The copy constructor shares the elements; Clone is what makes new ones.
    const RkAnimationLibrary shared(library);
    EXPECT_EQ(shared.Animations().data[0], library.Animations().data[0]);

    RkAnimationLibrary withNull;
    // Clone raises on a null entry. A library cloned from one with a plain RkAnimated holds such
    // an entry.
    withNull.AnimatedItems().Append(RkgCountedPtr<RkAnimated>());
    EXPECT_THROW(RkgCountedPtr<RkAnimationLibrary>(withNull.Clone()), RkStrongAssertFailed);
}

TEST(RkAnimationLibrary, CollectsThroughItsAnimationsAndAppendsShared) {
    RkAnimationLibrary library;
    library.AddAnimation(RkgCountedPtr<RkAnimation>(new TestModifier()), true);
    library.AddAnimation(RkgCountedPtr<RkAnimation>(new TestModifier()), true);
    RkgArray<RkAnimationChannel*> channels;
    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> items;
    EXPECT_EQ(library.CollectLinkedItems(channels, items), 0u);
    EXPECT_EQ(items.size, 2u);

    RkAnimationLibrary other;
    other.AnimatedItems().Append(RkgCountedPtr<RkAnimated>(new RkAnimated()));
    EXPECT_EQ(library.Append(other), 0u);
    // Two resources came with the modifiers, and the appended one lands behind them at index 2 as
    // the same object, not a clone.
    EXPECT_EQ(library.AnimatedItems().size, 3u);
    EXPECT_EQ(library.AnimatedItems().data[2], other.AnimatedItems().data[0]);
    EXPECT_EQ(library.Animations().size, 2u);
}

TEST(RkAnimationLibrary, OwnerAdoptsAnUnheldLibraryAndDeepCopiesAHeldOne) {
    auto* unheld = new RkAnimationLibrary();
    RkgOwnedPtr<RkAnimationLibrary> adopting(unheld);
    EXPECT_EQ(adopting.Get(), unheld);
    // The owner took the object itself, whose count then reads 0xFFFFFFFF instead of a number of
    // holders.
    EXPECT_EQ(unheld->GetReferenceCount(), 0xFFFFFFFFu);

    const RkgCountedPtr<RkAnimationLibrary> held(new RkAnimationLibrary());
    held->AddAnimation(RkgCountedPtr<RkAnimation>(new TestModifier()), true);
    // held already has a counted holder, so it is not adopted and the owner gets a clone with
    // modifiers of its own.
    const RkgOwnedPtr<RkAnimationLibrary> copying(held.GetPointer());
    ASSERT_NE(copying.Get(), held.GetPointer());
    ASSERT_EQ(copying->Animations().size, 1u);
    EXPECT_NE(copying->Animations().data[0], held->Animations().data[0]);
}

namespace {

using Resource = RkgCountedPtr<RkU3DMotionResource>;
using Motion = RkgCountedPtr<RkU3DMotionInformation>;
using Modifier = RkgCountedPtr<RkU3DAnimationModifier>;
using Item = RkgCountedPtr<RkMarkupLinkedItem>;

// A resource of one track "bone" with a key frame at `time`.
Resource NewResource(double time) {
    RkU3DKeyFrame frame;
    frame.time = time;
    // Differs from the default of 0, so a copy that lost its key frame values would show.
    frame.displacement[1] = 2.5;
    RkU3DMotionTrack track;
    track.name = "bone";
    track.keyFrames.Append(frame);
    Resource resource(new RkU3DMotionResource());
    resource->Tracks().Append(track);
    return resource;
}

Item LinkTo(const RkgCountedPtr<RkMarkup>& target) { return Item(new RkMarkupLinkedItem(target)); }

// Either argument may be null. Setting an item that has a target registers the motion information
// on that target.
Motion NewMotion(const RkgCountedPtr<RkAnimated>& resource, const Item& item) {
    Motion motion(new RkU3DMotionInformation());
    motion->SetMotionResource(resource);
    motion->SetLinkedItem(item);
    return motion;
}

Modifier NewModifier(std::initializer_list<Motion> motions) {
    Modifier modifier(new RkU3DAnimationModifier());
    for (const Motion& motion : motions) {
        // The modifier shares the motion information with the caller, who can still reach it but
        // finds it unlinked once the modifier is destroyed.
        modifier->MotionInformations().Append(motion);
    }
    return modifier;
}

// The registrations `father` holds on `target`, 0 when it holds none.
std::uint32_t UseCount(RkMarkup& target, const RkPRCAllBase* father) {
    // The record is null when the target has none, so the loop condition tests it before calling
    // GetCount.
    const RkArrayOfCyclicReferenceFathers* const record = CyclicReferenceFathers(&target);
    for (std::uint32_t i = 0; record != nullptr && i < record->GetCount(); ++i) {
        if (record->GetFather(i) == father) {
            return record->GetUseCount(i);
        }
    }
    return 0;
}

}  // namespace

TEST(RkU3DAnimation, DefaultsAndKinds) {
    const RkU3DKeyFrame frame;
    const double expected[11] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    const double actual[11] = {frame.time,        frame.displacement[0], frame.displacement[1], frame.displacement[2],
                               frame.rotation[0], frame.rotation[1],     frame.rotation[2],     frame.rotation[3],
                               frame.scale[0],    frame.scale[1],        frame.scale[2]};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(actual[i], expected[i]) << i;
    }
    const RkU3DMotionInformation motion;
    EXPECT_EQ(motion.GetTimeScale(), 1.0);
    EXPECT_EQ(motion.GetTimeOffset(), 0.0);
    EXPECT_EQ(motion.GetMotionAttributes(), 0u);
    EXPECT_EQ(motion.GetFlag(), 0u);
    EXPECT_EQ(motion.GetLinkedItem(), nullptr);
    const RkU3DAnimationModifier modifier;
    // Unlike a motion information, whose time scale starts at 1, a modifier starts at 0.
    EXPECT_EQ(modifier.GetTimeScale(), 0.0F);
    EXPECT_EQ(modifier.GetBlendTime(), 0.0F);
    EXPECT_EQ(modifier.GetModifierAttributes(), 0u);

    const RkBaseAnimation base;
    const RkAnimated animated;
    const RkU3DMotionResource resource;
    const RkAnimationChannel channel;
    const RkAnimation animation;
    const RkAnimationLibrary library;
    const struct {
        const RkBaseAnimation* object;
        std::vector<std::uint32_t> kinds;  // its own id first
    } cases[] = {
        {&base, {1001800, 1000044, 1000040}},
        {&animated, {1001804, 1001800, 1000044, 1000040}},
        {&resource, {1001831, 1001804, 1001800, 1000044, 1000040}},
        {&channel, {1001803, 1001800, 1000044, 1000040}},
        {&motion, {1001832, 1001803, 1001800, 1000044, 1000040}},
        {&animation, {1001802, 1001800, 1000044, 1000040}},
        {&modifier, {1001830, 1001802, 1001800, 1000044, 1000040}},
        {&library, {1001801, 1001800, 1000044, 1000040}},
    };
    // Each object is asked about each id, so wrong matches fail as well: a motion information must
    // answer yes to 1001803 and no to 1001802. No case lists 1000041, so all of them must refuse
    // it.
    const std::uint32_t ids[] = {1001800, 1001801, 1001802, 1001803, 1001804, 1001830, 1001831, 1001832, 1000044,
                                 1000040, 1000041};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds.front());
        EXPECT_EQ(c.object->GetType(), c.kinds.front());
        EXPECT_EQ(c.object->GetPRCType(), 0u);
        for (const std::uint32_t id : ids) {
            const bool listed = std::find(c.kinds.begin(), c.kinds.end(), id) != c.kinds.end();
            EXPECT_EQ(c.object->IsOfType(id), listed) << id;
        }
    }
}

TEST(RkU3DAnimation, CopiesShareResourcesAndCopyKeyFrames) {
    const Resource resource = NewResource(0.5);
    const Resource copy(resource->Clone());
    ASSERT_EQ(copy->Tracks().size, 1u);
    const RkU3DMotionTrack& track = copy->Tracks().data[0];
    EXPECT_EQ(track.name.GetText(), resource->Tracks().data[0].name.GetText()) << "the name is shared";
    ASSERT_EQ(track.keyFrames.size, 1u);
    // The key frames are copied into new storage with equal values, while the name text is the
    // same pointer in both tracks.
    EXPECT_NE(track.keyFrames.data, resource->Tracks().data[0].keyFrames.data);
    EXPECT_EQ(track.keyFrames.data[0].time, 0.5);
    EXPECT_EQ(track.keyFrames.data[0].displacement[1], 2.5);
    EXPECT_EQ(track.keyFrames.data[0].rotation[0], 1.0);

    const Motion motion = NewMotion(resource, Item());
    motion->SetTimeOffset(2.0);
    motion->SetTimeScale(0.5);
    motion->SetMotionAttributes(3);
    motion->SetFlag(1);
    const Motion motionCopy(motion->Clone());
    // A copied motion information keeps pointing at the same resource, and a null linked item
    // stays null.
    EXPECT_EQ(motionCopy->GetMotionResource(), resource.GetPointer());
    EXPECT_EQ(motionCopy->GetLinkedItem(), nullptr);
    EXPECT_EQ(motionCopy->GetTimeOffset(), 2.0);
    EXPECT_EQ(motionCopy->GetTimeScale(), 0.5);
    EXPECT_EQ(motionCopy->GetMotionAttributes(), 3u);
    EXPECT_EQ(motionCopy->GetFlag(), 1u);

    const Modifier modifier = NewModifier({motion});
    modifier->SetTimeScale(1.5F);
    modifier->SetBlendTime(0.25F);
    const Modifier modifierCopy(modifier->Clone());
    ASSERT_EQ(modifierCopy->MotionInformations().size, 1u);
    // A modifier clone gets clones of its motion informations, so changing the settings of one
    // modifier's motions does not reach the other.
    EXPECT_NE(modifierCopy->MotionInformations().data[0], motion);
    EXPECT_EQ(modifierCopy->MotionInformations().data[0]->GetTimeOffset(), 2.0);
    EXPECT_EQ(modifierCopy->GetTimeScale(), 1.5F);
    EXPECT_EQ(modifierCopy->GetBlendTime(), 0.25F);
}

TEST(RkU3DAnimation, MotionInformationRegistersOnItsLinkedItem) {
    const RkgCountedPtr<RkMarkup> target(new RkMarkup());
    const Item item = LinkTo(target);
    const Motion source = NewMotion(Resource(), item);
    EXPECT_EQ(UseCount(*target, source.GetPointer()), 1u);

    std::uint32_t count = 7;
    // GetLinkedItems gives the address of the field itself, with a count of 1; without an item it
    // gives null and 0, as checked further down.
    RkgCountedPtr<RkMarkupLinkedItem>* const field = static_cast<RkPRCAllBase&>(*source).GetLinkedItems(count);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(field->GetPointer(), item.GetPointer());
    source->SetLinkedItem(item);
    EXPECT_EQ(UseCount(*target, source.GetPointer()), 1u) << "the item already set registers nothing";

    // The clone links to the same target through a new linked item and registers itself, so the
    // target's record then lists two fathers.
    const Motion copy(source->Clone());
    ASSERT_NE(copy->GetLinkedItem(), nullptr);
    EXPECT_NE(copy->GetLinkedItem(), item.GetPointer()) << "a new linked item";
    EXPECT_EQ(copy->GetLinkedItem()->GetMainTarget(), target.GetPointer());
    const RkArrayOfCyclicReferenceFathers* const record = CyclicReferenceFathers(target.GetPointer());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetCount(), 2u);
    EXPECT_EQ(UseCount(*target, copy.GetPointer()), 1u);

    copy->SetLinkedItem(Item());
    EXPECT_EQ(copy->GetLinkedItem(), nullptr);
    EXPECT_EQ(copy->GetLinkedItems(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(UseCount(*target, copy.GetPointer()), 0u);
    EXPECT_EQ(UseCount(*target, source.GetPointer()), 1u) << "the source keeps its registration";

    // Moving to another item moves the registration.
    const RkgCountedPtr<RkMarkup> other(new RkMarkup());
    source->SetLinkedItem(LinkTo(other));
    // The source was the last one registered, so the record is gone altogether, not just empty.
    EXPECT_FALSE(HasCyclicReferenceFathers(target.GetPointer()));
    EXPECT_EQ(UseCount(*other, source.GetPointer()), 1u);
    source->SetLinkedItem(Item());
    EXPECT_FALSE(HasCyclicReferenceFathers(other.GetPointer()));
    // Only the test's pointer is left; the references held by the registrations are gone.
    EXPECT_EQ(source->GetReferenceCount(), 1u);
}

// The registration may hold the last reference: dropping it leaves the
// motion information alive and unheld, as a new one is.
TEST(RkU3DAnimation, UnlinkingSurvivesTheRegistrationsLastReference) {
    const RkgCountedPtr<RkMarkup> target(new RkMarkup());
    // A raw pointer, because a counted one would keep the count above zero and hide the case.
    auto* const motion = new RkU3DMotionInformation();
    motion->SetLinkedItem(LinkTo(target));
    EXPECT_EQ(motion->GetReferenceCount(), 1u) << "held by the target's record only";
    motion->SetLinkedItem(Item());
    EXPECT_EQ(motion->GetReferenceCount(), 0u);
    EXPECT_EQ(motion->GetLinkedItem(), nullptr);
    EXPECT_FALSE(HasCyclicReferenceFathers(target.GetPointer()));
    delete motion;
}

TEST(RkU3DAnimation, DestroyedModifierUnlinksItsMotionInformations) {
    const RkgCountedPtr<RkMarkup> target(new RkMarkup());
    Motion kept = NewMotion(NewResource(0), LinkTo(target));
    {
        // While the modifier lives, kept is held by the test, by the modifier and by the target's
        // record. The closing brace destroys the modifier, which clears the linked item; that
        // drops the record and leaves one reference.
        const Modifier modifier = NewModifier({kept});
    }
    EXPECT_EQ(kept->GetLinkedItem(), nullptr) << "also a motion information held elsewhere";
    EXPECT_FALSE(HasCyclicReferenceFathers(target.GetPointer()));
    EXPECT_EQ(kept->GetReferenceCount(), 1u);
}

TEST(RkU3DAnimation, ReleasedLibraryFreesTheWholeChain) {
    const RkgCountedPtr<RkMarkup> entity(new RkMarkup());
    {
        RkgCountedPtr<RkAnimationLibrary> library(new RkAnimationLibrary());
        const RkgCountedPtr<RkAnimated> resource = NewResource(1.0);
        // This closes a cycle: the linked item refers to the entity, and the entity's record holds
        // the motion information. Releasing the library breaks it because the modifier's
        // destruction unlinks its motions.
        library->AddAnimation(NewModifier({NewMotion(resource, LinkTo(entity))}), true);
        ASSERT_TRUE(HasCyclicReferenceFathers(entity.GetPointer()));
        const RkgCountedPtr<RkAnimationLibrary> clone(library->Clone());
        EXPECT_EQ(CyclicReferenceFathers(entity.GetPointer())->GetCount(), 2u) << "the clone's own motion";
        // Drops the original chain while the clone is still alive; the clone goes at the closing
        // brace and must take its own registration with it.
        library.Release();
    }
    // LeakSanitizer reports any object of the chain left behind.
    EXPECT_FALSE(HasCyclicReferenceFathers(entity.GetPointer()));
    // The record is removed from the entity's additional data, not left there empty.
    EXPECT_LT(entity->FindAdditionalData(kRkCyclicReferenceFathersKey), 0);
    EXPECT_EQ(entity->GetReferenceCount(), 1u);
}

TEST(RkU3DAnimation, CollectsTheFirstMotionOfEachLinkedItemPerModifier) {
    const RkgCountedPtr<RkMarkup> target(new RkMarkup());
    const Item a = LinkTo(target);
    const Item b = LinkTo(target);
    const Motion mi1 = NewMotion(Resource(), a);
    const Motion mi2 = NewMotion(Resource(), a);
    const Motion mi3 = NewMotion(Resource(), b);
    const Motion mi4 = NewMotion(Resource(), a);
    const Motion unlinked = NewMotion(Resource(), Item());
    RkAnimationLibrary library;
    // Within this modifier mi1 takes item a, unlinked is skipped, mi2 is dropped because a is
    // already collected, and mi3 takes b. The next modifier starts afresh, so mi4 reports a again.
    library.AddAnimation(NewModifier({mi1, unlinked, mi2, mi3}), true);
    library.AddAnimation(NewModifier({mi4}), true);

    RkU3DMotionInformation earlier;
    RkgArray<RkAnimationChannel*> channels;
    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> items;
    // Entries from before the call are kept and play no part in the duplicate check: b is already
    // listed, yet mi3 still adds it.
    channels.Append(&earlier);
    items.Append(b);
    EXPECT_EQ(library.CollectLinkedItems(channels, items), 0u);
    const RkAnimationChannel* const expectedChannels[] = {&earlier, mi1.GetPointer(), mi3.GetPointer(),
                                                          mi4.GetPointer()};
    const RkMarkupLinkedItem* const expectedItems[] = {b.GetPointer(), a.GetPointer(), b.GetPointer(),
                                                       a.GetPointer()};
    // The arrays run in parallel, entry i of channels belonging to entry i of items. channels
    // holds plain pointers that do not keep the motion informations alive.
    ASSERT_EQ(channels.size, 4u);
    ASSERT_EQ(items.size, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(channels.data[i], expectedChannels[i]) << i;
        EXPECT_EQ(items.data[i].GetPointer(), expectedItems[i]) << i;
    }
    EXPECT_EQ(a->GetReferenceCount(), 6u) << "the test, three motions and two collected entries";

    const Modifier broken = NewModifier({mi1});
    // A null motion information raises, whereas one without a linked item is merely skipped.
    broken->MotionInformations().Append(Motion());
    EXPECT_THROW(broken->CollectLinkedItems(channels, items), RkStrongAssertFailed);
}

TEST(RkU3DAnimation, ModifiersRegisterTheirResourcesOncePerCall) {
    const Resource shared = NewResource(0);
    const Resource other = NewResource(1);
    // shared occurs twice and one motion has no resource, so a call registers two resources,
    // shared and then other.
    const RkgCountedPtr<RkAnimation> modifier =
        NewModifier({NewMotion(shared, Item()), NewMotion(Resource(), Item()), NewMotion(shared, Item()),
                     NewMotion(other, Item())});
    RkAnimationLibrary library;
    library.AnimatedItems().Append(other);
    EXPECT_EQ(library.AddAnimation(modifier, true), 0u);
    // The duplicate check covers one modifier's motions, not the library's list: other was listed
    // beforehand, so the list becomes other, shared, other.
    EXPECT_EQ(library.AnimatedItems().size, 3u) << "a resource already listed is listed again";
    EXPECT_EQ(library.AnimatedItems().data[1], shared);
    EXPECT_EQ(library.AnimatedItems().data[2], other);
    EXPECT_EQ(library.AddAnimation(modifier, true), 0xFFFFFFFFu);
    EXPECT_EQ(library.AnimatedItems().size, 3u);
    EXPECT_EQ(library.AddAnimation(modifier, false), 1u);
    EXPECT_EQ(library.AddAnimation(modifier, false), 2u);
    // 3 entries, none added by the refused call, then 2 from each of the two accepted ones: 3 + 2
    // + 2 = 7.
    EXPECT_EQ(library.AnimatedItems().size, 7u);
    EXPECT_EQ(library.Animations().size, 3u);
}

TEST(RkU3DAnimation, AppendKeepsOrderAndReservesExactly) {
    RkAnimationLibrary library;
    RkAnimationLibrary other;
    for (int i = 0; i < 5; ++i) {
        library.AddAnimation(NewModifier({}), false);
    }
    // Pins the starting point: with room for exactly 5, the 8 below shows that Append reserves 5 +
    // 3 and no more.
    ASSERT_EQ(library.Animations().capacity, 5u);
    for (int i = 0; i < 3; ++i) {
        other.AddAnimation(NewModifier({NewMotion(NewResource(i), Item())}), false);
    }
    EXPECT_EQ(library.Append(other), 0u);
    EXPECT_EQ(library.Animations().capacity, 8u);
    ASSERT_EQ(library.Animations().size, 8u);
    ASSERT_EQ(library.AnimatedItems().size, 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The appended modifiers follow the 5 already there. The resources start at index 0, since
        // the first library's modifiers have no motions and listed none.
        EXPECT_EQ(library.Animations().data[5 + i], other.Animations().data[i]) << i;
        EXPECT_EQ(library.AnimatedItems().data[i], other.AnimatedItems().data[i]) << i;
    }
}

TEST(RkU3DAnimation, LibraryClonesAreDeepButModifiersShareTheOriginalResources) {
    RkAnimationLibrary library;
    const Resource resource = NewResource(3.0);
    library.AddAnimation(NewModifier({NewMotion(resource, Item())}), true);
    library.AnimatedItems().Append(RkgCountedPtr<RkAnimated>(new RkAnimated()));

    const RkgCountedPtr<RkAnimationLibrary> clone(library.Clone());
    ASSERT_EQ(clone->AnimatedItems().size, 2u);
    ASSERT_NE(clone->AnimatedItems().data[0].GetPointer(), nullptr);
    EXPECT_NE(clone->AnimatedItems().data[0], resource);
    EXPECT_EQ(clone->AnimatedItems().data[0]->GetType(), 1001831u);
    EXPECT_FALSE(clone->AnimatedItems().data[1]) << "a plain animated item has no clone";
    const auto& modifier = static_cast<const RkU3DAnimationModifier&>(*clone->Animations().data[0]);
    EXPECT_NE(&modifier, library.Animations().data[0].GetPointer());
    // The cloned modifier refers to the original resource, not to the clone at index 0 of the
    // cloned library's list, so changing that listed clone does not affect the motion.
    EXPECT_EQ(modifier.MotionInformations().data[0]->GetMotionResource(), resource.GetPointer());
}

TEST(RkU3DAnimation, OccurrenceAndOwnableCloneDeepCopyALibrary) {
    const RkgCountedPtr<RkAnimationLibrary> shared(new RkAnimationLibrary());
    const Resource resource = NewResource(4.0);
    shared->AddAnimation(NewModifier({NewMotion(resource, Item())}), true);

    const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    // shared already has a holder, so the occurrence stores a deep copy and keeps no reference to
    // it: the count stays 1.
    occurrence->SetAnimationLibrary(shared.GetPointer());
    RkAnimationLibrary* const held = occurrence->GetAnimationLibrary();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, shared.GetPointer());
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    occurrence->SetAnimationLibrary(held);
    EXPECT_EQ(occurrence->GetAnimationLibrary(), held) << "the library held set again stays";

    const std::unique_ptr<RkgCountedObjectWithType> copy(CloneOwnableObject(held));
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsOfType(1001801));
    const auto& library = static_cast<const RkAnimationLibrary&>(*copy);
    // Modifiers and listed resources must differ both from the first library and from the
    // occurrence's copy that was cloned here.
    for (const RkAnimationLibrary* other : {shared.GetPointer(), held}) {
        ASSERT_EQ(library.Animations().size, 1u);
        EXPECT_NE(library.Animations().data[0], other->Animations().data[0]) << "new modifiers";
        ASSERT_EQ(library.AnimatedItems().size, 1u);
        EXPECT_NE(library.AnimatedItems().data[0], other->AnimatedItems().data[0]);
    }
    // After two rounds of cloning, shared to held to copy, the key frame still has the values
    // NewResource gave it.
    const auto& track = static_cast<const RkU3DMotionResource&>(*library.AnimatedItems().data[0]).Tracks().data[0];
    ASSERT_EQ(track.keyFrames.size, 1u);
    EXPECT_EQ(track.keyFrames.data[0].time, 4.0);
    EXPECT_EQ(track.keyFrames.data[0].displacement[1], 2.5);
}
