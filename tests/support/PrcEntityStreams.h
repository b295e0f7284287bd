#pragma once
// PRC entities written through a root write context with one file structure
// and its linked context, and read back through a read context with its
// linked context, keeping bit arrays only when asked; the deserialization
// logs the schema codes the readers run.

#include <cstdint>
#include <functional>
#include <vector>

#include "model/RkFileStructure.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/RkDeserializationContext.h"
#include "serialization/RkSerialization.h"
#include "serialization/RkSerializationWriteContext.h"
#include "support/RecordingDeserialization.h"
#include "support/SerializedBits.h"

namespace palvex::test {

struct PrcEntityWriter {
    explicit PrcEntityWriter(std::uint32_t version = RkSerializationWriteContext::kDefaultVersion)
        : context(version) {
        context.FileStructureRecord().SetFileStructure(structure.GetPointer(), 0);
        CreateLinkedContext(context);
    }
    std::vector<std::uint8_t> Write(const std::function<void(RkSerialization&)>& write) {
        return SerializedBits(context, write);
    }

    RkgCountedPtr<RkFileStructure> structure{new RkFileStructure()};
    RkSerializationWriteContext context;
};

struct PrcEntityReader {
    PrcEntityReader(std::vector<std::uint8_t> data, bool bitArrayOnly,
                    std::uint32_t version = RkSerializationWriteContext::kDefaultVersion)
        : bytes(std::move(data)), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        context.UserDataOpaque = bitArrayOnly ? 1 : 0;
        linked = context.CreateLinkedContext();
        stream.SetReadContext(&context);
    }
    // The type code that opens an entity.
    std::uint32_t ReadCode() {
        std::uint32_t code = 0;
        stream.ReadUnsignedInteger(code);
        return code;
    }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserializationContext* linked = nullptr;
    RecordingDeserialization stream;
};

}  // namespace palvex::test
