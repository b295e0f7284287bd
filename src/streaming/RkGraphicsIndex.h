#pragma once
// Graphics records in streams: the line-style reference by the file
// structure's own index, the PRC form with its shortcut for a record equal
// to the current one, and the native form with its older behaviour and
// transparency codings.

#include <cstdint>

#include "base/RkGraphics.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;

// The session line style as the file structure's own index: from 4029
// UnsignedInteger index + 1 (0 for none, for an index outside the write
// context's map and for a style never registered), below Integer index (-1).
PALVEX_API void WriteGraphicsIndex(RkSerialization& stream, std::uint16_t lineStyle);
// The record without the shortcut: layer + 1, line style, then the
// behaviour's bits 0-7 and 8-13 as two Characters.
PALVEX_API void WriteGraphicsContent(const RkGraphics& record, RkSerialization& stream);
// The native form of the stream's version; 1.
PALVEX_API std::uint32_t WriteLegacyGraphicsContent(const RkGraphics& record, RkSerialization& stream);

// A session line-style index through the read context's map; 65535 for
// none, an index outside the map or an entry a 16-bit index cannot name.
// Once the PRC globals' styles are read, an index past them names nothing:
// the read fails damaged there. 1, or 0 with status 1.
PALVEX_API int ReadGraphicsIndex(RkDeserialization& stream, std::uint16_t* out);
// The record without the shortcut; `out` changes only on success.
PALVEX_API int ReadGraphicsContent(RkGraphics& out, RkDeserialization& stream);
// The native form of the stream's version; `out` changes only on success.
PALVEX_API int ReadLegacyGraphicsContent(RkGraphics& out, RkDeserialization& stream);

// Behaviour bits and the byte of the native form below 6300; bits without
// a place in the other form are dropped.
PALVEX_API std::uint16_t EncodeLegacyBehaviour(std::uint16_t bits);
PALVEX_API std::uint16_t DecodeLegacyBehaviour(std::uint16_t legacy);
// The one-byte form of streams from 6300 to 7030.
PALVEX_API std::uint16_t DecodeShortBehaviour(std::uint8_t shortForm);

// Whether the session style's transparency is defined, and the byte (255
// for a style outside the session table).
PALVEX_API bool GetLineStyleTransparency(std::uint16_t lineStyle, std::uint8_t* transparency);
// The session style like `lineStyle` (a default one for none) with the
// transparency defined as `transparency`, added to the session table when
// it is not there; `lineStyle` itself when it already has it. 65535 outside
// a session.
PALVEX_API std::uint16_t DeriveTransparentLineStyle(std::uint8_t transparency, std::uint16_t lineStyle);
