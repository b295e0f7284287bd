#pragma once
// Point pools: one flat f32 array of x, y, z per point that tessellation
// objects share; a point is addressed by the offset of its x value. The
// normalized form keeps normals beside the points in a second array of the
// same form, exactly as given (not normalised).
// Members on other floors (see docs/layout.md): RkNormalizedPoolOfPoints in geometry, serialization/tessellation;
//   RkPoolOfPoints in geometry, serialization/tessellation.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkMatrix;
class RkSerialization;
class RkSerializationWriteContext;

constexpr std::uint32_t kRkPoolOfPointsType = 1000085;
constexpr std::uint32_t kRkNormalizedPoolOfPointsType = 1000086;

class PALVEX_API RkPoolOfPoints : public RkMemoryManageableObject {
public:
    RkPoolOfPoints() noexcept = default;
    // Capacity = the source's size, values, marks and the three counts
    // copied; the copy owns its storage even when the source borrowed it.
    RkPoolOfPoints(const RkPoolOfPoints& other);
    RkPoolOfPoints& operator=(const RkPoolOfPoints&) = delete;
    // Lent storage is let go of, not freed; the owner is released.
    ~RkPoolOfPoints() override;

    RKG_KIND(RkMemoryManageableObject);

    // A new pool of the same class, as the copy constructor makes it.
    virtual RkPoolOfPoints* Clone() const;
    // No point any more; the storage is kept for the next fill. The pool.
    virtual RkPoolOfPoints* Clear();
    // The own format (defined with the native tessellation forms): type id,
    // FirstPartCount, n = CountOverride when not 0 (else every coordinate),
    // then n coordinates as Doubles. Serialize: 1; an override past the
    // coordinates raises RkStrongAssertFailed. Deserialize reads what follows
    // the type id into this pool (identity, SecondCount and owner kept): 1,
    // or 0 with the input's status set. In a tessellation stream part 0
    // carries the first FirstPartCount coordinates and part 1 the rest after
    // a type id, the coordinates of part 0 kept. Storage lent to the pool is
    // let go of, never written into: the pool then owns what was read.
    virtual std::uint32_t Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Nothing to register: 0.
    virtual std::uint32_t PrepareSerialize(RkSerializationWriteContext& context);
    // Walks the points; writes nothing.
    virtual void Dump() const;
    // Every point through the matrix, translation included (double, stored
    // back as floats); nothing when the storage is borrowed.
    virtual void Transform(const RkMatrix& matrix);

    // Offset of the new point's x value.
    std::uint32_t AddPoint(float x, float y, float z);
    std::uint32_t AddPoint3d(const Point3& p);
    // Every coordinate times the factor taken as a float.
    void Scale(double factor);
    // The box of every point, each placed by the matrix when one is given. 0.
    std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix = nullptr) const;

    // mapping[i] = the point representing point i: the first point, in index
    // order, of its grid cell of side tolerance. 1 when every point stands for
    // itself, 0 when one merged. A tolerance of 0 or less, or NaN, merges
    // nothing.
    std::uint32_t FindCoincidentPoints(float tolerance, RkgArray<std::uint32_t>& mapping) const;
    // remap[i] = the offset of point i's representative in result. Nothing
    // merged: result is this pool and remap 3 i. Otherwise result is a new
    // pool of the representatives and this pool keeps no points (storage
    // freed). 0.
    std::uint32_t MergePoints(float tolerance, RkgArray<std::uint32_t>& remap, RkgCountedPtr<RkPoolOfPoints>& result);

    std::int32_t FirstPassMark = -1;
    std::int32_t SecondPassMark = -1;
    std::uint32_t ExtraPointMark = 0;
    RkgArray<float> Coordinates;
    // Not 0: the storage belongs to Owner, so the destructor lets go of it
    // without freeing it and Transform leaves it alone.
    std::uint8_t BorrowedStorage = 0;
    RkgCountedPtr<RkgCountedObject> Owner;
    // Written first by the native writer.
    std::uint32_t FirstPartCount = 0xFFFFFFFF;
    // Copied, never written.
    std::uint32_t SecondCount = 0xFFFFFFFF;
    // The number of coordinates the native writer writes; 0 = all.
    std::uint32_t CountOverride = 0;
};

class PALVEX_API RkNormalizedPoolOfPoints : public RkPoolOfPoints {
public:
    RkNormalizedPoolOfPoints() noexcept = default;
    RkNormalizedPoolOfPoints(const RkNormalizedPoolOfPoints& other);
    ~RkNormalizedPoolOfPoints() override;

    // 1000086, then 1000085 and 1000040.
    RKG_KIND(RkPoolOfPoints);
    RkPoolOfPoints* Clone() const override;
    // No point and no normal any more; both storages are kept.
    RkPoolOfPoints* Clear() override;
    std::uint32_t Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t PrepareSerialize(RkSerializationWriteContext& context) override;
    void Dump() const override;
    // Points as the base does; normals without translation. Under a
    // non-uniform scale or a shear the normals go through the inverse
    // transpose of the linear part and keep their length, so that they stay
    // normal to the transformed surface.
    void Transform(const RkMatrix& matrix) override;

    // Offset of the new normal's x value; stored as given, not normalised.
    std::uint32_t AddNormal(float x, float y, float z);
    std::uint32_t AddNormal3d(const Point3& n);
    // Negates normal floats i, i + 1 and i + 2; each index is bounds-checked.
    void FlipNormal(std::uint32_t i);

    // As FindCoincidentPoints, over the normals.
    std::uint32_t FindCoincidentNormals(float tolerance, RkgArray<std::uint32_t>& mapping) const;
    // MergePoints over points and normals at once, each with its tolerance.
    // Neither merged: result is this pool and both remaps 3 i. Otherwise
    // result is a new pool of both kinds of representatives, shrunk to fit,
    // and this pool keeps neither. 0.
    std::uint32_t MergePointsAndNormals(float pointTolerance, float normalTolerance,
                                        RkgArray<std::uint32_t>& pointRemap, RkgArray<std::uint32_t>& normalRemap,
                                        RkgCountedPtr<RkNormalizedPoolOfPoints>& result);
    // Both capacities = their sizes.
    void ShrinkToFit();

    RkgArray<float> NormalCoordinates;
};

// A pool by its type id: 0 is no pool (out null, 1); 1000085 and 1000086 a
// new pool of that class read by its Deserialize: 1 with out holding it, or 0
// with out null and the input's status set (1 for any other id, 2 when the
// pool cannot be made). Defined with the native tessellation forms.
PALVEX_API std::uint32_t DeserializePoolOfPoints(RkDeserialization& stream, RkgCountedPtr<RkPoolOfPoints>& out);

// Merges a caller's coordinate array as MergePoints does; with a reference
// size above 1e-12 and a tolerance not below it the tolerance becomes a tenth
// of the size. The array's size becomes the merged float count. 0.
PALVEX_API std::uint32_t MergeCoordinateArray(float tolerance, RkgArray<float>& coordinates,
                                              RkgArray<std::uint32_t>& remap, double referenceSize);

// Values to b-bit integers in the box (min x, y, z, max x, y, z), value i on
// axis i mod 3: round half up of (2^b - 1) (v - min) / extent, clamped to
// [0, 2^b - 1]; 0 on an axis of extent 0. 0; 0xFFFFFFFF for b outside 1 to
// 32, the output untouched.
PALVEX_API std::uint32_t QuantizeCoordinates(const float* values, std::uint32_t count, const double box[6],
                                             std::uint32_t bits, std::uint32_t* out);
// The inverse: min + extent q / (2^b - 1), stored as floats. Codes as above.
PALVEX_API std::uint32_t DequantizeCoordinates(const std::uint32_t* values, std::uint32_t count, const double box[6],
                                               std::uint32_t bits, float* out);
