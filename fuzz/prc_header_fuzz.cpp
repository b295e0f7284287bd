// Seeds: tests/fixtures/prc
// A PRC file image through the header readers: the fast check, the
// current-form header section with each file structure's header, and the
// old-form header with its names and referenced files. Every read keeps its
// contract (1 with the input fine, else 0 with a status), and a header read
// whole has offsets that stay inside the data.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "FuzzSeeds.h"
#include "FuzzSupport.h"
#include "model/RkModelFile.h"
#include "model/options/RkInfoFastCheck.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcFastCheck.h"
#include "streaming/RkPrcHeaderSection.h"

namespace {

using palvex::fuzz::CheckAnswer;

void CheckFastCheck(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> copy(data, data + size);
    // An empty input is skipped here, since there would be no buffer to open. The stream reads
    // from the copy, so the copy must outlive it, which is why the file is closed before the
    // function returns.
    std::FILE* file = copy.empty() ? nullptr : fmemopen(copy.data(), copy.size(), "rb");
    if (file == nullptr) {
        return;
    }
    RkInfoFastCheck check;
    RkSerializationFileInfo info;
    const int result = palvex::detail::PrcFastCheckFile(file, check, info);
    std::fclose(file);
    PALVEX_FUZZ_CHECK(result == 0 || result == -1);
    // The two answers must agree: 0 comes with status 0, and -1 with one of the negative codes
    // below.
    PALVEX_FUZZ_CHECK((result == 0) == (check.Status == 0));
    PALVEX_FUZZ_CHECK(check.Status == 0 || check.Status == -1002 || check.Status == -1003 || check.Status == -1007);
}

void CheckCurrentForm(const std::uint8_t* data, std::uint32_t size) {
    RkDeserializationContext context;
    RkDeserialization stream(data, size, 0);
    stream.SetReadContext(&context);
    const std::uint32_t answer = stream.ReadPrcHeader();
    CheckAnswer(stream, answer);
    if (answer != 1) {
        return;
    }
    const RkFileStructureContext& own = context.FileStructureRecord();
    // The size is tested first, so the first offset is not touched when the array is empty.
    PALVEX_FUZZ_CHECK(own.GetSectionOffsets().size == 1 && own.GetSectionOffsets().data[0] <= size);
    for (std::uint32_t i = 0; i < context.GetFileStructureContextCount(); ++i) {
        RkDeserializationContext* child = context.GetFileStructureContext(i);
        const RkgArray<std::uint32_t>& offsets = child->FileStructureRecord().GetSectionOffsets();
        for (std::uint32_t k = 0; k < offsets.size; ++k) {
            // Offsets may repeat and may equal the size, but may not go down: with size 100, 40,
            // 40, 100 passes and 40, 30 fails. The test for k == 0 keeps k - 1 from wrapping.
            PALVEX_FUZZ_CHECK(offsets.data[k] <= size && (k == 0 || offsets.data[k - 1] <= offsets.data[k]));
        }
        if (offsets.size == 0) {
            continue;
        }
        // Each structure gets a new stream over the whole image, so a failed status from one does
        // not carry into the next.
        RkDeserialization structure(data, size, 0);
        structure.SetReadContext(child);
        if (structure.GetInput()->Seek(offsets.data[0], 2) != 0xFFFFFFFFu) {
            CheckAnswer(structure, ReadPrcFileStructureHeader(structure));
        }
    }
}

void CheckOldForm(const std::uint8_t* data, std::uint32_t size) {
    RkDeserializationContext context;
    RkDeserialization stream(data, size, 1);
    RkgCountedPtr<RkModelFile> owner(new RkModelFile());
    const std::int32_t answer = ReadPrcFileStructureHeaders(stream, &context, owner.GetPointer());
    // The context goes in as an argument here, not through SetReadContext, so the reader must have
    // attached it, whatever its answer.
    PALVEX_FUZZ_CHECK(stream.GetReadContext() == &context);
    if (answer == 1) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
        const SubFileTable& table = context.SubFiles();
        // The two arrays run in parallel, one child context for each entry.
        PALVEX_FUZZ_CHECK(table.Entries.size == table.ChildReadContexts.size);
    }
}

}  // namespace

extern "C" int PalvexFuzzSeedPassesHeader(const std::uint8_t* data, std::size_t size) {
    return palvex::fuzz::PassesPrcHeader(data, size) ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The streams take 32-bit sizes; without this a size of 0x100000005 would be narrowed to 5.
    if (size > 0xFFFFFFFFu) {
        return 0;
    }
    CheckFastCheck(data, size);
    CheckCurrentForm(data, static_cast<std::uint32_t>(size));
    CheckOldForm(data, static_cast<std::uint32_t>(size));
    return 0;
}
