// The class trunk: kind tests, copy, assignment, equality, the record of an
// RkStep and the base answers of the virtual slots.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkMemoryManageableObject.h"
#include "base/RkPRCAllBase.h"
#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "base/RkTarget.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

// A keyed entry whose clones are plain copies.
class TestEntry : public RkgAdditionalData {
public:
    explicit TestEntry(std::uint32_t key) : RkgAdditionalData(key) {}
    RkgAdditionalData* Clone() const override { return new TestEntry(*this); }
};

// A concrete class right below the abstract RkPRCAllBase, without an id.
class BareAllBase : public RkPRCAllBase {
public:
    const RkWChar* GetName() const override { return nullptr; }
    void SetName(const RkString&) override {}
    void SetName(const RkWChar*) override {}
    RkString GetNameCopy() const override { return RkString(u""); }
    bool HasName() const override { return false; }
};

// A PRC base class with an id of its own, as the graphics tables have.
class OwnIdPRCBase : public RkPRCBase {
public:
    std::uint32_t GetType() const override { return kRkLinePatternType; }
    // Tests its own id first and leaves the rest to the base class, so the ids of the whole chain
    // stay accepted.
    bool IsOfType(std::uint32_t type) const override { return type == kRkLinePatternType || RkPRCBase::IsOfType(type); }
};

// Counts its destructions, to see when a release deletes it.
class CountedStep : public RkStep {
public:
    // Keeps a reference to the caller's counter, which must therefore outlive the step.
    explicit CountedStep(int& destroyed) : destroyedCount(destroyed) {}
    ~CountedStep() override { ++destroyedCount; }

private:
    int& destroyedCount;
};

// Gives the keys in list order. An object without a list and one with an emptied list both give an
// empty vector, so tests that care about the difference ask for the list itself.
std::vector<std::uint32_t> KeysOf(const RkgObjectWithAdditionalData& object) {
    std::vector<std::uint32_t> keys;
    const RkgAdditionalDataList* list = object.GetAdditionalDataList();
    for (std::uint32_t i = 0; list != nullptr && i < list->size; ++i) {
        keys.push_back(list->data[i].GetPointer()->GetKey());
    }
    return keys;
}

// Turns a null name into visible text, so that one comparison can tell a missing name from an
// empty one.
std::u16string NameOf(const RkPRCAllBase& object) {
    const RkWChar* text = object.GetName();
    return text == nullptr ? u"<null>" : text;
}

}  // namespace

TEST(RkTrunk, KindTestsAcceptOwnAndBaseIdsOnly) {
    const RkMemoryManageableObject manageable;
    const RkTarget target;
    const BareAllBase allBase;
    const RkStep step;
    const RkPRCBase base;
    const RkPRCBaseWithFileStructure withFileStructure;
    const OwnIdPRCBase ownId;

    struct Case {
        const char* label;
        // A reference, so that the virtual calls reach the real class. The objects declared above
        // have to live as long as the table.
        const RkgCountedObjectWithType& object;
        std::uint32_t type;
        std::initializer_list<std::uint32_t> accepted;
        std::initializer_list<std::uint32_t> rejected;
    };
    // Every row accepts 1000040, the id at the root. 1000041 and 1000044 are separate branches
    // below it and refuse each other. A class without an id of its own reports that of its nearest
    // base: RkPRCBaseWithFileStructure answers 1000044.
    const Case cases[] = {
        {"RkMemoryManageableObject", manageable, 1000040, {1000040}, {1000041, 1000044, 12070, 0}},
        {"RkTarget", target, 1000040, {1000040}, {1000041, 1000044, 12070, 0}},
        {"below RkPRCAllBase", allBase, 1000040, {1000040}, {1000041, 1000044, 12070, 0}},
        {"RkStep", step, 1000041, {1000041, 1000040}, {1000044, 1000077, 12070, 0}},
        {"RkPRCBase", base, 1000044, {1000044, 1000040}, {1000041, 1001621, 12070, 0}},
        {"RkPRCBaseWithFileStructure", withFileStructure, 1000044, {1000044, 1000040}, {1000041, 0}},
        {"own id below RkPRCBase", ownId, 1001621, {1001621, 1000044, 1000040}, {1000041, 1001601, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.object.GetType(), c.type);
        EXPECT_EQ(c.object.GetPRCType(), 0u);
        for (const std::uint32_t id : c.accepted) {
            EXPECT_TRUE(c.object.IsOfType(id)) << id;
        }
        for (const std::uint32_t id : c.rejected) {
            EXPECT_FALSE(c.object.IsOfType(id)) << id;
        }
    }
}

TEST(RkPRCBase, DefaultsAreEqualAndAnyNameIdentifierOrEntryMakesThemDiffer) {
    EXPECT_TRUE(RkPRCBase() == RkPRCBase());
    EXPECT_FALSE(RkPRCBase() != RkPRCBase());

    struct Case {
        const char* change;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*apply)(RkPRCBase&);
    };
    // Each row changes one thing only, so a comparison that skipped that field would fail in its
    // own row. The first row shows that an empty name is still a name and differs from none.
    const Case cases[] = {
        {"empty name", [](RkPRCBase& b) { b.SetName(u""); }},
        {"name", [](RkPRCBase& b) { b.SetName(u"flange"); }},
        {"CAD identifier", [](RkPRCBase& b) { b.Identifiers().CadIdentifier = 1; }},
        {"CAD persistent identifier", [](RkPRCBase& b) { b.Identifiers().CadPersistentIdentifier = 1; }},
        {"PRC unique identifier", [](RkPRCBase& b) { b.Identifiers().PrcUniqueIdentifier = 1; }},
        {"entry", [](RkPRCBase& b) { b.AddAdditionalData(new TestEntry(kRkWorkObjectKey)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        RkPRCBase changed;
        const RkPRCBase untouched;
        c.apply(changed);
        EXPECT_TRUE(changed != untouched);
        EXPECT_FALSE(changed == untouched);
        EXPECT_FALSE(untouched == changed);
        // Holds for the row with an entry too, because an object shares its list with itself.
        EXPECT_TRUE(changed == changed);
    }
}

// Equality asks whether both objects have the same list object, not whether the entries match. It
// follows that a copy with cloned entries compares unequal to its source.
TEST(RkPRCBase, SeparateListsDifferEvenWithEqualEntries) {
    RkPRCBase first;
    RkPRCBase second;
    first.AddAdditionalData(new TestEntry(kRkVisitMarkKey));
    second.AddAdditionalData(new TestEntry(kRkVisitMarkKey));
    first.SetName(u"same");
    second.SetName(u"same");
    EXPECT_TRUE(first != second);

    // Emptied lists are still two list objects.
    first.RemoveAdditionalData(kRkVisitMarkKey);
    second.RemoveAdditionalData(kRkVisitMarkKey);
    // Removing the last entry keeps the list object, so an object that once had entries is not
    // back in its initial state.
    ASSERT_NE(first.GetAdditionalDataList(), nullptr);
    EXPECT_TRUE(first != second);
}

TEST(RkPRCBase, CopyStartsUncountedWithClonedEntriesAndOwnName) {
    RkPRCBase source;
    // Raises the count to 2, so that the 0 expected of the copy can't simply have been taken over
    // from the source.
    source.AddReference();
    source.AddReference();
    source.SetName(u"hub");
    source.Identifiers() = {11, 12, 13};
    source.AddAdditionalData(new TestEntry(kRkWorkObjectKey));
    source.AddAdditionalData(new TestEntry(kRkCompressedGeometryKey));

    const RkPRCBase copy(source);
    EXPECT_EQ(copy.GetReferenceCount(), 0u);
    EXPECT_EQ(NameOf(copy), u"hub");
    // Compares addresses, not characters: the copy must have its own storage, or both objects
    // would hold the same name buffer.
    EXPECT_NE(copy.GetName(), source.GetName());
    EXPECT_TRUE(copy.Identifiers() == source.Identifiers());
    ASSERT_NE(copy.GetAdditionalDataList(), nullptr);
    // Fatal on failure, because the loop below reads through both lists. It then checks that every
    // clone is an object apart from its original.
    ASSERT_NE(copy.GetAdditionalDataList(), source.GetAdditionalDataList());
    EXPECT_EQ(KeysOf(copy), KeysOf(source));
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_NE(copy.GetAdditionalDataList()->data[i].GetPointer(),
                  source.GetAdditionalDataList()->data[i].GetPointer());
    }
    // The two references were taken by hand and no counted pointer will release them, so the count
    // is put back before the object goes out of scope.
    source.SetReferenceCount(0);
}

TEST(RkPRCBase, AssignmentCopiesEverythingButTheCount) {
    RkPRCBase source;
    source.SetName(u"web");
    source.Identifiers() = {1, 2, 3};
    source.AddAdditionalData(new TestEntry(kRkAttachedObjectKey));

    RkPRCBase target;
    // The count belongs to those who hold the target and not to its value, so it has to be 1 after
    // the assignment, although the source has 0.
    target.AddReference();
    target.SetName(u"freed by the assignment");
    target.AddAdditionalData(new TestEntry(kRkWorkObjectKey));
    target = source;

    EXPECT_EQ(target.GetReferenceCount(), 1u);
    EXPECT_EQ(NameOf(target), u"web");
    EXPECT_NE(target.GetName(), source.GetName());
    EXPECT_TRUE(target.Identifiers() == source.Identifiers());
    // Only the key of the source is left: the assignment replaces the old entries and doesn't
    // merge the lists.
    EXPECT_EQ(KeysOf(target), std::vector<std::uint32_t>{kRkAttachedObjectKey});
    target.SetReferenceCount(0);
}

TEST(RkPRCBase, SelfAssignmentKeepsNameAndEntries) {
    RkPRCBase base;
    base.SetName(u"boss");
    base.Identifiers().PrcUniqueIdentifier = 9;
    base.AddAdditionalData(new TestEntry(kRkWorkObjectKey));
    // Addresses taken before the assignment. They must be the same afterwards, so a
    // self-assignment neither clones nor reallocates, and nothing is freed while it is still the
    // source.
    const RkWChar* const nameBefore = base.GetName();
    const RkgAdditionalDataList* const listBefore = base.GetAdditionalDataList();
    const RkgAdditionalData* const entryBefore = listBefore->data[0].GetPointer();

    RkPRCBase& alias = base;
    base = alias;

    EXPECT_EQ(base.GetName(), nameBefore);
    EXPECT_EQ(NameOf(base), u"boss");
    EXPECT_EQ(base.Identifiers().PrcUniqueIdentifier, 9u);
    ASSERT_EQ(base.GetAdditionalDataList(), listBefore);
    ASSERT_EQ(listBefore->size, 1u);
    EXPECT_EQ(listBefore->data[0].GetPointer(), entryBefore);
}

TEST(RkPRCBase, NameSlotsAndSettingFromItsOwnText) {
    RkPRCBase base;
    EXPECT_FALSE(base.HasName());
    base.SetName(u"");
    EXPECT_TRUE(base.HasName());
    base.SetName(u"gear");
    // The argument points into the very buffer being replaced, so the setter has to be done with
    // the old text before it frees it.
    base.SetName(base.GetName());
    EXPECT_EQ(NameOf(base), u"gear");
    // nullptr picks the overload for a character pointer, as that needs no user-defined conversion
    // to RkString. It clears the name, while u"" above sets one.
    base.SetName(nullptr);
    EXPECT_FALSE(base.HasName());
}

TEST(RkPRCBaseWithFileStructure, DiffersByFileStructureUuidAlone) {
    RkPRCBaseWithFileStructure first;
    RkPRCBaseWithFileStructure second;
    first.SetName(u"style");
    second.SetName(u"style");
    EXPECT_FALSE(first != second);
    EXPECT_TRUE(first == second);

    // Differs from the initial zero UUID in the last word only, so a comparison that stopped early
    // would miss it.
    second.SetFileStructureUuid(RkUuid(0, 0, 0, 1));
    EXPECT_TRUE(first != second);
    EXPECT_FALSE(first == second);
    // The PRC base parts alone still compare equal.
    EXPECT_TRUE(static_cast<const RkPRCBase&>(first) == static_cast<const RkPRCBase&>(second));

    // An equal value in a second object is enough here: UUIDs compare by value, unlike the lists
    // of entries.
    first.SetFileStructureUuid(RkUuid(0, 0, 0, 1));
    EXPECT_FALSE(first != second);
    first.Identifiers().CadIdentifier = 4;
    EXPECT_TRUE(first != second);
}

TEST(RkPRCBaseWithFileStructure, CopyAndAssignmentTakeTheUuid) {
    RkPRCBaseWithFileStructure source;
    source.SetName(u"material");
    source.SetFileStructureUuid(RkUuid(1, 2, 3, 4));
    EXPECT_TRUE(RkPRCBaseWithFileStructure().GetFileStructureUuid().IsZero());

    const RkPRCBaseWithFileStructure copy(source);
    // Can hold only because the source has no entries; cloned entries would sit in a list of their
    // own and make the two unequal.
    EXPECT_TRUE(copy == source);
    RkPRCBaseWithFileStructure assigned;
    assigned = source;
    EXPECT_TRUE(assigned.GetFileStructureUuid() == RkUuid(1, 2, 3, 4));
    EXPECT_EQ(NameOf(assigned), u"material");
}

TEST(RkStep, CopyWithoutRecordHasNoneAndWithOneASeparateEqualRecord) {
    const RkStep bare;
    const RkStep bareCopy(bare);
    EXPECT_EQ(bareCopy.GetSpecificBaseData(), nullptr);

    RkStep source;
    // Setting the name creates the record, which the next two lines rely on when they use the
    // pointer without a test.
    source.SetName(u"face");
    source.GetSpecificBaseData()->SetLayerIndex(5);
    source.GetSpecificBaseData()->Identifiers().CadIdentifier = 77;
    source.AddAdditionalData(new TestEntry(kRkWorkObjectKey));

    RkStep copy(source);
    ASSERT_NE(copy.GetSpecificBaseData(), nullptr);
    EXPECT_NE(copy.GetSpecificBaseData(), source.GetSpecificBaseData());
    // Compares the records by value, after the line above has shown that they are two objects.
    EXPECT_TRUE(*copy.GetSpecificBaseData() == *source.GetSpecificBaseData());
    EXPECT_NE(copy.GetName(), source.GetName());
    EXPECT_EQ(KeysOf(copy), KeysOf(source));
    EXPECT_NE(copy.GetAdditionalDataList(), source.GetAdditionalDataList());

    // Writes to the copy only. The source still answers 5, which a shared record would turn into
    // 6.
    copy.GetSpecificBaseData()->SetLayerIndex(6);
    EXPECT_EQ(source.GetLayer(), 5);
}

TEST(RkStep, AssignmentReplacesOrRemovesTheRecord) {
    RkStep named;
    named.SetName(u"edge");
    RkStep target;
    target.SetName(u"replaced");
    const RkSpecificBaseData* const oldRecord = target.GetSpecificBaseData();

    target = named;
    ASSERT_NE(target.GetSpecificBaseData(), nullptr);
    EXPECT_NE(target.GetSpecificBaseData(), named.GetSpecificBaseData());
    // oldRecord is only compared, never read, as its record has been replaced. The addresses are
    // sure to differ only if the new record is made before the old one is freed, since an
    // allocator may hand out the same address again.
    EXPECT_NE(target.GetSpecificBaseData(), oldRecord);
    EXPECT_EQ(NameOf(target), u"edge");

    RkStep& alias = target;
    target = alias;
    EXPECT_EQ(NameOf(target), u"edge");

    // A source without a record takes the record away from the target, name included, and doesn't
    // leave the old one standing.
    target = RkStep();
    EXPECT_EQ(target.GetSpecificBaseData(), nullptr);
}

TEST(RkStep, GetLayerIsZeroWithoutRecord) {
    RkStep step;
    EXPECT_EQ(step.GetLayer(), 0);
    step.SetSpecificBaseData(new RkSpecificBaseData());
    // A fresh record starts with layer 0xFFFF, so a step with an untouched record answers
    // differently from a step without one, which gives 0.
    EXPECT_EQ(step.GetLayer(), 0xFFFF);
    step.GetSpecificBaseData()->SetLayerIndex(12);
    EXPECT_EQ(step.GetLayer(), 12);
}

TEST(RkStep, SetNameCreatesTheRecordForAnyTextButNull) {
    struct Case {
        const RkWChar* text;
        bool createsRecord;
        const char16_t* expected;
    };
    const Case cases[] = {
        {nullptr, false, u"<null>"},
        {u"", true, u""},
        {u"bolt", true, u"bolt"},
    };
    for (const Case& c : cases) {
        // Labels the case by the length of its expected text: 6 for "<null>", 0 for the empty name
        // and 4 for "bolt".
        SCOPED_TRACE(std::u16string(c.expected).size());
        RkStep step;
        step.SetName(c.text);
        EXPECT_EQ(step.GetSpecificBaseData() != nullptr, c.createsRecord);
        EXPECT_EQ(step.HasName(), c.createsRecord);
        EXPECT_EQ(NameOf(step), c.expected);
        if (c.createsRecord) {
            const RkSpecificBaseData& record = *step.GetSpecificBaseData();
            // The record made on the way holds nothing but the name: its graphics and identifiers
            // equal those of default objects.
            EXPECT_TRUE(static_cast<const RkGraphics&>(record) == RkGraphics());
            EXPECT_TRUE(record.Identifiers() == RkIdentifierTriple{});
        }
    }
}

TEST(RkStep, ClearingTheNameKeepsTheRecord) {
    RkStep step;
    step.SetName(u"hole");
    step.SetName(nullptr);
    EXPECT_FALSE(step.HasName());
    // The record can hold more than the name, such as a layer or identifiers, so clearing the name
    // must not drop it.
    EXPECT_NE(step.GetSpecificBaseData(), nullptr);
    EXPECT_EQ(step.GetName(), nullptr);
}

TEST(RkStep, SetNameFromItsOwnGetNameChangesNothing) {
    RkStep step;
    step.SetName(u"chamfer");
    // The text passed in lives inside the step's own record, so the record must not be renewed or
    // its name freed before the text is copied.
    step.SetName(step.GetName());
    EXPECT_EQ(NameOf(step), u"chamfer");
}

TEST(RkStep, SetSpecificBaseDataOwnsAndReplacesTheRecord) {
    RkStep step;
    auto* first = new RkSpecificBaseData();
    step.SetSpecificBaseData(first);
    step.SetSpecificBaseData(first);  // the same record: kept, not freed
    EXPECT_EQ(step.GetSpecificBaseData(), first);
    // A value unlike the default, so that the 0xFFFF read further down shows the second record is
    // in place.
    first->SetLineStyleIndex(3);

    step.SetSpecificBaseData(new RkSpecificBaseData());  // frees the first
    EXPECT_EQ(step.GetSpecificBaseData()->GetLineStyleIndex(), 0xFFFF);
    step.SetSpecificBaseData(nullptr);
    EXPECT_EQ(step.GetSpecificBaseData(), nullptr);
}

TEST(RkStep, BaseSlotsAnswerNothingHeldAndNoWriterBound) {
    RkStep step;
    // Starts at a value other than 0, to show that the call writes the count even when it has no
    // items to return.
    std::uint32_t count = 99;
    EXPECT_EQ(step.GetLinkedItems(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(step.GetModellerAttributes(), nullptr);
    // The cast selects the const overload, which the call on the non-const step above doesn't
    // reach.
    EXPECT_EQ(static_cast<const RkStep&>(step).GetModellerAttributes(), nullptr);
    EXPECT_FALSE(step.HasModellerAttributes());
    EXPECT_EQ(step.Write(nullptr), 0xFFFFFFFFu);

    RkgArray<RkBrepModel*> breps;
    // The array is filled beforehand, so a size of 0 afterwards means that the call empties it and
    // doesn't just append nothing.
    breps.Append(nullptr);
    breps.Append(nullptr);
    EXPECT_EQ(step.GetBrepModels(breps), 0u);
    EXPECT_EQ(breps.size, 0u);
    RkgArray<RkPolyBrepModel*> polyBreps;
    polyBreps.Append(nullptr);
    EXPECT_EQ(step.GetPolyBrepModels(polyBreps), 0u);
    EXPECT_EQ(polyBreps.size, 0u);
}

TEST(RkPRCAllBase, EntryOfAnotherKindUnderTheFathersKeyIsLeftAlone) {
    RkPRCBase base;
    // A foreign class under the key that the removal looks for. The key alone doesn't tell the
    // kind of an entry, so the removal has to check the kind before it takes one out.
    base.AddAdditionalData(new TestEntry(kRkCyclicReferenceFathersKey));
    base.RemoveCyclicReferenceFathers();
    EXPECT_EQ(KeysOf(base), std::vector<std::uint32_t>{kRkCyclicReferenceFathersKey});

    // The assignment detaches the target first; the entry then comes from the source.
    RkPRCBase target;
    target = base;
    EXPECT_EQ(KeysOf(target), std::vector<std::uint32_t>{kRkCyclicReferenceFathersKey});
}

TEST(RkStep, CountedStepDiesWithItsRecordAtTheLastRelease) {
    int destroyed = 0;
    // Must come from new, because the release that brings the count to 0 deletes the step.
    auto* step = new CountedStep(destroyed);
    step->SetName(u"solid");
    step->AddAdditionalData(new TestEntry(kRkWorkObjectKey));
    // Takes the count from 0 to 1. The second pointer makes it 2, and the end of its block brings
    // it back to 1, which must not delete anything.
    RkgCountedPtr<RkStep> first(step);
    {
        const RkgCountedPtr<RkStep> second(first);
        EXPECT_EQ(step->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(destroyed, 0);
    // The step is gone after this and its pointer dangles; the check reads only the counter, which
    // lives outside it.
    first.Release();
    EXPECT_EQ(destroyed, 1);  // record and list freed with it, or LeakSanitizer reports them
}
