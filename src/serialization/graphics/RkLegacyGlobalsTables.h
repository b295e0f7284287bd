#pragma once
// The graphics and shared tables of a file structure in the form they take
// in streams below 6300: written from the write context's own tables, read
// into the session's tables with a map from file index to session index.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkDeserializationContext;
class RkSerialization;
class RkSerializationWriteContext;

// Colours, materials (5073), line patterns (5286), line styles, fill
// patterns (5313), coordinate systems, then unless `partial` the topology
// context (3279), markup font (4028), dimension format (4071) and
// tessellation (4181) tables, and standards (6005). `partial` also leaves the
// graphics tables as prepared. The record-written-entities flag is clear
// while the tables are written and has its value back afterwards.
PALVEX_API void WriteLegacyGlobalsTables(RkSerializationWriteContext& context, RkSerialization& stream, bool partial);
// The same rows; every entry is stored in the session's tables (equal entries
// merged) and the read context's maps take its session index. 1, or 0 after
// a trace or with the stream marked damaged; what was stored stays.
PALVEX_API std::uint32_t ReadLegacyGlobalsTables(RkDeserializationContext& context, RkDeserialization& stream,
                                                 bool partial);
