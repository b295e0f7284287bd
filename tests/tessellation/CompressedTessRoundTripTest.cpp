// The compressed 3D tessellation writer: the traversal's arrays, the width
// coding, the stream it writes and reads back through the 173 reader, and
// the fall-backs that leave the stream untouched. Each case puts back the
// normal precision, the tolerances, the probes and the pool pointer.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <set>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/tessellation/RkCompressedTess3DReading.h"
#include "serialization/tessellation/PrcTessellationFaultHooks.h"
#include "serialization/tessellation/RkCompressedTess3DWriting.h"
#include "support/SerializedBits.h"
#include "tessellation/PrcCompressedTessTestDecoder.h"
#include "tessellation/compression/PrcMeshAnalysis.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcMeshSimplify.h"
#include "tessellation/CompressedMeshFixture.h"
#include "tessellation/TessellationFaultHooks.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcTess3DReader.h"
#include "tessellation/compression/PrcTess3DWriter.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkBaseTessData.h"

namespace {

class CompressedTessRoundTrip : public palvex::test::CompressedMeshStateTest {
protected:
    void TearDown() override {
        palvex::detail::SetCompressedTessPreparationProbe(nullptr);
        palvex::detail::SetCompressedTessScratchObserver(nullptr);
        palvex::detail::SetCompressedTessScratchExtraBit(false);
        palvex::detail::SetCompressedTessScratchDecodeObserver(nullptr);
        palvex::detail::SetCompressedTessNeighbourBounds(true);
        CompressedMeshStateTest::TearDown();
    }
};

using Point = std::array<double, 3>;

// A one-face (or faceless) tessellation with one normal per triangle corner.
struct Mesh {
    Rk3DTessData tess;
    explicit Mesh(bool hasFaces = true) { tess.SetFlags(hasFaces ? RkBaseTessData::kHasFaces : 0); }
    std::uint32_t P(const Point& p) {
        RkgArray<float>& c = tess.Coordinates();
        for (double v : p) {
            c.Append(static_cast<float>(v));
        }
        return c.size / 3 - 1;
    }
    std::uint32_t N(const Point& n) {
        for (double v : n) {
            tess.normals.Append(static_cast<float>(v));
        }
        return tess.normals.size - 3;
    }
    // Triangles of point indices, all corners with normal n (or per triangle).
    void Face(const std::vector<std::array<std::uint32_t, 3>>& triangles, const std::vector<std::uint32_t>& normals,
              std::vector<std::uint16_t> styles = {}) {
        RkFaceTessData face;
        face.usedEntities = 0x0002;
        face.triangulatedSizes.Append(static_cast<std::uint32_t>(triangles.size()));
        face.startTriangulated = tess.triangulatedIndices.size;
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                tess.triangulatedIndices.Append(normals[normals.size() == 1 ? 0 : t]);
                tess.triangulatedIndices.Append(3 * triangles[t][k]);
            }
        }
        for (std::uint16_t s : styles) {
            face.lineAttributes.Append(s);
        }
        tess.faceRecords.Append(face);
    }
    std::uint32_t Triangles() const {
        std::uint32_t n = 0;
        for (std::uint32_t f = 0; f < tess.faceRecords.size; ++f) {
            for (std::uint32_t i = 0; i < tess.faceRecords.data[f].triangulatedSizes.size; ++i) {
                n += tess.faceRecords.data[f].triangulatedSizes.data[i];
            }
        }
        return n;
    }
};

// An n x n grid of unit squares in z = 0 split into triangles.
void Grid(Mesh& m, std::uint32_t n, double size = 10.0) {
    const std::uint32_t up = m.N({0, 0, 1});
    std::vector<std::uint32_t> ids;
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            // Off the grid a little, so that the points are not all on it.
            ids.push_back(m.P({size * i / n + 0.0013 * ((i * 7 + j * 3) % 5), size * j / n + 0.0007 * (j % 3), 0}));
        }
    }
    std::vector<std::array<std::uint32_t, 3>> tris;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = ids[j * (n + 1) + i];
            const std::uint32_t b = ids[j * (n + 1) + i + 1];
            const std::uint32_t c = ids[(j + 1) * (n + 1) + i];
            const std::uint32_t d = ids[(j + 1) * (n + 1) + i + 1];
            tris.push_back({a, b, d});
            tris.push_back({a, d, c});
        }
    }
    m.Face(tris, {up});
}

// The traversal over an extracted analysis, with its outputs.
struct Walk {
    PrcMeshAnalysis analysis;
    RkgArray<PrcPt> residuals;
    RkgArray<std::uint8_t> flags;
    RkgArray<std::uint32_t> references;
    RkgArray<std::uint8_t> codes;
    RkgArray<std::uint32_t> faces;
    PrcByteBitStream normalBits;
    RkgArray<std::uint16_t> normalCodes;
    RkgArray<std::uint8_t> orientation;
    RkgArray<std::uint8_t> colours;
    RkgArray<std::uint16_t> styles;
    PrcCodedDoubleArray texture;
    PrcPt centre{0, 0, 0};

    // With `simplified`, short edges collapse first, as the writer's walk.
    std::int32_t Run(const Rk3DTessData& tess, double t, std::uint8_t recalculate = 0, PrcPt c = {0, 0, 0},
                     bool simplified = false, std::int8_t width = 10) {
        SetNormalQuantisationBits(width);
        const RkgArray<std::uint32_t> remap;
        if (analysis.Extract(tess, remap) != 0) {
            return -2;
        }
        if (simplified && XKSmallEdgeSimplicateur(&t, &analysis).Simplify() != 0) {
            return -3;
        }
        centre = c;
        return analysis.EncodeTraversal(recalculate, &t, centre, residuals, flags, references, codes, faces,
                                        normalBits, normalCodes, orientation, colours, styles, texture);
    }
    ~Walk() { ResetCodedDoubleArray(texture); }
};

template <class T>
std::vector<T> Values(const RkgArray<T>& a) {
    return std::vector<T>(a.data, a.data + a.size);
}

TEST_F(CompressedTessRoundTrip, ASingleTriangleWritesThreeNewVerticesFromCentreFirstCornerAndMidpoint) {
    Mesh m;
    m.Face({{m.P({1, 2, 0}), m.P({4, 2, 0}), m.P({2, 5, 0})}}, {m.N({0, 0, 1})});
    Walk w;
    ASSERT_EQ(w.Run(m.tess, 0.5), 0);
    EXPECT_EQ(Values(w.flags), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(Values(w.codes), (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(Values(w.faces), (std::vector<std::uint32_t>{0}));
    ASSERT_EQ(w.residuals.size, 3u);
    // a from the centre (0, 0, 0), b from a, c from the midpoint of ab.
    const PrcPt r0 = w.residuals.data[0];
    const PrcPt r1 = w.residuals.data[1];
    const PrcPt r2 = w.residuals.data[2];
    EXPECT_EQ(r0.x, 1.0);
    EXPECT_EQ(r0.y, 2.0);
    EXPECT_EQ(r1.x, 3.0);
    EXPECT_EQ(r1.y, 0.0);
    EXPECT_EQ(r2.x, -0.5);  // 2 - 2.5
    EXPECT_EQ(r2.y, 3.0);
    // One face, flat: one coded normal.
    EXPECT_EQ(w.normalCodes.size, 2u);
}

TEST_F(CompressedTessRoundTrip, TheCentreIsUsedAtItsSinglePrecisionValues) {
    Mesh m;
    m.Face({{m.P({1, 2, 0}), m.P({4, 2, 0}), m.P({2, 5, 0})}}, {m.N({0, 0, 1})});
    Walk w;
    ASSERT_EQ(w.Run(m.tess, 1e-6, 0, PrcPt(0.1, 0.2, 0.3)), 0);
    EXPECT_EQ(w.centre.x, static_cast<double>(0.1f));
    EXPECT_EQ(w.centre.y, static_cast<double>(0.2f));
    EXPECT_EQ(w.centre.z, static_cast<double>(0.3f));
    // The first residual is taken from the rounded centre.
    EXPECT_NEAR(w.residuals.data[0].x, 1.0 - static_cast<double>(0.1f), 1e-6);
    EXPECT_NE(w.residuals.data[0].x, 1.0 - 0.1);
}

TEST_F(CompressedTessRoundTrip, TrianglesSharingAnEdgeOrOnlyAVertex) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::vector<std::array<std::uint32_t, 3>> triangles;
        std::vector<std::uint8_t> flags;
        std::vector<std::uint32_t> references;
        std::vector<std::uint8_t> codes;
    };
    const std::vector<Case> cases = {
        // The second triangle enters through the shared edge: only its
        // third vertex is new, and it pushes nothing.
        {"shared edge", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}}, {{0, 1, 2}, {1, 3, 2}}, {0, 0, 0, 0}, {}, {1, 0}},
        // A vertex shared only: two components, the vertex written once new
        // and then by its writing number.
        {"shared vertex",
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {4, 0, 0}, {4, 2, 0}},
         {{0, 1, 2}, {1, 3, 4}},
         {0, 0, 0, 1, 0, 0},
         {1},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        std::vector<std::uint32_t> ids;
        for (const Point& p : c.points) {
            ids.push_back(m.P(p));
        }
        m.Face(c.triangles, {m.N({0, 0, 1})});
        Walk w;
        ASSERT_EQ(w.Run(m.tess, 0.01), 0);
        EXPECT_EQ(Values(w.flags), c.flags);
        EXPECT_EQ(Values(w.references), c.references);
        const std::vector<std::uint8_t> codes = Values(w.codes);
        ASSERT_EQ(codes.size(), c.codes.size());
        // The shared edge is the first or the second new edge by orientation.
        EXPECT_EQ(codes[0] != 0, c.codes[0] != 0);
        EXPECT_EQ(codes[1], c.codes[1]);
        // A flat face codes one normal only.
        EXPECT_EQ(w.normalCodes.size, 2u);
    }
}

TEST_F(CompressedTessRoundTrip, ListingAgainstTheStoredNormalFlipsTheOrientationFlag) {
    Mesh m;
    const std::uint32_t a = m.P({0, 0, 0});
    const std::uint32_t b = m.P({2, 0, 0});
    const std::uint32_t c = m.P({0, 2, 0});
    m.Face({{a, b, c}}, {m.N({0, 0, 1})});
    Mesh flipped;
    flipped.P({0, 0, 0});
    flipped.P({2, 0, 0});
    flipped.P({0, 2, 0});
    flipped.Face({{a, c, b}}, {flipped.N({0, 0, 1})});
    Walk forward;
    Walk backward;
    ASSERT_EQ(forward.Run(m.tess, 0.01, 1), 0);
    ASSERT_EQ(backward.Run(flipped.tess, 0.01, 1), 0);
    // The walk meets a, b, c in the same order either way: only the
    // listing against the stored normal flips the flag.
    ASSERT_EQ(forward.orientation.size, 1u);
    ASSERT_EQ(backward.orientation.size, 1u);
    EXPECT_NE(forward.orientation.data[0], backward.orientation.data[0]);
    // No normal is coded when the reader recomputes them.
    EXPECT_EQ(forward.normalCodes.size, 0u);
}

// The width of a residual is the smallest w >= 2 whose w - 2 magnitude bits
// hold it: checked on both sides of every power of two a coordinate or a
// difference of the stream can reach, far past the small values above.
TEST_F(CompressedTessRoundTrip, ResidualWidthIsTheSmallestThatHoldsTheMagnitude) {
    std::vector<std::int64_t> magnitudes = {0, 1, 2, 3};
    for (int k = 2; k <= 40; ++k) {
        const std::int64_t p = std::int64_t{1} << k;
        magnitudes.insert(magnitudes.end(), {p - 1, p, p + 1});
    }
    for (const std::int64_t m : magnitudes) {
        for (const std::int64_t v : {m, -m}) {
            SCOPED_TRACE(v);
            const std::uint32_t w = ResidualWidth(v);
            ASSERT_GE(w, 2u);
            ASSERT_LE(w, 44u);
            const auto magnitude = static_cast<std::uint64_t>(m);
            EXPECT_GE(std::uint64_t{1} << (w - 2), magnitude);
            if (w > 2) {
                EXPECT_LT(std::uint64_t{1} << (w - 3), magnitude);
            }
        }
    }
}

TEST_F(CompressedTessRoundTrip, ResidualWidthsAndDeltaCoding) {
    struct WidthCase {
        double c;
        int width;
        std::int32_t value;
    };
    SetXKTolerance(1.0);
    const std::vector<WidthCase> rows = {{0, 2, 0},  {1, 2, 1},   {-1, 2, -1}, {2, 3, 2},
                                         {3, 4, 3},  {4, 4, 4},   {5, 5, 5},   {-8, 5, -8},
                                         {9, 6, 9},  {2.5, 4, 3}, {-2.5, 4, -3}};
    for (const WidthCase& row : rows) {
        SCOPED_TRACE(row.c);
        RkgArray<PrcPt> points;
        points.Append(PrcPt(row.c, 0, 0));
        RkgArray<char> widths;
        RkgArray<std::uint32_t> values;
        ASSERT_EQ(SplitPointResiduals(points, widths, values), 0);
        EXPECT_EQ(widths.data[0], row.width);
        EXPECT_EQ(static_cast<std::int32_t>(values.data[0]), row.value);
    }
    RkgArray<PrcPt> far;
    far.Append(PrcPt(0, std::ldexp(1.0, 30) + 2, 0));
    RkgArray<char> widths;
    RkgArray<std::uint32_t> values;
    EXPECT_EQ(SplitPointResiduals(far, widths, values), -1);

    RkgArray<std::uint32_t> none;
    RkgArray<char> noWidths;
    EXPECT_EQ(DeltaCodeWidths(none, noWidths), 0);
    EXPECT_EQ(noWidths.size, 0u);
    RkgArray<std::uint32_t> faces;
    for (std::uint32_t f : {3u, 3u, 10u, 2u}) {
        faces.Append(f);
    }
    ASSERT_EQ(DeltaCodeWidths(faces, noWidths), 0);
    EXPECT_EQ(Values(faces), (std::vector<std::uint32_t>{3, 0, 7, 0u - 8}));
    // Widths 4, 2, 5, 5 as changes.
    EXPECT_EQ(Values(noWidths), (std::vector<char>{4, -2, 3, 0}));
}

// The residual split and the delta coding against their plain reading over
// random inputs: half steps, coordinates near the 2^30-step limit and past it, or with
// 32-bit fields (the split stops there, keeping what it took), differences of exactly 2^31 (whose
// width 33 refuses the coding and leaves the values as they were).
TEST_F(CompressedTessRoundTrip, ResidualSplitAndDeltaCodingMatchTheirPlainReadingOverRandomInputs) {
    std::mt19937 random(20270102);
    const double step = 0.25;
    SetXKTolerance(step);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        RkgArray<PrcPt> points;
        const std::uint32_t count = random() % 40;
        const auto coordinate = [&]() -> double {
            switch (random() % 6) {
                case 0: return std::ldexp(1.0, 28) * ((random() % 2001) / 1000.0 - 1.0);
                case 1: return (random() % 2 != 0 ? 1 : -1) * (std::ldexp(step, 30) + (random() % 3) * step / 2 - step / 2);
                case 2: return random() % 50 == 0 ? std::nan("") : 0.0;
                case 3: return (static_cast<double>(random() % 1001) - 500.5) * step;  // half a step: rounds up
                default: return (static_cast<double>(random() % 20001) - 10000) / 7.0;
            }
        };
        for (std::uint32_t i = 0; i < count; ++i) {
            const double x = coordinate();
            const double y = coordinate();
            points.Append(PrcPt(x, y, coordinate()));
        }
        std::vector<char> expectedWidths;
        std::vector<std::uint32_t> expectedValues;
        std::int32_t expectedStatus = 0;
        for (std::uint32_t i = 0; i < count && expectedStatus == 0; ++i) {
            for (const double c : {points.data[i].x, points.data[i].y, points.data[i].z}) {
                const double ratio = std::fabs(c) / step;
                if (!(ratio <= std::ldexp(1.0, 30))) {
                    expectedStatus = -1;
                    break;
                }
                const auto q = static_cast<std::uint32_t>(std::floor(ratio + 0.5));
                // A field of 32 bits or more is refused too.
                if (ResidualWidth(q) >= 32) {
                    expectedStatus = -1;
                    break;
                }
                expectedWidths.push_back(static_cast<char>(ResidualWidth(q)));
                expectedValues.push_back(c < 0 ? 0u - q : q);
            }
        }
        RkgArray<char> widths;
        RkgArray<std::uint32_t> values;
        widths.Append(9);
        ASSERT_EQ(SplitPointResiduals(points, widths, values), expectedStatus);
        EXPECT_EQ(Values(widths), expectedWidths);
        EXPECT_EQ(Values(values), expectedValues);

        RkgArray<std::uint32_t> deltas;
        const std::uint32_t n = random() % 30;
        std::uint32_t last = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t r = random();
            last = r % 8 == 0 ? last + 0x80000000u : r % 3 == 0 ? last + r % 5 : r;
            deltas.Append(last);
        }
        const std::vector<std::uint32_t> before = Values(deltas);
        std::vector<std::uint32_t> expectedDeltas;
        std::vector<char> expectedChanges;
        std::int32_t deltaStatus = 0;
        std::uint32_t previousWidth = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t d = before[i] - (i == 0 ? 0u : before[i - 1]);
            const std::uint32_t w = ResidualWidth(static_cast<std::int32_t>(d));
            if (w > 32) {
                deltaStatus = -1;
                break;
            }
            expectedDeltas.push_back(d);
            expectedChanges.push_back(static_cast<char>(static_cast<int>(w) - static_cast<int>(previousWidth)));
            previousWidth = w;
        }
        RkgArray<char> changes;
        changes.Append(5);
        ASSERT_EQ(DeltaCodeWidths(deltas, changes), deltaStatus);
        EXPECT_EQ(Values(deltas), deltaStatus == 0 ? expectedDeltas : before);
        EXPECT_EQ(Values(changes), deltaStatus == 0 ? expectedChanges : std::vector<char>{});
    }
}

// The split refuses a coordinate exactly when its rounded multiple of the
// step takes a field of 32 bits or more: around 2^29 + 1 multiples, where
// the half step rounds up, and past 2^30.
TEST_F(CompressedTessRoundTrip, ResidualSplitRefusesFromTheFirstMultipleTakingThirtyTwoBits) {
    const double step = 0.25;
    SetXKTolerance(step);
    const double edge = std::ldexp(1.0, 29);
    for (const double multiple : {edge - 0.5, edge, edge + 0.25, std::nextafter(edge + 0.5, 0.0), edge + 0.5,
                                  edge + 1, 2 * edge, 4 * edge, 4 * edge + 1}) {
        for (const double sign : {1.0, -1.0}) {
            SCOPED_TRACE(sign * multiple);
            RkgArray<PrcPt> points;
            points.Append(PrcPt(1, sign * multiple * step, 2));
            const auto q = static_cast<std::uint64_t>(std::floor(multiple + 0.5));
            const bool fits = ResidualWidth(static_cast<std::int64_t>(q)) < 32;
            RkgArray<char> widths;
            RkgArray<std::uint32_t> values;
            ASSERT_EQ(SplitPointResiduals(points, widths, values), fits ? 0 : -1);
            // What came before the refused coordinate stays.
            ASSERT_EQ(values.size, fits ? 3u : 1u);
            EXPECT_EQ(values.data[0], 4u);
            if (fits) {
                EXPECT_EQ(values.data[1], sign > 0 ? static_cast<std::uint32_t>(q) : 0u - static_cast<std::uint32_t>(q));
            }
        }
    }
}

// What a whole write leaves: the section's bits and the reader's mesh.
struct WriteResult {
    std::int32_t result = 0;
    std::vector<std::uint8_t> bytes;
    std::uint64_t bitsBefore = 0;
    std::uint64_t bitsAfter = 0;
};

constexpr std::uint32_t kSentinel = 0x5A5A;

WriteResult WriteMesh(Rk3DTessData& tess, std::uint32_t version, double unit = 1.0,
                      std::uint8_t recalculate = 0) {
    WriteResult out;
    RkSerializationWriteContext context(version);
    out.bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        s.WriteBool(1);  // something before, so the position is not 0
        s.SetScales(1.0, unit);
        out.bitsBefore = s.GetOutput()->SectionBits()->BitCount();
        CompressedTessParameters p;
        p.recalculateNormals = recalculate;
        p.creaseAngle = &tess.creaseAngle;
        out.result = WriteCompressedTess3D(s, tess, p);
        out.bitsAfter = s.GetOutput()->SectionBits()->BitCount();
        s.WriteUnsignedInteger(kSentinel);
    });
    return out;
}

std::int32_t ReadMesh(const std::vector<std::uint8_t>& bytes, std::uint32_t version, Rk3DTessData& out) {
    RkDeserializationContext context(version);
    RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    in.SetReadContext(&context);
    std::uint8_t lead = 0;
    std::uint32_t code = 0;
    if (in.ReadBool(lead) == 0 || in.ReadUnsignedInteger(code) == 0 || code != kPrcTess3DCompressed) {
        return -2;
    }
    return ReadCompressedTess3D(in, out);
}

PrcPt Coordinate(const Rk3DTessData& t, std::uint32_t i) {
    const float* c = t.Coordinates().data + 3 * i;
    return {c[0], c[1], c[2]};
}

double Distance(const PrcPt& a, const PrcPt& b) {
    const PrcPt d = a - b;
    return std::sqrt(PrcPt::Dot(d, d));
}

// The input point nearest output point i, and its distance in `best`.
std::uint32_t NearestInputPoint(const Rk3DTessData& out, std::uint32_t i, const Rk3DTessData& in, double& best) {
    best = 1e9;
    std::uint32_t nearest = kPrcNone;
    for (std::uint32_t j = 0; j < in.Coordinates().size / 3; ++j) {
        const double d = Distance(Coordinate(out, i), Coordinate(in, j));
        if (d < best) {
            best = d;
            nearest = j;
        }
    }
    return nearest;
}

TEST_F(CompressedTessRoundTrip, AGridReadsBackWithinTheQuantisation) {
    for (const std::uint8_t recalculate : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(recalculate));
        Mesh m;
        Grid(m, 6);
        m.tess.creaseAngle = 25.8419;
        WriteResult w = WriteMesh(m.tess, 8137, 1.0, recalculate);
        ASSERT_EQ(w.result, 1);
        EXPECT_GT(w.bitsAfter, w.bitsBefore);
        Rk3DTessData back;
        ASSERT_EQ(ReadMesh(w.bytes, 8137, back), 0);
        Mesh counted;
        counted.tess.faceRecords = back.faceRecords;
        EXPECT_EQ(counted.Triangles(), m.Triangles());
        EXPECT_EQ(back.Coordinates().size, m.tess.Coordinates().size);
        // t = min(0.01, diagonal / 1000): 0.01 here.
        const double limit = std::sqrt(3.0) / 2 * 0.01 + 1e-6;
        for (std::uint32_t i = 0; i < back.Coordinates().size / 3; ++i) {
            double best = 1e9;
            for (std::uint32_t j = 0; j < m.tess.Coordinates().size / 3; ++j) {
                best = std::min(best, Distance(Coordinate(back, i), Coordinate(m.tess, j)));
            }
            EXPECT_LE(best, limit) << "point " << i;
        }
        // Recomputed or decoded, every normal faces the stored one (+z).
        for (std::uint32_t i = 2; i < back.normals.size; i += 3) {
            EXPECT_GT(back.normals.data[i], 0.0f) << "normal " << i / 3;
        }
        if (recalculate != 0) {
            EXPECT_EQ(back.mustRecalculateNormals, 1);
            // The crease angle travels as the tessellation's double.
            EXPECT_EQ(back.creaseAngle, 25.8419);
        } else {
            const double step = std::sqrt(2.0) * (3.14159265358979323846 / 2) / 1023;
            for (std::uint32_t i = 0; i < back.normals.size / 3; ++i) {
                const PrcPt n(back.normals.data[3 * i], back.normals.data[3 * i + 1], back.normals.data[3 * i + 2]);
                EXPECT_LE(std::acos(std::min(1.0, n.z / std::sqrt(PrcPt::Dot(n, n)))), step + 1e-6);
            }
        }
    }
}

// Triangles listed far from walk order leave many gates waiting at once:
// the reader replays the walk's last-in first-out order of them, so a gate
// taken out of that order anywhere in a deep front shows as triangles read
// back on other points than they were written with.
TEST_F(CompressedTessRoundTrip, AGridListedOutOfOrderReadsBackTriangleForTriangle) {
    constexpr std::uint32_t n = 40;
    for (const std::uint32_t stride : {1u, 7u, 1601u}) {
        SCOPED_TRACE(::testing::Message() << "stride " << stride);
        Mesh source;
        Grid(source, n);
        const RkFaceTessData& grid = source.tess.faceRecords.data[0];
        const std::uint32_t count = grid.triangulatedSizes.data[0];
        Mesh m;
        m.tess.Coordinates() = source.tess.Coordinates();
        m.tess.normals = source.tess.normals;
        // Triangle k of the listing is the grid's (k * stride) mod count:
        // every stride here is prime to 2 n^2, so each triangle comes once.
        std::vector<std::array<std::uint32_t, 3>> listed;
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t t = static_cast<std::uint32_t>((std::uint64_t{k} * stride) % count);
            std::array<std::uint32_t, 3> c{};
            for (int j = 0; j < 3; ++j) {
                c[j] = source.tess.triangulatedIndices.data[6 * t + 2 * j + 1] / 3;
            }
            listed.push_back(c);
        }
        m.Face(listed, {0});
        const WriteResult w = WriteMesh(m.tess, 8137);
        ASSERT_EQ(w.result, 1);
        Rk3DTessData back;
        ASSERT_EQ(ReadMesh(w.bytes, 8137, back), 0);
        // Grid points lie 0.25 apart and move by at most the tolerance.
        const std::uint32_t points = back.Coordinates().size / 3;
        ASSERT_EQ(points, m.tess.Coordinates().size / 3);
        std::vector<std::uint32_t> original(points);
        for (std::uint32_t i = 0; i < points; ++i) {
            const PrcPt p = Coordinate(back, i);
            const auto column = static_cast<std::uint32_t>(std::lround(p.x * n / 10.0));
            const auto row = static_cast<std::uint32_t>(std::lround(p.y * n / 10.0));
            ASSERT_LE(column, n);
            ASSERT_LE(row, n);
            original[i] = row * (n + 1) + column;
            EXPECT_LE(Distance(p, Coordinate(m.tess, original[i])), 0.01) << "point " << i;
        }
        std::multiset<std::array<std::uint32_t, 3>> written;
        for (std::array<std::uint32_t, 3> c : listed) {
            std::sort(c.begin(), c.end());
            written.insert(c);
        }
        std::multiset<std::array<std::uint32_t, 3>> read;
        ASSERT_EQ(back.faceRecords.size, 1u);
        const RkFaceTessData& face = back.faceRecords.data[0];
        ASSERT_EQ(face.triangulatedSizes.size, 1u);
        ASSERT_EQ(face.triangulatedSizes.data[0], count);
        // Corners as (normal, point) entries, as they were written.
        ASSERT_EQ(face.usedEntities, m.tess.faceRecords.data[0].usedEntities);
        for (std::uint32_t t = 0; t < count; ++t) {
            std::array<std::uint32_t, 3> c{};
            for (int j = 0; j < 3; ++j) {
                const std::uint32_t entry = face.startTriangulated + 6 * t + 2 * j + 1;
                ASSERT_LT(entry, back.triangulatedIndices.size);
                c[j] = original[back.triangulatedIndices.data[entry] / 3];
            }
            std::sort(c.begin(), c.end());
            read.insert(c);
        }
        EXPECT_TRUE(read == written);
    }
}

TEST_F(CompressedTessRoundTrip, TheSectionGetsExactlyTheBitsTheScratchCopyDecoded) {
    static std::vector<std::uint8_t> scratch;
    static std::uint64_t scratchBits = 0;
    scratch.clear();
    palvex::detail::SetCompressedTessScratchObserver(
        [](const std::uint8_t* bytes, std::uint32_t count, std::uint64_t bitCount) {
            scratch.assign(bytes, bytes + count);
            scratchBits = bitCount;
        });
    Mesh m;
    Grid(m, 3);
    RkSerializationWriteContext context(8137);
    std::int32_t result = 0;
    const std::vector<std::uint8_t> section = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        CompressedTessParameters p;
        p.creaseAngle = &m.tess.creaseAngle;
        result = WriteCompressedTess3D(s, m.tess, p);
        EXPECT_EQ(s.GetOutput()->SectionBits()->BitCount(), scratchBits);
    });
    ASSERT_EQ(result, 1);
    EXPECT_EQ(section, scratch);
}

// Two long triangles on a needle edge of `needle` units, at `scale`.
void Needle(Mesh& m, double needle, double scale = 1.0) {
    const std::uint32_t c = m.P({0, 50 * scale, 0});
    const std::uint32_t a = m.P({-needle / 2, 0, 0});
    const std::uint32_t b = m.P({needle / 2, 0, 0});
    const std::uint32_t d = m.P({0, -50 * scale, 0});
    m.Face({{c, a, b}, {a, d, b}}, {m.N({0, 0, 1})});
}

std::vector<double> tried;

// A needle's ends, however close (on one place too), are kept apart on the
// grid: the mesh is written whole at the first tolerance. A grid too fine to
// keep them apart in single precision fails at once: a finer one would too.
TEST_F(CompressedTessRoundTrip, ANeedleIsWrittenWholeOnTheFirstGridOrNotAtAll) {
    palvex::detail::SetCompressedTessPreparationProbe([](std::uint32_t, double t) { tried.push_back(t); });
    struct Case {
        const char* name;
        double needle;
        double scale;
        double tolerance;  // 0: the save's own, 0.01 here
        std::int32_t result;
    };
    for (const Case& c : {Case{"a needle of 0.0004", 0.0004, 1, 0, 1}, Case{"a needle of 0.00004", 0.00004, 1, 0, 1},
                          Case{"both ends on one place", 0, 1, 0, 1},
                          Case{"a grid of 1e-9 on points apart by less", 0, 0.01, 1e-9, -1}}) {
        SCOPED_TRACE(c.name);
        tried.clear();
        Mesh m;
        Needle(m, c.needle, c.scale);
        double tolerance = c.tolerance;
        RkSerializationWriteContext context(8137);
        std::int32_t result = 0;
        std::uint64_t before = 0;
        std::uint64_t after = 0;
        const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            s.WriteBool(1);
            before = s.GetOutput()->SectionBits()->BitCount();
            CompressedTessParameters p;
            p.creaseAngle = &m.tess.creaseAngle;
            p.toleranceOverride = c.tolerance > 0 ? &tolerance : nullptr;
            result = WriteCompressedTess3D(s, m.tess, p);
            after = s.GetOutput()->SectionBits()->BitCount();
        });
        EXPECT_EQ(result, c.result);
        ASSERT_EQ(tried.size(), 1u);
        EXPECT_DOUBLE_EQ(tried[0], c.tolerance > 0 ? c.tolerance : 0.01);
        if (c.result == -1) {
            EXPECT_EQ(after, before);
            continue;
        }
        Rk3DTessData back;
        ASSERT_EQ(ReadMesh(bytes, 8137, back), 0);
        EXPECT_EQ(back.Coordinates().size, 12u);
        EXPECT_EQ(back.GetNumberOfTriangles(), 2u);
        EXPECT_EQ(back.readGridTolerance, 0.01);
        // The two ends decode apart, each within the tolerance of its place.
        const PrcPt a = Coordinate(back, 1);
        const PrcPt b = Coordinate(back, 2);
        EXPECT_GT(Distance(a, b), 0.0);
        for (const PrcPt& p : {a, b}) {
            EXPECT_LE(Distance(p, PrcPt(0, 0, 0)), 0.01 + c.needle / 2 + 1e-6);
        }
    }
}

void ThrowIndexCheck(std::uint32_t, double) { throw RkStrongAssertFailed(); }
void ThrowBadAlloc(std::uint32_t, double) { throw std::bad_alloc(); }

TEST_F(CompressedTessRoundTrip, EveryFallBackLeavesTheStreamWhereItWas) {
    struct Case {
        const char* name;
        std::uint32_t version;
        double unit;
        palvex::detail::PreparationProbe probe;
        bool extraBit;
        // What the decode observer saw: 1 decoded, 0 refused.
        std::vector<int> decodes;
    };
    const std::vector<Case> cases = {
        {"nothing wrong", 8137, 1.0, nullptr, false, {1}},
        {"a version below 7031", 7030, 1.0, nullptr, false, {}},
        {"a unit factor of 1e-13", 8137, 1e-13, nullptr, false, {}},
        {"an index check inside the preparation", 8137, 1.0, ThrowIndexCheck, false, {}},
        {"memory running out inside the preparation", 8137, 1.0, ThrowBadAlloc, false, {}},
        {"a scratch copy that does not decode", 8137, 1.0, nullptr, true, {0}},
    };
    static std::vector<int> decodes;
    palvex::detail::SetCompressedTessScratchDecodeObserver([](bool decoded) { decodes.push_back(decoded ? 1 : 0); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        decodes.clear();
        palvex::detail::SetCompressedTessPreparationProbe(c.probe);
        palvex::detail::SetCompressedTessScratchExtraBit(c.extraBit);
        Mesh m;
        Grid(m, 2);
        const WriteResult w = WriteMesh(m.tess, c.version, c.unit);
        const bool fault = &c != &cases.front();
        EXPECT_EQ(w.result, fault ? -1 : 1);
        EXPECT_EQ(w.bitsAfter == w.bitsBefore, fault);
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
        EXPECT_EQ(decodes, c.decodes);
    }
}

TEST_F(CompressedTessRoundTrip, TheMeshsCompressedWriteCarriesItsRecalculationAndCreaseAngle) {
    // Through the member the section writer calls, with the parameters it
    // builds: what is read back recomputes its normals at that angle.
    Mesh m;
    Grid(m, 2);
    m.tess.mustRecalculateNormals = 1;
    m.tess.creaseAngle = 25.8419;
    RkSerializationWriteContext context(8137);
    std::uint32_t result = 0;
    const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        s.WriteBool(1);
        CompressedTessParameters p;
        p.recalculateNormals = m.tess.mustRecalculateNormals;
        p.creaseAngle = &m.tess.creaseAngle;
        result = m.tess.WriteCompressed(p, s);
    });
    ASSERT_EQ(result, 1u);
    Rk3DTessData back;
    ASSERT_EQ(ReadMesh(bytes, 8137, back), 0);
    EXPECT_EQ(back.mustRecalculateNormals, 1);
    EXPECT_EQ(back.creaseAngle, 25.8419);
}

TEST_F(CompressedTessRoundTrip, SeveralTextureLayersGiveThePlainForm) {
    // The stream says per face only whether it is textured, so a second
    // layer could not be read back.
    Mesh m;
    const std::uint32_t up = m.N({0, 0, 1});
    const std::uint32_t a = m.P({0, 0, 0});
    const std::uint32_t b = m.P({2, 0, 0});
    const std::uint32_t c = m.P({0, 2, 0});
    std::vector<std::uint32_t> uv;
    for (int i = 0; i < 6; ++i) {
        m.tess.textureCoordinates.Append(0.1f * i);
        m.tess.textureCoordinates.Append(0.2f * i);
        uv.push_back(2 * i);
    }
    RkFaceTessData face;
    face.usedEntities = 0x0200;
    face.textureIndexCount = 2;
    face.triangulatedSizes.Append(1);
    const std::uint32_t corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        face.startTriangulated = 0;
        m.tess.triangulatedIndices.Append(up);
        m.tess.triangulatedIndices.Append(uv[2 * k]);
        m.tess.triangulatedIndices.Append(uv[2 * k + 1]);
        m.tess.triangulatedIndices.Append(3 * corners[k]);
    }
    m.tess.faceRecords.Append(face);
    const WriteResult w = WriteMesh(m.tess, 8137);
    EXPECT_EQ(w.result, -1);
    EXPECT_EQ(w.bitsAfter, w.bitsBefore);
}


// ---------------------------------------------------------------------------
// Round trip over generated meshes with their attributes.

struct Variant {
    const char* name;
    std::uint32_t faces;      // face records (1 with hasFaces clear)
    bool hasFaces;
    int colours;              // 0 none, 3 RGB, 4 RGBA
    int styles;               // line attributes per face: 0, 1, or one per triangle (2)
    bool textured;
    std::uint8_t recalculate;
    std::uint16_t behaviour;
    bool holes = false;  // every fifth square left out
    int plainFace = -1;  // a face left without texture
};

// An n x n grid of unit squares, triangle t in face t % faces, with the
// variant's colours (from the point and the face), styles and texture.
struct Attributed {
    Rk3DTessData tess;
    std::vector<std::array<std::uint32_t, 3>> triangles;  // points per input triangle
    std::vector<std::uint32_t> faceOf;
};

std::array<std::uint8_t, 4> CornerColour(std::uint32_t point, std::uint32_t face, int channels) {
    return {static_cast<std::uint8_t>(point * 7 % 256), static_cast<std::uint8_t>(face * 40 + 3),
            static_cast<std::uint8_t>(point % 13), static_cast<std::uint8_t>(channels == 4 ? 200 - point % 50 : 0)};
}

void BuildAttributed(Attributed& a, const Variant& v, std::uint32_t n) {
    a.tess.SetFlags(v.hasFaces ? RkBaseTessData::kHasFaces : 0);
    RkgArray<float>& c = a.tess.Coordinates();
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            c.Append(static_cast<float>(i));
            c.Append(static_cast<float>(j));
            c.Append(static_cast<float>(0.05 * ((i * j) % 3)));
            a.tess.textureCoordinates.Append(0.125f * i);
            a.tess.textureCoordinates.Append(0.0625f * j);
        }
    }
    a.tess.normals.Append(0);
    a.tess.normals.Append(0);
    a.tess.normals.Append(1);
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t p = j * (n + 1) + i;
            if (v.holes && (j * n + i) % 5 == 2) {
                continue;
            }
            a.triangles.push_back({p, p + 1, p + n + 2});
            a.triangles.push_back({p, p + n + 2, p + n + 1});
        }
    }
    for (std::uint32_t f = 0; f < v.faces; ++f) {
        const bool textured = v.textured && static_cast<int>(f) != v.plainFace;
        RkFaceTessData face;
        face.usedEntities = textured ? 0x0200 : 0x0002;
        face.textureIndexCount = textured ? 1 : 0;
        face.behaviour = v.behaviour;
        face.startTriangulated = a.tess.triangulatedIndices.size;
        std::uint32_t count = 0;
        if (v.colours != 0) {
            face.vertexColors.Append(v.colours == 4 ? 1 : 0);
        }
        for (std::uint32_t t = 0; t < a.triangles.size(); ++t) {
            if (t % v.faces != f) {
                continue;
            }
            ++count;
            for (const std::uint32_t point : a.triangles[t]) {
                a.tess.triangulatedIndices.Append(0);
                if (textured) {
                    a.tess.triangulatedIndices.Append(2 * point);
                }
                a.tess.triangulatedIndices.Append(3 * point);
                const auto col = CornerColour(point, f, v.colours);
                for (int k = 0; k < v.colours; ++k) {
                    face.vertexColors.Append(col[k]);
                }
            }
            if (v.styles == 2) {
                face.lineAttributes.Append(static_cast<std::uint16_t>(t % 3));
            }
        }
        if (v.styles == 1) {
            face.lineAttributes.Append(0);
        }
        face.triangulatedSizes.Append(count);
        a.tess.faceRecords.Append(face);
    }
}

// The variant's mesh of n x n cells, built into `a` and written at 8137.
WriteResult WriteVariant(Attributed& a, const Variant& v, std::uint32_t n) {
    BuildAttributed(a, v, n);
    return WriteMesh(a.tess, 8137, 1.0, v.recalculate);
}

TEST_F(CompressedTessRoundTrip, GeneratedMeshesKeepTheirTrianglesPointsColoursAndTexture) {
    const std::vector<Variant> variants = {
        {"plain grid", 1, true, 0, 0, false, 0, 1},
        {"three faces, RGB, several styles", 3, true, 3, 2, false, 0, 1},
        {"two faces, RGBA, one style, behaviour 3", 2, true, 4, 1, false, 0, 3},
        {"textured", 2, true, 0, 1, true, 0, 1},
        {"faceless", 1, false, 0, 0, false, 0, 1},
        {"faceless with colours", 1, false, 3, 0, false, 0, 1},
        {"faceless, several styles, recomputed normals", 1, false, 0, 2, false, 1, 1},
        {"textured and coloured, recomputed normals", 3, true, 4, 2, true, 1, 2},
        {"holes, two faces", 2, true, 3, 1, false, 0, 1, true},
        {"holes, faceless", 1, false, 0, 0, false, 0, 1, true},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Attributed in;
        const WriteResult w = WriteVariant(in, v, 5);
        ASSERT_EQ(w.result, 1);
        Rk3DTessData out;
        ASSERT_EQ(ReadMesh(w.bytes, 8137, out), 0);
        EXPECT_EQ(out.mustRecalculateNormals, v.recalculate);
        // Every output point is an input point on the grid of t = 0.01.
        const std::uint32_t points = out.Coordinates().size / 3;
        ASSERT_LE(points, in.tess.Coordinates().size / 3);
        std::vector<std::uint32_t> original(points, 0);
        for (std::uint32_t i = 0; i < points; ++i) {
            double best = 0;
            original[i] = NearestInputPoint(out, i, in.tess, best);
            EXPECT_LE(best, std::sqrt(3.0) / 2 * 0.01 + 1e-6);
        }
        // Triangles by their original points, each with its face's colours
        // and its points' texture coordinates.
        std::vector<int> seen(in.triangles.size(), 0);
        std::uint32_t triangles = 0;
        const std::uint32_t faceRecords = v.hasFaces ? v.faces : 1;
        ASSERT_EQ(out.faceRecords.size, faceRecords);
        for (std::uint32_t f = 0; f < out.faceRecords.size; ++f) {
            const RkFaceTessData& face = out.faceRecords.data[f];
            EXPECT_EQ(face.behaviour, v.behaviour);
            const std::uint32_t s = face.textureIndexCount;
            EXPECT_EQ(s, v.textured ? 1u : 0u);
            const std::uint32_t count = face.triangulatedSizes.size == 1 ? face.triangulatedSizes.data[0] : 0;
            EXPECT_EQ(face.lineAttributes.size, v.styles == 2 ? count : 1u);
            const bool coloured = v.colours != 0;
            ASSERT_EQ(face.vertexColors.size, coloured ? 1 + 3 * count * v.colours : 0u);
            if (coloured) {
                EXPECT_EQ(face.vertexColors.data[0], v.colours == 4 ? 1 : 0);
            }
            for (std::uint32_t t = 0; t < count; ++t, ++triangles) {
                std::array<std::uint32_t, 3> corners{};
                for (std::uint32_t k = 0; k < 3; ++k) {
                    const std::uint32_t* entry =
                        out.triangulatedIndices.data + face.startTriangulated + (t * 3 + k) * (s + 2);
                    corners[k] = original[entry[s + 1] / 3];
                    if (s == 1) {
                        const float* uv = out.textureCoordinates.data + entry[1];
                        EXPECT_FLOAT_EQ(uv[0], in.tess.textureCoordinates.data[2 * corners[k]]);
                        EXPECT_FLOAT_EQ(uv[1], in.tess.textureCoordinates.data[2 * corners[k] + 1]);
                    }
                }
                std::uint32_t match = kPrcNone;
                for (std::uint32_t u = 0; u < in.triangles.size(); ++u) {
                    std::array<std::uint32_t, 3> a = in.triangles[u];
                    std::array<std::uint32_t, 3> b = corners;
                    std::sort(a.begin(), a.end());
                    std::sort(b.begin(), b.end());
                    if (a == b) {
                        match = u;
                    }
                }
                ASSERT_NE(match, kPrcNone) << "triangle " << t << " of face " << f;
                ++seen[match];
                const std::uint32_t inFace = v.hasFaces ? match % v.faces : 0;
                if (v.hasFaces) {
                    EXPECT_EQ(inFace, f);
                }
                for (std::uint32_t k = 0; coloured && k < 3; ++k) {
                    const auto expected = CornerColour(corners[k], match % v.faces, v.colours);
                    const std::uint8_t* got = face.vertexColors.data + 1 + (t * 3 + k) * v.colours;
                    for (int b = 0; b < v.colours; ++b) {
                        EXPECT_EQ(got[b], expected[b]);
                    }
                }
            }
        }
        EXPECT_EQ(triangles, in.triangles.size());
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(in.triangles.size()));
    }
}


// How a read of the entity in `bytes` (after the lead bit and the code) ends:
// its result and the input status it leaves.
struct ReadEnd {
    std::int32_t result;
    std::uint32_t status;
    bool operator==(const ReadEnd&) const = default;
};

ReadEnd EndOfRead(const std::vector<std::uint8_t>& bytes, bool checkOnly) {
    RkDeserializationContext context(8137);
    RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    in.SetReadContext(&context);
    std::uint8_t lead = 0;
    std::uint32_t code = 0;
    if (in.ReadBool(lead) == 0 || in.ReadUnsignedInteger(code) == 0 || code != kPrcTess3DCompressed) {
        return {-2, in.GetStatus()};
    }
    // Each read starts from the same process-wide state, as the guard's does.
    SetXKToleranceState(0.0);
    SetNormalQuantisationBits(10);
    ReadEnd end{};
    if (checkOnly) {
        end.result = CheckCompressedTess3D(in);
    } else {
        Rk3DTessData out;
        end.result = ReadCompressedTess3D(in, out);
    }
    end.status = in.GetStatus();
    return end;
}

// The guard's check against a full read of every cut of the stream, every
// one-bit flip and every byte set to a few values: the same result and status
// each time. Meshes the check reads without storing the mesh (faces in
// order, no colours or texture) and ones it reads whole (colours, texture,
// recomputed normals), so both of its paths face damage.
TEST_F(CompressedTessRoundTrip, TheGuardsCheckRefusesExactlyWhatAFullReadRefusesOnCutAndDamagedStreams) {
    struct Case {
        Variant variant;
        bool storesMesh;  // whether the check needs the decoded mesh
    };
    const std::vector<Case> cases = {
        {{"plain grid", 1, true, 0, 0, false, 0, 1}, false},
        {{"faceless, holes", 1, false, 0, 0, false, 0, 1, true}, false},
        {{"three faces, several styles", 3, true, 0, 2, false, 0, 3}, true},
        {{"two faces, RGB", 2, true, 3, 1, false, 0, 1}, true},
        {{"faceless with RGBA colours", 1, false, 4, 0, false, 0, 1}, true},
        {{"textured", 2, true, 0, 1, true, 0, 1}, true},
        {{"faceless, recomputed normals", 1, false, 0, 0, false, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant.name);
        Attributed in;
        BuildAttributed(in, c.variant, 4);
        const WriteResult w = WriteMesh(in.tess, 8137, 1.0, c.variant.recalculate);
        ASSERT_EQ(w.result, 1);
        // The path the check takes on the whole stream.
        {
            RkDeserializationContext context(8137);
            RkDeserialization stream(w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()), 1);
            stream.SetReadContext(&context);
            std::uint8_t lead = 0;
            std::uint32_t code = 0;
            ASSERT_NE(stream.ReadBool(lead), 0u);
            ASSERT_NE(stream.ReadUnsignedInteger(code), 0u);
            Rk3DTessData target;
            XKRk3DTessDataReader reader(&stream.XKDeserialization(), &target);
            reader.checkOnly = true;
            ASSERT_EQ(ReadTess3DCompressedStream(reader), 0);
            ASSERT_EQ(RebuildTess3DMesh(reader), 0);
            EXPECT_EQ(reader.storedOutput, c.storesMesh);
            EXPECT_EQ(target.Coordinates().size == 0, !c.storesMesh);
        }
        std::vector<std::vector<std::uint8_t>> damaged;
        for (std::size_t size = 0; size < w.bytes.size(); ++size) {
            damaged.emplace_back(w.bytes.begin(), w.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        }
        for (std::size_t bit = 8; bit < 8 * w.bytes.size(); ++bit) {
            damaged.push_back(w.bytes);
            damaged.back()[bit / 8] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        }
        for (std::size_t at = 1; at < w.bytes.size(); ++at) {
            for (const std::uint8_t value : {0x00, 0xFF, 0x7F}) {
                damaged.push_back(w.bytes);
                damaged.back()[at] = value;
            }
        }
        std::uint32_t read = 0;
        std::uint32_t refused = 0;
        for (std::size_t k = 0; k < damaged.size(); ++k) {
            const ReadEnd full = EndOfRead(damaged[k], false);
            const ReadEnd check = EndOfRead(damaged[k], true);
            ASSERT_EQ(check, full) << "damaged copy " << k << ": full read " << full.result << "/" << full.status
                                   << ", check " << check.result << "/" << check.status;
            (full.result == 0 ? read : refused) += 1;
        }
        // Damage of both kinds: copies that still read and ones refused.
        EXPECT_GT(read, 0u);
        EXPECT_GT(refused, 0u);
    }
}

// A read whose walk made every entry itself (faces in order, no colours or
// texture, normals as stored) is not validated: of every cut and damaged
// copy of such streams that reads, the mesh passes the validation, which
// changes nothing in it.
TEST_F(CompressedTessRoundTrip, AMeshTheWalkBuildsWholePassesTheValidationUnchangedOnDamagedStreams) {
    const std::vector<Variant> variants = {
        {"plain grid", 1, true, 0, 0, false, 0, 1},
        {"faceless, holes", 1, false, 0, 0, false, 0, 1, true},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Attributed in;
        const WriteResult w = WriteVariant(in, v, 4);
        ASSERT_EQ(w.result, 1);
        std::vector<std::vector<std::uint8_t>> copies = {w.bytes};
        for (std::size_t size = 0; size < w.bytes.size(); ++size) {
            copies.emplace_back(w.bytes.begin(), w.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        }
        for (std::size_t bit = 8; bit < 8 * w.bytes.size(); ++bit) {
            copies.push_back(w.bytes);
            copies.back()[bit / 8] ^= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        }
        std::uint32_t built = 0;
        for (std::size_t k = 0; k < copies.size(); ++k) {
            RkDeserializationContext context(8137);
            RkDeserialization stream(copies[k].data(), static_cast<std::uint32_t>(copies[k].size()), 1);
            stream.SetReadContext(&context);
            std::uint8_t lead = 0;
            std::uint32_t code = 0;
            if (stream.ReadBool(lead) == 0 || stream.ReadUnsignedInteger(code) == 0 || code != kPrcTess3DCompressed) {
                continue;
            }
            SetXKToleranceState(0.0);
            SetNormalQuantisationBits(10);
            Rk3DTessData mesh;
            XKRk3DTessDataReader reader(&stream.XKDeserialization(), &mesh);
            if (ReadTess3DCompressedStream(reader) != 0 || RebuildTess3DMesh(reader) != 0 || !reader.validAsBuilt) {
                continue;
            }
            ++built;
            const auto values = [](const auto& array) { return std::vector(array.data, array.data + array.size); };
            const auto points = values(mesh.Coordinates());
            const auto normals = values(mesh.normals);
            const auto indices = values(mesh.triangulatedIndices);
            std::vector<std::array<std::uint32_t, 4>> faces;
            for (std::uint32_t f = 0; f < mesh.faceRecords.size; ++f) {
                const RkFaceTessData& face = mesh.faceRecords.data[f];
                faces.push_back({face.startTriangulated, face.triangulatedSizes.size,
                                 face.triangulatedSizes.size != 0 ? face.triangulatedSizes.data[0] : 0,
                                 face.usedEntities});
            }
            std::string problem;
            EXPECT_TRUE(mesh.ValidateIndices(mesh.triangulatedIndices, false, &problem))
                << "copy " << k << ": " << problem;
            EXPECT_EQ(values(mesh.Coordinates()), points) << "copy " << k;
            EXPECT_EQ(values(mesh.normals), normals) << "copy " << k;
            EXPECT_EQ(values(mesh.triangulatedIndices), indices) << "copy " << k;
            for (std::uint32_t f = 0; f < mesh.faceRecords.size; ++f) {
                const RkFaceTessData& face = mesh.faceRecords.data[f];
                EXPECT_EQ((std::array<std::uint32_t, 4>{face.startTriangulated, face.triangulatedSizes.size,
                                                        face.triangulatedSizes.size != 0 ? face.triangulatedSizes.data[0]
                                                                                         : 0,
                                                        face.usedEntities}),
                          faces[f])
                    << "copy " << k << ", face " << f;
            }
        }
        // The whole stream and damaged copies that still read.
        EXPECT_GT(built, 1u);
    }
}

// The independent decoder over a written stream: every field to the end of
// the entity (the sentinel follows), under both per-face sizings.
std::vector<palvex::test::Decoded173> DecodeBoth(const std::vector<std::uint8_t>& bytes, std::uint32_t version) {
    std::vector<palvex::test::Decoded173> out;
    for (const auto sizing : {palvex::test::FaceTableSizing::LargestFace, palvex::test::FaceTableSizing::OneWithoutFaces}) {
        RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        std::uint8_t lead = 0;
        EXPECT_NE(in.ReadBool(lead), 0u);
        palvex::test::Decoded173 d;
        palvex::test::Decoder173 decoder(in, version, sizing);
        EXPECT_TRUE(decoder.Decode(d));
        std::uint32_t sentinel = 0;
        EXPECT_NE(in.ReadUnsignedInteger(sentinel), 0u);
        EXPECT_EQ(sentinel, kSentinel);
        out.push_back(d);
    }
    return out;
}

TEST_F(CompressedTessRoundTrip, TheIndependentDecoderReadsEveryStreamToItsEnd) {
    const std::vector<Variant> variants = {
        {"plain grid", 1, true, 0, 0, false, 0, 1},
        {"three faces, RGB, several styles", 3, true, 3, 2, false, 0, 1},
        {"two faces, RGBA, one style, behaviour 3", 2, true, 4, 1, false, 0, 3},
        {"textured", 2, true, 0, 1, true, 0, 1},
        {"faceless", 1, false, 0, 0, false, 0, 1},
        {"faceless with colours", 1, false, 3, 0, false, 0, 1},
        {"textured and coloured, recomputed normals", 3, true, 4, 2, true, 1, 2},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Attributed in;
        const WriteResult w = WriteVariant(in, v, 4);
        ASSERT_EQ(w.result, 1);
        Rk3DTessData out;
        ASSERT_EQ(ReadMesh(w.bytes, 8137, out), 0);
        for (const palvex::test::Decoded173& d : DecodeBoth(w.bytes, 8137)) {
            EXPECT_EQ(d.pointValues.size(), out.Coordinates().size);
            EXPECT_EQ(d.faceOfTriangle.size(), in.triangles.size());
            EXPECT_EQ(d.edgeStatus.size(), in.triangles.size());
            EXPECT_EQ(d.Faces(), v.hasFaces ? v.faces : d.Faces());
            std::uint32_t ones = 0;
            for (bool b : d.isReference) {
                ones += b ? 1 : 0;
            }
            EXPECT_EQ(d.isReference.size(), out.Coordinates().size / 3 + ones);
            EXPECT_EQ(d.references.size(), ones);
            EXPECT_EQ(d.hasFaces, v.hasFaces);
            EXPECT_EQ(d.mustRecalculate, v.recalculate != 0);
            EXPECT_EQ(d.pointColours, v.colours != 0);
            EXPECT_EQ(d.noTexture, !v.textured);
            EXPECT_EQ(d.hasBehaviours, v.behaviour != 0);
        }
    }
}

TEST_F(CompressedTessRoundTrip, ASingleTrianglesStreamCodesItsWidthsAndWritesTheRestRaw) {
    Mesh m;
    m.Face({{m.P({1, 2, 0}), m.P({4, 2, 0}), m.P({2, 5, 0})}}, {m.N({0, 0, 1})});
    m.tess.creaseAngle = 25.8419;
    for (const std::uint8_t recalculate : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(recalculate));
        const WriteResult w = WriteMesh(m.tess, 8227, 1.0, recalculate);
        ASSERT_EQ(w.result, 1);
        const palvex::test::Decoded173 d = DecodeBoth(w.bytes, 8227).front();
        EXPECT_TRUE(d.huffman.at("points"));  // 9 widths
        EXPECT_EQ(d.pointValues.size(), 9u);
        EXPECT_FALSE(d.huffman.at("edge status"));
        EXPECT_EQ(d.edgeStatus, (std::vector<std::int64_t>{0}));
        EXPECT_FALSE(d.huffman.at("faces"));
        EXPECT_EQ(d.faceOfTriangle, (std::vector<std::int64_t>{0}));
        EXPECT_EQ(d.isReference, (std::vector<bool>{false, false, false}));
        EXPECT_FALSE(d.huffman.at("references"));
        EXPECT_TRUE(d.noTexture);
        EXPECT_FALSE(d.pointColours);
        EXPECT_FALSE(d.multipleStyles);
        EXPECT_EQ(d.styles.size(), 1u);  // still written without style flags
        // The box diagonal / 1000 in single precision is below 0.01.
        EXPECT_EQ(d.tolerance, static_cast<double>(static_cast<float>(std::sqrt(18.0)) / 1000.0f));
        if (recalculate != 0) {
            EXPECT_EQ(d.reversed.size(), 1u);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(d.crease), std::bit_cast<std::uint64_t>(25.8419));
            EXPECT_EQ(d.normalAngles.size(), 0u);
        } else {
            EXPECT_EQ(d.normalAngleBits, 10);
            EXPECT_EQ(d.normalAngles.size(), 2u);
            EXPECT_EQ(d.planar, (std::vector<bool>{true}));
        }
    }
}

TEST_F(CompressedTessRoundTrip, CornerColoursOfUncolouredFacesWriteNoColourField) {
    // Colours on the second face only, whose triangles never come: every
    // colour flag the stream names is 0, so field 25 is 0.
    Mesh m;
    m.Face({{m.P({0, 0, 0}), m.P({4, 0, 0}), m.P({0, 4, 0})}}, {m.N({0, 0, 1})});
    RkFaceTessData empty;
    empty.vertexColors.Append(0);
    m.tess.faceRecords.Append(empty);
    const WriteResult w = WriteMesh(m.tess, 8137);
    ASSERT_EQ(w.result, 1);
    for (const palvex::test::Decoded173& d : DecodeBoth(w.bytes, 8137)) {
        EXPECT_FALSE(d.pointColours);
        EXPECT_EQ(d.colours.size(), 0u);
    }
}


// Two unit squares meeting at a right angle along y = 1: a floor facing +z
// and a wall facing -y, in one faceless tessellation.
void Fold(Mesh& m, bool coloured) {
    const std::uint32_t up = m.N({0, 0, 1});
    const std::uint32_t out = m.N({0, -1, 0});
    const std::uint32_t a = m.P({0, 0, 0});
    const std::uint32_t b = m.P({1, 0, 0});
    const std::uint32_t c = m.P({0, 1, 0});
    const std::uint32_t d = m.P({1, 1, 0});
    const std::uint32_t e = m.P({0, 1, 1});
    const std::uint32_t f = m.P({1, 1, 1});
    m.Face({{a, b, d}, {a, d, c}, {c, d, f}, {c, f, e}}, {up, up, out, out});
    if (coloured) {
        RkFaceTessData& face = m.tess.faceRecords.data[0];
        face.vertexColors.Append(0);
        for (int i = 0; i < 12 * 3; ++i) {
            face.vertexColors.Append(static_cast<std::uint8_t>(i));
        }
    }
}

TEST_F(CompressedTessRoundTrip, AFacelessFoldIsCodedInTwoRegionsUnlessItCarriesColours) {
    for (const bool coloured : {false, true}) {
        SCOPED_TRACE(coloured);
        Mesh m(false);
        Fold(m, coloured);
        const WriteResult w = WriteMesh(m.tess, 8137);
        ASSERT_EQ(w.result, 1);
        for (const palvex::test::Decoded173& d : DecodeBoth(w.bytes, 8137)) {
            EXPECT_FALSE(d.hasFaces);
            EXPECT_EQ(d.Faces(), coloured ? 1u : 2u);
            // One flat bit per region: each half is flat.
            EXPECT_EQ(d.planar, std::vector<bool>(coloured ? 1 : 2, !coloured));
        }
        Rk3DTessData back;
        ASSERT_EQ(ReadMesh(w.bytes, 8137, back), 0);
        EXPECT_EQ(back.faceRecords.size, 1u);
    }
}

TEST_F(CompressedTessRoundTrip, AnEncodingFailureWritesNothing) {
    // Reuse flags that name a reused point the indices do not hold.
    Mesh m;
    Grid(m, 1);
    RkSerializationWriteContext context(8137);
    std::int32_t result = 0;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        XKRk3DTessDataWriter writer(&s.XKSerialization(), &m.tess);
        CompressedTessParameters p;
        ASSERT_EQ(PrepareCompressedTess3D(writer, p), 0);
        writer.reuseFlags.Append(1);
        before = s.GetOutput()->SectionBits()->BitCount();
        result = WriteTess3DCompressedStream(writer);
        after = s.GetOutput()->SectionBits()->BitCount();
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(after, before);
}


// FNV-1a over a stream's bytes, with its size: a short fingerprint whose
// every bit depends on every bit written.
std::string Fingerprint(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        h = (h ^ b) * 0x100000001b3ull;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%zu:%016llx", bytes.size(), static_cast<unsigned long long>(h));
    return text;
}

TEST_F(CompressedTessRoundTrip, SmallStreamsKeepTheirExactBits) {
    // The bits of a few small meshes as written when the stream was first
    // read back by the independent decoder: any change of a write primitive
    // (raw or coded arrays, signed fields, float and double fields, the
    // per-face tables) shows here before it reaches a file.
    struct Row {
        const char* name;
        Variant variant;
        std::uint32_t n;
        const char* expected;
    };
    const Row rows[] = {
        {"one face, stored normals", {"", 1, true, 0, 0, false, 0, 1}, 1, "81:2c1a4a8c2f1276a2"},
        {"one face, recomputed normals", {"", 1, true, 0, 0, false, 1, 1}, 1, "82:09d5b52825b25a1b"},
        {"three faces, RGBA, styles, texture, behaviour", {"", 3, true, 4, 2, true, 0, 3}, 3, "719:bcd5f166cab53751"},
        {"faceless with RGB colours", {"", 1, false, 3, 0, false, 0, 1}, 2, "233:9e6f0f8add5aa0f1"},
        {"two faces, holes, recomputed, textured", {"", 2, true, 0, 1, true, 1, 1, true}, 4, "491:e2cdaa4993f1a796"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Attributed in;
        BuildAttributed(in, row.variant, row.n);
        in.tess.creaseAngle = 25.8419;
        const WriteResult w = WriteMesh(in.tess, 8227, 1.0, row.variant.recalculate);
        ASSERT_EQ(w.result, 1);
        EXPECT_EQ(Fingerprint(w.bytes), row.expected);
    }
}

TEST_F(CompressedTessRoundTrip, TheTextureFlagsSayEveryFaceOnceOrEachFace) {
    // Field 35 is 1 when every face is textured and field 36 is then left
    // out; otherwise field 36 holds one flag per face. The sentinel right
    // after the entity shows no flag was written beyond these.
    struct Row {
        const char* name;
        Variant variant;
        bool every;
        std::vector<bool> perFace;
    };
    const Row rows[] = {
        {"three faces, all textured", {"", 3, true, 0, 0, true, 0, 1}, true, {}},
        {"three faces, the middle one plain", {"", 3, true, 0, 0, true, 0, 1, false, 1}, false, {true, false, true}},
        {"three faces, the first one plain", {"", 3, true, 4, 1, true, 1, 1, false, 0}, false, {false, true, true}},
        {"faceless, textured", {"", 1, false, 0, 0, true, 0, 1}, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Attributed in;
        BuildAttributed(in, row.variant, 3);
        const WriteResult w = WriteMesh(in.tess, 8227, 1.0, row.variant.recalculate);
        ASSERT_EQ(w.result, 1);
        for (const palvex::test::Decoded173& d : DecodeBoth(w.bytes, 8227)) {
            EXPECT_FALSE(d.noTexture);
            EXPECT_EQ(d.everyFaceTextured, row.every);
            EXPECT_EQ(d.texturedFaces, row.perFace);
        }
        // The library's reader gives the plain face no texture.
        Rk3DTessData back;
        ASSERT_EQ(ReadMesh(w.bytes, 8227, back), 0);
        ASSERT_EQ(back.faceRecords.size, row.variant.hasFaces ? row.variant.faces : 1u);
        for (std::uint32_t f = 0; f < back.faceRecords.size; ++f) {
            const bool textured = row.every || row.perFace[f];
            EXPECT_EQ(back.faceRecords.data[f].textureIndexCount, textured ? 1u : 0u) << "face " << f;
        }
    }
}

// A curved n x n grid over [0, 10]^2 in faces of three rows, its normals per
// point (smooth) or per triangle (faceted: each inner vertex then carries
// several normals, coded once and then named by reference).
void Dome(Mesh& m, std::uint32_t n, bool faceted) {
    const auto height = [](double x, double y) { return 0.04 * (x - 5) * (y - 4) + 0.03 * x * x; };
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> normalOf;
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            const double x = 10.0 * i / n;
            const double y = 10.0 * j / n;
            ids.push_back(m.P({x, y, height(x, y)}));
            const double dx = 0.04 * (y - 4) + 0.06 * x;
            const double dy = 0.04 * (x - 5);
            const double l = std::sqrt(dx * dx + dy * dy + 1);
            normalOf.push_back(m.N({-dx / l, -dy / l, 1 / l}));
        }
    }
    RkFaceTessData face;
    const auto corner = [&](std::uint32_t point, std::uint32_t normal) {
        m.tess.triangulatedIndices.Append(normal);
        m.tess.triangulatedIndices.Append(3 * point);
    };
    std::uint32_t count = 0;
    for (std::uint32_t j = 0; j < n; ++j) {
        if (j % 3 == 0) {
            face = RkFaceTessData();
            face.usedEntities = 0x0002;
            face.startTriangulated = m.tess.triangulatedIndices.size;
            count = 0;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = j * (n + 1) + i;
            const std::uint32_t b = a + 1;
            const std::uint32_t c = a + n + 1;
            const std::uint32_t d = c + 1;
            for (const std::array<std::uint32_t, 3>& t : {std::array{a, b, d}, std::array{a, d, c}}) {
                std::uint32_t own = 0;
                if (faceted) {
                    const PrcPt p0 = Coordinate(m.tess, ids[t[0]]);
                    const PrcPt e1 = Coordinate(m.tess, ids[t[1]]) - p0;
                    const PrcPt e2 = Coordinate(m.tess, ids[t[2]]) - p0;
                    PrcPt nrm(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
                    nrm = nrm / std::sqrt(PrcPt::Dot(nrm, nrm));
                    own = m.N({nrm.x, nrm.y, nrm.z});
                }
                for (const std::uint32_t k : t) {
                    corner(ids[k], faceted ? own : normalOf[k]);
                }
                ++count;
            }
        }
        if (j % 3 == 2 || j + 1 == n) {
            face.triangulatedSizes.Append(count);
            m.tess.faceRecords.Append(face);
        }
    }
}

TEST_F(CompressedTessRoundTrip, TheWritersCodedNormalsAreTheReadersNormals) {
    // Each corner's normal as the writer coded it (from its reconstructed
    // positions) must be, to the last bit, the one the reader decodes:
    // the later corners of a vertex and every frame after it build on it.
    for (const bool faceted : {false, true}) {
        SCOPED_TRACE(faceted ? "faceted" : "smooth");
        Mesh m;
        Dome(m, 7, faceted);
        PrcPt lo(1e30, 1e30, 1e30);
        PrcPt hi(-1e30, -1e30, -1e30);
        for (std::uint32_t i = 0; i < m.tess.Coordinates().size / 3; ++i) {
            const PrcPt p = Coordinate(m.tess, i);
            lo = PrcPt(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = PrcPt(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        // The entry's walk: tolerance 0.01 and the box middle here.
        RkgArray<PrcPt> coded;
        Walk w;
        w.analysis.codedNormals = &coded;
        ASSERT_EQ(w.Run(m.tess, 0.01, 0, (lo + hi) / 2, true), 0);
        ASSERT_EQ(coded.size, 3 * w.codes.size);
        // Not flat: more than one normal coded per face.
        ASSERT_GT(w.normalCodes.size, 2 * m.tess.faceRecords.size);

        const WriteResult written = WriteMesh(m.tess, 8227);
        ASSERT_EQ(written.result, 1);
        RkDeserializationContext context(8227);
        RkDeserialization in(written.bytes.data(), static_cast<std::uint32_t>(written.bytes.size()), 1);
        in.SetReadContext(&context);
        std::uint8_t lead = 0;
        std::uint32_t code = 0;
        ASSERT_NE(in.ReadBool(lead), 0u);
        ASSERT_NE(in.ReadUnsignedInteger(code), 0u);
        ASSERT_EQ(code, kPrcTess3DCompressed);
        Rk3DTessData back;
        ASSERT_EQ(TessCodecBegin(), 1);
        std::vector<PrcPt> decoded;
        {
            XKRk3DTessDataReader reader(&in.XKDeserialization(), &back);
            RkgArray<PrcPt> normals;
            reader.decodedNormals = &normals;
            ASSERT_EQ(ReadTess3DCompressedStream(reader), 0);
            // The stream carries the walk's codes unchanged.
            EXPECT_EQ(Values(reader.normalCodes), Values(w.normalCodes));
            ASSERT_EQ(RebuildTess3DMesh(reader), 0);
            decoded.assign(normals.data, normals.data + normals.size);
        }
        TessCodecEnd();
        ASSERT_EQ(decoded.size(), coded.size);
        std::uint32_t differing = 0;
        for (std::uint32_t i = 0; i < coded.size; ++i) {
            const PrcPt& a = coded.data[i];
            const PrcPt& b = decoded[i];
            const bool same = std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
                              std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y) &&
                              std::bit_cast<std::uint64_t>(a.z) == std::bit_cast<std::uint64_t>(b.z);
            differing += same ? 0 : 1;
            EXPECT_TRUE(same || differing > 3) << "corner " << i << " of triangle " << i / 3;
        }
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(CompressedTessRoundTrip, AValueWiderThanItsFieldIsRefusedNotClipped) {
    // A residual whose width says fewer bits than it needs would decode as
    // another point: the write refuses it and the section stays as it was.
    Mesh m;
    Grid(m, 1);
    RkSerializationWriteContext context(8137);
    std::int32_t result = 0;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        XKRk3DTessDataWriter writer(&s.XKSerialization(), &m.tess);
        CompressedTessParameters p;
        ASSERT_EQ(PrepareCompressedTess3D(writer, p), 0);
        std::uint32_t wide = writer.pointValues.size;
        for (std::uint32_t i = 0; i < writer.pointValues.size && wide == writer.pointValues.size; ++i) {
            const auto v = static_cast<std::int32_t>(writer.pointValues.data[i]);
            wide = v > 1 || v < -1 ? i : wide;
        }
        ASSERT_LT(wide, writer.pointValues.size);
        writer.pointWidths.data[wide] = 2;
        before = s.GetOutput()->SectionBits()->BitCount();
        result = WriteTess3DCompressedStream(writer);
        after = s.GetOutput()->SectionBits()->BitCount();
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(after, before);
}

TEST_F(CompressedTessRoundTrip, TheWritersReconstructedPointsAreTheReadersPoints) {
    Mesh m;
    Grid(m, 6);
    // The entry's tolerance and centre for this grid: 0.01 and the box middle.
    PrcPt lo(1e30, 1e30, 1e30);
    PrcPt hi(-1e30, -1e30, -1e30);
    for (std::uint32_t i = 0; i < m.tess.Coordinates().size / 3; ++i) {
        const PrcPt p = Coordinate(m.tess, i);
        lo = PrcPt(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = PrcPt(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    Walk w;
    ASSERT_EQ(w.Run(m.tess, 0.01, 0, (lo + hi) / 2), 0);
    const WriteResult written = WriteMesh(m.tess, 8137);
    ASSERT_EQ(written.result, 1);
    Rk3DTessData back;
    ASSERT_EQ(ReadMesh(written.bytes, 8137, back), 0);
    ASSERT_EQ(back.Coordinates().size, 3 * w.analysis.points.size);
    // The reader's vertex k is the k-th written: match through the
    // residuals' order, point by point, to the float.
    for (std::uint32_t k = 0; k < back.Coordinates().size / 3; ++k) {
        const PrcPt r = Coordinate(back, k);
        bool found = false;
        for (std::uint32_t j = 0; j < w.analysis.points.size && !found; ++j) {
            const PrcPt& p = w.analysis.points.data[j];
            found = static_cast<float>(p.x) == r.x && static_cast<float>(p.y) == r.y && static_cast<float>(p.z) == r.z;
        }
        EXPECT_TRUE(found) << "reader point " << k;
    }
}

// A lumpy sphere off the origin: rings x sectors quads and two caps, the
// radius and the angles jittered so that no coordinate sits on a grid, the
// bands of latitude in `faces` face records, smooth normals per point; with
// narrowBand, one ring that close below the one before it.
void LumpySphere(Rk3DTessData& tess, std::uint32_t rings, std::uint32_t sectors, std::uint32_t faces,
                 double narrowBand = 0) {
    tess.SetFlags(RkBaseTessData::kHasFaces);
    const double pi = 3.14159265358979323846;
    const PrcPt centre(12.375, -4.71, 101.9);
    RkgArray<float>& c = tess.Coordinates();
    const auto add = [&](double theta, double phi, double radius) {
        const PrcPt n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        const PrcPt p = centre + radius * n;
        for (const double v : {p.x, p.y, p.z}) {
            c.Append(static_cast<float>(v));
        }
        for (const double v : {n.x, n.y, n.z}) {
            tess.normals.Append(static_cast<float>(v));
        }
        return c.size / 3 - 1;
    };
    const std::uint32_t top = add(0, 0, 7.3);
    std::vector<std::uint32_t> ring;
    std::vector<std::array<double, 3>> previous(sectors);
    for (std::uint32_t j = 1; j < rings; ++j) {
        for (std::uint32_t i = 0; i < sectors; ++i) {
            const double jitter = std::sin(37.1 * i + 11.3 * j);
            // Polar angle, azimuth, radius.
            std::array<double, 3> place = {pi * (j + 0.2 * jitter) / rings,
                                           2 * pi * (i + 0.3 * std::cos(5.7 * i * j)) / sectors,
                                           7.3 + 0.4 * std::sin(3.1 * i) * std::cos(2.3 * j) + 0.01 * jitter};
            // The middle ring about narrowBand below the one before it.
            if (narrowBand > 0 && j == rings / 2) {
                place = previous[i];
                place[0] += narrowBand * (1 + 0.3 * jitter) / place[2];
            }
            previous[i] = place;
            ring.push_back(add(place[0], place[1], place[2]));
        }
    }
    const std::uint32_t bottom = add(pi, 0, 6.9);
    const auto at = [&](std::uint32_t j, std::uint32_t i) { return ring[(j - 1) * sectors + i % sectors]; };
    std::vector<std::vector<std::array<std::uint32_t, 3>>> byFace(faces);
    const auto face = [&](std::uint32_t j) { return std::min(faces - 1, j * faces / rings); };
    for (std::uint32_t i = 0; i < sectors; ++i) {
        byFace[0].push_back({top, at(1, i), at(1, i + 1)});
        byFace[faces - 1].push_back({bottom, at(rings - 1, i + 1), at(rings - 1, i)});
        for (std::uint32_t j = 1; j + 1 < rings; ++j) {
            byFace[face(j)].push_back({at(j, i), at(j + 1, i), at(j + 1, i + 1)});
            byFace[face(j)].push_back({at(j, i), at(j + 1, i + 1), at(j, i + 1)});
        }
    }
    for (const auto& triangles : byFace) {
        RkFaceTessData record;
        record.usedEntities = 0x0002;
        record.startTriangulated = tess.triangulatedIndices.size;
        record.triangulatedSizes.Append(static_cast<std::uint32_t>(triangles.size()));
        for (const auto& t : triangles) {
            for (const std::uint32_t p : t) {
                tess.triangulatedIndices.Append(3 * p);
                tess.triangulatedIndices.Append(3 * p);
            }
        }
        tess.faceRecords.Append(record);
    }
}

template <class T>
bool SameBits(const RkgArray<T>& a, const RkgArray<T>& b) {
    return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, sizeof(T) * a.size) == 0);
}

// Read and saved again, a compressed mesh decodes to the points of its first
// read in every generation, and from the second save on the saves are equal:
// each save codes on the grid the mesh was read from.
TEST_F(CompressedTessRoundTrip, ReadAndSavedAgainTheMeshDecodesToTheSamePointsInEveryGeneration) {
    struct Case {
        const char* name;
        std::uint8_t recalculate;
        std::uint32_t faces;
        double narrowBand;
    };
    for (const Case& c : {Case{"coded normals, three faces", 0, 3, 0}, Case{"recomputed normals, one face", 1, 1, 0},
                          Case{"a band of edges near the tolerance", 0, 2, 0.014}}) {
        SCOPED_TRACE(c.name);
        Rk3DTessData built;
        LumpySphere(built, 40, 48, c.faces, c.narrowBand);
        built.creaseAngle = 30.0;
        WriteResult save = WriteMesh(built, 8137, 1.0, c.recalculate);
        ASSERT_EQ(save.result, 1);
        Rk3DTessData first;
        ASSERT_EQ(ReadMesh(save.bytes, 8137, first), 0);
        // The band's edges about the tolerance (0.01) are all kept, some
        // decoding shorter than it, and must stay.
        ASSERT_GT(first.GetNumberOfTriangles(), 3600u);
        double shortest = 0;
        bool degenerate = false;
        ASSERT_TRUE(first.GetMinimumEdgeLength(shortest, degenerate));
        EXPECT_EQ(shortest < 0.01, c.narrowBand > 0);
        std::vector<std::uint8_t> second;
        RkgCountedPtr<Rk3DTessData> previous(new Rk3DTessData());
        ASSERT_EQ(ReadMesh(save.bytes, 8137, *previous), 0);
        for (int generation = 2; generation <= 5; ++generation) {
            SCOPED_TRACE(generation);
            save = WriteMesh(*previous, 8137, 1.0, c.recalculate);
            ASSERT_EQ(save.result, 1);
            if (generation == 2) {
                second = save.bytes;
            } else {
                EXPECT_TRUE(save.bytes == second);
            }
            RkgCountedPtr<Rk3DTessData> next(new Rk3DTessData());
            ASSERT_EQ(ReadMesh(save.bytes, 8137, *next), 0);
            EXPECT_TRUE(SameBits(next->Coordinates(), first.Coordinates()));
            EXPECT_TRUE(SameBits(next->triangulatedIndices, first.triangulatedIndices));
            EXPECT_TRUE(SameBits(next->normals, first.normals));
            previous = next;
        }
    }
}

// The read grid serves only the mesh read: shrunk about its middle, the mesh
// no longer spans its read box and gets a grid of its own size; a read grid
// too fine to code the mesh on leaves the choice to the save.
TEST_F(CompressedTessRoundTrip, AMeshThatLeftItsReadGridIsCodedOnAGridOfItsOwn) {
    Rk3DTessData built;
    LumpySphere(built, 12, 16, 1);
    const WriteResult first = WriteMesh(built, 8137);
    ASSERT_EQ(first.result, 1);
    struct Case {
        const char* name;
        double scale;
        double readTolerance;  // 0: as read
        double lowest;         // the tolerance the save may write
        double highest;
    };
    // Unshrunk, the diagonal over 1000 exceeds 0.01, which the save takes.
    for (const Case& c : {Case{"as read", 1.0, 0, 0.01, 0.01}, Case{"shrunk a hundred times", 0.01, 0, 1e-4, 5e-4},
                          Case{"read on a grid of 1e-12", 1.0, 1e-12, 0.01, 0.01}}) {
        SCOPED_TRACE(c.name);
        Rk3DTessData mesh;
        ASSERT_EQ(ReadMesh(first.bytes, 8137, mesh), 0);
        ASSERT_EQ(mesh.readGridTolerance, 0.01);
        RkgArray<float>& points = mesh.Coordinates();
        const double middle[3] = {12.375, -4.71, 101.9};
        for (std::uint32_t i = 0; c.scale != 1.0 && i < points.size; ++i) {
            points.data[i] = static_cast<float>(middle[i % 3] + c.scale * (points.data[i] - middle[i % 3]));
        }
        if (c.readTolerance > 0) {
            mesh.readGridTolerance = c.readTolerance;
        }
        const WriteResult again = WriteMesh(mesh, 8137);
        ASSERT_EQ(again.result, 1);
        Rk3DTessData back;
        ASSERT_EQ(ReadMesh(again.bytes, 8137, back), 0);
        EXPECT_GE(back.readGridTolerance, c.lowest);
        EXPECT_LE(back.readGridTolerance, c.highest);
    }
}

// A sphere of radius 10 about the origin: `rings` bands of 2 x rings
// sectors between two poles, smooth normals per point. Towards the poles the
// edges along the rings get shorter than 12 bits of the diameter.
void UvSphere(Rk3DTessData& tess, std::uint32_t rings) {
    tess.SetFlags(RkBaseTessData::kHasFaces);
    const palvex::test::UvSphereMesh sphere = palvex::test::MakeUvSphere(rings);
    for (const auto& n : sphere.directions) {
        for (const double v : n) {
            tess.Coordinates().Append(static_cast<float>(10 * v));
            tess.normals.Append(static_cast<float>(v));
        }
    }
    const std::vector<std::array<std::uint32_t, 3>>& triangles = sphere.triangles;
    RkFaceTessData record;
    record.usedEntities = 0x0002;
    record.triangulatedSizes.Append(static_cast<std::uint32_t>(triangles.size()));
    for (const auto& t : triangles) {
        for (const std::uint32_t p : t) {
            tess.triangulatedIndices.Append(3 * p);
            tess.triangulatedIndices.Append(3 * p);
        }
    }
    tess.faceRecords.Append(record);
}

// A point whose corners hold one normal is marked as of several normals
// exactly when the angle measured between that normal and itself is above
// the match tolerance: float normals a little off unit length measure a
// few 1e-4, so a fine width marks some points and a coarse one none.
TEST_F(CompressedTessRoundTrip, APointOfOneNormalIsMarkedByItsOwnMeasuredAngleAtEveryWidth) {
    std::uint32_t marked = 0;
    std::uint32_t unmarked = 0;
    for (const std::int8_t width : {2, 6, 10, 12, 13, 14, 16, 20}) {
        SCOPED_TRACE(static_cast<int>(width));
        Rk3DTessData tess;
        UvSphere(tess, 12);
        for (std::uint32_t i = 0; i < tess.normals.size; ++i) {
            tess.normals.data[i] = static_cast<float>(tess.normals.data[i] * (1 + 4e-8 * (i / 3 % 9)));
        }
        Walk w;
        ASSERT_EQ(w.Run(tess, 0.01, 0, {0, 0, 0}, false, width), 0);
        const PrcMesh& mesh = *w.analysis.mesh;
        for (std::uint32_t c = 0; c < w.analysis.triangleIndices.size; ++c) {
            const std::uint32_t p = w.analysis.triangleIndices.data[c];
            ASSERT_LT(p, mesh.vertexCount);
            const PrcPt n = w.analysis.cornerNormals.At(c);
            double angle = 0;
            ASSERT_EQ(AngleBetween(n, n, angle), 0);
            const std::uint8_t expected = angle > GetNormalMatchTolerance() ? 1 : 0;
            ASSERT_EQ(mesh.vertices[p].normal.severalNormals, expected) << "corner " << c;
            (expected != 0 ? marked : unmarked) += 1;
        }
    }
    EXPECT_GT(marked, 1000u);
    EXPECT_GT(unmarked, 1000u);
}

// The walk marks a point from how its corners measure, whichever of them is
// met first: one normal to the bit by that normal's angle with itself, a
// normal turned away at any corner as several; a point whose one normal
// cannot be measured fails the walk, as the point's first writing would.
TEST_F(CompressedTessRoundTrip, EveryPointIsMarkedByItsCornersAndAnUnmeasurableNormalFailsTheWalk) {
    struct Case {
        const char* name;
        std::uint32_t point;
        int corner;  // the point's corner in triangle order given the odd normal; -1 every corner
        PrcPt odd;
        bool fails;
    };
    const Case cases[] = {
        {"one normal each", 0, 0, {0, 0, 0}, false},
        {"the first corner turned", 30, 0, {0.6, 0, 0.8}, false},
        {"a later corner turned", 30, 2, {0.6, 0, 0.8}, false},
        {"the last corner turned", 47, 5, {0, 0.8, -0.6}, false},
        {"a pole's last corner turned", 0, 23, {0.6, 0, 0.8}, false},
        {"not a number at every corner", 30, -1, {std::nan(""), 0, 0}, true},
        {"not a number at a pole", 0, -1, {0, std::nan(""), 1}, true},
    };
    for (const std::int8_t width : {6, 10, 16}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(width));
            Rk3DTessData tess;
            UvSphere(tess, 12);
            for (std::uint32_t i = 0; i < tess.normals.size; ++i) {
                tess.normals.data[i] = static_cast<float>(tess.normals.data[i] * (1 + 4e-8 * (i / 3 % 9)));
            }
            const bool changed = c.corner != 0 || c.point != 0 || c.fails;
            const std::uint32_t oddNormal = tess.normals.size;
            for (const double v : {c.odd.x, c.odd.y, c.odd.z}) {
                tess.normals.Append(static_cast<float>(v));
            }
            int seen = 0;
            for (std::uint32_t k = 0; changed && k + 1 < tess.triangulatedIndices.size; k += 2) {
                if (tess.triangulatedIndices.data[k + 1] == 3 * c.point) {
                    if (c.corner < 0 || seen == c.corner) {
                        tess.triangulatedIndices.data[k] = oddNormal;
                    }
                    ++seen;
                }
            }
            ASSERT_TRUE(!changed || seen > c.corner);
            Walk w;
            const std::int32_t status = w.Run(tess, 0.01, 0, {0, 0, 0}, false, width);
            if (c.fails) {
                EXPECT_NE(status, 0);
                continue;
            }
            ASSERT_EQ(status, 0);
            const PrcMesh& mesh = *w.analysis.mesh;
            std::vector<int> expected(mesh.vertexCount, -1);
            std::vector<std::uint32_t> first(mesh.vertexCount, kPrcNone);
            for (std::uint32_t corner = 0; corner < w.analysis.triangleIndices.size; ++corner) {
                const std::uint32_t p = w.analysis.triangleIndices.data[corner];
                ASSERT_LT(p, mesh.vertexCount);
                const PrcPt n = w.analysis.cornerNormals.At(corner);
                if (first[p] == kPrcNone) {
                    first[p] = corner;
                    double angle = 0;
                    ASSERT_EQ(AngleBetween(n, n, angle), 0);
                    expected[p] = angle > GetNormalMatchTolerance() ? 1 : 0;
                } else if (const PrcPt m = w.analysis.cornerNormals.At(first[p]);
                           std::memcmp(&n, &m, sizeof n) != 0) {
                    expected[p] = 1;
                }
            }
            for (std::uint32_t p = 0; p < mesh.vertexCount; ++p) {
                if (expected[p] >= 0) {
                    ASSERT_EQ(mesh.vertices[p].normal.severalNormals, expected[p]) << "point " << p;
                }
            }
            if (changed) {
                EXPECT_EQ(expected[c.point], 1);
            }
        }
    }
}

// The largest distance of a point of `back` to its nearest point of `in`:
// points of `in` in cells of `cell`, searched in the 27 around.
double LargestError(const Rk3DTessData& in, const Rk3DTessData& back, double cell) {
    const auto key = [&](const PrcPt& p, int dx, int dy, int dz) {
        const auto c = [&](double v, int d) {
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(v / cell)) + d + (1 << 20)) &
                   0x1FFFFF;
        };
        return c(p.x, dx) << 42 | c(p.y, dy) << 21 | c(p.z, dz);
    };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
    for (std::uint32_t i = 0; i < in.Coordinates().size / 3; ++i) {
        cells[key(Coordinate(in, i), 0, 0, 0)].push_back(i);
    }
    double worst = 0;
    for (std::uint32_t i = 0; i < back.Coordinates().size / 3; ++i) {
        const PrcPt p = Coordinate(back, i);
        double best = 1e300;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto found = cells.find(key(p, dx, dy, dz));
                    for (std::uint32_t j : found != cells.end() ? found->second : std::vector<std::uint32_t>{}) {
                        best = std::min(best, Distance(p, Coordinate(in, j)));
                    }
                }
            }
        }
        worst = std::max(worst, best);
    }
    return worst;
}

// Every triangle naming three points is written, however short its edges
// or however it meets others, at the tolerance asked; those with no area
// (a point named twice, a first edge shorter than 1e-12) are left out and
// counted. Each decoded point lies within the tolerance of an original.
TEST_F(CompressedTessRoundTrip, EveryTriangleOfThreePointsIsWrittenAtTheAskedTolerance) {
    struct Case {
        const char* name;
        std::function<void(Mesh&)> build;
        double tolerance;  // 0: 12 bits of the largest extent
        std::uint32_t degenerate;
    };
    const std::vector<Case> cases = {
        {"a grid", [](Mesh& m) { Grid(m, 6); }, 0.01, 0},
        {"a needle edge shorter than the tolerance beside a third triangle",
         [](Mesh& m) {
             const std::uint32_t c = m.P({0, 50, 0});
             const std::uint32_t a = m.P({-0.002, 0, 0});
             const std::uint32_t b = m.P({0.002, 0, 0});
             const std::uint32_t d = m.P({0, -50, 0});
             const std::uint32_t e = m.P({-40, 40, 0});
             m.Face({{c, a, b}, {a, d, b}, {c, e, a}}, {m.N({0, 0, 1})});
         },
         0.01, 0},
        {"a point named twice and a first edge of no length",
         [](Mesh& m) {
             Grid(m, 3);
             const std::uint32_t o = m.P({20, 20, 0});
             const std::uint32_t same = m.P({20 + 1e-13, 20, 0});
             const std::uint32_t q = m.P({21, 20, 0});
             const std::uint32_t r = m.P({20, 21, 0});
             m.Face({{o, q, r}, {o, o, q}, {o, same, q}, {q, same, r}}, {m.N({0, 0, 1})});
         },
         0.01, 2},
        {"three triangles on one edge and two meeting at a point",
         [](Mesh& m) {
             const std::uint32_t a = m.P({0, 0, 0});
             const std::uint32_t b = m.P({1, 0, 0});
             const std::uint32_t c = m.P({0.5, 1, 0});
             const std::uint32_t d = m.P({0.5, -1, 0});
             const std::uint32_t e = m.P({0.5, 0, 1});
             const std::uint32_t f = m.P({2, 1, 0});
             const std::uint32_t g = m.P({2, -1, 0});
             m.Face({{a, b, c}, {b, a, d}, {a, b, e}, {b, f, g}}, {m.N({0, 0, 1})});
         },
         0.01, 0},
        {"sixty triangles on one edge, each past the second cut loose on points of its own",
         [](Mesh& m) {
             const std::uint32_t a = m.P({0, 0, 0});
             const std::uint32_t b = m.P({4, 0, 0});
             std::vector<std::array<std::uint32_t, 3>> pages;
             for (int i = 0; i < 60; ++i) {
                 const double angle = 0.1 * i;
                 pages.push_back({a, b, m.P({1 + 0.03 * i, 3 * std::cos(angle), 3 * std::sin(angle)})});
             }
             m.Face(pages, {m.N({0, 0, 1})});
         },
         0.01, 0},
        {"a sphere of 10^5 triangles with fans of short edges at its poles",
         [](Mesh& m) { UvSphere(m.tess, 159); },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        c.build(m);
        double extent = 0;
        double largest = 0;
        {
            PrcPt lo(1e30, 1e30, 1e30);
            PrcPt hi(-1e30, -1e30, -1e30);
            for (std::uint32_t i = 0; i < m.tess.Coordinates().size / 3; ++i) {
                const PrcPt p = Coordinate(m.tess, i);
                lo = PrcPt(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = PrcPt(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
                largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
            }
            extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        }
        double tolerance = c.tolerance > 0 ? c.tolerance : extent / 4096;
        RkSerializationWriteContext context(8137);
        std::int32_t result = 0;
        std::uint32_t degenerate = 12345;
        const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            s.WriteBool(1);
            CompressedTessParameters p;
            p.creaseAngle = &m.tess.creaseAngle;
            p.toleranceOverride = &tolerance;
            p.degenerateTriangles = &degenerate;
            result = WriteCompressedTess3D(s, m.tess, p);
        });
        ASSERT_EQ(result, 1);
        EXPECT_EQ(degenerate, c.degenerate);
        Rk3DTessData back;
        ASSERT_EQ(ReadMesh(bytes, 8137, back), 0);
        EXPECT_EQ(back.readGridTolerance, tolerance);
        EXPECT_EQ(back.GetNumberOfTriangles(), m.tess.GetNumberOfTriangles() - c.degenerate);
        // Within a step of the grid, less the single precision of the output.
        const double error = LargestError(m.tess, back, 2 * tolerance);
        EXPECT_LE(error, tolerance + 4 * double{std::numeric_limits<float>::epsilon()} * largest);
        // Not refined either: over many points the largest error nears the step.
        if (m.tess.Coordinates().size / 3 > 1000) {
            EXPECT_GT(error, tolerance / 2);
        }
    }
}

// Closed meshes leave many gates whose far triangle the walk reached another
// way before popping them, and the listing order decides which: a torus of
// rings x sectors quads, its triangles listed in a shuffled order with their
// corners turned, one normal per point; with pinch, one extra triangle on an
// edge of the first quad, which the builder cuts loose.
struct Listed {
    Rk3DTessData tess;
    std::vector<std::array<std::uint32_t, 3>> triangles;
};

void ShuffledTorus(Listed& m, std::uint32_t rings, std::uint32_t sectors, std::uint32_t seed, bool pinch) {
    m.tess.SetFlags(RkBaseTessData::kHasFaces);
    const double pi = 3.14159265358979323846;
    for (std::uint32_t j = 0; j < rings; ++j) {
        for (std::uint32_t i = 0; i < sectors; ++i) {
            const double a = 2 * pi * (i + 0.21 * std::sin(3.7 * j + i)) / sectors;
            const double b = 2 * pi * (j + 0.17 * std::cos(2.3 * i + j)) / rings;
            const double ring = 5 + 1.5 * std::cos(b);
            for (const double v : {ring * std::cos(a), ring * std::sin(a), 1.5 * std::sin(b)}) {
                m.tess.Coordinates().Append(static_cast<float>(v));
            }
            for (const double v : {std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)}) {
                m.tess.normals.Append(static_cast<float>(v));
            }
        }
    }
    const auto at = [&](std::uint32_t j, std::uint32_t i) { return (j % rings) * sectors + i % sectors; };
    for (std::uint32_t j = 0; j < rings; ++j) {
        for (std::uint32_t i = 0; i < sectors; ++i) {
            m.triangles.push_back({at(j, i), at(j, i + 1), at(j + 1, i + 1)});
            m.triangles.push_back({at(j, i), at(j + 1, i + 1), at(j + 1, i)});
        }
    }
    if (pinch) {
        m.triangles.push_back({at(0, 1), at(0, 0), at(rings / 2, sectors / 2)});
    }
    std::uint32_t state = seed;
    const auto next = [&](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (std::uint32_t t = static_cast<std::uint32_t>(m.triangles.size()); t > 1; --t) {
        std::swap(m.triangles[t - 1], m.triangles[next(t)]);
    }
    for (auto& t : m.triangles) {
        std::rotate(t.begin(), t.begin() + next(3), t.end());
    }
    RkFaceTessData face;
    face.usedEntities = 0x0002;
    face.triangulatedSizes.Append(static_cast<std::uint32_t>(m.triangles.size()));
    for (const auto& t : m.triangles) {
        for (const std::uint32_t p : t) {
            m.tess.triangulatedIndices.Append(3 * p);
            m.tess.triangulatedIndices.Append(3 * p);
        }
    }
    m.tess.faceRecords.Append(face);
}

TEST_F(CompressedTessRoundTrip, GatesReachedAnotherWayArePassedOverAndEveryTriangleReadsBackOnce) {
    struct Case {
        std::uint32_t rings;
        std::uint32_t sectors;
        std::uint32_t seed;
        bool pinch;
    };
    const Case cases[] = {{6, 9, 1, false}, {7, 13, 2, false}, {5, 8, 3, true}, {9, 11, 4, true}, {4, 23, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rings) + " x " + std::to_string(c.sectors) + " seed " +
                     std::to_string(c.seed) + (c.pinch ? " pinched" : ""));
        Listed in;
        ShuffledTorus(in, c.rings, c.sectors, c.seed, c.pinch);
        const std::uint32_t count = static_cast<std::uint32_t>(in.triangles.size());
        // The walk pushes more gates than it enters: the rest go stale.
        Walk walk;
        ASSERT_EQ(walk.Run(in.tess, 0.01), 0);
        ASSERT_EQ(walk.codes.size, count);
        std::uint32_t pushed = 0;
        for (const std::uint8_t code : Values(walk.codes)) {
            pushed += std::popcount(static_cast<unsigned>(code));
        }
        EXPECT_GT(pushed, count + count / 4);

        const WriteResult w = WriteMesh(in.tess, 8137);
        ASSERT_EQ(w.result, 1);
        Rk3DTessData out;
        ASSERT_EQ(ReadMesh(w.bytes, 8137, out), 0);
        const std::uint32_t points = out.Coordinates().size / 3;
        std::vector<std::uint32_t> original(points, kPrcNone);
        for (std::uint32_t i = 0; i < points; ++i) {
            double best = 0;
            original[i] = NearestInputPoint(out, i, in.tess, best);
            ASSERT_LE(best, 0.01) << "point " << i;
        }
        std::vector<int> seen(count, 0);
        ASSERT_EQ(out.faceRecords.size, 1u);
        const RkFaceTessData& face = out.faceRecords.data[0];
        ASSERT_EQ(face.triangulatedSizes.size, 1u);
        ASSERT_EQ(face.triangulatedSizes.data[0], count);
        for (std::uint32_t t = 0; t < count; ++t) {
            std::array<std::uint32_t, 3> corners{};
            for (std::uint32_t k = 0; k < 3; ++k) {
                corners[k] = original[out.triangulatedIndices.data[face.startTriangulated + 2 * (3 * t + k) + 1] / 3];
            }
            std::sort(corners.begin(), corners.end());
            for (std::uint32_t u = 0; u < count; ++u) {
                std::array<std::uint32_t, 3> listed = in.triangles[u];
                std::sort(listed.begin(), listed.end());
                seen[u] += listed == corners ? 1 : 0;
            }
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(count));
    }
}

// A hexagonal fan of six triangles round a centre point, every corner's
// normal up but for one corner of the centre, in the triangle listed at
// `odd` with the centre at corner `corner`: the walk must see the centre's
// normals differ whichever corner it met first, and each corner read back
// keeps its own normal.
TEST_F(CompressedTessRoundTrip, ACornerWhoseNormalDiffersFromItsPointsFirstKeepsItsOwn) {
    struct Case {
        std::uint32_t odd;
        std::uint32_t corner;
    };
    const Case cases[] = {{0, 0}, {0, 2}, {2, 1}, {5, 0}, {5, 2}, {3, 1}};
    const double pi = 3.14159265358979323846;
    for (const Case& c : cases) {
        SCOPED_TRACE("triangle " + std::to_string(c.odd) + " corner " + std::to_string(c.corner));
        Rk3DTessData in;
        in.SetFlags(RkBaseTessData::kHasFaces);
        for (std::uint32_t i = 0; i <= 6; ++i) {
            const double a = 2 * pi * (i + 0.1 * (i % 2)) / 6;
            for (const double v : {i == 0 ? 0.0 : 4 * std::cos(a), i == 0 ? 0.0 : 4 * std::sin(a), 0.0}) {
                in.Coordinates().Append(static_cast<float>(v));
            }
        }
        const PrcPt up(0, 0, 1);
        const PrcPt tilted(0.6, 0, 0.8);
        for (const PrcPt& n : {up, tilted}) {
            for (const double v : {n.x, n.y, n.z}) {
                in.normals.Append(static_cast<float>(v));
            }
        }
        RkFaceTessData face;
        face.usedEntities = 0x0002;
        face.triangulatedSizes.Append(6);
        for (std::uint32_t t = 0; t < 6; ++t) {
            std::array<std::uint32_t, 3> points = {0, 1 + t, 1 + (t + 1) % 6};
            std::rotate(points.begin(), points.begin() + (3 - c.corner) % 3, points.end());
            for (const std::uint32_t p : points) {
                in.triangulatedIndices.Append(t == c.odd && p == 0 ? 3 : 0);
                in.triangulatedIndices.Append(3 * p);
            }
        }
        in.faceRecords.Append(face);
        ASSERT_EQ(in.triangulatedIndices.data[2 * (3 * c.odd + c.corner) + 1], 0u);

        const WriteResult w = WriteMesh(in, 8137);
        ASSERT_EQ(w.result, 1);
        Rk3DTessData out;
        ASSERT_EQ(ReadMesh(w.bytes, 8137, out), 0);
        ASSERT_EQ(out.faceRecords.size, 1u);
        const RkFaceTessData& f = out.faceRecords.data[0];
        ASSERT_EQ(f.triangulatedSizes.size, 1u);
        ASSERT_EQ(f.triangulatedSizes.data[0], 6u);
        const auto nearest = [&](const PrcPt& p) {
            std::uint32_t best = 0;
            for (std::uint32_t j = 1; j <= 6; ++j) {
                best = Distance(p, Coordinate(in, j)) < Distance(p, Coordinate(in, best)) ? j : best;
            }
            return best;
        };
        std::uint32_t centres = 0;
        for (std::uint32_t t = 0; t < 6; ++t) {
            const std::uint32_t* entry = out.triangulatedIndices.data + f.startTriangulated + 6 * t;
            std::uint32_t centre = 3;
            std::vector<std::uint32_t> ring;
            for (std::uint32_t k = 0; k < 3; ++k) {
                const std::uint32_t p = nearest(Coordinate(out, entry[2 * k + 1] / 3));
                if (p == 0) {
                    centre = k;
                } else {
                    ring.push_back(p);
                }
            }
            ASSERT_LT(centre, 3u);
            ASSERT_EQ(ring.size(), 2u);
            ++centres;
            // The listed triangle of ring points t + 1 and t + 2 (6 and 1 for the last).
            const std::uint32_t low = std::min(ring[0], ring[1]);
            const std::uint32_t high = std::max(ring[0], ring[1]);
            const std::uint32_t listed = low == 1 && high == 6 ? 5 : low - 1;
            const float* n = out.normals.data + entry[2 * centre];
            const PrcPt got(n[0], n[1], n[2]);
            EXPECT_LT(Distance(got, listed == c.odd ? tilted : up), 0.02) << "listed triangle " << listed;
        }
        EXPECT_EQ(centres, 6u);
    }
}

}  // namespace

namespace {

// A grid whose columns and rows come in pairs `twin` apart, so that each
// point has up to three neighbours that close (one of them across a
// diagonal) and the rest a unit away, `offset` from the origin along x;
// cells split either way, listed in a shuffled order with their corners
// turned.
void TwinGrid(Rk3DTessData& tess, std::uint32_t pairs, double twin, double offset, std::uint32_t seed) {
    tess.SetFlags(RkBaseTessData::kHasFaces);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(0.0, 0.003);
    std::vector<double> lines;
    for (std::uint32_t k = 0; k < pairs; ++k) {
        lines.push_back(k + jitter(rng));
        lines.push_back(k + twin);
    }
    const auto n = static_cast<std::uint32_t>(lines.size());
    RkgArray<float>& c = tess.Coordinates();
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            for (const double v : {offset + lines[i], lines[j], 0.001 * ((i * 5 + j * 3) % 7)}) {
                c.Append(static_cast<float>(v));
            }
        }
    }
    for (const float v : {0.0f, 0.0f, 1.0f}) {
        tess.normals.Append(v);
    }
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (std::uint32_t j = 0; j + 1 < n; ++j) {
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            const std::uint32_t a = j * n + i;
            const std::uint32_t b = a + 1;
            const std::uint32_t d = a + n;
            const std::uint32_t e = d + 1;
            if (rng() % 2 == 0) {
                triangles.push_back({a, b, e});
                triangles.push_back({a, e, d});
            } else {
                triangles.push_back({a, b, d});
                triangles.push_back({b, e, d});
            }
        }
    }
    std::shuffle(triangles.begin(), triangles.end(), rng);
    RkFaceTessData face;
    face.usedEntities = 0x0002;
    face.triangulatedSizes.Append(static_cast<std::uint32_t>(triangles.size()));
    face.startTriangulated = 0;
    for (std::array<std::uint32_t, 3> t : triangles) {
        std::rotate(t.begin(), t.begin() + rng() % 3, t.end());
        for (const std::uint32_t corner : t) {
            tess.triangulatedIndices.Append(0);
            tess.triangulatedIndices.Append(3 * corner);
        }
    }
    tess.faceRecords.Append(face);
}

}  // namespace

// The bounds that clear a placed point without the walk of its edges (its
// nearest neighbour's distance against twice the reach, then against its own
// move and the farthest move so far) answer as the walk does: twins from one
// place to a little over the grid step apart write the same bytes, refusals
// and degenerate counts with the bounds as without them. Far from the
// origin, and at the finer grids, many points are refused a place beside a
// twin already written.
TEST_F(CompressedTessRoundTrip, NeighbourBoundsWriteWhatTheWalkOfEdgesWrites) {
    int written = 0;
    int cases = 0;
    for (const double offset : {0.0, 1000.0}) {
        for (const double twin : {0.0, 1e-7, 2e-5, 0.001, 0.004, 0.009, 0.012}) {
            for (const double tolerance : {0.01, 0.003, 0.0003}) {
                for (std::uint32_t seed = 1; seed <= 2; ++seed) {
                    SCOPED_TRACE(::testing::Message() << "offset " << offset << " twins " << twin << " tolerance "
                                                      << tolerance << " seed " << seed);
                    Rk3DTessData tess;
                    TwinGrid(tess, 10, twin, offset, seed);
                    struct Written {
                        std::int32_t result = 0;
                        std::uint32_t degenerate = 0;
                        std::vector<std::uint8_t> bytes;
                    };
                    Written with[2];
                    for (int bounds = 0; bounds < 2; ++bounds) {
                        palvex::detail::SetCompressedTessNeighbourBounds(bounds != 0);
                        double override = tolerance;
                        RkSerializationWriteContext context(8137);
                        Written& w = with[bounds];
                        w.bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
                            CompressedTessParameters p;
                            p.creaseAngle = &tess.creaseAngle;
                            p.toleranceOverride = &override;
                            p.degenerateTriangles = &w.degenerate;
                            w.result = WriteCompressedTess3D(s, tess, p);
                        });
                    }
                    palvex::detail::SetCompressedTessNeighbourBounds(true);
                    EXPECT_EQ(with[1].result, with[0].result);
                    EXPECT_EQ(with[1].degenerate, with[0].degenerate);
                    EXPECT_TRUE(with[1].bytes == with[0].bytes);
                    written += with[0].result == 1 ? 1 : 0;
                    ++cases;
                }
            }
        }
    }
    // Most are written: the twins are kept apart on the grid.
    EXPECT_GE(written, cases * 3 / 4);
}
