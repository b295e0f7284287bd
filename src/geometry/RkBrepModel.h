#pragma once
// The representation item carrying exact solid and surface geometry through
// one B-rep data.
// Members on other floors (see docs/layout.md): RkBrepModel in brepservices, brepservices/models, legacy,
//   legacy/brep, legacy/extraction, serialization/items, triangulation/face; RkPlane in meshgeometry,
//   serialization/items.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkFeature.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/prc/RkBaseTessData.h"

class RkConversionParameters;
using RkBrepConversionOptions = RkConversionParameters;
class RkBrepExtractParameters;
class RkBrepData;
class IwBrep;
class RkCurve;
class RkNewPureFace;
class RkOldPlane;
class RkgCurve;
class RkgAxis2Placement;
class RkgSurface;

// The model shares its B-rep data with its copies and records itself as the
// data's owner whenever it sets the data; when it lets the data go (replaced
// or at its end) it clears that owner again if it still names this model.
// The face list holds one reference per face of the data and is rebuilt
// whenever the data is replaced. Checks, the legacy creations and the
// conversion join with the B-rep services.
class PALVEX_API RkBrepModel : public RkRepresentationItem {
public:
    // Shape classes answered by GetModelKind.
    static constexpr std::int32_t kUnknownKind = -1;
    static constexpr std::int32_t kUntrimmedSurfaceKind = 0;
    static constexpr std::int32_t kTrimmedSurfaceKind = 1;
    static constexpr std::int32_t kShellKind = 2;
    static constexpr std::int32_t kSolidKind = 3;

    // No B-rep data, no PRC tessellation, source type 0.
    RkBrepModel() noexcept;
    // The item part, the B-rep data shared and the source type copied; the
    // PRC tessellation is not copied.
    RkBrepModel(const RkBrepModel& other);
    // 200 for null data (out null). Else a model over the data with the
    // source type and its face list, handed out with count 0.
    static std::uint32_t CreateFromBrepData(RkBrepData* data, std::uint32_t sourceType, RkBrepModel*& out);
    // A model standing for a legacy item (out null first; the caller adopts
    // it): a manifold solid, shell model, CSG or feature-based solid shares
    // its B-rep item's data and tessellations, and record receives that
    // item's record (not a copy); a legacy surface that is a pure B-rep
    // shares its own data, record null. A CSG solid's root moves to the
    // model's source entity, a feature-based solid's elements are listed on
    // the model; both take a derived source type (1000026 when none can be
    // derived). The model copies the entity's record and attributes and
    // takes its coordinate system. 200 for null, 20 for any other kind.
    static std::uint32_t CreateFromOldModel(RkRepresentationItem* entity, RkBrepModel*& out,
                                            RkSpecificBaseData*& record);
    // One untrimmed face on the surface in a new context (behaviour 0 for a
    // B-spline surface, else 8); source type 1000057. Out null first.
    static std::uint32_t CreateFromSurface(RkgSurface* surface, RkBrepModel*& out);
    // One trimmed face on the surface: a loop per boundary (the domain
    // rectangle first when asked), a coedge and a new edge per curve or
    // segment, UV curves beside 3D ones only where the two match piece for
    // piece, and a multiple vertex at every junction holding both curve
    // ends. Source type 1000058. A null boundary entry gives 200, a UV-only
    // piece that is no B-spline -1; nothing is handed out on failure.
    static std::uint32_t CreateFromBoundaries(RkgSurface* surface, const RkgArray<RkgCurve*>* curves3d,
                                              const RkgArray<RkgCurve*>* curvesUV, bool withDomain,
                                              std::uint8_t behaviour, RkBrepModel*& out);
    RkBrepModel& operator=(const RkBrepModel&) = delete;
    ~RkBrepModel() override;
    // Forwards to the BrepModel writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000065, then the item chain.
    RKG_KIND(RkRepresentationItem);
    // 232.
    std::uint32_t GetPRCType() const override;
    // 232, the content and the user data.
    void WritePRC(RkSerialization& stream) override;
    // The item preparation, then the B-rep data's.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // The kind comes from the closedness, then from the extension block.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Slot 20: the array holds exactly this model. 0.
    std::uint32_t GetBrepModels(RkgArray<RkBrepModel*>& models) override;
    // The stored tessellation's box when it has one; else the data's box
    // (200 without data), scaled by the context's scale.
    std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t flag) override;
    // True without B-rep data or when it has no connex; a swapped-out data is
    // not read back to tell.
    bool IsEmpty() const override;
    // Both through the copy constructor: the B-rep data stays shared, as
    // models share their data with legacy items and with each other; an
    // independent topology is RkBrepData::CopyTopology's work.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;
    // A surface model face by face: per face its basis surface as a one-face
    // model (none for planes), the surface recognisers' entities and one
    // named curve per edge, brought to the model scale. Nothing from solids
    // and shells (0). 0xFFFFFFFF when the model box cannot be computed, or
    // the edge curves' status. Defined with the legacy extraction.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;
    // Only a mesh tessellation (kind 1000228) is stored: 0; another kind is
    // refused with 200 and nothing changes; null removes.
    std::uint32_t SetBaseTessData(RkBaseTessData* tessellation) override;
    // 0 without a PRC tessellation; 200 while it is the only tessellation of
    // the item (it is kept); else released and 0.
    std::uint32_t RemoveBaseTessData() override;
    RkBaseTessData* BaseTessData() const override;
    // Appends the B-rep data when there is one. 0.
    std::uint32_t CollectGeometries(RkgArray<RkgCountedObjectWithType*>& geometries) override;
    // An empty model: 0. Else the B-rep services' conversion replaces the
    // data (both tessellations dropped) and the references of array A that
    // designated the old data are moved to the new one and taken out of A;
    // a failing conversion answers its status with the model unchanged.
    std::uint32_t Convert(const RkBrepConversionOptions& options,
                          RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& references,
                          RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& referenceHolders) override;
    // One face tessellation per face into the parameters' result array, with
    // the chord height derived from the model's box when it is 0. Skipped
    // faces are reported as warnings, not failures: 0. 0xFFFFFFFF when the
    // data's tessellation fails.
    std::uint32_t GetTessellation(RkGraphicParameters& parameters) override;
    // Serves a product tessellation request by its output mode: a stored
    // tessellation (0), the process-wide callback (1) or the display
    // tessellation (2). In tessellation-only read mode the data's connexes
    // are dropped afterwards.
    std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                               std::uint8_t* unused) override;
    // Builds the PRC display tessellation, from the stored tessellation when
    // there is one. 0 also when it could not be built from a good mesh.
    std::uint32_t ComputeGraphics(RkGraphicsRequest& request) override;

    // Fits the caller's parameters to the model and copies them into the
    // working set, whose chord height is in the data's units and never below
    // ten times the granularity. derived tells a chord height computed from
    // the model's box. 0, or the box status.
    std::uint32_t PrepareTessellationParameters(RkGraphicParameters& parameters, RkGraphicParameters& working,
                                                std::uint8_t& derived);
    // The model box becomes the box of the result array. 0.
    std::uint32_t SetBoxFromResults(RkGraphicParameters& parameters);

    // The scale of the data's context; 1.0 without data.
    virtual double CurrentScale() const;
    // The data's scale setter and its status; 200 without data.
    virtual std::uint32_t SetScale(double scale);
    // The data's check without report, repairing (flag 4) when markModified
    // is set, which drops the cached toolkit B-rep; 200 without data.
    virtual std::uint32_t CheckValidity(std::uint8_t markModified);
    // Stores the data and makes this model its owner; the face list is
    // emptied and, for new data, rebuilt. 0.
    virtual std::uint32_t SetBrepData(const RkgCountedPtr<RkBrepData>& data);
    // Slot 44: the holder itself, so that walks can read or replace the data.
    virtual RkgCountedPtr<RkBrepData>* BrepData();
    virtual RkBrepData* GetBrepData() const;
    virtual RkgArray<RkgCountedPtr<RkNewPureFace>>* FaceReferences();
    // The reference at the index, after building the list when it is empty;
    // null outside it.
    virtual void GetFace(RkgCountedPtr<RkNewPureFace>& out, std::int32_t index) const;
    virtual void GetFace(RkgCountedPtr<RkNewPureFace>& out, std::int32_t index);
    // The list size; else the stored, then the PRC tessellation's face count.
    virtual std::uint32_t FaceCount() const;
    // One reference per face (0xFFFFFFFF: the data's face count); a lone face
    // gets the class of its nature: void without usable surface, trimmed or
    // untrimmed planar on a plane, else plain. Nothing without data.
    virtual void BuildFaceReferences(std::uint32_t count);
    // The surface of each referenced face, in list order. A null reference
    // raises RkStrongAssertFailed. 0.
    virtual std::uint32_t GetFaceSurfaces(RkgArray<RkgSurface*>& surfaces);
    // The one surface every face reference stands on, compared as objects;
    // null for no face, for two surfaces or when the surfaces cannot be
    // listed. The Get form keeps the model in memory for the call, so that
    // swapped-out data is read back.
    RkgSurface* FindCommonSurface();
    RkgSurface* GetCommonSurface();
    // A one-face model of the referenced face at the index, carrying this
    // model's coordinate system; handed out at count 0. 200 for -1 and the
    // face count (no reference), 0xFFFFFFFF below -1, above the count, or
    // when the model cannot be made.
    virtual std::uint32_t CreateSubModel(std::int32_t index, RkBrepModel*& out) const;
    // One face's items by the request's indices: the named curve of one edge
    // (face, loop and edge set), or the face's extraction through its
    // one-face model, with the first circle and the axis segment of a face
    // bounded by two parallel circles and two equally inclined lines. 0 for
    // any other combination.
    virtual std::uint32_t ExtractFaceItems(const RkBrepExtractParameters& parameters,
                                           RkgArray<RkgCountedPtr<RkRepresentationItem>>& output);
    // A named curve item for a coedge of a face (tolerance: the model's when
    // null or 0, in data units). A coedge without 3D curve whose edge another
    // face shares gets the merge of both faces' curves on their surfaces, in
    // a copy of the data's context; else the face reference makes the item.
    // 0xFFFFFFFF for an index out of range, 200 without face reference.
    virtual std::uint32_t CreateCoEdgeCurve(std::int32_t face, std::int32_t loop, std::int32_t coedge,
                                            const double* tolerance, RkCurve*& out) const;

    // The data's tolerance times the scale; 0.0 without data.
    double GetTolerance() const;
    // The data's tolerance set from one in model units (divided by the scale
    // unless it is 0.0): the body's status, 200 without data. A cached
    // toolkit B-rep takes the same value when the body accepted it.
    std::uint32_t SetTolerance(double tolerance);
    // False for null; a B-spline surface, or one offset from a B-spline
    // surface, only when it is usable; true otherwise.
    static bool IsUsableSurface(const RkgSurface* surface);

    // What the first face reference says: true and not planar without
    // references; else true for an untrimmed plane or a void face, planar
    // for both plane classes. isPlanar may be null.
    bool IsUnbounded(std::uint8_t* isPlanar) const;
    // The first coedge of loop a of face a, in order, whose edge some coedge
    // of loop b of face b shares (its first): both indices and 0. No such
    // pair: 0 with both 0xFFFFFFFF. 200 without data; indices outside the
    // lists raise RkStrongAssertFailed.
    std::uint32_t GetCoEdgesOfCommonEdge(std::uint32_t faceA, std::uint32_t loopA, std::uint32_t faceB,
                                         std::uint32_t loopB, std::uint32_t& coedgeA, std::uint32_t& coedgeB);
    // A source type that names a shape stays (0). Else from the data: 200
    // without, a solid 1000026, two or more faces 1000028, one face 1000058
    // with loops or 1000057 without; no face -1 with the type unchanged.
    std::uint32_t DeriveSourceType();

    // False without data; else the data's answer: every face has all its
    // UV curves, all its 3D curves; some face has a UV curve, a 3D curve.
    bool HasUVCurves() const;
    bool HasCurves3d() const;
    bool HasSomeUVCurve() const;
    bool HasSomeCurve3d() const;
    // False without data; else the data's test of geometry outside the kinds
    // the topology checks.
    bool HasOtherGeometryKinds() const;

    std::uint32_t GetSourceType() const noexcept { return sourceType; }
    // The recorded legacy entity when it is a CSG operand, else null (a
    // feature-based source is not one the model's PRC form carries).
    RkCsgBooleanOperand* GetSourceEntity() const { return GetSourceCsgSelect(); }
    void SetSourceType(std::uint32_t type) noexcept { sourceType = type; }
    // The elements taken over from a legacy feature-based solid; empty
    // otherwise and in copies.
    const RkgArray<RkgCountedPtr<RkFeature>>& SourceFeatureElements() const noexcept { return sourceFeatureElements; }
    RkgArray<RkgCountedPtr<RkFeature>>& SourceFeatureElements() noexcept { return sourceFeatureElements; }
    // After the type code: item base content, B-rep reference, closedness,
    // user data.
    void WriteContent(RkSerialization& stream);

    // The shape class of a model of this source type over this data: the
    // source type decides when it names a shape (manifold solid 3, shell
    // model 2, plane and untrimmed surface 0, trimmed surface 1); else no
    // data gives -1, a closed first shell of the first connex 3, two or more
    // faces 2, one face 1 with loops and 0 without, no face -1.
    static std::int32_t GetModelKind(RkgCountedPtr<RkBrepData>* data, std::uint32_t sourceType);
    bool IsSolid();
    bool IsShell();
    // Trimmed or untrimmed.
    bool IsSurface();
    bool IsTrimmedSurface();

    // The cached toolkit B-rep, made from the data when absent (EnsureIwBrep
    // with the force flag and the optional second data; its status on
    // failure, out null). With detach set the model forgets it and the
    // caller owns it; else the model keeps owning it. Making it repairs the
    // data for the toolkit (UV curves, vertices, coedge orientations,
    // tolerances, outer loop first) and marks it modified.
    std::uint32_t GetIwBrep(std::uint8_t detach, std::uint8_t force, IwBrep*& out, RkBrepData* second = nullptr);
    // Scales the model by the factor so that its scale becomes 1: the data
    // alone without a cache, else the cache scaled and the data rebuilt from
    // it (a new context, the face list rebuilt). An offset ends at the new
    // scale times its distance with the rest of the geometry. 0 when the
    // scale is 1 already; -1 when the toolkit transform fails.
    std::uint32_t Scale(const double* factor);
    // The data operations that drop the cache once they changed the data;
    // 200 without data (ComputeUVCurves raises RkStrongAssertFailed).
    // Surfaces and 3D curves used by an earlier face or edge are copied.
    std::uint32_t UnshareGeometry();
    std::uint32_t UnitizeUVDomains();
    // The UV loop shifts across seams: 7 from the healer counts as 0.
    std::uint32_t AlignPeriodicUVCurves();
    // Nothing without 3D curves (0).
    std::uint32_t ComputeUVCurves();
    std::uint32_t UpdateUVDomain();
    // With adjust the coedge tolerances first, then the tolerance update
    // with the update flag. Either flag set: 0 when both gave 0, else 7 and
    // the cache dropped; both clear: the update's status, the cache kept.
    std::uint32_t UpdateTolerances(std::uint8_t adjust, std::uint8_t update);
    // True with data and no 3D curve on any coedge; false without data.
    bool HasNo3dCurves() const;

    // The cache (null when none, or when the data was replaced through the
    // BrepData holder since it was made); the model keeps owning it.
    IwBrep* CachedIwBrep() const noexcept {
        return iwBrepData == brepData.GetPointer() ? iwBrep : nullptr;
    }
    // The model owns the B-rep, made from its current data, from now on; an
    // older one is destroyed.
    void SetCachedIwBrep(IwBrep* brep) noexcept;
    // Destroys the cache, if any.
    void DropIwBrep() noexcept;

    // A new model filled from this one by the B-rep services' model
    // conversion (ConvertBrepModel, on a copy of the record), handed out with
    // count 0; out null first. 200 without data, else the worker's status;
    // a failed run's model is released unless continueOnKitFailure is set.
    // This model gains only the face correspondence records. Defined with
    // the worker.
    std::uint32_t CreateConverted(const RkBrepConversionOptions& options, RkBrepModel*& converted) const;

private:
    // Clears the data's owner when it still names this model.
    void LetGoOfBrepData() noexcept;
    void BuildFaceReferencesOf(std::uint32_t count) const;

    RkgCountedPtr<RkBrepData> brepData;
    RkgCountedPtr<RkBaseTessData> baseTessellation;
    std::uint32_t sourceType = 0;
    // Built on first access by the read form of GetFace as well.
    mutable RkgArray<RkgCountedPtr<RkNewPureFace>> faceReferences;
    RkgArray<RkgCountedPtr<RkFeature>> sourceFeatureElements;
    // Made from brepData and matching it; owned; never shared with copies.
    IwBrep* iwBrep = nullptr;
    // The data the cache was made from.
    const RkBrepData* iwBrepData = nullptr;
};

// A plane item: a model over one face on the plane, without loops.
class PALVEX_API RkPlane : public RkBrepModel {
public:
    // No data; source type 1000055, as in every constructor.
    RkPlane() noexcept;
    // Over one-face data on the surface (behaviour 8); none for null. A
    // surface the topology cannot be built on raises RkStrongAssertFailed.
    explicit RkPlane(RkgSurface* plane);
    // Over the given data (SetBrepData).
    explicit RkPlane(const RkgCountedPtr<RkBrepData>& data);
    RkPlane(const RkPlane& other) = default;
    ~RkPlane() override;
    // Forwards to the Plane writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000055, then the model chain; PRC 235.
    RKG_KIND(RkBrepModel);
    std::uint32_t GetPRCType() const override;
    // 235, the item base content, the B-rep reference and the user data.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // Own format, in slot order: the pure B-rep preparation of its data;
    // 1000055 and the content of a legacy untrimmed surface over its data,
    // read back through a legacy plane the plane takes over, with its face
    // list built. 1, or 0 with the input status set.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // Both a new plane through the copy constructor: a shallow copy keeps
    // sharing the data, as every item's does, so it still holds its plane.
    RkRepresentationItem* Clone() const override;
    RkRepresentationItem* ShallowCopy() const override;

    // The model's common surface (FindCommonSurface); GetCommonSurface is
    // its form that keeps the item in memory.
    RkgSurface* GetSingleSurface();
    // That surface when it is an RKGEOM plane (kind 15011), else null.
    RkgSurface* GetPlaneSurface();
    RkgSurface* GetPlaneSurfaceProtected();
    // The placement of the plane into out (origin and the three directions),
    // the item kept in memory; the default frame without plane. out.
    RkgAxis2Placement& GetPlacement(RkgAxis2Placement& out);
    // The plane takes over the legacy plane's data (shared), record (a
    // copy), tessellations, coordinate system and additional data (a copy);
    // kind 1000055. 0.
    static std::uint32_t SetFromOldPlane(RkPlane& plane, const RkOldPlane& oldPlane);
    // The B-rep model's; once it answers 0 the stored tessellation, when
    // there is one, keeps out of list swapping (bit 2, value 4, of its
    // state byte). Its status. Defined with the curves' (RkCurvePolyItem.cpp).
    std::uint32_t MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                               std::uint8_t* unused) override;
    // A plane is not converted: 0.
    std::uint32_t Convert(const RkBrepConversionOptions& options,
                          RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& references,
                          RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& referenceHolders) override;
};

namespace palvex::detail {
// The process-wide default-constructed B-rep model; valid from load to unload.
PALVEX_API const RkBrepModel& DefaultBrepModel() noexcept;
}  // namespace palvex::detail
