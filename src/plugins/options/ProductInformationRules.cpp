/*
 * Decides both rules through the objects' own accessors, changing nothing but the out string.
 */
#include "plugins/options/ProductInformationRules.h"

namespace palvex::detail {

bool FileNameValue(const RkProductInformation& self, std::uint16_t code, RkString& out) {
    // A false answer leaves out as the caller passed it.
    if (code != RkProductValueCode::kFileName || self.GetFileName()->IsEmpty()) {
        return false;
    }
    out = *self.GetFileName();
    return true;
}

bool IsSameReader(const RkProductInformation& self, const RkProductInformation* other) {
    // Null is ruled out first because the later tests dereference other.
    return other != nullptr && !other->IsGeneric() && other->ModellerType() == self.ModellerType();
}

}  // namespace palvex::detail
