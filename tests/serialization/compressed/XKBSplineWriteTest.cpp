// B-spline faces on the write side: the encoding of an exact B-spline
// surface (control net coded against the reader's prediction, knot merging
// and knot codings, weights), the B-spline data record bit by bit, and the
// surface the encoded form gives back, compared with what the reader
// rebuilds from the written bits.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKBodyWalk.h"
#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKStreams.h"
#include "base/RkXKTypeIds.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"
#include "serialization/compressed/faces/RkXKBSplineCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "support/BrepCompressedFixture.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

// t = 5 * 2^-14 puts the control grid s = t / 5 on 2^-14 exactly.
constexpr double kGridTolerance = 5.0 / 16384.0;
constexpr double kS = 1.0 / 16384.0;

struct Net {
    std::uint32_t degreeU = 3;
    std::uint32_t degreeV = 3;
    std::vector<double> knotsU = {0.0, 1.0};
    std::vector<std::uint32_t> multsU = {4, 4};
    std::vector<double> knotsV = {0.0, 1.0};
    std::vector<std::uint32_t> multsV = {4, 4};
    std::vector<Point3> points;
    std::vector<double> weights;
};

template <class T>
RkgArray<T> ArrayOf(const std::vector<T>& values) {
    RkgArray<T> out;
    for (const T& v : values) {
        out.Append(v);
    }
    return out;
}

RkgCountedPtr<RkgSurface> Surface(const Net& net) {
    RkgCountedPtr<RkgSurface> out;
    const RkgArray<double> weights = ArrayOf(net.weights);
    EXPECT_EQ(MakeBSplineSurface(ArrayOf(net.points), net.weights.empty() ? nullptr : &weights, ArrayOf(net.knotsU),
                                 ArrayOf(net.knotsV), ArrayOf(net.multsU), ArrayOf(net.multsV), net.degreeU,
                                 net.degreeV, 0, 0, out),
              0);
    return out;
}

// A Bezier net of (degree + 1)^2 points, point (i, j) = at(i, j).
template <class F>
Net Bezier(std::uint32_t degree, F at) {
    Net net;
    net.degreeU = net.degreeV = degree;
    net.multsU = net.multsV = {degree + 1, degree + 1};
    for (std::uint32_t i = 0; i <= degree; ++i) {
        for (std::uint32_t j = 0; j <= degree; ++j) {
            net.points.push_back(at(i, j));
        }
    }
    return net;
}

// The patches of brep_compressed.prc: (i/3, j/3, h) and (1 + i/3, j/3, -h),
// h = 0.1875 inside.
Net FixturePatch(int face) {
    return Bezier(3, [face](std::uint32_t i, std::uint32_t j) {
        const double h = (i == 1 || i == 2) && (j == 1 || j == 2) ? 0.1875 : 0.0;
        return Point3(face + i / 3.0, j / 3.0, face == 0 ? h : -h);
    });
}

std::vector<std::uint8_t> DataBytes(const RkXKBSplineSurface& face, std::uint32_t expected = 1) {
    return xktest::Written([&](RkXKSerialization& w) { EXPECT_EQ(WriteXKBSplineData(face, w), expected); });
}

std::string DataBits(const RkXKBSplineSurface& face) { return xktest::BitsOf(DataBytes(face)); }

// The B-spline data read back through the reader, and the bits it took.
struct ReadBack {
    RkXKBSplineSurface face;
    std::uint32_t result = 0;
    std::uint64_t bitsUsed = 0;
};

std::unique_ptr<ReadBack> Read(const std::vector<std::uint8_t>& bytes, std::uint32_t version = 8137) {
    auto out = std::make_unique<ReadBack>();
    // Below 6300 the layout follows the compression version the header
    // recorded, here for a file of version 5000.
    const std::uint32_t file = version >= 6300 ? version : 5000;
    xktest::XKRead r(bytes, file);
    r.context.FileInfo().Version = file;
    r.context.FileInfo().CompressionVersion = version;
    const std::uint64_t before = r.stream.GetInput()->BitsLeft(~std::uint64_t{0});
    out->result = out->face.RkXKBSplineSurface::Read(r.xk(), nullptr, nullptr, nullptr);
    out->bitsUsed = before - r.stream.GetInput()->BitsLeft(~std::uint64_t{0});
    return out;
}

RkgCountedPtr<RkgSurface> ReaderSurface(RkXKBSplineSurface& decoded) {
    RkgCountedPtr<RkFace> face(new RkFace());
    EXPECT_TRUE(decoded.RebuildSurface(*face));
    return face->Surface();
}

RkgCountedPtr<RkgSurface> Rebuilt(const RkXKBSplineSurface& encoded) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_TRUE(RebuildEncodedBSplineSurface(encoded, out));
    return out;
}

// The largest distance between the two surfaces on a 10 x 10 grid, the
// parameters mapped from one domain onto the other.
double GridDistance(const RkgSurface& a, const RkgSurface& b) {
    Box2 da;
    Box2 db;
    a.GetDomain(da);
    b.GetDomain(db);
    const auto at = [](const Box2& d, double s, double t) {
        return Point2(d.min.x + s * (d.max.x - d.min.x), d.min.y + t * (d.max.y - d.min.y));
    };
    double largest = 0.0;
    for (int i = 0; i <= 9; ++i) {
        for (int j = 0; j <= 9; ++j) {
            Point3 pa;
            Point3 pb;
            EXPECT_EQ(a.EvaluatePoint(at(da, i / 9.0, j / 9.0), pa), 0);
            EXPECT_EQ(b.EvaluatePoint(at(db, i / 9.0, j / 9.0), pb), 0);
            largest = std::fmax(largest, Point3Distance(pa, pb));
        }
    }
    return largest;
}

// Both definitions equal, double for double.
void ExpectSameDefinition(const RkgSurface& a, const RkgSurface& b) {
    palvex::detail::BSplineSurfaceDefinition da;
    palvex::detail::BSplineSurfaceDefinition db;
    ASSERT_EQ(da.Read(static_cast<const RkgBSplineSurface&>(a)), 0);
    ASSERT_EQ(db.Read(static_cast<const RkgBSplineSurface&>(b)), 0);
    ASSERT_EQ(da.points.size, db.points.size);
    for (std::uint32_t k = 0; k < da.points.size; ++k) {
        EXPECT_EQ(da.points.data[k].x, db.points.data[k].x) << k;
        EXPECT_EQ(da.points.data[k].y, db.points.data[k].y) << k;
        EXPECT_EQ(da.points.data[k].z, db.points.data[k].z) << k;
    }
    ASSERT_EQ(da.weights.size, db.weights.size);
    for (std::uint32_t k = 0; k < da.weights.size; ++k) {
        EXPECT_EQ(da.weights.data[k], db.weights.data[k]) << k;
    }
    for (const auto& [ka, kb] : {std::pair{&da.uKnots, &db.uKnots}, std::pair{&da.vKnots, &db.vKnots}}) {
        ASSERT_EQ(ka->size, kb->size);
        for (std::uint32_t k = 0; k < ka->size; ++k) {
            EXPECT_EQ(ka->data[k], kb->data[k]) << k;
        }
    }
    EXPECT_EQ(da.uMultiplicities.size, db.uMultiplicities.size);
    EXPECT_EQ(da.vMultiplicities.size, db.vMultiplicities.size);
    EXPECT_EQ(da.uDegree, db.uDegree);
    EXPECT_EQ(da.vDegree, db.vDegree);
}

// Encoded, written, read back: the reader's surface lies within t of the
// original and equals the encoder's rebuild exactly.
void ExpectRoundTrip(const Net& net, double t) {
    const RkgCountedPtr<RkgSurface> original = Surface(net);
    ASSERT_FALSE(original.IsNull());
    RkXKAnaBSplineSurface encoded;
    ASSERT_TRUE(encoded.EncodeSurface(original.GetPointer()));
    const std::unique_ptr<ReadBack> back = Read(DataBytes(encoded));
    ASSERT_EQ(back->result, 1u);
    const RkgCountedPtr<RkgSurface> read = ReaderSurface(back->face);
    const RkgCountedPtr<RkgSurface> rebuilt = Rebuilt(encoded);
    ASSERT_FALSE(read.IsNull());
    ASSERT_FALSE(rebuilt.IsNull());
    EXPECT_LE(GridDistance(*original, *read), t);
    ExpectSameDefinition(*read, *rebuilt);
}

class XKBSplineWriteTest : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKToleranceState(kGridTolerance);
    }
};

TEST_F(XKBSplineWriteTest, AFlatBicubicPatchWritesItsFieldsInTheReadersOrder) {
    // On the grid and flat: every boundary difference is exact and every
    // interior residual zero.
    const Net net = Bezier(3, [](std::uint32_t i, std::uint32_t j) { return Point3(i * 64 * kS, j * 32 * kS, 0.0); });
    RkXKAnaBSplineSurface face;
    ASSERT_TRUE(face.EncodeSurface(Surface(net).GetPointer()));
    const std::string bits = DataBits(face);
    const std::string knots = xktest::Strip("0000000000000010 0 100 1");
    ASSERT_EQ(bits.substr(0, 10 + 2 * knots.size() + 2),
              xktest::Strip("00011 00011") + knots + knots + xktest::Strip("0 0"));
    // Largest difference 64 steps: 7 magnitude bits; no interior residual: 1.
    std::size_t at = 10 + 2 * knots.size() + 2;
    EXPECT_EQ(bits.substr(at, 40), xktest::Strip("00000000000000000111 00000000000000000001"));
    at += 40;
    // The first point in full, then six boundary differences of 3 x 8 bits.
    const std::string origin = xktest::BitsOf(xktest::Written([](RkXKSerialization& w) {
        EXPECT_EQ(Point3(0, 0, 0).Serialize(*w.GetBitStream()), 1u);
        w.WriteBoolean(1);
    }));
    const std::size_t originBits = origin.find_last_of('1');
    EXPECT_EQ(bits.substr(at, originBits), origin.substr(0, originBits));
    at += originBits + 6 * 3 * 8;
    // Nine interior points of two bits each, then uniform knots twice and no
    // weights: 00 x 9, 1, 1, 0, and nothing more.
    const std::string tail = xktest::Strip("00 00 00 00 00 00 00 00 00 1 1 0");
    EXPECT_EQ(bits.substr(at, tail.size()), tail);
    const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
    ASSERT_EQ(back->result, 1u);
    EXPECT_EQ(back->bitsUsed, at + tail.size());
    EXPECT_EQ(back->face.controlPointCountU, 4u);
    EXPECT_EQ(back->face.controlPointCountV, 4u);
    EXPECT_EQ(face.maxInteriorComponent, 0.0);
    for (std::uint32_t k = 0; k < 16; ++k) {
        EXPECT_EQ(back->face.controlPoints.data[k].x, net.points[k].x) << k;
        EXPECT_EQ(back->face.controlPoints.data[k].y, net.points[k].y) << k;
    }
}

}  // namespace

namespace {

class XKBSplineFixtureTest : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKToleranceState(1e-4);
    }
};

// Face 0 of brep_compressed.prc's patches at t = 1e-4: the differences and
// residual codes the independent writer stored, in units of s = 2e-5.
TEST_F(XKBSplineFixtureTest, TheFirstPatchEncodesAsTheIndependentWriterStoredIt) {
    RkXKAnaBSplineSurface face;
    ASSERT_TRUE(face.EncodeSurface(Surface(FixturePatch(0)).GetPointer()));
    const double s = 1e-4 / 5.0;
    const auto steps = [s](const Point3& p) {
        return std::vector<long>{std::lround(p.x / s), std::lround(p.y / s), std::lround(p.z / s)};
    };
    const std::vector<std::vector<long>> row = {{0, 16667, 0}, {0, 16666, 0}, {0, 16667, 0}};
    const std::vector<std::vector<long>> column = {{16667, 0, 0}, {16666, 0, 0}, {16667, 0, 0}};
    for (std::uint32_t k = 1; k < 4; ++k) {
        EXPECT_EQ(steps(face.controlPoints.data[k]), row[k - 1]) << k;
        EXPECT_EQ(steps(face.controlPoints.data[4 * k]), column[k - 1]) << k;
    }
    std::string codes;
    for (std::uint32_t i = 1; i < 4; ++i) {
        for (std::uint32_t j = 1; j < 4; ++j) {
            codes += std::to_string(face.pointCodes.data[4 * i + j]);
        }
    }
    EXPECT_EQ(codes, "103000303");
    EXPECT_EQ(face.knotModeU, 0u);
    EXPECT_EQ(face.knotModeV, 0u);
    EXPECT_EQ(face.closedU, 0u);
    EXPECT_EQ(face.closedV, 0u);
    EXPECT_TRUE(face.weights.size == 0);
    EXPECT_EQ(XKControlValueBits(face.maxBoundaryComponent, s), 16u);
    EXPECT_EQ(XKControlValueBits(face.maxInteriorComponent, s), 15u);
    // The encoder's surface is what the reader makes of the bits.
    const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
    ASSERT_EQ(back->result, 1u);
    ExpectSameDefinition(*ReaderSurface(back->face), *Rebuilt(face));
    EXPECT_LE(GridDistance(*Surface(FixturePatch(0)), *ReaderSurface(back->face)), 1e-4);
}

// Both patches, each behind its analytic B-spline face framing (type code
// 0 1101, sense 1, no loops), follow the body header of the independent
// writer's stream and end it with the iso and base-data flags.
TEST_F(XKBSplineFixtureTest, BothPatchRecordsAreTheIndependentWritersBitForBit) {
    std::string faces;
    for (int f = 0; f < 2; ++f) {
        RkXKAnaBSplineSurface face;
        ASSERT_TRUE(face.EncodeSurface(Surface(FixturePatch(f)).GetPointer()));
        const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
        ASSERT_EQ(back->result, 1u);
        faces += xktest::Strip("0 1101 1 0") + DataBits(face).substr(0, back->bitsUsed);
    }
    const std::string body = palvex::test::BrepCompressedBodyBits();
    const std::string header = xktest::Strip("00001 1  0 0  1  0 00010 10");
    const std::size_t at = body.find(header + faces);
    ASSERT_NE(at, std::string::npos);
    // Before the header: no base information (0), the behaviour byte 0,
    // then the tolerance as one double.
    std::string tolerance = xktest::BitsOf(xktest::Written([](RkXKSerialization& w) {
        w.WriteDouble(1e-4);
        w.WriteBoolean(1);
    }));
    tolerance = "000000000" + tolerance.substr(0, tolerance.find_last_of('1'));
    EXPECT_EQ(body.substr(0, at), tolerance);
    // Two iso flags and two base-data flags close the body; then padding.
    const std::string rest = body.substr(at + header.size() + faces.size());
    EXPECT_EQ(rest.substr(0, 4), "0000");
    EXPECT_EQ(rest.find('1', 4), std::string::npos);
}

// The two patches as one body (one connex, one shell, context tolerance
// 1e-4, factor 1), each face an analytic B-spline face encoded from its
// surface: the body writer's bits are the independent writer's from the
// tolerance to the last base-data bit.
TEST_F(XKBSplineFixtureTest, ThePatchBodyIsTheIndependentWritersBitForBit) {
    RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
    context->SetTolerance(1e-4);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    RkgCountedPtr<RkConnex> connex(new RkConnex());
    RkgCountedPtr<RkShell> shell(new RkShell(0));
    std::vector<RkgCountedPtr<RkgSurface>> surfaces;
    for (int f = 0; f < 2; ++f) {
        surfaces.push_back(Surface(FixturePatch(f)));
        RkgCountedPtr<RkFace> face(new RkFace(surfaces.back().GetPointer()));
        RkgCountedPtr<RkXKAnaBSplineSurface> xk(new RkXKAnaBSplineSurface());
        ASSERT_TRUE(xk->EncodeSurface(surfaces.back().GetPointer()));
        ASSERT_EQ(SetXKAttachment(face.GetPointer(), xk.GetPointer()), 0);
        ASSERT_EQ(shell->AddFace(face, 1), 0);
    }
    connex->AddShell(shell);
    body->AddConnex(connex);
    ASSERT_EQ(body->SetTopoContext(context), 0);
    xktest::MemoryWrite w;
    w.xk().toleranceFactor = 1;
    {
        RkXKBrepDataWriter writer(&w.xk(), body.GetPointer());
        ASSERT_EQ(WriteBrepData(writer, 0), 0);
    }
    // A 1 after the body marks where it ends.
    ASSERT_EQ(w.xk().WriteBoolean(1), 1u);
    const std::vector<std::uint8_t> bytes = w.Bytes();
    const xkwalk::WalkCounts c = xktest::ExpectBodyWalksToItsLastBit(bytes, false, 1, 1);
    EXPECT_EQ(c.faces, 2u);
    EXPECT_EQ(c.nurbsSurfaces, 2u);
    const std::string written = xktest::BitsOf(bytes);
    const std::size_t length = written.find_last_of('1');
    // The fixture's body starts with the body's PRC part: no base
    // information (0) and the behaviour byte 0.
    const std::string fixture = palvex::test::BrepCompressedBodyBits().substr(9);
    ASSERT_GT(length, 1000u);
    EXPECT_EQ(written.substr(0, length), fixture.substr(0, length));
    EXPECT_EQ(fixture.find('1', length), std::string::npos) << "only padding after the base data";
}

}  // namespace

namespace {

// A degree 1 x 1 net of four points on the grid.
Net Bilinear(const Point3& p00, const Point3& p01, const Point3& p10, const Point3& p11) {
    Net net;
    net.degreeU = net.degreeV = 1;
    net.multsU = net.multsV = {2, 2};
    net.points = {p00, p01, p10, p11};
    return net;
}

// A 3 x 3 degree 2 net on the grid, flat in z = 0, point (1, 1) moved by
// `offset` from the parallelogram of its neighbours; `collapse` puts point
// (1, 0) on point (0, 0).
Net WithCentreOffset(const Point3& offset, bool collapse = false) {
    Net net = Bezier(2, [](std::uint32_t i, std::uint32_t j) { return Point3(i * 64 * kS, j * 64 * kS, 0.0); });
    net.points[4] = Vector3Add(net.points[4], offset);
    if (collapse) {
        net.points[3] = net.points[0];
    }
    return net;
}

TEST_F(XKBSplineWriteTest, AResidualTakesTheShortestFormItsFrameAllows) {
    struct Row {
        const char* name;
        Point3 offset;
        bool collapse;
        std::uint32_t code;
        Point3 stored;
    };
    const Row rows[] = {
        {"below s", Point3(0.4 * kS, 0.3 * kS, 0), false, 0, Point3(0.4 * kS, 0.3 * kS, 0)},
        {"in the tangent plane", Point3(3 * kS, 2 * kS, 0), false, 2, Point3(3 * kS, 2 * kS, 0)},
        {"along the normal", Point3(0, 0, 5 * kS), false, 1, Point3(0, 0, 5 * kS)},
        {"off both", Point3(3 * kS, 0, 5 * kS), false, 3, Point3(3 * kS, 0, 5 * kS)},
        // The prediction is point (0, 1): the residual keeps the step in x.
        {"degenerate neighbourhood", Point3(0, 0, 5 * kS), true, 3, Point3(64 * kS, 0, 5 * kS)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Net net = WithCentreOffset(row.offset, row.collapse);
        RkXKAnaBSplineSurface face;
        ASSERT_TRUE(face.EncodeSurface(Surface(net).GetPointer()));
        EXPECT_EQ(face.pointCodes.data[4], row.code);
        // A residual below s is kept as it is (and not written).
        const double slack = row.code == 0 ? 1e-15 : 0.0;
        EXPECT_NEAR(face.controlPoints.data[4].x, row.stored.x, slack);
        EXPECT_NEAR(face.controlPoints.data[4].y, row.stored.y, slack);
        EXPECT_NEAR(face.controlPoints.data[4].z, row.stored.z, slack);
        const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
        ASSERT_EQ(back->result, 1u);
        const Point3& read = back->face.controlPoints.data[4];
        EXPECT_LE(Point3Distance(read, net.points[4]), row.code == 0 ? kS : 0.0);
        ExpectSameDefinition(*ReaderSurface(back->face), *Rebuilt(face));
    }
}

TEST_F(XKBSplineWriteTest, AKindTwoResidualWithoutFirstAxisReadsAsThePrediction) {
    // Column 0 does not move: A = 0, so the frame is zero and the stored
    // tangent values change nothing.
    RkXKAnaBSplineSurface face;
    face.degreeU = face.degreeV = 1;
    face.controlPointCountU = face.controlPointCountV = 2;
    for (auto* flags : {&face.repeatFlagsU, &face.repeatFlagsV}) {
        flags->Append(0);
        flags->Append(1);
    }
    face.multiplicitiesU.Append(2);
    face.multiplicitiesV.Append(2);
    const Point3 values[] = {Point3(1, 2, 3), Point3(0, 64 * kS, 0), Point3(0, 0, 0), Point3(5 * kS, 7 * kS, 0)};
    const std::uint32_t codes[] = {3, 3, 3, 2};
    for (int k = 0; k < 4; ++k) {
        face.controlPoints.Append(values[k]);
        face.pointCodes.Append(codes[k]);
    }
    face.maxBoundaryComponent = 64 * kS;
    face.maxInteriorComponent = 7 * kS;
    const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
    ASSERT_EQ(back->result, 1u);
    const Point3 prediction = Vector3Add(Point3(1, 2, 3), Point3(0, 64 * kS, 0));
    EXPECT_EQ(back->face.controlPoints.data[3].x, prediction.x);
    EXPECT_EQ(back->face.controlPoints.data[3].y, prediction.y);
    EXPECT_EQ(back->face.controlPoints.data[3].z, prediction.z);
    ExpectSameDefinition(*ReaderSurface(back->face), *Rebuilt(face));
}

TEST_F(XKBSplineWriteTest, ASurfaceClosedInVReadsBackWithItsLastColumnOnItsFirst) {
    // The last column a quarter step off the first: closed within s.
    Net net = Bezier(3, [](std::uint32_t i, std::uint32_t j) {
        const double y[] = {0, 640 * kS, 640 * kS, 0};
        const double z[] = {0, 320 * kS, -320 * kS, 0};
        return Point3(i * 64 * kS + (j == 3 ? 0.25 * kS : 0.0), y[j], z[j]);
    });
    RkXKAnaBSplineSurface face;
    ASSERT_TRUE(face.EncodeSurface(Surface(net).GetPointer()));
    EXPECT_EQ(face.closedV, 1u);
    EXPECT_EQ(face.closedU, 0u);
    const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
    ASSERT_EQ(back->result, 1u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Point3& first = back->face.controlPoints.data[4 * i];
        const Point3& last = back->face.controlPoints.data[4 * i + 3];
        EXPECT_EQ(last.x, first.x) << i;
        EXPECT_EQ(last.y, first.y) << i;
        EXPECT_EQ(last.z, first.z) << i;
        EXPECT_NE(net.points[4 * i + 3].x, first.x);
    }
    ExpectSameDefinition(*ReaderSurface(back->face), *Rebuilt(face));
    EXPECT_LE(GridDistance(*Surface(net), *ReaderSurface(back->face)), kGridTolerance);
}

// A read then a save is a fixed point: the surface a reader builds from the
// written bits, coded again as a read body's surface (keep-coded mode),
// gives the bits it was read from. Freely coded, the residual of point
// (1, 1) reads back along the normal: coded from the point alone it would
// take code 1. The closed nets hold their copies where the surface had its
// own last column and row (three quarters of a step off), which the reader
// never sees.
TEST_F(XKBSplineWriteTest, TheSurfaceReadFromTheBitsCodesAsTheBitsItWasReadFrom) {
    struct Case {
        const char* what;
        Net net;
        std::uint8_t closedU;
        std::uint8_t closedV;
    };
    const Point3 u(64 * kS, 64 * kS, 0);
    const Point3 v(-64 * kS, 64 * kS, 0);
    const Case cases[] = {
        {"a free residual that reads back along the normal",
         Bezier(3,
                [&](std::uint32_t i, std::uint32_t j) {
                    const Point3 p = Vector3Add(Vector3Scale(u, i), Vector3Scale(v, j));
                    return i == 1 && j == 1 ? Vector3Add(p, Point3(0.45 * kS, 0.45 * kS, 2 * kS)) : p;
                }),
         0, 0},
        {"closed in v",
         Bezier(3,
                [](std::uint32_t i, std::uint32_t j) {
                    const double y[] = {0, 640 * kS, 640 * kS, 0};
                    const double z[] = {0, 320 * kS, -320 * kS, 0};
                    return Point3(i * 64 * kS + (j == 3 ? 0.75 * kS : 0.0), y[j], z[j]);
                }),
         0, 1},
        {"closed in u and v",
         Bezier(3,
                [](std::uint32_t i, std::uint32_t j) {
                    const double at[] = {0, 640 * kS, 640 * kS, 0};
                    const bool inner = i > 0 && i < 3 && j > 0 && j < 3;
                    return Point3(at[i] + (i == 3 ? 0.75 * kS : 0.0) + (inner ? j * 3 * kS : 0.0),
                                  at[j] + (j == 3 ? 0.75 * kS : 0.0), inner ? (i + 2 * j) * 97 * kS : 0.0);
                }),
         1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetXKKeepCodedGeometry(0);
        RkXKAnaBSplineSurface first;
        ASSERT_TRUE(first.EncodeSurface(Surface(c.net).GetPointer()));
        EXPECT_EQ(first.closedU, c.closedU);
        EXPECT_EQ(first.closedV, c.closedV);
        const std::vector<std::uint8_t> bytes = DataBytes(first);
        const std::unique_ptr<ReadBack> back = Read(bytes);
        ASSERT_EQ(back->result, 1u);
        const RkgCountedPtr<RkgSurface> read = ReaderSurface(back->face);
        ASSERT_FALSE(read.IsNull());
        SetXKKeepCodedGeometry(1);
        RkXKAnaBSplineSurface again;
        ASSERT_TRUE(again.EncodeSurface(read.GetPointer()));
        EXPECT_EQ(DataBytes(again), bytes);
        for (std::uint32_t k = 0; k < first.pointCodes.size && k < again.pointCodes.size; ++k) {
            EXPECT_EQ(again.pointCodes.data[k], first.pointCodes.data[k]) << k;
        }
    }
}

// Degree 1 in u over the knots (multiplicity 2 at both ends), a Bezier
// quadratic in v; the net bends, so that wrong knots show on the surface.
Net OverKnots(const std::vector<double>& knots) {
    Net net;
    net.degreeU = 1;
    net.degreeV = 2;
    net.knotsU = knots;
    net.multsU.assign(knots.size(), 1);
    net.multsU.front() = net.multsU.back() = 2;
    net.multsV = {3, 3};
    const std::uint32_t countU = static_cast<std::uint32_t>(knots.size());
    for (std::uint32_t i = 0; i < countU; ++i) {
        for (std::uint32_t j = 0; j < 3; ++j) {
            net.points.push_back(Point3(i * 0.25, j * 0.25, (i % 2 == 0 ? 0.1 : -0.1) + j * 0.05));
        }
    }
    return net;
}

TEST_F(XKBSplineWriteTest, KnotsTakeTheUniformTheEndIntervalOrTheExplicitCoding) {
    struct Row {
        const char* name;
        std::vector<double> knots;
        std::uint8_t mode;
        std::vector<double> stored;
    };
    const Row rows[] = {
        {"uniform", {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 0, {}},
        {"equal inner gaps", {0, 0.05, 0.25, 0.45, 0.65, 0.85, 1.0}, 2, {0.25, -0.25}},
        {"five unequal", {0, 0.1, 0.35, 0.5, 1.0}, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Net net = OverKnots(row.knots);
        RkXKAnaBSplineSurface face;
        ASSERT_TRUE(face.EncodeSurface(Surface(net).GetPointer()));
        EXPECT_EQ(face.knotModeU, row.mode);
        EXPECT_EQ(face.knotModeV, 0u);
        if (row.mode == 2) {
            ASSERT_EQ(face.knotsU.size, 2u);
            EXPECT_EQ(face.knotsU.data[0], row.stored[0]);
            EXPECT_EQ(face.knotsU.data[1], row.stored[1]);
        }
        if (row.mode == 1) {
            EXPECT_EQ(face.knotsU.size, row.knots.size() - 2);
        }
        if (row.mode == 0) {
            EXPECT_EQ(face.knotsU.size, 0u);
        }
        ExpectRoundTrip(net, kGridTolerance);
    }
    // Width 31: the n - 2 interior intervals as plain doubles, read exactly.
    const std::vector<double> knots = {0, 0.1, 0.35, 0.5, 1.0};
    RkXKAnaBSplineSurface face;
    ASSERT_TRUE(face.EncodeSurface(Surface(OverKnots(knots)).GetPointer()));
    face.knotBitsU = 31;
    for (std::uint32_t k = 1; k + 1 < knots.size(); ++k) {
        face.knotsU.data[k - 1] = knots[k] - knots[k - 1];
    }
    const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
    ASSERT_EQ(back->result, 1u);
    ASSERT_EQ(back->face.knotsU.size, knots.size());
    double sum = 0.0;
    for (std::uint32_t k = 1; k + 1 < knots.size(); ++k) {
        sum = (knots[k] - knots[k - 1]) + sum;
        EXPECT_EQ(back->face.knotsU.data[k], sum) << k;
    }
    ExpectSameDefinition(*ReaderSurface(back->face), *Rebuilt(face));
}

TEST_F(XKBSplineWriteTest, CloseKnotsMergeUnlessTheMultiplicityWouldPassTheOrder) {
    {
        // Three knots each within tolerance of the next: the first two merge.
        RkgArray<double> knots = ArrayOf<double>({0, 0.5, 0.505, 0.51, 1});
        RkgArray<std::uint32_t> mults = ArrayOf<std::uint32_t>({4, 1, 1, 1, 4});
        double tolerance = 0.01;
        ASSERT_TRUE(MergeCloseKnots(3, tolerance, mults, knots));
        EXPECT_EQ(tolerance, 0.01);
        ASSERT_EQ(knots.size, 4u);
        EXPECT_EQ(knots.data[1], (0.505 + 0.5) / 2.0);
        EXPECT_EQ(knots.data[2], 0.51);
        EXPECT_EQ(mults.data[1], 2u);
        EXPECT_EQ(mults.data[2], 1u);
    }
    {
        // Merged, the pair would pass degree + 1: the tolerance shrinks by
        // fifths below the gap and nothing merges.
        RkgArray<double> knots = ArrayOf<double>({0, 0.5, 0.501, 1});
        RkgArray<std::uint32_t> mults = ArrayOf<std::uint32_t>({3, 2, 2, 3});
        double tolerance = 0.01;
        ASSERT_TRUE(MergeCloseKnots(2, tolerance, mults, knots));
        EXPECT_DOUBLE_EQ(tolerance, 0.01 / 25.0);
        EXPECT_EQ(knots.size, 4u);
    }
    {
        // A gap the tolerance cannot pass under before 1e-12: refused.
        RkgArray<double> knots = ArrayOf<double>({0, 0.5, 0.5 + 1e-13, 1});
        RkgArray<std::uint32_t> mults = ArrayOf<std::uint32_t>({3, 2, 2, 3});
        double tolerance = 0.01;
        EXPECT_FALSE(MergeCloseKnots(2, tolerance, mults, knots));
    }
}

TEST_F(XKBSplineWriteTest, WeightsTakeThirtyBitsUpToAQuotientOfTwoToTheTwentyNine) {
    SetXKToleranceState(1e-4);
    // The corner point lies on the surface: its weight tolerance w / 100 is
    // the step, 1.5625 / 100 = 2^-6; the others lie farther off.
    struct Row {
        double largest;
        std::uint32_t bits;
    };
    for (const Row row : {Row{8388608.0, 30}, Row{8388608.125, 31}}) {
        SCOPED_TRACE(row.bits);
        Net net = Bilinear(Point3(0, 0, 0), Point3(0, 1e-4, 0), Point3(1e-4, 0, 0), Point3(1e-4, 1e-4, 0));
        net.weights = {1.5625, 1.0, 1.0, row.largest};
        RkXKAnaBSplineSurface face;
        ASSERT_TRUE(face.EncodeSurface(Surface(net).GetPointer()));
        EXPECT_EQ(face.weightStep, 0.015625);
        EXPECT_EQ(face.maxWeight, row.largest);
        EXPECT_EQ(face.weightBits, row.bits);
        const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
        ASSERT_EQ(back->result, 1u);
        ASSERT_EQ(back->face.weights.size, 4u);
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(back->face.weights.data[k], net.weights[k]) << k;
        }
        ExpectSameDefinition(*ReaderSurface(back->face), *Rebuilt(face));
    }
}

TEST_F(XKBSplineWriteTest, ANonRationalSurfaceWritesNoWeights) {
    RkXKAnaBSplineSurface face;
    ASSERT_TRUE(face.EncodeSurface(Surface(FixturePatch(0)).GetPointer()));
    EXPECT_EQ(face.weights.size, 0u);
    const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
    ASSERT_EQ(back->result, 1u);
    EXPECT_EQ(back->face.weights.size, 0u);
    EXPECT_EQ(DataBits(face)[back->bitsUsed - 1], '0');
}

// A difference of 2^29 steps takes 30 magnitude bits; one more step would
// need the saturated width, which has no escape to doubles.
TEST_F(XKBSplineWriteTest, ControlValuesBeyondThirtyMagnitudeBitsAreRefused) {
    const double limit = 536870912.0 * kS;
    struct Row {
        const char* name;
        Net net;
        bool accepted;
    };
    const Row rows[] = {
        {"boundary at the limit",
         Bilinear(Point3(0, 0, 0), Point3(0, limit, 0), Point3(64 * kS, 0, 0), Point3(64 * kS, limit, 0)), true},
        {"boundary past it",
         Bilinear(Point3(0, 0, 0), Point3(0, limit + kS, 0), Point3(64 * kS, 0, 0), Point3(64 * kS, limit + kS, 0)),
         false},
        {"interior at the limit", WithCentreOffset(Point3(0, 0, limit)), true},
        {"interior past it", WithCentreOffset(Point3(0, 0, limit + kS)), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkXKAnaBSplineSurface face;
        ASSERT_EQ(face.EncodeSurface(Surface(row.net).GetPointer()), row.accepted);
        if (!row.accepted) {
            continue;
        }
        const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
        ASSERT_EQ(back->result, 1u);
        for (std::uint32_t k = 0; k < row.net.points.size(); ++k) {
            EXPECT_EQ(Point3Distance(back->face.controlPoints.data[k], row.net.points[k]), 0.0) << k;
        }
    }
}

// End intervals of twice the inner one or more do not fit the quantised
// field of their width: they travel as doubles.
TEST_F(XKBSplineWriteTest, LongEndIntervalsKeepTheirLength) {
    const Net net = OverKnots({0, 0.3, 0.4, 0.5, 0.6, 0.7, 1.0});
    RkXKAnaBSplineSurface face;
    ASSERT_TRUE(face.EncodeSurface(Surface(net).GetPointer()));
    EXPECT_EQ(face.knotModeU, 2u);
    EXPECT_EQ(face.knotBitsU, 31u);
    const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
    ASSERT_EQ(back->result, 1u);
    const RkgArray<double>& k = back->face.knotsU;
    ASSERT_EQ(k.size, 7u);
    EXPECT_NEAR((k.data[1] - k.data[0]) / (k.data[2] - k.data[1]), 3.0, 1e-12);
    EXPECT_NEAR((k.data[6] - k.data[5]) / (k.data[2] - k.data[1]), 3.0, 1e-12);
    ExpectRoundTrip(net, kGridTolerance);
}

// Knots over a range far below 1 whose gaps differ by less than the knot
// tolerance in absolute terms but by far more relative to the range: they
// are not uniform.
TEST_F(XKBSplineWriteTest, TheUniformTestMeasuresGapsAgainstTheRange) {
    Net net = OverKnots({0, 4e-7, 1e-6});
    RkXKAnaBSplineSurface face;
    ASSERT_TRUE(face.EncodeSurface(Surface(net).GetPointer()));
    EXPECT_LT(std::fabs((1e-6 - 4e-7) - 4e-7), face.knotToleranceU);
    EXPECT_EQ(face.knotModeU, 1u);
    ExpectRoundTrip(net, kGridTolerance);
}

TEST_F(XKBSplineWriteTest, OlderLayoutsLeaveOutWhatTheirReaderDoesNotRead) {
    const Net uniform = FixturePatch(0);
    RkXKAnaBSplineSurface current;
    ASSERT_TRUE(current.EncodeSurface(Surface(uniform).GetPointer()));
    const std::string bits = DataBits(current);
    const std::size_t length = Read(DataBytes(current))->bitsUsed;
    // The closure flags follow the multiplicities: 10 + 2 x 21 bits in.
    const std::size_t closure = 10 + 2 * 21;
    ASSERT_EQ(bits.substr(closure, 2), "00");
    {
        // 5095: no closure flags.
        const palvex::detail::XKWriteVersionScope scope(5095);
        RkXKAnaBSplineSurface face;
        ASSERT_TRUE(face.EncodeSurface(Surface(uniform).GetPointer()));
        const std::unique_ptr<ReadBack> back = Read(DataBytes(face), 5095);
        ASSERT_EQ(back->result, 1u);
        EXPECT_EQ(DataBits(face).substr(0, back->bitsUsed),
                  bits.substr(0, closure) + bits.substr(closure + 2, length - closure - 2));
    }
    {
        // 3097: no knot values and no weights either; what needs them is
        // refused.
        const palvex::detail::XKWriteVersionScope scope(3097);
        RkXKAnaBSplineSurface face;
        ASSERT_TRUE(face.EncodeSurface(Surface(uniform).GetPointer()));
        const std::unique_ptr<ReadBack> back = Read(DataBytes(face), 3097);
        ASSERT_EQ(back->result, 1u);
        EXPECT_EQ(DataBits(face).substr(0, back->bitsUsed),
                  bits.substr(0, closure) + bits.substr(closure + 2, length - closure - 2 - 3));
        RkXKAnaBSplineSurface explicitKnots;
        EXPECT_FALSE(explicitKnots.EncodeSurface(Surface(OverKnots({0, 0.1, 0.35, 0.5, 1.0})).GetPointer()));
        Net rational = FixturePatch(0);
        rational.weights.assign(16, 1.0);
        rational.weights[5] = 2.0;
        RkXKAnaBSplineSurface weighted;
        EXPECT_FALSE(weighted.EncodeSurface(Surface(rational).GetPointer()));
        // Fields filled by hand that the layout cannot carry fail the record.
        current.knotModeU = 1;
        EXPECT_EQ(xktest::BitsOf(DataBytes(current, 0)).find('1'), std::string::npos);
    }
}

TEST_F(XKBSplineWriteTest, WhatTheRecordCannotHoldIsRefused) {
    RkXKAnaBSplineSurface face;
    // Another surface kind, and no surface.
    EXPECT_FALSE(face.EncodeSurface(nullptr));
    // A degree the 5-bit field would hold but the reader refuses.
    RkXKAnaBSplineSurface fixture;
    ASSERT_TRUE(fixture.EncodeSurface(Surface(FixturePatch(0)).GetPointer()));
    fixture.degreeU = 31;
    DataBytes(fixture, 0);
    // A residual code outside 0..3 fails both the record and the rebuild.
    RkXKAnaBSplineSurface coded;
    ASSERT_TRUE(coded.EncodeSurface(Surface(FixturePatch(0)).GetPointer()));
    coded.pointCodes.data[5] = 4;
    DataBytes(coded, 0);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_FALSE(RebuildEncodedBSplineSurface(coded, out));
    // The plain B-spline face has no type code: nothing is written.
    RkXKBSplineSurface plain;
    ASSERT_TRUE(plain.EncodeSurface(Surface(FixturePatch(0)).GetPointer()));
    const std::vector<std::uint8_t> bytes = xktest::Written([&](RkXKSerialization& w) {
        EXPECT_EQ(plain.Write(nullptr, 1, w, nullptr), 0u);
    });
    EXPECT_EQ(xktest::BitsOf(bytes).find('1'), std::string::npos);
}

// A surface whose parameters are exchanged reads back with the same
// parameters, not as its net's own.
TEST_F(XKBSplineWriteTest, ASwappedSurfaceKeepsItsParameters) {
    Net net = OverKnots({0, 0.1, 0.35, 0.5, 1.0});
    net.weights.assign(net.points.size(), 1.0);
    net.weights[4] = 1.5;
    const RkgCountedPtr<RkgSurface> own = Surface(net);
    RkgCountedPtr<RkgSurface> swapped;
    ASSERT_EQ(own->Copy(swapped), 0);
    ASSERT_EQ(swapped->SwapUV(), 0);
    ASSERT_TRUE(swapped->IsUVSwapped());
    RkXKAnaBSplineSurface face;
    ASSERT_TRUE(face.EncodeSurface(swapped.GetPointer()));
    EXPECT_EQ(face.degreeU, 2u) << "the surface's u is the net's v";
    EXPECT_EQ(face.degreeV, 1u);
    EXPECT_EQ(face.knotModeV, 1u);
    const std::unique_ptr<ReadBack> back = Read(DataBytes(face));
    ASSERT_EQ(back->result, 1u);
    const RkgCountedPtr<RkgSurface> read = ReaderSurface(back->face);
    EXPECT_LE(GridDistance(*swapped, *read), kGridTolerance);
    ExpectSameDefinition(*read, *Rebuilt(face));
}

TEST_F(XKBSplineWriteTest, GeneralSurfacesRoundTripWithinTheTolerance) {
    // Rational, explicit knots in u, equal inner gaps in v, bent.
    Net net;
    net.degreeU = 2;
    net.degreeV = 3;
    net.knotsU = {0.0, 0.3, 0.45, 1.0};
    net.multsU = {3, 1, 1, 3};
    net.knotsV = {0.0, 0.1, 0.3, 0.5, 0.7, 0.9, 1.0};
    net.multsV = {4, 1, 1, 1, 1, 1, 4};
    for (std::uint32_t i = 0; i < 5; ++i) {
        for (std::uint32_t j = 0; j < 9; ++j) {
            net.points.push_back(Point3(i * 0.3, j * 0.2 + 0.01 * i * i, std::sin(i + 0.5 * j)));
            net.weights.push_back(1.0 + 0.1 * ((i + j) % 3));
        }
    }
    for (const double t : {1e-3, 1e-5}) {
        SCOPED_TRACE(t);
        SetXKToleranceState(t);
        ExpectRoundTrip(net, t);
    }
}

}  // namespace
