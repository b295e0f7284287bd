/*
 * Builds and maintains a direction item whose visible geometry is a curve held by the base class.
 * The constructor adopts a given curve or derives a line from the origin and the vector; shrinking
 * and scaling then act on the base's curve, while a placement goes to the wire body in the
 * context's unit. The stored vector and origin are not updated by these operations.
 */
#include "geometry/RkDirection.h"

#include <algorithm>
#include <cmath>

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

constexpr std::uint32_t kDirectionPRCType = 234;

}  // namespace

RkDirection::RkDirection(const double given[3], double* ownOrigin, RkgCurve* curve)
    : RkCurve(curve), origin(ownOrigin) {
    std::copy(given, given + 3, direction);
    if (curve != nullptr) {
        // A given curve is taken as it is, even if it does not match the vector or the origin.
        return;
    }
    const Point3 start = origin != nullptr ? Point3(origin[0], origin[1], origin[2]) : Point3(0, 0, 0);
    RkgCountedPtr<RkgCurve> line;
    // A failing status leaves the item without a curve, and the constructor does not report it.
    if (MakeLine(start, Point3(direction[0], direction[1], direction[2]), line) == 0) {
        (void)SetCurve(line.GetPointer());
    }
}

RkDirection::RkDirection(const RkDirection& other) : RkCurve(other) {
    std::copy(other.direction, other.direction + 3, direction);
    if (other.origin != nullptr) {
        // The destructor deletes this block, so each copy needs its own; sharing it would free it
        // twice.
        origin = new double[3];
        std::copy(other.origin, other.origin + 3, origin);
    }
}

RkDirection::~RkDirection() { delete[] origin; }

RKG_DEFINE_KIND(RkDirection, kRkDirectionType)

std::uint32_t RkDirection::GetPRCType() const { return kDirectionPRCType; }

RKG_DEFINE_CLONE(RkDirection, RkRepresentationItem)

RkRepresentationItem* RkDirection::ShallowCopy() const { return new RkDirection(*this); }

std::uint32_t RkDirection::Shrink() { return RkCurve::Shrink(); }

std::uint32_t RkDirection::Scale(double factor) { return RkCurve::Scale(factor); }

std::uint32_t RkDirection::Transform(const RkgAxis2Placement& placement, double scale) {
    RkSingleWireBody* const body = SingleWireBody()->GetPointer();
    if (body == nullptr) {
        return 200;
    }
    // The body works in the context's unit, so the origin is brought into it.
    const double current = CurrentScale();
    if (!std::isfinite(current) || current == 0.0) {
        return 20;
    }
    // Only the origin is a length; the axis directions carry no unit. With a current scale of 2,
    // an origin of (4, 0, 0) reaches the body as (2, 0, 0).
    const double inverse = 1.0 / current;
    const Point3& given = placement.GetOrigin();
    const Point3 scaledOrigin(given.x * inverse, given.y * inverse, given.z * inverse);
    RkgAxis2Placement local;
    (void)local.Initialize(scaledOrigin, placement.GetXDirection(), placement.GetYDirection(), 0);
    return body->Transform(local, scale);
}

std::uint32_t RkDirection::CreateConverted(const RkBrepConversionOptions& /*options*/, RkBrepModel*& /*out*/) const {
    return 0xFFFFFFFF;
}

std::uint32_t RkDirection::Write(void* argument) { return CallWriterEntry(kRkDirectionWriter, this, argument); }
