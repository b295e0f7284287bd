#pragma once
// Poly B-rep data: eight arrays of triangle-based entities whose vertices
// address one pool of points, a tolerance, the byte of the arrays in use,
// line-style ranges and a bounding sphere.
// Members on other floors (see docs/layout.md): PolyBrepStyleRange in serialization/tessellation; RkPolyBrepData in
//   geometry, meshgeometry, serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

class RkBrepData;
class RkGeometricSet;
class RkBrepExtractParameters;
class RkCoordinateSystem;
class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;
class RkMatrix;
class RkRepresentationItem;
class RkSpecificBaseData;
class RkTransformation3d;

constexpr std::uint32_t kRkPolyBrepDataType = 1000084;

// A line style over a range of entities of the running entity index. The
// default range covers no entity and carries no style.
struct PALVEX_API PolyBrepStyleRange {
    std::int32_t first = -1;
    // Inclusive.
    std::int32_t last = -1;
    // 0xFFFF = none.
    std::uint16_t styleIndex = 0xFFFF;

    // Own format: first and last as Integers, the style as a graphics index
    // (from 4181; below, the file-local index as an Integer, -1 for none),
    // below 5286 the style's transparency as a Character, which the reader
    // folds into a session style. Deserialize: 1, or 0 with the input's
    // status set. PrepareSerialize registers the style with the write.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);
    void PrepareSerialize(RkSerializationWriteContext& context) const;
};

// Bits of the used-entities byte, one per array, in array order.
enum PolyBrepEntityBit : std::uint8_t {
    kPolyBrepPolyFaces = 1,
    kPolyBrepTriangles = 2,
    kPolyBrepFans = 4,
    kPolyBrepStrips = 8,
    kPolyBrepPolyFacesOneNormal = 16,
    kPolyBrepTrianglesOneNormal = 32,
    kPolyBrepFansOneNormal = 64,
    kPolyBrepStripsOneNormal = 128,
};

// Counted. Walkers visit only the arrays whose bit is set, so a builder calls
// ComputeUsedEntitiesFlag once the arrays are filled.
class PALVEX_API RkPolyBrepData : public RkTessData {
public:
    // No pool, tolerance 0.001.
    RkPolyBrepData() noexcept;
    // The pool (a reference added), empty arrays, flag 0, sphere not computed.
    RkPolyBrepData(const RkgCountedPtr<RkPoolOfPoints>& points, double tolerance) noexcept;
    // Shares the source's pool; the nine arrays, the tolerance and the flag
    // copied; the sphere starts not computed.
    RkPolyBrepData(const RkPolyBrepData& other);
    // The pool shared, the nine arrays, tolerance and flag assigned; the
    // sphere stays this data's own.
    RkPolyBrepData& operator=(const RkPolyBrepData& other);
    // The ranges, then the eight arrays in reverse order, then the pool.
    ~RkPolyBrepData() override;

    // 1000084, then 1000081 and 1000040.
    RKG_KIND(RkTessData);
    // A new data by the copy constructor (sharing the pool), reference count
    // 0; null when allocation fails.
    RkPolyBrepData* Clone() const override;
    // Nothing to show.
    void Dump() const override;
    // The box of the pool's points, placed by the matrix when given: 0;
    // 0xFFFFFFFF without pool or without a point.
    std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix = nullptr) const override;

    // Own format (defined with the native tessellation forms): type id
    // 1000084 and the content with the pool. The content: the pool block
    // (below 5081 always, else only with the pool), the eight entity lists in
    // stream order (triangles, one-normal triangles, fans, one-normal fans,
    // strips, one-normal strips, poly faces, one-normal poly faces),
    // Tolerance, then the ranges (written from 2112, read from 2172). A read
    // without the pool keeps the held one; ranges of no style read back as
    // none; the flag byte is recomputed. Reads: 1, or 0 with the input's
    // status set, what was read kept. PrepareSerialize registers the ranges'
    // styles: 0.
    std::uint32_t Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t SerializeContent(RkSerialization& stream, bool withPool);
    std::uint32_t DeserializeContent(RkDeserialization& stream, bool withPool);

    // The byte as stored; not recomputed.
    std::uint8_t GetUsedEntitiesFlag() const noexcept { return UsedEntities; }
    void SetUsedEntitiesFlag(std::uint8_t flag) noexcept { UsedEntities = flag; }
    // Each bit set when its array is not empty, from scratch.
    void ComputeUsedEntitiesFlag();
    // The sum of the eight array sizes.
    std::uint32_t GetNumberOfEntities() const noexcept;
    // One per triangle and per poly face of both forms, n - 2 per fan or
    // strip of n vertices (none below 3).
    std::uint32_t GetNumberOfTriangles() const noexcept;
    // The size of the first array, in bit order, whose bit is set both in the
    // flag and in the mask; 0 when none.
    std::uint32_t GetFirstEntityCount(std::uint8_t mask) const noexcept;
    // Triangulates every poly face of both forms whose bit is set, over the
    // given pool; a face keeps a triangulation it has, and one that cannot be
    // triangulated gets none. 0.
    std::uint32_t TriangulatePolyFaces(const RkgCountedPtr<RkPoolOfPoints>& points);
    // The poly faces triangulated over the data's own pool. 0.
    std::uint32_t ConvertEntities();
    // A deep copy onto a clone of the pool, in result (no reference held); its
    // status. No pool raises RkStrongAssertFailed.
    std::uint32_t DeepCopy(RkPolyBrepData*& result) const;
    // A deep copy in out: DeepCopy with a pool, else the arrays, ranges,
    // sphere, tolerance and flag without pool. Never raises. 0.
    std::uint32_t CopyTopology(RkgCountedPtr<RkPolyBrepData>& out) const;
    // A deep copy onto the given pool, which must hold the same points at the
    // same offsets: tolerance, sphere, flag, ranges and the arrays whose bit
    // is set; the entities' own spheres are not copied. result receives it
    // with no reference held. 0.
    std::uint32_t CopyWithPool(RkPolyBrepData*& result, const RkgCountedPtr<RkPoolOfPoints>& points) const;
    // The sphere from the box (min x, y, z, max x, y, z): a valid box is used
    // as it is, an invalid one is first computed from the points. 0; the box
    // computation's status (sphere unchanged); 1 when the box is invalid.
    std::uint32_t ComputeBoundingSphere(double box[6]);

    // The pool scaled about the origin by (x, y, z). 0. The entities' own
    // normals are not touched. No pool raises RkStrongAssertFailed.
    std::uint32_t Scale(const double factors[3]);
    // The pool through the matrix. 0. The entities' own normals are not
    // touched. No pool raises.
    std::uint32_t Transform(const RkMatrix& matrix);
    // The pool placed by the placement scaled by the factor, then the
    // one-normal entities' normals recomputed from the moved points. 0. No
    // pool raises.
    std::uint32_t TransformByPlacement(const RkgAxis2Placement& placement, double factor);
    // A point p goes to O + f (p.x X + p.y Y + p.z Z). 0.
    std::uint32_t ApplyPlacementMatrix(const RkgAxis2Placement& placement, double factor);
    // The normals the one-normal entities keep, from the current points. 0.
    std::uint32_t RecomputeOneNormalNormals();

    // Entity addressing, boxes and triangles (tessellation/polybrep). The
    // running entity index goes over the eight arrays in bit order, the
    // array sizes deciding, not the flag.
    // The kind bit and the index in that kind's array: 0; -1 with nothing
    // written for an index below 0 or past the last entity.
    std::int32_t LocateEntity(std::int32_t index, std::uint8_t& kind, std::uint32_t& local) const;
    // The box of every point the entities use (not of the whole pool),
    // placed by the matrix when given; empty without entities. 0.
    std::uint32_t ComputeBox(Box3& box, const RkMatrix* matrix = nullptr) const;
    // One box per entity, in entity order. 0.
    std::uint32_t ComputeEntityBoxes(RkgArray<Box3>& boxes, const RkMatrix* matrix = nullptr) const;
    // One box per given index, position by position: 0; -1 at the first
    // index that cannot be located, the boxes before it filled.
    std::uint32_t ComputeBoxesOfEntities(const RkgArray<std::uint32_t>& indices, RkgArray<Box3>& boxes,
                                         const RkMatrix* matrix = nullptr) const;
    // The entity's triangles, into the array of its form (both emptied
    // first): 0; -1 for an index that cannot be located or a poly face that
    // cannot be triangulated.
    std::uint32_t GetEntityTriangles(std::uint32_t index, RkgArray<TriangleIndices>& triangles,
                                     RkgArray<TriangleOneNormal>& oneNormalTriangles) const;

    // Extraction (defined with the B-rep building of meshgeometry).
    // One entity as stand-alone items, appended to items (emptied first),
    // each given the coordinate system when one is passed: with EdgeIndex
    // set, one curve item of that edge; with EdgeIndex and LoopIndex -1, the
    // whole entity as exact planar B-rep (one model for a poly face or a
    // triangle, one per non-degenerate triangle of a fan or strip) or, as the
    // two flags ask, as one poly B-rep model with this data's tolerance. 0
    // when the producer succeeded (also with nothing made of a fan or strip
    // of degenerate triangles); -1 with items empty for FaceIndex -1, an
    // index that cannot be located, a LoopIndex without EdgeIndex or a
    // failing producer. The entities and the pool's points are not changed.
    std::int32_t ExtractEntity(const RkBrepExtractParameters& parameters, RkCoordinateSystem* system,
                               RkgArray<RkgCountedPtr<RkRepresentationItem>>& items) const;

    // B-rep topology (defined with the B-rep building of
    // meshgeometry). One context (tolerance = Tolerance), one
    // connex and one closed shell of planar faces, one per planar poly face
    // and triangle, one per triangle of a fan, strip or split poly face;
    // sides shared by several entities share one edge, points one vertex.
    // Degenerate entities give no face but take their entity index. result
    // receives the data with no reference held (null first). 0. A missing
    // pool or an offset outside it raises RkStrongAssertFailed, and then
    // nothing is handed out.
    std::uint32_t ConvertToBrepData(RkBrepData*& result);
    // The faces the conversion makes at most: one per poly face and
    // triangle, max(n - 2, 0) per fan or strip of n vertices, over the
    // kinds whose bit is set.
    std::int32_t GetNumberOfBrepFaces() const;
    // A new style record (layer 0, the range's line style, shown, no name,
    // identifier 0) from the first range holding the entity index; null
    // without one or when its style is 0xFFFF. The caller owns it.
    RkSpecificBaseData* CreateStyleRecord(std::int32_t index) const;

    // Picking, placement and wire curves. Entities are addressed by the
    // running index; an index of 2^31 or more lies past the last entity.
    // The frame at a point of the entity: origin the point, X along the
    // first side of its triangle (a fan's or strip's triangle holding the
    // point), Y = N x X with N the stored normal of a poly face or one-normal
    // triangle, else the triangle's computed one. 0; -1, placement
    // unchanged, for an index past the last entity, a point in no triangle
    // of a fan or strip, or a side and normal that give no frame.
    std::int32_t GetPlacementAtPoint(const Point3& point, std::uint32_t index, RkgAxis2Placement& placement) const;
    // Whether the whole line meets the entity, nearest hit to the line
    // point (defined in meshgeometry). Parallel tolerance
    // Tolerance / 1000. With a transformation the line is taken into the
    // data's space through the inverse and the hit brought back; the normal
    // goes through the inverse transpose of the linear part, normalised.
    // The normal, when asked for, is the stored one of a poly face or
    // one-normal triangle, else that of the triangle holding the hit; it is
    // left as given when none has a length. False, nothing written, for an
    // index that cannot be located or a transformation without inverse.
    bool IntersectLine(std::uint32_t index, const Point3& linePoint, const Point3& lineDirection,
                       RkTransformation3d* transformation, Point3& hit, Point3* normal) const;
    // A new set (no reference held) of one curve item per distinct side of
    // the entities, over straight segments from the lower to the higher
    // merged offset, points within Tolerance merged first (defined in
    // meshgeometry). Null when no curve is made. No pool raises
    // RkStrongAssertFailed.
    RkGeometricSet* CreateEdgeCurves() const;

    RkgArray<RkPolyFace> PolyFaces;
    RkgArray<TriangleIndices> Triangles;
    RkgArray<RkTriangleFan> Fans;
    RkgArray<RkTriangleStripe> Strips;
    RkgArray<RkPolyFaceNoNormal> PolyFacesOneNormal;
    RkgArray<TriangleOneNormal> TrianglesOneNormal;
    RkgArray<RkTriangleFanNoNormal> FansOneNormal;
    RkgArray<RkTriangleStripeNoNormal> StripsOneNormal;
    RkgArray<PolyBrepStyleRange> StyleRanges;
    double Tolerance = 0.001;
    std::uint8_t UsedEntities = 0;
    RkBoundingSphere BoundingSphere;

private:
    // The nine arrays, the tolerance and the flag from the other data.
    void AssignContent(const RkPolyBrepData& other);
    // Every entity of the arrays whose bit is in the mask, deeply, in order.
    void CopyEntitiesInto(RkPolyBrepData& target, std::uint8_t mask) const;
};
