// Product definitions, part definitions and occurrences have no native
// record of their own yet; reading one fails visibly instead of taking the
// base block for the whole record.

#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "serialization/RkDeserialization.h"

namespace {

std::uint32_t Unreadable(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

}  // namespace

std::uint32_t RkPartDefinition::Deserialize(RkDeserialization& stream) { return Unreadable(stream); }

std::uint32_t RkProductOccurence::Deserialize(RkDeserialization& stream) { return Unreadable(stream); }

std::uint32_t RkProductDefinition::Deserialize(RkDeserialization& stream) { return Unreadable(stream); }
