// Compressed bodies of every face kind, written through the body writer
// and read back through ReadCompressedBrep: one row per kind. Each body is
// numbered as the conversion numbers it (iso faces first), its iso faces
// prepared, written with its body part in front, walked by the published
// layout to its last bit with the counts it wrote, and read back with the
// same faces, loops and coedges; the read surfaces lie within the
// tolerance t of the originals on a 10 x 10 grid of each patch, the edge
// curves within t at 100 samples both ways, and every vertex on the t/100
// grid next to its original.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKStreams.h"
#include "serialization/compressed/XKWriteTopology.h"
#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/util/RkMapPtrToPtr.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKBSplineCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "support/BrepCompressedFixture.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "serialization/compressed/streams/RkXKVertexEdgeCreation.h"
#include "support/XKPublishedLayoutWalker.h"
#include "support/TopologyBuilders.h"
#include "support/XKStreamBuilder.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

using namespace xktest;

namespace {

constexpr double kBodyTolerance = 1e-4;
constexpr std::uint32_t kFactor = 10;
constexpr double kT = kBodyTolerance * kFactor;
constexpr double kPi = std::numbers::pi;

using SurfacePtr = RkgCountedPtr<RkgSurface>;
using CurvePtr = RkgCountedPtr<RkgCurve>;

RkgAxis2Placement Placement(const Point3& origin, const Point3& x, const Point3& z) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, x, z, 1), 0);
    return placement;
}

const RkgAxis2Placement kWorld = Placement(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1));

// The arc of the circle about `centre` in the plane of x and z, radius r,
// from a to b degrees, as an edge between the two vertices.
EdgeRef ArcEdge(const VertexPtr& from, const VertexPtr& to, const Point3& centre, const Point3& x, const Point3& z,
                double r, double a, double b) {
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(Placement(centre, x, z), r, circle), 0);
    EXPECT_EQ(circle->SetInterval(Interval(a, b)), 0);
    return EdgeRef(new RkEdge(from, to, circle.GetPointer(), Interval(a, b), 1e-6));
}

Point3 PointOf(const RkgCountedPtr<RkVertex>& v) {
    Point3 p;
    v->Point(p);
    return p;
}

RkgCountedPtr<RkVertex> LoopStart(const RkCoEdge& c) { return c.GetOrientationWithLoop() == 1 ? c.StartVertex() : c.EndVertex(); }

// The coedges of a quad face running along, along, against, against: the
// far sides meet the near ones at corner 2.
FaceRef QuadFace(RkgSurface* surface, const EdgeRef (&edges)[4]) {
    const CoEdgeRef c0 = Use(edges[0], 1), c1 = Use(edges[1], 1), c2 = Use(edges[2], 0), c3 = Use(edges[3], 0);
    return FaceOf(surface, {LoopOf({c0, c1, c2, c3})});
}

// One face of a row: the B-rep face, its compressed face, and the patch it
// covers of the original surface for the surface check (s, t in [0, 1]).
struct TripFace {
    FaceRef face;
    RkgCountedPtr<RkXKFace> xk;
    std::function<Point3(double, double)> patch;
    // B-spline faces: the surface their compressed face encodes.
    SurfacePtr encode;
};

struct Trip {
    std::string what;
    std::vector<TripFace> faces;
    std::uint32_t faceKind;
};

// The largest distance of samples of edge `a`'s curve from edge `b`'s curve.
double OneWay(const RkEdge& a, const RkEdge& b) {
    Interval ra;
    Interval rb;
    a.GetInterval(ra);
    b.GetInterval(rb);
    double worst = 0.0;
    const double tolerance = 1e-10;
    for (std::uint32_t i = 0; i <= 100; ++i) {
        Point3 p;
        if (a.Curve()->EvaluatePoint(ra.min + (ra.max - ra.min) * i / 100, nullptr, 0, p) != 0) {
            return 1e300;
        }
        RkgArray<CurveProjectionResult> feet;
        if (b.Curve()->ProjectPoint(rb, p, 0, nullptr, &tolerance, 1, feet) != 0 || feet.size == 0) {
            return 1e300;
        }
        worst = std::max(worst, feet.data[0].distance);
    }
    return worst;
}

// The bytes of the body of the row's faces in one shell, numbered and
// prepared as the conversion does, with the writer's counts.
struct TripBytes {
    std::vector<std::uint8_t> bytes;
    std::uint32_t edges = 0;
    std::uint32_t vertices = 0;
    std::uint32_t isoEdges = 0;
    std::uint32_t isoVertices = 0;
};

TripBytes WriteTrip(const Trip& trip) {
    TripBytes out;
    RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
    context->SetTolerance(kBodyTolerance);
    RkgCountedPtr<RkShell> shell(new RkShell(0));
    for (const TripFace& f : trip.faces) {
        EXPECT_EQ(shell->AddFace(f.face, 1), 0);
        EXPECT_EQ(SetXKAttachment(f.face.GetPointer(), f.xk.GetPointer()), 0);
    }
    RkgCountedPtr<RkConnex> connex(new RkConnex());
    connex->AddShell(shell);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->AddConnex(connex);
    EXPECT_EQ(body->SetTopoContext(context), 0);
    SetXKToleranceState(kT);
    for (const TripFace& f : trip.faces) {
        if (!f.encode.IsNull()) {
            EXPECT_TRUE(static_cast<RkXKBSplineSurface*>(f.xk.GetPointer())->EncodeSurface(f.encode.GetPointer()));
        }
    }

    MemoryWrite w;
    w.xk().toleranceFactor = kFactor;
    w.BodyPart();
    {
        RkXKBrepDataWriter writer(&w.xk(), body.GetPointer());
        RkMapPtrToPtr coedgeFaces;
        for (const TripFace& f : trip.faces) {
            RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
            f.face->GetCoEdges(coedges);
            for (std::uint32_t i = 0; i < coedges.size; ++i) {
                coedgeFaces[reinterpret_cast<std::uintptr_t>(coedges.data[i].GetPointer())] =
                    reinterpret_cast<std::uintptr_t>(f.face.GetPointer());
            }
        }
        for (const TripFace& f : trip.faces) {
            if (f.xk->IsIsoFace()) {
                CreateXKEdgesOfIsoFace(writer, &f.face, coedgeFaces);
            }
        }
        writer.isoVertexCount = writer.xkVertexCount;
        writer.isoEdgeCount = writer.xkEdgeCount;
        for (const TripFace& f : trip.faces) {
            if (!f.xk->IsIsoFace()) {
                CreateXKEdgesOfOrdinaryFace(writer, &f.face, coedgeFaces);
            }
        }
        for (const TripFace& f : trip.faces) {
            if (f.xk->IsIsoFace()) {
                EXPECT_TRUE(f.xk->PrepareFace(f.face.GetPointer(), 1)) << "iso preparation";
            }
        }
        out.edges = writer.xkEdgeCount;
        out.vertices = writer.xkVertexCount;
        out.isoEdges = writer.isoEdgeCount;
        out.isoVertices = writer.isoVertexCount;
        EXPECT_EQ(WriteBrepData(writer, 0), 0);
    }
    for (const TripFace& f : trip.faces) {
        EXPECT_EQ(GetXKAttachment(f.face.GetPointer()), nullptr) << "the writer detached the face";
    }
    out.bytes = w.Bytes();
    return out;
}

// With PALVEX_WRITE_XK_SEEDS set to a folder, every body is also saved
// there as a seed of the xk_compressed_brep fuzz target (first byte 0: read
// at 8137, the body's PRC part first).
void SaveSeed(const std::string& what, const std::vector<std::uint8_t>& bytes) {
    const char* folder = std::getenv("PALVEX_WRITE_XK_SEEDS");
    if (folder == nullptr) {
        return;
    }
    std::string name = "seed-written-";
    for (const char c : what) {
        name.push_back(c == ' ' ? '-' : c);
    }
    std::ofstream out(std::string(folder) + "/" + name + "-8137", std::ios::binary);
    out.put(0);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << name;
}

class XKRoundTripTest : public XKStateGuard {
protected:
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }

    // Writes, walks and reads the row back, checking what the file says.
    static void RoundTrip(const Trip& trip, xkwalk::WalkCounts* walked = nullptr) {
        SCOPED_TRACE(trip.what);
        const TripBytes written = WriteTrip(trip);
        SaveSeed(trip.what, written.bytes);
        {
            // The fuzz target reads its seeds at 8137: the body reads there
            // too.
            BodyRead at8137(written.bytes, 8137);
            EXPECT_EQ(at8137.Read(), 1u);
        }
        std::uint32_t loops = 0;
        for (const TripFace& f : trip.faces) {
            loops += f.face->Loops().size;
        }

        xkwalk::PublishedLayoutWalker walker(written.bytes);
        ASSERT_TRUE(walker.WalkBody(true)) << walker.Error();
        const xkwalk::WalkCounts& c = walker.Counts();
        if (walked != nullptr) {
            *walked = c;
        }
        EXPECT_EQ(c.faces, trip.faces.size());
        if (trip.faceKind != 0) {
            EXPECT_EQ(c.facesOfKind[trip.faceKind], trip.faces.size()) << "the kind's published code";
        }
        EXPECT_EQ(c.loops, loops);
        EXPECT_EQ(c.newVertices[0] + c.newVertices[1], written.vertices) << "every vertex once in full";
        EXPECT_EQ(c.newCurves[0] + c.newCurves[1], written.edges) << "every edge once in full";
        EXPECT_EQ(c.vertexReferences, written.isoVertices);
        EXPECT_EQ(c.edgeReferences, written.isoEdges);
        // Only the section's zero padding follows the body.
        EXPECT_LT(written.bytes.size() * 8 - walker.Position(), 8u);

        BodyRead r(written.bytes);
        ASSERT_EQ(r.Read(), 1u) << palvex::detail::LastReadError().file << ":" << palvex::detail::LastReadError().line
                                << "\n" << walker.Trace();
        ASSERT_EQ(r.body->Connexes().size, 1u);
        const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
        ASSERT_EQ(shell.Faces().size, trip.faces.size());
        // Shared edges and vertices stay shared: as many distinct ones as
        // the original faces have.
        const auto distinct = [](const std::vector<const RkFace*>& faces, bool vertices) {
            std::vector<const void*> seen;
            for (const RkFace* face : faces) {
                for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
                    for (std::uint32_t k = 0; k < face->Loops().data[l]->CoEdges().size; ++k) {
                        const RkCoEdge& c = *face->Loops().data[l]->CoEdges().data[k];
                        const void* items[2] = {c.Edge().GetPointer(), nullptr};
                        if (vertices) {
                            items[0] = c.StartVertex().GetPointer();
                            items[1] = c.EndVertex().GetPointer();
                        }
                        for (const void* item : items) {
                            if (item != nullptr && std::find(seen.begin(), seen.end(), item) == seen.end()) {
                                seen.push_back(item);
                            }
                        }
                    }
                }
            }
            return seen.size();
        };
        std::vector<const RkFace*> originals;
        std::vector<const RkFace*> reads;
        for (std::size_t f = 0; f < trip.faces.size(); ++f) {
            originals.push_back(trip.faces[f].face.GetPointer());
            reads.push_back(shell.Faces().data[f].GetPointer());
        }
        EXPECT_EQ(distinct(reads, false), distinct(originals, false)) << "distinct edges";
        EXPECT_EQ(distinct(reads, true), distinct(originals, true)) << "distinct vertices";

        const double step = kT / 100;
        for (std::size_t f = 0; f < trip.faces.size(); ++f) {
            SCOPED_TRACE("face " + std::to_string(f));
            const RkFace& original = *trip.faces[f].face;
            const RkFace& read = *shell.Faces().data[f];
            ASSERT_FALSE(read.Surface().IsNull());
            ASSERT_EQ(read.Loops().size, original.Loops().size);
            for (std::uint32_t l = 0; l < original.Loops().size; ++l) {
                const RkLoop& a = *original.Loops().data[l];
                const RkLoop& b = *read.Loops().data[l];
                ASSERT_EQ(b.CoEdges().size, a.CoEdges().size);
                for (std::uint32_t k = 0; k < a.CoEdges().size; ++k) {
                    SCOPED_TRACE("coedge " + std::to_string(k));
                    const RkCoEdge& ca = *a.CoEdges().data[k];
                    const RkCoEdge& cb = *b.CoEdges().data[k];
                    const Point3 p = PointOf(LoopStart(cb));
                    EXPECT_LE(Point3Distance(p, PointOf(LoopStart(ca))), step) << "vertex next to its original";
                    for (const double x : {p.x, p.y, p.z}) {
                        EXPECT_NEAR(x / step, std::round(x / step), 1e-6) << "on the t/100 grid";
                    }
                    const RkEdge& ea = *ca.Edge();
                    const RkEdge& eb = *cb.Edge();
                    if (ea.Curve().IsNull()) {
                        continue;
                    }
                    ASSERT_FALSE(eb.Curve().IsNull());
                    EXPECT_LE(OneWay(eb, ea), kT) << "read curve near the original";
                    EXPECT_LE(OneWay(ea, eb), kT) << "original curve near the read one";
                }
            }
            const double tolerance = 1e-10;
            double worst = 0.0;
            for (int i = 0; i < 10; ++i) {
                for (int j = 0; j < 10; ++j) {
                    const Point3 p = trip.faces[f].patch(i / 9.0, j / 9.0);
                    RkgArray<SurfaceProjectionResult> feet;
                    ASSERT_EQ(read.Surface()->ProjectPoint(p, 0, nullptr, &tolerance, 0, feet), 0);
                    ASSERT_GT(feet.size, 0u);
                    worst = std::max(worst, feet.data[0].distance);
                }
            }
            EXPECT_LE(worst, kT) << "the read surface within t of the patch";
        }
    }
};

// ------------------------------------------------------------ rows

// The square [0, 2] x [0, 1] at height h, corners counter-clockwise.
Trip PlaneRow(RkXKFace* xk, const char* what, std::uint32_t kind) {
    const double h = 0.5;
    const VertexPtr v[4] = {Vertex(Point3(0, 0, h)), Vertex(Point3(2, 0, h)), Vertex(Point3(2, 1, h)),
                            Vertex(Point3(0, 1, h))};
    const EdgeRef e[4] = {LineEdge(v[0], v[1]), LineEdge(v[1], v[2]), LineEdge(v[3], v[2]), LineEdge(v[0], v[3])};
    SurfacePtr plane;
    EXPECT_EQ(MakePlane(Placement(Point3(0, 0, h), Point3(1, 0, 0), Point3(0, 0, 1)), plane), 0);
    Trip trip{what, {}, kind};
    trip.faces.push_back({QuadFace(plane.GetPointer(), e), RkgCountedPtr<RkXKFace>(xk),
                          [h](double s, double t) { return Point3(2 * s, t, h); }, SurfacePtr()});
    return trip;
}

// A quarter of a cylinder of radius 1 about z, 1.5 high: arcs at z = 0 and
// z = 1.5 and two rulings; side 0 the lower arc, side 1 a ruling.
Trip CylinderRow(RkXKFace* xk, const char* what, std::uint32_t kind) {
    const double height = 1.5;
    const VertexPtr v[4] = {Vertex(Point3(1, 0, 0)), Vertex(Point3(0, 1, 0)), Vertex(Point3(0, 1, height)),
                            Vertex(Point3(1, 0, height))};
    const EdgeRef e[4] = {ArcEdge(v[0], v[1], Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 1, 0, 90),
                          LineEdge(v[1], v[2]),
                          ArcEdge(v[3], v[2], Point3(0, 0, height), Point3(1, 0, 0), Point3(0, 0, 1), 1, 0, 90),
                          LineEdge(v[0], v[3])};
    SurfacePtr cylinder;
    EXPECT_EQ(MakeCylinder(kWorld, 1.0, cylinder), 0);
    Trip trip{what, {}, kind};
    trip.faces.push_back({QuadFace(cylinder.GetPointer(), e), RkgCountedPtr<RkXKFace>(xk),
                          [height](double s, double t) {
                              const double a = s * kPi / 2;
                              return Point3(std::cos(a), std::sin(a), t * height);
                          }, SurfacePtr()});
    return trip;
}

// The band of the cylinder of radius 1 about z between z = 0 and z = 1.5,
// as an iso face with a seam: the lower circle (closed), the seam ruling,
// the upper circle backwards and the seam again downwards.
Trip CylinderBandRow(RkXKFace* xk, const char* what, std::uint32_t kind) {
    const double height = 1.5;
    const VertexPtr v0 = Vertex(Point3(1, 0, 0)), v1 = Vertex(Point3(1, 0, height));
    const EdgeRef lower = ArcEdge(v0, v0, Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 1, 0, 360);
    const EdgeRef seam = LineEdge(v0, v1);
    const EdgeRef upper = ArcEdge(v1, v1, Point3(0, 0, height), Point3(1, 0, 0), Point3(0, 0, 1), 1, 0, 360);
    const CoEdgeRef c0 = Use(lower, 1), c1 = Use(seam, 1), c2 = Use(upper, 0), c3 = Use(seam, 0, c1.GetPointer());
    SurfacePtr cylinder;
    EXPECT_EQ(MakeCylinder(kWorld, 1.0, cylinder), 0);
    Trip trip{what, {}, kind};
    trip.faces.push_back({FaceOf(cylinder.GetPointer(), {LoopOf({c0, c1, c2, c3})}), RkgCountedPtr<RkXKFace>(xk),
                          [height](double s, double t) {
                              const double a = s * 2 * kPi;
                              return Point3(std::cos(a), std::sin(a), t * height);
                          }, SurfacePtr()});
    return trip;
}

// A quarter of a cone about z with its apex at (0, 0, 2): the arc of
// radius 1 at z = 0, the arc of radius 0.5 at z = 1, two rulings.
Trip ConeRow(RkXKFace* xk, const char* what, std::uint32_t kind) {
    const VertexPtr v[4] = {Vertex(Point3(1, 0, 0)), Vertex(Point3(0, 1, 0)), Vertex(Point3(0, 0.5, 1)),
                            Vertex(Point3(0.5, 0, 1))};
    const EdgeRef e[4] = {ArcEdge(v[0], v[1], Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 1, 0, 90),
                          LineEdge(v[1], v[2]),
                          ArcEdge(v[3], v[2], Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 0, 1), 0.5, 0, 90),
                          LineEdge(v[0], v[3])};
    SurfacePtr cone;
    EXPECT_EQ(MakeCone(kWorld, 1.0, -std::atan(0.5) * 180 / kPi, cone), 0);
    Trip trip{what, {}, kind};
    trip.faces.push_back({QuadFace(cone.GetPointer(), e), RkgCountedPtr<RkXKFace>(xk), [](double s, double t) {
                              const double a = s * kPi / 2;
                              const double r = 1 - 0.5 * t;
                              return Point3(r * std::cos(a), r * std::sin(a), t);
                          }, SurfacePtr()});
    return trip;
}

// A patch of the sphere of radius 1 about the origin: longitudes 0 to 90,
// latitudes 0 to 45 degrees; side 0 on the equator, side 1 a meridian,
// side 2 the parallel at 45 degrees, side 3 the other meridian.
Trip SphereRow(RkXKFace* xk, const char* what, std::uint32_t kind) {
    const double c = std::sqrt(0.5);
    const VertexPtr v[4] = {Vertex(Point3(1, 0, 0)), Vertex(Point3(0, 1, 0)), Vertex(Point3(0, c, c)),
                            Vertex(Point3(c, 0, c))};
    const EdgeRef e[4] = {ArcEdge(v[0], v[1], Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 1, 0, 90),
                          ArcEdge(v[1], v[2], Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), 1, 0, 45),
                          ArcEdge(v[3], v[2], Point3(0, 0, c), Point3(1, 0, 0), Point3(0, 0, 1), c, 0, 90),
                          ArcEdge(v[0], v[3], Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, -1, 0), 1, 0, 45)};
    SurfacePtr sphere;
    EXPECT_EQ(MakeSphere(kWorld, 1.0, sphere), 0);
    Trip trip{what, {}, kind};
    trip.faces.push_back({QuadFace(sphere.GetPointer(), e), RkgCountedPtr<RkXKFace>(xk), [](double s, double t) {
                              const double a = s * kPi / 2;
                              const double b = t * kPi / 4;
                              return Point3(std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b));
                          }, SurfacePtr()});
    return trip;
}

// The zone of the unit sphere between latitudes -30 and 30 degrees, as an
// iso face: its sides are the lower parallel (closed), the seam meridian,
// the upper parallel backwards and the seam again downwards, so that each
// far side is its opposite moved straight across the face, as the iso
// sphere's completion builds them.
Trip SphereZoneRow(RkXKFace* xk, const char* what, std::uint32_t kind) {
    const double a = kPi / 6;
    const double c = std::cos(a), h = std::sin(a);
    const VertexPtr v0 = Vertex(Point3(c, 0, -h)), v1 = Vertex(Point3(c, 0, h));
    const EdgeRef lower = ArcEdge(v0, v0, Point3(0, 0, -h), Point3(1, 0, 0), Point3(0, 0, 1), c, 0, 360);
    const EdgeRef seam = ArcEdge(v0, v1, Point3(0, 0, 0), Point3(c, 0, -h), Point3(0, -1, 0), 1, 0, 60);
    const EdgeRef upper = ArcEdge(v1, v1, Point3(0, 0, h), Point3(1, 0, 0), Point3(0, 0, 1), c, 0, 360);
    const CoEdgeRef c0 = Use(lower, 1), c1 = Use(seam, 1), c2 = Use(upper, 0), c3 = Use(seam, 0, c1.GetPointer());
    SurfacePtr sphere;
    EXPECT_EQ(MakeSphere(kWorld, 1.0, sphere), 0);
    Trip trip{what, {}, kind};
    trip.faces.push_back({FaceOf(sphere.GetPointer(), {LoopOf({c0, c1, c2, c3})}), RkgCountedPtr<RkXKFace>(xk),
                          [a](double s, double t) {
                              const double lon = s * 2 * kPi;
                              const double lat = -a + 2 * a * t;
                              return Point3(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
                          }, SurfacePtr()});
    return trip;
}

// A patch of the torus R = 2, r = 0.5 about z: longitudes 0 to 90, the
// tube angle 0 to 90 degrees; side 0 on the outer equator, side 1 a
// meridian circle, side 2 the top parallel, side 3 the other meridian.
Trip TorusRow(RkXKFace* xk, const char* what, std::uint32_t kind) {
    const VertexPtr v[4] = {Vertex(Point3(2.5, 0, 0)), Vertex(Point3(0, 2.5, 0)), Vertex(Point3(0, 2, 0.5)),
                            Vertex(Point3(2, 0, 0.5))};
    const EdgeRef e[4] = {ArcEdge(v[0], v[1], Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 2.5, 0, 90),
                          ArcEdge(v[1], v[2], Point3(0, 2, 0), Point3(0, 1, 0), Point3(1, 0, 0), 0.5, 0, 90),
                          ArcEdge(v[3], v[2], Point3(0, 0, 0.5), Point3(1, 0, 0), Point3(0, 0, 1), 2, 0, 90),
                          ArcEdge(v[0], v[3], Point3(2, 0, 0), Point3(1, 0, 0), Point3(0, -1, 0), 0.5, 0, 90)};
    SurfacePtr torus;
    EXPECT_EQ(MakeTorus(kWorld, 2.0, 0.5, torus), 0);
    Trip trip{what, {}, kind};
    trip.faces.push_back({QuadFace(torus.GetPointer(), e), RkgCountedPtr<RkXKFace>(xk), [](double s, double t) {
                              const double a = s * kPi / 2;
                              const double b = t * kPi / 2;
                              const double r = 2 + 0.5 * std::cos(b);
                              return Point3(r * std::cos(a), r * std::sin(a), 0.5 * std::sin(b));
                          }, SurfacePtr()});
    return trip;
}

// A bicubic Bezier patch over [0, 1]^2 with curved boundaries, bounded by
// its four boundary iso curves: side 0 on u = 0 from v = 1 down, side 1 on
// v = 0, side 2 on u = 1, side 3 on v = 1 back (the iso B-spline side code
// a = 0, b = 0, c = 1).
SurfacePtr CurvedPatch() {
    const double z[4][4] = {{0, 0.2, -0.1, 0.05}, {0.1, 0.3, 0.2, -0.2}, {-0.1, 0.0, 0.4, 0.1}, {0.05, -0.2, 0.1, 0}};
    RkgArray<Point3> net;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            net.Append(Point3(i / 3.0, j / 3.0 + 0.05 * i * i, z[i][j]));
        }
    }
    RkgArray<double> knots;
    knots.Append(0.0);
    knots.Append(1.0);
    RkgArray<std::uint32_t> multiplicities;
    multiplicities.Append(4);
    multiplicities.Append(4);
    SurfacePtr out;
    EXPECT_EQ(MakeBSplineSurface(net, nullptr, knots, knots, multiplicities, multiplicities, 3, 3, 0, 0, out), 0);
    return out;
}

Trip BSplineRow(RkXKFace* xk, const char* what, std::uint32_t kind) {
    const SurfacePtr patch = CurvedPatch();
    const Point2 uv[4] = {Point2(0, 1), Point2(0, 0), Point2(1, 0), Point2(1, 1)};
    VertexPtr corners[4];
    for (int k = 0; k < 4; ++k) {
        Point3 p;
        EXPECT_EQ(patch->EvaluatePoint(uv[k], p), 0);
        corners[k] = Vertex(p);
    }
    LoopRef loop(new RkLoop(1));
    for (int k = 0; k < 4; ++k) {
        const bool constantU = k % 2 == 0;
        const double value = k == 0 || k == 1 ? 0.0 : 1.0;
        CurvePtr iso;
        EXPECT_EQ(patch->GetIsoCurve(&value, nullptr, constantU, iso), 0);
        Interval range;
        iso->GetInterval(range);
        Point3 head;
        EXPECT_EQ(iso->EvaluatePoint(range.min, nullptr, 1, head), 0);
        if (Point3Distance(head, PointOf(corners[k])) > 1e-9) {
            EXPECT_EQ(iso->Reverse(), 0);
        }
        const EdgeRef edge(new RkEdge(corners[k], corners[(k + 1) % 4], iso.GetPointer(), iso->GetInterval(), 1e-6));
        EXPECT_EQ(loop->AddCoEdge(Use(edge, 1)), 0);
    }
    if (auto* isoFace = dynamic_cast<RkXKIsoBSplineSurface*>(xk)) {
        isoFace->ascendingBoundaries = 1;
    }
    Trip trip{what, {}, kind};
    trip.faces.push_back({FaceOf(patch.GetPointer(), {loop}), RkgCountedPtr<RkXKFace>(xk),
                          [patch](double s, double t) {
                              Point3 p;
                              EXPECT_EQ(patch->EvaluatePoint(Point2(s, t), p), 0);
                              return p;
                          },
                          patch});
    return trip;
}

// ------------------------------------------------------------ tests

TEST_F(XKRoundTripTest, Planes) {
    auto* ana = new RkXKAnaPlane();
    ana->normal = Point3(0, 0, 1);
    RoundTrip(PlaneRow(ana, "analytic plane", 8));
    RoundTrip(PlaneRow(new RkXKIsoPlane(), "iso plane", 2));
}

TEST_F(XKRoundTripTest, Cylinders) {
    auto* ana = new RkXKAnaCylinder();
    ana->Set(Point3(0, 0, 0), Point3(0, 0, 1));
    RoundTrip(CylinderRow(ana, "analytic cylinder", 9));
    RoundTrip(CylinderRow(new RkXKIsoCylinder(), "iso cylinder", 3));
    RoundTrip(CylinderBandRow(new RkXKIsoCylinder(), "iso cylinder band with its seam", 3));
}

TEST_F(XKRoundTripTest, Cones) {
    auto* ana = new RkXKAnaCone();
    ana->Set(Point3(0, 0, 0), Point3(0, 0, 2));
    RoundTrip(ConeRow(ana, "analytic cone", 12));
    RoundTrip(ConeRow(new RkXKIsoCone(), "iso cone", 6));
}

TEST_F(XKRoundTripTest, Spheres) {
    auto* ana = new RkXKAnaSphere();
    ana->SetCentre(Point3(0, 0, 0));
    RoundTrip(SphereRow(ana, "analytic sphere", 11));
    RoundTrip(SphereZoneRow(new RkXKIsoSphere(), "iso sphere", 5));
}

TEST_F(XKRoundTripTest, Tori) {
    Trip analytic = TorusRow(new RkXKAnaTorus(), "analytic torus", 10);
    auto* ana = static_cast<RkXKAnaTorus*>(analytic.faces[0].xk.GetPointer());
    ASSERT_TRUE(ana->Prepare(analytic.faces[0].face.GetPointer(), Point3(0, 0, 0), Point3(2, 0, 0), Point3(0, 0.5, 0)));
    RoundTrip(analytic);
    RoundTrip(TorusRow(new RkXKIsoTorus(), "iso torus", 4));
}

// An analytic plane whose loop has a composite edge (a line and a quarter
// arc), an elliptic edge (a fitted Hermite curve) and a line: the members
// travel as stand-alone records inside the composite's, and the published
// walk counts them apart from the edges.
TEST_F(XKRoundTripTest, EveryEdgeCurveKindInOneLoop) {
    const VertexPtr a = Vertex(Point3(0, 0, 0)), b = Vertex(Point3(2, 1, 0)), c = Vertex(Point3(0, 2, 0));
    RkgArray<CurvePtr> members;
    CurvePtr line;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 0, 0), 3, line), 0);
    members.Append(line);
    CurvePtr arc;
    ASSERT_EQ(MakeCircle(Placement(Point3(1, 1, 0), Point3(0, -1, 0), Point3(0, 0, 1)), 1.0, arc), 0);
    ASSERT_EQ(arc->SetInterval(Interval(0, 90)), 0);
    members.Append(arc);
    CurvePtr composite;
    ASSERT_EQ(MakeCompositeCurve(members, false, nullptr, 3, composite), 0);
    CurvePtr ellipse;
    ASSERT_EQ(MakeEllipse(Placement(Point3(0, 1, 0), Point3(1, 0, 0), Point3(0, 0, 1)), 2.0, 1.0, ellipse), 0);
    ASSERT_EQ(ellipse->SetInterval(Interval(0, 90)), 0);
    const EdgeRef e0(new RkEdge(a, b, composite.GetPointer(), composite->GetInterval(), 1e-6));
    const EdgeRef e1(new RkEdge(b, c, ellipse.GetPointer(), ellipse->GetInterval(), 1e-6));
    const EdgeRef e2 = LineEdge(c, a);
    SurfacePtr plane;
    ASSERT_EQ(MakePlane(Placement(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1)), plane), 0);
    auto* xk = new RkXKAnaPlane();
    xk->normal = Point3(0, 0, 1);
    Trip trip{"curve kinds", {}, 8};
    trip.faces.push_back({FaceOf(plane.GetPointer(), {LoopOf({Use(e0, 1), Use(e1, 1), Use(e2, 1)})}),
                          RkgCountedPtr<RkXKFace>(xk), [](double s, double t) { return Point3(2 * s, 2 * t, 0); },
                          SurfacePtr()});
    xkwalk::WalkCounts counts;
    RoundTrip(trip, &counts);
    EXPECT_EQ(counts.composites, 1u);
    EXPECT_EQ(counts.compositeMembers, 2u);
    EXPECT_GE(counts.hermites, 1u) << "the ellipse arc is fitted";
    EXPECT_EQ(counts.newCurves[1], 3u) << "three edges; the members are none";
}

// The unit cube: six faces sharing their twelve edges and eight vertices,
// every face an analytic plane, then every other face an iso plane, so
// that iso and ordinary faces share edges and vertices by index across the
// two ranges and the reader puts the faces back in shell order.
TEST_F(XKRoundTripTest, ACubeOfSharedEdges) {
    for (const bool mixed : {false, true}) {
        const palvex::test::SolidFixture cube = palvex::test::UnitCube();
        // Its edges come without vertices: the preparation of a compressed
        // write gives them theirs.
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        // Kind 0: the faces are of two kinds.
        Trip trip{mixed ? "cube of iso and analytic planes" : "cube of analytic planes", {}, mixed ? 0u : 8u};
        for (std::size_t f = 0; f < cube.faces.size(); ++f) {
            const FaceRef& face = cube.faces[f];
            RkXKFace* xk = nullptr;
            if (mixed && f % 2 == 0) {
                xk = new RkXKIsoPlane();
            } else {
                xk = new RkXKAnaPlane();
            }
            // The patch: the face's square through its loop's corners.
            Point3 corner[4];
            for (int k = 0; k < 4; ++k) {
                corner[k] = PointOf(LoopStart(*face->Loops().data[0]->CoEdges().data[k]));
            }
            trip.faces.push_back({face, RkgCountedPtr<RkXKFace>(xk),
                                  [corner](double s, double t) {
                                      Point3 p;
                                      for (int c = 0; c < 3; ++c) {
                                          const double a = (&corner[0].x)[c], b = (&corner[1].x)[c];
                                          const double d = (&corner[3].x)[c], e = (&corner[2].x)[c];
                                          (&p.x)[c] = (1 - s) * (1 - t) * a + s * (1 - t) * b + s * t * e + (1 - s) * t * d;
                                      }
                                      return p;
                                  },
                                  SurfacePtr()});
        }
        xkwalk::WalkCounts counts;
        RoundTrip(trip, &counts);
        EXPECT_EQ(counts.newVertices[0] + counts.newVertices[1], 8u);
        EXPECT_EQ(counts.newCurves[0] + counts.newCurves[1], 12u);
        EXPECT_EQ(counts.isoFlagsSet, mixed ? 3u : 0u);
        if (mixed) {
            EXPECT_GT(counts.newVertices[0], 0u);
            EXPECT_GT(counts.vertexIndices, 0u);
            EXPECT_GT(counts.curveIndices, 0u);
        }
    }
}

TEST_F(XKRoundTripTest, BSplineFaces) {
    RoundTrip(BSplineRow(new RkXKAnaBSplineSurface(), "analytic B-spline", 13));
    RoundTrip(BSplineRow(new RkXKIsoBSplineSurface(), "iso B-spline", 7));
}

// The two bicubic patches of brep_compressed.prc as one body (one connex,
// one shell, context tolerance 1e-4, factor 1), each face an analytic
// B-spline face encoded from its patch: the bits from the tolerance to the
// last base data are those of the other writer's body.
TEST_F(XKRoundTripTest, ThePatchBodyIsTheOtherWritersBitForBit) {
    SetXKToleranceState(1e-4);
    RkgCountedPtr<RkShell> shell(new RkShell(0));
    std::vector<FaceRef> faces;
    for (int f = 0; f < 2; ++f) {
        SurfacePtr patch;
        ASSERT_EQ(xktest::MakeBrepCompressedPatch(f, patch), 0);
        const RkgCountedPtr<RkXKAnaBSplineSurface> xk(new RkXKAnaBSplineSurface());
        ASSERT_TRUE(xk->EncodeSurface(patch.GetPointer()));
        faces.push_back(FaceOf(patch.GetPointer(), {}));
        ASSERT_EQ(SetXKAttachment(faces.back().GetPointer(), xk.GetPointer()), 0);
        ASSERT_EQ(shell->AddFace(faces.back(), 1), 0);
    }
    RkgCountedPtr<RkConnex> connex(new RkConnex());
    connex->AddShell(shell);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->AddConnex(connex);
    RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
    context->SetTolerance(1e-4);
    ASSERT_EQ(body->SetTopoContext(context), 0);
    MemoryWrite w;
    w.xk().toleranceFactor = 1;
    {
        RkXKBrepDataWriter writer(&w.xk(), body.GetPointer());
        ASSERT_EQ(WriteBrepData(writer, 0), 0);
    }
    const std::vector<std::uint8_t> bytes = w.Bytes();
    const std::string written = BitsOf(bytes);

    // The other writer's body: its base information and behaviour byte (9
    // bits), then the body stream, whose end the published walk finds.
    const std::vector<std::uint8_t> section = palvex::test::BrepCompressedGeometrySection();
    xkwalk::PublishedLayoutWalker walker(section, palvex::test::kBrepCompressedBodyBit);
    ASSERT_TRUE(walker.WalkBody(true)) << walker.Error();
    const std::string fixture = palvex::test::BrepCompressedBodyBits().substr(9, walker.Counts().bits - 9);
    ASSERT_GE(written.size(), fixture.size());
    EXPECT_EQ(written.substr(0, fixture.size()), fixture);
    EXPECT_EQ(written.find('1', fixture.size()), std::string::npos) << "nothing but padding after the body";
    // Our own body walks the same way.
    xkwalk::PublishedLayoutWalker ours(bytes);
    ASSERT_TRUE(ours.WalkBody(false)) << ours.Error();
    EXPECT_EQ(ours.Counts().bits, fixture.size());
}

// An iso face's corner and implied sides are defined by bits already read:
// a body that ends right after them reads, whatever the padding of its
// last byte (index widths 3 to 10 shift the end through every bit of it).
TEST_F(XKRoundTripTest, AnIsoFaceEndingTheDataReads) {
    const Point3 p[4] = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)};
    for (std::uint32_t width = 3; width <= 10; ++width) {
        SCOPED_TRACE(width);
        XKStreamBuilder b(8227, width);
        b.Header(4, 4).OneShell(1).Face(kRkXKIsoPlaneType).Normal(Point3(0, 0, 1)).Sense(1).LoopSense(1);
        b.LineEdge(&p[0], 0, &p[1], 0).LineEdge(nullptr, 1, &p[2], 0).Bit(1).Bit(1).VertexPoint(p[3]);
        // The iso flag and the base data, and nothing after them.
        b.Bit(1).Bit(0);
        BodyRead r(b.Bytes());
        ASSERT_EQ(r.Read(), 1u) << palvex::detail::LastReadError().file << ":" << palvex::detail::LastReadError().line;
        const RkFace& face = *r.body->Connexes().data[0]->Shells().data[0]->Faces().data[0];
        ASSERT_EQ(face.Loops().size, 1u);
        ASSERT_EQ(face.Loops().data[0]->CoEdges().size, 4u);
        EXPECT_LE(Point3Distance(PointOf(LoopStart(*face.Loops().data[0]->CoEdges().data[3])), p[3]), 1e-9);
    }
}

TEST_F(XKRoundTripTest, GenericFace) {
    // A square that carries its plane in the PRC surface form.
    Trip trip = PlaneRow(new RkXKAnaGenericFace(), "generic face", 14);
    auto* generic = static_cast<RkXKAnaGenericFace*>(trip.faces[0].xk.GetPointer());
    generic->surface = trip.faces[0].face->Surface();
    RoundTrip(trip);
}

}  // namespace
