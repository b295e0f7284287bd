// The third and fourth sides of an iso face: references to edges another
// face defined, or implied sides whose curve is the opposite side's moved
// across the face (adjusted on cones and tori, translated elsewhere).

#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/curves/RkXKEdgeCurveAdjustment.h"
#include "serialization/compressed/faces/RkXKLoopReads.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

using VertexPtr = RkgCountedPtr<RkVertex>;

std::uint32_t FailedAt(RkXKDeserialization& stream, std::uint32_t line) {
    RkDeserialization* owner = stream.GetBitStream();
    if (owner != nullptr && owner->GetInput() != nullptr) {
        owner->GetInput()->Fail(kRkgInputDamaged);
    }
    return TraceReadError(1, __FILE__, line);
}

#define XK_SIDE_FAIL(stream) FailedAt(stream, static_cast<std::uint32_t>(__LINE__))

// The face whose loop took the coedge, and that face's recorded sense.
std::uint8_t ParityFor(std::uint8_t faceSense, const RkLoop& loop, const RkCoEdge& first) {
    return palvex::detail::XKParityOrientation(faceSense, loop, first);
}

// The loop-direction ends of a coedge: forward only for orientation 1.
void LoopEnds(const RkCoEdge& coedge, VertexPtr& start, VertexPtr& end) {
    const bool forward = coedge.GetOrientationWithLoop() == 1;
    start = forward ? coedge.StartVertex() : coedge.EndVertex();
    end = forward ? coedge.EndVertex() : coedge.StartVertex();
}

void Flip(RkCoEdge& coedge) { coedge.SetOrientationWithLoop(coedge.GetOrientationWithLoop() == 1 ? 0 : 1); }

struct Corners {
    VertexPtr p0, p1, p2, p3;
};

// Chains c1 to c2 (c1's loop end is c2's loop start) in at most three
// tries, flipping c1, then both. `reversed` is set when `watched` was met
// not forward. False when they do not chain: sides built from a guess
// would not close the loop.
bool Chain(RkCoEdge& c1, RkCoEdge& c2, const RkCoEdge& watched, bool& reversed, Corners& corners) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        LoopEnds(c1, corners.p0, corners.p1);
        LoopEnds(c2, corners.p2, corners.p3);
        if (watched.GetOrientationWithLoop() != 1) {
            reversed = true;
        }
        if (!corners.p1.IsNull() && corners.p1.GetPointer() == corners.p2.GetPointer()) {
            return true;
        }
        if (attempt == 0) {
            Flip(c1);
        } else if (attempt == 1) {
            Flip(c1);
            Flip(c2);
        }
    }
    return false;
}

bool PointOf(const VertexPtr& vertex, Point3& out) {
    if (vertex.IsNull()) {
        return false;
    }
    vertex->Point(out);
    return true;
}

// A reference side: the edge of slot k, which must exist, with c's
// orientation by the parity rule against the slot's first coedge.
bool ReferenceSide(RkXKDeserialization& stream, std::uint32_t k, RkCoEdge& coedge, std::uint8_t faceSense,
                   const RkLoop& loop) {
    if (k == 0xFFFFFFFFu || !palvex::detail::GrowXKEdgeSlots(stream, k + 1)) {
        return false;
    }
    const RkgCountedPtr<RkEdge> edge = stream.edgeTable.data[k];
    RkCoEdge* first = stream.firstCoEdgeTable.data[k].GetPointer();
    if (edge.IsNull() || first == nullptr) {
        return false;
    }
    coedge.AddNeighbour(first);
    if (first->GetLoop() == nullptr) {
        return false;
    }
    // A seam (a side of this loop's own edge, as on a closed zone) runs
    // against its first use; the parity rule is for another face's loop.
    if (first->GetLoop() == &loop) {
        coedge.SetOrientationWithLoop(first->GetOrientationWithLoop() == 1 ? 0 : 1);
    } else {
        coedge.SetOrientationWithLoop(ParityFor(faceSense, loop, *first));
    }
    coedge.SetEdge(edge);
    return true;
}

// Whether the side is implied, and for a reference side its edge and the
// far corner `x` it gives: its loop start for the fourth side (`fourth`),
// else its loop end. False for a bit, index or slot the stream lacks.
bool ReadSide(RkXKDeserialization& stream, RkCoEdge& coedge, std::uint8_t faceSense, const RkLoop& loop,
              bool fourth, std::uint8_t& implied, VertexPtr& x) {
    if (stream.ReadBit(&implied) == 0) {
        return false;
    }
    if (implied != 0) {
        return true;
    }
    std::uint32_t k = 0;
    if (ReadBits(stream, stream.indexWidth, k) == 0 || !ReferenceSide(stream, k, coedge, faceSense, loop)) {
        return false;
    }
    const RkEdge& edge = *coedge.Edge();
    const bool forward = coedge.GetOrientationWithLoop() != 0;
    x = forward != fourth ? edge.EndVertex() : edge.StartVertex();
    return true;
}

// The first two sides of the face chained (see Chain), with the second as
// the source when `second`, else the first. False for a side missing.
bool ChainFirstSides(RkFace& face, bool second, RkCoEdge*& source, bool& reversed, Corners& corners) {
    RkCoEdge* sides[2];
    if (palvex::detail::XKFirstTwoCoEdges(face, sides) < 2 || sides[0] == nullptr || sides[1] == nullptr) {
        return false;
    }
    RkCoEdge& c1 = *sides[0];
    RkCoEdge& c2 = *sides[1];
    source = second ? &c2 : &c1;
    return Chain(c1, c2, *source, reversed, corners);
}

// The points the torus and cone adjustments take, and the move elsewhere.
struct SideMove {
    Point3 shift;
    Point3 torus[3];
    Point3 cone[2];
};

// Steps 6 and 8: the implied side `coedge` opposite `source`, from `from`
// to `to`, its curve the source's copied and moved.
bool ImpliedSide(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense, const RkLoop& loop,
                 const RkCoEdge& source, bool reversedSource, const RkgCountedPtr<RkCoEdge>& coedge,
                 const VertexPtr& from, const VertexPtr& to, const SideMove& move) {
    const RkgSurface& surface = *face.Surface();
    const bool torus = surface.IsOfType(RkgTypeTorus);
    const bool cone = surface.IsOfType(RkgTypeCone);
    // A side whose vertex a later record of this face gave its point waits
    // for the deferred pass; the implied side needs its curve now.
    if (source.Curve3d().IsNull() &&
        (source.Edge().IsNull() || !palvex::detail::ComputePendingXKEdgeCurve(*source.Edge()))) {
        return false;
    }
    const RkgCountedPtr<RkgCurve> original = source.Curve3d();
    if (original.IsNull()) {
        return false;
    }
    RkgCountedPtr<RkgCurve> copy;
    if (original->Copy(copy) != 0 || copy.IsNull()) {
        return false;
    }
    if (torus) {
        if (AdjustTorusEdgeCurve(surface, move.torus[0], move.torus[1], move.torus[2], copy) == 0) {
            return false;
        }
    } else if (cone) {
        if (AdjustConeEdgeCurve(move.cone[0], move.cone[1], copy) == 0) {
            return false;
        }
    } else {
        RkgAxis2Placement translation;
        if (translation.Initialize(move.shift, Point3(1, 0, 0), Point3(0, 1, 0), 0) != 0 ||
            copy->Transform(translation, nullptr) != 0) {
            return false;
        }
    }
    if (copy.IsNull() || ((!reversedSource || cone) && copy->Reverse() != 0)) {
        return false;
    }
    // Its one bit, already read, pays for its slot.
    const std::uint32_t index = palvex::detail::NextXKEdgeIndex(stream, true);
    if (index == 0xFFFFFFFFu || !palvex::detail::GrowXKEdgeSlots(stream, index + 1, 1)) {
        return false;
    }
    if (stream.edgeTable.data[index].IsNull()) {
        RkgCountedPtr<RkEdge> edge(new RkEdge());
        if (const double* tolerance = GetXKTolerance()) {
            edge->SetTolerance(*tolerance);
        }
        stream.edgeTable.data[index] = edge;
        stream.firstCoEdgeTable.data[index] = coedge;
    } else {
        RkCoEdge* first = stream.firstCoEdgeTable.data[index].GetPointer();
        if (first == nullptr) {
            return false;
        }
        coedge->AddNeighbour(first);
        if (first->GetLoop() == nullptr) {
            return false;
        }
        first->SetOrientationWithLoop(ParityFor(faceSense, loop, *first));
    }
    palvex::detail::AdvanceXKEdgeCounter(stream, true);
    const RkgCountedPtr<RkEdge> edge = stream.edgeTable.data[index];
    edge->SetCurve(copy.GetPointer());
    edge->SetStartVertex(from);
    edge->SetEndVertex(to);
    coedge->SetEdge(edge);
    coedge->SetOrientationWithLoop(1);
    // The copy may run the other way: its start must lie at the side's start.
    Interval range;
    copy->GetInterval(range);
    const double tolerance = 1e-6;
    Point3 head;
    Point3 start;
    Point3 end;
    if (copy->Evaluate(range.min, 0, &tolerance, 1, &head) != 0 || !PointOf(from, start) || !PointOf(to, end)) {
        return false;
    }
    if (Point3Distance(head, start) > Point3Distance(head, end) && copy->Reverse() != 0) {
        return false;
    }
    return true;
}

}  // namespace

std::uint32_t CompleteIsoFaceLoop(RkXKDeserialization& stream, RkFace& face, std::uint8_t faceSense) {
    const RkFace::LoopList& loops = face.Loops();
    if (loops.size == 0 || loops.data[0].IsNull() || face.Surface().IsNull()) {
        return XK_SIDE_FAIL(stream);
    }
    RkLoop& loop = *loops.data[0];
    // The first two sides, and only they: a second record that ended the
    // loop leaves no side to complete from.
    if (loops.size != 1 || loop.CoEdges().size != 2) {
        return XK_SIDE_FAIL(stream);
    }
    const RkgCountedPtr<RkCoEdge> c3(new RkCoEdge());
    const RkgCountedPtr<RkCoEdge> c4(new RkCoEdge());
    VertexPtr x;
    std::uint8_t implied3 = 0;
    std::uint8_t implied4 = 0;
    // The far corner is the third side's loop end, or the fourth's loop start.
    if (!ReadSide(stream, *c3, faceSense, loop, false, implied3, x) ||
        !ReadSide(stream, *c4, faceSense, loop, true, implied4, x)) {
        return XK_SIDE_FAIL(stream);
    }
    if (implied3 != 0 && implied4 != 0) {
        std::uint8_t known = 0;
        if (ReadVertexRecord(stream, x, known) == 0 || known == 0) {
            return XK_SIDE_FAIL(stream);
        }
    }
    Point3 corner;
    if (!PointOf(x, corner)) {
        return XK_SIDE_FAIL(stream);
    }
    if (implied3 != 0) {
        RkCoEdge* c1 = nullptr;
        bool r1 = false;
        Corners p;
        Point3 p0, p2, p3;
        if (!ChainFirstSides(face, false, c1, r1, p) || !PointOf(p.p0, p0) || !PointOf(p.p2, p2) ||
            !PointOf(p.p3, p3)) {
            return XK_SIDE_FAIL(stream);
        }
        const SideMove move{Vector3Difference(p3, p2), {p0, p3, corner}, {corner, p3}};
        if (!ImpliedSide(stream, face, faceSense, loop, *c1, r1, c3, p.p3, x, move)) {
            return XK_SIDE_FAIL(stream);
        }
    }
    loop.AddCoEdge(c3);
    palvex::detail::EnterXKCoEdge(*c3, face);
    if (implied4 != 0) {
        RkCoEdge* c2 = nullptr;
        bool r2 = false;
        Corners p;
        Point3 p0, p1, p3;
        if (!ChainFirstSides(face, true, c2, r2, p) || !PointOf(p.p0, p0) || !PointOf(p.p1, p1) ||
            !PointOf(p.p3, p3)) {
            return XK_SIDE_FAIL(stream);
        }
        const SideMove move{Vector3Difference(p0, p1), {p3, p0, corner}, {p0, corner}};
        if (!ImpliedSide(stream, face, faceSense, loop, *c2, r2, c4, x, p.p0, move)) {
            return XK_SIDE_FAIL(stream);
        }
    }
    loop.AddCoEdge(c4);
    palvex::detail::EnterXKCoEdge(*c4, face);
    return 1;
}
