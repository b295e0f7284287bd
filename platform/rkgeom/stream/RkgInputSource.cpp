/*
 * Answers reads at absolute positions from memory or from a FILE*. A request that runs past the
 * known length is cut to what is left, so 0 stands for the end or an empty request.
 */
#include "rkgeom/stream/RkgInputSource.h"

#include <sys/stat.h>

#include <cstring>

RkgInputSource::~RkgInputSource() = default;

std::int64_t RkgMemoryInputSource::ReadAt(std::uint64_t position, std::uint8_t* target, std::uint32_t count) {
    if (position >= length || count == 0) {
        return 0;
    }
    const std::uint64_t left = length - position;
    // With length 10, position 8 and count 5, left is 2 and n becomes 2. The cast loses nothing,
    // since it is reached only when left is below a 32-bit count.
    const std::uint32_t n = left < count ? static_cast<std::uint32_t>(left) : count;
    std::memcpy(target, data + position, n);
    return n;
}

RkgFileInputSource::RkgFileInputSource(std::FILE* source, std::uint64_t size) noexcept : file(source), length(size) {
    if (length != 0 || file == nullptr) {
        return;
    }
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && info.st_size > 0) {
        length = static_cast<std::uint64_t>(info.st_size);
    }
}

std::int64_t RkgFileInputSource::ReadAt(std::uint64_t position, std::uint8_t* target, std::uint32_t count) {
    if (file == nullptr) {
        return -1;
    }
    if (position >= length || count == 0) {
        return 0;
    }
    if (fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) {
        return -1;
    }
    const std::uint64_t left = length - position;
    const std::size_t n = left < count ? static_cast<std::size_t>(left) : count;
    const std::size_t got = std::fread(target, 1, n, file);
    // A short count alone is no failure: the bytes that did arrive are answered.
    if (got < n && std::ferror(file) != 0) {
        return -1;
    }
    return static_cast<std::int64_t>(got);
}
