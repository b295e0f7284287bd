/*
 * Checks the two kinds of attribute that tie an object to a holder under a key, and the free
 * functions that set, get and remove such entries. RkPointerAttribute shares its object through
 * the reference count, whereas RkPHasAttribute owns its object alone and deletes it. The tests
 * read ownership from GetReferenceCount and the moment of deletion from a counter that Tracked
 * objects raise when destroyed. The access tests then run on a real holder, where replacing,
 * removing or looking up an entry must respect the same ownership.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

namespace {

// The reference count an object shows while an RkPHasAttribute owns it. It marks sole ownership
// and is not a number of holders.
constexpr std::uint32_t kOwned = 0xFFFFFFFF;

// Records its own destruction, so a test sees when and whether it is deleted.
class Tracked : public RkgCountedObjectWithType {
public:
    explicit Tracked(int* deletions) : deletions(deletions) {}
    ~Tracked() override { ++*deletions; }

private:
    // Belongs to the test and is written by the destructor, so the counter must outlive the
    // object. The tests declare it first for that reason, since locals are destroyed in reverse
    // order.
    int* deletions;
};

// Counts all entries under the key, where a getter would show just one of them, so a duplicate
// left by a careless replace is noticed. A holder without a list counts as 0.
int CountEntries(const RkgObjectWithAdditionalData& holder, std::uint32_t key) {
    const RkgAdditionalDataList* const list = holder.GetAdditionalDataList();
    if (list == nullptr) {
        return 0;
    }
    int found = 0;
    for (std::uint32_t i = 0; i < list->size; ++i) {
        found += list->data[i]->GetKey() == key ? 1 : 0;
    }
    return found;
}

// One way of reaching a keyed entry, as plain function pointers, so that a single test body can
// run over the general functions and those with a built-in key alike.
struct KeyedForm {
    const char* name;
    std::uint32_t key;
    std::uint32_t (*set)(RkgObjectWithAdditionalData*, RkgCountedObject*);
    RkgCountedObject* (*get)(const RkgObjectWithAdditionalData*);
    void (*remove)(RkgObjectWithAdditionalData*);
};

// Fixes the key at 42, because the general function takes the key as an extra argument and would
// not fit the signature in KeyedForm. The getter and remover below do the same, and all three must
// use the key named in the table.
std::uint32_t SetGeneric(RkgObjectWithAdditionalData* object, RkgCountedObject* pointer) {
    return SetPointerAttribute(object, 42, pointer);
}
RkgCountedObject* GetGeneric(const RkgObjectWithAdditionalData* object) {
    return GetPointerAttribute(object, 42);
}
void RemoveGeneric(RkgObjectWithAdditionalData* object) {
    RemovePointerAttribute(object, 42);
}

const KeyedForm kForms[] = {
    {"key 42", 42, SetGeneric, GetGeneric, RemoveGeneric},
    {"10000", kRkWorkObjectKey, SetPointerAttribute10000, GetPointerAttribute10000, RemovePointerAttribute10000},
    {"10001", kRkCompressedGeometryKey, SetPointerAttribute10001, GetPointerAttribute10001,
     RemovePointerAttribute10001},
};

}  // namespace

TEST(RkPointerAttribute, CountsItsPointerAndReleasesItOnReplaceAndDestruction) {
    int deletions = 0;
    auto* const first = new Tracked(&deletions);
    auto* const second = new Tracked(&deletions);
    second->AddReference();  // kept by the test
    {
        RkPointerAttribute attribute(7, first, 1, 0);
        EXPECT_EQ(attribute.GetKey(), 7u);
        EXPECT_EQ(first->GetReferenceCount(), 1u);
        // Setting the pointer already held must leave the count at 1. Releasing first and counting
        // afterwards would drop it to 0 and delete the object in between.
        attribute.SetValue(first);
        EXPECT_EQ(first->GetReferenceCount(), 1u);
        // The attribute was the only holder of first, so replacing it deletes it. The other object
        // now has two holders, the test and the attribute.
        attribute.SetValue(second);
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(attribute.GetValue(), second);
        EXPECT_EQ(second->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    EXPECT_EQ(deletions, 1);
    // The test's own reference was never released, so the count is still 1 and nobody else will
    // delete the object.
    delete second;
}

TEST(RkPointerAttribute, CloneSharesThePointerWithKeyAndFlags) {
    int deletions = 0;
    auto* const pointee = new Tracked(&deletions);
    // Flags 0 and 1 are the reverse of the defaults 1 and 0, so a clone that fell back to the
    // defaults would be noticed.
    auto* const attribute = new RkPointerAttribute(10151, pointee, 0, 1);
    // A new clone has a count of 0, meaning no counted holder yet, so a unique_ptr can own it and
    // delete it directly.
    std::unique_ptr<RkgAdditionalData> copy(attribute->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsOfType(kRkPointerAttributeType));
    EXPECT_EQ(copy->GetKey(), 10151u);
    EXPECT_EQ(copy->GetFlag1(), 0);
    EXPECT_EQ(copy->GetFlag2(), 1);
    EXPECT_EQ(copy->GetReferenceCount(), 0u);
    EXPECT_EQ(static_cast<RkPointerAttribute*>(copy.get())->GetValue(), pointee);
    // One reference each for the original and the clone. Deleting the original leaves 1 and the
    // object lives; deleting the clone brings it to 0 and the object goes.
    EXPECT_EQ(pointee->GetReferenceCount(), 2u);
    delete attribute;
    EXPECT_EQ(deletions, 0);
    copy.reset();
    EXPECT_EQ(deletions, 1);
}

// Both kinds must answer to their own type id and to the common base, but not to each other's:
// code that finds an entry by key relies on this test before it casts.
TEST(RkAttributes, DefaultsAndKindTests) {
    const RkPointerAttribute pointer;
    const RkPHasAttribute owner;
    struct Case {
        const RkgAdditionalData* entry;
        std::uint32_t own;
        std::uint32_t other;
    };
    const Case cases[] = {{&pointer, kRkPointerAttributeType, kRkPHasAttributeType},
                          {&owner, kRkPHasAttributeType, kRkPointerAttributeType}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own);
        EXPECT_EQ(c.entry->GetType(), c.own);
        EXPECT_TRUE(c.entry->IsOfType(c.own));
        EXPECT_TRUE(c.entry->IsOfType(RkgAdditionalDataType));
        EXPECT_FALSE(c.entry->IsOfType(c.other));
        EXPECT_EQ(c.entry->GetKey(), 0u);
        EXPECT_EQ(c.entry->GetFlag1(), 1);
        EXPECT_EQ(c.entry->GetFlag2(), 0);
    }
    EXPECT_EQ(pointer.GetValue(), nullptr);
    EXPECT_EQ(owner.GetValue(), nullptr);
}

TEST(RkPHasAttribute, AdoptsAnUncountedObjectAndDeletesItOnDestruction) {
    int deletions = 0;
    auto* const object = new Tracked(&deletions);
    {
        // The object arrives with no counted holder, which is what lets the attribute adopt it.
        // Its count then reads kOwned, and the end of this block deletes it.
        const RkPHasAttribute attribute(kRkRepresentationItemPrivateKey, object, 1, 1);
        EXPECT_EQ(attribute.GetValue(), object);
        EXPECT_EQ(object->GetReferenceCount(), kOwned);
    }
    EXPECT_EQ(deletions, 1);
}

// A shared object of a kind that cannot be cloned is never taken: the
// attribute holds null and the sharers keep their object untouched.
TEST(RkPHasAttribute, LeavesASharedObjectToItsSharers) {
    int deletions = 0;
    auto* const shared = new Tracked(&deletions);
    // One counted reference is enough to make the object shared and so not free to be adopted.
    shared->AddReference();
    // Shows why the attribute ends up empty below: taking over a shared object would need a clone,
    // and there is none for this kind.
    EXPECT_EQ(CloneOwnableObject(shared), nullptr);
    {
        RkPHasAttribute attribute(kRkProductOccurencePrivateKey, shared, 1, 1);
        EXPECT_EQ(attribute.GetValue(), nullptr);
        // The setter follows the same rule as the constructor, and neither changes the count,
        // which is still 1 afterwards.
        attribute.SetValue(shared);
        EXPECT_EQ(attribute.GetValue(), nullptr);
    }
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    EXPECT_EQ(deletions, 0);
    delete shared;
}

TEST(RkPHasAttribute, SetValueDeletesTheOldObjectAndAdoptsTheNew) {
    int deletions = 0;
    auto* const first = new Tracked(&deletions);
    auto* const second = new Tracked(&deletions);
    RkPHasAttribute attribute(kRkRepresentationItemPrivateKey, first, 1, 1);
    // Setting the owned object again must do nothing. Deleting the old value first would leave the
    // attribute holding a destroyed object.
    attribute.SetValue(first);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(first->GetReferenceCount(), kOwned);
    attribute.SetValue(second);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(attribute.GetValue(), second);
    EXPECT_EQ(second->GetReferenceCount(), kOwned);
    // Null is a valid value: it deletes the owned object and leaves the attribute empty.
    attribute.SetValue(nullptr);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(attribute.GetValue(), nullptr);
}

// The clone never shares the held object (that would delete it twice); with
// no cloneable kind yet it holds null.
TEST(RkPHasAttribute, CloneKeepsKeyAndFlagsAndNeverSharesTheObject) {
    int deletions = 0;
    auto* const object = new Tracked(&deletions);
    auto* const attribute = new RkPHasAttribute(kRkProductOccurencePrivateKey, object, 1, 1);
    std::unique_ptr<RkgAdditionalData> copy(attribute->Clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsOfType(kRkPHasAttributeType));
    EXPECT_EQ(copy->GetKey(), kRkProductOccurencePrivateKey);
    EXPECT_EQ(copy->GetFlag1(), 1);
    EXPECT_EQ(copy->GetFlag2(), 1);
    // The copy must not point at the same object, since each attribute deletes what it holds.
    // Destroying the copy therefore leaves the counter at 0, and only deleting the original raises
    // it to 1.
    EXPECT_NE(static_cast<RkPHasAttribute*>(copy.get())->GetValue(), object);
    copy.reset();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(attribute->GetValue(), object);
    delete attribute;
    EXPECT_EQ(deletions, 1);
}

// Runs the whole cycle of set, replace, read and remove once for each row of kForms, with a new
// holder each time.
TEST(RkAttributeAccess, SettingAKeyTwiceKeepsOneEntryAndReleasesTheFirstPointee) {
    for (const KeyedForm& form : kForms) {
        SCOPED_TRACE(form.name);
        int deletions = 0;
        RkgObjectWithAdditionalData holder;
        auto* const first = new Tracked(&deletions);
        auto* const second = new Tracked(&deletions);
        EXPECT_EQ(form.set(&holder, first), 0u);
        EXPECT_EQ(form.get(&holder), first);
        EXPECT_EQ(form.set(&holder, second), 0u);
        EXPECT_EQ(CountEntries(holder, form.key), 1);
        EXPECT_EQ(form.get(&holder), second);
        // The replaced entry was the only holder of the first object, so that object is gone,
        // while the second is held once, by the new entry.
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(second->GetReferenceCount(), 1u);
        // The general getter also finds entries written by the functions with a built-in key, as
        // both use the same list.
        EXPECT_EQ(GetPointerAttribute(&holder, form.key), second);

        form.remove(&holder);
        EXPECT_EQ(deletions, 2);
        EXPECT_EQ(form.get(&holder), nullptr);
        // Removal by these functions leaves an empty list on the holder, so callers must not take
        // a list that is there as a sign of entries.
        ASSERT_NE(holder.GetAdditionalDataList(), nullptr);
        EXPECT_EQ(holder.GetAdditionalDataList()->size, 0u);
    }
}

// Mended: a null compressed geometry was stored as an entry holding
// nothing, which the compressed code took for geometry that is there.
TEST(RkAttributeAccess, SettingANullCompressedGeometryRemovesTheEntry) {
    int deletions = 0;
    RkgObjectWithAdditionalData holder;
    // Null on a holder without such an entry succeeds and adds nothing.
    EXPECT_EQ(SetPointerAttribute10001(&holder, nullptr), 0u);
    EXPECT_EQ(CountEntries(holder, kRkCompressedGeometryKey), 0);
    EXPECT_EQ(SetPointerAttribute10001(&holder, new Tracked(&deletions)), 0u);
    EXPECT_EQ(SetPointerAttribute10001(&holder, nullptr), 0u);
    EXPECT_EQ(CountEntries(holder, kRkCompressedGeometryKey), 0);
    EXPECT_EQ(GetPointerAttribute10001(&holder), nullptr);
    EXPECT_EQ(deletions, 1);
    // Even a null holder answers 0 here.
    EXPECT_EQ(SetPointerAttribute10001(nullptr, nullptr), 0u);
}

// The old entry is the pointee's only holder: replacing it by the same
// pointer must not delete the pointee on the way.
TEST(RkAttributeAccess, SettingTheHeldPointerAgainKeepsItAlive) {
    int deletions = 0;
    RkgObjectWithAdditionalData holder;
    auto* const pointee = new Tracked(&deletions);
    SetPointerAttribute10000(&holder, pointee);
    SetPointerAttribute10000(&holder, pointee);
    EXPECT_EQ(deletions, 0);
    // The count is 1 and not 2, because the old entry gave up its reference once the new one had
    // its own.
    EXPECT_EQ(pointee->GetReferenceCount(), 1u);
    EXPECT_EQ(GetPointerAttribute10000(&holder), pointee);
    EXPECT_EQ(CountEntries(holder, kRkWorkObjectKey), 1);
}

TEST(RkAttributeAccess, GetAnswersNullForAbsentKeysAndOtherKinds) {
    int deletions = 0;
    RkgObjectWithAdditionalData holder;
    EXPECT_EQ(GetPointerAttribute10000(&holder), nullptr);
    EXPECT_EQ(GetPointerAttribute10000(nullptr), nullptr);
    // Places an entry of the owning kind under the work object key. The getter finds the key but
    // answers null, since the entry is not an RkPointerAttribute.
    holder.AddAdditionalData(new RkPHasAttribute(kRkWorkObjectKey, new Tracked(&deletions), 1, 1));
    SetPointerAttribute10001(&holder, new Tracked(&deletions));
    EXPECT_EQ(GetPointerAttribute10000(&holder), nullptr);
    EXPECT_NE(GetPointerAttribute10001(&holder), nullptr);
    EXPECT_EQ(GetPointerAttribute(&holder, kRkVisitMarkKey), nullptr);

    // Removal takes the entry whatever its kind, and the owned object with it.
    RemovePointerAttribute10000(&holder);
    // Only the owned object has been deleted; the one under the compressed geometry key still
    // belongs to its entry.
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(CountEntries(holder, kRkWorkObjectKey), 0);
    EXPECT_EQ(CountEntries(holder, kRkCompressedGeometryKey), 1);
}
