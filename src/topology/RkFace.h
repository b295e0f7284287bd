#pragma once
// A bounded part of one surface, given by its loops, with the rectangle of
// the surface's parameters that it occupies and a tolerance.
// Members on other floors (see docs/layout.md): brepservices, serialization/topology, triangulation/face.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoItem.h"

// Every loop refers to the face's surface: each loop added or set receives
// it and a change of surface refreshes them all. The stored UV domain is an
// answer only where it differs from the surface's own domain. In the walks a
// null loop or coedge raises RkStrongAssertFailed.
class PALVEX_API RkFace : public RkTopoItem {
public:
    using LoopList = RkgArray<RkgCountedPtr<RkLoop>>;
    using CurveList = RkgArray<RkgCurve*>;

    RkFace() noexcept = default;
    explicit RkFace(RkgSurface* surface) : surface(surface) {}
    RkFace(RkgSurface* surface, std::uint8_t surfaceOrientation, std::int16_t outerLoopIndex, const Box2& uvDomain,
           double tolerance);
    ~RkFace() override;

    // 1000009, then the topology chain; PRC 149.
    RKG_KIND(RkTopoItem);
    std::uint32_t GetPRCType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    // Native form: 1000009, the item data, a table reference to the surface,
    // below 3279 the orientation in the shell, the domain and the tolerance
    // behind Booleans, the outer loop index, then every loop written once.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);
    // A face standing alone: its surface cloned (orientation byte 1), the
    // effective UV domain, new loops, coedges, edges, vertices and curve
    // clones, rings joining only its own coedges. out (count 0) is set on
    // success only. The status of a failed clone or vertex copy, else 0.
    virtual std::int32_t CopyTopology(RkFace*& out) const;

    const RkgCountedPtr<RkgSurface>& Surface() const noexcept { return surface; }
    // The slot itself, for the operations that make the surface private
    // before changing it; UpdateLoops re-attaches the loops afterwards.
    RkgCountedPtr<RkgSurface>& SurfaceSlot() noexcept { return surface; }
    // Nothing for the current surface; else stored and the loops re-attached.
    void SetSurface(const RkgCountedPtr<RkgSurface>& newSurface);
    std::uint8_t GetSurfaceOrientation() const noexcept { return surfaceOrientation; }
    // Attaches every non-null loop to the surface; answers the loop count.
    std::uint32_t UpdateLoops();

    // Appends and attaches the loop (no duplicate test); null raises
    // RkStrongAssertFailed. 0.
    std::int32_t AddLoop(const RkgCountedPtr<RkLoop>& loop);
    // Replaces and attaches; an index out of range or a null loop raises. 0.
    std::int32_t SetLoop(std::uint32_t index, const RkgCountedPtr<RkLoop>& loop);
    // Room for n loops, the count set to n; new entries are null.
    void SetLoopCount(std::uint32_t count);
    // Appends the outer loop of the surface's parameter domain and names it
    // the outer loop: four sides counter-clockwise with 2D line curves, the
    // far side of a closed direction on its near side's edge (orientation 0),
    // sides that map to one 3D point dropped. 200 without surface, or the
    // line's status; the face is unchanged on failure. 0.
    std::int32_t AddSurfaceBoundaryLoop();
    // The PRC face reader's name for it: the outer loop no file holds.
    std::int32_t AddOuterLoop() { return AddSurfaceBoundaryLoop(); }
    // The PRC face record's name: the loop of the surface's parameter domain.
    std::int32_t CreateDomainOuterLoop() { return AddSurfaceBoundaryLoop(); }
    const LoopList& Loops() const noexcept { return loops; }
    // -1 while not determined.
    std::int16_t GetOuterLoopIndex() const noexcept { return outerLoopIndex; }
    void SetOuterLoopIndex(std::int16_t index) noexcept { outerLoopIndex = index; }

    // Where a reader's table put its entry for this face, kept on the object
    // so that a lookup goes straight to it; the table checks the entry's
    // key, so a stale value finds nothing. 0 until set.
    std::uint32_t GetReadEntry() const noexcept { return readEntry; }
    void SetReadEntry(std::uint32_t entry) noexcept { readEntry = entry; }

    // Checks every loop (the arguments passed on to RkLoop::CheckValidity);
    // unless flag 0x01 is set a loop that passes but stands on another
    // surface than the face's fails with -1 (not reported).
    std::int32_t CheckValidity(const RkTopoContext* context, RkShell* shell, const RkMapPtrToPtr* faceIndices,
                               std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report);
    // Sets the stripe tessellator's tolerances from the context (its default
    // parameters first when unset); then, with behaviour bit 0 of the
    // context, each loop's orientation with the surface from its UV polygon.
    // A loop whose polygon call fails keeps its byte. changed: an answered
    // orientation differs from the old one; minimum (when given): the
    // smallest absolute polygon measure, the largest double without one.
    // The pass-through value goes to RkLoop::GetUVPolygon. 0.
    std::int32_t ComputeLoopOrientations(RkTopoContext& context, bool& changed, std::uintptr_t passThrough,
                                         double* minimum);

    // The coedges of all loops, loop after loop. 0.
    std::int32_t GetCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& out) const;
    std::int32_t GetCoEdgePointers(RkgArray<RkCoEdge*>& out) const;

    double GetTolerance() const noexcept { return tolerance; }
    void SetTolerance(double value) noexcept { tolerance = value; }

    // The surface's own domain while the stored box is default (empty, or
    // within 1e-12 of that domain); else the stored box.
    Box2& GetUVDomain(Box2& out) const;
    // The box as stored (empty while the surface's domain holds).
    const Box2& StoredUVDomain() const noexcept { return uvDomain; }
    bool IsUVDomainDefault() const;
    // Stored as given; without surface RkStrongAssertFailed is raised. 0.
    std::int32_t SetUVDomain(const Box2& box);

    // The rectangle of the surface's parameters the loops occupy, widened by
    // a margin unless exact and clipped to the face's UV domain. The surface
    // kinds with routines of their own are asked first (their 7 is taken as
    // written). -1 without a usable domain, 200 for a missing curve, 4 for a
    // loop around a period with its orientation unknown; out is written on
    // success only.
    std::int32_t ComputeUVDomain(RkTopoContext& context, bool exact, Box2& out) const;
    // ComputeUVDomain into the stored domain; the stored one stays on failure.
    std::int32_t UpdateUVDomain(RkTopoContext& context, std::uint8_t exact);
    // The boxes of one loop: reach, the part of the domain the face covers
    // beside the loop; plain, the loop's own box (loops that do not close).
    std::int32_t LoopUVBoxFromUVCurves(const RkLoop& loop, double contextTolerance, const double* periodU,
                                       const double* periodV, Box2& reach, Box2& plain, bool& closed,
                                       bool& shiftedU, bool& shiftedV) const;
    std::int32_t LoopUVBoxFrom3DCurves(const RkLoop& loop, double contextTolerance, bool periodicU, bool periodicV,
                                       Box2& reach) const;
    std::int32_t SingularLoopUVBox(const RkLoop& loop, double contextTolerance, Box2& reach, Box2& plain) const;

    // Gives every edge of the face without 3D curve one made from its
    // coedge's UV curve (the UV curves repaired first when the context asks
    // for it). 200 without surface or for a coedge with neither curve; -1
    // when a curve could not be made and an edge still lacks one.
    std::int32_t ComputeUVCurves(RkTopoContext& context);
    // On a periodic surface: UV curves leaving the domain are dropped (the
    // edge keeps or gets a 3D curve) or moved back by whole periods, and UV
    // curves in a seam strip that jump from their loop neighbours are
    // dropped likewise. 0, -1, or the status of a space curve made.
    std::int32_t RepairPeriodicUVCurves(RkTopoContext& context);
    // Gives every coedge without UV curve whose edge has a 3D curve the one
    // UV curve that the edge's curve over its interval projects to, its UV
    // orientation that with the loop, moved by whole periods into the face's
    // UV domain. Coedges that have a UV curve are left alone. 200 without
    // surface or for a coedge with neither curve outside a singular loop; -1
    // when a projection fails or gives other than one curve; the other
    // coedges are done all the same and the last failure is answered.
    std::int32_t ComputeMissingUVCurves(RkTopoContext& context);

    // Every coedge has a UV curve / reaches a 3D curve (true without loops);
    // at least one does.
    bool HasUVCurves() const;
    bool HasCurves3d() const;
    bool HasSomeUVCurve() const;
    bool HasSomeCurve3d() const;

    // A surface that is neither a B-spline nor a plane, a UV curve that is
    // no B-spline, or an edge curve of a special form.
    bool HasOtherGeometryKinds() const;

    // The curves of the coedges loop by loop, one count per loop, as clones
    // the caller owns, with their senses. A coedge without the curve, or
    // with an unknown orientation, gives -1 with every output empty and the
    // clones made so far released.
    std::int32_t GetUVCurves(RkgArray<std::uint32_t>& counts, CurveList& curves, RkgArray<bool>& senses) const;
    std::int32_t GetCurves3d(RkgArray<std::uint32_t>& counts, CurveList& curves, RkgArray<bool>& senses) const;
    // Both curves of each coedge (null entries for missing ones; the 3D curve
    // restricted to the edge's interval) and both senses; -1 only for an
    // unknown orientation with the loop.
    std::int32_t GetLoopCurves(RkgArray<std::uint32_t>& counts, CurveList& curves3d, CurveList& curvesUV,
                               RkgArray<bool>& sensesWithLoop, RkgArray<bool>& sensesUV) const;

    // The face step of the item search: the face itself for kind 1000009;
    // else each loop is asked (with the loop kind for the face kind) and the
    // index of the one that found the item goes to the front of the path.
    std::int32_t FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                          RkgArray<std::uint32_t>* path = nullptr);
    // The same search under the name the shell's search uses.
    std::int32_t FindTopoItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                              RkgArray<std::uint32_t>* path = nullptr) {
        return FindItem(kind, item, out, path);
    }

    // A width estimate for the NURBS kit: twice the area of a tessellation
    // of the face over ten times the largest distance between its points,
    // made on a copy of the face in a context of the given behaviour (the
    // face itself is not changed). -1.0 when it cannot be computed.
    double EstimateWidth(std::uint8_t behaviour) const;

private:
    LoopList loops;
    RkgCountedPtr<RkgSurface> surface;
    std::uint8_t surfaceOrientation = 1;
    std::int16_t outerLoopIndex = -1;
    // In the padding before uvDomain: the object does not grow.
    std::uint32_t readEntry = 0;
    Box2 uvDomain;
    double tolerance = 0.0;
};

// Adds a UV curve's box to a loop box, folding it into the surface domain's
// base period in each periodic direction; a box beyond the base period, or
// one that crosses its end, lists the whole period and sets the shift flag.
// Nothing when the loop box already holds the curve's. 0.
PALVEX_API std::int32_t AddCurveBoxWithPeriods(bool periodicU, bool periodicV, const Box2& domain,
                                               const Box3& curveBox, Box3& loopBox, bool& shiftedU, bool& shiftedV);

// The 3D curve of a UV curve that runs out of the surface's domain: split
// where it crosses seam lines, each piece shifted back by whole periods,
// mapped and joined. out stays null when the curve needs no rebuilding.
// -1 for a periodic direction without a positive finite period; else the
// status of a failed step.
PALVEX_API std::int32_t ComputeSpaceCurveAcrossSeams(const RkgSurface& surface, bool periodicU, bool periodicV,
                                                     const RkgCurve& uvCurve, double tolerance,
                                                     RkgCountedPtr<RkgCurve>& out);
// Ascending order of two doubles: -1, 0 or 1.
PALVEX_API int CompareDoubles(const void* a, const void* b);

namespace palvex::detail {
// The one UV curve the installed projection makes of the 3D curve over the
// interval on the surface. -1 when the projection fails or gives no curve
// or several (the pieces are released); out is set on success only.
PALVEX_API std::int32_t ProjectToOneUVCurve(const RkgSurface& surface, const RkgCurve& curve,
                                            const Interval& interval, const double* tolerance,
                                            RkgCountedPtr<RkgCurve>& out);
}  // namespace palvex::detail

struct TriangleIndices;
namespace palvex::detail {
// The estimate of RkFace::EstimateWidth from a triangle list over packed
// float coordinates (each point index addressing its x): the summed doubled
// areas over ten times the largest point distance. -1.0 without distance or
// for an index beyond the coordinates.
PALVEX_API double WidthFromTriangles(const RkgArray<float>& coordinates, const RkgArray<TriangleIndices>& triangles);
}  // namespace palvex::detail
