#pragma once
// Binding the writer entries (base/RkWriterEntries.h) to the writer module of
// one target format.

#include <array>
#include <cstdint>
#include <string>

#include "base/RkString.h"
#include "base/hooks/RkWriterEntries.h"
#include "rkgeom/core/RkgDefs.h"
#include "win/WinTypes.h"

// Format ids run from 0 to 42; 14 of them have a binder.
constexpr std::uint32_t kRkWriterFormatCount = 43;

// Binds every entry from a loaded writer module: 0, or 0xFFFFFFFE for a null
// module (nothing changed).
using RkWriterBinder = std::uint32_t (*)(HMODULE module);
// Indexed by format id; null where a format has no writer.
PALVEX_API extern const std::array<RkWriterBinder, kRkWriterFormatCount> WriterBinderTable;

// Sets all 79 entries to the unbound entry; 0.
PALVEX_API std::uint32_t ResetWriterFunctions();

// Loads the writer module of a format by LoadModule's search and binds it:
// 0, or 0xFFFFFFFE (entries unchanged) for a format without binder or a
// module that does not load. Every entry the module lacks is unbound, so at
// most one format is bound at a time.
PALVEX_API std::uint32_t BindWriterModule(std::int32_t format, const RkString& moduleFile);

namespace palvex::detail {


// The module function name of an entry for a format ("RkPointWriterCat");
// false for an entry or format outside the tables or without binder.
PALVEX_API bool WriterEntryName(std::uint32_t entry, std::int32_t format, std::string& name);

}  // namespace palvex::detail
