#pragma once
// One face on an analytic surface over a given UV box, bounded by four
// coedges whose UV curves are segments along the box's sides (degree-1
// B-splines), counter-clockwise from (umin, vmin), for the repairs that
// change the surface under a face and must keep its points.

#include "support/TopologyBuilders.h"

namespace palvex::test {

struct AnalyticFace {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    FacePtr face;
    std::vector<CoEdgePtr> coedges;
};

inline LoopPtr BoxLoop(const Box2& box, std::vector<CoEdgePtr>& coedges) {
    const Point3 corners[4] = {Point3(box.min.x, box.min.y, 0), Point3(box.max.x, box.min.y, 0),
                               Point3(box.max.x, box.max.y, 0), Point3(box.min.x, box.max.y, 0)};
    LoopPtr loop(new RkLoop(1));
    for (int side = 0; side < 4; ++side) {
        CurvePtr segment;
        EXPECT_EQ(MakeLineSegment(corners[side], corners[(side + 1) % 4], 2, segment), 0);
        CoEdgePtr coedge = CoEdge(Edge(), segment.GetPointer());
        EXPECT_EQ(loop->AddCoEdge(coedge), 0);
        coedges.push_back(coedge);
    }
    return loop;
}

inline AnalyticFace FaceOnBox(const SurfacePtr& surface, const Box2& box) {
    AnalyticFace built;
    built.face = Face(surface.GetPointer());
    EXPECT_EQ(built.face->SetUVDomain(box), 0);
    EXPECT_EQ(built.face->AddLoop(BoxLoop(box, built.coedges)), 0);
    built.data = Brep(built.context, {built.face});
    return built;
}

// A surface closed in u as a file's B-rep has it: one face bounded by its
// bottom iso-line v = vmin, the seam u = umin up, its top iso-line back and
// the seam down (one edge, two coedges), every edge an exact iso curve of
// the surface, none with a UV curve. False when an iso curve is refused.
inline bool IsoCurveTube(const SurfacePtr& surface, AnalyticFace& made) {
    made = AnalyticFace();
    const Box2 domain = surface->GetDomain();
    CurvePtr bottom, top, seam;
    if (surface->CreateIsoCurve(&domain.min.y, nullptr, 0, bottom) != 0 ||
        surface->CreateIsoCurve(&domain.max.y, nullptr, 0, top) != 0 ||
        surface->CreateIsoCurve(&domain.min.x, nullptr, 1, seam) != 0 || bottom.IsNull() || top.IsNull() ||
        seam.IsNull()) {
        return false;
    }
    const EdgePtr bottomEdge(new RkEdge(bottom.GetPointer(), Interval()));
    const EdgePtr topEdge(new RkEdge(top.GetPointer(), Interval()));
    const EdgePtr seamEdge(new RkEdge(seam.GetPointer(), Interval()));
    const CoEdgePtr lower(new RkCoEdge(1, nullptr, nullptr, 2, bottomEdge));
    const CoEdgePtr up(new RkCoEdge(1, nullptr, nullptr, 2, seamEdge));
    const CoEdgePtr upper(new RkCoEdge(0, nullptr, nullptr, 2, topEdge));
    const CoEdgePtr down(new RkCoEdge(0, up.GetPointer(), nullptr, 2, seamEdge));
    made.face = FacePtr(new RkFace(surface.GetPointer()));
    if (made.face->AddLoop(Loop({lower, up, upper, down}, 1)) != 0) {
        return false;
    }
    made.coedges = {lower, up, upper, down};
    made.data = Brep(made.context, {made.face}, 0);
    return true;
}

}  // namespace palvex::test
