// RKGEOM's root: allocator, counted objects, kinds and additional data.

#include "rkgeom/core/RkgObjectWithAdditionalData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgMemory.h"
#include "RkgCoreTestObjects.h"
#include "support/CountingAllocator.h"

using rkgtest::KeyedNote;
using rkgtest::Probe;
using rkgtest::TrackedMemoryObject;

namespace {

// The class operators are noexcept: a block refused by the observer (how the
// tests make allocations fail) comes back null, so a new-expression answers
// null and runs no constructor; smaller blocks and later ones are served.
TEST(RkgMemoryObject, ClassOperatorsAnswerNullForRefusedBlocks) {
    // The counters are static and keep what earlier tests left in them, so they are reset before
    // anything is counted.
    Probe::census.Reset();
    TrackedMemoryObject::census.Reset();
    {
        // Blocks of sizeof(Probe) bytes and more are refused while this object lives. The end of
        // the scope lifts the refusal, which is why the later Probe is served.
        const palvex::test::FailingBlocksFrom failing(sizeof(Probe));
        Probe* const refused = new Probe(1);
        EXPECT_EQ(refused, nullptr);
        EXPECT_EQ(Probe::census.constructed, 0) << "no constructor ran";
        // The limit is held against the block of the whole array, not against a single element.
        TrackedMemoryObject* const array = new TrackedMemoryObject[8];
        EXPECT_EQ(array, nullptr);
        EXPECT_EQ(TrackedMemoryObject::census.constructed, 0);
        // One byte under the limit, to pin down where refusal begins.
        void* const small = RkgMemoryObject::operator new(sizeof(Probe) - 1);
        EXPECT_NE(small, nullptr);
        RkgMemoryObject::operator delete(small);
    }
    Probe* const served = new Probe(2);
    ASSERT_NE(served, nullptr);
    delete served;
}

TEST(AllocAligned, AlignsToTheMaskAndAnswersNullForNothing) {
    struct Case {
        std::size_t bytes;
        std::uint32_t mask;
        std::uintptr_t alignment;
    };
    // The last number is the alignment expected. It never falls below 16 (masks 0 and 7), is mask
    // + 1 when the low bits are all set (63 gives 64), and is the next power of two when the mask
    // has gaps (47, binary 101111, gives 64).
    const Case cases[] = {{1, 15, 16}, {100, 0, 16}, {100, 7, 16}, {100, 63, 64}, {24, 4095, 4096}, {1000, 47, 64}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mask);
        void* const block = AllocAligned(test.bytes, test.mask);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % test.alignment, 0u);
        // Writes each byte asked for, so a block left too short by the shift to its alignment
        // would be overrun here, where a memory checker can see it.
        std::memset(block, 0xAB, test.bytes);
        FreeAligned(block);
    }
    EXPECT_EQ(AllocAligned(0), nullptr);
    // FreeAligned has to accept null, since that is what a request for zero bytes answers.
    FreeAligned(nullptr);
}

TEST(RkgMemoryObject, ClassArrayConstructsAndDestroysEachElementOnce) {
    TrackedMemoryObject::census.Reset();
    TrackedMemoryObject* const objects = new TrackedMemoryObject[7];
    ASSERT_NE(objects, nullptr);
    EXPECT_EQ(TrackedMemoryObject::census.constructed, 7);
    delete[] objects;
    EXPECT_EQ(TrackedMemoryObject::census.destroyed, 7);

    // The flag is static and must be cleared again right after the refused array, or later
    // allocations of this class would fail as well. The count staying at 7 shows that no
    // constructor ran on the null block.
    TrackedMemoryObject::failAllocation = true;
    EXPECT_EQ(new TrackedMemoryObject[3], nullptr);
    TrackedMemoryObject::failAllocation = false;
    EXPECT_EQ(TrackedMemoryObject::census.constructed, 7);
}

// A class of the trunk without an id of its own.
class Untyped : public RkgCountedObjectWithType {};

TEST(RkgCountedObjectWithType, RootAnswersNoKind) {
    const Untyped object;
    EXPECT_EQ(object.GetType(), 0u);
    EXPECT_EQ(object.GetPRCType(), 0u);
    EXPECT_EQ(object.GetReferenceCount(), 0u);
    // Zero is in the list because GetType answers it here, yet it is no kind that an object can be
    // of.
    for (std::uint32_t type : {0u, 12070u, 1000040u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(object.IsOfType(type)) << type;
    }
}

TEST(RkgCountedObject, CopyStartsAtZeroAndAssignmentKeepsTheCount) {
    Probe source(1);
    // The counts are set by hand on stack objects. They stay above zero through the add and remove
    // below, as a last release would delete an object that was never on the heap.
    source.SetReferenceCount(5);
    const Probe copy(source);
    EXPECT_EQ(copy.GetReferenceCount(), 0u);
    Probe target(2);
    target.SetReferenceCount(3);
    // Assignment copies the id but not the count: the pointers that hold the target are still the
    // same ones, so it stays 3 and does not become 5.
    target = source;
    EXPECT_EQ(target.GetReferenceCount(), 3u);
    EXPECT_EQ(target.id, 1);
    EXPECT_EQ(target.AddReference(), 4u);
    EXPECT_EQ(target.RemoveReference(), 3u);
}

TEST(RkgAdditionalData, DefaultsAndKind) {
    const KeyedNote note(0, 0);
    EXPECT_EQ(note.GetKey(), 0u);
    EXPECT_EQ(note.GetFlag1(), 1u);
    EXPECT_EQ(note.GetFlag2(), 0u);
    EXPECT_EQ(note.GetType(), 12070u);
    EXPECT_TRUE(note.IsOfType(12070));
    for (std::uint32_t type : {0u, 1000042u, 1000040u}) {
        EXPECT_FALSE(note.IsOfType(type)) << type;
    }
    EXPECT_EQ(note.GetPRCType(), 0u);
}

// An object of the trunk that carries additional data.
class Carrier : public RkgObjectWithAdditionalData {};

// Gives the keys in list order. An object without a list and one with an empty list both give an
// empty vector, so tests that must tell them apart look at the list pointer.
std::vector<std::uint32_t> Keys(const RkgObjectWithAdditionalData& object) {
    std::vector<std::uint32_t> keys;
    const RkgAdditionalDataList* const list = object.GetAdditionalDataList();
    for (std::uint32_t i = 0; list != nullptr && i < list->size; ++i) {
        keys.push_back(list->data[i]->GetKey());
    }
    return keys;
}

class AdditionalData : public ::testing::Test {
protected:
    void SetUp() override { KeyedNote::census.Reset(); }
};

TEST_F(AdditionalData, ObjectWithoutListAnswersNothing) {
    Carrier object;
    EXPECT_EQ(object.GetReferenceCount(), 0u);
    EXPECT_EQ(object.GetAdditionalDataList(), nullptr);
    EXPECT_EQ(object.FindAdditionalData(10), -1);
    EXPECT_TRUE(object.GetAdditionalData(10).IsNull());
    EXPECT_EQ(object.CloneAdditionalDataList(), nullptr);
    // Removing from nothing and adding null must not create a list; the check after these calls
    // would find one.
    object.RemoveAdditionalData(10);
    object.RemoveAdditionalDataAt(0);
    object.AddAdditionalData(nullptr);
    EXPECT_EQ(object.AdditionalDataList(), nullptr);
}

TEST_F(AdditionalData, ListOperationsFindAndRemoveTheFirstEntryWithAKey) {
    Carrier object;
    KeyedNote* const first = new KeyedNote(10, 1);
    // The list takes the only reference to the note. The raw pointer is kept just to compare
    // addresses and counts.
    object.AddAdditionalData(first);
    object.AddAdditionalData(new KeyedNote(20, 2));
    object.AddAdditionalData(new KeyedNote(10, 3));
    EXPECT_EQ(Keys(object), (std::vector<std::uint32_t>{10, 20, 10}));
    EXPECT_EQ(object.AdditionalDataList(), object.GetAdditionalDataList());

    {
        const RkgCountedPtr<RkgAdditionalData> found = object.GetAdditionalData(10);
        EXPECT_EQ(found.GetPointer(), first);
        // One reference from the list and one from found, which gives its own back at the end of
        // the scope.
        EXPECT_EQ(first->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(object.FindAdditionalData(20), 1);
    EXPECT_EQ(object.FindAdditionalData(30), -1);

    // Removes a single entry, the first one with the key. That was its last reference, so first
    // dangles from here on, and the other note with key 10 (payload 3) is the one found next.
    object.RemoveAdditionalData(10);
    EXPECT_EQ(Keys(object), (std::vector<std::uint32_t>{20, 10}));
    EXPECT_EQ(static_cast<KeyedNote*>(object.GetAdditionalData(10).Get())->payload, 3);
    EXPECT_EQ(KeyedNote::census.live, 2);

    // An index past the end is ignored.
    object.RemoveAdditionalDataAt(5);
    EXPECT_EQ(Keys(object), (std::vector<std::uint32_t>{20, 10}));
    // A removed entry goes at once, even from the last slot.
    object.RemoveAdditionalDataAt(1);
    EXPECT_EQ(KeyedNote::census.live, 1);
    object.RemoveAdditionalData(20);
    EXPECT_EQ(KeyedNote::census.live, 0);
    // Removing the last entry leaves an empty list behind, not a null one.
    ASSERT_NE(object.GetAdditionalDataList(), nullptr);
    EXPECT_EQ(object.GetAdditionalDataList()->size, 0u);
}

TEST_F(AdditionalData, SetListTakesOwnershipAndFreesTheOldOne) {
    Carrier object;
    object.AddAdditionalData(new KeyedNote(1, 1));
    RkgAdditionalDataList* const replacement = new RkgAdditionalDataList();
    replacement->Append(new KeyedNote(2, 2));
    // The object owns the list from here on, so the test does not delete it. The old list goes
    // together with its note, leaving one live note.
    object.SetAdditionalDataList(replacement);
    EXPECT_EQ(object.GetAdditionalDataList(), replacement);
    EXPECT_EQ(KeyedNote::census.live, 1);
    // Setting the list that is already in place must not free it, or the keys read next would come
    // from freed memory.
    object.SetAdditionalDataList(replacement);
    EXPECT_EQ(Keys(object), (std::vector<std::uint32_t>{2}));
    object.SetAdditionalDataList(nullptr);
    EXPECT_EQ(KeyedNote::census.live, 0);
    EXPECT_EQ(object.GetAdditionalDataList(), nullptr);
}

TEST_F(AdditionalData, CloneListClonesEveryEntry) {
    Carrier object;
    object.AddAdditionalData(new KeyedNote(5, 50));
    object.AddAdditionalData(new KeyedNote(6, 60));
    // The caller owns the cloned list and has to delete it, as done at the end of the test.
    RkgAdditionalDataList* const clone = object.CloneAdditionalDataList();
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->size, 2u);
    for (std::int32_t i = 0; i < 2; ++i) {
        const RkgAdditionalData* const original = object.GetAdditionalDataList()->data[i].GetPointer();
        const KeyedNote* const copy = static_cast<const KeyedNote*>((*clone)[i].GetPointer());
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->GetKey(), original->GetKey());
        EXPECT_EQ(copy->payload, 50 + 10 * i);
        // Just the cloned list holds the copy; the original's references are not carried over.
        EXPECT_EQ(copy->GetReferenceCount(), 1u);
    }
    delete clone;
    EXPECT_EQ(KeyedNote::census.live, 2);
}

TEST_F(AdditionalData, CopyGetsCountZeroAndItsOwnClonedList) {
    RkgCountedPtr<Carrier> source(new Carrier());
    source->AddAdditionalData(new KeyedNote(7, 70));
    {
        const Carrier copy(*source);
        EXPECT_EQ(copy.GetReferenceCount(), 0u);
        ASSERT_NE(copy.GetAdditionalDataList(), nullptr);
        EXPECT_NE(copy.GetAdditionalDataList(), source->GetAdditionalDataList());
        EXPECT_NE(copy.GetAdditionalData(7).GetPointer(), source->GetAdditionalData(7).GetPointer());
        EXPECT_EQ(Keys(copy), (std::vector<std::uint32_t>{7}));
        // The original note and its clone. The copy's destructor frees the clone, which brings the
        // count back to 1 after the scope.
        EXPECT_EQ(KeyedNote::census.live, 2);

        const Carrier bare;
        const Carrier bareCopy(bare);
        EXPECT_EQ(bareCopy.GetAdditionalDataList(), nullptr);
    }
    EXPECT_EQ(KeyedNote::census.live, 1);
}

TEST_F(AdditionalData, AssignmentReplacesTheListAndKeepsTheCount) {
    Carrier source;
    source.AddAdditionalData(new KeyedNote(8, 80));
    source.AddAdditionalData(new KeyedNote(9, 90));
    RkgCountedPtr<Carrier> target(new Carrier());
    target->AddAdditionalData(new KeyedNote(1, 10));
    *target = source;
    EXPECT_EQ(target->GetReferenceCount(), 1u);
    EXPECT_EQ(Keys(*target), (std::vector<std::uint32_t>{8, 9}));
    EXPECT_NE(target->GetAdditionalData(8).GetPointer(), source.GetAdditionalData(8).GetPointer());
    // Two notes in the source and their two clones in the target; the target's earlier note with
    // key 1 was freed by the assignment.
    EXPECT_EQ(KeyedNote::census.live, 4);

    // The temporary pointer gives its reference back at once, and the address stays valid because
    // the target's list still holds the note. Self-assignment must leave this same note in place
    // and not swap in a clone.
    const RkgAdditionalData* const kept = target->GetAdditionalData(9).GetPointer();
    Carrier& self = *target;
    *target = self;
    EXPECT_EQ(target->GetAdditionalData(9).GetPointer(), kept);

    *target = Carrier();
    // Assigning from an object without a list takes the target's list away, and its two clones
    // with it.
    EXPECT_EQ(target->GetAdditionalDataList(), nullptr);
    EXPECT_EQ(KeyedNote::census.live, 2);
    target = nullptr;
    // The target had no notes left to free, so the two that remain are the source's.
    EXPECT_EQ(KeyedNote::census.live, 2);
}

}  // namespace
