// References over arbitrary bytes: the first two bytes pick the version
// (3000 to 8227, both sides of the coded form at 7046), the third whether an
// owner asks and whether the rest is read as a reference or parsed as a key
// string.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "model/RkFileStructure.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcReferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    const std::uint8_t choice = data[2];
    if ((choice & 2) != 0) {
        // A key string of the bytes read as text.
        RkString key;
        for (std::size_t i = 3; i < size; ++i) {
            const RkWChar unit = data[i] == 0 ? u'0' : static_cast<RkWChar>(data[i]);
            key.Append(1, &unit);
        }
        RkReferenceUniqueIdentifier read;
        const std::int32_t used = ParseUuidKeyString(read, key);
        PALVEX_FUZZ_CHECK(used == -1 || (used % 2 == 0 && used > 0 && used <= key.GetLength()));
        return 0;
    }
    RkDeserializationContext context(version);
    context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    context.CreateLinkedContext();
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkStep> owner(new RkStep());
    RkPRCAllBase* out = owner.GetPointer();
    const std::uint32_t answer = ReadPrcReference(stream, (choice & 1) != 0 ? owner.GetPointer() : nullptr, out);
    // A new reference is handed out with no holder: adopt it.
    const RkgCountedPtr<RkPRCAllBase> held(out);
    palvex::fuzz::CheckAnswer(stream, answer);
    PALVEX_FUZZ_CHECK(answer == 1 || out == nullptr);
    PALVEX_FUZZ_CHECK(out == nullptr || out->IsOfType(kRkReferenceOnTopoItemType));
    return 0;
}
