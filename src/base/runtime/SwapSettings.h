#pragma once
// The process's one set of swap settings, a member of the session, and the
// exported functions on them: the memory test, the cache folder, the swap
// file names and the opening of swap files.

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// Swapping starts off (threshold 0xFFFFFFFF). The folder, made on first use,
// is the settings' own and is removed with them when it is empty. The prefix
// is copied: a host buffer may be freed or reused after it was set. While the
// settings hold the folder they hold an exclusive lock on its lock file
// (palvex::detail::kSwapLockName), which tells any sweep, in whatever pid namespace, that the
// folder is alive.
class PALVEX_API SwapSettings {
public:
    static constexpr std::uint32_t kSwappingOff = 0xFFFFFFFFu;
    static constexpr std::uint32_t kDefaultMinimumBrepSize = 50;

    SwapSettings() noexcept = default;
    // Removes the cache folder when one was made (only when it is empty).
    ~SwapSettings();
    SwapSettings(const SwapSettings&) = delete;
    SwapSettings& operator=(const SwapSettings&) = delete;

    std::uint32_t GetMemoryThreshold() const noexcept { return memoryThreshold; }
    void SetMemoryThreshold(std::uint32_t value) noexcept { memoryThreshold = value; }
    std::uint32_t GetMinimumBrepSize() const noexcept { return minimumBrepSize; }
    void SetMinimumBrepSize(std::uint32_t value) noexcept { minimumBrepSize = value; }
    // False until the folder is made.
    bool HasFolder() const noexcept { return !folder.IsEmpty(); }
    // Makes "ZuqRCache<pid>" inside the base path (joined with "/" when the
    // base has no separator at its end), unless a folder exists already or
    // the base is null; the folders dead processes left there go first
    // (SweepDeadSwapFolders). The folder
    // is private (0700); a path already there is taken only when it is a
    // directory of this user that nobody else may enter and whose lock this
    // process can take, else a fresh folder of that name with a unique suffix
    // is made. No folder is kept whose lock could not be taken.
    void MakeFolder(const RkWChar* base);
    // The folder, made under the temporary path on first use; null when it
    // cannot be made.
    const RkWChar* GetFolder();
    // Null removes the prefix; an empty text is a prefix too.
    void SetPrefix(const RkWChar* text);
    const RkWChar* GetPrefix() const noexcept { return hasPrefix ? prefix.GetText() : nullptr; }

private:
    std::uint32_t memoryThreshold = kSwappingOff;
    std::uint32_t minimumBrepSize = kDefaultMinimumBrepSize;
    RkString folder;
    // The open lock file of the folder, locked exclusively; -1 without one.
    int lockFile = -1;
    RkString prefix;
    bool hasPrefix = false;
};

// The settings of the session; outside a session the getters answer the
// defaults and the setters keep nothing.
PALVEX_API std::uint32_t SetSwapThreshold(std::uint32_t percent);
PALVEX_API std::uint32_t GetSwapThreshold();
PALVEX_API std::uint32_t SetSwapMinimumSize(std::uint32_t faces);
PALVEX_API std::uint32_t GetSwapMinimumSize();
PALVEX_API void SetSwapFolder(const RkWChar* basePath);
PALVEX_API void SetSwapFilePrefix(const RkWChar* prefix);
PALVEX_API const RkWChar* GetSwapCacheFolder();

// Memory is low when the free share of memory, in percent, is at most 100
// minus the threshold. Off (-1): false and nothing is asked or written. The
// relaxed test uses the threshold mapped by RelaxedSwapThreshold.
PALVEX_API bool IsMemoryLow(bool relaxed, double& physicalFreeShare, double& virtualFreeShare);
// Ignores its arguments; -1.
PALVEX_API std::int32_t SwapReserved(std::uint64_t first, std::uint64_t second);

// A new swap file, made exclusively with mode 0600 and never through a link;
// null (with a message line on standard error) when the name exists or the
// file cannot be made.
PALVEX_API std::FILE* OpenSwapFileForWrite(const RkWChar* path);
// An existing swap file, read-write and not truncated; null for a null path,
// a link or a file that does not open.
PALVEX_API std::FILE* OpenSwapFileForRead(const RkWChar* path);
// The size in bytes; 0 when the file cannot be examined.
PALVEX_API std::int32_t GetSwapFileSize(const RkWChar* path);

namespace palvex::detail {
// The session's settings; null outside a session.
PALVEX_API SwapSettings* SessionSwapSettings() noexcept;
// The threshold the relaxed memory test uses: t + ((100 - t) * 3) / 4 below
// 100 (as a signed value), else t.
PALVEX_API std::uint32_t RelaxedSwapThreshold(std::uint32_t threshold) noexcept;
// Names and creates a new swap file for the object: the next free name is
// taken again when another file took the chosen one first, a few times.
// Null with an empty name when none could be made.
PALVEX_API std::FILE* CreateSwapFile(const void* object, const RkWChar* extension, RkString& name);
// The lock file every live swap folder holds, locked (flock) by its owner.
inline constexpr char kSwapLockName[] = "ZuqRCache.lock";
// Removes the folders "ZuqRCache<pid>" directly inside `base` that a crashed
// process left: only a directory (never a link, and nothing through one)
// that this user owns, whose pid names no process here (kill answers ESRCH)
// and whose lock file this call can lock at once. A pid says nothing of a
// process in another pid namespace sharing the folder, the lock does: a
// folder without a lock file is never removed. Its content goes with it.
// Answers how many were removed.
PALVEX_API std::uint32_t SweepDeadSwapFolders(const std::string& base);
// The sweep of the temporary path, where the folders are made by default:
// run as a session starts, at most once every two seconds for one path and
// past that only when the path's content changed since the last sweep.
PALVEX_API void SweepDeadSwapFoldersAtSessionStart();
// The UTF-8 form of a path; empty for null.
PALVEX_API std::string NarrowPath(const RkWChar* path);
// Deletes the file when the path is not empty.
PALVEX_API void DeleteSwapFile(const RkString& path) noexcept;
}  // namespace palvex::detail
