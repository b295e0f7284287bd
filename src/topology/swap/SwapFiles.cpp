// Swap file names and the opening of swap files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "topology/swap/SwapOutEntity.h"
#include "base/runtime/SwapSettings.h"

namespace {

// A name holds 514 UTF-16 units and its terminator.
constexpr int kMaxSwapNameLength = 514;
// Names tried when another file takes the chosen one before it is made.
constexpr int kCreateAttempts = 4;

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

void ReportOpenFailure(int error, const std::string& path) {
    const char* format = "_sopen() Unknown error on %s\n";
    switch (error) {
        case ENOENT:
            format = "_sopen() File or path not found %s\n";
            break;
        case EACCES:
            format =
                "_sopen() Given path is a directory, or file %s is read-only, but an open-for-writing operation "
                "was attempted\n";
            break;
        case EEXIST:
            format = "_sopen() _O_CREAT and _O_EXCL flags were specified, but filename %s already exists\n";
            break;
        case EINVAL:
            format = "_sopen() Invalid oflag or shflag argument for %s\n";
            break;
        case EMFILE:
            format = "_sopen() No more file handles available for %s\n";
            break;
        default:
            break;
    }
    std::fprintf(stderr, format, path.c_str());
}

std::FILE* OpenWith(const RkWChar* path, int flags) {
    const std::string narrow = palvex::detail::NarrowPath(path);
    const int fd = ::open(narrow.c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        ReportOpenFailure(error, narrow);
        errno = error;
        return nullptr;
    }
    std::FILE* const file = ::fdopen(fd, "r+b");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        ReportOpenFailure(error, narrow);
        errno = error;
    }
    return file;
}

}  // namespace

std::uint32_t MakeSwapFileName(const void* object, const RkWChar* extension, RkString& name) {
    name = RkString(u"");
    const RkWChar* const folderText = GetSwapCacheFolder();
    if (folderText == nullptr) {
        return 0xFFFFFFFF;
    }
    const std::string folder = palvex::detail::NarrowPath(folderText);
    const std::string ext = palvex::detail::NarrowPath(extension);
    const SwapSettings* const settings = palvex::detail::SessionSwapSettings();
    const RkWChar* const prefixText = settings != nullptr ? settings->GetPrefix() : nullptr;
    const std::string prefix = prefixText != nullptr ? palvex::detail::NarrowPath(prefixText) + "_" : std::string();
    for (unsigned n = 0;; ++n) {
        char tail[64];
        std::snprintf(tail, sizeof tail, "%p_%u.", object, n);
        const std::string candidate = folder + "/" + prefix + tail + ext;
        RkString wide;
        Utf8ToRkString(candidate.c_str(), wide);
        if (wide.GetLength() > kMaxSwapNameLength) {
            return 0xFFFFFFFF;
        }
        if (!Exists(candidate)) {
            name = wide;
            return 0;
        }
    }
}

std::FILE* OpenSwapFileForWrite(const RkWChar* path) {
    if (path == nullptr) {
        return nullptr;
    }
    return OpenWith(path, O_CREAT | O_EXCL);
}

std::FILE* OpenSwapFileForRead(const RkWChar* path) {
    if (path == nullptr) {
        return nullptr;
    }
    return OpenWith(path, 0);
}

std::int32_t GetSwapFileSize(const RkWChar* path) {
    if (path == nullptr) {
        return 0;
    }
    struct stat info {};
    if (::stat(palvex::detail::NarrowPath(path).c_str(), &info) != 0) {
        return 0;
    }
    return static_cast<std::int32_t>(info.st_size);
}

namespace palvex::detail {

std::FILE* CreateSwapFile(const void* object, const RkWChar* extension, RkString& name) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (MakeSwapFileName(object, extension, name) != 0) {
            return nullptr;
        }
        std::FILE* const file = OpenSwapFileForWrite(name.GetText());
        if (file != nullptr) {
            return file;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    name = RkString(u"");
    return nullptr;
}

std::string NarrowPath(const RkWChar* path) {
    if (path == nullptr) {
        return {};
    }
    char* const narrow = WideToUtf8(path);
    std::string result = narrow != nullptr ? std::string(narrow) : std::string();
    std::free(narrow);
    return result;
}

void DeleteSwapFile(const RkString& path) noexcept {
    if (!path.IsEmpty()) {
        ::unlink(NarrowPath(path.GetText()).c_str());
    }
}

}  // namespace palvex::detail
