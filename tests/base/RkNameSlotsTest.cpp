// The name slots of the two trunk halves, the values record and the copy of
// a step's base data into a PRC base.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkGraphics.h"
#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgAdditionalData.h"

namespace {

// The smallest entry that can be stored in a list of additional data. Clone makes a new object of
// this same class, which lets a test tell a cloned entry from a shared one by its address.
class TestEntry : public RkgAdditionalData {
public:
    explicit TestEntry(std::uint32_t key) : RkgAdditionalData(key) {}
    RkgAdditionalData* Clone() const override { return new TestEntry(*this); }
};

// Marks a null text visibly, so that "no name" and "empty name" compare as different.
std::u16string TextOf(const RkWChar* text) { return text == nullptr ? u"<null>" : text; }

}  // namespace

// A step starts without a record, and SetName creates one only when needed. The two overloads
// disagree about an empty name: given as an RkString it creates nothing, given as a plain text it
// creates a record with an empty name. A null name creates nothing either way.
TEST(RkStepNames, CreatesTheRecordOnlyForANameThatCounts) {
    struct Case {
        const char* what;
        void (*set)(RkStep&);
        bool hasRecord;
        const RkWChar* name;
    };
    // The captureless lambdas convert to plain function pointers, which lets one table cover both
    // overloads. In the null text row the cast is what selects the pointer overload.
    const Case cases[] = {
        {"string \"\"", [](RkStep& s) { s.SetName(RkString(u"")); }, false, nullptr},
        {"null string", [](RkStep& s) { s.SetName(RkString()); }, false, nullptr},
        {"string \"a\"", [](RkStep& s) { s.SetName(RkString(u"a")); }, true, u"a"},
        {"text u\"\"", [](RkStep& s) { s.SetName(u""); }, true, u""},
        {"null text", [](RkStep& s) { s.SetName(static_cast<const RkWChar*>(nullptr)); }, false, nullptr},
        {"text u\"b\"", [](RkStep& s) { s.SetName(u"b"); }, true, u"b"},
    };
    for (const Case& c : cases) {
        RkStep step;
        c.set(step);
        // Asserted because the block below dereferences the record whenever the row expects one.
        ASSERT_EQ(step.GetSpecificBaseData() != nullptr, c.hasRecord) << c.what;
        EXPECT_EQ(step.HasName(), c.name != nullptr) << c.what;
        EXPECT_EQ(TextOf(step.GetName()), TextOf(c.name)) << c.what;
        if (c.hasRecord) {
            const RkSpecificBaseData& record = *step.GetSpecificBaseData();
            EXPECT_EQ(record.GetLayerIndex(), 0xFFFF);
            EXPECT_EQ(record.GetLineStyleIndex(), 0xFFFF);
            EXPECT_EQ(record.GetBehaviour(), 1);
            EXPECT_EQ(record.Identifiers(), RkIdentifierTriple{});
        }
    }
}

// Once the record exists, an empty RkString is stored as an empty name, although the same call on
// a fresh step does nothing. A null string removes the name but not the record, so its address
// stays the same and it can take a new name later.
TEST(RkStepNames, ClearingTheNameKeepsTheRecord) {
    RkStep step;
    step.SetName(u"a");
    const RkSpecificBaseData* record = step.GetSpecificBaseData();
    step.SetName(RkString(u""));
    EXPECT_EQ(step.GetSpecificBaseData(), record);
    EXPECT_TRUE(step.HasName());
    EXPECT_EQ(TextOf(step.GetName()), u"");
    step.SetName(RkString());
    EXPECT_EQ(step.GetSpecificBaseData(), record);
    EXPECT_FALSE(step.HasName());
    step.SetName(u"c");
    EXPECT_EQ(TextOf(step.GetName()), u"c");
}

// Here an empty string counts as a name from the start, and only a null one means that there is
// none. A step differs: it ignores an empty RkString until it has a record.
TEST(RkPRCBaseNames, FollowsTheStringText) {
    RkPRCBase base;
    base.SetName(RkString());
    EXPECT_FALSE(base.HasName());
    base.SetName(RkString(u""));
    EXPECT_TRUE(base.HasName());
    EXPECT_EQ(TextOf(base.GetName()), u"");
    base.SetName(RkString(u"x"));
    EXPECT_EQ(TextOf(base.GetName()), u"x");
    base.SetName(RkString());
    EXPECT_FALSE(base.HasName());
}

// Both classes are driven through their common base, so the same rules are checked for each. An
// entity without a name still gives a copy with a non-null, empty text, which callers can read
// without a null check.
TEST(RkNames, CopyWithoutNameIsEmptyAndRenamingFromOwnPointerKeepsIt) {
    RkPRCBase base;
    RkStep step;
    RkPRCAllBase* entities[] = {&base, &step};
    for (RkPRCAllBase* entity : entities) {
        const RkString none = entity->GetNameCopy();
        ASSERT_NE(none.GetText(), nullptr);
        EXPECT_EQ(TextOf(none.GetText()), u"");

        entity->SetName(u"a rather long name that needs its own buffer");
        // The argument is the entity's own buffer. The setter must not release the old name before
        // it has taken the new one, or it would copy from freed memory.
        entity->SetName(entity->GetName());
        EXPECT_EQ(TextOf(entity->GetName()), u"a rather long name that needs its own buffer");
        entity->SetName(RkString(entity->GetName()));
        EXPECT_EQ(TextOf(entity->GetName()), u"a rather long name that needs its own buffer");

        // The copy has its own buffer, so renaming the entity to "other" leaves it unchanged.
        const RkString copy = entity->GetNameCopy();
        EXPECT_NE(copy.GetText(), entity->GetName());
        entity->SetName(u"other");
        EXPECT_EQ(TextOf(copy.GetText()), u"a rather long name that needs its own buffer");
    }
}

TEST(RkSpecificBaseData, ValuesRecordHoldsWhatItIsGiven) {
    // The arguments are the CAD identifier, the name, the layer index and the line style index.
    // The remaining identifiers start at 0 and the behaviour at 1.
    const RkSpecificBaseData record(7, RkString(u"n"), 3, 4);
    EXPECT_EQ(record.GetLayerIndex(), 3);
    EXPECT_EQ(record.GetLineStyleIndex(), 4);
    EXPECT_EQ(record.GetBehaviour(), 1);
    EXPECT_EQ(record.Identifiers().CadIdentifier, 7u);
    EXPECT_EQ(record.Identifiers().CadPersistentIdentifier, 0u);
    EXPECT_EQ(TextOf(record.PRCName().GetText()), u"n");
    EXPECT_EQ(RkSpecificBaseData(0, RkString(), 1, 1).PRCName().GetText(), nullptr);

    // A difference in a single field, here line style 5 against 4, makes two records unequal. The
    // last check does the same for the name: empty and null are different values.
    EXPECT_NE(RkSpecificBaseData(7, RkString(u"n"), 3, 5), record);
    EXPECT_EQ(RkSpecificBaseData(7, RkString(u"n"), 3, 4), record);
    EXPECT_NE(RkSpecificBaseData(7, RkString(u""), 3, 4), RkSpecificBaseData(7, RkString(), 3, 4));
}

TEST(RkPRCBase, CopiesIdentifiersNameAndAttributesFromAStep) {
    using Copy = std::uint32_t (*)(RkPRCBase&, const RkStep&);
    // Both copy functions must behave alike, so one body runs for each of them, and the trace
    // names the one that failed.
    const struct {
        const char* name;
        Copy copy;
    } copies[] = {
        {"CopyFromStep", [](RkPRCBase& b, const RkStep& s) { return b.CopyFromStep(s); }},
        {"AssignFromStep", [](RkPRCBase& b, const RkStep& s) { return b.AssignFromStep(s); }},
    };
    for (const auto& [name, copy] : copies) {
        SCOPED_TRACE(name);
        RkStep step;
        step.SetName(u"part");
        // This works only after SetName: giving the step a name is what creates the record, and
        // before that GetSpecificBaseData returns null.
        step.GetSpecificBaseData()->Identifiers() = RkIdentifierTriple{1, 2, 3};
        step.AddAdditionalData(new TestEntry(kRkWorkObjectKey));
        RkPRCBase base;
        EXPECT_EQ(copy(base, step), 0u);
        EXPECT_EQ(TextOf(base.GetName()), u"part");
        // The name must be a copy with its own address, so that the base does not depend on the
        // life of the step.
        EXPECT_NE(base.GetName(), step.GetName());
        EXPECT_EQ(base.Identifiers(), (RkIdentifierTriple{1, 2, 3}));
        ASSERT_NE(base.GetAdditionalDataList(), nullptr);
        ASSERT_NE(base.GetAdditionalDataList(), step.GetAdditionalDataList());
        ASSERT_EQ(base.GetAdditionalDataList()->size, 1u);
        // The list is new and so is the entry in it, made by cloning: the addresses differ while
        // the key is the same. Sharing the entry would tie the two owners together.
        EXPECT_NE(base.GetAdditionalDataList()->data[0].GetPointer(), step.GetAdditionalDataList()->data[0].GetPointer());
        EXPECT_EQ(base.GetAdditionalDataList()->data[0]->GetKey(), kRkWorkObjectKey);

        // A step without record or attributes leaves the base as it was.
        const RkStep bare;
        EXPECT_EQ(copy(base, bare), 0u);
        EXPECT_EQ(TextOf(base.GetName()), u"part");
        EXPECT_EQ(base.Identifiers(), (RkIdentifierTriple{1, 2, 3}));
        EXPECT_NE(base.GetAdditionalDataList(), nullptr);
    }
}

// The first argument of SetShow goes into bit 0. Only when the second is true does its inverse go
// into bit 2. From 1, (false, true) gives 4; (true, false) then sets bit 0 and leaves bit 2,
// giving 5; (true, true) clears bit 2 and gives 1.
TEST(RkGraphics, DefaultsToShownAndPropagatesTheInverseToBitTwo) {
    RkGraphics graphics;
    EXPECT_EQ(graphics.GetLayerIndex(), 0xFFFF);
    EXPECT_EQ(graphics.GetLineStyleIndex(), 0xFFFF);
    EXPECT_EQ(graphics.GetBehaviour(), 1);
    graphics.SetShow(false, true);
    EXPECT_EQ(graphics.GetBehaviour(), 4);
    graphics.SetShow(true, false);
    EXPECT_EQ(graphics.GetBehaviour(), 5);
    graphics.SetShow(true, true);
    EXPECT_EQ(graphics.GetBehaviour(), 1);
    // Bits outside 0 and 2 must survive. In 0x8002 bit 0 is already clear and nothing is
    // propagated, so the value stays as it was.
    graphics.SetBehaviour(0x8002);
    graphics.SetShow(false, false);
    EXPECT_EQ(graphics.GetBehaviour(), 0x8002);
}
