// The outer loop that a face takes from its surface's parameter domain.

#include <array>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

constexpr double kParameterTolerance = 5e-9;
constexpr double kCollapseDistance = 1e-6;

// Corner fractions (s, t) of the domain, counter-clockwise, the first again
// at the end: side i runs from corner i to corner i + 1.
constexpr std::array<std::array<double, 2>, 5> kCorners = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}};

Point3 CornerPoint(const Box2& domain, std::uint32_t corner) {
    const Point2 uv = Box2PointAt(domain, kCorners[corner][0], kCorners[corner][1]);
    return Point3(uv.x, uv.y, 0.0);
}

// A side maps to one 3D point (a pole) when its start, middle and end land
// within 1e-6 of each other. A failed evaluation gives no point to compare,
// so the side is kept.
bool CollapsesOnSurface(const RkgCurve& side, const RkgSurface& surface) {
    Interval range;
    side.GetInterval(range);
    const double parameters[3] = {range.min, (range.min + range.max) / 2.0, range.max};
    Point3 points[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        Point3 uv;
        if (side.EvaluatePoint(parameters[i], &kParameterTolerance, 0, uv) != 0 ||
            surface.EvaluatePoint(Point2(uv.x, uv.y), points[i]) != 0) {
            return false;
        }
    }
    return Point3Distance(points[0], points[1]) < kCollapseDistance && Point3Distance(points[0], points[2]) < kCollapseDistance;
}

}  // namespace

std::int32_t RkFace::AddSurfaceBoundaryLoop() {
    if (!surface) {
        return 200;
    }
    Box2 domain;
    surface->GetUVDomain(domain);
    const bool closedU = surface->IsClosed(1);
    const bool closedV = surface->IsClosed(0);

    // Built apart and attached only at the end, so a failure leaves the face
    // as it was; the sides own the new edges until then.
    std::array<RkgCountedPtr<RkCoEdge>, 4> sides;
    for (std::uint32_t i = 0; i < 4; ++i) {
        sides[i] = RkgCountedPtr<RkCoEdge>(new RkCoEdge);
        RkCoEdge& side = *sides[i];
        // A closed direction's far side runs back along the seam of its near side.
        const bool seam = (i == 2 && closedV) || (i == 3 && closedU);
        if (seam) {
            RkCoEdge& near = *sides[i - 2];
            side.AddNeighbour(&near);
            (void)side.SetEdge(near.Edge());
            side.SetOrientationWithLoop(0);
        } else {
            (void)side.SetEdge(RkgCountedPtr<RkEdge>(new RkEdge));
            side.SetOrientationWithLoop(1);
        }
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        RkgCountedPtr<RkgCurve> line;
        const std::int32_t status = MakeLineSegment(CornerPoint(domain, i), CornerPoint(domain, i + 1), 2, line);
        if (status != 0) {
            return status;
        }
        (void)sides[i]->SetCurveUVAndOrientation(line.GetPointer(), 1);
    }

    const RkgCountedPtr<RkLoop> loop(new RkOuterLoop);
    loop->SetOrientationWithSurface(1);
    for (const RkgCountedPtr<RkCoEdge>& side : sides) {
        if (!CollapsesOnSurface(*side->CurveUV(), *surface)) {
            (void)loop->AddCoEdge(side);
        }
    }
    const std::uint32_t index = loops.size;
    AddLoop(loop);
    outerLoopIndex = static_cast<std::int16_t>(index & 0xFFFF);
    return 0;
}
