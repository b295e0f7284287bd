#include "visual/RkAnimationLibrary.h"

#include <gtest/gtest.h>

#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

// A resource kind that copies itself.
class TestResource : public RkAnimated {
public:
    RkBaseAnimation* Clone() const override { return new TestResource(*this); }
};

// A modifier that plays one resource on one linked item.
class TestModifier : public RkAnimation {
public:
    RkgCountedPtr<RkAnimated> resource{new TestResource()};
    RkgCountedPtr<RkMarkupLinkedItem> item{new RkMarkupLinkedItem()};

    RkBaseAnimation* Clone() const override { return new TestModifier(*this); }
    std::uint32_t CollectLinkedItems(RkgArray<RkAnimationChannel*>& /*channels*/,
                                     RkgArray<RkgCountedPtr<RkMarkupLinkedItem>>& linkedItems) override {
        linkedItems.Append(item);
        return 0;
    }
    std::uint32_t AddAnimatedToLibrary(RkAnimationLibrary& library) override {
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
    EXPECT_EQ(base.CollectLinkedItems(channels, items), 0xFFFFFFFFu);
    EXPECT_EQ(base.AddAnimatedToLibrary(target), 0xFFFFFFFFu);
}

TEST(RkAnimationLibrary, UniqueAddRegistersResourcesOnce) {
    RkAnimationLibrary library;
    const RkgCountedPtr<RkAnimation> modifier(new TestModifier());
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
    EXPECT_FALSE(clone->AnimatedItems().data[1]);

    const RkAnimationLibrary shared(library);
    EXPECT_EQ(shared.Animations().data[0], library.Animations().data[0]);

    RkAnimationLibrary withNull;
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
    EXPECT_EQ(library.AnimatedItems().size, 3u);
    EXPECT_EQ(library.AnimatedItems().data[2], other.AnimatedItems().data[0]);
    EXPECT_EQ(library.Animations().size, 2u);
}

TEST(RkAnimationLibrary, OwnerAdoptsAnUnheldLibraryAndDeepCopiesAHeldOne) {
    auto* unheld = new RkAnimationLibrary();
    RkgOwnedPtr<RkAnimationLibrary> adopting(unheld);
    EXPECT_EQ(adopting.Get(), unheld);
    EXPECT_EQ(unheld->GetReferenceCount(), 0xFFFFFFFFu);

    const RkgCountedPtr<RkAnimationLibrary> held(new RkAnimationLibrary());
    held->AddAnimation(RkgCountedPtr<RkAnimation>(new TestModifier()), true);
    const RkgOwnedPtr<RkAnimationLibrary> copying(held.GetPointer());
    ASSERT_NE(copying.Get(), held.GetPointer());
    ASSERT_EQ(copying->Animations().size, 1u);
    EXPECT_NE(copying->Animations().data[0], held->Animations().data[0]);
}
