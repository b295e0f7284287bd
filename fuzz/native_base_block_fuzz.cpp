// The native base block over arbitrary bytes: an RkStep's block (twice, so
// that back-references of old streams reach entries of the first), the same
// block taken over by an RkPRCBase, and one record of the native factory.
// The first two bytes pick the version (2300 to 8227), the third the reader
// and the read context's tracking switch; the rest is the plain-bit stream.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeObjectFactory.h"

namespace {

std::uint32_t PickOldOrNewVersion(const std::uint8_t* data) {
    constexpr std::uint32_t first = 2300;
    constexpr std::uint32_t span = 8227 - first + 1;
    return first + (std::uint32_t{data[0]} << 8 | data[1]) % span;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = PickOldOrNewVersion(data);
    const std::uint8_t choice = data[2];
    RkDeserializationContext context(version);
    context.EntityTable().KeepEntities = (choice & 0x10) != 0 ? 1 : 0;
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    switch (choice % 3) {
        case 0: {
            for (int i = 0; i < 2 && stream.GetStatus() == 0; ++i) {
                RkgCountedPtr<RkStep> step(new RkStep());
                const std::uint32_t answer = step->Deserialize(stream);
                palvex::fuzz::CheckAnswer(stream, answer);
                // A failed read keeps no partly read list.
                PALVEX_FUZZ_CHECK(answer == 1 || step->GetAdditionalDataList() == nullptr);
                if (answer == 1 && step->GetAdditionalDataList() != nullptr) {
                    const RkgAdditionalDataList& list = *step->GetAdditionalDataList();
                    for (std::uint32_t e = 0; e < list.size; ++e) {
                        PALVEX_FUZZ_CHECK(list.data[e].GetPointer() != nullptr);
                    }
                }
            }
            break;
        }
        case 1: {
            RkgCountedPtr<RkPRCBase> base(new RkPRCBase());
            const std::uint32_t answer = base->DeserializeStepData(stream);
            palvex::fuzz::CheckAnswer(stream, answer);
            PALVEX_FUZZ_CHECK(version < 6300 || answer == 0);
            break;
        }
        default: {
            RkgCountedPtr<RkgCountedObjectWithType> object;
            const std::uint32_t answer = CreateObjectFromTypeId(stream, object);
            palvex::fuzz::CheckAnswer(stream, answer);
            break;
        }
    }
    return 0;
}
