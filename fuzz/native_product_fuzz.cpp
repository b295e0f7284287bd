// Product relationships and their links in the native format: one link
// through the link factory, one relationship or product definition after
// its type id, or any record through the native factory (occurrences and
// part definitions among them), read with a model file of two definitions as
// owner and a table of recorded entities for link targets. The first two
// bytes pick the version (2300 to 8227), the third the reader; the rest is
// the plain-bit stream.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkStep.h"
#include "geometry/references/RkLinkedItem.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductRelationship.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeObjectFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    constexpr std::uint32_t first = 2300;
    const std::uint32_t version = first + (std::uint32_t{data[0]} << 8 | data[1]) % (8227 - first + 1);
    const std::uint8_t choice = data[2];
    RkgCountedPtr<RkModelFile> file(new RkModelFile());
    RkgCountedPtr<RkProductDefinition> definitions[2] = {RkgCountedPtr<RkProductDefinition>(new RkProductDefinition()),
                                                         RkgCountedPtr<RkProductDefinition>(new RkProductDefinition())};
    for (const auto& definition : definitions) {
        file->AddProductDefinition(definition.GetPointer());
    }
    RkDeserializationContext context(version);
    // Recorded entities a link may name: a plain entity and a relationship.
    context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(new RkStep()));
    context.EntityTable().AddEntity(RkgCountedPtr<RkPRCAllBase>(new RkProductRelationship()));
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    stream.SetOwner(file.GetPointer());
    if (choice % 2 == 0) {
        RkgCountedPtr<RkLinkedItem> item;
        const std::uint32_t answer = ReadLinkedItemByType(stream, item);
        palvex::fuzz::CheckAnswer(stream, answer);
        PALVEX_FUZZ_CHECK(answer == 1 || item.GetPointer() == nullptr);
    } else if ((choice >> 1) % 3 == 1) {
        RkgCountedPtr<RkgCountedObjectWithType> object;
        palvex::fuzz::CheckAnswer(stream, CreateObjectFromTypeId(stream, object));
    } else if ((choice >> 1) % 3 == 2) {
        std::uint32_t typeId = 0;
        if (stream.ReadTypeId(typeId) != 0) {
            RkgCountedPtr<RkProductDefinition> definition(new RkProductDefinition());
            palvex::fuzz::CheckAnswer(stream, definition->Deserialize(stream));
            // The sons it related to hold it as their father.
            definition->ClearSons();
            for (const auto& listed : definitions) {
                listed->ClearFathers();
            }
        }
    } else {
        std::uint32_t typeId = 0;
        if (stream.ReadTypeId(typeId) != 0) {
            RkgCountedPtr<RkProductRelationship> relationship(new RkProductRelationship());
            const std::uint32_t answer = relationship->Deserialize(stream);
            palvex::fuzz::CheckAnswer(stream, answer);
            if (answer == 1) {
                PALVEX_FUZZ_CHECK(relationship->GetRelatedDefinition() == definitions[0].GetPointer() ||
                                  relationship->GetRelatedDefinition() == definitions[1].GetPointer());
            }
        }
    }
    file->ReleaseProductDefinitions();
    return 0;
}
