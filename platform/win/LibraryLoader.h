#pragma once
// Module loading (LoadLibraryW and its family) over dlopen, dlsym and dlclose.
//
// Windows names a module "catvek30" or "catvek30.dll"; on Linux that module is
// the file libcatvek30.so. A path whose extension is empty or "dll" (any case)
// therefore maps to lib<base>.so in the path's folder, and with no folder
// dlopen's own search finds it. A path with any other extension names its
// file as given. Paths reach the system as UTF-8; an unpaired surrogate fails.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "win/WinTypes.h"

// Windows searches the module's own folder for its dependencies under this
// flag; on Linux a module's RUNPATH does that, so the flag changes nothing.
inline constexpr std::uint32_t LOAD_WITH_ALTERED_SEARCH_PATH = 8;

// The module of that name when the process has already loaded it, else null.
// Adds no reference. A name without a folder matches a loaded module of that
// SONAME from any folder. Null asks for the main program.
PALVEX_API HMODULE GetModuleHandleW(const RkWChar* moduleName);

// Loads the module that the mapped path names (RTLD_NOW | RTLD_LOCAL); one
// more reference when it is already loaded. Null on failure.
PALVEX_API HMODULE LoadLibraryExW(const RkWChar* path, void* reservedFile, std::uint32_t flags);

// Loads the file exactly as `path` names it, without the module-name mapping.
PALVEX_API HMODULE LoadLibraryW(const RkWChar* path);

// The exported symbol, or null (also for a null module or name).
PALVEX_API FARPROC GetProcAddress(HMODULE module, const char* name);

// Drops one reference; the module unloads at its last one.
PALVEX_API bool FreeLibrary(HMODULE module);

namespace palvex::detail {

// The library's own module, found once from one of its own symbols; null if
// the process cannot tell.
HMODULE OwnLibraryModule();

}  // namespace palvex::detail
