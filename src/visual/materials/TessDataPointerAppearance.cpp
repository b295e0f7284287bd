// The transparency query of tessellation pointers, which reads the
// session's line styles.
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkAnyTessDataPointer.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

bool RkAnyTessDataPointer::HasMixedTransparency() const {
    std::uint32_t count = 0;
    // The records themselves: for one face, the designated face's styles
    // (its number in the pointee is not 0 in general).
    const RkAnySolidFaceTessData* const records = GetFaceRecords(count);
    const RkCategory1LineStyles* const table = palvex::detail::SessionLineStyles();
    if (records == nullptr || table == nullptr) {
        return false;
    }
    const auto valid = [table](std::uint16_t index) { return index < table->Count(); };
    for (std::uint32_t f = 0; f < count; ++f) {
        const RkgArray<std::uint16_t>& styles = records[f].lineAttributes;
        if (styles.size < 2) {
            continue;
        }
        std::uint8_t reference = 255;
        if (valid(styles.data[0])) {
            reference = table->Styles().data[styles.data[0]].Transparency();
        }
        for (std::uint32_t s = 1; s < styles.size; ++s) {
            if (valid(styles.data[s]) && table->Styles().data[styles.data[s]].Transparency() != reference) {
                return true;
            }
        }
    }
    return false;
}
