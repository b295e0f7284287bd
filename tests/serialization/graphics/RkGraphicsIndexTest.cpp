// Graphics records in streams: behaviour conversions, line-style references
// through the read map, the shortcut of the PRC form and the native forms
// with their transparency.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkGraphics.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

// A reader whose read map sends file style i + 1 to `entries[i]`.
struct MappedReader : PlainReader {
    // The writer callback runs first and its bits go to the base reader. The entries go into the
    // read map afterwards, in order, so file style 1 resolves to entries[0]. Without entries the
    // map stays empty.
    MappedReader(const std::function<void(RkgSerialization&)>& write, std::uint32_t version,
                 const std::vector<std::uint32_t>& entries = {})
        : PlainReader(PlainBits(write), version) {
        for (const std::uint32_t e : entries) {
            context.GraphicsRemap().LineStyles.Append(e);
        }
    }
};

// The record starts as (1, 2, 3), so a field the reader leaves alone shows up in the caller's
// comparison. A failed read is reported with EXPECT because the ASSERT macros return without a
// value and cannot stand in a function that returns one.
RkGraphics Read(PlainReader& reader, int (*read)(RkGraphics&, RkDeserialization&)) {
    RkGraphics record(1, 2, 3);
    EXPECT_EQ(read(record, reader.stream), 1);
    return record;
}

}  // namespace

TEST(RkGraphicsIndexTest, BehaviourConversionsMapBitByBit) {
    // 0x0809 is 0x0001 + 0x0008 + 0x0800. These bits map to 0x01, 0x02 and 0x80 of the legacy
    // byte, which add up to 0x83.
    EXPECT_EQ(EncodeLegacyBehaviour(0x0809), 0x83);
    EXPECT_EQ(DecodeLegacyBehaviour(0x83), 0x0809);
    // The two arrays are parallel: legacy[i] and bits[i] name the same property. The order of the
    // bits differs between the forms, so no shift converts one into the other. Legacy bit 0x20 is
    // left out because it has no behaviour bit.
    const std::uint16_t legacy[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80};
    const std::uint16_t bits[] = {0x0001, 0x0008, 0x4000, 0x0020, 0x0080, 0x8000, 0x0800};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DecodeLegacyBehaviour(legacy[i]), bits[i]);
        EXPECT_EQ(EncodeLegacyBehaviour(bits[i]), legacy[i]);
    }
    // The bits without a place in the other form are dropped both ways.
    EXPECT_EQ(EncodeLegacyBehaviour(0x0002 | 0x0004 | 0x0010 | 0x1000 | 0x2000), 0);
    // 0x20 must not leak into the behaviour: from 4037 on it says that a transparency byte
    // follows.
    EXPECT_EQ(DecodeLegacyBehaviour(0x20), 0);
    // The short form is a third layout, not the legacy byte: here 0x02 means 0x0002 and 0x04 means
    // 0x0008, while in the legacy byte 0x02 means 0x0008 and 0x04 means 0x4000. Mixing up the two
    // decoders gives plausible but wrong records.
    const std::uint8_t shortForm[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};
    const std::uint16_t shortBits[] = {0x0001, 0x0002, 0x0008, 0x0020, 0x0080, 0x0200, 0x0800};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(DecodeShortBehaviour(shortForm[i]), shortBits[i]);
    }
    EXPECT_EQ(DecodeShortBehaviour(0x80), 0);
}

TEST(RkGraphicsIndexTest, RecordsCompareWithoutTheLibrarysOwnBits) {
    // The comparison ignores 0x4000 and 0x8000. 0x4809 and 0xC809 therefore equal 0x0809, while
    // 0x2809 differs because 0x2000 counts. Layer and style must match exactly.
    const RkGraphics a(3, 4, 0x0809);
    EXPECT_TRUE(GraphicsRecordEquals(a, RkGraphics(3, 4, 0x4809)));
    EXPECT_TRUE(GraphicsRecordEquals(a, RkGraphics(3, 4, 0xC809)));
    EXPECT_FALSE(GraphicsRecordEquals(a, RkGraphics(3, 4, 0x2809)));
    EXPECT_FALSE(GraphicsRecordEquals(a, RkGraphics(3, 5, 0x0809)));
    EXPECT_FALSE(GraphicsRecordEquals(a, RkGraphics(2, 4, 0x0809)));
}

TEST(RkGraphicsIndexTest, LineStyleReferencesGoThroughTheReadMap) {
    // Two encodings are covered. From 4029 the index is unsigned and stored plus one, with 0 for
    // no style. Below that it is signed and stored as it is, with a negative value for no style.
    struct Case {
        const char* name;
        std::uint32_t version;
        std::function<void(RkgSerialization&)> write;
        std::uint16_t style;
    };
    const auto unsignedIndex = [](std::uint32_t v) { return [v](RkgSerialization& o) { o.WriteUnsignedInteger(v); }; };
    const auto signedIndex = [](std::int32_t v) { return [v](RkgSerialization& o) { o.WriteInteger(v); }; };
    const Case cases[] = {
        {"none", 8137, unsignedIndex(0), 0xFFFF},
        {"first entry", 8137, unsignedIndex(1), 7},
        {"unregistered entry", 8137, unsignedIndex(2), 0xFFFF},
        {"entry no 16-bit index names", 8137, unsignedIndex(3), 0xFFFF},
        {"past the map", 8137, unsignedIndex(4), 0xFFFF},
        {"none below 4029", 4000, signedIndex(-1), 0xFFFF},
        {"first entry below 4029", 4000, signedIndex(0), 7},
        {"unregistered below 4029", 4000, signedIndex(1), 0xFFFF},
        {"past the map below 4029", 4000, signedIndex(3), 0xFFFF},
        {"negative below 4029", 4000, signedIndex(-5), 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With this map, unsigned 1 and signed 0 both reach 7. Unsigned 3 reaches 0x12345, which
        // does not fit 16 bits and so becomes 0xFFFF instead of being truncated to 0x2345.
        MappedReader reader(c.write, c.version, {7, 0xFFFFFFFF, 0x12345});
        // Starting from 1, a value no case expects, shows that the reader stores 0xFFFF itself
        // when a reference leads nowhere.
        std::uint16_t style = 1;
        // A reference that cannot be resolved is not a read error: the call still returns 1 and
        // the record simply has no style. Failure is kept for a stream that runs out, as with the
        // empty reader below.
        ASSERT_EQ(ReadGraphicsIndex(reader.stream, &style), 1);
        EXPECT_EQ(style, c.style);
    }
    PlainReader empty({}, 8137);
    std::uint16_t style = 1;
    EXPECT_EQ(ReadGraphicsIndex(empty.stream, &style), 0);
    EXPECT_NE(empty.stream.GetStatus(), 0u);
}

TEST(RkGraphicsIndexTest, BehaviourFormFollowsTheReadVersion) {
    const auto content = [](std::initializer_list<std::uint8_t> list) {
        // An initializer_list does not own its elements, so they are copied into a vector that the
        // returned writer keeps.
        return [behaviour = std::vector<std::uint8_t>(list)](RkgSerialization& o) {
            // The stored layer is one higher than the real one, so 4 reads back as layer 3. The 0
            // after it means no line style.
            o.WriteUnsignedInteger(4);
            o.WriteUnsignedInteger(0);
            for (const std::uint8_t c : behaviour) {
                o.WriteCharacter(c);
            }
        };
    };
    // 0x41 is 0x01 + 0x40, in the short form 0x0001 + 0x0800. The legacy decoder would give
    // 0x8001, so the case tells the two forms apart.
    MappedReader shortForm(content({0x41}), 6500);
    EXPECT_EQ(Read(shortForm, ReadGraphicsContent), RkGraphics(3, 0xFFFF, 0x0801));
    // The low byte comes first: 0x09 and then 0x28 make 0x2809.
    MappedReader twoBytes(content({0x09, 0x28}), 7031);
    EXPECT_EQ(Read(twoBytes, ReadGraphicsContent), RkGraphics(3, 0xFFFF, 0x2809));
    // The native form reads the same way from 6300 and the legacy byte below.
    MappedReader native(content({0x41}), 6300);
    EXPECT_EQ(Read(native, ReadLegacyGraphicsContent), RkGraphics(3, 0xFFFF, 0x0801));
    // Taken as the short form, 0x83 would give 0x0003, so the expected 0x0809 proves that the
    // legacy decoder was chosen.
    MappedReader legacy(content({0x83}), 5300);
    EXPECT_EQ(Read(legacy, ReadLegacyGraphicsContent), RkGraphics(3, 0xFFFF, 0x0809));
    // Below 4029 the layer stands as it is.
    MappedReader old(
        [](RkgSerialization& o) {
            o.WriteUnsignedInteger(65535);
            o.WriteInteger(-1);
            // A boolean of 1 says that no transparency byte follows; the next character is already
            // the behaviour. With 0 a transparency byte would come in between.
            o.WriteBoolean(1);
            o.WriteCharacter(0x83);
        },
        4000);
    EXPECT_EQ(Read(old, ReadLegacyGraphicsContent), RkGraphics(0xFFFF, 0xFFFF, 0x0809));
}

TEST(RkGraphicsIndexTest, ShortcutGivesTheCurrentRecordAndFailuresChangeNothing) {
    // The stream holds a full record (bool 0), a repeat of the current one (bool 1), and a full
    // record that ends after its layer. Stored layer 6 gives 5, style 1 gives 7 through the map,
    // and bytes 0x09 and 0x48 give 0x4809.
    MappedReader reader(
        [](RkgSerialization& o) {
            o.WriteBool(0);
            o.WriteUnsignedInteger(6);
            o.WriteUnsignedInteger(1);
            o.WriteCharacter(0x09);
            o.WriteCharacter(0x48);
            o.WriteBool(1);
            o.WriteBool(0);
            o.WriteUnsignedInteger(2);
        },
        8137, {7});
    RkGraphics first;
    ASSERT_EQ(reader.stream.ReadGraphics(first), 1u);
    EXPECT_EQ(first, RkGraphics(5, 7, 0x4809));
    RkGraphics second;
    ASSERT_EQ(reader.stream.ReadGraphics(second), 1u);
    EXPECT_EQ(second, first);
    // The third record is cut: neither it nor the current record changes.
    RkGraphics third(1, 1, 1);
    // The reader has already taken the layer of this record when the data ends, so it may commit
    // neither to the argument nor to the current record before the whole record has been read.
    EXPECT_EQ(reader.stream.ReadGraphics(third), 0u);
    EXPECT_NE(reader.stream.GetStatus(), 0u);
    EXPECT_EQ(third, RkGraphics(1, 1, 1));
    EXPECT_EQ(reader.stream.CurrentGraphics(), first);
}

// These tests need the session's line-style table. They have a suite name of their own because
// GoogleTest does not allow TEST and TEST_F to share one suite.
class RkGraphicsTransparencyTest : public palvex::test::SessionTest {};

TEST_F(RkGraphicsTransparencyTest, OldTransparencyGivesAStyleOfItsOwnAddedOnce) {
    RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
    RkCategory1LineStyle plain;
    plain.SetTransparency(255);
    const std::uint16_t opaque = styles.FindOrAdd(plain, nullptr);
    std::uint8_t transparency = 0;
    // For an opaque style, and for 0xFFFF, the result is false, yet the output is still set to
    // 255. The variable starts at 0 to show that.
    EXPECT_FALSE(GetLineStyleTransparency(opaque, &transparency));
    EXPECT_EQ(transparency, 255);
    EXPECT_FALSE(GetLineStyleTransparency(0xFFFF, &transparency));
    EXPECT_EQ(transparency, 255);

    const std::uint32_t before = styles.Count();
    // The layout at 4030: layer, style reference, a boolean of 0 announcing the transparency, the
    // transparency itself, and the legacy behaviour byte last.
    const auto record = [](RkgSerialization& o) {
        o.WriteUnsignedInteger(0);
        o.WriteUnsignedInteger(1);
        o.WriteBoolean(0);
        o.WriteCharacter(128);
        o.WriteCharacter(0x01);
    };
    std::uint16_t derived = 0xFFFF;
    // Each pass uses a new reader, so the second can find the derived style only in the session's
    // table. The opaque style must stay as it is, since other records may refer to it; the
    // transparency therefore goes to a separate style.
    for (int i = 0; i < 2; ++i) {
        MappedReader reader(record, 4030, {opaque});
        const RkGraphics read = Read(reader, ReadLegacyGraphicsContent);
        EXPECT_EQ(read.GetBehaviour(), 0x0001);
        derived = read.GetLineStyleIndex();
        ASSERT_NE(derived, opaque);
        ASSERT_TRUE(GetLineStyleTransparency(derived, &transparency));
        EXPECT_EQ(transparency, 128);
    }
    EXPECT_EQ(styles.Count(), before + 1);
    // A style that already has the transparency is its own answer.
    EXPECT_EQ(DeriveTransparentLineStyle(128, derived), derived);
    // Without a base style a style is still made, carrying just the transparency.
    const std::uint16_t fresh = DeriveTransparentLineStyle(40, 0xFFFF);
    ASSERT_TRUE(GetLineStyleTransparency(fresh, &transparency));
    EXPECT_EQ(transparency, 40);

    // From 4037 the transparency rides on bit 0x20 of the behaviour byte.
    MappedReader flagged(
        [](RkgSerialization& o) {
            o.WriteUnsignedInteger(0);
            o.WriteUnsignedInteger(1);
            // 0x02 decodes to 0x0008, while 0x20 announces the transparency byte and leaves no
            // trace in the behaviour. That byte now comes after the behaviour, not before it as at
            // 4030. Base and transparency equal those of the loop, so the same derived style is
            // found again.
            o.WriteCharacter(0x20 | 0x02);
            o.WriteCharacter(128);
        },
        4037, {opaque});
    const RkGraphics read = Read(flagged, ReadLegacyGraphicsContent);
    EXPECT_EQ(read.GetLineStyleIndex(), derived);
    EXPECT_EQ(read.GetBehaviour(), 0x0008);
}

// This has to run with no session open, hence the plain TEST. The lookups then answer with 0xFFFF
// and false instead of requiring a session.
TEST(RkGraphicsIndexTest, WithoutSessionNoStyleIsDerived) {
    EXPECT_EQ(DeriveTransparentLineStyle(128, 0), 0xFFFF);
    std::uint8_t transparency = 0;
    EXPECT_FALSE(GetLineStyleTransparency(0, &transparency));
}

namespace {

// Every call gets a fresh context, so the current record starts at its default and no line style
// is registered. Any style index written through this helper goes out as no style.
std::vector<std::uint8_t> WrittenAt(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    RkSerializationWriteContext context(version);
    return palvex::test::SerializedBits(context, write);
}

}  // namespace

TEST(RkGraphicsIndexTest, ShortcutWritesOneBitForTheCurrentRecord) {
    // This equals the record a new stream starts with, so even the first write is the single bit.
    const RkGraphics shown(0xFFFF, 0xFFFF, RkGraphics::kShowBit);
    const RkGraphics record(4, 0xFFFF, 0x0809);
    // It differs from the record before it only in 0x4000 and 0x8000, which the comparison
    // ignores. The shortcut is taken and those two bits are not stored.
    const RkGraphics flagged(4, 0xFFFF, 0xC809);
    const auto full = [](RkgSerialization& o, std::uint32_t layer, std::uint8_t low, std::uint8_t high) {
        o.WriteBool(0);
        o.WriteUnsignedInteger(layer);
        o.WriteUnsignedInteger(0);
        o.WriteCharacter(low);
        o.WriteCharacter(high);
    };
    const std::vector<std::uint8_t> bits = WrittenAt(8137, [&](RkSerialization& s) {
        s.WriteGraphics(shown);
        s.WriteGraphics(record);
        s.WriteGraphics(flagged);
        // Ending the section resets the current record. The same record must then be written in
        // full again, or a reader starting at the section would repeat the wrong one.
        s.EndSection();
        s.WriteGraphics(record);
    });
    EXPECT_EQ(bits, PlainBits([&](RkgSerialization& o) {
                  o.WriteBool(1);
                  full(o, 5, 0x09, 0x08);
                  o.WriteBool(1);
                  o.EndSection();
                  full(o, 5, 0x09, 0x08);
              }));
    PlainReader reader(bits);
    // The third entry is the plain record, not the flagged one, because the shortcut repeats what
    // was stored before. The fourth record lies behind the section end and is not read here.
    const RkGraphics expected[] = {shown, record, record};
    for (const RkGraphics& e : expected) {
        RkGraphics back;
        ASSERT_EQ(reader.stream.ReadGraphics(back), 1u);
        EXPECT_EQ(back, e);
    }
}

TEST(RkGraphicsIndexTest, ContentTakesTheFormOfItsVersion) {
    struct Case {
        const char* name;
        std::uint32_t version;
        RkGraphics record;
        std::function<void(RkgSerialization&)> expected;
        // What the reader gets back. It differs from the written record where the form of that
        // version has no room for a value.
        RkGraphics back;
    };
    const Case cases[] = {
        {"unregistered style from 4029", 8137, RkGraphics(0, 3, 1),
         [](RkgSerialization& o) {
             o.WriteUnsignedInteger(1);
             // Style 3 was never registered with the context, so the reference is written as none,
             // not as an index the file could not explain.
             o.WriteUnsignedInteger(0);
             o.WriteCharacter(1);
             o.WriteCharacter(0);
         },
         RkGraphics(0, 0xFFFF, 1)},
        {"unregistered style below 4029", 4000, RkGraphics(0xFFFF, 3, 1),
         [](RkgSerialization& o) {
             o.WriteUnsignedInteger(0xFFFF);
             o.WriteInteger(-1);
             o.WriteBoolean(1);
             o.WriteCharacter(1);
         },
         RkGraphics(0xFFFF, 0xFFFF, 1)},
        // The old byte carries what the legacy byte does, 0x80 (0x0800) too,
        // which its reader decodes: a record read there writes back the same.
        {"old byte at 5077", 5077, RkGraphics(2, 0xFFFF, 0x8809),
         [](RkgSerialization& o) {
             o.WriteUnsignedInteger(3);
             o.WriteUnsignedInteger(0);
             // EncodeLegacyBehaviour alone would turn 0x8809 into 0xC3. The expected 0x83 shows
             // that the writer clears 0x8000 first.
             o.WriteCharacter(0x83);
         },
         RkGraphics(2, 0xFFFF, 0x0809)},
        {"old byte below 4037", 4000, RkGraphics(2, 0xFFFF, 0x0801),
         [](RkgSerialization& o) {
             o.WriteUnsignedInteger(2);
             o.WriteInteger(-1);
             o.WriteBoolean(1);
             o.WriteCharacter(0x81);
         },
         RkGraphics(2, 0xFFFF, 0x0801)},
        {"legacy byte at 5300", 5300, RkGraphics(2, 0xFFFF, 0x0809),
         [](RkgSerialization& o) {
             o.WriteUnsignedInteger(3);
             o.WriteUnsignedInteger(0);
             o.WriteCharacter(0x83);
         },
         RkGraphics(2, 0xFFFF, 0x0809)},
        // Before 7031 readers take one character of the short form, so that
        // is what is written; bits it cannot carry are lost.
        {"short form from 6300", 6300, RkGraphics(2, 0xFFFF, 0xE809),
         [](RkgSerialization& o) {
             o.WriteUnsignedInteger(3);
             o.WriteUnsignedInteger(0);
             // 0x0001, 0x0008 and 0x0800 become 0x01, 0x04 and 0x40, together 0x45. The three top
             // bits of 0xE809 have no place in the short form.
             o.WriteCharacter(0x45);
         },
         RkGraphics(2, 0xFFFF, 0x0809)},
        {"two bytes from 7031", 7031, RkGraphics(2, 0xFFFF, 0xE809),
         [](RkgSerialization& o) {
             o.WriteUnsignedInteger(3);
             o.WriteUnsignedInteger(0);
             o.WriteCharacter(0x09);
             // Of 0xE809 the bits 0x4000 and 0x8000 are dropped, but 0x2000 has a place in this
             // form and survives, giving 0x2809.
             o.WriteCharacter(0x28);
         },
         RkGraphics(2, 0xFFFF, 0x2809)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bits =
            WrittenAt(c.version, [&](RkSerialization& s) { WriteLegacyGraphicsContent(c.record, s); });
        EXPECT_EQ(bits, PlainBits(c.expected));
        PlainReader reader(bits, c.version);
        RkGraphics back;
        ASSERT_EQ(ReadLegacyGraphicsContent(back, reader.stream), 1);
        EXPECT_EQ(back, c.back);
    }
}

TEST_F(RkGraphicsTransparencyTest, RegisteredStylesTravelByTheirLocalIndex) {
    RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
    RkCategory1LineStyle translucent;
    translucent.SetTransparency(128);
    RkCategory1LineStyle other;
    other.SetTransparency(7);
    // This style is in the session but is never prepared for writing, so it must go out as 0.
    const std::uint16_t first = styles.FindOrAdd(other, nullptr);
    const std::uint16_t style = styles.FindOrAdd(translucent, nullptr);
    RkSerializationWriteContext context(8137);
    // The remap is indexed by the session's style index, so it is sized after the styles have been
    // added and before one is registered.
    context.GraphicsTables().SizeRemaps();
    context.PrepareWriteLineStyle(style);
    const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        WriteGraphicsIndex(s, style);
        WriteGraphicsIndex(s, first);
        WriteGraphicsIndex(s, 0xFFFF);
    });
    const std::uint32_t local = context.GraphicsTables().LineStyleRemap().data[style];
    EXPECT_EQ(bits, PlainBits([&](RkgSerialization& o) {
                  o.WriteUnsignedInteger(local + 1);
                  o.WriteUnsignedInteger(0);
                  o.WriteUnsignedInteger(0);
              }));

    // At 4030 the style's transparency rides beside the behaviour byte.
    RkSerializationWriteContext old(4030);
    old.GraphicsTables().SizeRemaps();
    const std::vector<std::uint8_t> oldBits = palvex::test::SerializedBits(
        old, [&](RkSerialization& s) { WriteLegacyGraphicsContent(RkGraphics(0, style, 1), s); });
    EXPECT_EQ(oldBits, PlainBits([](RkgSerialization& o) {
                  o.WriteUnsignedInteger(1);
                  o.WriteUnsignedInteger(0);
                  o.WriteBoolean(0);
                  o.WriteCharacter(128);
                  o.WriteCharacter(1);
              }));
    const std::uint32_t before = styles.Count();
    MappedReader reader(
        [&](RkgSerialization& o) {
            // The bits are already packed; sending them on as eight-bit characters reproduces the
            // same stream.
            for (const std::uint8_t b : oldBits) {
                o.WriteCharacter(b);
            }
        },
        4030);
    RkGraphics back;
    ASSERT_EQ(ReadLegacyGraphicsContent(back, reader.stream), 1);
    // The style the reader derives is the session's equal one: nothing is added.
    EXPECT_EQ(back.GetLineStyleIndex(), style);
    EXPECT_EQ(styles.Count(), before);
}
