/*
 * Names a file in the system's temporary folder, or in /tmp when that folder cannot be found, and
 * deletes it when the object dies.
 */
#pragma once
// A file of its own per benchmark program, kind and size, removed when the
// run ends.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

class TempPath {
public:
    TempPath(std::int64_t n, const char* kind) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        path = ((error ? std::filesystem::path("/tmp") : folder) /
                ("palvex-" + std::string(kind) + "-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".prc"))
                   .string();
    }
    // A copy would delete the same file while the other owner still uses it.
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;
    ~TempPath() { std::remove(path.c_str()); }
    std::uintmax_t Size() const {
        std::error_code error;
        // A file that is missing or cannot be queried counts as 0 bytes instead of throwing.
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        return error ? 0 : size;
    }
    std::string path;
};
