// The graphics entities of the globals section over arbitrary bytes. The first
// two bytes pick the version of the read context, the third the reader: a
// matrix in 3D or 2D with its flags, a line pattern, a line style in both
// forms, the style table in both forms, a mapping type, a texture
// transformation, a picture (without uncompressed files), a material
// through each factory, a fill pattern through its factory, a colour, a
// texture definition, a texture application, a camera, a light through its
// factory, scene display parameters. The rest is the plain-bit stream. A read answers 1 with the input fine, or 0 with a status.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "geometry/RkMatrix.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/graphics/RkFillPatternStreaming.h"
#include "serialization/graphics/RkLightStreaming.h"
#include "serialization/graphics/RkMaterialStreaming.h"
#include "serialization/graphics/RkTransformationMatrixCoding.h"
#include "visual/RkCamera.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/RkLight.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMappingType.h"
#include "visual/materials/RkMaterial.h"
#include "visual/styles/RkPattern.h"
#include "visual/materials/RkPicture.h"
#include "visual/RkRgbColors.h"
#include "visual/RkSceneDisplayParameters.h"
#include "visual/materials/RkTextureApplication.h"
#include "visual/materials/RkTextureDefinition.h"
#include "visual/materials/RkTextureTransformation.h"

namespace {

// The type code a factory reads before the entity's reader runs.
bool SkipCode(RkDeserialization& stream) {
    std::uint32_t code = 0;
    return stream.ReadUnsignedInteger(code) != 0;
}

std::uint32_t ReadWith(RkDeserialization& stream, std::uint8_t which) {
    switch (which % 19) {
        case 0:
        case 1: {
            RkMatrix matrix;
            const bool planar = (which & 1) != 0;
            return ReadTransformationMatrix(matrix, stream, planar, (which & 8) != 0, (which & 16) != 0) != 0 ? 1 : 0;
        }
        case 2: {
            RkLinePattern pattern;
            return SkipCode(stream) && pattern.ReadPRC(stream) != 0 ? 1 : 0;
        }
        case 3: {
            RkCategory1LineStyle style;
            return SkipCode(stream) && style.ReadPRC(stream) != 0 ? 1 : 0;
        }
        case 4: {
            RkCategory1LineStyle style;
            return style.Deserialize(stream);
        }
        case 5: {
            RkCategory1LineStyles table;
            return table.ReadPRC(stream);
        }
        case 6: {
            RkCategory1LineStyles table;
            return table.Deserialize(stream);
        }
        case 7: {
            RkgCountedPtr<RkMappingType> mapping;
            return ReadMappingType(stream, mapping) != 0 ? 1 : 0;
        }
        case 8: {
            RkTextureTransformation transformation;
            return SkipCode(stream) && transformation.ReadPRC(stream) != 0 ? 1 : 0;
        }
        case 9: {
            RkPicture picture;
            return SkipCode(stream) && picture.ReadPRC(stream) != 0 ? 1 : 0;
        }
        case 10: {
            RkgCountedPtr<RkMaterial> material;
            bool converted = false;
            return ReadLegacyMaterial(stream, material, converted) != 0 ? 1 : 0;
        }
        case 11: {
            RkgCountedPtr<RkMaterial> material;
            return ReadPRCMaterial(stream, material) != 0 ? 1 : 0;
        }
        case 13: {
            RkgCountedPtr<RkPattern> pattern;
            return ReadFillPattern(stream, pattern) != 0 ? 1 : 0;
        }
        case 14: {
            RkTextureDefinition definition;
            return SkipCode(stream) && definition.ReadPRC(stream) != 0 ? 1 : 0;
        }
        case 15: {
            RkTextureApplication application;
            return SkipCode(stream) && application.ReadPRC(stream) != 0 ? 1 : 0;
        }
        case 16: {
            RkCamera camera;
            return SkipCode(stream) && camera.ReadPRC(stream) != 0 ? 1 : 0;
        }
        case 17: {
            RkgCountedPtr<RkLight> light;
            return ReadPRCLight(stream, light) != 0 ? 1 : 0;
        }
        case 18: {
            RkSceneDisplayParameters scene;
            return SkipCode(stream) && scene.ReadPRC(stream) != 0 ? 1 : 0;
        }
        default: {
            RkRgbColor color;
            return color.Deserialize(stream);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    RkDeserializationContext context(version);
    context.CreateLinkedContext();
    RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
    stream.SetReadContext(&context);
    const std::uint32_t answer = ReadWith(stream, data[2]);
    PALVEX_FUZZ_CHECK(answer == 0 || answer == 1);
    // Matrices and PRC entities may fail after a trace alone; a success never
    // leaves a status.
    if (answer == 1) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
    }
    return 0;
}
