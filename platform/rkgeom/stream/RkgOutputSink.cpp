/*
 * Delivers finished bytes either into a caller's byte array or into a caller's open FILE*, behind
 * one interface of write, seek, tell and flush. Both sinks refuse a seek past the current size, so
 * a later write overwrites or extends without leaving a gap. The array sink keeps its own
 * position, while the file sink relies on the stream's position and remembers the first system
 * error.
 */
#include "rkgeom/stream/RkgOutputSink.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

RkgOutputSink::~RkgOutputSink() = default;

RkgMemoryOutputSink::RkgMemoryOutputSink(RkgArray<std::uint8_t>& target) noexcept
    : bytes(target), position(target.size) {}

bool RkgMemoryOutputSink::Write(const std::uint8_t* data, std::uint32_t count) {
    if (count == 0) {
        return true;
    }
    const std::uint64_t endAfter = position + count;
    if (endAfter > 0xFFFFFFFFull) {
        return false;
    }
    if (endAfter > bytes.capacity) {
        // Growing by half plus 64 keeps repeated small writes from copying the array each time:
        // capacity 100 becomes 214, or exactly the needed end if that is larger.
        std::uint64_t grown = std::uint64_t{bytes.capacity} + bytes.capacity / 2 + 64;
        if (grown < endAfter) {
            grown = endAfter;
        }
        bytes.Reserve(static_cast<std::uint32_t>(grown > 0xFFFFFFFFull ? endAfter : grown));
    }
    std::memcpy(bytes.data + position, data, count);
    position = endAfter;
    if (position > bytes.size) {
        bytes.size = static_cast<std::uint32_t>(position);
    }
    return true;
}

bool RkgMemoryOutputSink::SeekTo(std::uint64_t target) {
    if (target > bytes.size) {
        return false;
    }
    position = target;
    return true;
}

RkgFileOutputSink::RkgFileOutputSink(std::FILE* target) noexcept : file(target) {}

bool RkgFileOutputSink::Write(const std::uint8_t* data, std::uint32_t count) {
    if (file == nullptr) {
        return false;
    }
    return count == 0 || std::fwrite(data, 1, count, file) == count || Failed();
}

bool RkgFileOutputSink::Failed() {
    if (error == 0) {
        // The first error is kept, and EIO stands in when errno is 0. The result is always false,
        // so callers can chain it after a failed call with ||.
        error = errno != 0 ? errno : EIO;
    }
    return false;
}

std::uint64_t RkgFileOutputSink::Tell() const {
    if (file == nullptr) {
        return 0;
    }
    const off_t at = ftello(file);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::uint64_t RkgFileOutputSink::GetSize() const {
    if (file == nullptr) {
        return 0;
    }
    // Bytes still in the stdio buffer are missing from what fstat reports, so they are pushed out
    // first.
    std::fflush(file);
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        return 0;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t at = Tell();
    return at > size ? at : size;
}

bool RkgFileOutputSink::SeekTo(std::uint64_t target) {
    if (file == nullptr || target > GetSize()) {
        return false;
    }
    return fseeko(file, static_cast<off_t>(target), SEEK_SET) == 0;
}

bool RkgFileOutputSink::Flush() {
    return file != nullptr && (std::fflush(file) == 0 || Failed());
}
