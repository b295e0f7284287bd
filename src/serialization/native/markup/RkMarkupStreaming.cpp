// The own-format body of the markup base.

#include "markup/RkMarkup.h"
#include "serialization/core/RkDeserialization.h"

std::uint32_t RkMarkup::Deserialize(RkDeserialization& stream) { return PALVEX_READ_DAMAGED(stream); }
