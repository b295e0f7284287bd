// Modeller attributes: titles and ids, typed values and their equality,
// display titles from the catalogue.

#include <gtest/gtest.h>

#include "support/MessageFiles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "base/output/RkMessageText.h"
#include "base/attributes/RkModellerAttribute.h"
#include "base/RkString.h"

namespace {

// A null text becomes a visible marker, because building a string from a null pointer is
// undefined. It also keeps a null text apart from an empty one in the comparisons below.
std::u16string Text(const RkString& text) { return text.GetText() == nullptr ? u"<null>" : text.GetText(); }

RkAttributeEntry EntryWithId(std::uint32_t id) {
    RkAttributeEntry entry;
    entry.SetTitleId(id);
    return entry;
}

RkAttributeEntry EntryWithTitle(const RkWChar* title) {
    RkAttributeEntry entry;
    entry.SetTitle(RkString(title));
    return entry;
}

RkSingleModellerAttribute Real(double value) {
    RkSingleModellerAttribute single;
    single.SetRealValue(value);
    return single;
}

RkSingleModellerAttribute Integer(std::uint32_t value) {
    RkSingleModellerAttribute single;
    single.SetIntegerValue(value);
    return single;
}

// Takes the same kind of number as Integer, so a test can build two attributes that differ in kind
// alone.
RkSingleModellerAttribute Time(std::uint32_t value) {
    RkSingleModellerAttribute single;
    single.SetTimeValue(value, 0);
    return single;
}

}  // namespace

// An entry given an id keeps the number and derives its display title on request. Each id is also
// paired with a text title that spells the same number in hexadecimal, to show that the two never
// count as the same title.
TEST(RkAttributeEntry, KeepsIdsAsHexadecimalTitlesWithTheirDisplayTexts) {
    struct Case {
        std::uint32_t id;
        const RkWChar* stored;
        const RkWChar* display;
    };
    // Each row holds the id, its lowercase hexadecimal spelling and the expected display title.
    // For 19 the spelling is "13" (1 * 16 + 3). Ids without a title of their own fall back to
    // "Attribute Id" and the decimal number, which is printed signed, so 0xFFFFFFFF shows as -1.
    const Case cases[] = {
        {255, u"ff", u"Attribute Id 255"},
        {4, u"4", u"Author"},
        {2, u"2", u"Title"},
        {19, u"13", u"Security"},
        {1, u"1", u"Attribute Id 1"},
        {20, u"14", u"Attribute Id 20"},
        {0xFFFFFFFF, u"ffffffff", u"Attribute Id -1"},
    };
    for (const Case& c : cases) {
        const RkAttributeEntry entry = EntryWithId(c.id);
        EXPECT_TRUE(entry.IsTitleId());
        EXPECT_EQ(entry.GetTitleId(), c.id);
        // GetTitleText answers only a title that was set as text, so it stays null here even
        // though GetTitle returns a display text for the same entry.
        EXPECT_EQ(entry.GetTitleText().GetText(), nullptr) << c.id;
        EXPECT_EQ(Text(entry.GetTitle()), c.display) << c.id;
        // The text "ff" is not read back as the id 255: the entry stays a text title, its id reads
        // 0, and it differs from the entry made with the number.
        RkAttributeEntry asText = EntryWithTitle(c.stored);
        EXPECT_FALSE(asText == entry) << c.id;
        EXPECT_EQ(asText.GetTitleId(), 0u);
    }
}

// The entry starts out as an id, so the test sees the flag being cleared and not just its default
// state. From then on both getters return the text that was set, with no display title derived
// from 12.
TEST(RkAttributeEntry, SettingATextTitleClearsTheIdFlag) {
    RkAttributeEntry entry = EntryWithId(12);
    const RkString title(u"Mass");
    entry.SetTitle(title);
    EXPECT_FALSE(entry.IsTitleId());
    EXPECT_EQ(entry.GetTitle().GetText(), title.GetText());  // shared, not copied
    EXPECT_EQ(entry.GetTitleText().GetText(), title.GetText());
}

// Two entries are equal only when both hold ids or both hold texts, and the contents match. A null
// title equals another null title but not an empty one, and the text "ff" differs from the id 255.
TEST(RkAttributeEntry, ComparesIdsAsNumbersAndTextsAsStrings) {
    // No setter is called on this entry, so it shows how a fresh one compares.
    RkAttributeEntry nullTitle;
    struct Case {
        RkAttributeEntry a;
        RkAttributeEntry b;
        bool equal;
    };
    const Case cases[] = {
        {EntryWithId(255), EntryWithId(255), true},
        {EntryWithId(255), EntryWithId(254), false},
        {EntryWithTitle(u"a"), EntryWithTitle(u"a"), true},
        {EntryWithTitle(u"a"), EntryWithTitle(u"b"), false},
        {nullTitle, RkAttributeEntry(), true},
        {nullTitle, EntryWithTitle(u""), false},
        {EntryWithTitle(u"ff"), EntryWithId(255), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
    }
}

// The lookup goes by title alone and returns the first match. The id 4 stands at positions 1 and
// 2, so the answer is 1, and the integer value stored there plays no part. The text "4" does not
// match the id 4 and gives -1.
TEST(RkAttributeEntry, FindsItsTitleInAnAttributeList) {
    RkgArray<RkModellerAttribute> list;
    RkModellerAttribute first;
    first.SetTitle(RkString(u"a"));
    RkModellerAttribute second;
    second.SetTitleId(4);
    second.AddIntegerValue(1);
    list.Append(first);
    list.Append(second);
    list.Append(second);
    EXPECT_EQ(EntryWithId(4).IndexInArray(list), 1);
    EXPECT_EQ(EntryWithTitle(u"a").IndexInArray(list), 0);
    EXPECT_EQ(EntryWithTitle(u"4").IndexInArray(list), -1);
}

// Equality needs the same kind, the same value and the same title. Integer 3 and time 3 hold the
// same number and still differ.
TEST(RkSingleModellerAttribute, ComparesKindsAndValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The cast selects the constructor that takes text; the pointer it passes is null, which has
    // to stay distinct from an empty text.
    const RkSingleModellerAttribute nullText(static_cast<const char*>(nullptr));
    struct Case {
        RkSingleModellerAttribute a;
        RkSingleModellerAttribute b;
        bool equal;
    };
    // Reals compare as numbers and not byte by byte: NaN is unequal even to itself, while 0.0
    // equals -0.0 although their bits differ. Texts compare by content, so two separate copies of
    // "ab" are equal.
    const Case cases[] = {
        {RkSingleModellerAttribute(), RkSingleModellerAttribute(), true},
        {Integer(3), Integer(3), true},
        {Integer(3), Integer(4), false},
        {Integer(3), Time(3), false},
        {Real(1.5), Real(1.5), true},
        {Real(nan), Real(nan), false},
        {Real(nan), Real(1.0), false},
        {Real(0.0), Real(-0.0), true},
        {RkSingleModellerAttribute("ab"), RkSingleModellerAttribute("ab"), true},
        {RkSingleModellerAttribute("ab"), RkSingleModellerAttribute("abc"), false},
        {nullText, RkSingleModellerAttribute(static_cast<const char*>(nullptr)), true},
        {nullText, RkSingleModellerAttribute(""), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
        // The inequality operator must be the exact opposite in each row, including NaN, where it
        // has to answer true for two attributes built from the same value.
        EXPECT_EQ(cases[i].a != cases[i].b, !cases[i].equal) << "case " << i;
    }
    // The title is set after the value, because setting a number empties the title. Both sides
    // then hold the integer 3, so the title alone makes them unequal.
    RkSingleModellerAttribute titled = Integer(3);
    titled.SetTitle(RkString(u"t"));
    EXPECT_FALSE(titled == Integer(3));
}

// Callers that want a title on a real value must set it after the value, since SetRealValue drops
// whatever title was there. SetTextValue leaves the title alone, so for texts the order does not
// matter.
TEST(RkSingleModellerAttribute, NumericSettersEmptyTheTitleTextSetterKeepsIt) {
    RkSingleModellerAttribute single("old");
    single.SetTitle(RkString(u"t"));
    single.SetRealValue(2.5);
    EXPECT_EQ(single.AttributeType(), RkSingleModellerAttribute::kReal);
    EXPECT_EQ(single.value.real, 2.5);
    EXPECT_EQ(single.GetTitle().GetText(), nullptr);

    // The title has to be set again here, because SetRealValue has just emptied it.
    single.SetTitle(RkString(u"t"));
    single.SetTextValue("new");
    EXPECT_EQ(single.AttributeType(), RkSingleModellerAttribute::kText);
    EXPECT_STREQ(single.value.text, "new");
    EXPECT_EQ(Text(single.GetTitle()), u"t");
}

// Each attribute holds a private copy of its text. Were the pointer shared, changing or destroying
// one attribute would leave the other with freed memory, so the test compares addresses as well as
// contents.
TEST(RkSingleModellerAttribute, OwnsItsTextThroughCopiesAndChanges) {
    char source[] = "value";
    RkSingleModellerAttribute single(source);
    EXPECT_NE(single.value.text, source);
    RkSingleModellerAttribute copy(single);
    EXPECT_NE(copy.value.text, single.value.text);
    EXPECT_STREQ(copy.value.text, "value");
    single = copy;
    // Assigned to itself through an alias, which the compiler cannot see through.
    const RkSingleModellerAttribute& self = single;
    // An assignment that released the old text before copying the new one would read freed memory
    // here, because source and target are the same object.
    single = self;
    EXPECT_STREQ(single.value.text, "value");
    // Its own text again: kept; a tail of it: copied before the old text goes.
    const char* held = single.value.text;
    single.SetTextValue(held);
    // The address must be unchanged, which shows that setting the attribute's own text again
    // neither frees nor reallocates it.
    EXPECT_EQ(single.value.text, held);
    // The argument points into the buffer that is about to be replaced. With "value" stored, held
    // + 2 is "lue", and it has to be copied while the old buffer still exists.
    single.SetTextValue(held + 2);
    EXPECT_STREQ(single.value.text, "lue");
    // A null text is a valid value: the kind stays text and only the pointer becomes null.
    single.SetTextValue(nullptr);
    EXPECT_EQ(single.AttributeType(), RkSingleModellerAttribute::kText);
    EXPECT_EQ(single.value.text, nullptr);
    copy.SetIntegerValue(9);  // frees the text (ASan watches)
    EXPECT_EQ(copy.value.word, 9u);
}

// The Add methods append, so three values of different kinds are present when SetRealValue is
// called. It replaces them all with one, and the attribute keeps its title "m", unlike a single
// value, whose title is emptied by the same setter.
TEST(RkModellerAttribute, SettersLeaveExactlyOneValue) {
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(u"m"));
    attribute.AddRealValue(1.0);
    attribute.AddTextValue("x");
    attribute.AddTimeValue(5, 0);
    attribute.SetRealValue(7.0);
    // The size is asserted and not merely expected, because the next lines read the first element.
    ASSERT_EQ(attribute.values.size, 1u);
    EXPECT_EQ(attribute.values.data[0].AttributeType(), RkSingleModellerAttribute::kReal);
    EXPECT_EQ(attribute.values.data[0].value.real, 7.0);
    EXPECT_EQ(Text(attribute.GetTitle()), u"m");
    attribute.SetTextValue("t");
    ASSERT_EQ(attribute.values.size, 1u);
    EXPECT_STREQ(attribute.values.data[0].value.text, "t");
}

TEST(RkModellerAttribute, EqualsWithTheSameTitleAndValuesInOrder) {
    RkModellerAttribute base;
    base.SetTitle(RkString(u"a"));
    base.AddIntegerValue(1);
    base.AddTextValue("x");
    // Holds the same two values as base in the opposite order, so a comparison that ignored order
    // would wrongly accept it.
    RkModellerAttribute reordered;
    reordered.SetTitle(RkString(u"a"));
    reordered.AddTextValue("x");
    reordered.AddIntegerValue(1);
    // Its one value matches the first value of base, so comparing only the values both sides have
    // would not tell them apart; the counts must be compared too.
    RkModellerAttribute shorter;
    shorter.SetTitle(RkString(u"a"));
    shorter.AddIntegerValue(1);
    RkModellerAttribute retitled(base);
    retitled.SetTitle(RkString(u"b"));
    const RkModellerAttribute copy(base);
    EXPECT_TRUE(copy == base);
    EXPECT_FALSE(reordered == base);
    EXPECT_FALSE(shorter == base);
    EXPECT_FALSE(retitled == base);
    RkModellerAttribute assigned;
    assigned = base;
    EXPECT_TRUE(assigned == base);
    // Element 1 is the text "x". The addresses must differ, since assigning the attribute copies
    // its texts and each side frees its own.
    EXPECT_NE(assigned.values.data[1].value.text, base.values.data[1].value.text);
}

namespace {

// A catalogue translating two display titles.
class TranslatedTitles : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/palvex-titles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // After the header line, each line holds a message number, a colon and the text. The
        // second text carries a %d that receives the attribute id.
        palvex::test::WriteMessageFile(folder + "/STEP.en", "FICHIER de MESSAGES:STEP:en\n",
                                       u"2704:Auteur\n2750:Attribut n\x00B0 %d\n");
        // The variables point the message lookup at the new folder and select the file ending in
        // "en". The last argument makes setenv overwrite a value that is already there.
        setenv("KOPAMSGS", folder.c_str(), 1);
        setenv("KOPALNG", "en", 1);
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + folder + "'";
        // The result is taken only to satisfy compilers that warn when it is dropped; a folder
        // that cannot be removed does not fail the test.
        [[maybe_unused]] const int status = std::system(command.c_str());
    }
    // As a member of the fixture it is constructed before SetUp runs and destroyed after TearDown,
    // so it spans the whole life of the temporary folder.
    palvex::test::MessageCatalogueScope catalogue;
    std::string folder;
};

}  // namespace

// Id 4 takes message 2704, and 255, which has no title of its own, takes the general message 2750
// with its number filled in. Id 3 is absent from the catalogue, so the built-in "Subject" remains.
TEST_F(TranslatedTitles, DisplayTitlesComeFromTheCatalogue) {
    EXPECT_EQ(Text(EntryWithId(4).GetTitle()), u"Auteur");
    EXPECT_EQ(Text(EntryWithId(255).GetTitle()), u"Attribut n\x00B0 255");
    EXPECT_EQ(Text(EntryWithId(3).GetTitle()), u"Subject");
}
