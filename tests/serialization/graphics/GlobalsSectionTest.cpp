// The globals section (303) and its tables: written from a file structure's
// write context, read back into the session's tables with the translation of
// every file index.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/standards/RkStandard.h"
#include "base/standards/RkStandardAttrib.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkFileStructure.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/standards/RkStandardsMap.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "model/options/RkReadPrcParameters.h"
#include "serialization/items/RkPrcItems.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/RkGlobalsSection.h"
#include "session/RkStepSession.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkPicture.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/materials/RkTextureDefinitions.h"
#include "visual/drawing/RkSolidPattern.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;
using palvex::test::SerializedBits;

// Marks a slot of a remap table whose file index has no session entry. The hand-written texture
// applications also take it as "no next application"; they write 0 for it, because their indices
// go out plus one.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// Both sides of a round trip use this version by default, so the reader expects the form the
// writer produced. The test that compares forms by version passes its own values instead.
constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;

// Tests reach the reader by two routes. Content writes each table by hand, so a test can put in
// wrong counts, wrong kinds or indices that name nothing; the other tests let the library's own
// writers produce the bits. After a read, the context's GraphicsRemap is the thing to check: its
// arrays are indexed by file index and hold session indices, or kNone.
class GlobalsSectionTest : public palvex::test::SessionTest {
protected:
    static RkStepSession& Session() { return palvex::detail::RequireSession(); }

    using Writer = std::function<void(RkSerialization&)>;
    // An empty table is just a count of zero. As the default of the table writers below, it lets a
    // test set only the table it is about while the content keeps its full sequence of fields.
    static void NoEntry(RkSerialization& stream) { stream.WriteUnsignedInteger(0); }

    // Globals content by hand, without fonts and own tables.
    struct Tables {
        // Colour indices in styles and patterns do not count colours but step by three: the first
        // colour here is index 0, the second is index 3.
        std::vector<RkRgbColor> colours;
        std::vector<RkCategory1LineStyle> styles;
        // The count written in place of the colours' own.
        std::int64_t colourCount = -1;
        // Each of these writers has to put its own entry count first and then exactly that many
        // entries, because Content adds nothing around them. A wrong count would shift the tables
        // that follow.
        Writer pictures = NoEntry;
        Writer textureDefinitions = NoEntry;
        Writer materials = NoEntry;
        Writer fillPatterns = NoEntry;
        Writer coordinateSystems = NoEntry;
        // Registers what the styles refer to in the writing context.
        std::function<void(RkSerializationWriteContext&)> prepare;
    };
    // Writes the fields in the fixed order in which ReadGlobalsContent takes them. Nothing in the
    // bits names a table, so a table moved or left out here would be read as its neighbour. Fill
    // patterns come after the line styles that may refer to them, which is why the reader can
    // settle such a reference only later.
    static std::vector<std::uint8_t> Content(const Tables& tables) {
        PrcEntityWriter writer(kVersion);
        RkSerializationWriteContext& context = writer.context;
        // Registration has to come before the writing, and Build after the registration: together
        // they settle which file index a session index is written as. Tests without prepare
        // register nothing, and their indices go out as set, plus one: a pattern index of 5 is
        // written as 6.
        if (tables.prepare) {
            tables.prepare(context);
            context.GraphicsTables().Build(nullptr);
        }
        return writer.Write([&](RkSerialization& stream) {
            // Chord ratio first, then angle. Both differ from the 2000 and 40 that a context
            // without file structure writes, so a test that finds 600 and 20 knows that they came
            // from this content.
            stream.WriteDouble(600.0);
            stream.WriteDouble(20.0);
            // Only the count is replaced; the loop below still writes the colours the test gave.
            // The field is 64 bits wide so that -1 can mean "not set" while 0xFFFFFFFF remains a
            // count a test can ask for.
            stream.WriteUnsignedInteger(tables.colourCount >= 0 ? static_cast<std::uint32_t>(tables.colourCount)
                                                                : static_cast<std::uint32_t>(tables.colours.size()));
            for (const RkRgbColor& colour : tables.colours) {
                colour.Serialize(stream);
            }
            tables.pictures(stream);
            tables.textureDefinitions(stream);
            tables.materials(stream);
            NoEntry(stream);  // line patterns
            stream.WriteUnsignedInteger(static_cast<std::uint32_t>(tables.styles.size()));
            for (RkCategory1LineStyle style : tables.styles) {
                style.WritePRC(stream);
            }
            tables.fillPatterns(stream);
            tables.coordinateSystems(stream);
            // Standards.
            NoEntry(stream);
        });
    }

    // A plain-bit reader without linked context, so that the own tables
    // close the content.
    struct Reader {
        // The stream is built over the buffer of bytes and then gets the address of context.
        // Members are initialised in the order of their declaration, not of this list, so bytes
        // and context must stay declared before stream; with stream first, it would be built from
        // a vector that does not exist yet.
        explicit Reader(std::vector<std::uint8_t> data)
            : bytes(std::move(data)),
              context(kVersion),
              stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
            stream.SetReadContext(&context);
        }
        // Gives 1 for a complete read and 0 for a failed one. The flag is true by default because
        // Content writes no font table; with false the reader would take the colour count for the
        // start of one.
        std::uint32_t Read(bool withoutFonts = true) { return ReadGlobalsContent(context, stream, withoutFonts); }
        std::vector<std::uint8_t> bytes;
        RkDeserializationContext context;
        RkDeserialization stream;
    };
};

TEST_F(GlobalsSectionTest, AContextWithoutFileStructureWritesTheDefaultTessellationValues) {
    RkSerializationWriteContext context(kVersion);
    const std::vector<std::uint8_t> bits =
        SerializedBits(context, [&](RkSerialization& stream) { WriteGlobalsContent(context, stream, true); });
    // The two doubles open the content, before any table, so a bare stream without read context is
    // enough to fetch them.
    RkDeserialization in(bits.data(), static_cast<std::uint32_t>(bits.size()), 1);
    double ratio = 0.0;
    double angle = 0.0;
    ASSERT_EQ(in.ReadDouble(ratio), 1u);
    ASSERT_EQ(in.ReadDouble(angle), 1u);
    EXPECT_EQ(ratio, 2000.0);
    EXPECT_EQ(angle, 40.0);
}

TEST_F(GlobalsSectionTest, EmptyTablesTravelWithAndWithoutFonts) {
    // Indexed by the flag: slot 0 is the content with fonts, slot 1 the one without. Comparing the
    // two at the end shows that the flag really leaves something out, which two successful reads
    // alone would not.
    std::size_t sizes[2] = {0, 0};
    for (const bool withoutFonts : {false, true}) {
        SCOPED_TRACE(withoutFonts);
        PrcEntityWriter writer;
        // Not the default of 2000, so finding 123 after the read proves that the value travelled.
        writer.structure->GetFileStructureGlobals()->TessellationParameters().SizeToChordRatio = 123.0;
        // The linked context has no linked context: its content ends with
        // the own tables.
        RkSerializationWriteContext& linked = *writer.context.GetLinkedContext();
        const std::vector<std::uint8_t> bits = SerializedBits(
            linked, [&](RkSerialization& stream) { WriteGlobalsContent(linked, stream, withoutFonts); });
        sizes[withoutFonts ? 1 : 0] = bits.size();
        Reader reader(bits);
        // The tessellation values read go into the globals of the context's file structure, so the
        // context is given one before the read.
        reader.context.FileStructureRecord().SetFileStructure(new RkFileStructure());
        ASSERT_EQ(reader.Read(withoutFonts), 1u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        EXPECT_EQ(reader.context.FileStructureRecord()
                      .FileStructure()
                      ->GetFileStructureGlobals()
                      ->TessellationParameters()
                      .SizeToChordRatio,
                  123.0);
    }
    EXPECT_LT(sizes[1], sizes[0]);
}

// The font table (field 7) stays out with the without-fonts flag. The own
// tables (field 17) only a context without linked context writes, so in a
// file only the extension block holds them: the markup text and dimension
// tables unless the flag is set, the standards count whatever the flag.
TEST_F(GlobalsSectionTest, FontsAndOwnTablesTravelAsTheFlagAndTheLinkedContextSay) {
    // Written directly behind the content. Reading it back intact shows that the reader consumed
    // exactly the bits the writer produced, no table too many or too few, which a return value of
    // 1 does not show.
    constexpr std::uint32_t kSentinel = 0x5A5A5;
    struct Row {
        const char* name;
        bool linked;
        bool withoutFonts;
        bool fontTable;
        bool markupTables;
    };
    // The four rows are the combinations of the two conditions. The font table depends on the flag
    // alone, while the markup tables need both a context without linked context and the flag
    // unset, so they appear in one row only.
    const Row rows[] = {
        {"standard content", true, false, true, false},
        {"standard content without fonts", true, true, false, false},
        {"extension block", false, false, true, true},
        {"extension block without fonts", false, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PrcEntityWriter writer;
        // The writer's context has a linked context and the linked one has none of its own, so
        // choosing between them chooses whether own tables are written. The assertion below makes
        // sure that the two have the shape the row names.
        RkSerializationWriteContext& context = row.linked ? writer.context : *writer.context.GetLinkedContext();
        ASSERT_EQ(context.GetLinkedContext() != nullptr, row.linked);
        // One mark for each table: the family name travels in the font table, the font name in the
        // markup tables. Each can therefore be found or missed on its own when the row is read
        // back.
        context.MarkupGlobals().DefaultFontFamilyName = RkString(u"Family");
        context.MarkupGlobals().AddFontName(RkString(u"Marker"));
        const std::vector<std::uint8_t> bits = SerializedBits(context, [&](RkSerialization& stream) {
            WriteGlobalsContent(context, stream, row.withoutFonts);
            stream.WriteUnsignedInteger(kSentinel);
        });

        // Field 7 stands right after the two doubles: the family name, then
        // the count of font families, none here.
        {
            std::vector<std::uint8_t> copy = bits;
            RkDeserializationContext plain(kVersion);
            RkDeserialization fields(copy.data(), static_cast<std::uint32_t>(copy.size()), 1);
            fields.SetReadContext(&plain);
            double value = 0;
            ASSERT_EQ(fields.ReadDouble(value), 1u);
            ASSERT_EQ(fields.ReadDouble(value), 1u);
            // Without the font table the next number is already the colour count, so the same
            // final check holds for both kinds of row. The counts start at 99 so that a read that
            // leaves its argument untouched cannot pass for a zero.
            if (row.fontTable) {
                RkString family;
                std::uint32_t families = 99;
                ASSERT_EQ(fields.ReadString(family), 1u);
                EXPECT_EQ(family.Compare(u"Family"), 0);
                ASSERT_EQ(fields.ReadUnsignedInteger(families), 1u);
                EXPECT_EQ(families, 0u);
            }
            std::uint32_t colours = 99;
            ASSERT_EQ(fields.ReadUnsignedInteger(colours), 1u);
            EXPECT_EQ(colours, 0u);
        }

        // Read back by a context of the same shape, the sentinel follows.
        Reader reader(bits);
        // The reader decides by its own linked context whether own tables follow. Without one
        // here, it would take the sentinel's bits for the start of tables that the linked rows
        // never wrote.
        if (row.linked) {
            reader.context.CreateLinkedContext();
        }
        ASSERT_EQ(reader.Read(row.withoutFonts), 1u);
        std::uint32_t sentinel = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, kSentinel);
        const MarkupGlobalsTables& read = reader.context.MarkupGlobals();
        // Comparing against the row's flag checks both directions: the name must arrive where its
        // table was written and must be absent where it was not.
        EXPECT_EQ(read.DefaultFontFamilyName.Compare(u"Family") == 0, row.fontTable);
        EXPECT_EQ(read.FindFontName(RkString(u"Marker")) >= 0, row.markupTables);
    }
}

// The own tables end with the file's standards, written whole: read back into
// a session that lost them, an equal standard takes a session position.
TEST_F(GlobalsSectionTest, StandardsTravelInTheOwnTables) {
    constexpr std::uint32_t kSentinel = 0x5A5A5;
    RkgCountedPtr<RkStandardGeneral> standard(new RkStandardGeneral());
    standard->SetName(RkString(u"DIN"));
    RkgCountedPtr<RkStandardAttribDouble> gap(new RkStandardAttribDouble(RkString(u"gap")));
    gap->SetValue(0.25);
    standard->AddAttribute(RkgCountedPtr<RkStandardAttrib>(gap.GetPointer()));
    // The session position is what PrepareWriteStandard takes below; a standard that is in the
    // session but not registered with the context would not be asked for by this test's write.
    const std::int32_t position =
        FindOrAddEqualEntry(Session().Standards(), RkgCountedPtr<RkStandard>(standard.GetPointer()));
    PrcEntityWriter writer;
    // The linked context is used because it has no linked context itself, and only such a context
    // writes the own tables that hold the standards.
    RkSerializationWriteContext& context = *writer.context.GetLinkedContext();
    context.PrepareWriteStandard(position);
    // Run twice on the same context, once for the status and once for the bits, so it must give
    // the same content each time.
    const auto write = [&](RkSerialization& stream) {
        WriteGlobalsContent(context, stream, true);
        stream.WriteUnsignedInteger(kSentinel);
    };
    EXPECT_EQ(palvex::test::StatusAfterWrite(context, write), 0u);
    const std::vector<std::uint8_t> bits = SerializedBits(context, write);
    // With the session's standards gone, the one found after the read can only come from the bits.
    // The local counted pointer keeps the original alive for the comparison at the end.
    Session().Standards().Clear();
    Reader reader(bits);
    ASSERT_EQ(reader.Read(true), 1u);
    std::uint32_t sentinel = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, kSentinel);
    const RkgArray<std::uint32_t>& positions = reader.context.GraphicsRemap().Standards;
    ASSERT_EQ(positions.size, 1u);
    // The remap holds a position in the session's list, not the standard itself, so the entry is
    // fetched from there before it is compared.
    const RkStandard* read = Session().Standards().GetAt(static_cast<std::int32_t>(positions.data[0]));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsEqual(standard.GetPointer()));
}

TEST_F(GlobalsSectionTest, TheTablesEntryWritesAndReadsTheFormOfTheStreamsVersion) {
    const std::uint32_t red = Session().Colors().StoreColor(1, 0, 0);
    RkCategory1LineStyle style;
    style.SetLineColorIndex(red);
    style.SetWidth(3.0f);
    const std::uint16_t styleIndex = Session().LineStyles().FindOrAdd(style, nullptr);
    // 6299 is the last version before the tables take the form of the globals content, so the pair
    // covers both sides of that boundary.
    for (const std::uint32_t version : {kVersion, 6299u}) {
        SCOPED_TRACE(version);
        RkSerializationWriteContext context(version);
        // The style is registered first and PrepareGlobalsSection follows, since it works on what
        // the context has been told to write. Called the other way round, it would run before
        // there is a style to provide for.
        context.PrepareWriteLineStyle(styleIndex);
        PrepareGlobalsSection(context);
        const std::vector<std::uint8_t> bits =
            SerializedBits(context, [&](RkSerialization& stream) { WriteGlobalsTables(stream, true); });
        // A second context with the same registrations gives the content to compare with, so that
        // nothing the first write may have left in its context can affect the comparison.
        RkSerializationWriteContext again(version);
        again.PrepareWriteLineStyle(styleIndex);
        PrepareGlobalsSection(again);
        const std::vector<std::uint8_t> content =
            SerializedBits(again, [&](RkSerialization& stream) { WriteGlobalsContent(again, stream, true); });
        // From 6300 the tables are the globals content itself.
        EXPECT_EQ(bits == content, version >= 6300);

        std::vector<std::uint8_t> copy = bits;
        RkDeserializationContext read(version);
        RkDeserialization stream(copy.data(), static_cast<std::uint32_t>(copy.size()), 1);
        stream.SetReadContext(&read);
        ASSERT_EQ(ReadGlobalsTables(stream, true), 1u);
        EXPECT_EQ(stream.GetStatus(), 0u);
        ASSERT_EQ(read.GraphicsRemap().LineStyles.size, 1u);
        // The session still holds the style that was written, so the one read back must join that
        // entry instead of adding a new one. This covers the colour too, because a style with
        // another colour index would not be equal.
        EXPECT_EQ(read.GraphicsRemap().LineStyles.data[0], styleIndex);
    }
}

// A file's colours keep their doubles: only bit-equal ones share an entry,
// even within one 8-bit step of each other.
TEST_F(GlobalsSectionTest, FileColoursShareASessionEntryOnlyWhenEqual) {
    struct Row {
        float offset;
        bool same;
    };
    // The offset moves only the red part of the second colour. One step is 1/255: a comparison
    // rounded to 8 bits could merge 0.5 with its neighbour, so that row is the one that tells
    // exact comparison from rounded.
    const Row rows[] = {{0.0f, true}, {1.0f / 255, false}, {3.0f / 255, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        Tables tables;
        tables.colours = {RkRgbColor(0.5f, 0.5f, 0.5f), RkRgbColor(0.5f + row.offset, 0.5f, 0.5f)};
        Reader reader(Content(tables));
        ASSERT_EQ(reader.Read(), 1u);
        const RkgArray<std::uint32_t>& colours = reader.context.GraphicsRemap().Colors;
        // Two colours make six slots, three for each. Only slots 0 and 3 name a colour and hold a
        // session index, itself a multiple of three; the slots between them stay kNone, so an
        // index such as 1 or 5 translates to nothing.
        ASSERT_EQ(colours.size, 6u);
        EXPECT_EQ(colours.data[0] % 3, 0u);
        EXPECT_EQ(colours.data[1], kNone);
        EXPECT_EQ(colours.data[5], kNone);
        EXPECT_EQ(colours.data[0] == colours.data[3], row.same);
    }
}

TEST_F(GlobalsSectionTest, LineStylesTranslateTheirColourAndPattern) {
    RkCategory1LineStyle coloured;
    coloured.SetLineColorIndex(3);  // the second file colour
    coloured.SetWidth(2.0f);
    // The solid line is written as the first pattern, which a file without
    // patterns does not have.
    RkCategory1LineStyle solid;
    // Only the width is set, which leaves the pattern at the solid line and keeps this style
    // different from the first.
    solid.SetWidth(3.0f);
    Tables tables;
    tables.colours = {RkRgbColor(0, 0, 0), RkRgbColor(0, 1, 0)};
    tables.styles = {coloured, solid};
    Reader reader(Content(tables));
    ASSERT_EQ(reader.Read(), 1u);
    const ReadGraphicsRemap& remap = reader.context.GraphicsRemap();
    ASSERT_EQ(remap.LineStyles.size, 2u);
    const RkCategory1LineStyles& session = Session().LineStyles();
    const RkCategory1LineStyle& first = session.Styles().data[remap.LineStyles.data[0]];
    // File index 3 must have become whatever session index slot 3 of the colour remap holds.
    // Comparing with the remap and not with a number keeps the check valid whatever colours the
    // session had before.
    EXPECT_EQ(first.ColorField(), remap.Colors.data[3]);
    EXPECT_EQ(first.Width(), 2.0f);
    // Pattern index 0 is accepted although the file has no line pattern, unlike the index 5 that
    // the next test uses. A bounds check that refused every index past an empty table would break
    // plain solid lines.
    EXPECT_EQ(session.Styles().data[remap.LineStyles.data[1]].GetLinePatternIndex(), 0u);
}

// An index of the globals that names no entry of its table fails the read
// where it was read, naming the entity that holds it: read as none, the
// style or material would lose what the file gave it.
TEST_F(GlobalsSectionTest, AGlobalsIndexThatNamesNothingFailsTheRead) {
    RkCategory1LineStyle badPattern;
    badPattern.SetLinePatternIndex(5);  // the file has no line pattern
    RkCategory1LineStyle badColour;
    badColour.SetLineColorIndex(30);
    RkCategory1LineStyle betweenColours;
    // Within range but not a multiple of three: the two colours sit at 0 and 3, so 4 points
    // between entries. A reader that checked only the upper limit would let it through.
    betweenColours.SetLineColorIndex(4);
    RkCategory1LineStyle badMaterial;
    badMaterial.SetLineMaterialIndex(1);
    // Makes a material table of two entries, a generic material at file index 0 and a texture
    // application at 1. The arguments differ in form: generic and next are plain indices and get
    // their plus one here, while definition is written as given and is already biased, so 0 means
    // none and 3 means index 2.
    const auto applications = [](std::uint32_t generic, std::uint32_t next, std::uint32_t definition) {
        return [=](RkSerialization& stream) {
            stream.WriteUnsignedInteger(2);
            RkMaterialGeneric material(0, 0, 0, 0, 0.5f, 1, 1, 1, 1);
            material.WritePRC(stream);
            RkTextureApplication application;
            // The application's fields are written one by one after its type code and base
            // content, so that its indices can be set to values that name nothing.
            stream.WriteUnsignedInteger(711);
            application.WriteBaseContent(stream);
            stream.WriteUnsignedInteger(generic + 1);
            stream.WriteUnsignedInteger(definition);
            stream.WriteUnsignedInteger(next == kNone ? 0 : next + 1);
            stream.WriteUnsignedInteger(0);
        };
    };
    // A session material and two session patterns, so that a write can name
    // them: the file then lacks the tables they would be in.
    const std::uint32_t material = Session().Materials().StoreMaterial(
        RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(0, 0, 0, 0, 0.25f, 1, 1, 1, 1)), false, nullptr);
    for (const float shade : {0.2f, 0.4f}) {
        RkgCountedPtr<RkPattern> pattern(new RkSolidPattern());
        static_cast<RkSolidPattern*>(pattern.GetPointer())
            ->SetColorIndex(Session().Colors().StoreColor(shade, shade, shade));
        Session().Patterns().FindOrAdd(pattern, nullptr);
    }
    // Picture index 1 is the second session pattern from the loop above. Its row registers only
    // that pattern, so it becomes file index 0 and is written as 1, the "biased 1" in the expected
    // reason.
    RkCategory1LineStyle pictured;
    pictured.SetVPictureIndex(1);
    // The pattern carries the session's material index and relies on its row to register that
    // material. As the only one registered it gets file index 0, which the reason quotes, while
    // the material table of the content stays empty.
    const auto solidOfMaterial = [material](RkSerialization& stream) {
        stream.WriteUnsignedInteger(1);
        RkSolidPattern pattern;
        pattern.SetMaterialIndex(material);
        pattern.WritePRC(stream);
    };
    // The first five members are given in every row; the later ones have defaults so that a row
    // names them only when it needs them. They are filled by position, so a new member belongs at
    // the end, or the rows below shift.
    struct Row {
        const char* name;
        std::vector<RkCategory1LineStyle> styles;
        Writer materials;
        std::uint32_t entity;
        const char* reason;
        std::function<void(RkSerializationWriteContext&)> prepare = nullptr;
        Writer fillPatterns = NoEntry;
        Writer pictures = NoEntry;
        Writer textureDefinitions = NoEntry;
    };
    // Two session pictures a write can name, and a file whose picture list
    // holds one picture: a definition of the second names none of the file's.
    const auto storePicture = [](std::uint32_t width) {
        RkgCountedPtr<RkPicture> picture;
        RkPicture::CreateRaw(0, RkgArray<std::uint8_t>(), width, 1, picture);
        return Session().Pictures().StorePicture(picture, nullptr);
    };
    const std::uint32_t firstPicture = storePicture(1);
    const std::uint32_t secondPicture = storePicture(2);
    ASSERT_NE(firstPicture, secondPicture);
    // The order of the two calls matters: the first picture becomes file index 0 and the second 1.
    // A definition of the second is therefore written as 2, one past the single picture that
    // onePicture puts into the file.
    const auto registerPictures = [=](RkSerializationWriteContext& context) {
        context.PrepareWritePicture(firstPicture);
        context.PrepareWritePicture(secondPicture);
    };
    const Writer onePicture = [](RkSerialization& stream) {
        stream.WriteUnsignedInteger(1);
        RkPicture picture;
        picture.WritePRC(stream);
    };
    const auto definitionOf = [](std::uint32_t picture) {
        return [picture](RkSerialization& stream) {
            RkTextureDefinition* made = nullptr;
            // A failed assertion leaves only this lambda, not the test. Neither count nor
            // definition would then be written, and the failures reported further down would
            // follow from that.
            ASSERT_EQ(RkTextureDefinition::Create(picture, 2, 0, 0, nullptr, 1, RkgArray<double>(),
                                                  RkgArray<std::uint8_t>(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
                                                  1, nullptr, made),
                      0u);
            // Takes hold of the raw pointer that Create hands back, so the definition is released
            // when the lambda ends.
            const RkgCountedPtr<RkTextureDefinition> definition(made);
            stream.WriteUnsignedInteger(1);
            definition->WritePRC(stream);
        };
    };
    // The reasons are compared word for word and quote the index in the form the reader has it at
    // that point: the line style's pattern 5 appears as "biased 6", the application's generic
    // material 4 as plain 4. Changing a message or a table size in tablesOf means changing the
    // text here.
    const Row rows[] = {
        {"a pattern past the line patterns", {badPattern}, NoEntry, 701,
         "the line style's pattern index (biased 6) names none of the 0 line patterns"},
        {"a colour past the colours", {badColour}, NoEntry, 701,
         "the line style's colour index (biased 31) names none of the 2 colours"},
        {"a colour between two colours", {betweenColours}, NoEntry, 701,
         "the line style's colour index (biased 5) names none of the 2 colours"},
        {"a material past the materials", {badMaterial}, NoEntry, 701,
         "the line style's material index (biased 2) names none of the 0 materials"},
        {"an application's generic material past the table", {}, applications(4, kNone, 0), 711,
         "the texture application's generic material index (4) names none of the 2 materials"},
        {"an application's next application past the table", {}, applications(0, 7, 0), 711,
         "the texture application's next application index (7) names none of the 2 materials"},
        {"an application's texture definition past the definitions", {}, applications(0, kNone, 3), 711,
         "the texture application's definition index (biased 3) names none of the 0 texture definitions"},
        {"a picture style's fill pattern past the fill patterns", {pictured}, NoEntry, 701,
         "the line style's picture pattern index (biased 1) names none of the 0 fill patterns",
         [](RkSerializationWriteContext& context) { context.PrepareWritePattern(1); }},
        {"a solid pattern's material past the materials", {}, NoEntry, 725,
         "the solid pattern's material index (0) names none of the 0 materials",
         [material](RkSerializationWriteContext& context) {
             context.PrepareWriteMaterial(static_cast<std::int32_t>(material));
         },
         solidOfMaterial},
        {"a texture definition's picture past the pictures", {}, NoEntry, 712,
         "the texture definition's picture index (biased 2) names none of the 1 pictures", registerPictures,
         NoEntry, onePicture, definitionOf(secondPicture)},
    };
    const auto tablesOf = [](const Row& row) {
        Tables tables;
        // Two colours in every row, which is the "2 colours" of the expected reasons. The other
        // tables are empty unless the row fills them.
        tables.colours = {RkRgbColor(0, 0, 0), RkRgbColor(0, 1, 0)};
        tables.styles = row.styles;
        tables.materials = row.materials;
        tables.prepare = row.prepare;
        tables.fillPatterns = row.fillPatterns;
        tables.pictures = row.pictures;
        tables.textureDefinitions = row.textureDefinitions;
        return tables;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reader reader(Content(tablesOf(row)));
        // A refused index has to show in three places: the return value, the status of the stream,
        // and the read place with the type code of the entity that held the index and the reason.
        // The entity is the holder, so a bad colour reports the line style's 701 and not the
        // colour.
        EXPECT_EQ(reader.Read(), 0u);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
        EXPECT_EQ(reader.stream.ReadPlace().FailedEntityType, row.entity);
        EXPECT_EQ(reader.stream.ReadPlace().Reason, row.reason);
    }
    // The picture the file holds reads, and the definition takes its session
    // index.
    const Row named = {"a texture definition's picture", {}, NoEntry, 0, "", registerPictures, NoEntry, onePicture,
                       definitionOf(firstPicture)};
    Reader reader(Content(tablesOf(named)));
    ASSERT_EQ(reader.Read(), 1u);
    const ReadGraphicsRemap& remap = reader.context.GraphicsRemap();
    ASSERT_EQ(remap.Pictures.size, 1u);
    ASSERT_EQ(remap.TextureDefinitions.size, 1u);
    RkgCountedPtr<RkTextureDefinition> read;
    Session().TextureDefinitions().GetTextureDefinitionCopy(
        read, static_cast<std::int32_t>(remap.TextureDefinitions.data[0]), nullptr);
    ASSERT_TRUE(read);
    // The stored definition must refer to the picture by its session index. Left untranslated, it
    // would hold 0 and point at whichever picture the session has there.
    EXPECT_EQ(read->GetPictureIndex(), remap.Pictures.data[0]);
}

TEST_F(GlobalsSectionTest, AnEntityOfAnotherKindInThePictureListIsReadPastAndTranslatesToNone) {
    Tables tables;
    tables.pictures = [](RkSerialization& stream) {
        stream.WriteUnsignedInteger(2);
        // A line pattern where a picture belongs, then a picture.
        RkLinePattern pattern;
        pattern.WritePRC(stream);
        RkPicture picture;
        picture.WritePRC(stream);
    };
    Reader reader(Content(tables));
    ASSERT_EQ(reader.Read(), 1u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);
    const RkgArray<std::uint32_t>& pictures = reader.context.GraphicsRemap().Pictures;
    // The misplaced entity keeps its slot. If it were dropped, the real picture would move from 1
    // to 0 and every later reference to file index 1 would miss it.
    ASSERT_EQ(pictures.size, 2u);
    EXPECT_EQ(pictures.data[0], kNone);
    EXPECT_LT(pictures.data[1], Session().Pictures().Count());
}

TEST_F(GlobalsSectionTest, PicturePatternStylesTakeTheFillPatternsSessionIndexOnceThoseAreRead) {
    // Two session patterns before the file's, so that its index is not its
    // file index; the style names the second.
    const std::uint32_t red = Session().Colors().StoreColor(0.9f, 0.1f, 0.1f);
    const std::uint32_t green = Session().Colors().StoreColor(0.1f, 0.9f, 0.1f);
    for (const std::uint32_t colour : {red, green}) {
        RkgCountedPtr<RkPattern> pattern(new RkSolidPattern());
        static_cast<RkSolidPattern*>(pattern.GetPointer())->SetColorIndex(colour);
        Session().Patterns().FindOrAdd(pattern, nullptr);
    }
    RkCategory1LineStyle named;
    // The index changes twice on its way: session pattern 1 is the only one registered and is
    // written as file index 0; the file's single pattern then joins the session as entry 2, and
    // the style must end up with 2. Three different numbers make a missed translation visible.
    named.SetVPictureIndex(1);
    named.SetWidth(5.0f);
    Tables tables;
    tables.colours = {RkRgbColor(0, 0, 0), RkRgbColor(0.25f, 0.5f, 0.75f)};
    tables.styles = {named};
    tables.prepare = [](RkSerializationWriteContext& context) { context.PrepareWritePattern(1); };
    tables.fillPatterns = [](RkSerialization& stream) {
        stream.WriteUnsignedInteger(1);
        RkSolidPattern pattern;
        pattern.SetColorIndex(3);
        pattern.WritePRC(stream);
    };
    Reader reader(Content(tables));
    ASSERT_EQ(reader.Read(), 1u);
    const ReadGraphicsRemap& remap = reader.context.GraphicsRemap();
    ASSERT_EQ(remap.Patterns.size, 1u);
    EXPECT_EQ(remap.Patterns.data[0], 2u);
    ASSERT_EQ(remap.LineStyles.size, 1u);
    const RkCategory1LineStyle& style = Session().LineStyles().Styles().data[remap.LineStyles.data[0]];
    // The style has to remain a picture style with its width of 5 after its index is filled in, so
    // the late translation must change the index and nothing else.
    EXPECT_TRUE(style.IsVPicture());
    EXPECT_EQ(style.GetVPictureIndex(), 2u);
    EXPECT_EQ(style.Width(), 5.0f);
    // The pattern's colour is the session's colour for the file's second.
    RkgCountedPtr<RkPattern> stored;
    Session().Patterns().GetPattern(2, stored);
    ASSERT_TRUE(stored);
    EXPECT_EQ(static_cast<RkSolidPattern*>(stored.GetPointer())->GetField(), remap.Colors.data[3]);
}

TEST_F(GlobalsSectionTest, OnlyCoordinateSystemsJoinTheSessionsTable) {
    RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem(new RkGeneralTransformation3d()));
    RkgArray<Point3> points;
    points.Append(Point3(1, 2, 3));
    RkgCountedPtr<RkPointSet> set(new RkPointSet(points));
    // A wire item, the slot's other way of holding what is no system.
    points.Append(Point3(4, 5, 6));
    RkgCurve* line = nullptr;
    ASSERT_EQ(MakePolyline(points, 3, line), 0);
    // The counted pointer takes the new polyline before the next assertion can end the test, so it
    // is released on that path as well.
    RkgCountedPtr<RkgCurve> held(line);
    RkgCountedPtr<RkCurve> curve(new RkCurve());
    ASSERT_EQ(curve->SetCurve(line), 0u);
    Tables tables;
    // Each item is prepared in the writing context before it is written; the null entry has
    // nothing to prepare.
    tables.prepare = [&](RkSerializationWriteContext& context) {
        system->PrepareWritePRC(context);
        set->PrepareWritePRC(context);
        curve->PrepareWritePRC(context);
    };
    // The one real system stands second, between a point set and a null entry, with the wire item
    // last. Its slot is right only if the reader gets past each kind of wrong entry and still
    // counts it.
    tables.coordinateSystems = [&](RkSerialization& stream) {
        stream.WriteUnsignedInteger(4);
        WritePrcRepresentationItem(stream, set.GetPointer());
        WritePrcRepresentationItem(stream, system.GetPointer());
        WritePrcRepresentationItem(stream, nullptr);
        WritePrcRepresentationItem(stream, curve.GetPointer());
    };
    const std::uint32_t before = Session().CoordinateSystems().size;
    Reader reader(Content(tables));
    ASSERT_EQ(reader.Read(), 1u);
    const RkgArray<std::uint32_t>& systems = reader.context.GraphicsRemap().CoordinateSystems;
    ASSERT_EQ(systems.size, 4u);
    EXPECT_EQ(systems.data[0], kNone);
    EXPECT_LT(systems.data[1], Session().CoordinateSystems().size);
    // Growth by exactly one shows that the three other entries left nothing in the session's
    // table, which the kNone slots alone would not prove.
    EXPECT_EQ(Session().CoordinateSystems().size, before + 1);
    EXPECT_EQ(systems.data[2], kNone);
    EXPECT_EQ(systems.data[3], kNone);
}

TEST_F(GlobalsSectionTest, TheFileTessellationValuesReachPrcReadParametersThatAskForThem) {
    for (const std::uint8_t take : {1, 0}) {
        SCOPED_TRACE(take);
        RkReadPrcParameters parameters;
        // This flag decides whether the file's values replace those already in the parameters. The
        // 1.0 and 2.0 set below match neither the file's 600 and 20 nor the defaults, so both
        // outcomes can be told apart.
        parameters.Flag2 = take;
        parameters.Tessellation.SizeToChordRatio = 1.0;
        parameters.Tessellation.Angle = 2.0;
        RkInfoLoadFile info(RkString(), &parameters);
        Reader reader(Content(Tables{}));
        // The reader finds the parameters through the load information in the stream's status
        // record, so it has to be in place before the read. Both objects are declared before the
        // reader and outlive it.
        reader.stream.GetStatusRecordSlot()->Record = &info;
        ASSERT_EQ(reader.Read(), 1u);
        EXPECT_EQ(parameters.Tessellation.SizeToChordRatio, take != 0 ? 600.0 : 1.0);
        EXPECT_EQ(parameters.Tessellation.Angle, take != 0 ? 20.0 : 2.0);
    }
}

// A texture application by its file indices: material, next application.
void WriteApplication(RkSerialization& stream, std::uint32_t generic, std::uint32_t next) {
    RkTextureApplication application;
    stream.WriteUnsignedInteger(711);
    application.WriteBaseContent(stream);
    stream.WriteUnsignedInteger(generic + 1);
    stream.WriteUnsignedInteger(0);
    stream.WriteUnsignedInteger(next == kNone ? 0 : next + 1);
    stream.WriteUnsignedInteger(0);
}

TEST_F(GlobalsSectionTest, TextureApplicationsAreStoredOnceTheApplicationTheyNameIs) {
    struct Row {
        const char* what;
        std::uint32_t firstNext;
        std::uint32_t secondNext;
        bool stored;
    };
    // File index 0 is the generic material, 1 and 2 are the applications. In the first row 1 names
    // 2, which comes later, so 2 must be stored before 1 can take its session index. In the second
    // row 1 waits for 2 and 2 for 1, so neither can go first.
    const Row rows[] = {
        {"a chain to a later one", 2, kNone, true},
        {"two naming each other", 2, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Tables tables;
        tables.colours = {RkRgbColor(0.3f, 0.6f, 0.9f)};
        tables.materials = [&](RkSerialization& stream) {
            stream.WriteUnsignedInteger(3);
            RkMaterialGeneric generic(0, 0, 0, 0, 0.5f, 1, 1, 1, 1);
            generic.WritePRC(stream);
            WriteApplication(stream, 0, row.firstNext);
            WriteApplication(stream, 0, row.secondNext);
        };
        Reader reader(Content(tables));
        // The read succeeds in both rows: applications that wait for each other are left without a
        // session entry but do not fail the section, unlike an index past the end of the table.
        ASSERT_EQ(reader.Read(), 1u);
        const RkgArray<std::uint32_t>& materials = reader.context.GraphicsRemap().Materials;
        ASSERT_EQ(materials.size, 3u);
        ASSERT_NE(materials.data[0], kNone);
        EXPECT_EQ(materials.data[1] != kNone, row.stored);
        if (!row.stored) {
            continue;
        }
        ASSERT_NE(materials.data[2], kNone);
        RkgCountedPtr<RkMaterial> first;
        Session().Materials().GetMaterial(static_cast<std::int32_t>(materials.data[1]), first);
        // The cast relies on file index 1 having been written as a texture application by
        // WriteApplication.
        const auto& application = static_cast<const RkTextureApplication&>(*first.GetPointer());
        EXPECT_EQ(application.GetNextTextureApplicationIndex(), materials.data[2]);
        EXPECT_EQ(application.GetMaterialGenericIndex(), materials.data[0]);
    }
}

TEST_F(GlobalsSectionTest, DamagedTablesFailWithAStatusAndNoOversizedAllocation) {
    Tables one;
    one.colours = {RkRgbColor(1, 0, 0)};
    const std::vector<std::uint8_t> whole = Content(one);
    // A colour count far beyond the bits left, and the largest one.
    for (const std::uint32_t count : {1000000u, 1431655766u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        Tables tables;
        tables.colourCount = count;
        Reader reader(Content(tables));
        EXPECT_EQ(reader.Read(), 0u);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
        EXPECT_EQ(reader.context.GraphicsRemap().Colors.size, 0u);
    }
    // Tries every prefix from the empty buffer up to the one that lacks two bytes; the prefix that
    // lacks only the last byte is not tried. Writing the condition as cut + 1 keeps it from
    // wrapping if whole were ever empty.
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        Reader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut));
        EXPECT_EQ(reader.Read(), 0u);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
    }
}

TEST_F(GlobalsSectionTest, ReferencedFileStructuresTravelByUuidAndComeBackAsPositions) {
    RkUuid first;
    first.Words[0] = 7;
    RkUuid second;
    second.Words[0] = 3;
    PrcEntityWriter writer;
    RkgCountedPtr<RkFileStructure> structures[2] = {RkgCountedPtr<RkFileStructure>(new RkFileStructure()),
                                                    RkgCountedPtr<RkFileStructure>(new RkFileStructure())};
    // At write time the structure with word 7 has position 0 and the one with word 3 has position
    // 1. The references appended below, 1 and then 0, therefore go out as the uuids 3 and 7.
    for (int i = 0; i < 2; ++i) {
        auto* child = new RkSerializationWriteContext(kVersion);
        child->FileStructureRecord().SetFileStructure(structures[i].GetPointer());
        child->FileStructureRecord().SetFileStructureUuid(i == 0 ? first : second);
        AddChildContext(writer.context, child);
    }
    writer.context.GetReferencedSubFiles().Append(1);
    writer.context.GetReferencedSubFiles().Append(0);
    const std::vector<std::uint8_t> bits = writer.Write(
        [&](RkSerialization& stream) { writer.structure->GetFileStructureGlobals()->WritePRC(stream); });

    // The read knows the file structures in another order.
    RkDeserializationContext master(kVersion);
    // Added in the opposite order, so a reader that kept the written positions would give 1 and 0
    // instead of the expected 0 and 1.
    for (const RkUuid& uuid : {second, first}) {
        auto* child = new RkDeserializationContext(kVersion);
        child->FileStructureRecord().SetFileStructure(new RkFileStructure());
        child->FileStructureRecord().SetFileStructureUuid(uuid);
        child->SetMaster(&master);
        master.AddFileStructureContext(child);
    }
    // Sorted once both contexts are in and before the section is read, because the read looks the
    // file structures up by uuid.
    master.SortFileStructureIndex();
    PrcEntityReader reader(bits, kVersion, false);
    // The context being read reaches the known file structures through its master; without this
    // link the uuids could not be turned into positions.
    reader.context.SetMaster(&master);
    std::uint32_t code = 0;
    // ReadPRC starts behind the type code, so whoever calls it has to take the code from the
    // stream first.
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    ASSERT_EQ(reader.context.FileStructureRecord().FileStructure()->GetFileStructureGlobals()->ReadPRC(reader.stream),
              1u);
    const RkgArray<std::uint32_t>& referenced = reader.context.ReferencedFileStructures;
    ASSERT_EQ(referenced.size, 2u);
    // Uuid 3 was written first and is now position 0, uuid 7 is position 1. The order of the
    // references is the file's, only their numbers are new.
    EXPECT_EQ(referenced.data[0], 0u);
    EXPECT_EQ(referenced.data[1], 1u);
}

TEST_F(GlobalsSectionTest, AUuidOfNoKnownFileStructureFailsTheSection) {
    PrcEntityWriter writer;
    const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& stream) {
        RkFileStructureGlobals& globals = *writer.structure->GetFileStructureGlobals();
        // The section is put together by hand without its type code, so the read below starts
        // directly with ReadPRC. One reference is announced, to a uuid that no context was given,
        // and regular content follows, so the unknown uuid is the only thing that can fail.
        globals.WriteBaseContent(stream);
        stream.WriteUnsignedInteger(1);
        RkUuid unknown;
        unknown.Words[0] = 99;
        unknown.Write(stream);
        WriteGlobalsContent(writer.context, stream, false);
    });
    PrcEntityReader reader(bits, kVersion);
    EXPECT_EQ(reader.context.FileStructureRecord().FileStructure()->GetFileStructureGlobals()->ReadPRC(reader.stream),
              0u);
    EXPECT_EQ(reader.Status(), 1u);
}

TEST_F(GlobalsSectionTest, TheSectionTravelsInBothModesAndAKeptBlockIsWrittenBackUnchanged) {
    PrcEntityWriter writer;
    writer.structure->GetFileStructureGlobals()->TessellationParameters().Angle = 12.5;
    PrepareGlobalsSection(writer.context);
    const std::vector<std::uint8_t> bits = writer.Write(
        [&](RkSerialization& stream) { writer.structure->GetFileStructureGlobals()->WritePRC(stream); });
    // With false the block of the linked context is read into tables; with true its bits are kept
    // as additional data on the globals under kPrcUserDataKey. The values before the block, such
    // as the angle, must arrive in either mode.
    for (const bool bitArrayOnly : {false, true}) {
        SCOPED_TRACE(bitArrayOnly);
        PrcEntityReader reader(bits, kVersion, bitArrayOnly);
        std::uint32_t code = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        ASSERT_EQ(code, 303u);
        RkFileStructure& read = *reader.context.FileStructureRecord().FileStructure();
        ASSERT_EQ(read.GetFileStructureGlobals()->ReadPRC(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        EXPECT_EQ(read.GetFileStructureGlobals()->TessellationParameters().Angle, 12.5);
        EXPECT_EQ(read.GetFileStructureGlobals()->GetAdditionalData(kPrcUserDataKey) != nullptr, bitArrayOnly);
        if (!bitArrayOnly) {
            continue;
        }
        // The block of the linked context comes back from the kept bits.
        PrcEntityWriter again;
        // The content takes its tessellation values from the structure of the writing context, not
        // from the globals that were read. Without the same 12.5 here the rewritten bits would
        // differ from the first ones.
        again.structure->GetFileStructureGlobals()->TessellationParameters().Angle = 12.5;
        RkFileStructureGlobals* globals = read.GetFileStructureGlobals();
        const std::vector<std::uint8_t> rewritten = again.Write([&](RkSerialization& stream) {
            // Follows the layout of the section step by step: type code, base content, no
            // referenced file structures, globals content, and then the kept bits where the linked
            // context's block would stand.
            stream.WriteUnsignedInteger(303);
            globals->WriteBaseContent(stream);
            stream.WriteUnsignedInteger(0);
            WriteGlobalsContent(again.context, stream, false);
            WriteBitArray(stream, kPrcUserDataKey, globals);
        });
        EXPECT_EQ(rewritten, bits);
        // The section's own writer puts the kept bits in place of the block.
        PrcEntityWriter third;
        third.structure->GetFileStructureGlobals()->TessellationParameters().Angle = 12.5;
        // Uses the globals that were read, since the kept bits hang on them, but the stream of a
        // fresh writer. Equal bits mean that nothing of a block kept unread is lost on the way
        // through.
        EXPECT_EQ(third.Write([&](RkSerialization& stream) { globals->WritePRC(stream); }), bits);
    }
}

TEST_F(GlobalsSectionTest, AMaterialStyleComesBackToTheSameSessionEntries) {
    const std::uint32_t blue = Session().Colors().StoreColor(0, 0, 1);
    // The material takes the same blue four times, so the file needs a single colour and the count
    // at the end has one possible source of growth.
    RkgCountedPtr<RkMaterial> generic(new RkMaterialGeneric(blue, blue, blue, blue, 0.5f, 1, 1, 1, 1));
    const std::uint32_t material = Session().Materials().StoreMaterial(generic, false, nullptr);
    RkCategory1LineStyle style;
    style.SetLineMaterialIndex(material);
    const std::uint16_t styleIndex = Session().LineStyles().FindOrAdd(style, nullptr);

    PrcEntityWriter writer;
    // Only the style is registered. PrepareGlobalsSection has to bring in the material that the
    // style names and the colour that the material names, or the indices in the file would point
    // at nothing.
    writer.context.PrepareWriteLineStyle(styleIndex);
    PrepareGlobalsSection(writer.context);
    const std::vector<std::uint8_t> bits = writer.Write(
        [&](RkSerialization& stream) { writer.structure->GetFileStructureGlobals()->WritePRC(stream); });
    PrcEntityReader reader(bits, kVersion, false);
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    ASSERT_EQ(reader.context.FileStructureRecord().FileStructure()->GetFileStructureGlobals()->ReadPRC(reader.stream),
              1u);
    const ReadGraphicsRemap& remap = reader.context.GraphicsRemap();
    ASSERT_EQ(remap.LineStyles.size, 1u);
    ASSERT_EQ(remap.Materials.size, 1u);
    // The session was not cleared, so equal entries are found again and the file's material maps
    // to the very index it was written from.
    EXPECT_EQ(remap.Materials.data[0], material);
    const RkCategory1LineStyle& back = Session().LineStyles().Styles().data[remap.LineStyles.data[0]];
    EXPECT_EQ(back.GetLineMaterialIndex(), material);
    // Blue was the last colour stored, so its index divided by three is its place and one more is
    // the number of colours: an index of 3 would mean two colours. A higher count would mean that
    // the read added blue a second time.
    EXPECT_EQ(Session().Colors().ColorCount(), blue / 3 + 1);
}

}  // namespace
