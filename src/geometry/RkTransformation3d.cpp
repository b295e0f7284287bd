/*
 * Implements the 3D transformations on top of one matrix that each derived class supplies through
 * GetMatrix. The base derives the cached inverse and the general composition from it. The
 * Cartesian class holds the same matrix as a placement, three factors and behaviour bits, which
 * have to change together, and a change of the matrix must also replace or drop the inverse.
 * Composition and CreateFromMatrix try the Cartesian form first and fall back to the general one
 * when the axes are not orthogonal.
 */
#include "geometry/RkTransformation3d.h"

#include <algorithm>
#include <cmath>

#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgMatrixHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint32_t kNotSupported = 0xFFFFFFFF;
constexpr double kRadiansToDegrees = 180.0 / 3.141592653589793;

bool PointsEqual(const Point3& a, const Point3& b) {
    return AreDoublesEqual(a.x, b.x) && AreDoublesEqual(a.y, b.y) && AreDoublesEqual(a.z, b.z);
}

Point3 AsPoint(const double values[3]) { return Point3(values[0], values[1], values[2]); }

// The angle comes in radians and is compared in degrees; an angle equal to the tolerance still
// passes.
bool AngleWithinTolerance(const Point3& axis, const Point3& direction, double toleranceDegrees) {
    double angle = 0.0;
    Vector3Angle(axis, direction, angle);
    return !(angle * kRadiansToDegrees > toleranceDegrees);
}

}  // namespace

// ---- RkTransformation3d
// Creators allocate through the class operators, which answer null on failure.

RkTransformation3d::RkTransformation3d(const RkTransformation3d& other) : RkMemoryManageableObject(other) {
    CopyCachedInverse(other);
}

RkTransformation3d::~RkTransformation3d() = default;

RKG_DEFINE_ROOT_KIND(RkTransformation3d, kRkMemoryManageableObjectType)

std::uint32_t RkTransformation3d::GetPRCType() const { return 0; }

std::uint32_t RkTransformation3d::Write(void* argument) {
    return CallWriterEntry(kRkTransformation3dWriter, this, argument);
}

void RkTransformation3d::WritePRC(RkSerialization& /*stream*/) {}

std::uint32_t RkTransformation3d::PrepareWritePRC(RkSerializationWriteContext& /*context*/) { return 1; }

std::uint32_t RkTransformation3d::ReadPRC(RkDeserialization& /*stream*/) { return 1; }

double RkTransformation3d::MaxScale() const { return 0.0; }

std::uint32_t RkTransformation3d::TransformPoint(double /*point*/[3], bool /*isPoint*/) const { return kNotSupported; }

std::uint32_t RkTransformation3d::GetMatrix(RkMatrix& /*matrix*/) const { return kNotSupported; }

bool RkTransformation3d::IsIdentity(const double& /*distanceTolerance*/, const double& /*angleTolerance*/,
                                    const double& /*scaleTolerance*/) const {
    return false;
}

bool RkTransformation3d::IsEqual(const RkTransformation3d& /*other*/, double /*tolerance*/) const { return false; }

RkTransformation3d* RkTransformation3d::Clone() const { return nullptr; }

// At the root GetMatrix stores nothing, so the matrix stays the default identity and the answer is
// false.
bool RkTransformation3d::IsMirror() const {
    RkMatrix matrix;
    GetMatrix(matrix);
    return matrix.Determinant() < 0.0;
}

RkTransformation3d* RkTransformation3d::ComposedWith(const RkTransformation3d& other) const {
    RkMatrix left;
    RkMatrix right;
    // The other's matrix goes on the left because points are column vectors and this one is
    // applied first. If this moves by (1, 0, 0) and other scales by 2, the origin ends at (2, 0,
    // 0); the reverse product would give (1, 0, 0).
    other.GetMatrix(left);
    GetMatrix(right);
    return new RkGeneralTransformation3d(left * right);
}

std::uint32_t RkTransformation3d::InverseTransformPoint(double point[3], bool isPoint) {
    if (!cachedInverse && BuildInverse() != 0) {
        return kNotSupported;
    }
    Point3 result;
    Matrix4TransformPoint(*cachedInverse, AsPoint(point), result, isPoint);
    point[0] = result.x;
    point[1] = result.y;
    point[2] = result.z;
    return 0;
}

// The pointer is good only until the cache is replaced or dropped, for example by SetScale, an
// assignment or a successful CombineInPlace, so callers should not keep it across a change.
std::uint32_t RkTransformation3d::GetInverseMatrix(RkMatrix*& inverse) {
    if (!cachedInverse && BuildInverse() != 0) {
        return kNotSupported;
    }
    inverse = cachedInverse.get();
    return 0;
}

std::int32_t RkTransformation3d::BuildInverse() const {
    // Dropped before the attempt, so that a failure leaves no cache instead of an outdated one.
    // The new inverse is stored only once Invert has succeeded.
    cachedInverse.reset();
    auto inverse = std::make_unique<RkMatrix>();
    GetMatrix(*inverse);
    if (!inverse->Invert()) {
        return -1;
    }
    cachedInverse = std::move(inverse);
    return 0;
}

void RkTransformation3d::CopyCachedInverse(const RkTransformation3d& other) {
    // Makes a separate matrix, since each transformation owns its inverse. A source without one
    // clears ours, which would otherwise belong to the former matrix.
    cachedInverse = other.cachedInverse ? std::make_unique<RkMatrix>(*other.cachedInverse) : nullptr;
}

RkTransformation3d* RkTransformation3d::CreateFromMatrix(const RkMatrix& matrix) {
    std::uint8_t behaviour = 0;
    if (matrix.ComputeBehaviour(false, behaviour) != 0) {
        return nullptr;
    }
    if ((behaviour & (kRkTransformNonOrthogonal | kRkTransformHomogeneous)) == 0) {
        // Three axis columns, then the translation in 9 to 11. The bottom row can be left out
        // because the homogeneous bit is clear.
        double columns[12];
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 3; ++r) {
                columns[3 * c + r] = matrix.At(r, c);
            }
        }
        if (RkCartesianTransformation3d* cartesian = RkCartesianTransformation3d::CreateFromColumns(columns)) {
            return cartesian;
        }
    }
    return new RkGeneralTransformation3d(matrix);
}

// ---- RkCartesianTransformation3d

RkCartesianTransformation3d::RkCartesianTransformation3d() noexcept : scale{1.0, 1.0, 1.0}, behaviour(0) {
    Frame3InitDefault(placement);
}

RkCartesianTransformation3d::RkCartesianTransformation3d(const RkgAxis2Placement& newPlacement, bool mirror,
                                                         double uniformScale)
    : placement(newPlacement), scale{1.0, 1.0, 1.0}, behaviour(0) {
    SetPlacementBits();
    // Compared exactly, unlike in SetScaleBits: a factor just off 1.0 is kept and gets its bit.
    if (uniformScale != 1.0) {
        scale[0] = scale[1] = scale[2] = uniformScale;
        behaviour |= kRkTransformUniformScale;
    }
    if (mirror) {
        behaviour |= kRkTransformMirror;
    }
}

// The factors are taken as stored, without the mirror's sign. GetMatrix negates the third one when
// mirror is set, so passing it already negative together with mirror would cancel the reflection.
RkCartesianTransformation3d::RkCartesianTransformation3d(const RkgAxis2Placement& newPlacement,
                                                         const double factors[3], bool mirror)
    : placement(newPlacement), scale{factors[0], factors[1], factors[2]}, behaviour(0) {
    SetPlacementBits();
    SetScaleBits(scale);
    if (mirror) {
        behaviour |= kRkTransformMirror;
    }
}

RkCartesianTransformation3d::RkCartesianTransformation3d(const RkCartesianTransformation3d& other)
    : RkTransformation3d(other),
      placement(other.placement),
      scale{other.scale[0], other.scale[1], other.scale[2]},
      behaviour(other.behaviour) {}

RkCartesianTransformation3d& RkCartesianTransformation3d::operator=(const RkCartesianTransformation3d& other) {
    if (&other == this) {
        return *this;
    }
    placement = other.placement;
    std::copy(other.scale, other.scale + 3, scale);
    behaviour = other.behaviour;
    // The inverse has to follow the placement and factors, or InverseTransformPoint would go on
    // using the former matrix.
    CopyCachedInverse(other);
    return *this;
}

RkCartesianTransformation3d::~RkCartesianTransformation3d() = default;

RKG_DEFINE_KIND(RkCartesianTransformation3d, kRkCartesianTransformation3dType)

std::uint32_t RkCartesianTransformation3d::GetPRCType() const { return 202; }

void RkCartesianTransformation3d::SetPlacementBits() noexcept {
    const Point3& origin = placement.GetOrigin();
    // The limit is on the squared length: 1e-24 stands for a distance of 1e-12.
    if (Vector3Dot(origin, origin) > 1e-24) {
        behaviour |= kRkTransformTranslation;
    } else {
        behaviour &= static_cast<std::uint8_t>(~kRkTransformTranslation);
    }
    // Z needs no test: a reflection is held in bit 4 and not in the placement, so X and Y fix it.
    const bool worldAxes = PointsEqual(placement.GetXDirection(), Point3(1.0, 0.0, 0.0)) &&
                           PointsEqual(placement.GetYDirection(), Point3(0.0, 1.0, 0.0));
    if (worldAxes) {
        behaviour &= static_cast<std::uint8_t>(~kRkTransformRotation);
    } else {
        behaviour |= kRkTransformRotation;
    }
}

// Only adds bits, so callers replacing a scale clear both scale bits beforehand. (1, 1, 1) adds
// none, (2, 2, 2) adds 8 and (1, 1, 2) adds 16.
void RkCartesianTransformation3d::SetScaleBits(const double factors[3]) noexcept {
    if (AreDoublesEqual(factors[0], factors[1]) && AreDoublesEqual(factors[0], factors[2])) {
        if (!AreDoublesEqual(factors[0], 1.0)) {
            behaviour |= kRkTransformUniformScale;
        }
        return;
    }
    behaviour |= kRkTransformNonUniformScale;
}

double RkCartesianTransformation3d::MaxScale() const {
    return IsNonUniformScale() ? std::max({scale[0], scale[1], scale[2]}) : scale[0];
}

// Gives the same result as GetMatrix times the point, without building the matrix. With world
// axes, factors (1, 1, 2) and the mirror bit, (1, 2, 3) becomes (1, 2, -6), and the origin is then
// added for a point. The sum is kept in result until all three inputs have been read.
std::uint32_t RkCartesianTransformation3d::TransformPoint(double point[3], bool isPoint) const {
    Point3 result = Vector3Add(Vector3Scale(placement.GetXDirection(), scale[0] * point[0]),
                               Vector3Scale(placement.GetYDirection(), scale[1] * point[1]));
    result = Vector3Add(result, Vector3Scale(placement.GetZDirection(), scale[2] * MirrorFactor() * point[2]));
    if (isPoint) {
        result = Vector3Add(result, placement.GetOrigin());
    }
    point[0] = result.x;
    point[1] = result.y;
    point[2] = result.z;
    return 0;
}

std::uint32_t RkCartesianTransformation3d::GetMatrix(RkMatrix& matrix) const {
    matrix.SetColumn(0, Vector3Scale(placement.GetXDirection(), scale[0]));
    matrix.SetColumn(1, Vector3Scale(placement.GetYDirection(), scale[1]));
    matrix.SetColumn(2, Vector3Scale(placement.GetZDirection(), scale[2] * MirrorFactor()));
    matrix.SetColumn(3, placement.GetOrigin());
    // Storage is column by column, so the bottom row sits at 3, 7, 11 and 15. It is written in
    // full because the caller's matrix may hold anything.
    matrix[3] = matrix[7] = matrix[11] = 0.0;
    matrix[15] = 1.0;
    return 0;
}

bool RkCartesianTransformation3d::IsIdentity(const double& distanceTolerance, const double& angleTolerance,
                                             const double& scaleTolerance) const {
    // With no bit set the tolerances are not consulted.
    if (behaviour == 0) {
        return true;
    }
    // Has to be answered here: the tests below compare factors by size and look only at X and Y,
    // so they would miss a reflection in Z.
    if (IsMirror()) {
        return false;
    }
    if (IsScaled()) {
        for (const double factor : scale) {
            if (std::fabs(std::fabs(factor) - 1.0) > scaleTolerance) {
                return false;
            }
        }
    }
    const Point3& origin = placement.GetOrigin();
    if (std::sqrt(Vector3Dot(origin, origin)) > distanceTolerance) {
        return false;
    }
    return AngleWithinTolerance(Point3(1.0, 0.0, 0.0), placement.GetXDirection(), angleTolerance) &&
           AngleWithinTolerance(Point3(0.0, 1.0, 0.0), placement.GetYDirection(), angleTolerance);
}

bool RkCartesianTransformation3d::IsEqual(const RkTransformation3d& other, double tolerance) const {
    if (other.IsOfType(kRkCartesianTransformation3dType)) {
        const auto& cartesian = static_cast<const RkCartesianTransformation3d&>(other);
        // The factors are compared as stored, without the mirror's sign, so the mirror bits must
        // agree first.
        if (IsMirror() != cartesian.IsMirror()) {
            return false;
        }
        const RkgAxis2Placement& theirs = cartesian.placement;
        return !(Point3Distance(placement.GetOrigin(), theirs.GetOrigin()) > tolerance ||
                 Point3Distance(placement.GetXDirection(), theirs.GetXDirection()) > tolerance ||
                 Point3Distance(placement.GetYDirection(), theirs.GetYDirection()) > tolerance ||
                 Point3Distance(AsPoint(scale), AsPoint(cartesian.scale)) > tolerance);
    }
    RkMatrix matrix;
    if (GetMatrix(matrix) != 0) {
        return false;
    }
    // With another class only the matrices can be compared, so this one is wrapped as a general
    // transformation for the call.
    return RkGeneralTransformation3d(matrix).IsEqual(other, tolerance);
}

RKG_DEFINE_CLONE(RkCartesianTransformation3d, RkTransformation3d)

bool RkCartesianTransformation3d::IsMirror() const { return (behaviour & kRkTransformMirror) != 0; }

RkTransformation3d* RkCartesianTransformation3d::ComposedWith(const RkTransformation3d& other) const {
    if (other.IsOfType(kRkCartesianTransformation3dType)) {
        // Starts from a copy of other and multiplies this in on the right, which gives other times
        // this, the same order as the base composition.
        auto* combined = new RkCartesianTransformation3d(static_cast<const RkCartesianTransformation3d&>(other));
        if (combined == nullptr) {
            return nullptr;
        }
        if (combined->CombineInPlace(*this)) {
            return combined;
        }
        // A refused product leaves the copy equal to other alone, so it is discarded and the
        // general form is built instead.
        delete combined;
    }
    return RkTransformation3d::ComposedWith(other);
}

std::int32_t RkCartesianTransformation3d::GetUniformScale(double& value) const noexcept {
    if (IsNonUniformScale()) {
        value = std::max({scale[0], scale[1], scale[2]});
        return -1;
    }
    value = scale[0];
    return 0;
}

void RkCartesianTransformation3d::GetScale(double signedScale[3]) const noexcept {
    signedScale[0] = scale[0];
    signedScale[1] = scale[1];
    signedScale[2] = scale[2] * MirrorFactor();
}

void RkCartesianTransformation3d::SetScale(const double signedScale[3]) {
    scale[0] = signedScale[0];
    scale[1] = signedScale[1];
    // Turns the signed factor into the stored one: for a mirror, -3 is stored as 3, and GetMatrix
    // negates it again. The mirror bit itself is not changed here.
    scale[2] = signedScale[2] * MirrorFactor();
    // Both bits are cleared because SetScaleBits only adds; a former non-uniform bit would
    // otherwise survive a uniform scale.
    behaviour &= static_cast<std::uint8_t>(~(kRkTransformUniformScale | kRkTransformNonUniformScale));
    SetScaleBits(signedScale);
    DiscardInverse();
}

void RkCartesianTransformation3d::SetUniformScale(const double& value) {
    scale[0] = scale[1] = value;
    scale[2] = value * MirrorFactor();
    behaviour &= static_cast<std::uint8_t>(~(kRkTransformUniformScale | kRkTransformNonUniformScale));
    if (!AreDoublesEqual(value, 1.0)) {
        behaviour |= kRkTransformUniformScale;
    }
    DiscardInverse();
}

void RkCartesianTransformation3d::SetMirror(bool mirror) noexcept {
    if (IsMirror() == mirror) {
        return;
    }
    behaviour ^= kRkTransformMirror;
    // The sign change and the flipped bit cancel in GetMatrix. The matrix stays the same, so the
    // cached inverse remains valid and is not dropped.
    scale[2] = -scale[2];
}

// A refused product goes unreported here; callers that must know use CombineInPlace.
RkCartesianTransformation3d& RkCartesianTransformation3d::operator*=(const RkCartesianTransformation3d& other) {
    CombineInPlace(other);
    return *this;
}

// Computes into locals until every step that can fail has passed, so false leaves the placement,
// factors and bits untouched. Missing inverses of either operand may have been cached by then.
bool RkCartesianTransformation3d::CombineInPlace(const RkCartesianTransformation3d& other) {
    // A non-uniform scale followed by a rotation shears the axes, and a zero
    // factor flattens them: re-orthogonalising such a product into a placement
    // would change the geometry, so it is refused here.
    RkMatrix left;
    RkMatrix right;
    GetMatrix(left);
    other.GetMatrix(right);
    std::uint8_t productBits = 0;
    // If this scales by (2, 1, 1) and other turns 45 degrees about Z, the product's first two
    // columns are about (1.41, 0.71, 0) and (-1.41, 0.71, 0). Their dot product is -1.5, so no
    // placement can hold them. With the operands exchanged the columns stay orthogonal.
    if ((left * right).ComputeBehaviour(false, productBits) != 0 || (productBits & kRkTransformNonOrthogonal) != 0) {
        return false;
    }
    if (!CachedInverse() && BuildInverse() != 0) {
        return false;
    }
    if (!other.CachedInverse() && other.BuildInverse() != 0) {
        return false;
    }
    // (A B)^-1 = B^-1 A^-1; inverting that gives the product A B.
    auto inverse = std::make_unique<RkMatrix>(*other.CachedInverse());
    // The copy of the other's inverse is the left operand and receives the product. Working on a
    // copy keeps the other's cache intact.
    Matrix4Multiply(*inverse, *CachedInverse());
    RkMatrix product;
    if (!product.Inverse(*inverse)) {
        return false;
    }
    RkgAxis2Placement newPlacement;
    double newScale[3];
    if (!product.Decompose(newPlacement, newScale)) {
        return false;
    }
    placement = newPlacement;
    std::copy(newScale, newScale + 3, scale);
    // Cleared first, since the scale bits and the mirror bit are only added below.
    behaviour = 0;
    SetPlacementBits();
    SetScaleBits(scale);
    // The placement and factors do not record a reflection, so it is taken from the sign of the
    // product's determinant.
    if (product.Determinant() < 0.0) {
        behaviour |= kRkTransformMirror;
    }
    // This is already the inverse of the new matrix, so it replaces the former cache and saves a
    // later inversion.
    SetCachedInverse(std::move(inverse));
    return true;
}

RkCartesianTransformation3d* RkCartesianTransformation3d::CreateFromColumns(const double values[12]) {
    const double determinant = Determinant3(values);
    // The limit is absolute, not relative to the size of the columns: a uniform scale of 1e-5 has
    // determinant 1e-15 and is refused, although its axes are orthogonal.
    if (std::fabs(determinant) < 1e-12) {
        return nullptr;
    }
    Point3 x = AsPoint(values);
    Point3 y = AsPoint(values + 3);
    const Point3 z = AsPoint(values + 6);
    // The lengths must be taken before x and y are normalised in place. They are never negative,
    // so a reflection survives only in the mirror flag.
    const double factors[3] = {std::sqrt(Vector3Dot(x, x)), std::sqrt(Vector3Dot(y, y)), std::sqrt(Vector3Dot(z, z))};
    if (Vector3Normalize(x) != 0 || Vector3Normalize(y) != 0) {
        return nullptr;
    }
    // Rebuilds Y at a right angle to X within their common plane: x = (1, 0, 0) and y = (0.6, 0.8,
    // 0) give the normal (0, 0, 1) and then y = (0, 1, 0).
    Point3 normal = Vector3Cross(x, y);
    Vector3Normalize(normal);
    y = Vector3Cross(normal, x);
    RkgAxis2Placement newPlacement;
    newPlacement.Initialize(AsPoint(values + 9), x, y, 0);
    // The rebuilt axes are right-handed, so a negative determinant becomes the mirror flag.
    // Columns (1, 0, 0), (0, 1, 0), (0, 0, -3) give factors (1, 1, 3) and mirror, from which
    // GetMatrix restores the third column (0, 0, -3).
    return new RkCartesianTransformation3d(newPlacement, factors, !(determinant > 0.0));
}

// ---- RkGeneralTransformation3d

RkGeneralTransformation3d::RkGeneralTransformation3d(const RkMatrix& newMatrix) noexcept : matrix(newMatrix) {}

RkGeneralTransformation3d& RkGeneralTransformation3d::operator=(const RkTransformation3d& other) {
    if (&other != this) {
        other.GetMatrix(matrix);
    }
    // Runs for a self-assignment too, which costs no more than a rebuild on the next use.
    DiscardInverse();
    return *this;
}

RkGeneralTransformation3d::~RkGeneralTransformation3d() = default;

RKG_DEFINE_KIND(RkGeneralTransformation3d, kRkGeneralTransformation3dType)

std::uint32_t RkGeneralTransformation3d::GetPRCType() const { return 207; }

// This is the geometric mean of the scales, not the largest: factors (1, 1, 8) give 2 here, where
// the Cartesian class answers 8. A flat matrix answers 1.0, so callers get no zero scale.
double RkGeneralTransformation3d::MaxScale() const {
    const double root = std::cbrt(std::fabs(matrix.UpperDeterminant()));
    return root == 0.0 ? 1.0 : root;
}

std::uint32_t RkGeneralTransformation3d::TransformPoint(double point[3], bool isPoint) const {
    Point3 result;
    // The result is a separate point because point is both the input and the output.
    Matrix4TransformPoint(matrix, AsPoint(point), result, isPoint);
    point[0] = result.x;
    point[1] = result.y;
    point[2] = result.z;
    return 0;
}

std::uint32_t RkGeneralTransformation3d::GetMatrix(RkMatrix& target) const {
    target = matrix;
    return 0;
}

bool RkGeneralTransformation3d::IsIdentity(const double& distanceTolerance, const double& /*angleTolerance*/,
                                           const double& scaleTolerance) const {
    if (Matrix4IsIdentity(matrix)) {
        return true;
    }
    // A quick rejection by volume. Factors (2, 0.5, 1) have determinant 1 and pass it, so the
    // matrix comparison below still has to decide.
    if (std::fabs(MaxScale() - 1.0) > scaleTolerance) {
        return false;
    }
    // The distance tolerance serves for the whole matrix, rotation part included; the angle
    // tolerance has no effect in this class.
    return matrix.IsEqual(RkMatrix(), distanceTolerance);
}

// Compares matrices whatever the other's class, so a Cartesian and a general transformation with
// the same matrix are equal.
bool RkGeneralTransformation3d::IsEqual(const RkTransformation3d& other, double tolerance) const {
    RkMatrix theirs;
    other.GetMatrix(theirs);
    return matrix.IsEqual(theirs, tolerance);
}

RKG_DEFINE_CLONE(RkGeneralTransformation3d, RkTransformation3d)

std::uint8_t RkGeneralTransformation3d::Behaviour() const { return 0; }

// Each class overrides Write to name its own entry; the inherited one would dispatch to the root's
// writer.
std::uint32_t RkCartesianTransformation3d::Write(void* argument) { return CallWriterEntry(kRkCartesianTransformation3dWriter, this, argument); }

std::uint32_t RkGeneralTransformation3d::Write(void* argument) { return CallWriterEntry(kRkGeneralTransformation3dWriter, this, argument); }
