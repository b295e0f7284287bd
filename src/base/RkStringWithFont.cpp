#include "base/RkStringWithFont.h"

namespace {

constexpr RkWChar kRtfFontName[] = u"QRV_RTF_CODE";

}  // namespace

// The font name member goes first, then the text of the base part.
RkStringWithFont::~RkStringWithFont() = default;

bool RkStringWithFont::IsRtf() const noexcept { return fontName.Compare(kRtfFontName) == 0; }
