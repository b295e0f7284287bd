#pragma once
// The transformation a curve or surface carries: the PRC behaviour byte with
// its members, read as one affine map (matrix and translation) when applied.

#include <cstdint>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkgTransformation {
public:
    static constexpr std::uint8_t kTranslate = 0x01;
    static constexpr std::uint8_t kRotate = 0x02;
    static constexpr std::uint8_t kMirror = 0x04;
    static constexpr std::uint8_t kUniformScale = 0x08;
    static constexpr std::uint8_t kNonUniformScale = 0x10;
    static constexpr std::uint8_t kNonOrthogonal = 0x20;
    static constexpr std::uint8_t kHomogeneous = 0x40;

    // The identity (behaviour 0).
    RkgTransformation() noexcept;
    // The rigid placement (a mirrored frame sets the mirror bit).
    explicit RkgTransformation(const RkgAxis2Placement& placement) noexcept;
    // Becomes RkgTransformation(placement) in place: a holder then sets its
    // own member without a temporary and its copy.
    void SetRigid(const RkgAxis2Placement& placement) noexcept;

    std::uint8_t GetBehaviour() const noexcept { return behaviour; }
    // Origin and unit axes; the scale is apart.
    const RkgAxis2Placement& GetPlacement() const noexcept { return placement; }
    const Point3& GetScaleVector() const noexcept { return scaleVector; }
    double GetScale() const noexcept { return scale; }
    bool IsIdentity() const noexcept { return behaviour == 0; }
    bool IsHomogeneous() const noexcept { return (behaviour & kHomogeneous) != 0; }
    // Rotation, mirror and translation with one scale magnitude: distances
    // scale by GetLengthFactor().
    bool IsSimilarity() const noexcept { return (behaviour & (kNonUniformScale | kNonOrthogonal | kHomogeneous)) == 0; }
    double GetLengthFactor() const noexcept;

    // Row-major 3x3 linear part and translation.
    void GetAffine(double matrix[9], Point3& translation) const noexcept;
    // The same linear part and translation, kept ready for evaluation loops.
    const double* GetLinearPart() const noexcept { return matrix; }
    Point3 GetTranslation() const noexcept {
        return (behaviour & kTranslate) != 0 ? placement.GetOrigin() : Point3();
    }
    // Sets the members from an affine map, choosing the narrowest behaviour.
    void SetAffine(const double matrix[9], const Point3& translation) noexcept;

    Point3 TransformPoint(const Point3& point) const noexcept;
    Point3 TransformVector(const Point3& vector) const noexcept;

    // This becomes placement o scale o this (scale per axis, or none).
    void ComposeWith(const RkgAxis2Placement& further, const Point3* scaleVector) noexcept;

    // Takes the uniform scale out (answers its magnitude, 1 when none) and
    // keeps the rotation, mirror and translation; non-similarities answer 1
    // and stay whole.
    double ExtractUniformScale() noexcept;

    // The members as a stream stores them: the non-orthogonal columns X, Y, Z
    // (row-major storage) and the four homogeneous terms.
    const double* GetMatrix() const noexcept { return matrix; }
    const double* GetHomogeneous() const noexcept { return homogeneous; }
    // The behaviour byte with its members as given, unchecked: a stream's
    // transformation is kept as stored, never recomputed (an orthogonal
    // form's linear part is derived from its frame and scales).
    static RkgTransformation FromMembers(std::uint8_t behaviour, const RkgAxis2Placement& placement,
                                         const double matrix[9], const Point3& scaleVector, double scale,
                                         const double homogeneous[4]) noexcept;

private:
    // Fills matrix from the members of an orthogonal form.
    void CacheLinearPart() noexcept;
    // SetAffine on the map's columns, writing every member; given is the
    // map itself when the columns came from one (a non-orthogonal form keeps
    // it as given).
    void SetColumns(const Point3& c0, const Point3& c1, const Point3& c2, const Point3& translation,
                    const double* given = nullptr) noexcept;

    std::uint8_t behaviour;
    RkgAxis2Placement placement;
    // The linear part, row-major: columns X, Y, Z of the non-orthogonal form
    // as given, else the axes times their scales (derived, kept in step by
    // every member that changes the others).
    double matrix[9];
    Point3 scaleVector;
    double scale;
    double homogeneous[4];
};

// The affine map of placement o scale (scale per axis, or none) as matrix and
// translation; shared by every Transform.
PALVEX_API void PlacementScaleAffine(const RkgAxis2Placement& placement, const Point3* scaleVector, double matrix[9],
                                     Point3& translation);
PALVEX_API Point3 AffineApply(const double matrix[9], const Point3& vector);

namespace palvex::detail {

// AffineApply's product, inline for the evaluation loops.
inline Point3 LinearApply(const double m[9], const Point3& v) {
    return Point3(m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                  m[6] * v.x + m[7] * v.y + m[8] * v.z);
}

}  // namespace palvex::detail

// Placements that scale: their axes carry the scale, so ToGlobal scales then
// places. Each answers 0, or 9001 for a zero or non-finite scale.

// out(p) = placement(scale * p), scale per axis.
PALVEX_API std::int32_t MakeScaledPlacement(RkgAxis2Placement& out, const RkgAxis2Placement& placement,
                                            const Point3& scale);
PALVEX_API std::int32_t CopyPlacement(RkgAxis2Placement& out, const RkgAxis2Placement& placement);
// placement becomes further o scale o placement: first the given placement,
// then the further one (scale per axis, or none).
PALVEX_API std::int32_t ComposePlacement(RkgAxis2Placement& placement, const RkgAxis2Placement& further,
                                         const Point3* scale);
