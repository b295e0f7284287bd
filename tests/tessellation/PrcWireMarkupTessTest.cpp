// The PRC wire (175) and markup (176) tessellations: round trips at 8227,
// the fields in the stream as the published layout has them, streams in the
// other writers' forms, the markup code stream's references rewritten to the
// file structure's tables and back, and damaged streams.
//
// The streams WireStream and PrcMarkupTessTest::Write produce here (the
// entity from its type code on, plain bits at 8227) are the 175 and 176
// seeds for a tessellation fuzz target.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "fontmgr/RkFontKey.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/TessellationStreaming.h"
#include "session/RkStepSession.h"
#include "support/CountingAllocator.h"
#include "support/FakeFontManager.h"
#include "support/PrcEntityStreams.h"
#include "support/PrcTessTestDecoder.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "visual/drawing/RkSolidPattern.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// The writer and reader contexts here are made for this one version. The fuzz seeds store it less
// 3000, so 8227 becomes 5227, or 0x146B, kept as the two bytes 0x14 and 0x6B. Changing it changes
// those bytes and so the committed seeds.
constexpr std::uint32_t kVersion = 8227;
// Written after an entity so that a decoder shows it stopped at its end.
constexpr std::uint32_t kSentinel = 0x5A5A;

// An entry in the code stream is a head word, a float count, then as many data words as the low
// bits of the head word say. Here that is 2, so a Color entry takes four words. The form written
// to file has one data word fewer, which the tests spell kColorCode - 1.
constexpr std::uint32_t kColorCode = 0x05600002;
// A Font entry also has two data words in memory, the family index and a packed style, size and
// attributes word. In the file both give way to one word, the font's index plus one.
constexpr std::uint32_t kFontCode = 0x05A00002;
constexpr std::uint32_t kSymbolCode = 0x05200001;
constexpr std::uint32_t kStippleOpen = 0x05800001;
// Same kind as kStippleOpen with a data count of 0, so the closing entry is two words long where
// the opening one, which names a line style, is three.
constexpr std::uint32_t kStippleClose = 0x05800000;
// Opening a block adds a count to the low bits, and the bare value followed by 0 closes it again.
constexpr std::uint32_t kFixedSizeOpen = 0x05000000;

// memcpy is the defined way to look at a float's bits; a pointer cast would break the aliasing
// rules. Comparing bits tells 0.0f from -0.0f, which a float comparison would call equal.
std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

RkString FromUtf8(const std::string& text) {
    RkString out;
    Utf8ToRkString(text.c_str(), out);
    return out;
}

// A vector gives the tests element-wise comparison and a readable dump when they fail. An array of
// size 0 comes out as an empty vector.
template <class T>
std::vector<T> Values(const RkgArray<T>& array) {
    return std::vector<T>(array.data, array.data + array.size);
}

std::vector<std::uint32_t> FloatBits(const RkgArray<float>& array) {
    std::vector<std::uint32_t> bits;
    for (std::uint32_t i = 0; i < array.size; ++i) {
        bits.push_back(Bits(array.data[i]));
    }
    return bits;
}

void Fill(RkgArray<float>& array, const std::vector<float>& values) {
    array.SetCapacity(0);
    for (float v : values) {
        array.Append(v);
    }
}

template <class T>
void Fill(RkgArray<T>& array, const std::vector<T>& values) {
    array.SetCapacity(0);
    for (T v : values) {
        array.Append(v);
    }
}

// n points whose coordinates are not exact decimals, a few edge floats
// among them.
std::vector<float> Points(std::uint32_t n) {
    // The result holds 3 * n floats, x, y, z in turn. Points(2) gives 0.1, -3.5 and 1e-30 for the
    // first point, then 0.37 * i - 1/3 for i = 3 to 5, which is about 0.777, 1.147 and 1.517. An n
    // of 0 gives an empty vector.
    std::vector<float> xyz;
    const float specials[] = {0.1f, -3.5f, 1e-30f};
    for (std::uint32_t i = 0; i < 3 * n; ++i) {
        // The test on i also guards the index, as specials has three elements and the loop usually
        // runs well past them.
        xyz.push_back(i < 3 ? specials[i] : 0.37f * static_cast<float>(i) - 1.0f / 3.0f);
    }
    return xyz;
}

// Reads the code a written entity starts with, then its content into `read`.
std::uint32_t ReadEntity(PrcEntityReader& reader, RkBaseTessData& read, std::uint32_t expectedCode) {
    std::uint32_t code = 0;
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. After a wrong code the content is read all the same, and the
    // caller sees the result of ReadPRC.
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, expectedCode);
    return read.ReadPRC(reader.stream);
}

// The bytes start with the type code, which WritePRC writes itself. Its answer and the stream's
// status are taken inside the callback because that is where the stream can be reached. A good
// write answers 1 with status 0, a refused one 0 with status 1. Callers that need neither leave
// the pointers null.
std::vector<std::uint8_t> WireStream(Rk3DWireTessData& wire, std::uint32_t* status = nullptr,
                                     std::uint32_t* result = nullptr) {
    PrcEntityWriter writer(kVersion);
    return writer.Write([&](RkSerialization& s) {
        const std::uint32_t answer = wire.WritePRC(s);
        if (result != nullptr) {
            *result = answer;
        }
        if (status != nullptr) {
            *status = s.GetStatus();
        }
    });
}

// ---------------------------------------------------------------- 175

struct WireCase {
    const char* name;
    std::uint32_t points;
    // Each run is a head word, the point count with the closing and continuous flags or-ed in,
    // followed by that many indices. An index counts floats, not points, so point 2 is written 6.
    std::vector<std::uint32_t> runs;
    std::vector<std::uint8_t> colours;  // as held in memory
    bool coloursKept;                   // false: written as "no colours"
};

TEST(PrcWireTessTest, WiresRoundTripWithTheirFlagsAndColours) {
    const std::uint32_t closing = WireTessClosing;
    const std::uint32_t continuous = WireTessContinuous;
    // The number of colours follows from the runs. Per point, runs of 2 and 3 need 5 colours, 15
    // bytes after the flag byte. Per segment, an open run of 4 needs 3. A closing run of 2 needs
    // 2, as the way back counts, and a continuous run of 2 needs 2 more, as it is joined to the
    // wire before it. That makes the 4 RGB colours of the fourth case.
    const WireCase cases[] = {
        {"one polyline through every point, no colours", 3, {}, {}, true},
        {"two open wires, per point RGB", 5, {2, 0, 3, 3, 6, 9, 12}, {0, 1, 2, 3, 1, 2, 3, 9, 9, 9, 9, 9, 9, 4, 5, 6}, true},
        {"per segment RGBA keeps bit 1",
         4,
         {4, 0, 3, 6, 9},
         {WireColorRgba | WireColorPerSegment, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8},
         true},
        {"closing and continuous runs, per segment RGB",
         4,
         {2 | closing, 0, 3, 2 | continuous, 6, 9},
         {WireColorPerSegment, 10, 20, 30, 10, 20, 30, 40, 50, 60, 70, 80, 90},
         true},
        {"uncoloured closing and continuous runs", 4, {3 | closing, 0, 3, 6, 1 | continuous, 9}, {}, true},
        {"a lone flag byte is no colour", 2, {}, {0}, false},
        {"two bytes hold no RGB colour", 2, {}, {0, 7, 7}, false},
        {"three bytes hold no RGBA colour", 2, {}, {WireColorRgba, 7, 7, 7}, false},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData());
        Fill(wire->Coordinates(), Points(c.points));
        Fill(wire->WireIndices(), c.runs);
        Fill(wire->WireColors(), c.colours);
        wire->SetCalculated(true);
        // Starting at 9, a value neither result can take in a good run, shows up a callback that
        // did not store its answer.
        std::uint32_t status = 9;
        std::uint32_t result = 9;
        const std::vector<std::uint8_t> bytes = WireStream(*wire, &status, &result);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(result, 1u);

        PrcEntityReader reader(bytes, kVersion);
        RkgCountedPtr<Rk3DWireTessData> read(new Rk3DWireTessData());
        ASSERT_EQ(ReadEntity(reader, *read, 175), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        // The stream holds doubles. Each float widens to a double exactly and comes back as the
        // same float, so the bits can be required to match, 1e-30f included.
        EXPECT_EQ(FloatBits(read->Coordinates()), FloatBits(wire->Coordinates()));
        EXPECT_EQ(Values(read->WireIndices()), c.runs);
        // A flag byte followed by less than one whole colour counts as no colours: {0, 7, 7} has
        // two of the three bytes RGB needs. The write succeeds and the array reads back empty,
        // without even the flag byte.
        EXPECT_EQ(Values(read->WireColors()), c.coloursKept ? c.colours : std::vector<std::uint8_t>{});
        EXPECT_NE(read->GetFlags() & RkBaseTessData::kCalculated, 0);
        // The list shows the base part, 171, entered before 175. It is not a copy of the stream's
        // words: the layout test below finds the calculated flag directly after 175, with no 171
        // between them.
        EXPECT_EQ(reader.stream.codes, (std::vector<std::uint32_t>{171, 175}));
    }
}

// The fields as the published layout has them, decoded field by field; the
// wire indices read alike as Integer and as UnsignedInteger.
TEST(PrcWireTessTest, TheStreamFollowsThePublishedLayout) {
    RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData());
    // 44 points make 132 floats, so index 129 names the last point and is the highest a run may
    // use.
    Fill(wire->Coordinates(), Points(44));
    // 129 (point 43) differs between the Integer and UnsignedInteger forms.
    const std::vector<std::uint32_t> runs = {2, 0, 129, 1 | WireTessContinuous, 3};
    Fill(wire->WireIndices(), runs);
    // Per point: 2, then 1 + 1 for the continuous run.
    Fill(wire->WireColors(), std::vector<std::uint8_t>{0, 1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6});
    const std::vector<std::uint8_t> bytes = WireStream(*wire);

    // Both passes decode the same bytes from the start, each with its own reader. What they agree
    // on is that these run words, the flagged one among them, have the same bits in either form.
    for (bool asInteger : {true, false}) {
        SCOPED_TRACE(asInteger ? "Integer decoder" : "UnsignedInteger decoder");
        PrcEntityReader raw(bytes, kVersion);
        std::uint32_t value = 0;
        std::uint8_t flag = 9;
        ASSERT_EQ(raw.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, 175u);
        ASSERT_EQ(raw.stream.ReadBool(flag), 1u);
        EXPECT_EQ(flag, 0);
        ASSERT_EQ(raw.stream.ReadUnsignedInteger(value), 1u);
        // This has to be an ASSERT, because the loop below reads exactly 132 doubles and would
        // take other fields for coordinates if the count were different.
        ASSERT_EQ(value, 132u);
        for (std::uint32_t i = 0; i < 132; ++i) {
            double d = 0.0;
            ASSERT_EQ(raw.stream.ReadDouble(d), 1u);
            // The comparison is exact on purpose: a float widened to double loses nothing, so any
            // difference is an error in the stream and not rounding.
            EXPECT_EQ(d, static_cast<double>(wire->Coordinates().data[i]));
        }
        ASSERT_EQ(raw.stream.ReadUnsignedInteger(value), 1u);
        ASSERT_EQ(value, runs.size());
        for (std::uint32_t expected : runs) {
            if (asInteger) {
                std::int32_t signedValue = -1;
                ASSERT_EQ(raw.stream.ReadInteger(signedValue), 1u);
                EXPECT_EQ(static_cast<std::uint32_t>(signedValue), expected);
            } else {
                ASSERT_EQ(raw.stream.ReadUnsignedInteger(value), 1u);
                EXPECT_EQ(value, expected);
            }
        }
        // has colours, is RGBA, per segment, optimised; then 3 Characters,
        // "same" true, "same" false and 3 Characters, "same" true.
        std::vector<std::uint32_t> tail;
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(raw.stream.ReadBool(flag), 1u);
            tail.push_back(flag);
        }
        EXPECT_EQ(tail, (std::vector<std::uint32_t>{1, 0, 0, 0}));
        std::vector<std::uint32_t> block;
        // C is a colour byte and B a same-as-previous flag. The first colour has no flag before
        // it. The four colours 123, 123, 456, 456 become the bytes 1 2 3, true, false, 4 5 6,
        // true, so nine items stand for twelve colour bytes.
        const char* shape = "CCCBBCCCB";
        for (const char* k = shape; *k != 0; ++k) {
            std::uint8_t byte = 0;
            ASSERT_EQ(*k == 'C' ? raw.stream.ReadCharacter(byte) : raw.stream.ReadBool(byte), 1u);
            block.push_back(byte);
        }
        EXPECT_EQ(block, (std::vector<std::uint32_t>{1, 2, 3, 1, 0, 4, 5, 6, 1}));
        EXPECT_EQ(raw.Status(), 0u);
    }
}

// Another writer's form: UnsignedInteger wire indices (an index of 129 and
// a count above 127 among them), per-segment RGB colours.
TEST(PrcWireTessTest, AnotherWritersUnsignedIndicesAndSegmentColoursRead) {
    const std::vector<std::uint32_t> runs = [] {
        std::vector<std::uint32_t> r = {3, 0, 129, 6, 130};
        for (std::uint32_t i = 0; i < 130; ++i) {
            // The remainder keeps the indices inside the 44 points: i = 43 gives 129 and i = 44
            // starts again at 0.
            r.push_back(3 * (i % 44));
        }
        return r;
    }();
    // An open run of n points has n - 1 segments, so the runs of 3 and 130 need 2 + 129 = 131
    // colours. The writer loop and the checks at the end both depend on this count.
    const std::uint32_t segments = (3 - 1) + (130 - 1);
    PrcEntityWriter writer(kVersion);
    const std::vector<float> xyz = Points(44);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(175);
        s.WriteBool(0);
        s.WriteUnsignedInteger(static_cast<std::uint32_t>(xyz.size()));
        for (float v : xyz) {
            s.WriteDouble(v);
        }
        s.WriteUnsignedInteger(static_cast<std::uint32_t>(runs.size()));
        for (std::uint32_t v : runs) {
            s.WriteUnsignedInteger(v);
        }
        // The four flags say that there are colours, that they are RGB, that they belong to
        // segments and that they are not optimised.
        s.WriteBool(1);
        s.WriteBool(0);
        s.WriteBool(1);
        s.WriteBool(0);
        for (std::uint32_t k = 0; k < segments; ++k) {
            // Segment 0 has no flag, only its bytes. Odd segments write false and a new colour,
            // and even ones after 0 write true and no bytes. So k = 1 writes false, 1, 2, 3 and k
            // = 2 writes true and takes over 1, 2, 3.
            if (k > 0) {
                s.WriteBool(k % 2 == 0 ? 1 : 0);
                if (k % 2 == 0) {
                    continue;
                }
            }
            for (int i = 0; i < 3; ++i) {
                s.WriteCharacter(static_cast<std::uint8_t>(k + i));
            }
        }
    });
    PrcEntityReader reader(bytes, kVersion);
    RkgCountedPtr<Rk3DWireTessData> read(new Rk3DWireTessData());
    ASSERT_EQ(ReadEntity(reader, *read, 175), 1u);
    EXPECT_EQ(Values(read->WireIndices()), runs);
    // The same-as-previous flags are gone in memory and every colour is written out, which gives 1
    // + 3 * 131 = 394 bytes with the flag byte in front.
    ASSERT_EQ(read->WireColors().size, 1 + 3 * segments);
    EXPECT_EQ(read->WireColors().data[0], WireColorPerSegment);
    for (std::uint32_t k = 0; k < segments; ++k) {
        // An even segment after the first repeats the one before it, so segment 4 is expected to
        // hold the colour that started at 3.
        const std::uint32_t source = k % 2 == 0 && k > 0 ? k - 1 : k;
        EXPECT_EQ(read->WireColors().data[1 + 3 * k], static_cast<std::uint8_t>(source)) << k;
        EXPECT_EQ(read->WireColors().data[3 + 3 * k], static_cast<std::uint8_t>(source + 2)) << k;
    }
}

// Memory states whose stream would not describe them again have to be refused by WritePRC. A run
// of 3 with per point colours needs three and has two; a run of 2 has three colours, or two and a
// stray byte; and 0x80000000 is one more than the largest signed 32-bit value. The contrast is
// with the short colour arrays above, which are written as no colours.
TEST(PrcWireTessTest, WritesThatCannotBeReadBackFailWithAStatus) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> runs;
        std::vector<std::uint8_t> colours;
    };
    const Case cases[] = {
        {"one colour too few for the runs", {3, 0, 3, 6}, {0, 1, 1, 1, 2, 2, 2}},
        {"one colour too many", {2, 0, 3}, {0, 1, 1, 1, 2, 2, 2, 3, 3, 3}},
        {"a trailing byte after the colours", {2, 0, 3}, {0, 1, 1, 1, 2, 2, 2, 3}},
        {"an index no Integer holds", {1, 0x80000000u}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData());
        Fill(wire->Coordinates(), Points(3));
        Fill(wire->WireIndices(), c.runs);
        Fill(wire->WireColors(), c.colours);
        // The starting values are the opposite of what is expected, so a write that leaves either
        // one alone fails the test.
        std::uint32_t status = 0;
        std::uint32_t result = 9;
        WireStream(*wire, &status, &result);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(status, 1u);
    }
}

// Our 175 at 8227 parsed by the decoder written from the published layout
// alone, to the end of the entity, with the values written; its wire
// indices decode alike as Integer and as UnsignedInteger.
struct DecodedWireCase {
    const char* name;
    std::uint32_t points;
    // The runs are kept in the decoder's own form here, so they can be compared with its output
    // directly. RunWords turns them into the words the wire holds.
    std::vector<palvex::test::DecodedWireRun> runs;
    std::vector<std::uint8_t> colours;  // as held in memory: flag byte first
};

// A closing run over 0, 3, 6 becomes 3 | WireTessClosing, 0, 3, 6. Count and flags share the first
// word, so a run must stay short enough for its count not to reach the flag bits.
std::vector<std::uint32_t> RunWords(const std::vector<palvex::test::DecodedWireRun>& runs) {
    std::vector<std::uint32_t> words;
    for (const auto& run : runs) {
        words.push_back(static_cast<std::uint32_t>(run.indices.size()) | (run.closing ? WireTessClosing : 0u) |
                        (run.continuous ? WireTessContinuous : 0u));
        words.insert(words.end(), run.indices.begin(), run.indices.end());
    }
    return words;
}

// A wire of n points stepping through the first `points` points, wrapping.
std::vector<std::uint32_t> Walk(std::uint32_t n, std::uint32_t points, std::uint32_t first = 0) {
    std::vector<std::uint32_t> indices;
    for (std::uint32_t k = 0; k < n; ++k) {
        // Walk(130, 44, 1) starts at 3, reaches 129 at k = 42, goes back to 0 and ends at 126.
        // `points` must not be 0, as it is the divisor.
        indices.push_back(3 * ((first + k) % points));
    }
    return indices;
}

// `count` colours of `size` bytes after the flag byte, runs of equal ones
// among them so that both branches of the same-as-previous coding show.
std::vector<std::uint8_t> Colours(std::uint8_t flags, std::uint32_t count, std::uint32_t size) {
    std::vector<std::uint8_t> bytes = {flags};
    for (std::uint32_t k = 0; k < count; ++k) {
        // Halving k makes neighbours equal in pairs: five colours get the shades 0, 0, 1, 1, 2, so
        // the coding meets repeated and changed colours by turns.
        const std::uint32_t shade = k / 2;
        for (std::uint32_t j = 0; j < size; ++j) {
            // Shade 0 gives the bytes 1, 8, 15 and shade 1 gives 41, 48, 55. Large shades wrap in
            // the cast, but the step of 40 still keeps neighbouring shades apart, which is all the
            // coding needs.
            bytes.push_back(static_cast<std::uint8_t>(40 * shade + 7 * j + 1));
        }
    }
    return bytes;
}

// A round trip through WritePRC and ReadPRC would pass if both made the same mistake. Reading with
// a separate decoder shows such a mistake, and the word written after the entity shows one that
// leaves the length wrong.
TEST(PrcWireTessTest, AnIndependentDecoderReadsOurWiresToTheirEnd) {
    using palvex::test::DecodedWireRun;
    // 129 (point 43) and a count of 130 both differ between the Integer and
    // UnsignedInteger forms.
    const DecodedWireCase cases[] = {
        {"uncoloured closing and continuous wires",
         44,
         {DecodedWireRun{true, false, {0, 3, 6}}, DecodedWireRun{false, true, {129}},
          DecodedWireRun{true, true, {9, 12}}, DecodedWireRun{false, false, {129, 0}}},
         {}},
        {"open wires, per point RGB", 44, {DecodedWireRun{false, false, {0, 129}}, DecodedWireRun{false, false, {3, 6, 9}}},
         Colours(0, 5, 3)},
        {"open wires, per point RGBA", 4, {DecodedWireRun{false, false, {0, 3, 6, 9}}}, Colours(WireColorRgba, 4, 4)},
        {"open wires, per segment RGB",
         44,
         {DecodedWireRun{false, false, {0, 3, 6}}, DecodedWireRun{false, false, {9, 129}}},
         Colours(WireColorPerSegment, 3, 3)},
        {"open wires, per segment RGBA, a wire of 130 points",
         44,
         {DecodedWireRun{false, false, Walk(130, 44, 1)}, DecodedWireRun{false, false, {129, 0}}},
         Colours(WireColorPerSegment | WireColorRgba, 129 + 1, 4)},
    };
    // The colour counts passed to Colours have to match the runs, or WritePRC refuses the wire: 2
    // + 3 points give 5, 2 + 1 segments give 3, and the wire of 130 points gives 129 segments with
    // 1 more from the short wire.
    for (const DecodedWireCase& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData());
        Fill(wire->Coordinates(), Points(c.points));
        Fill(wire->WireIndices(), RunWords(c.runs));
        Fill(wire->WireColors(), c.colours);
        wire->SetCalculated(true);
        PrcEntityWriter writer(kVersion);
        std::uint32_t status = 9;
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            EXPECT_EQ(wire->WritePRC(s), 1u);
            // The sentinel goes into the same bit stream with nothing between, so one bit too many
            // or too few taken by the decoder garbles it.
            s.WriteUnsignedInteger(kSentinel);
            status = s.GetStatus();
        });
        ASSERT_EQ(status, 0u);

        for (auto coding : {palvex::test::WireIndexCoding::Integer, palvex::test::WireIndexCoding::UnsignedInteger}) {
            SCOPED_TRACE(coding == palvex::test::WireIndexCoding::Integer ? "Integer" : "UnsignedInteger");
            RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            palvex::test::DecodedWireTess decoded;
            ASSERT_TRUE(palvex::test::DecodeWireTess(in, coding, decoded));
            std::uint32_t next = 0;
            ASSERT_EQ(in.ReadUnsignedInteger(next), 1u);
            EXPECT_EQ(next, kSentinel) << "the decoder stopped at the end of the entity";

            EXPECT_TRUE(decoded.calculated);
            ASSERT_EQ(decoded.coordinates.size(), 3u * c.points);
            for (std::uint32_t i = 0; i < 3 * c.points; ++i) {
                EXPECT_EQ(decoded.coordinates[i], static_cast<double>(wire->Coordinates().data[i])) << i;
            }
            // The raw words are compared as well as the split runs, so an error in how the decoder
            // separates flags from counts can be told from an error in the stream.
            EXPECT_EQ(decoded.wireIndices, RunWords(c.runs));
            ASSERT_EQ(decoded.runs.size(), c.runs.size());
            for (std::size_t r = 0; r < c.runs.size(); ++r) {
                EXPECT_EQ(decoded.runs[r].closing, c.runs[r].closing) << r;
                EXPECT_EQ(decoded.runs[r].continuous, c.runs[r].continuous) << r;
                EXPECT_EQ(decoded.runs[r].indices, c.runs[r].indices) << r;
            }
            EXPECT_EQ(decoded.hasColours, !c.colours.empty());
            // Without colours the array is empty and has no flag byte to look at, so element 0 may
            // be read only inside this branch.
            if (!c.colours.empty()) {
                EXPECT_EQ(decoded.rgba, (c.colours[0] & WireColorRgba) != 0);
                EXPECT_EQ(decoded.perSegment, (c.colours[0] & WireColorPerSegment) != 0);
                // The decoder hands back repeated colours in full, so its bytes are matched with
                // everything after the flag byte.
                EXPECT_EQ(decoded.colours, std::vector<std::uint8_t>(c.colours.begin() + 1, c.colours.end()));
            }
        }
    }
}

// A read whose runs name points it does not hold keeps neither runs nor
// colours (the check after reading), and the read still succeeds.
TEST(PrcWireTessTest, RunsPastThePointsAreDroppedAfterTheRead) {
    RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData());
    Fill(wire->Coordinates(), Points(2));
    // Two points hold floats 0 to 5, so index 9 lies outside them. The writer lets this through,
    // since the run of 2 agrees with its two colours and 9 fits an Integer.
    Fill(wire->WireIndices(), std::vector<std::uint32_t>{2, 0, 9});
    Fill(wire->WireColors(), std::vector<std::uint8_t>{0, 1, 1, 1, 2, 2, 2});
    PrcEntityReader reader(WireStream(*wire), kVersion);
    RkgCountedPtr<Rk3DWireTessData> read(new Rk3DWireTessData());
    ASSERT_EQ(ReadEntity(reader, *read, 175), 1u);
    // Runs and colours go together, as the colour count means nothing without the runs it was made
    // for. The coordinates stay.
    EXPECT_EQ(read->WireIndices().size, 0u);
    EXPECT_EQ(read->WireColors().size, 0u);
    EXPECT_EQ(read->Coordinates().size, 6u);
}

// These streams start after the type code, because ReadPRC is called directly and does not expect
// one. The large counts are the ones to watch: 0x80000000 floats would take 8 GiB, and a run of
// 0x0FFFFFFF points with RGBA colours about 1 GiB, each claimed by a few bytes.
TEST(PrcWireTessTest, DamagedWireStreamsFailWithStatusOne) {
    struct Case {
        const char* name;
        std::function<void(RkSerialization&)> write;
    };
    const Case cases[] = {
        {"optimised colours",
         [](RkSerialization& s) {
             s.WriteBool(0);
             s.WriteUnsignedInteger(3);
             for (int i = 0; i < 3; ++i) s.WriteDouble(1.0);
             s.WriteUnsignedInteger(0);
             s.WriteBool(1);
             s.WriteBool(0);
             s.WriteBool(0);
             s.WriteBool(1);
         }},
        {"a colour block for no points",
         [](RkSerialization& s) {
             s.WriteBool(0);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteBool(1);
             s.WriteBool(0);
             s.WriteBool(0);
             s.WriteBool(0);
             for (int i = 0; i < 3; ++i) s.WriteCharacter(5);
         }},
        {"a colour count the stream cannot hold",
         [](RkSerialization& s) {
             s.WriteBool(0);
             s.WriteUnsignedInteger(3);
             for (int i = 0; i < 3; ++i) s.WriteDouble(1.0);
             s.WriteUnsignedInteger(2);
             s.WriteUnsignedInteger(0x0FFFFFFF);
             s.WriteUnsignedInteger(0);
             s.WriteBool(1);
             s.WriteBool(1);
             s.WriteBool(0);
             s.WriteBool(0);
         }},
        {"2^31 coordinates in a few bytes",
         [](RkSerialization& s) {
             s.WriteBool(0);
             s.WriteUnsignedInteger(0x80000000u);
             s.WriteDouble(1.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityWriter writer(kVersion);
        PrcEntityReader reader(writer.Write(c.write), kVersion);
        RkgCountedPtr<Rk3DWireTessData> read(new Rk3DWireTessData());
        // The watch is set up after the stream has been built, just before the read, so that it is
        // the read's own allocations that are measured.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(read->ReadPRC(reader.stream), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        // 64 KiB is far above what these small entities need and far below what the false counts
        // ask for. Staying under it shows that a count is held against the remaining stream before
        // memory is taken for it.
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    }

    RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData());
    Fill(wire->Coordinates(), Points(4));
    Fill(wire->WireIndices(), std::vector<std::uint32_t>{4 | WireTessClosing, 0, 3, 6, 9});
    // Four points in a closing run carry five RGBA colours here, one more for the return to the
    // first point. With per point colours the bytes after the flag come to 20.
    Fill(wire->WireColors(), std::vector<std::uint8_t>{WireColorRgba, 1, 2, 3, 4, 1, 2, 3, 4, 9, 9, 9, 9, 1, 2, 3,
                                                        4, 5, 5, 5, 5});
    palvex::test::ExpectEveryCutFails(WireStream(*wire), kVersion, [](RkDeserialization& stream) {
        RkgCountedPtr<Rk3DWireTessData> read(new Rk3DWireTessData());
        return read->ReadPRC(stream);
    });
}

// ---------------------------------------------------------------- 176

class PrcMarkupTessTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        // The session comes up first and the fake font manager is installed on top of it. TearDown
        // undoes the two in reverse, so the font manager is gone before the session is.
        palvex::test::SessionTest::SetUp();
        palvex::test::InstallFakeFontManager();
    }
    void TearDown() override {
        FontLibDeleteFontMgr();
        palvex::test::SessionTest::TearDown();
    }

    // A font that is not found fails the test through EXPECT, but the key is still returned, so
    // later failures in the same test may only be a consequence.
    static RkFontKey Key(const char16_t* family, std::uint16_t size, char attributes) {
        RkFontKey key;
        EXPECT_TRUE(FontLibFindFontKey(family, size, attributes, key, PRCCharSetDefault));
        return key;
    }

    RkStepSession& Session() { return *GetStepSession(); }

    // A Color entry as the markup model builds it.
    static void AddColor(RkMarkupTessData& markup, std::uint32_t position) {
        // The table is one flat run of floats, three to a colour, and `position` is the offset of
        // the red value: 0, 3, 6 and so on, not the colour's number.
        const RkgArray<float>& table = GetStepSession()->Colors().Values();
        std::uint32_t packed = 0;
        // A position past the table leaves the packed word 0 and is still written into the entry.
        if (position + 2 < table.size) {
            for (int i = 0; i < 3; ++i) {
                // Adding 0.5 before the cast rounds to the nearest byte, and red goes lowest.
                // Orange (1, 0.5, 0) gives 255, 128 and 0, packed as 255 | 128 << 8 = 0x80FF.
                packed |= static_cast<std::uint32_t>(table.data[position + i] * 255.0f + 0.5f) << (8 * i);
            }
        }
        for (std::uint32_t w : {kColorCode, 0u, packed, position}) {
            markup.Codes().Append(w);
        }
    }

    // Prepares and writes `markup` for a file structure at kVersion, the
    // tables built between the two passes as the file structure's are.
    // With `sentinel`, kSentinel follows the entity.
    std::vector<std::uint8_t> Write(RkMarkupTessData& markup, std::uint32_t* status = nullptr,
                                    std::uint32_t* result = nullptr, bool sentinel = false) {
        // The order matters. Preparation registers the colours and fonts the markup uses, Build
        // makes the file's tables from them, and only then can WritePRC look up a place in those
        // tables for each reference.
        markup.PrepareWritePRC(writer.context);
        writer.context.GraphicsTables().Build(nullptr);
        return writer.Write([&](RkSerialization& s) {
            const std::uint32_t answer = markup.WritePRC(s);
            if (sentinel) {
                s.WriteUnsignedInteger(kSentinel);
            }
            if (result != nullptr) {
                *result = answer;
            }
            if (status != nullptr) {
                *status = s.GetStatus();
            }
        });
    }

    // A reader whose file structure's tables are those the writer built, as
    // the globals section would have left them.
    void GiveTables(PrcEntityReader& reader) {
        // Reading needs the opposite of what writing used: for each place in the file's tables,
        // the place in the session's. Write must have run first, since the tables are taken from
        // the fixture's writer.
        ReadGraphicsRemap& remap = reader.context.GraphicsRemap();
        const RkgArray<float>& local = writer.context.GraphicsTables().Colors().Values();
        for (std::uint32_t i = 0; i + 2 < local.size; i += 3) {
            const std::int32_t session =
                Session().Colors().FindColor(RkRgbColor(local.data[i], local.data[i + 1], local.data[i + 2]));
            // A file colour position is a float offset too, so the map has one element per float.
            // The two fillers after each colour make position 3 find the second colour directly,
            // and leave 1 and 2 without a target.
            remap.Colors.Append(static_cast<std::uint32_t>(session));
            remap.Colors.Append(ReadGraphicsRemap::kNone);
            remap.Colors.Append(ReadGraphicsRemap::kNone);
        }
        const RkgArray<std::uint32_t>& patterns = writer.context.GraphicsTables().PatternRegistrations();
        for (std::uint32_t i = 0; i < patterns.size; ++i) {
            remap.Patterns.Append(patterns.data[i]);
        }
        // Line styles map to themselves, so a style index in the stream has to come back
        // unchanged.
        for (std::uint32_t i = 0; i < Session().LineStyles().Count(); ++i) {
            remap.LineStyles.Append(i);
        }
        const auto& families = writer.context.MarkupGlobals().FontFamilies();
        for (std::uint32_t f = 0; f < families.size; ++f) {
            for (std::uint32_t k = 0; k < families.data[f].Keys.size; ++k) {
                // The keys are added family by family in the writer's order, because the stream
                // names a font by its place in that sequence.
                reader.context.MarkupGlobals().AddFontKey(families.data[f].Keys.data[k], 0);
            }
        }
    }

    // gtest builds a new fixture for each test, so the tables start empty every time. Within a
    // test they live on between calls of Write, which is how GiveTables and the colour lookups can
    // use them after the bytes are made.
    PrcEntityWriter writer{kVersion};
};

TEST_F(PrcMarkupTessTest, BeginFontPacksStyleSizeAndSignedAttributes) {
    struct Case {
        std::uint16_t size;
        char attributes;
    };
    // The attribute values with the top bit set are negative as signed chars and sign-extend
    // before masking: 0x80 becomes 0xF80 and 0xFF becomes 0xFFF. A size of 4095 fills its twelve
    // bits completely. With size 12 and attributes 0x80 the lower 24 bits are 0x00CF80.
    for (const Case& c : {Case{10, 1}, Case{12, static_cast<char>(0x80)}, Case{4095, static_cast<char>(0xFF)}}) {
        SCOPED_TRACE(c.size);
        const RkFontKey key = Key(u"Arial", c.size, c.attributes);
        RkMarkupTessData markup;
        markup.BeginFont(key);
        const std::uint32_t attributes =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c.attributes))) & 0xFFF;
        EXPECT_EQ(Values(markup.Codes()),
                  (std::vector<std::uint32_t>{kFontCode, 0, static_cast<std::uint32_t>(key.FontFamilyIndex()),
                                              (static_cast<std::uint32_t>(key.FontStyleIndex()) & 0xFF) << 24 |
                                                  (static_cast<std::uint32_t>(c.size) << 12 & 0xFFF000) |
                                                  attributes}));
    }
}

TEST_F(PrcMarkupTessTest, IsABaseTessellationOfItsOwnKind) {
    RkMarkupTessData markup;
    EXPECT_EQ(markup.GetType(), 1000230u);
    EXPECT_TRUE(markup.IsOfType(1000230));
    EXPECT_TRUE(markup.IsOfType(1000227));
    EXPECT_TRUE(markup.IsOfType(1000040));
    EXPECT_FALSE(markup.IsOfType(1000228));
    EXPECT_FALSE(markup.IsOfType(1000229));
    EXPECT_EQ(markup.GetPRCType(), 176u);
    markup.BeginPolyLine();
    markup.AddPolyLinePoint(1.0f, 2.0f, 3.0f);
    markup.EndPolyLine();
    EXPECT_EQ(markup.Coordinates().size, 3u) << "the floats are the base's coordinates";
    // Equal pointers show one array under two names and not a copy. The tests rely on this when
    // they append to Coordinates() the floats that code entries use.
    EXPECT_EQ(markup.Floats().data, markup.Coordinates().data);
}

// Two Color entries and one Font entry: three words fewer in the stream,
// given back on reading; every entry's references back in session form.
TEST_F(PrcMarkupTessTest, TheCodeStreamRoundTripsThroughTheFileTables) {
    // StoreColor answers with a float position in the session's table, the form a Color entry
    // keeps in memory. The pattern and line style below are registered too, so the entries that
    // name them refer to something that exists.
    const std::uint32_t orange = Session().Colors().StoreColor(1.0f, 0.5f, 0.0f);
    const std::uint32_t grey = Session().Colors().StoreColor(0.25f, 0.25f, 0.25f);
    RkgCountedPtr<RkPattern> solid(new RkSolidPattern());
    const std::uint32_t pattern = Session().Patterns().FindOrAdd(solid, nullptr);
    RkCategory1LineStyle dashed;
    const std::uint16_t style = Session().LineStyles().FindOrAdd(dashed, nullptr);
    const RkFontKey font = Key(u"Arial", 12, static_cast<char>(0x81));

    RkMarkupTessData markup;
    markup.BeginPolyLine();
    markup.AddPolyLinePoint(0.1f, 0.2f, 0.3f);
    markup.AddPolyLinePoint(-1.0f, 1e-30f, 7.0f);
    markup.EndPolyLine();
    AddColor(markup, orange);
    markup.BeginFont(font);
    for (std::uint32_t w : {kStippleOpen, 0u, static_cast<std::uint32_t>(style)}) {
        markup.Codes().Append(w);
    }
    // A FixedSizeMode block around a Symbol: the block is entered.
    for (std::uint32_t w : {kFixedSizeOpen + 7, 6u}) {
        markup.Codes().Append(w);
    }
    // An entry carries only the number of its floats, not where they start. The floats therefore
    // have to be appended in the order of the entries that use them, here after the six of the
    // polyline.
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) {
        markup.Coordinates().Append(v);
    }
    for (std::uint32_t w : {kSymbolCode, 3u, pattern, kFixedSizeOpen, 0u}) {
        markup.Codes().Append(w);
    }
    AddColor(markup, grey);
    for (std::uint32_t w : {kStippleClose, 0u}) {
        markup.Codes().Append(w);
    }
    Fill(markup.Texts(), std::vector<RkString>{RkString(u"first"), RkString(u"second \u00e9")});
    markup.SetLabel(RkString(u"label"));
    markup.SetBehaviour(0x25);
    markup.SetCalculated(true);

    std::uint32_t status = 9;
    std::uint32_t result = 9;
    const std::vector<std::uint8_t> bytes = Write(markup, &status, &result);
    ASSERT_EQ(status, 0u);
    EXPECT_EQ(result, 1u);
    // Two Color entries and one Font entry lose a word each in the file. The other entries keep
    // their length, so the difference is exactly 3.
    EXPECT_EQ(markup.GetPreparedCodeCount(), markup.Codes().size - 3);

    PrcEntityReader reader(bytes, kVersion);
    GiveTables(reader);
    RkgCountedPtr<RkMarkupTessData> read(new RkMarkupTessData());
    ASSERT_EQ(ReadEntity(reader, *read, 176), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    // The whole stream has to be equal, which includes the packed colour words that were not in
    // the file and had to be worked out again from the session's colours.
    EXPECT_EQ(Values(read->Codes()), Values(markup.Codes()));
    EXPECT_EQ(FloatBits(read->Coordinates()), FloatBits(markup.Coordinates()));
    EXPECT_EQ(palvex::test::Utf8(read->Texts()), (std::vector<std::string>{"first", "second \xc3\xa9"}));
    EXPECT_EQ(palvex::test::Utf8(read->GetLabel()), "label");
    EXPECT_EQ(read->GetBehaviour(), 0x25);
    EXPECT_NE(read->GetFlags() & RkBaseTessData::kCalculated, 0);
    EXPECT_EQ(reader.stream.codes, (std::vector<std::uint32_t>{171, 176}));
}

// The prepared code count travels with a copy: the copy writes the same
// entity without a preparation of its own, where a count left at 0 would
// fail the write.
TEST_F(PrcMarkupTessTest, ACopyWritesWithItsSourcesPreparation) {
    const std::uint32_t orange = Session().Colors().StoreColor(1.0f, 0.5f, 0.0f);
    RkMarkupTessData markup;
    markup.BeginPolyLine();
    markup.AddPolyLinePoint(0.5f, 0.25f, 1.0f);
    markup.EndPolyLine();
    AddColor(markup, orange);
    markup.BeginFont(Key(u"Arial", 10, 1));
    std::uint32_t result = 9;
    const std::vector<std::uint8_t> bytes = Write(markup, nullptr, &result);
    ASSERT_EQ(result, 1u);
    const RkMarkupTessData copy(markup);
    // One Color and one Font entry make the file form two words shorter than the memory form, and
    // the copy must already know that count.
    EXPECT_EQ(copy.GetPreparedCodeCount(), markup.Codes().size - 2);
    std::uint32_t status = 9;
    // This goes to the writer directly and not through Write, which would prepare the markup again
    // and hide a count that was lost in copying. The tables built earlier are still in the
    // writer's context.
    const std::vector<std::uint8_t> again = writer.Write([&](RkSerialization& s) {
        // What is written is a copy of the copy, so the count has to survive copying twice.
        result = RkMarkupTessData(copy).WritePRC(s);
        status = s.GetStatus();
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(again, bytes);
}

// A stream whose entries claim floats the entity does not hold fails the
// read as a damaged file; what was read is left with an empty stream, texts
// and label kept, so that no reader of the buffer can fault.
TEST_F(PrcMarkupTessTest, AStreamThatDoesNotFitItsFloatsFailsTheReadAndIsLeftEmpty) {
    PrcEntityWriter raw(kVersion);
    const std::vector<std::uint8_t> bytes = raw.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(176);
        s.WriteBool(0);
        s.WriteUnsignedInteger(3);
        for (int i = 0; i < 3; ++i) {
            s.WriteDouble(1.0);
        }
        s.WriteUnsignedInteger(5);
        // The words 0, 3 are an entry with no data words that takes three floats. The next entry
        // has one data word and asks for two floats more. That makes five where the entity holds
        // three.
        for (std::uint32_t w : {0u, 3u, 0x05C00001u, 2u, 0u}) {
            s.WriteUnsignedInteger(w);
        }
        s.WriteUnsignedInteger(1);
        s.WriteString(RkString(u"text"));
        s.WriteString(RkString(u"label"));
        s.WriteCharacter(2);
    });
    PrcEntityReader reader(bytes, kVersion);
    GiveTables(reader);
    RkgCountedPtr<RkMarkupTessData> read(new RkMarkupTessData());
    EXPECT_EQ(ReadEntity(reader, *read, 176), 0u);
    EXPECT_EQ(reader.Status(), 1u);
    EXPECT_EQ(read->Codes().size, 0u) << "the text wants two floats after the polyline's three";
    EXPECT_EQ(read->Floats().size, 0u);
    EXPECT_EQ(palvex::test::Utf8(read->Texts()), (std::vector<std::string>{"text"}));
    EXPECT_EQ(palvex::test::Utf8(read->GetLabel()), "label");
    Box3 box;
    // With the codes and floats gone there is nothing to measure, and the box is reported as
    // missing by -1.
    EXPECT_EQ(read->ComputeBoundingBox(box), -1);
}

// The words in the stream: Color and Font in their file form, LineStipple
// with n = 0 as two words, an empty stream as count 0.
TEST_F(PrcMarkupTessTest, TheStreamCarriesTheFileFormOfTheEntries) {
    const std::uint32_t orange = Session().Colors().StoreColor(1.0f, 0.5f, 0.0f);
    const RkFontKey font = Key(u"Arial", 10, 1);
    RkMarkupTessData markup;
    AddColor(markup, orange);
    markup.BeginFont(font);
    for (std::uint32_t w : {kStippleClose, 0u}) {
        markup.Codes().Append(w);
    }
    markup.Texts().Append(RkString(u"t"));
    markup.SetBehaviour(3);
    const std::vector<std::uint8_t> bytes = Write(markup);
    // The file's table has its own positions, which need not be the session's, so the expected
    // word is looked up after the write.
    const std::int32_t localOrange = writer.context.GraphicsTables().Colors().FindColor(RkRgbColor(1.0, 0.5, 0.0));
    ASSERT_GE(localOrange, 0);

    PrcEntityReader raw(bytes, kVersion);
    std::uint32_t value = 0;
    std::uint8_t byte = 0;
    raw.stream.ReadUnsignedInteger(value);
    EXPECT_EQ(value, 176u);
    raw.stream.ReadBool(byte);
    raw.stream.ReadUnsignedInteger(value);
    EXPECT_EQ(value, 0u) << "no floats";
    std::vector<std::uint32_t> words;
    raw.stream.ReadUnsignedInteger(value);
    // In memory the entries take 4 + 4 + 2 = 10 words. Color and Font lose one each in the file,
    // which leaves 8.
    ASSERT_EQ(value, 8u);
    for (std::uint32_t i = 0; i < 8; ++i) {
        raw.stream.ReadUnsignedInteger(value);
        words.push_back(value);
    }
    // The Color entry keeps only the position in the file's table and drops the packed word. The
    // Font entry carries index + 1, so the first font is 1 and 0 is left over for no valid font.
    EXPECT_EQ(words, (std::vector<std::uint32_t>{kColorCode - 1, 0, static_cast<std::uint32_t>(localOrange),
                                                 kFontCode - 1, 0, 1, kStippleClose, 0}));
    raw.stream.ReadUnsignedInteger(value);
    EXPECT_EQ(value, 1u);
    RkString text;
    raw.stream.ReadString(text);
    // The second read takes the label, which was not set, so that the next read lands on the
    // behaviour byte.
    raw.stream.ReadString(text);
    raw.stream.ReadCharacter(byte);
    EXPECT_EQ(byte, 3);
    EXPECT_EQ(raw.Status(), 0u);

    // The packed word comes back from the session colour: 127.5 rounds up.
    PrcEntityReader reader(bytes, kVersion);
    GiveTables(reader);
    RkgCountedPtr<RkMarkupTessData> read(new RkMarkupTessData());
    ASSERT_EQ(ReadEntity(reader, *read, 176), 1u);
    ASSERT_EQ(read->Codes().size, 10u);
    EXPECT_EQ(read->Codes().data[2], 255u | 128u << 8);
    EXPECT_EQ(read->Codes().data[3], orange);

    RkMarkupTessData empty;
    const std::vector<std::uint8_t> none = Write(empty);
    PrcEntityReader emptyRaw(none, kVersion);
    emptyRaw.stream.ReadUnsignedInteger(value);
    emptyRaw.stream.ReadBool(byte);
    emptyRaw.stream.ReadUnsignedInteger(value);
    // The assignment sets the variable to 9 just before the call, so the 0 checked next must have
    // come from the stream and not from the read before it.
    emptyRaw.stream.ReadUnsignedInteger(value = 9);
    EXPECT_EQ(value, 0u);
    emptyRaw.stream.ReadUnsignedInteger(value = 9);
    EXPECT_EQ(value, 0u) << "no texts";
}

// A Color entry that names no colour is written as black; an extra-data
// entry of a kind the table does not list travels with its span, so a data
// word with bit 26 set is not taken for an entry.
TEST_F(PrcMarkupTessTest, ColourlessEntriesAndUnlistedKindsKeepTheWordsAfterThem) {
    RkMarkupTessData markup;
    // The position 0xFFFFFFFF lies in no table, which marks the entry as having no colour of its
    // own.
    for (std::uint32_t w : {kColorCode, 0u, 0u, 0xFFFFFFFFu}) {
        markup.Codes().Append(w);
    }
    // Bit 26 marks extra data, the kind sits from bit 21 up and the low bits give the two data
    // words that follow the float count. The head word is 0x06800002.
    const std::uint32_t unlisted = 0x04000000u | (20u << 21) | 2u;
    // Both data words look like entry heads, and the second equals kColorCode. Code that went
    // through the stream word by word, and not entry by entry, would rewrite it as a colour and
    // shift everything after it. The last two zeros are a plain empty entry that shows whether the
    // place was kept.
    for (std::uint32_t w : {unlisted, 0u, 0x04000005u, 0x05600002u, 0x00000000u, 0u}) {
        markup.Codes().Append(w);
    }
    std::uint32_t status = 9;
    const std::vector<std::uint8_t> bytes = Write(markup, &status);
    ASSERT_EQ(status, 0u);
    const std::int32_t black = writer.context.GraphicsTables().Colors().FindColor(RkRgbColor(0.0, 0.0, 0.0));
    ASSERT_GE(black, 0) << "the preparation registered black";

    PrcEntityReader reader(bytes, kVersion);
    GiveTables(reader);
    RkgCountedPtr<RkMarkupTessData> read(new RkMarkupTessData());
    ASSERT_EQ(ReadEntity(reader, *read, 176), 1u);
    const std::vector<std::uint32_t> codes = Values(read->Codes());
    // 4 words of Color, 4 of the unlisted entry and 2 of the empty one, the same ten as before the
    // write.
    ASSERT_EQ(codes.size(), 10u);
    EXPECT_EQ(codes[0], kColorCode);
    EXPECT_EQ(codes[2], 0u) << "black's packed word";
    EXPECT_EQ(std::vector<std::uint32_t>(codes.begin() + 4, codes.end()),
              (std::vector<std::uint32_t>{unlisted, 0u, 0x04000005u, 0x05600002u, 0u, 0u}));
}

// The walk over the entries has to end exactly at the last word. Head word 3 promises three data
// words where one follows, and the third zero is half an entry. A Color entry already in its
// shorter file form is refused in memory, where the longer form is the rule.
TEST_F(PrcMarkupTessTest, WritesOfReferencesTheFileCannotHoldFail) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> codes;
    };
    const Case cases[] = {
        {"a colour position past the session table", {kColorCode, 0, 0, 300}},
        {"an entry running past the codes", {0x00000003, 9, 1}},
        {"a word left over after the entries", {0, 0, 0}},
        {"a Color entry of another size", {kColorCode - 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkMarkupTessData markup;
        Fill(markup.Codes(), c.codes);
        std::uint32_t status = 0;
        std::uint32_t result = 9;
        Write(markup, &status, &result);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(status, 1u);
    }
}

// Streams in their file form, the tables of GiveTables (one colour, one font).
TEST_F(PrcMarkupTessTest, DamagedCodeStreamsFailWithStatusOne) {
    Session().Colors().StoreColor(0.5f, 0.5f, 0.5f);
    // This markup is written only for its effect on the writer's context: afterwards the file
    // tables hold one colour, at positions 0 to 2, and one font. The bytes are dropped. In the
    // cases below this makes 1 the one valid font word and puts colour position 3 just past the
    // end.
    RkMarkupTessData tables;
    AddColor(tables, 0);
    tables.BeginFont(Key(u"Arial", 10, 1));
    Write(tables);
    struct Case {
        const char* name;
        std::vector<std::uint32_t> words;
        // Kept apart from the words so that a case can claim a different number: the cut Color
        // entry has three words on the stream but a count of 2.
        std::uint32_t count;  // the count written
    };
    const Case cases[] = {
        {"a font index + 1 of 0", {kFontCode - 1, 0, 0}, 3},
        {"a font index past the font table", {kFontCode - 1, 0, 2}, 3},
        {"a colour position beyond the colour map", {kColorCode - 1, 0, 3}, 3},
        {"an entry past the end of the codes", {0x00000005, 0, 1, 2}, 4},
        {"a Color entry cut by the count", {kColorCode - 1, 0, 0}, 2},
        {"2^31 code words in a few bytes", {0, 0}, 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityWriter raw(kVersion);
        const std::vector<std::uint8_t> bytes = raw.Write([&](RkSerialization& s) {
            s.WriteUnsignedInteger(176);
            s.WriteBool(0);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(c.count);
            for (std::uint32_t w : c.words) {
                s.WriteUnsignedInteger(w);
            }
            // The fields after the codes are well formed, with no texts, an empty label and
            // behaviour 0, so the codes are what makes the read fail.
            s.WriteUnsignedInteger(0);
            s.WriteString(RkString(u""));
            s.WriteCharacter(0);
        });
        PrcEntityReader reader(bytes, kVersion);
    GiveTables(reader);
        RkgCountedPtr<RkMarkupTessData> read(new RkMarkupTessData());
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(ReadEntity(reader, *read, 176), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    }
    // The good form of the same tables reads.
    RkgCountedPtr<RkMarkupTessData> whole(new RkMarkupTessData());
    Fill(whole->Texts(), std::vector<RkString>{RkString(u"a"), RkString(u"b")});
    AddColor(*whole, 0);
    whole->BeginFont(Key(u"Arial", 10, 1));
    const std::vector<std::uint8_t> good = Write(*whole);
    {
        // The uncut stream must read first. Without this check the loop below would also pass for
        // a stream that is bad as a whole.
        PrcEntityReader reader(good, kVersion);
    GiveTables(reader);
        RkgCountedPtr<RkMarkupTessData> read(new RkMarkupTessData());
        EXPECT_EQ(ReadEntity(reader, *read, 176), 1u);
    }
    for (std::size_t cut = 1; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        PrcEntityReader reader(std::vector<std::uint8_t>(good.begin(), good.begin() + cut), kVersion);
    GiveTables(reader);
        std::uint32_t code = 0;
        // A cut can fall inside the type code itself. Then there is no content to hand to ReadPRC,
        // and the failed read is already the result wanted.
        if (reader.stream.ReadUnsignedInteger(code) == 0) {
            continue;
        }
        RkgCountedPtr<RkMarkupTessData> read(new RkMarkupTessData());
        EXPECT_EQ(read->ReadPRC(reader.stream), 0u);
        EXPECT_NE(reader.Status(), 0u);
    }
}

// Another writer's 176: a polyline entry, two texts, a label.
TEST_F(PrcMarkupTessTest, AnotherWritersMarkupReads) {
    PrcEntityWriter raw(kVersion);
    const std::vector<std::uint8_t> bytes = raw.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(176);
        s.WriteBool(1);
        s.WriteUnsignedInteger(6);
        for (double v : {0.5, 1.5, 2.5, -0.5, 0.1, 3.0}) {
            s.WriteDouble(v);
        }
        s.WriteUnsignedInteger(2);
        // The two code words are 0 and 6: a polyline entry without data words that takes all six
        // floats, two points.
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(6);
        s.WriteUnsignedInteger(2);
        s.WriteString(RkString(u"Note"));
        s.WriteString(RkString(u"R2"));
        s.WriteString(RkString(u"A-1"));
        s.WriteCharacter(0x08);
    });
    PrcEntityReader reader(bytes, kVersion);
    GiveTables(reader);
    RkgCountedPtr<RkMarkupTessData> read(new RkMarkupTessData());
    ASSERT_EQ(ReadEntity(reader, *read, 176), 1u);
    EXPECT_EQ(Values(read->Codes()), (std::vector<std::uint32_t>{0, 6}));
    ASSERT_EQ(read->Coordinates().size, 6u);
    EXPECT_EQ(read->Coordinates().data[4], 0.1f) << "the nearest float";
    EXPECT_EQ(palvex::test::Utf8(read->Texts()), (std::vector<std::string>{"Note", "R2"}));
    EXPECT_EQ(palvex::test::Utf8(read->GetLabel()), "A-1");
    EXPECT_EQ(read->GetBehaviour(), 0x08);
}

TEST_F(PrcMarkupTessTest, TheFactoryMakesMarkupsByCodeAndClass) {
    RkMarkupTessData markup;
    markup.BeginPoints();
    markup.AddPoint(Point3(1, 2, 3));
    markup.EndPoints();
    const std::vector<std::uint8_t> bytes = Write(markup);
    PrcEntityReader reader(bytes, kVersion);
    GiveTables(reader);
    RkgCountedPtr<RkMemoryManageableObject> out;
    // The factory reads the type code itself and picks the class from it, so unlike in ReadEntity
    // the reader must still stand at the start of the entity.
    ASSERT_EQ(ReadPRCTessellation(reader.stream, 0, out), 1u);
    ASSERT_TRUE(out);
    // The type is asserted before the static_cast in the next line, which does no check of its
    // own.
    ASSERT_EQ(out->GetType(), 1000230u);
    EXPECT_EQ(Values(static_cast<RkMarkupTessData&>(*out).Codes()), Values(markup.Codes()));
}


// Our 176 at 8227 parsed by the decoder written from the published layout
// alone, to the end of the entity: points, code words in their file form,
// texts, label and behaviour as written.
TEST_F(PrcMarkupTessTest, AnIndependentDecoderReadsOurMarkupsToTheirEnd) {
    const std::uint32_t orange = Session().Colors().StoreColor(1.0f, 0.5f, 0.0f);
    struct Case {
        const char* name;
        std::function<void(RkMarkupTessData&)> build;
        bool calculated;
        std::vector<std::string> texts;
        std::string label;
        std::uint8_t behaviour;
        // A case with this flag gets its Color entry added by the loop and not by `build`, since
        // the expected file words for it differ from the words in memory.
        bool colourEntry;  // the codes end with a Color entry for orange
    };
    const Case cases[] = {
        {"an empty markup", [](RkMarkupTessData&) {}, false, {}, "", 0, false},
        {"a polyline, two texts and a label",
         [](RkMarkupTessData& m) {
             m.BeginPolyLine();
             m.AddPolyLinePoint(0.1f, 0.2f, 0.3f);
             m.AddPolyLinePoint(-1.0f, 1e-30f, 7.0f);
             m.AddPolyLinePoint(2.5f, -3.5f, 1.0f / 3.0f);
             m.EndPolyLine();
         },
         true,
         {"first", "second \xc3\xa9"},
         "label",
         0x25,
         false},
        {"points, one text, behaviour with the top bit",
         [](RkMarkupTessData& m) {
             m.BeginPoints();
             m.AddPoint(Point3(1, 2, 3));
             m.AddPoint(Point3(-4, 0.125, 6));
             m.EndPoints();
         },
         false,
         {"t"},
         "",
         0x81,
         false},
        {"a polyline then a colour", [](RkMarkupTessData& m) {
             m.BeginPolyLine();
             m.AddPolyLinePoint(1.0f, 0.0f, 0.0f);
             m.AddPolyLinePoint(0.0f, 1.0f, 0.0f);
             m.EndPolyLine();
         },
         true, {}, "L", 0x08, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkMarkupTessData markup;
        c.build(markup);
        // Taken before the Color entry is added. Polyline and point entries look the same in
        // memory and in the file, so these words can serve as the expected ones unchanged.
        const std::vector<std::uint32_t> plainCodes = Values(markup.Codes());
        if (c.colourEntry) {
            AddColor(markup, orange);
        }
        for (const std::string& t : c.texts) {
            markup.Texts().Append(FromUtf8(t));
        }
        markup.SetLabel(FromUtf8(c.label));
        markup.SetBehaviour(c.behaviour);
        markup.SetCalculated(c.calculated);
        std::uint32_t status = 9;
        const std::vector<std::uint8_t> bytes = Write(markup, &status, nullptr, true);
        // The lookups and the decoding below depend on a complete stream and built tables, so a
        // failed write ends the test here.
        ASSERT_EQ(status, 0u);

        std::vector<std::uint32_t> expectedCodes = plainCodes;
        if (c.colourEntry) {
            // In the file the entry names the file's colour table, one word
            // shorter.
            const std::int32_t local =
                writer.context.GraphicsTables().Colors().FindColor(RkRgbColor(1.0, 0.5, 0.0));
            ASSERT_GE(local, 0);
            // The four words in memory become three in the file: the packed colour is dropped and
            // the session position gives way to the local one.
            for (std::uint32_t w : {kColorCode - 1, 0u, static_cast<std::uint32_t>(local)}) {
                expectedCodes.push_back(w);
            }
        }

        RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        palvex::test::DecodedMarkupTess decoded;
        ASSERT_TRUE(palvex::test::DecodeMarkupTess(in, decoded));
        std::uint32_t next = 0;
        ASSERT_EQ(in.ReadUnsignedInteger(next), 1u);
        EXPECT_EQ(next, kSentinel) << "the decoder stopped at the end of the entity";
        EXPECT_EQ(decoded.calculated, c.calculated);
        ASSERT_EQ(decoded.coordinates.size(), markup.Coordinates().size);
        for (std::uint32_t i = 0; i < markup.Coordinates().size; ++i) {
            EXPECT_EQ(decoded.coordinates[i], static_cast<double>(markup.Coordinates().data[i])) << i;
        }
        // An exact match also shows that nothing was added around the entries, such as a changed
        // count for the colour.
        EXPECT_EQ(decoded.codes, expectedCodes);
        EXPECT_EQ(decoded.texts, c.texts);
        EXPECT_EQ(decoded.label, c.label);
        EXPECT_EQ(decoded.behaviour, c.behaviour);
    }
}


// The 175 and 176 seeds of the tessellation fuzz target: two version bytes
// (8227), route 0 (by PRC code), then the entity. Each reads whole the way
// the target reads it, and the committed file is these bytes; with
// PALVEX_WRITE_FUZZ_SEEDS set to a folder the seeds are written there.
TEST_F(PrcMarkupTessTest, TheFuzzSeedsReadWholeThroughTheTargetsRoute) {
    RkgCountedPtr<Rk3DWireTessData> wire(new Rk3DWireTessData());
    Fill(wire->Coordinates(), Points(44));
    Fill(wire->WireIndices(), std::vector<std::uint32_t>{2, 0, 129, 3, 3, 6, 9, 2 | WireTessClosing, 12, 15});
    Fill(wire->WireColors(), std::vector<std::uint8_t>{});
    RkgCountedPtr<Rk3DWireTessData> coloured(new Rk3DWireTessData());
    Fill(coloured->Coordinates(), Points(44));
    // Runs of 3 and 2 points have 2 + 1 segments, which is why three RGBA colours are asked for in
    // the next line.
    Fill(coloured->WireIndices(), std::vector<std::uint32_t>{3, 0, 129, 6, 2, 9, 12});
    Fill(coloured->WireColors(), Colours(WireColorPerSegment | WireColorRgba, 3, 4));

    RkMarkupTessData markup;
    markup.BeginPolyLine();
    markup.AddPolyLinePoint(0.1f, 0.2f, 0.3f);
    markup.AddPolyLinePoint(-1.0f, 1e-30f, 7.0f);
    markup.EndPolyLine();
    Fill(markup.Texts(), std::vector<RkString>{RkString(u"Note"), RkString(u"R2")});
    markup.SetLabel(RkString(u"A-1"));
    markup.SetBehaviour(0x08);

    struct Seed {
        const char* file;
        // The bytes from the type code on, without the three header bytes, which are put in front
        // in the loop.
        std::vector<std::uint8_t> entity;
        std::uint32_t type;
    };
    const Seed seeds[] = {
        {"wires_flags_8227", WireStream(*wire), kRk3DWireTessDataType},
        {"wires_segment_rgba_8227", WireStream(*coloured), kRk3DWireTessDataType},
        {"markup_polyline_texts_8227", Write(markup), kRkMarkupTessDataType},
    };
    // Null when the variable is not set, and then the seeds are compared with the committed files
    // and not written.
    const char* target = std::getenv("PALVEX_WRITE_FUZZ_SEEDS");
    const std::filesystem::path corpus =
        std::filesystem::path(PALVEX_TEST_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / "prc_tessellation";
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.file);
        // The high byte comes first: 5227 gives 0x14 and 0x6B, followed by 0 for the route.
        std::vector<std::uint8_t> input = {static_cast<std::uint8_t>((kVersion - 3000) >> 8),
                                           static_cast<std::uint8_t>((kVersion - 3000) & 0xFF), 0};
        input.insert(input.end(), seed.entity.begin(), seed.entity.end());

        RkDeserializationContext context(kVersion);
        context.TessellationOption = 1;
        // Reading starts at the entity, past the three header bytes. The stream gets its context
        // before the read, and no file tables are filled in, so these seeds must do without Color
        // and Font entries.
        RkDeserialization stream(input.data() + 3, static_cast<std::uint32_t>(input.size() - 3), 1);
        stream.SetReadContext(&context);
        RkgCountedPtr<RkMemoryManageableObject> out;
        ASSERT_EQ(ReadPRCTessellation(stream, 0, out), 1u);
        EXPECT_EQ(stream.GetStatus(), 0u);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->GetType(), seed.type);

        // Writing comes after the read checks, so a seed the factory refuses ends the test before
        // its file is written.
        if (target != nullptr) {
            // Binary mode keeps bytes that happen to equal a newline from being translated on some
            // platforms.
            std::ofstream(std::filesystem::path(target) / seed.file, std::ios::binary)
                .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
            continue;
        }
        std::ifstream committed(corpus / seed.file, std::ios::binary);
        ASSERT_TRUE(committed) << "write the seeds with PALVEX_WRITE_FUZZ_SEEDS=" << corpus;
        // The braces matter: with parentheses this line could be parsed as the declaration of a
        // function.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(committed),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes, input) << "the committed seed is not what the writer writes now";
    }
}

}  // namespace
