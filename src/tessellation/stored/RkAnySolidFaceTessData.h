#pragma once
// The per-face record of a stored surface tessellation: index lists into the
// coordinate and normal arrays, the triangulated and wire entity sizes, and
// the face's bounding sphere. A value record held in arrays.
// Members on other floors (see docs/layout.md): legacy/extraction, meshgeometry, serialization/tessellation,
//   visual/styles.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOrientedBox.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkBoundingSphere.h"

class RkSolidFaceTessData;
class RkStoredSTessData;
class RkAnyTessData;
class RkFaceTessData;
class RkMatrix;
class RkPolyBrepData;
class RkBrepModel;
class RkPolyBrepModel;
class RkRepresentationItem;
class RkStoredSCalcTessData;
class RkStoredSRawTessData;
class RkgCurve;
class RkTessConversionBuffer;
class RkgAxis2Placement;
class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// One (low, high) point-index pair of an outline edge.
struct PALVEX_API RkFaceEdgePair {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

class PALVEX_API RkAnySolidFaceTessData {
public:
    static constexpr std::uint16_t kFlag0x1 = 0x0001;
    static constexpr std::uint16_t kFlag0x4 = 0x0004;

    // Empty arrays, zero carriedWords, behaviour 0x0001, sphere not computed.
    RkAnySolidFaceTessData() noexcept = default;
    RkAnySolidFaceTessData(const RkAnySolidFaceTessData& other) = default;
    // Every field, arrays element by element; nothing for the record itself.
    RkAnySolidFaceTessData& operator=(const RkAnySolidFaceTessData& other);
    ~RkAnySolidFaceTessData() = default;
    // Heap arrays of records with their count kept before the first record
    // (defined with the extraction, which hands such arrays out). Flags
    // bit 1: this is such an array, every record is destroyed and, with bit
    // 0, the block freed; otherwise this one record is destroyed and, with
    // bit 0, freed. Answers the block start (array) or this.
    static RkAnySolidFaceTessData* NewArray(std::uint32_t count);
    void* VectorDeletingDestructor(std::uint32_t flags);

    // Sets or clears bit 0x1; with alsoFlag0x4, bit 0x4 takes the opposite.
    void SetFlag0x1(bool value, bool alsoFlag0x4);
    void SetFlag0x4(bool value);

    // What the stored-face iterators read of a record. An index outside its
    // array raises RkStrongAssertFailed.
    void SetWireClosing(std::int32_t i, bool closing);
    bool IsWireClosing(std::int32_t i) const;
    bool IsWireFlag0x4000(std::int32_t i) const;
    // Wire size i without its two flags.
    std::uint32_t GetWireSize(std::int32_t i) const;
    std::uint16_t GetTextureIndexCount() const noexcept { return textureIndexCount; }
    // Bit 30 of triangulated size i: the one normal of a fan or strip.
    void SetOneNormal(std::int32_t i, bool single);
    // False below two colour bytes; else rgba is bit 0 of byte 0 (4 bytes a
    // colour when set, 3 when clear).
    bool GetColourFormat(bool& rgba) const;

    RkgArray<std::uint16_t> lineAttributes;
    RkgArray<std::uint8_t> vertexColors;
    std::uint16_t behaviour = kFlag0x1;
    std::uint32_t carriedWords[3] = {0, 0, 0};
    std::uint32_t startWire = 0;
    RkgArray<std::uint16_t> wireSizes;
    RkgArray<std::uint32_t> wireEdgeNumbers;
    std::uint32_t startExtraWire = 0;
    RkgArray<std::uint16_t> extraWireSizes;
    std::uint16_t usedEntities = 0;
    std::uint32_t startTriangulated = 0;
    RkgArray<std::uint32_t> triangulatedSizes;
    RkBoundingSphere boundingSphere;
    std::uint16_t textureIndexCount = 0;

    // ---- Native record (serialization/tessellation) ----
    // Every field in record order, in the forms of the stream's version (the
    // style list by its second version). A wire-entry list shorter than the
    // wire sizes raises RkStrongAssertFailed. 1.
    std::uint32_t Serialize(RkSerialization& stream) const;
    // 1, or 0 with the input status set; what was read stays.
    std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers every line style, in order.
    void PrepareSerialize(RkSerializationWriteContext& context) const;

    // Filling from a B-rep face's tessellation.
    // The record of `source` (a new record expected): its wires (stripe list
    // 1, or list 2 copied into list 1 when that is empty) and second wire run
    // (lists 4 and 5) appended to the tessellation's wire indices, its
    // triangles and strips to its triangulated indices. A source point index
    // q becomes pointBase + q, or 3 pointMap[q / 3] with a map; a normal
    // index n becomes normalBase + n. A stripe of more than 0x3FFF points
    // (what a size word holds beside its flags) is cut into consecutive
    // wires sharing their joint point. 0. A null stripe, a map
    // position past the map or a point the map dropped raises
    // RkStrongAssertFailed (what was appended stays).
    std::int32_t SetFromSolidFaceTessData(RkStoredSTessData& tessellation, RkSolidFaceTessData& source,
                                          std::uint32_t pointBase, std::uint32_t normalBase,
                                          const RkgArray<std::uint32_t>& pointMap);
    // Size words, the face's entities and their counts, its records copied
    // and rewritten (StoredFaceLocator.cpp).
    // Size word i without its flags, and as stored; 0 for any i outside the
    // words (negative included), so a walk past the last word sees 0.
    std::uint32_t SizeTriangulated(std::int32_t i) const noexcept;
    std::uint32_t RawSizeTriangulated(std::int32_t i) const noexcept;
    // Bit 30 of size word i; an i outside the words raises
    // RkStrongAssertFailed.
    bool IsSingleNormal(std::int32_t i) const;
    bool HasOneNormal(std::int32_t i) const { return IsSingleNormal(i); }
    // Widens the sphere by a valid box (max >= min on every axis): 0; -1 and
    // the sphere unchanged otherwise.
    std::int32_t UpdateBoundingSphere(const Box3& box);
    // The PRC face's four arrays move in (left empty there), its values are
    // copied, and each wire gets the edge number 0xFFFFFFFF; startExtraWire
    // becomes 0, the second wire run and the sphere stay. 0.
    std::int32_t TakeFromFaceTessData(RkFaceTessData& face);
    // Triangles: the triangle counts plus v - 2 per fan or strip of v >= 3.
    std::uint32_t GetNumberOfTriangles() const;
    // Entities: one per triangle, fan and strip, over all twelve kinds.
    std::uint32_t GetNumberOfTriangulatedEntities() const;
    std::uint32_t GetNumberOfTriangulatedEntries() const { return GetNumberOfTriangulatedEntities(); }
    // The same, over the kinds set in both usedEntities and the mask.
    std::uint32_t GetNumberOfEntitiesOfKinds(std::uint16_t mask) const;
    // Wire words with the closing bit.
    std::uint32_t GetNumberOfClosingWires() const;
    // Triangles of entity n; 0 past the last entity.
    std::uint32_t GetEntityTriangleCount(std::uint32_t n) const;
    // The transparency byte of the face's style (entry 0 of lineAttributes)
    // in the session's line styles, as a signed byte; -1 (255) without a
    // style or for an index the table does not hold.
    std::int8_t GetTransparency() const;
    // The target becomes a copy of every field, colours included (a colour
    // array is only meaningful with its own layout). 0.
    std::int32_t CopyTo(RkAnySolidFaceTessData& target) const;
    // Appends the face's entities from `source` to `target` in the textured
    // layout with T = 1 (texture index = point index / 3 x 2), startTriangulated
    // moved to the append position, kinds switched to their textured forms.
    // 0; 0xFFFFFFFF with nothing appended or changed when the face already has
    // textured kinds or its run passes `source`.
    std::uint32_t ConvertToTextured(const RkgArray<std::uint32_t>& source, RkgArray<std::uint32_t>& target);
    std::uint32_t AddTextureIndices(const RkgArray<std::uint32_t>& source, RkgArray<std::uint32_t>& target) {
        return ConvertToTextured(source, target);
    }
    // Every normal entry a of the face's run becomes normalMap[a / 3], every
    // point entry pointMap[a / 3]; texture entries stay. A position past a map
    // or past `indices` raises RkStrongAssertFailed; what was replaced before
    // stays replaced.
    void RemapIndices(const RkgArray<std::uint32_t>& pointMap, const RkgArray<std::uint32_t>& normalMap,
                      RkgArray<std::uint32_t>& indices) const;
    void RenumberIndices(const RkgArray<std::uint32_t>& pointMap, const RkgArray<std::uint32_t>& normalMap,
                         RkgArray<std::uint32_t>& indices) const {
        RemapIndices(pointMap, normalMap, indices);
    }

    // Bounds of the face's points (StoredFaceBounds.cpp). Points are those of
    // the entities, or of the first wire run when the face has no size words.
    // The box of the face's points, each placed by the matrix when one is
    // given; the box is emptied first. 0; 0xFFFFFFFF when the tessellation
    // lacks an array the face needs, when the face has neither size words nor
    // wires, or when an entry names a point outside the coordinates.
    std::uint32_t ComputeBoundingBox(const RkAnyTessData& tessellation, Box3& box,
                                     const RkMatrix* matrix = nullptr) const;
    std::uint32_t ComputeFaceRecordBox(const RkAnyTessData& tessellation, Box3& box,
                                       const RkMatrix* matrix = nullptr) const {
        return ComputeBoundingBox(tessellation, box, matrix);
    }
    std::uint32_t EvaluateBox(const RkAnyTessData& tessellation, Box3& box, const RkMatrix* matrix = nullptr) const {
        return ComputeBoundingBox(tessellation, box, matrix);
    }
    // Widens the extent (never reset) by every point of the face. A face
    // without size words and wires feeds nothing and answers 0 when the
    // tessellation has triangulated indices. 0xFFFFFFFF as above.
    std::uint32_t ComputeExtent(const RkAnyTessData& tessellation, OrientedBox3& extent) const;
    // The same for entity n alone: 0 with nothing fed past the last entity.
    std::uint32_t ComputeExtent(const RkAnyTessData& tessellation, std::uint32_t n, OrientedBox3& extent) const;
    // Appends one box per entity, in entity order (placed by the matrix when
    // given); without includeTriangles the plain and textured triangle kinds
    // get none. Boxes already in the array stay. Trusts the arrays to hold
    // the face's run and points. 0.
    std::uint32_t ComputeEntityBoxes(const float* coordinates, const std::uint32_t* indices, RkgArray<Box3>& boxes,
                                     const RkMatrix* matrix, std::uint8_t includeTriangles) const;
    std::uint32_t EvaluateEntityBoxes(const float* coordinates, const std::uint32_t* indices, RkgArray<Box3>& boxes,
                                      const RkMatrix* matrix, std::uint8_t includeTriangles) const {
        return ComputeEntityBoxes(coordinates, indices, boxes, matrix, includeTriangles);
    }
    // Filling from poly data and the raw form's wires and copy
    // (StoredFaceFilling.cpp, StoredFaceWires.cpp).
    //
    // The record describes `source`'s entities, appended to the
    // tessellation's triangulated indices in the PRC layout: a point q as
    // pointBase + q, a normal n as normalBase + n; every normal the one-normal
    // entities carry is appended to the tessellation's normals at index
    // normalBase + normalCounter, the counter growing by 3. With
    // splitPolyFaces the poly faces' triangulations are merged behind the
    // entities of their kinds and the poly-face bits cleared; otherwise poly
    // faces are left out. A one-normal fan or strip whose normals are neither
    // 3 nor 3 per vertex raises RkStrongAssertFailed before anything changes.
    // 0.
    std::int32_t SetFromPolyBrepData(RkStoredSTessData& tessellation, const RkPolyBrepData& source,
                                     std::uint16_t style, std::uint8_t behaviourByte,
                                     const std::uint32_t identifiers[3], std::uint32_t pointBase,
                                     std::uint32_t normalBase, std::uint32_t& normalCounter,
                                     std::uint8_t splitPolyFaces);
    // Wires from the border of the face's triangles (edges of one entity
    // outline only), chained into loops and cut where the direction turns by
    // more than `angle` degrees or turns back; with collect every outline
    // edge is appended to pairs. A face without triangles: 0, nothing
    // changed; without border edges: BuildEntityEdgeWires.
    std::uint32_t ComputeWireEdges(RkStoredSTessData& tessellation, const float* coordinates, double angle,
                                   std::uint8_t collect, RkgArray<RkFaceEdgePair>& pairs);
    // One closed wire around every entity outline: 0; 0xFFFFFFFF for a face
    // without entities, nothing appended.
    std::uint32_t BuildEntityEdgeWires(RkStoredSTessData& tessellation);
    // A new raw tessellation with copies of the owner's arrays, flags and
    // recalculation fields and of this record. 0.
    std::uint32_t CloneAsRaw(const RkStoredSTessData& owner, RkgCountedPtr<RkAnyTessData>& out) const;

    // ---- Extraction of this face (a record of `source`) or of one of its
    // entities, edge curves and triangle items (StoredFaceExtraction.cpp,
    // StoredFaceCurves.cpp, meshgeometry/StoredFaceItems.cpp) ----
    //
    // Everything made here is handed out with count 0. Only the elements
    // the copy uses travel, once each, in first-use order; index values keep
    // the 3 x number (2 x for texture coordinates) convention.

    // Copies the face into record `slot` of the destination (a new container
    // whose arrays are still empty): size words and wire words as stored,
    // the line styles, kinds, T and sphere; colours, behaviour, carried words
    // and the second wire run are not copied; the source's flag word. 0; -1
    // for a null or mapped destination, the source itself, a slot outside its
    // records, a face whose runs or index values pass the source's arrays, or
    // a map that cannot be allocated (nothing rolled back: callers throw the
    // destination away).
    std::int32_t CopyFaceInto(const RkStoredSTessData& source, RkStoredSTessData* destination,
                              std::int32_t slot) const;
    // A new one-record calculated or raw container holding the copy: 0, or -1
    // with out null.
    std::int32_t MakeCalcTessData(const RkStoredSTessData& source, RkStoredSCalcTessData*& out) const;
    std::int32_t MakeRawTessData(const RkStoredSTessData& source, RkStoredSRawTessData*& out) const;
    // The copy in a raw (raw true) or calculated container wrapped in a poly
    // B-rep model of faceted-surface source type; null on failure.
    RkPolyBrepModel* MakeFacePolyBrepModel(const RkStoredSTessData& source, bool raw) const;
    // A new raw container whose record holds entity `entity` alone, T = 0:
    // kind bit, size words 1 and n (bit 30 with one normal), (normal, point)
    // per vertex or the normal then the points, the line styles, and the
    // sphere of its box. An entity the face lacks gives a record without
    // entities (kind 0, words 1 and 0). 0; -1 with out null when the
    // entity's entries or index values pass the source's arrays.
    std::int32_t MakeEntityTessData(const RkStoredSTessData& source, std::int32_t entity,
                                    RkStoredSRawTessData*& out) const;
    RkPolyBrepModel* MakeEntityPolyBrepModel(const RkStoredSTessData& source, std::int32_t entity) const;

    // The curve through wire edge `edge` of loop `loop` of the first wire
    // run, or through side `side` of an entity's outline: a segment for two
    // points, segments between consecutive points joined within 1e-4 for
    // more, out null for fewer. 0; -1 (out null) for loop, edge, entity or
    // side -1, a wire edge or side the face lacks, or a geometry failure.
    // The arrays are trusted to agree with the face.
    std::int32_t MakeWireEdgeCurve(const float* coordinates, const std::uint32_t* wireIndices, std::int32_t loop,
                                   std::int32_t edge, RkgCurve*& out) const;
    std::int32_t MakeEntitySideCurve(const float* coordinates, const std::uint32_t* triangulatedIndices,
                                     std::int32_t entity, std::int32_t side, RkgCurve*& out) const;
    // One planar triangle model per triangle of the face, in the triangle
    // walk's order and winding, each with its first loop oriented with the
    // surface, appended to out; triangles that make no model are skipped.
    // 0 when out holds an item afterwards, else -1.
    std::int32_t MakeTriangleFaces(const RkStoredSTessData& source,
                                   RkgArray<RkgCountedPtr<RkRepresentationItem>>& out) const;
    // The model of triangle `triangle` of the untextured kinds: 0, or -1 with
    // out null.
    std::int32_t MakeTriangleFaceAt(const RkStoredSTessData& source, std::int32_t triangle, RkBrepModel*& out) const;
    // One model per triangle of one untextured entity appended to out (fans
    // around P0, strips alternating). 0, also when nothing is made (textured
    // entities, fans of fewer than 3 vertices, an entity the face lacks); -1
    // for a strip of fewer than 3 vertices or entries passing the indices.
    std::int32_t MakeEntityTriangleFaces(const RkStoredSTessData& source, std::int32_t entity,
                                         RkgArray<RkgCountedPtr<RkRepresentationItem>>& out) const;
    // Wires from the triangles (StoredFaceWires.cpp). Wires are appended after
    // the face's own, their points after the tessellation's wire indices, each
    // with the edge number 0xFFFFFFFF. A face without triangles changes
    // nothing and answers 0 (all but BuildEntityEdgeWires and
    // CollectEntityEdges).
    //
    // The face's border edges (outline edges of exactly one entity) entered
    // into the tessellation's edge table under the face's number. 0.
    std::int32_t CollectBorderEdges(const RkStoredSTessData& tessellation, std::uint32_t faceNumber,
                                    RkTessConversionBuffer& table) const;
    // Once every face is in the table: one wire per run of the face's border
    // shared with one neighbour (or none), the last wire of each loop
    // closing. 0.
    std::int32_t BuildNeighbourWires(RkStoredSTessData& tessellation, std::uint32_t faceNumber,
                                     RkTessConversionBuffer& table);
    // One closed wire per border loop. 0.
    std::int32_t BuildBorderWires(RkStoredSTessData& tessellation);
    // Every outline edge of every entity appended as (low, high); the face
    // number is not read.
    void CollectEntityEdges(const RkStoredSTessData& tessellation, std::uint32_t faceNumber,
                            RkgArray<RkFaceEdgePair>& pairs) const;

    // Outline and wire points (StoredFaceOutlines.cpp). Points are appended
    // to out as x, y, z floats; out is never cleared. Index values are
    // trusted to lie in the coordinates.
    //
    // Side 0, 1, 2 of a triangle or fan, 0 to 3 of a strip (any other number
    // but -1 naming side 3). False with nothing appended for entity or side
    // -1, an entity the face lacks, a side the shape lacks or one that names
    // a vertex the entity lacks (a one-vertex fan's side 0, a one-vertex
    // strip's side 2).
    bool GetEntitySidePoints(const float* coordinates, const std::uint32_t* triangulatedIndices, std::int32_t entity,
                             std::int32_t side, RkgArray<float>& out) const;
    // The closed outline, its first point repeated at the end.
    bool GetEntityOutlinePoints(const float* coordinates, const std::uint32_t* triangulatedIndices,
                                std::int32_t entity, RkgArray<float>& out) const;
    // False for entity -1; side -1 the whole outline, else that side.
    bool GetEntityBoundaryPoints(const float* coordinates, const std::uint32_t* triangulatedIndices,
                                 std::int32_t entity, std::int32_t side, RkgArray<float>& out) const;
    // The side of a position on the closed outline, corner set where two
    // sides meet; -1 for an entity the face lacks or a position past the
    // outline.
    std::int32_t GetOutlineSide(const std::uint32_t* triangulatedIndices, std::int32_t entity, std::int32_t position,
                                bool& corner) const;
    // Loop -1: every wire of the first run, true. Otherwise wire `edge` of
    // the loop, or with edge -1 every wire of the loop: false when the loop
    // or edge does not exist, or when the loop ends without its closing
    // flag (its points are then appended).
    bool GetWirePoints(const float* coordinates, const std::uint32_t* wireIndices, std::int32_t loop,
                       std::int32_t edge, RkgArray<float>& out) const;

    // Geometric queries (meshgeometry/StoredFaceQueries.cpp). The
    // matrix places the tessellation in the caller's frame: inputs are
    // brought into the tessellation's frame, results mapped back. A matrix
    // without inverse gives no hit.
    //
    // Unit normal of the entity's first triangle (points placed by the
    // matrix): 0; 0xFFFFFFFF without coordinates or triangulated indices, or
    // for an entity the face lacks (nothing read).
    std::uint32_t GetNormal(const RkAnyTessData& tessellation, std::int32_t entity, double normal[3],
                            const RkMatrix* matrix) const;
    // The face's normal: the stored one of a single-normal first entity when
    // no matrix is given, else its first triangle's. 0xFFFFFFFF without
    // coordinates, normals or triangulated indices, or without entities.
    std::uint32_t GetNormal(const RkAnyTessData& tessellation, double normal[3], const RkMatrix* matrix) const;
    // The first triangle in walk order whose edges all turn the same way
    // around the point (its plane is not looked at): 1 with its corners and
    // unit normal, else 0 with the outputs untouched.
    std::uint8_t FindTriangleAtPoint(const float* coordinates, const std::uint32_t* triangulatedIndices,
                                     const Point3& point, const float* triangle[3], Point3& normal) const;
    // A placement at the point, X along the found triangle's first edge, Y
    // in its plane: 0; 0xFFFFFFFF when no triangle holds the point.
    std::uint32_t GetPlacementAtPoint(const RkAnyTessData& tessellation, const Point3& point,
                                      RkgAxis2Placement& out) const;
    // The hit nearest to the origin among the entity's triangles (either
    // way along the line): 1 with hit written and, with a matrix, the vector
    // mapped and made unit; 0 with the outputs untouched.
    std::uint8_t IntersectLine(std::uint32_t entity, const float* coordinates, const std::uint32_t* triangulatedIndices,
                               const Point3& origin, const Point3& direction, const RkMatrix* matrix,
                               double tolerance, Point3& hit, Point3* vector) const;
    // The same over every triangle of the face.
    std::uint8_t IntersectLine(const float* coordinates, const std::uint32_t* triangulatedIndices,
                               const Point3& origin, const Point3& direction, const RkMatrix* matrix,
                               double tolerance, Point3& hit, Point3* vector) const;
    // Every hit on the face, sorted by ComparePoints3 and thinned (a hit
    // within the tolerance of the one kept before it is dropped): hits is
    // emptied first (left alone for a face without size words); 1 when it
    // holds a point.
    std::uint8_t CollectLineIntersections(const float* coordinates, const std::uint32_t* triangulatedIndices,
                                          const Point3& origin, const Point3& direction, const RkMatrix* matrix,
                                          double tolerance, RkgArray<Point3>& hits) const;
    // Every hit on the entity's triangles appended in triangle order; only
    // the appended points are mapped back. 1 when hits holds a point; 0 with
    // nothing appended for a matrix without inverse.
    std::uint8_t CollectLineIntersections(std::uint32_t entity, const float* coordinates,
                                          const std::uint32_t* triangulatedIndices, const Point3& origin,
                                          const Point3& direction, const RkMatrix* matrix, double tolerance,
                                          RkgArray<Point3>& hits) const;
    // Whether a hit of the line through the two points lies on the segment
    // (within twice the tolerance in length); hit is the nearest such hit.
    bool IntersectSegment(const float* coordinates, const std::uint32_t* triangulatedIndices, const Point3& from,
                          const Point3& to, const RkMatrix* matrix, double tolerance, Point3& hit) const;
};

// Entity n of the face (the PRC face record's numbering): the address of its
// first entry (only with an index base; the face's run starts
// startTriangulated entries after it), its vertex count, 1 when it has one
// normal, and its kind bit. All four are first set to null or 0 and stay so
// for n past the last entity or below 0. Always 0: callers tell success by
// the kind.
PALVEX_API std::int32_t LocateFaceTessEntity(const RkAnySolidFaceTessData& face, std::uint32_t* indexBase,
                                             std::int32_t n, std::uint32_t*& start, std::uint32_t& vertexCount,
                                             std::uint8_t& singleNormal, std::uint16_t& kind);
// Triangle n among the non-textured kinds (fans and strips unfolded, strips
// alternating their winding): the addresses of its three point entries in
// winding order. 0; -1 with the outputs untouched when there is no such
// triangle (n below 0 included).
PALVEX_API std::int32_t LocateFaceTessTriangle(const RkAnySolidFaceTessData& face, std::uint32_t* indexBase,
                                               std::int32_t n, std::uint32_t* corners[3]);
// The same as the x of each vertex in the coordinates: 0, or 0xFFFFFFFF with
// the outputs untouched.
PALVEX_API std::uint32_t GetFaceTessTriangleCoordinates(const RkAnySolidFaceTessData& face, const float* coordinates,
                                                        std::uint32_t* indexBase, std::uint32_t n,
                                                        const float* points[3]);
// The unit normal of the triangle (b - a) x (c - a), its points placed by the
// matrix when given, rounded to floats; zero when degenerate.
PALVEX_API void ComputeTransformedTriangleNormal(const float* a, const float* b, const float* c, const RkMatrix* matrix,
                                                 float normal[3]);
// Lexicographic on x, then y, then z: 1, -1 or 0.
PALVEX_API std::int32_t ComparePoints3(const Point3& a, const Point3& b);
