#pragma once
// The PRC tessellation of faces: triangles over the shared points.
// Members on other floors (see docs/layout.md): meshgeometry, serialization/tessellation.

#include <cstdint>
#include <cstdio>
#include <string>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/containers/RkBoundingSphere.h"

class RkArrayOfStripes;
class RkArrayOfTessData;
class RkBrepData;
class RkFace;
class RkTessDataConversionParameter;
class RkSolidFaceTessData;
struct CompressedTessParameters;

// Counted. Normals, wire and triangle indices, texture coordinates and one
// record per face beside the base's points.
class PALVEX_API Rk3DTessData : public RkBaseTessData {
public:
    Rk3DTessData() noexcept = default;
    ~Rk3DTessData() override;

    // 1000228, then 1000227 and 1000040.
    RKG_KIND(RkBaseTessData);

    // The slots, in the base's table order.

    // 172.
    std::uint32_t GetPRCType() const override;
    // Sums over the face records.
    std::uint32_t GetNumberOfTriangles() const override;
    std::uint32_t GetNumberOfTriangulatedEntries() const override;
    // The number of face records.
    std::uint32_t GetFaceCount() const override;
    // Record i; an index outside the records raises RkStrongAssertFailed.
    RkFaceTessData* GetFaceTessData(std::uint32_t index) override;
    RkFaceTessData* GetFaceTessDatas(std::uint32_t& count) override;
    const RkFaceTessData* GetFaceTessDatas(std::uint32_t& count) const override;
    float* GetNormals() override;
    std::uint32_t GetNormalsSize() const override;
    std::uint32_t* GetTriangulatedIndices() override;
    std::uint32_t* GetWireIndices() override;
    float* GetTextureCoordinates() override;
    std::uint32_t GetTextureCoordinatesSize() const override;
    // Drops the points, normals, wire and triangle indices and the records,
    // each array left without storage (borrowed storage let go of, never
    // freed). The texture coordinates, sphere, flags and recalculation
    // fields stay.
    void ReleaseData() override;
    // Both maps are indexed by old number (old index / 3) and hold the new
    // index. Every wire index w becomes pointMap[w / 3], then each face's
    // normal and point entries are remapped, face by face. A position past a
    // map raises RkStrongAssertFailed.
    virtual void RenumberIndices(const RkgArray<std::uint32_t>& pointMap, const RkgArray<std::uint32_t>& normalMap);

    std::uint32_t GetNumberOfWireIndices() const override;

    // Checks the mesh after reading against `indices` (the triangulated
    // entries as read, without normal entries when normalsAbsent). A wire
    // index that names no whole point empties the wire indices, and then
    // every face's wires; a face whose wires run past the wire indices loses
    // its wires. Each face is checked by ValidateFaceTriangulation with one
    // counter of omitted normals and its texture's dimension (that of the
    // first of its styles that names a texture in the session, else 2), so
    // that a texture coordinate count no multiple of it is a fault too; a
    // face that fails is emptied, the others
    // keep what they have. The arrays are then safe to walk either way; true
    // when nothing was mended (a face without entries may lose its start)
    // and the point and normal counts are multiples of 3. Else false, and
    // `problem`, when given, gets one line on the first fault with its face.
    bool ValidateIndices(RkgArray<std::uint32_t>& indices, bool normalsAbsent, std::string* problem = nullptr);
    // What ValidateIndices would answer for these entries read back beside
    // `normalFloats` normal coordinates, mending nothing: a writer asks it
    // so that it never writes a mesh a reader refuses.
    bool IndicesReadBack(RkgArray<std::uint32_t>& indices, bool normalsAbsent, std::uint64_t normalFloats,
                         std::string* problem = nullptr);
    // The shortest non-degenerate edge of all triangles, in double. An edge
    // shorter than 1e-6 sets `degenerate` and counts for nothing. False, the
    // length untouched, when no edge counts. Triangles whose entries lie
    // outside the arrays are passed over.
    bool GetMinimumEdgeLength(double& length, bool& degenerate) const;
    // Merges coincident points (within the tolerance; with limitByEdge and a
    // smallest edge not above it, within a tenth of that edge) and
    // coincident normals (within the tolerance), then renumbers every index.
    // 0; -1 with nothing changed when the arrays are borrowed (they belong
    // to a lender), an entry names a point or normal the arrays lack, or two
    // faces share entries (each entry is renumbered once, by its face).
    std::int32_t MergePoints(float tolerance, bool limitByEdge);
    // Not supported: 0xFFFFFFFF, nothing written.
    std::uint32_t Dump(std::FILE* file) const;
    // Reserved: no effect, 0.
    std::uint32_t ReservedOperation(void* first, void* second, std::uint32_t flags);

    // Fills the tessellation from a B-rep tessellation: one face record per
    // element (null elements give empty records, appended after any records
    // already here), over the points the faces use. A fresh tessellation
    // packs the used points in pool order (no renumbering when they are the
    // first ones) and takes the pool's normal storage, and its coordinate
    // storage too when no point is used; one that holds points already gets
    // every pool point and normal appended, the new faces' indices offset.
    // The pool gives up what was taken, so the results serve one fill. 0;
    // 0xFFFFFFFF with nothing changed without a normalized pool, with an
    // element that is no face tessellation, or over lent storage.
    std::uint32_t SetFromArrayOfTessData(RkArrayOfTessData& results);
    std::int32_t MakeFromArrayOfTessData(RkArrayOfTessData& results) {
        return static_cast<std::int32_t>(SetFromArrayOfTessData(results));
    }
    // The wire indices the face adds: its loop stripes' points (the first
    // loop list, filled from the second when empty, as the fill does), a
    // stripe longer than a wire word repeating one point per extra wire.
    static std::uint32_t CountWireIndices(RkSolidFaceTessData& face);
    // Marks (0) every point the elements use, in `map` (one entry per pool
    // point, 0xFFFFFFFF when unused): triangle corners, strip points, and the
    // points of both loop lists, since the wires come from the first when it
    // is not empty. Then numbers the marked entries in pool order; renumbered
    // is set when a number differs from the entry's position. Answers the
    // number of used points. An index past the map raises
    // RkStrongAssertFailed.
    static std::int32_t NumberUsedPoints(const RkArrayOfTessData& results, RkgArray<std::uint32_t>& map,
                                         std::uint8_t& renumbered);
    // Marks the points of every stripe of the list. 0.
    static std::int32_t MarkStripePoints(const RkgArray<RkArrayOfStripes>& stripes, RkgArray<std::uint32_t>& map);

    // Normals. The flat normal of the triangle at point indices i0, i1, i2
    // (float offsets into the coordinates): true with normalIndex = its float
    // offset in `normals` once appended; false for a degenerate triangle
    // (normalIndex 0, nothing added, except one zero normal into an empty
    // array so that index 0 exists). A point outside the coordinates raises
    // RkStrongAssertFailed.
    bool AddTriangleNormal(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2, std::uint32_t& normalIndex);
    // One normal index per point of a fan or strip: the indices of its
    // non-degenerate triangles in order, then copies of the first. False,
    // with the output empty, when no triangle gives a normal.
    bool AddFanNormals(const RkgArray<std::uint32_t>& points, RkgArray<std::uint32_t>& normalIndices);
    bool AddStripNormals(const RkgArray<std::uint32_t>& points, RkgArray<std::uint32_t>& normalIndices);
    // Replaces every normal by crease angle (radians): triangles of one face
    // meeting across edges flatter than the angle share one area-weighted
    // normal at their common corners; every other corner gets its triangle's
    // flat normal. Every corner's normal entry is rewritten in place. 0, or
    // 0xFFFFFFFF: the adjacency could not be built, a corner found no normal
    // (the normals are then already replaced), or the normals are lent
    // (borrowed bit), which cannot be replaced without freeing the lender's
    // storage (nothing changed).
    std::uint32_t RecomputeNormals(std::uint32_t pointCount, double creaseAngle);
    // RecomputeNormals under the name the readers use; the byte has no effect.
    std::uint32_t ComputeNormals(std::uint32_t pointCount, const double* creaseAngle, std::uint8_t /*unused*/ = 0) {
        return creaseAngle == nullptr ? 0xFFFFFFFFu : RecomputeNormals(pointCount, *creaseAngle);
    }

    // Mesh B-rep (defined with the topology building of meshgeometry).

    // One planar face per triangle whose three point indices differ, in face
    // record and iterator order, in one closed shell of one connex, under a
    // context of tolerance 0.0001; edges and vertices shared between the
    // triangles that use them. Each face's style is its record's first line
    // attribute (0xFFFF without one). A triangle that cannot become a face
    // is dropped with what it made. `out` takes the new data (count 0, the
    // caller's). The first argument has no effect. Always 0; a point index
    // whose point lies outside the coordinates raises RkStrongAssertFailed.
    std::uint32_t ConvertToBrepData(const void* unused, RkBrepData*& out);
    // The face of the triangle at the three coordinate indices: its plane
    // through the first point, one loop of the sides a-b, b-c, c-a linked
    // through the parameter, outer loop 0, orientation 1. 0; 0xFFFFFFFF
    // without exactly three indices (face untouched), for collinear points
    // (face untouched) or a side that cannot be linked (the caller detaches
    // and drops the face).
    static std::uint32_t AddTriangleFace(const RkgArray<float>& coordinates, const RkgArray<std::uint32_t>& indices,
                                         RkFace& face, std::uint8_t& orientation,
                                         RkTessDataConversionParameter& parameter);

    // Colours, text file and sample cube.

    // The distinct vertex colours of all faces (packed R, G, B, A; alpha 255
    // for RGB faces), ascending, with rgba set when some face is RGBA; and,
    // once some face uses a textured kind, the distinct texture styles
    // (IsTextureLineStyle) of the faces, ascending. Trailing bytes short of a
    // whole colour are ignored. 0, or 0xFFFFFFFF without face records or
    // with neither colours nor texture styles (lists empty).
    std::uint32_t CollectColorsAndTextures(RkgArray<std::uint32_t>& colors, std::uint8_t& rgba,
                                           RkgArray<std::uint16_t>& textures, std::uint8_t& hasTextures) const;
    // Reads a tessellation from its text form (C locale whatever the host's):
    // P, P / 3 points, flags, N, N / 3 normals, T, T / 2 (u, v) pairs, W wire
    // indices, K triangulated indices, sphere radius and centre, F empty face
    // records, must-recalculate, recalculation flags and crease angle. `out`
    // takes a new tessellation (count 0, the caller's) before reading, also
    // when the read then fails. 0; 0xFFFFFFFF at the first missing or
    // unreadable value, a negative count, a count that is not a whole number
    // of groups (P and N by 3, T by 2) or more face records than indices
    // (F > W + K), with what was read kept. Arrays grow only with values
    // read, so a count alone never sizes an allocation.
    static std::uint32_t CreateFromFile(std::FILE* file, Rk3DTessData*& out);
    // The sample cube (edge 100 about the origin) in entity kind `kind` (one
    // of the twelve triangle kinds; any other value is meshed as plain
    // triangles and stored as given): six face records with the has-faces
    // flag, or one record of all six faces without it; one closed wire of
    // five points per cube face; with `vertexColors`, one RGBA colour per
    // vertex occurrence, a colour per cube face. Textured kinds carry style
    // `style` and T = 1 (0xFFFF: a sample checker texture style made first);
    // the others style 0xFFFF. `out` takes the new tessellation (count 0).
    // The number of face records.
    static std::uint32_t CreateCube(Rk3DTessData*& out, bool singleRecord, std::uint32_t kind, std::uint16_t style,
                                    bool vertexColors);

    // PRC forms: the plain entity 172 with its face records, and the entry
    // points of the compressed 173.

    // The code 172, then WriteContent: its answer.
    std::uint32_t WritePRC(RkSerialization& stream) override;
    // Registers every face record's line styles. 1.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The content after the code 172. 1, or 0 with the input status set
    // (damaged input is never an exception out of the read).
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The common part and the 172 fields at the stream's version; from 7047
    // with must-recalculate set no normals and stripped indices. 1; 0 with
    // the output failed when that form cannot hold the mesh (faces sharing
    // triangulated entries), with nothing written.
    std::uint32_t WriteContent(RkSerialization& stream);
    // The triangulated indices as the stream carries them: a copy, or with
    // must-recalculate set every entry but the normal slots of the faces'
    // layouts (fans and strips too short for a triangle included).
    void StripNormalIndices(RkgArray<std::uint32_t>& out) const;
    // The inverse on read: empty `read` keeps the indices; must-recalculate
    // clear copies it; set rebuilds the full layout (normal slots 0) and
    // recomputes the normals. 0, or -1 when `read` holds fewer values than
    // the layout has data slots or the recomputation fails.
    std::int32_t RestoreNormalIndices(const RkgArray<std::uint32_t>& read);
    // The compressed writer's answer: 1 written; anything else asks the
    // caller for the plain form.
    std::uint32_t WriteCompressed(const CompressedTessParameters& parameters, RkSerialization& stream);
    // The compressed reader: 0 read, -1 failed (input status set). The
    // callers set the compressed flag bit after a success.
    std::int32_t ReadCompressed(RkDeserialization& stream);

    RkgArray<float> normals;
    RkgArray<std::uint32_t> wireIndices;
    RkgArray<std::uint32_t> triangulatedIndices;
    RkgArray<float> textureCoordinates;
    RkBoundingSphere boundingSphere;
    RkgArray<RkFaceTessData> faceRecords;
    std::uint8_t mustRecalculateNormals = 0;
    std::uint8_t normalsRecalculationFlags = 0;
    // Degrees; -1 when none. A double: files store one, and f32 loses digits.
    double creaseAngle = -1.0;
    // The grid of the compressed form (173) the mesh was read from: its
    // tolerance (0 for none), origin and the box of the points decoded on
    // it. While the points keep that box the compressed writer codes them on
    // the same grid, where each decoded point codes to itself: a fresh grid
    // from the decoded box would move them at every save.
    double readGridTolerance = 0.0;
    float readGridOrigin[3] = {0, 0, 0};
    float readGridBox[6] = {0, 0, 0, 0, 0, 0};

private:
    bool CheckIndices(RkgArray<std::uint32_t>& indices, bool normalsAbsent, std::uint64_t normalFloats,
                      std::string* problem, bool repair);
};
