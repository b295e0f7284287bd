#pragma once
// Surface recognisers: for the surface of a face, the construction entities
// that show how it is placed (axis systems, axes, circles, apices, centres),
// appended to the caller's list as representation items.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkCoordinateSystem;
class RkRepresentationItem;
class RkgCurve;
class RkgSurface;

using RkSurfaceExtractorResults = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// One run over one surface. Every entity gets the item's coordinate system,
// its name (the "STEP" catalogue's text for its key, or the plain default)
// and one reference in Results.
class PALVEX_API RkSurfaceExtractor : public RkgCountedObject {
public:
    ~RkSurfaceExtractor() override;

    // 0 when done (also when nothing was built), 0xFFFFFFFF when a defining
    // value or a required curve is missing; entities made before stay.
    virtual std::uint32_t Extract() = 0;

    const RkgSurface* Surface = nullptr;
    double Tolerance = 0.0;
    RkCoordinateSystem* CoordinateSystem = nullptr;
    RkSurfaceExtractorResults* Results = nullptr;
    const Box3* Box = nullptr;
    std::uint8_t AxisOption = 0;

protected:
    RkSurfaceExtractor() noexcept = default;

    // Gives the entity the coordinate system and the name (key null: the
    // plain text; text null: unnamed; onlyIfUnnamed: kept when it has one)
    // and appends it.
    void Create(RkRepresentationItem* entity, const char16_t* key, const char16_t* text,
                bool onlyIfUnnamed = false) const;
    // The same for a new curve item adopting the curve (nothing for null).
    void CreateCurve(const RkgCountedPtr<RkgCurve>& curve, const char16_t* key, const char16_t* text,
                     bool onlyIfUnnamed = false) const;
    // A line item from a to b; false (nothing made) when no line is built.
    bool CreateLine(const Point3& a, const Point3& b, const char16_t* key, const char16_t* text) const;
    void CreatePoint(const Point3& point, const char16_t* key, const char16_t* text) const;
};

class PALVEX_API RkgPlaneExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

class PALVEX_API RkgCylinderExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

class PALVEX_API RkgConeExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

class PALVEX_API RkgSphereExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

class PALVEX_API RkgTorusExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

// Offset: the basis's own recogniser (nested, without AxisOption), else a
// one-face model of the basis; the offset line where the basis is curved.
class PALVEX_API RkgOffsetSurfaceExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

class PALVEX_API RkgSurfOfRevolutionExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

class PALVEX_API RkgSurfOfExtrusionExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

class PALVEX_API RkgRuledSurfaceExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

class PALVEX_API RkgPipeExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

// The blend between two bound surfaces: its spine.
class PALVEX_API RkgBlendXtExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

// The blend of three curves: its rail and spine, unconverted.
class PALVEX_API RkgBlendProeNeuExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

// The sectioned fillet: its spine and two rails.
class PALVEX_API RkgGenericFilletCatiaExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

// A patch bounded like a cylinder or cone (two circles in parallel planes,
// two straight sides at one angle to the centre line): a copy of the first
// circle and the line between the centres; nothing otherwise.
class PALVEX_API RkgBSplineSurfaceExtractor : public RkSurfaceExtractor {
public:
    std::uint32_t Extract() override;
};

// The recogniser of the surface's kind, holding the arguments, AxisOption
// 0, count 0; null for a null surface or a kind without recogniser.
PALVEX_API RkSurfaceExtractor* CreateSurfaceExtractor(const RkgSurface* surface, double tolerance,
                                                      RkCoordinateSystem* coordinateSystem,
                                                      RkSurfaceExtractorResults* results, const Box3* const* box);

// Runs the recogniser of the surface's kind once (AxisOption set when asked)
// and answers its status; 0xFFFFFFFF, nothing made, without one.
PALVEX_API std::uint32_t RunSurfaceExtractor(const RkgSurface* surface, double tolerance,
                                             RkCoordinateSystem* coordinateSystem, RkSurfaceExtractorResults* results,
                                             const Box3* const* box, std::uint8_t axisOption);

namespace palvex::detail {

// The small vector steps the recognisers share: a point moved along a
// direction, a length, and the unit vector (the zero vector for one without
// length).
inline Point3 Along(const Point3& origin, const Point3& direction, double length) {
    return Point3(origin.x + direction.x * length, origin.y + direction.y * length, origin.z + direction.z * length);
}
inline double Length(const Point3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline Point3 Unit(const Point3& v) {
    const double length = Length(v);
    return length > 0.0 ? Point3(v.x / length, v.y / length, v.z / length) : Point3(0, 0, 0);
}

}  // namespace palvex::detail

// The box corners projected on the axis: near and far are those nearest and
// farthest from the origin (measured from it, not along the axis); both
// keep the caller's values when no corner projects, and without a box or
// with an invalid one. 0.
PALVEX_API std::uint32_t ProjectBoxOnAxis(const Box3* box, const Point3& origin, const Point3& direction, Point3& near,
                                          Point3& far);
