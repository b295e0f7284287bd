// The own-format frame of markups: the factory of markup classes by type id,
// the records of leader symbols, leader stubs and text properties at their
// version gates, the rule by which owners refer to shared parts, and the
// markup table section of the globals carrying real records.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupTextPosition.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/SharedMarkupPartReference.h"
#include "support/CountingAllocator.h"
#include "support/SerializedBits.h"

namespace {

// Written straight after a payload. A reader that takes one field too few or too many would
// normally decode some other number here, so the check shows that a read consumed just what the
// write produced, which a success status alone does not show.
constexpr std::uint32_t kSentinel = 0xBEEF;

// What `write` puts on a stream of that version (second version too, unless
// given), followed by the sentinel.
std::vector<std::uint8_t> Written(std::uint32_t version, const std::function<void(RkSerialization&)>& write,
                                  std::uint32_t secondVersion = 0) {
    RkSerializationWriteContext context(version);
    // Zero stands for "not given" and leaves the second version as the context set it up, so a
    // second version of zero cannot be asked for here.
    if (secondVersion != 0) {
        context.FileInfo().SecondVersion = secondVersion;
    }
    // The sentinel goes through the same stream object as the payload, so it follows the last
    // payload field directly.
    return palvex::test::SerializedBits(context, [&](RkSerialization& stream) {
        write(stream);
        stream.WriteUnsignedInteger(kSentinel);
    });
}

// A reader of that version whose second version (the context's third field)
// is `secondVersion`, or the version.
struct Reader : PlainReader {
    Reader(std::vector<std::uint8_t> bits, std::uint32_t version, std::uint32_t secondVersion = 0)
        : PlainReader(std::move(bits), version) {
        context.FileInfo().SecondVersion = secondVersion != 0 ? secondVersion : version;
    }
    // Whether the reader stands right before the sentinel.
    bool AtSentinel() {
        // The check reads the value and so moves the stream on. Call it once, after the last field
        // has been read; a second call would start behind the sentinel.
        std::uint32_t value = 0;
        return stream.ReadUnsignedInteger(value) != 0 && value == kSentinel;
    }
};

// A string without text gives a null pointer, from which no std::u16string may be built. It
// becomes an empty string here, so the tests see a missing text and an empty one as equal.
std::u16string Text(const RkString& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

// The stream holds the id and then the sentinel, with no markup body. That is enough for the
// factory to choose a class, but not for that class to read its fields.
std::vector<std::uint8_t> TypeIdBits(std::uint32_t typeId) {
    return Written(8227, [&](RkSerialization& s) { s.WriteTypeId(typeId); });
}

// Factory.

TEST(MarkupFactory, EveryTravellingClassIsMadeAndHeldBeforeItReads) {
    const std::uint32_t ids[] = {
        kRkMarkupTextType,          kRkMarkupRichTextType,     kRkMarkupBalloonType,
        kRkMarkupDatumType,         kRkMarkupGdtType,          kRkMarkupRoughnessType,
        kRkMarkupDimensionType,     kRkMarkupLocatorType,      kRkMarkupMeasurementPointType,
        kRkMarkupSpotWeldingType,   kRkMarkupLineWeldingType,  kRkMarkupFastenerType,
        kRkMarkupGraphicsType,      kRkMarkupRichTextGraphicsType, kRkMarkupCoordinateType,
        kRkMarkupGraphicsWithTextsType, kRkMarkupSymbolType,   kRkMarkupArrowType,
        kRkMarkupNoaType,           kRkMarkupTableType,
    };
    // Guards the list itself: the loop below would pass just as well with an entry lost, because
    // it visits what is listed and nothing more.
    ASSERT_EQ(std::size(ids), 20u);
    for (const std::uint32_t id : ids) {
        // Reader and pointer are new for each id, so neither a failure status nor a markup left by
        // the previous id can satisfy the checks for this one.
        Reader reader(TypeIdBits(id), 8227);
        RkgCountedPtr<RkMarkup> markup;
        // The bodies that follow the id are not read yet: the read fails,
        // and the markup it made stays with the caller.
        EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, markup), 0u) << id;
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << id;
        ASSERT_NE(markup.GetPointer(), nullptr) << id;
        EXPECT_EQ(markup->GetType(), id);
    }
}

TEST(MarkupFactory, IdZeroIsNoMarkupAndOtherIdsAreRefused) {
    // Id zero counts as a successful read of "no markup": result 1, status 0, a null pointer, and
    // nothing consumed beyond the id.
    Reader none(TypeIdBits(0), 8227);
    RkgCountedPtr<RkMarkup> markup;
    EXPECT_EQ(CreateMarkupFromTypeId(none.stream, markup), 1u);
    EXPECT_EQ(markup.GetPointer(), nullptr);
    EXPECT_EQ(none.stream.GetStatus(), 0u);
    EXPECT_TRUE(none.AtSentinel());

    // The plain markup, the leader, part ids and an unknown id.
    for (const std::uint32_t id : {1000601u, 1000618u, 1000630u, 1000661u, 1000999u}) {
        // A refused id and a body that cannot be read both give result 0 and status 1. The pointer
        // tells them apart: it stays null here, while the test above finds the created markup in
        // it.
        Reader reader(TypeIdBits(id), 8227);
        EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, markup), 0u) << id;
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << id;
        EXPECT_EQ(markup.GetPointer(), nullptr) << id;
    }
    // An earlier status stays.
    Reader earlier(TypeIdBits(1000601), 8227);
    // Id 1000601 on its own gives status 1, as the loop above shows. Finding 2 afterwards
    // therefore means that the refusal did not overwrite the status set here.
    earlier.stream.Fail(2);
    EXPECT_EQ(CreateMarkupFromTypeId(earlier.stream, markup), 0u);
    EXPECT_EQ(earlier.stream.GetStatus(), 2u);
    // A stream that ends before the id.
    Reader empty(std::vector<std::uint8_t>{}, 8227);
    EXPECT_EQ(CreateMarkupFromTypeId(empty.stream, markup), 0u);
    EXPECT_NE(empty.stream.GetStatus(), 0u);
}

TEST(MarkupFactory, AMarkupThatCannotBeAllocatedIsStatusTwo) {
    RkgCountedPtr<RkMarkup> markup;
    {
        // The read-error trace keeps its first record for good.
        Reader warmUp(TypeIdBits(1), 8227);
        // Id 1 is there to send one failure through the error path before the balance starts
        // counting. Without it the lasting trace record would be counted below as a leak.
        CreateMarkupFromTypeId(warmUp.stream, markup);
    }
    const std::vector<std::uint8_t> bits = TypeIdBits(kRkMarkupTextType);
    // Starts after the warm-up and after the bits are built, so that the blocks they own stay out
    // of the count.
    const palvex::test::BlockBalance balance;
    {
        Reader reader(bits, 8227);
        {
            // A concrete markup class is at least as large as its base, so this threshold covers
            // the text markup whatever its own size. The reader is built before this scope and the
            // status is checked after it, which keeps their allocations away from the forced
            // failure.
            const palvex::test::FailingBlocksFrom failing(sizeof(RkMarkup));
            EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, markup), 0u);
        }
        EXPECT_EQ(reader.stream.GetStatus(), 2u);
        EXPECT_EQ(markup.GetPointer(), nullptr);
    }
    // The reader and what the failure recorded are gone: nothing is left.
    EXPECT_EQ(balance.Net(), 0);
}

// Leader symbols and stubs.

TEST(LeaderParts, SymbolsAndStubsRoundTripFieldForField) {
    const RkgCountedPtr<RkLeaderSymbol> symbol(new RkLeaderSymbol(3, 2.5, 45.0));
    const RkgCountedPtr<RkMarkupLeaderStub> stub(new RkMarkupLeaderStub);
    const double values[] = {1.5, -2.0, 0.25};
    // The middle code has all 32 bits set, so a path that narrowed the codes or treated this value
    // as a marker would change it.
    const std::uint32_t codes[] = {11, 0xFFFFFFFFu, 64};
    // The two arrays run in parallel: entry i of the values belongs with entry i of the codes, and
    // the count of 3 has to fit both.
    stub->AddValues(values, codes, 3);
    Reader reader(Written(8227,
                          [&](RkSerialization& s) {
                              symbol->Serialize(s);
                              stub->Serialize(s);
                          }),
                  8227);
    RkgCountedPtr<RkLeaderSymbol> symbolBack;
    RkgCountedPtr<RkMarkupLeaderStub> stubBack;
    ASSERT_EQ(ReadLeaderSymbol(reader.stream, symbolBack), 1u);
    ASSERT_EQ(ReadLeaderStub(reader.stream, stubBack), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    // The comparison is by value, through the dereferenced pointers, since reading creates new
    // objects.
    EXPECT_EQ(*symbolBack, *symbol);
    EXPECT_EQ(*stubBack, *stub);
    EXPECT_EQ(stubBack->Codes()[1], 0xFFFFFFFFu);
}

TEST(LeaderParts, CreatingReadersHoldWhatTheyReadAlsoOnFailure) {
    // Kind and size, then the stream ends.
    Reader reader(PlainBits([](RkgSerialization& out) {
                      out.WriteUnsignedInteger(7);
                      out.WriteDouble(1.0);
                  }),
                  8227);
    RkgCountedPtr<RkLeaderSymbol> symbol;
    EXPECT_EQ(ReadLeaderSymbol(reader.stream, symbol), 0u);
    EXPECT_NE(reader.stream.GetStatus(), 0u);
    // The symbol is handed over although the read failed, and it keeps the kind read before the
    // stream ran out. A caller must go by the result, not by whether the pointer is set.
    ASSERT_NE(symbol.GetPointer(), nullptr);
    EXPECT_EQ(symbol->Kind(), 7u);
}

TEST(LeaderParts, AHugeStubCountFailsBeforeAnythingIsAllocated) {
    const auto huge = PlainBits([](RkgSerialization& out) {
        // The count claims 1,073,741,824 entries while the whole stream is at most 120 bytes, or
        // 960 bits, so not even one bit per entry could follow. The 24 values behind it give a
        // reader that believed the count something to start on.
        out.WriteUnsignedInteger(1u << 30);
        for (int i = 0; i < 24; ++i) {
            out.WriteUnsignedInteger(0xFFFFFFFF);
        }
    });
    for (const bool codesFirst : {true, false}) {
        // A stub has two counts in its record. The first pass puts the huge one in front; the
        // second writes 0 for the first list and puts the huge count in the second place, so both
        // are tested.
        const auto bits = codesFirst ? huge : PlainBits([](RkgSerialization& out) {
            out.WriteUnsignedInteger(0);
            out.WriteUnsignedInteger(1u << 30);
            for (int i = 0; i < 24; ++i) {
                out.WriteUnsignedInteger(0xFFFFFFFF);
            }
        });
        ASSERT_LE(bits.size(), 120u);
        Reader reader(bits, 8227);
        RkgCountedPtr<RkMarkupLeaderStub> stub;
        // Created after the bits and the reader, so the largest block it reports comes from the
        // read itself.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(ReadLeaderStub(reader.stream, stub), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        // At four bytes an entry, a buffer for the claimed count would need 4 GiB. The limit of
        // 65536 bytes still leaves room for small blocks such as the stub object.
        EXPECT_LE(watch.Largest(), 65536u);
    }
}

// Text properties.

RkgCountedPtr<RkMarkupTextProperties> FullProperties() {
    // The metrics and the three values differ from what a new object writes, for example 2.7
    // against -1.0 and 80 against 100. A field that a read left at its default is therefore
    // noticed.
    RkgCountedPtr<RkMarkupTextProperties> p(new RkMarkupTextProperties);
    p->SlantAngle = 0.5;
    p->SlantFlag = 1;
    p->Weight = 7;
    p->FlagB = 0;
    // The arguments arrive, in this order, in CharacterHeight, SecondMetric, CharacterWidth and
    // MetricValue, which the tests below read back one by one. Swapping two of them here would
    // break those expectations.
    p->SetCharacterMetrics(2.7, 1.25, 3.5, 80);
    p->FirstValue = 4;
    p->SecondValue = 5;
    p->ThirdValue = 6;
    p->SetFontName(RkString(u"Arial"));
    return p;
}

// One row of the version table: a stream version and the furthest group of fields expected at it.
// The groups build on each other, so 'N' includes all that 'V' and 'M' carry.
struct PropertiesGate {
    std::uint32_t version;
    // What travels: 'F' five leading fields only, 'M' with the metrics,
    // 'V' with the second and third values, 'N' with the font name.
    char reach;
};

// GoogleTest finds this overload through the namespace of the type, so it must stay beside the
// struct. Failure messages then read "4071 M" instead of a byte dump.
void PrintTo(const PropertiesGate& gate, std::ostream* out) { *out << gate.version << ' ' << gate.reach; }

class TextPropertiesGates : public ::testing::TestWithParam<PropertiesGate> {};

TEST_P(TextPropertiesGates, EachVersionCarriesItsFieldsAndNoMore) {
    const PropertiesGate gate = GetParam();
    const auto written = FullProperties();
    // The reader's second version stays at 8227 while the stream version changes. If it followed
    // the gate, version 4071 would fall below 7172, and the metrics would be moved as in
    // OldSecondVersionsMoveTheMetrics, which would hide what this test looks at.
    Reader reader(Written(gate.version, [&](RkSerialization& s) { written->Serialize(s); }), gate.version, 8227);
    RkgCountedPtr<RkMarkupTextProperties> read;
    ASSERT_EQ(ReadMarkupTextProperties(reader.stream, read), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    // Supplies the expected value of each field that the version does not carry, so the defaults
    // are not repeated here and may change without breaking this test.
    const RkMarkupTextProperties fresh;
    EXPECT_EQ(read->SlantAngle, 0.5);
    EXPECT_EQ(read->SlantFlag, 1);
    EXPECT_EQ(read->Weight, 7);
    EXPECT_EQ(read->HeightCode, written->HeightCode);
    EXPECT_EQ(read->FlagB, 0);
    // For version 4191 the reach is 'V', which makes both flags true and leaves the font name
    // empty. For 4071 it is 'M', so the metrics are expected and the second and third values stay
    // at their defaults.
    const bool metrics = gate.reach != 'F';
    const bool values = gate.reach == 'V' || gate.reach == 'N';
    EXPECT_EQ(read->CharacterHeight, metrics ? 2.7 : fresh.CharacterHeight);
    EXPECT_EQ(read->SecondMetric, metrics ? 1.25 : fresh.SecondMetric);
    EXPECT_EQ(read->CharacterWidth, metrics ? 3.5 : fresh.CharacterWidth);
    EXPECT_EQ(read->MetricValue, metrics ? 80u : fresh.MetricValue);
    // FirstValue follows the metrics flag, not the values flag: it already travels from 4071 on,
    // while its two neighbours below start at 4191.
    EXPECT_EQ(read->FirstValue, metrics ? 4u : fresh.FirstValue);
    EXPECT_EQ(read->SecondValue, values ? 5u : fresh.SecondValue);
    EXPECT_EQ(read->ThirdValue, values ? 6u : fresh.ThirdValue);
    EXPECT_EQ(Text(read->FontName), gate.reach == 'N' ? u"Arial" : u"");
}

// The versions stand in pairs on both sides of a gate: 4070 and 4071 for the metrics, 4190 and
// 4191 for the two values, 6207 and 6208 for the font name. A gate shifted by one version fails
// one row.
INSTANTIATE_TEST_SUITE_P(Versions, TextPropertiesGates,
                         ::testing::Values(PropertiesGate{4070, 'F'}, PropertiesGate{4071, 'M'},
                                           PropertiesGate{4190, 'M'}, PropertiesGate{4191, 'V'},
                                           PropertiesGate{6207, 'V'}, PropertiesGate{6208, 'N'},
                                           PropertiesGate{8227, 'N'}),
                         [](const ::testing::TestParamInfo<PropertiesGate>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them to be unique, so each version may appear once in the
                             // list.
                             return "Version" + std::to_string(info.param.version);
                         });

TEST(TextProperties, OldSecondVersionsMoveTheMetrics) {
    const auto written = FullProperties();
    // The two sides of the gate. With 7171 the written 2.7, 1.25 and 3.5 come back as 2.7, 0.0 and
    // 2.7: the second metric is dropped and the width takes the height. With 7172 all three come
    // back unchanged.
    for (const std::uint32_t second : {7171u, 7172u}) {
        Reader reader(Written(8227, [&](RkSerialization& s) { written->Serialize(s); }, second), 8227, second);
        RkgCountedPtr<RkMarkupTextProperties> read;
        ASSERT_EQ(ReadMarkupTextProperties(reader.stream, read), 1u);
        EXPECT_EQ(read->CharacterHeight, 2.7) << second;
        EXPECT_EQ(read->SecondMetric, second < 7172 ? 0.0 : 1.25) << second;
        EXPECT_EQ(read->CharacterWidth, second < 7172 ? 2.7 : 3.5) << second;
    }
}

TEST(TextProperties, TheReadSideTakesTheFileVersionNotTheMinimalOne) {
    // A reader whose minimal version for read is old but whose file was
    // written with second version 8227 keeps the metrics as written.
    const auto written = FullProperties();
    Reader reader(Written(8227, [&](RkSerialization& s) { written->Serialize(s); }), 8227, 8227);
    // 7094 lies below the gate at 7172. If the read went by this field, the width would come back
    // as 2.7, the height, instead of the 3.5 expected below.
    reader.context.FileInfo().MinimalVersionForRead = 7094;
    RkgCountedPtr<RkMarkupTextProperties> read;
    ASSERT_EQ(ReadMarkupTextProperties(reader.stream, read), 1u);
    EXPECT_EQ(read->CharacterWidth, 3.5);
}

TEST(TextProperties, AnEmptyFontNameWritesTheTrueFlagOnly) {
    const RkMarkupTextProperties empty;
    const auto plain = Written(8227, [&](RkSerialization& s) { empty.Serialize(s); });
    // The same fields with the name part cut to one true flag by hand.
    const auto byHand = Written(8227, [&](RkSerialization& s) {
        // Spelling the record out pins its field order and defaults. A round trip could not notice
        // a change made to the writing and the reading side alike; this comparison does.
        s.WriteDouble(0.0);
        s.WriteBool(0);
        s.WriteCharacter(1);
        s.WriteCharacter(1);
        s.WriteBool(1);
        s.WriteUnsignedInteger(0);  // no line style
        s.WriteUnsignedInteger(0);
        s.WriteDouble(-1.0);
        s.WriteDouble(-1.0);
        s.WriteDouble(-1.0);
        s.WriteInteger(100);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(1);
        // The flag means "no font name", so 1 ends the record here; with 0 a font reference would
        // have to follow.
        s.WriteBoolean(1);
    });
    EXPECT_EQ(plain, byHand);
}

TEST(TextProperties, PreparationRegistersThePropertiesAndTheirFontOnce) {
    RkSerializationWriteContext context(8227);
    const auto first = FullProperties();
    const auto second = FullProperties();
    first->PrepareSerialize(context);
    first->PrepareSerialize(context);
    second->PrepareSerialize(context);
    // The two objects hold equal fields yet count as two entries, while preparing the first one
    // twice adds nothing: this table goes by object, not by content. Font names go by their text,
    // so both objects share one entry.
    EXPECT_EQ(context.MarkupGlobals().TextPropertiesTable.Count(), 2u);
    EXPECT_EQ(context.MarkupGlobals().FontNames().size, 1u);
    // A registered name travels as its index: no string follows.
    const auto indexed = palvex::test::SerializedBits(context, [&](RkSerialization& s) { first->Serialize(s); });
    // Nothing is prepared in this context, so the same object has to write its font name out in
    // full. The test compares the two sizes and does not depend on exact lengths.
    RkSerializationWriteContext bare(8227);
    const auto inlined = palvex::test::SerializedBits(bare, [&](RkSerialization& s) { first->Serialize(s); });
    EXPECT_LT(indexed.size(), inlined.size());
}

// Shared parts.

using Symbols = MarkupGlobalsTables::LeaderSymbols;

std::uint32_t ReadSymbolReference(RkDeserialization& stream, const Symbols& table,
                                  RkgCountedPtr<RkLeaderSymbol>& out) {
    // ReadLeaderSymbol is the fallback for a reference of -1, where the record itself follows. The
    // table goes in by address because the function also accepts a null table.
    return palvex::detail::ReadSharedPartReference(stream, &table, out, ReadLeaderSymbol);
}

TEST(SharedMarkupParts, UnregisteredEqualPartsShareTheTablesObjectAfterReading) {
    RkSerializationWriteContext context(8227);
    const RkgCountedPtr<RkLeaderSymbol> registered(new RkLeaderSymbol(5, 1.0, 20.0));
    // This is the first entry of an empty table, so the symbol gets index 0. The other three are
    // left unprepared and must be written out in full.
    registered->PrepareSerialize(context);
    const RkgCountedPtr<RkLeaderSymbol> first(new RkLeaderSymbol(9, 2.0, 30.0));
    const RkgCountedPtr<RkLeaderSymbol> second(new RkLeaderSymbol(9, 2.0, 30.0));
    const RkLeaderSymbol loose(4, 0.5, 10.0);
    const Symbols& writeTable = context.MarkupGlobals().LeaderSymbolTable;
    const auto bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        palvex::detail::WriteSharedPartReference(s, &writeTable, *registered);
        palvex::detail::WriteSharedPartReference(s, &writeTable, *first);
        palvex::detail::WriteSharedPartReference(s, &writeTable, *second);
        palvex::detail::WriteSharedPartReference(s, &writeTable, loose);
        s.WriteUnsignedInteger(kSentinel);
    });

    // The raw form: the index of the registered one, -1 and the record for
    // the others.
    {
        Reader raw(bits, 8227);
        // 7 is neither of the two expected values, so a read that left the variable untouched
        // could not pass.
        std::int32_t index = 7;
        ASSERT_NE(raw.stream.ReadInteger(index), 0u);
        EXPECT_EQ(index, 0);
        ASSERT_NE(raw.stream.ReadInteger(index), 0u);
        EXPECT_EQ(index, -1);
        RkLeaderSymbol inlined;
        ASSERT_EQ(inlined.Deserialize(raw.stream), 1u);
        EXPECT_EQ(inlined, *first);
    }

    // The read table holds the registered symbol and one equal to the two.
    Reader reader(bits, 8227);
    // The table must be filled before the first reference is read, because references are resolved
    // against it at once. The order counts too: index 0 on the stream has to meet the registered
    // symbol.
    Symbols& table = reader.context.MarkupGlobals().LeaderSymbolTable;
    const RkgCountedPtr<RkLeaderSymbol> tableRegistered(new RkLeaderSymbol(5, 1.0, 20.0));
    const RkgCountedPtr<RkLeaderSymbol> tableEqual(new RkLeaderSymbol(9, 2.0, 30.0));
    table.FindOrAdd(tableRegistered);
    table.FindOrAdd(tableEqual);
    RkgCountedPtr<RkLeaderSymbol> a, b, c, d;
    ASSERT_EQ(ReadSymbolReference(reader.stream, table, a), 1u);
    ASSERT_EQ(ReadSymbolReference(reader.stream, table, b), 1u);
    ASSERT_EQ(ReadSymbolReference(reader.stream, table, c), 1u);
    ASSERT_EQ(ReadSymbolReference(reader.stream, table, d), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    EXPECT_EQ(a.GetPointer(), tableRegistered.GetPointer());
    // These compare addresses, not contents. Both inline records (9, 2.0, 30.0) were read in full
    // and then replaced by the equal object in the table, so b and c end up as the same object.
    EXPECT_EQ(b.GetPointer(), tableEqual.GetPointer());
    EXPECT_EQ(c.GetPointer(), tableEqual.GetPointer());
    ASSERT_NE(d.GetPointer(), nullptr);
    // Nothing in the table equals the last symbol, so the caller gets an object of its own, and
    // reading it does not add it to the table.
    EXPECT_EQ(table.IndexOf(d), -1);
    EXPECT_EQ(*d, loose);
}

TEST(SharedMarkupParts, AnIndexWithoutAPartFails) {
    // With one symbol in the table, 0 is its valid index. The loop tries the index just past the
    // end, one further on, and -2, which is negative but not the marker -1 for an inline record.
    for (const std::int32_t index : {1, 2, -2}) {
        Reader reader(PlainBits([&](RkgSerialization& out) { out.WriteInteger(index); }), 8227);
        Symbols& table = reader.context.MarkupGlobals().LeaderSymbolTable;
        table.FindOrAdd(RkgCountedPtr<RkLeaderSymbol>(new RkLeaderSymbol));
        RkgCountedPtr<RkLeaderSymbol> out;
        EXPECT_EQ(ReadSymbolReference(reader.stream, table, out), 0u) << index;
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << index;
    }
    // Without a read table every index fails, -1 still reads inline.
    Reader reader(PlainBits([](RkgSerialization& out) { out.WriteInteger(0); }), 8227);
    RkgCountedPtr<RkMarkupLeaderStub> stub;
    // The cast gives the null pointer a table type, which a bare nullptr lacks. Index 0 was within
    // the one-entry table above, so here the absent table is what makes it fail.
    EXPECT_EQ(palvex::detail::ReadSharedPartReference(
                  reader.stream, static_cast<const MarkupGlobalsTables::LeaderStubs*>(nullptr), stub, ReadLeaderStub),
              0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}

// Text positions.

TEST(TextPositions, TheThreeDimensionalKindRoundTripsBehindItsFlag) {
    const RkMarkupTextPosition3d written(Point3(1.0, 2.0, 3.0), Point3(0.0, 1.0, 0.0), Point3(0.5, 0.0, -1.0));
    Reader reader(Written(4000, [&](RkSerialization& s) { written.Serialize(s); }), 4000);
    RkgOwnedPtr<RkMarkupTextPosition> read;
    ASSERT_EQ(ReadMarkupTextPosition(reader.stream, read), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    // The cast on the next line is valid only for the three-dimensional kind, so the test has to
    // stop here if the check fails.
    ASSERT_TRUE(read && read->Is3d());
    const auto& position = static_cast<const RkMarkupTextPosition3d&>(*read);
    EXPECT_EQ(position.GetOrigin().z, 3.0);
    EXPECT_EQ(position.GetFirstDirection().y, 1.0);
    EXPECT_EQ(position.GetSecondDirection().x, 0.5);
    EXPECT_EQ(position.GetSecondDirection().z, -1.0);
}

TEST(TextPositions, OnlyTheThreeDimensionalKindCanBeRead) {
    // The base kind writes nothing at all.
    const RkMarkupTextPosition base;
    // With nothing written by the base kind, the stream must equal one that carries the sentinel
    // alone. Not even the flag is there, so such a position could not be read back.
    const auto nothing = Written(8227, [&](RkSerialization& s) { base.Serialize(s); });
    EXPECT_EQ(nothing, Written(8227, [](RkSerialization&) {}));
    Reader flagFalse(PlainBits([](RkgSerialization& out) { out.WriteBool(0); }), 8227);
    // The pointer serves both cases. It is still empty after the refused flag, so the position
    // found in it later must come from the cut stream.
    RkgOwnedPtr<RkMarkupTextPosition> read;
    EXPECT_EQ(ReadMarkupTextPosition(flagFalse.stream, read), 0u);
    EXPECT_EQ(flagFalse.stream.GetStatus(), 1u);
    EXPECT_FALSE(read);
    // A position cut after its origin stays with the caller.
    Reader cut(PlainBits([](RkgSerialization& out) {
                   out.WriteBool(1);
                   Point3(4.0, 5.0, 6.0).Serialize(out);
               }),
               8227);
    EXPECT_EQ(ReadMarkupTextPosition(cut.stream, read), 0u);
    EXPECT_NE(cut.stream.GetStatus(), 0u);
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<const RkMarkupTextPosition3d&>(*read).GetOrigin().x, 4.0);
}

// Strings with a font.

TEST(StringWithFont, TheFontTravelsInlineByIndexOrNotAtAll) {
    RkStringWithFont withFont(RkString(u"Note"));
    withFont.SetFont(RkString(u"Courier"));
    const RkStringWithFont plain(RkString(u"Plain"));
    const auto bits = Written(8227, [&](RkSerialization& s) {
        // The two strings follow each other without a separator, so a font part read too short or
        // too long for the first would spoil the second.
        withFont.Serialize(s);
        plain.Serialize(s);
    });
    {
        // Text, false, -1, the name; then text and true.
        Reader raw(bits, 8227);
        RkString text;
        std::uint32_t noFont = 7;
        std::int32_t index = 7;
        ASSERT_NE(raw.stream.ReadString(text), 0u);
        EXPECT_EQ(Text(text), u"Note");
        ASSERT_NE(raw.stream.ReadBoolean(noFont), 0u);
        EXPECT_EQ(noFont, 0u);
        ASSERT_NE(raw.stream.ReadInteger(index), 0u);
        EXPECT_EQ(index, -1);
        ASSERT_NE(raw.stream.ReadString(text), 0u);
        EXPECT_EQ(Text(text), u"Courier");
        ASSERT_NE(raw.stream.ReadString(text), 0u);
        EXPECT_EQ(Text(text), u"Plain");
        ASSERT_NE(raw.stream.ReadBoolean(noFont), 0u);
        EXPECT_EQ(noFont, 1u);
        EXPECT_TRUE(raw.AtSentinel());
    }
    Reader reader(bits, 8227);
    RkStringWithFont a, b;
    // The second string on the stream has no font. Reading it must clear the font already set
    // here, or a reused object would keep a stale one.
    b.SetFont(RkString(u"Stale"));
    ASSERT_EQ(a.Deserialize(reader.stream), 1u);
    ASSERT_EQ(b.Deserialize(reader.stream), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    EXPECT_EQ(Text(a), u"Note");
    EXPECT_EQ(Text(a.GetFont()), u"Courier");
    EXPECT_EQ(Text(b), u"Plain");
    EXPECT_EQ(Text(b.GetFont()), u"");
}

TEST(StringWithFont, ARegisteredFontIsItsIndexAndAnIndexOutsideTheTableIsNoFont) {
    RkSerializationWriteContext context(8227);
    RkStringWithFont text(RkString(u"T"));
    text.SetFont(RkString(u"Times"));
    RkStringWithFont other(RkString(u"U"));
    other.SetFont(RkString(u"Arial"));
    text.PrepareSerialize(context);
    other.PrepareSerialize(context);
    // Times is prepared before Arial, and twice. In name order Arial is 0 and Times is 1, so the
    // text must carry 1; an index taken from the order of preparation would be 0 and would be read
    // back as Arial.
    text.PrepareSerialize(context);
    // Stored once each, in name order.
    ASSERT_EQ(context.MarkupGlobals().FontNames().size, 2u);
    const auto bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) { text.Serialize(s); });
    Reader reader(bits, 8227);
    reader.context.MarkupGlobals().AddFontName(RkString(u"Arial"));
    reader.context.MarkupGlobals().AddFontName(RkString(u"Times"));
    RkStringWithFont read;
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_EQ(Text(read.GetFont()), u"Times");

    // Two names are in the table, so 2 is just past its end, and -2 and -100 lie below the inline
    // marker -1. Unlike a shared part reference, a bad font index does not fail the read: the
    // string loads without a font, and no name is read after the index.
    for (const std::int32_t index : {2, -2, -100}) {
        Reader outside(Written(8227,
                               [&](RkSerialization& s) {
                                   s.WriteString(RkString(u"V"));
                                   s.WriteBoolean(0);
                                   s.WriteInteger(index);
                               }),
                       8227);
        outside.context.MarkupGlobals().AddFontName(RkString(u"Arial"));
        outside.context.MarkupGlobals().AddFontName(RkString(u"Times"));
        RkStringWithFont lost;
        ASSERT_EQ(lost.Deserialize(outside.stream), 1u) << index;
        EXPECT_EQ(Text(lost.GetFont()), u"") << index;
        EXPECT_TRUE(outside.AtSentinel());
    }
}

// The markup table section of the globals.

void FillReal(MarkupGlobalsTables& tables) {
    tables.TextPropertiesTable.FindOrAdd(FullProperties());
    const RkgCountedPtr<RkMarkupTextProperties> plain(new RkMarkupTextProperties);
    // The weight tells the two records apart: 7 at index 0 and 3 at index 1, so the round trip
    // also shows that the order is kept.
    plain->Weight = 3;
    tables.TextPropertiesTable.FindOrAdd(plain);
    tables.LeaderSymbolTable.FindOrAdd(RkgCountedPtr<RkLeaderSymbol>(new RkLeaderSymbol(2, 1.5, 15.0)));
    const RkgCountedPtr<RkMarkupLeaderStub> stub(new RkMarkupLeaderStub);
    const double values[] = {0.5};
    const std::uint32_t codes[] = {11};
    stub->AddValues(values, codes, 1);
    tables.LeaderStubTable.FindOrAdd(stub);
    tables.AddFontName(RkString(u"Arial"));
}

// States for one version which tables the section is expected to hold: symbols from 4191 on and
// stubs from 6185 on. The text properties are there at each version listed.
struct SectionGate {
    std::uint32_t version;
    bool symbols;
    bool stubs;
};

class MarkupTableSection : public ::testing::TestWithParam<SectionGate> {};

TEST_P(MarkupTableSection, RealRecordsRoundTripAtEachGate) {
    const SectionGate gate = GetParam();
    MarkupGlobalsTables tables;
    FillReal(tables);
    // Selects the pair of methods for writing and reading. Of the versions listed, 8227 takes the
    // newer form and the others take the legacy one; both sides must use the same flag.
    const bool current = gate.version >= 6300;
    Reader reader(Written(gate.version,
                          [&](RkSerialization& s) {
                              if (current) {
                                  tables.WriteV6300(s);
                              } else {
                                  tables.WriteLegacy(s);
                              }
                          }),
                  gate.version);
    // The section is read into the tables of the reader's own context, because font indices met
    // during the read are resolved through the context of the stream.
    MarkupGlobalsTables& read = reader.context.MarkupGlobals();
    ASSERT_EQ(current ? read.ReadV6300(reader.stream) : read.ReadLegacy(reader.stream), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_EQ(read.TextPropertiesTable.Count(), 2u);
    RkgCountedPtr<RkMarkupTextProperties> properties;
    read.TextPropertiesTable.GetAt(properties, 1);
    EXPECT_EQ(properties->Weight, 3);
    // Record 0 is fetched last on purpose: the font name check below uses the same pointer and
    // needs the record with the font, not the plain one.
    read.TextPropertiesTable.GetAt(properties, 0);
    EXPECT_EQ(properties->Weight, 7);
    // The font name travels from 6208 on, by its index into the names read
    // just before it.
    EXPECT_EQ(Text(properties->FontName), gate.version >= 6208 ? u"Arial" : u"");
    ASSERT_EQ(read.LeaderSymbolTable.Count(), gate.symbols ? 1u : 0u);
    if (gate.symbols) {
        RkgCountedPtr<RkLeaderSymbol> symbol;
        EXPECT_EQ(*read.LeaderSymbolTable.GetAt(symbol, 0), RkLeaderSymbol(2, 1.5, 15.0));
    }
    ASSERT_EQ(read.LeaderStubTable.Count(), gate.stubs ? 1u : 0u);
    if (gate.stubs) {
        RkgCountedPtr<RkMarkupLeaderStub> stub;
        read.LeaderStubTable.GetAt(stub, 0);
        RkgCountedPtr<RkMarkupLeaderStub> expected;
        tables.LeaderStubTable.GetAt(expected, 0);
        EXPECT_EQ(*stub, *expected);
    }
}

// Neighbouring versions check the symbols at 4191, the stubs at 6185 and the font name at 6208.
// For 4342 and 4343 the same tables are expected on both sides.
INSTANTIATE_TEST_SUITE_P(Versions, MarkupTableSection,
                         ::testing::Values(SectionGate{4190, false, false}, SectionGate{4191, true, false},
                                           SectionGate{4342, true, false}, SectionGate{4343, true, false},
                                           SectionGate{6184, true, false}, SectionGate{6185, true, true},
                                           SectionGate{6207, true, true}, SectionGate{6208, true, true},
                                           SectionGate{8227, true, true}),
                         [](const ::testing::TestParamInfo<SectionGate>& info) {
                             return "Version" + std::to_string(info.param.version);
                         });

TEST(MarkupTableSection, ADamagedRecordFailsTheSection) {
    MarkupGlobalsTables tables;
    FillReal(tables);
    RkSerializationWriteContext context(8227);
    const auto bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) { tables.WriteV6300(s); });
    // The cut stays below the full size, so each prefix lacks at least the last byte. In steps of
    // three bytes, it ends the stream at many places in the section.
    for (std::size_t cut = 1; cut < bits.size(); cut += 3) {
        Reader reader(std::vector<std::uint8_t>(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(cut)), 8227);
        // New tables for each cut, so entries read before one failure cannot carry over into the
        // next attempt.
        MarkupGlobalsTables read;
        EXPECT_EQ(read.ReadV6300(reader.stream), 0u) << cut;
        EXPECT_NE(reader.stream.GetStatus(), 0u) << cut;
    }
}

}  // namespace
