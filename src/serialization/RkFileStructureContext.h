#pragma once
// The file structure a context reads or writes, with its flag byte.

#include <cstdint>

#include "base/RkUuid.h"
#include "model/RkFileStructure.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkFileStructureContext {
public:
    RkFileStructureContext() = default;
    RkFileStructureContext(const RkFileStructureContext&) = default;
    RkFileStructureContext& operator=(const RkFileStructureContext&) = default;

    // The file structure, with a reference added for the caller's pointer.
    RkgCountedPtr<RkFileStructure> GetFileStructure() const { return fileStructure; }
    RkFileStructure* FileStructure() const noexcept { return fileStructure.GetPointer(); }
    void SetFileStructure(RkFileStructure* structure) { fileStructure = structure; }
    // All zero without a file structure.
    const RkUuid* GetFileStructureUuid() const noexcept;

    std::uint8_t Flag = 0;

private:
    RkgCountedPtr<RkFileStructure> fileStructure;
};
