// The PRC forms of the four lights. Each kind writes its own type code, then
// the content of the kinds it derives from; on reading each level ends with
// the schema data of its own code.

#include "serialization/graphics/RkLightStreaming.h"

#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/AppendedFieldSchema.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerialization.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "visual/RkLight.h"
#include "visual/RkLights.h"

namespace {

using palvex::detail::BiasedIndex;
using palvex::detail::FailPrcRead;
using palvex::detail::UnbiasedIndex;

// These codes must stay consecutive, with ambient the lowest and spot the highest: ReadPRCLight
// accepts a code by testing the range from kAmbientCode to kSpotCode, and its last choice takes
// whatever is left in that range as a spot light.
constexpr std::uint32_t kAmbientCode = 731;
constexpr std::uint32_t kPointCode = 732;
constexpr std::uint32_t kDirectionalCode = 733;
constexpr std::uint32_t kSpotCode = 734;
// From it a directional light carries its intensity.
constexpr std::uint32_t kIntensityVersion = 8030;
constexpr char kDirectionalDescription[] = "Description of PRC_TYPE_GRAPH_DirectionalLight Schema";

// Ends one level of a read. Callers pass the code of the level just finished, not that of the
// light being read, so a spot light comes through here three times: with 731, then 732, then 734.
std::uint32_t ReadLevelSchema(RkDeserialization& stream, std::uint32_t code) {
    return stream.ReadSchemaForType(code) != 0 ? 1 : PALVEX_TRACE_READ();
}

}  // namespace

// What each level writes after the type code of the kind being written, and
// its read up to the schema data of its own code.
struct palvex::detail::LightStreamAccess {
    // Writes no type code, so that derived kinds can put their own code in front and reuse this.
    // The order ambient, diffuse, specular has to match the loop in ReadLight.
    static void WriteLight(RkSerialization& stream, RkLight& light) {
        light.WriteBaseContent(stream);
        for (const std::uint32_t index : {light.ambient, light.diffuse, light.specular}) {
            stream.WriteUnsignedInteger(BiasedIndex(index));
        }
    }

    static std::uint32_t ReadLight(RkDeserialization& stream, RkLight& light) {
        // The qualified call is needed: a plain light.ReadPRC(stream) would come back to this
        // function through RkLight::ReadPRC and recurse without end.
        if (light.RkPRCBase::ReadPRC(stream) == 0) {
            return FailPrcRead(stream);
        }
        // Each index is stored as soon as it is read, so a failure at the specular index leaves
        // the new ambient and diffuse ones in the light.
        for (std::uint32_t* index : {&light.ambient, &light.diffuse, &light.specular}) {
            std::uint32_t value = 0;
            if (stream.ReadUnsignedInteger(value) == 0) {
                return FailPrcRead(stream);
            }
            *index = UnbiasedIndex(value);
        }
        // The schema data of the light level comes before any field of a derived kind, so this
        // cannot be moved to the end of the callers' reads.
        return ReadLevelSchema(stream, kAmbientCode);
    }

    static void WritePoint(RkSerialization& stream, RkPointLight& light) {
        WriteLight(stream, light);
        light.location.Serialize(stream);
        for (const double value : {light.constantAttenuation, light.linearAttenuation, light.quadraticAttenuation}) {
            stream.WriteDouble(value);
        }
    }

    static std::uint32_t ReadPoint(RkDeserialization& stream, RkPointLight& light) {
        // This consumes the light level together with its schema data, which leaves the stream at
        // the location.
        if (ReadLight(stream, light) == 0) {
            return PALVEX_TRACE_READ();
        }
        if (light.location.Deserialize(stream) == 0) {
            return FailPrcRead(stream);
        }
        for (double* value : {&light.constantAttenuation, &light.linearAttenuation, &light.quadraticAttenuation}) {
            if (stream.ReadDouble(*value) == 0) {
                return FailPrcRead(stream);
            }
        }
        return ReadLevelSchema(stream, kPointCode);
    }
};

using palvex::detail::LightStreamAccess;

// Ambient light.

void RkLight::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kAmbientCode, "PRC_TYPE_GRAPH_AmbientLight");
    LightStreamAccess::WriteLight(stream, *this);
}

std::uint32_t RkLight::PrepareWritePRC(RkSerializationWriteContext& context) {
    return RkPRCBase::PrepareWritePRC(context);
}

std::uint32_t RkLight::ReadPRC(RkDeserialization& stream) {
    return LightStreamAccess::ReadLight(stream, *this);
}

// Point light.

void RkPointLight::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPointCode, "PRC_TYPE_GRAPH_PointLight");
    LightStreamAccess::WritePoint(stream, *this);
}

std::uint32_t RkPointLight::ReadPRC(RkDeserialization& stream) {
    return LightStreamAccess::ReadPoint(stream, *this);
}

// Spot light.

void RkSpotLight::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kSpotCode, "PRC_TYPE_GRAPH_SpotLight");
    // Only the spot code has been written at this point. The point and light levels add their
    // content without codes 732 and 731, which is why the reader needs just one code to choose the
    // class.
    LightStreamAccess::WritePoint(stream, *this);
    direction.Serialize(stream);
    stream.WriteDouble(fallOffAngle);
    stream.WriteDouble(fallOffExponent);
}

std::uint32_t RkSpotLight::ReadPRC(RkDeserialization& stream) {
    if (LightStreamAccess::ReadPoint(stream, *this) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The tests stop at the first failure, so no later value is read from a wrong position. The
    // order is that of WritePRC: direction, angle, exponent.
    if (direction.Deserialize(stream) == 0 || stream.ReadDouble(fallOffAngle) == 0 ||
        stream.ReadDouble(fallOffExponent) == 0) {
        return FailPrcRead(stream);
    }
    return ReadLevelSchema(stream, kSpotCode);
}

// Directional light.

void RkDirectionalLight::BuildSchema(RkgSchemaRegistry& registry) const {
    RkgCountedObjectWithType::BuildSchema(registry);
    // Registers the field under the same code and version that WritePRC and ReadPRC use for the
    // intensity; the three have to change together.
    palvex::detail::RegisterAppendedFieldSchema(registry, kDirectionalCode, kDirectionalDescription,
                                                kIntensityVersion, {1u});
}

void RkDirectionalLight::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kDirectionalCode, "PRC_TYPE_GRAPH_DirectionalLight");
    LightStreamAccess::WriteLight(stream, *this);
    direction.Serialize(stream);
    // A stream of version 8029 ends this level after the direction, one of 8030 has one more
    // double. ReadPRC makes the same test, and a difference between the two would shift everything
    // that follows.
    if (stream.GetVersion() >= kIntensityVersion) {
        stream.WriteDouble(intensity);
    }
}

std::uint32_t RkDirectionalLight::ReadPRC(RkDeserialization& stream) {
    if (LightStreamAccess::ReadLight(stream, *this) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (direction.Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    if (stream.GetVersion() < kIntensityVersion) {
        // Set explicitly, so that an object that is read into again does not keep an earlier
        // intensity when the stream carries none.
        intensity = 1.0;
    } else if (stream.ReadDouble(intensity) == 0) {
        return FailPrcRead(stream);
    }
    return ReadLevelSchema(stream, kDirectionalCode);
}

// Factory.

int ReadPRCLight(RkDeserialization& stream, RkgCountedPtr<RkLight>& light) {
    light = nullptr;
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    if (code < kAmbientCode || code > kSpotCode) {
        // Success here leaves `light` null, so a caller has to test the pointer as well as the
        // result.
        return palvex::detail::SkipPrcEntity(stream, code) != 0 ? 1 : static_cast<int>(PALVEX_TRACE_READ());
    }
    RkLight* made = nullptr;
    if (!palvex::detail::GuardAllocation(stream, [&] {
            // The casts give both arms of each conditional a common type, since pointers to
            // different derived classes do not convert to one another.
            made = code == kAmbientCode ? new RkLight()
                   : code == kPointCode ? static_cast<RkLight*>(new RkPointLight())
                   : code == kDirectionalCode ? static_cast<RkLight*>(new RkDirectionalLight())
                                              : static_cast<RkLight*>(new RkSpotLight());
            return true;
        })) {
        return 0;
    }
    // The counted pointer takes the object before the read, so a failed read needs no delete here
    // and leaks nothing.
    light = made;
    return static_cast<int>(made->ReadPRC(stream));
}
