/*
 * Describes how texture coordinates are obtained, as a plain type number or as an operator with an
 * optional transformation. Copying and comparing work in layers: the operator lets the base handle
 * the type number, then deals with its own code and transformation. Each operator owns its
 * transformation, so copies can change or die independently. The plain type's own-format
 * serialization does nothing and reports 0.
 */
#include "visual/materials/RkMappingType.h"

#include "rkgeom/core/RkgKind.h"

namespace {

constexpr double kTransformationTolerance = 1e-12;

}  // namespace

RkMappingType& RkMappingType::operator=(const RkMappingType& other) {
    if (&other != this) {
        mappingType = other.mappingType;
    }
    return *this;
}

RkMappingType::~RkMappingType() = default;

void RkMappingType::Serialize(RkSerialization& /*stream*/) {}

std::uint32_t RkMappingType::PrepareSerialize(RkSerializationWriteContext& /*context*/) { return 0; }

std::uint32_t RkMappingType::Deserialize(RkDeserialization& /*stream*/) { return 0; }

RKG_DEFINE_CLONE(RkMappingType, RkMappingType)

bool RkMappingType::IsSame(const RkMappingType& other) const { return mappingType == other.mappingType; }

std::uint32_t RkMappingType::Create(std::uint32_t type, RkMappingType*& out) {
    out = new RkMappingType(type);
    return 0;
}

RkMappingOperator::RkMappingOperator(const RkMappingOperator& other)
    : RkMappingType(other), mappingOperator(other.mappingOperator), transformation(other.transformation.Get()) {}

RkMappingOperator& RkMappingOperator::operator=(const RkMappingOperator& other) {
    if (&other != this) {
        RkMappingType::operator=(other);
        mappingOperator = other.mappingOperator;
        // The other operator already holds this transformation, so the owning pointer takes a copy
        // instead of sharing it.
        transformation = other.transformation.Get();
    }
    return *this;
}

RkMappingOperator::~RkMappingOperator() = default;

RKG_DEFINE_CLONE(RkMappingOperator, RkMappingType)

bool RkMappingOperator::IsSame(const RkMappingType& other) const {
    if (!RkMappingType::IsSame(other)) {
        return false;
    }
    // Type 3 is an operator's alone.
    const auto* const op = dynamic_cast<const RkMappingOperator*>(&other);
    // The cast gives null for a plain mapping type, whatever its number, so such an object never
    // equals an operator.
    if (op == nullptr || mappingOperator != op->mappingOperator) {
        return false;
    }
    const RkCartesianTransformation3d* const mine = transformation.Get();
    const RkCartesianTransformation3d* const theirs = op->transformation.Get();
    // Also covers two missing transformations, so the next test only catches the case where just
    // one is missing.
    if (mine == theirs) {
        return true;
    }
    if (mine == nullptr || theirs == nullptr) {
        return false;
    }
    return mine->IsEqual(*theirs, kTransformationTolerance);
}

std::uint32_t RkMappingOperator::Create(std::uint32_t type, std::uint32_t mappingOperatorValue,
                                        RkCartesianTransformation3d* transformationValue, RkMappingOperator*& out) {
    out = nullptr;
    auto* const made = new RkMappingOperator;
    // Replaces the type 3 set by the constructor with the caller's value.
    made->mappingType = type;
    made->mappingOperator = mappingOperatorValue;
    try {
        // Assigning a shared transformation copies it, which may throw. The new operator has no
        // owner yet, so it is deleted before the exception goes on, and the result stays null.
        made->transformation = transformationValue;
    } catch (...) {
        delete made;
        throw;
    }
    out = made;
    return 0;
}
