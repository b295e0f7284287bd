// Seeds: tests/fixtures/prc
// A PRC file image read whole into a model file: the header, every file
// structure, the model-file entity with its roots and indices. The first byte
// picks the user-data mode (odd: extension blocks read, even: kept as bits).
// The read answers 1 with the input fine, or 0 with a status set.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "model/RkModelFile.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context;
    context.UserDataOpaque = (data[0] & 1) != 0 ? 0 : 1;
    RkDeserialization in(data + 1, static_cast<std::uint32_t>(size - 1), 0);
    in.SetReadContext(&context);
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const std::uint32_t result = model->ReadPRC(in);
    PALVEX_FUZZ_CHECK((result == 1) == (in.GetStatus() == 0));
    // A failed read keeps what it read: every root it left is a real one.
    for (std::uint32_t i = 0; i < model->ProductOccurences().size; ++i) {
        PALVEX_FUZZ_CHECK(model->ProductOccurences().data[i].GetPointer() != nullptr);
    }
    model->ClearProductOccurences();
    return 0;
}
