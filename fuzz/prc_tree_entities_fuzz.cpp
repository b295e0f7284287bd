// The tree section's entities over arbitrary bytes: a product occurrence or
// a part definition after its type code, read into a file structure in a
// session. The first two bytes pick the version (3000 to 8227); bit 0 of the
// third the user-data mode, bit 1 the entity; the rest is the plain-bit
// stream from the type code on, which the reader runs after whatever the code
// says. A read answers 1 with the input fine, or 0 with a status.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "model/RkFileStructure.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkProductOccurenceRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    const std::uint8_t choice = data[2];
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    RkDeserializationContext context(version);
    context.FileStructureRecord().SetFileStructure(structure.GetPointer());
    context.UserDataOpaque = (choice & 1) != 0 ? 1 : 0;
    context.CreateLinkedContext();
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    stream.SetOwner(structure.GetPointer());
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return 0;
    }
    if ((choice & 2) != 0) {
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        palvex::fuzz::CheckAnswer(stream, part->ReadPRC(stream));
        return 0;
    }
    RkProductOccurenceRecord record(new RkProductOccurence());
    context.CurrentRecord = &record;
    const std::uint32_t answer = record.Occurrence->ReadPRC(stream);
    context.CurrentRecord = nullptr;
    palvex::fuzz::CheckAnswer(stream, answer);
    return 0;
}
