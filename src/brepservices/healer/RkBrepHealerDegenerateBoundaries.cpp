// B-spline boundaries that collapse to a point in space but are not stored
// as collapsed made exact poles.

#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace {

// One boundary of the net: its anchor and the indices of its points.
struct Boundary {
    // Indices into the net, where point (i, j) sits at i * nB + j. The anchor is also among the
    // points, at distance 0 from itself.
    std::uint32_t anchor;
    std::vector<std::uint32_t> points;
};

// The largest distance from the anchor, stopping at the first one above the
// limit (which still counts).
double Spread(const RkgArray<Point3>& net, const Boundary& boundary, double limit) {
    double largest = 0.0;
    for (const std::uint32_t index : boundary.points) {
        const double d = Point3Distance(net.data[boundary.anchor], net.data[index]);
        if (d > largest) {
            largest = d;
        }
        // The value returned is then not the true maximum, but it already exceeds the limit, which
        // is all the caller's comparison needs.
        if (d > limit) {
            break;
        }
    }
    return largest;
}

}  // namespace

std::int32_t RkBrepHealer::RepairBSplineSurfaces(RkBrepData& data) {
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    const double limit = 2.0 * data.GetTolerance();
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace* face = faces.data[f];
        const RkgSurface* surface = face != nullptr ? face->Surface().GetPointer() : nullptr;
        if (surface == nullptr || !surface->IsOfType(RkgTypeBSplineSurface)) {
            continue;
        }
        const auto& spline = static_cast<const RkgBSplineSurface&>(*surface);
        RkgArray<Point3> net;
        RkgArray<double> weights, uKnots, vKnots;
        RkgArray<std::uint32_t> uMultiplicities, vMultiplicities;
        std::uint32_t uDegree = 0, vDegree = 0, nA = 0, nB = 0;
        const std::int32_t status = spline.GetDefinition(net, weights, uKnots, vKnots, uMultiplicities,
                                                         vMultiplicities, &uDegree, &vDegree, &nA, &nB);
        if (status != 0) {
            return status;
        }
        // Zero counts would make nA - 1 or nB - 1 wrap round, and a net of another size would make
        // the indices below run past its end.
        if (nA == 0 || nB == 0 || net.size != nA * nB) {
            continue;
        }
        // For nA = 3 and nB = 4 the anchors are 0, 8, 0 and 3, and the boundaries are 0 to 3, 8 to
        // 11, then 0, 4, 8 and 3, 7, 11.
        Boundary boundaries[4] = {{0, {}}, {(nA - 1) * nB, {}}, {0, {}}, {nB - 1, {}}};
        for (std::uint32_t j = 0; j < nB; ++j) {
            boundaries[0].points.push_back(j);
            boundaries[1].points.push_back((nA - 1) * nB + j);
        }
        for (std::uint32_t i = 0; i < nA; ++i) {
            boundaries[2].points.push_back(i * nB);
            boundaries[3].points.push_back(i * nB + nB - 1);
        }
        bool collapsed = false;
        // The boundaries share corners and are handled in turn on the same net, so a later one
        // sees what an earlier one moved: collapsing the first also moves the anchor of the
        // fourth.
        for (const Boundary& boundary : boundaries) {
            if (Spread(net, boundary, limit) < limit) {
                const Point3 anchor = net.data[boundary.anchor];
                for (const std::uint32_t index : boundary.points) {
                    // Compared with exactly zero and before the point is overwritten, so a
                    // boundary that is already a perfect pole does not cause a rebuild.
                    collapsed = collapsed || Point3Distance(net.data[index], anchor) != 0.0;
                    net.data[index] = anchor;
                }
            }
        }
        if (!collapsed) {
            continue;  // already exact: the surface object stays
        }
        RkgCountedPtr<RkgSurface> rebuilt;
        // Only positions were changed; weights, knots and degrees go back in as read. An empty
        // weight array is passed as null.
        if (MakeBSplineSurface(net, weights.size != 0 ? &weights : nullptr, uKnots, vKnots, uMultiplicities,
                               vMultiplicities, uDegree, vDegree, 0, 0, rebuilt) != 0 ||
            rebuilt.IsNull()) {
            continue;
        }
        (void)rebuilt->SetDomain(surface->GetDomain());
        // The old surface is borrowed from the face, so its domain has to be copied before this
        // call. When the rebuild fails, the face keeps the surface it had.
        face->SetSurface(rebuilt);
    }
    return 0;
}
