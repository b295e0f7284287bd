// Seeds: tests/fixtures/prc
// A PRC file image read whole into a model file: the header, every file
// structure, the model-file entity with its roots and indices. The input is
// the file itself, read twice, once per user-data mode (extension blocks
// read, and kept as bits), each in a session of its own. The read answers 1
// with the input fine, or 0 with a status set.
#include <cstdint>

#include "FuzzSeeds.h"
#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "model/RkModelFile.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"

namespace {

void ReadWhole(const std::uint8_t* data, std::size_t size, bool opaque) {
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context;
    context.UserDataOpaque = opaque ? 1 : 0;
    RkDeserialization in(data, static_cast<std::uint32_t>(size), 0);
    in.SetReadContext(&context);
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const std::uint32_t result = model->ReadPRC(in);
    PALVEX_FUZZ_CHECK((result == 1) == (in.GetStatus() == 0));
    // A failed read keeps what it read: every root it left is a real one.
    for (std::uint32_t i = 0; i < model->ProductOccurences().size; ++i) {
        PALVEX_FUZZ_CHECK(model->ProductOccurences().data[i].GetPointer() != nullptr);
    }
    model->ClearProductOccurences();
}

}  // namespace

extern "C" int PalvexFuzzSeedPassesHeader(const std::uint8_t* data, std::size_t size) {
    return palvex::fuzz::PassesPrcHeader(data, size) ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 0xFFFFFFFFu) {
        return 0;
    }
    ReadWhole(data, size, false);
    ReadWhole(data, size, true);
    return 0;
}
