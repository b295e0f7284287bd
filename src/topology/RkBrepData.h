#pragma once
// The root of the exact topology of a B-rep model: its connexes, then their
// shells, faces, loops, coedges, edges and vertices, with the box of the
// whole.
// Members on other floors (see docs/layout.md): brepservices, brepservices/models, geometry, serialization/topology,
//   triangulation/face, triangulation/stripes.

#include <cstdint>

#include "base/hooks/RkBrepFaceAccess.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "topology/RkBody.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"

class RkArrayOfTessData;
class RkgApproximationParameters;
class RkGraphicParameters;

// The spread of the item tolerances that differ from the body's; all 0
// when there is none.
struct PALVEX_API RkToleranceStatistics {
    double minimum = 0.0;
    double maximum = 0.0;
    double sum = 0.0;
    std::uint32_t count = 0;
};

// One item met by the manifold test; the word is always 1.
struct PALVEX_API RkTopoItemReference {
    RkgCountedPtr<RkTopoItem> item;
    std::uint64_t word = 1;
};

// Faces are numbered from 0 over the whole data: connex after connex, shell
// after shell, face after face. Reading accessors keep the context's
// in-memory state and swap it in; modifying ones swap it in, mark it
// modified and clear bit 7 of the context's behaviour and of the body's
// flags. The box is kept in single precision with its state in bits 4 and 5
// of the body's flags: 16 computed, 32 from a tessellation, 48 answered for
// every request.
class PALVEX_API RkBrepData : public RkBody {
public:
    using ConnexList = RkgArray<RkgCountedPtr<RkConnex>>;
    using FaceList = RkgArray<RkgCountedPtr<RkFace>>;

    static constexpr std::uint32_t kComputedBox = 16;
    static constexpr std::uint32_t kTessellationBox = 32;
    static constexpr std::uint32_t kFixedBox = 48;

    RkBrepData() noexcept = default;
    ~RkBrepData() override;

    // 1000012, then the body chain; PRC 154, compressed 156.
    RKG_KIND(RkBody);
    std::uint32_t GetPRCType() const override;
    std::uint32_t GetPRCCompressedType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);
    std::uint32_t SerializeCompressed(RkSerialization& stream) override;

    // Native form, in slot order: the PRC preparation; 1000012 and the B-rep
    // data record with the context swapped in; the full form after its
    // first Boolean (1, or 0 with the input status set).
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The record after the type id: 1 when written, 0 when the serializer was
    // interrupted during a compressed write.
    std::uint32_t SerializeContent(RkSerialization& stream);

    // False while the context is swapped out; else no connex.
    bool IsEmpty() const override;
    // Modifiable and read forms of the connex list (the read form without
    // swap-in).
    virtual ConnexList& Connexes();
    virtual const ConnexList& Connexes() const noexcept { return connexes; }
    virtual std::uint32_t NumberOfConnexes() const;
    // Checks every connex into the report (when given: a working record is
    // put in front for the walk and taken out again, so the report gains
    // only the error records). Flag 0x04 lets the shells repair and marks
    // the context modified; 0x20 stops after a failing connex unless the
    // merged status is 6; every bit is handed down. Needs a context.
    virtual std::uint32_t CheckValidity(std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report = nullptr);
    // The owner model's face count when an RkBrepModel owns the data, else
    // FaceCount. Defined in geometry, where the model is.
    virtual std::uint32_t EntityCount() const;
    // A first connex that is solid.
    virtual bool IsSolid() const;
    // No edge carries more than two coedges of this data and no vertex is
    // shared by two connexes; the offending coedges and vertices are listed
    // once each, in the order they are met.
    virtual bool IsManifold(RkgArray<RkTopoItemReference>* offending = nullptr);
    virtual bool HasSingleConnex() const;
    // The list (and the orientations, when given) sized to the face count
    // and filled in numbering order. 0.
    virtual std::int32_t GetFaces(RkgArray<RkFace*>& faces, RkgArray<std::uint8_t>* orientations) const;
    virtual std::int32_t GetFaces(FaceList& faces, RkgArray<std::uint8_t>* orientations);
    // The face by global number with its byte and shell; null and byte 2
    // beyond the last face.
    virtual RkFace* GetFace(std::uint32_t number, std::uint8_t* orientation = nullptr,
                            RkShell** shell = nullptr) const;
    virtual RkFace* GetFace(std::uint32_t number, std::uint8_t* orientation = nullptr, RkShell** shell = nullptr);
    // Faces over all connexes and shells; a null connex or shell raises
    // RkStrongAssertFailed.
    virtual std::uint32_t FaceCount() const;
    // Each connex's vertex building: the latest failed status, -1 once met.
    // Needs a context.
    virtual std::int32_t BuildVertices();
    // Each shell's orientation propagation; the first failure is answered.
    // Needs a context.
    virtual std::int32_t ComputeCoEdgeOrientations();
    // The context's distinct vertices, edges and coedges of this data, in the
    // order of first visit, with their paths when asked. Without a context
    // RkStrongAssertFailed is raised.
    virtual std::int32_t GetVertices(RkgArray<RkgCountedPtr<RkVertex>>& vertices,
                                     RkTopoContext::PathList* paths = nullptr);
    virtual std::int32_t GetEdges(RkgArray<RkgCountedPtr<RkEdge>>& edges, RkTopoContext::PathList* paths = nullptr);
    virtual std::int32_t GetCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& coedges,
                                    RkTopoContext::PathList* paths = nullptr);
    // The distinct UV and 3D curves (UV curve, then edge curve, per coedge)
    // and the distinct surfaces, in the order first met. 0.
    virtual std::int32_t GetCurves(RkgArray<RkgCurve*>& curves);
    virtual std::int32_t GetSurfaces(RkgArray<RkgSurface*>& surfaces);
    // Enters every face surface, coedge UV curve and edge 3D curve, with what
    // each is built on, into the set (keys of the map).
    void CollectGeometry(RkMapPtrToPtr& set) const;
    // The stripe tessellation of every face into result, one slot per face
    // in face order on one shared pool (defined with the stripe
    // tessellator). Option bit 1 makes a full run (new pool, loop stripes),
    // else a reuse run redoes the extra passes on the earlier run's face
    // data; bit 4 adds fill stripes, bit 2 iso-parameter curves. The number
    // of faces that failed (their slots null); 0xFFFFFFFF for a full run
    // without faces, a null result or data without context. A reuse run without earlier face data
    // raises RkStrongAssertFailed.
    virtual std::uint32_t GetTessellation(RkGraphicParameters& parameters, RkgCountedPtr<RkArrayOfTessData>& result);

    // An independent copy (count 0, set on success only) in a new context
    // made from this one's, with the stored box: new connexes, shells,
    // faces, loops, coedges, edges, vertices and curve clones, each shared
    // item copied once; the surfaces are shared on purpose: the copy is new
    // topology over the source's face geometry (a face's own copy clones its
    // surface instead). A 3D curve whose clone is
    // no curve, or a UV curve whose clone is no B-spline, is left out. The
    // status of a failed clone or vertex copy, else 0.
    std::int32_t CopyTopology(RkBrepData*& out) const;
    // Every non-null face has a UV curve / reaches a 3D curve on every
    // coedge (true without faces).
    bool HasUVCurves();
    bool HasCurves3d();
    // Some face has one coedge with a UV curve / a 3D curve; a null face
    // raises RkStrongAssertFailed.
    bool HasSomeUVCurve();
    bool HasSomeCurve3d();
    // Exchanges the whole topology with the other data: connexes, flags,
    // box and contexts (each body ends listed in the other's former context
    // only). Both need a context. 0.
    std::int32_t SwapContents(RkBrepData& other);
    // The context's Scale and Transform; a context shared with other bodies
    // is first left for a copy of this data's topology in a context of its
    // own, so the other bodies stay as they are. Needs a context.
    std::uint32_t Scale(double factor);
    std::uint32_t Transform(const RkgAxis2Placement& placement, double factor);
    // Widens the vertices to the curve ends of every coedge, the context
    // tolerance as the least (modifying); 7 when a vertex changed, else 0.
    std::int32_t FitVertexTolerances();
    // Fitting every coedge to the body tolerance is that same widening.
    std::int32_t AdjustCoEdgeTolerances() { return FitVertexTolerances(); }
    // Gathers the edge, unique vertex and face tolerances that are set (not
    // 0) and differ from the body tolerance into the statistics, when given,
    // as they stand before any update. With apply: a body without a positive
    // tolerance takes the smallest gathered one, every coedge's vertices are
    // widened to its curve ends (AdjustCoEdgeTolerances), and the item
    // tolerances not above the body's are cleared (ResetSmallTolerances), so
    // that what stays set is what the geometry needs beyond the body. 0, or
    // the failing status of a walk. Needs a context.
    std::int32_t UpdateTolerances(bool apply, RkToleranceStatistics* statistics = nullptr);

    // Geometry and tolerance services over the whole topology.
    //
    // False at once while the context lacks behaviour bit 3; else whether a
    // face has geometry outside the kinds the topology tests.
    bool HasOtherGeometryKinds();
    // Hands each coedge's UV curve and edge curve, and each face's surface,
    // to the collector at every use. 0.
    std::int32_t CollectGeometries(RkgArray<RkgGeometry*>& collector);
    // The outer loop of every face without one: a one-loop face takes 0, the
    // others are tessellated by stripes at chord heights 100, 10 and 1 times
    // the context tolerance until all are found. 0, or -1.
    std::int32_t ComputeOuterLoopIndices();
    // The edges' missing 3D curves from the coedges' UV curves; with the flag
    // only where the first ring neighbour lacks a UV curve. 200 for a face
    // without surface or (without the flag) a coedge without UV curve; -1
    // when a curve could not be made and some coedge still lacks one.
    std::int32_t ComputeCurves3d(std::uint8_t onlyWhereNeighbourLacksUV);
    // 0 when the edge, vertex and face tolerances that differ from the
    // context's lie within 0.99 to 100 times it, else 6; adjusting answers
    // ResetSmallTolerances.
    std::int32_t VerifyTolerances(std::uint8_t adjust);
    // Edge, unique vertex and face tolerances not above the context's (and
    // not 0) become 0: 7 when one changed, else 0.
    std::int32_t ResetSmallTolerances();
    // The second and later users of a surface (curve) get a clone; nothing
    // at all when both flags are false. -1 when a clone failed, else 0.
    std::int32_t MakeGeometryUnique(std::uint8_t surfaces, std::uint8_t curves);
    // The context services on this body.
    std::int32_t ClearCurves3d();
    std::int32_t ClearUVCurves();
    std::int32_t RepairPeriodicUVCurves();
    // 0 when every UV curve is there; -1 on a context shared with other
    // bodies; else the kit's computation.
    std::int32_t ComputeUVCurves(std::uint8_t flag);
    std::int32_t UpdateUVDomains(std::uint8_t flag);
    // Unit UV domains (of the listed surface type ids only, when given) and
    // the conversion of UV parametrisations within the tolerance. In place on
    // a context of its own; on a shared one on a copy of the topology that is
    // then exchanged, so the other bodies keep theirs.
    std::int32_t AdjustUVDomains(const RkgArray<std::int32_t>* types);
    std::int32_t AdjustUVDomainsByValue(double tolerance);

    // New data (count 0, set on success only) whose surfaces and 3D curves
    // are converted under the parameters and whose topology follows them;
    // the source is unchanged. With continueOnError a failing face is left
    // out and the last failing status answered with the data handed out.
    std::int32_t CreateConverted(const RkgApproximationParameters& parameters, std::uint8_t continueOnError,
                                 RkBrepData*& out) const;

    // Steps of the model conversion, defined beside it in the B-rep services.
    //
    // While behaviour bit 1 is set, the faces' missing UV curves
    // (RkTopoTools::CreateUVCurves on this body); the bit is cleared when all
    // succeed and the context holds no other body. 0, the last failing
    // face's status, -1 for data not in its context.
    std::int32_t CreateUVCurves();
    // A full stripe tessellation of every face at the context's granularity,
    // its result dropped. 0, or the tessellation's status.
    std::uint32_t TessellateFaces();

    // After a load that built the topology in place: swaps the data in,
    // marks it modified and clears bit 7 of the context's behaviour and of
    // the body's flags. The tolerance check of every coedge is not run yet:
    // always 0.
    std::int32_t RefreshAfterLoad();

    // -1 for an index not below the count; else the entry is replaced. 0.
    std::int32_t SetConnex(std::uint32_t index, const RkgCountedPtr<RkConnex>& connex);
    // Appends (modifying). 0.
    std::int32_t AddConnex(const RkgCountedPtr<RkConnex>& connex);
    // With `surfaces`, every face (in GetFaces order) whose surface object an
    // earlier face holds gets its own copy; with `curves`, the same for the
    // edges' 3D curves. 0 at once with neither; else the data is swapped in
    // and marked modified; -1 when a copy failed (the earlier ones stay).
    std::int32_t UnshareGeometry(bool surfaces, bool curves);
    // Forgets the stored box, so that the next one can be stored whatever its
    // state.
    void UnsetBoundingBox() noexcept { SetFlags(static_cast<std::uint8_t>(Flags() & ~kBoxStateMask)); }

    // -1 for a state without bit 4 or 5, a box whose minimum x exceeds its
    // maximum x, or a stored box unless 32 comes over 16; else stored. 0.
    std::int32_t SetBoundingBox(std::uint32_t state, const Box3& box);
    bool IsBoundingBoxSet() const noexcept { return BoxState() != 0; }
    // Whether a face holds geometry outside the kinds the topology tests
    // (RkFace::HasOtherGeometryKinds; the test after which a read context
    // keeps behaviour bit 3): false at once while the context lacks that bit.
    bool TestFacesForBehaviourBit3() const;
    std::uint32_t BoxState() const noexcept { return Flags() & kBoxStateMask; }
    // A stored box of state 48 or 32; 100 for 48 and -1 for 32 when not so
    // stored; else the computed box.
    std::int32_t GetBoundingBox(std::uint32_t state, Box3& out);
    // The stored box, or the box computed from the topology and stored with
    // state 16 (not stored, status 0, when it is empty in x).
    std::int32_t ComputeBoundingBox(Box3& out, std::uint8_t option, std::uint32_t* state = nullptr);
    // The context rescale's name for it: the box and its state, read or made.
    std::int32_t ObtainBoundingBox(Box3& out, std::uint8_t option, std::uint32_t* state = nullptr) {
        return ComputeBoundingBox(out, option, state);
    }

    // The data step of the item search: the data itself for kind 1000012;
    // else the connexes are asked (with the connex kind for the data kind)
    // and the connex index goes to the front of the path.
    std::int32_t FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                          RkgArray<std::uint32_t>* path = nullptr);

    // New data handed out with count 0 on success only; out is null on
    // failure. The given context must have the behaviour byte.
    static std::int32_t CreateEmpty(RkTopoContext* context, std::uint8_t behaviour, RkBrepData*& out);
    // One open shell with one face on the surface (orientation 1), in the
    // given context or a new one with the behaviour byte.
    static std::int32_t CreateFromSurface(RkgSurface* surface, RkTopoContext* context, std::uint8_t behaviour,
                                          RkBrepData*& out);
    // One open shell with the face; a new context takes the face's tolerance.
    // -1 for an orientation other than 0, 1 or 2.
    static std::int32_t CreateFromFace(const RkgCountedPtr<RkFace>& face, std::uint8_t orientation,
                                       RkTopoContext* context, std::uint8_t behaviour, RkBrepData*& out);

private:
    // A resize of the context scales the stored box under its state (past
    // the refusal of a second box); a move unsets it (null factor).
    friend class RkTopoContext;
    void MoveStoredBox(const double* factor);

    static constexpr std::uint8_t kBoxStateMask = 0x30;

    ConnexList connexes;
    // Doubles: the box handed out once stored is the one computed, or a
    // second save of a body would write another box than the first.
    double box[6] = {12345.0, 12345.0, 12345.0, -12345.0, -12345.0, -12345.0};
};

namespace palvex::detail {
// The face access that the load installs for base: RkBrepData::GetFace.
PALVEX_API BrepFaceAccess BrepDataFaceAccess() noexcept;

// The process-wide empty connex list, answered for B-rep data whose content
// is not in memory; valid from load to unload.
PALVEX_API const RkBrepData::ConnexList& EmptyConnexList() noexcept;
}  // namespace palvex::detail
