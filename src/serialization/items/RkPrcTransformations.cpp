// The PRC forms of the Cartesian (202) and general (207) transformations and
// the schema the general one registers.

#include "serialization/items/RkPrcTransformations.h"

#include "geometry/RkTransformation3d.h"
#include "rkgeom/stream/RkgSchema.h"
#include "streaming/AppendedFieldSchema.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

using palvex::detail::FailPrcRead;

// Writes and reads the two transformation records field by field, each read mirroring the order of
// its write. The writers put the type code first, while the readers start after it, so the code
// must already have been taken from the stream. In the Cartesian record a behaviour byte says
// which parts follow, and in the general record the sixteen matrix values are fixed. Both readers
// drop the inverse first and end with the schema step for their type code.
constexpr std::uint32_t kCartesianCode = 202;
constexpr std::uint32_t kGeneralCode = 207;
constexpr std::uint8_t kBothScaleBits = kRkTransformUniformScale | kRkTransformNonUniformScale;
// The version from which files carry the general transformation's schema.
constexpr std::uint32_t kGeneralSchemaVersion = 7331;
constexpr char kGeneralDescription[] = "PRC_TYPE_MISC_GeneralTransformation";

bool ReadPoint(RkDeserialization& stream, Point3& point) { return point.Deserialize(stream) != 0; }

}  // namespace

// Cartesian transformation.

void RkCartesianTransformation3d::BuildSchema(RkgSchemaRegistry& registry) const {
    RkTransformation3d::BuildSchema(registry);
}

void RkCartesianTransformation3d::WritePRC(RkSerialization& stream) {
    // With both scale bits the published schema would read a vector and then
    // a Double: the vector alone says everything.
    std::uint8_t bits = behaviour;
    // Works on the local copy, so the object's own behaviour stays as it was. With both bits set
    // and a scale of 2, 3, 4, the record holds only the non-uniform bit and the point (2, 3, 4).
    if ((bits & kBothScaleBits) == kBothScaleBits) {
        bits = static_cast<std::uint8_t>(bits & ~kRkTransformUniformScale);
    }
    stream.WriteUnsignedInteger(kCartesianCode);
    stream.WriteCharacter(bits);
    // The parts go out as translation, rotation, scale. ReadPRC has no markers between them and
    // relies on this order and on the byte just written.
    if ((bits & kRkTransformTranslation) != 0) {
        placement.GetOrigin().Serialize(stream);
    }
    if ((bits & kRkTransformRotation) != 0) {
        placement.GetXDirection().Serialize(stream);
        placement.GetYDirection().Serialize(stream);
    }
    if ((bits & kRkTransformNonUniformScale) != 0) {
        Point3(scale[0], scale[1], scale[2]).Serialize(stream);
    } else if ((bits & kRkTransformUniformScale) != 0) {
        stream.WriteDouble(scale[0]);
    }
}

std::uint32_t RkCartesianTransformation3d::PrepareWritePRC(RkSerializationWriteContext& context) {
    BuildSchema(context.SchemaRegistry());
    return 1;
}

std::uint32_t RkCartesianTransformation3d::ReadPRC(RkDeserialization& stream) {
    // Comes before the first field is changed, so a read that fails halfway leaves no inverse
    // belonging to the old values.
    DiscardInverse();
    if (stream.ReadCharacter(behaviour) == 0) {
        return FailPrcRead(stream);
    }
    if ((behaviour & kRkTransformRotation) != 0) {
        Point3 origin;
        Point3 x;
        Point3 y;
        // The origin is read only when the translation bit is set. Without it the
        // default-constructed point goes to Initialize and no bytes are consumed for it.
        if (((behaviour & kRkTransformTranslation) != 0 && !ReadPoint(stream, origin)) || !ReadPoint(stream, x) ||
            !ReadPoint(stream, y)) {
            return FailPrcRead(stream);
        }
        placement.Initialize(origin, x, y, 0);
    } else if ((behaviour & kRkTransformTranslation) != 0) {
        Point3 vector;
        if (!ReadPoint(stream, vector)) {
            return FailPrcRead(stream);
        }
        // Without a rotation the vector is added to the origin the placement already has, and the
        // three axes are kept.
        Point3 origin = placement.GetOrigin();
        const double offset[3] = {vector.x, vector.y, vector.z};
        AddVectorToPoint(origin, offset);
        placement.SetFrame(origin, placement.GetXDirection(), placement.GetYDirection(), placement.GetZDirection());
    }
    if ((behaviour & kRkTransformNonUniformScale) != 0) {
        Point3 factors;
        if (!ReadPoint(stream, factors)) {
            return FailPrcRead(stream);
        }
        scale[0] = factors.x;
        scale[1] = factors.y;
        scale[2] = factors.z;
    } else if ((behaviour & kRkTransformUniformScale) != 0) {
        if (stream.ReadDouble(scale[0]) == 0) {
            return FailPrcRead(stream);
        }
        // A uniform scale is stored as one number, so 2.5 in the stream becomes 2.5, 2.5, 2.5
        // here. With neither scale bit, scale is left untouched.
        scale[1] = scale[0];
        scale[2] = scale[0];
    }
    return stream.ReadSchemaForType(kCartesianCode) != 0 ? 1 : FailPrcRead(stream);
}

// General transformation.

void RkGeneralTransformation3d::BuildSchema(RkgSchemaRegistry& registry) const {
    RkTransformation3d::BuildSchema(registry);
    palvex::detail::RegisterAppendedFieldSchema(registry, kGeneralCode, kGeneralDescription, kGeneralSchemaVersion,
                                                {15u, 26u, 16u, 1u});
}

void RkGeneralTransformation3d::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kGeneralCode);
    for (int i = 0; i < 16; ++i) {
        stream.WriteDouble(matrix[i]);
    }
}

std::uint32_t RkGeneralTransformation3d::PrepareWritePRC(RkSerializationWriteContext& context) {
    // Registers the schema through the write context; WritePRC itself writes only the code and the
    // matrix.
    BuildSchema(context.SchemaRegistry());
    return 1;
}

std::uint32_t RkGeneralTransformation3d::ReadPRC(RkDeserialization& stream) {
    DiscardInverse();
    for (int i = 0; i < 16; ++i) {
        if (stream.ReadDouble(matrix[i]) == 0) {
            return FailPrcRead(stream);
        }
    }
    return stream.ReadSchemaForType(kGeneralCode) != 0 ? 1 : FailPrcRead(stream);
}
