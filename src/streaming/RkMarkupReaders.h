#pragma once
// The readers that make a markup from its PRC type code or its native type
// id, and the creating readers of the shared markup parts.

#include <cstdint>

#include "markup/RkMarkup.h"
#include "markup/kinds/RkMarkupTextPosition.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkDeserialization;

// One markup entry of a PRC markup list: its type code (0: none, and
// success; a code other than 502 is passed over by the file's schema), then
// the entity. Its user data is kept raw on a graphics markup when the read
// context keeps user data raw; else the library's block, when there is one,
// makes the markup of the class it names. A block that fails leaves the
// graphics markup with the bits kept. 1, or 0 after a trace.
PALVEX_API std::uint32_t ReadPrcMarkup(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out);
// The type id of a semantic block and a new markup of that class in `out`;
// nothing more is read. 0 after a trace for an id of no markup class.
PALVEX_API std::uint32_t CreateSemanticMarkupFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out);
// With `native` set, CreateMarkupFromTypeId; else status 1 and nothing made.
PALVEX_API std::uint32_t DeserializeMarkup(RkDeserialization& stream, std::uint8_t native,
                                           RkgCountedPtr<RkMarkup>& out);
// A native type id (0: no markup, and success), then the markup class of
// that id, stored in `out` before it reads itself. 0 with status 1 for a
// failed read or an id of no markup class that travels on its own (the plain
// markup, the leader and the part ids among them), status 2 when the markup
// cannot be allocated.
PALVEX_API std::uint32_t CreateMarkupFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out);
// The creating readers of the shared parts: a new part stored in `out`
// before it reads itself (no type id first). 1, or 0 with the input's status
// set and what was read left in `out`.
PALVEX_API std::uint32_t ReadLeaderSymbol(RkDeserialization& stream, RkgCountedPtr<RkLeaderSymbol>& out);
PALVEX_API std::uint32_t ReadLeaderStub(RkDeserialization& stream, RkgCountedPtr<RkMarkupLeaderStub>& out);
PALVEX_API std::uint32_t ReadMarkupTextProperties(RkDeserialization& stream,
                                                  RkgCountedPtr<RkMarkupTextProperties>& out);
// A one-byte kind flag that must be true (only 3D text positions are read),
// then a 3D text position adopted by `out` before it reads itself.
PALVEX_API std::uint32_t ReadMarkupTextPosition(RkDeserialization& stream, RkgOwnedPtr<RkMarkupTextPosition>& out);
// A new leader stored in `out` before it reads itself; the owning markup is
// not consulted (the read context's current markup is).
PALVEX_API std::uint32_t ReadMarkupLeader(RkDeserialization& stream, RkMarkup* owner,
                                          RkgCountedPtr<RkMarkupLeader>& out);
// Below second version 7318 a kind flag (true: 3D, false: 2D); from it a
// type id (0: no position, and success; else 2D, 3D or reference). The new
// position is stored in `out` before it reads itself.
PALVEX_API std::uint32_t ReadMarkupPosition(RkDeserialization& stream, RkgCountedPtr<RkMarkupPosition>& out);
