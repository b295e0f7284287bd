#pragma once
// The conversion of a body into its compressed model: every face gets the
// most compact compressed face that reproduces its surface within the
// tolerance, iso faces get the topology the reader rebuilds from them, and
// every face, edge and vertex carries its compressed object (key 10001)
// when the conversion succeeds. The body is changed in place: the write
// entry hands over a copy.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkEdge;
class RkFace;
class RkMapPtrToPtr;
class RkProgressCounter;
class RkShell;
class RkVertex;
class RkXKBrepDataWriter;
class RkXKFace;
class RkgSurface;

// Whether the writer's body may be written compressed for an output version
// below 3098: B-spline or plane faces whose loops all carry UV curves, and a
// context whose behaviour bits allow it (a single face without loops passes
// on its surface alone). A body without faces raises RkStrongAssertFailed.
PALVEX_API bool CheckXKCompressibleBody(RkXKBrepDataWriter& writer);

// A B-spline surface or a plane (exact type); false for null.
PALVEX_API bool IsBSplineOrPlaneSurface(const RkgSurface* surface);

// Converts the writer's body: prepares it, fixes the compressed tolerances
// from its tolerance and the context's factor, chooses and attaches every
// face's compressed face, rewrites iso faces' topology and numbers the other
// faces' edges and vertices. 0; -1 when the body is already mapped, the
// preparation finds it invalid, a face or the rewrite fails, an item is left
// unmapped or a cancel is seen; or the preparation's or the choice's own
// non-zero status. What was changed before a failure stays.
PALVEX_API std::int32_t BuildXKModel(RkXKBrepDataWriter& writer);

// map[coedge] = face for every coedge of every loop of every face of the
// shell.
PALVEX_API void MapCoEdgesToFaces(RkShell& shell, RkMapPtrToPtr& map);

// Moves the vertex onto the point snapped to the quantisation grid (a
// multiple vertex keeps that one point) unless the map holds it already;
// then the map holds it. 0.
PALVEX_API std::int32_t SnapVertexToPoint(RkgCountedPtr<RkVertex>* vertex, const Point3& point,
                                          RkMapPtrToPtr& map);

// Creates and attaches the compressed face of the face in the slot. The
// analyses work on a copy of the face; a face whose surface must be
// replaced for its kind is chosen again on the replacement and given a clone
// of its own surface back. 0; -1 on failure; a recursive choice's status.
PALVEX_API std::int32_t ChooseXKFaceKind(RkXKBrepDataWriter* writer, RkgCountedPtr<RkFace>* face);

// The cone an offset of a cone stands for, with the basis's
// parametrisation. 0 (done set only when out holds the cone); -1 when the
// offset's normal at (0, 0) vanishes.
PALVEX_API std::int32_t ConvertOffsetConeToCone(const RkgSurface& offset, std::uint8_t& done,
                                                RkgCountedPtr<RkgSurface>& out);

// Gives a face coded as an iso face the topology the reader rebuilds for it:
// UV curves dropped, coded sides' curves made from their compressed curves,
// vertices snapped (once per shell, through `snapped`), sides shared with
// earlier iso faces taking the listed edge, the other sides rebuilt from the
// coded surface and appended to the coded-edge list. 0, or -1.
PALVEX_API std::int32_t RewriteXKIsoFaceTopology(RkXKBrepDataWriter& writer, RkgCountedPtr<RkFace>* face,
                                                 std::uint8_t sense, RkXKFace& xk, RkShell& shell,
                                                 RkgArray<RkgCountedPtr<RkEdge>>& codedEdges,
                                                 RkMapPtrToPtr& coedgeFaces, RkMapPtrToPtr& snapped);

// Small operations of the conversion.
// The object when its kind test takes the id, else null (null for null).
template <class T>
T* DynamicCastByType(T* object, std::uint32_t type) {
    return object != nullptr && object->IsOfType(type) ? object : nullptr;
}
// The empty form: min 1, max -1.
PALVEX_API void IntervalInitEmpty(Interval& interval) noexcept;
PALVEX_API double IntervalMinimum(const Interval& interval) noexcept;
// True when the counter has an observer whose cancel word is set.
PALVEX_API bool IsProgressCancelled(const RkProgressCounter* counter) noexcept;
