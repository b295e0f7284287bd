// Iso B-spline faces: a B-spline face whose one loop runs along the four
// boundaries of its parameter rectangle. The record carries the surface and
// per side only a reference, or the side's kind (iso curve, line, circle);
// the read rebuilds the surface and the whole loop from them.

#include <cmath>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/core/XKReadChecks.h"
#include "serialization/compressed/curves/RkXKCurveCoding.h"
#include "serialization/compressed/curves/RkXKCurveShapes.h"
#include "serialization/compressed/faces/RkXKFaceCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/faces/RkXKLoopReads.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

constexpr std::uint32_t kBaseDataAfterBodyVersion = 5073;

using VertexPtr = RkgCountedPtr<RkVertex>;

// The face mode of the vertex records: 0 while this face is read, -1 again
// on every way out.
class IsoFaceMode {
public:
    explicit IsoFaceMode(RkXKDeserialization& stream) noexcept : stream(stream) { stream.faceMode = 0; }
    IsoFaceMode(const IsoFaceMode&) = delete;
    IsoFaceMode& operator=(const IsoFaceMode&) = delete;
    ~IsoFaceMode() { stream.faceMode = -1; }

private:
    RkXKDeserialization& stream;
};

// What a side record said: a reference, or a new side of a kind.
struct Side {
    bool referenced = false;
    std::uint16_t kind = 0;
    RkXKCurve* circle = nullptr;
};

// The circle of a new side, after its kind bits; null, with `failed` set,
// when a bit is missing.
RkXKCurve* NewSideCircle(RkXKDeserialization& stream, bool& failed) {
    failed = false;
    std::uint8_t particular = 0;
    if (stream.ReadBit(&particular) == 0) {
        failed = true;
        return nullptr;
    }
    if (particular == 0) {
        return new RkXKClassicalCircle();
    }
    std::uint8_t full = 0;
    if (stream.ReadBit(&full) == 0) {
        failed = true;
        return nullptr;
    }
    return full != 0 ? static_cast<RkXKCurve*>(new RkXKSameVerticesCircle())
                     : static_cast<RkXKCurve*>(new RkXKLineUpPointsCircle());
}

std::uint32_t ReadSide(RkXKDeserialization& stream, const RkgCountedPtr<RkCoEdge>& coedge, std::uint8_t faceSense,
                       Side& side) {
    std::uint8_t referenced = 0;
    if (stream.ReadBit(&referenced) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    if (referenced != 0) {
        side.referenced = true;
        std::uint32_t index = 0;
        RkgCountedPtr<RkEdge> edge;
        std::uint8_t existed = 0;
        if (ReadBits(stream, stream.indexWidth, index) == 0 ||
            AttachCoEdgeToEdgeByIndex(stream, index, coedge, faceSense, edge, existed) == 0 || existed == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        return 1;
    }
    std::uint8_t iso = 0;
    if (stream.ReadBit(&iso) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    if (iso != 0) {
        side.kind = 1;
        return 1;
    }
    std::uint8_t circular = 0;
    if (stream.ReadBit(&circular) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    if (circular == 0) {
        side.kind = 0;
        return 1;
    }
    side.kind = 2;
    bool failed = false;
    side.circle = NewSideCircle(stream, failed);
    if (failed || side.circle == nullptr) {
        return PALVEX_XK_FAIL(stream);
    }
    // The deletion list owns it from here; the face uses it until its read ends.
    RegisterXKCurveForDeletion(side.circle);
    return side.circle->Read(stream) != 0 ? 1 : PALVEX_XK_FAIL(stream);
}

// The boundary of the domain a side lies on, from (u0, v0) towards the
// larger parameter: 0 is u = u0, 1 v = v0, 2 u = u1, 3 v = v1.
void BoundaryEnds(const Box2& domain, std::uint32_t boundary, Point2& from, Point2& to) {
    switch (boundary) {
        case 0: from = Point2(domain.min.x, domain.min.y); to = Point2(domain.min.x, domain.max.y); break;
        case 1: from = Point2(domain.min.x, domain.min.y); to = Point2(domain.max.x, domain.min.y); break;
        case 2: from = Point2(domain.max.x, domain.min.y); to = Point2(domain.max.x, domain.max.y); break;
        default: from = Point2(domain.min.x, domain.max.y); to = Point2(domain.max.x, domain.max.y); break;
    }
}

// The straight side from p to q on [0, |q - p|]; a point curve when they
// coincide.
bool StraightSide(const Point3& p, const Point3& q, RkgCountedPtr<RkgCurve>& out) {
    const double length = Point3Distance(p, q);
    if (length < 1e-12) {
        return MakeDegenerateCurve(p, 3, out) == 0 && !out.IsNull();
    }
    RkgCountedPtr<RkgCurve> line;
    if (MakeLine(p, Vector3Divide(Vector3Difference(q, p), length), line) != 0 || line.IsNull() ||
        line->SetInterval(Interval(0.0, length)) != 0) {
        return false;
    }
    out = line;
    return true;
}

// A new side k from corner k to corner k + 1 on boundary `boundary`: its
// edge (the next iso edge), UV segment and 3D curve by its kind.
bool BuildNewSide(RkXKDeserialization& stream, std::uint8_t faceSense, const RkgSurface& surface, const Box2& domain,
                  std::uint32_t boundary, const Side& side, const RkgCountedPtr<RkCoEdge>& coedge,
                  const VertexPtr& from, const VertexPtr& to) {
    if (from.IsNull() || to.IsNull()) {
        return false;
    }
    Point2 a;
    Point2 b;
    BoundaryEnds(domain, boundary, a, b);
    RkgCountedPtr<RkgCurve> segment;
    if (MakeLineSegment(Point3(a.x, a.y, 0.0), Point3(b.x, b.y, 0.0), 2, segment) != 0) {
        segment = nullptr;
    }
    const bool constantU = boundary == 0 || boundary == 2;
    const double value = constantU ? a.x : a.y;
    RkgCountedPtr<RkgCurve> iso;
    if (surface.GetIsoCurve(&value, GetXKFineTolerance(), constantU, iso) != 0 || iso.IsNull()) {
        return false;
    }
    Interval range;
    iso->GetInterval(range);
    Point3 head[2];
    if (iso->EvaluateDerivatives(range.min, 1, GetXKFineTolerance(), 1, head) != 0) {
        return false;
    }
    Point3 p;
    Point3 q;
    from->Point(p);
    to->Point(q);
    if (Point3Distance(head[0], p) > Point3Distance(head[0], q)) {
        if (iso->Reverse() != 0) {
            return false;
        }
        if (!segment.IsNull() && segment->Reverse() != 0) {
            segment = nullptr;
        }
    }
    RkgCountedPtr<RkEdge> edge;
    if (AttachCoEdgeToNextEdge(stream, faceSense, coedge, edge) == 0 || edge.IsNull()) {
        return false;
    }
    edge->SetStartVertex(from);
    edge->SetEndVertex(to);
    coedge->SetEdge(edge);
    coedge->SetOrientationWithLoop(1);
    if (!segment.IsNull()) {
        coedge->SetCurveUVAndOrientation(segment.GetPointer(), 1);
    }
    RkgCountedPtr<RkgCurve> curve = iso;
    if (side.kind == 0) {
        if (!StraightSide(p, q, curve)) {
            return false;
        }
    } else if (side.kind == 2 && side.circle != nullptr) {
        RkgCurve* made = nullptr;
        if (side.circle->ComputeCurveGeometry(p, q, made) && made != nullptr) {
            curve = made;
        }
    }
    edge->SetCurve(curve.GetPointer());
    return true;
}

// The samples of the straight and circle tests of a side.
constexpr std::uint32_t kStraightSamples = 50;
constexpr std::uint32_t kCircleSamples = 30;

Point3 PointOf(const VertexPtr& vertex) {
    Point3 p;
    if (!vertex.IsNull()) {
        vertex->Point(p);
    }
    return p;
}

// The circle of a side when the curve follows one within t: true with the
// coded circle in `out` (standalone 0: the record gives the ends), or with
// `out` null when the curve is no circle; false when a circle was found but
// cannot be coded.
bool SideCircle(const RkgCurve& curve, const RkCoEdge& coedge, RkgCountedPtr<RkXKCurve>& out) {
    out = nullptr;
    RkgAxis2Placement placement;
    double radius = 0.0;
    if (!IsCurveCircular(curve, *GetXKTolerance(), kCircleSamples, placement, radius, nullptr, 1)) {
        return true;
    }
    return MakeXKCircle(PointOf(coedge.StartVertex()), PointOf(coedge.EndVertex()), 0, placement, 0, curve, out) &&
           !out.IsNull();
}

// The kind of a new side: straight (0), circular (2) by its own curve or by
// its neighbour's UV curve on the neighbour's surface, else iso-parametric (1).
bool SideKind(const RkFace& face, const RkCoEdge& coedge, std::uint16_t& kind, RkgCountedPtr<RkXKCurve>& circle) {
    const double t = *GetXKTolerance();
    RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
    if (curve.IsNull() && (MakeCurveOnSurface(face.Surface(), coedge.CurveUV(), curve) != 0 || curve.IsNull())) {
        return false;
    }
    bool straight = false;
    Point3 origin;
    Point3 direction;
    if (IsCurveStraight(*curve, t, kStraightSamples, straight, origin, direction) && straight) {
        kind = 0;
        return true;
    }
    if (!SideCircle(*curve, coedge, circle)) {
        return false;
    }
    if (!circle.IsNull()) {
        kind = 2;
        return true;
    }
    kind = 1;
    const RkCoEdge* neighbour = coedge.GetNeighbour();
    if (neighbour == nullptr || neighbour == &coedge || neighbour->CurveUV().IsNull()) {
        return true;
    }
    const RkLoop* loop = neighbour->GetLoop();
    if (loop == nullptr || loop->GetSurface() == nullptr) {
        return false;
    }
    RkgCountedPtr<RkgCurve> onNeighbour;
    if (MakeCurveOnSurface(RkgCountedPtr<RkgSurface>(loop->GetSurface()), neighbour->CurveUV(), onNeighbour) != 0 ||
        onNeighbour.IsNull()) {
        return false;
    }
    if (!SideCircle(*onNeighbour, coedge, circle)) {
        return false;
    }
    if (!circle.IsNull()) {
        kind = 2;
    }
    return true;
}

// Whether the surface's domain is the whole range of its knots in both
// directions (in the net's own parameters).
bool CoversItsNet(const RkgBSplineSurface& surface) {
    Box2 domain;
    surface.GetDomain(domain);
    if (surface.IsUVSwapped()) {
        domain = Box2(Point2(domain.min.y, domain.min.x), Point2(domain.max.y, domain.max.x));
    }
    const auto same = [](double a, double b) {
        return std::fabs(a - b) <= 1e-12 * (1.0 + std::fabs(a) + std::fabs(b));
    };
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    surface.GetKnots(1, knots, multiplicities);
    if (knots.size < 2 || !same(domain.min.x, knots.data[0]) || !same(domain.max.x, knots.data[knots.size - 1])) {
        return false;
    }
    surface.GetKnots(0, knots, multiplicities);
    return knots.size >= 2 && same(domain.min.y, knots.data[0]) && same(domain.max.y, knots.data[knots.size - 1]);
}

}  // namespace

RkXKIsoBSplineSurface::RkXKIsoBSplineSurface() noexcept = default;

bool RkXKIsoBSplineSurface::EncodeSurface(const RkgSurface* surface) {
    if (surface != nullptr && surface->IsOfType(RkgTypeBSplineSurface) &&
        !CoversItsNet(static_cast<const RkgBSplineSurface&>(*surface))) {
        return false;
    }
    return RkXKBSplineSurface::EncodeSurface(surface);
}

bool RkXKIsoBSplineSurface::PrepareFace(RkFace* face, std::uint8_t) {
    if (face == nullptr || face->Loops().size != 1 || face->Loops().data[0].IsNull()) {
        return false;
    }
    const RkLoop& loop = *face->Loops().data[0];
    if (loop.CoEdges().size != 4) {
        return false;
    }
    const RkCoEdge* coedges[4];
    for (std::uint32_t k = 0; k < 4; ++k) {
        coedges[k] = loop.CoEdges().data[k].GetPointer();
        if (coedges[k] == nullptr) {
            return false;
        }
    }
    for (std::uint32_t k = 0; k < 4; ++k) {
        const RkCoEdge& coedge = *coedges[k];
        const RkXKEdge* xk = palvex::detail::XKEdgeOf(coedge.Edge().GetPointer());
        if (xk == nullptr) {
            return false;
        }
        sideCircles[k] = nullptr;
        if (xk->GetOwner() != &coedge) {
            // The read defines this face's own sides only after all four
            // records: a reference to one of them could not be resolved.
            for (const RkCoEdge* other : coedges) {
                if (xk->GetOwner() == other) {
                    return false;
                }
            }
            sideEdgeIndices[k] = xk->GetIndex();
            continue;
        }
        sideEdgeIndices[k] = 0xFFFFFFFFu;
        if (!SideKind(*face, coedge, sideKinds[k], sideCircles[k])) {
            return false;
        }
    }
    const double step = *GetXKQuantizationStep();
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (sideEdgeIndices[(k + 3) % 4] != 0xFFFFFFFFu || sideEdgeIndices[k] != 0xFFFFFFFFu) {
            continue;
        }
        const RkCoEdge& coedge = *coedges[k];
        const VertexPtr start = coedge.GetOrientationWithLoop() != 0 ? coedge.StartVertex() : coedge.EndVertex();
        QuantizePoint3(cornerPoints[k], PointOf(start), step);
    }
    return true;
}

std::uint32_t RkXKIsoBSplineSurface::Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                                          std::uint8_t* sense) {
    const IsoFaceMode mode(stream);
    if (face == nullptr) {
        return PALVEX_XK_FAIL(stream);
    }
    if (stream.GetVersion() < kBaseDataAfterBodyVersion) {
        RkDeserialization* owner = stream.GetBitStream();
        if (owner == nullptr || face->RkTopoItem::Deserialize(*owner) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
    } else if (reader != nullptr) {
        reader->faceList.Append(RkgCountedPtr<RkFace>(face));
    }
    std::uint8_t flags[5] = {0, 0, 0, 0, 0};
    for (std::uint8_t& flag : flags) {
        if (stream.ReadBit(&flag) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
    }
    const std::uint8_t faceSense = flags[0] != 0 ? 1 : 0;
    const std::uint8_t loopSense = flags[1] != 0 ? 1 : 0;
    firstBoundaryLowBit = flags[2] != 0 ? 1 : 0;
    firstBoundaryHighBit = flags[3] != 0 ? 1 : 0;
    ascendingBoundaries = flags[4] != 0 ? 1 : 0;
    if (sense != nullptr) {
        *sense = faceSense;
    }
    if (RkXKBSplineSurface::Read(stream, reader, face, sense) == 0) {
        return 0;
    }

    const RkgCountedPtr<RkLoop> loop(new RkLoop(loopSense));
    RkgCountedPtr<RkCoEdge> coedges[4];
    Side sides[4];
    for (std::uint32_t k = 0; k < 4; ++k) {
        coedges[k] = RkgCountedPtr<RkCoEdge>(new RkCoEdge());
        loop->AddCoEdge(coedges[k]);
        palvex::detail::EnterXKCoEdge(*coedges[k], *face);
        if (ReadSide(stream, coedges[k], faceSense, sides[k]) == 0) {
            return 0;
        }
    }
    // Corner k lies between sides k - 1 and k; two new sides give it a record.
    VertexPtr corners[4];
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (sides[(k + 3) % 4].referenced || sides[k].referenced) {
            continue;
        }
        corners[k] = VertexPtr(new RkUniqueVertex());
        std::uint8_t known = 0;
        if (ReadVertexRecord(stream, corners[k], known) == 0 || known == 0) {
            return PALVEX_XK_FAIL(stream);
        }
    }
    RkgCountedPtr<RkgSurface> surface;
    if (MakeBSplineSurface(controlPoints, weights.size != 0 ? &weights : nullptr, knotsU, knotsV, multiplicitiesU,
                           multiplicitiesV, degreeU, degreeV, 0, 0, surface) != 0 ||
        surface.IsNull()) {
        return PALVEX_XK_FAIL(stream);
    }
    KeepXKNetCodes(*surface, pointCodes);
    face->SetSurface(surface);

    // A referenced side runs along its edge, or against it, by the parity of
    // its neighbour's loop and face senses against this face's.
    const bool ours = loopSense == faceSense;
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (!sides[k].referenced) {
            continue;
        }
        RkCoEdge& coedge = *coedges[k];
        const RkCoEdge* neighbour = coedge.GetNeighbour();
        const RkLoop* neighbourLoop = neighbour != nullptr && neighbour != &coedge ? neighbour->GetLoop() : nullptr;
        const RkFace* neighbourFace = neighbourLoop != nullptr ? palvex::detail::XKFaceOf(*neighbour) : nullptr;
        const RkEdge* edge = coedge.Edge().GetPointer();
        if (neighbourFace == nullptr || edge == nullptr) {
            return PALVEX_XK_FAIL(stream);
        }
        const bool theirs = neighbourLoop->GetOrientationWithSurface() == palvex::detail::XKFaceSenseOf(neighbourFace);
        const bool against = ours == theirs;
        coedge.SetOrientationWithLoop(against ? 0 : 1);
        corners[k] = against ? edge->EndVertex() : edge->StartVertex();
        corners[(k + 1) % 4] = against ? edge->StartVertex() : edge->EndVertex();
    }

    Box2 domain;
    surface->GetDomain(domain);
    std::uint32_t boundary = firstBoundaryLowBit + 2u * firstBoundaryHighBit;
    for (std::uint32_t k = 0; k < 4; ++k) {
        if (!sides[k].referenced &&
            !BuildNewSide(stream, faceSense, *surface, domain, boundary, sides[k], coedges[k], corners[k],
                          corners[(k + 1) % 4])) {
            return PALVEX_XK_FAIL(stream);
        }
        boundary = ascendingBoundaries != 0 ? (boundary + 1) % 4 : (boundary + 3) % 4;
    }
    face->AddLoop(loop);
    const std::int32_t code = firstBoundaryLowBit + 2 * firstBoundaryHighBit + 4 * ascendingBoundaries;
    SetIsoBoundaryAttribute(face, &code);
    return 1;
}
