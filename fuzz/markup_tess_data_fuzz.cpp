// Seeds: fuzz/corpus/markup_tess_data
// A markup tessellation buffer as a reader leaves it (code words of every
// entry kind with any counts, any floats, any number of texts), validated as
// after reading. Validation answers true and a second one changes nothing;
// then every reader of the buffer (both boxes, the flattened copy, both main
// font queries, the frame-draw point) and its concatenation onto a small
// buffer run without raising, and what the copy and the concatenation make
// passes validation unchanged.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "fontmgr/RkFontKey.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "visual/RkRgbColors.h"

namespace {

using Bytes = palvex::fuzz::InputBytes;

// Word 0 of each entry kind with its usual operand count (openings with a
// span of 0), and the bare matrix and no-kind words.
constexpr std::uint32_t kCodes[] = {
    0x00000000, 0x04000003, 0x04200001, 0x04400000, 0x04600000, 0x04C00000, 0x04E00000, 0x05000000,
    0x05200001, 0x05400000, 0x05600002, 0x05800001, 0x05800000, 0x05A00002, 0x05C00001, 0x05E00000,
    0x06000000, 0x06200000, 0x08000000, 0x10000000,
};

std::vector<std::uint32_t> Snapshot(const RkMarkupTessData& buffer) {
    return std::vector<std::uint32_t>(buffer.Codes().data, buffer.Codes().data + buffer.Codes().size);
}

bool ValidatesUnchanged(RkMarkupTessData& buffer) {
    const std::vector<std::uint32_t> codes = Snapshot(buffer);
    const std::uint32_t floats = buffer.Floats().size;
    buffer.Validate();
    return Snapshot(buffer) == codes && buffer.Floats().size == floats;
}

void Fill(Bytes& in, RkMarkupTessData& buffer) {
    const std::uint32_t floats = in.Byte();
    for (std::uint32_t i = 0; i < floats; ++i) {
        const std::uint8_t b = in.Byte();
        buffer.Coordinates().Append(b == 0xFF ? -1e20f : static_cast<float>(b) / 8.0f - 4.0f);
    }
    const std::uint32_t texts = in.Byte() % 6;
    for (std::uint32_t i = 0; i < texts; ++i) {
        buffer.Texts().Append(RkString(i % 2 == 0 ? u"ab" : u""));
    }
    RkgArray<std::uint32_t>& codes = buffer.Codes();
    // Entries of a mostly plausible shape: a kind, a small float count, the
    // kind's operands; now and then any word or a span set on an opening.
    while (in.More() && codes.size < 4096) {
        const std::uint8_t selector = in.Byte();
        if (selector >= 0xF0) {
            codes.Append(in.Long());
            continue;
        }
        std::uint32_t word = kCodes[selector % (sizeof(kCodes) / sizeof(kCodes[0]))];
        if ((selector & 0x80) != 0) {
            word += in.Byte() % 16;
        }
        codes.Append(word);
        codes.Append(in.Byte() % 40);
        for (std::uint32_t i = 0; i < (word & RkMarkupTessData::kCountMask) && in.More(); ++i) {
            const std::uint8_t b = in.Byte();
            codes.Append(b < 0xF0 ? b % 8 : in.Long());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const palvex::fuzz::SessionScope session;
    Bytes in(data, size);
    RkgCountedPtr<RkMarkupTessData> buffer(new RkMarkupTessData);
    Fill(in, *buffer);
    const std::uint32_t texts = buffer->Texts().size;

    // The check changes nothing, and it passes exactly the streams that
    // validation keeps whole.
    const std::vector<std::uint32_t> filled = Snapshot(*buffer);
    const bool sound = buffer->CheckCodes();
    PALVEX_FUZZ_CHECK(Snapshot(*buffer) == filled);
    PALVEX_FUZZ_CHECK(buffer->Validate());
    PALVEX_FUZZ_CHECK(sound == (Snapshot(*buffer) == filled));
    PALVEX_FUZZ_CHECK(buffer->CheckCodes());
    PALVEX_FUZZ_CHECK(buffer->Texts().size == texts);
    PALVEX_FUZZ_CHECK(ValidatesUnchanged(*buffer));
    try {
        Box3 box;
        buffer->ComputeBoundingBox(box);
        Box3 textBox;
        buffer->ComputeTextBoundingBox(textBox);
        RkMatrix turn;
        turn.RotationFromAngles(10.0, 20.0, 30.0, true);
        turn.SetTranslation(1.0, -2.0, 3.0);
        RkMarkupTessData* flat = buffer->CreateFlattenedCopy(turn);
        PALVEX_FUZZ_CHECK(flat != nullptr);
        const RkgCountedPtr<RkMarkupTessData> flatHeld(flat);
        PALVEX_FUZZ_CHECK(ValidatesUnchanged(*flat));
        Box3 flatBox;
        flat->ComputeBoundingBox(flatBox);
        RkFontKey key;
        RkRgbColor color;
        buffer->GetMainFont(key, color);
        RkString name;
        std::uint16_t fontSize = 0;
        std::uint8_t flags = 0;
        buffer->GetMainFont(name, fontSize, flags, color);
        Point3 point;
        buffer->GetFrameDrawModePoint(point);

        RkMarkupTessData small;
        small.BeginText(RkString(u"x"));
        small.BeginPolyLine();
        small.AddPolyLinePoint(Point3(1, 2, 3));
        small.EndPolyLine();
        PALVEX_FUZZ_CHECK(small.Concatenate(*buffer) == 0);
        PALVEX_FUZZ_CHECK(small.Texts().size == texts + 1);
        PALVEX_FUZZ_CHECK(ValidatesUnchanged(small));
        Box3 smallBox;
        small.ComputeTextBoundingBox(smallBox);
    } catch (...) {
        PALVEX_FUZZ_CHECK(!"a reader raised on a validated buffer");
    }
    return 0;
}
