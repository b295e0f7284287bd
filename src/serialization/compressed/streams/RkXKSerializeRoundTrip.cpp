#include "serialization/compressed/streams/RkXKSerializeRoundTrip.h"

#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcHeaderSection.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/RkGlobalsSection.h"

namespace {
constexpr std::uint32_t kHeldBytes = 1000000;
}  // namespace

std::int32_t SerializeRoundTrip(RkgCountedObjectWithType* object, RkSerializationWriteContext* writeContext,
                                RkDeserializationContext* readContext) {
    if (writeContext == nullptr || readContext == nullptr) {
        return -1;
    }
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    // Framed sections whatever the version: the read below takes the
    // stream as a current-form one, which has no header to read.
    RkgOutputBuffer out(&sink, kHeldBytes, 1);
    RkSerialization memory(object);
    memory.SetOutput(&out);
    memory.SetWriteContext(writeContext);
    WriteGlobalsTables(memory, false);
    memory.EndSection();
    const std::uint32_t status = memory.GetStatus();
    memory.SetOutput(nullptr);
    if (status != 0 || !out.Flush()) {
        return -1;
    }
    const std::uint32_t version = writeContext->GetVersion();
    readContext->FileInfo().Version = version;
    readContext->FileInfo().CompressionVersion = writeContext->FileInfo().CompressionVersion;
    // A context with a linked one writes no markup, dimension or standards
    // tables of its own; the reader must say the same.
    if (writeContext->GetLinkedContext() != nullptr && readContext->GetLinkedContext() == nullptr &&
        readContext->CreateLinkedContext() == nullptr) {
        return -1;
    }
    RkDeserialization in(bytes.data, bytes.size, 0);
    RkPRCAllBase* owner = memory.GetModelFile();
    if (ReadPrcFileStructureHeaders(in, readContext, owner) != 1) {
        return -1;
    }
    return ReadGlobalsTables(in, false) == 1 && in.GetStatus() == 0 ? 0 : -1;
}
