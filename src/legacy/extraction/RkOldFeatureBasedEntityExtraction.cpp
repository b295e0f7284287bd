// Extraction of a feature-based entity: its result items' items, in order.

#include <cstdint>

#include "geometry/RkExtractParameters.h"
#include "geometry/RkRepresentationItem.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {
using ItemList = RkOldFeatureBasedEntity::ItemList;
}  // namespace

std::uint32_t RkOldFeatureBasedEntity::Extract(RkExtractParameters parameters, double tolerance, ItemList& output) {
    output.size = 0;
    std::uint32_t status = 0;
    for (std::uint32_t i = 0; i < resultItems.size; ++i) {
        if (resultItems.data[i].IsNull()) {
            continue;
        }
        ItemList made;
        // Each item extracts into a list of its own, because an Extract may empty its output
        // first, as this one does, which would lose the items already collected.
        const std::uint32_t answer = resultItems.data[i]->Extract(RkExtractParameters(parameters), tolerance, made);
        if (answer != 0) {
            // A failure does not end the loop, and the last one wins: answers 200, 0, 5 return 5,
            // with what each item made still appended.
            status = answer;
        }
        output.Reserve(output.size + made.size);
        for (std::uint32_t m = 0; m < made.size; ++m) {
            output.Append(made.data[m]);
        }
    }
    return status;
}
