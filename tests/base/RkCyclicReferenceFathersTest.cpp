/*
 * Checks the record in which an object keeps its fathers, each with the number of times it was
 * registered, stored as an entry under kRkCyclicReferenceFathersKey. Adding a known father raises
 * its use count, and removing takes one use away; the last use takes the father, then the empty
 * record and its entry. The tests start with the bare record, go on to the free functions working
 * on an RkPRCBase, and end with the teardown. There, an explicit call raises on damaged entries,
 * but the destructor has to get past them.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/RkPRCBase.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

// What RemoveCyclicReferenceFather answers when the object has no usable record; 0 means that
// there was one.
constexpr std::uint32_t kNoRecord = 0xFFFFFFFF;

// A father that records its destruction and shows null linked items, the
// damaged entries the walk must stand (real links: RkLinkedFathersTest.cpp).
class Father : public RkPRCBase {
public:
    // Constructs each item in place, because members of a union are not constructed on their own.
    // The link count may be at most 2, the size of the array.
    explicit Father(int* deletions, std::uint32_t linkCount = 0) : deletions(deletions), linkCount(linkCount) {
        for (auto& item : items) {
            new (&item) RkgCountedPtr<RkMarkupLinkedItem>();
        }
    }
    // The items stay empty, so there is nothing to release.
    ~Father() override { ++*deletions; }

    // With a count of 2, hands out two null pointers as linked items; with 0 there is no array at
    // all, and the answer is null.
    RkgCountedPtr<RkMarkupLinkedItem>* GetLinkedItems(std::uint32_t& count) override {
        count = linkCount;
        return linkCount == 0 ? nullptr : items;
    }

private:
    int* deletions;
    std::uint32_t linkCount;
    // The union keeps the compiler from constructing and destroying the array, which leaves the
    // first to the constructor and makes the second unnecessary for null items.
    union {
        RkgCountedPtr<RkMarkupLinkedItem> items[2];
    };
};

// Answers exactly one kind id.
class OfKind : public RkgCountedObjectWithType {
public:
    // Unlike a real class, the object does not answer to base kinds as well, so each row of the
    // kind table tests exactly one id.
    explicit OfKind(std::uint32_t kind) : kind(kind) {}
    bool IsOfType(std::uint32_t type) const override { return type == kind; }

private:
    std::uint32_t kind;
};

int CountEntries(const RkgObjectWithAdditionalData& holder, std::uint32_t key) {
    const RkgAdditionalDataList* const list = holder.GetAdditionalDataList();
    int found = 0;
    for (std::uint32_t i = 0; list != nullptr && i < list->size; ++i) {
        found += list->data[i]->GetKey() == key ? 1 : 0;
    }
    return found;
}

// Registering a, b, a gives two fathers with use counts 2 and 1; the second a neither moves the
// first nor adds a place.
TEST(RkArrayOfCyclicReferenceFathers, CountsEachFatherOnceInOrderOfFirstRegistration) {
    int deletions = 0;
    const RkgCountedPtr<RkPRCAllBase> a(new Father(&deletions));
    const RkgCountedPtr<RkPRCAllBase> b(new Father(&deletions));
    RkArrayOfCyclicReferenceFathers record;
    record.Add(a);
    record.Add(b);
    record.Add(a);
    ASSERT_EQ(record.GetCount(), 2u);
    EXPECT_EQ(record.GetFather(0), a.GetPointer());
    EXPECT_EQ(record.GetUseCount(0), 2u);
    EXPECT_EQ(record.GetFather(1), b.GetPointer());
    EXPECT_EQ(record.GetUseCount(1), 1u);
    // One reference is the test's and one the record's. The record holds a father once, however
    // often it is registered.
    EXPECT_EQ(a->GetReferenceCount(), 2u);

    const Father stranger(&deletions);
    // Remove answers true only when a father leaves the record. False covers both an unknown
    // father, as here, and one with uses left, such as a going from 2 to 1 below.
    EXPECT_FALSE(record.Remove(&stranger));
    EXPECT_TRUE(record.Remove(b.GetPointer()));
    EXPECT_FALSE(record.Remove(a.GetPointer()));
    ASSERT_EQ(record.GetCount(), 1u);
    EXPECT_EQ(record.GetUseCount(0), 1u);
    EXPECT_EQ(b->GetReferenceCount(), 1u);
    EXPECT_TRUE(record.Remove(a.GetPointer()));
    EXPECT_EQ(record.GetCount(), 0u);
    EXPECT_EQ(a->GetReferenceCount(), 1u);
}

TEST(RkCyclicReferenceFathers, RecordLivesUntilTheLastRegistrationIsRemoved) {
    struct Case {
        const char* name;
        bool otherEntry;
    };
    const Case cases[] = {{"record is the only entry", false}, {"another entry beside it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int deletions = 0;
        RkPRCBase object;
        const RkgCountedPtr<RkPRCAllBase> father(new Father(&deletions));
        if (c.otherEntry) {
            // Stores an entry that holds nothing under another key, which is enough to keep the
            // list alive after the record has gone.
            SetPointerAttribute10000(&object, nullptr);
        }
        EXPECT_EQ(AddCyclicReferenceFather(&object, father.GetPointer()), 0u);
        EXPECT_EQ(AddCyclicReferenceFather(&object, father.GetPointer()), 0u);
        ASSERT_EQ(CountEntries(object, kRkCyclicReferenceFathersKey), 1);
        // The counted pointer returned here is temporary, but the object's list keeps the entry
        // alive while the flags are read.
        const RkgAdditionalData* const holder = object.GetAdditionalData(kRkCyclicReferenceFathersKey).GetPointer();
        EXPECT_EQ(holder->GetFlag1(), 0u);
        EXPECT_EQ(holder->GetFlag2(), 0u);
        EXPECT_EQ(CyclicReferenceFathers(&object)->GetUseCount(0), 2u);

        // Uses go from 2 to 1, so the record stays and still holds its reference to the father.
        EXPECT_EQ(RemoveCyclicReferenceFather(&object, father.GetPointer()), 0u);
        EXPECT_TRUE(HasCyclicReferenceFathers(&object));
        EXPECT_EQ(father->GetReferenceCount(), 2u);

        EXPECT_EQ(RemoveCyclicReferenceFather(&object, father.GetPointer()), 0u);
        EXPECT_FALSE(HasCyclicReferenceFathers(&object));
        EXPECT_EQ(CountEntries(object, kRkCyclicReferenceFathersKey), 0);
        // The list disappears with the record only if nothing else is in it.
        EXPECT_EQ(object.GetAdditionalDataList() != nullptr, c.otherEntry);
        EXPECT_EQ(father->GetReferenceCount(), 1u);
        EXPECT_EQ(deletions, 0);
    }
}

TEST(RkCyclicReferenceFathers, AddFillsAPointerEntryThatHoldsNothing) {
    int deletions = 0;
    RkPRCBase object;
    const RkgCountedPtr<RkPRCAllBase> father(new Father(&deletions));
    // An entry without a record counts as having no fathers, yet it occupies the key. Adding must
    // fill it, since a second entry under the same key could stay hidden behind the empty one.
    SetPointerAttribute(&object, kRkCyclicReferenceFathersKey, nullptr);
    EXPECT_FALSE(HasCyclicReferenceFathers(&object));
    AddCyclicReferenceFather(&object, father.GetPointer());
    EXPECT_EQ(CountEntries(object, kRkCyclicReferenceFathersKey), 1);
    const RkPRCBase& constObject = object;
    ASSERT_NE(CyclicReferenceFathers(&constObject), nullptr);
    EXPECT_EQ(CyclicReferenceFathers(&constObject)->GetFather(0), father.GetPointer());
}

// No list, no entry under the key, an entry holding nothing and an entry of another kind are all
// the same to the caller: no record, and no exception.
TEST(RkCyclicReferenceFathers, RemoveWithoutARecordAnswersNoRecord) {
    int deletions = 0;
    Father father(&deletions);
    struct Case {
        const char* name;
        void (*prepare)(RkPRCBase&);
    };
    const Case cases[] = {
        {"no list", [](RkPRCBase&) {}},
        {"other entries only", [](RkPRCBase& o) { SetPointerAttribute10000(&o, nullptr); }},
        {"empty pointer entry", [](RkPRCBase& o) { SetPointerAttribute(&o, kRkCyclicReferenceFathersKey, nullptr); }},
        {"entry of another kind",
         [](RkPRCBase& o) { o.AddAdditionalData(new RkPHasAttribute(kRkCyclicReferenceFathersKey, nullptr, 1, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkPRCBase object;
        c.prepare(object);
        EXPECT_FALSE(HasCyclicReferenceFathers(&object));
        EXPECT_EQ(RemoveCyclicReferenceFather(&object, &father), kNoRecord);
    }
}

TEST(RkCyclicReferenceFathers, HolderKindsAreTheLinkableEntities) {
    struct Case {
        std::uint32_t kind;
        bool holder;
    };
    const Case cases[] = {
        {kRkProductRelationshipType, true}, {kRkRepresentationItemType, true}, {kRkTopoItemType, true},
        {kRkMarkupType, true},              {kRkMarkupLeaderType, true},       {kRkReferenceOnTopoItemType, true},
        {kRkProductOccurenceType, true},    {kRkPartDefinitionType, true},     {kRkMemoryManageableObjectType, false},
        {kRkPointerAttributeType, false},   {kRkModelFileType, false},         {kRkBrepDataType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The check asks only for the kind, so a bare object that answers to one id is enough.
        const OfKind object(c.kind);
        EXPECT_EQ(IsCyclicReferenceFatherHolder(&object), c.holder);
    }
}

TEST(RkCyclicReferenceFathers, DestructorReleasesTheFathersAndDropsTheList) {
    int deletions = 0;
    RkPRCBase* const object = new RkPRCBase();
    {
        const RkgCountedPtr<RkPRCAllBase> a(new Father(&deletions));
        const RkgCountedPtr<RkPRCAllBase> b(new Father(&deletions));
        AddCyclicReferenceFather(object, a.GetPointer());
        AddCyclicReferenceFather(object, a.GetPointer());
        AddCyclicReferenceFather(object, b.GetPointer());
    }
    // The fathers have outlived the test's pointers because the record holds them. The three
    // registrations make only two references, so the teardown deletes two objects.
    EXPECT_EQ(deletions, 0);
    object->RemoveCyclicReferenceFathers();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(object->GetAdditionalDataList(), nullptr);

    const RkgCountedPtr<RkPRCAllBase> c(new Father(&deletions));
    // A record can be built again after the teardown, and this time the destructor of the object
    // must release it: the count of c falls from 2 to 1.
    AddCyclicReferenceFather(object, c.GetPointer());
    EXPECT_EQ(c->GetReferenceCount(), 2u);
    delete object;
    EXPECT_EQ(c->GetReferenceCount(), 1u);
}

TEST(RkCyclicReferenceFathers, NullEntriesRaiseOnlyOutsideTheDestructor) {
    struct Case {
        const char* name;
        bool nullFather;
        std::uint32_t linkCount;
    };
    const Case cases[] = {{"null father", true, 0}, {"null linked item", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int deletions = 0;
        RkPRCBase* const object = new RkPRCBase();
        // The new father has no holder except the record, so its deletion shows that the record
        // was released.
        AddCyclicReferenceFather(object, c.nullFather ? nullptr : new Father(&deletions, c.linkCount));
        // The explicit call raises and leaves the record in place, so the destructor meets the
        // same damaged entry again.
        EXPECT_THROW(object->RemoveCyclicReferenceFathers(), RkStrongAssertFailed);
        EXPECT_TRUE(HasCyclicReferenceFathers(object));
        // Destructors are noexcept by default, so an exception leaving one would end the program.
        // The destructor must pass over the null entry and still release the father, if there is
        // one.
        EXPECT_NO_THROW(delete object);
        EXPECT_EQ(deletions, c.nullFather ? 0 : 1);
    }
}

}  // namespace
