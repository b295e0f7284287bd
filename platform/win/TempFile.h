#pragma once
// Temporary files (GetTempPathW, GetTempFileNameW and a delete-on-close open)
// in Linux form.

#include <cstdint>
#include <string>

#include "rkgeom/core/RkgDefs.h"

// The temporary folder, ending in '/': TMPDIR when it is set and not empty,
// else P_tmpdir. Writes it with its terminator into `buffer` and answers its
// length; when `bufferLength` is too small, writes nothing and answers the
// length needed with the terminator. 0 when the folder cannot be expressed.
PALVEX_API std::uint32_t GetTempPathW(std::uint32_t bufferLength, RkWChar* buffer);

// GetTempFileNameW and an open with delete on close, as one step so that no
// name is ever predicted or reused: creates "<folder><prefix>XXXXXX" with a
// unique suffix, exclusively and with mode 0600, and unlinks it at once. The
// descriptor is open for reading and writing, and the file disappears with
// its last descriptor. Answers -1 with errno set on failure. `name` receives
// the file's name, or the last name tried when no file was made.
PALVEX_API int CreateTempFileW(const RkWChar* folder, const RkWChar* prefix, std::u16string& name);
