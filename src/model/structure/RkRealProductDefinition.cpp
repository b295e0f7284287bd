/*
 * Follows reference definitions through their items, depth first, until a definition without the
 * reference flag turns up.
 */
#include "model/structure/RkRealProductDefinition.h"

#include "base/RkTypeIds.h"
#include "base/util/RkWalkDepth.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkProductDefinition.h"

namespace {

RkProductDefinition* RealUnder(RkProductDefinition& definition, std::uint32_t depth) {
    // No visited set is kept, so this bound is also what ends a loop of reference definitions.
    palvex::detail::CheckWalkDepth(depth);
    if ((definition.Status().flags & kRkReferenceDefinitionFlag) == 0) {
        return &definition;
    }
    const RkProductDefinition::ItemList& items = definition.RepresentationItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkStep* item = items.data[i].GetPointer();
        if (item == nullptr || !item->IsOfType(kRkProductDefinitionType)) {
            continue;
        }
        if (auto* held = dynamic_cast<RkProductDefinition*>(item); held != nullptr) {
            // A null result moves on to the next item: with an empty reference first and a plain
            // definition second, the second is returned.
            if (RkProductDefinition* found = RealUnder(*held, depth + 1); found != nullptr) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

RkProductDefinition* FindRealProductDefinition(RkProductDefinition* definition) {
    return definition != nullptr ? RealUnder(*definition, 0) : nullptr;
}
