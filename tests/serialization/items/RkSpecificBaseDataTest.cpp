// The native form of specific base data: graphics and name by difference
// with the stream's current ones, then the identifier pair.
#include <gtest/gtest.h>

#include "serialization/SerializationTestSupport.h"
#include "base/RkGraphics.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"

// Three records are read from one stream, because the current graphics and name live in the stream
// and not in the records. A flag of 1 means "same as current", a flag of 0 means that the value
// follows.
TEST(RkSpecificBaseDataTest, ReadTakesOverTheCurrentGraphicsAndName) {
    PlainReader reader(PlainBits([](RkgSerialization& o) {
        o.WriteBoolean(0);
        // The index is stored one higher, so 3 reads as layer 2. The next value, 0, reads as
        // 0xFFFF by the same rule in 16 bits.
        o.WriteUnsignedInteger(3);
        o.WriteUnsignedInteger(0);
        // The behaviour is sent low byte first: 0x09 and 0x40 make 0x4009, which has bit 14 set.
        o.WriteCharacter(0x09);
        o.WriteCharacter(0x40);
        o.WriteBoolean(0);
        o.WriteWideString(u"Bolt");
        o.WriteUnsignedInteger(9);
        // The second record is two flags and its own identifier. The identifier has no flag, so it
        // reads as 0 and not as the 9 of the record before.
        o.WriteBoolean(1);
        o.WriteBoolean(1);
        o.WriteUnsignedInteger(0);
        o.EndSection();
        o.WriteBoolean(1);
        o.WriteBoolean(1);
        o.WriteUnsignedInteger(4);
    }));
    RkSpecificBaseData first;
    ASSERT_EQ(first.Deserialize(reader.stream), 1u);
    EXPECT_EQ(static_cast<const RkGraphics&>(first), RkGraphics(2, 0xFFFF, 0x4009));
    EXPECT_EQ(RkString(first.PRCName().GetText()), RkString(u"Bolt"));
    EXPECT_EQ(first.Identifiers().CadPersistentIdentifier, 9u);

    // The second takes both over, bits 14 and 15 included.
    RkSpecificBaseData second;
    ASSERT_EQ(second.Deserialize(reader.stream), 1u);
    EXPECT_EQ(static_cast<const RkGraphics&>(second), static_cast<const RkGraphics&>(first));
    EXPECT_EQ(second.PRCName(), first.PRCName());
    EXPECT_EQ(second.Identifiers().CadPersistentIdentifier, 0u);

    // After the section end the reset values are current: no name is taken.
    reader.stream.EndSection();
    RkSpecificBaseData third;
    // A name is set beforehand to show that a "same" flag without a current name leaves the
    // record's own name alone, while the graphics do go back to their defaults.
    third.PRCName().Assign(u"kept");
    ASSERT_EQ(third.Deserialize(reader.stream), 1u);
    EXPECT_EQ(static_cast<const RkGraphics&>(third), RkGraphics());
    EXPECT_EQ(RkString(third.PRCName().GetText()), RkString(u"kept"));
    EXPECT_EQ(third.Identifiers().CadPersistentIdentifier, 4u);

    // The flag announces graphics, but nothing follows it.
    PlainReader cut(PlainBits([](RkgSerialization& o) { o.WriteBoolean(0); }));
    RkSpecificBaseData none;
    EXPECT_EQ(none.Deserialize(cut.stream), 0u);
    EXPECT_NE(cut.stream.GetStatus(), 0u);
}

TEST(RkSpecificBaseDataTest, RepeatedRecordsWriteTwoBitsUntilTheSectionEnds) {
    RkSpecificBaseData record;
    record.SetLayerIndex(2);
    record.SetBehaviour(0x0009);
    record.PRCName().Assign(u"Bolt");
    record.Identifiers().CadPersistentIdentifier = 9;
    RkSerializationWriteContext context(8137);
    // The first call writes everything, the second finds its graphics and name current, and the
    // third comes after the section end and has to write everything again.
    const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        EXPECT_EQ(record.Serialize(s), 1u);
        EXPECT_EQ(record.Serialize(s), 1u);
        s.EndSection();
        record.Serialize(s);
    });
    const auto full = [](RkgSerialization& o) {
        o.WriteBoolean(0);
        o.WriteUnsignedInteger(3);
        o.WriteUnsignedInteger(0);
        o.WriteCharacter(0x09);
        o.WriteCharacter(0);
        o.WriteBoolean(0);
        o.WriteWideString(u"Bolt");
        o.WriteUnsignedInteger(9);
    };
    EXPECT_EQ(bits, PlainBits([&](RkgSerialization& o) {
                  full(o);
                  o.WriteBoolean(1);
                  o.WriteBoolean(1);
                  // The identifier is repeated although it equals the previous one; the two saved
                  // parts are the graphics and the name.
                  o.WriteUnsignedInteger(9);
                  o.EndSection();
                  full(o);
              }));
    PlainReader reader(bits);
    // Two records are read because the third stands behind the section end, which this loop does
    // not pass. The second must equal the original in full, with the parts it took over.
    for (int i = 0; i < 2; ++i) {
        RkSpecificBaseData back;
        ASSERT_EQ(back.Deserialize(reader.stream), 1u);
        EXPECT_EQ(back, record);
    }
}
