#pragma once
// Bytes in a private temporary file, for the targets that read a file by its
// path as a host does.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace palvex::fuzz {

// The bytes in a file of their own under $TMPDIR, removed with the object.
class PrivateFile {
public:
    PrivateFile(const std::uint8_t* data, std::size_t size, const char* suffix) {
        const char* folder = std::getenv("TMPDIR");
        path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/palvex-fuzz-XXXXXX" + suffix;
        const int fd = mkstemps(path.data(), static_cast<int>(std::string(suffix).size()));
        if (fd < 0) {
            path.clear();
            return;
        }
        std::size_t written = 0;
        while (written < size) {
            const ssize_t n = write(fd, data + written, size - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        close(fd);
        if (written != size) {
            unlink(path.c_str());
            path.clear();
        }
    }
    ~PrivateFile() {
        if (!path.empty()) {
            unlink(path.c_str());
        }
    }
    // Hands the file to a new owner that removes it itself.
    std::string Release() {
        std::string released;
        released.swap(path);
        return released;
    }
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    std::string path;
};

}  // namespace palvex::fuzz
