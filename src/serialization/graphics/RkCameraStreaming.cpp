// The PRC form of the camera: projection flag, three points, six values.

#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "visual/RkCamera.h"

namespace {

using palvex::detail::FailPrcRead;

// WritePRC writes this code first, but ReadPRC does not consume it: the code must already be read
// when ReadPRC starts. There it only selects the schema data that ends the camera.
constexpr std::uint32_t kCameraCode = 742;

}  // namespace

void RkCamera::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kCameraCode, "PRC_TYPE_GRAPH_Camera");
    WriteBaseContent(stream);
    stream.WriteBool(orthographic ? 1 : 0);
    position.Serialize(stream);
    target.Serialize(stream);
    up.Serialize(stream);
    // Six unlabelled doubles: their order here must match the pointer list in ReadPRC, or values
    // land in the wrong members without any read failing.
    for (const double value : {horizontalAngle, verticalAngle, aspectRatio, nearPlane, farPlane, zoom}) {
        stream.WriteDouble(value);
    }
}

std::uint32_t RkCamera::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkPRCBase::PrepareWritePRC(context);
}

std::uint32_t RkCamera::ReadPRC(RkDeserialization& stream) {
    // The reads go straight into the members and stop at the first failure, so a failed read
    // leaves the camera partly changed.
    if (RkPRCBase::ReadPRC(stream) == 0 || !palvex::detail::ReadFlag(stream, orthographic) ||
        position.Deserialize(stream) == 0 || target.Deserialize(stream) == 0 || up.Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    for (double* value : {&horizontalAngle, &verticalAngle, &aspectRatio, &nearPlane, &farPlane, &zoom}) {
        if (stream.ReadDouble(*value) == 0) {
            return FailPrcRead(stream);
        }
    }
    if (stream.ReadSchemaForType(kCameraCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}
