#pragma once
// The session tables a markup buffer names: colours of Color entries and the
// fill patterns that draw Symbol entries. The members of RkMarkupTessData
// that reach them (SetColor, SetSymbol, GetMainFont) are defined beside
// these, on the floor of the tables.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// The session colour index of the bytes, each divided by 255: an equal stored
// colour's, or that of the colour appended. Needs a session.
PALVEX_API std::uint32_t SessionColorIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Each draws its shape into a new buffer (unit cell about the origin, z = 0,
// behaviour 0), makes it a vector-picture pattern of size 1 x 1 and answers
// the pattern's index in the session fill-pattern table, where an equal
// pattern is found again. Raise RkStrongAssertFailed when the buffer or the
// pattern cannot be made; need a session.
// Two polylines: (-0.5, 0)-(0.5, 0) and (0, -0.5)-(0, 0.5).
PALVEX_API std::uint32_t CreatePlusSymbolPattern();
// Three polylines: the horizontal and both diagonals.
PALVEX_API std::uint32_t CreateAsteriskSymbolPattern();
// Two polylines: both diagonals.
PALVEX_API std::uint32_t CreateCrossSymbolPattern();
// One Polygon of nine points, the filled octagon closed on its first point.
PALVEX_API std::uint32_t CreateDiscSymbolPattern();
