#include "base/runtime/SwapSettings.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/MemoryStatus.h"
#include "win/TempFile.h"

namespace {

constexpr std::uint32_t kMemoryStatusLength = 56;
constexpr char kFolderStem[] = "ZuqRCache";
// Swap folders hold files only; a deeper tree is not one this library made.
constexpr int kSweepDepth = 4;

// The pid of a name "ZuqRCache<decimal pid>", else 0.
pid_t FolderPid(const char* name) {
    const std::size_t stem = sizeof kFolderStem - 1;
    if (std::strncmp(name, kFolderStem, stem) != 0 || name[stem] == '\0' || name[stem] == '0') {
        return 0;
    }
    long long pid = 0;
    for (const char* c = name + stem; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || pid > INT_MAX / 10) {
            return 0;
        }
        pid = pid * 10 + (*c - '0');
    }
    return pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Removes what the open folder holds, never following a link: a link is
// removed itself, a folder below is emptied first.
bool EmptyFolder(int folder, int depth) {
    const int listing = ::dup(folder);
    DIR* const dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return false;
    }
    bool emptied = true;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            emptied = false;
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            emptied = ::unlinkat(folder, name.c_str(), 0) == 0 && emptied;
            continue;
        }
        const int inner =
            depth < kSweepDepth ? ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
        if (inner < 0) {
            emptied = false;
            continue;
        }
        const bool innerEmptied = EmptyFolder(inner, depth + 1);
        ::close(inner);
        emptied = innerEmptied && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 && emptied;
    }
    return emptied;
}

// Removes the folder `name` inside `base` when it is a directory (not a
// link) of this user whose owner is provably gone: no process here has its
// pid, and its lock file, which a live owner holds locked, locks at once.
bool SweepFolder(int base, const char* name) {
    const pid_t pid = FolderPid(name);
    if (pid <= 0 || pid == ::getpid()) {
        return false;
    }
    if (::kill(pid, 0) == 0 || errno != ESRCH) {
        return false;
    }
    struct stat named {};
    if (::fstatat(base, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(named.st_mode) ||
        named.st_uid != ::geteuid()) {
        return false;
    }
    const int folder = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    // The folder opened is the one examined, not one put in its place since.
    struct stat opened {};
    const bool same = ::fstat(folder, &opened) == 0 && opened.st_dev == named.st_dev &&
                      opened.st_ino == named.st_ino && opened.st_uid == ::geteuid();
    // Without a lock file nothing proves the owner gone (another namespace's
    // pid, or an owner between making its folder and its lock): kept. The
    // lock is held through the removal, so no owner takes the folder meanwhile.
    const int lock = same ? ::openat(folder, palvex::detail::kSwapLockName,
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                          : -1;
    struct stat lockInfo {};
    const bool dead = lock >= 0 && ::fstat(lock, &lockInfo) == 0 && S_ISREG(lockInfo.st_mode) &&
                      ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    const bool emptied = dead && EmptyFolder(folder, 0);
    const bool removed = emptied && ::unlinkat(base, name, AT_REMOVEDIR) == 0;
    if (lock >= 0) {
        ::close(lock);
    }
    ::close(folder);
    return removed;
}

// The lock file of the folder at `path` made or opened and locked
// exclusively, held open for the folder's lifetime; -1 when another holds it
// or it is no plain file. The lock is kept only on the file still linked
// there: a sweep that held it removes it before it lets go.
int LockFolder(const std::string& path) {
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return -1;
    }
    const int lock = ::openat(folder, palvex::detail::kSwapLockName,
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat held {};
    struct stat linked {};
    const bool locked = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0 && ::fstat(lock, &held) == 0 &&
                        S_ISREG(held.st_mode) &&
                        ::fstatat(folder, palvex::detail::kSwapLockName, &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
                        held.st_dev == linked.st_dev && held.st_ino == linked.st_ino;
    ::close(folder);
    if (!locked) {
        if (lock >= 0) {
            ::close(lock);
        }
        return -1;
    }
    return lock;
}

// The base path with a separator at its end.
std::string JoinableBase(std::string base) {
    if (!base.empty() && base.back() != '/') {
        base.push_back('/');
    }
    return base;
}

// The temporary path the folder is made under by default, with its separator.
std::string TemporaryBase() {
    std::vector<RkWChar> buffer(260, 0);
    std::uint32_t length = GetTempPathW(static_cast<std::uint32_t>(buffer.size()), buffer.data());
    if (length > buffer.size()) {
        buffer.assign(length, 0);
        length = GetTempPathW(length, buffer.data());
    }
    // Never the current directory: a failed lookup falls back to /tmp.
    if (length == 0 || length > buffer.size()) {
        return "/tmp/";
    }
    return JoinableBase(palvex::detail::NarrowPath(buffer.data()));
}

// A directory of this user (not a link) that nobody else may enter.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The folder to use at `path`: made there, or found there private, or made
// fresh beside it. Empty when none can be had.
std::string PrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0 || IsPrivateFolder(path)) {
        return path;
    }
    std::string pattern = path + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

}  // namespace

SwapSettings::~SwapSettings() {
    if (folder.IsEmpty()) {
        return;
    }
    const std::string path = palvex::detail::NarrowPath(folder.GetText());
    const std::string lockPath = path + "/" + palvex::detail::kSwapLockName;
    // An empty folder goes with its lock file; one with files left gets an
    // unlocked lock file back, so that a later sweep can prove it dead.
    if (::unlink(lockPath.c_str()) == 0 && ::rmdir(path.c_str()) != 0) {
        const int left = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (left >= 0) {
            ::close(left);
        }
    }
    if (lockFile >= 0) {
        ::close(lockFile);
    }
}

void SwapSettings::MakeFolder(const RkWChar* base) {
    if (base == nullptr || !folder.IsEmpty()) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", kFolderStem, static_cast<int>(::getpid()));
    const std::string joined = JoinableBase(palvex::detail::NarrowPath(base));
    palvex::detail::SweepDeadSwapFolders(joined.empty() ? "." : joined);
    std::string made = PrivateFolder(joined + name);
    int lock = made.empty() ? -1 : LockFolder(made);
    if (lock < 0 && !made.empty()) {
        // Held by another (a sweep removing it, or another session of this
        // pid): a fresh folder beside it.
        std::string pattern = joined + name + "XXXXXX";
        made = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        lock = made.empty() ? -1 : LockFolder(made);
        if (lock < 0 && !made.empty()) {
            ::rmdir(made.c_str());
        }
    }
    if (lock >= 0) {
        lockFile = lock;
        Utf8ToRkString(made.c_str(), folder);
    }
}

const RkWChar* SwapSettings::GetFolder() {
    if (folder.IsEmpty()) {
        RkString base;
        Utf8ToRkString(TemporaryBase().c_str(), base);
        MakeFolder(base.GetText());
    }
    return folder.IsEmpty() ? nullptr : folder.GetText();
}

void SwapSettings::SetPrefix(const RkWChar* text) {
    hasPrefix = text != nullptr;
    prefix = hasPrefix ? RkString(text) : RkString();
}

std::uint32_t SetSwapThreshold(std::uint32_t percent) {
    SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    if (settings == nullptr) {
        return SwapSettings::kSwappingOff;
    }
    settings->SetMemoryThreshold(percent);
    return settings->GetMemoryThreshold();
}

std::uint32_t GetSwapThreshold() {
    const SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    return settings != nullptr ? settings->GetMemoryThreshold() : SwapSettings::kSwappingOff;
}

std::uint32_t SetSwapMinimumSize(std::uint32_t faces) {
    SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    if (settings == nullptr) {
        return SwapSettings::kDefaultMinimumBrepSize;
    }
    settings->SetMinimumBrepSize(faces);
    return settings->GetMinimumBrepSize();
}

std::uint32_t GetSwapMinimumSize() {
    const SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    return settings != nullptr ? settings->GetMinimumBrepSize() : SwapSettings::kDefaultMinimumBrepSize;
}

void SetSwapFolder(const RkWChar* basePath) {
    if (SwapSettings* const settings = palvex::detail::SessionSwapSettings()) {
        settings->MakeFolder(basePath);
    }
}

void SetSwapFilePrefix(const RkWChar* prefix) {
    if (SwapSettings* const settings = palvex::detail::SessionSwapSettings()) {
        settings->SetPrefix(prefix);
    }
}

const RkWChar* GetSwapCacheFolder() {
    SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    return settings != nullptr ? settings->GetFolder() : nullptr;
}

bool IsMemoryLow(bool relaxed, double& physicalFreeShare, double& virtualFreeShare) {
    std::uint32_t threshold = GetSwapThreshold();
    if (threshold == SwapSettings::kSwappingOff) {
        return false;
    }
    if (relaxed) {
        threshold = palvex::detail::RelaxedSwapThreshold(threshold);
    }
    MEMORYSTATUS status{};
    status.dwLength = kMemoryStatusLength;
    GlobalMemoryStatus(&status);
    physicalFreeShare =
        status.dwTotalPhys != 0 ? static_cast<double>(status.dwAvailPhys) / static_cast<double>(status.dwTotalPhys)
                                : 0.0;
    virtualFreeShare = status.dwTotalVirtual != 0 ? static_cast<double>(status.dwAvailVirtual) /
                                                        static_cast<double>(status.dwTotalVirtual)
                                                  : 0.0;
    const std::int32_t freeLimit = static_cast<std::int32_t>(100u - threshold);
    return virtualFreeShare * 100.0 <= static_cast<double>(freeLimit);
}

std::int32_t SwapReserved(std::uint64_t /*first*/, std::uint64_t /*second*/) { return -1; }

namespace palvex::detail {

std::uint32_t SweepDeadSwapFolders(const std::string& base) {
    const int folder = ::open(base.empty() ? "." : base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return 0;
    }
    std::vector<std::string> candidates;
    if (const int listing = ::dup(folder); listing >= 0) {
        if (DIR* const dir = ::fdopendir(listing)) {
            while (const dirent* entry = ::readdir(dir)) {
                if (FolderPid(entry->d_name) > 0) {
                    candidates.emplace_back(entry->d_name);
                }
            }
            ::closedir(dir);
        } else {
            ::close(listing);
        }
    }
    std::uint32_t removed = 0;
    for (const std::string& name : candidates) {
        removed += SweepFolder(folder, name.c_str()) ? 1 : 0;
    }
    ::close(folder);
    return removed;
}

void SweepDeadSwapFoldersAtSessionStart() {
    // A host may start many sessions: the temporary path is listed at most
    // once every two seconds, and past that only once its content changed
    // (a folder made or removed changes its modification time).
    struct Swept {
        std::string base;
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{};
        bool changeKnown = false;
        std::chrono::steady_clock::time_point at{};
    };
    static std::mutex guard;
    static Swept last;
    const std::string base = TemporaryBase();
    struct stat info {};
    if (::stat(base.c_str(), &info) != 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard<std::mutex> lock(guard);
        const bool same = last.base == base && last.device == info.st_dev && last.inode == info.st_ino;
        const bool unchanged = last.changeKnown && last.changed.tv_sec == info.st_mtim.tv_sec &&
                               last.changed.tv_nsec == info.st_mtim.tv_nsec;
        if (same && (now - last.at < std::chrono::seconds(2) || unchanged)) {
            return;
        }
    }
    SweepDeadSwapFolders(base);
    // The time after the sweep, so that its own removals are seen already;
    // trusted only when well past, since a change within the same clock
    // tick leaves the time as it was.
    timespec wall{};
    const bool known = ::stat(base.c_str(), &info) == 0 && ::clock_gettime(CLOCK_REALTIME, &wall) == 0;
    const std::lock_guard<std::mutex> lock(guard);
    last = Swept{base, info.st_dev, info.st_ino, info.st_mtim, known && wall.tv_sec > info.st_mtim.tv_sec + 1, now};
}

std::uint32_t RelaxedSwapThreshold(std::uint32_t threshold) noexcept {
    const std::int32_t t = static_cast<std::int32_t>(threshold);
    if (t >= 100) {
        return threshold;
    }
    return static_cast<std::uint32_t>(t + ((100 - t) * 3) / 4);
}

}  // namespace palvex::detail
