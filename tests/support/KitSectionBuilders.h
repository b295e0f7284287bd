#pragma once
// The unit cube (with UV curves) whose twelve edges carry identifiers
// (generic data 107, one word each: 1 to 12 in UnitCube's edge order), and
// its kit B-rep, for the
// plane sections that hand every identified edge out once.

#include <cstdint>
#include <memory>

#include "brepservices/bridge/RkIwConversion.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "support/KitBridgeBuilders.h"

namespace palvex::test {


inline SolidFixture IdentifiedCube() {
    // With UV curves: the kit's edge-uses get trim curves, which the
    // trimming of section curves to faces classifies against.
    SolidFixture cube = UnitCube(true);
    for (std::size_t i = 0; i < cube.edges.size(); ++i) {
        auto* identifier = new RkgAdditionalDataBaseTypes(107, 1, 0);
        identifier->words.Append(static_cast<std::uint32_t>(i + 1));
        cube.edges[i]->AddAdditionalData(identifier);
    }
    MarkFirstLoopsOuter(*cube.data);
    return cube;
}

// The rectangle [lo, hi] (the unit square by default) in z = 0 alone in an
// open shell, its edges without identifiers, on the surface (x = u, y = v),
// each coedge with its UV segment.
inline SolidFixture SquareFaceOn(const SurfacePtr& surface, const Point2& lo = Point2(0, 0),
                                 const Point2& hi = Point2(1, 1)) {
    SolidFixture square;
    const Point3 corners[4] = {Point3(lo.x, lo.y, 0), Point3(hi.x, lo.y, 0), Point3(hi.x, hi.y, 0),
                               Point3(lo.x, hi.y, 0)};
    LoopPtr loop(new RkLoop(1));
    for (int k = 0; k < 4; ++k) {
        const Point3& from = corners[k];
        const Point3& to = corners[(k + 1) % 4];
        const EdgePtr edge(new RkEdge(Segment(from, to, 3).GetPointer(), Interval()));
        const CurvePtr uv = Segment(from, to, 2);
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edge))), 0);
        square.edges.push_back(edge);
    }
    const FacePtr face(new RkFace(surface.GetPointer()));
    EXPECT_EQ(face->AddLoop(loop), 0);
    face->SetOuterLoopIndex(0);
    square.faces.push_back(face);
    square.data = Brep(square.context, {face}, 0);
    return square;
}

// A bicubic over [0, 1]^2 on the net x = u, y = v whose four inner poles
// stand at the height (0 for a flat one); its boundary lies in z = 0.
inline SurfacePtr BulgedPatch(double height) {
    RkgArray<Point3> net;
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            net.Append(Point3(a / 3.0, b / 3.0, a > 0 && a < 3 && b > 0 && b < 3 ? height : 0.0));
    RkgArray<double> knots;
    knots.Append(0);
    knots.Append(1);
    RkgArray<std::uint32_t> mults;
    mults.Append(4);
    mults.Append(4);
    SurfacePtr patch;
    EXPECT_EQ(MakeBSplineSurface(net, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, patch), 0);
    return patch;
}

// The kit B-rep of the data (null, with a failure, when it cannot be made).
inline KitBrep KitBrepOf(RkBrepData& data) {
    IwBrep* made = nullptr;
    EXPECT_EQ(ConvertBrepDataToIwBrep(&data, false, &made, false, nullptr), 0);
    return KitBrep(made);
}

}  // namespace palvex::test
