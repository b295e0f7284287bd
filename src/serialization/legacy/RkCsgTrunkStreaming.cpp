// The native form of the CSG trunk: the step part, the operand's flags,
// identifiers and placement, a primitive's item and a boolean result's
// operation and operands.

#include <cstdint>
#include <memory>

#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTypedRecord.h"
#include "serialization/legacy/RkCsgStreaming.h"

namespace {

// The PRC code of a Cartesian transformation, which a writer following the
// PRC layout puts where our writer puts the type id.
constexpr std::uint32_t kPrcCartesianTransformationCode = 202;
// From this version a stream may carry PRC codes.
constexpr std::uint32_t kPrcCodesVersion = 6300;

// Presence flag, then a CSG operand from the factory into `operand`.
std::uint32_t ReadOperand(RkDeserialization& stream, RkgCountedPtr<RkCsgBooleanOperand>& operand) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    if (present == 0) {
        return 1;
    }
    RkStep* object = nullptr;
    const std::uint32_t read = CreateCsgObjectFromTypeId(stream, object);
    // Owned at once, whatever the read answered.
    const RkgCountedPtr<RkStep> held(object);
    if (read == 0) {
        return 0;
    }
    // A set flag followed by type id 0 succeeds and leaves `operand` as it was, the same answer as
    // a cleared flag.
    if (object == nullptr) {
        return 1;
    }
    // The factory covers nodes, primitives, operations and features alike, so the type must be
    // tested before the static_cast, which checks nothing itself.
    if (!object->IsOfType(kRkCsgBooleanOperandType)) {
        return ReportReadFailure(stream);
    }
    // `operand` takes its own reference while `held` still has one, so the object survives the
    // release of `held` at return.
    operand = static_cast<RkCsgBooleanOperand*>(object);
    return 1;
}

}  // namespace

namespace palvex::detail {

// The content is read into a local object that reaches `out` after it succeeds, so a caller never
// sees a half-read transformation. The type value is consumed here because Deserialize starts
// after it. With 202 in its place, a version 6299 stream is refused, while a 6300 stream goes on
// to read the content just as for the type id.
std::uint32_t ReadOperandTransformation(RkDeserialization& stream,
                                        std::unique_ptr<RkCartesianTransformation3d>& out) {
    out.reset();
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return ReportReadFailure(stream);
    }
    const bool accepted = type == kRkCartesianTransformation3dType ||
                          (type == kPrcCartesianTransformationCode && stream.GetVersion() >= kPrcCodesVersion);
    if (!accepted) {
        return ReportReadFailure(stream);
    }
    auto transformation = std::make_unique<RkCartesianTransformation3d>();
    if (transformation->Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    out = std::move(transformation);
    return 1;
}

// Serialize writes the type id itself, so what follows the flag is what the factories called by
// ReadOperand and RkCsgPrimitive::Deserialize expect. A null object costs the flag alone.
void WritePresentRecord(RkSerialization& stream, RkStep* object) {
    stream.WriteBoolean(object != nullptr ? 1 : 0);
    if (object != nullptr) {
        object->Serialize(stream);
    }
}

void WritePoint3(RkSerialization& stream, const Point3& point) {
    stream.WriteDouble(point.x);
    stream.WriteDouble(point.y);
    stream.WriteDouble(point.z);
}

std::uint32_t ReadPoint3(RkDeserialization& stream, Point3& point) {
    // The list fixes the order x, y, z used by WritePoint3. If y cannot be read, x already has its
    // new value and z is untouched.
    return ReadDoubles(stream, {&point.x, &point.y, &point.z});
}

void WriteDoubles(RkSerialization& stream, std::initializer_list<double> values) {
    for (const double value : values) {
        stream.WriteDouble(value);
    }
}

std::uint32_t ReadDoubles(RkDeserialization& stream, std::initializer_list<double*> values) {
    for (double* const value : values) {
        if (stream.ReadDouble(*value) == 0) {
            return ReportReadFailure(stream);
        }
    }
    return 1;
}

}  // namespace palvex::detail

// Operand root.

std::uint32_t RkBooleanOperand::SerializeData(RkSerialization& stream) { return SerializeStepData(stream); }

std::uint32_t RkBooleanOperand::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    return 1;
}

// CSG operand.

std::uint32_t RkCsgBooleanOperand::SerializeData(RkSerialization& stream) {
    RkBooleanOperand::SerializeData(stream);
    stream.WriteCharacter(Flags);
    stream.WriteUnsignedInteger(Identifiers.size);
    for (std::uint32_t i = 0; i < Identifiers.size; ++i) {
        stream.WriteUnsignedInteger(Identifiers.data[i]);
    }
    stream.WriteBoolean(Transformation ? 1 : 0);
    if (Transformation) {
        Transformation->Serialize(stream);
    }
    // Below 3101 the reader looks for an old-placement flag here; without this 0 it would take the
    // first bits of the next field for that flag.
    if (stream.GetVersion() < palvex::detail::kNoOldPlacementVersion) {
        stream.WriteBoolean(0);
    }
    return 1;
}

// Reads the fields in the order SerializeData wrote them. Nothing in the record marks where a
// field starts, so a changed order or a skipped read would shift the reads that follow.
std::uint32_t RkCsgBooleanOperand::Deserialize(RkDeserialization& stream) {
    if (RkBooleanOperand::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint32_t count = 0;
    if (stream.ReadCharacter(Flags) == 0 || !palvex::detail::ReadCount(stream, 1, count)) {
        return ReportReadFailure(stream);
    }
    // Reset first, so a second read into the same object does not add to the earlier identifiers;
    // the list then grows with values that really arrived.
    Identifiers.SetCapacity(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        if (stream.ReadUnsignedInteger(value) == 0) {
            return ReportReadFailure(stream);
        }
        Identifiers.Append(value);
    }
    std::uint32_t placed = 0;
    if (stream.ReadBoolean(placed) == 0) {
        return ReportReadFailure(stream);
    }
    Transformation = nullptr;
    if (placed != 0) {
        std::unique_ptr<RkCartesianTransformation3d> read;
        if (palvex::detail::ReadOperandTransformation(stream, read) == 0) {
            return 0;
        }
        Transformation = read.release();
    }
    // Cleared at every version, so an object read again keeps no stale second placement. A version
    // 3100 stream has one more flag here, and a transformation record when it is set; a 3101
    // stream goes straight on to the derived class's fields.
    oldPlacement.reset();
    if (stream.GetVersion() < palvex::detail::kNoOldPlacementVersion) {
        std::uint32_t old = 0;
        if (stream.ReadBoolean(old) == 0) {
            return ReportReadFailure(stream);
        }
        if (old != 0 && palvex::detail::ReadOperandTransformation(stream, oldPlacement) == 0) {
            return 0;
        }
    }
    return 1;
}

// Select.

RK_DEFINE_TYPED_SERIALIZE(RkCsgSelect, kRkCsgSelectType)

std::uint32_t RkCsgSelect::SerializeData(RkSerialization& stream) { return RkCsgBooleanOperand::SerializeData(stream); }

std::uint32_t RkCsgSelect::Deserialize(RkDeserialization& stream) { return RkCsgBooleanOperand::Deserialize(stream); }

// Primitive.

RK_DEFINE_TYPED_SERIALIZE(RkCsgPrimitive, kRkCsgPrimitiveType)

std::uint32_t RkCsgPrimitive::SerializeData(RkSerialization& stream) {
    RkCsgSelect::SerializeData(stream);
    palvex::detail::WritePresentRecord(stream, RepresentationItem.Get());
    return 1;
}

std::uint32_t RkCsgPrimitive::Deserialize(RkDeserialization& stream) {
    if (RkCsgSelect::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    // Cleared before the flag is acted on, so a primitive written without an item ends up with
    // none even if this object held one.
    RepresentationItem = nullptr;
    if (present == 0) {
        return 1;
    }
    RkgCountedPtr<RkgCountedObjectWithType> object;
    if (CreateObjectFromTypeId(stream, object) == 0) {
        return ReportReadFailure(stream);
    }
    // The general factory may hand back another class or null, and the cast turns both into null.
    // Unlike in ReadOperand, a set flag without an actual item therefore fails the read.
    auto* const item = dynamic_cast<RkRepresentationItem*>(object.GetPointer());
    if (item == nullptr) {
        return ReportReadFailure(stream);
    }
    // Held by `object` as well, so the owner takes a clone when another
    // reference remains after the read (an entity the read context shares).
    if (item->GetReferenceCount() == 1) {
        object.Detach();
    }
    RepresentationItem = item;
    return 1;
}

// Visits the base part and the item in the order SerializeData writes them, so the context sees
// the item before it is written.
void RkCsgPrimitive::PrepareSerialize(RkSerializationWriteContext& context) {
    RkCsgSelect::PrepareSerialize(context);
    if (RepresentationItem) {
        RepresentationItem->PrepareSerialize(context);
    }
}

// Boolean result.

RK_DEFINE_TYPED_SERIALIZE(RkBooleanResult, kRkBooleanResultType)

std::uint32_t RkBooleanResult::SerializeData(RkSerialization& stream) {
    RkCsgSelect::SerializeData(stream);
    stream.WriteUnsignedInteger(Operation);
    palvex::detail::WritePresentRecord(stream, First.GetPointer());
    palvex::detail::WritePresentRecord(stream, Second.GetPointer());
    return 1;
}

// Operands are read depth first. If First is itself a result of A and B, and Second is C, the
// stream holds the outer operation, the inner result with its operation, A, B, and then C. A
// failure in First returns before Second is touched.
std::uint32_t RkBooleanResult::Deserialize(RkDeserialization& stream) {
    if (RkCsgSelect::Deserialize(stream) == 0) {
        return 0;
    }
    if (stream.ReadUnsignedInteger(Operation) == 0) {
        return ReportReadFailure(stream);
    }
    if (ReadOperand(stream, First) == 0) {
        return 0;
    }
    return ReadOperand(stream, Second);
}

void RkBooleanResult::PrepareSerialize(RkSerializationWriteContext& context) {
    RkCsgSelect::PrepareSerialize(context);
    if (First) {
        First->PrepareSerialize(context);
    }
    if (Second) {
        Second->PrepareSerialize(context);
    }
}
