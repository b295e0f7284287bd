#pragma once
// Printing of the library's texts.
//
// PrintText is slot 0 of the output table; until the table is built it has
// its least form: the formatted text goes to standard output as UTF-8 (no
// trace stream, no length limit).

#include <cstdarg>

#include "rkgeom/RkgDefs.h"

// Formats `format` with the wide printf conventions of the platform and
// prints it; answers the formatted length. Text from outside belongs in an
// argument ("%s"), never in `format`.
PALVEX_API int PrintText(const RkWChar* format, ...);

namespace palvex::detail {

// PrintText with an argument list, for its aliases.
int PrintTextV(const RkWChar* format, va_list args);

}  // namespace palvex::detail
