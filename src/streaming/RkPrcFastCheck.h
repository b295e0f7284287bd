#pragma once
// Recognises a PRC file by its header and reports its versions, or the code
// that says why it cannot be read.

#include <cstdio>

#include "rkgeom/core/RkgDefs.h"

class RkInfoFastCheck;
class RkSerializationFileInfo;

// 0 for a readable PRC file, else -1; the record's status is 0, -1002 (a
// file that cannot be opened, a directory, or a short read: what the read
// entry answers -1002 for before any reader is asked), -1003 (not a readable
// PRC header), -1004 (no memory) or -1007 (a current-form header asking for a
// newer reader).
PALVEX_API int PrcFastCheck(RkInfoFastCheck* check, RkSerializationFileInfo* info);
PALVEX_API int PrcReaderFastCheck(RkInfoFastCheck* check);

namespace palvex::detail {
// The same check through a file the caller opened and keeps open; the file
// position is left at its start.
PALVEX_API int PrcFastCheckFile(std::FILE* file, RkInfoFastCheck& check, RkSerializationFileInfo& info);
}  // namespace palvex::detail
