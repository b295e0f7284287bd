/*
 * Holds bytes in one of two modes, chosen by whether the file name is empty; the destructor makes
 * the same test to pick the matching release.
 */
#include "base/runtime/RkFileMapMgr.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/runtime/SwapSettings.h"

RkFileMapMgr::~RkFileMapMgr() {
    if (fileName.IsEmpty()) {
        delete[] data;
        return;
    }
    if (mapping != nullptr) {
        // The view is null here when the mapping was made but MapViewOfFile failed.
        if (data != nullptr) {
            UnmapViewOfFile(data);
        }
        CloseHandle(mapping);
        const std::string path = palvex::detail::NarrowPath(fileName.GetText());
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            ::unlink(path.c_str());
        }
    }
}

bool RkFileMapMgr::Map(HANDLE handle) {
    if (fileName.IsEmpty()) {
        delete[] data;
        data = static_cast<std::uint8_t*>(handle);
        return false;
    }
    // Zero for both size halves asks for the file's current size.
    mapping = CreateFileMappingW(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) {
        return false;
    }
    data = static_cast<std::uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    return data != nullptr;
}
