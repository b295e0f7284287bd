/*
 * Keeps a file structure's UUIDs, held in the attached RkFileStructure, beside its section offsets
 * and sizes, held in the record itself. ReadFileStructureDescription fills the UUID and the
 * offsets from the stream, and ComputeSectionSizes then derives the sizes from those offsets. A
 * file structure has to be attached before the read for its UUID to be kept.
 */
#include "streaming/RkFileStructureContext.h"

#include "rkgeom/stream/RkgDeserialization.h"

namespace {

// Has static lifetime, so the getters can hand out its address when no file structure is attached.
constexpr RkUuid kNoUuid{};
constexpr std::uint32_t kDefaultSectionCount = 6;
// Offsets are u32 file positions: a list that needs more bytes than that
// cannot be a header's.
constexpr std::uint64_t kLargestHeader = 0xFFFFFFFFull;

}  // namespace

RkFileStructureContext::RkFileStructureContext() {
    for (std::uint32_t i = 0; i < kDefaultSectionCount; ++i) {
        sectionOffsets.Append(0);
    }
}

RkFileStructureContext::~RkFileStructureContext() = default;

void RkFileStructureContext::SetFileStructure(RkFileStructure* structure, std::uint8_t existingFlag) {
    fileStructure = structure;
    existing = existingFlag;
}

const RkUuid* RkFileStructureContext::GetFileStructureUuid() const noexcept {
    const RkFileStructure* structure = fileStructure.GetPointer();
    return structure != nullptr ? structure->GetFileStructureUuid() : &kNoUuid;
}

void RkFileStructureContext::SetFileStructureUuid(const RkUuid& uuid) {
    if (fileStructure.GetPointer() != nullptr) {
        fileStructure.GetPointer()->SetFileStructureUuid(uuid);
    }
}

const RkUuid* RkFileStructureContext::GetApplicationUuid() const noexcept {
    const RkFileStructure* structure = fileStructure.GetPointer();
    return structure != nullptr ? structure->ApplicationUuid() : &kNoUuid;
}

void RkFileStructureContext::SetApplicationUuid(const RkUuid& uuid) {
    if (fileStructure.GetPointer() != nullptr) {
        fileStructure.GetPointer()->SetApplicationUuid(uuid);
    }
}

// Offsets 10, 100, 250, 400 with end 900 give sizes 150, 150, 500: entry k belongs to offset k +
// 1, and a single offset gives no sizes.
std::uint32_t ComputeSectionSizes(RkFileStructureContext& record, std::uint32_t endOffset) {
    const RkgArray<std::uint32_t>& offsets = record.GetSectionOffsets();
    RkgArray<std::uint32_t>& sizes = record.GetSectionSizes();
    sizes.Clear();
    const std::uint32_t n = offsets.size;
    if (n == 0) {
        return 0;
    }
    for (std::uint32_t i = 0; i + 2 < n; ++i) {
        sizes.Append(offsets.data[i + 2] - offsets.data[i + 1]);
    }
    if (n >= 2) {
        sizes.Append(endOffset - offsets.data[n - 1]);
    }
    return 0;
}

std::uint32_t ReadFileStructureDescription(RkFileStructureContext& record, RkgDeserialization& stream) {
    RkgInputBuffer* input = stream.GetInput();
    const auto fail = [&]() -> std::uint32_t {
        if (input != nullptr) {
            input->Fail(kRkgInputDamaged);
        }
        return 0;
    };
    RkUuid uuid;
    for (std::uint32_t& word : uuid.Words) {
        if (stream.ReadUncompressedUnsignedInteger(word) == 0) {
            return fail();
        }
    }
    // Without an attached file structure the four words are consumed but dropped.
    record.SetFileStructureUuid(uuid);
    std::uint32_t reserved = 0;
    std::uint32_t count = 0;
    if (stream.ReadUncompressedUnsignedInteger(reserved) == 0 || stream.ReadUncompressedUnsignedInteger(count) == 0) {
        return fail();
    }
    // Other values leave WriteKind as it was.
    if (reserved == 2) {
        record.Identity().WriteKind = RkFileStructureContext::kReservedSubFileKind;
    }
    // The offsets must be there before the list is sized for them.
    if (std::uint64_t{count} * 4 > kLargestHeader) {
        return fail();
    }
    // The product fits 32 bits here: a count of 0x40000000, which would wrap to 0, was turned away
    // above. Too short an input skips fail(), so kRkgInputDamaged is not reported for it.
    if (!input->HasBytes(count * 4)) {
        return 0;
    }
    RkgArray<std::uint32_t>& offsets = record.GetSectionOffsets();
    // Earlier failures leave the previous offsets in place; one inside the loop leaves a partial
    // list.
    offsets.Clear();
    offsets.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t offset = 0;
        if (stream.ReadUncompressedUnsignedInteger(offset) == 0) {
            return fail();
        }
        offsets.Append(offset);
    }
    return 1;
}
