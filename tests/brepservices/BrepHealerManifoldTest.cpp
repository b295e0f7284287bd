// The manifold repair: edges of several shells split per shell, edges of
// three or more coedges of one shell split by the radial order of their
// faces, vertices of several connexes copied per connex.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkFlaggedItems.h"
#include "brepservices/healer/RkManifoldRepair.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/BrepSamples.h"
#include "support/HealerBuilders.h"

namespace {

using namespace palvex::test;

constexpr std::uint32_t kPlain = std::numeric_limits<std::uint32_t>::max();

// The topology as numbers: per coedge in walk order, its edge's and
// vertices' numbers by first meeting and its ring's coedge numbers; so two
// repairs compare item for item.
std::vector<std::vector<long>> Shape(RkBrepData& data) {
    RkgArray<CoEdgePtr> coedges;
    EXPECT_EQ(data.GetCoEdges(coedges), 0);
    std::map<const void*, long> numbers;
    const auto number = [&](const void* item) -> long {
        if (item == nullptr) {
            return -1;
        }
        return numbers.emplace(item, static_cast<long>(numbers.size())).first->second;
    };
    std::map<const RkCoEdge*, long> coedgeNumber;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        coedgeNumber[coedges.data[i].GetPointer()] = i;
    }
    std::vector<std::vector<long>> shape;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& c = *coedges.data[i];
        std::vector<long> row = {number(c.Edge().GetPointer()), number(c.StartVertex().GetPointer()),
                                 number(c.EndVertex().GetPointer())};
        RkgArray<CoEdgePtr> ring;
        EXPECT_EQ(c.GetNeighbours(ring), 0);
        for (std::uint32_t k = 0; k < ring.size; ++k) {
            row.push_back(coedgeNumber.at(ring.data[k].GetPointer()));
        }
        shape.push_back(row);
    }
    return shape;
}

// Every corner of each cube's faces holds one vertex object per point: the
// edges of a solid meet where they should.
void ExpectOneVertexPerCorner(const std::vector<FacePtr>& faces, std::size_t corners = 8) {
    std::map<std::array<double, 3>, std::set<RkVertex*>> atPoint;
    for (const FacePtr& face : faces) {
        const RkLoop& loop = *face->Loops().data[0];
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            for (const VertexPtr& vertex : {loop.CoEdges().data[k]->StartVertex(), loop.CoEdges().data[k]->EndVertex()}) {
                ASSERT_FALSE(vertex.IsNull());
                Point3 p;
                vertex->Point(p);
                atPoint[{p.x, p.y, p.z}].insert(vertex.GetPointer());
            }
        }
    }
    EXPECT_EQ(atPoint.size(), corners);
    for (const auto& [point, vertices] : atPoint) {
        EXPECT_EQ(vertices.size(), 1u) << point[0] << " " << point[1] << " " << point[2];
    }
}

std::set<RkLoop*> LoopsOf(const std::vector<FacePtr>& faces) {
    std::set<RkLoop*> loops;
    for (const FacePtr& face : faces) {
        loops.insert(face->Loops().data[0].GetPointer());
    }
    return loops;
}

// Both coedges of the ring on one edge, from faces of one cube.
void ExpectRingOfTwoWithin(const CoEdgePtr& coedge, const std::set<RkLoop*>& cube) {
    RkgArray<CoEdgePtr> ring;
    ASSERT_EQ(coedge->GetNeighbours(ring), 0);
    ASSERT_EQ(ring.size, 1u);
    EXPECT_EQ(ring.data[0]->Edge(), coedge->Edge());
    EXPECT_EQ(cube.count(coedge->GetLoop()), 1u);
    EXPECT_EQ(cube.count(ring.data[0]->GetLoop()), 1u);
}

void ExpectSameLine(const RkEdge& a, const RkEdge& b) {
    Interval ra, rb;
    a.GetInterval(ra);
    b.GetInterval(rb);
    EXPECT_EQ(ra.min, rb.min);
    EXPECT_EQ(ra.max, rb.max);
    for (double t : {ra.min, 0.5 * (ra.min + ra.max), ra.max}) {
        Point3 pa, pb;
        ASSERT_EQ(a.Curve()->EvaluatePoint(t, nullptr, 0, pa), 0);
        ASSERT_EQ(b.Curve()->EvaluatePoint(t, nullptr, 0, pb), 0);
        EXPECT_EQ(Point3Distance(pa, pb), 0.0);
    }
}

void ExpectCopyOf(const VertexPtr& copy, const VertexPtr& original) {
    ASSERT_FALSE(copy.IsNull());
    EXPECT_NE(copy, original);
    Point3 a, b;
    copy->Point(a);
    original->Point(b);
    EXPECT_EQ(Point3Distance(a, b), 0.0);
}

TEST(BrepHealerManifold, TheCrossPairsEachCubesFacesOnAnEdgeOfTheirOwn) {
    for (const std::uint32_t indexFrom : {kPlain, 0u}) {
        SCOPED_TRACE(indexFrom == 0 ? "indexed" : "plain");
        const TouchingCubes cross = FourFaceCross();
        const RkgCountedPtr<RkgCurve> spineCurve = cross.spine->Curve();
        ASSERT_EQ(palvex::detail::MakeManifoldIndexedFrom(*cross.data, indexFrom), 0);
        EXPECT_TRUE(cross.data->IsManifold(nullptr));

        std::set<RkEdge*> edges;
        for (const CoEdgePtr& coedge : cross.spineCoEdges) {
            edges.insert(coedge->Edge().GetPointer());
        }
        ASSERT_EQ(edges.size(), 2u);
        // One cube keeps the spine, the other has the new edge; each ring
        // joins the two faces of one cube.
        const std::set<RkLoop*> first = LoopsOf(cross.first), second = LoopsOf(cross.second);
        for (const CoEdgePtr& coedge : cross.spineCoEdges) {
            ExpectRingOfTwoWithin(coedge, first.count(coedge->GetLoop()) ? first : second);
        }
        RkEdge* const added = *edges.begin() == cross.spine.GetPointer() ? *edges.rbegin() : *edges.begin();
        ASSERT_NE(added, cross.spine.GetPointer());
        EXPECT_EQ(cross.spine->Curve(), spineCurve);
        EXPECT_NE(added->Curve(), spineCurve);
        ExpectSameLine(*added, *cross.spine);
        EXPECT_EQ(cross.spine->StartVertex(), cross.bottom);
        EXPECT_EQ(cross.spine->EndVertex(), cross.top);
        ExpectCopyOf(added->StartVertex(), cross.bottom);
        ExpectCopyOf(added->EndVertex(), cross.top);
        ExpectOneVertexPerCorner(cross.first);
        ExpectOneVertexPerCorner(cross.second);
        // One shell now holds two solids that no edge connects.
        EXPECT_EQ(cross.data->CheckValidity(0), 21u);
    }
}

TEST(BrepHealerManifold, TheRadialPairingDoesNotDependOnTheOrderOfTheCoEdges) {
    // Every choice of the coedge handed in and every order of the others,
    // among them orders whose first two in-face directions are opposite.
    std::vector<std::uint32_t> order = {0, 1, 2, 3};
    int cases = 0;
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2] << order[3]);
        const TouchingCubes cross = FourFaceCross();
        RkgArray<RkTopoItemReference> items;
        for (const CoEdgePtr& coedge : cross.spineCoEdges) {
            RkTopoItemReference reference;
            reference.item = coedge.GetPointer();
            items.Append(reference);
        }
        palvex::detail::FlaggedItems flagged(std::move(items), cases % 2 == 0 ? 0u : kPlain);
        RkgArray<CoEdgePtr> others;
        for (std::uint32_t i = 1; i < 4; ++i) {
            others.Append(cross.spineCoEdges[order[i]]);
        }
        std::int32_t position = static_cast<std::int32_t>(order[0]);
        RkShell& shell = *cross.data->Connexes().data[0]->Shells().data[0];
        ASSERT_EQ(RkBrepHealer::SplitNonManifoldEdge(shell, cross.context.GetPointer(), flagged, position,
                                                     *cross.spineCoEdges[order[0]], others),
                  0);
        EXPECT_EQ(position, static_cast<std::int32_t>(order[0]) - 1);
        EXPECT_EQ(flagged.Size(), 0u);
        const std::set<RkLoop*> first = LoopsOf(cross.first), second = LoopsOf(cross.second);
        for (const CoEdgePtr& coedge : cross.spineCoEdges) {
            ExpectRingOfTwoWithin(coedge, first.count(coedge->GetLoop()) ? first : second);
        }
        ExpectOneVertexPerCorner(cross.first);
        ExpectOneVertexPerCorner(cross.second);
        ++cases;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(cases, 24);
}

// Wedges around the z axis, each a prism of five planar faces over the
// angles [120 k, 120 k + 60] degrees (radius 1, height 1), all in one shell:
// six faces on the spine from (0, 0, 0) to (0, 0, 1). Coincident edges and
// corners are one object.
struct WedgeFan {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    std::vector<std::vector<FacePtr>> wedges;
    EdgePtr spine;
};

WedgeFan MakeWedgeFan() {
    WedgeFan fan;
    using Key = std::array<long, 3>;
    const auto key = [](const Point3& p) {
        return Key{std::lround(p.x * 1e6), std::lround(p.y * 1e6), std::lround(p.z * 1e6)};
    };
    std::map<Key, VertexPtr> vertices;
    std::map<std::pair<Key, Key>, EdgePtr> edges;
    std::map<RkEdge*, CoEdgePtr> firstUse;
    const ShellPtr shell(new RkShell(1));
    // A face on the corners, counter-clockwise seen from outside.
    const auto polygon = [&](const std::vector<Point3>& corners) {
        const Point3 x = Vector3Difference(corners[1], corners[0]);
        const Point3 normal = Vector3Cross(x, Vector3Difference(corners[2], corners[1]));
        const SurfacePtr plane = PlaneThrough(corners[0], x, Vector3Cross(normal, x));
        LoopPtr loop(new RkLoop(1));
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const Point3& from = corners[k];
            const Point3& to = corners[(k + 1) % corners.size()];
            const bool forward = key(from) < key(to);
            const Point3& low = forward ? from : to;
            const Point3& high = forward ? to : from;
            EdgePtr& edge = edges[{key(low), key(high)}];
            if (edge.IsNull()) {
                VertexPtr& start = vertices[key(low)];
                VertexPtr& end = vertices[key(high)];
                start = start.IsNull() ? VertexPtr(new RkUniqueVertex(low, 0.0)) : start;
                end = end.IsNull() ? VertexPtr(new RkUniqueVertex(high, 0.0)) : end;
                edge = EdgePtr(new RkEdge(start, end, Segment(low, high, 3).GetPointer(), Interval(), 0.0));
            }
            const CoEdgePtr coedge(new RkCoEdge(forward ? 1 : 0, nullptr, nullptr, 2, edge));
            CoEdgePtr& first = firstUse[edge.GetPointer()];
            if (first.IsNull()) {
                first = coedge;
            } else {
                coedge->AddNeighbour(first.GetPointer());
            }
            EXPECT_EQ(loop->AddCoEdge(coedge), 0);
        }
        const FacePtr face(new RkFace(plane.GetPointer()));
        face->AddLoop(loop);
        EXPECT_EQ(shell->AddFace(face, 1), 0);
        return face;
    };
    const double degree = 3.141592653589793 / 180.0;
    for (int k = 0; k < 3; ++k) {
        const double a = 120.0 * k * degree, b = a + 60.0 * degree;
        const Point3 o0(0, 0, 0), o1(0, 0, 1);
        const Point3 a0(std::cos(a), std::sin(a), 0), a1(a0.x, a0.y, 1);
        const Point3 b0(std::cos(b), std::sin(b), 0), b1(b0.x, b0.y, 1);
        fan.wedges.push_back({polygon({o0, a0, a1, o1}), polygon({o0, o1, b1, b0}), polygon({a0, b0, b1, a1}),
                              polygon({o0, b0, a0}), polygon({o1, a1, b1})});
    }
    fan.spine = edges.at({key(Point3(0, 0, 0)), key(Point3(0, 0, 1))});
    fan.data = Brep(fan.context, {Connex({shell})});
    return fan;
}

TEST(BrepHealerManifold, ASixFaceFanPairsEachWedgesFacesWhicheverCoEdgeLeads) {
    // Whichever coedge is handed in, the pairs formed after it take copies of
    // the spine's own vertices, so every wedge ends with one vertex object
    // per corner.
    for (std::uint32_t lead = 0; lead < 6; ++lead) {
        SCOPED_TRACE(lead);
        const WedgeFan fan = MakeWedgeFan();
        RkgArray<CoEdgePtr> others;
        std::vector<CoEdgePtr> all;
        RkCoEdge* first = nullptr;
        for (const auto& wedge : fan.wedges) {
            for (const FacePtr& face : wedge) {
                const RkLoop& loop = *face->Loops().data[0];
                for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                    if (loop.CoEdges().data[k]->Edge() == fan.spine) {
                        all.push_back(loop.CoEdges().data[k]);
                    }
                }
            }
        }
        ASSERT_EQ(all.size(), 6u);
        first = all[lead].GetPointer();
        ASSERT_EQ(first->GetNeighbours(others), 0);
        RkgArray<RkTopoItemReference> items;
        for (const CoEdgePtr& coedge : all) {
            RkTopoItemReference reference;
            reference.item = coedge.GetPointer();
            items.Append(reference);
        }
        palvex::detail::FlaggedItems flagged(std::move(items), kPlain);
        std::int32_t position = static_cast<std::int32_t>(lead);
        RkShell& shell = *fan.data->Connexes().data[0]->Shells().data[0];
        ASSERT_EQ(RkBrepHealer::SplitNonManifoldEdge(shell, fan.context.GetPointer(), flagged, position, *first,
                                                     others),
                  0);
        EXPECT_TRUE(fan.data->IsManifold(nullptr));
        for (const auto& wedge : fan.wedges) {
            ExpectOneVertexPerCorner(wedge, 6);
            const std::set<RkLoop*> loops = LoopsOf(wedge);
            for (const CoEdgePtr& coedge : all) {
                if (loops.count(coedge->GetLoop())) {
                    ExpectRingOfTwoWithin(coedge, loops);
                }
            }
        }
        std::set<RkEdge*> edges;
        for (const CoEdgePtr& coedge : all) {
            edges.insert(coedge->Edge().GetPointer());
        }
        EXPECT_EQ(edges.size(), 3u);
    }
}

TEST(BrepHealerManifold, ARingAcrossShellsGetsAnEdgePerShell) {
    // The single face's shell comes second in the connex, so its coedge is
    // the first one flagged and that shell keeps the edge.
    CubeLattice lattice(true);
    const ShellPtr cube(new RkShell(1)), single(new RkShell(0));
    const std::vector<FacePtr> cubeFaces = lattice.AddCube(*cube, 0, 0, 0);
    const FacePtr square = lattice.AddSquare(*single, {-1, 0, 0}, 0, 2);
    const ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {Connex({cube, single})});
    const EdgePtr spine = lattice.EdgeBetween({0, 0, 0}, {0, 0, 1});
    const std::vector<CoEdgePtr> ring = lattice.RingOf(spine);
    ASSERT_EQ(ring.size(), 3u);
    const VertexPtr bottom = spine->StartVertex(), top = spine->EndVertex();

    ASSERT_EQ(RkBrepHealer::MakeManifold(*data), 0);
    EXPECT_TRUE(data->IsManifold(nullptr));
    const RkLoop* const squareLoop = square->Loops().data[0].GetPointer();
    std::vector<CoEdgePtr> ofCube;
    for (const CoEdgePtr& coedge : ring) {
        if (coedge->GetLoop() == squareLoop) {
            EXPECT_EQ(coedge->Edge(), spine);
            EXPECT_EQ(coedge->GetNeighbour(), nullptr);
        } else {
            ofCube.push_back(coedge);
        }
    }
    ASSERT_EQ(ofCube.size(), 2u);
    ExpectRingOfTwoWithin(ofCube[0], LoopsOf(cubeFaces));
    const EdgePtr added = ofCube[0]->Edge();
    ASSERT_NE(added, spine);
    EXPECT_EQ(added->Curve(), spine->Curve());
    ExpectSameLine(*added, *spine);
    ExpectCopyOf(added->StartVertex(), bottom);
    ExpectCopyOf(added->EndVertex(), top);
    EXPECT_EQ(spine->StartVertex(), bottom);
    // The cube's edges at both ends now meet the copies.
    ExpectOneVertexPerCorner(cubeFaces);
    const std::uint32_t check = data->CheckValidity(0);
    EXPECT_TRUE(check == 0 || check == 6) << check;
}

TEST(BrepHealerManifold, TwoShellsOfTwoFacesEachEndWithAnEdgeEach) {
    for (const std::uint32_t indexFrom : {kPlain, 0u}) {
        SCOPED_TRACE(indexFrom == 0 ? "indexed" : "plain");
        const TouchingCubes cubes = TouchingAlongAnEdge(CubeGrouping::TwoShells);
        ASSERT_EQ(palvex::detail::MakeManifoldIndexedFrom(*cubes.data, indexFrom), 0);
        EXPECT_TRUE(cubes.data->IsManifold(nullptr));
        const std::set<RkLoop*> first = LoopsOf(cubes.first), second = LoopsOf(cubes.second);
        std::set<RkEdge*> edges;
        for (const CoEdgePtr& coedge : cubes.spineCoEdges) {
            ExpectRingOfTwoWithin(coedge, first.count(coedge->GetLoop()) ? first : second);
            edges.insert(coedge->Edge().GetPointer());
        }
        EXPECT_EQ(edges.size(), 2u);
        EXPECT_EQ(edges.count(cubes.spine.GetPointer()), 1u);
        ExpectOneVertexPerCorner(cubes.first);
        ExpectOneVertexPerCorner(cubes.second);
        EXPECT_EQ(cubes.data->CheckValidity(0), 0u);
    }
}

TEST(BrepHealerManifold, EachRingAcrossShellsHasItsOwnNewEdges) {
    // B touches A along x = y = 0 and C along x = -1, y = 0. A ring of four
    // is flagged from its third coedge in walk order on, so with the shells
    // in the order B, A, C the kept edges are A's and C's, and B gets a new
    // edge in both rings.
    CubeLattice lattice(true);
    const ShellPtr a(new RkShell(1)), b(new RkShell(1)), c(new RkShell(1));
    lattice.AddCube(*a, 0, 0, 0);
    const std::vector<FacePtr> bFaces = lattice.AddCube(*b, -1, -1, 0);
    lattice.AddCube(*c, -2, 0, 0);
    const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {Connex({b, a, c})});
    const EdgePtr first = lattice.EdgeBetween({0, 0, 0}, {0, 0, 1});
    const EdgePtr second = lattice.EdgeBetween({-1, 0, 0}, {-1, 0, 1});
    const std::vector<CoEdgePtr> firstRing = lattice.RingOf(first), secondRing = lattice.RingOf(second);
    ASSERT_EQ(palvex::detail::MakeManifoldIndexedFrom(*data, kPlain), 0);
    EXPECT_TRUE(data->IsManifold(nullptr));
    const std::set<RkLoop*> ofB = LoopsOf(bFaces);
    std::set<RkEdge*> bEdges;
    for (const auto* ring : {&firstRing, &secondRing}) {
        for (const CoEdgePtr& coedge : *ring) {
            if (ofB.count(coedge->GetLoop())) {
                bEdges.insert(coedge->Edge().GetPointer());
                ExpectRingOfTwoWithin(coedge, ofB);
            }
        }
    }
    // Two new edges, one along each old one.
    ASSERT_EQ(bEdges.size(), 2u);
    for (RkEdge* edge : bEdges) {
        EXPECT_TRUE(edge->Curve() == first->Curve() || edge->Curve() == second->Curve());
    }
    EXPECT_NE((*bEdges.begin())->Curve(), (*bEdges.rbegin())->Curve());
    ExpectOneVertexPerCorner(bFaces);
    EXPECT_EQ(data->CheckValidity(0), 0u);
}

TEST(BrepHealerManifold, ConnexesTouchingAtAVertexGetACopyEach) {
    {
        const TouchingAtAVertex solids = TwoSolidsTouchingAtAVertex();
        ASSERT_EQ(RkBrepHealer::MakeManifold(*solids.data), 0);
        EXPECT_TRUE(solids.data->IsManifold(nullptr));
        RkgArray<EdgePtr> edges;
        ASSERT_EQ(solids.data->GetEdges(edges), 0);
        std::set<RkVertex*> copies;
        for (std::uint32_t e = 0; e < edges.size; ++e) {
            EXPECT_NE(edges.data[e]->StartVertex(), solids.corner);
            EXPECT_NE(edges.data[e]->EndVertex(), solids.corner);
            for (const VertexPtr& v : {edges.data[e]->StartVertex(), edges.data[e]->EndVertex()}) {
                Point3 p;
                v->Point(p);
                if (Point3Distance(p, Point3(0, 0, 0)) == 0.0) {
                    copies.insert(v.GetPointer());
                }
            }
        }
        EXPECT_EQ(copies.size(), 2u);
        for (std::uint32_t c = 0; c < 2; ++c) {
            RkgArray<VertexPtr> vertices;
            ASSERT_EQ(solids.data->Connexes().data[c]->GetVertices(vertices), 0);
            EXPECT_EQ(vertices.size, 8u);
        }
        EXPECT_EQ(solids.data->CheckValidity(0), 0u);
    }
    {
        // Cubes of two connexes along an edge: the edge is split per shell
        // first, then the end vertices still shared are copied.
        const TouchingCubes cubes = TouchingAlongAnEdge(CubeGrouping::TwoConnexes);
        ASSERT_EQ(RkBrepHealer::MakeManifold(*cubes.data), 0);
        EXPECT_TRUE(cubes.data->IsManifold(nullptr));
        ExpectOneVertexPerCorner(cubes.first);
        ExpectOneVertexPerCorner(cubes.second);
        EXPECT_EQ(cubes.data->CheckValidity(0), 0u);
    }
}

// Cubes of their own connexes along the diagonal, each touching the next at
// one corner.
struct CubeChain {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
};

CubeChain MakeCubeChain(int cubes) {
    CubeChain chain;
    CubeLattice lattice(true);
    chain.data = Brep(chain.context, std::initializer_list<ConnexPtr>{});
    for (int k = 0; k < cubes; ++k) {
        const ShellPtr shell(new RkShell(1));
        lattice.AddCube(*shell, k, k, k);
        EXPECT_EQ(chain.data->AddConnex(Connex({shell})), 0);
    }
    return chain;
}

TEST(BrepHealerManifold, ClosedEdgesKeepOneVertexWhenTheirVertexIsCopied) {
    // Two connexes, each a disc bounded by one circle (the two coincide)
    // whose vertex, at both ends, is the same object.
    for (const std::uint32_t indexFrom : {kPlain, 0u}) {
        SCOPED_TRACE(indexFrom == 0 ? "indexed" : "plain");
        const VertexPtr shared(new RkUniqueVertex(Point3(1, 0, 0), 0.0));
        std::vector<EdgePtr> circles;
        std::vector<ConnexPtr> connexes;
        for (int k = 0; k < 2; ++k) {
            const double height = 0.0;
            RkgAxis2Placement frame;
            ASSERT_EQ(frame.Initialize(Point3(0, 0, height), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
            CurvePtr circle;
            ASSERT_EQ(MakeCircle(frame, 1.0, circle), 0);
            circles.push_back(EdgePtr(new RkEdge(shared, shared, circle.GetPointer(), Interval(), 0.0)));
            const FacePtr disc = Face(Plane(height).GetPointer(),
                                      {Loop({CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, circles.back()))}, 1)});
            connexes.push_back(Connex({Shell({disc}, 0)}));
        }
        const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {connexes[0], connexes[1]});
        ASSERT_EQ(palvex::detail::MakeManifoldIndexedFrom(*data, indexFrom), 0);
        EXPECT_TRUE(data->IsManifold(nullptr));
        for (const EdgePtr& circle : circles) {
            EXPECT_NE(circle->StartVertex(), shared);
            EXPECT_EQ(circle->StartVertex(), circle->EndVertex());
        }
        EXPECT_NE(circles[0]->StartVertex(), circles[1]->StartVertex());
    }
}

TEST(BrepHealerManifold, AClosedEdgeAroundAReplacedVertexMovesBothEnds) {
    // A face whose loop runs a slit from v to w and back and a circle closed
    // at v: replacing v around the slit's first coedge reaches the circle,
    // whose two ends both take the new vertex.
    const VertexPtr v(new RkUniqueVertex(Point3(1, 0, 0), 0.0)), w(new RkUniqueVertex(Point3(0.5, 0, 0), 0.0));
    const VertexPtr nv(new RkUniqueVertex(Point3(1, 0, 0), 0.0)), nw(new RkUniqueVertex(Point3(0.5, 0, 0), 0.0));
    CurvePtr circle;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 1.0, circle), 0);
    const EdgePtr round(new RkEdge(v, v, circle.GetPointer(), Interval(), 0.0));
    const EdgePtr slit(new RkEdge(v, w, Segment(Point3(1, 0, 0), Point3(0.5, 0, 0), 3).GetPointer(), Interval(), 0.0));
    const CoEdgePtr out(new RkCoEdge(1, nullptr, nullptr, 2, slit));
    const CoEdgePtr back(new RkCoEdge(0, out.GetPointer(), nullptr, 2, slit));
    const CoEdgePtr rim(new RkCoEdge(1, nullptr, nullptr, 2, round));
    const FacePtr face = Face(Plane().GetPointer(), {Loop({rim, out, back}, 1)});
    const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {face}, 0);
    // The slit's edge itself stands for the new edge of a split.
    const EdgePtr split(new RkEdge(nv, nw, slit->Curve().GetPointer(), Interval(), 0.0));
    (void)out->ClearNeighbours();
    (void)back->ClearNeighbours();
    out->AddNeighbour(back.GetPointer());
    (void)out->ClearEdge();
    (void)out->SetEdge(split);
    EXPECT_EQ(RkBrepHealer::ReplaceVerticesAroundCoEdge(*out, v, w, nv, nw), 0);
    EXPECT_EQ(round->StartVertex(), nv);
    EXPECT_EQ(round->EndVertex(), nv);
}

TEST(BrepHealerManifold, PlainAndIndexedRepairsAgreeItemForItem) {
    const auto compare = [](auto build) {
        auto plain = build();
        auto indexed = build();
        ASSERT_EQ(palvex::detail::MakeManifoldIndexedFrom(*plain.data, kPlain), 0);
        ASSERT_EQ(palvex::detail::MakeManifoldIndexedFrom(*indexed.data, 0), 0);
        EXPECT_EQ(Shape(*plain.data), Shape(*indexed.data));
    };
    compare([] { return FourFaceCross(); });
    compare([] { return TouchingAlongAnEdge(CubeGrouping::TwoShells); });
    compare([] { return TouchingAlongAnEdge(CubeGrouping::TwoConnexes); });
    compare([] { return TwoSolidsTouchingAtAVertex(); });
    // 39 shared corners: the default form indexes them.
    compare([] { return MakeCubeChain(40); });
    CubeChain chain = MakeCubeChain(40);
    ASSERT_EQ(RkBrepHealer::MakeManifold(*chain.data), 0);
    EXPECT_TRUE(chain.data->IsManifold(nullptr));
}

TEST(BrepHealerManifold, WhatCannotBeRepairedIsLeftAsItWas) {
    {
        // Manifold already.
        const SolidFixture cube = UnitCube();
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        const auto before = Shape(*cube.data);
        EXPECT_EQ(RkBrepHealer::MakeManifold(*cube.data), 0);
        EXPECT_EQ(Shape(*cube.data), before);
    }
    {
        // A context serving another body too.
        const TouchingCubes cross = FourFaceCross();
        const BrepPtr other = Brep(cross.context, {Face(Plane().GetPointer())}, 0);
        const auto before = Shape(*cross.data);
        EXPECT_EQ(RkBrepHealer::MakeManifold(*cross.data), -1);
        EXPECT_EQ(Shape(*cross.data), before);
    }
    {
        // Three copies of one square: every in-face direction is the same,
        // so no radial order exists.
        CubeLattice lattice(true);
        const ShellPtr shell(new RkShell(0));
        for (int k = 0; k < 3; ++k) {
            lattice.AddSquare(*shell, {0, 0, 0}, 0, 1);
        }
        const BrepPtr data = Brep(ContextPtr(new RkTopoContext), {Connex({shell})});
        const auto before = Shape(*data);
        EXPECT_EQ(RkBrepHealer::MakeManifold(*data), -1);
        EXPECT_EQ(Shape(*data), before);
    }
    {
        // Three coedges on an edge without curve, their loops without UV
        // curves: nothing to evaluate the faces' frames at.
        const BrepPtr data = NonManifoldBody();
        const auto before = Shape(*data);
        EXPECT_EQ(RkBrepHealer::MakeManifold(*data), 200);
        EXPECT_EQ(Shape(*data), before);
    }
    {
        // The coedges handed in lie in no face of the shell given.
        const TouchingCubes cross = FourFaceCross();
        const ShellPtr other(new RkShell(1));
        RkgArray<RkTopoItemReference> none;
        palvex::detail::FlaggedItems flagged(std::move(none));
        RkgArray<CoEdgePtr> others;
        others.Append(cross.spineCoEdges[1]);
        others.Append(cross.spineCoEdges[2]);
        std::int32_t position = 0;
        EXPECT_EQ(RkBrepHealer::SplitNonManifoldEdge(*other, cross.context.GetPointer(), flagged, position,
                                                     *cross.spineCoEdges[0], others),
                  200);
        EXPECT_EQ(position, 0);
    }
    {
        // No context: the walks need one.
        const TouchingCubes cross = FourFaceCross();
        const BrepPtr loose(new RkBrepData);
        loose->AddConnex(cross.data->Connexes().data[0]);
        EXPECT_THROW(RkBrepHealer::MakeManifold(*loose), RkStrongAssertFailed);
    }
}

TEST(BrepHealerManifold, TheIndexedWorkListAnswersAsThePlainOne) {
    // The same mixed sequence of removals by item (present, absent, twice),
    // removals and clearings by position (past the end too) on both forms:
    // every answer and every position's item agree after each step.
    std::vector<VertexPtr> items;
    for (int k = 0; k < 90; ++k) {
        items.push_back(VertexPtr(new RkUniqueVertex(Point3(k, 0, 0), 0.0)));
    }
    const auto listOf = [&] {
        RkgArray<RkTopoItemReference> list;
        for (int k = 0; k < 80; ++k) {
            RkTopoItemReference reference;
            reference.item = items[k].GetPointer();
            list.Append(reference);
        }
        return list;
    };
    palvex::detail::FlaggedItems plain(listOf(), kPlain), indexed(listOf(), 0);
    ASSERT_FALSE(plain.Indexed());
    ASSERT_TRUE(indexed.Indexed());
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 200 && plain.Size() > 0; ++step) {
        SCOPED_TRACE(step);
        switch (next(4)) {
            case 0: {
                // Items beyond the first 80 were never listed.
                const RkTopoItem* item = items[next(90)].GetPointer();
                ASSERT_EQ(plain.Remove(item), indexed.Remove(item));
                break;
            }
            case 1: {
                const std::uint32_t at = next(plain.Size() + 2);
                plain.RemoveAt(at);
                indexed.RemoveAt(at);
                break;
            }
            case 2: {
                const std::uint32_t at = next(plain.Size());
                plain.ClearAt(at);
                indexed.ClearAt(at);
                break;
            }
            default:
                // A cleared slot is found by null like any other item.
                ASSERT_EQ(plain.Remove(nullptr), indexed.Remove(nullptr));
                break;
        }
        ASSERT_EQ(plain.Size(), indexed.Size());
        for (std::uint32_t k = 0; k < plain.Size(); ++k) {
            ASSERT_EQ(plain.At(k), indexed.At(k)) << k;
        }
    }
    EXPECT_THROW(indexed.At(indexed.Size()), RkStrongAssertFailed);
    EXPECT_THROW(plain.At(plain.Size()), RkStrongAssertFailed);
}

TEST(BrepHealerManifold, SignedAnglesTurnAboutTheAxis) {
    struct Row {
        Point3 axis, a, b;
        double angle;
    };
    const double half = 0.5 * 3.141592653589793;
    const Row rows[] = {
        {Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 1, 0), half},
        {Point3(0, 0, 1), Point3(0, 1, 0), Point3(1, 0, 0), -half},
        {Point3(0, 0, -1), Point3(1, 0, 0), Point3(0, 1, 0), -half},
        // Parts along the axis do not count.
        {Point3(0, 0, 1), Point3(1, 0, 5), Point3(0, 2, -3), half},
        {Point3(0, 0, 1), Point3(1, 0, 0), Point3(-1, 0, 0), 2 * half},
        // Along the axis: no angle.
        {Point3(0, 0, 1), Point3(0, 0, 1), Point3(0, 1, 0), 0.0},
        {Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 0, -2), 0.0},
    };
    for (const Row& row : rows) {
        double angle = 99.0;
        ASSERT_EQ(palvex::detail::SignedAngleAroundAxis(row.axis, row.a, row.b, angle), 0);
        EXPECT_NEAR(angle, row.angle, 1e-15);
    }
}

}  // namespace
