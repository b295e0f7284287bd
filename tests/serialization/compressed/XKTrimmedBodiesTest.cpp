// Whole compressed bodies of analytic cylinder, cone and torus faces with
// their trim loops, written field by field and read through
// ReadCompressedBrep: the topology as built, orientations by the parity
// rule, every edge curve on its vertices and every vertex on its faces'
// surfaces; and the bodies whose faces cannot make a surface.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "support/CountingAllocator.h"
#include "support/XKStreamBuilder.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/faces/RkXKFaceList.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "support/CountingAllocator.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

constexpr double kTolerance = 0.01;
constexpr std::uint32_t kWidth = 4;

// A vertex record: a new point or a reference to a slot.
struct Vx {
    bool isNew;
    Point3 point;
    std::uint32_t index;
};
Vx New(const Point3& p) { return {true, p, 0}; }
Vx Ref(std::uint32_t index) { return {false, Point3(), index}; }

// The records of these bodies over the stream builder, in stream order.
class BodyWriter {
public:
    explicit BodyWriter(xktest::XKStreamBuilder& b) : b(b) {}

    // The face code, a plane's normal, base data below 5073, the sense and
    // the has-loops bit.
    void Face(std::uint32_t type, std::uint8_t sense = 1, const Point3* normal = nullptr) {
        IsoFace(type, sense, normal);
        b.HasLoops(true);
    }
    // An iso face has no has-loops bit: its loop header follows the sense.
    void IsoFace(std::uint32_t type, std::uint8_t sense = 1, const Point3* normal = nullptr) {
        b.Face(type);
        if (normal != nullptr) {
            b.Normal(*normal);
        }
        if (b.Version() < 5073) {
            b.Custom([](RkXKSerialization& xk) {
                RkFace plain;
                plain.SerializeTopoItemData(*xk.GetBitStream());
            });
        }
        b.Sense(sense);
    }
    void Loop(std::uint8_t sense = 1) { b.LoopSense(sense); }
    void EdgeRef(std::uint32_t index) { b.EdgeRef(index); }
    void Line(const Vx& start, const Vx& end) {
        b.Line();
        Vertex(start);
        Vertex(end);
    }
    void FullCircle(const Vx& start, const Vx& end, const Point3& centre, const Point3& axis) {
        b.FullCircle();
        Vertex(start);
        Vertex(end);
        b.FullCircleData(centre, axis);
    }
    // The circle through a third point (kind bits 1 0).
    void Arc(const Vx& start, const Vx& end, const Point3& through) {
        b.Bit(1).TypeCode(kRkXKCircleType).Bit(1).Bit(0);
        Vertex(start);
        Vertex(end);
        b.Point(through);
    }
    void EndLoop() { b.LoopEnd(); }
    void EndFace() { b.FaceEnd(); }
    void Point(const Point3& p) { b.Point(p); }
    // The torus's third vector: doubles from 5298, a point below.
    void TorusVector(const Point3& p) {
        if (b.Version() >= 5298) {
            b.Double(p.x).Double(p.y).Double(p.z);
        } else {
            b.Point(p);
        }
    }

private:
    void Vertex(const Vx& v) { v.isNew ? b.VertexPoint(v.point) : b.VertexRef(v.index); }

    xktest::XKStreamBuilder& b;
};

using Faces = std::function<void(BodyWriter&)>;

std::vector<std::uint8_t> BodyBytes(std::uint32_t version, std::uint32_t faces, const Faces& write) {
    xktest::XKStreamBuilder builder(version, kWidth, kTolerance);
    builder.Header().OneShell(faces);
    BodyWriter w(builder);
    write(w);
    builder.Tail();
    return builder.Bytes();
}

// One read of a body over its own deserialization at a version.
struct BodyRead {
    BodyRead(const std::vector<std::uint8_t>& bytes, std::uint32_t version)
        : read(bytes, version >= 6300 ? version : 5000), body(new RkBrepData()) {
        read.context.FileInfo().Version = version >= 6300 ? version : 5000;
        read.context.FileInfo().CompressionVersion = version;
        body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext(5)));
        result = ReadCompressedBrep(read.stream, *body);
    }
    xktest::XKRead read;
    RkgCountedPtr<RkBrepData> body;
    std::uint32_t result = 0;
};

const Point3 kZ(0, 0, 1);
const Point3 kMinusZ(0, 0, -1);

// A cylinder of radius 1 about Z from z = 0 to 2, capped: the side's loop
// is the bottom circle, the seam up, the top circle and the seam down; each
// disc refers to its circle.
void CappedCylinder(BodyWriter& w) {
    w.Face(kRkXKAnaCylinderType);
    w.Loop();
    w.FullCircle(New(Point3(1, 0, 0)), Ref(0), Point3(0, 0, 0), kZ);  // e0
    w.Line(Ref(0), New(Point3(1, 0, 2)));                              // e1
    w.FullCircle(Ref(1), Ref(1), Point3(0, 0, 2), kMinusZ);            // e2
    w.EdgeRef(1);
    w.EndFace();
    w.Point(Point3(0, 0, 0));
    w.Point(kZ);
    w.Face(kRkXKAnaPlaneType, 1, &kMinusZ);
    w.Loop();
    w.EdgeRef(0);
    w.EndFace();
    w.Face(kRkXKAnaPlaneType, 1, &kZ);
    w.Loop();
    w.EdgeRef(2);
    w.EndFace();
}

// A cone of base radius 1 at z = 0 and apex (0, 0, 2): its outer loop the
// base circle, its inner loop the apex as one line edge of one vertex; a
// disc below.
void ApexCone(BodyWriter& w) {
    w.Face(kRkXKAnaConeType);
    w.Loop();
    w.FullCircle(New(Point3(1, 0, 0)), Ref(0), Point3(0, 0, 0), kZ);  // e0
    w.EndLoop();
    w.Loop();
    w.Line(New(Point3(0, 0, 2)), Ref(1));  // e1, singular
    w.EndFace();
    w.Point(Point3(0, 0, 0));
    w.Point(Point3(0, 0, 2));
    w.Face(kRkXKAnaPlaneType, 1, &kMinusZ);
    w.Loop();
    w.EdgeRef(0);
    w.EndFace();
}

// The torus R 12, r 3 about Z cut along its top and bottom circles: an
// outer band and an inner band, each with its seam meridian arc.
void TorusBands(BodyWriter& w, const Point3& major = Point3(12, 0, 0), const Point3& minor = Point3(0, 3, 0)) {
    w.Face(kRkXKAnaTorusType);
    w.Loop();
    w.FullCircle(New(Point3(12, 0, 3)), Ref(0), Point3(0, 0, 3), kZ);  // e0
    w.Arc(Ref(0), New(Point3(12, 0, -3)), Point3(15, 0, 0));           // e1
    w.FullCircle(Ref(1), Ref(1), Point3(0, 0, -3), kMinusZ);           // e2
    w.EdgeRef(1);
    w.EndFace();
    w.Point(Point3(0, 0, 0));
    w.Point(major);
    w.TorusVector(minor);
    w.Face(kRkXKAnaTorusType);
    w.Loop();
    w.EdgeRef(0);
    w.Arc(Ref(0), Ref(1), Point3(9, 0, 0));  // e3
    w.EdgeRef(2);
    w.EdgeRef(3);
    w.EndFace();
    w.Point(Point3(0, 0, 0));
    w.Point(major);
    w.TorusVector(minor);
}

struct Expected {
    std::uint32_t faces;
    std::uint32_t edges;
    std::uint32_t coedges;
    std::uint32_t vertices;
    // Loop orientation of every coedge, face by face in loop order.
    std::vector<std::uint8_t> orientations;
    // Edges left without curve: those of singular loops.
    std::uint32_t singular = 0;
};

Point3 CurveEnd(const RkgCurve& curve, bool start) {
    Interval range;
    curve.GetInterval(range);
    Point3 p;
    EXPECT_EQ(curve.EvaluatePoint(start ? range.min : range.max, nullptr, 0, p), 0);
    return p;
}

double DistanceToSurface(const RkgSurface& surface, const Point3& p) {
    const double tolerance = 1e-9;
    RkgArray<SurfaceProjectionResult> feet;
    if (surface.InvertPoint(p, &tolerance, nullptr, feet) != 0 || feet.size == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return feet.data[0].distance;
}

void ExpectSoundBody(const RkBrepData& body, const Expected& want) {
    ASSERT_EQ(body.Connexes().size, 1u);
    ASSERT_EQ(body.Connexes().data[0]->Shells().size, 1u);
    const RkShell& shell = *body.Connexes().data[0]->Shells().data[0];
    ASSERT_EQ(shell.Faces().size, want.faces);
    std::map<RkEdge*, std::vector<RkCoEdge*>> coedgesOf;
    std::set<RkVertex*> vertices;
    std::vector<std::uint8_t> orientations;
    std::uint32_t coedges = 0;
    std::uint32_t singular = 0;
    for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
        const RkFace& face = *shell.Faces().data[f];
        SCOPED_TRACE("face " + std::to_string(f));
        ASSERT_TRUE(face.Surface()) << "every face has its surface";
        RkgArray<RkgCountedPtr<RkCoEdge>> all;
        face.GetCoEdges(all);
        for (std::uint32_t k = 0; k < all.size; ++k) {
            RkCoEdge* coedge = all.data[k].GetPointer();
            ASSERT_TRUE(coedge->Edge());
            RkEdge* edge = coedge->Edge().GetPointer();
            coedgesOf[edge].push_back(coedge);
            orientations.push_back(coedge->GetOrientationWithLoop());
            ++coedges;
            for (const RkgCountedPtr<RkVertex>& v : {edge->StartVertex(), edge->EndVertex()}) {
                ASSERT_TRUE(v);
                vertices.insert(v.GetPointer());
                Point3 p;
                v->Point(p);
                EXPECT_LE(DistanceToSurface(*face.Surface(), p), kTolerance) << "a vertex off its face's surface";
            }
        }
    }
    EXPECT_EQ(coedges, want.coedges);
    EXPECT_EQ(coedgesOf.size(), want.edges);
    EXPECT_EQ(vertices.size(), want.vertices);
    EXPECT_EQ(orientations, want.orientations);
    for (const auto& [edge, uses] : coedgesOf) {
        // The ring of each coedge holds every other coedge of its edge.
        for (RkCoEdge* coedge : uses) {
            RkgArray<RkgCountedPtr<RkCoEdge>> ring;
            coedge->GetNeighbours(ring);
            EXPECT_EQ(ring.size + 1, uses.size());
            for (std::uint32_t k = 0; k < ring.size; ++k) {
                EXPECT_EQ(ring.data[k]->Edge().GetPointer(), edge);
            }
        }
        if (!edge->Curve()) {
            ++singular;
            EXPECT_EQ(edge->StartVertex().GetPointer(), edge->EndVertex().GetPointer());
            continue;
        }
        Point3 start;
        Point3 end;
        edge->StartVertex()->Point(start);
        edge->EndVertex()->Point(end);
        EXPECT_LE(Point3Distance(CurveEnd(*edge->Curve(), true), start), kTolerance / 100);
        EXPECT_LE(Point3Distance(CurveEnd(*edge->Curve(), false), end), kTolerance / 100);
    }
    EXPECT_EQ(singular, want.singular);
}

class XKTrimmedBodyTest : public xktest::XKStateGuard {
protected:
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
};

TEST_F(XKTrimmedBodyTest, CappedCylinderReadsWhole) {
    BodyRead r(BodyBytes(8137, 3, CappedCylinder), 8137);
    ASSERT_EQ(r.result, 1u);
    // The seam's second use in its loop runs against it; the discs' circles
    // agree in face and loop sense with the side's, so they run against.
    ExpectSoundBody(*r.body, {3, 3, 6, 2, {1, 1, 1, 0, 0, 0}});
    const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
    ASSERT_TRUE(shell.Faces().data[0]->Surface()->IsOfType(RkgTypeCylinder));
    EXPECT_NEAR(static_cast<const RkgCylinder&>(*shell.Faces().data[0]->Surface()).GetRadius(), 1.0, 1e-12);
}

TEST_F(XKTrimmedBodyTest, ConeWithItsApexAsASingularLoopReadsWhole) {
    BodyRead r(BodyBytes(8137, 2, ApexCone), 8137);
    ASSERT_EQ(r.result, 1u);
    ExpectSoundBody(*r.body, {2, 2, 3, 2, {1, 1, 0}, 1});
    const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
    ASSERT_TRUE(shell.Faces().data[0]->Surface()->IsOfType(RkgTypeCone));
    EXPECT_EQ(shell.Faces().data[0]->Loops().size, 2u);
}

TEST_F(XKTrimmedBodyTest, TorusBandsReadWhole) {
    for (const std::uint32_t version : {5100u, 8137u}) {
        SCOPED_TRACE(version);
        BodyRead r(BodyBytes(version, 2, [](BodyWriter& w) { TorusBands(w); }), version);
        ASSERT_EQ(r.result, 1u);
        ExpectSoundBody(*r.body, {2, 4, 8, 2, {1, 1, 1, 0, 0, 1, 0, 0}});
        const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
        const auto& torus = static_cast<const RkgTorus&>(*shell.Faces().data[0]->Surface());
        ASSERT_TRUE(torus.IsOfType(RkgTypeTorus));
        EXPECT_NEAR(torus.GetMajorRadius(), 12.0, 1e-12);
        EXPECT_NEAR(torus.GetMinorRadius(), 3.0, 1e-12);
    }
}

// The seam rule of the analytic torus follows each stream's own version:
// two reads one after the other, no header read between them.
TEST_F(XKTrimmedBodyTest, TorusSeamFollowsTheVersionOfEachStream) {
    struct Row {
        std::uint32_t version;
        double seamX;  // x of the seam direction
    };
    // The outer band lies around +X: before 5298 the seam goes to -X.
    for (const Row& row : {Row{5000, -1.0}, Row{8227, 1.0}, Row{5000, -1.0}}) {
        SCOPED_TRACE(row.version);
        BodyRead r(BodyBytes(row.version, 2, [](BodyWriter& w) { TorusBands(w); }), row.version);
        ASSERT_EQ(r.result, 1u);
        const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
        const RkgSurface& torus = *shell.Faces().data[0]->Surface();
        Point3 p;
        ASSERT_EQ(torus.EvaluatePoint(Point2(0, 0), p), 0);
        EXPECT_NEAR(p.x / 15.0, row.seamX, 1e-6);
    }
}

// Bodies whose faces cannot make a surface end the read with a status and
// no exception.
TEST_F(XKTrimmedBodyTest, FacesThatMakeNoSurfaceFailTheBody) {
    struct Row {
        std::string what;
        std::uint32_t faces;
        Faces write;
        std::uint32_t version = 8137;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Row> rows = {
        {"a self-crossing torus whose points do not invert", 1,
         [&](BodyWriter& w) {
             w.Face(kRkXKAnaTorusType);
             w.Loop();
             w.Line(New(Point3(nan, 0, 0)), New(Point3(-2, 0, 0)));
             w.Line(Ref(1), Ref(0));
             w.EndFace();
             w.Point(Point3(0, 0, 0));
             w.Point(Point3(2, 0, 0));
             w.TorusVector(Point3(0, 4, 0));
         }},
        {"a self-crossing torus whose only loop is singular, without a stored point (before 6059)", 1,
         [](BodyWriter& w) {
             w.Face(kRkXKAnaTorusType);
             w.Loop();
             w.Line(New(Point3(-2, 0, 0)), Ref(0));
             w.EndFace();
             w.Point(Point3(0, 0, 0));
             w.Point(Point3(2, 0, 0));
             w.TorusVector(Point3(0, 4, 0));
         },
         6000},
        {"an iso cylinder whose second record ends its loop", 1,
         [](BodyWriter& w) {
             w.IsoFace(kRkXKIsoCylinderType);
             w.Loop();
             w.FullCircle(New(Point3(1, 0, 0)), Ref(0), Point3(0, 0, 0), kZ);
             w.EndFace();
         }},
        {"a cone whose every vertex is its apex", 1,
         [](BodyWriter& w) {
             w.Face(kRkXKAnaConeType);
             w.Loop();
             w.Line(New(Point3(0, 0, 2)), Ref(0));
             w.EndFace();
             w.Point(Point3(0, 0, 0));
             w.Point(Point3(0, 0, 2));
         }},
        {"a torus whose coedge refers to an edge no record defines", 1,
         [](BodyWriter& w) {
             w.Face(kRkXKAnaTorusType);
             w.Loop();
             w.EdgeRef(5);
             w.EndFace();
             w.Point(Point3(0, 0, 0));
             w.Point(Point3(12, 0, 0));
             w.TorusVector(Point3(0, 3, 0));
         }},
        {"a cone whose coedge refers to an edge no record defines", 1,
         [](BodyWriter& w) {
             w.Face(kRkXKAnaConeType);
             w.Loop();
             w.EdgeRef(3);
             w.EndFace();
             w.Point(Point3(0, 0, 0));
             w.Point(Point3(0, 0, 2));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::uint64_t traced = palvex::detail::LastReadError().count;
        BodyRead r(BodyBytes(row.version, row.faces, row.write), row.version);
        EXPECT_EQ(r.result, 0u);
        EXPECT_NE(r.read.Status(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traced) << "a failed body leaves a trace";
    }
}

// Every cut of these bodies fails with a status, frees what it built and
// asks for no large block. The last byte may hold the sentinel alone, so
// the cuts stop two bytes short.
TEST_F(XKTrimmedBodyTest, CutBodiesFailCleanly) {
    struct Row {
        std::string what;
        std::uint32_t faces;
        Faces write;
    };
    const std::vector<Row> rows = {
        {"capped cylinder", 3, CappedCylinder},
        {"apex cone", 2, ApexCone},
        {"torus bands", 2, [](BodyWriter& w) { TorusBands(w); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::uint8_t> whole = BodyBytes(8137, row.faces, row.write);
        ASSERT_GT(whole.size(), 2u);
        for (std::size_t cut = 0; cut + 2 <= whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            const palvex::test::LargestBlockWatch watch;
            const palvex::test::BlockBalance balance;
            const std::uint64_t traced = palvex::detail::LastReadError().count;
            {
                BodyRead r(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)), 8137);
                EXPECT_EQ(r.result, 0u);
                EXPECT_NE(r.read.Status(), 0u);
                r.body->SetTopoContext(RkgCountedPtr<RkTopoContext>());
            }
            EXPECT_EQ(balance.Net(), 0);
            EXPECT_LE(watch.Largest(), 65536u);
            EXPECT_GT(palvex::detail::LastReadError().count, traced);
        }
    }
}

// A unit cube of six analytic planes, loops counter-clockwise seen from
// outside. Each edge is defined by its first coedge and referred to by the
// second; corner `deferred` is referred to by index before the point record
// of its last definition, so edges hold its placeholder until then.
struct CubeFace {
    Point3 normal;
    std::array<int, 4> corners;
};
const std::vector<CubeFace> kCubeFaces = {
    {{0, 0, -1}, {0, 2, 3, 1}}, {{0, 0, 1}, {4, 5, 7, 6}}, {{0, -1, 0}, {0, 1, 5, 4}},
    {{0, 1, 0}, {2, 6, 7, 3}},  {{-1, 0, 0}, {0, 4, 6, 2}}, {{1, 0, 0}, {1, 3, 7, 5}},
};
Point3 CubeCorner(int i) { return Point3(i & 1, (i >> 1) & 1, (i >> 2) & 1); }

void Cube(BodyWriter& w, int deferred = 6) {
    // Pass 1: where each corner's point record goes (the first definition
    // that meets it; the deferred corner's last), and so each corner's slot.
    std::map<std::pair<int, int>, int> seen;
    std::vector<std::vector<int>> meetings(8);
    int position = 0;
    for (const CubeFace& f : kCubeFaces) {
        for (int k = 0; k < 4; ++k) {
            const int a = f.corners[k];
            const int b = f.corners[(k + 1) % 4];
            const auto key = std::minmax(a, b);
            if (seen.count(key) == 0) {
                seen[key] = 1;
                meetings[a].push_back(position++);
                meetings[b].push_back(position++);
            }
        }
    }
    std::vector<std::pair<int, int>> records;
    for (int c = 0; c < 8; ++c) {
        records.emplace_back(c == deferred ? meetings[c].back() : meetings[c].front(), c);
    }
    std::sort(records.begin(), records.end());
    std::vector<std::uint32_t> slot(8);
    std::vector<int> recordAt(8);
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        slot[records[i].second] = i;
        recordAt[records[i].second] = records[i].first;
    }
    // Pass 2: the records.
    std::map<std::pair<int, int>, std::uint32_t> edgeIndex;
    position = 0;
    for (const CubeFace& f : kCubeFaces) {
        w.Face(kRkXKAnaPlaneType, 1, &f.normal);
        w.Loop();
        for (int k = 0; k < 4; ++k) {
            const int a = f.corners[k];
            const int b = f.corners[(k + 1) % 4];
            const auto key = std::minmax(a, b);
            const auto found = edgeIndex.find(key);
            if (found != edgeIndex.end()) {
                w.EdgeRef(found->second);
                continue;
            }
            const std::uint32_t index = static_cast<std::uint32_t>(edgeIndex.size());
            edgeIndex[key] = index;
            const int pa = position++;
            const int pb = position++;
            w.Line(recordAt[a] == pa ? New(CubeCorner(a)) : Ref(slot[a]),
                   recordAt[b] == pb ? New(CubeCorner(b)) : Ref(slot[b]));
        }
        w.EndFace();
    }
}

std::vector<std::uint8_t> CubeOrientations() {
    std::vector<std::uint8_t> out;
    std::set<std::pair<int, int>> defined;
    for (const CubeFace& f : kCubeFaces) {
        for (int k = 0; k < 4; ++k) {
            const auto key = std::minmax(f.corners[k], f.corners[(k + 1) % 4]);
            // Senses all agree: a second use runs against its edge.
            out.push_back(defined.insert(key).second ? 1 : 0);
        }
    }
    return out;
}

TEST_F(XKTrimmedBodyTest, AUnitCubeOfAnalyticPlanesReadsWhole) {
    for (const int deferred : {6, 7, -1}) {
        SCOPED_TRACE(deferred);
        BodyRead r(BodyBytes(8137, 6, [&](BodyWriter& w) { Cube(w, deferred); }), 8137);
        ASSERT_EQ(r.result, 1u);
        ExpectSoundBody(*r.body, {6, 12, 24, 8, CubeOrientations()});
        const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
        for (std::uint32_t f = 0; f < 6; ++f) {
            ASSERT_TRUE(shell.Faces().data[f]->Surface()->IsOfType(RkgTypePlane));
        }
    }
}

// A body read on its own cuts the objects and lists of a shell of many faces
// from an arena of the read's, as a model file's read does from the model's;
// a shell of few stays on the heap, where it pins no chunk; under a caller's
// arena the body cuts from that one. The objects outlive the read's arena,
// and its chunks go back with the last of them.
TEST_F(XKTrimmedBodyTest, ABodyReadOnItsOwnCutsAShellOfManyFacesFromAnArenaThatOutlivesTheRead) {
    using palvex::detail::IsObjectArenaBlock;
    if (!palvex::detail::ObjectArenasServed()) {
        GTEST_SKIP() << "no arenas in this build";
    }
    const std::vector<std::uint8_t> bytes = BodyBytes(8137, 6, [&](BodyWriter& w) { Cube(w, -1); });
    const std::uint64_t baseline = palvex::detail::ObjectArenaChunksInUse();
    const std::uint32_t defaultFaces = palvex::detail::XKReadArenaFaces();
    ASSERT_GT(defaultFaces, 6u);
    for (const std::uint32_t from : {6u, 7u, defaultFaces}) {
        SCOPED_TRACE(from);
        const bool own = from <= 6;
        palvex::detail::SetXKReadArenaFaces(from);
        {
            BodyRead r(bytes, 8137);
            palvex::detail::SetXKReadArenaFaces(defaultFaces);
            ASSERT_EQ(r.result, 1u);
            EXPECT_EQ(palvex::detail::ServingObjectArena(), nullptr) << "the read's arena serves only the read";
            EXPECT_FALSE(IsObjectArenaBlock(r.body.GetPointer())) << "the body was made before its read";
            const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
            EXPECT_EQ(IsObjectArenaBlock(shell.Faces().data), own);
            for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
                const RkFace& face = *shell.Faces().data[f];
                EXPECT_EQ(IsObjectArenaBlock(&face), own) << f;
                EXPECT_EQ(IsObjectArenaBlock(face.Surface().GetPointer()), own) << f;
                EXPECT_EQ(IsObjectArenaBlock(face.Loops().data), own) << f;
                EXPECT_EQ(IsObjectArenaBlock(face.Loops().data[0]->CoEdges().data), own) << f;
            }
            EXPECT_EQ(palvex::detail::ObjectArenaChunksInUse() > baseline, own);
            ExpectSoundBody(*r.body, {6, 12, 24, 8, CubeOrientations()});
            r.body->SetTopoContext(RkgCountedPtr<RkTopoContext>());
        }
        EXPECT_EQ(palvex::detail::ObjectArenaChunksInUse(), baseline) << "the body's chunks went back with it";
    }

    palvex::detail::ObjectArena* const callers = palvex::detail::NewObjectArena();
    ASSERT_NE(callers, nullptr);
    palvex::detail::SetXKReadArenaFaces(6);
    {
        const palvex::detail::ObjectArenaScope scope(callers);
        // The caller's arena opens its chunk; a read that cut from that
        // arena adds none beside it, a read with an arena of its own one.
        void* const first = RkgMemoryObject::operator new(64);
        ASSERT_TRUE(IsObjectArenaBlock(first));
        const std::uint64_t open = palvex::detail::ObjectArenaChunksInUse();
        {
            BodyRead r(bytes, 8137);
            ASSERT_EQ(r.result, 1u);
            EXPECT_EQ(palvex::detail::ServingObjectArena(), callers);
            const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
            EXPECT_TRUE(IsObjectArenaBlock(shell.Faces().data[0].GetPointer()));
            EXPECT_TRUE(IsObjectArenaBlock(shell.Faces().data[0]->Loops().data)) << "lists from the caller's arena too";
            EXPECT_EQ(palvex::detail::ObjectArenaChunksInUse(), open) << "the read cut from the caller's arena";
            r.body->SetTopoContext(RkgCountedPtr<RkTopoContext>());
        }
        RkgMemoryObject::operator delete(first);
    }
    palvex::detail::SetXKReadArenaFaces(defaultFaces);
    palvex::detail::ReleaseObjectArena(callers);
    EXPECT_EQ(palvex::detail::ObjectArenaChunksInUse(), baseline);
}

// Every cut of the cube's stream fails the read with a status and a trace:
// no exception, no block beyond 64 KiB.
TEST_F(XKTrimmedBodyTest, TheCubeCutAtEveryBitFailsCleanly) {
    const std::vector<std::uint8_t> whole = BodyBytes(8137, 6, [](BodyWriter& w) { Cube(w); });
    // The body ends before the tail's base data; cut inside the face list.
    const std::size_t bits = whole.size() * 8;
    for (std::size_t cut = 0; cut + 16 < bits; ++cut) {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>((cut + 7) / 8));
        if (cut % 8 != 0) {
            bytes.back() &= static_cast<std::uint8_t>(0xFF00u >> (cut % 8));
        }
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const palvex::test::LargestBlockWatch watch;
        std::uint32_t result = 1;
        EXPECT_NO_THROW({
            BodyRead r(bytes, 8137);
            result = r.result;
            if (result == 0) {
                EXPECT_NE(r.read.Status(), 0u);
                EXPECT_GT(palvex::detail::LastReadError().count, traces);
            } else {
                // A cut just after the header whose zero padding reads as
                // "no connex": a sound empty body, nothing of the cube.
                RkgArray<RkFace*> faces;
                static_cast<const RkBrepData&>(*r.body).GetFaces(faces, nullptr);
                EXPECT_EQ(faces.size, 0u);
            }
        });
        EXPECT_LE(watch.Largest(), 65536u);
    }
}

// One iso plane, both far sides implied: P0 = 0, P1 = P2 = (1, 0, 0),
// P3 = (1, 2, 0) and the corner X = (0, 2, 0).
TEST_F(XKTrimmedBodyTest, AnIsoPlaneCompletesItsImpliedSides) {
    xktest::XKStreamBuilder b(8137, kWidth, kTolerance);
    b.Header(4, 4).OneShell(1);
    b.Face(kRkXKIsoPlaneType).Normal(Point3(0, 0, 1)).Sense(1).LoopSense(1);
    // c1 from a new P0 to a new P1, c2 from P1 (slot 1) to a new P3.
    b.Line().VertexPoint(Point3(0, 0, 0)).VertexPoint(Point3(1, 0, 0));
    b.Line().VertexRef(1).VertexPoint(Point3(1, 2, 0));
    b.Bit(1).Bit(1).VertexPoint(Point3(0, 2, 0));
    b.Tail({1});
    BodyRead r(b.Bytes(), 8137);
    ASSERT_EQ(r.result, 1u) << palvex::detail::LastReadError().file << ":" << palvex::detail::LastReadError().line;
    ExpectSoundBody(*r.body, {1, 4, 4, 4, {1, 1, 1, 1}});
    const RkFace& face = *r.body->Connexes().data[0]->Shells().data[0]->Faces().data[0];
    const RkLoop& loop = *face.Loops().data[0];
    ASSERT_EQ(loop.CoEdges().size, 4u);
    const RkEdge& side3 = *loop.CoEdges().data[2]->Edge();
    const RkEdge& side4 = *loop.CoEdges().data[3]->Edge();
    Point3 p;
    side3.StartVertex()->Point(p);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    side3.EndVertex()->Point(p);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(side4.StartVertex().GetPointer(), side3.EndVertex().GetPointer()) << "side 4 runs from X";
    side4.EndVertex()->Point(p);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_LE(Point3Distance(CurveEnd(*side3.Curve(), true), Point3(1, 2, 0)), 1e-9);
    EXPECT_LE(Point3Distance(CurveEnd(*side4.Curve(), false), Point3(0, 0, 0)), 1e-9);
}

// The chaining of the first two sides fails the completion when no flip
// makes them meet.
TEST_F(XKTrimmedBodyTest, IsoSidesThatDoNotChainFailTheFace) {
    xktest::XKStreamBuilder b(8137, kWidth, kTolerance);
    b.Header(8, 8).OneShell(1);
    b.Face(kRkXKIsoPlaneType).Normal(Point3(0, 0, 1)).Sense(1).LoopSense(1);
    b.Line().VertexPoint(Point3(0, 0, 0)).VertexPoint(Point3(1, 0, 0));
    b.Line().VertexPoint(Point3(5, 0, 0)).VertexPoint(Point3(5, 2, 0));
    b.Bit(1).Bit(1).VertexPoint(Point3(0, 2, 0));
    b.Tail({1});
    BodyRead r(b.Bytes(), 8137);
    EXPECT_EQ(r.result, 0u);
    EXPECT_NE(r.read.Status(), 0u);
}

// Iso patches whose far sides are implied: the surface rebuilt from the
// first two sides, the third and fourth sides moved across it (translated
// on a cylinder, fitted on a cone and a torus).
TEST_F(XKTrimmedBodyTest, IsoCylinderConeAndTorusPatchesReadWhole) {
    struct Row {
        std::string what;
        std::uint32_t type;
        // c1 a quarter arc from P0 to P1 about `centre1`, c2 from P1 to P3
        // (a line, or an arc about `centre2`), then the corner X.
        Point3 p0, p1, centre1;
        Point3 p3;
        bool secondIsArc;
        Point3 centre2;
        Point3 x;
        std::uint32_t kind;
    };
    const std::vector<Row> rows = {
        {"quarter cylinder of radius 1", kRkXKIsoCylinderType, Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 0),
         Point3(0, 1, 2), false, Point3(), Point3(1, 0, 2), RkgTypeCylinder},
        {"quarter cone band from radius 2 to radius 1", kRkXKIsoConeType, Point3(2, 0, 0), Point3(0, 2, 0),
         Point3(0, 0, 0), Point3(0, 1, 1), false, Point3(), Point3(1, 0, 1), RkgTypeCone},
        {"quarter torus patch of R 12, r 3", kRkXKIsoTorusType, Point3(12, 0, 3), Point3(0, 12, 3), Point3(0, 0, 3),
         Point3(0, 15, 0), true, Point3(0, 12, 0), Point3(15, 0, 0), RkgTypeTorus},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        xktest::XKStreamBuilder b(8137, kWidth, kTolerance);
        b.Header(4, 4).OneShell(1);
        b.Face(row.type);
        if (row.type == kRkXKIsoTorusType) {
            b.Bit(1);  // coedge 0 holds the parallel
        }
        b.Sense(1).LoopSense(1);
        b.ClassicalCircle().VertexPoint(row.p0).VertexPoint(row.p1).CircleData(row.centre1, false);
        if (row.secondIsArc) {
            b.ClassicalCircle().VertexRef(1).VertexPoint(row.p3).CircleData(row.centre2, false);
        } else {
            b.Line().VertexRef(1).VertexPoint(row.p3);
        }
        b.Bit(1).Bit(1).VertexPoint(row.x);
        b.Tail({1});
        BodyRead r(b.Bytes(), 8137);
        ASSERT_EQ(r.result, 1u) << palvex::detail::LastReadError().file << ":" << palvex::detail::LastReadError().line;
        ExpectSoundBody(*r.body, {1, 4, 4, 4, {1, 1, 1, 1}});
        const RkFace& face = *r.body->Connexes().data[0]->Shells().data[0]->Faces().data[0];
        EXPECT_EQ(face.Surface()->GetType(), row.kind);
        // The implied sides run P3 -> X and X -> P0, on the surface.
        const RkLoop& loop = *face.Loops().data[0];
        ASSERT_EQ(loop.CoEdges().size, 4u);
        const RkEdge& side3 = *loop.CoEdges().data[2]->Edge();
        const RkEdge& side4 = *loop.CoEdges().data[3]->Edge();
        Point3 p;
        side3.StartVertex()->Point(p);
        EXPECT_LE(Point3Distance(p, row.p3), 1e-12);
        side3.EndVertex()->Point(p);
        EXPECT_LE(Point3Distance(p, row.x), 1e-12);
        side4.EndVertex()->Point(p);
        EXPECT_LE(Point3Distance(p, row.p0), 1e-12);
        for (const RkEdge* side : {&side3, &side4}) {
            Interval range;
            side->Curve()->GetInterval(range);
            Point3 middle;
            ASSERT_EQ(side->Curve()->EvaluatePoint(0.5 * (range.min + range.max), nullptr, 0, middle), 0);
            EXPECT_LE(DistanceToSurface(*face.Surface(), middle), kTolerance / 100) << "a side off the surface";
        }
    }
}


// The same cube of iso planes: the first two sides of each face are coedge
// records (definitions or references), the other two implied from them when
// their edge is new, else references; the corner X is a vertex record when
// both are implied.
std::vector<std::uint8_t> IsoCubeBytes(std::vector<std::uint8_t>* orientations) {
    xktest::XKStreamBuilder b(8137, kWidth, kTolerance);
    b.Header(8, 12).OneShell(6);
    std::map<std::pair<int, int>, std::uint32_t> edgeIndex;
    std::map<int, std::uint32_t> slot;
    std::uint32_t nextEdge = 0;
    const auto vertex = [&](int c) {
        const auto found = slot.find(c);
        if (found != slot.end()) {
            b.VertexRef(found->second);
            return;
        }
        const auto index = static_cast<std::uint32_t>(slot.size());
        slot[c] = index;
        b.VertexPoint(CubeCorner(c));
    };
    for (const CubeFace& f : kCubeFaces) {
        b.Face(kRkXKIsoPlaneType).Normal(f.normal).Sense(1).LoopSense(1);
        bool referenced[4] = {};
        for (int k = 0; k < 4; ++k) {
            const auto key = std::minmax(f.corners[k], f.corners[(k + 1) % 4]);
            referenced[k] = edgeIndex.count(key) != 0;
            if (k < 2) {
                if (referenced[k]) {
                    b.EdgeRef(edgeIndex[key]);
                } else {
                    edgeIndex[key] = nextEdge++;
                    b.Line();
                    vertex(f.corners[k]);
                    vertex(f.corners[(k + 1) % 4]);
                }
            } else if (referenced[k]) {
                b.Bit(0).Index(edgeIndex[key]);
            } else {
                edgeIndex[key] = nextEdge++;
                b.Bit(1);
            }
            orientations->push_back(referenced[k] ? 0 : 1);
        }
        if (!referenced[2] && !referenced[3]) {
            vertex(f.corners[3]);
        }
    }
    b.Tail({1, 1, 1, 1, 1, 1});
    return b.Bytes();
}

TEST_F(XKTrimmedBodyTest, AUnitCubeOfIsoPlanesReadsWhole) {
    std::vector<std::uint8_t> orientations;
    const std::vector<std::uint8_t> bytes = IsoCubeBytes(&orientations);
    BodyRead r(bytes, 8137);
    ASSERT_EQ(r.result, 1u) << palvex::detail::LastReadError().file << ":" << palvex::detail::LastReadError().line;
    ExpectSoundBody(*r.body, {6, 12, 24, 8, orientations});
    const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
    for (std::uint32_t f = 0; f < 6; ++f) {
        ASSERT_TRUE(shell.Faces().data[f]->Surface()->IsOfType(RkgTypePlane));
    }
}


// Damaged bodies: each ends the read with result 0, status 1 and a trace,
// no exception and no block beyond 64 KiB.
TEST_F(XKTrimmedBodyTest, DamagedBodiesFailWithAStatusAndATrace) {
    using Builder = xktest::XKStreamBuilder;
    struct Row {
        std::string what;
        std::uint32_t width;
        std::function<void(Builder&)> write;
    };
    const Point3 p(0, 0, 0);
    const Point3 q(1, 0, 0);
    const std::vector<Row> rows = {
        {"an edge index 2^31 - 1 at width 31 with 40 bits left", 31,
         [](Builder& b) {
             b.Face(kRkXKAnaPlaneType).Normal(kZ).Sense(1).HasLoops(true).LoopSense(1).EdgeRef(0x7FFFFFFFu);
             b.Bits(0, 20).Bits(0, 20);
         }},
        {"a placeholder edge never defined", kWidth,
         [](Builder& b) {
             b.Face(kRkXKAnaPlaneType).Normal(kZ).Sense(1).HasLoops(true).LoopSense(1).EdgeRef(3).FaceEnd();
             b.Tail();
         }},
        {"a vertex referred to and never given its point", kWidth,
         [&](Builder& b) {
             b.Face(kRkXKAnaPlaneType).Normal(kZ).Sense(1).HasLoops(true).LoopSense(1);
             b.LineEdge(&p, 0, nullptr, 5).LineEdge(nullptr, 5, nullptr, 0).FaceEnd();
             b.Tail();
         }},
        {"an iso loop whose second record ends it", kWidth,
         [&](Builder& b) {
             b.Face(kRkXKIsoPlaneType).Normal(kZ).Sense(1).LoopSense(1).LineEdge(&p, 0, &q, 0).LoopEnd();
             b.Bit(0).Index(0).Bit(0).Index(0);
             b.Tail({1});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Builder b(8137, row.width, kTolerance);
        b.Header().OneShell(1);
        row.write(b);
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const palvex::test::LargestBlockWatch watch;
        std::uint32_t result = 1;
        std::uint32_t status = 0;
        EXPECT_NO_THROW({
            BodyRead r(b.Bytes(), 8137);
            result = r.result;
            status = r.read.Status();
        });
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(status, 1u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        EXPECT_LE(watch.Largest(), 65536u);
    }
}


// c1 ends on iso slot 1 before its point record, which c2's record brings:
// the implied sides opposite c1 need its curve at once, and get it then.
TEST_F(XKTrimmedBodyTest, AnIsoFirstSideWaitingForItsVertexStillCompletes) {
    xktest::XKStreamBuilder b(8137, kWidth, kTolerance);
    b.Header(4, 4).OneShell(1);
    b.Face(kRkXKIsoPlaneType).Normal(Point3(0, 0, 1)).Sense(1).LoopSense(1);
    b.Line().VertexPoint(Point3(0, 0, 0)).VertexRef(1);
    b.Line().VertexPoint(Point3(1, 0, 0)).VertexPoint(Point3(1, 2, 0));
    b.Bit(1).Bit(1).VertexPoint(Point3(0, 2, 0));
    b.Tail({1});
    BodyRead r(b.Bytes(), 8137);
    ASSERT_EQ(r.result, 1u) << palvex::detail::LastReadError().file << ":" << palvex::detail::LastReadError().line;
    ExpectSoundBody(*r.body, {1, 4, 4, 4, {1, 1, 1, 1}});
    const RkLoop& loop = *r.body->Connexes().data[0]->Shells().data[0]->Faces().data[0]->Loops().data[0];
    EXPECT_LE(Point3Distance(CurveEnd(*loop.CoEdges().data[2]->Edge()->Curve(), false), Point3(0, 2, 0)), 1e-9);
}

}  // namespace
