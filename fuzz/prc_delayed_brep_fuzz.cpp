// A delayed B-rep record over arbitrary bytes at a version picked by the
// first two bytes, with a current topological context: 1 with the input
// fine and the client's entry in the delayed list, or 0 with a status.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "streaming/RkTopoItemTable.h"
#include "topology/RkClientBrepData.h"
#include "topology/RkTopoContext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(palvex::fuzz::PickVersion(data));
    RkDeserialization stream(data + 2, static_cast<std::uint32_t>(size - 2), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkTopoContext> topo(new RkTopoContext);
    RkTopoContextRecord record(RkTopoContextRecord::kRead, topo.GetPointer());
    context.GeometryReferences().SetCurrentRecord(&record);
    context.TopoContexts().AppendTable(new RkTopoItemTable(0, topo.GetPointer(), nullptr, nullptr, 2));
    context.TopoContexts().SelectCurrentTopoContext(0);

    RkgCountedPtr<RkClientBrepData> client(new RkClientBrepData(0, 0, 0, 0, RkClientBrepData::kNoIndex,
                                                                RkClientBrepData::kNoIndex));
    const std::uint32_t answer = client->Deserialize(stream);
    palvex::fuzz::CheckAnswer(stream, answer);
    if (answer == 1 && client->GetClientIndex() >= 0) {
        const auto index = static_cast<std::uint32_t>(client->GetClientIndex());
        PALVEX_FUZZ_CHECK(index < context.DelayedItems.size);
        PALVEX_FUZZ_CHECK(context.DelayedItems.data[index].Item == client.GetPointer());
    }
    context.GeometryReferences().SetCurrentRecord(nullptr);
    return 0;
}
