#pragma once
// Anonymous scratch streams.

#include <cstdio>

#include "rkgeom/core/RkgDefs.h"

// A binary read-write stream over a new file in the temporary folder (TMPDIR
// when set and not empty), which no other process can open by name and which
// disappears when the stream is closed or the process ends. On failure it
// prints why (standard error, then the output table) and answers null.
PALVEX_API std::FILE* CreateTempStream();
