// Plane section curves trimmed to a face: the pieces inside the face or on
// its boundary come back, split at the vertices on the plane and where the
// face's edges cross it.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "IwRkgAdapterSession.h"
#include "IwTopologyFixtures.h"
#include "iw/rk/IwRkSectionTrim.h"
#include "iw/topology/IwCurveClass.h"
#include "iw/rk/IwRkgCurve.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

using iwtopo::BrepHolder;

// Owns the curves of a list.
struct Curves {
    IwTA<IwCurve*> list;
    Curves() = default;
    Curves(std::initializer_list<IwCurve*> curves) {
        for (IwCurve* c : curves) list.Add(c);
    }
    ~Curves() {
        for (std::uint32_t i = 0; i < list.GetSize(); ++i) list[i]->Destroy(1);
    }
    Curves(const Curves&) = delete;
    Curves& operator=(const Curves&) = delete;
};

// The end points of each piece, sorted.
std::vector<std::pair<IwVector3d, IwVector3d>> Ends(const IwTA<IwCurve*>& pieces) {
    std::vector<std::pair<IwVector3d, IwVector3d>> ends;
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) {
        IwVector3d a{}, b{};
        EXPECT_EQ(pieces[i]->EvaluatePoint(pieces[i]->GetInterval().min, a), 1000u);
        EXPECT_EQ(pieces[i]->EvaluatePoint(pieces[i]->GetInterval().max, b), 1000u);
        ends.emplace_back(a, b);
    }
    std::sort(ends.begin(), ends.end(), [](const auto& p, const auto& q) {
        return std::make_pair(p.first.x + p.first.y, p.first.z) < std::make_pair(q.first.x + q.first.y, q.first.z);
    });
    return ends;
}

void ExpectPieces(const IwTA<IwCurve*>& pieces, const std::vector<std::pair<IwVector3d, IwVector3d>>& expected,
                  const char* what) {
    const auto ends = Ends(pieces);
    ASSERT_EQ(ends.size(), expected.size()) << what;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        EXPECT_NEAR((ends[i].first - expected[i].first).Length(), 0.0, 1e-6) << what << " piece " << i << " start";
        EXPECT_NEAR((ends[i].second - expected[i].second).Length(), 0.0, 1e-6) << what << " piece " << i << " end";
    }
}

struct PlaneSections : iwrkg::AdapterSession {
    IwPlane* Plane(const IwVector3d& origin, const IwVector3d& x, const IwVector3d& y) {
        return iwtopo::MakePlane(&context, origin, x, y);
    }
    // The square [0, 10]² on z = 0 (tolerance 1e-3), with an isolated vertex
    // inside at the given point when asked.
    IwBrep* Square(const IwVector3d* inner = nullptr, IwSurface* surface = nullptr) {
        if (surface == nullptr) surface = Plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
        IwBrepBuilder builder;
        IwBrep* brep = builder.CreateBrep(&context, 1e-3);
        IwShell *a = nullptr, *b = nullptr;
        EXPECT_EQ(builder.BeginShell(a, b), 1000u);
        EXPECT_NE(builder.BeginFace(1), nullptr);
        EXPECT_EQ(builder.SetFaceSurface(surface, {{0, 10}, {0, 10}}), 1000u);
        EXPECT_NE(builder.BeginLoop(), nullptr);
        const IwVector2d c[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        IwVertex* v[4];
        for (int k = 0; k < 4; ++k) v[k] = builder.MakeVertex({c[k].x, c[k].y, 0}, 1e-3);
        for (int k = 0; k < 4; ++k) {
            const IwVector2d p = c[k], q = c[(k + 1) % 4];
            EXPECT_NE(builder.AddEdgeuse(1, nullptr, v[k], v[(k + 1) % 4]), nullptr);
            EXPECT_EQ(builder.SetEdgeCurve(iwtopo::Line(&context, 2, {p.x, p.y, 0}, {q.x, q.y, 0}), 1), 1000u);
        }
        EXPECT_EQ(builder.EndLoop(), 1000u);
        if (inner != nullptr) {
            EXPECT_NE(builder.MakeVertexLoop(*inner), nullptr);
        }
        EXPECT_EQ(builder.EndFace(), 1000u);
        EXPECT_EQ(builder.EndShell(), 1000u);
        EXPECT_EQ(builder.Finish(), 1000u);
        return brep;
    }
    IwCurve* Segment(const IwVector3d& a, const IwVector3d& b) { return iwtopo::Line(&context, 3, a, b); }
};

TEST_F(PlaneSections, RefusalsComeFirst) {
    BrepHolder brep(Square());
    IwFace* face = brep->GetFaces()[0];
    IwPlane* cut = Plane({5, 0, 0}, {0, 1, 0}, {0, 0, 1});
    IwTA<IwCurve*> none, result;
    // Nothing to trim: done before the face is even looked at.
    EXPECT_EQ(IwFace::TrimPlaneSectionCurves(nullptr, &context, *cut, nullptr, none, result), 1000u);
    EXPECT_EQ(result.GetSize(), 0u);
    Curves line{Segment({5, -2, 0}, {5, 12, 0})};
    IwSurface* surface = face->SetSurface(nullptr);
    EXPECT_EQ(IwFace::TrimPlaneSectionCurves(face, &context, *cut, nullptr, line.list, result), 1006u);
    EXPECT_EQ(result.GetSize(), 0u);
    EXPECT_EQ(face->SetSurface(surface), nullptr);
    // A bad second curve after the first one's pieces were copied: the
    // copies go, the result stays empty.
    IwTA<IwCurve*> withHole;
    withHole.Add(line.list[0]);
    withHole.Add(nullptr);
    EXPECT_EQ(IwFace::TrimPlaneSectionCurves(face, &context, *cut, nullptr, withHole, result), 1006u);
    EXPECT_EQ(result.GetSize(), 0u);
    ASSERT_EQ(IwFace::TrimPlaneSectionCurves(face, &context, *cut, nullptr, line.list, result), 1000u);
    EXPECT_EQ(result.GetSize(), 1u);
    for (std::uint32_t i = 0; i < result.GetSize(); ++i) result[i]->Destroy(1);
    cut->Destroy(1);
}

TEST_F(PlaneSections, SquareCutAcrossAndAlongItsEdge) {
    BrepHolder brep(Square());
    IwFace* face = brep->GetFaces()[0];
    struct Row {
        const char* name;
        double x;  // the plane x = const
        std::vector<std::pair<IwVector3d, IwVector3d>> pieces;
    };
    const Row rows[] = {
        {"across the middle", 5.0, {{{5, 0, 0}, {5, 10, 0}}}},
        {"along the right edge", 10.0, {{{10, 0, 0}, {10, 10, 0}}}},
        {"beside the face", 12.0, {}},
    };
    for (const Row& row : rows) {
        IwPlane* cut = Plane({row.x, 0, 0}, {0, 1, 0}, {0, 0, 1});
        Curves line{Segment({row.x, -2, 0}, {row.x, 12, 0})};
        Curves result;
        ASSERT_EQ(IwFace::TrimPlaneSectionCurves(face, &context, *cut, nullptr, line.list, result.list), 1000u)
            << row.name;
        ExpectPieces(result.list, row.pieces, row.name);
        // The forward of the library's side answers the same.
        Curves again;
        ASSERT_EQ(TrimSectionCurvesToFace(face, &context, *cut, nullptr, line.list, again.list), 1000u);
        ExpectPieces(again.list, row.pieces, row.name);
        cut->Destroy(1);
    }
}

TEST_F(PlaneSections, VertexNearThePlaneSplitsTheCurve) {
    struct Row {
        double offset;  // of the isolated vertex from the plane x = 5
        std::size_t pieces;
    };
    // Within the vertex tolerance (1e-3) it splits; beyond, it does not.
    for (const Row& row : {Row{5e-4, 2}, Row{2e-3, 1}}) {
        const IwVector3d inner{5 + row.offset, 5, 0};
        BrepHolder brep(Square(&inner));
        IwFace* face = brep->GetFaces()[0];
        IwPlane* cut = Plane({5, 0, 0}, {0, 1, 0}, {0, 0, 1});
        Curves line{Segment({5, -2, 0}, {5, 12, 0})};
        Curves result;
        ASSERT_EQ(IwFace::TrimPlaneSectionCurves(face, &context, *cut, nullptr, line.list, result.list), 1000u);
        if (row.pieces == 2)
            ExpectPieces(result.list, {{{5, 0, 0}, {5, 5, 0}}, {{5, 5, 0}, {5, 10, 0}}}, "split at the vertex");
        else
            ExpectPieces(result.list, {{{5, 0, 0}, {5, 10, 0}}}, "no split");
        cut->Destroy(1);
    }
}

TEST_F(PlaneSections, CrossingsFarFromTheCurveAddNoSplit) {
    BrepHolder brep(Square());
    IwFace* face = brep->GetFaces()[0];
    IwPlane* cut = Plane({5, 0, 0}, {0, 1, 0}, {0, 0, 1});
    struct Row {
        double lift;  // of the section line above the face
        std::vector<std::pair<IwVector3d, IwVector3d>> pieces;
    };
    const Row rows[] = {
        // 0.05 from the crossings (5, 0) and (5, 10): within 100 × 1e-3, so
        // the line is cut there and its middle kept.
        {0.05, {{{5, 0, 0.05}, {5, 10, 0.05}}}},
        // 1 away: no crossing reaches it, the line stays whole.
        {1.0, {{{5, -2, 1}, {5, 12, 1}}}},
    };
    for (const Row& row : rows) {
        Curves line{Segment({5, -2, row.lift}, {5, 12, row.lift})};
        Curves result;
        ASSERT_EQ(IwFace::TrimPlaneSectionCurves(face, &context, *cut, nullptr, line.list, result.list), 1000u);
        ExpectPieces(result.list, row.pieces, "lifted");
    }
    cut->Destroy(1);
}

// A flat patch on which no nearest point is ever found.
class BlindPatch : public IwBSplineSurface {
public:
    explicit BlindPatch(const IwBSplineSurfaceDefinition& d) : IwBSplineSurface(d) {}
    std::uint32_t GlobalPointSolveExtended(const IwExtent2d&, std::uint32_t, const IwVector3d&, double,
                                           const void*, std::uint32_t, bool,
                                           IwSolutionArray& solutions) const override {
        sawOwner = sawOwner || GetOwner() != nullptr;
        solutions.RemoveAll();
        return 1000;
    }
    mutable bool sawOwner = false;
};

TEST_F(PlaneSections, CrossingOffTheSurfaceDropsTheCurveAndLiftedEdgesGainTolerance) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 1;
    d.knotsU = d.knotsV = {0, 10};
    d.multiplicitiesU = d.multiplicitiesV = {2, 2};
    d.poles = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}};
    auto* blind = new (&context) BlindPatch(d);
    BrepHolder brep(Square(nullptr, blind));
    IwFace* face = brep->GetFaces()[0];
    IwPlane* cut = Plane({5, 0, 0}, {0, 1, 0}, {0, 0, 1});
    Curves line{Segment({5, -2, 0.05}, {5, 12, 0.05})};
    Curves result;
    ASSERT_EQ(IwFace::TrimPlaneSectionCurves(face, &context, *cut, nullptr, line.list, result.list), 1000u);
    EXPECT_EQ(result.list.GetSize(), 0u);
    EXPECT_FALSE(blind->sawOwner);
    EXPECT_EQ(blind->GetOwner(), face);
    cut->Destroy(1);

    // The left edge lifted 0.01 above the plane of the face: where it
    // crosses y = 5 it lies off the surface by more than its tolerance,
    // which grows to cover it.
    BrepHolder square(Square());
    IwFace* flat = square->GetFaces()[0];
    IwTA<IwEdge*> edges;
    flat->GetEdges(edges);
    IwEdge* left = edges[3];
    ASSERT_NEAR(left->GetStartVertex()->GetPoint().x, 0.0, 0.0);
    left->SetCurve(Segment({0, 10, 0.01}, {0, 0, 0.01}));
    IwPlane* across = Plane({0, 5, 0}, {0, 0, 1}, {1, 0, 0});
    Curves section{Segment({-2, 5, 0}, {12, 5, 0})};
    Curves kept;
    ASSERT_EQ(IwFace::TrimPlaneSectionCurves(flat, &context, *across, nullptr, section.list, kept.list), 1000u);
    EXPECT_GE(left->GetTolerance(), 0.01 - 1e-9);
    ExpectPieces(kept.list, {{{0, 5, 0}, {10, 5, 0}}}, "across a lifted edge");
    across->Destroy(1);
}

TEST_F(PlaneSections, AdapterEdgeCurvesMeetThePlaneThroughIt) {
    BrepHolder brep(Square());
    IwFace* face = brep->GetFaces()[0];
    IwTA<IwEdge*> edges;
    face->GetEdges(edges);
    // The bottom and top edges become library line segments.
    for (std::uint32_t i : {0u, 2u}) {
        const IwVector3d a = edges[i]->GetStartVertex()->GetPoint(), b = edges[i]->GetEndVertex()->GetPoint();
        RkgCountedPtr<RkgCurve> segment;
        ASSERT_EQ(MakeLineSegment(Point3(a.x, a.y, a.z), Point3(b.x, b.y, b.z), 3, segment), 0);
        IwCurve* adapter = nullptr;
        ASSERT_EQ(IwRkgCurve::Create(&context, segment, adapter), 1000u);
        edges[i]->SetCurve(adapter);
        ASSERT_TRUE(edges[i]->GetCurve()->IsKindOf(IwTypeIds::RkCurve));
    }
    IwPlane* cut = Plane({3, 0, 0}, {0, 1, 0}, {0, 0, 1});
    Curves line{Segment({3, -2, 0.05}, {3, 12, 0.05})};
    Curves result;
    ASSERT_EQ(IwFace::TrimPlaneSectionCurves(face, &context, *cut, nullptr, line.list, result.list), 1000u);
    ExpectPieces(result.list, {{{3, 0, 0.05}, {3, 10, 0.05}}}, "adapter edges");
    cut->Destroy(1);
}

}  // namespace
