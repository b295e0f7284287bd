// Native topology over arbitrary bytes at a version picked by the first two
// bytes: the third byte's low bit chooses one item through the native
// topology factory, with a current table, or one whole topology item table
// (context record, bodies, surfaces, curves). 1 with the input fine, or 0
// with a status.
#include <cstdint>

#include "FuzzSupport.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkDeserializationContext.h"
#include "serialization/RkTopoItemTable.h"
#include "topology/RkTopoItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    RkDeserializationContext context(palvex::fuzz::PickVersion(data));
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    auto* const table = new RkTopoItemTable(0, nullptr, nullptr, nullptr, 2);
    context.TopoContexts().AppendTable(table);
    context.TopoContexts().SelectCurrentTopoContext(0);
    std::uint32_t answer = 0;
    if ((data[2] & 1) == 0) {
        RkgCountedPtr<RkTopoItem> item;
        answer = ReadTopoItem(stream, item);
        PALVEX_FUZZ_CHECK(answer == 0 || item);
    } else {
        answer = table->Read(stream);
    }
    palvex::fuzz::CheckAnswer(stream, answer);
    context.TopoContexts().SetCurrentTopoContext(nullptr);
    return 0;
}
