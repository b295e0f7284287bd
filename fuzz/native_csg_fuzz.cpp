// Seeds: fuzz/corpus/native_csg
// The legacy CSG trees in the native format: CSG nodes, primitives and
// operations through the CSG object factory, operation elements through the
// element factory, and the CSG solids through the native object factory, in
// a session with a model file of two definitions bound to the stream. The
// first byte picks the version among the gates (3050, 3100, 3278, 3279,
// 6130, 6131, 8227), the second the reader; the rest is the stream. A read
// answers 1 with the input fine or 0 with a status; whatever was read is
// written back at that version and read again to a form that writes the
// same bytes. Every node read (a solid's tree node by node, as hosts ask
// them) is then extracted in Modes 1, 2 and 3, and so is every item an
// extraction gives; extracting changes nothing that is written.
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkStep.h"
#include "geometry/RkExtractParameters.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/legacy/RkCsgStreaming.h"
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

using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

constexpr std::uint32_t kModes[] = {1, 2, 3};
constexpr double kTolerance = 1e-3;

// Every entry an extraction appends holds a new item.
void CheckExtracted(const Items& items) {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        PALVEX_FUZZ_CHECK(items.data[i]);
    }
}

// What an item's own extraction makes, and what each made item makes in
// turn (one level: curve items give points, planes and pieces).
void ExtractItem(RkRepresentationItem& item, std::uint32_t mode) {
    RkExtractParameters parameters;
    parameters.Mode = mode;
    Items made;
    (void)item.Extract(parameters, kTolerance, made);
    CheckExtracted(made);
    for (std::uint32_t i = 0; i < made.size; ++i) {
        Items again;
        (void)made.data[i]->Extract(parameters, kTolerance, again);
        CheckExtracted(again);
    }
}

// Slot 40 of every node below root, each once (shared operands too); the
// items of primitives and everything a node gives are extracted as items.
void ExtractTree(RkCsgBooleanOperand* root, std::uint32_t mode) {
    std::unordered_set<const RkCsgBooleanOperand*> seen;
    std::vector<RkCsgBooleanOperand*> pending{root};
    while (!pending.empty()) {
        RkCsgBooleanOperand* const node = pending.back();
        pending.pop_back();
        if (node == nullptr || !seen.insert(node).second) {
            continue;
        }
        RkExtractParameters parameters;
        parameters.Mode = mode;
        Items made;
        (void)node->Extract(parameters, kTolerance, made);
        CheckExtracted(made);
        for (std::uint32_t i = 0; i < made.size; ++i) {
            ExtractItem(*made.data[i], mode);
        }
        if (auto* primitive = dynamic_cast<RkCsgPrimitive*>(node); primitive != nullptr && primitive->RepresentationItem) {
            ExtractItem(*primitive->RepresentationItem, mode);
        }
        pending.push_back(node->FirstOperand());
        pending.push_back(node->SecondOperand());
    }
}

void ExtractEverything(RkgCountedObjectWithType& object) {
    for (const std::uint32_t mode : kModes) {
        if (auto* node = dynamic_cast<RkCsgBooleanOperand*>(&object)) {
            ExtractTree(node, mode);
        } else if (auto* item = dynamic_cast<RkRepresentationItem*>(&object)) {
            ExtractItem(*item, mode);
            if (auto* solid = dynamic_cast<RkOldPureCsgSolid*>(item)) {
                ExtractTree(solid->GetRoot(), mode);
            }
        }
    }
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
    const std::uint32_t answer = Read(reader, data + 2, size - 2, version, *bound.file, first);
    if (!first) {
        return 0;
    }
    // What a failed read left is extracted too: members may be missing.
    if (answer == 0) {
        ExtractEverything(*first);
        return 0;
    }
    // Old streams are written in the current coding here, which the reader
    // takes whatever the version: the round trip checks the layout.
    std::vector<std::uint8_t> bytes;
    if (!Written(*first, version, *bound.file, bytes)) {
        ExtractEverything(*first);
        return 0;
    }
    ExtractEverything(*first);
    std::vector<std::uint8_t> after;
    PALVEX_FUZZ_CHECK(Written(*first, version, *bound.file, after));
    PALVEX_FUZZ_CHECK(after == bytes);
    Object second;
    PALVEX_FUZZ_CHECK(Read(reader, bytes.data(), bytes.size(), version, *bound.file, second) == 1);
    PALVEX_FUZZ_CHECK(second);
    std::vector<std::uint8_t> again;
    PALVEX_FUZZ_CHECK(Written(*second, version, *bound.file, again));
    PALVEX_FUZZ_CHECK(again == bytes);
    return 0;
}
