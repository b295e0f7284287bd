// Representation items over arbitrary bytes: the first two bytes pick the
// version (3000 to 8227), the third the user-data mode, whether the item
// comes through the stream's entity hook and whether the geometry section's
// contexts follow the item, so that a B-rep model's body reference finds its
// body; the rest is the plain-bit stream from the type code on. Every item
// read is extracted as a writer module would ask, surface models face by
// face through the surface recognisers.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "SurfaceModelExtraction.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkFileStructure.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/items/RkPrcItems.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    const std::uint8_t choice = data[2];
    const palvex::fuzz::SessionScope session;
    RkDeserializationContext context(version);
    context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    context.UserDataOpaque = (choice & 1) != 0 ? 1 : 0;
    context.CreateLinkedContext();
    context.GraphicsRemap().CoordinateSystems.Append(0);
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    if ((choice & 2) != 0) {
        RkgCountedObjectWithType* out = nullptr;
        const std::uint32_t answer = stream.ReadEntity(230, out, nullptr);
        const RkgCountedPtr<RkgCountedObjectWithType> adopted(out);
        palvex::fuzz::CheckAnswer(stream, answer);
        PALVEX_FUZZ_CHECK(answer == 1 || out == nullptr);
        return 0;
    }
    RkgCountedPtr<RkRepresentationItem> out;
    const std::uint32_t answer = ReadPrcRepresentationItem(stream, out);
    palvex::fuzz::CheckAnswer(stream, answer);
    PALVEX_FUZZ_CHECK(answer == 1 || !out);
    if (answer == 1 && (choice & 4) != 0) {
        // As in a file: the tree's items first, the bodies they name later.
        palvex::fuzz::CheckAnswer(stream, context.GeometryReferences().ReadTopoContexts(stream));
    }
    if (out) {
        palvex::fuzz::ExtractSurfaceModels(*out);
    }
    return 0;
}
