/*
 * Opens files for reading PRC data by path, by path with flags, or step by step below a folder,
 * reporting the path to a single shared observer before the open. Null paths are not reported and
 * yield a failed open.
 */
#include "streaming/PrcReadOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

palvex::detail::PrcOpenObserver observer = nullptr;

void Tell(const char* path) {
    if (observer != nullptr && path != nullptr) {
        observer(path);
    }
}

}  // namespace

namespace palvex::detail {

PrcOpenObserver SetPrcOpenObserver(PrcOpenObserver replacement) {
    const PrcOpenObserver previous = observer;
    observer = replacement;
    return previous;
}

std::FILE* OpenPrcFileForRead(const char* path) {
    Tell(path);
    return path != nullptr ? std::fopen(path, "rb") : nullptr;
}

int OpenPrcFileDescriptor(const char* path, int flags) {
    Tell(path);
    return path != nullptr ? open(path, flags) : -1;
}

int OpenPrcFileBelow(const char* folder, const char* relative) {
    if (folder == nullptr || relative == nullptr || *folder == '\0' || *relative == '\0') {
        return -1;
    }
    Tell((std::string(folder) + "/" + relative).c_str());
    int at = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string rest = relative;
    std::size_t start = 0;
    // For "a/b", this opens "a" and leaves start at "b" for the final open; an empty component, as
    // in "a//b", is skipped.
    for (std::size_t slash = rest.find('/'); at >= 0 && slash != std::string::npos; slash = rest.find('/', start)) {
        const std::string component = rest.substr(start, slash - start);
        start = slash + 1;
        if (component.empty()) {
            continue;
        }
        const int inner = openat(at, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Closing the parent before testing inner leaks no descriptor: a failed openat leaves -1
        // in at, which ends the loop.
        close(at);
        at = inner;
    }
    if (at < 0) {
        return -1;
    }
    // Non-blocking: a FIFO put in the file's place never holds the read up.
    const int fd = openat(at, rest.c_str() + start, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    close(at);
    if (fd >= 0) {
        // Only the open needs O_NONBLOCK, so it is cleared to give the caller ordinary blocking
        // reads.
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) {
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        }
    }
    return fd;
}

}  // namespace palvex::detail
