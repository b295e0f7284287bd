#pragma once
// The Windows path splitter in a bounded form, under a plain name: C++
// reserves global names that begin with an underscore.

#include <cstddef>

#include "rkgeom/core/RkgDefs.h"

// Splits `path` into drive ("X:" when the path begins with a letter and a
// colon), directory (up to and with the last '/' or '\\'), file name (up to
// the last '.' of the rest) and extension (that '.' onwards). Each output is a
// buffer of `capacity` units including the terminating null, or null when the
// part is not wanted. When a wanted part does not fit, or `path` is null, every
// wanted output is left empty and the answer is false.
PALVEX_API bool SplitPathW(const RkWChar* path, RkWChar* drive, std::size_t driveCapacity, RkWChar* directory,
                           std::size_t directoryCapacity, RkWChar* name, std::size_t nameCapacity, RkWChar* extension,
                           std::size_t extensionCapacity);
