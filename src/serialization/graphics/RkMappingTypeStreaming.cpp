// The PRC forms of texture mapping types and mapping operators.

#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerialization.h"
#include "visual/materials/RkMappingType.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kTransformationCode = 202;
constexpr std::int32_t kOperatorType = 3;
// Operators 0 to this value are accepted as they stand; RkMappingOperator::ReadPRC replaces one
// outside that range with 0.
constexpr std::int32_t kLastOperator = 4;

}  // namespace

void RkMappingType::WritePRC(RkSerialization& stream) {
    stream.WriteInteger(static_cast<std::int32_t>(mappingType));
}

std::uint32_t RkMappingType::PrepareWritePRC(RkSerializationWriteContext& /*context*/) { return 1; }

// Consumes nothing: a plain type is just the integer written by WritePRC, and ReadMappingType has
// already taken that integer to choose the class.
std::uint32_t RkMappingType::ReadPRC(RkDeserialization& /*stream*/) { return 1; }

std::uint32_t RkMappingType::GetPRCType() const { return 0; }

void RkMappingOperator::WritePRC(RkSerialization& stream) {
    // The type goes first because ReadMappingType uses it to pick the class to create.
    // RkMappingOperator::ReadPRC then starts at the operator, so it must not read the type again.
    stream.WriteInteger(kOperatorType);
    stream.WriteInteger(static_cast<std::int32_t>(mappingOperator));
    stream.WriteBoolean(transformation ? 1 : 0);
    if (transformation) {
        transformation.Get()->WritePRC(stream);
    }
}

std::uint32_t RkMappingOperator::PrepareWritePRC(RkSerializationWriteContext& context) {
    return transformation ? transformation.Get()->PrepareWritePRC(context) : 1;
}

std::uint32_t RkMappingOperator::ReadPRC(RkDeserialization& stream) {
    std::int32_t value = 0;
    std::uint32_t present = 0;
    if (stream.ReadInteger(value) == 0 || stream.ReadBoolean(present) == 0) {
        return FailPrcRead(stream);
    }
    // An operator outside the range does not fail the read: 4 stays 4, while 5 or -1 becomes 0.
    // The test is made on the signed value, before the cast could turn -1 into a large positive
    // number.
    mappingOperator = value >= 0 && value <= kLastOperator ? static_cast<std::uint32_t>(value) : 0;
    // Drops a transformation held from before, so the successful returns below that read none
    // leave the member empty.
    transformation = nullptr;
    if (present == 0) {
        return 1;
    }
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return FailPrcRead(stream);
    }
    // The code has been consumed by now and tells which entity follows. One of another kind is
    // skipped by its code, and the operator still reads successfully, without a transformation.
    if (code != kTransformationCode) {
        return palvex::detail::SkipPrcEntity(stream, code) != 0 ? 1 : PALVEX_TRACE_READ();
    }
    RkgCountedPtr<RkCartesianTransformation3d> read(new RkCartesianTransformation3d());
    if (read->ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    // Count 0: the owner adopts it instead of copying it.
    transformation = read.Detach();
    return 1;
}

int ReadMappingType(RkDeserialization& stream, RkgCountedPtr<RkMappingType>& out) {
    std::int32_t type = 0;
    if (stream.ReadInteger(type) == 0) {
        return static_cast<int>(FailPrcRead(stream));
    }
    // An unknown type is read as type 0 and not refused: both 9 and -1 give a plain
    // RkMappingType(0). After this line the value lies in 0 to 3, and only 3 creates an operator.
    if (type < 0 || type > kOperatorType) {
        type = 0;
    }
    RkgCountedPtr<RkMappingType> made(type == kOperatorType ? new RkMappingOperator()
                                                            : new RkMappingType(static_cast<std::uint32_t>(type)));
    if (made->ReadPRC(stream) == 0) {
        return 0;
    }
    // Assigned only after the content was read, so a failure leaves the caller's pointer as it
    // was.
    out = made;
    return 1;
}
