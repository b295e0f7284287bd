// The markup parameter's cascaded attributes, defined beside the attributes
// themselves: the parameter's own floor cannot see their class.
#include "markup/RkMarkupTessParam.h"
#include "visual/RkCascadedAttributes.h"

namespace palvex::detail {

CascadedAttributesValue::CascadedAttributesValue() : value(new RkCascadedAttributes()) {}

CascadedAttributesValue::CascadedAttributesValue(const CascadedAttributesValue& other)
    : value(new RkCascadedAttributes(*other.value)) {}

CascadedAttributesValue& CascadedAttributesValue::operator=(const CascadedAttributesValue& other) {
    if (&other != this) {
        *value = *other.value;
    }
    return *this;
}

CascadedAttributesValue::~CascadedAttributesValue() { delete value; }

}  // namespace palvex::detail
