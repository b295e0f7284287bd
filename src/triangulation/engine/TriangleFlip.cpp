/*
 * Supplies the tag arithmetic and the relinking of an edge flip, and leaves the geometric decision
 * to the caller. The callers check the shifts with WithinOnePeriod, rewrite both triangles through
 * TagFromShifts and then pass RelinkFlip the four outer edges under their old and new handles,
 * index by index. The diagonal needs no relinking, because the two triangles keep the bond between
 * their own handles.
 */
#include "triangulation/engine/TriangleFlip.h"

#include <cstdlib>

namespace palvex::detail {

std::uint32_t TagBits(int su, int sv) { return (su != 0 ? 1u : 0u) | (sv != 0 ? 2u : 0u); }

void NormalizeTags(MeshTriangle* t) {
    const MeshSlot common = t->corner[0] & t->corner[1] & t->corner[2] & CornerTagMask;
    if (common == 0) {
        return;
    }
    for (MeshSlot& c : t->corner) {
        c &= ~common;
    }
}

void SetCorners(const TriangleHandle& h, MeshSlot origin, MeshSlot destination, MeshSlot apex) {
    OriginSlot(h) = origin;
    DestinationSlot(h) = destination;
    ApexSlot(h) = apex;
}

bool WithinOnePeriod(Shift a, Shift b) { return std::abs(a.u - b.u) <= 1 && std::abs(a.v - b.v) <= 1; }

void TagFromShifts(const TriangleHandle& h, MeshVertex* o, Shift so, MeshVertex* d, Shift sd, MeshVertex* a,
                   Shift sa) {
    // A tag holds only 0 or 1, so u shifts of -1, 0, 0 are stored as 0, 1, 1. Shifts of -1 and 1
    // together would become 0 and 2, which TagBits stores as 0 and 1; WithinOnePeriod lets callers
    // rule that out.
    const int raiseU = (so.u < 0 || sd.u < 0 || sa.u < 0) ? 1 : 0;
    const int raiseV = (so.v < 0 || sd.v < 0 || sa.v < 0) ? 1 : 0;
    auto corner = [&](MeshVertex* x, Shift s) { return TaggedCorner(x, TagBits(s.u + raiseU, s.v + raiseV)); };
    SetCorners(h, corner(o, so), corner(d, sd), corner(a, sa));
    NormalizeTags(h.tri);
}

void RelinkFlip(const TriangleHandle (&oldEdges)[4], const TriangleHandle (&newEdges)[4]) {
    TriangleHandle neighbours[4];
    SubsegmentHandle subsegments[4];
    // Every old link is read before the first new one is written, since the bonds below overwrite
    // slots that Opposite reads.
    for (int i = 0; i < 4; ++i) {
        neighbours[i] = Opposite(oldEdges[i]);
        subsegments[i] = SubsegmentAt(oldEdges[i]);
    }
    for (int i = 0; i < 4; ++i) {
        TriangleHandle target = neighbours[i];
        for (int j = 0; j < 4; ++j) {
            if (neighbours[i] == oldEdges[j]) {
                target = newEdges[j];
            }
        }
        if (IsOuter(target)) {
            newEdges[i].tri->neighbor[newEdges[i].orient] = EncodeTriangle({target.tri, 0});
        } else {
            Bond(newEdges[i], target);
        }
    }
    if (!delaunayEngine.meshBuilt) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (IsOuterSubsegment(subsegments[i])) {
            SetSubsegmentAt(newEdges[i], subsegments[i]);
        } else {
            BondSubsegment(newEdges[i], subsegments[i]);
        }
    }
}

}  // namespace palvex::detail
