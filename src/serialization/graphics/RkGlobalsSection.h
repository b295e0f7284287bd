#pragma once
// The globals section's tables: what the entities of a file structure refer
// to by index (tessellation parameters, fonts, colours, pictures, textures,
// materials, line patterns and styles, fill patterns, coordinate systems)
// and, in the library's own block, its markup and dimension tables and its
// standards.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkCoordinateSystem;
class RkDeserialization;
class RkDeserializationContext;
class RkSerialization;
class RkSerializationWriteContext;

// The tables of `context`, from the tessellation parameters on. The own
// tables close them only for a context without linked context; the font,
// markup-text and dimension tables are left out `withoutFonts`.
PALVEX_API void WriteGlobalsContent(RkSerializationWriteContext& context, RkSerialization& stream,
                                    bool withoutFonts);
// Reads what WriteGlobalsContent wrote: every entry merges into the
// session's tables, and the read context keeps, per table, the session index
// of each file index. 1, or 0 after a trace (entries stored stay stored).
PALVEX_API std::uint32_t ReadGlobalsContent(RkDeserializationContext& context, RkDeserialization& stream,
                                            bool withoutFonts);
// The tables of the stream's current write context in the form of its
// version: below 6300 the old form, else WriteGlobalsContent.
PALVEX_API void WriteGlobalsTables(RkSerialization& stream, bool withoutFonts);
// The read counterpart on the stream's read context; its result.
PALVEX_API std::uint32_t ReadGlobalsTables(RkDeserialization& stream, bool withoutFonts);
// Completes the graphics tables of the context and of its linked context and
// lets every entry register what it refers to.
PALVEX_API void PrepareGlobalsSection(RkSerializationWriteContext& context);

namespace palvex::detail {
// The session table's index of its entry for `system` (an equal one within
// `tolerance`, else `system` entered).
PALVEX_API std::uint32_t SessionCoordinateSystemIndex(RkCoordinateSystem* system, double tolerance);
}  // namespace palvex::detail
