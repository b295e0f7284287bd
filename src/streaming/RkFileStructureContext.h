#pragma once
// The file structure a context reads or writes: its UUIDs, the offsets and
// sizes of its sections, and the file that holds it.

#include <cstdint>

#include "base/RkUuid.h"
#include "model/RkFileStructure.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkFileStructureIdentity.h"

class RkgDeserialization;

class PALVEX_API RkFileStructureContext {
public:
    // Sub-file kind of a descriptor whose reserved word is 2.
    static constexpr std::uint32_t kReservedSubFileKind = 3;

    // Six section offsets, all 0.
    RkFileStructureContext();
    RkFileStructureContext(const RkFileStructureContext&) = default;
    RkFileStructureContext& operator=(const RkFileStructureContext&) = default;
    ~RkFileStructureContext();

    void SetFileStructure(RkFileStructure* structure, std::uint8_t existing = 0);
    // The file structure, with a reference added for the caller's pointer.
    RkgCountedPtr<RkFileStructure> GetFileStructure() const { return fileStructure; }
    RkFileStructure* FileStructure() const noexcept { return fileStructure.GetPointer(); }
    bool IsExisting() const noexcept { return existing != 0; }
    // All zero without a file structure; setting is then ignored.
    const RkUuid* GetFileStructureUuid() const noexcept;
    void SetFileStructureUuid(const RkUuid& uuid);
    const RkUuid* GetApplicationUuid() const noexcept;
    void SetApplicationUuid(const RkUuid& uuid);

    RkgArray<std::uint32_t>& GetRootOccurrenceIndices() noexcept { return rootOccurrenceIndices; }
    RkgArray<std::uint32_t>& GetSectionOffsets() noexcept { return sectionOffsets; }
    const RkgArray<std::uint32_t>& GetSectionOffsets() const noexcept { return sectionOffsets; }
    RkgArray<std::uint32_t>& GetSectionSizes() noexcept { return sectionSizes; }
    const RkgArray<std::uint32_t>& GetSectionSizes() const noexcept { return sectionSizes; }
    RkFileStructureIdentity& Identity() noexcept { return identity; }
    const RkFileStructureIdentity& Identity() const noexcept { return identity; }

private:
    RkgArray<std::uint32_t> sectionSizes;
    RkgCountedPtr<RkFileStructure> fileStructure;
    std::uint8_t existing = 0;
    RkgArray<std::uint32_t> rootOccurrenceIndices;
    RkgArray<std::uint32_t> sectionOffsets;
    RkFileStructureIdentity identity;
};

// Sizes of sections 1 to n-1 from the n offsets: each runs to the next
// offset, the last to `endOffset`. Answers 0.
PALVEX_API std::uint32_t ComputeSectionSizes(RkFileStructureContext& record, std::uint32_t endOffset);
// The descriptor of the PRC header: UUID, reserved word, offset count and
// offsets, all raw words. 1, or 0 with status 1 (4 for a cut input).
PALVEX_API std::uint32_t ReadFileStructureDescription(RkFileStructureContext& record, RkgDeserialization& stream);
