#pragma once
// The readers that make a markup from its PRC type code or its native type
// id. Only the plain markup class is made until the markup kinds land; the
// reads are the classes' own.

#include <cstdint>

#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;

// A PRC type code (0: none, and success), then the markup of that code. 1,
// or 0 with status 1 for a code no class answers or a failed read.
PALVEX_API std::uint32_t ReadPrcMarkup(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out);
// The same over a native type id.
PALVEX_API std::uint32_t CreateMarkupFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out);
// A leader symbol in its own form. The record comes with the markup
// serializers: until then 0 with status 1 after a trace, `out` null.
PALVEX_API std::uint32_t ReadLeaderSymbol(RkDeserialization& stream, RkgCountedPtr<RkLeaderSymbol>& out);
