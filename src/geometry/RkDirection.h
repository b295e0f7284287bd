#pragma once
// A direction, optionally anchored at an origin, shown as a line.
// Members on other floors (see docs/layout.md): serialization/items.

#include <cstdint>

#include "geometry/RkCurve.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"

class RkBrepModel;

// The vector is stored as given (not normalised); the origin is the item's
// own heap block of three doubles, duplicated by copies. Without a curve the
// item shows the line from the origin ((0, 0, 0) without one) along the
// direction.
class PALVEX_API RkDirection : public RkCurve {
public:
    // Direction (0, 0, 0), no origin, no geometry.
    RkDirection() noexcept = default;
    // The origin block (or null) is taken over.
    RkDirection(const double direction[3], double* origin, RkgCurve* curve);
    RkDirection(const RkDirection& other);
    RkDirection& operator=(const RkDirection&) = delete;
    ~RkDirection() override;
    // Forwards to the Direction writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000064, then the curve chain; PRC 234.
    RKG_KIND(RkCurve);
    std::uint32_t GetPRCType() const override;
    // 234, the curve content (its extension block naming 1000064), then
    // Boolean has origin, the origin, the direction and the user data.
    void WritePRC(RkSerialization& stream) override;
    // What follows the type code: the curve content, then the direction's.
    void WriteContent(RkSerialization& stream);
    // The curve's read first; the user data is read as bits in every mode.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Own format: below 3017 a plain curve (1000052 and the curve content),
    // else 1000064 and SerializeContent.
    void Serialize(RkSerialization& stream) override;
    // Up to 3051 the item base content, from 3052 the curve content; then
    // Boolean has-origin, the origin and the direction. 1.
    std::uint32_t SerializeContent(RkSerialization& stream);
    // The content; up to 3051 the line through the origin along the
    // direction becomes the geometry. Below 3017 no direction record exists:
    // 0 with status 1.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // Both a new direction through the copy constructor.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    const double* GetDirection() const noexcept { return direction; }
    // Null without origin.
    const double* GetOrigin() const noexcept { return origin; }
    // The origin, or (0, 0, 0) without one, into `location`; answers it.
    double* GetLocation(double location[3]) const noexcept;

    // As RkCurve::Shrink and RkCurve::Scale.
    std::uint32_t Shrink();
    std::uint32_t Scale(double factor);
    // The body moved by the placement with its origin divided by the current
    // scale, and scaled by the given scale; 200 without body, 20 while the
    // current scale is 0 or not finite (nothing changed).
    std::uint32_t Transform(const RkgAxis2Placement& placement, double scale);
    using RkCurve::Transform;
    // Directions are not converted: 0xFFFFFFFF, out untouched.
    std::uint32_t CreateConverted(const RkBrepConversionOptions& options, RkBrepModel*& out) const;

private:
    double direction[3] = {0.0, 0.0, 0.0};
    double* origin = nullptr;
};
