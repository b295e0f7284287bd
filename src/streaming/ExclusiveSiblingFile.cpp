#include "streaming/ExclusiveSiblingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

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
            ::close(descriptor);
            ::unlink(candidate.c_str());
            return nullptr;
        }
        name = candidate;
        return file;
    }
    return nullptr;
}

}  // namespace palvex::detail
