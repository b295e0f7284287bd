#pragma once
// A new file beside a path, for writes that replace the path only once they
// are complete.

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace palvex::detail {

// Opens "<path>.part-<pid>-<n>" for writing, created exclusively (never
// through a link) with `mode` before the umask; the name goes to `name`.
// Null when no such file can be made.
std::FILE* OpenExclusiveSibling(const std::string& path, mode_t mode, std::string& name);

}  // namespace palvex::detail
