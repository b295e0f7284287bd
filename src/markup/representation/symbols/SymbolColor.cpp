/*
 * Chooses a symbol's colour and writes it to the buffer and the graphic state together.
 * ApplySymbolColor makes the choice and passes it to WriteSymbolColor, which skips the write when
 * the state already holds that colour, so the state has to mirror the buffer.
 */
#include "markup/representation/symbols/SymbolColor.h"

#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiMarkup.h"

namespace palvex::detail {

void WriteSymbolColor(RkMarkupTessData& buffer, RkKGraphicState& state, const std::uint8_t rgb[3],
                      std::uint8_t force) {
    // Copied first: the colour may be the state's own bytes.
    const std::uint8_t r = rgb[0];
    const std::uint8_t g = rgb[1];
    const std::uint8_t b = rgb[2];
    if (force == 0) {
        const std::uint8_t* current = state.GetCurrentColor();
        // A state without a current colour counts as different, so the colour is written.
        if (current != nullptr && current[0] == r && current[1] == g && current[2] == b) {
            return;
        }
    }
    buffer.SetColor(r, g, b);
    state.SetColor(r, g, b);
}

void ApplySymbolColor(const RkKRiMarkup& representation, RkMarkupTessData& buffer,
                      const RkMarkupTessParam& parameters, RkKGraphicState& state, std::uint8_t force) {
    if (parameters.ForcedTextColor != RkMarkupTessParam::kNoColor) {
        const auto value = static_cast<std::uint32_t>(parameters.ForcedTextColor);
        // The lowest byte is red: 0x112233 gives red 0x33, green 0x22 and blue 0x11.
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(value & 0xFF),
                                     static_cast<std::uint8_t>(value >> 8 & 0xFF),
                                     static_cast<std::uint8_t>(value >> 16 & 0xFF)};
        WriteSymbolColor(buffer, state, rgb, force);
        return;
    }
    const std::uint8_t* own = representation.GetOwnColor();
    WriteSymbolColor(buffer, state, own != nullptr ? own : parameters.BaseTextColor, force);
}

}  // namespace palvex::detail
