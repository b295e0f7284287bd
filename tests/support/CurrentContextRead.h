#pragma once
// A read of a body's bytes as a file reader sets it up: a read context at a
// version with the compressed version this build writes, and a current
// topology context whose record is cleared and detached at the end. Bodies
// read through it must be released before it is.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "streaming/RkXKSerialization.h"
#include "topology/RkTopoContext.h"

namespace palvex::test {

struct CurrentContextRead {
    CurrentContextRead(const std::vector<std::uint8_t>& bytes, std::uint32_t version)
        : context(version),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1),
          current(new RkTopoContext()),
          record(RkTopoContextRecord::kRead, current.GetPointer()) {
        context.FileInfo().CompressionVersion = GetXKWriteVersion();
        stream.SetReadContext(&context);
        context.GeometryReferences().SetCurrentRecord(&record);
    }
    ~CurrentContextRead() {
        record.ClearItems();
        context.GeometryReferences().SetCurrentRecord(nullptr);
    }
    CurrentContextRead(const CurrentContextRead&) = delete;
    CurrentContextRead& operator=(const CurrentContextRead&) = delete;

    RkDeserializationContext context;
    RkDeserialization stream;
    const RkgCountedPtr<RkTopoContext> current;
    RkTopoContextRecord record;
};

}  // namespace palvex::test
