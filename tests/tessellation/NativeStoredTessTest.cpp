// The own format of the stored tessellations: the root's content, the face
// record with its colour forms, the bounding sphere, the stored, surface,
// face, calculated, raw and poly-face parts, the wire and 2D wire forms, the
// index arrays and the tessellation pointer. Each is written through a
// serialization at the version named and read back through the read core.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkStepIdentifier.h"
#include "serialization/tessellation/StoredTessStreaming.h"
#include "session/RkStepSession.h"
#include "support/CountingAllocator.h"
#include "support/NativeRecordReads.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/StyleIndices.h"
#include "tessellation/stored/RkAnyTessDataPointer.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"
#include "visual/styles/RkCategory1LineStyles.h"

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;
using palvex::test::Unsigned;
using storedtest::Fill;
using storedtest::Values;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A writer and a reader at version v and second version w (v when 0).
struct Versions {
    // Most cases give one number: {8227} means 8227 for both versions, while {6300, 7190} writes
    // at 6300 with 7190 as the second version.
    std::uint32_t v = 8227;
    std::uint32_t w = 0;
    // 0 stands for "same as v", so 0 itself cannot be used as a second version.
    std::uint32_t Second() const { return w != 0 ? w : v; }
};

// The one way in which most tests get their bytes. `setUp` runs on the finished context before
// `write`, which is where styles are registered or compression is switched on.
Bytes WriteAt(const Versions& at, const std::function<void(RkSerialization&)>& write,
              const std::function<void(PrcEntityWriter&)>& setUp = {}) {
    PrcEntityWriter writer(at.v);
    // Has to be set before writing, because a face record chooses the form of its style list by
    // the second version and not by the first.
    writer.context.FileInfo().SecondVersion = at.Second();
    // The remaps are sized before setUp runs, since setUp may register session styles in this
    // context, as Register does.
    writer.context.GraphicsTables().SizeRemaps();
    if (setUp) {
        setUp(writer);
    }
    return writer.Write(write);
}

struct Reader : PrcEntityReader {
    Reader(Bytes bytes, const Versions& at) : PrcEntityReader(std::move(bytes), at.v) {
        // The tests' bytes do not carry the second version, so the reader is given the one used
        // for writing. With another one it would expect a different form of the style list.
        context.FileInfo().SecondVersion = at.Second();
    }
};

// Skips the type id a concrete class writes first and checks it.
void ExpectTypeId(RkDeserialization& stream, std::uint32_t type) { EXPECT_EQ(Unsigned(stream), type); }

double ReadDoubleChecked(RkDeserialization& stream) {
    // The odd start value is one that no test expects, so a read that fails and leaves it alone
    // also shows up in the caller's comparison.
    double value = -12345.0;
    EXPECT_EQ(stream.ReadDouble(value), 1u);
    return value;
}

std::uint8_t ReadCharacterChecked(RkDeserialization& stream) {
    // 0xEE is preset for the same reason. The checks here are EXPECT because ASSERT needs a
    // function that returns void.
    std::uint8_t value = 0xEE;
    EXPECT_EQ(stream.ReadCharacter(value), 1u);
    return value;
}

std::uint8_t ReadBoolChecked(RkDeserialization& stream) {
    // 0xEE is neither 0 nor 1, so an untouched value cannot pass for a Bool.
    std::uint8_t value = 0xEE;
    EXPECT_EQ(stream.ReadBool(value), 1u);
    return value;
}

// Colour bytes: flag 0 (RGB), then the colours.
RkgArray<std::uint8_t> RgbColours(const std::vector<std::vector<std::uint8_t>>& colours) {
    // The flag byte comes first even without colours: an empty argument gives 1 byte, and two
    // colours give 1 + 2 x 3 = 7 bytes.
    RkgArray<std::uint8_t> out;
    out.Append(0);
    for (const auto& colour : colours) {
        for (std::uint8_t b : colour) {
            out.Append(b);
        }
    }
    return out;
}

const std::vector<std::uint8_t> kRed{255, 0, 0};
const std::vector<std::uint8_t> kGreen{0, 255, 0};

// A record with every field set away from its default.
RkAnySolidFaceTessData RichRecord(std::uint16_t firstStyle, std::uint16_t secondStyle) {
    RkAnySolidFaceTessData face;
    Fill(face.lineAttributes, {firstStyle, secondStyle});
    // Two repeated colours, so the block form is the shorter one and the record tests pass through
    // it.
    face.vertexColors = RgbColours({kRed, kRed, kGreen, kGreen});
    face.behaviour = 0x0321;
    // Word 1 is the one that travels: it leaves as the CadPersistentIdentifier of the step
    // identifier and comes back from there.
    face.carriedWords[1] = 77;
    face.startWire = 5;
    // One edge number belongs to each wire size, so both lists have two entries; the writer
    // asserts when there are fewer numbers. 0x8002 has its top bit set to show that all 16 bits
    // travel.
    Fill<std::uint16_t>(face.wireSizes, {3, 0x8002});
    Fill<std::uint32_t>(face.wireEdgeNumbers, {9, 0xFFFFFFFF});
    face.startExtraWire = 2;
    Fill<std::uint16_t>(face.extraWireSizes, {4});
    face.usedEntities = 0x0122;
    // As a signed 32-bit number this is -16. Below version 6300 positions travel as signed
    // Integers, so the value checks that the bits survive the detour.
    face.startTriangulated = 0xFFFFFFF0;
    // 0x40000003 does not fit into 16 bits, which would expose triangulated sizes cut down to the
    // width of the wire sizes.
    Fill<std::uint32_t>(face.triangulatedSizes, {1, 0x40000003});
    face.boundingSphere = RkBoundingSphere(1.0f, 2.0f, 3.0f, 4.5f);
    face.textureIndexCount = 2;
    return face;
}

// The expected styles are passed separately because the list can get shorter on its way: below
// second version 7190 one entry arrives where two were written.
void ExpectSameRecord(const RkAnySolidFaceTessData& read, const RkAnySolidFaceTessData& written,
                      const std::vector<std::uint16_t>& styles) {
    EXPECT_EQ(Values(read.lineAttributes), styles);
    EXPECT_EQ(Values(read.vertexColors), Values(written.vertexColors));
    EXPECT_EQ(read.behaviour, written.behaviour);
    EXPECT_EQ(read.carriedWords[1], written.carriedWords[1]);
    EXPECT_EQ(read.startWire, written.startWire);
    EXPECT_EQ(Values(read.wireSizes), Values(written.wireSizes));
    EXPECT_EQ(Values(read.wireEdgeNumbers), Values(written.wireEdgeNumbers));
    EXPECT_EQ(read.startExtraWire, written.startExtraWire);
    EXPECT_EQ(Values(read.extraWireSizes), Values(written.extraWireSizes));
    EXPECT_EQ(read.usedEntities, written.usedEntities);
    EXPECT_EQ(read.startTriangulated, written.startTriangulated);
    EXPECT_EQ(Values(read.triangulatedSizes), Values(written.triangulatedSizes));
    EXPECT_EQ(read.boundingSphere.center.x, written.boundingSphere.center.x);
    EXPECT_EQ(read.boundingSphere.center.z, written.boundingSphere.center.z);
    EXPECT_EQ(read.boundingSphere.radius, written.boundingSphere.radius);
    EXPECT_EQ(read.textureIndexCount, written.textureIndexCount);
}

// Two session styles, both registered in the writer and known to the
// reader's map under the same local indices.
class NativeStoredTessStyles : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        // The base set-up comes first, as RequireSession on the next line needs the session to
        // exist.
        SessionTest::SetUp();
        RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
        RkCategory1LineStyle a;
        a.SetTransparency(40);
        RkCategory1LineStyle b;
        b.SetTransparency(90);
        // The two styles differ in their transparency, so FindOrAdd gives them two separate
        // indices and a mix-up between them shows.
        first = styles.FindOrAdd(a, nullptr);
        second = styles.FindOrAdd(b, nullptr);
    }
    // The order of registration decides the file-local indices. Map has to append in the same
    // order, or the two styles would come back exchanged.
    void Register(PrcEntityWriter& writer) const {
        writer.context.PrepareWriteLineStyle(first);
        writer.context.PrepareWriteLineStyle(second);
    }
    // Plays the part of a style table read from the file: position 0 leads to `first`, position 1
    // to `second`.
    void Map(Reader& reader) const {
        reader.context.GraphicsRemap().LineStyles.Append(first);
        reader.context.GraphicsRemap().LineStyles.Append(second);
    }
    std::uint16_t first = 0;
    std::uint16_t second = 0;
};

}  // namespace

// ---- face record -------------------------------------------------------------

TEST_F(NativeStoredTessStyles, FaceRecordsRoundTripAtEveryWrittenGate) {
    // From 6284 every field the writer writes is read back in the same form;
    // the style list travels whole from second version 7190, else its first.
    const Versions gates[] = {{6284}, {6299}, {6300}, {7189}, {7190}, {8227}, {6300, 7190}, {8227, 7189}};
    const RkAnySolidFaceTessData written = RichRecord(first, second);
    // The pairs stand on both sides of 6300 and of 7190. {6300, 7190} and {8227, 7189} pull the
    // two versions apart, so a gate tested against the wrong one of them is caught.
    for (const Versions& at : gates) {
        SCOPED_TRACE(testing::Message() << at.v << "/" << at.Second());
        Reader reader(WriteAt(at, [&](RkSerialization& s) { EXPECT_EQ(written.Serialize(s), 1u); },
                              [&](PrcEntityWriter& w) { Register(w); }),
                      at);
        // Needed before the read: the record holds file-local indices, and they are turned into
        // session indices through this map.
        Map(reader);
        RkAnySolidFaceTessData read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        // At {8227, 7189} one style is expected although the first version is the newest; at
        // {6300, 7190} both are.
        const std::vector<std::uint16_t> styles =
            at.Second() >= 7190 ? std::vector<std::uint16_t>{first, second} : std::vector<std::uint16_t>{first};
        ExpectSameRecord(read, written, styles);
    }
}

TEST(NativeStoredTessColours, TheBlockIsChosenWhenItIsShorter) {
    struct Case {
        const char* name;
        RkgArray<std::uint8_t> colours;
        bool rgba;
        bool block;
    };
    std::vector<std::vector<std::uint8_t>> eight;
    // Nine colours that differ in their first byte, so no two neighbours are equal and the block
    // cannot save anything by repeats.
    for (std::uint8_t i = 0; i < 9; ++i) {
        eight.push_back({i, 1, 2});
    }
    // The copy has to be taken before pop_back, which then leaves eight colours in `eight`.
    const std::vector<std::vector<std::uint8_t>> nine = eight;
    eight.pop_back();
    RkgArray<std::uint8_t> rgba;
    // A leading 1 marks RGBA: the four bytes after it make one whole colour.
    rgba.Append(1);
    for (int i = 0; i < 4; ++i) {
        rgba.Append(9);
    }
    // The two limits next to each other: eight colours cost 25 x 8 - 1 = 199 bits against 24 x 8 +
    // 8 = 200, so the block wins by one bit; nine cost 224 against 224, and a tie goes to the
    // plain characters.
    const Case cases[] = {
        {"empty", RkgArray<std::uint8_t>(), false, false},
        {"flag byte only", RgbColours({}), false, false},
        // 24 + 1 + 25 + 1 = 51 bits against 8 x 13 = 104.
        {"red red green green", RgbColours({kRed, kRed, kGreen, kGreen}), false, true},
        // n distinct colours: 25 n - 1 bits against 24 n + 8.
        {"eight distinct", RgbColours(eight), false, true},
        {"nine distinct", RgbColours(nine), false, false},
        // One RGBA colour: 32 bits against 40.
        {"one rgba", rgba, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanOptimiseVertexColors(c.colours, c.rgba), c.block);
    }
}

TEST(NativeStoredTessColours, BothFormsAreLaidOutAsTheVersionWants) {
    RkAnySolidFaceTessData face;
    face.vertexColors = RgbColours({kRed, kRed, kGreen, kGreen});
    // 6299 and 6300 lie on the two sides of the change from signed to unsigned positions and of
    // the change in the Bool before the colours.
    for (const std::uint32_t v : {6299u, 6300u}) {
        SCOPED_TRACE(v);
        Reader reader(WriteAt({v}, [&](RkSerialization& s) { face.Serialize(s); }), {v});
        // Skip to the colours: style, behaviour, identifier, wires, extra
        // wires, used entities, triangulated sizes.
        std::uint16_t style = 0;
        // The second version equals v and is below 7190, so the style is one graphics index
        // without a list count, and one read gets past it.
        ASSERT_EQ(ReadGraphicsIndex(reader.stream, &style), 1);
        EXPECT_EQ(Unsigned(reader.stream), face.behaviour);
        RkIdentifierTriple ids;
        ASSERT_EQ(ReadStepIdentifier(ids, reader.stream), 1u);
        // Positions are Integers below 6300.
        const auto position = [&] {
            // Reads the field by its version and checks for 0. Below 6300 -1 is the start value,
            // so an untouched result does not pass.
            if (v < 6300) {
                std::int32_t value = -1;
                EXPECT_EQ(reader.stream.ReadInteger(value), 1u);
                EXPECT_EQ(value, 0);
            } else {
                EXPECT_EQ(Unsigned(reader.stream), 0u);
            }
        };
        // The seven reads from here are start wire, wire count, start extra wire, extra wire
        // count, used entities, start triangulated and triangulated count, all 0 in this default
        // record.
        position();
        EXPECT_EQ(Unsigned(reader.stream), 0u);
        position();
        EXPECT_EQ(Unsigned(reader.stream), 0u);
        EXPECT_EQ(Unsigned(reader.stream), 0u);
        position();
        EXPECT_EQ(Unsigned(reader.stream), 0u);
        // The count is in bytes without the leading flag: 4 colours x 3 = 12 of the 13 bytes. The
        // flag itself follows as the RGBA Bool.
        EXPECT_EQ(Unsigned(reader.stream), 12u);
        EXPECT_EQ(ReadBoolChecked(reader.stream), 0u) << "RGBA";
        // Below 6300 the choice (the block: 51 bits < 104); from 6300 a
        // Bool the block always follows.
        EXPECT_EQ(ReadBoolChecked(reader.stream), v < 6300 ? 1u : 0u);
        // The block gives the first colour in full and then one Bool for each further colour: true
        // repeats the colour before it, false is followed by a new one. Red, true, false, green,
        // true makes 24 + 1 + 25 + 1 = 51 bits.
        for (std::uint8_t b : kRed) {
            EXPECT_EQ(ReadCharacterChecked(reader.stream), b);
        }
        EXPECT_EQ(ReadBoolChecked(reader.stream), 1u);
        EXPECT_EQ(ReadBoolChecked(reader.stream), 0u);
        for (std::uint8_t b : kGreen) {
            EXPECT_EQ(ReadCharacterChecked(reader.stream), b);
        }
        EXPECT_EQ(ReadBoolChecked(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
    }
}

TEST(NativeStoredTessColours, EveryFormReadsBackAndNoWholeColourIsWrittenEmpty) {
    std::vector<std::vector<std::uint8_t>> nine;
    // Nine distinct colours are the smallest RGB case in which the block is no longer shorter, so
    // below 6300 this row goes out as plain characters. i x 3 stays at 24 or less and fits its
    // byte.
    for (std::uint8_t i = 0; i < 9; ++i) {
        nine.push_back({i, static_cast<std::uint8_t>(i * 3), 7});
    }
    RkgArray<std::uint8_t> rgba;
    rgba.Append(1);
    // Three RGBA colours of which the second repeats the first, so the block's repeat Bool is used
    // with four-byte colours too.
    for (std::uint8_t b : {1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8}) {
        rgba.Append(b);
    }
    RkgArray<std::uint8_t> partial = RgbColours({kRed});
    // Cutting the size leaves the storage as it was; the writer has to go by the size and find no
    // whole colour in it.
    partial.size = 3;  // the flag and two bytes: no whole colour
    RkgArray<std::uint8_t> trailing = RgbColours({kRed, kGreen});
    // 8 bytes are 1 flag + 2 x 3 + 1. (8 - 1) / 3 = 2 whole colours are written, and the last byte
    // is dropped.
    trailing.Append(7);  // a byte short of a third colour
    struct Case {
        const char* name;
        RkgArray<std::uint8_t> colours;
        // Not always the input: where no whole colour exists, even the flag byte is gone and an
        // empty list comes back.
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {"characters", RgbColours(nine), Values(RgbColours(nine))},
        {"block", RgbColours({kRed, kRed, kGreen}), Values(RgbColours({kRed, kRed, kGreen}))},
        {"rgba", rgba, Values(rgba)},
        {"no whole colour", partial, {}},
        {"trailing byte", trailing, Values(RgbColours({kRed, kGreen}))},
        {"empty", RkgArray<std::uint8_t>(), {}},
    };
    // Two versions below 6300, where a Bool names the form, and two from 6300 on, where the block
    // is used whatever its length.
    for (const std::uint32_t v : {6284u, 6299u, 6300u, 8227u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << v << " " << c.name);
            RkAnySolidFaceTessData face;
            face.vertexColors = c.colours;
            Reader reader(WriteAt({v}, [&](RkSerialization& s) { face.Serialize(s); }), {v});
            RkAnySolidFaceTessData read;
            ASSERT_EQ(read.Deserialize(reader.stream), 1u);
            EXPECT_EQ(Values(read.vertexColors), c.expected);
        }
    }
}

TEST_F(NativeStoredTessStyles, OldRecordFormsAreReadAsTheirVersionsLaidThemOut) {
    // The writer produces the newest forms only; these are the older ones a
    // file may hold: the transparency byte and behaviour Character below
    // 5286, no colours below 6158, no texture count below 6278, the
    // used-entities flags as a Character below 6284.
    struct Case {
        std::uint32_t v;
        std::uint16_t behaviour;
        std::uint16_t textures;
    };
    // The behaviour 0x0107 needs more than 8 bits: it comes back whole from 5286 on, while 5285
    // has room for the 7 alone. Texture counts are 0 until 6278.
    const Case cases[] = {{5285, 7, 0}, {5286, 0x0107, 0}, {6157, 0x0107, 0}, {6277, 0x0107, 0}, {6283, 0x0107, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        const Bytes bytes = WriteAt({c.v}, [&](RkSerialization& s) {
            WriteGraphicsIndex(s, 0xFFFF);
            if (c.v < 5286) {
                s.WriteCharacter(255);
                s.WriteCharacter(7);
            } else {
                s.WriteUnsignedInteger(0x0107);
            }
            RkIdentifierTriple ids;
            // This identifier comes back in carriedWords[1], which is checked below.
            ids.CadPersistentIdentifier = 12;
            WriteStepIdentifier(ids, s);
            // -1 is how a signed position says "none"; in the record it becomes 0xFFFFFFFF.
            s.WriteInteger(-1);         // start wire
            s.WriteUnsignedInteger(1);  // one wire
            s.WriteUnsignedInteger(0x8003);
            // The edge number of the single wire, again -1 for none. The lists stand one after the
            // other, so a wrong width here would shift every later field.
            s.WriteInteger(-1);
            s.WriteInteger(4);  // further value
            s.WriteUnsignedInteger(0);
            s.WriteCharacter(0x22);  // used entities
            s.WriteInteger(6);
            s.WriteUnsignedInteger(0);
            // A colour count of 0 ends the colours; the two Bools that describe them are not
            // written then.
            if (c.v >= 6158) {
                s.WriteUnsignedInteger(0);
            }
            for (double d : {1.0, 2.0, 3.0, -1.0}) {
                s.WriteDouble(d);
            }
            if (c.v >= 6278) {
                s.WriteUnsignedInteger(3);
            }
        });
        // Counted before the read, because below 5286 the read itself adds a style to the session
        // and the check wants exactly one more.
        const std::uint32_t before = palvex::detail::RequireSession().LineStyles().Count();
        Reader reader(bytes, {c.v});
        RkAnySolidFaceTessData read;
        // Bit 0x0100 is set beforehand. The Character 0x22 replaces the low byte and leaves the
        // high one, so the result is 0x0122.
        read.usedEntities = 0x0100;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        EXPECT_EQ(read.behaviour, c.behaviour);
        EXPECT_EQ(read.carriedWords[1], 12u);
        EXPECT_EQ(read.startWire, 0xFFFFFFFFu);
        EXPECT_EQ(Values(read.wireSizes), (std::vector<std::uint16_t>{0x8003}));
        EXPECT_EQ(Values(read.wireEdgeNumbers), (std::vector<std::uint32_t>{0xFFFFFFFF}));
        EXPECT_EQ(read.startExtraWire, 4u);
        EXPECT_EQ(read.usedEntities, 0x0122) << "the Character sets the low byte";
        EXPECT_EQ(read.startTriangulated, 6u);
        EXPECT_EQ(read.boundingSphere.radius, -1.0);
        EXPECT_EQ(read.textureIndexCount, c.textures);
        ASSERT_EQ(read.lineAttributes.size, 1u);
        if (c.v < 5286) {
            // The transparency byte makes a new session style: the default
            // one with transparency 255.
            const RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
            EXPECT_EQ(styles.Count(), before + 1);
            // The index is checked against the count before it is used on the style array, and a
            // failure ends the test.
            ASSERT_LT(read.lineAttributes.data[0], styles.Count());
            const RkCategory1LineStyle& style = styles.Styles().data[read.lineAttributes.data[0]];
            EXPECT_TRUE(style.TransparencyDefined());
            EXPECT_EQ(style.Transparency(), 255);
        } else {
            EXPECT_EQ(read.lineAttributes.data[0], 0xFFFF);
        }
    }
}

TEST(NativeStoredTessRecord, AnEmptyStyleListWrittenBelow5286CarriesTransparency255) {
    RkAnySolidFaceTessData face;
    // 0x0305 does not fit the Character of these versions: the high byte 0x03 is lost and 0x05 is
    // written.
    face.behaviour = 0x0305;
    Reader reader(WriteAt({5285}, [&](RkSerialization& s) { face.Serialize(s); }), {5285});
    std::uint16_t style = 0;
    // An empty style list still takes its place in the stream, as the index for "no style", with a
    // transparency byte after it.
    ASSERT_EQ(ReadGraphicsIndex(reader.stream, &style), 1);
    EXPECT_EQ(style, 0xFFFF);
    EXPECT_EQ(ReadCharacterChecked(reader.stream), 255);
    EXPECT_EQ(ReadCharacterChecked(reader.stream), 0x05) << "the behaviour's low byte";
}

TEST(NativeStoredTessRecord, DamagedRecordsFailWithAStatus) {
    // Both styles are 0xFFFF, so the record can be written without registering a style and read
    // without a map.
    RkAnySolidFaceTessData face = RichRecord(0xFFFF, 0xFFFF);
    const Bytes whole = WriteAt({8227}, [&](RkSerialization& s) { face.Serialize(s); });
    // Runs over every proper prefix, from no byte at all to one byte short, so the data end once
    // inside each field.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        Reader reader(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), {8227});
        RkAnySolidFaceTessData read;
        EXPECT_EQ(read.Deserialize(reader.stream), 0u);
        // The exact code is left open here, as it can depend on where the data end; the invented
        // counts further down must give status 1.
        EXPECT_NE(reader.Status(), 0u);
    }
    // A block too short for its first colour, and counts past the data.
    struct Case {
        const char* name;
        std::function<void(RkSerialization&)> colours;
    };
    // The cases share the head of a record and differ from the colour count on. Two bytes are
    // fewer than the three of one RGB colour; the other two counts promise gigabytes that the
    // stream does not hold.
    const Case cases[] = {
        {"block of two bytes",
         [](RkSerialization& s) {
             s.WriteUnsignedInteger(2);
             s.WriteBool(0);
             s.WriteBool(0);
             s.WriteCharacter(1);
             s.WriteCharacter(2);
         }},
        {"2^31 colour bytes",
         [](RkSerialization& s) {
             s.WriteUnsignedInteger(0x80000000u);
             s.WriteBool(0);
             s.WriteBool(0);
         }},
        {"all ones",
         [](RkSerialization& s) {
             s.WriteUnsignedInteger(0xFFFFFFFFu);
             s.WriteBool(1);
             s.WriteBool(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = WriteAt({8227}, [&](RkSerialization& s) {
            s.WriteUnsignedInteger(0);  // no style
            s.WriteUnsignedInteger(0);  // behaviour
            WriteStepIdentifier(RkIdentifierTriple(), s);
            // Start wire, wire count, start extra wire, extra wire count, used entities, start
            // triangulated and triangulated count: seven zeros bring the stream to the colour
            // count.
            for (int i = 0; i < 7; ++i) {
                s.WriteUnsignedInteger(0);  // positions and empty lists
            }
            c.colours(s);
        });
        Reader reader(bytes, {8227});
        // Set up after the reader, so that the bytes of the stream itself are not measured, and
        // before the record that is read.
        const palvex::test::LargestBlockWatch watch;
        RkAnySolidFaceTessData read;
        EXPECT_EQ(read.Deserialize(reader.stream), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        // 64 << 10 is 65536 bytes. A reader that sized its array by the count before checking it
        // would ask for 2^31 bytes or more and fail here.
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    }
}

TEST(NativeStoredTessRecord, WireEntriesShorterThanTheSizesAreTheWritersFault) {
    RkAnySolidFaceTessData face;
    // Two wires but one edge number: the second wire has no entry to write.
    Fill<std::uint16_t>(face.wireSizes, {2, 2});
    Fill<std::uint32_t>(face.wireEdgeNumbers, {1});
    // The strong assertion is thrown out of Serialize and passes through WriteAt, so no bytes are
    // returned.
    EXPECT_THROW(WriteAt({8227}, [&](RkSerialization& s) { face.Serialize(s); }), RkStrongAssertFailed);
}

// ---- root and sphere -----------------------------------------------------------

TEST(NativeStoredTessRoot, TheRootHasNoRecordAndReadsItsIdentifiers) {
    PrcEntityWriter writer(8227);
    RkAnyTessData root;
    // Starts at 7 so that the 0 below has to come from Serialize.
    std::uint32_t answer = 7;
    const Bytes written = writer.Write([&](RkSerialization& s) { answer = root.Serialize(s); });
    EXPECT_EQ(answer, 0u);
    EXPECT_TRUE(written.empty()) << "no byte";
    // The abstract levels do not leave a hole in the stream unreported.
    RkStoredSTessData surface;
    // A surface without a concrete class has no type id to write, so the write reports an error.
    // SerializeContent on the root, the next check, is a regular part of a record and leaves the
    // status at 0.
    EXPECT_NE(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { surface.Serialize(s); }), 0u);
    EXPECT_EQ(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { root.SerializeContent(s); }),
              0u);

    // What SerializeContent writes is what the root's Deserialize reads: no type id stands before
    // it, so the reader needs no skip here.
    root.entityIdentifiers.CadPersistentIdentifier = 42;
    PrcEntityReader reader(WriteAt({8227}, [&](RkSerialization& s) { root.SerializeContent(s); }), 8227);
    RkAnyTessData read;
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_EQ(read.entityIdentifiers.CadPersistentIdentifier, 42u);
}

TEST(NativeStoredTessRoot, PreparationRegistersOnlyWhenTessellationIsAlwaysWritten) {
    for (const bool always : {false, true}) {
        SCOPED_TRACE(always);
        // A context without a writer is enough, since preparation fills the tables and produces no
        // bytes.
        RkSerializationWriteContext context(8227);
        context.FileInfo().SetAlwaysWriteTessellation(always);
        RkgCountedPtr<RkStoredSRawTessData> raw(new RkStoredSRawTessData());
        raw->PrepareSerialize(context);
        // 0 is the first place in the table and -1 means "not registered". Tests that need a table
        // entry therefore switch the flag on before they prepare.
        EXPECT_EQ(context.Tessellations().IndexOf(raw.GetPointer()), always ? 0 : -1);
    }
}

TEST(NativeStoredTessRoot, ANewSphereTravelsAsFourDoubles) {
    const RkBoundingSphere sphere;
    PrcEntityReader reader(WriteAt({8227}, [&](RkSerialization& s) { EXPECT_EQ(sphere.Serialize(s), 1u); }), 8227);
    // A sphere that was never set has its centre at the origin and the radius -1, which tells it
    // from a real sphere of radius 0.
    for (double d : {0.0, 0.0, 0.0, -1.0}) {
        EXPECT_EQ(ReadDoubleChecked(reader.stream), d);
    }
    PrcEntityReader again(WriteAt({8227}, [&](RkSerialization& s) { RkBoundingSphere(1, 2, 3, 0.1f).Serialize(s); }),
                          8227);
    RkBoundingSphere read;
    ASSERT_EQ(read.Deserialize(again.stream), 1u);
    // The float is widened to a double and not rounded again, so the value to expect is 0.1f as a
    // double, which differs from the literal 0.1.
    EXPECT_EQ(read.radius, static_cast<double>(0.1f));
    EXPECT_EQ(read.center.y, 2.0);
}

// ---- stored, surface and face parts (ST, SF, FC, GP) -----------------------------

namespace {

// A face-organised tessellation with every array filled; faces only where
// the version writes records that read back (from 6284).
void FillSurface(RkStoredSCalcTessData& t, std::uint32_t version) {
    Fill(t.coordinates, {0.1f, 1, 2, 3, 4, 5});
    Fill(t.normals, {0, 0, 1});
    // The last entry has all bits set. Before 6300 it travels as the signed -1, so the list also
    // checks that conversion.
    Fill<std::uint32_t>(t.wireIndices, {0, 3, 0xFFFFFFFF});
    // 0x80000000 is the lowest signed 32-bit value and 0xFFFFFFFF is -1: both must come back with
    // the same bits whichever form the version uses.
    Fill<std::uint32_t>(t.triangulatedIndices, {0, 7, 0xFFFFFFFF, 0x80000000});
    Fill(t.textureCoordinates, {0.5f, 0.25f});
    t.boundingSphere = RkBoundingSphere(1, 2, 3, 9);
    t.SetFlags(0x1234);
    // The writer uses the newest record form whatever the version, and below 6284 the reader
    // expects an older one, so records would not read back there.
    if (version >= 6284) {
        t.faces.Append(RichRecord(0xFFFF, 0xFFFF));
        // A default record after the full one shows that the first is read to its exact end and
        // that empty lists travel as well.
        t.faces.Append(RkAnySolidFaceTessData());
    }
}

// `v` also stands for the second version, as the callers use the same number for both; otherwise
// the style rule at the end would not hold.
void ExpectSameSurface(const RkStoredSCalcTessData& read, const RkStoredSCalcTessData& written, std::uint32_t v) {
    EXPECT_EQ(Values(read.coordinates), Values(written.coordinates));
    EXPECT_EQ(Values(read.normals), Values(written.normals));
    EXPECT_EQ(Values(read.wireIndices), Values(written.wireIndices));
    EXPECT_EQ(Values(read.triangulatedIndices), Values(written.triangulatedIndices));
    EXPECT_EQ(read.boundingSphere.radius, written.boundingSphere.radius);
    EXPECT_EQ(read.boundingSphere.center.z, written.boundingSphere.center.z);
    EXPECT_EQ(read.GetFlags(), written.GetFlags());
    EXPECT_EQ(Values(read.textureCoordinates),
              v >= 6278 ? Values(written.textureCoordinates) : std::vector<float>{});
    // Asserted before the loop, which walks both arrays by the size of the one that was read.
    ASSERT_EQ(read.faces.size, written.faces.size);
    for (std::uint32_t i = 0; i < read.faces.size; ++i) {
        const RkAnySolidFaceTessData& face = written.faces.data[i];
        // From 7190 the list is compared as written. Below it one entry is expected in any case,
        // so the default record's empty list comes back as a list with the index
        // GetFirstStyleIndex gives for it.
        ExpectSameRecord(read.faces.data[i], face,
                         v >= 7190 ? Values(face.lineAttributes)
                                   : std::vector<std::uint16_t>{GetFirstStyleIndex(face.lineAttributes)});
    }
}

// Covers the usual start of a round trip: type id, answer 1, status 0. The type id is checked by
// number because Deserialize itself begins after it.
template <class T>
void ReadBack(const Bytes& bytes, const Versions& at, std::uint32_t type, T& read) {
    Reader reader(bytes, at);
    ExpectTypeId(reader.stream, type);
    EXPECT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_EQ(reader.Status(), 0u);
}

}  // namespace

TEST(NativeStoredSurface, FaceOrganisedTessellationsRoundTripAtEveryGate) {
    // The gates in between: texture coordinates from 6278, face records that read back from 6284,
    // unsigned positions from 6300, whole style lists from 7190.
    for (const std::uint32_t v : {6158u, 6277u, 6278u, 6284u, 6299u, 6300u, 7190u, 8227u}) {
        SCOPED_TRACE(v);
        RkStoredArrayOfSolidFaceTessData written;
        FillSurface(written, v);
        // The answer is kept outside the lambda because WriteAt returns the bytes and not what
        // Serialize said.
        std::uint32_t answer = 0;
        const Bytes bytes = WriteAt({v}, [&](RkSerialization& s) { answer = written.Serialize(s); });
        EXPECT_EQ(answer, 1u);
        RkStoredArrayOfSolidFaceTessData read;
        ReadBack(bytes, {v}, 1000216, read);
        ExpectSameSurface(read, written, v);
    }
}

TEST(NativeStoredSurface, TheFlagWordTravelsFrom6158AndTheLegacyKindBefore) {
    // Below 6158 the surface part ends with a kind character (the flag
    // word's low byte) that the reader maps to a flag word.
    struct Case {
        std::uint16_t kind;
        std::uint16_t flags;
    };
    // 0, 1, 2 and 4 become the single bits 16, 32, 64 and 128. Other kinds, here 3 and 16, give no
    // flag at all.
    const Case kinds[] = {{0, 16}, {1, 32}, {2, 64}, {4, 128}, {3, 0}, {16, 0}};
    for (const Case& c : kinds) {
        SCOPED_TRACE(c.kind);
        RkStoredArrayOfSolidFaceTessData written;
        Fill(written.coordinates, {1, 2, 3});
        // Set as the flag word, whose low byte goes out as the kind at 6157. The read therefore
        // does not return the word that was written: 1 comes back as 32.
        written.SetFlags(c.kind);
        RkStoredArrayOfSolidFaceTessData read;
        ReadBack(WriteAt({6157}, [&](RkSerialization& s) { written.Serialize(s); }), {6157}, 1000216, read);
        EXPECT_EQ(read.GetFlags(), c.flags);
        EXPECT_EQ(Values(read.coordinates), Values(written.coordinates));
    }
    // At 6158 the word stands right after the coordinates and no kind follows.
    RkStoredArrayOfSolidFaceTessData written;
    Fill(written.coordinates, {1, 2, 3});
    // All but a few bits of both bytes are set, so a word cut down to its low byte would not pass.
    written.SetFlags(0xBEEF);
    Reader reader(WriteAt({6158}, [&](RkSerialization& s) { written.Serialize(s); }), {6158});
    ExpectTypeId(reader.stream, 1000216);
    RkStoredTessData stored;
    // The qualified call reads the base part alone and leaves the stream at the first field of the
    // surface part, where the two zeros are then checked.
    ASSERT_EQ(stored.RkStoredTessData::Deserialize(reader.stream), 1u);
    EXPECT_EQ(stored.GetFlags(), 0xBEEF);
    EXPECT_EQ(Unsigned(reader.stream), 0u) << "normal bits";
    EXPECT_EQ(Unsigned(reader.stream), 0u) << "normal count";
}

TEST(NativeStoredSurface, QuantisedBlocksAreReadIntoTheirBox) {
    struct Case {
        const char* name;
        std::uint32_t bits;
        std::vector<std::uint32_t> values;
        std::vector<float> expected;
        bool ok;
    };
    // Ten bits give steps of 1/1023: 1023 on the y axis is 6 x 1023 / 1023 = 6, and 341 on the z
    // axis is 9 x 341 / 1023 = 3. With 32 bits the divisor is 2^32 - 1, so all ones is the far end
    // of x, 3.
    const Case cases[] = {
        // min + extent q / (2^b - 1) on axis i mod 3 of the box (0 0 0)-(3 6 9).
        {"ten bits", 10, {0, 1023, 341}, {0.0f, 6.0f, 3.0f}, true},
        {"32 bits", 32, {0xFFFFFFFF, 0, 0}, {3.0f, 0.0f, 0.0f}, true},
        // A bit count with no values still carries the box.
        {"box without values", 5, {}, {}, true},
        {"33 bits", 33, {1, 1, 1}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = WriteAt({8227}, [&](RkSerialization& s) {
            // Written without a type id, so the reader below can call Deserialize at once.
            WriteStepIdentifier(RkIdentifierTriple(), s);
            s.WriteUnsignedInteger(c.bits);
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(c.values.size()));
            Box3(Point3(0, 0, 0), Point3(3, 6, 9)).Serialize(s);
            for (std::uint32_t q : c.values) {
                // A width of 33 cannot be written in one call, so the values go out with 32 bits.
                // The refusal has to come from the stated bit count.
                s.WriteBits(q, c.bits > 32 ? 32 : c.bits);
            }
            s.WriteUnsignedInteger(0x42);  // flag word
            s.WriteUnsignedInteger(1);     // one wire start
            s.WriteUnsignedInteger(7);
        });
        Reader reader(bytes, {8227});
        RkStoredWRawTessData read;
        EXPECT_EQ(read.Deserialize(reader.stream), c.ok ? 1u : 0u);
        EXPECT_EQ(reader.Status(), c.ok ? 0u : 1u);
        if (c.ok) {
            EXPECT_EQ(Values(read.coordinates), c.expected);
            EXPECT_EQ(read.GetFlags(), 0x42);
            // The wire start comes after the packed bits and the flag word; reading 7 here shows
            // that the right number of bits was used up.
            EXPECT_EQ(Values(read.wireIndices), std::vector<std::uint32_t>{7});
        }
    }
}

TEST(NativeStoredSurface, TheCalculatedFormCarriesItsParameters) {
    RkCalcArrayOfSolidFaceTessData written;
    FillSurface(written, 8227);
    // 300, 12.5 and 0.25 are exact in binary, so plain equality is enough after the trip.
    written.parameters.SizeToChordRatio = 300.0;
    written.parameters.Angle = 12.5;
    written.parameters.ChordHeight = 0.25;
    written.parameters.ExtraBandsSecond = 3;
    RkCalcArrayOfSolidFaceTessData read;
    // The calculated form has its own type id, 1000213, while its surface part is compared by the
    // same helper as the stored form's.
    ReadBack(
        WriteAt({8227}, [&](RkSerialization& s) { EXPECT_EQ(written.Serialize(s), 1u); }), {8227}, 1000213, read);
    ExpectSameSurface(read, written, 8227);
    EXPECT_EQ(read.parameters.SizeToChordRatio, 300.0);
    EXPECT_EQ(read.parameters.Angle, 12.5);
    EXPECT_EQ(read.parameters.ChordHeight, 0.25);
    EXPECT_EQ(read.parameters.ExtraBandsSecond, 3);
}

TEST(NativeStoredSurface, DamagedSurfacesFailWithAStatusAndBoundedMemory) {
    RkStoredArrayOfSolidFaceTessData written;
    FillSurface(written, 8227);
    const Bytes whole = WriteAt({8227}, [&](RkSerialization& s) { written.Serialize(s); });
    // Starts at 1, since without any byte there is no type id and so nothing for Deserialize to
    // do.
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        Reader reader(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), {8227});
        std::uint32_t type = 0;
        // A cut inside the type id already fails here. Such a prefix is passed over, as the test
        // is about the surface after it.
        if (reader.stream.ReadUnsignedInteger(type) == 0) {
            continue;
        }
        RkStoredArrayOfSolidFaceTessData read;
        EXPECT_EQ(read.Deserialize(reader.stream), 0u);
        EXPECT_NE(reader.Status(), 0u);
    }
    // A 2^31 coordinate count, a 2^30 face count, and a 2^31 normal count
    // in short streams.
    struct Case {
        const char* name;
        std::function<void(RkSerialization&)> write;
    };
    // Writes a valid, empty surface as far as the face count, so that the count alone can cause
    // the refusal.
    const auto surfaceUpToFaces = [](RkSerialization& s) {
        WriteStepIdentifier(RkIdentifierTriple(), s);
        for (int i = 0; i < 2; ++i) {
            s.WriteUnsignedInteger(0);  // bits, no coordinates
        }
        s.WriteUnsignedInteger(0);  // flag word
        for (int i = 0; i < 4; ++i) {
            s.WriteUnsignedInteger(0);  // bits, normals, wires, triangulated
        }
        // The bounding sphere, centre and radius.
        for (int i = 0; i < 4; ++i) {
            s.WriteDouble(0.0);
        }
        s.WriteUnsignedInteger(0);  // texture coordinates
    };
    const Case cases[] = {
        {"2^31 coordinates",
         [](RkSerialization& s) {
             WriteStepIdentifier(RkIdentifierTriple(), s);
             s.WriteUnsignedInteger(0);
             // The count promises 2^31 floats, but one double follows. The reader has to weigh the
             // count against what is left in the stream before it sizes the array.
             s.WriteUnsignedInteger(0x80000000u);
             s.WriteDouble(1.0);
         }},
        {"2^31 quantised coordinates",
         [](RkSerialization& s) {
             WriteStepIdentifier(RkIdentifierTriple(), s);
             // With a bit width the box comes between the count and the values, so this case takes
             // the other path through the coordinate reader.
             s.WriteUnsignedInteger(12);
             s.WriteUnsignedInteger(0x80000000u);
             Box3(Point3(0, 0, 0), Point3(1, 1, 1)).Serialize(s);
         }},
        {"2^30 faces",
         [&](RkSerialization& s) {
             surfaceUpToFaces(s);
             s.WriteUnsignedInteger(0x40000000u);
             s.WriteUnsignedInteger(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader(WriteAt({8227}, c.write), {8227});
        const palvex::test::LargestBlockWatch watch;
        RkStoredArrayOfSolidFaceTessData read;
        EXPECT_EQ(read.Deserialize(reader.stream), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        // The same limit of 65536 bytes as for the damaged records, here for the coordinate and
        // face arrays.
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    }
}

// ---- poly-face forms (PF, RW, RP) ------------------------------------------------------

TEST_F(NativeStoredTessStyles, AnEmptyPolyFaceArrayWritesASharedPoolAndNoEntry) {
    // 5080 has no pool flag yet, 5285 still has the transparency bytes, and the other two have the
    // flag without the bytes.
    for (const std::uint32_t v : {5080u, 5285u, 6300u, 8227u}) {
        SCOPED_TRACE(v);
        RkStoredArrayOfSolidFaceTessDataPolyFace written;
        Fill(written.coordinates, {1, 2, 3});
        Fill<std::uint16_t>(written.styleIndices, {first, 0xFFFF});
        // There are three bytes but two styles: with no pieces to match, the lists travel with the
        // lengths they have.
        Fill<std::uint8_t>(written.behaviourBytes, {1, 0, 9});
        const Bytes bytes = WriteAt({v}, [&](RkSerialization& s) { EXPECT_EQ(written.Serialize(s), 1u); },
                                    [&](PrcEntityWriter& w) { Register(w); });
        // The tail after the face part: PF1 (from 5081), PF2, the styles
        // and, below 5286, their transparencies.
        Reader reader(bytes, {v});
        ExpectTypeId(reader.stream, 1000224);
        Map(reader);
        // Reads the part that this class shares with the face form, by a qualified call, and so
        // brings the stream to the poly-face tail.
        RkStoredSCalcTessData faceForm;
        ASSERT_EQ(faceForm.RkStoredSCalcTessData::Deserialize(reader.stream), 1u);
        // An array without pieces writes true: with nothing to compare, no two pools differ.
        if (v >= 5081) {
            EXPECT_EQ(ReadBoolChecked(reader.stream), 1u) << "PF1";
        }
        EXPECT_EQ(Unsigned(reader.stream), 0u) << "PF2";
        EXPECT_EQ(Unsigned(reader.stream), 2u) << "PF4";
        std::uint16_t style = 0;
        ASSERT_EQ(ReadGraphicsIndex(reader.stream, &style), 1);
        EXPECT_EQ(style, first);
        ASSERT_EQ(ReadGraphicsIndex(reader.stream, &style), 1);
        EXPECT_EQ(style, 0xFFFF);
        if (v < 5286) {
            EXPECT_EQ(Unsigned(reader.stream), 2u) << "PF6";
            // 40 is the transparency SetUp gave the first style; 255 is written for the entry that
            // has none.
            EXPECT_EQ(ReadCharacterChecked(reader.stream), 40);
            EXPECT_EQ(ReadCharacterChecked(reader.stream), 255);
        }

        // A second pass over the same bytes, now with the class's own Deserialize; the first one
        // checked the layout field by field.
        Reader whole(bytes, {v});
        Map(whole);
        ExpectTypeId(whole.stream, 1000224);
        RkStoredArrayOfSolidFaceTessDataPolyFace read;
        ASSERT_EQ(read.Deserialize(whole.stream), 1u);
        EXPECT_EQ(Values(read.coordinates), Values(written.coordinates));
        EXPECT_EQ(Values(read.behaviourBytes), Values(written.behaviourBytes));
        EXPECT_FALSE(read.IsConverted());
        ASSERT_EQ(read.styleIndices.size, 2u);
        // From 5286 on the indices come back through the map unchanged, and 0xFFFF stays "no
        // style".
        if (v >= 5286) {
            EXPECT_EQ(read.styleIndices.data[0], first);
            EXPECT_EQ(read.styleIndices.data[1], 0xFFFF);
        } else {
            // Below 5286 each transparency byte makes the style one with
            // that transparency defined: the 255 written for none gives a
            // default style of its own.
            const RkCategory1LineStyles& styles = palvex::detail::RequireSession().LineStyles();
            for (std::uint32_t i = 0; i < 2; ++i) {
                ASSERT_LT(read.styleIndices.data[i], styles.Count());
                const RkCategory1LineStyle& style = styles.Styles().data[read.styleIndices.data[i]];
                EXPECT_TRUE(style.TransparencyDefined());
                EXPECT_EQ(style.Transparency(), i == 0 ? 40 : 255);
            }
        }
    }
}

TEST(NativeStoredPolyFace, PiecesAndEntriesWithoutTheirPoolFailVisibly) {
    // Poly data without the pool their place must carry cannot be written:
    // the write fails rather than leave a record no reader takes.
    RkStoredArrayOfSolidFaceTessDataPolyFace array;
    // This piece exists but has no pool, the next array holds a null piece, and the raw form has
    // an entry without a pool. All three have to leave an error status.
    array.pieces.Append(RkgCountedPtr<RkPolyBrepData>(new RkPolyBrepData()));
    PrcEntityWriter writer(8227);
    EXPECT_NE(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { array.Serialize(s); }), 0u);
    RkStoredArrayOfSolidFaceTessDataPolyFace withNull;
    withNull.pieces.Append(RkgCountedPtr<RkPolyBrepData>());
    EXPECT_NE(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { withNull.Serialize(s); }), 0u);
    RkStoredSRawTessDataPolyFace raw;
    raw.source = new RkPolyBrepData();
    EXPECT_NE(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { raw.Serialize(s); }), 0u);

    // Without an entry the raw form is valid: the surface part, then a Boolean false for the
    // missing entry and a Bool false at the end.
    RkStoredSRawTessDataPolyFace empty;
    const Bytes bytes = WriteAt({8227}, [&](RkSerialization& s) { empty.Serialize(s); });
    Reader reader(bytes, {8227});
    ExpectTypeId(reader.stream, 1000223);
    RkStoredSRawTessData rawPart;
    ASSERT_EQ(rawPart.RkStoredSRawTessData::Deserialize(reader.stream), 1u);
    EXPECT_EQ(palvex::test::Boolean(reader.stream), 0u) << "RP1";
    EXPECT_EQ(ReadBoolChecked(reader.stream), 0u) << "RP5";
}

TEST(NativeStoredPolyFace, RawFormsRoundTripWithTheirStylePartByTheSecondVersion) {
    struct Case {
        Versions at;
        bool compressed;
    };
    // The first two cases differ in the second version alone, and the last two in the compression
    // alone.
    const Case cases[] = {{{6300, 7189}, false}, {{6300, 7190}, false}, {{8227}, false}, {{8227}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.v << "/" << c.at.Second() << (c.compressed ? " compressed" : ""));
        RkStoredSRawTessDataPolyFace written;
        Fill(written.coordinates, {1, 2, 3, 4, 5, 6});
        Fill<std::uint32_t>(written.triangulatedIndices, {0, 3, 0});
        written.face = RichRecord(0xFFFF, 0xFFFF);
        // 0.1f, 0.2f and 0.3f have no short decimal or binary form, and 1e-7f is tiny, so a
        // coarser form on the stream would show in the exact comparison.
        Fill(written.entitySpheres, {0.1f, 0.2f, 0.3f, 1e-7f});
        const Bytes bytes = WriteAt(c.at, [&](RkSerialization& s) { EXPECT_EQ(written.Serialize(s), 1u); },
                                    [&](PrcEntityWriter& w) { w.context.FileInfo().SetTessellationCompressed(c.compressed); });
        RkStoredSRawTessDataPolyFace read;
        // 1000223 is the raw form with a poly-face entry. This object has no entry, so its face
        // record and arrays are what travels.
        ReadBack(bytes, c.at, 1000223, read);
        EXPECT_EQ(Values(read.coordinates), Values(written.coordinates));
        EXPECT_EQ(Values(read.triangulatedIndices), Values(written.triangulatedIndices));
        EXPECT_EQ(Values(read.entitySpheres), Values(written.entitySpheres));
        // With 7189 one "no style" entry comes back for the two that were written.
        ExpectSameRecord(read.face, written.face,
                         c.at.Second() >= 7190 ? Values(written.face.lineAttributes) : std::vector<std::uint16_t>{0xFFFF});

        // The style part (RW1, RW2) stands between the surface part and the
        // record only below second version 7190.
        Reader reader(bytes, c.at);
        ExpectTypeId(reader.stream, 1000223);
        RkStoredSTessData surface;
        ASSERT_EQ(surface.RkStoredSTessData::Deserialize(reader.stream), 1u);
        RkAnySolidFaceTessData record;
        if (c.at.Second() < 7190) {
            // The count is that of the record's own list, which has two styles here. Both indices
            // have to be read past before the record begins.
            EXPECT_EQ(Unsigned(reader.stream), 2u) << "RW1";
            std::uint16_t style = 0;
            ASSERT_EQ(ReadGraphicsIndex(reader.stream, &style), 1);
            ASSERT_EQ(ReadGraphicsIndex(reader.stream, &style), 1);
        }
        EXPECT_EQ(record.Deserialize(reader.stream), 1u);
        EXPECT_EQ(record.startTriangulated, written.face.startTriangulated);
    }
}

TEST(NativeStoredPolyFace, At6158TheSecondVersionAloneDecidesTheStylePart) {
    // The Unsigned values after the surface part: RW1 and RW2 below second
    // version 7190, then the record's style (a list from 7190) and its
    // behaviour.
    struct Case {
        std::uint32_t second;
        std::vector<std::uint32_t> values;
    };
    // An index of 0xFFFF goes out as 0. At 7189 that gives the count 2, two zeros, the record's
    // single style 0 and the behaviour: five values. At 7190 the separate part is gone and the
    // record's list is 2, 0, 0 before the behaviour: four.
    const Case cases[] = {{7189, {2, 0, 0, 0, 0x0321}}, {7190, {2, 0, 0, 0x0321}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        RkStoredSRawTessData written;
        Fill<std::uint16_t>(written.face.lineAttributes, {0xFFFF, 0xFFFF});
        written.face.behaviour = 0x0321;
        // The first version is 6158 in both cases, far below 7190, so the difference can come from
        // the second version alone.
        const Versions at{6158, c.second};
        Reader reader(WriteAt(at, [&](RkSerialization& s) { written.Serialize(s); }), at);
        ExpectTypeId(reader.stream, 1000217);
        RkStoredSTessData surface;
        ASSERT_EQ(surface.RkStoredSTessData::Deserialize(reader.stream), 1u);
        std::vector<std::uint32_t> values;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            values.push_back(Unsigned(reader.stream));
        }
        EXPECT_EQ(values, c.values);
    }
}

namespace {

// A face record as versions below 6158 lay it out: style, transparency and
// behaviour Characters below 5286, no colours, used entities as a
// Character.
void WriteOldRecord(RkSerialization& s, std::uint32_t v) {
    WriteGraphicsIndex(s, 0xFFFF);
    if (v < 5286) {
        s.WriteCharacter(255);
        s.WriteCharacter(7);
    } else {
        s.WriteUnsignedInteger(7);
    }
    WriteStepIdentifier(RkIdentifierTriple(), s);
    // 3 here and 11 further down are the values by which the caller recognises that the record was
    // read from its right place.
    s.WriteInteger(3);          // start wire
    s.WriteUnsignedInteger(0);  // wire sizes
    s.WriteInteger(-1);
    s.WriteUnsignedInteger(0);
    s.WriteCharacter(0x22);  // used entities
    s.WriteInteger(11);      // start triangulated
    s.WriteUnsignedInteger(0);
    // The sphere ends the record in these versions: the texture count comes in at 6278 only.
    for (double d : {1.0, 2.0, 3.0, -1.0}) {
        s.WriteDouble(d);
    }
}

}  // namespace

TEST_F(NativeStoredTessStyles, OldRawFormsCarryFaceRangesThatAreReadAndDropped) {
    // Below 6158 the raw form lists style ranges before its record: first
    // and last entity, the style (a file-local Integer below 4181, a
    // graphics index from it) and below 5286 a transparency byte.
    for (const std::uint32_t v : {4180u, 4181u, 5285u, 5286u, 6157u}) {
        SCOPED_TRACE(v);
        RkStoredSTessData surface;
        Fill(surface.coordinates, {1, 2, 3, 4, 5, 6});
        Fill<std::uint32_t>(surface.triangulatedIndices, {0, 3, 0});
        // One writer for three streams: complete with two ranges, cut after the two entity numbers
        // of the first range, and a huge count with one range behind it.
        const auto write = [&](RkSerialization& s, std::uint32_t ranges, bool cutInRange) {
            s.WriteTypeId(1000217);
            surface.SerializeSurfaceData(s);
            s.WriteUnsignedInteger(ranges);
            // Counts below 3 are written in full: 2 gives two ranges, 1 gives one. A count of 2^30
            // gets a single range, since the point is that the data do not match it.
            for (std::uint32_t r = 0; r < (ranges < 3 ? ranges : 1); ++r) {
                s.WriteInteger(static_cast<std::int32_t>(r));
                s.WriteInteger(static_cast<std::int32_t>(r) + 4);
                if (cutInRange) {
                    // Leaves the lambda before the style of the range, so the stream ends in the
                    // middle of it.
                    return;
                }
                if (v < 4181) {
                    // Below 4181 the style is a plain Integer: local index 0 for the first range
                    // and -1, no style, for the second.
                    s.WriteInteger(r == 0 ? 0 : -1);
                } else {
                    WriteGraphicsIndex(s, 0xFFFF);
                }
                if (v < 5286) {
                    s.WriteCharacter(128);
                }
            }
            // The record and the spheres come right behind the ranges. A wrong width for any field
            // of a range would shift them and show in the checks.
            WriteOldRecord(s, v);
            s.WriteUnsignedInteger(4);
            for (double d : {0.5, 0.5, 0.5, 2.0}) {
                s.WriteDouble(d);
            }
        };
        // Counted before the read so that it can be seen whether the dropped ranges left a style
        // in the session.
        const std::uint32_t before = palvex::detail::RequireSession().LineStyles().Count();
        Reader reader(WriteAt({v}, [&](RkSerialization& s) { write(s, 2, false); }), {v});
        ExpectTypeId(reader.stream, 1000217);
        RkStoredSRawTessData read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        // The record and the spheres after the ranges are where they belong.
        EXPECT_EQ(read.face.startWire, 3u);
        EXPECT_EQ(read.face.startTriangulated, 11u);
        EXPECT_EQ(read.face.usedEntities & 0xFF, 0x22);
        EXPECT_EQ(Values(read.entitySpheres), (std::vector<float>{0.5f, 0.5f, 0.5f, 2.0f}));
        EXPECT_EQ(Values(read.triangulatedIndices), (std::vector<std::uint32_t>{0, 3, 0}));
        // Below 5286 the transparency bytes are allowed to make new styles, so the count is
        // compared from 5286 on.
        if (v >= 5286) {
            EXPECT_EQ(palvex::detail::RequireSession().LineStyles().Count(), before) << "no style was made";
        }

        // A range cut short, and a count past the data, fail with status 1.
        for (const bool hugeCount : {false, true}) {
            SCOPED_TRACE(hugeCount ? "2^30 ranges" : "a cut range");
            // The two arguments are tied together: the huge count is written with a complete
            // range, the count of 1 with a cut one.
            Reader bad(WriteAt({v}, [&](RkSerialization& s) { write(s, hugeCount ? 1u << 30 : 1, !hugeCount); }), {v});
            ExpectTypeId(bad.stream, 1000217);
            RkStoredSRawTessData target;
            const palvex::test::LargestBlockWatch watch;
            EXPECT_EQ(target.Deserialize(bad.stream), 0u);
            // A count past the data is recognised as damage and gives 1; for the cut range the
            // test asks for any status but 0.
            if (hugeCount) {
                EXPECT_EQ(bad.Status(), 1u);
            } else {
                EXPECT_NE(bad.Status(), 0u) << "the end of the data";
            }
            EXPECT_LT(watch.Largest(), std::size_t{1} << 16);
        }
    }
}

namespace {

RkgCountedPtr<RkPolyBrepData> TwoTriangles() {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    for (std::uint32_t i = 0; i < 4; ++i) {
        // i % 2 and i / 2 give (0,0), (1,0), (0,1) and (1,1) at the offsets 0, 3, 6 and 9. The
        // order is by rows and not around the square, so the far corner is at 9.
        pool->AddPoint(static_cast<float>(i % 2), static_cast<float>(i / 2), 0.0f);
    }
    // A single normal: the three floats allow the offset 0 and nothing else.
    Fill(pool->NormalCoordinates, {0.0f, 0.0f, 1.0f});
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), 0.01));
    TriangleIndices t;
    t.SetPoints(0, 3, 9);
    t.SetNormals(0, 0, 0);
    data->Triangles.Append(t);
    // The same object is used again with new points; its normals stay at 0 from the first
    // triangle.
    t.SetPoints(0, 9, 6);
    data->Triangles.Append(t);
    data->ComputeUsedEntitiesFlag();
    return data;
}

}  // namespace

TEST(NativeStoredPolyFace, ARawPolyFaceWrittenBefore5123ConvertsForGood) {
    RkStoredSRawTessDataPolyFace written;
    written.source = TwoTriangles();
    ASSERT_FALSE(written.IsConverted());
    // 5122 is the last version whose stream has no place for an entry.
    PrcEntityWriter writer(5122);
    EXPECT_EQ(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { written.Serialize(s); }), 0u);
    // Writing changes the object here: the conversion empties `source` for good. A caller that
    // still needs the entry has to keep its own pointer to it.
    EXPECT_FALSE(written.source) << "the entry became the raw face";
    EXPECT_TRUE(written.IsConverted());
    EXPECT_EQ(written.GetNumberOfTriangles(), 2u);
}

namespace {

// Two triangles and a four-vertex fan over one pool of four points, each
// vertex naming the one normal.
RkgCountedPtr<RkPolyBrepData> TrianglesAndFan() {
    RkgCountedPtr<RkPolyBrepData> data = TwoTriangles();
    RkTriangleFan fan;
    // With the rows of TwoTriangles the outline of the square runs 0, 3, 9, 6; the order 0, 3, 6,
    // 9 would cross over itself.
    for (const std::uint32_t v : {0u, 3u, 9u, 6u}) {
        fan.Indices.Append(PointNormalIndex{v, 0});
    }
    data->Fans.Append(fan);
    // TwoTriangles computed the flag before the fan was there, so it has to be computed again.
    data->ComputeUsedEntitiesFlag();
    return data;
}

// One piece per entity, all on the source's pool, the given styles.
void FillPieces(RkStoredArrayOfSolidFaceTessDataPolyFace& array, const std::vector<std::uint16_t>& styles) {
    // This call answers 0 for success, while Serialize and Deserialize answer 1.
    ASSERT_EQ(array.SetFromPolyBrepData(TrianglesAndFan()), 0u);
    // Two triangles and one fan make three entities, so three pieces.
    ASSERT_EQ(array.pieces.size, 3u);
    // Styles and behaviour bytes run parallel to the pieces, one entry for each; a caller
    // therefore passes three styles.
    Fill(array.styleIndices, styles);
    Fill<std::uint8_t>(array.behaviourBytes, {1, 0, 7});
}

void ExpectSamePieces(const RkStoredArrayOfSolidFaceTessDataPolyFace& read,
                      const RkStoredArrayOfSolidFaceTessDataPolyFace& written) {
    ASSERT_EQ(read.pieces.size, written.pieces.size);
    for (std::uint32_t i = 0; i < read.pieces.size; ++i) {
        SCOPED_TRACE(i);
        const RkPolyBrepData& got = *read.pieces.data[i];
        const RkPolyBrepData& want = *written.pieces.data[i];
        // The coordinates are compared through this pointer, so a piece without a pool ends the
        // comparison here.
        ASSERT_TRUE(got.pool);
        // Pools are compared by content. Whether pieces share one pool object is a matter of the
        // version and is checked by the tests themselves.
        EXPECT_EQ(Values(got.pool->Coordinates), Values(want.pool->Coordinates));
        EXPECT_EQ(got.GetUsedEntitiesFlag(), want.GetUsedEntitiesFlag());
        EXPECT_EQ(got.Triangles.size, want.Triangles.size);
        ASSERT_EQ(got.Fans.size, want.Fans.size);
        for (std::uint32_t f = 0; f < got.Fans.size; ++f) {
            ASSERT_EQ(got.Fans.data[f].Indices.size, want.Fans.data[f].Indices.size);
            for (std::uint32_t k = 0; k < got.Fans.data[f].Indices.size; ++k) {
                EXPECT_EQ(got.Fans.data[f].Indices.data[k].point, want.Fans.data[f].Indices.data[k].point);
            }
        }
        EXPECT_EQ(got.Tolerance, want.Tolerance);
    }
    EXPECT_EQ(Values(read.behaviourBytes), Values(written.behaviourBytes));
}

}  // namespace

TEST_F(NativeStoredTessStyles, PiecesOnOnePoolWriteItOnceAndReadBackOnOne) {
    // 5081 is the first version with the shared-pool flag; 5285 is the last one with transparency
    // bytes.
    for (const std::uint32_t v : {5081u, 5285u, 6300u, 8227u}) {
        SCOPED_TRACE(v);
        RkStoredArrayOfSolidFaceTessDataPolyFace written;
        FillPieces(written, {first, second, 0xFFFF});
        const Bytes bytes = WriteAt({v}, [&](RkSerialization& s) { EXPECT_EQ(written.Serialize(s), 1u); },
                                    [&](PrcEntityWriter& w) { Register(w); });

        // The layout: PF1 true, three contents of which only the first
        // carries the pool, then the three styles.
        Reader layout(bytes, {v});
        Map(layout);
        ExpectTypeId(layout.stream, 1000224);
        RkStoredSCalcTessData faceForm;
        ASSERT_EQ(faceForm.RkStoredSCalcTessData::Deserialize(layout.stream), 1u);
        EXPECT_EQ(ReadBoolChecked(layout.stream), 1u) << "PF1";
        EXPECT_EQ(Unsigned(layout.stream), 3u) << "PF2";
        RkPolyBrepData withPool;
        // The argument says whether a pool block stands in the content. It has to match the
        // writer's choice: true for the first piece, false for the other two when PF1 is true.
        ASSERT_EQ(withPool.DeserializeContent(layout.stream, true), 1u);
        ASSERT_TRUE(withPool.pool);
        // Four points of three floats.
        EXPECT_EQ(withPool.pool->Coordinates.size, 12u);
        for (int k = 0; k < 2; ++k) {
            RkPolyBrepData without;
            ASSERT_EQ(without.DeserializeContent(layout.stream, false), 1u) << k;
            EXPECT_FALSE(without.pool) << "no pool block";
        }
        EXPECT_EQ(Unsigned(layout.stream), 3u) << "PF4";

        Reader whole(bytes, {v});
        Map(whole);
        ExpectTypeId(whole.stream, 1000224);
        RkStoredArrayOfSolidFaceTessDataPolyFace read;
        ASSERT_EQ(read.Deserialize(whole.stream), 1u);
        EXPECT_EQ(whole.Status(), 0u);
        ExpectSamePieces(read, written);
        // Compared by address: the two pieces that came without a pool block have to be given the
        // very pool object of the first.
        const RkPoolOfPoints* const pool = read.pieces.data[0]->pool.GetPointer();
        EXPECT_EQ(read.pieces.data[1]->pool.GetPointer(), pool);
        EXPECT_EQ(read.pieces.data[2]->pool.GetPointer(), pool);
        ASSERT_EQ(read.styleIndices.size, 3u);
        // Below 5286 the transparency bytes turn the styles into others in the session, so there
        // the test is content with their number.
        if (v >= 5286) {
            EXPECT_EQ(Values(read.styleIndices), (std::vector<std::uint16_t>{first, second, 0xFFFF}));
        }
        EXPECT_FALSE(read.IsConverted());
        // What came back converts as the original does.
        EXPECT_EQ(read.GetNumberOfTriangles(), written.GetNumberOfTriangles());
        // Both sides are converted, and the results are compared. Equal triangle counts alone
        // would not show a changed order of the indices.
        ASSERT_EQ(read.MakePolyFaces(), 0u);
        ASSERT_EQ(written.MakePolyFaces(), 0u);
        EXPECT_EQ(read.faces.size, written.faces.size);
        EXPECT_EQ(Values(read.triangulatedIndices), Values(written.triangulatedIndices));
        EXPECT_EQ(Values(read.coordinates), Values(written.coordinates));
    }
}

TEST(NativeStoredPolyFace, PiecesOnTheirOwnPoolsEachCarryIt) {
    // Different pools from 5081 (PF1 false), and every piece below it,
    // where the stream has no flag.
    for (const std::uint32_t v : {5080u, 5081u, 8227u}) {
        SCOPED_TRACE(v);
        RkStoredArrayOfSolidFaceTessDataPolyFace written;
        written.pieces.Append(TwoTriangles());
        written.pieces.Append(TrianglesAndFan());
        // Below 5081 there is no flag to say that the pool is shared, so sharing gets lost: the
        // points are written with both pieces.
        if (v == 5080) {
            // One pool for both: still written twice, read back as two.
            written.pieces.data[1]->SetPoolOfPoints(written.pieces.data[0]->pool.GetPointer());
        }
        // There has to be one style and one behaviour byte for each of the two pieces.
        Fill<std::uint16_t>(written.styleIndices, {0xFFFF, 0xFFFF});
        Fill<std::uint8_t>(written.behaviourBytes, {0, 0});
        const Bytes bytes = WriteAt({v}, [&](RkSerialization& s) { EXPECT_EQ(written.Serialize(s), 1u); });
        Reader reader(bytes, {v});
        ExpectTypeId(reader.stream, 1000224);
        RkStoredArrayOfSolidFaceTessDataPolyFace read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        ExpectSamePieces(read, written);
        // Holds for all three versions: at 5080 because the pool was written twice, from 5081 on
        // because the pieces had two pools to begin with.
        EXPECT_NE(read.pieces.data[0]->pool.GetPointer(), read.pieces.data[1]->pool.GetPointer());
    }
}

TEST(NativeStoredPolyFace, AMergedArrayWritesThePiecesItWasMadeOf) {
    // Built in the same way but not merged, so that it can stand for what the merged array was
    // before.
    RkStoredArrayOfSolidFaceTessDataPolyFace reference;
    FillPieces(reference, {0xFFFF, 0xFFFF, 0xFFFF});
    RkStoredArrayOfSolidFaceTessDataPolyFace written;
    FillPieces(written, {0xFFFF, 0xFFFF, 0xFFFF});
    // Merging leaves one piece where there were three, while the styles still count three. Written
    // like that, the stream would break the one-to-one order, so the writer falls back on the
    // original pieces.
    ASSERT_EQ(written.MergePieces(), 0u);
    ASSERT_EQ(written.pieces.size, 1u);
    const Bytes bytes = WriteAt({8227}, [&](RkSerialization& s) { EXPECT_EQ(written.Serialize(s), 1u); });
    RkStoredArrayOfSolidFaceTessDataPolyFace read;
    ReadBack(bytes, {8227}, 1000224, read);
    ASSERT_EQ(read.pieces.size, 3u) << "one piece per entity again, parallel to the styles";
    EXPECT_EQ(read.styleIndices.size, 3u);
    EXPECT_EQ(read.behaviourBytes.size, 3u);
    // Conversion after the trip has to give the same faces and indices as the array that was never
    // merged.
    ASSERT_EQ(read.MakePolyFaces(), 0u);
    ASSERT_EQ(reference.MakePolyFaces(), 0u);
    EXPECT_EQ(read.faces.size, reference.faces.size);
    EXPECT_EQ(Values(read.triangulatedIndices), Values(reference.triangulatedIndices));
}

TEST_F(NativeStoredTessStyles, ARawPolyFaceEntryTravelsWithItsPoolAndStyle) {
    struct Case {
        std::uint32_t v;
        bool compressed;
    };
    // Face records written below 6284 do not read back (the writer takes the
    // newest record form), so the round trip starts there.
    const Case cases[] = {{6300, false}, {8227, false}, {8227, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << (c.compressed ? " compressed" : ""));
        RkStoredSRawTessDataPolyFace written;
        written.source = TrianglesAndFan();
        written.styleIndex = second;
        // The object's own preparation registers the entry's style: it is
        // the only style of the write.
        const Bytes bytes = WriteAt({c.v}, [&](RkSerialization& s) { EXPECT_EQ(written.Serialize(s), 1u); },
                                    [&](PrcEntityWriter& w) {
                                        // Prepared on this writer's own context and before the
                                        // write, so that `second` has a file-local index by the
                                        // time it is written.
                                        written.PrepareSerialize(w.context);
                                        w.context.FileInfo().SetTessellationCompressed(c.compressed);
                                    });
        ASSERT_TRUE(written.source) << "an entry with a place on the stream stays";
        Reader reader(bytes, {c.v});
        // `second` is the only style registered, so it has local index 0 and is the first entry of
        // the reader's map.
        reader.context.GraphicsRemap().LineStyles.Append(second);
        ExpectTypeId(reader.stream, 1000223);
        RkStoredSRawTessDataPolyFace read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_TRUE(read.source);
        EXPECT_FALSE(read.IsConverted());
        ASSERT_TRUE(read.source->pool);
        // The kind of pool has to survive as well: the vertices name normals, and the normalized
        // pool is the one that has them.
        EXPECT_TRUE(read.source->pool->IsOfType(kRkNormalizedPoolOfPointsType));
        EXPECT_EQ(Values(read.source->pool->Coordinates), Values(written.source->pool->Coordinates));
        EXPECT_EQ(read.source->Triangles.size, 2u);
        EXPECT_EQ(read.source->Fans.size, 1u);
        EXPECT_EQ(read.GetNumberOfTriangles(), written.GetNumberOfTriangles());
        EXPECT_EQ(read.styleIndex, second);
        // The read entry converts like the written one.
        ASSERT_EQ(read.ConvertSource(), 0u);
        ASSERT_EQ(written.ConvertSource(), 0u);
        EXPECT_EQ(Values(read.coordinates), Values(written.coordinates));
        EXPECT_EQ(Values(read.triangulatedIndices), Values(written.triangulatedIndices));
    }
}

TEST(NativeStoredPolyFace, PolyDataOutsideTheirPoolOrCutAreDamage) {
    // Offsets past the pool would be walked unchecked by the slots: a read
    // refuses them. Every cut of a sound stream fails with a status too.
    const struct {
        const char* name;
        bool raw;
        std::function<void(RkPolyBrepData&)> spoil;
    } rows[] = {
        {"array: a triangle past the points", false, [](RkPolyBrepData& d) { d.Triangles.data[0].corners[1].point = 12; }},
        {"array: a fan past the normals", false, [](RkPolyBrepData& d) { d.Fans.data[0].Indices.data[2].normal = 3; }},
        {"raw: a triangle past the points", true, [](RkPolyBrepData& d) { d.Triangles.data[1].corners[2].point = 99; }},
        {"sound array", false, nullptr},
        {"sound raw", true, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkPolyBrepData> data = TrianglesAndFan();
        // The two sound rows have no function to call; they serve for the cuts further down.
        if (row.spoil) {
            row.spoil(*data);
        }
        RkStoredArrayOfSolidFaceTessDataPolyFace array;
        array.pieces.Append(data);
        RkStoredSRawTessDataPolyFace raw;
        // Array and raw form hold the same data, and the row decides which of them is written. The
        // write does not change the data here.
        raw.source = data;
        const std::uint32_t type = row.raw ? 1000223 : 1000224;
        const Bytes bytes = WriteAt({8227}, [&](RkSerialization& s) {
            EXPECT_EQ(row.raw ? raw.Serialize(s) : array.Serialize(s), 1u) << "indices are written as they are";
        });
        // Gives answer and status as one pair. Both targets are created on each call, so nothing
        // is left over from an earlier cut.
        const auto read = [&](const Bytes& data) {
            Reader reader(data, {8227});
            std::uint32_t id = 0;
            // For the shortest cuts the id cannot be read. The read then goes on with a stream
            // that has already failed and must still answer 0.
            if (reader.stream.ReadTypeId(id) != 0) {
                EXPECT_EQ(id, type);
            }
            RkStoredArrayOfSolidFaceTessDataPolyFace readArray;
            RkStoredSRawTessDataPolyFace readRaw;
            const std::uint32_t answer =
                row.raw ? readRaw.Deserialize(reader.stream) : readArray.Deserialize(reader.stream);
            return std::make_pair(answer, reader.Status());
        };
        if (row.spoil) {
            // With 12 point floats, 12 is the first offset outside, and with 3 normal floats, 3
            // is. Both must give answer 0 and status 1, just like the distant 99.
            EXPECT_EQ(read(bytes), std::make_pair(0u, 1u));
            continue;
        }
        // The uncut stream has to be accepted first, or the failures of its prefixes would prove
        // nothing.
        ASSERT_EQ(read(bytes), std::make_pair(1u, 0u));
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            const auto [answer, status] =
                read(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_EQ(answer, 0u) << cut;
            EXPECT_NE(status, 0u) << cut;
        }
    }
    // A piece count past the data: status 1 before anything is sized.
    RkStoredArrayOfSolidFaceTessDataPolyFace empty;
    // The face part and the pool flag are valid, then the count promises 2^30 pieces and the
    // stream ends.
    const Bytes head = WriteAt({8227}, [&](RkSerialization& s) {
        s.WriteTypeId(1000224);
        empty.SerializeFaceData(s);
        s.WriteBool(1);
        s.WriteUnsignedInteger(1u << 30);
    });
    Reader reader(head, {8227});
    ExpectTypeId(reader.stream, 1000224);
    RkStoredArrayOfSolidFaceTessDataPolyFace target;
    const palvex::test::LargestBlockWatch watch;
    EXPECT_EQ(target.Deserialize(reader.stream), 0u);
    EXPECT_EQ(reader.Status(), 1u);
    EXPECT_LT(watch.Largest(), std::size_t{1} << 16);
}

TEST(NativeStoredPolyFace, ARawEntryThatDoesNotConvertBefore5123FailsTheWrite) {
    // Before 5123 the stream has no place for an entry: one the conversion
    // leaves in place (here: no pool to read its points from) fails.
    RkStoredSRawTessDataPolyFace written;
    // Poly data without a pool cannot be converted, so the entry stays, unlike the one in the 5122
    // test above that turned into a raw face.
    written.source = new RkPolyBrepData();
    PrcEntityWriter writer(5122);
    EXPECT_NE(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { written.Serialize(s); }), 0u);
}

// ---- wires, 2D wires and pointers (WI, IA, WD, PT) ------------------------------------------

TEST(NativeStoredWires, WireTessellationsRoundTripSignedBefore6300AndUnsignedFrom) {
    for (const std::uint32_t v : {6158u, 6299u, 6300u, 8227u}) {
        SCOPED_TRACE(v);
        RkStoredWCalcTessData calc;
        Fill(calc.coordinates, {1, 2, 3, 4, 5, 6});
        // 0x10000003 has a high bit set and is still positive as a signed number; 0xFFFFFFFF
        // becomes -1 below 6300. Both have to come back with all their bits.
        Fill<std::uint32_t>(calc.wireIndices, {0, 0x10000003, 0xFFFFFFFF});
        calc.SetFlags(0x0011);
        RkStoredWCalcTessData read;
        ReadBack(WriteAt({v}, [&](RkSerialization& s) { EXPECT_EQ(calc.Serialize(s), 1u); }),
                 {v}, 1000220, read);
        EXPECT_EQ(Values(read.coordinates), Values(calc.coordinates));
        EXPECT_EQ(Values(read.wireIndices), Values(calc.wireIndices));
        EXPECT_EQ(read.GetFlags(), 0x0011);
        RkStoredWRawTessData raw;
        Fill<std::uint32_t>(raw.wireIndices, {5});
        RkStoredWRawTessData rawRead;
        ReadBack(WriteAt({v}, [&](RkSerialization& s) { raw.Serialize(s); }), {v}, 1000221, rawRead);
        EXPECT_EQ(Values(rawRead.wireIndices), std::vector<std::uint32_t>{5});
    }
    // The wire level itself has no record.
    RkStoredWTessData level;
    PrcEntityWriter writer(8227);
    EXPECT_NE(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { level.Serialize(s); }), 0u);
}

TEST(NativeStoredWires, TwoDimensionalWiresCarryEveryIndexArray) {
    RkStoredW2DTessData empty;
    Reader reader(WriteAt({8227}, [&](RkSerialization& s) { EXPECT_EQ(empty.Serialize(s), 1u); }), {8227});
    ExpectTypeId(reader.stream, 1000225);
    RkStoredTessData stored;
    ASSERT_EQ(stored.RkStoredTessData::Deserialize(reader.stream), 1u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Unsigned(reader.stream), 0u) << "main array field " << i;
    }
    EXPECT_EQ(Unsigned(reader.stream), 0u) << "further arrays";

    // Every field of every index array travels, flag bits included: a
    // stream with a main array and two further ones reads and writes back
    // to the same bytes.
    const Bytes bytes = WriteAt({8227}, [](RkSerialization& s) {
        s.WriteTypeId(1000225);
        WriteStepIdentifier(RkIdentifierTriple(), s);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(6);
        for (double d : {0.0, 0.0, 1.0, 1.0, 2.0, 0.0}) {
            s.WriteDouble(d);
        }
        s.WriteUnsignedInteger(0x20);  // flag word
        // The order of an index array on the stream: coordinate offset, number of entries, the
        // entries, the entry total, the float count.
        const auto array = [&](std::uint32_t offset, std::vector<std::uint32_t> entries, std::uint32_t total,
                               std::uint32_t floats) {
            s.WriteUnsignedInteger(offset);
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(entries.size()));
            for (std::uint32_t e : entries) {
                s.WriteUnsignedInteger(e);
            }
            s.WriteUnsignedInteger(total);
            s.WriteUnsignedInteger(floats);
        };
        // Two entries, the second with two flag bits above its number 1. The total of 2 and the
        // count of 6 floats are written as given and have to come back as they are.
        array(0, {3, 0x40000000u | RkAnyTessIndexArray::kNested | 1}, 2, 6);
        s.WriteUnsignedInteger(2);
        array(0, {}, 0, 0);
        array(2, {RkAnyTessIndexArray::kHidden | 2}, 1, 4);
    });
    RkStoredW2DTessData read;
    ReadBack(bytes, {8227}, 1000225, read);
    EXPECT_EQ(Values(read.coordinates), (std::vector<float>{0, 0, 1, 1, 2, 0}));
    EXPECT_EQ(Values(read.mainIndexArray.Entries()),
              (std::vector<std::uint32_t>{3, 0x40000000u | RkAnyTessIndexArray::kNested | 1}));
    EXPECT_EQ(read.mainIndexArray.GetEntryTotal(), 2u);
    EXPECT_EQ(read.mainIndexArray.GetFloatCount(), 6u);
    ASSERT_EQ(read.GetNumberOfIndexArrays(), 2u);
    EXPECT_EQ(read.GetIndexArray(1)->GetCoordinateOffset(), 2u);
    EXPECT_EQ(read.GetIndexArray(1)->Entries().data[0], RkAnyTessIndexArray::kHidden | 2);
    EXPECT_EQ(read.GetIndexArray(1)->GetFloatCount(), 4u);
    // Writing the object that was read gives the very same bytes, which covers fields that no
    // check above looks at.
    EXPECT_EQ(WriteAt({8227}, [&](RkSerialization& s) { read.Serialize(s); }), bytes);

    // A further-array count past the data fails before anything is sized.
    Reader hostile(WriteAt({8227},
                           [](RkSerialization& s) {
                               WriteStepIdentifier(RkIdentifierTriple(), s);
                               // Seven zeros for the bit width, the coordinate count, the flag
                               // word and the four fields of the main array; the eighth value is
                               // the count of further arrays, 2^30.
                               for (std::uint32_t v : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0x40000000u}) {
                                   s.WriteUnsignedInteger(v);
                               }
                           }),
                   {8227});
    const palvex::test::LargestBlockWatch watch;
    RkStoredW2DTessData damaged;
    EXPECT_EQ(damaged.Deserialize(hostile.stream), 0u);
    EXPECT_EQ(hostile.Status(), 1u);
    EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
}

TEST(NativeStoredWires, PointersNameTheirTessellationByItsTableIndex) {
    // Registered ahead of `target`, so that the reference expected below is 2 and cannot be
    // confused with a first entry.
    RkgCountedPtr<RkAnyTessData> other(new RkStoredSRawTessData());
    RkgCountedPtr<RkAnyTessData> target(new RkStoredSRawTessData());
    RkAnyTessDataPointer toFace(target.GetPointer(), 3);
    RkAnyTessDataPointer whole(target.GetPointer(), RkAnyTessDataPointer::kWhole);
    // Is not prepared, so its tessellation has no place in the table and the reference is written
    // as 0.
    RkAnyTessDataPointer unprepared(new RkStoredSRawTessData(), 5);
    PrcEntityWriter writer(8227);
    // Without this flag the preparation registers no tessellation, as the root test shows, and the
    // pointers would have nothing to name.
    writer.context.FileInfo().SetAlwaysWriteTessellation(true);
    other->PrepareSerialize(writer.context);
    toFace.PrepareSerialize(writer.context);
    // Points to the same tessellation as `toFace`, which gets no second table entry: both write
    // the reference 2.
    whole.PrepareSerialize(writer.context);
    const Bytes bytes = writer.Write([&](RkSerialization& s) {
        EXPECT_EQ(toFace.Serialize(s), 1u);
        whole.Serialize(s);
        unprepared.Serialize(s);
    });
    {
        PrcEntityReader reader(bytes, 8227);
        // References count from 1, so that 0 is free for "none": table index 1 is written as 2.
        EXPECT_EQ(Unsigned(reader.stream), 2u) << "second in the table";
        std::int32_t face = 0;
        ASSERT_EQ(reader.stream.ReadInteger(face), 1u);
        EXPECT_EQ(face, 3);
        EXPECT_EQ(Unsigned(reader.stream), 2u);
        ASSERT_EQ(reader.stream.ReadInteger(face), 1u);
        EXPECT_EQ(face, -1) << "the whole tessellation";
        EXPECT_EQ(Unsigned(reader.stream), 0u) << "not in the table";
        ASSERT_EQ(reader.stream.ReadInteger(face), 1u);
        EXPECT_EQ(face, 5);
    }
    // Read back: a reference the read table does not hold gives a pointer
    // without pointee, 0 leaves the pointee as it is.
    PrcEntityReader reader(bytes, 8227);
    // Starts with a pointee, so that a cleared pointer can be told from one that was empty from
    // the start.
    RkgCountedPtr<RkAnyTessData> held(new RkStoredSRawTessData());
    RkAnyTessDataPointer read(held.GetPointer(), 0);
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    // The stream asks for entry 2, but the reader's table was not filled. The pointer loses its
    // pointee, and the face index is still taken over.
    EXPECT_EQ(read.GetPointee(), nullptr);
    EXPECT_EQ(read.GetFaceIndex(), 3);
    // The read before cleared the pointee. It is set again so that the next result comes from the
    // next read.
    read.pointee = held;
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_EQ(read.GetPointee(), nullptr);
    EXPECT_TRUE(read.IsWhole());
    read.pointee = held;
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_EQ(read.GetPointee(), held.GetPointer()) << "reference 0 leaves the pointee";
    EXPECT_EQ(read.GetFaceIndex(), 5);
    EXPECT_EQ(reader.Status(), 0u);
    // The first pointer takes more than one byte, so no byte and one byte are both too few for it.
    for (std::size_t cut = 0; cut < 2; ++cut) {
        PrcEntityReader shortReader(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), 8227);
        RkAnyTessDataPointer partial;
        EXPECT_EQ(partial.Deserialize(shortReader.stream), 0u);
        EXPECT_NE(shortReader.Status(), 0u);
    }
}

TEST(NativeStoredWires, AMappedTessellationRefusesARead) {
    // Mapped arrays belong to the mapping: reading would free them.
    const Bytes bytes = WriteAt({8227}, [](RkSerialization& s) {
        RkStoredWRawTessData source;
        Fill(source.coordinates, {1, 2, 3});
        source.Serialize(s);
    });
    Reader reader(bytes, {8227});
    ExpectTypeId(reader.stream, 1000221);
    RkStoredWRawTessData mapped;
    // Marks the object as mapped before the read; the stream itself is sound, so the refusal can
    // come from this bit alone.
    mapped.SetFileFlags(RkAnyTessData::kMappedBit);
    EXPECT_EQ(mapped.Deserialize(reader.stream), 0u);
    EXPECT_EQ(reader.Status(), 1u);
    // Refused before any array was touched: the three coordinates of the stream did not arrive.
    EXPECT_EQ(mapped.coordinates.size, 0u);
}
