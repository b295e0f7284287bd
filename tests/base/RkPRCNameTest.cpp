// The storage of names, identifiers and graphics records.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/RkGraphics.h"
#include "base/RkIdentifierTriple.h"
#include "base/RkPRCBase.h"
#include "base/RkPRCName.h"
#include "base/RkUuid.h"

namespace {

// A null text is shown as "<null>", because building a std::u16string from a null pointer is
// undefined. It also keeps a null name apart from an empty one, which shows as "".
std::u16string TextOf(const RkPRCName& name) { return name.GetText() == nullptr ? u"<null>" : name.GetText(); }

// The text goes through Assign, so a null argument gives a null name and an empty one gives an
// empty name. The comparison table relies on that difference.
RkPRCName NameOf(const RkWChar* text) {
    RkPRCName name;
    name.Assign(text);
    return name;
}

}  // namespace

TEST(RkPRCName, ComparesNullEmptyAndTextsByContent) {
    struct Case {
        const RkWChar* left;
        const RkWChar* right;
        bool equal;
    };
    // Null and empty count as different texts. "ab" and "abc" stand in both orders, because a
    // comparison that stopped at the end of one side would call them equal one way round.
    const Case cases[] = {
        {nullptr, nullptr, true}, {nullptr, u"", false},  {u"", nullptr, false}, {u"", u"", true},
        {u"ab", u"ab", true},     {u"ab", u"abc", false}, {u"abc", u"ab", false}, {u"abc", u"abd", false},
        {u"\xD83D\xDE00", u"\xD83D\xDE00", true},
    };
    for (const Case& c : cases) {
        const RkPRCName left = NameOf(c.left);
        const RkPRCName right = NameOf(c.right);
        SCOPED_TRACE(std::string(c.left ? "text" : "null") + " vs " + (c.right ? "text" : "null"));
        EXPECT_EQ(left == right, c.equal);
        // Both operators are checked for each pair, so != has to be the exact negation of ==, null
        // cases included.
        EXPECT_EQ(left != right, !c.equal);
    }
}

TEST(RkPRCName, CopyAndAssignmentOwnSeparateTexts) {
    const RkPRCName source = NameOf(u"bracket");
    const RkPRCName copy(source);
    ASSERT_NE(copy.GetText(), nullptr);
    // The addresses must differ, since each name frees the text it holds. A shared block would be
    // freed twice when both names go out of scope.
    EXPECT_NE(copy.GetText(), source.GetText());
    EXPECT_EQ(TextOf(copy), u"bracket");

    // The target starts with a text of its own, so the assignment has something to release as well
    // as something to copy.
    RkPRCName assigned = NameOf(u"old");
    assigned = source;
    EXPECT_NE(assigned.GetText(), source.GetText());
    EXPECT_EQ(TextOf(assigned), u"bracket");

    const RkPRCName nullSource;
    // Copying a null name has to give null, not an empty text. The copy constructor must therefore
    // handle a source without a block.
    const RkPRCName nullCopy(nullSource);
    EXPECT_TRUE(nullCopy.IsNull());
    // The target still holds "bracket" here, so this also covers going from a text back to null.
    assigned = nullSource;
    EXPECT_TRUE(assigned.IsNull());
}

TEST(RkPRCName, AssignFromItsOwnTextKeepsTheName) {
    RkPRCName name = NameOf(u"shaft");
    // The argument points into the name's own block. Assign has to copy it before freeing the old
    // block, or it would read freed memory.
    name.Assign(name.GetText());
    EXPECT_EQ(TextOf(name), u"shaft");

    // The reference makes this a plain self-assignment without the warning some compilers give for
    // "name = name".
    RkPRCName& alias = name;
    name = alias;
    EXPECT_EQ(TextOf(name), u"shaft");

    name.Assign(nullptr);
    EXPECT_TRUE(name.IsNull());
}

TEST(RkPRCName, SetPointerTakesOverTheText) {
    // The array comes from new[] and carries its own terminating 0. After SetPointer it belongs to
    // the name, so the test must not delete it as well.
    RkWChar* text = new RkWChar[3]{u'i', u'd', 0};
    RkPRCName name;
    name.SetPointer(text);
    // The same address shows that SetPointer keeps the block it was given, where Assign makes a
    // copy.
    EXPECT_EQ(name.GetText(), text);
    EXPECT_EQ(TextOf(name), u"id");
    // The holder frees it: LeakSanitizer reports the text otherwise.
}

TEST(RkIdentifierTriple, EqualOnlyWhenAllThreeMatch) {
    const RkIdentifierTriple base{1, 2, 3};
    // Each entry changes one member and leaves the other two equal to base. A comparison that left
    // out a member would fail on exactly one entry, e.g. {1, 0, 3} for the second.
    const RkIdentifierTriple cases[] = {{0, 2, 3}, {1, 0, 3}, {1, 2, 0}};
    for (const RkIdentifierTriple& other : cases) {
        EXPECT_TRUE(base != other);
        EXPECT_FALSE(base == other);
    }
    // The parentheses around the braced value are needed: the preprocessor does not group by
    // braces, so the commas would split it into several macro arguments.
    EXPECT_TRUE(base == (RkIdentifierTriple{1, 2, 3}));
    EXPECT_TRUE((RkIdentifierTriple{}) == (RkIdentifierTriple{0, 0, 0}));
}

TEST(RkUuid, ZeroByDefaultAndComparesEveryWord) {
    const RkUuid zero;
    EXPECT_TRUE(zero.IsZero());
    EXPECT_TRUE(zero == RkUuid(0, 0, 0, 0));
    const RkUuid base(1, 2, 3, 4);
    // One word differs per entry, in each of the four positions, so no word can be left out of the
    // comparison unnoticed.
    const RkUuid others[] = {{9, 2, 3, 4}, {1, 9, 3, 4}, {1, 2, 9, 4}, {1, 2, 3, 9}};
    for (const RkUuid& other : others) {
        EXPECT_TRUE(base != other);
        EXPECT_FALSE(base == other);
    }
    EXPECT_FALSE(base.IsZero());
    EXPECT_TRUE(base == RkUuid(1, 2, 3, 4));
}

TEST(RkSpecificBaseData, DefaultIsNoLayerNoStyleShownUnnamed) {
    const RkSpecificBaseData record;
    // Both indices start at 0xFFFF and not at 0, so index 0 stays distinct from "not set". The
    // next test depends on this when it sets the layer to 0.
    EXPECT_EQ(record.GetLayerIndex(), 0xFFFF);
    EXPECT_EQ(record.GetLineStyleIndex(), 0xFFFF);
    EXPECT_EQ(record.GetBehaviour(), 0x0001);
    EXPECT_TRUE(record.PRCName().IsNull());
    EXPECT_TRUE(record.Identifiers() == RkIdentifierTriple{});
    EXPECT_TRUE(record == RkSpecificBaseData());
    // The cast picks the comparison of the graphics part alone, leaving the name and the
    // identifiers out.
    EXPECT_TRUE(static_cast<const RkGraphics&>(record) == RkGraphics(0xFFFF, 0xFFFF, 1));
}

TEST(RkSpecificBaseData, AnySingleFieldMakesRecordsDiffer) {
    struct Case {
        const char* field;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        void (*change)(RkSpecificBaseData&);
    };
    const Case cases[] = {
        {"line-style index", [](RkSpecificBaseData& r) { r.SetLineStyleIndex(4); }},
        {"layer index", [](RkSpecificBaseData& r) { r.SetLayerIndex(0); }},
        {"behaviour", [](RkSpecificBaseData& r) { r.SetBehaviour(0x0005); }},
        {"CAD identifier", [](RkSpecificBaseData& r) { r.Identifiers().CadIdentifier = 7; }},
        {"CAD persistent identifier", [](RkSpecificBaseData& r) { r.Identifiers().CadPersistentIdentifier = 7; }},
        {"PRC unique identifier", [](RkSpecificBaseData& r) { r.Identifiers().PrcUniqueIdentifier = 7; }},
        {"name text", [](RkSpecificBaseData& r) { r.PRCName().Assign(u"other"); }},
        {"null name", [](RkSpecificBaseData& r) { r.PRCName().Assign(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        RkSpecificBaseData reference;
        // The reference needs a real name and non-zero identifiers, so that changing to "other",
        // to null or to 7 is a difference each time.
        reference.PRCName().Assign(u"part");
        reference.Identifiers() = {1, 2, 3};
        RkSpecificBaseData changed(reference);
        // The copy must be equal before the change. Otherwise the inequality below could come from
        // the copy and not from the one changed field.
        ASSERT_TRUE(changed == reference);
        c.change(changed);
        EXPECT_TRUE(changed != reference);
        EXPECT_FALSE(changed == reference);
        // The operands are swapped to show that the comparison gives the same answer from either
        // side.
        EXPECT_FALSE(reference == changed);
    }
}

TEST(RkSpecificBaseData, CopyAndAssignmentTakeEveryFieldWithAFreshName) {
    RkSpecificBaseData source;
    // The values differ from the defaults and from one another, so a field that is skipped or
    // mixed up with another shows.
    source.SetLayerIndex(3);
    source.SetLineStyleIndex(8);
    source.SetBehaviour(0x0021);
    source.PRCName().Assign(u"rib");
    source.Identifiers() = {10, 20, 30};

    const RkSpecificBaseData copy(source);
    EXPECT_TRUE(copy == source);
    EXPECT_NE(copy.PRCName().GetText(), source.PRCName().GetText());

    RkSpecificBaseData assigned;
    assigned.PRCName().Assign(u"to be freed");
    assigned = source;
    EXPECT_TRUE(assigned == source);
    // The getters are read directly too, because an operator== that ignored a field would hide an
    // assignment that forgot the same field.
    EXPECT_EQ(assigned.GetLayerIndex(), 3);
    EXPECT_EQ(assigned.GetLineStyleIndex(), 8);
    EXPECT_EQ(assigned.GetBehaviour(), 0x0021);
    EXPECT_EQ(assigned.Identifiers().PrcUniqueIdentifier, 30u);
    EXPECT_NE(assigned.PRCName().GetText(), source.PRCName().GetText());

    // Self-assignment must not free the name before copying it. The record is compared with
    // source, which is untouched by this step.
    RkSpecificBaseData& alias = assigned;
    assigned = alias;
    EXPECT_TRUE(assigned == source);
    EXPECT_EQ(TextOf(assigned.PRCName()), u"rib");
}

TEST(RkSpecificBaseData, FromAPRCBaseTakesNameAndIdentifiersWithDefaultGraphics) {
    RkPRCBase base;
    base.SetName(u"pattern");
    base.Identifiers() = {5, 6, 7};

    const RkSpecificBaseData record(base);
    // The base supplies no graphics, so layer, line style and behaviour must be the defaults.
    EXPECT_TRUE(static_cast<const RkGraphics&>(record) == RkGraphics());
    EXPECT_TRUE(record.Identifiers() == base.Identifiers());
    EXPECT_TRUE(record.PRCName() == base.PRCName());
    // The record holds its own copy of the text, so it does not depend on how long the base lives.
    EXPECT_NE(record.PRCName().GetText(), base.GetName());
}
