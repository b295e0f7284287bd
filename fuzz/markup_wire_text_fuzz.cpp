// Seeds: fuzz/corpus/markup_wire_text
// A stored 2D wire tessellation as a native file may hold it (any
// coordinates, any record offsets, entry words of plain, point and hidden
// runs, matrix entries, special and detached entries, any word) drawn as the
// text geometry of a rich-text graphics markup: every record by the wire walk
// and the main one through the graphics text's drawing under its placement.
// No walk raises, reads past the coordinates, or leaves the matrix stack
// unbalanced; the buffers validate unchanged.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "MarkupWalkFuzz.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/graphics/RkKRiGraphicsText.h"
#include "support/MarkupFixtures.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "visual/drawing/RkDrawingBlock.h"

namespace {

using Bytes = palvex::fuzz::InputBytes;

std::uint32_t EntryWord(Bytes& in) {
    const std::uint8_t selector = in.Byte();
    const std::uint32_t small = in.Byte();
    switch (selector % 8) {
    case 0:
        return small % 8;
    case 1:
        return 0x00100000 | small % 8;
    case 2:
        return 0x40000000 | small % 8;
    case 3:
        return 0x08000020;
    case 4:
        return 0x04000000 | small;
    case 5:
        return 0x10200000 | small;
    case 6:
        return small | (small << 12);
    default:
        return in.Long();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const palvex::fuzz::SessionScope session;
    Bytes in(data, size);
    const std::uint8_t flags = in.Byte();
    const RkgCountedPtr<RkStoredW2DTessData> tessellation = palvex::fuzz::ReadW2DTessellation(in, 4, EntryWord);
    const std::uint32_t arrays = tessellation->GetNumberOfIndexArrays();

    try {
        for (std::uint32_t a = 0; a <= arrays; ++a) {
            const RkAnyTessIndexArray& record =
                a == arrays ? tessellation->mainIndexArray : *tessellation->GetIndexArray(a);
            RkKGraphicState state;
            RkMarkupTessData out;
            (void)DrawWireRecord(*tessellation, record, out, state);
            PALVEX_FUZZ_CHECK(state.MatrixDepth() == 1);
            PALVEX_FUZZ_CHECK(palvex::fuzz::ValidatesUnchanged(out));
        }

        RkDrawingBlock* raw = nullptr;
        PALVEX_FUZZ_CHECK(RkDrawingBlock::Create(raw) == 0);
        RkgCountedPtr<RkDrawingBlock> item(raw);
        item->SetStoredTessellation(tessellation.GetPointer());
        RkgCountedPtr<RkMarkupRichTextGraphics> markup(new RkMarkupRichTextGraphics());
        markup->SetGraphics(item.GetPointer());
        (void)markup->SetPosition(palvex::test::Position2d(static_cast<double>(in.Byte()), 1.0));
        const RkgCountedPtr<RkMarkup> source(markup.GetPointer());
        RkKRiGraphicsText text;
        text.SetSourceMarkup(source);
        RkMarkupTessParam parameters;
        parameters.UseOffset = flags & 1;
        parameters.OffsetVector = Point3(1.0, 2.0, 3.0);
        if (text.BuildFromMarkup(source, parameters) == 0 && !text.GetMainPlacement().IsNull()) {
            text.GetMainPlacement()->Angle = static_cast<float>(flags);
            RkKGraphicState state;
            RkMarkupTessData out;
            text.GenerateGraphics(out, parameters, state);
            PALVEX_FUZZ_CHECK(state.MatrixDepth() == 1);
            PALVEX_FUZZ_CHECK(palvex::fuzz::ValidatesUnchanged(out));
        }
    } catch (...) {
        PALVEX_FUZZ_CHECK(!"a wire walk raised");
    }
    return 0;
}
