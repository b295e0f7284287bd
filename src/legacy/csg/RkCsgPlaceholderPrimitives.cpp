#include "legacy/csg/RkCsgPlaceholderPrimitives.h"

#include "base/hooks/RkWriterEntries.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/csg/RkCsgTypeIds.h"

// B-rep primitive.

RkBrepPrimitive::RkBrepPrimitive(const RkBrepPrimitive& other)
    : RkCsgPrimitive(other), BrepModel(other.BrepModel ? new RkBrepModel(*other.BrepModel) : nullptr) {}

RkBrepPrimitive::~RkBrepPrimitive() = default;

std::uint32_t RkBrepPrimitive::Write(void* argument) { return CallWriterEntry(kRkBrepPrimitiveWriter, this, argument); }

std::uint32_t RkBrepPrimitive::GetType() const { return kRkBrepPrimitiveType; }

bool RkBrepPrimitive::IsOfType(std::uint32_t type) const {
    return type == kRkBrepPrimitiveType || RkCsgPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkBrepPrimitive::Clone() const { return new RkBrepPrimitive(*this); }

void RkBrepPrimitive::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    if (!BrepModel) {
        return;
    }
    // Counted: the session's table keeps the system when it enters it, and
    // it goes with this holder when the model keeps another one.
    const RkgCountedPtr<RkCoordinateSystem> system(
        new RkCoordinateSystem(new RkCartesianTransformation3d(transformation)));
    BrepModel->AssignCoordinateSystem(system.GetPointer());
}

// Unsupported primitive.

RkNotSupportedPrimitive::~RkNotSupportedPrimitive() = default;

std::uint32_t RkNotSupportedPrimitive::Write(void* argument) {
    return CallWriterEntry(kRkNotSupportedPrimitiveWriter, this, argument);
}

std::uint32_t RkNotSupportedPrimitive::GetType() const { return kRkNotSupportedPrimitiveType; }

bool RkNotSupportedPrimitive::IsOfType(std::uint32_t type) const {
    return type == kRkNotSupportedPrimitiveType || RkCsgPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkNotSupportedPrimitive::Clone() const { return new RkNotSupportedPrimitive(*this); }

// Feature-typed primitive.

RkPrimitiveWithFeatureType::~RkPrimitiveWithFeatureType() = default;

std::uint32_t RkPrimitiveWithFeatureType::Write(void* argument) {
    return CallWriterEntry(kRkPrimitiveWithFeatureTypeWriter, this, argument);
}

std::uint32_t RkPrimitiveWithFeatureType::GetType() const { return kRkPrimitiveWithFeatureTypeType; }

bool RkPrimitiveWithFeatureType::IsOfType(std::uint32_t type) const {
    return type == kRkPrimitiveWithFeatureTypeType || RkCsgPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkPrimitiveWithFeatureType::Clone() const { return new RkPrimitiveWithFeatureType(*this); }
