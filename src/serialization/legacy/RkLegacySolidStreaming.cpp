/*
 * Reads one legacy object through the CSG factory; `out` is assigned whatever the result, null
 * when none was made.
 */
#include "serialization/legacy/RkLegacySolidStreaming.h"

#include "streaming/RkDeserialization.h"
#include "serialization/legacy/RkCsgStreaming.h"

std::uint32_t ReadLegacySolidObject(RkDeserialization& stream, RkgCountedPtr<RkStep>& out) {
    RkStep* element = nullptr;
    const std::uint32_t result = CreateCsgObjectFromTypeId(stream, element);
    out = element;
    return result;
}
