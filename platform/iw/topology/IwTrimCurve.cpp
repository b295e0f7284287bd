// The UV trim curve of an edge-use: the edge's 3D curve over its interval
// dropped onto the face's surface.

#include <algorithm>
#include <cmath>

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/core/IwAxis2Placement.h"
#include "iw/topology/IwTopology.h"

namespace {

// Moves a seam trim curve onto the face's side of the seam. The inward
// vector at the middle of the edge points into the face; the face lies at
// the low end of the direction when a step up from the seam goes the way
// the inward vector points. The curve is translated by the length of the
// direction when it lies at the other end.
std::uint32_t SeamSide(IwEdgeuse& use, const IwSurface& surface, IwCurve& made, std::uint32_t direction,
                       const IwExtent1d& ends, bool atMin) {
    const IwExtent1d t = use.GetEdge()->GetInterval();
    IwVector3d point{}, inward{};
    std::uint32_t status =
        use.ComputeInwardVector(0.5 * (t.min + t.max), point, inward, nullptr, nullptr, nullptr, true);
    if (status != 1000) return status;
    const IwExtent1d own = made.GetInterval();
    IwVector3d middle{};
    status = made.EvaluatePoint(0.5 * (own.min + own.max), middle);
    if (status != 1000) return status;
    const double length = ends.GetLength();
    const double step = 1e-3 * length;
    const IwVector2d low = direction == 0 ? IwVector2d{ends.min, middle.y} : IwVector2d{middle.x, ends.min};
    const IwVector2d up = direction == 0 ? IwVector2d{ends.min + step, middle.y} : IwVector2d{middle.x, ends.min + step};
    IwVector3d a{}, b{};
    if ((status = surface.EvaluatePoint(low, a)) != 1000) return status;
    if ((status = surface.EvaluatePoint(up, b)) != 1000) return status;
    const double along = (b - a).Dot(inward);
    // A direction that does not move the point (a pole of the surface)
    // tells no side.
    if (std::fabs(along) <= 1e-12 * (b - a).Length()) return 1001;
    const bool faceAtMin = along > 0.0;
    if (faceAtMin == atMin) return 1000;
    IwAxis2Placement shift;
    const double by = faceAtMin ? -length : length;
    status = shift.Set(direction == 0 ? IwVector3d{by, 0, 0} : IwVector3d{0, by, 0}, {1, 0, 0}, {0, 1, 0});
    if (status != 1000) return status;
    return made.Transform(shift);
}

}  // namespace

std::uint32_t IwEdgeuse::CreateUVTrimCurve(IwEdgeuse* use, double& deviation, IwCurve*& uvCurve, bool open,
                                           bool retry) {
    uvCurve = nullptr;
    deviation = 0.0;
    if (use == nullptr) return 1006;
    if (use->GetOwnerKind() != kOwnedByLoopuse) return 1007;
    IwEdge* const edge = use->GetEdge();
    const IwFace* const face = use->GetFace();
    if (face == nullptr || face->GetSurface() == nullptr) return 1006;
    if (edge->GetCurve() == nullptr || edge->GetInterval().IsEmpty()) return 1001;
    const IwSurface* const surface = face->GetSurface();
    // A retry marches with ten times the tolerance: the toolkit's second try
    // for an edge whose curve strays from the surface a little more than its
    // tolerance says.
    const double tolerance = std::max(edge->GetTolerance(), 1e-9) * (retry ? 10.0 : 1.0);
    double march = 0.0;
    IwTA<IwCurve*> pieces;
    const IwExtent2d domain = surface->GetUVDomain();
    std::uint32_t status = surface->DropCurve(edge->GetContext(), domain, edge->GetCurve(), edge->GetInterval(),
                                              tolerance, &deviation, &march, pieces, open);
    auto release = [&pieces]() {
        for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) pieces[i]->Destroy(1);
    };
    if (status != 1000) {
        release();
        return status;
    }
    // A closed edge that starts on a seam can come back with a sliver at
    // that seam (the start's other image); the sliver is no part of the use.
    // It is as short as the march lets it be: a piece whose ends and middle
    // lie within the drop's tolerance of each other on the edge is one (a
    // closed edge's whole piece meets itself at its ends only).
    if (pieces.GetSize() > 1) {
        const double sliver = 1e-9 * (1.0 + edge->GetInterval().GetLength());
        const auto isSliver = [&](const IwCurve& piece) {
            const IwExtent1d t = piece.GetInterval();
            if (t.GetLength() <= sliver) return true;
            IwVector3d a{}, m{}, b{};
            const IwCurve& curve = *edge->GetCurve();
            return curve.EvaluatePoint(t.min, a) == 1000 && curve.EvaluatePoint(t.GetMid(), m) == 1000 &&
                   curve.EvaluatePoint(t.max, b) == 1000 && (m - a).Length() <= tolerance &&
                   (b - m).Length() <= tolerance;
        };
        IwTA<IwCurve*> kept;
        for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) {
            if (isSliver(*pieces[i]))
                pieces[i]->Destroy(1);
            else
                kept.Add(pieces[i]);
        }
        pieces = kept;
    }
    // A trim curve is one curve: an edge crossing a seam of the surface
    // belongs to no face of it.
    if (pieces.GetSize() != 1) {
        release();
        return 1001;
    }
    IwCurve* const made = pieces[0];
    // On a seam of a closed direction the curve has two UV images, one per
    // side; the face's is the one its inward vector points away from.
    for (std::uint32_t direction = 0; direction < 2; ++direction) {
        if (!surface->IsClosedInDomain(domain, direction, &tolerance)) continue;
        IwExtent3d box;
        if (made->ComputeBoundingBox(made->GetInterval(), &box, nullptr) != 1000) continue;
        const IwExtent1d range = direction == 0 ? box.x : box.y;
        const IwExtent1d ends = direction == 0 ? domain.u : domain.v;
        const double slack = 1e-9 * (1.0 + std::fabs(ends.min) + std::fabs(ends.max));
        const bool atMin = std::fabs(range.min - ends.min) <= slack;
        const bool atMax = std::fabs(range.max - ends.max) <= slack;
        if (range.GetLength() > slack || !(atMin || atMax)) continue;
        status = SeamSide(*use, *surface, *made, direction, ends, atMin);
        if (status != 1000) {
            release();
            return status;
        }
    }
    if (!(made->GetInterval() == edge->GetInterval())) {
        status = made->ReparametrizeWithInterval(edge->GetInterval());
        if (status != 1000) {
            release();
            return status;
        }
    }
    uvCurve = made;
    return 1000;
}
