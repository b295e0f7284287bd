// Views and the annotation tree over arbitrary bytes. The first two bytes
// pick the version of the read context, the third the reader: the PRC
// annotation factory, the native one, a view's PRC read (after its code) or
// a view's native read inside a product definition holding one view set.
// The rest is the plain-bit stream. A read answers 1 with the input fine, or
// 0 (with a status, or after a trace alone for a PRC read).
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "model/RkAnnotationEntity.h"
#include "model/annotations/RkAnnotationEntityReaders.h"
#include "model/RkProductDefinition.h"
#include "model/RkView.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"

namespace {

std::uint32_t ReadWith(RkDeserialization& stream, std::uint8_t which) {
    switch (which % 4) {
        case 0: {
            RkgCountedPtr<RkAnnotationEntity> entity;
            return ReadPrcAnnotationEntity(stream, entity);
        }
        case 1: {
            RkgCountedPtr<RkAnnotationEntity> entity;
            return ReadAnnotationEntity(stream, entity);
        }
        case 2: {
            RkView view;
            return view.ReadPRC(stream);
        }
        default: {
            RkgCountedPtr<RkProductDefinition> owner(new RkProductDefinition());
            owner->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(new RkAnnotationViewSet()));
            RkView view;
            return view.Deserialize(stream, owner.GetPointer());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    RkDeserializationContext context(version);
    context.CreateLinkedContext();
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    context.UserDataOpaque = data[2] & 0x80 ? 1 : 0;
    const std::uint32_t answer = ReadWith(stream, data[2]);
    PALVEX_FUZZ_CHECK(answer == 0 || answer == 1);
    if (answer == 1) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
    }
    return 0;
}
