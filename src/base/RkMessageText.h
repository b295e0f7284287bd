#pragma once
// Message texts and the plain-text print callback, in the least form the
// tessellation side needs until the message catalogues and the output table
// arrive: the default text is the answer, and printing writes UTF-8 to stdout.
// The message catalogues replace this file with the full forms.

#include "rkgeom/RkgDefs.h"

// The catalogue text for `key`, or `defaultText` itself when none is found.
PALVEX_API const RkWChar* GetMsgText(const RkWChar* key, const RkWChar* defaultText);

// First entry of the output table: formats `format` (wide printf style; only
// "%%" and "%s" with a wide text argument are understood here) and writes it
// as UTF-8 to stdout. Answers the number of wide characters written.
PALVEX_API int PrintMessageCallback(const RkWChar* format, ...);
