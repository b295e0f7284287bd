/*
 * Answers layout's font questions from the fake's public tables, so a test sets the metrics by
 * filling those tables. Lookups go by exact name or code point and fall back to a default when
 * there is no entry.
 */
#include "support/FakeFontManager.h"

#include <memory>

namespace palvex::test {

bool FakeFontManager::MatchFamily(std::u16string_view name, bool, bool, std::u16string& family) {
    const auto substituted = substitutions.find(std::u16string(name));
    family = substituted != substitutions.end() ? substituted->second : std::u16string(name);
    return true;
}

std::u16string FakeFontManager::FirstFamily() { return families.empty() ? std::u16string() : families.front(); }

EFontType FakeFontManager::TypeOfName(std::u16string_view name) {
    const auto type = types.find(std::u16string(name));
    return type != types.end() ? type->second : FontTypeOutline;
}

int FakeFontManager::FindFace(std::u16string_view, bool, bool) { return 0; }

// The flag is only ever raised, so one variable can gather a whole text, and the caller clears it
// beforehand. Ranges include both ends: U+E000 is missing by default and gets defaultAdvance even
// when advances lists it.
float FakeFontManager::Advance(int, char32_t codePoint, bool& missing) {
    bool found = codePoint <= 0x10FFFF;
    for (const auto& [first, last] : missingRanges) {
        found = found && (codePoint < first || codePoint > last);
    }
    missing = missing || !found;
    const auto advance = advances.find(codePoint);
    return found && advance != advances.end() ? advance->second : defaultAdvance;
}

bool FakeFontManager::EstimateLength(bool, std::u16string_view, std::u16string_view, EFontType,
                                     rkfontmgr::detail::LengthEstimate& answer) {
    if (!estimate) {
        return false;
    }
    answer = *estimate;
    return true;
}

FakeFontManager& InstallFakeFontManager() {
    auto fake = std::make_unique<FakeFontManager>();
    // Taken before the move, which leaves the unique_ptr empty.
    FakeFontManager& installed = *fake;
    rkfontmgr::detail::InstallFontBackend(std::move(fake));
    return installed;
}

}  // namespace palvex::test
