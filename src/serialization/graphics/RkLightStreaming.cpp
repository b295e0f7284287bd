// The PRC forms of the four lights. Each kind writes its own type code, then
// the content of the kinds it derives from; on reading each level ends with
// the schema data of its own code, and the user data closes the entity.

#include "serialization/graphics/RkLightStreaming.h"

#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/AppendedFieldSchema.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkPrcBaseContent.h"
#include "serialization/RkPrcEntityFactory.h"
#include "serialization/RkSerialization.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "visual/RkLight.h"
#include "visual/RkLights.h"

namespace {

using palvex::detail::BiasedIndex;
using palvex::detail::FailPrcRead;
using palvex::detail::UnbiasedIndex;

constexpr std::uint32_t kAmbientCode = 731;
constexpr std::uint32_t kPointCode = 732;
constexpr std::uint32_t kDirectionalCode = 733;
constexpr std::uint32_t kSpotCode = 734;
// From it a directional light carries its intensity.
constexpr std::uint32_t kIntensityVersion = 8030;
constexpr char kDirectionalDescription[] = "Description of PRC_TYPE_GRAPH_DirectionalLight Schema";

// The user data after the last level's schema data.
std::uint32_t ReadLightEnd(RkDeserialization& stream, RkLight& light) {
    if (palvex::detail::ReadPrcUserData(stream, light) == 0) {
        return PALVEX_TRACE_READ();
    }
    return 1;
}

std::uint32_t ReadLevelSchema(RkDeserialization& stream, std::uint32_t code) {
    return stream.ReadSchemaForType(code) != 0 ? 1 : PALVEX_TRACE_READ();
}

}  // namespace

// Ambient light.

void RkLight::WriteLightContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    for (const std::uint32_t index : {ambient, diffuse, specular}) {
        stream.WriteUnsignedInteger(BiasedIndex(index));
    }
}

std::uint32_t RkLight::ReadLightContent(RkDeserialization& stream) {
    if (RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t* index : {&ambient, &diffuse, &specular}) {
        std::uint32_t value = 0;
        if (stream.ReadUnsignedInteger(value) == 0) {
            return FailPrcRead(stream);
        }
        *index = UnbiasedIndex(value);
    }
    return ReadLevelSchema(stream, kAmbientCode);
}

void RkLight::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kAmbientCode, "PRC_TYPE_GRAPH_AmbientLight");
    WriteLightContent(stream);
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkLight::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkPRCBase::PrepareWritePRC(context);
}

std::uint32_t RkLight::ReadPRC(RkDeserialization& stream) {
    return ReadLightContent(stream) != 0 ? ReadLightEnd(stream, *this) : 0;
}

// Point light.

void RkPointLight::WritePointContent(RkSerialization& stream) {
    WriteLightContent(stream);
    location.Serialize(stream);
    for (const double value : {constantAttenuation, linearAttenuation, quadraticAttenuation}) {
        stream.WriteDouble(value);
    }
}

std::uint32_t RkPointLight::ReadPointContent(RkDeserialization& stream) {
    if (ReadLightContent(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (location.Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    for (double* value : {&constantAttenuation, &linearAttenuation, &quadraticAttenuation}) {
        if (stream.ReadDouble(*value) == 0) {
            return FailPrcRead(stream);
        }
    }
    return ReadLevelSchema(stream, kPointCode);
}

void RkPointLight::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPointCode, "PRC_TYPE_GRAPH_PointLight");
    WritePointContent(stream);
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkPointLight::ReadPRC(RkDeserialization& stream) {
    return ReadPointContent(stream) != 0 ? ReadLightEnd(stream, *this) : 0;
}

// Spot light.

void RkSpotLight::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kSpotCode, "PRC_TYPE_GRAPH_SpotLight");
    WritePointContent(stream);
    direction.Serialize(stream);
    stream.WriteDouble(fallOffAngle);
    stream.WriteDouble(fallOffExponent);
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkSpotLight::ReadPRC(RkDeserialization& stream) {
    if (ReadPointContent(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (direction.Deserialize(stream) == 0 || stream.ReadDouble(fallOffAngle) == 0 ||
        stream.ReadDouble(fallOffExponent) == 0) {
        return FailPrcRead(stream);
    }
    return ReadLevelSchema(stream, kSpotCode) != 0 ? ReadLightEnd(stream, *this) : 0;
}

// Directional light.

void RkDirectionalLight::BuildSchema(RkgSchemaRegistry& registry) const {
    RkgCountedObjectWithType::BuildSchema(registry);
    palvex::detail::RegisterAppendedFieldSchema(registry, kDirectionalCode, kDirectionalDescription,
                                                kIntensityVersion, {1u});
}

void RkDirectionalLight::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kDirectionalCode, "PRC_TYPE_GRAPH_DirectionalLight");
    WriteLightContent(stream);
    direction.Serialize(stream);
    if (stream.GetVersion() >= kIntensityVersion) {
        stream.WriteDouble(intensity);
    }
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkDirectionalLight::ReadPRC(RkDeserialization& stream) {
    if (ReadLightContent(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (direction.Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    if (stream.GetVersion() < kIntensityVersion) {
        intensity = 1.0;
    } else if (stream.ReadDouble(intensity) == 0) {
        return FailPrcRead(stream);
    }
    return ReadLevelSchema(stream, kDirectionalCode) != 0 ? ReadLightEnd(stream, *this) : 0;
}

// Factory.

int ReadPRCLight(RkDeserialization& stream, RkgCountedPtr<RkLight>& light) {
    light = nullptr;
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    if (code < kAmbientCode || code > kSpotCode) {
        return palvex::detail::SkipPrcEntity(stream, code) != 0 ? 1 : static_cast<int>(PALVEX_TRACE_READ());
    }
    RkLight* made = nullptr;
    if (!palvex::detail::GuardAllocation(stream, [&] {
            made = code == kAmbientCode ? new RkLight()
                   : code == kPointCode ? static_cast<RkLight*>(new RkPointLight())
                   : code == kDirectionalCode ? static_cast<RkLight*>(new RkDirectionalLight())
                                              : static_cast<RkLight*>(new RkSpotLight());
            return true;
        })) {
        return 0;
    }
    light = made;
    return static_cast<int>(made->ReadPRC(stream));
}
