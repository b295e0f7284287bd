// The stripe road's promise on every surface kind: each triangle within the
// chord height of its face's exact surface, measured at its centroid, edge
// midpoints and corners by projecting onto the surface; no zero-area
// triangle; and edges shared by two faces meshed on the same points from both
// sides.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "support/AnalyticFaceBuilders.h"
#include "support/SessionTest.h"
#include "support/SurfaceDistance.h"
#include "support/SurfaceNets.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/loops/EdgeBendSpacing.h"

namespace palvex::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Which mesh edges may be used by one triangle only: none on a closed solid,
// those on the outer square of a face grid, any on a set of open faces.
enum class Border { Closed, Square, Open };

struct Body {
    RkgCountedPtr<RkBrepModel> model;
    Border border = Border::Open;
    // The side of the square for Border::Square.
    double side = 0.0;
    // Keeps what the model points to (builders' contexts, loaded files).
    SolidFixture solid;
    RkgCountedPtr<RkModelFile> file;
};

Body FromSolid(const SolidFixture& solid, Border border, double side = 0.0) {
    Body body;
    body.solid = solid;
    body.border = border;
    body.side = side;
    RkBrepModel* made = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(solid.data.GetPointer(), 0, made), 0);
    body.model = RkgCountedPtr<RkBrepModel>(made);
    return body;
}

Body FromFace(const AnalyticFace& face) {
    SolidFixture solid;
    solid.context = face.context;
    solid.data = face.data;
    solid.faces = {face.face};
    return FromSolid(solid, Border::Open);
}

RkgAxis2Placement Frame() {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return frame;
}

RkgArray<double> ClampedKnots(std::uint32_t degree, std::initializer_list<double> inner) {
    RkgArray<double> knots;
    for (std::uint32_t i = 0; i <= degree; ++i) {
        knots.Append(0.0);
    }
    for (const double k : inner) {
        knots.Append(k);
    }
    for (std::uint32_t i = 0; i <= degree; ++i) {
        knots.Append(1.0);
    }
    return knots;
}

// Our face over the whole domain of a net's surface.
Body NetFace(const SurfaceNet& net) {
    SurfacePtr surface;
    EXPECT_EQ(MakeNetSurface(net, surface), 0);
    return FromFace(FaceOnBox(surface, surface->GetDomain()));
}

Body RationalFace() { return NetFace(RationalPatchNet()); }

Body TubeClosedInU() { return NetFace(TubeNet()); }

// The same tube as a file's B-rep has it: iso-curve edges, no UV curves, the
// seam edge used twice.
Body IsoCurveTubeClosedInU() {
    SurfacePtr surface;
    EXPECT_EQ(MakeNetSurface(TubeNet(), surface), 0);
    AnalyticFace face;
    EXPECT_TRUE(IsoCurveTube(surface, face));
    return FromFace(face);
}

CurvePtr CubicCurve(std::initializer_list<Point3> points) {
    RkgArray<Point3> poles;
    for (const Point3& p : points) {
        poles.Append(p);
    }
    CurvePtr curve;
    EXPECT_EQ(MakeBSplineCurveFromKnots(poles, nullptr, ClampedKnots(3, {}), 3, 3, curve), 0);
    return curve;
}

// The tube closed in u capped by two plane discs: a closed solid whose rims
// the tube's band splits and the discs, which have no grid of their own to
// check, must take the same points.
Body CappedTube() {
    SurfacePtr surface;
    EXPECT_EQ(MakeNetSurface(TubeNet(), surface), 0);
    // The tube's iso-line u = 0: its first poles, of weight 1.
    const CurvePtr seam =
        CubicCurve({Point3(1.0, 0, 0), Point3(1.4, 0, 2.0 / 3.0), Point3(0.7, 0, 4.0 / 3.0), Point3(1.0, 0, 2.0)});
    return FromSolid(ClosedSolidBetweenCircles(1.0, 1.0, 2.0, surface, seam), Border::Closed);
}

// The surface's domain with its open (far-reaching) sides cut to [0, 2].
Box2 BoundedDomain(const RkgSurface& surface) {
    Box2 box = surface.GetDomain();
    if (!(box.max.x - box.min.x < 100.0)) {
        box.min.x = 0.0;
        box.max.x = 2.0;
    }
    if (!(box.max.y - box.min.y < 100.0)) {
        box.min.y = 0.0;
        box.max.y = 2.0;
    }
    return box;
}

// A cubic profile in the xz plane, bulging out and in, turned three
// quarters of a turn about z.
Body RevolutionFace() {
    const CurvePtr profile =
        CubicCurve({Point3(1.0, 0, 0), Point3(1.8, 0, 0.8), Point3(0.6, 0, 1.6), Point3(1.2, 0, 2.4)});
    SurfacePtr surface(new RkgSurfOfRevolution(Frame(), profile.GetPointer()));
    Box2 box = surface->GetDomain();
    box.max.x = box.min.x + 0.75 * (box.max.x - box.min.x);
    return FromFace(FaceOnBox(surface, box));
}

// An S-shaped cubic swept along z.
Body ExtrusionFace() {
    const CurvePtr base = CubicCurve({Point3(0, 0, 0), Point3(1, 1.5, 0), Point3(2, -1.5, 0), Point3(3, 0, 0)});
    SurfacePtr surface;
    EXPECT_EQ(MakeSurfOfExtrusion(base.GetPointer(), Point3(0, 0, 1), surface), 0);
    return FromFace(FaceOnBox(surface, BoundedDomain(*surface)));
}

// A bicubic dome over [0, 2]^2 moved 0.2 along its normals.
Body OffsetFace() {
    RkgArray<Point3> net;
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            const bool inner = a > 0 && a < 3 && b > 0 && b < 3;
            net.Append(Point3(2.0 * a / 3.0, 2.0 * b / 3.0, inner ? 0.6 + 0.1 * a : 0.0));
        }
    }
    SurfacePtr dome;
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, ClampedKnots(3, {}), ClampedKnots(3, {}), 3, 3, dome), 0);
    SurfacePtr surface(new RkgOffsetSurface(dome.GetPointer(), 0.2));
    return FromFace(FaceOnBox(surface, surface->GetDomain()));
}

// A cone of base radius 1 and semi-angle 20 degrees over v in [0, 1.5].
Body ConeFace() {
    SurfacePtr surface;
    EXPECT_EQ(MakeCone(Frame(), 1.0, 20.0, surface), 0);
    Box2 box = surface->GetDomain();
    box.min.y = 0.0;
    box.max.y = 1.5;
    return FromFace(FaceOnBox(surface, box));
}

// The plate with its two round holes, their loops UV circles run
// clockwise.
Body PlateWithHoles() {
    SurfacePtr surface;
    EXPECT_EQ(MakeNetSurface(PlateNet(), surface), 0);
    AnalyticFace built = FaceOnBox(surface, surface->GetDomain());
    for (std::size_t h = 0; h < 2; ++h) {
        CurvePtr circle;
        EXPECT_EQ(MakePlateHoleCircle(h, circle), 0);
        LoopPtr hole(new RkLoop(0));
        EXPECT_EQ(hole->AddCoEdge(CoEdge(Edge(), circle.GetPointer())), 0);
        EXPECT_EQ(built.face->AddLoop(hole), 0);
    }
    return FromFace(built);
}

// A face of a sphere of radius 2 over a box of its degrees: a hemisphere up
// to its pole, or a patch between parallels and meridians.
Body SphereFace(const Box2& box) {
    SurfacePtr surface;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), 2.0, surface), 0);
    return FromFace(FaceOnBox(surface, box));
}

bool ReadPrc(const std::string& path, RkModelFile& model) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::uint32_t status = 0;
    {
        RkDeserializationContext context;
        RkgFileInputSource source(file);
        RkDeserialization stream(&source);
        stream.SetReadContext(&context);
        (void)model.ReadPRC(stream);
        status = stream.GetStatus();
    }
    std::fclose(file);
    return status == 0;
}

// Every B-rep model of a fixture file, in part order.
std::vector<Body> FixtureBodies(const char* name) {
    std::vector<Body> bodies;
    RkgCountedPtr<RkModelFile> file(new RkModelFile);
    const std::string path = std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name;
    EXPECT_TRUE(ReadPrc(path, *file)) << name;
    const RkProductOccurenceList& roots = file->ProductOccurences();
    std::vector<const RkProductOccurence*> walk;
    for (std::uint32_t r = 0; r < roots.size; ++r) {
        walk.push_back(roots.data[r].GetPointer());
    }
    for (std::size_t w = 0; w < walk.size(); ++w) {
        const RkProductOccurence* occurrence = walk[w];
        for (std::uint32_t s = 0; s < occurrence->Sons().size; ++s) {
            walk.push_back(occurrence->Sons().data[s].GetPointer());
        }
        const RkPartDefinition* part = occurrence->GetPartDefinition();
        for (std::uint32_t i = 0; part != nullptr && i < part->RepresentationItems().size; ++i) {
            RkRepresentationItem* item = part->RepresentationItems().data[i].GetPointer();
            if (item != nullptr && item->GetPRCType() == 232) {
                Body body;
                body.model = RkgCountedPtr<RkBrepModel>(static_cast<RkBrepModel*>(item));
                body.file = file;
                bodies.push_back(body);
            }
        }
    }
    return bodies;
}

// One body's tessellation at the chord height and 0.5 rad, each face then
// triangulated on its surface.
struct Meshed {
    RkGraphicParameters parameters;
    RkgArray<RkFace*> faces;
    bool good = false;
};

void Tessellate(RkBrepModel& model, double chordHeight, Meshed& out) {
    out.parameters = RkGraphicParameters();
    out.parameters.ChordHeight = chordHeight;
    out.parameters.Angle = 0.5 * 180.0 / kPi;
    out.parameters.Options = RkGraphicParameters::kFirstPass | RkGraphicParameters::kSecondPass;
    out.good = model.GetTessellation(out.parameters) == 0;
    if (!out.good) {
        return;
    }
    static_cast<const RkBrepData*>(model.GetBrepData())->GetFaces(out.faces, nullptr);
    const RkgArray<RkgCountedPtr<RkTessData>>& items = out.parameters.Results->Items;
    out.good = items.size == out.faces.size;
    for (std::uint32_t i = 0; out.good && i < items.size; ++i) {
        RkTessData* item = items.data[i].GetPointer();
        out.good =
            item != nullptr && item->IsOfType(kRkSolidFaceTessDataType) &&
            static_cast<RkSolidFaceTessData*>(item)->Triangulate(out.faces.data[i]->Surface().GetPointer(), 0) == 0;
    }
}

Point3 PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index) {
    const float* c = pool.Coordinates.data + index;
    return Point3(c[0], c[1], c[2]);
}

double Distance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

double BoxDiagonal(const RkPoolOfPoints& pool) {
    Point3 lo(1e300, 1e300, 1e300);
    Point3 hi(-1e300, -1e300, -1e300);
    for (std::uint32_t i = 0; i + 2 < pool.Coordinates.size; i += 3) {
        const Point3 p = PoolPoint(pool, i);
        lo = Point3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Point3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return Distance(lo, hi);
}

struct Figures {
    double deviation = 0.0;
    std::uint32_t triangles = 0;
    std::uint32_t zeroArea = 0;
    std::uint32_t openEdges = 0;
    std::string worst;
};

Figures Measure(const Meshed& meshed, const Body& body, double diagonal) {
    Figures f;
    const RkArrayOfTessData& results = *meshed.parameters.Results;
    const RkPoolOfPoints& pool = *results.PoolOfPoints;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edgeUses;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        const RkgSurface& surface = *meshed.faces.data[i]->Surface();
        const Box2 domain = surface.GetDomain();
        std::map<std::uint32_t, Point2> feet;
        const auto footOf = [&](std::uint32_t index) -> const Point2* {
            auto found = feet.find(index);
            if (found == feet.end()) {
                Point2 uv;
                if (surface.ProjectPoint(PoolPoint(pool, index), uv, 0) != 0) {
                    return nullptr;
                }
                found = feet.emplace(index, uv).first;
            }
            return &found->second;
        };
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            std::uint32_t n[3];
            Point3 p[3];
            for (int k = 0; k < 3; ++k) {
                n[k] = face->triangles.data[t].corners[k].point;
                p[k] = PoolPoint(pool, n[k]);
            }
            ++f.triangles;
            const Point3 a(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
            const Point3 b(p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z);
            const double area = 0.5 * std::hypot(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
            if (!(area > 1e-12 * diagonal * diagonal)) {
                ++f.zeroArea;
            }
            for (int k = 0; k < 3; ++k) {
                const auto key = std::minmax(n[k], n[(k + 1) % 3]);
                ++edgeUses[{key.first, key.second}];
            }
            // Newton from each corner's foot; the smallest distance is the
            // surface's.
            const Point2* const guesses[3] = {footOf(n[0]), footOf(n[1]), footOf(n[2])};
            int worst = 0;
            const double d = TriangleSurfaceDeviation(surface, domain, p, guesses, &worst);
            if (d > f.deviation) {
                f.deviation = d;
                f.worst = "face " + std::to_string(i) + " triangle " + std::to_string(t) + " point " +
                          std::to_string(worst) + ", corners (" + std::to_string(p[0].x) + ", " +
                          std::to_string(p[0].y) + ", " + std::to_string(p[0].z) + ") (" + std::to_string(p[1].x) +
                          ", " + std::to_string(p[1].y) + ", " + std::to_string(p[1].z) + ") (" +
                          std::to_string(p[2].x) + ", " + std::to_string(p[2].y) + ", " + std::to_string(p[2].z) + ")";
            }
        }
    }
    const double slack = 1e-6 * diagonal;
    const auto onSquare = [&](const Point3& p) {
        return std::fabs(p.x) <= slack || std::fabs(p.y) <= slack || std::fabs(p.x - body.side) <= slack ||
               std::fabs(p.y - body.side) <= slack;
    };
    for (const auto& [edge, uses] : edgeUses) {
        const bool once = uses == 1;
        if (uses > 2 || (once && body.border == Border::Closed) ||
            (once && body.border == Border::Square &&
             !(onSquare(PoolPoint(pool, edge.first)) && onSquare(PoolPoint(pool, edge.second))))) {
            ++f.openEdges;
        }
    }
    return f;
}

struct Row {
    const char* name;
    std::function<std::vector<Body>()> make;
    // Chord heights to check besides the two shares of the diagonal.
    std::vector<double> heights = {};
};

std::vector<Body> One(Body body) { return {body}; }

class StripeChordHeight : public SessionTest {};

// Each row's bodies at 1% and 0.1% of their box's diagonal and at the row's
// own chord heights.
void CheckRows(const std::vector<Row>& rows) {
    SetTessGranularity(0.0);
    for (const Row& row : rows) {
        std::vector<Body> bodies = row.make();
        ASSERT_FALSE(bodies.empty()) << row.name;
        for (std::size_t b = 0; b < bodies.size(); ++b) {
            Body& body = bodies[b];
            ASSERT_FALSE(body.model.IsNull()) << row.name;
            Meshed coarse;
            Tessellate(*body.model, 0.05, coarse);
            ASSERT_TRUE(coarse.good) << row.name;
            const double diagonal = BoxDiagonal(*coarse.parameters.Results->PoolOfPoints);
            ASSERT_GT(diagonal, 0.0) << row.name;
            std::vector<double> heights{0.01 * diagonal, 0.001 * diagonal};
            heights.insert(heights.end(), row.heights.begin(), row.heights.end());
            for (const double h : heights) {
                Meshed meshed;
                Tessellate(*body.model, h, meshed);
                ASSERT_TRUE(meshed.good) << row.name << " body " << b << " h " << h;
                const Figures f = Measure(meshed, body, diagonal);
                SCOPED_TRACE(std::string(row.name) + " body " + std::to_string(b) + " h " + std::to_string(h));
                ::testing::Test::RecordProperty(
                    std::string(row.name) + "/" + std::to_string(b) + "/" + std::to_string(h / diagonal),
                    std::to_string(f.deviation / h) + "h " + std::to_string(f.triangles) + " triangles");
                EXPECT_GT(f.triangles, 0u);
                EXPECT_LE(f.deviation, h)
                    << f.deviation / h << " h, " << f.triangles << " triangles, worst at " << f.worst;
                EXPECT_EQ(f.zeroArea, 0u);
                EXPECT_EQ(f.openEdges, 0u);
            }
        }
    }
}

std::vector<Row> AllRows() {
    // Absolute chord heights every surface row is checked at too.
    const std::vector<double> heights{0.02, 0.01, 0.005, 0.002, 0.001};
    return {
        {"cylinder", [] { return One(FromSolid(ClosedCylinder(), Border::Closed)); }, heights},
        {"cone", [] { return One(ConeFace()); }, heights},
        {"sphere", [] { return One(FromSolid(UnitSphere(), Border::Closed)); }, heights},
        {"hemisphere", [] { return One(SphereFace(Box2(Point2(0, 0), Point2(360, 90)))); }, heights},
        {"sphere patch", [] { return One(SphereFace(Box2(Point2(20, -30), Point2(140, 50)))); }, heights},
        {"torus", [] { return One(FromSolid(Torus(2.0, 0.5), Border::Closed)); }, heights},
        {"bicubic grid 10x10", [] { return One(FromSolid(SquareGrid(10, true), Border::Square, 10.0)); }, heights},
        {"rational NURBS face", [] { return One(RationalFace()); }, heights},
        {"plate with holes", [] { return One(PlateWithHoles()); }, heights},
        {"face closed in u", [] { return One(TubeClosedInU()); }, heights},
        {"face closed in u, iso-curve edges", [] { return One(IsoCurveTubeClosedInU()); }, heights},
        {"tube capped by discs", [] { return One(CappedTube()); }, heights},
        {"surface of revolution", [] { return One(RevolutionFace()); }, heights},
        {"surface of extrusion", [] { return One(ExtrusionFace()); }, heights},
        {"offset surface", [] { return One(OffsetFace()); }, heights},
        {"brep_analytic.prc", [] { return FixtureBodies("brep_analytic.prc"); }, {0.01, 0.005, 0.002}},
        {"cube_and_curve.prc", [] { return FixtureBodies("cube_and_curve.prc"); }},
        {"disk_and_tube.prc", [] { return FixtureBodies("disk_and_tube.prc"); }, {0.0143, 0.0107, 0.0050, 0.0036}},
        {"brep_compressed.prc", [] { return FixtureBodies("brep_compressed.prc"); }},
    };
}

TEST_F(StripeChordHeight, EveryTriangleIsWithinTheChordHeightOfItsSurface) { CheckRows(AllRows()); }

// The steps of an arc of radius r over `range` radians whose chords sag by
// `sag`, as a whole count.
double WholeSteps(double range, double r, double sag) { return std::ceil(range / (2.0 * std::acos(1.0 - sag / r))); }

// Cylinders take BRepMesh's counts of their rims: rims of the n equal steps
// that keep the chord height and 0.5 rad (a cylinder's rulings join them, so
// they may take the whole bound), a band of 2 n triangles between them and,
// on the closed cylinder, discs of n - 2 each: 4 n - 4 in all; a fifth more
// allowed. Rims halved from four pieces land on powers of two: 128 steps of
// the unit circle at 0.001, where 71 keep it (508 triangles, not 280).
TEST_F(StripeChordHeight, CylindersTakeTheEqualStepsTheirRimsNeed) {
    SetTessGranularity(0.0);
    Body closed = FromSolid(ClosedCylinder(), Border::Closed);
    Body open;
    for (Body& b : FixtureBodies("brep_analytic.prc")) {
        RkgArray<RkFace*> faces;
        static_cast<const RkBrepData*>(b.model->GetBrepData())->GetFaces(faces, nullptr);
        if (faces.size == 1 && faces.data[0]->Surface()->IsOfType(RkgTypeCylinder)) {
            open = b;
        }
    }
    ASSERT_FALSE(open.model.IsNull()) << "the fixture's cylinder";
    const struct {
        const char* name;
        Body* body;
        double radius;
        double perStep;
        double fewer;
    } cases[] = {{"closed cylinder", &closed, 1.0, 4.0, 4.0}, {"cylinder face", &open, 0.5, 2.0, 0.0}};
    for (const auto& c : cases) {
        for (const double h : {0.01, 0.005, 0.002, 0.001}) {
            SCOPED_TRACE(std::string(c.name) + " h " + std::to_string(h));
            Meshed meshed;
            Tessellate(*c.body->model, h, meshed);
            ASSERT_TRUE(meshed.good);
            const Figures f = Measure(meshed, *c.body, BoxDiagonal(*meshed.parameters.Results->PoolOfPoints));
            const double n = std::ceil(std::fmax(WholeSteps(2.0 * kPi, c.radius, h), 2.0 * kPi / 0.5));
            EXPECT_LE(f.triangles, 1.2 * (c.perStep * n - c.fewer)) << f.triangles << " triangles, n " << n;
            EXPECT_LE(f.deviation, h) << f.worst;
            EXPECT_EQ(f.zeroArea, 0u);
            EXPECT_EQ(f.openEdges, 0u);
        }
    }
}

// A sphere's or torus's seams are sampled more finely than its grid needs;
// the grid still takes only the rows and columns the chord height asks for
// (half of it each way, the exact sag of the largest circle along each
// direction), and the seams add no more than a few triangles to its two per
// cell.
TEST_F(StripeChordHeight, SpheresAndToriTakeTheirWholeStepGridsWhateverTheirSeamsSample) {
    SetTessGranularity(0.0);
    struct Case {
        const char* name;
        SolidFixture solid;
        // Radii of the largest circles along u and v, and the v range.
        double ru;
        double rv;
        double rangeV;
    };
    const Case cases[] = {
        {"unit sphere", UnitSphere(), 1.0, 1.0, kPi},
        {"torus 2, 0.5", Torus(2.0, 0.5), 2.5, 0.5, 2.0 * kPi},
    };
    for (const Case& c : cases) {
        Body body = FromSolid(c.solid, Border::Closed);
        ASSERT_FALSE(body.model.IsNull()) << c.name;
        for (const double h : {0.01, 0.005, 0.002, 0.001}) {
            SCOPED_TRACE(std::string(c.name) + " h " + std::to_string(h));
            Meshed meshed;
            Tessellate(*body.model, h, meshed);
            ASSERT_TRUE(meshed.good);
            const Figures f = Measure(meshed, body, BoxDiagonal(*meshed.parameters.Results->PoolOfPoints));
            const double cells = WholeSteps(2.0 * kPi, c.ru, h / 2.0) * WholeSteps(c.rangeV, c.rv, h / 2.0);
            EXPECT_LE(f.triangles, 1.1 * 2.0 * cells) << f.triangles << " triangles for " << cells << " cells";
            EXPECT_LE(f.deviation, h);
        }
    }
}

// Patches sharing straight edges that the surfaces bend across: each shared
// edge keeps only the samples the triangles joining it to the grids on both
// sides need, far fewer than a spacing set by the patches' largest bend
// gives, and some edges more than the four pieces they start from where
// those would leave the surface; every triangle stays within the chord
// height, the mesh is watertight and no face says it is coarser.
TEST_F(StripeChordHeight, SharedPatchEdgesKeepOnlyTheSamplesTheirBandsNeed) {
    SetTessGranularity(0.0);
    constexpr std::uint32_t n = 4;
    Body body = FromSolid(SquareGrid(n, true), Border::Square, n);
    ASSERT_FALSE(body.model.IsNull());
    for (const double h : {0.01, 0.002}) {
        SCOPED_TRACE(h);
        Meshed meshed;
        Tessellate(*body.model, h, meshed);
        ASSERT_TRUE(meshed.good);
        const RkArrayOfTessData& results = *meshed.parameters.Results;
        const RkPoolOfPoints& pool = *results.PoolOfPoints;
        ASSERT_EQ(results.Items.size, n * n);
        // Each face's square by its loop's lowest corner, and its loop points.
        std::map<std::pair<int, int>, std::uint32_t> faceAt;
        std::vector<std::vector<Point3>> loopPoints(n * n);
        for (std::uint32_t i = 0; i < n * n; ++i) {
            const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->coarserThanChordHeight, 0);
            double x = 1e300;
            double y = 1e300;
            for (std::uint32_t l = 0; l < face->loopStripes.size; ++l) {
                for (std::uint32_t s = 0; s < face->loopStripes.data[l].stripes.size; ++s) {
                    const RkStripe& stripe = *face->loopStripes.data[l].stripes.data[s];
                    for (std::uint32_t k = 0; k < stripe.pointIndices.size; ++k) {
                        const Point3 p = PoolPoint(pool, stripe.pointIndices.data[k]);
                        loopPoints[i].push_back(p);
                        x = std::min(x, p.x);
                        y = std::min(y, p.y);
                    }
                }
            }
            faceAt[{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))}] = i;
        }
        ASSERT_EQ(faceAt.size(), n * n);
        // The points on the side x = a + 1 (or y = b + 1) of square (a, b),
        // shared with the next square, against the samples the patches'
        // largest bend would ask for along it.
        double kept = 0.0;
        double bendSamples = 0.0;
        bool split = false;
        for (const auto& [square, i] : faceAt) {
            for (const bool alongY : {true, false}) {
                const std::pair<int, int> next = alongY ? std::make_pair(square.first + 1, square.second)
                                                        : std::make_pair(square.first, square.second + 1);
                const auto across = faceAt.find(next);
                if (across == faceAt.end()) {
                    continue;
                }
                const double line = alongY ? square.first + 1 : square.second + 1;
                std::vector<double> on;
                for (const Point3& p : loopPoints[i]) {
                    if (std::fabs((alongY ? p.x : p.y) - line) < 1e-6) {
                        on.push_back(alongY ? p.y : p.x);
                    }
                }
                std::sort(on.begin(), on.end());
                on.erase(std::unique(on.begin(), on.end()), on.end());
                kept += static_cast<double>(on.size());
                split = split || on.size() > 5;
                const double spacing = std::min(SurfaceBendSpacing(*meshed.faces.data[i]->Surface(), h),
                                                SurfaceBendSpacing(*meshed.faces.data[across->second]->Surface(), h));
                ASSERT_GT(spacing, 0.0);
                bendSamples += std::ceil(1.0 / spacing) + 1.0;
            }
        }
        EXPECT_TRUE(split) << "no shared edge was split";
        EXPECT_LT(kept, 0.6 * bendSamples) << kept << " samples on shared edges";
        const Figures f = Measure(meshed, body, BoxDiagonal(pool));
        EXPECT_LE(f.deviation, h) << f.deviation / h << " h, worst at " << f.worst;
        EXPECT_EQ(f.zeroArea, 0u);
        EXPECT_EQ(f.openEdges, 0u);
    }
}

// A chord height below the context's granularity (at most 0.001 for the
// tessellator) is raised to ten times it; the faces then say they are
// coarser than asked, and only then.
TEST_F(StripeChordHeight, AChordHeightRaisedToTheGranularityMarksEveryFaceCoarser) {
    Body body = FromSolid(UnitSphere(), Border::Closed);
    ASSERT_FALSE(body.model.IsNull());
    body.solid.context->SetContextParameters(0.001, body.solid.context->GetTolerance(), 0.1, 1.0);
    for (const double h : {0.01, 0.0005}) {
        SCOPED_TRACE(h);
        Meshed meshed;
        Tessellate(*body.model, h, meshed);
        ASSERT_TRUE(meshed.good);
        const RkgArray<RkgCountedPtr<RkTessData>>& items = meshed.parameters.Results->Items;
        ASSERT_GT(items.size, 0u);
        for (std::uint32_t i = 0; i < items.size; ++i) {
            const auto* face = static_cast<const RkSolidFaceTessData*>(items.data[i].GetPointer());
            EXPECT_EQ(face->coarserThanChordHeight, h < 0.001 ? 1 : 0);
        }
    }
}

}  // namespace
}  // namespace palvex::test
