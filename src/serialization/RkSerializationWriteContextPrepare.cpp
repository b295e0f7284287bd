// The preparation passes of the write context that register graphics on
// behalf of base data and fill patterns.

#include "base/RkGraphics.h"
#include "serialization/RkSerializationFileInfo.h"
#include "serialization/RkSerializationWriteContext.h"
#include "visual/RkPatterns.h"
#include "visual/drawing/RkHatchingPattern.h"

namespace {

constexpr std::uint32_t kHatchingPatternType = 1001501;

}  // namespace

std::uint32_t RkSerializationWriteContext::PrepareWriteBaseDataGraphics(const RkgObjectWithAdditionalData* item,
                                                                        const RkSpecificBaseData* baseData) {
    if (baseData != nullptr) {
        return PrepareWriteLineStyle(baseData->GetLineStyleIndex());
    }
    return graphicsTables.PrepareGraphicsLineStyle(*this, item);
}

void RkSerializationWriteContext::PrepareHatchingLineStyles() {
    if (GetVersion() < RkSerializationFileInfo::kCurrentFormVersion) {
        entityTable.PrepareIndices();
        return;
    }
    const RkgArray<std::uint32_t>& registered = graphicsTables.PatternRegistrations();
    if (registered.size == 0) {
        return;
    }
    const RkPatterns& session = palvex::detail::SessionPatterns();
    // By index: a style registration never adds a pattern, but the list is
    // read afresh each turn all the same.
    for (std::uint32_t i = 0; i < registered.size; ++i) {
        const std::uint32_t index = registered.data[i];
        if (index >= session.Count()) {
            continue;
        }
        const RkPattern* pattern = session.Entries().data[index].GetPointer();
        if (pattern == nullptr || !pattern->IsOfType(kHatchingPatternType)) {
            continue;
        }
        const auto& hatching = static_cast<const RkHatchingPattern&>(*pattern);
        for (std::uint32_t line = 0; line < hatching.GetLineCount(); ++line) {
            PrepareWriteLineStyle(hatching.GetLine(line).lineStyleIndex);
        }
    }
}
