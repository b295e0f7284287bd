// Tessellation entries moved into one read-only mapped file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tessellation/RkProductTessellation.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "base/runtime/RkFileMapMgr.h"
#include "topology/swap/SwapOutEntity.h"
#include "base/runtime/SwapSettings.h"
#include "win/FileMapping.h"

namespace {

// Bit 0: already in a file; bit 2: kept out of list swapping.
constexpr std::uint8_t kSkippedEntry = 0x05;

// Each taking entry of every tessellation, in order; a null entry raises
// RkStrongAssertFailed. Stops at the first nonzero answer of `visit`.
template <typename Visit>
std::int32_t ForEachEntry(const RkgArray<RkProductTessellation*>& tessellations, Visit visit) {
    for (std::uint32_t t = 0; t < tessellations.size; ++t) {
        if (tessellations.data[t] == nullptr) {
            continue;
        }
        const RkProductTessellation::ResultList& entries = tessellations.data[t]->Results();
        for (std::uint32_t i = 0; i < entries.size; ++i) {
            RkAnyTessData* const entry = entries.data[i].GetPointer();
            if (entry == nullptr) {
                RaiseStrongAssert();
            }
            if ((entry->GetFileFlags() & kSkippedEntry) != 0) {
                continue;
            }
            const std::int32_t status = visit(*entry);
            if (status != 0) {
                return status;
            }
        }
    }
    return 0;
}

// A new file only: a file already at the path is never written over.
std::FILE* CreateListFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* const file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

// The write pass: the entries' status, or -1 when the running total would
// pass 32 bits (the entries' offsets are 32-bit).
std::int32_t WriteEntries(const RkgArray<RkProductTessellation*>& tessellations, std::FILE* file,
                          std::uint32_t& total) {
    return ForEachEntry(tessellations, [&](RkAnyTessData& entry) {
        const std::uint32_t before = total;
        const std::int32_t status = entry.RecordFileOffset(file, &total);
        if (status != 0) {
            return status;
        }
        const long long end = ::ftello(file);
        return total < before || end < 0 || end > 0xFFFFFFFFLL ? -1 : 0;
    });
}

}  // namespace

std::int32_t SwapOutEntityList(const RkString& path, const RkgArray<RkProductTessellation*>& tessellations) {
    const std::string narrow = palvex::detail::NarrowPath(path.GetText());
    std::FILE* const file = CreateListFile(narrow);
    if (file == nullptr) {
        return -1;
    }
    std::uint32_t total = 0;
    std::int32_t status = -1;
    try {
        status = WriteEntries(tessellations, file, total);
    } catch (...) {
        std::fclose(file);
        ::unlink(narrow.c_str());
        throw;
    }
    if (std::fclose(file) != 0 && status == 0) {
        status = -1;
    }
    if (status == 0 && total == 0) {
        status = -1;
    }
    if (status != 0) {
        ::unlink(narrow.c_str());
        return status;
    }
    HANDLE const handle =
        CreateFileW(path.GetText(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                    nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return -1;
    }
    const RkgCountedPtr<RkFileMapMgr> manager(new RkFileMapMgr(path));
    bool attached = manager->Map(handle);
    if (attached) {
        attached = ForEachEntry(tessellations, [&](RkAnyTessData& entry) {
                       return entry.AttachOwner(manager, nullptr);
                   }) == 0;
    }
    CloseHandle(handle);
    if (!attached) {
        ::unlink(narrow.c_str());
        return -1;
    }
    return 0;
}

std::int32_t SwapOutEntityList(RkProductTessellation* tessellation, const RkString& path) {
    RkgArray<RkProductTessellation*> one;
    one.Append(tessellation);
    return SwapOutEntityList(path, one);
}
