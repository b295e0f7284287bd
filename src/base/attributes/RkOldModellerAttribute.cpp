/*
 * Converts a list attribute to the single-value form, carrying an id title as a number instead of
 * hexadecimal text.
 */
#include "base/attributes/RkOldModellerAttribute.h"

RkOldModellerAttribute::RkOldModellerAttribute(const RkModellerAttribute& attribute) {
    if (attribute.IsTitleId()) {
        SetTitleId(attribute.GetTitleId());
    } else {
        SetTitle(attribute.GetTitleText());
    }
    if (attribute.values.size == 1) {
        single = attribute.values.data[0];
    }
}

RkOldModellerAttribute::~RkOldModellerAttribute() = default;
