// Uses one header of each library through the installed include forms.
#include <cstdio>

#include "base/runtime/LibraryVersion.h"
#include "base/RkString.h"
#include "fontmgr/RkFontMgr.h"
#include "rkgeom/core/RkgArray.h"

int main() {
    RkgArray<int> values;
    values.Append(3);
    const RkString name(u"palvex");
    FontLibSetSymbolFontName(u"Symbol");
    const bool fontNameKept = FontLibGetSymbolFontName() != nullptr;
    std::printf("palvex %s\n", palvex::LibraryVersion());
    return values.size == 1 && name.GetLength() == 6 && fontNameKept ? 0 : 1;
}
