// Seeds: fuzz/corpus/prc_tessellation
// The PRC tessellation entities over arbitrary bytes: one tessellation by
// its PRC code or by its class id (every kind the factory makes, as the
// kinds gain readers), and the tessellation section's list. The first two
// bytes pick the version, the third the route. A read either succeeds with
// a clean status or fails with one set; a 3D tessellation read whole writes
// back at the version it was read at and reads again with the same points,
// faces and triangles, and its second write is a fixed point.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkTypeIds.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"
#include "streaming/RkTessellationIndexTable.h"
#include "streaming/TessellationStreaming.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

std::vector<std::uint8_t> Written(Rk3DTessData& mesh, std::uint32_t version) {
    RkSerializationWriteContext context(version);
    mesh.PrepareWritePRC(context);
    return palvex::test::SerializedBits(context, [&](RkSerialization& stream) { mesh.WritePRC(stream); });
}

RkgCountedPtr<Rk3DTessData> ReadBack(const std::vector<std::uint8_t>& bytes, std::uint32_t version) {
    RkDeserializationContext context(version);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    std::uint32_t code = 0;
    PALVEX_FUZZ_CHECK(stream.ReadUnsignedInteger(code) == 1 && code == 172);
    RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
    PALVEX_FUZZ_CHECK(mesh->ReadPRC(stream) == 1);
    PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
    return mesh;
}

// A mesh read whole writes to bytes that read again with its points, faces
// and triangles. The validation after that read may still clear what drew
// nothing (the start of a face without entities past the shorter array of
// the rewrite), so the second write is the fixed point: it reads into a
// mesh that writes the same bytes.
void CheckRewrite(Rk3DTessData& mesh, std::uint32_t version) {
    RkgCountedPtr<Rk3DTessData> again = ReadBack(Written(mesh, version), version);
    PALVEX_FUZZ_CHECK(again->Coordinates().size == mesh.Coordinates().size);
    PALVEX_FUZZ_CHECK(again->faceRecords.size == mesh.faceRecords.size);
    PALVEX_FUZZ_CHECK(again->GetNumberOfTriangles() == mesh.GetNumberOfTriangles());
    const std::vector<std::uint8_t> second = Written(*again, version);
    PALVEX_FUZZ_CHECK(Written(*ReadBack(second, version), version) == second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > (1u << 16)) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    const std::uint8_t route = data[2];
    RkDeserializationContext context(version);
    context.TessellationOption = (route & 0x40) != 0 ? 0 : 1;
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkMemoryManageableObject> out;
    std::uint32_t answer = 0;
    switch (route % 3) {
        case 0:
            answer = ReadPRCTessellation(stream, 0, out);
            break;
        case 1:
            answer = ReadTessellationByTypeCode(stream, 0, out);
            break;
        default:
            answer = context.TessellationReferences().ReadAndConvert(stream);
            break;
    }
    PALVEX_FUZZ_CHECK(answer == 0 || answer == 1);
    PALVEX_FUZZ_CHECK((answer == 1) == (stream.GetStatus() == 0));
    if (answer == 1 && out && out->IsOfType(kRk3DTessDataType)) {
        auto& mesh = static_cast<Rk3DTessData&>(*out);
        // The compressed form rebuilds a mesh of its own; its plain rewrite
        // is the writer's matter.
        if ((mesh.GetFlags() & RkBaseTessData::kCompressed) == 0) {
            CheckRewrite(mesh, version);
        }
    }
    return 0;
}
