// The own-format body of the fastener markup: its exact field order, the
// two text lists with their fonts by version, shared text properties, the
// semantic block of the PRC markup entity, and how cut records fail.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "markup/kinds/RkMarkupFastener.h"
#include "support/MarkupRecordRoundTrip.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::As;
using palvex::test::NativeRoundTrip;
using palvex::test::PreparedRoundTrip;
using palvex::test::RecordReader;
using palvex::test::RecordWriter;
using palvex::test::TextsAndFonts;
using palvex::test::TextsWithFont;
using palvex::test::TextWithFont;
using palvex::test::Utf16;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// Gives the fields distinct values, so that two swapped or skipped fields show up when
// ExpectFilled looks at the copy. Element b2 is left without a font, to have a list that mixes
// both kinds. ExpectFilled repeats these values literally, so a change here needs the same change
// there.
void Fill(RkMarkupFastener& fastener) {
    fastener.SetValuePair1(1.0, 2.0);
    fastener.SetValuePair2(3.0, 4.0);
    fastener.SetValuePair3(5.0, 6.0);
    fastener.SetValuePair4(7.0, -8.0);
    fastener.typeName = RkString(u"cbthrho");
    fastener.secondName = RkString(u"M8");
    fastener.thirdName = RkString(u"third");
    fastener.integerValue = -42;
    fastener.normName = RkString(u"DIN");
    fastener.textListB = TextsWithFont({TextWithFont(u"b1", u"Arial"), TextWithFont(u"b2")});
    fastener.textListA = TextsWithFont({TextWithFont(u"a1", u"Courier")});
    fastener.points[0] = Point3(1, 0, 0);
    fastener.points[1] = Point3(0, 1, 0);
    fastener.points[2] = Point3(0, 0, -1);
    // Set to something other than zero on purpose: the value is not written, so the copy must hold
    // 0. A 5 on the other side would mean it had entered the record.
    fastener.workValue = 5;
    fastener.textProperties = palvex::test::TextProperties(0.5, 3);
}

// Each field and the fonts a version carries.
void ExpectFilled(const RkMarkupFastener& back, std::uint32_t version) {
    // The version decides nothing but the fonts here. At 4348 element b1 is expected as {"b1",
    // ""}, at 4349 as {"b1", "Arial"}; the texts themselves come back either way.
    const bool fonts = version >= 4349;
    double first = 0.0;
    double second = 0.0;
    back.GetValuePair1(first, second);
    EXPECT_EQ(first, 1.0);
    EXPECT_EQ(second, 2.0);
    back.GetValuePair4(first, second);
    EXPECT_EQ(first, 7.0);
    EXPECT_EQ(second, -8.0);
    // The array counts from zero while the setters count from one: [1][1] is the second value
    // given to SetValuePair2(3.0, 4.0), and [2][0] the first one given to SetValuePair3(5.0, 6.0).
    EXPECT_EQ(back.valuePairs[1][1], 4.0);
    EXPECT_EQ(back.valuePairs[2][0], 5.0);
    EXPECT_EQ(Utf16(back.typeName), u"cbthrho");
    EXPECT_EQ(Utf16(back.secondName), u"M8");
    EXPECT_EQ(Utf16(back.thirdName), u"third");
    EXPECT_EQ(back.integerValue, -42);
    EXPECT_EQ(Utf16(back.normName), u"DIN");
    EXPECT_EQ(TextsAndFonts(back.textListB), (Pairs{{u"b1", fonts ? u"Arial" : u""}, {u"b2", u""}}));
    EXPECT_EQ(TextsAndFonts(back.textListA), (Pairs{{u"a1", fonts ? u"Courier" : u""}}));
    EXPECT_TRUE(palvex::test::SamePoint(back.points[0], Point3(1, 0, 0)));
    EXPECT_TRUE(palvex::test::SamePoint(back.points[2], Point3(0, 0, -1)));
    ASSERT_NE(back.textProperties.GetPointer(), nullptr);
    EXPECT_EQ(back.textProperties->Weight, 3);
    // Not part of the layout.
    EXPECT_EQ(back.workValue, 0u);
}

TEST(Fastener, EveryFieldTravelsAndTheListFontsFrom4349) {
    // 4348 and 4349 lie on the two sides of the change that brought fonts to the lists; the others
    // check that nothing else differs well before and well after it.
    for (const std::uint32_t v : {4100u, 4348u, 4349u, 6300u, 8227u}) {
        SCOPED_TRACE(v);
        RkgCountedPtr<RkMarkupFastener> fastener(new RkMarkupFastener);
        Fill(*fastener);
        // Font names registered (by index) and not (inline).
        for (const bool prepared : {true, false}) {
            SCOPED_TRACE(prepared);
            // Both ways of carrying the font names must give the same fastener, so both results go
            // through the same ExpectFilled.
            const auto read = prepared ? PreparedRoundTrip(*fastener, v) : NativeRoundTrip(*fastener, v);
            const auto* back = As<RkMarkupFastener>(read);
            ASSERT_NE(back, nullptr);
            ExpectFilled(*back, v);
        }
    }
}

TEST(Fastener, ADefaultFastenerIsItsBaseEightZerosThreeEmptyNamesZeroIsoAndNothingElse) {
    for (const std::uint32_t v : {4349u, 8227u}) {
        SCOPED_TRACE(v);
        RkgCountedPtr<RkMarkupFastener> fastener(new RkMarkupFastener);
        // Two writers, each with its own context, so that nothing registered while writing the
        // fastener can influence the bits made by hand.
        RecordWriter writer(v);
        RecordWriter byHand(v);
        // Comparing bits catches what a round trip cannot: a writer and a reader that agree with
        // each other on a wrong order or a wrong field type.
        EXPECT_EQ(writer.Bits([&](RkSerialization& s) { fastener->SerializeFastenerData(s); }),
                  byHand.Bits([&](RkSerialization& s) {
                      fastener->SerializeMarkupData(s);
                      for (int i = 0; i < 8; ++i) {
                          s.WriteDouble(0.0);
                      }
                      for (int i = 0; i < 3; ++i) {
                          s.WriteString(RkString());
                      }
                      s.WriteInteger(0);
                      // The norm name is the one name that does not start empty: an untouched
                      // fastener writes "ISO".
                      s.WriteString(RkString(u"ISO"));
                      // The counts of the two lists. As both are zero, this test cannot tell which
                      // list comes first; ListBsCountAndElementsPrecedeListA does that with lists
                      // of different lengths.
                      s.WriteUnsignedInteger(0);
                      s.WriteUnsignedInteger(0);
                      for (int i = 0; i < 3; ++i) {
                          Point3(0, 0, 0).Serialize(s);
                      }
                      // The flag for the text properties: 0 means there are none, and nothing
                      // follows it.
                      s.WriteBoolean(0);
                  }));
        const auto read = NativeRoundTrip(*fastener, v);
        const auto* back = As<RkMarkupFastener>(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Utf16(back->normName), u"ISO");
        EXPECT_EQ(Utf16(back->typeName), u"");
        EXPECT_EQ(back->textListA.size + back->textListB.size, 0u);
        EXPECT_EQ(back->textProperties.GetPointer(), nullptr);
        for (const auto& pair : back->valuePairs) {
            EXPECT_EQ(pair[0], 0.0);
            EXPECT_EQ(pair[1], 0.0);
        }
    }
}

TEST(Fastener, ListBsCountAndElementsPrecedeListA) {
    RkgCountedPtr<RkMarkupFastener> fastener(new RkMarkupFastener);
    fastener->textListB = TextsWithFont({TextWithFont(u"b1", u"Arial"), TextWithFont(u"b2")});
    fastener->textListA = TextsWithFont({TextWithFont(u"a1", u"Arial")});
    for (const std::uint32_t v : {4348u, 4349u}) {
        SCOPED_TRACE(v);
        RecordWriter writer(v);
        // Has to run before the bits are made, because an element refers by index to a font name
        // that is already in the table, and carries the name inline otherwise.
        fastener->PrepareSerialize(writer.context);
        // One name, registered whatever the version.
        EXPECT_EQ(writer.context.MarkupGlobals().FontNames().size, 1u);
        RecordWriter byHand(v);
        // The hand-made side needs the same one-entry table. Without it Serialize would find no
        // "Arial" to refer to, would write the name inline, and the bits would differ at 4349.
        byHand.context.MarkupGlobals().AddFontName(RkString(u"Arial"));
        const auto element = [&](RkSerialization& s, const RkStringWithFont& text) {
            if (v >= 4349) {
                text.Serialize(s);
            } else {
                // The cast selects the plain string part of the element, which is all that
                // versions below 4349 carry: no font and no flag for one.
                s.WriteString(static_cast<const RkString&>(text));
            }
        };
        EXPECT_EQ(writer.Bits([&](RkSerialization& s) { fastener->SerializeFastenerData(s); }),
                  byHand.Bits([&](RkSerialization& s) {
                      fastener->SerializeMarkupData(s);
                      for (int i = 0; i < 8; ++i) {
                          s.WriteDouble(0.0);
                      }
                      for (int i = 0; i < 3; ++i) {
                          s.WriteString(RkString());
                      }
                      s.WriteInteger(0);
                      s.WriteString(RkString(u"ISO"));
                      // A count stands directly in front of its own elements: 2, b1, b2, then 1,
                      // a1. The two counts are not gathered at the front.
                      s.WriteUnsignedInteger(2);
                      element(s, fastener->textListB.data[0]);
                      element(s, fastener->textListB.data[1]);
                      s.WriteUnsignedInteger(1);
                      element(s, fastener->textListA.data[0]);
                      for (int i = 0; i < 3; ++i) {
                          Point3(0, 0, 0).Serialize(s);
                      }
                      s.WriteBoolean(0);
                  }));
    }
}

TEST(Fastener, ListElementsReadWithoutFontsStartEmptyWhatTheyAreReadInto) {
    // Each element is made new with an empty text and font: read at 4348
    // into a fastener whose lists hold fonts, the elements have none.
    RkgCountedPtr<RkMarkupFastener> fastener(new RkMarkupFastener);
    fastener->textListB = TextsWithFont({TextWithFont(u"b1", u"Arial")});
    fastener->textListA = TextsWithFont({TextWithFont(u"a1", u"Arial"), TextWithFont(u"a2", u"Arial")});
    // No PrepareSerialize is needed here: at 4348 the elements carry no fonts, and this fastener
    // has no text properties, so the body refers to no table.
    RecordWriter writer(4348);
    RecordReader reader(writer.Bits([&](RkSerialization& s) { fastener->SerializeFastenerData(s); }), 4348);
    RkgCountedPtr<RkMarkupFastener> back(new RkMarkupFastener);
    // The old lists have other lengths than the incoming ones: B goes from two elements to one and
    // A from one to two. So a list that shrinks and a list that grows are both tried, and no "old"
    // text or font may remain.
    back->textListB = TextsWithFont({TextWithFont(u"old", u"Old"), TextWithFont(u"old", u"Old")});
    back->textListA = TextsWithFont({TextWithFont(u"old", u"Old")});
    // SerializeFastenerData writes just the body, so it is read into an existing fastener. A
    // record written by Serialize goes through CreateMarkupFromTypeId instead, which makes the
    // object itself.
    ASSERT_EQ(back->Deserialize(reader.stream), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    EXPECT_EQ(TextsAndFonts(back->textListB), (Pairs{{u"b1", u""}}));
    EXPECT_EQ(TextsAndFonts(back->textListA), (Pairs{{u"a1", u""}, {u"a2", u""}}));
}

TEST(Fastener, TwoFastenersSharingPropertiesWriteOneIndexAndShareOneObject) {
    RkgCountedPtr<RkMarkupFastener> first(new RkMarkupFastener);
    RkgCountedPtr<RkMarkupFastener> second(new RkMarkupFastener);
    first->textProperties = palvex::test::TextProperties(0.25, 2);
    second->textProperties = first->textProperties;
    RecordWriter writer(8227);
    first->PrepareSerialize(writer.context);
    second->PrepareSerialize(writer.context);
    // Both fasteners point to one object, so preparing the second finds the entry made by the
    // first, and both records will hold the same index.
    ASSERT_EQ(writer.context.MarkupGlobals().TextPropertiesTable.Count(), 1u);
    // The tables can be written once both fasteners are prepared; earlier they would lack entries
    // that the records refer to.
    const auto tables = writer.Bits([&](RkSerialization& s) { writer.context.MarkupGlobals().WriteV6300(s); });
    const auto bits = writer.Bits([&](RkSerialization& s) {
        first->Serialize(s);
        second->Serialize(s);
    });
    RecordReader reader(bits, 8227);
    {
        std::vector<std::uint8_t> section = tables;
        RkDeserialization read(section.data(), static_cast<std::uint32_t>(section.size()), 1);
        // The section is read with the context of the record reader, so its entries land in the
        // tables that the records look up afterwards. This has to happen before the first record
        // is read.
        read.SetReadContext(&reader.context);
        ASSERT_EQ(reader.context.MarkupGlobals().ReadV6300(read), 1u);
    }
    RkgCountedPtr<RkMarkup> a;
    RkgCountedPtr<RkMarkup> b;
    // The records are read in the order they were written, as the second one starts where the
    // first one ends.
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, a), 1u);
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, b), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_NE(As<RkMarkupFastener>(a), nullptr);
    ASSERT_NE(As<RkMarkupFastener>(b), nullptr);
    ASSERT_NE(As<RkMarkupFastener>(a)->textProperties.GetPointer(), nullptr);
    // Compares addresses, not contents: two equal copies would mean that the sharing was lost.
    EXPECT_EQ(As<RkMarkupFastener>(a)->textProperties.GetPointer(),
              As<RkMarkupFastener>(b)->textProperties.GetPointer());
    EXPECT_EQ(As<RkMarkupFastener>(a)->textProperties->Weight, 2);
}

// In the semantic block of a PRC markup entity.

class FastenerPrcTest : public palvex::test::SessionTest {};

TEST_F(FastenerPrcTest, TheFastenerComesBackFromItsPrcEntity) {
    RkgCountedPtr<RkMarkupFastener> fastener(new RkMarkupFastener);
    Fill(*fastener);
    const auto read = palvex::test::PrcRoundTrip(*fastener);
    const auto* back = As<RkMarkupFastener>(read);
    ASSERT_NE(back, nullptr);
    // The version passed here just tells ExpectFilled to expect fonts in the lists.
    ExpectFilled(*back, 8227);
}

// Damage.

TEST(FastenerDamage, ACutNameIntegerListOrPointFailsWithAStatus) {
    RkgCountedPtr<RkMarkupFastener> fastener(new RkMarkupFastener);
    Fill(*fastener);
    // The written fields up to the one to cut, by hand; the cut falls 20
    // bits into that field.
    const auto upTo = [&](int stop) {
        // stop is captured by value because the returned lambda is called after upTo has returned,
        // when a reference to its parameter would dangle. The fastener lives as long as the test,
        // so a reference will do.
        return [&fastener, stop](RkSerialization& s) {
            fastener->SerializeMarkupData(s);
            for (int i = 0; i < 8; ++i) {
                s.WriteDouble(1.0);
            }
            // The number says how far to write: 0 ends before the type name, 1 before the third
            // name, 2 before the integer and 3 before the points.
            if (stop == 0) {
                return;
            }
            s.WriteString(fastener->typeName);
            s.WriteString(fastener->secondName);
            if (stop == 1) {
                return;
            }
            s.WriteString(fastener->thirdName);
            if (stop == 2) {
                return;
            }
            s.WriteInteger(-42);
            s.WriteString(fastener->normName);
            // Both lists are written empty, so that after stop 3 the next bits belong to the first
            // point and not to a list element.
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);
        };
    };
    struct Case {
        const char* name;
        int stop;
        std::uint32_t status;
    };
    const Case cases[] = {{"type name", 0, 1}, {"third name", 1, 1}, {"integer", 2, 1}, {"points", 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkSerializationWriteContext headContext(8227);
        const auto head = palvex::test::SerializedBits(headContext, upTo(c.stop));
        RkSerializationWriteContext wholeContext(8227);
        const auto whole = palvex::test::SerializedBits(wholeContext, [&](RkSerialization& s) {
            // Whatever the case, the whole record starts with the full prefix. The shorter
            // prefixes are beginnings of it, which is why a length measured on head can be used as
            // a position in whole.
            upTo(3)(s);
            for (const Point3& point : fastener->points) {
                point.Serialize(s);
            }
            s.WriteBoolean(0);
        });
        // Sizes are in bytes and the cut is in bits: a head of 100 bytes puts the cut at bit 820.
        const std::size_t cut = head.size() * 8 + 20;
        // If the cut fell behind the end, nothing would be missing and the case would test
        // nothing.
        ASSERT_LT(cut, whole.size() * 8);
        RecordReader reader(palvex::test::FirstBits(whole, cut), 8227);
        RkgCountedPtr<RkMarkupFastener> back(new RkMarkupFastener);
        EXPECT_EQ(back->Deserialize(reader.stream), 0u);
        // A cut name or integer is damage (1); doubles that run out are
        // the input's end (4).
        EXPECT_EQ(reader.stream.GetStatus(), c.status);
    }
}

TEST(FastenerDamage, ARecordCutAtEverySeventhBitFailsWithAStatusAndLeavesNothing) {
    RkgCountedPtr<RkMarkupFastener> fastener(new RkMarkupFastener);
    Fill(*fastener);
    // One version without list fonts, the first one with them and a late one, so that cuts also
    // fall into the font parts of the elements.
    for (const std::uint32_t v : {4100u, 4349u, 8227u}) {
        palvex::test::ExpectEveryCutFailsCleanly(*fastener, v);
    }
}

TEST(FastenerDamage, HugeListCountsFailBeforeAnythingIsAllocated) {
    RkgCountedPtr<RkMarkupFastener> fastener(new RkMarkupFastener);
    // Without listA the huge count takes the place of list B's count. With it, a zero count for B
    // goes first, and the huge one is read as A's.
    for (const bool listA : {false, true}) {
        RecordWriter writer(8227);
        const auto bits = writer.Bits([&](RkSerialization& s) {
            fastener->SerializeMarkupData(s);
            for (int i = 0; i < 8; ++i) {
                s.WriteDouble(0.0);
            }
            for (int i = 0; i < 3; ++i) {
                s.WriteString(RkString());
            }
            s.WriteInteger(0);
            s.WriteString(RkString(u"ISO"));
            if (listA) {
                s.WriteUnsignedInteger(0);
            }
            // 1073741824 elements, while 16 integers are all that follows. The reader has to
            // reject such a count before it reserves room for it.
            s.WriteUnsignedInteger(1u << 30);
            for (int i = 0; i < 16; ++i) {
                s.WriteUnsignedInteger(0xFFFFFFFF);
            }
        });
        RecordReader reader(bits, 8227);
        RkgCountedPtr<RkMarkupFastener> back(new RkMarkupFastener);
        // Made after the reader and the target, directly before the read, so that the blocks
        // needed to set up the test do not count.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(back->Deserialize(reader.stream), 0u) << listA;
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << listA;
        // At even one byte per element, the claimed count would ask for a block of 1 GiB. The
        // bound leaves room for small blocks, such as those of strings, but not for a list sized
        // by the count.
        EXPECT_LE(watch.Largest(), 65536u) << listA;
    }
}

}  // namespace
