#pragma once
// The 3D transformations of PRC: the abstract root, the Cartesian
// transformation (placement, scale, behaviour bits) and the general one (a
// free 4x4 matrix). Every operation is defined through the transformation's
// matrix M, which maps p to M (p, 1).
// Members on other floors (see docs/layout.md): RkCartesianTransformation3d in serialization/items;
//   RkGeneralTransformation3d in serialization/items; RkTransformation3d in serialization/items.

#include <cstdint>
#include <memory>

#include "base/RkMemoryManageableObject.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Behaviour bits of a transformation.
constexpr std::uint8_t kRkTransformTranslation = 1;
constexpr std::uint8_t kRkTransformRotation = 2;
constexpr std::uint8_t kRkTransformMirror = 4;
constexpr std::uint8_t kRkTransformUniformScale = 8;
constexpr std::uint8_t kRkTransformNonUniformScale = 16;
constexpr std::uint8_t kRkTransformNonOrthogonal = 32;
constexpr std::uint8_t kRkTransformHomogeneous = 64;

// Owns a lazily built inverse of its matrix. While present, the cached inverse
// is the inverse of the current matrix: every change of the matrix replaces or
// drops it.
//
// The native slots write nothing, read nothing (1) and prepare nothing at
// this level; the PRC forms are those of the two derived classes. Write
// forwards to the writer entry.
class PALVEX_API RkTransformation3d : public RkMemoryManageableObject {
public:
    RkTransformation3d() noexcept = default;
    // Copies the cached inverse, when the source has one.
    RkTransformation3d(const RkTransformation3d& other);
    RkTransformation3d& operator=(const RkTransformation3d&) = delete;
    ~RkTransformation3d() override;

    RKG_ROOT_KIND();
    std::uint32_t GetPRCType() const override;
    // Writer-module dispatch; 0xFFFFFFFF while no writer module is bound.
    virtual std::uint32_t Write(void* argument);
    virtual void Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    virtual void PrepareSerialize(RkSerializationWriteContext& context);
    virtual void WritePRC(RkSerialization& stream);
    virtual std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context);
    virtual std::uint32_t ReadPRC(RkDeserialization& stream);
    // The own-format content without type id: nothing here. 1.
    std::uint32_t SerializeContent(RkSerialization& stream) const;

    // 0.0 at this level.
    virtual double MaxScale() const;
    // In place; the translation only for a point. 0xFFFFFFFF at this level.
    virtual std::uint32_t TransformPoint(double point[3], bool isPoint) const;
    // 0xFFFFFFFF at this level.
    virtual std::uint32_t GetMatrix(RkMatrix& matrix) const;
    // Identity within the tolerances (angle in degrees); false at this level.
    virtual bool IsIdentity(const double& distanceTolerance, const double& angleTolerance,
                            const double& scaleTolerance) const;
    // False at this level.
    virtual bool IsEqual(const RkTransformation3d& other, double tolerance) const;
    // A new copy with reference count 0; null at this level.
    virtual RkTransformation3d* Clone() const;
    // The matrix's determinant is negative.
    virtual bool IsMirror() const;
    // A new transformation applying this first, then other: here a general
    // transformation holding the other's matrix times this one's.
    virtual RkTransformation3d* ComposedWith(const RkTransformation3d& other) const;

    // By the cached inverse, built on first need; -1 (point untouched) when
    // the matrix cannot be inverted.
    std::uint32_t InverseTransformPoint(double point[3], bool isPoint);
    // The cached inverse, still owned by the transformation; -1 (nothing
    // stored) when the matrix cannot be inverted.
    std::uint32_t GetInverseMatrix(RkMatrix*& inverse);

    // The best-fitting transformation for the matrix, reference count 0:
    // Cartesian when the matrix is affine with orthogonal axes, else general;
    // null for a degenerate column.
    static RkTransformation3d* CreateFromMatrix(const RkMatrix& matrix);

protected:
    // Rebuilds the cached inverse from GetMatrix; -1 and no cache when the
    // matrix cannot be inverted.
    std::int32_t BuildInverse() const;
    void DiscardInverse() noexcept { cachedInverse.reset(); }
    const RkMatrix* CachedInverse() const noexcept { return cachedInverse.get(); }
    void SetCachedInverse(std::unique_ptr<RkMatrix> inverse) noexcept { cachedInverse = std::move(inverse); }
    void CopyCachedInverse(const RkTransformation3d& other);

private:
    // Logically part of the value: building it changes no observable state.
    mutable std::unique_ptr<RkMatrix> cachedInverse;
};

// PRC Cartesian transformation: a placement, three stored scale factors and the
// behaviour bits 1, 2, 4, 8 and 16. With bit 4 the matrix uses the stored third
// factor negated, so that a mirror needs no left-handed placement.
class PALVEX_API RkCartesianTransformation3d : public RkTransformation3d {
public:
    // The world frame, scale (1, 1, 1), behaviour 0.
    RkCartesianTransformation3d() noexcept;
    // One scale: bit 8 unless it is exactly 1.0.
    RkCartesianTransformation3d(const RkgAxis2Placement& placement, bool mirror, double scale);
    RkCartesianTransformation3d(const RkgAxis2Placement& placement, const double scale[3], bool mirror);
    RkCartesianTransformation3d(const RkCartesianTransformation3d& other);
    RkCartesianTransformation3d& operator=(const RkCartesianTransformation3d& other);
    ~RkCartesianTransformation3d() override;
    // Forwards to the CartesianTransformation3d writer entry.
    std::uint32_t Write(void* argument) override;

    RKG_KIND(RkTransformation3d);
    // The base schema only.
    void BuildSchema(RkgSchemaRegistry& registry) const override;
    std::uint32_t GetPRCType() const override;
    // Own format: type id 1000061, then the content.
    void Serialize(RkSerialization& stream) override;
    // The content: the placements, mirror and scale read; the behaviour bits
    // follow from them (the other bits stay). 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The PRC preparation.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // 202, the behaviour Character, then origin, axes and scale as its bits
    // say; both scale bits are written as the non-uniform one.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // After the type code: a translation alone is added to the origin.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // Below 6174 an empty item base content (what those readers take
    // first), the placement, the mirror Bool and the first scale factor; from
    // 6300 also the second and third, so that a non-uniform scale survives.
    std::uint32_t SerializeContent(RkSerialization& stream) const;

    // With bit 16 the largest stored factor, else the first.
    double MaxScale() const override;
    std::uint32_t TransformPoint(double point[3], bool isPoint) const override;
    std::uint32_t GetMatrix(RkMatrix& matrix) const override;
    bool IsIdentity(const double& distanceTolerance, const double& angleTolerance,
                    const double& scaleTolerance) const override;
    bool IsEqual(const RkTransformation3d& other, double tolerance) const override;
    RkTransformation3d* Clone() const override;
    // Bit 4.
    bool IsMirror() const override;
    // Cartesian with a Cartesian other whenever the product can be one (see
    // CombineInPlace), else the general composition.
    RkTransformation3d* ComposedWith(const RkTransformation3d& other) const override;

    // Behaviour 0.
    bool IsIdentity() const noexcept { return behaviour == 0; }
    std::uint8_t Behaviour() const noexcept { return behaviour; }
    bool IsScaled() const noexcept { return (behaviour & (kRkTransformUniformScale | kRkTransformNonUniformScale)) != 0; }
    bool IsNonUniformScale() const noexcept { return (behaviour & kRkTransformNonUniformScale) != 0; }
    const RkgAxis2Placement* AxisPlacement() const noexcept { return &placement; }
    const double* Scale() const noexcept { return scale; }

    // With bit 16 the largest factor and -1, else the first factor and 0.
    std::int32_t GetUniformScale(double& value) const noexcept;
    // The signed scale: the third factor negated for a mirror.
    void GetScale(double signedScale[3]) const noexcept;
    // The B-rep services' names: bit 4 alone (no virtual dispatch), and the
    // signed scale of GetScale.
    bool IsMirrored() const noexcept { return (behaviour & kRkTransformMirror) != 0; }
    void GetScaleVector(double signedScale[3]) const noexcept { GetScale(signedScale); }
    // Take a signed scale; both drop the cached inverse.
    void SetScale(const double signedScale[3]);
    void SetUniformScale(const double& value);
    // Flips bit 4 and the stored third factor: the matrix stays the same.
    void SetMirror(bool mirror) noexcept;
    // The behaviour bits that follow from the held placement (1 for an
    // origin off zero, 2 for axes other than the world's; both set or
    // cleared) and from the held factors (8 for one factor other than 1, 16
    // for unequal ones; never cleared), as the readers end.
    void UpdateBehaviourFromPlacement() noexcept { SetPlacementBits(); }
    void UpdateBehaviourFromScale() noexcept { SetScaleBits(scale); }

    // this = this x other (other applied first). When the product has a
    // degenerate or non-orthogonal axis block, or an inverse cannot be built,
    // no Cartesian transformation can hold it and this stays unchanged.
    RkCartesianTransformation3d& operator*=(const RkCartesianTransformation3d& other);
    // operator*= reporting whether the product was taken.
    bool CombineInPlace(const RkCartesianTransformation3d& other);

    // From column 0, column 1, column 2 and the translation (twelve values):
    // null when the block is singular (|det| < 1e-12) or an axis cannot be
    // normalised. Y is made orthogonal to X; of the third column only its
    // length and the determinant's sign are kept.
    static RkCartesianTransformation3d* CreateFromColumns(const double values[12]);

private:
    void SetPlacementBits() noexcept;
    void SetScaleBits(const double factors[3]) noexcept;
    double MirrorFactor() const noexcept { return IsMirror() ? -1.0 : 1.0; }

    RkgAxis2Placement placement;
    double scale[3];
    std::uint8_t behaviour;
};

// PRC general transformation: any 4x4 matrix.
class PALVEX_API RkGeneralTransformation3d : public RkTransformation3d {
public:
    // The identity.
    RkGeneralTransformation3d() noexcept = default;
    explicit RkGeneralTransformation3d(const RkMatrix& matrix) noexcept;
    RkGeneralTransformation3d(const RkGeneralTransformation3d& other) = default;
    // Takes any transformation's matrix; drops the cached inverse.
    RkGeneralTransformation3d& operator=(const RkTransformation3d& other);
    ~RkGeneralTransformation3d() override;
    // Forwards to the GeneralTransformation3d writer entry.
    std::uint32_t Write(void* argument) override;

    RKG_KIND(RkTransformation3d);
    // The base schema, then once per registry the schema of 207.
    void BuildSchema(RkgSchemaRegistry& registry) const override;
    std::uint32_t GetPRCType() const override;
    // Own format: type id 1000575, then the matrix in the 3D PRC matrix form.
    void Serialize(RkSerialization& stream) override;
    // 1, or 0 with the input status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // Nothing to prepare.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // 207, then the sixteen values in stored (column-major) order.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // Cube root of |det| of the block; 1.0 when that is exactly 0.
    double MaxScale() const override;
    std::uint32_t TransformPoint(double point[3], bool isPoint) const override;
    std::uint32_t GetMatrix(RkMatrix& matrix) const override;
    bool IsIdentity(const double& distanceTolerance, const double& angleTolerance,
                    const double& scaleTolerance) const override;
    bool IsEqual(const RkTransformation3d& other, double tolerance) const override;
    RkTransformation3d* Clone() const override;
    // 0.
    virtual std::uint8_t Behaviour() const;

    // The matrix in the 3D PRC matrix form.
    std::uint32_t SerializeContent(RkSerialization& stream) const;

private:
    RkMatrix matrix;
};
