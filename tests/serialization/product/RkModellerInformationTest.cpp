// The own-format record of the modeller information: the type list from 3148,
// the main type alone below it, and damaged counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/RkModellerInformation.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"

namespace {

using palvex::test::SerializedBits;
using Types = std::vector<std::uint32_t>;

// Written straight after the record. Reading it back intact shows that Deserialize consumed the
// record exactly, neither stopping short nor running on.
constexpr std::uint32_t kSentinel = 0x5A5A5;

// The order of the types matters: the first one added is the main type, the one that records below
// 3148 keep.
RkModellerInformation WithTypes(const Types& types, const char16_t* name) {
    RkModellerInformation information;
    for (std::uint32_t type : types) {
        information.AddModellerType(type);
    }
    information.SetName(RkString(name));
    return information;
}

std::vector<std::uint8_t> Written(const RkModellerInformation& information, std::uint32_t version) {
    RkSerializationWriteContext context(version);
    return SerializedBits(context, [&](RkSerialization& out) {
        information.Serialize(out);
        out.WriteUnsignedInteger(kSentinel);
    });
}

Types TypesOf(const RkModellerInformation& information) {
    const auto& list = information.ModellerTypes();
    return Types(list.data, list.data + list.size);
}

}  // namespace

// From 3148 the types follow their count, so 7, 3, 11 is stored as 3, 7, 3, 11. Below it a single
// integer stands without a count. An empty list is then stored as 0 and reads back as a list
// holding one 0, so it does not survive as empty.
TEST(ModellerInformationRecord, WritesTheListFrom3148AndTheMainTypeBelow) {
    const struct {
        std::uint32_t version;
        Types types;
        std::vector<std::int32_t> integers;  // what precedes the name
        Types readBack;
    } rows[] = {
        {3148, {7, 3, 11}, {3, 7, 3, 11}, {7, 3, 11}},
        {8227, {}, {0}, {}},
        {8227, {42}, {1, 42}, {42}},
        // Below 3148 only the first type travels and the list reads back one long.
        {3147, {7, 3, 11}, {7}, {7}},
        {3147, {}, {0}, {0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        const RkModellerInformation information = WithTypes(row.types, u"CATIA V5");
        const std::vector<std::uint8_t> bytes = Written(information, row.version);

        // The raw integers are decoded by hand first, so that an error made alike in Serialize and
        // Deserialize cannot cancel out.
        PlainReader decoded(bytes, row.version);
        for (std::int32_t expected : row.integers) {
            // No row expects -1, so a read that leaves the value alone is noticed.
            std::int32_t value = -1;
            ASSERT_EQ(decoded.stream.ReadInteger(value), 1u);
            EXPECT_EQ(value, expected);
        }
        RkString name;
        ASSERT_EQ(decoded.stream.ReadString(name), 1u);
        EXPECT_EQ(name, RkString(u"CATIA V5"));

        PlainReader reader(bytes, row.version);
        // The object starts with other contents, so a type or name left over from before the read
        // would show in the comparisons.
        RkModellerInformation read(99, u"stale");
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        std::uint32_t sentinel = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel);
        EXPECT_EQ(TypesOf(read), row.readBack);
        EXPECT_EQ(read.GetName(), RkString(u"CATIA V5"));
        // Written again, the record is the same bits.
        EXPECT_EQ(Written(read, row.version), bytes);
    }
}

// The rows break the count in three ways: below zero, far too large, and 40 types with a single
// one behind it. Version 8227 is used because records below 3148 hold no count to damage.
TEST(ModellerInformationRecord, DamagedInputFailsAndKeepsTheObject) {
    const struct {
        const char* what;
        std::function<void(RkgSerialization&)> write;
    } rows[] = {
        {"negative count", [](RkgSerialization& o) { o.WriteInteger(-1); }},
        {"count past the bits left", [](RkgSerialization& o) { o.WriteInteger(1 << 30); o.WriteInteger(5); }},
        {"more types than bits left", [](RkgSerialization& o) { o.WriteInteger(40); o.WriteInteger(5); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlainReader reader(PlainBits(row.write), 8227);
        RkModellerInformation read(99, u"kept");
        EXPECT_EQ(read.Deserialize(reader.stream), 0u);
        // The failure must show in both the return value and the stream status, and the old type
        // 99 and name must remain, so a caller can go on using the object after a failed read.
        EXPECT_NE(reader.stream.GetStatus(), 0u);
        EXPECT_EQ(TypesOf(read), Types{99});
        EXPECT_EQ(read.GetName(), RkString(u"kept"));
    }
}
