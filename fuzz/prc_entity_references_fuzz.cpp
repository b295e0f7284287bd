// Entity references, extended references, markup linked items and filters in
// their PRC forms over arbitrary bytes: the type code first (but for the
// extended reference, which has none), then the entity's read, as owners read
// them. The first byte picks the entity (its value modulo 4) and
// whether user data is kept as bits only (bit 2); the rest is the plain-bit
// stream, read through a context of the current version with its linked
// context. A read answers 1 with the input fine, or 0 with a status; after
// a read, the end-of-read pass gives every waiting reference its target or
// fails with a status.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "markup/RkMarkupLinkedItem.h"
#include "visual/RkFilter.h"
#include "geometry/references/RkStepEntityReference.h"
#include "geometry/references/RkStepExtendedEntityReference.h"
#include "serialization/product/RkPrcEntityReferences.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

std::uint32_t ReadOne(std::uint8_t kind, RkDeserialization& stream) {
    switch (kind % 4) {
        case 0: {
            RkgCountedPtr<RkStepEntityReference> reference(new RkStepEntityReference());
            return reference->ReadPRC(stream);
        }
        case 1: {
            RkgCountedPtr<RkStepExtendedEntityReference> reference(new RkStepExtendedEntityReference());
            return reference->ReadPRC(stream);
        }
        case 2: {
            RkgCountedPtr<RkMarkupLinkedItem> item(new RkMarkupLinkedItem());
            return item->ReadPRC(stream);
        }
        default: {
            RkgCountedPtr<RkFilter> filter(new RkFilter());
            return filter->ReadPRC(stream);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(RkSerializationWriteContext::kDefaultVersion);
    context.UserDataOpaque = (data[0] & 4u) != 0 ? 1 : 0;
    context.CreateLinkedContext();
    RkDeserialization stream(data + 1, static_cast<std::uint32_t>(size - 1), 1);
    stream.SetReadContext(&context);
    std::uint32_t code = 0;
    if (data[0] % 4 != 1 && stream.ReadUnsignedInteger(code) == 0) {
        return 0;
    }
    const std::uint32_t result = ReadOne(data[0], stream);
    PALVEX_FUZZ_CHECK((result != 0) == (stream.GetStatus() == 0));
    if (result == 0) {
        return 0;
    }
    // The end of the read: every reference left waiting names its entity or
    // fails the read, and none waits after it.
    const std::uint32_t resolved = palvex::detail::ResolvePendingEntityReferences(context, stream, false);
    PALVEX_FUZZ_CHECK((resolved != 0) == (stream.GetStatus() == 0));
    PALVEX_FUZZ_CHECK(resolved == 0 || (context.PendingReferences().size == 0 &&
                                        context.GetLinkedContext()->PendingReferences().size == 0));
    return 0;
}
