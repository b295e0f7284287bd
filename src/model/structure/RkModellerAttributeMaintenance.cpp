/*
 * Removes one attribute by index, leaving an empty list as it is.
 */
#include "model/structure/RkModellerAttributeMaintenance.h"

void RemoveModellerAttributeAt(RkgArray<RkModellerAttribute>& attributes, std::uint32_t index) {
    if (index < attributes.size) {
        attributes.RemoveAt(index);
    }
}
