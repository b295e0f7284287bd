#pragma once
// The owner of the bytes that swapped-out tessellation entries read from:
// a read-only mapping of a temporary file, or a memory block of its own.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"
#include "win/FileMapping.h"

// Counted by the entries that read from it. With a file name it owns a
// mapping of that file and deletes the file at its end; without one it owns
// a block allocated with array new.
class PALVEX_API RkFileMapMgr : public RkMemoryManageableObject {
public:
    // Empty name: memory mode, no mapping, no data.
    RkFileMapMgr() noexcept = default;
    explicit RkFileMapMgr(const RkString& fileName) noexcept : fileName(fileName) {}
    RkFileMapMgr(const RkFileMapMgr&) = delete;
    RkFileMapMgr& operator=(const RkFileMapMgr&) = delete;
    // Unmaps and deletes the file (file mode), or frees the block.
    ~RkFileMapMgr() override;

    // File mode: maps the whole open file read-only (the caller keeps and
    // closes the handle): whether the view was made. Memory mode: the
    // handle's value becomes the owned block (the old one freed): false.
    bool Map(HANDLE handle);

    const RkString& GetFileName() const noexcept { return fileName; }
    HANDLE GetMapping() const noexcept { return mapping; }
    const std::uint8_t* GetData() const noexcept { return data; }

private:
    RkString fileName;
    HANDLE mapping = nullptr;
    std::uint8_t* data = nullptr;
};
