// Seeds: fuzz/corpus/prc_tessellation
// The PRC tessellation entities over arbitrary bytes: one tessellation by
// its PRC code or by its class id (every kind the factory makes, as the
// kinds gain readers), and the tessellation section's list. The first two
// bytes pick the version, the third the route. A read either succeeds with
// a clean status or fails with one set; a 3D tessellation read whole writes
// back at the version it was read at and reads again to the same content.
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/RkTypeIds.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/core/RkTessellationIndexTable.h"
#include "serialization/core/TessellationStreaming.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

std::vector<std::uint8_t> Written(Rk3DTessData& mesh, std::uint32_t version) {
    RkSerializationWriteContext context(version);
    mesh.PrepareWritePRC(context);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    mesh.WritePRC(stream);
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

// A mesh read whole writes to bytes that read again into a mesh that writes
// the same bytes.
void CheckRewrite(Rk3DTessData& mesh, std::uint32_t version) {
    const std::vector<std::uint8_t> first = Written(mesh, version);
    RkDeserializationContext context(version);
    RkDeserialization stream(first.data(), static_cast<std::uint32_t>(first.size()), 1);
    stream.SetReadContext(&context);
    std::uint32_t code = 0;
    PALVEX_FUZZ_CHECK(stream.ReadUnsignedInteger(code) == 1 && code == 172);
    RkgCountedPtr<Rk3DTessData> again(new Rk3DTessData());
    PALVEX_FUZZ_CHECK(again->ReadPRC(stream) == 1);
    PALVEX_FUZZ_CHECK(Written(*again, version) == first);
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
