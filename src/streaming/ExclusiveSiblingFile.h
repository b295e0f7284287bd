#pragma once
// A new file beside a path, for writes that replace the path only once they
// are complete.

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// Opens "<path>.part-<pid>-<n>" for writing, created exclusively (never
// through a link) with `mode` before the umask; the name goes to `name`.
// Null when no such file can be made.
std::FILE* OpenExclusiveSibling(const std::string& path, mode_t mode, std::string& name);

// Flushes `file`, puts its bytes on the disk (unless `sync` is false) and
// closes it: the errno of the first step that failed, 0 when none did. The
// file is closed either way.
int FlushSyncClose(std::FILE* file, bool sync = true);

}  // namespace palvex::detail

// A save to a path that leaves whatever the path names as it was unless the
// save completes: the bytes go to a new file beside it, renamed over it once
// they are on the disk. A path naming something other than a regular file (a
// device, a FIFO) cannot be replaced that way and is written directly. A
// symbolic link to a regular file stays a link: the file it names is
// replaced.
class PALVEX_API RkReplacingFile {
public:
    // `path` in the system's encoding (UTF-8). File() is null when nothing
    // can be opened, Error() saying why.
    explicit RkReplacingFile(const std::string& path);
    RkReplacingFile(const RkReplacingFile&) = delete;
    RkReplacingFile& operator=(const RkReplacingFile&) = delete;
    // Removes the file beside the path unless it was put in place.
    ~RkReplacingFile();

    std::FILE* File() const noexcept { return file; }
    // True when the path is written directly, not replaced.
    bool Direct() const noexcept { return direct; }
    // The errno of the first failure met (the open, a write noted, the
    // commit); 0 when there was none.
    int Error() const noexcept { return error; }
    // A write's failure, seen by the caller; the first one counts.
    void NoteError(int systemError) noexcept;
    // Flushes, syncs and closes the file, then renames it over the path.
    // False, the path as it was (written so far when direct), when a step
    // fails or a failure was noted.
    bool Commit();

private:
    std::FILE* file = nullptr;
    std::string target;
    std::string sibling;
    bool direct = false;
    int error = 0;
};
