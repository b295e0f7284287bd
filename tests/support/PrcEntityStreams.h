#pragma once
// PRC entity round trips: a root write context of a version with one file
// structure and its linked context, and a read context of a version with its
// linked context.

#include <cstdint>
#include <functional>
#include <vector>

#include "model/RkFileStructure.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkDeserializationContext.h"
#include "serialization/RkSerialization.h"
#include "serialization/RkSerializationWriteContext.h"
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

template <class Stream = RkDeserialization>
struct PrcEntityReader {
    PrcEntityReader(std::vector<std::uint8_t> data, std::uint32_t version)
        : bytes(std::move(data)), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        linked = context.CreateLinkedContext();
        stream.SetReadContext(&context);
    }
    std::uint32_t Status() { return stream.GetInput()->GetStatus(); }
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserializationContext* linked = nullptr;
    Stream stream;
};

}  // namespace palvex::test
