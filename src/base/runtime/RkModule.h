#pragma once
// Loading plug-in modules, and the path splitting it relies on.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "win/WinTypes.h"

// Units of every path buffer the splitting functions fill, terminating null
// included (Linux's PATH_MAX).
inline constexpr std::uint32_t RkMaxPath = 4096;

// The module a plug-in path names. A module already in the process under the
// same base name is answered as it is, even from another folder, and gains no
// reference. Else the path is loaded as a module name (mapped to its Linux
// file), then as the file given. Null on failure, with nothing printed
// (standard output is left alone).
// The base name "Palvex" (any case) is the library itself, wherever the path
// points.
PALVEX_API HMODULE LoadModule(const RkWChar* path);

// Splits `path` into folder (drive and directory, one final '/' or '\\'
// removed), base name and extension (without its dot). Each output holds
// RkMaxPath units, or is null when not wanted. False, with every wanted output
// empty, when a part does not fit or `path` is null.
PALVEX_API bool SplitFilePath(const RkWChar* path, RkWChar* folder, RkWChar* name, RkWChar* extension);

// The base-name part of SplitFilePath, under the same rule.
PALVEX_API bool GetFileBaseName(const RkWChar* path, RkWChar* name);
