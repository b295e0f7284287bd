// Native topology over arbitrary bytes at a version picked by the first two
// bytes. The third byte's low bit chooses one item through the native
// topology factory, with a current table, or one whole topology item table
// (context record, bodies, surfaces, curves); with its second bit set, a
// client B-rep data of that table loads its face surfaces through a geometry
// deserializer instead, and, with its third bit, then its topology from the
// rest of the bytes. 1 with the input fine, or 0 with a status; a failed
// load leaves nothing loaded and no table current.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkTopoItemTable.h"
#include "topology/RkClientBrepData.h"
#include "topology/RkTopoItem.h"

namespace {

class GeometryDeserialization final : public RkDeserialization {
public:
    GeometryDeserialization(const std::uint8_t* data, std::uint32_t size) : RkDeserialization(data, size, 1) {}
    bool IsGeometryDeserialization() const override { return true; }
};

// 1 when both loads asked for succeed, else 0.
std::uint32_t LoadClient(GeometryDeserialization& stream, TopoContextTables& tables, bool withTopology) {
    const RkgCountedPtr<RkClientBrepData> client(new RkClientBrepData(0, 0, 0, 0, 0, 0));
    const std::int32_t surfaces = client->ReadSurfaces(stream);
    PALVEX_FUZZ_CHECK(surfaces == 0 || surfaces == -1);
    PALVEX_FUZZ_CHECK((surfaces == 0) == (client->AreSurfacesLoaded() != 0));
    PALVEX_FUZZ_CHECK(tables.GetCurrentTable() == nullptr);
    if (surfaces != 0 || !withTopology) {
        return surfaces == 0 ? 1 : 0;
    }
    const std::int32_t topology = client->ReadTopology(stream);
    PALVEX_FUZZ_CHECK(topology == 0 || topology == -1);
    PALVEX_FUZZ_CHECK((topology == 0) == (client->IsTopologyLoaded() != 0));
    PALVEX_FUZZ_CHECK(tables.GetCurrentTable() == nullptr);
    return topology == 0 ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(palvex::fuzz::PickVersion(data));
    GeometryDeserialization geometry(data + 3, static_cast<std::uint32_t>(size - 3));
    RkDeserialization plain(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    const bool client = (data[2] & 2) != 0;
    RkDeserialization& stream = client ? geometry : plain;
    stream.SetReadContext(&context);
    auto* const table = new RkTopoItemTable(0, nullptr, nullptr, nullptr, 2);
    context.TopoContexts().AppendTable(table);
    std::uint32_t answer = 0;
    if (client) {
        answer = LoadClient(geometry, context.TopoContexts(), (data[2] & 4) != 0);
        // A load's first reads fail without a status only on a cut stream,
        // which the input marks.
        palvex::fuzz::CheckAnswer(stream, answer);
        return 0;
    }
    context.TopoContexts().SelectCurrentTopoContext(0);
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
