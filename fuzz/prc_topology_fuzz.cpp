// Seeds: tests/fixtures/prc
// Topology item references over arbitrary bytes: the leading byte picks
// whether the read has a current topological context and how many
// references follow; the rest is the plain-bit stream. Every read keeps its
// contract (1 with the input fine, else 0 with a status and no item), and
// the item table holds every item created.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkTopoContextRecord.h"
#include "topology/RkTopoContext.h"
#include "topology/RkTopoItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    // A skipped entity may be a globals section, which merges into the session.
    const palvex::fuzz::SessionScope session;
    RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
    RkTopoContextRecord record(RkTopoContextRecord::kRead, topo.GetPointer());
    RkDeserializationContext context(8137);
    RkDeserialization stream(data + 1, static_cast<std::uint32_t>(size - 1), 1);
    stream.SetReadContext(&context);
    if ((choice & 0x80) != 0) {
        context.GeometryReferences().SetCurrentRecord(&record);
    }
    const int references = 1 + (choice & 0x07);
    for (int i = 0; i < references && stream.GetStatus() == 0; ++i) {
        RkgCountedPtr<RkTopoItem> item;
        const std::uint32_t answer = CreatePrcTopoItem(stream, item);
        palvex::fuzz::CheckAnswer(stream, answer);
        PALVEX_FUZZ_CHECK(answer == 1 || !item);
    }
    context.GeometryReferences().SetCurrentRecord(nullptr);
    return 0;
}
