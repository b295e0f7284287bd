#pragma once
// CreateFileW (read-only opens), CreateFileMappingW, MapViewOfFile,
// UnmapViewOfFile and CloseHandle in Linux form: a read-only private mapping
// of a whole file.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

using HANDLE = void*;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~static_cast<std::uintptr_t>(0));

constexpr std::uint32_t GENERIC_READ = 0x80000000u;
constexpr std::uint32_t FILE_SHARE_READ = 1;
constexpr std::uint32_t OPEN_EXISTING = 3;
constexpr std::uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
constexpr std::uint32_t PAGE_READONLY = 2;
constexpr std::uint32_t FILE_MAP_READ = 4;

// Opens an existing file for reading (never through a link); the sequential
// flag advises the kernel so. Only GENERIC_READ with OPEN_EXISTING is
// supported. INVALID_HANDLE_VALUE on failure.
PALVEX_API HANDLE CreateFileW(const RkWChar* path, std::uint32_t access, std::uint32_t shareMode, void* security,
                              std::uint32_t disposition, std::uint32_t flags, HANDLE templateFile);
// A read-only mapping object of the whole open file; it keeps the file open
// (the file handle may be closed after). Only PAGE_READONLY with sizes 0 and
// no name. Null on failure, also for an empty file.
PALVEX_API HANDLE CreateFileMappingW(HANDLE file, void* security, std::uint32_t protect, std::uint32_t sizeHigh,
                                     std::uint32_t sizeLow, const RkWChar* name);
// A read-only private view of the whole mapping (offset and size 0); null on
// failure.
PALVEX_API void* MapViewOfFile(HANDLE mapping, std::uint32_t access, std::uint32_t offsetHigh,
                               std::uint32_t offsetLow, std::size_t size);
// Unmaps a view made by MapViewOfFile; false for any other address.
PALVEX_API bool UnmapViewOfFile(const void* view);
// Closes a file or mapping handle; false for null or INVALID_HANDLE_VALUE.
PALVEX_API bool CloseHandle(HANDLE handle);
