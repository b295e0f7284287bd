#pragma once
// The tessellation of one B-rep face: its loops and fill stripes in the
// parameter domain, the output triangles and strips, and the values that
// the face triangulation reads. Only the fields and construction here; the
// copying, checks and index lists come with the B-rep tessellation drivers.
// Members on other floors (see docs/layout.md): RkSolidFaceTessData in serialization/tessellation,
//   triangulation/face, triangulation/fill, triangulation/loops; RkSolidFaceTessDataLClosed in
//   serialization/tessellation, triangulation/closed.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkBoundingSphere.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"
#include "tessellation/containers/RkStripe.h"

class RkDeserialization;
class RkgSurface;
class RkSerialization;
class RkSerializationWriteContext;

constexpr std::uint32_t kRkSolidFaceTessDataType = 1000082;
constexpr std::uint32_t kRkSolidFaceTessDataLClosedType = 1000083;

// Output kinds: strips with normals, triangles without normals, strips
// without normals; none of them means triangles with normals.
constexpr std::uint8_t FaceOutputStripsWithNormals = 0x08;
constexpr std::uint8_t FaceOutputTrianglesNoNormals = 0x20;
constexpr std::uint8_t FaceOutputStripsNoNormals = 0x80;

class PALVEX_API RkSolidFaceTessData : public RkTessData {
public:
    RkSolidFaceTessData() noexcept : RkSolidFaceTessData(nullptr, 1, 0xFFFF, 0xFFFF) {}
    RkSolidFaceTessData(RkPoolOfPoints* points, std::uint8_t orientation, std::uint16_t outerLoopIndex,
                        std::uint16_t styleIndex) noexcept;
    RkSolidFaceTessData(const RkSolidFaceTessData&) = delete;
    RkSolidFaceTessData& operator=(const RkSolidFaceTessData&) = delete;
    ~RkSolidFaceTessData() override;

    RKG_KIND(RkTessData);

    // Slots in the order after the root's.
    // A deep copy on the same pool: stripes cloned, triangles and strips
    // copied; alternative loops, grid counts, shift and tolerances keep
    // their construction values. Null when allocation fails; a null stripe
    // raises RkStrongAssertFailed.
    RkSolidFaceTessData* Clone() const override;
    // Chooses the outer loop among the loop stripes: the only one; else the
    // first that holds the first point of every other one; else the one of
    // the widest UV box. 0 with outerLoopIndex set, -1 with outerLoopIndex
    // 0xFFFF without loops. A loop without stripes, or whose first stripe has
    // no entry, raises RkStrongAssertFailed. Defined with the loop code, whose
    // point-in-polygon test it uses.
    virtual std::int32_t ComputeOuterLoop();
    // 0 when the end of every stripe meets the start of the next one of its
    // loop (cyclically; seam UVs replace the end and start UVs), -1
    // otherwise. The arguments are not used. An empty or null stripe, or a
    // missing pool, raises RkStrongAssertFailed.
    virtual std::int32_t CheckLoopContinuity(std::uint32_t unused, std::uint8_t unusedFlag) const;
    virtual RkgArray<RkArrayOfStripes>& GetLoopStripes();
    // ComputeOuterLoop's result.
    virtual std::int32_t ComputeOuterPolygons();
    // {outerLoopIndex sign-extended from 16 bits}, or nothing while it is
    // -1 (0xFFFF). 0.
    virtual std::uint32_t GetOuterLoopIndices(RkgArray<std::uint32_t>& indices) const;
    // Whether loop i runs with the face; an index outside loopFlags raises.
    virtual bool GetLoopFlag(std::uint32_t i) const;

    // The 3D box of the face's own points, each placed by the matrix when
    // given: the triangles' and strips' corners when there are any, else the
    // points of fillStripes and loopStripes. 0, the box empty when there is
    // nothing to measure; 0xFFFFFFFF when there is but no pool holds it. An
    // index outside the pool raises RkStrongAssertFailed.
    std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix = nullptr) const override;

    // Own format (defined with the native tessellation forms): type id
    // 1000082, then the content in three blocks and a tail. Block 1: the
    // pool block, outer loop and style (file-local) as Integers, -1 for
    // none; from 4181 the behaviour (below 5286 the style's transparency and
    // one byte) and the identifiers; the orientation, the loops with their
    // flags. Block 2: the three further stripe lists, the grid counts, from
    // 5159 the two values, the process-wide largest loop count (which a read
    // sets), the shift and tolerances, the oriented-loop flag. Block 3: the
    // triangles, from 4127 the strips. Tail: from 4127 the output kind. A
    // tessellation stream carries block 1 in part 0 and blocks 2 and 3 in
    // part 1, the tail in both, no pool. The alternative loops and the
    // sphere do not travel. Reads: 1, or 0 with the input's status set (a
    // style outside the file's table among the damage), what was read kept.
    // PrepareSerialize registers the style: 0.
    std::uint32_t Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t PrepareSerialize(RkSerializationWriteContext& context) override;
    virtual std::uint32_t SerializeContent(RkSerialization& stream);

    // At least one loop, no empty loop, every stripe consistent.
    bool HasValidLoopStripes() const;
    // TriangulateFace on the surface when the loop stripes are valid, its
    // i32 widened (-1 gives all ones); 0 with nothing done when they are
    // not; all ones for a null surface, which is not triangulated.
    std::uint64_t Triangulate(const RkgSurface* surface, std::uint32_t reserved);
    // Every corner's point index: the triangles' three each, then every
    // strip entry. 0.
    std::int32_t GetTrianglePointIndices(RkgArray<std::uint32_t>& indices) const;
    // The same walk over the normal indices; -1 with the list empty unless
    // the pool is a normalized pool.
    std::int32_t GetTriangleNormalIndices(RkgArray<std::uint32_t>& indices) const;
    // The shift of the surface parameters the face driver applied. 0.
    std::int32_t SetUVShift(double u, double v);

    RkgArray<RkArrayOfStripes> loopStripesAlt;
    RkgArray<RkArrayOfStripes> loopStripes;
    RkgArray<std::uint8_t> loopFlags;
    RkgArray<RkArrayOfStripes> auxStripes1;
    RkgArray<RkArrayOfStripes> auxStripes2;
    RkgArray<RkArrayOfStripes> fillStripes;
    RkgArray<TriangleIndices> triangles;
    RkgArray<RkTriangleStripe> triangleStrips;
    std::uint8_t orientation;
    std::uint16_t outerLoopIndex;
    std::uint16_t styleIndex;
    std::uint16_t behaviour = 0;
    std::uint32_t identifiers[3] = {0, 0, 0};
    std::uint8_t outputKind = 2;
    std::uint16_t gridCountU = 0;
    std::uint16_t gridCountV = 0;
    double reservedValues[2] = {-1.0, -1.0};
    Point2 uvShift;
    double tolerance = 0.0;
    double vertexTolerance = 0.0;
    std::uint8_t hasOrientedLoop = 0;
    RkBoundingSphere boundingSphere;
    // The face's UV domain when its loop polygons were cut at the seams that
    // domain closes (the closed-face paths); empty otherwise. The
    // triangulation meshes periodically only in a direction it closes, so a
    // band over part of a closed direction is not wrapped round; empty, it
    // falls back on the surface's domain. Not serialized.
    Box2 faceDomain;
    // Set by the fill pass when the face's interior could not be sampled
    // within the chord height asked (a grid at its line limit, a surface that
    // fails to evaluate): the face is coarser than asked. Not serialized.
    std::uint8_t coarserThanChordHeight = 0;
};

// A face closed in one parameter direction: the closed UV polygons of the
// face after cutting along the seam, and those that bound it from outside.
class PALVEX_API RkSolidFaceTessDataLClosed : public RkSolidFaceTessData {
public:
    RkSolidFaceTessDataLClosed() noexcept : RkSolidFaceTessDataLClosed(nullptr, 1, 0xFFFF, 0xFFFF) {}
    RkSolidFaceTessDataLClosed(RkPoolOfPoints* points, std::uint8_t orientation, std::uint16_t outerLoopIndex,
                               std::uint16_t styleIndex) noexcept;
    ~RkSolidFaceTessDataLClosed() override;

    RKG_KIND(RkSolidFaceTessData);

    // The face data's copy, then the closed polygons and the outer list.
    RkSolidFaceTessDataLClosed* Clone() const override;
    // The walk over closedLoopStripes.
    std::int32_t CheckLoopContinuity(std::uint32_t unused, std::uint8_t unusedFlag) const override;
    // closedLoopStripes.
    RkgArray<RkArrayOfStripes>& GetLoopStripes() override;
    // A copy of outerPolygonIndices.
    std::uint32_t GetOuterLoopIndices(RkgArray<std::uint32_t>& indices) const override;
    // Always true: the closed polygons are written in the face's sense.
    bool GetLoopFlag(std::uint32_t i) const override;
    // Own format: type id 1000083, the face content, then wherever block 1
    // travels the closed polygons and the outer list (as Integers).
    std::uint32_t Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t SerializeContent(RkSerialization& stream) override;

    // --- Outer polygons and outer loop (defined with the closed-face code) ---
    // Lists in outerPolygonIndices the closed polygons whose first entry lies
    // inside no other closed polygon; {0} when the face has one loop polygon.
    // 0 when something is listed, -1 otherwise. A closed polygon without a
    // first entry raises RkStrongAssertFailed.
    std::int32_t ComputeOuterPolygons() override;
    // The loop polygon met first walking the outer polygon around from its
    // lowest entry (the smaller u among entries within 1e-5 of the v range).
    // 0 with outerLoopIndex set; -1 with it 0xFFFF without loop polygons,
    // without outer polygon or when no visited entry is a loop entry.
    std::int32_t ComputeOuterLoop() override;
    // found = the first element of loops with a stripe entry whose UV equals
    // uv exactly; 0xFFFFFFFF when none has. The pool is not read.
    virtual void FindLoopOfUVPoint(const Point2& uv, const RkgArray<RkArrayOfStripes>& loops, std::uint32_t& found,
                                   const RkPoolOfPoints* pool) const;

    RkgArray<RkArrayOfStripes> closedLoopStripes;
    RkgArray<std::uint32_t> outerPolygonIndices;
};
