/*
 * Maps whole existing files read-only into memory with open, fstat and mmap. A file handle and a
 * mapping handle are both heap-allocated HandleObjects, each with a descriptor of its own, while a
 * view is a bare address. The size of each view is kept in one table under one mutex, because
 * munmap needs a length that UnmapViewOfFile is not given. A view stays valid after both handles
 * are closed, since mmap holds its own reference to the file.
 */
#include "win/FileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "win/TextConversion.h"

namespace {

// What a handle stands for: an open descriptor, and for a mapping its size.
struct HandleObject {
    // Owned by this object: CloseHandle closes it and then deletes the object.
    int fd;
    bool mapping;
    // 0 for a file handle; for a mapping, the file's size at the moment the mapping was made.
    std::size_t size;
};

std::mutex& ViewLock() {
    static std::mutex lock;
    return lock;
}

// The size of every live view, by address.
std::map<const void*, std::size_t>& Views() {
    static std::map<const void*, std::size_t> views;
    return views;
}

// Null, empty and unconvertible text all come back empty, which CreateFileW refuses alike.
std::string Narrow(const RkWChar* text) {
    if (text == nullptr) {
        return {};
    }
    // With length -1 the count includes the terminator, dropped again by pop_back: "ab" needs 3
    // and leaves 2.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), needed);
    out.pop_back();
    return out;
}

}  // namespace

HANDLE CreateFileW(const RkWChar* path, std::uint32_t access, std::uint32_t /*shareMode*/, void* /*security*/,
                   std::uint32_t disposition, std::uint32_t flags, HANDLE /*templateFile*/) {
    const std::string narrow = Narrow(path);
    if (narrow.empty() || access != GENERIC_READ || disposition != OPEN_EXISTING) {
        return INVALID_HANDLE_VALUE;
    }
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
    const int fd = ::open(narrow.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return INVALID_HANDLE_VALUE;
    }
    if ((flags & FILE_FLAG_SEQUENTIAL_SCAN) != 0) {
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return new HandleObject{fd, false, 0};
}

HANDLE CreateFileMappingW(HANDLE file, void* /*security*/, std::uint32_t protect, std::uint32_t sizeHigh,
                          std::uint32_t sizeLow, const RkWChar* name) {
    if (file == nullptr || file == INVALID_HANDLE_VALUE || protect != PAGE_READONLY || sizeHigh != 0 ||
        sizeLow != 0 || name != nullptr) {
        return nullptr;
    }
    const auto* const source = static_cast<const HandleObject*>(file);
    struct stat info {};
    // An empty file is refused here because mmap rejects a length of 0.
    if (source->mapping || ::fstat(source->fd, &info) != 0 || info.st_size <= 0) {
        return nullptr;
    }
    // The duplicate lets each handle close its own descriptor, in either order.
    const int fd = ::fcntl(source->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        return nullptr;
    }
    return new HandleObject{fd, true, static_cast<std::size_t>(info.st_size)};
}

void* MapViewOfFile(HANDLE mapping, std::uint32_t access, std::uint32_t offsetHigh, std::uint32_t offsetLow,
                    std::size_t size) {
    if (mapping == nullptr || mapping == INVALID_HANDLE_VALUE || access != FILE_MAP_READ || offsetHigh != 0 ||
        offsetLow != 0 || size != 0) {
        return nullptr;
    }
    const auto* const object = static_cast<const HandleObject*>(mapping);
    if (!object->mapping) {
        return nullptr;
    }
    void* const view = ::mmap(nullptr, object->size, PROT_READ, MAP_PRIVATE, object->fd, 0);
    if (view == MAP_FAILED) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> hold(ViewLock());
    Views()[view] = object->size;
    return view;
}

bool UnmapViewOfFile(const void* view) {
    std::size_t size = 0;
    {
        const std::lock_guard<std::mutex> hold(ViewLock());
        const auto found = Views().find(view);
        if (found == Views().end()) {
            return false;
        }
        size = found->second;
        // The entry must go before munmap: once unmapped, the address may be given to another
        // thread's new view, whose entry a later erase would remove.
        Views().erase(found);
    }
    return ::munmap(const_cast<void*>(view), size) == 0;
}

// The object is deleted even when close reports an error, so the handle is dead whatever the
// answer.
bool CloseHandle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    auto* const object = static_cast<HandleObject*>(handle);
    const bool closed = ::close(object->fd) == 0;
    delete object;
    return closed;
}
