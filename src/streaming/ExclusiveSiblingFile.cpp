#include "streaming/ExclusiveSiblingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace palvex::detail {

namespace {

// Names taken by another writer are skipped, up to this many.
constexpr int kCreateAttempts = 16;

std::atomic<std::uint32_t> siblingCounter{0};

}  // namespace

std::FILE* OpenExclusiveSibling(const std::string& path, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const std::string candidate =
            path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(siblingCounter.fetch_add(1));
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return nullptr;
        }
        std::FILE* file = ::fdopen(descriptor, "wb");
        if (file == nullptr) {
            const int saved = errno;
            ::close(descriptor);
            ::unlink(candidate.c_str());
            errno = saved;
            return nullptr;
        }
        name = candidate;
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

int FlushSyncClose(std::FILE* file, bool sync) {
    int failure = 0;
    if (std::fflush(file) != 0) {
        failure = errno != 0 ? errno : EIO;
    } else if (std::ferror(file) != 0) {
        failure = EIO;
    } else if (sync && ::fsync(::fileno(file)) != 0) {
        failure = errno;
    }
    // A close can report a write the system deferred (on a network folder).
    if (std::fclose(file) != 0 && failure == 0) {
        failure = errno != 0 ? errno : EIO;
    }
    return failure;
}

}  // namespace palvex::detail

namespace {

// The folder part of `path`, "." when it has none.
std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) {
        return ".";
    }
    return cut == 0 ? "/" : path.substr(0, cut);
}

// The rename is on the disk only once its folder is.
void SyncFolder(const std::string& path) {
    const int descriptor = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

}  // namespace

RkReplacingFile::RkReplacingFile(const std::string& path) : target(path) {
    if (path.empty()) {
        error = ENOENT;
        return;
    }
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        direct = true;
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        file = descriptor < 0 ? nullptr : ::fdopen(descriptor, "wb");
        if (file == nullptr) {
            error = errno;
            if (descriptor >= 0) {
                ::close(descriptor);
            }
        }
        return;
    }
    struct stat link {};
    if (exists && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
        if (resolved == nullptr) {
            error = errno;
            return;
        }
        target = resolved.get();
    }
    file = palvex::detail::OpenExclusiveSibling(target, 0666, sibling);
    if (file == nullptr) {
        error = errno;
        return;
    }
    // The replacement keeps the permissions of the file it replaces.
    if (exists) {
        ::fchmod(::fileno(file), status.st_mode & 07777);
    }
}

RkReplacingFile::~RkReplacingFile() {
    if (file != nullptr) {
        std::fclose(file);
    }
    if (!sibling.empty()) {
        ::unlink(sibling.c_str());
    }
}

void RkReplacingFile::NoteError(int systemError) noexcept {
    if (error == 0) {
        error = systemError != 0 ? systemError : EIO;
    }
}

bool RkReplacingFile::Commit() {
    if (file == nullptr) {
        NoteError(EBADF);
        return false;
    }
    // Devices and FIFOs take no sync.
    const int closed = palvex::detail::FlushSyncClose(file, !direct);
    file = nullptr;
    if (closed != 0) {
        NoteError(closed);
    }
    if (error != 0) {
        return false;
    }
    if (direct) {
        return true;
    }
    if (::rename(sibling.c_str(), target.c_str()) != 0) {
        NoteError(errno);
        return false;
    }
    sibling.clear();
    SyncFolder(target);
    return true;
}
