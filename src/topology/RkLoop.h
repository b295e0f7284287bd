#pragma once
// The ordered cycle of coedges that bounds a face, and the loops that the
// library computes: the computed loop and the outer loop built from a
// surface's domain.
// Members on other floors (see docs/layout.md): RkLoop in serialization/topology, triangulation/loops; RkOuterLoop in
//   serialization/topology.

#include <cstdint>
#include <memory>

#include "base/util/PositionIndex.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkCoEdge.h"
#include "topology/RkTopoItem.h"

class RkArrayOfStripes;
class RkFace;
class RkGraphicParameters;
class RkPoolOfPoints;
class RkTopoContext;

// Holds one reference to each coedge, each pointing back to the loop, and a
// plain pointer to its face's surface, which the face keeps current whenever
// its surface changes.
class PALVEX_API RkLoop : public RkTopoItem {
public:
    using CoEdgeList = RkgArray<RkgCountedPtr<RkCoEdge>>;

    explicit RkLoop(std::uint8_t orientation = 2) noexcept : orientationWithSurface(orientation) {}
    ~RkLoop() override;

    // 1000008, then the topology chain; PRC 148.
    RKG_KIND(RkTopoItem);
    std::uint32_t GetPRCType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    // Native form: the loop's type id (1000008, 1000015 or 1000016), the item
    // data, the orientation, then per coedge its index in the current table
    // (0xFFFFFFFF when not written there) and its first written neighbour.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // The loop's UV polygon on a face closed in u or v (defined with the loop
    // stripes of the triangulation): per coedge one stripe with every sample
    // appended to allStripes and one without repeated points to
    // distinctStripes, split where the loop crosses a seam; the points into
    // pointPool, the edge map of parameters kept for the faces across.
    // seamFlag receives 1 when a seam was crossed. orientation stays 2 on a
    // closed face; on a face closed in neither direction the call is
    // GetUVPolygon's (as the outer loop) and so is its result. 0; -1 when a
    // seam line cannot be made or a coedge cannot be sampled.
    virtual std::int32_t GetTessellationUV(RkTopoContext* context, const RkgSurface* surface,
                                           std::int32_t faceIndex, Box2 domain, RkPoolOfPoints* pointPool,
                                           RkGraphicParameters* parameters, RkArrayOfStripes* allStripes,
                                           RkArrayOfStripes* distinctStripes, std::uint8_t& seamFlag,
                                           std::int8_t& orientation);
    // The loop's UV polygon by sampling (defined with the loop stripes of the
    // triangulation): one stripe per coedge appended to stripes, the points
    // into pointPool. faceIndex is carried for the callees. orientation
    // receives 1 or 0 when the polygon's winding tells it (the loop's own
    // byte is 2) and the polygon does not cross itself where
    // intersectionRequest points to 1, else 2; doubledArea (when given) minus
    // twice the polygon's signed area. 0, also when the orientation stays
    // unknown; -1 when the polygon cannot be made.
    virtual std::int32_t GetUVPolygon(RkTopoContext* context, const RkgSurface* surface, std::uint32_t faceIndex,
                                      const Box2& domain, RkPoolOfPoints* pointPool,
                                      RkGraphicParameters* parameters, bool outer, RkArrayOfStripes* stripes,
                                      std::int8_t& orientation, const std::uint8_t* intersectionRequest,
                                      double* doubledArea);
    // False; true for the loops the library computes.
    virtual bool IsComputed() const;
    // True; false for the outer loop, which no file holds.
    virtual bool IsNotSurfaceBoundary() const;
    // The name the loop-class tables use for the same answer: whether a file
    // holds the loop.
    bool IsPersistent() const { return IsNotSurfaceBoundary(); }

    std::uint8_t GetOrientationWithSurface() const noexcept { return orientationWithSurface; }
    void SetOrientationWithSurface(std::uint8_t orientation) noexcept { orientationWithSurface = orientation; }

    // 200 for null. Appended unless listed already; the coedge's loop
    // becomes this one either way. 0.
    std::int32_t AddCoEdge(const RkgCountedPtr<RkCoEdge>& coedge);
    // 200 for null; -1 above the count; at the count as AddCoEdge; else
    // inserted (no duplicate test). 0.
    std::int32_t InsertCoEdge(std::uint32_t position, const RkgCountedPtr<RkCoEdge>& coedge);
    // 200 for null; 0xFFFFFFFF from the count on; else the entry is replaced
    // (the old coedge keeps its back-pointer). 0.
    std::uint32_t SetCoEdge(std::uint32_t position, const RkgCountedPtr<RkCoEdge>& coedge);
    // Takes the coedge's first entry out; the coedge no longer names this
    // loop. 0, or -1 when the loop does not list it.
    std::int32_t RemoveCoEdge(const RkCoEdge* coedge);
    // True and the first position of the coedge; false, position untouched.
    bool GetCoEdgeIndex(const RkgCountedPtr<RkCoEdge>& coedge, std::uint32_t& position) const;
    const CoEdgeList& CoEdges() const noexcept { return coedges; }

    // Takes the face's current surface. 0.
    std::int32_t AttachToFace(const RkFace& face);
    std::int32_t SetFace(const RkFace& face) { return AttachToFace(face); }
    RkgSurface* GetSurface() const noexcept { return surface; }

    // Every coedge has its own UV curve (true for an empty loop); a null
    // entry raises RkStrongAssertFailed.
    bool HasUVCurves() const;
    // One coedge on an edge whose two vertices are one (or both null), with
    // neither UV nor 3D curve.
    bool IsSingular() const;

    // The loop step of the item search: for kind 1000008 the loop itself when
    // the item is it or one of its coedges; else the coedges are asked (with
    // the coedge kind for the face kind) and the index of the one that found
    // the item goes to the front of the path. A failed status of a coedge
    // step is answered when nothing is found.
    std::int32_t FindTopoItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                              RkgArray<std::uint32_t>* path = nullptr);
    // The same search under the name the face operations use.
    std::int32_t FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                          RkgArray<std::uint32_t>* path = nullptr) {
        return FindTopoItem(kind, item, out, path);
    }

    // Checks every coedge (the arguments passed on to RkCoEdge::CheckValidity;
    // a coedge that does not point back here fails with -1), then that the
    // coedges chain end to start in loop direction (2, reported) and that the
    // orientation with the surface is known (4, reported). A failing coedge
    // other than the acceptable 6 ends the check before the chain test.
    std::int32_t CheckValidity(const RkTopoContext* context, RkShell* shell, const RkMapPtrToPtr* faceIndices,
                               std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report);

    // Whether the loop closes in the parameter plane of its face's surface,
    // allowing whole periods across a seam when the periods are given (else
    // the domain's extents are used). A gap is more than a tenth of the
    // period. On a gap: closed 0, start and end the two points around it,
    // direction 1 when found in u. Closed: start of coedge 0, end of the
    // last. 200 without surface or when a UV curve is missing, -1 without
    // coedges, the status of a failed UV evaluation; outputs are written only
    // on success.
    std::int32_t CheckUVClosure(std::uint8_t& closed, const double* periodU, const double* periodV,
                                std::uint8_t* direction, Point2* start, Point2* end) const;

private:
    // How many entries of the list hold each coedge, asked only for a
    // coedge that some list holds: one that none holds is absent by its own
    // count, so a build from fresh coedges touches no table. Built when first
    // needed once a scan would make a loop's build quadratic. It counts the
    // first `listedUpTo` entries: those appended since are counted when it is
    // next needed, every other change of the counted ones keeps it current.
    using Listing = palvex::detail::PointerCounts;
    // True when the list holds no entry of the coedge, which the listing
    // (when built) then counts: the caller appends it.
    bool ListIfAbsent(const RkCoEdge* coedge);
    // The entry at the position came in by insertion, is about to be
    // removed, or has replaced the coedge given.
    void NoteInserted(std::uint32_t position) noexcept;
    void NoteLeaving(std::uint32_t position) noexcept;
    void NoteReplaced(std::uint32_t position, const RkCoEdge* replaced) noexcept;
    void DropListing() noexcept;
    // The read list becomes the loop's; `read` receives the old one.
    void TakeCoEdges(CoEdgeList& read) noexcept;
    // Every writer of the list counts a coedge before its entry comes in and
    // uncounts it after its entry left, so that the count is never too low.
    static void CountListing(RkCoEdge& coedge) noexcept;
    static void UncountListing(RkCoEdge& coedge) noexcept;

    CoEdgeList coedges;
    std::unique_ptr<Listing> listing;
    std::uint8_t orientationWithSurface;
    std::uint32_t listedUpTo = 0;
    RkgSurface* surface = nullptr;
};

class PALVEX_API RkComputedLoop : public RkLoop {
public:
    RkComputedLoop() noexcept = default;
    ~RkComputedLoop() override;

    // 1000015, then the loop chain; PRC 148.
    RKG_KIND(RkLoop);

    bool IsComputed() const override;
};

// The face's last loop, computed from its surface's domain.
class PALVEX_API RkOuterLoop : public RkComputedLoop {
public:
    RkOuterLoop() noexcept = default;
    ~RkOuterLoop() override;

    // 1000016, then the computed loop chain; PRC 140.
    RKG_KIND(RkComputedLoop);
    std::uint32_t GetPRCType() const override;

    // A face leaves its trailing outer loop out of its record and rebuilds it
    // from the surface; one standing elsewhere is written as a plain loop, so
    // that its reference is followed by a record. Never read as an item.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    bool IsNotSurfaceBoundary() const override;
};
