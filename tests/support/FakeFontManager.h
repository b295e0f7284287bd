#pragma once
// A font manager with fixed metrics for layout tests, behind the same seam as
// the real one: expected layout values come out as exact binary fractions.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fontmgr/FontBackend.h"

namespace palvex::test {

class FakeFontManager final : public rkfontmgr::detail::FontBackend {
public:
    // Every code point advances this much, unless `advances` says otherwise.
    float defaultAdvance = 0.5f;
    std::map<char32_t, float> advances;
    float ascent = 0.8f;
    float descent = -0.2f;
    // Names matched to another family; any other name echoes itself.
    std::map<std::u16string, std::u16string> substitutions;
    // Code point ranges (first, last) without glyphs.
    std::vector<std::pair<char32_t, char32_t>> missingRanges{{0xE000, 0xF8FF}};
    // Types answered per name; others are outline fonts.
    std::map<std::u16string, EFontType> types;
    // What FontLibGetFontName lists; the first is the fallback family.
    std::vector<std::u16string> families{u"Fake Sans"};
    // The length estimate answered for every text; none declines, as the
    // FreeType backend does.
    std::optional<rkfontmgr::detail::LengthEstimate> estimate;

    bool MatchFamily(std::u16string_view name, bool bold, bool italic, std::u16string& family) override;
    std::u16string FirstFamily() override;
    const std::vector<std::u16string>& Families() override { return families; }
    EFontType TypeOfName(std::u16string_view name) override;
    int FindFace(std::u16string_view name, bool bold, bool italic) override;
    float Ascent(int) override { return ascent; }
    float Descent(int) override { return descent; }
    float Advance(int face, char32_t codePoint, bool& missing) override;
    bool EstimateLength(bool resolved, std::u16string_view text, std::u16string_view fontName, EFontType type,
                        rkfontmgr::detail::LengthEstimate& answer) override;
};

// Installs a fake as the current manager's backend (making a manager when
// there is none) and answers it for configuring; FontLibDeleteFontMgr frees it.
FakeFontManager& InstallFakeFontManager();

}  // namespace palvex::test
