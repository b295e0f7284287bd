#pragma once
// The names of the sub-files a product tree is written into, derived from the
// source files of their file structures.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkFileStructureIdentity.h"

// Sizes `out` to the paths (records kept, new ones plain). A path whose folder
// is the base folder names its record "<output folder>/<base name>.prd",
// kind 4; every other record is kind 1 with its name unchanged. UUIDs are
// left alone. Answers 0.
PALVEX_API std::uint32_t BuildSubFileNames(const RkString& baseFolder, const RkString& outputFolder,
                                           const RkgArray<RkString>& paths, RkgArray<RkFileStructureIdentity>& out);
// The base name (without extension) of `path` when its folder is exactly
// `baseFolder`, else the empty text.
PALVEX_API void GetRelativeSubPath(const RkString& baseFolder, const RkString& path, RkString& out);
