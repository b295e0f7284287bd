// Seeds: tests/fixtures/prc
// The file structures of a PRC file image and the globals tables on their
// own. An input starting with the PRC signature is a file image whose header
// is read, then every file structure at its offsets. Else the first byte
// picks: odd, the rest is such a file image; even, the rest is a
// plain-bit globals content (bit 1: without fonts; bit 2: through a context
// with a linked context, so without the own tables), or with bit 3 a
// plain-bit tree section after its code (bit 1: extensions read).
// Every file-structure or tree read that answers 0 leaves a status set; the
// globals content answers 1 with the input fine, or 0 with a status.
#include <cstdint>

#include "FuzzSeeds.h"
#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "model/RkFileStructure.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/product/RkFileStructureSections.h"
#include "serialization/graphics/RkGlobalsSection.h"
#include "support/TreeLinks.h"

using palvex::test::ReleaseTreeLinks;

namespace {

bool IsFileImage(const std::uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 'P' && data[1] == 'R' && data[2] == 'C';
}

void ReadFileStructures(const std::uint8_t* data, std::uint32_t size) {
    RkDeserializationContext root;
    RkDeserialization in(data, size, 0);
    in.SetReadContext(&root);
    if (in.ReadPrcHeader() != 1) {
        return;
    }
    for (std::uint32_t i = 0; i < root.GetFileStructureContextCount(); ++i) {
        if (ReadPrcFileStructure(*root.GetFileStructureContext(i), in) == 0) {
            PALVEX_FUZZ_CHECK(in.GetStatus() != 0);
            break;
        }
    }
    for (std::uint32_t i = 0; i < root.GetFileStructureContextCount(); ++i) {
        ReleaseTreeLinks(*root.GetFileStructureContext(i));
    }
}

}  // namespace

extern "C" int PalvexFuzzSeedPassesHeader(const std::uint8_t* data, std::size_t size) {
    return IsFileImage(data, size) && palvex::fuzz::PassesPrcHeader(data, size) ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > 0xFFFFFFFFu) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    if (IsFileImage(data, size)) {
        ReadFileStructures(data, static_cast<std::uint32_t>(size));
        return 0;
    }
    const std::uint8_t pick = data[0];
    const auto rest = static_cast<std::uint32_t>(size - 1);
    if ((pick & 1) != 0) {
        ReadFileStructures(data + 1, rest);
        return 0;
    }
    RkDeserializationContext context(8227);
    context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    if ((pick & 8) != 0) {
        context.UserDataOpaque = (pick & 2) != 0 ? 0 : 1;
        context.CreateLinkedContext();
        RkDeserialization stream(data + 1, rest, 1);
        stream.SetReadContext(&context);
        RkFileStructure& structure = *context.FileStructureRecord().FileStructure();
        const std::uint32_t answer = structure.GetFileStructureTree()->ReadPRC(stream);
        PALVEX_FUZZ_CHECK(answer == 1 || stream.GetStatus() != 0);
        ReleaseTreeLinks(context);
        return 0;
    }
    if ((pick & 4) != 0) {
        context.CreateLinkedContext();
    }
    RkDeserialization stream(data + 1, rest, 1);
    stream.SetReadContext(&context);
    palvex::fuzz::CheckAnswer(stream, ReadGlobalsContent(context, stream, (pick & 2) != 0));
    return 0;
}
