#include "legacy/csg/RkSweptAreaSolid.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

RkSweptAreaSolid::~RkSweptAreaSolid() = default;

std::uint32_t RkSweptAreaSolid::GetType() const { return kRkSweptAreaSolidType; }

bool RkSweptAreaSolid::IsOfType(std::uint32_t type) const {
    return type == kRkSweptAreaSolidType || RkCsgPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkSweptAreaSolid::Clone() const { return new RkSweptAreaSolid(*this); }

void RkSweptAreaSolid::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    for (std::uint32_t i = 0; i < Profiles.size; ++i) {
        palvex::detail::PlaceItemBy(Profiles.data[i].GetPointer(), transformation);
    }
}

RkSolidOfLinearExtrusion::~RkSolidOfLinearExtrusion() = default;

std::uint32_t RkSolidOfLinearExtrusion::Write(void* argument) {
    return CallWriterEntry(kRkSolidOfLinearExtrusionWriter, this, argument);
}

std::uint32_t RkSolidOfLinearExtrusion::GetType() const { return kRkSolidOfLinearExtrusionType; }

bool RkSolidOfLinearExtrusion::IsOfType(std::uint32_t type) const {
    return type == kRkSolidOfLinearExtrusionType || RkSweptAreaSolid::IsOfType(type);
}

RkCsgBooleanOperand* RkSolidOfLinearExtrusion::Clone() const { return new RkSolidOfLinearExtrusion(*this); }

const Point3* RkSolidOfLinearExtrusion::AxisDirection() const { return &Direction; }

RkTruncatedPrism::~RkTruncatedPrism() = default;

std::uint32_t RkTruncatedPrism::Write(void* argument) {
    return CallWriterEntry(kRkTruncatedPrismWriter, this, argument);
}

std::uint32_t RkTruncatedPrism::GetType() const { return kRkTruncatedPrismType; }

bool RkTruncatedPrism::IsOfType(std::uint32_t type) const {
    return type == kRkTruncatedPrismType || RkSolidOfLinearExtrusion::IsOfType(type);
}

RkCsgBooleanOperand* RkTruncatedPrism::Clone() const { return new RkTruncatedPrism(*this); }

void RkTruncatedPrism::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    RkSweptAreaSolid::ApplyTransformation(transformation);
}

RkSolidOfRevolution::~RkSolidOfRevolution() = default;

std::uint32_t RkSolidOfRevolution::Write(void* argument) {
    return CallWriterEntry(kRkSolidOfRevolutionWriter, this, argument);
}

std::uint32_t RkSolidOfRevolution::GetType() const { return kRkSolidOfRevolutionType; }

bool RkSolidOfRevolution::IsOfType(std::uint32_t type) const {
    return type == kRkSolidOfRevolutionType || RkSweptAreaSolid::IsOfType(type);
}

RkCsgBooleanOperand* RkSolidOfRevolution::Clone() const { return new RkSolidOfRevolution(*this); }

const Point3* RkSolidOfRevolution::AxisDirection() const { return &RevolutionAxis; }
