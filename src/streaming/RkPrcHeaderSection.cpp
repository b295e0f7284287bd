/*
 * Reads the section after the opening header: for the old form the name list and the referenced
 * files, for the current form the file-structure descriptors, the model file's bounds and the
 * embedded uncompressed files. Counts and sizes are checked against the input before memory or
 * loops depend on them. ReadPrcHeader gathers the descriptors in a local list, checks that their
 * offsets rise, and only then computes section sizes and adds one child context per structure to
 * the read context. The remaining readers depend on those child contexts and sizes.
 */
#include "streaming/RkPrcHeaderSection.h"

#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "model/RkModelFile.h"
#include "streaming/RkPrcHeader.h"

namespace {

// The smallest file-structure descriptor: UUID, reserved word, offset count.
constexpr std::uint32_t kSmallestDescriptor = 24;
// Section offsets are 32-bit words, so nothing beyond this can be addressed.
constexpr std::uint64_t kLargestFile = 0xFFFFFFFFull;
// Old-form header section: the reserved flag, then the referenced files.
constexpr std::uint32_t kReservedFlagFrom = 6103;
// The upper end is excluded: the flag is read for versions 6103 to 6173.
constexpr std::uint32_t kReservedFlagBelow = 6174;
constexpr std::uint32_t kSubFilesFrom = 6003;
// A string takes at least its presence bit.
constexpr std::uint32_t kSmallestStringBits = 1;

// Whether `count` raw items of `unit` bytes can be read from here on. A
// count no PRC file could hold is damage (status 1); fewer bytes left than
// it needs is a cut input (status 4).
bool RawCountFits(RkDeserialization& stream, std::uint32_t count, std::uint32_t unit) {
    // The product is taken in 64 bits. 200000000 items of 24 bytes make 4800000000, which is
    // refused; in 32 bits it would wrap to 505032704 and might pass. The bound also makes the
    // narrowing cast below lossless.
    const std::uint64_t bytes = std::uint64_t{count} * unit;
    if (bytes > kLargestFile) {
        stream.Fail(kRkgInputDamaged);
        return false;
    }
    return stream.GetInput()->HasBytes(static_cast<std::uint32_t>(bytes));
}

// A position past the end gives 0, where a plain subtraction would wrap to a huge count.
std::uint64_t BytesLeft(RkgInputBuffer& input) {
    const std::uint64_t at = input.Tell();
    return at <= input.GetSize() ? input.GetSize() - at : 0;
}

bool ReadWord(RkDeserialization& stream, std::uint32_t& out) {
    if (stream.ReadUncompressedUnsignedInteger(out) == 0) {
        stream.Fail(kRkgInputDamaged);
        return false;
    }
    return true;
}

// A file shorter than its header says was cut: the failure names the section
// the cut falls in, where that section starts and how many of its bits are
// left, though nothing of it is read yet.
void NoteCutSection(RkDeserialization& stream, const RkgArray<RkFileStructureContext>& records,
                    std::uint32_t modelFileStart) {
    // The two tables run in parallel, indexed by an offset's position in its structure; offsets
    // past the sixth are not looked at.
    static constexpr RkReadSection kSections[] = {RkReadSection::kHeader,       RkReadSection::kGlobals,
                                                  RkReadSection::kTree,         RkReadSection::kTessellation,
                                                  RkReadSection::kGeometry,     RkReadSection::kExtraGeometry};
    static constexpr std::uint32_t kCodes[] = {302, 303, 304, 305, 306, 307};
    const std::uint64_t size = stream.GetInput()->GetSize();
    palvex::detail::PrcReadPlace& place = stream.ReadPlace();
    // A place that was frozen earlier is kept, so the first failure is the one reported.
    if (place.Frozen) {
        return;
    }
    // Each start inside the file overwrites the one before, so the last noted wins. With a size of
    // 1000 and starts 200, 600 and 1400, the section at 600 stays, with (1000 - 600) * 8 = 3200
    // bits left.
    auto note = [&](RkReadSection section, std::uint32_t code, std::uint64_t at) {
        if (at <= size) {
            place.FailedSection = section;
            place.FailedEntityType = code;
            place.SectionByte = at;
            place.BitOffset = (size - at) * 8;
        }
    };
    for (std::uint32_t i = 0; i < records.size; ++i) {
        const RkgArray<std::uint32_t>& offsets = records.data[i].GetSectionOffsets();
        for (std::uint32_t k = 0; k < offsets.size && k < 6; ++k) {
            note(kSections[k], kCodes[k], offsets.data[k]);
        }
    }
    // Noted last because the model file section follows the structures; it wins whenever its start
    // is inside the file.
    note(RkReadSection::kModelFile, 301, modelFileStart);
    place.Frozen = place.FailedSection != RkReadSection::kNone;
}

// Offsets that fall, lie past the end word, or reach past the next
// descriptor's start would make sizes wrap around.
bool OffsetsAreOrdered(const RkgArray<std::uint32_t>& offsets, std::uint32_t limit, std::uint32_t end) {
    // Equal neighbours pass and stand for an empty section, and an empty list passes too. With
    // limit 500 and end 900, the offsets 100, 300, 600 rise and stay below the end but fail on the
    // last test, since 600 lies in the next structure.
    for (std::uint32_t i = 0; i < offsets.size; ++i) {
        if (offsets.data[i] > end || (i > 0 && offsets.data[i] < offsets.data[i - 1])) {
            return false;
        }
    }
    return offsets.size == 0 || offsets.data[offsets.size - 1] <= limit;
}

}  // namespace

std::int32_t ReadPrcFileStructureHeaders(RkDeserialization& stream, RkDeserializationContext* context,
                                         RkPRCAllBase* owner) {
    stream.SetReadContext(context);
    stream.SetOwner(owner);
    RkgInputBuffer* input = stream.GetInput();
    if (input == nullptr || context == nullptr) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    // For the current form this call only attaches the context and the owner; no byte is consumed,
    // and ReadPrcHeader reads that form's header.
    if (input->IsCurrentFormat()) {
        return 1;
    }
    const std::int32_t prefix = ReadPrcHeaderPrefix(stream);
    if (prefix != 1) {
        return prefix;
    }
    const auto fail = [&stream]() -> std::int32_t {
        stream.Fail(kRkgInputDamaged);
        return static_cast<std::int32_t>(PALVEX_TRACE_READ());
    };
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kSmallestStringBits, count)) {
        return fail();
    }
    // The list belongs to the stream's header record, so it is emptied first to keep names of an
    // earlier read out.
    RkgArray<RkString>& names = stream.HeaderRecord().Names;
    names.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkString name;
        if (stream.ReadString(name) == 0) {
            return fail();
        }
        names.Append(name);
    }
    // The prefix read has already taken off the old-form offset, so the limits compare with the
    // plain version.
    const std::uint32_t v = context->GetVersion();
    if (v >= kReservedFlagFrom && v < kReservedFlagBelow) {
        std::uint8_t reserved = 0;
        if (stream.ReadBool(reserved) == 0 || reserved != 0) {
            return fail();
        }
    }
    if (v < kSubFilesFrom) {
        return 1;
    }
    std::uint32_t files = 0;
    if (!palvex::detail::ReadCount(stream, kSmallestStringBits, files)) {
        return fail();
    }
    SubFileTable& table = context->SubFiles();
    for (std::uint32_t i = 0; i < files; ++i) {
        SubFileEntry entry;
        if (stream.ReadString(entry.Record.Name) == 0) {
            return fail();
        }
        table.AddEntry(entry, nullptr);
    }
    // Each file named gets the model file it is read into and its context.
    for (std::uint32_t i = 0; i < table.Entries.size; ++i) {
        if (table.Entries.data[i].Carried.GetPointer() == nullptr) {
            table.Entries.data[i].Carried = new RkModelFile();
        }
        if (table.ChildReadContexts.data[i] == nullptr) {
            table.ChildReadContexts.data[i] = new RkDeserializationContext();
        }
    }
    // The folder string is stored only when at least one file is named; reading it for an empty
    // list would consume bits of what follows.
    if (files == 0) {
        return 1;
    }
    return stream.ReadString(table.Folder) != 0 ? 1 : fail();
}

std::uint32_t ReadUncompressedFiles(RkDeserialization& stream) {
    RkDeserializationContext* context = stream.GetReadContext();
    std::uint32_t count = 0;
    if (context == nullptr || !ReadWord(stream, count)) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    // Each file needs at least its 4-byte size word, so a count the input cannot hold is refused
    // before the loop starts.
    if (!RawCountFits(stream, count, 4)) {
        return PALVEX_TRACE_READ();
    }
    RkgArray<RkgArray<std::uint8_t>>& files = context->UncompressedFiles();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t size = 0;
        if (!ReadWord(stream, size)) {
            return PALVEX_TRACE_READ();
        }
        // Checked before the array is reserved, so a damaged size word cannot ask for up to 4 GB.
        if (size > BytesLeft(*stream.GetInput())) {
            stream.Fail(kRkgInputDamaged);
            return PALVEX_TRACE_READ();
        }
        RkgArray<std::uint8_t> bytes;
        bytes.Reserve(size);
        // The appended zeros bring the array to its full length, so the read below fills elements
        // that count as present.
        for (std::uint32_t k = 0; k < size; ++k) {
            bytes.Append(0);
        }
        // An empty file skips the read but is still appended, which keeps the later files at their
        // stored index.
        if (size != 0 && stream.ReadBytes(size, bytes.data) == 0) {
            stream.Fail(kRkgInputDamaged);
            return PALVEX_TRACE_READ();
        }
        files.Append(bytes);
    }
    return 1;
}

std::uint32_t ReadPrcFileStructureHeader(RkDeserialization& stream) {
    const std::uint32_t result = ReadPrcHeaderWithApplication(stream.HeaderRecord(), stream);
    if (result != 1) {
        return result;
    }
    return ReadUncompressedFiles(stream) != 0 ? 1 : PALVEX_TRACE_READ();
}

std::uint32_t RkDeserialization::ReadPrcHeader() {
    RkDeserializationContext* context = GetReadContext();
    if (context == nullptr) {
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    RkFileStructureContext& own = context->FileStructureRecord();
    // The header read below stores its two UUIDs in this same record.
    own.SetFileStructure(new RkFileStructure(), 0);
    const std::uint32_t header = ReadPrcHeaderWithApplication(HeaderRecord(), *this);
    if (header != 1) {
        return header;
    }
    std::uint32_t count = 0;
    if (!ReadWord(*this, count) || !RawCountFits(*this, count, kSmallestDescriptor)) {
        return PALVEX_TRACE_READ();
    }
    // Kept local until the order check has passed, so a refused header adds no child context.
    RkgArray<RkFileStructureContext> records;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkFileStructureContext record;
        record.SetFileStructure(new RkFileStructure(), 0);
        if (ReadFileStructureDescription(record, *this) == 0) {
            return PALVEX_TRACE_READ();
        }
        records.Append(record);
    }
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // The two words bound the model file section: its first byte and the byte after its last.
    if (!ReadWord(*this, start) || !ReadWord(*this, end)) {
        return PALVEX_TRACE_READ();
    }
    // The uncompressed files close the header section; its checks follow.
    if (ReadUncompressedFiles(*this) == 0) {
        return PALVEX_TRACE_READ();
    }
    // A start after the end would make the size end - start wrap, and an end past the input means
    // the file is shorter than its header says.
    bool ordered = start <= end && end <= GetInput()->GetSize();
    for (std::uint32_t i = 0; ordered && i < records.size; ++i) {
        const RkgArray<std::uint32_t>& offsets = records.data[i].GetSectionOffsets();
        const RkgArray<std::uint32_t>* next = i + 1 < records.size ? &records.data[i + 1].GetSectionOffsets() : nullptr;
        // A structure ends where the next one begins. With first offsets 100 and 700 and a model
        // file start of 1500, the limits are 700 and 1500. A following structure without offsets
        // gives the model file start instead.
        const std::uint32_t limit = next != nullptr && next->size != 0 ? next->data[0] : start;
        ordered = OffsetsAreOrdered(offsets, limit, end);
    }
    if (!ordered) {
        // Only an end past the input counts as a cut; offsets out of order in a complete file are
        // plain damage, with no section noted here.
        if (end > GetInput()->GetSize()) {
            NoteCutSection(*this, records, start);
        }
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    RkgArray<std::uint32_t>& ownOffsets = own.GetSectionOffsets();
    ownOffsets.Clear();
    // The root's own record has a single section, the model file, of end - start bytes.
    ownOffsets.Append(start);
    own.GetSectionSizes().Clear();
    own.GetSectionSizes().Append(end - start);
    for (std::uint32_t i = 0; i < records.size; ++i) {
        const RkgArray<std::uint32_t>* next = i + 1 < records.size ? &records.data[i + 1].GetSectionOffsets() : nullptr;
        // Uses the same limit as the order check above, so the last section's size cannot wrap.
        ComputeSectionSizes(records.data[i], next != nullptr && next->size != 0 ? next->data[0] : start);
        auto* child = new RkDeserializationContext();
        child->FileStructureRecord() = records.data[i];
        // The master link is what lets ReadPrcHeaderWithApplication find the root's user-data flag
        // when the child's own header is read.
        child->SetMaster(context);
        child->TessellationOption = context->TessellationOption;
        child->RenameEntities = context->RenameEntities;
        context->AddFileStructureContext(child);
    }
    // Sorted once, after the last child has been added.
    context->SortFileStructureIndex();
    return 1;
}
