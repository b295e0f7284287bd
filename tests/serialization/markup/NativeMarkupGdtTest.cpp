// The own-format records of GD&T markups, their tolerances and rows: what
// each version carries and in which order, how shared text properties
// travel, the rows' compartments, the creating readers' choices and
// failures, the semantic block inside a PRC markup entity, and the rows of
// reference frames.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/RkRow.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkModelFile.h"
#include "model/annotations/RkAnnotationEntityReaders.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/RkMarkupGdtStreaming.h"
#include "serialization/markup/RkRowStreaming.h"
#include "support/CountingAllocator.h"
#include "support/MarkupRecordRoundTrip.h"
#include "support/PrcEntityStreams.h"
#include "support/PrcRoundTrip.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

// The PRC tests write this number by hand right after the last record and read it back. A reader
// that takes one field too many or too few then meets different bits and fails there, even if
// every field it filled looks right.
constexpr std::uint32_t kSentinel = palvex::test::kRecordSentinel;

using Writer = palvex::test::RecordWriter;
using Reader = palvex::test::RecordReader;

// Decimal digits are plain ASCII, so copying them one by one into 16-bit characters is a complete
// conversion.
std::u16string Number(std::uint32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// A null text gets a spelling of its own, so a comparison of two descriptions tells an absent text
// from an empty one.
std::u16string Text(const RkString& text) { return text.GetText() != nullptr ? text.GetText() : u"(null)"; }

std::u16string Text(const RkWChar* text) { return text != nullptr ? text : u"(null)"; }

// Every field of a row, so that two rows compare as their descriptions do.
std::u16string Describe(const RkRow& row) {
    // The class queries decide the casts below, so a row that answers neither query is described
    // by its kind alone. For example, DrawingRow(3, {0, 1}) gives "drw kind 3 value 0.05 prefix 1
    // modifier 2 flags 10 [4:A-ref] [5:B-ref] [-]".
    std::u16string out = row.IsDrwRow() ? u"drw" : row.IsDftRow() ? u"dft" : u"row";
    out += u" kind " + Number(row.rowKind);
    if (row.IsDrwRow()) {
        const auto& drw = static_cast<const RkDrwRow&>(row);
        // The two flags are printed side by side without a separator: freeState 1 and secondSymbol
        // 0 read as "10".
        out += u" value " + Text(drw.valueText) + u" prefix " + Number(drw.zonePrefix) + u" modifier " +
               Number(drw.valueModifier) + u" flags " + Number(drw.freeState) + Number(drw.secondSymbol);
        // Absent compartments are printed too, as "[-]", so a reference that comes back in another
        // slot changes the description.
        for (std::uint32_t i = 0; i < RkDrwRow::kReferenceCount; ++i) {
            const RkDrwRowReference* const reference = drw.GetReference(i);
            out += reference != nullptr ? u" [" + Number(reference->modifier) + u":" + Text(reference->text) + u"]"
                                        : u" [-]";
        }
    } else if (row.IsDftRow()) {
        const auto& dft = static_cast<const RkDftRow&>(row);
        // Each cell is led by " |" even when it has no text, so the number of cells shows. The
        // cells "A", "" and "B-C" become " |A | |B-C".
        for (std::uint32_t i = 0; i < dft.cells.size; ++i) {
            // An empty cell may come back as a null text: both are no text.
            const RkString& cell = dft.cells.data[i];
            out += u" |" + (cell.GetText() != nullptr ? std::u16string(cell.GetText()) : std::u16string());
        }
    }
    return out;
}

// A null pointer is accepted, because a GD&T markup may hold a hole among its tolerances. The
// three answers "(none)", "tolerance" and "frame{...}" keep a hole, a plain tolerance and a frame
// apart.
std::u16string Describe(const RkTolerance* tolerance) {
    if (tolerance == nullptr) {
        return u"(none)";
    }
    if (!tolerance->IsFeatureFrameControl()) {
        // A tolerance that is no frame must also carry the plain type id. Any other id shows as
        // "?", which differs from what a written plain tolerance gives.
        return tolerance->GetType() == 1000630 ? u"tolerance" : u"?";
    }
    std::u16string out = u"frame{";
    const auto& frame = static_cast<const RkFeatureFrameControl&>(*tolerance);
    for (std::uint32_t i = 0; i < frame.rows.size; ++i) {
        // Every row ends in a semicolon, null ones included, so the row count can be read from the
        // text.
        out += frame.rows.data[i] ? Describe(*frame.rows.data[i]) + u";" : u"(null row);";
    }
    return out + u"}";
}

// The texts and tolerances of a GD&T markup (not its properties or sizes).
std::u16string Describe(const RkMarkupGdt& gdt) {
    std::u16string out;
    // The texts are listed by their index in the markup, not in stream order, so a reader that put
    // them back in the wrong slots would be caught. Each is followed by a comma: a markup without
    // texts starts with "(null),(null),(null),(null),".
    for (const RkWChar* text : gdt.additionalTexts) {
        out += Text(text) + u",";
    }
    for (std::uint32_t i = 0; i < gdt.tolerances.size; ++i) {
        out += u' ';
        out += Describe(gdt.tolerances.data[i].GetPointer());
    }
    return out;
}

// Builds a structured row whose compartments are those listed in `present`. The indexes must lie
// in 0 to 2, as they pick a letter from "ABC" and a slot of the row.
RkgCountedPtr<RkDrwRow> DrawingRow(std::uint32_t kind, std::initializer_list<int> present) {
    RkgCountedPtr<RkDrwRow> row(new RkDrwRow(kind));
    row->valueText = RkString(u"0.05");
    // The fields get differing values where they stand next to each other in the record (1 then 2,
    // and 1 then 0), so two fields swapped by a writer or reader would show.
    row->zonePrefix = 1;
    row->valueModifier = 2;
    row->freeState = 1;
    row->secondSymbol = 0;
    for (const int index : present) {
        // The left operand is one character and the right one a string, so this joins them. Index
        // 1 gives "B-ref", and the call below stores it with modifier 5.
        const std::u16string name = u"ABC"[index] + std::u16string(u"-ref");
        row->SetReference(static_cast<std::uint32_t>(index), RkString(name.c_str()),
                          static_cast<std::uint32_t>(index + 4));
    }
    return row;
}

// Cells are appended in the order given, and an empty list gives a free row with no cells at all,
// which is a case the row tests use.
RkgCountedPtr<RkDftRow> FreeRow(std::uint32_t kind, std::initializer_list<const char16_t*> cells) {
    RkgCountedPtr<RkDftRow> row(new RkDftRow(kind));
    for (const char16_t* cell : cells) {
        row->cells.Append(RkString(cell));
    }
    return row;
}

// Only the height differs between callers. The tests compare it after reading to tell that the
// properties came from the stream and not from a default object.
RkgCountedPtr<RkMarkupTextProperties> Properties(double height) {
    RkgCountedPtr<RkMarkupTextProperties> properties(new RkMarkupTextProperties());
    properties->SetCharacterMetrics(height, 0.0, 2.0, 100);
    properties->SetFontName(RkString(u"DejaVu Sans"));
    properties->Weight = 4;
    return properties;
}

// Four texts (the second null), a frame with a drawing row, a free row and
// a plain row, then a plain tolerance; text properties and frame sizes.
RkgCountedPtr<RkMarkupGdt> FilledGdt() {
    RkgCountedPtr<RkMarkupGdt> gdt(new RkMarkupGdt());
    // Index 1 is left unset on purpose of the null case: a null text has to travel between real
    // ones without shifting them.
    gdt->SetAdditionalText(0, u"above");
    gdt->SetAdditionalText(2, u"left");
    gdt->SetAdditionalText(3, u"right");
    RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
    // The row is handed on as a raw pointer to get from the derived to the base pointer type. The
    // temporary that made it goes away at the end of the statement, so the reference count has to
    // live in the object itself for both pointers to share it.
    frame->rows.Append(RkgCountedPtr<RkRow>(DrawingRow(3, {0, 1}).GetPointer()));
    frame->rows.Append(RkgCountedPtr<RkRow>(FreeRow(5, {u"A", u"", u"B-C"}).GetPointer()));
    frame->rows.Append(RkgCountedPtr<RkRow>(new RkRow(9)));
    gdt->tolerances.Append(RkgCountedPtr<RkTolerance>(frame.GetPointer()));
    // The plain tolerance follows the frame, so a frame that reads too much or too little of its
    // rows spoils the type id read next.
    gdt->tolerances.Append(RkgCountedPtr<RkTolerance>(new RkTolerance()));
    gdt->textProperties = Properties(3.5);
    gdt->frameHeight = 2.5;
    gdt->frameWidth = 7.0;
    return gdt;
}

// The whole record (type id and body) through the factory, checked to end
// where the writer ended.
RkgCountedPtr<RkMarkup> RoundTrip(RkMarkup& markup, std::uint32_t version, bool prepare = false) {
    // With `prepare` set, the text properties are registered in the writer's context before
    // anything is written. The table section then goes ahead of the record, because the record
    // holds just an index into it.
    Writer writer(version);
    if (prepare) {
        markup.PrepareSerialize(writer.context);
    }
    // The start value 9 is neither success nor one of the failure statuses used here, so a
    // callback that did not run cannot pass for a clean write.
    std::uint32_t writeStatus = 9;
    const auto bits = writer.Bits([&](RkSerialization& s) {
        if (prepare) {
            s.GetWriteContext()->MarkupGlobals().WriteV6300(s);
        }
        markup.Serialize(s);
        writeStatus = s.GetStatus();
    });
    EXPECT_EQ(writeStatus, 0u) << version;
    Reader reader(bits, version);
    // The reader must take the table section first, as the writer put it first. Without this step
    // the record would start in the middle of the table's bits, and its property index would have
    // nothing to refer to.
    if (prepare) {
        EXPECT_EQ(reader.context.MarkupGlobals().ReadV6300(reader.stream), 1u);
    }
    RkgCountedPtr<RkMarkup> back;
    EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, back), 1u) << version;
    EXPECT_EQ(reader.stream.GetStatus(), 0u) << version;
    EXPECT_TRUE(reader.AtSentinel()) << version;
    return back;
}

// The type is compared before the cast, so an empty pointer or another kind of markup gives null.
// Callers assert that the result is not null before they use it.
const RkMarkupGdt* AsGdt(const RkgCountedPtr<RkMarkup>& markup) {
    return markup && markup->GetType() == kRkMarkupGdtType ? static_cast<const RkMarkupGdt*>(markup.GetPointer())
                                                           : nullptr;
}

}  // namespace

class GdtVersions : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(GdtVersions, EachVersionCarriesItsFields) {
    const std::uint32_t v = GetParam();
    const RkgCountedPtr<RkMarkupGdt> gdt = FilledGdt();
    // The same markup is written twice, once with its properties inside the record and once by
    // index into the table section. Both forms must give back the same object contents.
    for (const bool prepare : {false, true}) {
        SCOPED_TRACE(prepare ? "properties registered" : "properties inline");
        const auto read = RoundTrip(*gdt, v, prepare);
        const RkMarkupGdt* const back = AsGdt(read);
        ASSERT_NE(back, nullptr);
        // Texts, tolerances and rows are expected in full at every version. What changes with the
        // version is the flag ahead of each tolerance, the properties and the sizes.
        EXPECT_EQ(Describe(*back), Describe(*gdt));
        // The properties came at 4071, the frame sizes at 4191.
        ASSERT_EQ(back->textProperties.GetPointer() != nullptr, v >= 4071);
        // Below 4071 the pointer is null, so the properties may be looked at in this branch alone.
        if (v >= 4071) {
            EXPECT_EQ(back->textProperties->CharacterHeight, 3.5);
            EXPECT_EQ(back->textProperties->Weight, 4);
        }
        // A version that does not carry the sizes leaves them at 0.0 in the markup read, although
        // the markup written held 2.5 and 7.0.
        EXPECT_EQ(back->frameHeight, v >= 4191 ? 2.5 : 0.0);
        EXPECT_EQ(back->frameWidth, v >= 4191 ? 7.0 : 0.0);
        std::uint32_t type = 0;
        std::uint32_t subType = 0;
        back->GetMarkupType(type, subType);
        EXPECT_EQ(subType, 1u);
    }
}

// The versions stand in pairs on both sides of each change of layout: 4027 and 4028 for the flag
// ahead of each tolerance, 4070 and 4071 for the text properties, 4190 and 4191 for the frame
// sizes. 6300 and 8227 lie above all three.
INSTANTIATE_TEST_SUITE_P(Versions, GdtVersions,
                         ::testing::Values(4027u, 4028u, 4070u, 4071u, 4190u, 4191u, 6300u, 8227u));

// A round trip cannot notice a writer and a reader that agree on a wrong order, so the body is
// compared bit for bit with one written field by field here.
TEST(GdtLayout, TheBodyHoldsTextsTolerancesPropertiesAndSizesInStreamOrder) {
    const RkgCountedPtr<RkMarkupGdt> gdt = FilledGdt();
    struct Case {
        std::uint32_t version;
        bool registered;
    };
    // 4027 has the tolerance flags and neither properties nor sizes. 4100 has properties but no
    // sizes, once inline and once by index. 8227 has both, with the properties by index.
    for (const Case c : {Case{4027, false}, Case{4100, false}, Case{4100, true}, Case{8227, true}}) {
        SCOPED_TRACE(c.version);
        Writer writer(c.version);
        if (c.registered) {
            // Registration goes into this writer's own context, so each case starts with an empty
            // table and the one entry gets index 0. The hand-written side can therefore use a
            // fixed 0.
            gdt->PrepareSerialize(writer.context);
            EXPECT_EQ(writer.context.MarkupGlobals().TextPropertiesTable.Count(), 1u);
        }
        const auto written = writer.Bits([&](RkSerialization& s) { EXPECT_EQ(gdt->SerializeGdtData(s), 1u); });
        Writer byHand(c.version);
        const auto expected = byHand.Bits([&](RkSerialization& s) {
            // The part common to markups is written by the markup's own method on both sides, so
            // this test pins what the GD&T body adds after it.
            gdt->SerializeMarkupData(s);
            // Texts 2, 3, 0, 1.
            s.WriteWideString(u"left");
            s.WriteWideString(u"right");
            s.WriteWideString(u"above");
            s.WriteWideString(nullptr);
            s.WriteUnsignedInteger(2);
            for (RkTolerance* tolerance : {gdt->tolerances.data[0].GetPointer(), gdt->tolerances.data[1].GetPointer()}) {
                // Before 4028 a flag of 1 stands ahead of each tolerance that is present. From
                // 4028 the type id follows the count directly.
                if (c.version < 4028) {
                    s.WriteBoolean(1);
                }
                tolerance->Serialize(s);
            }
            if (c.version >= 4071) {
                s.WriteBoolean(1);
                // The index -1 says that the properties follow inside the record. Index 0 names
                // the first table entry, and then nothing more is written for them.
                s.WriteInteger(c.registered ? 0 : -1);
                if (!c.registered) {
                    gdt->textProperties->Serialize(s);
                }
            }
            if (c.version >= 4191) {
                s.WriteDouble(2.5);
                s.WriteDouble(7.0);
            }
        });
        EXPECT_EQ(written, expected);
    }

    // The tolerances themselves: a frame is its type id, its row count and
    // its rows; a plain tolerance its type id alone.
    Writer writer(8227);
    // Each tolerance is written on its own here, so its bits can be checked apart from the markup
    // around it.
    const auto frame = writer.Bits([&](RkSerialization& s) { gdt->tolerances.data[0]->Serialize(s); });
    const auto plain = writer.Bits([&](RkSerialization& s) { gdt->tolerances.data[1]->Serialize(s); });
    const auto& rows = static_cast<const RkFeatureFrameControl&>(*gdt->tolerances.data[0]).rows;
    Writer byHand(8227);
    EXPECT_EQ(frame, byHand.Bits([&](RkSerialization& s) {
        s.WriteTypeId(1000631);
        s.WriteUnsignedInteger(3);
        for (std::uint32_t i = 0; i < rows.size; ++i) {
            // The rows write themselves on both sides. The layout of a drawing row is pinned by a
            // test of its own further down.
            rows.data[i]->Serialize(s);
        }
    }));
    EXPECT_EQ(plain, byHand.Bits([&](RkSerialization& s) { s.WriteTypeId(1000630); }));
}

TEST(GdtLayout, BelowTheIndexedLayoutAnAbsentToleranceTravelsAsAFalseFlag) {
    // Streams before 4028 say so; a reader keeps the hole.
    RkgCountedPtr<RkMarkupGdt> gdt(new RkMarkupGdt());
    // The hole comes first and a frame second, so the reader must keep the empty slot and still
    // find the frame at index 1.
    gdt->tolerances.Append(RkgCountedPtr<RkTolerance>());
    gdt->tolerances.Append(RkgCountedPtr<RkTolerance>(new RkFeatureFrameControl()));
    const auto read = RoundTrip(*gdt, 4027);
    ASSERT_NE(AsGdt(read), nullptr);
    // The expected text is four null texts, each with its comma, then a space and "(none)" for the
    // hole, then a space and the frame without rows.
    EXPECT_EQ(Describe(*AsGdt(read)), u"(null),(null),(null),(null), (none) frame{}");

    // From 4028 the record cannot say it: the write fails rather than leave
    // a count its reader would misread.
    RkSerializationWriteContext context(8227);
    // The same markup that was written at 4027 now gives status 1.
    EXPECT_EQ(palvex::test::StatusAfterWrite(context, [&](RkSerialization& s) { gdt->Serialize(s); }), 1u);
    RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
    // A null row inside a frame is refused in the same way as a null tolerance inside a markup.
    frame->rows.Append(RkgCountedPtr<RkRow>());
    EXPECT_EQ(palvex::test::StatusAfterWrite(context, [&](RkSerialization& s) { frame->Serialize(s); }), 1u);
}

TEST(GdtLayout, MarkupsSharingTextPropertiesWriteOneIndexAndReadBackSharingOneObject) {
    // One properties object is held by two markups. The test follows it through the table to see
    // that it is neither written twice nor split into two objects on reading.
    const RkgCountedPtr<RkMarkupTextProperties> shared = Properties(5.0);
    RkgCountedPtr<RkMarkupGdt> first(new RkMarkupGdt());
    RkgCountedPtr<RkMarkupGdt> second(new RkMarkupGdt());
    first->textProperties = shared;
    second->textProperties = shared;
    Writer writer(8227);
    // Both markups must be registered before the table is written, because the table goes out
    // once, ahead of both records. The second call finds the same object and leaves the count at
    // 1.
    first->PrepareSerialize(writer.context);
    second->PrepareSerialize(writer.context);
    EXPECT_EQ(writer.context.MarkupGlobals().TextPropertiesTable.Count(), 1u);
    const auto bits = writer.Bits([&](RkSerialization& s) {
        s.GetWriteContext()->MarkupGlobals().WriteV6300(s);
        first->Serialize(s);
        second->Serialize(s);
    });
    Reader reader(bits, 8227);
    ASSERT_EQ(reader.context.MarkupGlobals().ReadV6300(reader.stream), 1u);
    RkgCountedPtr<RkMarkup> a;
    RkgCountedPtr<RkMarkup> b;
    // The records lie one after the other in a single stream, so they have to be read in the order
    // in which they were written.
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, a), 1u);
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, b), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_NE(AsGdt(a), nullptr);
    ASSERT_NE(AsGdt(b), nullptr);
    ASSERT_NE(AsGdt(a)->textProperties.GetPointer(), nullptr);
    // The pointers are compared, not the contents: two equal copies would look right field by
    // field but would have lost the sharing.
    EXPECT_EQ(AsGdt(a)->textProperties.GetPointer(), AsGdt(b)->textProperties.GetPointer());
    EXPECT_EQ(AsGdt(a)->textProperties->CharacterHeight, 5.0);
    EXPECT_EQ(AsGdt(a)->textProperties->FontName, RkString(u"DejaVu Sans"));
}

// Rows.

TEST(GdtRows, ADrawingRowWritesItsCompartmentsUpToTheFirstAbsentOne) {
    struct Case {
        const char* name;
        std::initializer_list<int> present;
        std::vector<bool> flags;       // the compartment flags written
        std::vector<int> readBack;     // the compartments read back
    };
    // The writer puts out a flag per compartment and stops after the first false one, so a
    // compartment behind a gap is lost. With the first and third present it writes true, 4,
    // "A-ref", false, and the third does not come back. With the second alone it writes a single
    // false.
    const Case cases[] = {
        {"all three", {0, 1, 2}, {true, true, true}, {0, 1, 2}},
        {"none", {}, {false}, {}},
        {"only the first", {0}, {true, false}, {0}},
        {"only the second", {1}, {false}, {}},
        {"first and third", {0, 2}, {true, false}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkDrwRow> row = DrawingRow(6, c.present);
        Writer writer(8227);
        const auto written = writer.Bits([&](RkSerialization& s) { EXPECT_EQ(row->Serialize(s), 1u); });
        Writer byHand(8227);
        const auto expected = byHand.Bits([&](RkSerialization& s) {
            // These two flags are the header that picks the class on reading: 1 and 0 stand for a
            // drawing row, while a free row starts with 0 and 1.
            s.WriteBool(1);
            s.WriteBool(0);
            s.WriteUnsignedInteger(6);
            s.WriteString(RkString(u"0.05"));
            s.WriteUnsignedInteger(1);
            s.WriteUnsignedInteger(2);
            s.WriteBool(1);
            s.WriteBool(0);
            for (std::size_t i = 0; i < c.flags.size(); ++i) {
                s.WriteBoolean(c.flags[i] ? 1 : 0);
                // A true flag is followed by the modifier and then the text, the reverse of the
                // argument order of SetReference. The cases set true just for compartments that
                // the row has, so the pointer below is not null.
                if (c.flags[i]) {
                    const RkDrwRowReference* reference = row->GetReference(static_cast<std::uint32_t>(i));
                    s.WriteUnsignedInteger(reference->modifier);
                    s.WriteString(reference->text);
                }
            }
        });
        EXPECT_EQ(written, expected);

        Reader reader(written, 8227);
        RkgCountedPtr<RkRow> back;
        ASSERT_EQ(ReadRow(reader.stream, back), 1u);
        EXPECT_TRUE(reader.AtSentinel());
        ASSERT_TRUE(back);
        // The expected row starts without compartments and gets those that survive the trip, not
        // those of the row written. All the other fields must come back unchanged.
        const RkgCountedPtr<RkDrwRow> expectedRow = DrawingRow(6, {});
        for (const int index : c.readBack) {
            const RkDrwRowReference* reference = row->GetReference(static_cast<std::uint32_t>(index));
            expectedRow->SetReference(static_cast<std::uint32_t>(index), reference->text, reference->modifier);
        }
        EXPECT_EQ(Describe(*back), Describe(*expectedRow));
    }
}

TEST(GdtRows, TheHeaderChoosesTheClassAndAPlainRowReadsBackAsOne) {
    // Besides the three classes, the list holds the kinds 0 and 0xFFFFFFFF as the ends of the
    // 32-bit range, an empty cell between two filled ones and a free row without cells.
    const RkgCountedPtr<RkRow> rows[] = {
        RkgCountedPtr<RkRow>(DrawingRow(0, {0}).GetPointer()),
        RkgCountedPtr<RkRow>(FreeRow(0xFFFFFFFF, {u"cell", u"", u"another cell"}).GetPointer()),
        RkgCountedPtr<RkRow>(FreeRow(2, {}).GetPointer()),
        RkgCountedPtr<RkRow>(new RkRow(12)),
    };
    for (const RkgCountedPtr<RkRow>& row : rows) {
        const std::u16string described = Describe(*row);
        // The description doubles as the label of the case. The texts used here are ASCII, so
        // cutting each character down to one byte loses nothing.
        SCOPED_TRACE(std::string(described.begin(), described.end()));
        Writer writer(8227);
        Reader reader(writer.Bits([&](RkSerialization& s) { row->Serialize(s); }), 8227);
        RkgCountedPtr<RkRow> back;
        ASSERT_EQ(ReadGdtRow(reader.stream, back), 1u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        EXPECT_TRUE(reader.AtSentinel());
        ASSERT_TRUE(back);
        EXPECT_EQ(Describe(*back), Describe(*row));
    }
}

// The count is written even when it is zero, as the reader needs it to know that no row follows.
// The frame read back must be a frame with no rows, not a null tolerance.
TEST(GdtRows, AFrameWithoutRowsWritesItsTypeIdAndZero) {
    RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
    Writer writer(8227);
    const auto written = writer.Bits([&](RkSerialization& s) { frame->Serialize(s); });
    Writer byHand(8227);
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        s.WriteTypeId(1000631);
        s.WriteUnsignedInteger(0);
    }));
    Reader reader(written, 8227);
    RkgCountedPtr<RkTolerance> back;
    ASSERT_EQ(ReadTolerance(reader.stream, back), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_TRUE(back);
    EXPECT_EQ(Describe(back.GetPointer()), u"frame{}");
}

// Failures.

TEST(GdtFailures, ReadersRefuseWhatNamesNoToleranceOrRowOrNoTableEntry) {
    struct Case {
        const char* name;
        std::function<void(RkSerialization&)> write;
        std::function<std::uint32_t(RkDeserialization&)> read;
    };
    // The three wrappers give the readers one signature, so a case can hold any of them. The
    // output pointer is local, so whatever was built before the failure is released when the
    // wrapper returns.
    const auto readTolerance = [](RkDeserialization& s) {
        RkgCountedPtr<RkTolerance> out;
        return ReadTolerance(s, out);
    };
    const auto readRow = [](RkDeserialization& s) {
        RkgCountedPtr<RkRow> out;
        return ReadRow(s, out);
    };
    const auto readGdt = [](RkDeserialization& s) {
        RkgCountedPtr<RkMarkup> out;
        return CreateMarkupFromTypeId(s, out);
    };
    RkgCountedPtr<RkMarkupGdt> base(new RkMarkupGdt());
    // A GD&T record at 8227 up to its tolerances, then `rest`.
    const auto gdtWith = [base](std::uint32_t count, const std::function<void(RkSerialization&)>& rest) {
        // The lambda is kept in the case table after this call has returned, so it captures by
        // value. The counted pointer it copies keeps the markup alive.
        return [base, count, rest](RkSerialization& s) {
            s.WriteTypeId(kRkMarkupGdtType);
            base->SerializeMarkupData(s);
            for (int i = 0; i < 4; ++i) {
                s.WriteWideString(nullptr);
            }
            s.WriteUnsignedInteger(count);
            rest(s);
        };
    };
    // Each stream is sound up to one wrong value, so the failure comes from that value. Where the
    // tolerance count is 0, the extra bits begin right at the properties.
    const Case cases[] = {
        {"a dimension-part id where a tolerance stands", [](RkSerialization& s) { s.WriteTypeId(1000637); },
         readTolerance},
        {"a markup id where a tolerance stands", [](RkSerialization& s) { s.WriteTypeId(kRkMarkupGdtType); },
         readTolerance},
        {"a property index with no table entry",
         gdtWith(0,
                 [](RkSerialization& s) {
                     // Index 7 is well formed, but no table section is read in this test, so there
                     // is no entry for it.
                     s.WriteBoolean(1);
                     s.WriteInteger(7);
                 }),
         readGdt},
        {"a negative property index other than -1",
         gdtWith(0,
                 [](RkSerialization& s) {
                     // -1 is the one negative index with a meaning, that of properties written
                     // inline. This case keeps a reader from taking every negative number that
                     // way.
                     s.WriteBoolean(1);
                     s.WriteInteger(-2);
                 }),
         readGdt},
        {"a tolerance count past the stream", gdtWith(1u << 30, [](RkSerialization&) {}), readGdt},
        {"a row count past the stream",
         [](RkSerialization& s) {
             // The frame promises 2^30 rows and the stream ends after a single flag.
             s.WriteTypeId(1000631);
             s.WriteUnsignedInteger(1u << 30);
             s.WriteBool(0);
         },
         readTolerance},
        {"a cell count past the stream",
         [](RkSerialization& s) {
             // The flags 0 and 1 announce a free row, then come its kind 0, the count 2^30 and one
             // real cell. The reader gets through the first cell and must fail on the next.
             s.WriteBool(0);
             s.WriteBool(1);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(1u << 30);
             s.WriteString(RkString(u"only"));
         },
         readRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer(8227);
        // No sentinel: it would pass for content.
        Reader reader(palvex::test::SerializedBits(writer.context, c.write), 8227);
        // The watch starts after the reader has been made, so it sees the blocks of the read
        // alone. The bound of 65536 bytes shows that a count is not believed before its content
        // arrives: 2^30 entries of even one byte would ask for 1 GiB.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(c.read(reader.stream), 0u);
        // Status 1 stands for content that cannot be read. A failed allocation sets status 2
        // instead, which the last failure test checks.
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        EXPECT_LE(watch.Largest(), 65536u);
    }
}

TEST(GdtFailures, EveryCutOfAGdtRecordFailsWithAStatusAndLeaksNothing) {
    const RkgCountedPtr<RkMarkupGdt> gdt = FilledGdt();
    // These versions cover three layouts: flagged tolerances without properties, inline properties
    // without sizes, and the full body. Nothing is registered here, so the properties stay inside
    // the record and are cut along with it.
    for (const std::uint32_t version : {4027u, 4100u, 8227u}) {
        SCOPED_TRACE(version);
        Writer writer(version);
        const std::vector<std::uint8_t> whole =
            palvex::test::SerializedBits(writer.context, [&](RkSerialization& s) { gdt->Serialize(s); });
        {
            // The whole record reads back without a block left over.
            const palvex::test::BlockBalance balance;
            {
                // The inner scope ends the reader and the markup before the balance is taken.
                // Otherwise their live blocks would be counted as left over.
                Reader reader(whole, version);
                RkgCountedPtr<RkMarkup> back;
                EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, back), 1u);
            }
            EXPECT_EQ(balance.Net(), 0);
        }
        std::uint32_t failures = 0;
        std::uint32_t cuts = 0;
        // Steps of 7 bits share no factor with 8, so the cuts reach every bit position within a
        // byte over time. The last eight bits are left out, since a cut there might remove nothing
        // but the filler of the final byte.
        for (std::size_t cut = 0; cut + 8 < whole.size() * 8; cut += 7) {
            std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut / 8));
            if (cut % 8 != 0) {
                // Keeps the leading bits of the byte that the cut goes through and clears the
                // rest. For cut 21 two whole bytes are copied, 21 % 8 is 5, and 0xFF00 >> 5 has
                // the low byte 0xF8, which keeps the upper five bits.
                part.push_back(static_cast<std::uint8_t>(whole[cut / 8] & (0xFF00u >> (cut % 8))));
            }
            const palvex::test::BlockBalance balance;
            {
                // At cut 0 the part is empty, so the reader must also cope with a stream that
                // holds nothing.
                Reader reader(part, version);
                RkgCountedPtr<RkMarkup> back;
                const std::uint32_t answer = CreateMarkupFromTypeId(reader.stream, back);
                // Zero bits after the cut may spell a shorter complete
                // record; whatever the answer, the status agrees with it.
                EXPECT_EQ(answer == 1, reader.stream.GetStatus() == 0) << cut;
                failures += answer == 0 ? 1 : 0;
                ++cuts;
            }
            EXPECT_EQ(balance.Net(), 0) << cut;
        }
        // The check inside the loop would also hold if every cut were accepted. Asking for more
        // than half of them to fail makes sure that the failing path was really taken.
        EXPECT_GT(failures, cuts / 2);
    }
}

TEST(GdtFailures, RowsAndTolerancesThatCannotBeMadeSetStatusTwo) {
    struct Case {
        // `failing` is the block size handed to the allocator helper, taken from the class that
        // the reader has to create. `tolerance` chooses between the two creating readers.
        const char* name;
        std::size_t failing;
        std::function<void(RkSerialization&)> write;
        bool tolerance;
    };
    const Case cases[] = {
        {"a drawing row", sizeof(RkDrwRow), [](RkSerialization& s) { DrawingRow(0, {})->Serialize(s); }, false},
        {"a free row", sizeof(RkDftRow), [](RkSerialization& s) { FreeRow(0, {})->Serialize(s); }, false},
        {"a frame", sizeof(RkFeatureFrameControl),
         [](RkSerialization& s) {
             // The frame may live on the stack because no counted pointer here takes hold of it,
             // so no release can try to delete it.
             RkFeatureFrameControl frame;
             frame.Serialize(s);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer(8227);
        Reader reader(writer.Bits(c.write), 8227);
        // The failure is switched on after the record has been written and the reader set up, so
        // it strikes the read and not the preparation.
        const palvex::test::FailingBlocksFrom failing(c.failing);
        std::uint32_t answer = 9;
        if (c.tolerance) {
            RkgCountedPtr<RkTolerance> out;
            answer = ReadTolerance(reader.stream, out);
            // The output pointer must stay empty on failure, so that a caller cannot go on with a
            // half-made object.
            EXPECT_FALSE(out);
        } else {
            RkgCountedPtr<RkRow> out;
            answer = ReadRow(reader.stream, out);
            EXPECT_FALSE(out);
        }
        EXPECT_EQ(answer, 0u);
        // Status 2 sets an object that could not be created apart from bad content, which gives 1.
        // The streams here are valid, so a 1 would mean that the reader stopped for the wrong
        // reason.
        EXPECT_EQ(reader.stream.GetStatus(), 2u);
    }
}

// The semantic block of a PRC markup entity and the rows of reference frames.

namespace {

class GdtPrcTest : public palvex::test::SessionTest {
protected:
    // GoogleTest makes a new fixture for each test, so each one gets its own tree and files
    // written by one are not seen by the next.
    palvex::test::TempTree tree;
};

}  // namespace

TEST_F(GdtPrcTest, TheSemanticBlockCarriesTheBodyAndTheSharedProperties) {
    const RkgCountedPtr<RkMarkupGdt> gdt = FilledGdt();
    RkgCountedPtr<RkMarkupGdt> second(new RkMarkupGdt());
    // The second markup carries nothing but the shared properties, so it shows whether its index
    // leads to the same table entry as the first one's.
    second->textProperties = gdt->textProperties;
    palvex::test::PrcEntityWriter writer(8227);
    // As with the native form, both markups have to be registered before the table section is
    // written below.
    gdt->PrepareWritePRC(writer.context);
    second->PrepareWritePRC(writer.context);
    const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& s) {
        {
            // The guard is in force while the table section is written, and its scope ends before
            // the entities. The reading side mirrors this with its own guard, and both sides have
            // to match for the indexes to resolve.
            SaveWriteContext linked(s);
            s.GetWriteContext()->MarkupGlobals().WriteV6300(s);
        }
        gdt->WritePRC(s);
        second->WritePRC(s);
        s.WriteUnsignedInteger(kSentinel);
    });
    palvex::test::PrcEntityReader reader(bits, 8227, false);
    {
        RkReadContextGuard guard;
        SwitchReadContext(guard, reader.stream);
        ASSERT_EQ(reader.stream.GetReadContext()->MarkupGlobals().ReadV6300(reader.stream), 1u);
    }
    RkgCountedPtr<RkMarkup> first;
    RkgCountedPtr<RkMarkup> other;
    // The entities are read in the order of writing, and after them just the sentinel may remain.
    ASSERT_EQ(ReadPrcMarkup(reader.stream, first), 1u);
    ASSERT_EQ(ReadPrcMarkup(reader.stream, other), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    std::uint32_t sentinel = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, kSentinel);
    ASSERT_NE(AsGdt(first), nullptr);
    ASSERT_NE(AsGdt(other), nullptr);
    EXPECT_EQ(Describe(*AsGdt(first)), Describe(*gdt));
    EXPECT_EQ(AsGdt(first)->frameHeight, 2.5);
    EXPECT_EQ(AsGdt(first)->frameWidth, 7.0);
    ASSERT_NE(AsGdt(first)->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(AsGdt(first)->textProperties->CharacterHeight, 3.5);
    // The same object must hang on both markups, as in the native test above.
    EXPECT_EQ(AsGdt(first)->textProperties.GetPointer(), AsGdt(other)->textProperties.GetPointer());
}

namespace {

// A reference frame holding a structured and a free row.
RkgCountedPtr<RkReferenceFrame> FrameWithRows() {
    RkgCountedPtr<RkReferenceFrame> frame(new RkReferenceFrame());
    // All three compartments are filled here, without a gap, because a compartment behind an
    // absent one would not survive the trip and the rows could not compare equal.
    frame->AddRow(RkgCountedPtr<RkRow>(DrawingRow(1, {0, 1, 2}).GetPointer()));
    frame->AddRow(RkgCountedPtr<RkRow>(FreeRow(2, {u"A", u"B"}).GetPointer()));
    return frame;
}

// From 6300 the native factory reads the PRC form, so a frame's native
// record is read as its holder reads it: the type id, then the frame.
std::uint32_t ReadNativeFrame(RkDeserialization& stream, RkgCountedPtr<RkAnnotationEntity>& out) {
    if (stream.GetVersion() < 6300) {
        return ReadAnnotationEntity(stream, out);
    }
    std::uint32_t type = 0;
    // The type id is consumed here, since Deserialize is expected to start after it. If it cannot
    // be read or names another class, the output pointer is left as it was.
    if (stream.ReadTypeId(type) == 0 || type != kRkReferenceFrameType) {
        return 0;
    }
    // The pointer is set before the body is read, so after a failure it still holds a partly
    // filled frame. Callers have to go by the returned value.
    out = new RkReferenceFrame();
    return out->Deserialize(stream);
}

// The ASSERT macros return from the function they stand in, so this one has to be void. After a
// failure here the calling test still goes on with its next statement.
void ExpectSameRows(const RkAnnotationEntity* read, const RkReferenceFrame& written) {
    // Null and the type are checked before the cast below, which itself checks nothing.
    ASSERT_TRUE(read != nullptr && read->IsOfType(kRkReferenceFrameType));
    const auto& frame = static_cast<const RkReferenceFrame&>(*read);
    // The sizes must agree before the loop starts, because the index runs over the rows read and
    // is used on the written ones too.
    ASSERT_EQ(frame.Rows().size, written.Rows().size);
    for (std::uint32_t i = 0; i < frame.Rows().size; ++i) {
        ASSERT_TRUE(frame.Rows().data[i]);
        EXPECT_EQ(Describe(*frame.Rows().data[i]), Describe(*written.Rows().data[i]));
    }
}

}  // namespace

TEST_F(GdtPrcTest, AReferenceFrameKeepsItsRowsNativelyAndInPrc) {
    const RkgCountedPtr<RkReferenceFrame> frame = FrameWithRows();
    struct Case {
        const char* name;
        std::uint32_t version;
        bool prc;
    };
    // The cases are the native form read by the factory, the native form from 6300 on read by the
    // helper above, and the PRC form. One frame object serves all three, so writing must not
    // change it.
    for (const Case& c : {Case{"native below 6300", 5000, false}, Case{"native", 8227, false},
                          Case{"PRC entity", 8227, true}}) {
        SCOPED_TRACE(c.name);
        palvex::test::PrcEntityWriter writer(c.version);
        std::uint32_t status = 9;
        const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& s) {
            c.prc ? frame->WritePRC(s) : frame->Serialize(s);
            // The status is taken before the sentinel goes out, so it speaks for the frame alone.
            status = s.GetStatus();
            s.WriteUnsignedInteger(kSentinel);
        });
        EXPECT_EQ(status, 0u);
        palvex::test::PrcEntityReader reader(bits, c.version, false);
        RkgCountedPtr<RkAnnotationEntity> read;
        // The two readers share one signature, which lets the conditional pick between them as
        // function pointers.
        ASSERT_EQ((c.prc ? ReadPrcAnnotationEntity : ReadNativeFrame)(reader.stream, read), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        std::uint32_t sentinel = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel);
        ExpectSameRows(read.GetPointer(), *frame);
    }

    // A whole PRC file with the frame among the part's annotations.
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"part");
    RkgCountedPtr<RkPartDefinition> part = palvex::test::SolidPart(palvex::test::UnitCube(), 0xFFFF);
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), true);
    // The part holds the same frame object that was written alone above, so the rows can be
    // compared with it again after loading.
    part->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(frame.GetPointer()));
    const std::string path = tree.Path("frame.prc");
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    // The conventions differ between the two calls: SavePrc answers 0 on success, while the result
    // of a load is 1 with a status of 0.
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    const RkPartDefinition* readPart = back->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(readPart, nullptr);
    // The count is checked before the first entry is used. It also shows that the frame came back
    // once.
    ASSERT_EQ(readPart->AnnotationEntities().size, 1u);
    ExpectSameRows(readPart->AnnotationEntities().data[0].GetPointer(), *frame);
}

// The own-format markups fuzz target's seeds of GD&T markups: two bytes that
// pick the version, one the second version (8227), then the markup table
// section, the factory's choice character and the record. Each seed reads
// back as a GD&T markup equal to the one written, and the committed file is
// these bytes; with PALVEX_WRITE_FUZZ_SEEDS set to a folder the seeds are
// written there.
TEST(GdtSeeds, TheFuzzSeedsOfGdtMarkupsReadBackWhole) {
    const RkgCountedPtr<RkMarkupGdt> gdt = FilledGdt();
    struct Seed {
        const char* file;
        std::uint32_t version;
        bool tables;
    };
    const Seed seeds[] = {
        {"gdt_4027", 4027, false},
        {"gdt_4071", 4071, false},
        {"gdt_4191_tables", 4191, true},
        {"gdt_6300_tables", 6300, true},
        {"gdt_8227_tables", 8227, true},
    };
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "native_markups";
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.file);
        RkSerializationWriteContext context(seed.version);
        // The second version is set in the writer's context and again in the reader's below, so
        // both sides work under the same pair of versions.
        context.FileInfo().SecondVersion = 8227;
        // Without registration the record carries its properties inline where the version has
        // them. At 4027 it has none, which the check on the pointer further down expects.
        if (seed.tables) {
            gdt->PrepareSerialize(context);
        }
        const std::vector<std::uint8_t> stream = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            MarkupGlobalsTables& tables = s.GetWriteContext()->MarkupGlobals();
            // A table section is written for every seed, even when nothing was registered. Its
            // form changes at 6300, and the reader below must choose by the same bound or it would
            // lose its place in the stream.
            seed.version >= 6300 ? tables.WriteV6300(s) : tables.WriteLegacy(s);
            s.WriteCharacter(0);
            gdt->Serialize(s);
        });
        Reader reader(stream, seed.version);
        reader.context.FileInfo().SecondVersion = 8227;
        MarkupGlobalsTables& tables = reader.context.MarkupGlobals();
        ASSERT_EQ(seed.version >= 6300 ? tables.ReadV6300(reader.stream) : tables.ReadLegacy(reader.stream), 1u);
        std::uint8_t choice = 9;
        // The choice character lies between the tables and the record, so it has to be consumed
        // before the factory reads the type id.
        ASSERT_EQ(reader.stream.ReadCharacter(choice), 1u);
        EXPECT_EQ(choice, 0u);
        RkgCountedPtr<RkMarkup> back;
        ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, back), 1u);
        ASSERT_NE(AsGdt(back), nullptr);
        EXPECT_EQ(Describe(*AsGdt(back)), Describe(*gdt));
        EXPECT_EQ(AsGdt(back)->textProperties.GetPointer() != nullptr, seed.version >= 4071);

        // The version is stored as its distance from 3000 in two bytes, the high one first. For
        // 8227 the distance is 5227, or 0x146B, which gives the bytes 0x14 and 0x6B.
        const std::uint32_t picked = seed.version - 3000;
        std::vector<std::uint8_t> input = {static_cast<std::uint8_t>(picked >> 8), static_cast<std::uint8_t>(picked),
                                           6};
        input.insert(input.end(), stream.begin(), stream.end());
        if (target != nullptr) {
            std::ofstream(std::filesystem::path(target) / seed.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
            // With a target folder set, the committed file is not compared, so a run that writes
            // new seeds does not fail because the old ones differ.
            continue;
        }
        std::ifstream committed(corpus / seed.file, std::ios::binary);
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
        // The braces matter: with parentheses this line would declare a function. The stream
        // iterators take every byte as it is, so bytes that look like white space are kept.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(committed),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes, input) << "the committed seed is not what the writer writes now";
    }
}

// The views fuzz target's seeds of a reference frame with a structured and
// a free row: two bytes that pick the version, one the reader (0 the PRC
// factory with user data read, 1 the native factory), then the frame. Read
// as the target reads them, the frame keeps its rows; the committed files
// are these bytes (PALVEX_WRITE_FUZZ_SEEDS writes them).
TEST_F(GdtPrcTest, TheViewsFuzzSeedsOfAReferenceFrameWithRowsKeepTheRows) {
    const RkgCountedPtr<RkReferenceFrame> frame = FrameWithRows();
    struct Seed {
        const char* file;
        std::uint32_t version;
        std::uint8_t reader;
    };
    // The native seed stays below 6300 because from there on the native factory expects the PRC
    // form.
    const Seed seeds[] = {
        {"prc_reference_frame_rows", 8227, 0},
        {"native_reference_frame_rows", 5000, 1},
    };
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "prc_views";
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.file);
        palvex::test::PrcEntityWriter writer(seed.version);
        const std::vector<std::uint8_t> stream =
            writer.Write([&](RkSerialization& s) { seed.reader == 0 ? frame->WritePRC(s) : frame->Serialize(s); });
        {
            // The context is built by hand here, in the way the test wants it for this read. It is
            // declared before the stream, which holds a pointer to it, and so it outlives the
            // stream.
            RkDeserializationContext context(seed.version);
            // This context is set up before the stream is attached, so the linked context is in
            // place when the entity is read.
            context.CreateLinkedContext();
            context.UserDataOpaque = 0;
            RkDeserialization in(stream.data(), static_cast<std::uint32_t>(stream.size()), 1);
            in.SetReadContext(&context);
            RkgCountedPtr<RkAnnotationEntity> read;
            // The same byte that is stored in the seed picks the reader here, so each seed is
            // checked with the factory it asks for.
            ASSERT_EQ((seed.reader == 0 ? ReadPrcAnnotationEntity : ReadAnnotationEntity)(in, read), 1u);
            EXPECT_EQ(in.GetStatus(), 0u);
            ExpectSameRows(read.GetPointer(), *frame);
        }
        // For the native seed, 5000 - 3000 is 2000, or 0x07D0, so its first two bytes are 0x07 and
        // 0xD0. The third byte is the number of the reader.
        const std::uint32_t picked = seed.version - 3000;
        std::vector<std::uint8_t> input = {static_cast<std::uint8_t>(picked >> 8), static_cast<std::uint8_t>(picked),
                                           seed.reader};
        input.insert(input.end(), stream.begin(), stream.end());
        // As with the GD&T seeds, a run that writes the files skips the comparison with the
        // committed ones.
        if (target != nullptr) {
            std::ofstream(std::filesystem::path(target) / seed.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
            continue;
        }
        std::ifstream committed(corpus / seed.file, std::ios::binary);
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(committed),
                                              std::istreambuf_iterator<char>()};
        // The whole input is compared, the three leading bytes included, so a change in the
        // written form shows up here even if the frame still reads back well.
        EXPECT_EQ(bytes, input) << "the committed seed is not what the writer writes now";
    }
}
