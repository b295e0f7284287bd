#pragma once
// The wide printf of the Windows run time in Linux form, with the conventions
// the library's formats assume: "%s" and "%ls" take UTF-16 text, "%S" and
// "%hs" narrow UTF-8 text, "%c" a UTF-16 unit, "%C" and "%hc" a narrow char;
// "I64" and "ll" are 64-bit, "l" integers 32-bit, "h" 16-bit. There is no "%n":
// it is copied out as text, as is any other unknown conversion, and consumes
// no argument.

#include <cstdarg>
#include <string>

#include "rkgeom/core/RkgDefs.h"

// The complete formatted text; never cut. A null format gives "".
PALVEX_API std::u16string FormatWideV(const RkWChar* format, va_list args);
PALVEX_API std::u16string FormatWide(const RkWChar* format, ...);
