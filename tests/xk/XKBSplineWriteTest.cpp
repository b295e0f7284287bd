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

#include "XKStreams.h"
#include "base/RkXKTypeIds.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "serialization/core/RkXKSerialization.h"
#include "serialization/prc/compressed/core/RkXKWriteVersion.h"
#include "serialization/prc/compressed/faces/RkXKBSplineCoding.h"
#include "serialization/prc/compressed/faces/RkXKFaces.h"
#include "support/BrepCompressedFixture.h"
#include "topology/RkFace.h"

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
    xktest::XKRead r(bytes, version);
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
    double largest = 0.0;
    for (int i = 0; i <= 9; ++i) {
        for (int j = 0; j <= 9; ++j) {
            const double s = i / 9.0;
            const double t = j / 9.0;
            Point3 pa;
            Point3 pb;
            EXPECT_EQ(a.EvaluatePoint(Point2(da.min.x + s * (da.max.x - da.min.x), da.min.y + t * (da.max.y - da.min.y)),
                                      pa),
                      0);
            EXPECT_EQ(b.EvaluatePoint(Point2(db.min.x + s * (db.max.x - db.min.x), db.min.y + t * (db.max.y - db.min.y)),
                                      pb),
                      0);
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

}  // namespace
