// The UV trim curve of an edge-use: the edge's 3D curve over its interval
// dropped onto the face's surface.

#include <algorithm>
#include <cmath>

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/topology/IwTopology.h"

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
    // A trim curve is one curve: an edge crossing a seam of the surface
    // belongs to no face of it.
    if (pieces.GetSize() != 1) {
        release();
        return 1001;
    }
    IwCurve* const made = pieces[0];
    // On a seam of a closed direction the curve has two UV images, one per
    // side; which one is the face's is decided by the inward vector of the
    // edge-use.
    for (std::uint32_t direction = 0; direction < 2; ++direction) {
        if (!surface->IsClosedInDomain(domain, direction, &tolerance)) continue;
        IwExtent3d box;
        if (made->ComputeBoundingBox(made->GetInterval(), &box, nullptr) != 1000) continue;
        const IwExtent1d range = direction == 0 ? box.x : box.y;
        const IwExtent1d ends = direction == 0 ? domain.u : domain.v;
        const double slack = 1e-9 * (1.0 + std::fabs(ends.min) + std::fabs(ends.max));
        const bool onSeam = range.GetLength() <= slack &&
                            (std::fabs(range.min - ends.min) <= slack || std::fabs(range.max - ends.max) <= slack);
        if (onSeam) {
            // TEMPORARY: the side comes from IwEdgeuse::ComputeInwardVector,
            // which does not exist yet; until then a seam use is refused.
            release();
            return 1001;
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
