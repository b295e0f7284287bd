// Imprinting UV curves on toolkit faces, and the cuts of closed faces built
// on it. A curve is classified against the face; its pieces inside run from
// boundary to boundary, the edges they reach are split there, the pieces
// become edges, and the face's loops are rebuilt by walking its UV graph:
// each directed edge-use goes on by the outgoing one that turns least
// clockwise from where it came, so every cycle keeps the face on its left.
// Counter-clockwise cycles bound faces, clockwise ones are holes placed in
// the face around them. The first face keeps the original object; the
// others come after it in the B-rep's face list.

#include "iw/geometry/IwSegmentCurve.h"
#include "iw/topology/IwFaceSplit.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "iw/core/IwAttribute.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCrvOnSurf.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/topology/IwCurveClass.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct HalfEdge {
    IwEdge* edge;
    IwOrientation orientation;
    IwCurve* uv;  // a copy, owned here until handed to a new use
    IwVector2d start, end;
    double outAngle, inAngle;  // direction leaving the start, arriving at the end
    std::vector<IwVector2d> samples;
    bool used = false;
};

struct Cycle {
    std::vector<std::size_t> halfEdges;
    std::vector<IwVector2d> polygon;
    double area = 0.0;
};

void DestroyCurve(IwCurve*& c) {
    if (c != nullptr) c->Destroy(1);
    c = nullptr;
}

// The UV points and directions of a half-edge over its curve, in its
// direction.
std::uint32_t Describe(HalfEdge& h) {
    const IwExtent1d r = h.uv->GetInterval();
    const bool along = h.orientation == IW_OT_SAME;
    constexpr int kSamples = 8;
    for (int k = 0; k <= kSamples; ++k) {
        const double f = along ? double(k) / kSamples : 1.0 - double(k) / kSamples;
        IwVector3d p{};
        if (const std::uint32_t s = h.uv->EvaluatePoint(r.min + f * r.GetLength(), p); s != 1000) return s;
        h.samples.push_back({p.x, p.y});
    }
    h.start = h.samples.front();
    h.end = h.samples.back();
    IwTA<IwVector3d> d0, d1;
    if (const std::uint32_t s = h.uv->Evaluate(along ? r.min : r.max, 1, !along, d0); s != 1000) return s;
    if (const std::uint32_t s = h.uv->Evaluate(along ? r.max : r.min, 1, along, d1); s != 1000) return s;
    const double sign = along ? 1.0 : -1.0;
    h.outAngle = std::atan2(sign * d0[1].y, sign * d0[1].x);
    h.inAngle = std::atan2(sign * d1[1].y, sign * d1[1].x);
    return 1000;
}

double SignedArea(const std::vector<IwVector2d>& p) {
    double a = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const IwVector2d& q = p[i];
        const IwVector2d& r = p[(i + 1) % p.size()];
        a += q.x * r.y - r.x * q.y;
    }
    return 0.5 * a;
}

bool Inside(const std::vector<IwVector2d>& polygon, const IwVector2d& p) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const IwVector2d& a = polygon[i];
        const IwVector2d& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

IwExtent2d BoxOf(const std::vector<IwVector2d>& polygon) {
    IwExtent2d box;
    for (const IwVector2d& p : polygon) box.Unite(p);
    return box;
}

// A copy of the face's attribute 106 on the new face.
void CopyMark106(IwContext* context, const IwFace& from, IwFace& to) {
    if (const IwAttribute* a = from.FindAttribute(106); a != nullptr)
        if (IwAttribute* copy = a->MakeCopy(context); copy != nullptr) to.AddAttribute(copy);
}

// The face's loops again from the half-edges (old uses, then the new
// edges both ways); the copies of the UV curves go to the new uses.
std::uint32_t Rebuild(IwBrep& brep, IwFace* face, std::vector<HalfEdge>& halves, double uvTolerance,
                      IwTA<IwFace*>& newFaces) {
    for (HalfEdge& h : halves)
        if (const std::uint32_t s = Describe(h); s != 1000) return s;
    auto near = [uvTolerance](const IwVector2d& a, const IwVector2d& b) { return (a - b).Length() <= uvTolerance; };
    std::vector<Cycle> cycles;
    for (std::size_t first = 0; first < halves.size(); ++first) {
        if (halves[first].used) continue;
        Cycle cycle;
        std::size_t at = first;
        bool closed = false;
        for (std::size_t guard = 0; !closed && guard <= halves.size(); ++guard) {
            HalfEdge& h = halves[at];
            h.used = true;
            cycle.halfEdges.push_back(at);
            cycle.polygon.insert(cycle.polygon.end(), h.samples.begin(), h.samples.end() - 1);
            // The outgoing half-edge at h's end that turns least clockwise
            // from the way back.
            const double back = h.inAngle + kPi;
            std::size_t best = halves.size();
            double bestTurn = 10.0;
            for (std::size_t c = 0; c < halves.size(); ++c) {
                const HalfEdge& o = halves[c];
                if (!near(o.start, h.end)) continue;
                if (o.edge != nullptr && o.edge == h.edge && o.orientation != h.orientation && near(o.end, h.start) &&
                    c != at)
                    continue;  // the way back along the same edge
                double turn = std::fmod(back - o.outAngle, 2 * kPi);
                if (turn < 0) turn += 2 * kPi;
                if (turn < 1e-9) turn = 2 * kPi;
                if (turn < bestTurn) {
                    bestTurn = turn;
                    best = c;
                }
            }
            if (best == halves.size()) return 1001;  // open: a dangling end
            closed = best == first;
            if (closed) break;
            if (halves[best].used) return 1001;  // a walk merging into another cycle
            at = best;
        }
        if (!closed) return 1001;
        cycle.area = SignedArea(cycle.polygon);
        cycles.push_back(cycle);
    }
    std::vector<std::size_t> outers, holes;
    for (std::size_t i = 0; i < cycles.size(); ++i) (cycles[i].area > 0 ? outers : holes).push_back(i);
    if (outers.empty()) return 1001;
    // Holes go into the smallest outer cycle around them.
    std::vector<std::vector<std::size_t>> holesOf(cycles.size());
    for (std::size_t h : holes) {
        const IwVector2d probe = cycles[h].polygon[0];
        std::size_t owner = cycles.size();
        for (std::size_t o : outers) {
            // A hole's point on the outer boundary (a cut touching it) is
            // tested a little inside the hole's side instead.
            IwVector2d p = probe;
            const IwVector2d q = cycles[h].polygon[cycles[h].polygon.size() / 2];
            p = {0.5 * (p.x + q.x), 0.5 * (p.y + q.y)};
            if (Inside(cycles[o].polygon, p) &&
                (owner == cycles.size() || cycles[o].area < cycles[owner].area))
                owner = o;
        }
        if (owner == cycles.size()) return 1001;
        holesOf[owner].push_back(h);
    }
    // Out with the old loops (vertex loops stay on the face).
    IwTA<IwLoop*> old;
    for (std::uint32_t i = 0; i < face->GetLoops().GetSize(); ++i)
        if (!face->GetLoops()[i]->IsVertexLoop()) old.Add(face->GetLoops()[i]);
    for (std::uint32_t i = 0; i < old.GetSize(); ++i) brep.RemoveLoop(old[i]);
    IwContext* const context = brep.GetContext();
    for (std::size_t k = 0; k < outers.size(); ++k) {
        const std::size_t o = outers[k];
        IwFace* target = face;
        if (k > 0) {
            target = brep.MakeFace(face->GetFaceuse(0)->GetShell(), face->GetFaceuse(1)->GetShell(), IW_OT_SAME);
            if (target == nullptr) return 1006;
            IwSurface* surface = nullptr;
            if (const std::uint32_t s = face->GetSurface()->Copy(context, surface); s != 1000) return s;
            target->SetSurface(surface);
            target->SetTolerance(face->GetTolerance());
            CopyMark106(context, *face, *target);
            newFaces.Add(target);
        }
        target->SetUVDomain(BoxOf(cycles[o].polygon));
        std::vector<std::size_t> order{o};
        order.insert(order.end(), holesOf[o].begin(), holesOf[o].end());
        for (std::size_t c : order) {
            IwLoop* const loop = brep.MakeLoop(target);
            if (loop == nullptr) return 1006;
            for (std::size_t hIndex : cycles[c].halfEdges) {
                HalfEdge& h = halves[hIndex];
                IwEdgeuse* use = nullptr;
                if (brep.AddEdgeusePair(loop, h.orientation, h.edge, nullptr, nullptr, &use) == nullptr) return 1006;
                use->SetTrimCurve(h.uv, 0.0);
                h.uv = nullptr;
            }
        }
    }
    return 1000;
}

// The face's boundary as half-edges, each with a copy of its UV curve.
std::uint32_t BoundaryHalves(IwContext* context, const IwFace& face, std::vector<HalfEdge>& halves) {
    IwTA<IwEdgeuse*> uses;
    face.GetFaceuse(0)->GetEdgeuses(uses);
    for (std::uint32_t i = 0; i < uses.GetSize(); ++i) {
        const IwCurve* const trim = uses[i]->GetTrimCurveOfPair();
        if (trim == nullptr) return 1001;
        HalfEdge h{uses[i]->GetEdge(), uses[i]->GetOrientation(), nullptr, {}, {}, 0, 0, {}};
        if (const std::uint32_t s = trim->Copy(context, h.uv); s != 1000) return s;
        halves.push_back(h);
    }
    return 1000;
}

struct Piece {
    IwExtent1d interval;
    IwCurveClassRecord start, end;
};

// The face's UV tolerance: the model band over the larger partial in the
// middle of the domain.
double UVTolerance(const IwFace& face, double tolerance) {
    const IwExtent2d& d = face.GetUVDomain();
    IwTA<IwVector3d> p;
    double stretch = 1.0;
    if (!d.IsEmpty() && face.GetSurface()->Evaluate({d.u.GetMid(), d.v.GetMid()}, 1, 1, false, false, p) == 1000)
        stretch = std::max(p[1].Length(), p[2].Length());
    if (!(stretch > 0.0) || !std::isfinite(stretch)) stretch = 1.0;
    return std::max(tolerance, face.GetTolerance()) / stretch;
}

}  // namespace

// Imprints one UV curve on the face. Pieces inside that do not reach the
// boundary at both ends refuse the cut (1001) before anything changes. Each
// piece's 3D curve is made over the piece alone: the UV curve may run past
// a bounded surface's domain outside the face.
static std::uint32_t ImprintOnFace(IwBrep& brep, IwFace* face, const IwCurve& uvCurve, double tolerance,
                                   IwTA<IwFace*>& newFaces, IwTA<IwEdge*>& newEdges) {
    IwContext* const context = brep.GetContext();
    const IwSurface* const surface = face->GetSurface();
    IwCurveClass classification(nullptr, uvCurve.GetInterval(), &uvCurve, tolerance, 20);
    if (const std::uint32_t s = IwFace::CurveOnClassify(face, 1, classification); s != 1000) return s;
    std::vector<Piece> pieces;
    for (std::uint32_t i = 0; i < classification.GetSegmentCount(); ++i) {
        const IwCurveClassSegment& s = classification.GetSegment(i);

        if (s.middle.kind != IW_CC_FACE) continue;
        for (const IwCurveClassRecord* r : {&s.start, &s.end})
            if ((r->kind != IW_CC_EDGE && r->kind != IW_CC_VERTEX) || r->topology == nullptr) return 1001;
        pieces.push_back({s.interval, s.start, s.end});
    }
    if (pieces.empty()) return 1000;
    // Split the edges the pieces end on, from the top of each edge down so
    // that the earlier parameters stay on the same edge.
    struct Cut {
        IwEdge* edge;
        double t;
        IwVertex* vertex = nullptr;
    };
    std::vector<Cut> cuts;
    for (const Piece& p : pieces)
        for (const IwCurveClassRecord* r : {&p.start, &p.end})
            if (r->kind == IW_CC_EDGE) {
                bool known = false;
                for (const Cut& c : cuts) known |= c.edge == r->topology && std::fabs(c.t - r->edgeParameter) < 1e-12;
                if (!known) cuts.push_back({static_cast<IwEdge*>(r->topology), r->edgeParameter});
            }
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.edge != b.edge ? a.edge < b.edge : a.t > b.t; });
    for (Cut& c : cuts) {
        IwEdge* added = nullptr;
        if (const std::uint32_t s = brep.SplitEdge(c.edge, c.t, c.vertex, added); s != 1000) return s;
    }
    auto vertexOf = [&cuts](const IwCurveClassRecord& r) -> IwVertex* {
        if (r.kind == IW_CC_VERTEX) return static_cast<IwVertex*>(r.topology);
        for (const Cut& c : cuts)
            if (c.edge == r.topology && std::fabs(c.t - r.edgeParameter) < 1e-12) return c.vertex;
        return nullptr;
    };
    std::vector<HalfEdge> halves;
    if (const std::uint32_t s = BoundaryHalves(context, *face, halves); s != 1000) return s;
    auto release = [&halves]() {
        for (HalfEdge& h : halves) DestroyCurve(h.uv);
    };
    for (const Piece& p : pieces) {
        IwVertex* const a = vertexOf(p.start);
        IwVertex* const b = vertexOf(p.end);
        IwCurve *piece3d = nullptr, *pieceUV = nullptr, *otherUV = nullptr;
        double curveError = 0.0;
        // The 3D curve from the UV piece trimmed first: the iso-line path of
        // the construction reads the UV curve's ends over its own interval.
        std::uint32_t s = uvCurve.Copy(context, pieceUV);
        if (s == 1000) s = pieceUV->TrimWithInterval(p.interval);
        if (s == 1000)
            s = surface->CreateCurveFromUVCurve(context, surface->GetUVDomain(), *pieceUV, p.interval, tolerance,
                                                &curveError, piece3d);
        if (s == 1000) s = pieceUV->Copy(context, otherUV);
        if (s != 1000 || a == nullptr || b == nullptr) {
            DestroyCurve(piece3d);
            DestroyCurve(pieceUV);
            DestroyCurve(otherUV);
            release();
            return s != 1000 ? s : 1001;
        }
        IwEdge* const edge = brep.MakeEdge(a, b);
        if (edge == nullptr) {
            DestroyCurve(piece3d);
            DestroyCurve(pieceUV);
            DestroyCurve(otherUV);
            release();
            return 1006;
        }
        edge->SetCurve(piece3d);
        edge->SetInterval(p.interval);
        // The edge covers twice what its 3D curve strays from the UV one.
        edge->SetTolerance(std::max({tolerance, brep.GetTolerance(), 2.0 * curveError}));
        newEdges.Add(edge);
        halves.push_back({edge, IW_OT_SAME, pieceUV, {}, {}, 0, 0, {}});
        halves.push_back({edge, IW_OT_OPPOSITE, otherUV, {}, {}, 0, 0, {}});
    }
    const std::uint32_t s = Rebuild(brep, face, halves, UVTolerance(*face, tolerance), newFaces);
    release();
    return s;
}

std::uint32_t IwBrep::MergeCurvesOnSurface(IwSurface* surface, double tolerance, const IwTA<IwCurve*>& curves,
                                           std::uint32_t option, IwTA<IwFace*>& newFaces, IwTA<IwEdge*>& newEdges,
                                           void*, void*) {
    if (surface == nullptr) return 1006;
    if (option != 0 || !(tolerance > 0.0)) return 1007;
    for (std::uint32_t i = 0; i < curves.GetSize(); ++i)
        if (curves[i] == nullptr || !curves[i]->IsKindOf(IwTypeIds::CrvOnSurf)) return 1007;
    // The faces on the surface, and those the cuts add (each new face holds
    // a copy of the surface).
    std::vector<IwFace*> targets;
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetSurface() == surface) targets.push_back(faces[i]);
    for (std::uint32_t i = 0; i < curves.GetSize(); ++i) {
        const IwCurve& uv = static_cast<const IwCrvOnSurf*>(curves[i])->GetUVCurve();
        const std::size_t count = targets.size();
        for (std::size_t k = 0; k < count; ++k) {
            IwTA<IwFace*> made;
            const std::uint32_t s = ImprintOnFace(*this, targets[k], uv, tolerance, made, newEdges);
            for (std::uint32_t m = 0; m < made.GetSize(); ++m) {
                targets.push_back(made[m]);
                newFaces.Add(made[m]);
            }
            if (s != 1000) return s;
        }
    }
    return 1000;
}

// How many cuts a closed direction gets: one at the middle when asked, and
// with a size hint one more per hint-sized span of the face along the
// direction; at most 4 (the toolkit's choice: more pieces than that only
// cost time in the algorithms the cut serves).
static std::uint32_t CutCount(const IwFace& face, const IwExtent2d& d, std::uint32_t direction, bool splitAtMiddle,
                              const double* hint) {
    std::uint32_t cuts = splitAtMiddle ? 1 : 0;
    if (hint != nullptr && *hint > 0.0 && std::isfinite(*hint)) {
        const IwExtent1d along = direction == 0 ? d.u : d.v;
        const double across = direction == 0 ? d.v.GetMid() : d.u.GetMid();
        double length = 0.0;
        IwVector3d previous{};
        for (int k = 0; k <= 32; ++k) {
            const double t = along.min + along.GetLength() * k / 32;
            IwVector3d p{};
            if (face.GetSurface()->EvaluatePoint(direction == 0 ? IwVector2d{t, across} : IwVector2d{across, t}, p) !=
                1000)
                return std::min<std::uint32_t>(cuts, 4);
            if (k > 0) length += (p - previous).Length();
            previous = p;
        }
        cuts += static_cast<std::uint32_t>(std::min(4.0, std::floor(length / *hint)));
    }
    return std::min<std::uint32_t>(cuts, 4);
}

// The extent in `direction` (0: u) grown to hold the face's trim curves.
static std::uint32_t WidenToTrimCurves(const IwFace& face, std::uint32_t direction, IwExtent1d& extent) {
    IwTA<IwEdgeuse*> uses;
    face.GetFaceuse(0)->GetEdgeuses(uses);
    for (std::uint32_t i = 0; i < uses.GetSize(); ++i) {
        const IwCurve* const trim = uses[i]->GetTrimCurveOfPair();
        if (trim == nullptr) continue;
        IwExtent3d box;
        if (const std::uint32_t s = trim->ComputeBoundingBox(trim->GetInterval(), &box, nullptr); s != 1000) return s;
        const IwExtent1d& reach = direction == 0 ? box.x : box.y;
        if (reach.min > reach.max) continue;
        extent = IwExtent1d{std::min(extent.min, reach.min), std::max(extent.max, reach.max)};
    }
    return 1000;
}

// Whether a side of the face lies in a region other than the kit's outer
// one: the face is part of a closed shell around a volume.
static bool BoundsAVolume(const IwFace& face) {
    for (std::uint32_t side = 0; side < 2; ++side) {
        const IwFaceuse* const use = face.GetFaceuse(side);
        const IwShell* const shell = use != nullptr ? use->GetShell() : nullptr;
        const IwRegion* const region = shell != nullptr ? shell->GetRegion() : nullptr;
        if (region != nullptr && region->GetOuterRegionMark() != 1) return true;
    }
    return false;
}

std::uint32_t SplitClosedIwFace(IwContext* context, double tolerance, IwFace* face, IwTA<IwFace*>& newFaces,
                                bool splitAtMiddle, const double* sizeHint) {
    if (face == nullptr || face->GetSurface() == nullptr) return 1001;
    IwBrep* const brep = face->GetBrep();
    const double tol = tolerance > 0.0 ? tolerance : brep->GetTolerance();
    std::vector<IwFace*> pieces{face};
    // Closedness and cut positions come from the face as it was given.
    const IwExtent2d whole = face->GetUVDomain();
    // The cuts work in UV: a closed face whose edge-uses lack trim curves
    // gets them first, so that it is cut like any other and never passes
    // for cut while it still wraps.
    if (face->GetSurface()->IsClosedInDomain(whole, 0, &tol) || face->GetSurface()->IsClosedInDomain(whole, 1, &tol)) {
        IwTA<IwEdgeuse*> uses;
        face->GetFaceuse(0)->GetEdgeuses(uses);
        bool lacking = false;
        for (std::uint32_t i = 0; i < uses.GetSize() && !lacking; ++i)
            lacking = uses[i]->GetTrimCurveOfPair() == nullptr;
        if (lacking)
            if (const std::uint32_t s =
                    face->CreateTrimCurves(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                s != 1000)
                return s;
    }
    for (std::uint32_t direction = 0; direction < 2; ++direction) {
        if (!face->GetSurface()->IsClosedInDomain(whole, direction, &tol)) continue;
        const std::uint32_t cuts = CutCount(*face, whole, direction, splitAtMiddle, sizeHint);
        // At the seam. With cuts to come the seam edge stays one edge: the
        // pieces on either side of the cuts use it once each, and a closed
        // body stays closed. With none, the face's boundary already runs
        // along the seam at both ends of the direction. On an open sheet the
        // seam edge it uses twice becomes two edges, so that the face no
        // longer wraps. A face that bounds a volume keeps the one edge: two
        // would open the solid along the seam, which neither the kit's check
        // nor the library topology accepts.
        if (cuts == 0 && !BoundsAVolume(*face)) {
            const double period = direction == 0 ? whole.u.GetLength() : whole.v.GetLength();
            for (IwFace* f : pieces) {
                IwTA<IwEdgeuse*> uses;
                f->GetFaceuse(0)->GetEdgeuses(uses);
                for (std::uint32_t i = 0; i < uses.GetSize(); ++i)
                    for (std::uint32_t k = i + 1; k < uses.GetSize(); ++k) {
                        if (uses[k]->GetEdge() != uses[i]->GetEdge()) continue;
                        IwVector3d p{}, q{};
                        if (uses[i]->EvaluateEndPoint(true, false, p) != 1000 ||
                            uses[k]->EvaluateEndPoint(true, true, q) != 1000)
                            continue;
                        const double apart = direction == 0 ? std::fabs(p.x - q.x) : std::fabs(p.y - q.y);
                        if (std::fabs(apart - period) > 1e-9 * (1.0 + period)) continue;
                        if (brep->SplitOffPair(uses[k]) == nullptr) return 1006;
                    }
            }
        }
        const IwExtent1d along = direction == 0 ? whole.u : whole.v;
        for (std::uint32_t c = 1; c <= cuts; ++c) {
            const double at = along.min + along.GetLength() * c / (cuts + 1);
            const std::size_t count = pieces.size();
            for (std::size_t k = 0; k < count; ++k) {
                const IwExtent2d d = pieces[k]->GetUVDomain();
                const IwExtent1d span = direction == 0 ? d.u : d.v;
                if (!(at > span.min && at < span.max)) continue;
                // The iso line across this piece's own domain, and across
                // its trim curves where they reach beyond it.
                IwExtent1d across = direction == 0 ? d.v : d.u;
                if (const std::uint32_t s = WidenToTrimCurves(*pieces[k], direction == 0 ? 1 : 0, across); s != 1000)
                    return s;
                IwBSplineCurve* uv = nullptr;
                if (const std::uint32_t s = CreateIwUVIsoLine(context, direction, at, across, uv); s != 1000) return s;
                IwTA<IwFace*> made;
                IwTA<IwEdge*> edges;
                const std::uint32_t s = ImprintOnFace(*brep, pieces[k], *uv, tol, made, edges);
                for (std::uint32_t m = 0; m < made.GetSize(); ++m) {
                    pieces.push_back(made[m]);
                    newFaces.Add(made[m]);
                }
                uv->Destroy(1);
                if (s != 1000) return s;
            }
        }
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Snapshots

IwFaceSnapshot::~IwFaceSnapshot() {
    if (holder != nullptr) holder->Destroy(1);
    for (std::uint32_t i = 0; i < useCurves.GetSize(); ++i)
        if (useCurves[i].curve != nullptr) useCurves[i].curve->Destroy(1);
}

namespace {
template <class T>
T* Lookup(const IwMapPtrToPtr& map, const void* key) {
    void* value = nullptr;
    return key != nullptr && map.Lookup(key, value) ? static_cast<T*>(value) : nullptr;
}

// The loops of `from` made again on `to`, over the edges and vertices the
// maps give (edge and vertex maps from `from`'s items to `to`'s B-rep).
std::uint32_t CopyLoops(IwBrep& into, const IwFace& from, IwFace* to, const IwMapPtrToPtr& edges,
                        const IwMapPtrToPtr& vertices, IwFaceSnapshotMaps* maps) {
    IwContext* const context = into.GetContext();
    for (std::uint32_t i = 0; i < from.GetLoops().GetSize(); ++i) {
        const IwLoop* const loop = from.GetLoops()[i];
        IwLoop* made = nullptr;
        if (loop->IsVertexLoop()) {
            made = into.MakeVertexLoop(to, Lookup<IwVertex>(vertices, loop->GetLoopuse(0)->GetVertexuse()->GetVertex()));
        } else {
            made = into.MakeLoop(to);
        }
        if (made == nullptr) return 1006;
        if (loop->CopyAttributes(context, *made) != 1000) return 1006;
        if (maps != nullptr) {
            maps->loops.SetAt(loop, made);
            maps->loopuses.SetAt(loop->GetLoopuse(0), made->GetLoopuse(0));
            maps->loopuses.SetAt(loop->GetLoopuse(1), made->GetLoopuse(1));
        }
        IwTA<IwEdgeuse*> ring;
        loop->GetLoopuse(0)->GetEdgeuses(ring);
        for (std::uint32_t k = 0; k < ring.GetSize(); ++k) {
            IwEdge* const edge = Lookup<IwEdge>(edges, ring[k]->GetEdge());
            IwEdgeuse* use = nullptr;
            if (edge == nullptr || into.AddEdgeusePair(made, ring[k]->GetOrientation(), edge, nullptr, nullptr, &use) == nullptr)
                return 1006;
            if (const IwCurve* trim = ring[k]->GetTrimCurveOfPair(); trim != nullptr) {
                IwCurve* c = nullptr;
                if (trim->Copy(context, c) != 1000) return 1006;
                use->SetTrimCurve(c, 0.0);
            }
            if (maps != nullptr) {
                maps->edgeuses.SetAt(ring[k], use);
                maps->edgeuses.SetAt(ring[k]->GetMate(), use->GetMate());
            }
        }
    }
    return 1000;
}
}  // namespace

IwFaceSnapshot* SnapshotIwFace(IwFace* face, IwFaceSnapshotMaps& maps) {
    if (face == nullptr || face->GetBrep() == nullptr) return nullptr;
    IwBrep* const brep = face->GetBrep();
    IwContext* const context = brep->GetContext();
    auto* const snapshot = new (std::nothrow) IwFaceSnapshot();
    if (snapshot == nullptr) return nullptr;
    snapshot->face = face;
    snapshot->brep = brep;
    snapshot->faces = brep->GetFaces();
    snapshot->edges = brep->GetEdges();
    snapshot->vertices = brep->GetVertices();
    snapshot->holder = IwBrep::Create(context, brep->GetTolerance());
    bool ok = snapshot->holder != nullptr;
    IwShell* const shell = ok ? snapshot->holder->MakeShell(snapshot->holder->GetExteriorRegion()) : nullptr;
    ok = ok && shell != nullptr;
    IwTA<IwEdge*> edges;
    IwTA<IwVertex*> vertices;
    face->GetEdges(edges);
    face->GetVertices(vertices);
    for (std::uint32_t i = 0; ok && i < edges.GetSize(); ++i)
        for (IwVertex* v : {edges[i]->GetStartVertex(), edges[i]->GetEndVertex()}) {
            std::uint32_t at = 0;
            if (v != nullptr && !vertices.FindElement(v, at)) vertices.Add(v);
        }
    for (std::uint32_t i = 0; ok && i < vertices.GetSize(); ++i) {
        IwVertex* const c = snapshot->holder->MakeVertex(vertices[i]->GetPoint(), vertices[i]->GetTolerance());
        ok = c != nullptr;
        if (ok) maps.vertices.SetAt(vertices[i], c);
    }
    for (std::uint32_t i = 0; ok && i < edges.GetSize(); ++i) {
        const IwEdge* const e = edges[i];
        IwEdge* const c = snapshot->holder->MakeEdge(Lookup<IwVertex>(maps.vertices, e->GetStartVertex()),
                                                     Lookup<IwVertex>(maps.vertices, e->GetEndVertex()));
        ok = c != nullptr && e->CopyAttributes(context, *c) == 1000;
        if (!ok) break;
        if (e->GetCurve() != nullptr) {
            IwCurve* curve = nullptr;
            ok = e->GetCurve()->Copy(context, curve) == 1000;
            if (ok) c->SetCurve(curve);
        }
        c->SetInterval(e->GetInterval());
        c->SetTolerance(e->GetTolerance(), false);
        maps.edges.SetAt(e, c);
        // The trim curves of the neighbours' uses of the edge (the face's
        // own come back with its loops).
        for (std::uint32_t k = 0; ok && k < e->GetEdgeuses().GetSize(); ++k) {
            IwEdgeuse* const u = e->GetEdgeuses()[k];
            if (u->GetFace() == face) continue;
            IwFaceSnapshot::UseCurve kept{u, nullptr};
            if (u->GetTrimCurve() != nullptr) ok = u->GetTrimCurve()->Copy(context, kept.curve) == 1000;
            snapshot->useCurves.Add(kept);
        }
    }
    if (ok) {
        snapshot->copy = snapshot->holder->MakeFace(shell, nullptr, IW_OT_SAME);
        ok = snapshot->copy != nullptr && face->CopyAttributes(context, *snapshot->copy) == 1000;
    }
    if (ok && face->GetSurface() != nullptr) {
        IwSurface* surface = nullptr;
        ok = face->GetSurface()->Copy(context, surface) == 1000;
        if (ok) snapshot->copy->SetSurface(surface);
    }
    if (ok) {
        snapshot->copy->SetUVDomain(face->GetUVDomain());
        snapshot->copy->SetTolerance(face->GetTolerance());
        maps.faces.SetAt(face, snapshot->copy);
        maps.faceuses.SetAt(face->GetFaceuse(0), snapshot->copy->GetFaceuse(0));
        maps.faceuses.SetAt(face->GetFaceuse(1), snapshot->copy->GetFaceuse(1));
        ok = CopyLoops(*snapshot->holder, *face, snapshot->copy, maps.edges, maps.vertices, &maps) == 1000;
    }
    if (!ok) {
        delete snapshot;
        maps = IwFaceSnapshotMaps{};
        return nullptr;
    }
    return snapshot;
}

std::uint32_t RestoreIwFaceSnapshot(IwFaceSnapshot* snapshot, std::uint32_t cedgeCount, std::uint32_t cfaceCount,
                                    IwFaceSnapshotMaps& maps, IwFace*& face, bool& replaced) {
    replaced = false;
    if (snapshot == nullptr || snapshot->copy == nullptr || snapshot->face == nullptr) return 1001;
    IwBrep* const brep = snapshot->brep;
    IwFace* const original = snapshot->face;
    std::uint32_t at = 0;
    if (!brep->GetFaces().FindElement(original, at)) return 1001;
    face = original;
    if (brep->GetFaces() == snapshot->faces && brep->GetEdges() == snapshot->edges &&
        brep->GetVertices() == snapshot->vertices && brep->GetCEdges().GetSize() == cedgeCount &&
        brep->GetCFaces().GetSize() == cfaceCount)
        return 1000;
    IwContext* const context = brep->GetContext();
    // The faces the cut added, and the face's loops as the cut left them.
    IwTA<IwFace*> added;
    for (std::uint32_t i = 0; i < brep->GetFaces().GetSize(); ++i)
        if (!snapshot->faces.FindElement(brep->GetFaces()[i], at)) added.Add(brep->GetFaces()[i]);
    for (std::uint32_t i = 0; i < added.GetSize(); ++i) brep->RemoveFace(added[i]);
    while (original->GetLoops().GetSize() != 0) brep->RemoveLoop(original->GetLoops()[0]);
    // Edges and vertices the cut added go with their uses.
    IwTA<IwEdge*> newEdges;
    for (std::uint32_t i = 0; i < brep->GetEdges().GetSize(); ++i)
        if (!snapshot->edges.FindElement(brep->GetEdges()[i], at)) newEdges.Add(brep->GetEdges()[i]);
    for (std::uint32_t i = 0; i < newEdges.GetSize(); ++i) brep->RemoveEdge(newEdges[i]);
    IwTA<IwVertex*> newVertices;
    for (std::uint32_t i = 0; i < brep->GetVertices().GetSize(); ++i)
        if (!snapshot->vertices.FindElement(brep->GetVertices()[i], at)) newVertices.Add(brep->GetVertices()[i]);
    for (std::uint32_t i = 0; i < newVertices.GetSize(); ++i) brep->RemoveVertex(newVertices[i]);
    while (brep->GetCEdges().GetSize() > cedgeCount) brep->RemoveCEdge(brep->GetCEdges()[brep->GetCEdges().GetSize() - 1]);
    while (brep->GetCFaces().GetSize() > cfaceCount) brep->RemoveCFace(brep->GetCFaces()[brep->GetCFaces().GetSize() - 1]);
    // The face's edges as they were; the copy's items map back to them.
    IwMapPtrToPtr edgesBack, verticesBack;
    for (std::uint32_t i = 0; i < snapshot->vertices.GetSize(); ++i)
        if (IwVertex* c = Lookup<IwVertex>(maps.vertices, snapshot->vertices[i]); c != nullptr)
            verticesBack.SetAt(c, snapshot->vertices[i]);
    for (std::uint32_t i = 0; i < snapshot->edges.GetSize(); ++i) {
        IwEdge* const e = snapshot->edges[i];
        const IwEdge* const c = Lookup<IwEdge>(maps.edges, e);
        if (c == nullptr) continue;
        edgesBack.SetAt(c, e);
        if (c->GetCurve() != nullptr) {
            IwCurve* curve = nullptr;
            if (c->GetCurve()->Copy(context, curve) != 1000) return 1001;
            e->SetCurve(curve);
        }
        e->SetInterval(c->GetInterval());
        e->SetTolerance(c->GetTolerance(), false);
        e->SetVertices(Lookup<IwVertex>(verticesBack, c->GetStartVertex()),
                       Lookup<IwVertex>(verticesBack, c->GetEndVertex()));
        for (std::uint32_t k = 0; k < e->GetEdgeuses().GetSize(); ++k)
            if (IwVertexuse* vu = e->GetEdgeuses()[k]->GetStartVertexuse(); vu != nullptr)
                vu->SetVertex(e->GetEdgeuses()[k]->GetStartVertex());
    }
    // The neighbours' uses of those edges get their trim curves back.
    for (std::uint32_t i = 0; i < snapshot->useCurves.GetSize(); ++i) {
        IwFaceSnapshot::UseCurve& kept = snapshot->useCurves[i];
        const IwEdge* owner = nullptr;
        for (std::uint32_t k = 0; owner == nullptr && k < snapshot->edges.GetSize(); ++k)
            if (snapshot->edges[k]->GetEdgeuses().FindElement(kept.use, at)) owner = snapshot->edges[k];
        if (owner == nullptr) return 1001;
        IwCurve* c = nullptr;
        if (kept.curve != nullptr && kept.curve->Copy(context, c) != 1000) return 1001;
        if (c != nullptr) {
            kept.use->SetTrimCurve(c, 0.0);
        } else if (IwCurve* held = kept.use->ReleaseTrimCurve(); held != nullptr) {
            held->Destroy(1);
        }
    }
    // The face as the snapshot has it.
    const IwFace& copy = *snapshot->copy;
    if (copy.GetSurface() != nullptr) {
        IwSurface* surface = nullptr;
        if (copy.GetSurface()->Copy(context, surface) != 1000) return 1001;
        if (IwSurface* old = original->SetSurface(surface); old != nullptr) old->Destroy(1);
    }
    original->SetUVDomain(copy.GetUVDomain());
    original->SetTolerance(copy.GetTolerance());
    if (CopyLoops(*brep, copy, original, edgesBack, verticesBack, nullptr) != 1000) return 1001;
    replaced = true;
    return 1000;
}

std::uint32_t DiscardIwFaceSnapshot(IwFaceSnapshot* snapshot, IwFaceSnapshotMaps& maps, bool keep) {
    if (snapshot == nullptr) return 1001;
    if (!keep && snapshot->holder != nullptr) {
        snapshot->holder->Destroy(1);
        snapshot->holder = nullptr;
        snapshot->copy = nullptr;
    }
    maps = IwFaceSnapshotMaps{};
    return 1000;
}
