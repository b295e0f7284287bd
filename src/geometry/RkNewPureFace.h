#pragma once
// The face references of a B-rep model: light handles to one face of the
// model's B-rep data, by index, through which writer modules export the
// model face by face.
// Members on other floors (see docs/layout.md): legacy/brep.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkBrepModel;
class RkCurve;
class RkFace;
class RkgCurve;
class RkgSurface;
class RkSpecificBaseData;

// The owner holds each reference through a counted pointer; the reference
// points back without one and must not outlive it. The class tells the
// face's nature: plain, void (no usable surface), trimmed or untrimmed
// planar.
class PALVEX_API RkNewPureFace : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kNoFace = 0xFFFFFFFFu;

    RkNewPureFace() noexcept = default;
    RkNewPureFace(RkBrepModel* owner, std::uint32_t faceIndex) noexcept : owner(owner), faceIndex(faceIndex) {}
    ~RkNewPureFace() override;

    // Slot 5: the bound writer module's answer; 0xFFFFFFFF when none is bound.
    virtual std::uint32_t Write(void* argument);
    // Slot 6: whether no loop bounds the face; planar (when given) tells
    // whether it lies on a plane.
    virtual bool IsUntrimmed(std::uint8_t* planar) const;
    // The geometric sets' name for the same question: an unbounded face is
    // one no loop bounds.
    bool IsUnbounded(std::uint8_t* planar) const { return IsUntrimmed(planar); }

    RkBrepModel* Owner() const noexcept { return owner; }
    std::uint32_t FaceIndex() const noexcept { return faceIndex; }

    // The owner's scale, 1.0 without owner.
    double CurrentScale() const;
    // The owner's tolerance, 1e-5 without owner.
    double GetTolerance() const;
    // The owner's B-rep data, null without owner.
    RkBrepData* BrepData() const;

    // The operations below reach the face's geometry in the owner's data and
    // keep the owner in memory while they run. u32 answers: 0, 200 for a
    // missing owner, face, surface or curve, 0xFFFFFFFF for a failure, else
    // the status of the operation called. Curves are new copies the arrays
    // own; every output array is emptied first.
    using CurveArray = RkgArray<RkgCountedPtr<RkgCurve>>;

    // The face, and its orientation byte in its shell when asked (2 when the
    // owner has no data; untouched without owner); null without owner, data
    // or such a face.
    RkFace* GetFace(std::uint8_t* orientation);
    const RkFace* GetFace(std::uint8_t* orientation) const;
    // The face's record (graphics, name, identifiers); null without owner,
    // data, face or record.
    RkSpecificBaseData* GetSpecificBaseData();
    const RkSpecificBaseData* GetSpecificBaseData() const;
    // A copy of the face's surface, scaled to model units when asked; null
    // without surface or when the copy or its scaling fails.
    RkgSurface* CopySurface(bool scaled) const;
    // Per loop its coedge count; per coedge, loop after loop, its UV curve
    // and whether the coedge runs along it.
    std::uint32_t GetLoopsUV(RkgArray<std::uint32_t>& counts, CurveArray& curves, RkgArray<bool>& senses) const;
    // The same with the 3D curves and the coedges' senses in their loops,
    // scaled to model units when asked.
    std::uint32_t GetLoops3d(RkgArray<std::uint32_t>& counts, CurveArray& curves, RkgArray<bool>& senses,
                             bool scaled) const;
    // Both at once: the 3D curves restricted to their edges (null where a
    // coedge has none), the UV curves (null where none), both senses.
    std::uint32_t GetLoopCurves(RkgArray<std::uint32_t>& counts, CurveArray& curves3d, CurveArray& curvesUV,
                                RkgArray<bool>& loopSenses, RkgArray<bool>& uvSenses, bool scaled) const;
    // A 3D curve for every coedge: its edge's, or one rebuilt on the surface
    // from its UV B-spline (shifted by whole periods into the domain where
    // the context asks for it), with the sense that curve has.
    std::uint32_t GetEdgeCurves3d(RkgArray<std::uint32_t>& counts, CurveArray& curves3d, RkgArray<bool>& senses,
                                  bool scaled) const;
    // A curve item for one coedge of a loop, in a copy of the data's context.
    // Past the last loop (or on a face without loops) coedges 0 to 3 of an
    // untrimmed B-spline face are its boundary: v = vmin, u = umax, v = vmax,
    // u = umin. A coedge without 3D curve takes one made from its UV
    // B-spline: the exact curve on the surface when asked, else an
    // approximation within the data tolerance. Out is handed over at count 0.
    std::uint32_t CreateEdgeCurve(double tolerance, std::int32_t loop, std::int32_t coedge, bool exactOnSurface,
                                  RkCurve*& out) const;
    // The same, exact on the surface, then converted (line, circle or
    // B-spline) where the curve needs it, and named "Edges 3d <coedge> Loop
    // <loop>" with the 0-based indices. Out is handed over at count 0.
    std::uint32_t CreateNamedEdgeCurve(double tolerance, std::int32_t loop, std::int32_t coedge, RkCurve*& out) const;

private:
    RkBrepModel* owner = nullptr;
    std::uint32_t faceIndex = kNoFace;
};

class PALVEX_API RkNewPureVoidFace : public RkNewPureFace {
public:
    RkNewPureVoidFace() noexcept = default;
    RkNewPureVoidFace(RkBrepModel* owner, std::uint32_t faceIndex) noexcept : RkNewPureFace(owner, faceIndex) {}
    ~RkNewPureVoidFace() override;

    // True, not planar.
    bool IsUntrimmed(std::uint8_t* planar) const override;
};

class PALVEX_API RkNewPureTrimmedPlanarFace : public RkNewPureFace {
public:
    RkNewPureTrimmedPlanarFace() noexcept = default;
    RkNewPureTrimmedPlanarFace(RkBrepModel* owner, std::uint32_t faceIndex) noexcept
        : RkNewPureFace(owner, faceIndex) {}
    ~RkNewPureTrimmedPlanarFace() override;

    // False, planar.
    bool IsUntrimmed(std::uint8_t* planar) const override;
};

class PALVEX_API RkNewPureUntrimmedPlanarFace : public RkNewPureFace {
public:
    RkNewPureUntrimmedPlanarFace() noexcept = default;
    RkNewPureUntrimmedPlanarFace(RkBrepModel* owner, std::uint32_t faceIndex) noexcept
        : RkNewPureFace(owner, faceIndex) {}
    ~RkNewPureUntrimmedPlanarFace() override;

    // True, planar.
    bool IsUntrimmed(std::uint8_t* planar) const override;
};

// The surface of the referenced face (the face's own, not copied); null
// without owner, data, face or surface.
PALVEX_API RkgSurface* GetReferencedFaceSurface(const RkNewPureFace& face);

// A new one-face model (source type 1000058) of the referenced face with its
// orientation, in a context with the old one's four parameters, carrying a
// copy of the face's record. Out null first; handed out at count 0.
PALVEX_API std::uint32_t CreateFromPureBrep(const RkNewPureFace& face, RkBrepModel*& out);
