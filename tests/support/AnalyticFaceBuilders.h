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

}  // namespace palvex::test
