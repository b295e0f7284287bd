// Seeds: fuzz/corpus/native_csg
// The legacy CSG trees in the native format: CSG nodes, primitives and
// operations through the CSG object factory, operation elements through the
// element factory, and the CSG solids through the native object factory, in
// a session with a model file of two definitions bound to the stream. The
// first byte picks the version among the gates (3050, 3100, 3278, 3279,
// 6130, 6131, 8227), the second the reader; the rest is the stream. A read
// answers 1 with the input fine or 0 with a status; whatever was read is
// written back at that version and read again to a form that writes the
// same bytes.
#include <cstdint>
#include <functional>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkStep.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkNativeObjectFactory.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/native/legacy/RkCsgStreaming.h"
#include "support/SerializedBits.h"

namespace {

constexpr std::uint32_t kVersions[] = {3050, 3100, 3278, 3279, 6130, 6131, 8227};

using Object = RkgCountedPtr<RkgCountedObjectWithType>;
using ReadOne = std::function<std::uint32_t(RkDeserialization&, Object&)>;

std::uint32_t ThroughCsgFactory(std::uint32_t (*factory)(RkDeserialization&, RkStep*&), RkDeserialization& stream,
                                Object& out) {
    RkStep* object = nullptr;
    const std::uint32_t answer = factory(stream, object);
    // Held at once, whatever the read answered.
    out = object;
    return answer;
}

const ReadOne kReaders[] = {
    [](RkDeserialization& s, Object& out) { return ThroughCsgFactory(&CreateCsgObjectFromTypeId, s, out); },
    [](RkDeserialization& s, Object& out) { return ThroughCsgFactory(&CreateCsgElementFromTypeId, s, out); },
    [](RkDeserialization& s, Object& out) { return CreateObjectFromTypeId(s, out); },
};

struct Bound {
    Bound() {
        for (const auto& definition : definitions) {
            file->AddProductDefinition(definition.GetPointer());
        }
    }
    RkgCountedPtr<RkModelFile> file{new RkModelFile()};
    RkgCountedPtr<RkProductDefinition> definitions[2] = {RkgCountedPtr<RkProductDefinition>(new RkProductDefinition()),
                                                         RkgCountedPtr<RkProductDefinition>(new RkProductDefinition())};
};

// What the object writes at `version` through a stream bound to the file;
// false when the write says it has no form.
bool Written(RkgCountedObjectWithType& object, std::uint32_t version, RkModelFile& file,
             std::vector<std::uint8_t>& bytes) {
    auto* const step = dynamic_cast<RkStep*>(&object);
    if (step == nullptr) {
        return false;
    }
    RkSerializationWriteContext context(version);
    RkSerialization stream(&file);
    bool fine = true;
    bytes = palvex::test::SerializedBitsThrough(stream, context, [&](RkSerialization& s) {
        step->Serialize(s);
        fine = s.GetStatus() == 0;
    });
    return fine;
}

std::uint32_t Read(const ReadOne& reader, const std::uint8_t* data, std::size_t size, std::uint32_t version,
                   RkModelFile& file, Object& out) {
    RkDeserializationContext context(version);
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    stream.SetOwner(&file);
    const std::uint32_t answer = reader(stream, out);
    palvex::fuzz::CheckAnswer(stream, answer);
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    const ReadOne& reader = kReaders[data[1] % (sizeof(kReaders) / sizeof(kReaders[0]))];
    Bound bound;
    Object first;
    if (Read(reader, data + 2, size - 2, version, *bound.file, first) == 0 || !first) {
        return 0;
    }
    // Old streams are written in the current coding here, which the reader
    // takes whatever the version: the round trip checks the layout.
    std::vector<std::uint8_t> bytes;
    if (!Written(*first, version, *bound.file, bytes)) {
        return 0;
    }
    Object second;
    PALVEX_FUZZ_CHECK(Read(reader, bytes.data(), bytes.size(), version, *bound.file, second) == 1);
    PALVEX_FUZZ_CHECK(second);
    std::vector<std::uint8_t> again;
    PALVEX_FUZZ_CHECK(Written(*second, version, *bound.file, again));
    PALVEX_FUZZ_CHECK(again == bytes);
    return 0;
}
