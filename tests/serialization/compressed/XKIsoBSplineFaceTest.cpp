// Iso B-spline faces: the preparation of a four-sided face on the
// boundaries of its B-spline surface (side kinds, references, corners), its
// record, and the read that rebuilds surface, loop, edges, vertices, UV
// segments and 3D curves from it. Bodies go through the body writer and
// back through ReadCompressedBrep.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKBodyWalk.h"
#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKWriteTopology.h"
#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"
#include "serialization/compressed/curves/RkXKCurveShapes.h"
#include "serialization/compressed/faces/RkXKBSplineCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "serialization/compressed/streams/RkXKVertexEdgeCreation.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "support/TopologyBuilders.h"
#include "topology/RkTopoContext.h"

using xktest::CoEdgeRef;
using xktest::EdgeRef;
using xktest::FaceRef;
using xktest::LoopRef;
using xktest::VertexPtr;

namespace {

constexpr double kT = 1e-3;
using SurfacePtr = RkgCountedPtr<RkgSurface>;
using CurvePtr = RkgCountedPtr<RkgCurve>;

template <class T>
RkgArray<T> ArrayOf(const std::vector<T>& values) {
    RkgArray<T> out;
    for (const T& v : values) {
        out.Append(v);
    }
    return out;
}

// A Bezier patch of degree d x d on [0, 1]^2, point (i, j) = at(i, j),
// weights when given.
SurfacePtr Patch(std::uint32_t d, const std::function<Point3(std::uint32_t, std::uint32_t)>& at,
                 const std::vector<double>& weights = {}) {
    std::vector<Point3> net;
    for (std::uint32_t i = 0; i <= d; ++i) {
        for (std::uint32_t j = 0; j <= d; ++j) {
            net.push_back(at(i, j));
        }
    }
    const RkgArray<double> w = ArrayOf(weights);
    SurfacePtr out;
    EXPECT_EQ(MakeBSplineSurface(ArrayOf(net), weights.empty() ? nullptr : &w, ArrayOf<double>({0, 1}),
                                 ArrayOf<double>({0, 1}), ArrayOf<std::uint32_t>({d + 1, d + 1}),
                                 ArrayOf<std::uint32_t>({d + 1, d + 1}), d, d, 0, 0, out),
              0);
    return out;
}

// Curved boundaries that are neither lines nor circles.
SurfacePtr Wavy(double x0 = 0.0) {
    return Patch(3, [x0](std::uint32_t i, std::uint32_t j) {
        const double z[4][4] = {
            {0, 0.2, -0.1, 0.05}, {0.1, 0.3, 0.2, -0.2}, {-0.1, 0.0, 0.4, 0.1}, {0.05, -0.2, 0.1, 0}};
        return Point3(x0 + i / 3.0, j / 3.0 + 0.05 * i * i, z[i][j]);
    });
}

// A quarter of a cylinder of radius 2 about z: u along the arc (circular
// sides), v along the axis (straight sides).
SurfacePtr QuarterCylinder() {
    const double r = 2.0;
    const double w = std::sqrt(0.5);
    const Point3 arc[3] = {Point3(r, 0, 0), Point3(r, r, 0), Point3(0, r, 0)};
    std::vector<Point3> net;
    std::vector<double> weights;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            net.push_back(Vector3Add(arc[i], Point3(0, 0, 1.5 * j)));
            weights.push_back(i == 1 ? w : 1.0);
        }
    }
    const RkgArray<double> ws = ArrayOf(weights);
    SurfacePtr out;
    EXPECT_EQ(MakeBSplineSurface(ArrayOf(net), &ws, ArrayOf<double>({0, 1}), ArrayOf<double>({0, 1}),
                                 ArrayOf<std::uint32_t>({3, 3}), ArrayOf<std::uint32_t>({3, 3}), 2, 2, 0, 0, out),
              0);
    return out;
}

Point3 At(const RkgSurface& s, const Point2& uv) {
    Point3 p;
    EXPECT_EQ(s.EvaluatePoint(uv, p), 0);
    return p;
}

Point3 PointOf(const VertexPtr& v) {
    Point3 p;
    if (!v.IsNull()) {
        v->Point(p);
    }
    return p;
}

// The boundary of each side from the side code a + 2b + 4c: side 0 on
// a + 2b, then up (c = 1) or down by one.
std::array<std::uint32_t, 4> Boundaries(std::uint32_t code) {
    std::array<std::uint32_t, 4> m{};
    m[0] = code & 3u;
    for (int k = 1; k < 4; ++k) {
        m[k] = (code & 4u) != 0 ? (m[k - 1] + 1) % 4 : (m[k - 1] + 3) % 4;
    }
    return m;
}

// The corner of two neighbouring boundaries (0 u = 0, 1 v = 0, 2 u = 1,
// 3 v = 1) of [0, 1]^2.
Point2 CornerOf(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t onU = a % 2 == 0 ? a : b;
    const std::uint32_t onV = a % 2 == 0 ? b : a;
    return Point2(onU == 0 ? 0.0 : 1.0, onV == 1 ? 0.0 : 1.0);
}

// The iso curve of a boundary of the surface, running from `from` on.
CurvePtr SideCurve(const RkgSurface& surface, std::uint32_t boundary, const Point3& from) {
    const bool constantU = boundary % 2 == 0;
    const double value = boundary == 0 || boundary == 1 ? 0.0 : 1.0;
    CurvePtr iso;
    EXPECT_EQ(surface.GetIsoCurve(&value, nullptr, constantU, iso), 0);
    Interval range;
    iso->GetInterval(range);
    Point3 head;
    Point3 tail;
    EXPECT_EQ(iso->EvaluatePoint(range.min, nullptr, 1, head), 0);
    EXPECT_EQ(iso->EvaluatePoint(range.max, nullptr, 1, tail), 0);
    if (Point3Distance(head, from) > Point3Distance(tail, from)) {
        EXPECT_EQ(iso->Reverse(), 0);
    }
    return iso;
}

// One iso B-spline face on a surface over [0, 1]^2: corner k at the meeting
// of the boundaries of sides k - 1 and k, side k an edge along the iso curve
// of its boundary (against the loop when flipped). Vertices and edges of
// `pool` at the same places are used instead of new ones.
struct IsoFace {
    SurfacePtr surface;
    std::uint32_t code = 0;
    std::array<VertexPtr, 4> corners;
    std::array<EdgeRef, 4> edges;
    std::array<CoEdgeRef, 4> coedges;
    FaceRef face;
    RkgCountedPtr<RkXKIsoBSplineSurface> xk;
};

struct Pool {
    std::vector<VertexPtr> vertices;
    std::vector<EdgeRef> edges;
};

IsoFace BuildIsoFace(const SurfacePtr& surface, std::uint32_t code, Pool& pool,
                     const std::array<bool, 4>& flipped = {false, false, false, false}) {
    IsoFace f;
    f.surface = surface;
    f.code = code;
    const std::array<std::uint32_t, 4> m = Boundaries(code);
    for (std::uint32_t k = 0; k < 4; ++k) {
        const Point3 p = At(*surface, CornerOf(m[(k + 3) % 4], m[k]));
        for (const VertexPtr& v : pool.vertices) {
            if (Point3Distance(PointOf(v), p) < 1e-9) {
                f.corners[k] = v;
            }
        }
        if (f.corners[k].IsNull()) {
            f.corners[k] = xktest::Vertex(p);
            pool.vertices.push_back(f.corners[k]);
        }
    }
    LoopRef loop(new RkLoop(1));
    for (std::uint32_t k = 0; k < 4; ++k) {
        const VertexPtr& from = f.corners[k];
        const VertexPtr& to = f.corners[(k + 1) % 4];
        std::uint8_t orientation = 1;
        for (const EdgeRef& e : pool.edges) {
            if (e->StartVertex() == from && e->EndVertex() == to) {
                f.edges[k] = e;
            } else if (e->StartVertex() == to && e->EndVertex() == from) {
                f.edges[k] = e;
                orientation = 0;
            }
        }
        if (f.edges[k].IsNull()) {
            CurvePtr curve = SideCurve(*surface, m[k], PointOf(from));
            const bool flip = flipped[k];
            if (flip) {
                EXPECT_EQ(curve->Reverse(), 0);
            }
            f.edges[k] = EdgeRef(new RkEdge(flip ? to : from, flip ? from : to, curve.GetPointer(),
                                            curve->GetInterval(), 1e-6));
            orientation = flip ? 0 : 1;
            pool.edges.push_back(f.edges[k]);
        }
        f.coedges[k] = xktest::Use(f.edges[k], orientation);
        EXPECT_EQ(loop->AddCoEdge(f.coedges[k]), 0);
    }
    f.face = FaceRef(new RkFace(surface.GetPointer()));
    f.face->AddLoop(loop);
    f.xk = RkgCountedPtr<RkXKIsoBSplineSurface>(new RkXKIsoBSplineSurface());
    f.xk->firstBoundaryLowBit = code & 1u;
    f.xk->firstBoundaryHighBit = (code >> 1) & 1u;
    f.xk->ascendingBoundaries = (code >> 2) & 1u;
    return f;
}

// A body of one shell of the faces, converted as the writer's conversion
// does for iso faces (numbering, preparation, encoding), written, and read
// back through ReadCompressedBrep.
struct Written {
    std::vector<std::uint8_t> bytes;
    std::int32_t result = -2;
    std::uint32_t vertices = 0;
    std::uint32_t edges = 0;
    bool prepared = true;
};

Written WriteIsoBody(std::vector<IsoFace*> faces, const std::function<void(IsoFace&)>& beforeWrite = {}) {
    Written out;
    RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
    context->SetTolerance(kT);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    RkgCountedPtr<RkConnex> connex(new RkConnex());
    RkgCountedPtr<RkShell> shell(new RkShell(0));
    for (IsoFace* f : faces) {
        EXPECT_EQ(shell->AddFace(f->face, 1), 0);
    }
    connex->AddShell(shell);
    body->AddConnex(connex);
    EXPECT_EQ(body->SetTopoContext(context), 0);
    xktest::MemoryWrite w;
    w.xk().toleranceFactor = 1;
    if (GetXKWriteVersion() >= 6300) {
        w.BodyPart();
    }
    {
        RkXKBrepDataWriter writer(&w.xk(), body.GetPointer());
        RkMapPtrToPtr coedgeFaces(10);
        for (IsoFace* f : faces) {
            EXPECT_EQ(SetXKAttachment(f->face.GetPointer(), f->xk.GetPointer()), 0);
            EXPECT_TRUE(f->xk->EncodeSurface(f->surface.GetPointer()));
            EXPECT_EQ(CreateXKEdgesOfIsoFace(writer, &f->face, coedgeFaces), 0);
            out.prepared = out.prepared && f->xk->PrepareFace(f->face.GetPointer(), 1);
            if (beforeWrite) {
                beforeWrite(*f);
            }
        }
        writer.isoEdgeCount = writer.xkEdgeCount;
        writer.isoVertexCount = writer.xkVertexCount;
        out.vertices = writer.xkVertexCount;
        out.edges = writer.xkEdgeCount;
        out.result = out.prepared ? WriteBrepData(writer, 0) : -1;
    }
    out.bytes = w.Bytes();
    // The layout published is the one written from 6300 (with the body's
    // part in front); older bodies read back at their version.
    if (out.result == 0 && GetXKWriteVersion() >= 6300) {
        const xkwalk::WalkCounts c = xktest::ExpectBodyWalksToItsLastBit(out.bytes, true);
        EXPECT_EQ(c.faces, faces.size());
        EXPECT_EQ(c.isoFlagsSet, faces.size());
        EXPECT_EQ(c.newVertices[0] + c.newVertices[1], out.vertices) << "every vertex once in full";
        EXPECT_EQ(c.newCurves[0] + c.newCurves[1], out.edges) << "every edge once in full";
    }
    return out;
}

const RkShell& ShellOf(const xktest::BodyRead& r) { return *r.body->Connexes().data[0]->Shells().data[0]; }

// The largest distance from 100 samples of the first curve to the second.
double CurveDistance(const RkgCurve& a, const RkgCurve& b) {
    Interval ra;
    a.GetInterval(ra);
    const Interval rb = b.GetInterval();
    const double tolerance = 1e-9;
    double largest = 0.0;
    for (int i = 0; i < 100; ++i) {
        Point3 pa;
        EXPECT_EQ(a.EvaluatePoint(ra.min + i / 99.0 * (ra.max - ra.min), nullptr, 1, pa), 0);
        RkgArray<CurveProjectionResult> feet;
        EXPECT_EQ(b.ProjectPoint(rb, pa, 0, nullptr, &tolerance, 0, feet), 0);
        if (feet.size == 0) {
            ADD_FAILURE() << "no foot";
            return 1e300;
        }
        largest = std::fmax(largest, feet.data[0].distance);
    }
    return largest;
}

// The read face against the written one: the surface within t, the loop of
// four coedges, each on the right boundary from corner k to corner k + 1,
// its edge curve within t of the written side, and the side code on key 109.
void ExpectReadFace(const RkFace& read, const IsoFace& written) {
    ASSERT_FALSE(read.Surface().IsNull());
    ASSERT_EQ(read.Loops().size, 1u);
    const RkLoop& loop = *read.Loops().data[0];
    ASSERT_EQ(loop.CoEdges().size, 4u);
    const std::array<std::uint32_t, 4> m = Boundaries(written.code);
    for (std::uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const RkCoEdge& coedge = *loop.CoEdges().data[k];
        ASSERT_FALSE(coedge.Edge().IsNull());
        const bool forward = coedge.GetOrientationWithLoop() == 1;
        const Point3 from = PointOf(forward ? coedge.StartVertex() : coedge.EndVertex());
        const Point3 to = PointOf(forward ? coedge.EndVertex() : coedge.StartVertex());
        // Vertices on the grid t / 100.
        EXPECT_LE(Point3Distance(from, PointOf(written.corners[k])), kT / 100.0);
        EXPECT_LE(Point3Distance(to, PointOf(written.corners[(k + 1) % 4])), kT / 100.0);
        ASSERT_FALSE(coedge.Curve3d().IsNull());
        EXPECT_LE(CurveDistance(*coedge.Curve3d(), *written.coedges[k]->Curve3d()), kT);
        EXPECT_LE(CurveDistance(*written.coedges[k]->Curve3d(), *coedge.Curve3d()), kT);
        // A new side's UV segment runs on its boundary from corner k on.
        if (!coedge.CurveUV().IsNull()) {
            Point2 a;
            Point2 b;
            ASSERT_EQ(coedge.EvaluateStartPoint(a), 0);
            ASSERT_EQ(coedge.EvaluateEndPoint(b), 0);
            const Point2 ca = CornerOf(m[(k + 3) % 4], m[k]);
            const Point2 cb = CornerOf(m[k], m[(k + 1) % 4]);
            EXPECT_NEAR(a.x, ca.x, 1e-12);
            EXPECT_NEAR(a.y, ca.y, 1e-12);
            EXPECT_NEAR(b.x, cb.x, 1e-12);
            EXPECT_NEAR(b.y, cb.y, 1e-12);
        }
    }
    const RkgCountedPtr<RkgAdditionalData> entry = read.GetAdditionalData(kRkIsoFaceReadKey);
    ASSERT_NE(entry.GetPointer(), nullptr);
    const auto* values = static_cast<const RkgAdditionalDataBaseTypes*>(entry.GetPointer());
    ASSERT_EQ(values->words.size, 1u);
    EXPECT_EQ(values->words.data[0], written.code);
}

class XKIsoBSplineFaceTest : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKToleranceState(kT);
    }
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
};

TEST_F(XKIsoBSplineFaceTest, TheSideCodePutsTheSidesOnTheirBoundaries) {
    struct Row {
        std::uint32_t code;
        std::array<std::uint32_t, 4> boundaries;
        std::array<bool, 4> flipped;
    };
    const Row rows[] = {
        {1 + 2 + 4, {3, 0, 1, 2}, {false, false, false, false}},
        {0, {0, 3, 2, 1}, {false, true, false, true}},
        {4, {0, 1, 2, 3}, {true, false, false, false}},
        {2 + 0, {2, 1, 0, 3}, {false, false, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(Boundaries(row.code), row.boundaries);
        Pool pool;
        IsoFace f = BuildIsoFace(Wavy(), row.code, pool, row.flipped);
        const Written out = WriteIsoBody({&f});
        ASSERT_EQ(out.result, 0);
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(f.xk->sideKinds[k], 1u) << "the wavy boundaries are iso curves";
            EXPECT_EQ(f.xk->sideEdgeIndices[k], 0xFFFFFFFFu);
            Point3 grid;
            QuantizePoint3(grid, PointOf(f.corners[k]), kT / 100.0);
            EXPECT_EQ(Point3Distance(f.xk->cornerPoints[k], grid), 0.0);
        }
        xktest::BodyRead r(out.bytes);
        ASSERT_EQ(r.Read(), 1u);
        ASSERT_EQ(ShellOf(r).Faces().size, 1u);
        ExpectReadFace(*ShellOf(r).Faces().data[0], f);
        EXPECT_EQ(r.xk().isoVertexCounter, 4u);
    }
}

// Two faces sharing a side, in the layouts with the base data in the
// record (below 5073), without closure flags (below 5096) and without iso
// counts, whose edges and vertices share one numbering (below 5298).
TEST_F(XKIsoBSplineFaceTest, OlderLayoutsReadBack) {
    for (const std::uint32_t version : {5072u, 5095u, 5297u, 6299u}) {
        SCOPED_TRACE(version);
        const palvex::detail::XKWriteVersionScope scope(version);
        Pool pool;
        // The second face runs the first one's sides the other way round:
        // four references and no vertex record.
        IsoFace a = BuildIsoFace(Wavy(0.0), 4, pool);
        IsoFace b = BuildIsoFace(Wavy(0.0), 0, pool);
        b.face->SetName(u"second");
        const std::array<std::uint32_t, 4> m = Boundaries(0);
        for (std::uint32_t k = 0; k < 4; ++k) {
            ASSERT_EQ(b.edges[k], a.edges[m[k]]) << "side " << k << " is the first face's side on its boundary";
        }
        const Written out = WriteIsoBody({&a, &b});
        ASSERT_EQ(out.result, 0);
        xktest::BodyRead r(out.bytes, version);
        ASSERT_EQ(r.Read(), 1u) << palvex::detail::LastReadError().file << ":" << palvex::detail::LastReadError().line;
        const RkShell& shell = ShellOf(r);
        ASSERT_EQ(shell.Faces().size, 2u);
        ExpectReadFace(*shell.Faces().data[0], a);
        ExpectReadFace(*shell.Faces().data[1], b);
        ASSERT_NE(shell.Faces().data[1]->GetName(), nullptr);
        EXPECT_EQ(std::u16string(shell.Faces().data[1]->GetName()), u"second");
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(b.xk->sideEdgeIndices[k], m[k]);
            EXPECT_EQ(shell.Faces().data[1]->Loops().data[0]->CoEdges().data[k]->Edge().GetPointer(),
                      shell.Faces().data[0]->Loops().data[0]->CoEdges().data[m[k]]->Edge().GetPointer())
                << k;
        }
        EXPECT_EQ(out.vertices, 4u);
    }
}

TEST_F(XKIsoBSplineFaceTest, LineAndCircleSidesRoundTrip) {
    Pool pool;
    IsoFace f = BuildIsoFace(QuarterCylinder(), 4, pool);
    const Written out = WriteIsoBody({&f});
    ASSERT_EQ(out.result, 0);
    // u = const boundaries are straight (along z), v = const ones arcs.
    const std::array<std::uint16_t, 4> kinds = {0, 2, 0, 2};
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(f.xk->sideKinds[k], kinds[k]) << k;
        EXPECT_EQ(f.xk->sideCircles[k].IsNull(), kinds[k] != 2) << k;
    }
    xktest::BodyRead r(out.bytes);
    ASSERT_EQ(r.Read(), 1u);
    const RkFace& read = *ShellOf(r).Faces().data[0];
    ExpectReadFace(read, f);
    const RkLoop& loop = *read.Loops().data[0];
    EXPECT_TRUE(loop.CoEdges().data[0]->Curve3d()->IsOfType(RkgTypeLine));
    EXPECT_TRUE(loop.CoEdges().data[1]->Curve3d()->IsOfType(RkgTypeCircle));
}

TEST_F(XKIsoBSplineFaceTest, ASharedSideIsAReferenceAndItsCornersReadNoVertex) {
    Pool pool;
    // Face a's side on u = 1 (boundary 2) is face b's side on u = 0.
    IsoFace a = BuildIsoFace(Wavy(0.0), 4, pool);
    // Row 0 of b's net is row 3 of a's.
    const SurfacePtr next = Patch(3, [](std::uint32_t i, std::uint32_t j) {
        const double z3[4] = {0.05, -0.2, 0.1, 0};
        return Point3(1.0 + i / 3.0, j / 3.0 + 0.05 * 9, i == 0 ? z3[j] : 0.1 * i * j);
    });
    IsoFace b = BuildIsoFace(next, 4, pool);
    ASSERT_EQ(b.edges[0], a.edges[2]) << "the test faces share one edge";
    const Written out = WriteIsoBody({&a, &b});
    ASSERT_EQ(out.result, 0);
    EXPECT_EQ(b.xk->sideEdgeIndices[0], 2u);
    EXPECT_EQ(out.vertices, 6u);
    EXPECT_EQ(out.edges, 7u);
    xktest::BodyRead r(out.bytes);
    ASSERT_EQ(r.Read(), 1u);
    // Face b's corners 0 and 1 come from the shared edge: two records only.
    EXPECT_EQ(r.xk().isoVertexCounter, 6u);
    const RkShell& shell = ShellOf(r);
    ASSERT_EQ(shell.Faces().size, 2u);
    ExpectReadFace(*shell.Faces().data[0], a);
    ExpectReadFace(*shell.Faces().data[1], b);
    const RkCoEdge& side2 = *shell.Faces().data[0]->Loops().data[0]->CoEdges().data[2];
    const RkCoEdge& side0 = *shell.Faces().data[1]->Loops().data[0]->CoEdges().data[0];
    EXPECT_EQ(side0.Edge().GetPointer(), side2.Edge().GetPointer());
    EXPECT_NE(side0.GetOrientationWithLoop(), side2.GetOrientationWithLoop());
    EXPECT_EQ(side0.GetNeighbour(), &side2);
}

TEST_F(XKIsoBSplineFaceTest, AStraightSideBetweenCoincidentCornersIsAPoint) {
    // Row 0 collapsed: the side on u = 0 runs from a corner to itself.
    const SurfacePtr cone = Patch(3, [](std::uint32_t i, std::uint32_t j) {
        return i == 0 ? Point3(0, 0, 1) : Point3(i / 3.0, (j / 3.0 - 0.5) * i / 3.0, 1 - i / 3.0);
    });
    Pool pool;
    IsoFace f = BuildIsoFace(cone, 4, pool);
    ASSERT_EQ(f.corners[0], f.corners[1]) << "the collapsed side starts and ends at one vertex";
    // The shape test takes a point for no line (an iso side); a record that
    // says straight there reads as a point, not as a line.
    const Written out = WriteIsoBody({&f}, [](IsoFace& face) {
        EXPECT_EQ(face.xk->sideKinds[0], 1u);
        face.xk->sideKinds[0] = 0;
    });
    ASSERT_EQ(out.result, 0);
    xktest::BodyRead r(out.bytes);
    ASSERT_EQ(r.Read(), 1u);
    const RkFace& read = *ShellOf(r).Faces().data[0];
    const RkCoEdge& side = *read.Loops().data[0]->CoEdges().data[0];
    ASSERT_FALSE(side.Curve3d().IsNull());
    EXPECT_FALSE(side.Curve3d()->IsOfType(RkgTypeLine));
    Interval range;
    side.Curve3d()->GetInterval(range);
    for (const double s : {range.min, 0.5 * (range.min + range.max), range.max}) {
        Point3 p;
        ASSERT_EQ(side.Curve3d()->EvaluatePoint(s, nullptr, 1, p), 0);
        EXPECT_LE(Point3Distance(p, Point3(0, 0, 1)), kT / 100.0);
    }
    EXPECT_EQ(side.StartVertex(), side.EndVertex());
}

TEST_F(XKIsoBSplineFaceTest, OnlyFacesOfOneLoopOfFourNumberedSidesArePrepared) {
    // Three and five coedges.
    for (const std::uint32_t n : {3u, 5u}) {
        SCOPED_TRACE(n);
        std::vector<VertexPtr> v;
        for (std::uint32_t k = 0; k < n; ++k) {
            v.push_back(xktest::Vertex(Point3(std::cos(k * 6.28 / n), std::sin(k * 6.28 / n), 0)));
        }
        LoopRef loop(new RkLoop(1));
        for (std::uint32_t k = 0; k < n; ++k) {
            CoEdgeRef c = xktest::Use(xktest::LineEdge(v[k], v[(k + 1) % n]), 1);
            EXPECT_EQ(loop->AddCoEdge(c), 0);
        }
        FaceRef face(new RkFace(Wavy().GetPointer()));
        face->AddLoop(loop);
        RkXKIsoBSplineSurface xk;
        EXPECT_FALSE(xk.PrepareFace(face.GetPointer(), 1));
    }
    {
        // An edge without XK edge.
        Pool pool;
        IsoFace f = BuildIsoFace(Wavy(), 4, pool);
        EXPECT_FALSE(f.xk->PrepareFace(f.face.GetPointer(), 1));
    }
    {
        // A seam: sides 1 and 3 on one edge, which side 1 codes. The read
        // defines the face's own sides after its references, so side 3
        // could never be read.
        Pool pool;
        IsoFace f = BuildIsoFace(Wavy(), 4, pool);
        f.coedges[3]->SetEdge(f.edges[1]);
        f.coedges[3]->SetOrientationWithLoop(0);
        RkXKNumbering numbering;
        RkMapPtrToPtr map(10);
        EXPECT_EQ(SetXKAttachment(f.face.GetPointer(), f.xk.GetPointer()), 0);
        EXPECT_EQ(CreateXKEdgesOfIsoFace(numbering, &f.face, map), 0);
        EXPECT_FALSE(f.xk->PrepareFace(f.face.GetPointer(), 1));
        SetXKAttachment(f.face.GetPointer(), nullptr);
    }
}

// The side's own curve misses the arc by ten times t, the neighbour's UV
// curve on its plane is the arc itself: the side is coded as that circle.
TEST_F(XKIsoBSplineFaceTest, ACircleOfTheNeighboursUVCurveCodesTheSideAsACircle) {
    const double r = 1.0;
    const double w = std::sqrt(0.5);
    Pool pool;
    IsoFace f = BuildIsoFace(Wavy(), 4, pool);
    // Side 0 becomes an arc from (r, 0, 0) to (0, r, 0), bulged off by 10 t.
    static_cast<RkUniqueVertex&>(*f.corners[0]).SetPoint(Point3(r, 0, 0));
    static_cast<RkUniqueVertex&>(*f.corners[1]).SetPoint(Point3(0, r, 0));
    CurvePtr bulged;
    const double k = 4.0 / 3.0 * std::tan(3.14159265358979 / 8.0) * (r + 10 * kT);
    ASSERT_EQ(MakeBSplineCurve(ArrayOf<Point3>({Point3(r, 0, 0), Point3(r, k, 0), Point3(k, r, 0), Point3(0, r, 0)}),
                               nullptr, ArrayOf<double>({0, 1}), ArrayOf<std::uint32_t>({4, 4}), 3, 3, 0, bulged),
              0);
    f.edges[0]->SetCurve(bulged.GetPointer());
    RkgAxis2Placement fitted;
    double radius = 0.0;
    ASSERT_FALSE(IsCurveCircular(*bulged, kT, 30, fitted, radius, nullptr, 1)) << "the side's own curve is no circle";
    // The neighbour on the plane z = 0: its UV curve the exact quarter arc.
    CurvePtr uvArc;
    const RkgArray<double> weights = ArrayOf<double>({1, w, 1});
    ASSERT_EQ(MakeBSplineCurve(ArrayOf<Point3>({Point3(0, r, 0), Point3(r, r, 0), Point3(r, 0, 0)}), &weights,
                               ArrayOf<double>({0, 1}), ArrayOf<std::uint32_t>({3, 3}), 2, 2, 0, uvArc),
              0);
    CoEdgeRef neighbour = xktest::Use(f.edges[0], 0, f.coedges[0].GetPointer());
    neighbour->SetCurveUVAndOrientation(uvArc.GetPointer(), 1);
    const FaceRef plane = xktest::FaceOf(palvex::test::Plane().GetPointer(), {xktest::LoopOf({neighbour})});
    RkXKNumbering numbering;
    RkMapPtrToPtr map(10);
    ASSERT_EQ(SetXKAttachment(f.face.GetPointer(), f.xk.GetPointer()), 0);
    ASSERT_EQ(CreateXKEdgesOfIsoFace(numbering, &f.face, map), 0);
    ASSERT_TRUE(f.xk->PrepareFace(f.face.GetPointer(), 1));
    EXPECT_EQ(f.xk->sideKinds[0], 2u);
    ASSERT_FALSE(f.xk->sideCircles[0].IsNull());
    const auto* circle = dynamic_cast<const RkXKClassicalCircle*>(f.xk->sideCircles[0].GetPointer());
    ASSERT_NE(circle, nullptr);
    EXPECT_LE(Point3Distance(circle->centre, Point3(0, 0, 0)), kT);
    EXPECT_EQ(circle->standalone, 0u) << "the record gives the ends";
    SetXKAttachment(f.face.GetPointer(), nullptr);
}

// A surface cut down to part of its net would read back on the whole net,
// its sides on the net's bounds: only the analytic form takes it.
TEST_F(XKIsoBSplineFaceTest, OnlyASurfaceOverItsWholeNetIsEncodedAsAnIsoFace) {
    const SurfacePtr whole = Wavy();
    SurfacePtr part;
    ASSERT_EQ(whole->Copy(part), 0);
    ASSERT_EQ(part->SetDomain(Box2(Point2(0.0, 0.0), Point2(0.5, 1.0))), 0);
    RkXKIsoBSplineSurface iso;
    EXPECT_TRUE(iso.EncodeSurface(whole.GetPointer()));
    EXPECT_FALSE(iso.EncodeSurface(part.GetPointer()));
    RkXKAnaBSplineSurface analytic;
    EXPECT_TRUE(analytic.EncodeSurface(part.GetPointer()));
    SurfacePtr swapped;
    ASSERT_EQ(whole->Copy(swapped), 0);
    ASSERT_EQ(swapped->SwapUV(), 0);
    EXPECT_TRUE(iso.EncodeSurface(swapped.GetPointer())) << "exchanged parameters still cover the net";
}

TEST_F(XKIsoBSplineFaceTest, ARecordNeedsOneLoopOfFourSidesBeforeItsData) {
    std::vector<VertexPtr> v;
    for (int k = 0; k < 3; ++k) {
        v.push_back(xktest::Vertex(Point3(k, k * k, 0)));
    }
    LoopRef loop(new RkLoop(1));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(loop->AddCoEdge(xktest::Use(xktest::LineEdge(v[k], v[(k + 1) % 3]), 1)), 0);
    }
    FaceRef face(new RkFace(Wavy().GetPointer()));
    face->AddLoop(loop);
    RkXKIsoBSplineSurface xk;
    ASSERT_TRUE(xk.EncodeSurface(Wavy().GetPointer()));
    const std::string bits = xktest::BitsOf(
        xktest::Written([&](RkXKSerialization& w) { EXPECT_EQ(xk.Write(face.GetPointer(), 1, w, nullptr), 0u); }));
    EXPECT_EQ(bits.substr(0, 5), "00111");
    EXPECT_EQ(bits.find('1', 5), std::string::npos) << "nothing after the type code";
}

}  // namespace

namespace {

// Cut anywhere, a body of two iso B-spline faces fails with a status,
// never reads past its bits and leaves no read state behind.
TEST_F(XKIsoBSplineFaceTest, ABodyCutShortFailsWithAStatus) {
    Pool pool;
    IsoFace a = BuildIsoFace(QuarterCylinder(), 4, pool);
    IsoFace b = BuildIsoFace(Wavy(5.0), 0, pool);
    const Written out = WriteIsoBody({&a, &b});
    ASSERT_EQ(out.result, 0);
    {
        xktest::BodyRead whole(out.bytes);
        ASSERT_EQ(whole.Read(), 1u);
    }
    for (std::size_t size = 0; size + 1 < out.bytes.size(); ++size) {
        SCOPED_TRACE(size);
        xktest::BodyRead r(std::vector<std::uint8_t>(out.bytes.begin(), out.bytes.begin() + size));
        EXPECT_EQ(r.Read(), 0u);
        EXPECT_NE(r.stream.GetStatus(), 0u);
        EXPECT_EQ(GetFaceSenseMap(), nullptr);
        EXPECT_EQ(r.xk().faceMode, -1);
    }
}

}  // namespace
