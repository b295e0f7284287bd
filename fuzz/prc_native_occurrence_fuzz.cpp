// A native occurrence record over arbitrary bytes, read against a native
// table of one occurrence. A read answers 1 with the input fine, or 0 with a
// status.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeOccurrenceRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(8137);
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    auto* known = new RkNativeOccurrenceRecord();
    known->Occurrence = new RkProductOccurence();
    context.NativeProductTree.Records.Append(known);
    RkNativeOccurrenceRecord record;
    palvex::fuzz::CheckAnswer(stream, static_cast<std::uint32_t>(ReadNativeOccurrenceRecord(record, stream)));
    // The counted father links go before the records.
    if (record.Occurrence) {
        for (std::uint32_t i = 0; i < record.Occurrence->Sons().size; ++i) {
            record.Occurrence->Sons().data[i]->ClearFather();
        }
    }
    known->Occurrence->ClearFather();
    return 0;
}
