/*
 * Keeps an affine map as behaviour bits with a frame and scales, beside a ready row-major matrix
 * that the point and vector transforms read directly. SetRigid and SetAffine both end in
 * SetColumns, which classifies the map from its three columns and rewrites the members;
 * ComposeWith multiplies two maps and goes through SetAffine. FromMembers instead stores the bits
 * it is given. Code that changes the bits, frame or scales must refresh the matrix, or evaluation
 * uses the old map. The free placement functions at the end carry scale in the axis lengths
 * instead.
 */
#include "rkgeom/core/RkgTransformation.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Relative tolerance: dot products are measured against the product of the column lengths, so the
// orthogonality test does not depend on the map's scale.
constexpr double kOrthoTolerance = 1e-12;

Point3 Column(const double m[9], int c) { return Point3(m[c], m[3 + c], m[6 + c]); }

void SetColumn(double m[9], int c, const Point3& v) {
    m[c] = v.x;
    m[3 + c] = v.y;
    m[6 + c] = v.z;
}

// The product is gathered in r first, so out may be the same array as a or b.
void Multiply(const double a[9], const double b[9], double out[9]) {
    double r[9];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
        }
    }
    for (int k = 0; k < 9; ++k) {
        out[k] = r[k];
    }
}

// The 1.0 in the bound keeps it from vanishing near zero. Near 1 the bound is about 3e-12, so 1
// and 1 + 2e-12 count as equal.
bool Near(double a, double b) { return std::fabs(a - b) <= kOrthoTolerance * (1.0 + std::fabs(a) + std::fabs(b)); }

// v / length; a unit length (the common rigid frame) divides by nothing,
// which is the same value.
Point3 Unit(const Point3& v, double length) { return length == 1.0 ? v : Vector3Divide(v, length); }

}  // namespace

Point3 AffineApply(const double m[9], const Point3& v) { return palvex::detail::LinearApply(m, v); }

void PlacementScaleAffine(const RkgAxis2Placement& placement, const Point3* scaleVector, double matrix[9],
                          Point3& translation) {
    // A null scale means 1 per axis. Each scale multiplies a whole column, so it acts along the
    // placement's own axis before the axes turn the point.
    const Point3 s = scaleVector != nullptr ? *scaleVector : Point3(1.0, 1.0, 1.0);
    SetColumn(matrix, 0, Vector3Scale(placement.GetXDirection(), s.x));
    SetColumn(matrix, 1, Vector3Scale(placement.GetYDirection(), s.y));
    SetColumn(matrix, 2, Vector3Scale(placement.GetZDirection(), s.z));
    translation = placement.GetOrigin();
}

RkgTransformation::RkgTransformation() noexcept
    : behaviour(0), placement(), matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}, scaleVector(1, 1, 1), scale(1.0),
      homogeneous{0, 0, 0, 1} {}

// Has no initialiser list because SetColumns assigns the members on both its paths; a new member
// has to be set there as well.
RkgTransformation::RkgTransformation(const RkgAxis2Placement& frame) noexcept { SetRigid(frame); }

void RkgTransformation::SetRigid(const RkgAxis2Placement& frame) noexcept {
    // The frame's axes are the map's columns (PlacementScaleAffine without a
    // scale); every member is written once, without the identity first. The
    // columns are copies: the frame may be this transformation's own.
    const Point3 s(1.0, 1.0, 1.0);
    SetColumns(Vector3Scale(frame.GetXDirection(), s.x), Vector3Scale(frame.GetYDirection(), s.y),
               Vector3Scale(frame.GetZDirection(), s.z), Point3(frame.GetOrigin()));
}

RkgTransformation RkgTransformation::FromMembers(std::uint8_t bits, const RkgAxis2Placement& frame,
                                                 const double columns[9], const Point3& scales, double factor,
                                                 const double terms[4]) noexcept {
    RkgTransformation t;
    t.behaviour = bits;
    t.placement = frame;
    for (int k = 0; k < 9; ++k) {
        t.matrix[k] = columns[k];
    }
    t.scaleVector = scales;
    t.scale = factor;
    for (int k = 0; k < 4; ++k) {
        t.homogeneous[k] = terms[k];
    }
    // An orthogonal form's linear part follows from its frame and scales; the
    // stored columns belong to the non-orthogonal form only.
    if ((bits & kNonOrthogonal) == 0) {
        t.CacheLinearPart();
    }
    return t;
}

// The stored factor may be negative when it comes through FromMembers, while a length factor is a
// magnitude. A non-uniform scale has no single factor and gets 1 here, so check IsSimilarity
// first.
double RkgTransformation::GetLengthFactor() const noexcept {
    return (behaviour & kUniformScale) != 0 ? std::fabs(scale) : 1.0;
}

void RkgTransformation::GetAffine(double m[9], Point3& translation) const noexcept {
    // Goes through GetTranslation because a stored frame can have an origin while the translate
    // bit is clear; the translation is then zero.
    translation = GetTranslation();
    for (int k = 0; k < 9; ++k) {
        m[k] = matrix[k];
    }
}

// When both scale bits are set, the per-axis scales win over the uniform one. The frame's origin
// is discarded, since the matrix holds the linear part alone.
void RkgTransformation::CacheLinearPart() noexcept {
    Point3 s(1.0, 1.0, 1.0);
    if ((behaviour & kNonUniformScale) != 0) {
        s = scaleVector;
    } else if ((behaviour & kUniformScale) != 0) {
        s = Point3(scale, scale, scale);
    }
    Point3 unused;
    PlacementScaleAffine(placement, &s, matrix, unused);
}

void RkgTransformation::SetAffine(const double m[9], const Point3& translation) noexcept {
    // The members are reset before the map is read: a map or translation
    // read from this transformation's own members reads the reset ones.
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    // One past the last byte, so the overlap test works on half-open ranges and an array that
    // merely touches this object does not count. Passing this object's own GetLinearPart() does
    // count, and the result then has an identity linear part.
    const std::uintptr_t end = self + sizeof *this;
    const auto within = [self, end](const void* p, std::size_t size) {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        return at + size > self && at < end;
    };
    if (within(m, 9 * sizeof(double)) || within(&translation, sizeof translation)) {
        *this = RkgTransformation();
    }
    SetColumns(Column(m, 0), Column(m, 1), Column(m, 2), translation, m);
}

void RkgTransformation::SetColumns(const Point3& c0, const Point3& c1, const Point3& c2, const Point3& translation,
                                   const double* given) noexcept {
    const double l0 = std::sqrt(Vector3Dot(c0, c0));
    const double l1 = std::sqrt(Vector3Dot(c1, c1));
    const double l2 = std::sqrt(Vector3Dot(c2, c2));
    // A zero-length column would pass the dot product tests as 0 <= 0, so the length tests send it
    // to the non-orthogonal form. NaN fails the comparisons and lands there too.
    const bool orthogonal = std::fabs(Vector3Dot(c0, c1)) <= kOrthoTolerance * l0 * l1 &&
                            std::fabs(Vector3Dot(c1, c2)) <= kOrthoTolerance * l1 * l2 &&
                            std::fabs(Vector3Dot(c0, c2)) <= kOrthoTolerance * l0 * l2 && l0 > 0 && l1 > 0 && l2 > 0;
    const bool moved = translation.x != 0.0 || translation.y != 0.0 || translation.z != 0.0;
    const Point3 origin = translation;
    behaviour = moved ? kTranslate : 0;
    scaleVector = Point3(1, 1, 1);
    scale = 1.0;
    homogeneous[0] = 0;
    homogeneous[1] = 0;
    homogeneous[2] = 0;
    homogeneous[3] = 1;
    if (!orthogonal) {
        behaviour |= kNonOrthogonal;
        if (given != nullptr) {
            for (int k = 0; k < 9; ++k) {
                matrix[k] = given[k];
            }
        } else {
            SetColumn(matrix, 0, c0);
            SetColumn(matrix, 1, c1);
            SetColumn(matrix, 2, c2);
        }
        // Here the frame holds the columns' directions without their lengths and need not be
        // orthogonal; the matrix is what gets applied.
        placement.SetFrame(origin, Unit(c0, l0), Unit(c1, l1), Unit(c2, l2));
        return;
    }
    const Point3 x = Unit(c0, l0);
    const Point3 y = Unit(c1, l1);
    const Point3 z = Unit(c2, l2);
    placement.SetFrame(origin, x, y, z);
    // The axes have unit length, so a diagonal of ones is enough to mean no rotation. A flip of X
    // alone has x.x = -1 and so sets the rotate bit together with the mirror bit below.
    if (x.x != 1.0 || y.y != 1.0 || z.z != 1.0) {
        behaviour |= kRotate;
    }
    if (Vector3Dot(Vector3Cross(x, y), z) < 0.0) {
        behaviour |= kMirror;
    }
    // The linear part as CacheLinearPart derives it: the unit axes times
    // the scales the behaviour keeps (1 without one).
    Point3 s(1.0, 1.0, 1.0);
    // Lengths 2, 2, 2 give a uniform scale of 2, and 2, 2, 3 a per-axis scale (2,2,3). Lengths
    // within tolerance of 1 set no scale bit, and the matrix then takes the unit axes. Lengths
    // carry no sign, so a reflection stays in the axes and the mirror bit.
    if (Near(l0, l1) && Near(l1, l2)) {
        if (!Near(l0, 1.0)) {
            behaviour |= kUniformScale;
            scale = l0;
            s = Point3(l0, l0, l0);
        }
    } else {
        behaviour |= kNonUniformScale;
        scaleVector = Point3(l0, l1, l2);
        s = scaleVector;
    }
    SetColumn(matrix, 0, Vector3Scale(x, s.x));
    SetColumn(matrix, 1, Vector3Scale(y, s.y));
    SetColumn(matrix, 2, Vector3Scale(z, s.z));
}

Point3 RkgTransformation::TransformVector(const Point3& vector) const noexcept {
    return palvex::detail::LinearApply(matrix, vector);
}

Point3 RkgTransformation::TransformPoint(const Point3& point) const noexcept {
    return Vector3Add(palvex::detail::LinearApply(matrix, point), GetTranslation());
}

// The further map is applied after this one, so its matrix stands on the left and also acts on the
// old translation. An old translation (1,0,0) with a further scale of 2 and origin (0,0,5), axes
// unturned, becomes (2,0,5). Both maps are copied to locals first, so SetAffine does not see its
// own members as input.
void RkgTransformation::ComposeWith(const RkgAxis2Placement& further, const Point3* scaleVector) noexcept {
    double outer[9];
    Point3 outerT;
    PlacementScaleAffine(further, scaleVector, outer, outerT);
    double inner[9];
    Point3 innerT;
    GetAffine(inner, innerT);
    double m[9];
    Multiply(outer, inner, m);
    SetAffine(m, Vector3Add(AffineApply(outer, innerT), outerT));
}

double RkgTransformation::ExtractUniformScale() noexcept {
    if ((behaviour & kUniformScale) == 0 || !IsSimilarity()) {
        return 1.0;
    }
    const double factor = std::fabs(scale);
    // The bit and the factor are cleared before CacheLinearPart, which reads them to rebuild the
    // matrix. The translation is left unscaled: x -> 2x + t becomes x -> x + t and 2 is returned.
    behaviour &= static_cast<std::uint8_t>(~kUniformScale);
    scale = 1.0;
    CacheLinearPart();
    return factor;
}

namespace {

// Negative scales are accepted, as they only mirror an axis; a zero would collapse one.
bool UsableScale(const Point3& s) {
    return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && s.x != 0.0 && s.y != 0.0 &&
           s.z != 0.0;
}

}  // namespace

std::int32_t MakeScaledPlacement(RkgAxis2Placement& out, const RkgAxis2Placement& placement, const Point3& scale) {
    if (!UsableScale(scale)) {
        return RkgStatusBadArgument;
    }
    // The scaled axes are stored as they are, so the result's axes are in general not unit
    // vectors. A refused scale returns earlier and leaves out as it was.
    out.SetFrame(placement.GetOrigin(), Vector3Scale(placement.GetXDirection(), scale.x),
                 Vector3Scale(placement.GetYDirection(), scale.y), Vector3Scale(placement.GetZDirection(), scale.z));
    return RkgStatusSuccess;
}

std::int32_t CopyPlacement(RkgAxis2Placement& out, const RkgAxis2Placement& placement) {
    out = placement;
    return RkgStatusSuccess;
}

std::int32_t ComposePlacement(RkgAxis2Placement& placement, const RkgAxis2Placement& further, const Point3* scale) {
    if (scale != nullptr && !UsableScale(*scale)) {
        return RkgStatusBadArgument;
    }
    double m[9];
    Point3 t;
    PlacementScaleAffine(further, scale, m, t);
    // Only the origin takes the translation t; the axes take the linear part and gather its scale.
    // With a further frame at identity and scale (3,1,1), an X axis (1,0,0) becomes (3,0,0). The
    // map was worked out beforehand, so further may be the placement itself.
    placement.SetFrame(Vector3Add(AffineApply(m, placement.GetOrigin()), t), AffineApply(m, placement.GetXDirection()),
                       AffineApply(m, placement.GetYDirection()), AffineApply(m, placement.GetZDirection()));
    return RkgStatusSuccess;
}
