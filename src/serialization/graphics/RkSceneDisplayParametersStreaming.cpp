// The PRC form of scene display parameters: flag, lights, camera, rotation
// centre, clipping planes and line styles, and the schema of the flag that
// later versions appended.

#include <memory>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/AppendedFieldSchema.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "serialization/graphics/RkLightStreaming.h"
#include "visual/RkSceneDisplayParameters.h"

namespace {

using palvex::detail::FailPrcRead;
using palvex::detail::ReadFlag;

constexpr std::uint32_t kSceneCode = 741;
constexpr std::uint32_t kCameraCode = 742;
// From it the second flag travels.
constexpr std::uint32_t kSecondFlagVersion = 8137;
constexpr char kSceneDescription[] = "Description of PRC_TYPE_GRAPH_SceneDisplayParameters Schema";
// The least bits of a light or a surface entity (a type code) and of a
// per-type style (a code and an index), for the count checks.
constexpr std::uint32_t kEntityBits = 1;
// A type and an index take at least one bit each, hence two for the pair. The count of per-type
// styles is checked with this value, the counts of lights and surfaces with the one above.
constexpr std::uint32_t kTypeStyleBits = 2;

}  // namespace

void RkSceneDisplayParameters::BuildSchema(RkgSchemaRegistry& registry) const {
    RkgCountedObjectWithType::BuildSchema(registry);
    // Describes the field that WritePRC appends from this version on. The code and the version
    // must stay the same as those used there and in ReadPRC.
    palvex::detail::RegisterAppendedFieldSchema(registry, kSceneCode, kSceneDescription, kSecondFlagVersion, {0u});
}

// Announces to the context what WritePRC will refer to, so it has to run first: the line styles
// are written later as indices only. Null lights and an absent camera are passed over, as they are
// in WritePRC.
std::uint32_t RkSceneDisplayParameters::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkPRCBase::PrepareWritePRC(context);
    for (std::uint32_t i = 0; i < lights.size; ++i) {
        if (RkLight* light = lights.data[i].Get()) {
            light->PrepareWritePRC(context);
        }
    }
    if (camera) {
        camera->PrepareWritePRC(context);
    }
    context.PrepareWriteLineStyle(backgroundStyle);
    context.PrepareWriteLineStyle(defaultStyle);
    // Goes through all the styles, even those without a matching type that WritePRC leaves out.
    for (std::uint32_t i = 0; i < stylesPerType.size; ++i) {
        context.PrepareWriteLineStyle(stylesPerType.data[i]);
    }
    return 1;
}

void RkSceneDisplayParameters::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kSceneCode);
    WriteBaseContent(stream);
    stream.WriteBool(active);
    // Null lights are not written, so the count must leave them out too. With three slots, one of
    // them null, the stream says 2 and two lights follow; writing lights.size would make the
    // reader look for a third.
    std::uint32_t lightCount = 0;
    for (std::uint32_t i = 0; i < lights.size; ++i) {
        lightCount += lights.data[i] ? 1 : 0;
    }
    stream.WriteUnsignedInteger(lightCount);
    for (std::uint32_t i = 0; i < lights.size; ++i) {
        if (RkLight* light = lights.data[i].Get()) {
            light->WritePRC(stream);
        }
    }
    // The flag tells the reader whether a camera follows. ReadPRC hands both to ReadOptionalEntity
    // together with the camera code.
    stream.WriteBoolean(camera ? 1 : 0);
    if (camera) {
        camera->WritePRC(stream);
    }
    stream.WriteBoolean(rotationCenter ? 1 : 0);
    if (rotationCenter) {
        rotationCenter->Serialize(stream);
    }
    // Counted like the lights: just the planes that are set, so that the number agrees with the
    // entities that follow.
    std::uint32_t planeCount = 0;
    for (std::uint32_t i = 0; i < clippingPlanes.size; ++i) {
        planeCount += clippingPlanes.data[i] ? 1 : 0;
    }
    stream.WriteUnsignedInteger(planeCount);
    for (std::uint32_t i = 0; i < clippingPlanes.size; ++i) {
        if (const RkgPlane* plane = clippingPlanes.data[i].Get()) {
            plane->SerializePRC(stream);
        }
    }
    WriteGraphicsIndex(stream, backgroundStyle);
    WriteGraphicsIndex(stream, defaultStyle);
    // Types and styles are parallel arrays, and only complete pairs are written. With 5 types and
    // 3 styles, 3 pairs go out and no index runs past the shorter array.
    const std::uint32_t entries = types.size < stylesPerType.size ? types.size : stylesPerType.size;
    stream.WriteUnsignedInteger(entries);
    for (std::uint32_t i = 0; i < entries; ++i) {
        stream.WriteUnsignedInteger(types.data[i]);
        WriteGraphicsIndex(stream, stylesPerType.data[i]);
    }
    // The second flag comes last and only from this version on. ReadPRC makes the same test,
    // without which it would take the bytes that follow for the flag.
    if (stream.GetVersion() >= kSecondFlagVersion) {
        stream.WriteBool(secondFlag);
    }
}

std::uint32_t RkSceneDisplayParameters::ReadPRC(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0 || !ReadFlag(stream, active)) {
        return FailPrcRead(stream);
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntityBits, count)) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkLight> light;
        // A light can be read successfully and still be null, which is why the pointer is tested
        // apart from the result. Such an entry is passed over and the loop goes on with the next.
        if (ReadPRCLight(stream, light) == 0) {
            return FailPrcRead(stream);
        }
        if (light) {
            // Nobody else holds it: the scene takes it over.
            AddLight(light.Detach());
        }
    }
    // Takes the presence flag and, if it is set, the camera. The failure is returned without a
    // further report here.
    if (palvex::detail::ReadOptionalEntity(stream, kCameraCode, camera) == 0) {
        return 0;
    }
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (present != 0) {
        // Built apart from the scene and moved in only when complete, so a failed read does not
        // replace the centre with a half-read point.
        auto centre = std::make_unique<Point3>();
        if (centre->Deserialize(stream) == 0) {
            return FailPrcRead(stream);
        }
        rotationCenter = std::move(centre);
    }
    // `count` is reused for the planes and again for the per-type styles; each use starts with a
    // fresh ReadCount.
    if (!palvex::detail::ReadCount(stream, kEntityBits, count)) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgSurface> surface;
        if (RkgDeserialization::DeserializeSurface(stream, surface, 0) == 0) {
            return PALVEX_TRACE_READ();
        }
        // Only planes clip: any other surface is dropped with its pointer.
        if (surface && surface->IsOfType(RkgTypePlane)) {
            // The type test above is what makes this downcast valid. The loop has consumed the
            // entity either way, so a dropped surface does not disturb the position of the next
            // one.
            AddClippingPlane(static_cast<const RkgPlane&>(*surface));
        }
    }
    // The order is fixed by WritePRC: background style, default style, then the number of pairs.
    if (ReadGraphicsIndex(stream, &backgroundStyle) == 0 || ReadGraphicsIndex(stream, &defaultStyle) == 0 ||
        !palvex::detail::ReadCount(stream, kTypeStyleBits, count)) {
        return FailPrcRead(stream);
    }
    // Both arrays are emptied together and grow together below, which keeps entry i of one
    // belonging to entry i of the other.
    types.Clear();
    stylesPerType.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0;
        // Starts as no style, so the variable has a defined value before ReadGraphicsIndex fills
        // it.
        std::uint16_t style = kNoStyle;
        if (stream.ReadUnsignedInteger(type) == 0 || ReadGraphicsIndex(stream, &style) == 0) {
            return FailPrcRead(stream);
        }
        types.Append(type);
        stylesPerType.Append(style);
    }
    if (stream.GetVersion() >= kSecondFlagVersion && !ReadFlag(stream, secondFlag)) {
        return FailPrcRead(stream);
    }
    // Read after the second flag, which is already consumed as a known field, and under the code
    // that BuildSchema registers.
    if (stream.ReadSchemaForType(kSceneCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}
