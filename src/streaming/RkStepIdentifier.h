#pragma once
// The identifier pair of an entity's base data (CAD identifier and CAD
// persistent identifier) in the form of each stream version.

#include <cstdint>

#include "base/RkIdentifierTriple.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;

// Writes the pair as the stream's version lays it out; 1. From 4029 only the
// persistent identifier travels.
PALVEX_API std::uint32_t WriteStepIdentifier(const RkIdentifierTriple& pair, RkSerialization& stream);
// Reads what WriteStepIdentifier wrote into the pair's first two fields; 1,
// or 0 with status 1. A field the form leaves out keeps its value.
PALVEX_API std::uint32_t ReadStepIdentifier(RkIdentifierTriple& pair, RkDeserialization& stream);
