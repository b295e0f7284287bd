// Attribute blocks of the PRC base content: the published globals block,
// what a write carries with and without the attribute option, value kinds,
// item-block entries and the single-value native form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "serialization/PrcFixtureSections.h"
#include "serialization/SerializationTestSupport.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkOldModellerAttribute.h"
#include "base/attributes/RkPointerAttribute.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkAttributeList.h"
#include "streaming/RkSerialization.h"
#include "support/SerializedBits.h"

namespace {

// Checks attribute blocks at the level of single bits, in both directions. For writing, a list
// goes through WriteAttributeList in a context set up by Written, and the result is compared with
// bits that PlainBits builds from raw stream calls. For reading, a PlainReader hands bits to
// ReadAttributeList, and the tests look at the list, the return value (1 or 0), the stream status
// and sometimes the value that follows the block. Writer and reader contexts take the same version
// number, and mode flags are set on a context before the stream is used. The last test needs no
// stream and checks the single-value form directly.
constexpr std::uint32_t kVersion = 8137;
// The write lets an attribute with this title through even when the attribute option is off,
// whereas one titled "Material" is then dropped.
constexpr char16_t kCompressionError[] = u"__PRC_RESERVED_ATTRIBUTE_PRCCompressionError";

// Both switches sit on the context, so they are set before the callback writes. With the defaults,
// neither user attributes nor item-block entries are asked for.
std::vector<std::uint8_t> Written(const std::function<void(RkSerialization&)>& write, bool saveAttributes = false,
                                  bool itemBlocks = false) {
    RkSerializationWriteContext context(kVersion);
    context.FileInfo().SetSaveAttributes(saveAttributes);
    context.ItemBlockMode = itemBlocks;
    return palvex::test::SerializedBits(context, write);
}

RkModellerAttribute Titled(const char16_t* title) {
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(title));
    return attribute;
}

// A list holding one attribute array with the given attributes.
RkgAdditionalDataList ListOf(const std::vector<RkModellerAttribute>& attributes) {
    // The new array is filled first and then handed to a counted pointer in the list, which keeps
    // it alive; nothing here deletes it.
    auto* array = new RkArrayOfModellerAttributes();
    for (const RkModellerAttribute& a : attributes) {
        array->attributes.Append(a);
    }
    RkgAdditionalDataList list;
    list.Append(RkgCountedPtr<RkgAdditionalData>(array));
    return list;
}

// The entry's type number is what makes the static cast valid. The reference points into the list,
// so the list has to outlive its use.
const RkArrayOfModellerAttributes& OnlyArray(const std::unique_ptr<RkgAdditionalDataList>& list) {
    EXPECT_NE(list, nullptr);
    EXPECT_EQ(list->size, 1u);
    const RkgAdditionalData* entry = list->data[0].GetPointer();
    EXPECT_EQ(entry->GetType(), 1001002u);
    return *static_cast<const RkArrayOfModellerAttributes*>(entry);
}

// A title is a bool followed by its content; 0 selects the text form, as opposed to a title id. A
// null pointer stands for a value without a title.
void WriteTextTitle(RkgSerialization& o, const char16_t* title) {
    o.WriteBool(0);
    o.WriteWideString(title);
}

}  // namespace

TEST(RkAttributeListTest, PublishedGlobalsBlockHoldsTheInternalVersion) {
    // The section is parsed from its start, so the schema count and the type have to be read
    // before the attribute block is reached.
    const std::vector<std::uint8_t> globals = InflatedSection("tess_tetra.prc", 154);
    ASSERT_FALSE(globals.empty());
    PlainReader reader(globals, kVersion);
    // Both start at values other than the expected 0 and 303, so a read that left them untouched
    // would be noticed.
    std::uint32_t schemas = 9;
    std::uint32_t type = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(schemas), 1u);
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(type), 1u);
    EXPECT_EQ(schemas, 0u);
    EXPECT_EQ(type, 303u);

    std::unique_ptr<RkgAdditionalDataList> list;
    ASSERT_EQ(ReadAttributeList(list, reader.stream), 1);
    const RkArrayOfModellerAttributes& array = OnlyArray(list);
    ASSERT_EQ(array.attributes.size, 1u);
    const RkModellerAttribute& attribute = array.attributes.data[0];
    EXPECT_EQ(attribute.GetTitleText(), RkString(u"__PRC_RESERVED_ATTRIBUTE_PRCInternalVersion"));
    ASSERT_EQ(attribute.values.size, 1u);
    // A value without a title reads back with null text, not with an empty string.
    EXPECT_EQ(attribute.values.data[0].GetTitleText().GetText(), nullptr);
    EXPECT_EQ(attribute.values.data[0].AttributeType(), RkSingleModellerAttribute::kInteger);
    EXPECT_EQ(attribute.values.data[0].value.word, 8137u);

    // The bool right after the block reads as 1 only if the attribute read stopped exactly at the
    // block's end; one bit too many or too few would shift it.
    std::uint8_t sameName = 0;
    ASSERT_EQ(reader.stream.ReadBool(sameName), 1u);
    EXPECT_EQ(sameName, 1u);
}

TEST(RkAttributeListTest, WrittenBlockCarriesWhatTheOptionAllows) {
    RkModellerAttribute reserved = Titled(kCompressionError);
    reserved.AddIntegerValue(3);
    reserved.AddRealValue(0.5);
    RkModellerAttribute user = Titled(u"Material");
    user.AddTextValue("steel");
    const RkgAdditionalDataList userOnly = ListOf({user});
    const RkgAdditionalDataList both = ListOf({user, reserved});

    struct Case {
        const char* name;
        const RkgAdditionalDataList* list;
        bool saveAttributes;
        std::function<void(RkgSerialization&)> expected;
    };
    // One attribute record: type 201, title, value count, then for each value its title, kind and
    // content. Here the two untitled values are kind 1 with integer 3 and kind 2 with real 0.5.
    const auto reservedRecord = [](RkgSerialization& o) {
        o.WriteUnsignedInteger(201);
        WriteTextTitle(o, kCompressionError);
        o.WriteUnsignedInteger(2);
        WriteTextTitle(o, nullptr);
        o.WriteInteger(1);
        o.WriteInteger(3);
        WriteTextTitle(o, nullptr);
        o.WriteInteger(2);
        o.WriteDouble(0.5);
    };
    const Case cases[] = {
        {"no list", nullptr, false, [](RkgSerialization& o) { o.WriteUnsignedInteger(0); }},
        {"user attributes without the option", &userOnly, false,
         [](RkgSerialization& o) { o.WriteUnsignedInteger(0); }},
        {"reserved attribute without the option", &both, false,
         [&](RkgSerialization& o) {
             // The array holds two attributes but the count is 1: it covers only the records that
             // are written, so filtering has to come before counting. The dropped attribute stands
             // first, so skipping it must not end the loop.
             o.WriteUnsignedInteger(1);
             reservedRecord(o);
         }},
        {"everything with the option", &both, true,
         [&](RkgSerialization& o) {
             // The list has one entry, yet the count is 2, because each attribute of the array
             // becomes a record of its own.
             o.WriteUnsignedInteger(2);
             o.WriteUnsignedInteger(201);
             WriteTextTitle(o, u"Material");
             o.WriteUnsignedInteger(1);
             WriteTextTitle(o, nullptr);
             // Kind 4 is text: a flag of 1, the length 5, then the five characters with no
             // terminating zero.
             o.WriteInteger(4);
             o.WriteBoolean(1);
             o.WriteUnsignedInteger(5);
             for (const char c : std::string("steel")) {
                 o.WriteCharacter(static_cast<std::uint8_t>(c));
             }
             reservedRecord(o);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written([&](RkSerialization& s) { WriteAttributeList(c.list, s); }, c.saveAttributes),
                  PlainBits(c.expected));
    }
}

TEST(RkAttributeListTest, ValuesOfEveryKindReadBack) {
    RkModellerAttribute attribute;
    attribute.SetTitleId(0x12);
    // Integers are held as unsigned words, so -4 is stored as 0xFFFFFFFC and has to come back with
    // the same bit pattern.
    attribute.AddIntegerValue(static_cast<std::uint32_t>(-4));
    attribute.AddRealValue(2.25);
    attribute.AddTimeValue(1700000000u);
    attribute.AddTextValue("");
    // A fifth value with a title id but no content. The four Add calls fill indices 0 to 3, so
    // this one is at index 4.
    attribute.values.Append(RkSingleModellerAttribute());
    attribute.values.data[4].SetTitleId(7);
    const RkgAdditionalDataList list = ListOf({attribute});
    const std::vector<std::uint8_t> bits = Written([&](RkSerialization& s) { WriteAttributeList(&list, s); }, true);

    PlainReader reader(bits, kVersion);
    std::unique_ptr<RkgAdditionalDataList> back;
    ASSERT_EQ(ReadAttributeList(back, reader.stream), 1);
    const RkArrayOfModellerAttributes& array = OnlyArray(back);
    ASSERT_EQ(array.attributes.size, 1u);
    const RkModellerAttribute& read = array.attributes.data[0];
    EXPECT_TRUE(read.IsTitleId());
    EXPECT_EQ(read.GetTitleId(), 0x12u);
    // Compares the whole attribute at once; the text is checked again below because an empty text
    // and a missing one are easily confused.
    EXPECT_EQ(read, attribute);
    // The empty text stays a text, not a missing one.
    ASSERT_NE(read.values.data[3].value.text, nullptr);
    EXPECT_STREQ(read.values.data[3].value.text, "");
}

TEST(RkAttributeListTest, ReadKindsOutsideTheModelAreKeptOrRefused) {
    // Builds a block of one attribute with one untitled value of the given kind. The trailing 77
    // lies outside the block and shows where a successful read stopped.
    const auto record = [](std::int32_t kind, const std::function<void(RkgSerialization&)>& value) {
        return PlainBits([=](RkgSerialization& o) {
            o.WriteUnsignedInteger(1);
            o.WriteUnsignedInteger(201);
            WriteTextTitle(o, u"t");
            o.WriteUnsignedInteger(1);
            WriteTextTitle(o, nullptr);
            o.WriteInteger(kind);
            value(o);
            o.WriteUnsignedInteger(77);
        });
    };
    // The two-part value is read whole and kept without value, with a trace.
    PlainReader twoPart(record(5, [](RkgSerialization& o) {
                            o.WriteInteger(-2);
                            o.WriteUnsignedInteger(9);
                        }),
                        kVersion);
    // The error count may already be above zero from earlier reads in the process, so only its
    // increase is checked.
    const std::uint64_t traces = palvex::detail::LastReadError().count;
    std::unique_ptr<RkgAdditionalDataList> list;
    ASSERT_EQ(ReadAttributeList(list, twoPart.stream), 1);
    EXPECT_GT(palvex::detail::LastReadError().count, traces);
    EXPECT_EQ(OnlyArray(list).attributes.data[0].values.data[0].AttributeType(), 0u);
    // Reading 77 next proves that both parts, -2 and 9, were consumed although the value itself
    // was not kept.
    std::uint32_t next = 0;
    ASSERT_EQ(twoPart.stream.ReadUnsignedInteger(next), 1u);
    EXPECT_EQ(next, 77u);

    // Kinds on both sides of the known range. More data follows the kind, so the stream is not at
    // its end when the read is refused.
    for (const std::int32_t kind : {6, 9, -1}) {
        SCOPED_TRACE(kind);
        PlainReader refused(record(kind, [](RkgSerialization& o) { o.WriteInteger(1); }), kVersion);
        std::unique_ptr<RkgAdditionalDataList> none;
        EXPECT_EQ(ReadAttributeList(none, refused.stream), 0);
        EXPECT_EQ(refused.stream.GetStatus(), 1u);
    }
}

TEST(RkAttributeListTest, CountsAndRecordsOfOtherTypesAreChecked) {
    // A count beyond the data fails before anything is made for it.
    PlainReader huge(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(0xFFFFFFF0u); }), kVersion);
    // Shared by all the cases below. The count above is 4294967280 records, in a stream that holds
    // nothing after it.
    std::unique_ptr<RkgAdditionalDataList> list;
    EXPECT_EQ(ReadAttributeList(list, huge.stream), 0);
    EXPECT_EQ(huge.stream.GetStatus(), 1u);

    // A record of an unknown type has no reader and no schema.
    PlainReader other(PlainBits([](RkgSerialization& o) {
                          o.WriteUnsignedInteger(1);
                          o.WriteUnsignedInteger(4711);
                      }),
                      kVersion);
    EXPECT_EQ(ReadAttributeList(list, other.stream), 0);
    EXPECT_EQ(other.stream.GetStatus(), 1u);

    // An empty block gives no list.
    PlainReader empty(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(0); }), kVersion);
    // Starts with a list in place, so the null check shows that the read clears the caller's
    // pointer instead of leaving it alone.
    list = std::make_unique<RkgAdditionalDataList>();
    ASSERT_EQ(ReadAttributeList(list, empty.stream), 1);
    EXPECT_EQ(list, nullptr);

    // A block whose only record is skipped (type 0) holds nothing: no list
    // either, as for an empty block.
    PlainReader skipped(PlainBits([](RkgSerialization& o) {
                            o.WriteUnsignedInteger(1);
                            o.WriteUnsignedInteger(0);
                        }),
                        kVersion);
    list = std::make_unique<RkgAdditionalDataList>();
    ASSERT_EQ(ReadAttributeList(list, skipped.stream), 1);
    EXPECT_EQ(list, nullptr);
}

TEST(RkAttributeListTest, InterpretedReadDistributesTheAttributes) {
    RkModellerAttribute user = Titled(u"Material");
    user.AddTextValue("steel");
    const RkgAdditionalDataList source = ListOf({user});
    const std::vector<std::uint8_t> bits =
        Written([&](RkSerialization& s) { WriteAttributeList(&source, s); }, true);
    PlainReader reader(bits, kVersion);
    // Has to be set before the read, which consults the context while it runs. The result is then
    // looked up by key, not by position in the list.
    reader.context.UserDataOpaque = 0;
    std::unique_ptr<RkgAdditionalDataList> list;
    ASSERT_EQ(ReadAttributeList(list, reader.stream), 1);
    ASSERT_NE(list, nullptr);
    RkgCountedPtr<RkgAdditionalData> found;
    FindAdditionalData(*list, found, kRkModellerAttributesKey);
    ASSERT_NE(found.GetPointer(), nullptr);
    const auto& attributes = static_cast<const RkArrayOfModellerAttributes*>(found.GetPointer())->attributes;
    ASSERT_EQ(attributes.size, 1u);
    EXPECT_EQ(attributes.data[0], user);
}

// Three entries go in and two come back: the pointer attribute is left out, while the attribute
// array is kept even though it is empty and the attribute option is off.
TEST(RkAttributeListTest, ItemBlocksCarryPersistentEntriesNatively) {
    RkgAdditionalDataList list;
    auto* words = new RkgAdditionalDataBaseTypes(7, 1, 1);
    words->words.Append(42);
    list.Append(RkgCountedPtr<RkgAdditionalData>(words));
    list.Append(RkgCountedPtr<RkgAdditionalData>(new RkPointerAttribute(10000, nullptr, 1, 0)));
    list.Append(RkgCountedPtr<RkgAdditionalData>(new RkArrayOfModellerAttributes()));
    const std::vector<std::uint8_t> bits =
        Written([&](RkSerialization& s) { WriteAttributeList(&list, s); }, false, true);

    PlainReader reader(bits, kVersion);
    // The reader needs the same mode as the writer, since nothing else here tells it which form
    // the bits have.
    reader.context.ItemBlockMode = 1;
    std::unique_ptr<RkgAdditionalDataList> back;
    ASSERT_EQ(ReadAttributeList(back, reader.stream), 1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->size, 2u);
    EXPECT_EQ(back->data[0]->GetType(), RkgAdditionalDataBaseTypesType);
    EXPECT_EQ(back->data[0]->GetKey(), 7u);
    EXPECT_EQ(static_cast<const RkgAdditionalDataBaseTypes*>(back->data[0].GetPointer())->words.data[0], 42u);
    // The array was third in the source and is second here, so the surviving entries keep their
    // order and close the gap.
    EXPECT_EQ(back->data[1]->GetType(), 1001002u);
    EXPECT_EQ(back->data[1]->GetKey(), kRkModellerAttributesKey);

    // Read without the flag, the same bits are no attribute records.
    PlainReader plain(bits, kVersion);
    EXPECT_EQ(ReadAttributeList(back, plain.stream), 0);
}

TEST(RkAttributeListTest, OldFormKeepsOneValueOrTheTitleOnly) {
    RkModellerAttribute one = Titled(u"Mass");
    one.AddRealValue(1.5);
    const RkOldModellerAttribute single(one);
    EXPECT_FALSE(single.IsTitleId());
    EXPECT_EQ(single.GetTitle(), RkString(u"Mass"));
    EXPECT_EQ(single.GetValueType(), RkSingleModellerAttribute::kReal);
    EXPECT_EQ(single.GetValue().real, 1.5);

    // With two values neither is kept: the kind becomes kNone and only the title id 0x13 remains.
    RkModellerAttribute two;
    two.SetTitleId(0x13);
    two.AddIntegerValue(1);
    two.AddIntegerValue(2);
    const RkOldModellerAttribute titleOnly(two);
    EXPECT_TRUE(titleOnly.IsTitleId());
    EXPECT_EQ(titleOnly.GetTitleId(), 0x13u);
    EXPECT_EQ(titleOnly.GetValueType(), RkSingleModellerAttribute::kNone);
    EXPECT_EQ(titleOnly.GetType(), 1000040u);

    RkModellerAttribute text = Titled(u"Note");
    text.AddTextValue("abc");
    const RkOldModellerAttribute copied(text);
    // The pointers must differ because the old form holds its own copy of the text, which does not
    // depend on the source attribute staying alive.
    ASSERT_NE(copied.GetValue().text, text.values.data[0].value.text);
    EXPECT_STREQ(copied.GetValue().text, "abc");
}
