#pragma once
// Cutting toolkit faces whose surface closes on itself, and the snapshot of
// a face that undoes a cut.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgDefs.h"

// The seven maps of a snapshot, each from an item of the B-rep to its copy:
// face, face-uses, loops, loop-uses, edge-uses, edges, vertices.
struct PALVEX_API IwFaceSnapshotMaps {
    IwMapPtrToPtr faces, faceuses, loops, loopuses, edgeuses, edges, vertices;
};

// A copy of the face with its loops, uses, edges and vertices, held in a
// B-rep of its own, and what a restore needs besides: the B-rep's lists when
// it was taken and the trim curves of every use of the face's edges (a cut
// splits shared edges in the neighbouring faces too).
class PALVEX_API IwFaceSnapshot {
public:
    IwFaceSnapshot() = default;
    IwFaceSnapshot(const IwFaceSnapshot&) = delete;
    IwFaceSnapshot& operator=(const IwFaceSnapshot&) = delete;
    ~IwFaceSnapshot();
    IwBrep* GetHolder() const noexcept { return holder; }
    IwFace* GetCopy() const noexcept { return copy; }
    IwFace* GetFace() const noexcept { return face; }

    struct UseCurve {
        IwEdgeuse* use;
        IwCurve* curve;  // a copy, or null
    };
    IwBrep* holder = nullptr;
    IwFace* copy = nullptr;
    IwFace* face = nullptr;
    IwBrep* brep = nullptr;
    IwTA<IwFace*> faces;
    IwTA<IwEdge*> edges;
    IwTA<IwVertex*> vertices;
    IwTA<UseCurve> useCurves;
};

// Cuts the face along iso-curves at the seam of each direction in which its
// surface closes within the face's domain, and at the middle there too with
// splitAtMiddle. A size hint (a length in model units) asks for one more cut
// per hint-sized span of the face along that direction, at most 4 in all.
// The cuts work on trim curves: a closed face whose edge-uses lack them gets
// them first. Cut at the seam alone, a face that bounds a volume keeps its
// seam edge on both sides of its period; one of an open sheet gets an edge
// for each side. The new faces are appended to the array with a copy of the
// face's attribute 106. 1001 when the face has no surface.
PALVEX_API std::uint32_t SplitClosedIwFace(IwContext* context, double tolerance, IwFace* face,
                                           IwTA<IwFace*>& newFaces, bool splitAtMiddle, const double* sizeHint);

// A snapshot of the face; null when it cannot be made.
PALVEX_API IwFaceSnapshot* SnapshotIwFace(IwFace* face, IwFaceSnapshotMaps& maps);
// Undoes a cut made after the snapshot. With the B-rep's composite counts as
// they were and no face, edge or vertex added since, replaced is false and
// nothing changes; otherwise the pieces the cut left are taken out, the
// face's edges get back their curves, intervals, vertices and the trim
// curves of all their uses, the face takes the snapshot's loops, surface and
// domain again (face names it: the object the B-rep's lists and the callers'
// arrays hold stays) and replaced is true. 1001 for a snapshot of another
// face or one that cannot be restored.
PALVEX_API std::uint32_t RestoreIwFaceSnapshot(IwFaceSnapshot* snapshot, std::uint32_t cedgeCount,
                                               std::uint32_t cfaceCount, IwFaceSnapshotMaps& maps, IwFace*& face,
                                               bool& replaced);
// Destroys the copies the snapshot holds (unless keep) and empties the
// maps; the snapshot object stays the caller's to delete.
PALVEX_API std::uint32_t DiscardIwFaceSnapshot(IwFaceSnapshot* snapshot, IwFaceSnapshotMaps& maps, bool keep);
