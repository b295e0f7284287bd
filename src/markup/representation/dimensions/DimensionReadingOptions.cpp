// The value symbol character and the frame and line options of a dimension
// markup's values.

#include "markup/kinds/RkMarkupDimension.h"
#include "markup/SymbolFontName.h"
#include "markup/representation/dimensions/DimensionReading.h"

namespace {

// Decodes stored option codes into the values a dimension's representation uses. A symbol code
// becomes a character through a constant table, and the two end settings become frame and line
// modes for the main and second value. Results leave through return values and reference
// parameters, and no state is kept between calls.
std::uint16_t Symbol(std::uint32_t code) { return static_cast<std::uint16_t>(GetSymbolFontCharacter(code)); }

// Codes 1 to 44 (index code - 1): a symbol-font code, or a plain character
// when the entry is negative (its negation).
constexpr std::int32_t kSymbolCodes[44] = {
    29, 28, 27, 26,                                                      // 1-4
    19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3,         // 5-21
    0, 2, 37, 1, 32, 25, 38, 35, 36, 30, 21, 22,                         // 22-33
    -77,                                                                 // 34
    23, 24, 34, 33, 31,                                                  // 35-39
    -3, -82, -1, -2,                                                     // 40-43
    39,                                                                  // 44
};

}  // namespace

std::uint16_t DimensionSymbolCharacter(std::uint32_t code, std::uint8_t& flag) {
    // Cleared first so that a code up to 999 does not keep an earlier flag. Code 1034 sets it,
    // becomes 34, finds -77 and returns 77.
    flag = 0;
    if (code > 999) {
        flag = 1;
        code -= 1000;
    }
    // Keeps the table index within 0 to 43. Code 1000 becomes 0 and gives a space with the flag
    // set.
    if (code < 1 || code > 44) {
        return 32;
    }
    const std::int32_t entry = kSymbolCodes[code - 1];
    return entry < 0 ? static_cast<std::uint16_t>(-entry) : Symbol(static_cast<std::uint32_t>(entry));
}

bool ReadValueFrameAndLineOptions(const RkMarkupDimension& markup, std::uint8_t& mainFrameMode,
                                  std::uint8_t& mainLineMode, std::uint8_t& secondFrameMode,
                                  std::uint8_t& secondLineMode, std::uint32_t& frameKind) {
    // The value frame is end setting A, the value line end setting B.
    std::uint32_t kind = 0;
    std::uint16_t frameMode = 0;
    std::uint16_t frameTarget = 0;
    markup.GetEndSettingA(kind, frameMode, frameTarget);
    std::uint32_t lineEnabled = 0;
    std::uint16_t lineMode = 0;
    std::uint16_t lineTarget = 0;
    markup.GetEndSettingB(lineEnabled, lineMode, lineTarget);
    // Applied after the read, so the override frames the value even when the stored kind is 0;
    // mode and target stay as read.
    if (markup.endSettingAOverride == RkMarkupDimension::kEndSettingAOn) {
        kind = 5;
    }
    frameKind = kind;
    const bool framed = kind != 0;
    if (framed) {
        const auto mode = static_cast<std::uint8_t>(frameMode);
        // Target 0 is the main value, 1 the second, and 2 or 3 both.
        if (frameTarget == 0 || frameTarget == 2 || frameTarget == 3) {
            mainFrameMode = mode;
        }
        if (frameTarget == 1 || frameTarget == 2 || frameTarget == 3) {
            secondFrameMode = mode;
        }
    }
    if (lineEnabled != 0) {
        const auto mode = static_cast<std::uint8_t>(lineMode);
        // Unlike the frame, a line target of 3 addresses neither value.
        if (lineTarget == 0 || lineTarget == 2) {
            mainLineMode = mode;
        }
        if (lineTarget == 1 || lineTarget == 2) {
            secondLineMode = mode;
        }
    }
    return framed;
}
