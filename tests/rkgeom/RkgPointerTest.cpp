// RkgCountedPtr, RkgOwnedPtr and the arrays that hold them.

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgOwnedPtr.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "RkgCoreTestObjects.h"

using rkgtest::Probe;

namespace {

// The count an object reports while an RkgOwnedPtr holds it. With all 32 bits set it stands apart
// from a fresh object's 0 and from the small counts that counted holders give.
constexpr std::uint32_t kOwned = 0xFFFFFFFF;

// The census is static and outlives a test, so it is cleared before each one. Without that the
// absolute live, copied and destroyed figures below would depend on which tests ran earlier.
class CountedPtr : public ::testing::Test {
protected:
    void SetUp() override { Probe::census.Reset(); }
};

TEST_F(CountedPtr, TwoHoldersCountTwoAndTheSecondReleaseDeletes) {
    Probe* const object = new Probe(1);
    // Construction takes no reference; the first holder raises the count from 0 to 1.
    EXPECT_EQ(object->GetReferenceCount(), 0u);
    RkgCountedPtr<Probe> first(object);
    {
        const RkgCountedPtr<Probe> second(first);
        EXPECT_EQ(object->GetReferenceCount(), 2u);
        // The count falls from 2 to 1 here. The end of the block drops the second holder and
        // deletes the object, after which `object` dangles and just the census may be asked.
        first.Release();
        EXPECT_EQ(Probe::census.live, 1);
        EXPECT_EQ(object->GetReferenceCount(), 1u);
    }
    EXPECT_EQ(Probe::census.live, 0);
}

TEST_F(CountedPtr, ReleaseAlwaysEmptiesTheHolder) {
    RkgCountedPtr<Probe> kept(new Probe(1));
    Probe* const object = kept.GetPointer();
    {
        RkgCountedPtr<Probe> released(kept);
        released.Release();
        EXPECT_TRUE(released.IsNull());
        EXPECT_EQ(object->GetReferenceCount(), 1u);
        // A holder that is already empty must not count down again: that would take the count from
        // 1 to 0 and delete the object under `kept`.
        released.Release();
        EXPECT_EQ(object->GetReferenceCount(), 1u);
    }
    // The released holder's destructor took nothing more.
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    EXPECT_EQ(Probe::census.live, 1);
    kept = nullptr;
    EXPECT_EQ(Probe::census.live, 0);
}

TEST_F(CountedPtr, ReassigningTheHeldObjectKeepsIt) {
    RkgCountedPtr<Probe> holder(new Probe(1));
    Probe* const object = holder.GetPointer();
    // Dropping the old reference before taking the new one would pass through zero and delete the
    // very object being assigned. The count has to end at 1, neither 0 nor 2.
    holder = object;
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    RkgCountedPtr<Probe>& self = holder;
    // The same hazard through holder-to-holder assignment, with source and target being one
    // holder.
    holder = self;
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    const RkgCountedPtr<Probe> other(object);
    holder = other;
    EXPECT_EQ(object->GetReferenceCount(), 2u);
    EXPECT_EQ(Probe::census.live, 1);
}

TEST_F(CountedPtr, AssigningAnObjectHeldOnlyByTheCurrentOneKeepsIt) {
    RkgCountedPtr<Probe> holder(new Probe(1));
    holder->member = new Probe(2);
    Probe* const inner = holder->member.GetPointer();
    // `inner` lives only through the member of the object being replaced. The holder has to take
    // its reference first: the count goes 1 to 2, then back to 1 as the outer object dies with its
    // member. In the other order `inner` would be gone before it was taken.
    holder = inner;
    EXPECT_EQ(Probe::census.live, 1);
    EXPECT_EQ(holder->id, 2);
    EXPECT_EQ(inner->GetReferenceCount(), 1u);
}

TEST_F(CountedPtr, EmptyPointerRaisesOnDereference) {
    RkgCountedPtr<Probe> empty;
    EXPECT_THROW(empty.Get(), RkStrongAssertFailed);
    EXPECT_THROW((void)empty->id, RkStrongAssertFailed);
    EXPECT_THROW(*empty, RkStrongAssertFailed);
    EXPECT_TRUE(empty.IsNull());
    EXPECT_TRUE(empty == nullptr);
    EXPECT_FALSE(empty);
    // Unlike the dereferences above, Release and Detach accept an empty holder, and Detach then
    // gives null.
    empty.Release();
    EXPECT_EQ(empty.Detach(), nullptr);
}

TEST_F(CountedPtr, DetachForcesCountZeroAndEmptiesTheHolder) {
    RkgCountedPtr<Probe> first(new Probe(1));
    RkgCountedPtr<Probe> second(first);
    RkgCountedPtr<Probe> third(first);
    // Three holders make the count 3, and Detach sets it to 0 rather than 2. The object stays
    // alive although `second` and `third` still point at it.
    Probe* const object = first.Detach();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetReferenceCount(), 0u);
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(Probe::census.live, 1);
    // The other holders are taken out too before the caller deletes it.
    EXPECT_EQ(second.Detach(), object);
    EXPECT_EQ(third.Detach(), object);
    delete object;
}

TEST_F(CountedPtr, ConvertsFromDerivedAndComparesByAddress) {
    RkgCountedPtr<RkgCountedObject> base;
    RkgCountedPtr<RkgCountedObject> assigned;
    {
        const RkgCountedPtr<Probe> probe(new Probe(1));
        base = RkgCountedPtr<RkgCountedObject>(probe);
        EXPECT_EQ(probe->GetReferenceCount(), 2u);
        assigned = probe;
        EXPECT_EQ(probe->GetReferenceCount(), 3u);
        EXPECT_TRUE(base == assigned);
        EXPECT_TRUE(base == probe.GetPointer());
        // A filled holder and an empty one compare unequal, and the comparison does not raise as a
        // dereference would.
        EXPECT_FALSE(base == RkgCountedPtr<RkgCountedObject>());
    }
    // The base holders keep the object alive; the last of them deletes it.
    EXPECT_EQ(base->GetReferenceCount(), 2u);
    assigned.Release();
    EXPECT_EQ(Probe::census.live, 1);
    base.Release();
    EXPECT_EQ(Probe::census.live, 0);
}

// Mended: the vacated last slot kept its element, so that removing the last
// entry freed nothing and the moved last one counted twice.
TEST_F(CountedPtr, ArrayRemovalReleasesTheRemovedElementAndTheVacatedSlot) {
    Probe* const a = new Probe(1);
    Probe* const b = new Probe(2);
    Probe* const c = new Probe(3);
    RkgArray<RkgCountedPtr<Probe>> array;
    array.Append(a);
    array.Append(b);
    array.Append(c);
    // The array holds the sole reference to each object, so the counts show what its slots hold.
    // Removing `a` shifts `b` and `c` down; had the old third slot kept its pointer, `c` would
    // count 2.
    EXPECT_EQ(array.Remove(a), 0u);
    EXPECT_EQ(Probe::census.live, 2);
    EXPECT_EQ(b->GetReferenceCount(), 1u);
    EXPECT_EQ(c->GetReferenceCount(), 1u);
    EXPECT_EQ(array.size, 2u);
    // The last entry goes at once.
    array.RemoveAt(1);
    EXPECT_EQ(Probe::census.live, 1);
    EXPECT_EQ(array.size, 1u);
    EXPECT_EQ(array.data[0].GetPointer(), b);
    array.RemoveAt(0);
    EXPECT_EQ(Probe::census.live, 0);
    EXPECT_EQ(array.size, 0u);
}

TEST_F(CountedPtr, ArrayCopiesAddOneReferencePerElement) {
    RkgArray<RkgCountedPtr<Probe>> array;
    for (int i = 0; i < 4; ++i) {
        array.Append(new Probe(i));
    }
    // The first object now sits in slots 0 and 4: five entries over four objects.
    array.Append(array.data[0]);
    EXPECT_EQ(array.data[0]->GetReferenceCount(), 2u);
    {
        const RkgArray<RkgCountedPtr<Probe>> copy(array);
        RkgArray<RkgCountedPtr<Probe>> assigned;
        assigned = array;
        // Three arrays with two slots each on this object give 6; the others have one slot per
        // array and give 3.
        EXPECT_EQ(array.data[0]->GetReferenceCount(), 6u);
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(array.data[i]->GetReferenceCount(), 3u);
        }
        // Growth copies into the new block and releases the old one.
        assigned.Reserve(40);
        // Still 3 after growth: a reference left behind in the old block would show 4, one
        // released twice would show 2.
        EXPECT_EQ(array.data[1]->GetReferenceCount(), 3u);
    }
    EXPECT_EQ(array.data[0]->GetReferenceCount(), 2u);
    EXPECT_EQ(array.data[1]->GetReferenceCount(), 1u);
    array.Clear();
    EXPECT_EQ(Probe::census.live, 0);
}

// Clears the shared census like the fixture above, here for the sole-owner pointer.
class OwnedPtr : public ::testing::Test {
protected:
    void SetUp() override { Probe::census.Reset(); }
};

// The source's count decides between adopting and copying: 0 means nobody holds the object and it
// is taken as it is, while a counted (1) or already owned object is copied and left with its
// holder.
TEST_F(OwnedPtr, AdoptsANewObjectAndCopiesAHeldOne) {
    Probe* const fresh = new Probe(1);
    const RkgOwnedPtr<Probe> adopted(fresh);
    EXPECT_EQ(adopted.Get(), fresh);
    EXPECT_EQ(fresh->GetReferenceCount(), kOwned);

    const RkgCountedPtr<Probe> counted(new Probe(2));
    const RkgOwnedPtr<Probe> fromCounted(counted.GetPointer());
    EXPECT_NE(fromCounted.Get(), counted.GetPointer());
    EXPECT_EQ(fromCounted->id, 2);
    EXPECT_EQ(fromCounted->GetReferenceCount(), kOwned);
    EXPECT_EQ(counted->GetReferenceCount(), 1u);

    RkgOwnedPtr<Probe> fromOwner;
    fromOwner = adopted.Get();
    EXPECT_NE(fromOwner.Get(), fresh);
    EXPECT_EQ(fromOwner->id, 1);
    EXPECT_EQ(fresh->GetReferenceCount(), kOwned);
    EXPECT_EQ(Probe::census.copied, 2);
    // The adopted object, the counted one and one copy of each.
    EXPECT_EQ(Probe::census.live, 4);
}

TEST_F(OwnedPtr, ReassignmentDeletesTheOldObjectUnlessItIsTheSame) {
    RkgOwnedPtr<Probe> owner(new Probe(1));
    Probe* const first = owner.Get();
    // By its count the object is already owned and would be copied; being the same address, it is
    // left alone instead.
    owner = first;
    EXPECT_EQ(owner.Get(), first);
    EXPECT_EQ(Probe::census.live, 1);
    EXPECT_EQ(Probe::census.copied, 0);

    owner = new Probe(2);
    EXPECT_EQ(Probe::census.live, 1);
    EXPECT_EQ(owner->id, 2);
    owner = nullptr;
    EXPECT_TRUE(owner.IsNull());
    EXPECT_EQ(Probe::census.live, 0);
}

TEST_F(OwnedPtr, CopiesASourceThatLivesInsideTheOldObject) {
    RkgOwnedPtr<Probe> owner(new Probe(1));
    owner->member = new Probe(2);
    // The source is counted by the member, so it is copied, and the copy has to exist before the
    // old object is deleted, since that deletes the source too. Of the three objects just the copy
    // remains.
    owner = owner->member.GetPointer();
    EXPECT_EQ(owner->id, 2);
    EXPECT_EQ(Probe::census.live, 1);
}

TEST_F(OwnedPtr, DetachAnswersCountZeroWithoutDeleting) {
    RkgOwnedPtr<Probe> owner(new Probe(1));
    Probe* const object = owner.Detach();
    EXPECT_TRUE(owner.IsNull());
    // The owned mark is cleared back to 0, as on a fresh object, and deleting it is now up to the
    // caller.
    EXPECT_EQ(object->GetReferenceCount(), 0u);
    EXPECT_EQ(Probe::census.live, 1);
    delete object;
}

TEST_F(OwnedPtr, DestructorDeletesTheObject) {
    { const RkgOwnedPtr<Probe> owner(new Probe(1)); }
    EXPECT_EQ(Probe::census.live, 0);
    { const RkgOwnedPtr<Probe> empty(nullptr); }
    // Still 1 from the owner above: an owner of null deletes nothing.
    EXPECT_EQ(Probe::census.destroyed, 1);
}

// A hierarchy whose owners must keep the source's class.
class Shape : public RkgCountedObjectWithType {
public:
    virtual Shape* Clone() const { return new Shape(*this); }
    virtual int Corners() const { return 0; }
};

class Square : public Shape {
public:
    // Without this override a copied Square would come out as a plain Shape with no corners.
    Shape* Clone() const override { return new Square(*this); }
    int Corners() const override { return 4; }
};

}  // namespace

// Specialised at global scope, outside the unnamed namespace, and ahead of the first use of
// RkgOwnedPtr<Shape>, as the language requires of an explicit specialisation.
template <>
struct RkgOwnedCopy<Shape> {
    static Shape* Copy(const Shape& source) { return source.Clone(); }
};

namespace {

// A suite name of its own, since googletest does not let TEST and TEST_F share one.
TEST(OwnedPtrCopy, UsesTheClassCustomisation) {
    const RkgCountedPtr<Shape> shared(new Square());
    const RkgOwnedPtr<Shape> owner(shared.GetPointer());
    EXPECT_NE(owner.Get(), shared.GetPointer());
    // A copy sliced to Shape would answer 0.
    EXPECT_EQ(owner->Corners(), 4);
}

TEST_F(OwnedPtr, ArrayDeletesEveryObjectAndNeverCopiesOne) {
    {
        RkgArray<RkgOwnedPtr<Probe>> array;
        for (int i = 0; i < 7; ++i) {
            array.InsertAt(array.size, RkgOwnedPtr<Probe>());
            // The slot is inserted empty and filled in place; the fresh object has count 0 and is
            // adopted.
            array.data[i] = new Probe(i);
        }
        // Growth moved the objects to the new block without copying them.
        EXPECT_EQ(Probe::census.copied, 0);
        EXPECT_EQ(Probe::census.live, 7);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(array.data[i]->id, i);
            EXPECT_EQ(array.data[i]->GetReferenceCount(), kOwned);
        }

        // Copying an array of owners keeps its length but leaves the slots null, so no object gets
        // two owners and none is duplicated.
        const RkgArray<RkgOwnedPtr<Probe>> copy(array);
        EXPECT_EQ(copy.size, 7u);
        for (std::uint32_t i = 0; i < copy.size; ++i) {
            EXPECT_TRUE(copy.data[i].IsNull());
        }

        array.RemoveAt(0);
        EXPECT_EQ(Probe::census.live, 6);
        // The later owners moved down one slot, each with its object.
        EXPECT_EQ(array.data[0]->id, 1);
        EXPECT_EQ(Probe::census.copied, 0);
        // The last object is deleted with its entry.
        array.RemoveAt(array.size - 1);
        EXPECT_EQ(Probe::census.live, 5);
        EXPECT_EQ(array.size, 5u);
    }
    EXPECT_EQ(Probe::census.live, 0);
}

}  // namespace
