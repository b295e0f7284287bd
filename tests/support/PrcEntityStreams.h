#pragma once
// Entities written through a root write context with one file structure and
// its linked context, and read back through a read context with its linked
// context, as the entity serializers meet them in a model write and read.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/RkUuid.h"
#include "model/RkFileStructure.h"
#include "serialization/RkDeserializationContext.h"
#include "serialization/RkSerialization.h"
#include "serialization/RkSerializationWriteContext.h"
#include "support/RecordingDeserialization.h"
#include "support/SerializedBits.h"

namespace palvex::test {

struct PrcEntityWriter {
    explicit PrcEntityWriter(std::uint32_t version = RkSerializationWriteContext::kDefaultVersion,
                             const RkUuid& uuid = RkUuid())
        : context(version) {
        context.FileStructureRecord().SetFileStructure(structure.GetPointer(), 0);
        context.FileStructureRecord().SetFileStructureUuid(uuid);
        CreateLinkedContext(context);
    }
    std::vector<std::uint8_t> Write(const std::function<void(RkSerialization&)>& write) {
        return SerializedBits(context, write);
    }
    RkgCountedPtr<RkFileStructure> structure{new RkFileStructure()};
    RkSerializationWriteContext context;
};

// Keeps bit arrays only when asked; logs the schema codes read.
struct PrcEntityReader {
    PrcEntityReader(std::vector<std::uint8_t> data, std::uint32_t version, bool bitArrayOnly = true,
                    const RkUuid& uuid = RkUuid())
        : bytes(std::move(data)), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        context.FileStructureRecord().SetFileStructure(new RkFileStructure());
        context.FileStructureRecord().SetFileStructureUuid(uuid);
        context.UserDataOpaque = bitArrayOnly ? 1 : 0;
        linked = context.CreateLinkedContext();
        stream.SetReadContext(&context);
    }
    std::uint32_t Status() { return stream.GetInput()->GetStatus(); }
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserializationContext* linked = nullptr;
    RecordingDeserialization stream;
};

}  // namespace palvex::test
