// Native topology over arbitrary bytes at a version picked by the first two
// bytes. The third byte's low bit chooses one item through the native
// topology factory, with a current table, or one whole topology item table
// (context record, bodies, surfaces, curves); with its second bit set, a
// client B-rep data of that table loads its face surfaces through a geometry
// deserializer instead, and, with its third bit, then its topology from the
// rest of the bytes. With the fourth bit the bytes are current-framed, as the
// serving side's item answers are: the client then stands in no table, and
// with the fifth bit it loads its topology alone after the answer's index
// (the answers of the topology and whole-geometry requests). 1 with the
// input fine, or 0 with a status; a failed load leaves nothing loaded and no
// table current.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTopoItemTable.h"
#include "topology/RkClientBrepData.h"
#include "topology/RkTopoContext.h"
#include "topology/RkTopoItem.h"

namespace {

class GeometryDeserialization final : public RkDeserialization {
public:
    GeometryDeserialization(const std::uint8_t* data, std::uint32_t size, std::uint8_t legacy)
        : RkDeserialization(data, size, legacy) {}
    bool IsGeometryDeserialization() const override { return true; }
};

// A client of table 0, or, for a served answer, of no table over a context
// of its own.
RkgCountedPtr<RkClientBrepData> MakeClient(bool served) {
    if (!served) {
        return RkgCountedPtr<RkClientBrepData>(new RkClientBrepData(0, 0, 0, 0, 0, 0));
    }
    RkgCountedPtr<RkClientBrepData> client(
        new RkClientBrepData(0, 0, 0, 0, RkClientBrepData::kNoIndex, RkClientBrepData::kNoIndex));
    client->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    return client;
}

// A topology answer: the request's index, then the topology. 1 when it
// loads, else 0.
std::uint32_t LoadTopologyAnswer(GeometryDeserialization& stream, TopoContextTables& tables) {
    const RkgCountedPtr<RkClientBrepData> client = MakeClient(true);
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return 0;
    }
    const std::int32_t topology = client->ReadTopology(stream);
    PALVEX_FUZZ_CHECK(topology == 0 || topology == -1);
    PALVEX_FUZZ_CHECK((topology == 0) == (client->IsTopologyLoaded() != 0));
    PALVEX_FUZZ_CHECK(tables.GetCurrentTable() == nullptr);
    return topology == 0 ? 1 : 0;
}

// 1 when both loads asked for succeed, else 0.
std::uint32_t LoadClient(GeometryDeserialization& stream, TopoContextTables& tables, bool withTopology,
                         bool served) {
    const RkgCountedPtr<RkClientBrepData> client = MakeClient(served);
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
    const bool served = (data[2] & 8) != 0;
    const std::uint8_t legacy = served ? 0 : 1;
    GeometryDeserialization geometry(data + 3, static_cast<std::uint32_t>(size - 3), legacy);
    RkDeserialization plain(data + 3, static_cast<std::uint32_t>(size - 3), legacy);
    const bool client = (data[2] & 2) != 0;
    RkDeserialization& stream = client ? geometry : plain;
    stream.SetReadContext(&context);
    auto* const table = new RkTopoItemTable(0, nullptr, nullptr, nullptr, 2);
    context.TopoContexts().AppendTable(table);
    std::uint32_t answer = 0;
    if (client) {
        answer = served && (data[2] & 16) != 0
                     ? LoadTopologyAnswer(geometry, context.TopoContexts())
                     : LoadClient(geometry, context.TopoContexts(), (data[2] & 4) != 0, served);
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
