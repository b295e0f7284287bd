#include "legacy/csg/RkSweep.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

namespace {

Point3 Transformed(const RkCartesianTransformation3d& t, const Point3& value, bool isPoint) {
    double xyz[3] = {value.x, value.y, value.z};
    (void)t.TransformPoint(xyz, isPoint);
    return Point3(xyz[0], xyz[1], xyz[2]);
}

}  // namespace

RkSweep::~RkSweep() = default;

std::uint32_t RkSweep::Write(void* argument) { return CallWriterEntry(kRkSweepWriter, this, argument); }

std::uint32_t RkSweep::GetType() const { return kRkSweepType; }

bool RkSweep::IsOfType(std::uint32_t type) const { return type == kRkSweepType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkSweep::Clone() const { return new RkSweep(*this); }

void RkSweep::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    palvex::detail::PlaceItemBy(Spine.GetPointer(), transformation);
    palvex::detail::PlaceItemBy(Profile.GetPointer(), transformation);
    const Point3 x = Transformed(transformation, Placement.GetXDirection(), false);
    const Point3 y = Transformed(transformation, Placement.GetYDirection(), false);
    const Point3 origin = Transformed(transformation, Placement.GetOrigin(), true);
    // A degenerate image leaves the placement as it was.
    (void)Placement.Initialize(origin, x, y, 0);
    palvex::detail::PlaceItemBy(AssociatedModel.GetPointer(), transformation);
}

RkVvol::~RkVvol() = default;

std::uint32_t RkVvol::Write(void* argument) { return CallWriterEntry(kRkVvolWriter, this, argument); }

std::uint32_t RkVvol::GetType() const { return kRkVvolType; }

bool RkVvol::IsOfType(std::uint32_t type) const { return type == kRkVvolType || RkSweep::IsOfType(type); }

RkCsgBooleanOperand* RkVvol::Clone() const { return new RkVvol(*this); }

RkPipe::~RkPipe() = default;

std::uint32_t RkPipe::Write(void* argument) { return CallWriterEntry(kRkPipeWriter, this, argument); }

std::uint32_t RkPipe::GetType() const { return kRkPipeType; }

bool RkPipe::IsOfType(std::uint32_t type) const { return type == kRkPipeType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkPipe::Clone() const { return new RkPipe(*this); }

void RkPipe::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    palvex::detail::PlaceItemBy(Spine.GetPointer(), transformation);
}

RkSgenDefinition::~RkSgenDefinition() = default;

std::uint32_t RkSgenDefinition::GetType() const { return kRkSgenDefinitionType; }

bool RkSgenDefinition::IsOfType(std::uint32_t type) const {
    return type == kRkSgenDefinitionType || RkStep::IsOfType(type);
}

RkSgen::~RkSgen() = default;

std::uint32_t RkSgen::Write(void* argument) { return CallWriterEntry(kRkSgenWriter, this, argument); }

std::uint32_t RkSgen::GetType() const { return kRkSgenType; }

bool RkSgen::IsOfType(std::uint32_t type) const {
    // A general sweep is a swept area, not a linear extrusion.
    return type == kRkSgenType || RkSweptAreaSolid::IsOfType(type);
}

RkCsgBooleanOperand* RkSgen::Clone() const { return new RkSgen(*this); }

void RkSgen::AddDefinition(const RkgArray<RkgCountedPtr<RkCurve>>& contours) {
    const RkgCountedPtr<RkSgenDefinition> definition(new RkSgenDefinition);
    definition->Contours = contours;
    Definitions.Append(definition);
}
