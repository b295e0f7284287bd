// Seeds: fuzz/corpus/markup_block_walk
// A stored 2D wire tessellation as a native file may hold it (any
// coordinates, a main and further index arrays of entry words: plain, point
// and hidden runs, matrix entries, first and repeated sub-block references,
// filled areas with their header words, pictures, any word) walked into
// markup tessellation: through DrawDrawingBlock on a block that holds it (a
// filled area among the block's entities makes the walk styled), and through
// DrawW2DTessellation with and without style records. No walk raises, reads
// past the coordinates or the arrays, or leaves the matrix stack unbalanced;
// the buffers validate unchanged and the attached tessellation stays.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "MarkupWalkFuzz.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/graphics/BlockStyles.h"
#include "markup/representation/graphics/DrawingBlockDrawing.h"
#include "session/RkStepSession.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "visual/RkRgbColors.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "visual/drawing/RkDrwFilledArea.h"
#include "visual/drawing/RkHatchingPattern.h"
#include "visual/drawing/RkSolidPattern.h"
#include "visual/styles/RkPatterns.h"

namespace {

using Bytes = palvex::fuzz::InputBytes;

std::uint32_t EntryWord(Bytes& in) {
    const std::uint8_t selector = in.Byte();
    const std::uint32_t small = in.Byte();
    switch (selector % 10) {
    case 0:
        return small % 8;
    case 1:
        return 0x00100000 | small % 8;
    case 2:
        return 0x40000000 | small % 8;
    case 3:
        return 0x10000000 | small % 8;
    case 4:
        return 0x10200000 | small % 8;
    case 5:
        return 0x04000000 | small % 8;
    case 6:
        return 0x04200000 | small;
    case 7:
        return 0x08000020;
    case 8:
        // Filled-area header and offset words.
        return small % 40;
    default:
        return in.Long();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const palvex::fuzz::SessionScope session;
    RkStepSession& current = palvex::detail::RequireSession();
    current.Patterns().FindOrAdd(RkgCountedPtr<RkPattern>(new RkHatchingPattern()), nullptr);
    auto* solid = new RkSolidPattern();
    solid->SetColorIndex(current.Colors().StoreColor(0.5f, 1.5f, -0.5f));
    current.Patterns().FindOrAdd(RkgCountedPtr<RkPattern>(solid), nullptr);

    Bytes in(data, size);
    const std::uint8_t flags = in.Byte();
    const RkgCountedPtr<RkStoredW2DTessData> tessellation = palvex::fuzz::ReadW2DTessellation(in, 8, EntryWord);
    RkgArray<GraphicsEntityStyle> styles;
    const std::uint32_t records = in.Byte() % 32;
    for (std::uint32_t r = 0; r < records; ++r) {
        GraphicsEntityStyle style;
        const std::uint8_t b = in.Byte();
        style.flags = b & 1;
        style.red = b;
        style.mask = (b & 2) != 0 ? 0xFFFF : static_cast<std::uint16_t>(b * 0x0101);
        styles.Append(style);
    }

    try {
        RkDrawingBlock* raw = nullptr;
        PALVEX_FUZZ_CHECK(RkDrawingBlock::Create(raw) == 0);
        RkgCountedPtr<RkDrawingBlock> block(raw);
        if ((flags & 1) != 0) {
            block->AddEntity(RkgCountedPtr<RkDrwEntity>(new RkDrwFilledArea()));
        }
        block->SetStoredTessellation(tessellation.GetPointer());
        RkMarkupTessParam parameters;
        if ((flags & 2) != 0) {
            RkMatrix shift;
            shift.SetTranslation(1.0, 2.0, 0.0);
            parameters.SetMatrix(shift);
        }
        RkMarkupTessData viaBlock;
        DrawDrawingBlock(block, viaBlock, parameters, RkgCountedPtr<RkKRiPlacement>());
        PALVEX_FUZZ_CHECK(block->GetStoredTessellation().GetPointer() == tessellation.GetPointer());
        PALVEX_FUZZ_CHECK(palvex::fuzz::ValidatesUnchanged(viaBlock));

        const RkgArray<GraphicsEntityStyle> none;
        const RkgArray<GraphicsEntityStyle>* const walks[] = {&none, &styles};
        for (const RkgArray<GraphicsEntityStyle>* walkStyles : walks) {
            RkKGraphicState state;
            RkMarkupTessData out;
            DrawW2DTessellation(state, *walkStyles, *tessellation, out);
            PALVEX_FUZZ_CHECK(state.MatrixDepth() == 1);
            PALVEX_FUZZ_CHECK(palvex::fuzz::ValidatesUnchanged(out));
        }
    } catch (...) {
        PALVEX_FUZZ_CHECK(!"a block walk raised");
    }
    return 0;
}
