/*
 * Decides by a table of type code ranges whether an entity can be referenced.
 */
#include "streaming/RkReferencableTypes.h"

#include "rkgeom/core/RkgCountedObject.h"

namespace {

struct TypeRange {
    std::uint32_t first;
    std::uint32_t last;
};

// Both ends of a range belong to it: 721 and 723 are referencable, 722 between them is not.
constexpr TypeRange kReferencableTypes[] = {
    {203, 204}, {232, 240}, {310, 311}, {320, 320}, {501, 506}, {701, 702},
    {711, 712}, {721, 721}, {723, 726}, {731, 734}, {741, 742},
};

}  // namespace

bool IsReferencablePrcType(std::uint32_t prcType) noexcept {
    for (const TypeRange& range : kReferencableTypes) {
        if (prcType >= range.first && prcType <= range.last) {
            return true;
        }
    }
    return false;
}

bool IsReferencableEntity(const RkgCountedObjectWithType* object) {
    return object != nullptr && IsReferencablePrcType(object->GetPRCType());
}
