// Materials: the native form of the three kinds, the PRC form of the generic
// material, and the two factories a table read uses.

#include "serialization/graphics/RkMaterialStreaming.h"

#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerialization.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterialCatiav5.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterialProe.h"
#include "visual/materials/RkTextureApplication.h"

namespace {

using palvex::detail::FailPrcRead;

using palvex::detail::BiasedIndex;
using palvex::detail::ReadFloatValue;
using palvex::detail::UnbiasedIndex;

// Entity codes of the PRC form, used by ReadPRCMaterial to choose a class. They are separate from
// the kinds below, which open a material in the native form and are tested by ReadLegacyMaterial.
constexpr std::uint32_t kGenericCode = 702;
constexpr std::uint32_t kTextureApplicationCode = 711;
// From it a native material carries its name.
constexpr std::uint32_t kNamedVersion = 5286;
constexpr std::int32_t kGenericKind = 0;
constexpr std::int32_t kCatiaKind = 3;
constexpr std::int32_t kProeKind = 16;

// Reads an index that was written as a signed integer and restores its unsigned bits: 0xFFFFFFFF
// travels as -1 and comes back as 0xFFFFFFFF. On failure `out` keeps its value, and reporting the
// error is left to the caller.
bool ReadIndex(RkDeserialization& stream, std::uint32_t& out) {
    std::int32_t value = 0;
    if (stream.ReadInteger(value) == 0) {
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

// Base.

void RkMaterial::Serialize(RkSerialization& /*stream*/) {}

// Writes the part shared by the kinds, right after the kind integer. The version test must match
// the one in Deserialize; if only one side changed, the fields after the name would be read from
// the wrong place.
void RkMaterial::SerializeBase(RkSerialization& stream) const {
    if (stream.GetVersion() >= kNamedVersion) {
        stream.WriteWideString(GetName());
    }
}

std::uint32_t RkMaterial::Deserialize(RkDeserialization& stream) {
    // A stream older than the named version has nothing to read here, so the material keeps the
    // name it had and the read succeeds.
    if (stream.GetVersion() < kNamedVersion) {
        return 1;
    }
    RkString name;
    if (stream.ReadString(name) == 0) {
        return FailPrcRead(stream);
    }
    SetName(name);
    return 1;
}

void RkMaterial::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

// Generic.

void RkMaterialGeneric::Serialize(RkSerialization& stream) {
    // The kind is consumed by ReadLegacyMaterial before the object exists. Deserialize therefore
    // begins with the base part and has no counterpart to this line.
    stream.WriteInteger(kGenericKind);
    SerializeBase(stream);
    // The order within the braces is the order in the stream. Deserialize lists the same members
    // in the same order, and a change to one list needs the same change in the other.
    for (const std::uint32_t index : {ambientIndex, diffuseIndex, emissiveIndex, specularIndex}) {
        stream.WriteInteger(static_cast<std::int32_t>(index));
    }
    for (const double value : {shininess, ambientIntensity, diffuseIntensity, emissiveIntensity, specularIntensity}) {
        stream.WriteDouble(value);
    }
}

std::uint32_t RkMaterialGeneric::Deserialize(RkDeserialization& stream) {
    // The base read has already reported its failure, so the 0 is passed on without a second
    // report. The other kinds do the same.
    if (RkMaterial::Deserialize(stream) == 0) {
        return 0;
    }
    // Looping over the addresses fills the members directly. If a read fails midway, the members
    // before it hold new values and the rest their old ones.
    for (std::uint32_t* index : {&ambientIndex, &diffuseIndex, &emissiveIndex, &specularIndex}) {
        if (!ReadIndex(stream, *index)) {
            return FailPrcRead(stream);
        }
    }
    for (double* value : {&shininess, &ambientIntensity, &diffuseIntensity, &emissiveIntensity, &specularIntensity}) {
        if (stream.ReadDouble(*value) == 0) {
            return FailPrcRead(stream);
        }
    }
    return 1;
}

void RkMaterialGeneric::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kGenericCode, "PRC_TYPE_GRAPH_Material");
    WriteBaseContent(stream);
    for (const std::uint32_t index : {ambientIndex, diffuseIndex, emissiveIndex, specularIndex}) {
        // PRC indices go through BiasedIndex and travel unsigned, unlike the native form, which
        // writes the bare bits as a signed integer. ReadPRC has to apply UnbiasedIndex to get the
        // same index back.
        stream.WriteUnsignedInteger(BiasedIndex(index));
    }
    for (const double value : {shininess, ambientIntensity, diffuseIntensity, emissiveIntensity, specularIntensity}) {
        stream.WriteDouble(value);
    }
}

std::uint32_t RkMaterialGeneric::ReadPRC(RkDeserialization& stream) {
    // Starts after the type code, which WritePRC puts first and ReadPRCMaterial has already taken
    // to choose the class.
    if (RkPRCBase::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t* index : {&ambientIndex, &diffuseIndex, &emissiveIndex, &specularIndex}) {
        std::uint32_t value = 0;
        if (stream.ReadUnsignedInteger(value) == 0) {
            return FailPrcRead(stream);
        }
        *index = UnbiasedIndex(value);
    }
    for (double* value : {&shininess, &ambientIntensity, &diffuseIntensity, &emissiveIntensity, &specularIntensity}) {
        if (stream.ReadDouble(*value) == 0) {
            return FailPrcRead(stream);
        }
    }
    // Comes after the last known field and uses the code that WritePRC wrote, so the schema lookup
    // is made for the generic material.
    if (stream.ReadSchemaForType(kGenericCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

// Pro/ENGINEER and CATIA V5 kinds: native only.

void RkMaterialProe::Serialize(RkSerialization& stream) {
    stream.WriteInteger(kProeKind);
    SerializeBase(stream);
    // The colour index and the specular colour index are not adjacent: two coefficients stand
    // between them. Deserialize follows this interleaved order.
    stream.WriteInteger(static_cast<std::int32_t>(colorIndex));
    stream.WriteDouble(ambientCoefficient);
    stream.WriteDouble(diffuseCoefficient);
    stream.WriteInteger(static_cast<std::int32_t>(specularColorIndex));
    stream.WriteDouble(specularCoefficient);
    stream.WriteDouble(shininess);
}

std::uint32_t RkMaterialProe::Deserialize(RkDeserialization& stream) {
    if (RkMaterial::Deserialize(stream) == 0) {
        return 0;
    }
    // The || chain runs from left to right and stops at the first failure, so its order is the
    // stream order and the operands cannot be rearranged. The coefficients go through
    // ReadFloatValue, whereas the density of the CATIA kind is read with ReadDouble.
    if (!ReadIndex(stream, colorIndex) || !ReadFloatValue(stream, ambientCoefficient) ||
        !ReadFloatValue(stream, diffuseCoefficient) || !ReadIndex(stream, specularColorIndex) ||
        !ReadFloatValue(stream, specularCoefficient) || !ReadFloatValue(stream, shininess)) {
        return FailPrcRead(stream);
    }
    return 1;
}

void RkMaterialCatiav5::Serialize(RkSerialization& stream) {
    stream.WriteInteger(kCatiaKind);
    SerializeBase(stream);
    stream.WriteInteger(static_cast<std::int32_t>(colorIndex));
    stream.WriteDouble(density);
}

std::uint32_t RkMaterialCatiav5::Deserialize(RkDeserialization& stream) {
    if (RkMaterial::Deserialize(stream) == 0) {
        return 0;
    }
    if (!ReadIndex(stream, colorIndex) || stream.ReadDouble(density) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

// Factories.

int ReadLegacyMaterial(RkDeserialization& stream, RkgCountedPtr<RkMaterial>& material, bool& convertedKind) {
    // Both outputs are reset before anything is read, so a failure ahead of the creation leaves no
    // material and a false flag, whatever the caller passed in.
    material = nullptr;
    convertedKind = false;
    std::int32_t kind = 0;
    if (stream.ReadInteger(kind) == 0) {
        return static_cast<int>(FailPrcRead(stream));
    }
    // Unknown kinds are refused before an object is created. This also lets the choice below treat
    // whatever is neither generic nor CATIA as Pro/ENGINEER.
    if (kind != kGenericKind && kind != kCatiaKind && kind != kProeKind) {
        return static_cast<int>(FailPrcRead(stream));
    }
    RkMaterial* made = nullptr;
    if (!palvex::detail::GuardAllocation(stream, [&] {
            // The casts give the branches one common pointer type; the conditional operator could
            // not combine pointers to sibling classes by itself.
            made = kind == kGenericKind ? static_cast<RkMaterial*>(new RkMaterialGeneric())
                   : kind == kCatiaKind ? static_cast<RkMaterial*>(new RkMaterialCatiav5())
                                        : static_cast<RkMaterial*>(new RkMaterialProe());
            return made != nullptr;
        })) {
        return 0;
    }
    // Kind 0 leaves the flag false, while 3 and 16 set it. It is set before the content is read,
    // so it also holds when that read fails.
    convertedKind = kind != kGenericKind;
    // The counted pointer takes the object over before its content is read, so a failing
    // Deserialize does not leave it without an owner.
    material = made;
    return static_cast<int>(made->Deserialize(stream));
}

int ReadPRCMaterial(RkDeserialization& stream, RkgCountedPtr<RkMaterial>& material) {
    material = nullptr;
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return static_cast<int>(PALVEX_TRACE_READ());
    }
    if (code == kGenericCode || code == kTextureApplicationCode) {
        RkMaterial* made = nullptr;
        if (!palvex::detail::GuardAllocation(stream, [&] {
                made = code == kGenericCode ? static_cast<RkMaterial*>(new RkMaterialGeneric())
                                            : static_cast<RkMaterial*>(new RkTextureApplication());
                // Plain new reports a lack of memory by throwing and not by returning null, so
                // reaching this line means that the object exists.
                return true;
            })) {
            return 0;
        }
        // Set before ReadPRC, so a material whose content fails to read still reaches the caller,
        // together with the result 0.
        material = made;
        return static_cast<int>(made->ReadPRC(stream));
    }
    // Skipping an entity of another code counts as success, so a caller gets 1 with a null
    // material and has to test the pointer as well as the result.
    return palvex::detail::SkipPrcEntity(stream, code) != 0 ? 1 : static_cast<int>(PALVEX_TRACE_READ());
}
