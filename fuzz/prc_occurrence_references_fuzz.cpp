// An occurrence's references and a root-list entry over arbitrary bytes,
// read into a file structure of two occurrences and one part definition.
// The first byte picks the reader; the rest is the plain-bit stream. A read
// answers 1 with the input fine, or 0 with a status.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/product/RkOccurrenceReferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(8137);
    RkDeserialization stream(data + 1, static_cast<std::uint32_t>(size - 1), 1);
    stream.SetReadContext(&context);
    context.OccurrenceRecords.Append(RkProductOccurenceRecord(new RkProductOccurence()));
    context.OccurrenceRecords.Append(RkProductOccurenceRecord());
    context.PartDefinitionRecords.Append(RkProductOccurenceRecord(new RkProductOccurence()));
    RkProductOccurenceRecord& record = context.OccurrenceRecords.data[0];
    if ((data[0] & 1) == 0) {
        palvex::fuzz::CheckAnswer(stream, static_cast<std::uint32_t>(ReadOccurrenceReferences(record, stream)));
        context.OccurrenceRecords.data[1].Occurrence = new RkProductOccurence();
        palvex::detail::ResolveOccurrenceRecords(context);
    } else {
        palvex::fuzz::CheckAnswer(stream, static_cast<std::uint32_t>(ReadRootOccurrenceReference(record, stream)));
    }
    // The counted father links go before the records.
    for (std::uint32_t i = 0; i < context.OccurrenceRecords.size; ++i) {
        if (context.OccurrenceRecords.data[i].Occurrence) {
            context.OccurrenceRecords.data[i].Occurrence->ClearFather();
        }
    }
    return 0;
}
