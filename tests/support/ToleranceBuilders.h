#pragma once
// Vertices for the tolerance tests: one unique vertex per corner of a
// solid whose edges are built without vertices (UnitCube).

#include <map>
#include <tuple>
#include <vector>

#include "support/TopologyBuilders.h"
#include "topology/RkVertex.h"

namespace palvex::test {

// Every edge gets the vertices at its curve ends, one unique vertex per
// point, without a tolerance of its own; in order of first use.
inline std::vector<RkgCountedPtr<RkUniqueVertex>> GiveCornerVertices(SolidFixture& solid) {
    std::map<std::tuple<double, double, double>, RkgCountedPtr<RkUniqueVertex>> corners;
    std::vector<RkgCountedPtr<RkUniqueVertex>> made;
    const auto at = [&](const Point3& p) {
        RkgCountedPtr<RkUniqueVertex>& v = corners[{p.x, p.y, p.z}];
        if (v.IsNull()) {
            v = RkgCountedPtr<RkUniqueVertex>(new RkUniqueVertex(p, 0.0));
            made.push_back(v);
        }
        return v;
    };
    for (const EdgePtr& edge : solid.edges) {
        const Interval range = edge->Curve()->GetInterval();
        Point3 a, b;
        EXPECT_EQ(edge->Curve()->EvaluatePoint(range.min, nullptr, 0, a), 0);
        EXPECT_EQ(edge->Curve()->EvaluatePoint(range.max, nullptr, 0, b), 0);
        edge->SetStartVertex(at(a));
        edge->SetEndVertex(at(b));
    }
    return made;
}

}  // namespace palvex::test
