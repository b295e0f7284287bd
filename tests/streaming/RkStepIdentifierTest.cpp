// The identifier pair in each version's form, and names written by
// difference with the stream's current name.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkGraphics.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkStepIdentifier.h"
#include "support/SerializedBits.h"

namespace {

// Every call starts with a new context and stream, so no current name carries over from one
// written sequence to the next.
std::vector<std::uint8_t> Written(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    RkSerializationWriteContext context(version);
    return palvex::test::SerializedBits(context, write);
}

RkIdentifierTriple Pair(std::uint32_t cad, std::uint32_t persistent) {
    RkIdentifierTriple pair;
    pair.CadIdentifier = cad;
    pair.CadPersistentIdentifier = persistent;
    return pair;
}

}  // namespace

// The version alone selects the form, and nothing in the stream names it, so reader and writer
// must be given the same version. Some forms drop half of the pair: 4100 and 4195 write just the
// persistent identifier, 3000 just the CAD one. That is why back can differ from pair.
TEST(RkStepIdentifierTest, PairTakesTheFormOfItsVersion) {
    struct Case {
        const char* name;
        std::uint32_t version;
        RkIdentifierTriple pair;
        std::function<void(RkgSerialization&)> expected;
        // What reads back into a zero pair.
        RkIdentifierTriple back;
    };
    const Case cases[] = {
        {"none at 3500", 3500, Pair(0, 0), [](RkgSerialization& o) { o.WriteBoolean(0); }, Pair(0, 0)},
        {"cad only at 3500", 3500, Pair(7, 0),
         [](RkgSerialization& o) {
             o.WriteBoolean(1);
             o.WriteUnsignedInteger(7);
             o.WriteBoolean(0);
         },
         Pair(7, 0)},
        {"persistent as bytes at 3500", 3500, Pair(0, 258),
         [](RkgSerialization& o) {
             o.WriteBoolean(1);
             // The leading flag says that at least one identifier is set, so a CAD identifier of 0
             // is still written out when just the persistent one exists.
             o.WriteUnsignedInteger(0);
             o.WriteBoolean(1);
             o.WriteInteger(4);
             // The persistent identifier goes out as four bytes, highest first: 258 is 1 * 256 +
             // 2, which gives 0, 0, 1, 2.
             for (const std::uint8_t b : {0, 0, 1, 2}) {
                 o.WriteCharacter(b);
             }
         },
         Pair(0, 258)},
        {"counted at 4100", 4100, Pair(3, 99),
         [](RkgSerialization& o) {
             // The count is four more than the bytes that follow it, so the four bytes of the
             // integer 99 are announced as 8. An identifier of 0 is written as a count of 0 with
             // nothing after it.
             o.WriteUnsignedInteger(8);
             o.WriteInteger(99);
         },
         Pair(0, 99)},
        {"counted empty at 4100", 4100, Pair(3, 0), [](RkgSerialization& o) { o.WriteUnsignedInteger(0); },
         Pair(0, 0)},
        {"persistent alone at 4195", 4195, Pair(3, 41), [](RkgSerialization& o) { o.WriteUnsignedInteger(41); },
         Pair(0, 41)},
        {"cad alone at 3000", 3000, Pair(12, 41), [](RkgSerialization& o) { o.WriteUnsignedInteger(12); },
         Pair(12, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bits = Written(c.version, [&](RkSerialization& s) {
            EXPECT_EQ(WriteStepIdentifier(c.pair, s), 1u);
        });
        EXPECT_EQ(bits, PlainBits(c.expected));
        PlainReader reader(bits, c.version);
        RkIdentifierTriple back;
        ASSERT_EQ(ReadStepIdentifier(back, reader.stream), 1u);
        EXPECT_EQ(back, c.back);
    }
}

// A field the reader cannot use must still be consumed in full, and the identifier it would have
// set keeps its earlier value. The nonzero pairs in before make an unwanted overwrite visible.
TEST(RkStepIdentifierTest, ReadingSkipsWhatTheFormIgnores) {
    struct Case {
        const char* name;
        std::uint32_t version;
        std::function<void(RkgSerialization&)> fields;
        RkIdentifierTriple before;
        RkIdentifierTriple after;
    };
    const auto length = [](std::uint32_t n) { return [n](RkgSerialization& o) { o.WriteUnsignedInteger(n); }; };
    const Case cases[] = {
        {"counted length 0", 4100, length(0), Pair(5, 6), Pair(5, 6)},
        {"counted length 4", 4100, length(4), Pair(5, 6), Pair(5, 6)},
        {"counted length 6", 4100,
         [](RkgSerialization& o) {
             // A count of 6 stands for two bytes, 6 - 4, too few for an identifier. They are
             // skipped, and a count of 4 likewise means that none follow.
             o.WriteUnsignedInteger(6);
             o.WriteCharacter(1);
             o.WriteCharacter(2);
         },
         Pair(5, 6), Pair(5, 6)},
        // Below 3336 a zero keeps the CAD identifier already set.
        {"zero at 3000", 3000, length(0), Pair(9, 0), Pair(9, 0)},
        {"byte count 2 at 3500", 3500,
         [](RkgSerialization& o) {
             o.WriteBoolean(1);
             o.WriteUnsignedInteger(4);
             o.WriteBoolean(1);
             // Two bytes instead of four: the CAD identifier 4 is taken, while the bytes are
             // skipped and the persistent identifier stays 6.
             o.WriteInteger(2);
             o.WriteCharacter(1);
             o.WriteCharacter(2);
         },
         Pair(0, 6), Pair(4, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainReader reader(PlainBits([&](RkgSerialization& o) {
                               c.fields(o);
                               // A marker behind the fields. Reading 77 back proves that the
                               // reader stopped exactly at the end of the form, neither short of
                               // it nor beyond.
                               o.WriteUnsignedInteger(77);
                           }),
                           c.version);
        RkIdentifierTriple pair = c.before;
        ASSERT_EQ(ReadStepIdentifier(pair, reader.stream), 1u);
        EXPECT_EQ(pair, c.after);
        std::uint32_t next = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
        EXPECT_EQ(next, 77u);
    }
}

TEST(RkStepIdentifierTest, ByteCountBeyondTheDataFailsBeforeAnyBuffer) {
    // As signed values these are -16, 64 and -1, with a single byte left in the stream. The count
    // has to be checked against the remaining data and for its sign before it is used as a size.
    const std::int32_t counts[] = {static_cast<std::int32_t>(0xFFFFFFF0u), 64, -1};
    for (const std::int32_t count : counts) {
        SCOPED_TRACE(count);
        PlainReader reader(PlainBits([&](RkgSerialization& o) {
                               o.WriteBoolean(1);
                               o.WriteUnsignedInteger(1);
                               o.WriteBoolean(1);
                               o.WriteInteger(count);
                               o.WriteCharacter(1);
                           }),
                           3500);
        RkIdentifierTriple pair;
        EXPECT_EQ(ReadStepIdentifier(pair, reader.stream), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
    }
    // A cut stream fails in every form.
    for (const std::uint32_t version : {3000u, 3500u, 4100u, 4195u}) {
        SCOPED_TRACE(version);
        // All four forms begin with a field that must be present, so an empty stream fails at the
        // first read instead of passing for a zero pair.
        PlainReader empty({}, version);
        RkIdentifierTriple pair;
        EXPECT_EQ(ReadStepIdentifier(pair, empty.stream), 0u);
        EXPECT_NE(empty.stream.GetStatus(), 0u);
    }
}

// A set bit means the name equals the stream's current name and no text follows; a clear bit is
// followed by the text, which becomes current. The first empty name needs one bit because a new
// stream's current name is empty too. After Bolt, the empty name is a change and is written as a
// null string.
TEST(RkStepIdentifierTest, NamesAreWrittenByDifference) {
    const std::vector<std::uint8_t> bits = Written(8137, [](RkSerialization& s) {
        s.WriteName(RkString(u""));
        s.WriteName(RkString(u"Bolt"));
        s.WriteName(RkString(u"Bolt"));
        s.WriteName(RkString());
        s.WriteName(RkString(u"Nut"));
    });
    EXPECT_EQ(bits, PlainBits([](RkgSerialization& o) {
                  o.WriteBool(1);
                  o.WriteBool(0);
                  o.WriteWideString(u"Bolt");
                  o.WriteBool(1);
                  o.WriteBool(0);
                  o.WriteWideString(nullptr);
                  o.WriteBool(0);
                  o.WriteWideString(u"Nut");
              }));
    PlainReader reader(bits);
    const char16_t* expected[] = {nullptr, u"Bolt", u"Bolt", nullptr, u"Nut"};
    for (const char16_t* text : expected) {
        // Starts from a leftover value so that ReadName is seen to assign the name even when the
        // bit alone is read.
        RkString name(u"stale");
        ASSERT_EQ(reader.stream.ReadName(name), 1u);
        EXPECT_EQ(name, RkString(text));
    }
    PlainReader empty({});
    RkString none;
    EXPECT_EQ(empty.stream.ReadName(none), 0u);
    EXPECT_NE(empty.stream.GetStatus(), 0u);
}

// Ending a section forgets the current name, so the second Bolt is written in full again.
// SetCurrentName writes nothing itself, but it lets the following Nut shrink to one bit. A reader
// must make the same calls at the same places, or a set bit would yield a different name.
TEST(RkStepIdentifierTest, SectionEndAndCurrentNameDecideTheShortcut) {
    const std::vector<std::uint8_t> bits = Written(8137, [](RkSerialization& s) {
        s.WriteName(RkString(u"Bolt"));
        s.EndSection();
        s.WriteName(RkString(u"Bolt"));
        s.SetCurrentName(RkString(u"Nut"));
        s.WriteName(RkString(u"Nut"));
    });
    EXPECT_EQ(bits, PlainBits([](RkgSerialization& o) {
                  o.WriteBool(0);
                  o.WriteWideString(u"Bolt");
                  o.EndSection();
                  o.WriteBool(0);
                  o.WriteWideString(u"Bolt");
                  o.WriteBool(1);
              }));

    // The record's name field goes through the same shortcut.
    RkSpecificBaseData record;
    record.PRCName().Assign(u"Pin");
    const std::vector<std::uint8_t> fields = Written(8137, [&](RkSerialization& s) {
        record.WriteNameField(s);
        record.WriteNameField(s);
    });
    PlainReader reader(fields);
    // Gives the reader a different current name. The first record carries its text and replaces
    // it; the second holds just the bit and gets Pin from the name the first one left.
    reader.stream.SetCurrentName(RkString(u"other"));
    RkSpecificBaseData first;
    RkSpecificBaseData second;
    ASSERT_EQ(first.ReadNameField(reader.stream), 1u);
    ASSERT_EQ(second.ReadNameField(reader.stream), 1u);
    EXPECT_EQ(first.PRCName(), record.PRCName());
    EXPECT_EQ(second.PRCName(), record.PRCName());
}
