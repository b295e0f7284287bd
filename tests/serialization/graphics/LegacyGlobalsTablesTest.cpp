// The globals tables below 6300: a registered style, material and fill
// pattern survive a write and a read into a fresh session; hand-made tables
// show how colours merge, how old files number colours, how converted
// materials and foreign indices are stored, and that damaged tables fail
// with a status instead of a raise.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/standards/RkStandard.h"
#include "model/standards/RkStandardsMap.h"
#include "serialization/graphics/RkLegacyGlobalsTables.h"
#include "session/RkStepSession.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterialProe.h"
#include "visual/drawing/RkSolidPattern.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Written after the last row and read back by ReadTables: a reader that takes one bit too many or
// too few lands off this number, so a misaligned read shows up even when every row looked
// plausible.
constexpr std::uint32_t kSentinel = 4242;
// All bits set, the index that stands for no entry. Materials here pass it for colours they leave
// out, and the standards remap gives it for a row that brought no standard.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

class LegacyGlobalsTablesTest : public palvex::test::SessionTest {};

// Asks for the current session on every call and needs one to be running. The round-trip test ends
// a session and starts another midway, so a reference kept across that point would still name the
// old one.
RkStepSession& Session() { return *palvex::detail::CurrentSession(); }

// A hand-made legacy form: each row as the version has it, the further
// tables empty, and a sentinel after the last row.
struct Tables {
    // The member order is part of the contract: the case table in ForeignIndicesAndDamagedTables
    // fills this struct by position, so moving or inserting a member shifts its rows into other
    // tables.
    std::vector<RkRgbColor> colors;
    std::vector<RkgCountedPtr<RkMaterial>> materials;
    std::vector<std::vector<float>> linePatterns;
    std::vector<RkCategory1LineStyle> styles;
    std::vector<RkgCountedPtr<RkPattern>> fillPatterns;
    // Type ids alone, here and in the next member. Write puts no body behind them, which is how
    // the tests build an entry of the wrong type or one that breaks off after its id.
    std::vector<std::uint32_t> systemTypeIds;
    std::vector<std::uint32_t> standardTypeIds;

    // Each version test below must match the reader's, as the stream carries no marker for a table
    // that is left out. Rows set for a version that lacks their table are dropped silently: fill
    // patterns given at 5200, for instance, never reach the bytes.
    std::vector<std::uint8_t> Write(std::uint32_t version, bool partial = false) const {
        PrcEntityWriter writer(version);
        return writer.Write([&](RkSerialization& s) {
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(colors.size()));
            for (const RkRgbColor& color : colors) {
                color.Serialize(s);
            }
            // Between 5073 and 5285 materials are present but the line pattern table is not, so a
            // style's row follows the materials directly. Version 5200 in the tests covers that
            // span.
            if (version >= 5073) {
                s.WriteUnsignedInteger(static_cast<std::uint32_t>(materials.size()));
                for (const auto& material : materials) {
                    material->Serialize(s);
                }
            }
            if (version >= 5286) {
                // A pattern's row is its own count and then that many lengths, so {1.0f, 2.0f}
                // gives 2, 1.0, 2.0. An empty row is valid and still takes up an index.
                s.WriteUnsignedInteger(static_cast<std::uint32_t>(linePatterns.size()));
                for (const auto& lengths : linePatterns) {
                    s.WriteUnsignedInteger(static_cast<std::uint32_t>(lengths.size()));
                    for (const float length : lengths) {
                        s.WriteDouble(length);
                    }
                }
            }
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(styles.size()));
            for (const RkCategory1LineStyle& style : styles) {
                style.Serialize(s);
            }
            if (version >= 5313) {
                s.WriteUnsignedInteger(static_cast<std::uint32_t>(fillPatterns.size()));
                for (const auto& pattern : fillPatterns) {
                    pattern->WritePRC(s);
                }
            }
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(systemTypeIds.size()));
            for (const std::uint32_t type : systemTypeIds) {
                s.WriteTypeId(type);
            }
            RkSerializationWriteContext& context = *s.GetWriteContext();
            // The partial form drops these four tables but keeps the standards after them. They
            // are written from the writer's own context and not from this struct, each with its
            // own first version, so a file at 3279 has just the first of them.
            if (!partial) {
                if (version >= 3279) {
                    WriteTopoItemTableList(context.TopoContexts(), s);
                }
                if (version >= 4028) {
                    context.MarkupGlobals().WriteLegacy(s);
                }
                if (version >= 4071) {
                    context.DimensionParts().Write(s);
                }
                if (version >= 4181) {
                    context.Tessellations().Write(s);
                }
            }
            if (version >= 6005) {
                s.WriteUnsignedInteger(static_cast<std::uint32_t>(standardTypeIds.size()));
                for (const std::uint32_t type : standardTypeIds) {
                    s.WriteTypeId(type);
                }
            }
            s.WriteUnsignedInteger(kSentinel);
        });
    }
};

// Reads the tables and the sentinel behind them.
std::uint32_t ReadTables(PrcEntityReader& reader, bool partial = false) {
    // The sentinel is checked only after an answer of 1. A failed read may stop anywhere in the
    // tables, so the position behind it means nothing.
    const std::uint32_t answer = ReadLegacyGlobalsTables(reader.context, reader.stream, partial);
    if (answer == 1) {
        std::uint32_t sentinel = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel);
    }
    return answer;
}

// The indices are taken as they come: session indices when the style is registered in the running
// session, file indices when it goes into a hand-made table.
RkCategory1LineStyle ColorStyle(std::uint32_t colorIndex, std::uint32_t patternIndex = 0) {
    RkCategory1LineStyle style;
    style.SetWidth(0.5f);
    style.SetLineColorIndex(colorIndex);
    style.SetLinePatternIndex(patternIndex);
    return style;
}

TEST_F(LegacyGlobalsTablesTest, RegisteredEntriesComeBackIntoAFreshSession) {
    // The versions sit at the edges of the format: 5200 has neither line nor fill pattern tables,
    // 5313 is the first with fill patterns, 6005 the first with standards, and 6299 the last below
    // 6300.
    for (const std::uint32_t version : {5200u, 5313u, 6005u, 6299u}) {
        SCOPED_TRACE(version);
        const std::uint32_t red = Session().Colors().StoreColor(1.0f, 0.0f, 0.0f);
        const std::uint32_t blue = Session().Colors().StoreColor(0.0f, 0.0f, 1.0f);
        RkgArray<float> dashes;
        dashes.Append(2.0f);
        dashes.Append(1.0f);
        RkLinePattern dashed(dashes, 0.0f, false);
        // The pattern has to be stored first, because the style holds just its index.
        RkCategory1LineStyle style = ColorStyle(blue, RkLinePattern::StorePattern(Session().LinePatterns(), dashed,
                                                                                   nullptr));
        const std::uint16_t styleIndex = Session().LineStyles().FindOrAdd(style, nullptr);
        // The first two indices are ambient and diffuse, checked below as red and blue. The third
        // is kNone, which is why EmissiveColor must give false after the read.
        RkgCountedPtr<RkMaterial> material(new RkMaterialGeneric(red, blue, kNone, red, 0.5f, 1.0f, 0.75f, 1.0f, 0.25f));
        const std::uint32_t materialIndex = Session().Materials().StoreMaterial(material, false, nullptr);
        RkgCountedPtr<RkPattern> solid(new RkSolidPattern());
        static_cast<RkSolidPattern&>(*solid).SetColorIndex(red);
        const std::uint32_t patternIndex = Session().Patterns().FindOrAdd(solid, nullptr);

        PrcEntityWriter writer(version);
        // Preparing comes before the write: it marks the entries this file uses, and the remaps
        // checked below hold exactly one entry for each of them.
        writer.context.PrepareWriteLineStyle(styleIndex);
        writer.context.PrepareWriteMaterial(static_cast<std::int32_t>(materialIndex));
        writer.context.PrepareWritePattern(patternIndex);
        std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            WriteLegacyGlobalsTables(writer.context, s, false);
            s.WriteUnsignedInteger(kSentinel);
        });

        // Ending the session empties the ground for the read. Without it the colours, style and
        // material could be found in the old tables and the test would pass on bytes that carry
        // nothing.
        EndSession();
        ASSERT_EQ(StartSession(0, nullptr), 0u);
        PrcEntityReader reader(std::move(bytes), version);
        ASSERT_EQ(ReadTables(reader), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        // The remap leads from a row's place in the file to its index in the session, so entry 0
        // is the single row written above. The new session may number things differently, hence no
        // comparison with the old indices.
        const ReadGraphicsRemap& remap = reader.context.GraphicsRemap();
        ASSERT_EQ(remap.LineStyles.size, 1u);
        const RkCategory1LineStyle& read = Session().LineStyles().Styles()[static_cast<std::int32_t>(remap.LineStyles[0])];
        RkRgbColor color;
        read.GetRgbColor(color);
        EXPECT_EQ(color, RkRgbColor(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(read.Width(), 0.5f);
        EXPECT_EQ(read.GetLinePattern().Lengths().size, 2u);
        EXPECT_EQ(read.GetLinePattern().Lengths()[0], 2.0f);

        ASSERT_EQ(remap.Materials.size, 1u);
        const RkMaterial& readMaterial = *Session().Materials().Entries()[static_cast<std::int32_t>(remap.Materials[0])];
        EXPECT_EQ(readMaterial.Ambient(), RkRgbColor(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(readMaterial.Diffuse(), RkRgbColor(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(readMaterial.DiffuseIntensity(), 0.75f);
        float rgb[3] = {};
        EXPECT_FALSE(readMaterial.EmissiveColor(rgb));

        if (version >= 5313) {
            ASSERT_EQ(remap.Patterns.size, 1u);
            const auto& readSolid = static_cast<const RkSolidPattern&>(
                *Session().Patterns().Entries()[static_cast<std::int32_t>(remap.Patterns[0])]);
            // The colour is looked up again because red's index in the ended session says nothing
            // about this one. FindColor gives a negative number for a missing colour, so that is
            // ruled out before the cast to unsigned.
            const std::int32_t sessionRed = Session().Colors().FindColor(RkRgbColor(1.0f, 0.0f, 0.0f));
            ASSERT_GE(sessionRed, 0);
            EXPECT_EQ(readSolid.GetColorIndex(), static_cast<std::uint32_t>(sessionRed));
        } else {
            // The pattern was prepared for this version too, but there is no table to hold it, so
            // it is left out without failing the write.
            EXPECT_EQ(remap.Patterns.size, 0u);
        }
    }
}

TEST_F(LegacyGlobalsTablesTest, ColoursWithinOneStepShareASessionColour) {
    struct Case {
        float step;
        std::uint32_t sessionColours;
    };
    // One step of 1/255 in the red channel must merge, three steps must not. The second number is
    // the count of session colours expected from the two file colours.
    for (const Case c : {Case{1.0f / 255.0f, 1}, Case{3.0f / 255.0f, 2}}) {
        SCOPED_TRACE(c.sessionColours);
        // Both cases run in one session. Colours left from the first would add to the second
        // count, and 0.5 would already be there to merge with.
        Session().ResetTables();
        Tables tables;
        tables.colors = {RkRgbColor(0.5f, 0.5f, 0.5f), RkRgbColor(0.5f + c.step, 0.5f, 0.5f)};
        // One pattern without lengths, not an empty table: both styles point at pattern 0, and
        // that index has to exist.
        tables.linePatterns = {{}};
        // At this version colour indices go up in threes, so the first colour is 0 and the second
        // is 3.
        tables.styles = {ColorStyle(0), ColorStyle(3)};
        PrcEntityReader reader(tables.Write(6005), 6005);
        ASSERT_EQ(ReadTables(reader), 1u);
        EXPECT_EQ(Session().Colors().ColorCount(), c.sessionColours);
        const RkgArray<std::uint32_t>& styles = reader.context.GraphicsRemap().LineStyles;
        ASSERT_EQ(styles.size, 2u);
        // The styles differ in colour alone. Once their colours share a session index the styles
        // are equal and share an entry as well; with two colours they stay apart.
        EXPECT_EQ(styles[0] == styles[1], c.sessionColours == 1);
    }
}

TEST_F(LegacyGlobalsTablesTest, OldFilesNumberMaterialColoursAndKeepStylePatterns) {
    // At 5200 a material holds colour numbers and a style its own dashes.
    Tables tables;
    tables.colors = {RkRgbColor(1.0f, 0.0f, 0.0f), RkRgbColor(0.0f, 1.0f, 0.0f)};
    // Here 1 means the second colour and 0 the first, so ambient comes out green and diffuse red.
    // Read in steps of three, 1 would not name the second colour. The two are swapped against file
    // order so that ignoring the indices fails too.
    tables.materials = {RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(1, 0, kNone, kNone, 0.5f, 1.0f, 1.0f, 1.0f,
                                                                         1.0f))};
    RkgArray<float> dashes;
    dashes.Append(3.0f);
    dashes.Append(1.0f);
    // The dashes sit in the style itself, since 5200 has no line pattern table to point into.
    // After the read they must be reachable through GetLinePattern like those of newer files.
    RkCategory1LineStyle dashed(0, false, dashes, 1.0f, 255, false);
    tables.styles = {dashed};
    PrcEntityReader reader(tables.Write(5200), 5200);
    ASSERT_EQ(ReadTables(reader), 1u);
    const RkMaterial& material =
        *Session().Materials().Entries()[static_cast<std::int32_t>(reader.context.GraphicsRemap().Materials[0])];
    EXPECT_EQ(material.Ambient(), RkRgbColor(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(material.Diffuse(), RkRgbColor(1.0f, 0.0f, 0.0f));
    const RkCategory1LineStyle& style =
        Session().LineStyles().Styles()[static_cast<std::int32_t>(reader.context.GraphicsRemap().LineStyles[0])];
    ASSERT_EQ(style.GetLinePattern().Lengths().size, 2u);
    EXPECT_EQ(style.GetLinePattern().Lengths()[0], 3.0f);
}

TEST_F(LegacyGlobalsTablesTest, ConvertedMaterialsArriveAsGenericOnes) {
    Tables tables;
    tables.colors = {RkRgbColor(0.25f, 0.5f, 0.75f), RkRgbColor(1.0f, 1.0f, 1.0f)};
    // Colours 0 and 3 are the first and second of the table, so by 5286 materials already count in
    // threes, unlike the 5200 case above.
    const RkgCountedPtr<RkMaterial> proe(new RkMaterialProe(0, 0.25f, 0.5f, 3, 0.75f, 12.0f));
    tables.materials = {proe};
    PrcEntityReader reader(tables.Write(5286), 5286);
    ASSERT_EQ(ReadTables(reader), 1u);
    const RkMaterial& material =
        *Session().Materials().Entries()[static_cast<std::int32_t>(reader.context.GraphicsRemap().Materials[0])];
    ASSERT_NE(dynamic_cast<const RkMaterialGeneric*>(&material), nullptr);
    // The Pro/ENGINEER values as its own accessors give them.
    RkMaterialProe translated(0, 0.25f, 0.5f, 3, 0.75f, 12.0f);
    // The two lists run in parallel: file index 0 becomes the session index of the first colour, 3
    // that of the second. This has to follow the read, because FindColor finds the colours only
    // once the tables have put them into the session.
    translated.UpdateColorIndices(
        [] {
            RkgArray<std::uint32_t> a;
            a.Append(0);
            a.Append(3);
            return a;
        }(),
        [] {
            RkgArray<std::uint32_t> a;
            a.Append(static_cast<std::uint32_t>(
                palvex::detail::CurrentSession()->Colors().FindColor(RkRgbColor(0.25f, 0.5f, 0.75f))));
            a.Append(static_cast<std::uint32_t>(
                palvex::detail::CurrentSession()->Colors().FindColor(RkRgbColor(1.0f, 1.0f, 1.0f))));
            return a;
        }());
    EXPECT_EQ(material.Ambient(), translated.Ambient());
    EXPECT_EQ(material.Diffuse(), translated.Diffuse());
    EXPECT_EQ(material.Specular(), translated.Specular());
    EXPECT_EQ(material.Shininess(), translated.Shininess());
    EXPECT_EQ(material.AmbientIntensity(), translated.AmbientIntensity());
    EXPECT_EQ(material.DiffuseIntensity(), translated.DiffuseIntensity());
    EXPECT_EQ(material.SpecularIntensity(), translated.SpecularIntensity());
}

TEST_F(LegacyGlobalsTablesTest, ForeignIndicesAndDamagedTables) {
    // The file has no materials at all, so 7 matches no row. Unlike a colour or pattern index out
    // of range, it must come through unchanged and not fail the read.
    RkCategory1LineStyle foreignMaterial;
    foreignMaterial.SetLineMaterialIndex(7);
    struct Case {
        const char* name;
        Tables tables;
        std::uint32_t version;
        std::uint32_t answer;
    };
    // Each failing index is just past its table: colour 3 and pattern 1 with one row each, and at
    // 5200 material colour 1 with one colour. The pattern case sets its colour to kNone so that
    // the colour cannot be what fails.
    const Case cases[] = {
        {"material outside the map kept", Tables{{}, {}, {{}}, {foreignMaterial}, {}, {}, {}}, 6005, 1},
        {"colour past the map", Tables{{RkRgbColor()}, {}, {{}}, {ColorStyle(3)}, {}, {}, {}}, 6005, 0},
        {"line pattern past the map", Tables{{}, {}, {{1.0f}}, {ColorStyle(kNone, 1)}, {}, {}, {}}, 6005, 0},
        {"material colour past the map",
         Tables{{RkRgbColor()},
                {RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(1, kNone, kNone, kNone, 0, 1, 1, 1, 1))},
                {}, {}, {}, {}, {}},
         5200, 0},
        {"coordinate system of another type id", Tables{{}, {}, {}, {}, {}, {1000063}, {}}, 6005, 0},
        {"standard entry without standard", Tables{{}, {}, {}, {}, {}, {}, {10000}}, 6005, 1},
        {"a plain standard whose count runs past the section", Tables{{}, {}, {}, {}, {}, {}, {1001531}}, 6005, 0},
    };
    // The cases share one session without a reset. The check below that it holds no standards
    // therefore also relies on no earlier case having added one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityReader reader(c.tables.Write(c.version), c.version);
        ASSERT_EQ(ReadTables(reader), c.answer);
        if (c.answer == 0) {
            EXPECT_NE(reader.Status(), 0u);
            continue;
        }
        const ReadGraphicsRemap& remap = reader.context.GraphicsRemap();
        // The sizes tell the successful cases apart: one has a style row, the other a standard
        // row.
        if (remap.LineStyles.size == 1) {
            const RkCategory1LineStyle& style = Session().LineStyles().Styles()[static_cast<std::int32_t>(remap.LineStyles[0])];
            EXPECT_EQ(style.GetLineMaterialIndex(), 7u);
        }
        if (remap.Standards.size == 1) {
            // The row without a standard keeps its place in the remap as kNone and adds nothing to
            // the session.
            EXPECT_EQ(remap.Standards[0], kNone);
            EXPECT_EQ(Session().Standards().GetCount(), 0u);
        }
    }
}

// The file's standards are written whole and merge into the session by
// equality when read: a session that lost them gets an equal one back, one
// that has it keeps one entry.
TEST_F(LegacyGlobalsTablesTest, StandardsTravelWholeAndMergeIntoTheSession) {
    RkgCountedPtr<RkStandardGeneral> standard(new RkStandardGeneral());
    standard->SetName(RkString(u"ISO"));
    RkgCountedPtr<RkStandard> child(new RkStandard());
    // The child is there to prove depth: the count of one at the end shows that nested standards
    // travel with their parent.
    standard->AddStandard(child);
    const std::int32_t position =
        FindOrAddEqualEntry(Session().Standards(), RkgCountedPtr<RkStandard>(standard.GetPointer()));
    PrcEntityWriter writer(6005);
    writer.context.PrepareWriteStandard(position);
    // Kept const and copied into each reader, because both passes below read the same bytes.
    const std::vector<std::uint8_t> written = writer.Write([&](RkSerialization& s) {
        WriteLegacyGlobalsTables(writer.context, s, false);
        s.WriteUnsignedInteger(kSentinel);
    });
    // The order matters for what is tested: the first pass clears the session and puts the
    // standard back from the file, and the second then finds that entry and must not add another.
    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "session cleared" : "session holds it");
        if (cleared) {
            Session().Standards().Clear();
        }
        PrcEntityReader reader(written, 6005);
        ASSERT_EQ(ReadTables(reader), 1u);
        const ReadGraphicsRemap& remap = reader.context.GraphicsRemap();
        ASSERT_EQ(remap.Standards.size, 1u);
        EXPECT_EQ(Session().Standards().GetCount(), 1u);
        const RkStandard* read = Session().Standards().GetAt(static_cast<std::int32_t>(remap.Standards[0]));
        ASSERT_NE(read, nullptr);
        // The original is still there to compare with after the clear, since the counted pointer
        // in this test holds it.
        EXPECT_TRUE(read->IsEqual(standard.GetPointer()));
        EXPECT_EQ(read->NumberOfStandards(), 1u);
    }
}

TEST_F(LegacyGlobalsTablesTest, AColourCountPastThreeEntriesPerColourFails) {
    PrcEntityWriter writer(6005);
    // Three times 1431655766 is 4294967298, which wraps to 2 in 32 bits. A size taken from that
    // product would look small and harmless, so the count has to be refused before it is used. No
    // colours follow it.
    PrcEntityReader reader(writer.Write([](RkSerialization& s) { s.WriteUnsignedInteger(1431655766u); }), 6005);
    EXPECT_EQ(ReadLegacyGlobalsTables(reader.context, reader.stream, false), 0u);
    EXPECT_NE(reader.Status(), 0u);
}

TEST_F(LegacyGlobalsTablesTest, ThePartialFormCarriesTheGraphicsRowsAndStandardsOnly) {
    // At 3279 the two forms differ by one table, from 4181 on by all four. 5313 adds fill patterns
    // and 6005 the standards, which both forms keep.
    for (const std::uint32_t version : {3279u, 4181u, 5313u, 6005u}) {
        for (const bool partial : {false, true}) {
            SCOPED_TRACE(testing::Message() << version << (partial ? " partial" : " full"));
            PrcEntityWriter writer(version);
            std::vector<std::uint8_t> written = writer.Write([&](RkSerialization& s) {
                WriteLegacyGlobalsTables(writer.context, s, partial);
                s.WriteUnsignedInteger(kSentinel);
            });
            // The writer's bits are those of the hand-made form of the same
            // rows, so each side skips exactly the rows the flag names.
            EXPECT_EQ(written, Tables{}.Write(version, partial));
            // The bytes are moved into the reader, so the comparison has to come first.
            PrcEntityReader reader(std::move(written), version);
            EXPECT_EQ(ReadTables(reader, partial), 1u);
        }
    }
}

TEST_F(LegacyGlobalsTablesTest, TheRecordFlagIsBackAfterTheWrite) {
    // Both starting states are needed: a write that simply left the flag off would pass with 0 and
    // fail with 1.
    for (const std::uint8_t flag : {std::uint8_t{0}, std::uint8_t{1}}) {
        PrcEntityWriter writer(6005);
        RkgCountedPtr<RkSolidPattern> entity(new RkSolidPattern());
        if (flag != 0) {
            // Adding a referenced object is what turns recording on here; without it the flag is
            // expected to stay off.
            writer.context.AddReferencedObject(entity.GetPointer());
        }
        writer.Write([&](RkSerialization& s) { WriteLegacyGlobalsTables(writer.context, s, false); });
        EXPECT_EQ(writer.context.RecordsWrittenEntities(), flag != 0);
    }
}

TEST_F(LegacyGlobalsTablesTest, EveryTruncationFailsWithAStatus) {
    Tables tables;
    // Most tables get a row, so cuts fall inside colours, materials, patterns and styles and not
    // just between counts.
    tables.colors = {RkRgbColor(1.0f, 0.0f, 0.0f)};
    tables.materials = {RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(0, kNone, kNone, kNone, 0, 1, 1, 1, 1))};
    tables.linePatterns = {{1.0f, 2.0f}};
    tables.styles = {ColorStyle(0, 0)};
    RkgCountedPtr<RkPattern> solid(new RkSolidPattern());
    tables.fillPatterns = {solid};
    tables.standardTypeIds = {10000};
    const std::vector<std::uint8_t> whole = tables.Write(6005);
    // The last four sizes are left out, as a cut that takes only the sentinel can leave the tables
    // whole and the read would rightly succeed. Adding 4 on the left avoids an unsigned
    // subtraction.
    for (std::size_t size = 0; size + 4 < whole.size(); ++size) {
        SCOPED_TRACE(size);
        PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)),
                               6005);
        // Called directly and not through ReadTables, as a cut stream has no sentinel to look for.
        EXPECT_EQ(ReadLegacyGlobalsTables(reader.context, reader.stream, false), 0u);
        EXPECT_NE(reader.Status(), 0u);
    }
}

}  // namespace
