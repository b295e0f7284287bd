// Filter references and a type code read over arbitrary plain bits, at the
// version the first byte picks. A resolve answers 1 with the input fine or 0
// with a status set; every record left names an entity of the table or none.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "visual/RkFilter.h"
#include "model/RkProductOccurence.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    constexpr std::uint32_t kVersions[] = {6000, 6008, 6009, 8227};
    const std::uint32_t version = kVersions[data[0] % 4];
    RkDeserializationContext context(version);
    RkDeserialization stream(data + 1, static_cast<std::uint32_t>(size - 1), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkPRCAllBase> entity(new RkProductOccurence());
    context.EntityTable().AddEntity(entity);
    RkEntityFilterItem holder;
    for (int i = 0; i < 3; ++i) {
        holder.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference()));
    }
    context.AddHolder(&holder);
    if (context.ResolveFilterReferences(stream) != 0) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
        for (std::uint32_t i = 0; i < holder.entities.size; ++i) {
            const RkPRCAllBase* target = holder.entities.data[i]->GetReferencedEntity();
            PALVEX_FUZZ_CHECK(target == nullptr || target == entity.GetPointer());
        }
        std::uint32_t type = 0;
        stream.ReadTypeCode(&type, 0);
    } else {
        PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
    }
    return 0;
}
