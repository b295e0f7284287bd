// The building blocks of the compressed 3D tessellation: coded doubles, the
// vector type, pools and records, normal frames and codes, the normal chains
// and the texture-coordinate coding, each encoded and decoded back.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "support/CountingAllocator.h"
#include "tessellation/CodecStreamSupport.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcFloatRoot.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcPt.h"
#include "tessellation/compression/PrcUVCoding.h"
#include "tessellation/compression/THuffman.h"
#include <cstring>
#include <functional>

namespace {

using palvex::test::SectionReader;
using palvex::test::WriteSection;

constexpr double kHalfPi = 1.5707963267948966;

// A pool context made current for one test and released after it.
struct PoolScope {
    PoolScope() : pools(new PrcMeshRecordPool) {
        EXPECT_EQ(pools->Initialise(), 0);
        SetCurrentMeshPools(pools);
    }
    ~PoolScope() {
        SetCurrentMeshPools(nullptr);
        delete pools;
    }
    PrcMeshRecordPool* pools;
};

// The format's square root of a float: the Newton iteration from its
// exponent-halved start, to where it stops.
double IteratedRoot(float f) {
    const double dividend = f;
    const auto bits = std::bit_cast<std::uint32_t>(f);
    const std::uint32_t e = (bits >> 23) & 0xFFu;
    float guess = f;
    if (e > 127) {
        guess = std::bit_cast<float>((bits & 0x807FFFFFu) | ((((e - 127) / 2) + 127) << 23));
    }
    double g = guess;
    for (int i = 0; i < 100; ++i) {
        const double next = 0.5 * (g + dividend / g);
        if (next == g) {
            return next;
        }
        g = next;
    }
    return -1.0;
}

// ---- coded double array

TEST(PrcCodedDoubleArray, StepZeroTravelsAsFloatsWithNoWidthStream) {
    PrcCodedDoubleArray array;
    array.values.Append(0.1);  // not exact in float
    array.values.Append(-2.5);
    array.references.Append(0);
    array.references.Append(3);
    array.reuseBits.WriteBits(0b101, 3);
    array.reuseBits.FlushBits();
    // Whatever the quantised side holds, step 0 does not write it.
    array.widths.Append(5);
    array.quantised.Append(7);
    ASSERT_EQ(EncodeCodedDoubleArray(array), 0);
    const auto bytes = WriteSection([&](RkgSerialization& s) {
        ASSERT_EQ(WriteCodedDoubleArray(array, s), 0);
        s.WriteUnsignedInteger(4242);
    });
    SectionReader r(bytes);
    PrcCodedDoubleArray back;
    ASSERT_EQ(ReadCodedDoubleArray(back, r.in), 0);
    ASSERT_EQ(back.values.size, 2u);
    EXPECT_EQ(back.values.data[0], static_cast<double>(0.1f));
    EXPECT_NE(back.values.data[0], 0.1);
    EXPECT_EQ(back.values.data[1], -2.5);
    ASSERT_EQ(back.references.size, 2u);
    EXPECT_EQ(back.references.data[1], 3u);
    EXPECT_EQ(back.reuseBits.BitsHeld(), 3u);
    EXPECT_EQ(back.quantised.size, 0u);
    EXPECT_EQ(back.widthBits.words.size, 0u);
    std::uint32_t tail = 0;
    ASSERT_EQ(r.in.ReadUnsignedInteger(tail), 1u);
    EXPECT_EQ(tail, 4242u);
}

TEST(PrcCodedDoubleArray, AQuantisedArrayReadsItsWidthsAndSignedValues) {
    PrcCodedDoubleArray array;
    array.step = 0.25;
    for (double v : {0.0, 0.25, -0.5, 3.0, -100.25, 0.125}) {
        array.values.Append(v);
    }
    ASSERT_EQ(EncodeCodedDoubleArray(array), 0);
    array.reuseBits.FlushBits();
    const auto bytes = WriteSection([&](RkgSerialization& s) { ASSERT_EQ(WriteCodedDoubleArray(array, s), 0); });
    SectionReader r(bytes);
    PrcCodedDoubleArray back;
    ASSERT_EQ(ReadCodedDoubleArray(back, r.in), 0);
    EXPECT_EQ(back.step, 0.25);
    const std::vector<std::int32_t> expected = {0, 1, -2, 12, -401, 1};
    ASSERT_EQ(back.quantised.size, expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(static_cast<std::int32_t>(back.quantised.data[i]), expected[i]) << i;
    }
    ResetCodedDoubleArray(back);
    EXPECT_EQ(back.step, 0.0);
    EXPECT_EQ(back.quantised.size, 0u);
    EXPECT_EQ(back.reuseBits.words.size, 0u);
}

TEST(PrcCodedDoubleArray, DamageFailsWithAStatusAndAnEmptyArray) {
    struct Case {
        const char* what;
        std::function<void(RkgSerialization&)> write;
    };
    const auto noBits = [](RkgSerialization& s) { WriteWordBitStream(PrcWordBitStream{}, s); };
    const std::vector<Case> cases = {
        {"a value count of 2^31", [&](RkgSerialization& s) {
             noBits(s); s.WriteUnsignedInteger(0); s.WriteDouble(0); s.WriteUnsignedInteger(0x80000000u);
         }},
        {"a reference count of 2^31", [&](RkgSerialization& s) { noBits(s); s.WriteUnsignedInteger(0x80000000u); }},
        {"a width of 40", [&](RkgSerialization& s) {
             noBits(s); s.WriteUnsignedInteger(0); s.WriteDouble(0.5);
             THuffman<char> widths(6, 0, [] { RkgArray<char> w; w.Append(31); w.Append(-24); return w; }());
             ASSERT_TRUE(widths.Encode());
             WriteWordBitStream(widths.bits, s);
             s.WriteBits(0, 32);
         }},
        {"widths that do not decode", [&](RkgSerialization& s) {
             noBits(s); s.WriteUnsignedInteger(0); s.WriteDouble(0.5); noBits(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionReader r(WriteSection(c.write));
        PrcCodedDoubleArray back;
        EXPECT_EQ(ReadCodedDoubleArray(back, r.in), -1);
        EXPECT_NE(r.in.GetStatus(), 0u);
        EXPECT_EQ(back.values.size + back.references.size + back.quantised.size, 0u);
    }
}

// ---- vectors and small records

TEST(PrcPt, NormalisesOnlyAboveTheSinglePrecisionEpsilon) {
    for (const PrcPt& p : {PrcPt(0, 0, 0), PrcPt(1e-8, 0, 0)}) {
        PrcPt copy = p;
        EXPECT_EQ(copy.Normalize(), -1);
        EXPECT_EQ(copy.x, p.x);
    }
    PrcPt small(0, 1e-6, 0);
    ASSERT_EQ(small.Normalize(), 0);
    // The length squares through a float: unit within its rounding.
    EXPECT_NEAR(small.y, 1.0, 1e-8);
}

// The length is where the Newton iteration stops on the float-rounded
// square, which the format's lengths are; the shortcuts that find it from the
// rounded root must land there too. Floats spread over every binade, and
// whole runs at the binade edges and in [1, 4), where the even and odd
// exponents meet.
TEST(PrcPt, FloatSquareRootIsWhereTheNewtonIterationStops) {
    std::vector<std::uint32_t> samples;
    for (std::uint32_t b = 1; b < 0x7F800000u; b += 1021) {
        samples.push_back(b);
    }
    for (std::uint32_t exponent = 1; exponent < 255; ++exponent) {
        const std::uint32_t start = exponent << 23;
        for (std::uint32_t k = 0; k < 64; ++k) {
            samples.push_back(start + k);
            samples.push_back(start - 1 - k);
        }
    }
    for (std::uint32_t b = 0x3F800000u; b < 0x40800000u; b += 7) {
        samples.push_back(b);
    }
    std::uint64_t differing = 0;
    for (const std::uint32_t b : samples) {
        const float f = std::bit_cast<float>(b);
        const double expected = IteratedRoot(f);
        const double length = FloatSquareRoot(f);
        if (std::bit_cast<std::uint64_t>(length) != std::bit_cast<std::uint64_t>(expected) && differing++ < 5) {
            ADD_FAILURE() << std::hexfloat << "square " << f << ": " << length << ", the iteration " << expected;
        }
    }
    EXPECT_EQ(differing, 0u) << "of " << samples.size();
}

TEST(PrcPt, BuildsItsFrameWithTheXFallback) {
    struct Case {
        PrcPt d, w, u;
    };
    for (const Case& c : {Case{{0, 5, 0}, {0, 0, -1}, {1, 0, 0}}, Case{{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}}) {
        PrcPt u;
        PrcPt w;
        ASSERT_EQ(c.d.BuildFrame(u, w), 0);
        EXPECT_NEAR(w.x, c.w.x, 1e-15);
        EXPECT_NEAR(w.y, c.w.y, 1e-15);
        EXPECT_NEAR(w.z, c.w.z, 1e-15);
        EXPECT_NEAR(u.x, c.u.x, 1e-15);
        EXPECT_NEAR(u.y, c.u.y, 1e-15);
        EXPECT_NEAR(u.z, c.u.z, 1e-15);
    }
    PrcPt u;
    PrcPt w;
    EXPECT_EQ(PrcPt(0, 0, 0).BuildFrame(u, w), -1);
}

TEST(PrcPt, RoundsToMultiplesWithHalvesAwayFromZero) {
    using palvex::detail::RoundToMultiple;
    EXPECT_EQ(RoundToMultiple(2.5, 1), 3.0);
    EXPECT_EQ(RoundToMultiple(-2.5, 1), -3.0);
    EXPECT_TRUE(std::signbit(RoundToMultiple(0.0, 1)));
    EXPECT_EQ(RoundToMultiple(1e12, 1e-3), 1e12);
    EXPECT_EQ(RoundToMultiple(0.74, 0.5), 0.5);
    PrcPt q;
    q.Quantize(PrcPt(0.26, -0.26, 1.0), 0.5);
    EXPECT_EQ(q.x, 0.5);
    EXPECT_EQ(q.y, -0.5);
    EXPECT_EQ(q.z, 1.0);
}

TEST(CompareUnsignedKeys, AnswersOneOnlyForAGreaterUnsignedKey) {
    const std::uint32_t a = 7;
    const std::uint32_t big = 0x80000000u;
    const std::uint32_t one = 1;
    EXPECT_EQ(CompareUnsignedKeys(&a, &a), -1);
    EXPECT_EQ(CompareUnsignedKeys(&big, &one), 1);
    EXPECT_EQ(CompareUnsignedKeys(&one, &big), -1);
}

TEST(PrcGateList, IsLastInFirstOut) {
    PrcMeshEdge a;
    PrcMeshEdge b;
    PrcGateList list;
    PrcMeshEdge* out = nullptr;
    EXPECT_EQ(list.Pop(out), -1);
    ASSERT_EQ(list.Push(&a), 0);
    ASSERT_EQ(list.Push(&b), 0);
    ASSERT_EQ(list.Pop(out), 0);
    EXPECT_EQ(out, &b);
    ASSERT_EQ(list.Pop(out), 0);
    EXPECT_EQ(out, &a);
    EXPECT_EQ(list.Pop(out), -1);
    EXPECT_EQ(list.tail, nullptr);
    list.Push(&a);
    list.Clear();
    EXPECT_EQ(list.Pop(out), -1);
}

TEST(PrcMeshRecordPool, HandsOutEveryRecordOfEveryBlockInOrder) {
    PoolScope scope;
    PrcMeshRecordPool& pools = *scope.pools;
    std::vector<PrcMeshEdge*> edges;
    for (int i = 0; i < 1001; ++i) {
        PrcMeshEdge* e = nullptr;
        ASSERT_EQ(AllocMeshEdge(&pools, e), 0);
        ASSERT_NE(e, nullptr);
        edges.push_back(e);
    }
    EXPECT_EQ(edges[499], pools.edges.first.items + 499);
    ASSERT_NE(pools.edges.first.next, nullptr);
    EXPECT_EQ(edges[500], pools.edges.first.next->items);
    EXPECT_EQ(pools.edges.first.next->level, 1u);
    EXPECT_EQ(edges[501], pools.edges.first.next->items + 1);
    ASSERT_NE(pools.edges.first.next->next, nullptr);
    EXPECT_EQ(edges[1000], pools.edges.first.next->next->items);
    EXPECT_EQ(pools.edges.handedOut, 1001u);
    // The other kinds made no block of their own.
    EXPECT_EQ(pools.links.first.next, nullptr);
    EXPECT_EQ(pools.normals.first.next, nullptr);
    EXPECT_EQ(pools.links.handedOut, 0u);
    // Fresh records come from their constructors.
    EXPECT_EQ(edges[700]->triangle[0], kPrcNone);
    EXPECT_EQ(edges[700]->lo, nullptr);
}

TEST(PrcMeshRecordPool, AReservedTableHandsOutFreshRecordsThenOrdinaryBlocks) {
    PoolScope scope;
    PrcMeshRecordPool& pools = *scope.pools;
    pools.ReserveEdges(1200);
    if (pools.edges.first.large == 0) {
        GTEST_SKIP() << "no large blocks on this system";
    }
    EXPECT_EQ(pools.edges.first.count, 1200u);
    std::vector<PrcMeshEdge*> edges;
    for (int i = 0; i < 1701; ++i) {
        PrcMeshEdge* e = nullptr;
        ASSERT_EQ(AllocMeshEdge(&pools, e), 0);
        edges.push_back(e);
    }
    EXPECT_EQ(edges[0], pools.edges.first.items);
    EXPECT_EQ(edges[1199], pools.edges.first.items + 1199);
    // Past the table: blocks of the pool's size, as without one.
    ASSERT_NE(pools.edges.first.next, nullptr);
    EXPECT_EQ(pools.edges.first.next->count, kPrcPoolBlockSize);
    EXPECT_EQ(edges[1200], pools.edges.first.next->items);
    EXPECT_EQ(edges[1699], pools.edges.first.next->items + 499);
    ASSERT_NE(pools.edges.first.next->next, nullptr);
    EXPECT_EQ(edges[1700], pools.edges.first.next->next->items);
    EXPECT_EQ(pools.edges.handedOut, 1701u);
    // Records of the table come from their constructors, not as zero bytes.
    for (const int i : {0, 600, 1199}) {
        EXPECT_EQ(edges[i]->triangle[0], kPrcNone);
        EXPECT_EQ(edges[i]->hiCorner[1], kPrcNone);
        EXPECT_EQ(edges[i]->lo, nullptr);
    }
    // Once a record is out, a reservation changes nothing.
    PrcEdgeLink* link = nullptr;
    ASSERT_EQ(pools.AllocEdgeLink(link), 0);
    pools.ReserveLinks(5000);
    EXPECT_EQ(pools.links.first.large, 0);
    EXPECT_EQ(pools.links.first.count, kPrcPoolBlockSize);
    EXPECT_EQ(link, pools.links.first.items);
}

TEST(PrcMeshRecordPool, ExhaustionAnswersMinusOneNeverANullRecord) {
    PoolScope scope;
    PrcNormalNode* node = nullptr;
    for (std::uint32_t i = 0; i < kPrcPoolBlockSize; ++i) {
        ASSERT_EQ(scope.pools->AllocNormalNode(node), 0);
    }
    {
        palvex::test::FailingBlocksFrom failing(1024);
        EXPECT_EQ(scope.pools->AllocNormalNode(node), -1);
        EXPECT_EQ(node, nullptr);
    }
    EXPECT_EQ(scope.pools->normals.handedOut, kPrcPoolBlockSize);
    ASSERT_EQ(scope.pools->AllocNormalNode(node), 0);
    EXPECT_EQ(node, scope.pools->normals.first.next->items);
}

TEST(PrcMeshEdge, SidesFillOnceEachAndSwapsKeepTexturesAndColours) {
    PoolScope scope;
    PrcMeshEdge e;
    PrcUVNode uvA;
    PrcUVNode uvB;
    const std::uint8_t red[5] = {0, 255, 0, 0, 0};
    const std::uint8_t blue[5] = {1, 0, 0, 255, 9};
    ASSERT_EQ(SetEdgeSide(e, 4, 1, 12, 13, &uvA, &uvB, 7, red, blue), 0);
    ASSERT_EQ(SetEdgeSide(e, 5, 2, 16, 15, nullptr, nullptr, 8, nullptr, nullptr), 0);
    const PrcMeshEdge before = e;
    EXPECT_EQ(SetEdgeSide(e, 6, 3, 1, 2, nullptr, nullptr, 9, red, red), -1);
    EXPECT_EQ(std::memcmp(&before, &e, sizeof e), 0);

    std::uint32_t region = 0;
    EXPECT_EQ(e.GetRegion(5, region), 0);
    EXPECT_EQ(region, 2u);
    EXPECT_EQ(e.GetRegion(6, region), -1);
    std::uint16_t style = 0;
    std::uint8_t colours[10] = {};
    ASSERT_EQ(e.GetSideAttributes(4, style, colours), 0);
    EXPECT_EQ(style, 7u);
    EXPECT_EQ(colours[1], 255u);
    EXPECT_EQ(colours[8], 255u);

    PrcMeshVertex lo;
    PrcMeshVertex hi;
    e.lo = &lo;
    e.hi = &hi;
    std::uint32_t corner = 0;
    EXPECT_EQ(CornerOfVertex(e, &hi, 5, corner), 0);
    EXPECT_EQ(corner, 15u);
    EXPECT_EQ(CornerOfVertex(e, &hi, 99, corner), -1);
    SwapEdgeEnds(e);
    EXPECT_EQ(e.lo, &hi);
    EXPECT_EQ(e.loCorner[0], 13u);
    EXPECT_EQ(e.hiCorner[1], 16u);
    EXPECT_EQ(e.LoUV(0), &uvA);
    EXPECT_EQ(e.HiUV(0), &uvB);
    EXPECT_EQ(e.LoColour(0)[1], 255u);
    EXPECT_EQ(e.HiColour(0)[4], 9u);
}

TEST(PrcMeshEdge, MakesItsTextureAndColourRecordOnlyForAListOrAColour) {
    PrcUVNode uv;
    const std::uint8_t zero[5] = {};
    const std::uint8_t green[5] = {0, 0, 9, 0, 0};
    {
        // Without a pool context nothing can be made: the side stays free.
        ASSERT_EQ(GetCurrentMeshPools(), nullptr);
        PrcMeshEdge e;
        EXPECT_EQ(SetEdgeSide(e, 1, 0, 3, 4, &uv, nullptr, 2, nullptr, nullptr), -1);
        EXPECT_EQ(e.triangle[0], kPrcNone);
        EXPECT_EQ(e.extras, nullptr);
        ASSERT_EQ(SetEdgeSide(e, 1, 0, 3, 4, nullptr, nullptr, 2, zero, zero), 0);
        EXPECT_EQ(e.extras, nullptr);
        EXPECT_EQ(e.LoUV(0), nullptr);
        EXPECT_EQ(std::memcmp(e.HiColour(0), zero, 5), 0);
    }
    PoolScope scope;
    PrcMeshEdge e;
    ASSERT_EQ(SetEdgeSide(e, 1, 0, 3, 4, nullptr, nullptr, 2, zero, zero), 0);
    EXPECT_EQ(e.extras, nullptr);
    EXPECT_EQ(scope.pools->extras.handedOut, 0u);
    ASSERT_EQ(SetEdgeSide(e, 2, 0, 5, 6, nullptr, nullptr, 2, zero, green), 0);
    ASSERT_NE(e.extras, nullptr);
    EXPECT_EQ(scope.pools->extras.handedOut, 1u);
    EXPECT_EQ(e.HiColour(1)[2], 9u);
    EXPECT_EQ(e.HiColour(0)[2], 0u);
    PrcUVNode* lists[4] = {&uv, nullptr, nullptr, &uv};
    ASSERT_EQ(SetEdgeUVLists(e, lists), 0);
    EXPECT_EQ(scope.pools->extras.handedOut, 1u);
    EXPECT_EQ(e.LoUV(0), &uv);
    EXPECT_EQ(e.HiUV(1), &uv);
    EXPECT_EQ(e.LoUV(1), nullptr);
}

TEST(PrcMeshVertex, DestroyingClearsOnlyItsOwnEndsAndCopiesOwnTheirSetLinks) {
    PoolScope scope;
    PrcMeshVertex a;
    PrcMeshVertex b;
    PrcMeshEdge asHi;
    asHi.lo = &b;
    asHi.hi = &a;
    PrcMeshEdge asLo;
    asLo.lo = &a;
    asLo.hi = &b;
    PrcEdgeLink second{&asLo, nullptr};
    a.edges = PrcEdgeLink{&asHi, &second};

    PrcUVNode s1;
    PrcUVNode s2;
    ASSERT_EQ(FindOrAddUVSet(a, &s1, *std::make_unique<std::uint32_t>()), 0);
    s2.u = 1;
    std::uint32_t index = 0;
    ASSERT_EQ(FindOrAddUVSet(a, &s2, index), 0);
    EXPECT_EQ(index, kPrcNone);
    PrcMeshVertex copy;
    copy.detached = 1;
    ASSERT_EQ(CopyMeshVertex(copy, a), 0);
    EXPECT_EQ(copy.detached, 1);
    ASSERT_NE(copy.uvSets, nullptr);
    EXPECT_NE(copy.uvSets, a.uvSets);
    EXPECT_EQ(copy.uvSets->uvList, &s1);
    EXPECT_EQ(copy.uvSets->next->uvList, &s2);
    DestroyMeshVertex(copy);  // detached: no edge touched
    EXPECT_EQ(asHi.hi, &a);

    DestroyMeshVertex(a);
    EXPECT_EQ(asHi.hi, nullptr);
    EXPECT_EQ(asHi.lo, &b);
    EXPECT_EQ(asLo.lo, nullptr);
    EXPECT_EQ(asLo.hi, &b);
    EXPECT_EQ(a.edges.edge, nullptr);
}

// ---- frames and normal codes

TEST(NormalNumerics, VectorLengthIsTheFormatsFloatRootedLength) {
    EXPECT_EQ(VectorLength(PrcPt(3, 4, 0)), 5.0);
    EXPECT_EQ(VectorLength(PrcPt(0, 0, 0)), -1.0);
    EXPECT_EQ(VectorLength(PrcPt(0.1, 0.2, 0.3)), 0.3741657394738947);
    EXPECT_NEAR(SeriesSin(3.14159265358979323846 / 6), 0.5, 1e-6);
    EXPECT_EQ(SeriesCos(3.14159265358979323846), -1.0);
    double angle = 0;
    EXPECT_EQ(AngleBetween(PrcPt(1, 0, 0), PrcPt(0, 0, 0), angle), -1);
    ASSERT_EQ(AngleBetween(PrcPt(1, 0, 0), PrcPt(0, 2, 0), angle), 0);
    EXPECT_DOUBLE_EQ(angle, kHalfPi);
}

// The format's length: the Newton iteration on the float-rounded square.
double IteratedLength(const PrcPt& v) { return IteratedRoot(static_cast<float>(v.x * v.x + v.y * v.y + v.z * v.z)); }

// The shortcut through the rounded root gives the iteration's own result to
// the bit: on vectors of every scale, on unit vectors, on squares that are
// every 4099th float and on every square within 64 floats of one (the
// squares of vectors normalised before).
TEST(NormalNumerics, VectorLengthStopsWhereTheIterationStops) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::uniform_real_distribution<double> exponent(-60.0, 60.0);
    std::uint32_t differing = 0;
    for (int i = 0; i < 200000; ++i) {
        const double scale = std::exp2(exponent(random));
        PrcPt v(scale * coordinate(random), scale * coordinate(random), scale * coordinate(random));
        if (i % 2 == 0) {
            const double l = std::sqrt(PrcPt::Dot(v, v));
            v = PrcPt(v.x / l, v.y / l, v.z / l);
        }
        differing += std::bit_cast<std::uint64_t>(VectorLength(v)) != std::bit_cast<std::uint64_t>(IteratedLength(v));
    }
    for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 4099) {
        const PrcPt v(std::sqrt(double{std::bit_cast<float>(bits)}), 0, 0);
        differing += std::bit_cast<std::uint64_t>(VectorLength(v)) != std::bit_cast<std::uint64_t>(IteratedLength(v));
    }
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    for (std::uint32_t bits = one - 64; bits <= one + 64; ++bits) {
        const PrcPt v(std::sqrt(double{std::bit_cast<float>(bits)}), 0, 0);
        ASSERT_EQ(static_cast<float>(PrcPt::Dot(v, v)), std::bit_cast<float>(bits));
        differing += std::bit_cast<std::uint64_t>(VectorLength(v)) != std::bit_cast<std::uint64_t>(IteratedLength(v));
    }
    EXPECT_EQ(differing, 0u);
}

// The walks' lengths in line are the iteration's to the bit: the table of the
// squares round one, every square within 64 floats of one, the binade edges,
// a spread over every binade and the squares no root settles; and a
// normalised vector is the vector over that length (one leaves it as it is),
// refused below the epsilon.
TEST(NormalNumerics, TheInlineLengthsAreTheIterationsLengths) {
    using palvex::detail::kFloatOneBits;
    using palvex::detail::kNearOneSpan;
    for (std::uint32_t i = 0; i <= 2 * kNearOneSpan; ++i) {
        const float f = std::bit_cast<float>(kFloatOneBits - kNearOneSpan + i);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(palvex::detail::kNearOneRoots[i]),
                  std::bit_cast<std::uint64_t>(IteratedRoot(f)))
            << "entry " << i;
    }
    std::vector<std::uint32_t> samples;
    for (std::uint32_t b = kFloatOneBits - 64; b <= kFloatOneBits + 64; ++b) {
        samples.push_back(b);
    }
    for (std::uint32_t exponent = 1; exponent < 255; ++exponent) {
        for (std::uint32_t k = 0; k < 8; ++k) {
            samples.push_back((exponent << 23) + k);
            samples.push_back((exponent << 23) - 1 - k);
        }
    }
    for (std::uint32_t b = 1; b < 0x7F800000u; b += 65521) {
        samples.push_back(b);
    }
    // Either side of the positive finite squares the residual answers: both
    // zeros, the least and largest floats, infinities, NaNs, negatives.
    for (const std::uint32_t b : {0x00000000u, 0x80000000u, 0x00000001u, 0x00000002u, 0x7F7FFFFEu, 0x7F7FFFFFu,
                                  0x7F800000u, 0xFF800000u, 0x7F800001u, 0x7FC00000u, 0xFFC00000u, 0x80000001u,
                                  0xBF800000u, 0xFF7FFFFFu}) {
        samples.push_back(b);
    }
    std::uint32_t differing = 0;
    for (const std::uint32_t b : samples) {
        const float f = std::bit_cast<float>(b);
        differing += std::bit_cast<std::uint64_t>(palvex::detail::InlineFloatSquareRoot(f)) !=
                     std::bit_cast<std::uint64_t>(IteratedRoot(f));
    }
    EXPECT_EQ(differing, 0u) << "of " << samples.size();

    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    std::uint32_t normalised = 0;
    differing = 0;
    for (int i = 0; i < 100000; ++i) {
        const double scale = i % 3 == 0 ? 1.0 : std::exp2(exponent(random));
        PrcPt v(scale * coordinate(random), scale * coordinate(random), scale * coordinate(random));
        if (i % 3 == 0) {
            // Normalised before: a square a few floats from one.
            const double l = std::sqrt(PrcPt::Dot(v, v));
            v = PrcPt(v.x / l, v.y / l, v.z / l);
        }
        const double length = IteratedLength(v);
        PrcPt expected = v;
        const bool refused = !(length >= kPrcShortestVector);
        if (!refused && length != 1.0) {
            expected = PrcPt(v.x / length, v.y / length, v.z / length);
        }
        PrcPt ours = v;
        const std::int32_t result = palvex::detail::InlineNormalize(ours);
        normalised += result == 0 ? 1 : 0;
        differing += (result != 0) != refused || std::memcmp(&ours, &expected, sizeof ours) != 0 ? 1 : 0;
    }
    EXPECT_GT(normalised, 90000u);
    EXPECT_EQ(differing, 0u);
    PrcPt tiny(1e-9, 0, 0);
    EXPECT_EQ(palvex::detail::InlineNormalize(tiny), -1);
    EXPECT_EQ(tiny.x, 1e-9);
}

// The frame takes a vector InlineNormalize normalised as unit to within a
// millionth without asking: whatever the vector's scale, from the shortest
// length up to squares past single precision's range (which have no length),
// what it normalises is that near unit.
TEST(NormalNumerics, EveryVectorInlineNormalizeNormalisesIsNearUnit) {
    std::mt19937_64 random(29);
    std::uint32_t normalised = 0;
    std::uint32_t far = 0;
    std::uint32_t refusedWide = 0;
    const auto check = [&](const PrcPt& v) {
        const float square = static_cast<float>(PrcPt::Dot(v, v));
        PrcPt e = v;
        if (palvex::detail::InlineNormalize(e) != 0) {
            refusedWide += std::isinf(square) ? 1 : 0;
            return;
        }
        ++normalised;
        far += std::fabs(PrcPt::Dot(e, e) - 1.0) < 1e-6 ? 0 : 1;
    };
    const double edges[] = {0.0, 5e-324, 1e-200, 1e-154, 6.8e-8, 1.1920928955078125e-7, 1.2e-7, 0.5, 1.0,
                            1.8e19, 1.85e19, 1.9e19, 1e154, 1e200, 1.7976931348623157e308};
    for (const double a : edges) {
        for (const double b : edges) {
            for (const double c : edges) {
                check(PrcPt(a, -b, c));
            }
        }
    }
    for (int i = 0; i < 300000; ++i) {
        // Random mantissas and signs at a random scale, each component up to
        // 2^40 below it, the scales running from the shortest length's
        // neighbourhood past the square's single-precision limit (2^64).
        const int scale = static_cast<int>(random() % 100) - 36;
        double c[3];
        for (double& x : c) {
            const std::uint64_t bits = (random() & 0x800FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
            x = std::ldexp(std::bit_cast<double>(bits), scale - static_cast<int>(random() % 41));
        }
        check(PrcPt(c[0], c[1], c[2]));
    }
    EXPECT_GT(normalised, 200000u);
    EXPECT_GT(refusedWide, 1000u);
    EXPECT_EQ(far, 0u);
}

// The frame as its definition gives it: the angles measured, the corner
// nearest a right angle, its edges crossed as they are named.
bool ReferenceFrame(const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, const PrcPt& n, PrcPt& x, PrcPt& y, PrcPt& z) {
    PrcPt e1 = p1 - p0;
    PrcPt e2 = p2 - p0;
    PrcPt e3 = p2 - p1;
    if (e1.Normalize() != 0 || e2.Normalize() != 0 || e3.Normalize() != 0) {
        return false;
    }
    double a[3] = {0, 0, 0};
    AngleBetween(e1, e2, a[0]);
    AngleBetween(e3, -e1, a[1]);
    AngleBetween(-e2, -e3, a[2]);
    double d[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = std::fabs(std::fabs(a[k]) - kHalfPi);
    }
    if (d[0] < d[1] && d[0] < d[2]) {
        x = e1;
        z = Cross(e1, e2);
    } else if (d[2] <= d[1]) {
        x = -e2;
        z = Cross(e2, e3);
    } else {
        x = e3;
        z = Cross(-e3, e1);
    }
    if (z.Normalize() != 0) {
        return false;
    }
    if (PrcPt::Dot(z, n) < 0) {
        z = -z;
    }
    y = Cross(z, x);
    return y.Normalize() == 0;
}

// The frame of a triangle: its corner nearest a right angle by the angles
// AngleBetween measures, ties to the later corner as the format breaks them.
// Random triangles and ones with equal or nearly equal corners give the
// frame of this choice to the bit.
TEST(NormalNumerics, TheTriangleFrameIsTheCornerNearestARightAngle) {
    const auto reference = ReferenceFrame;
    std::mt19937 random(71);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    std::vector<std::array<PrcPt, 3>> triangles = {
        {PrcPt(0, 0, 0), PrcPt(1, 0, 0), PrcPt(0.5, std::sqrt(0.75), 0)},  // three equal corners
        {PrcPt(0, 0, 0), PrcPt(2, 0, 0), PrcPt(1, 5, 0)},                  // two equal corners
        {PrcPt(0, 0, 0), PrcPt(1, 0, 0), PrcPt(0, 1, 0)},
        {PrcPt(0, 0, 0), PrcPt(1, 0, 0), PrcPt(2, 1e-13, 0)},              // a needle
    };
    for (int i = 0; i < 20000; ++i) {
        std::array<PrcPt, 3> t;
        for (PrcPt& p : t) {
            p = PrcPt(coordinate(random), coordinate(random), coordinate(random));
        }
        if (i % 4 == 0) {
            // Isosceles up to a last bit or so.
            t[2] = (t[0] + t[1]) / 2 + Cross(t[1] - t[0], PrcPt(0, 0, 1)) * (1 + 1e-15 * (i % 7));
        }
        triangles.push_back(t);
    }
    // Two corners (an isosceles triangle's base, the two nearest a right
    // angle of a tall one, the two farthest of a flat one) or three (an
    // equilateral one's) whose cosines differ by every order from a tenth
    // down to the last bits, each corner first in turn: the corner is chosen
    // alike whether the cosines are told apart from the unit edges' bare
    // products or only by their measured lengths.
    for (int k = 1; k <= 52; ++k) {
        for (int j = 0; j < 32; ++j) {
            const PrcPt p0(coordinate(random), coordinate(random), coordinate(random));
            const PrcPt p1(coordinate(random), coordinate(random), coordinate(random));
            PrcPt across = Cross(Cross(p1 - p0, PrcPt(coordinate(random), coordinate(random), 1.0)), p1 - p0);
            // A unit height is the base's length.
            across = across * std::sqrt(PrcPt::Dot(p1 - p0, p1 - p0) / PrcPt::Dot(across, across));
            const double shift = std::ldexp(j % 2 == 0 ? 1.0 : -1.0, -k) * (1 + coordinate(random) / 4);
            const PrcPt apex = (p0 + p1) / 2 + (p1 - p0) * shift;
            for (const double height : {0.3 + coordinate(random) * 0.1, std::sqrt(0.75), 4 + coordinate(random)}) {
                const PrcPt p2 = apex + across * height;
                triangles.push_back({p0, p1, p2});
                triangles.push_back({p1, p2, p0});
                triangles.push_back({p2, p0, p1});
            }
        }
    }
    std::uint32_t differing = 0;
    std::uint32_t framed = 0;
    for (const auto& t : triangles) {
        const PrcPt n(0.3, -0.2, 0.9);
        PrcPt x;
        PrcPt y;
        PrcPt z;
        PrcPt rx;
        PrcPt ry;
        PrcPt rz;
        std::uint8_t flip = 0;
        const bool ours = BuildTriangleFrame(t[0], t[1], t[2], &n, nullptr, x, y, z, flip) == 0;
        if (!reference(t[0], t[1], t[2], n, rx, ry, rz)) {
            continue;
        }
        ++framed;
        const auto same = [](const PrcPt& a, const PrcPt& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        differing += !ours || !same(x, rx) || !same(y, ry) || !same(z, rz) ? 1 : 0;
    }
    EXPECT_GT(framed, 19000u);
    EXPECT_EQ(differing, 0u);
}

// The axes are the very bits of the edges named, signs of zeros included:
// triangles in the coordinate planes, whose edges and crosses have zero
// components, with the right angle at each corner in turn and either normal.
// Equal values would pass a -0 for a +0 (a cross taken the other way round
// and negated), which then shows in the normals rebuilt from the axes.
TEST(NormalNumerics, TheTriangleFramesAxesAreTheEdgesBitForBit) {
    const auto bits = [](const PrcPt& a, const PrcPt& b) { return std::memcmp(&a, &b, sizeof(PrcPt)) == 0; };
    std::vector<std::array<PrcPt, 3>> triangles;
    const PrcPt axes[3] = {PrcPt(1, 0, 0), PrcPt(0, 1, 0), PrcPt(0, 0, 1)};
    for (int u = 0; u < 3; ++u) {
        for (int v = 0; v < 3; ++v) {
            if (u == v) {
                continue;
            }
            for (const double su : {1.0, -2.0}) {
                for (const double sv : {3.0, -0.5}) {
                    const PrcPt corner(0.25, -0.5, 1.0);
                    const std::array<PrcPt, 3> t = {corner, corner + axes[u] * su, corner + axes[v] * sv};
                    // The right angle at p0, p1 and p2 in turn.
                    triangles.push_back({t[0], t[1], t[2]});
                    triangles.push_back({t[1], t[0], t[2]});
                    triangles.push_back({t[1], t[2], t[0]});
                    triangles.push_back({t[2], t[1], t[0]});
                }
            }
        }
    }
    std::uint32_t compared = 0;
    std::uint32_t differing = 0;
    std::uint32_t corners[3] = {0, 0, 0};
    for (const auto& t : triangles) {
        for (const PrcPt& n : {PrcPt(0.3, -0.2, 0.9), PrcPt(-0.3, 0.2, -0.9), PrcPt(0.9, 0.3, -0.2)}) {
            PrcPt x, y, z;     // ours
            PrcPt rx, ry, rz;  // the reference's
            std::uint8_t flip = 0;
            ASSERT_EQ(BuildTriangleFrame(t[0], t[1], t[2], &n, nullptr, x, y, z, flip), 0);
            ASSERT_TRUE(ReferenceFrame(t[0], t[1], t[2], n, rx, ry, rz));
            ++compared;
            differing += bits(x, rx) && bits(y, ry) && bits(z, rz) ? 0 : 1;
            // Which corner framed it: x is e1 at p0, -e2 at p2, e3 at p1.
            PrcPt e1 = t[1] - t[0];
            e1.Normalize();
            PrcPt e3 = t[2] - t[1];
            e3.Normalize();
            ++corners[bits(x, e1) ? 0 : bits(x, e3) ? 1 : 2];
        }
    }
    EXPECT_EQ(compared, 3u * triangles.size());
    EXPECT_EQ(differing, 0u);
    // Every corner framed some of them.
    EXPECT_GT(corners[0], 0u);
    EXPECT_GT(corners[1], 0u);
    EXPECT_GT(corners[2], 0u);
}

// A frame depends on the three points and the orientation asked only, never
// on the triangle framed before: triangles that share two or all of their
// points with the one before, framed in turn either way up, by a normal or
// by a flip, give the frame they give alone.
TEST(NormalNumerics, AFrameIsTheSameWhateverWasFramedBefore) {
    std::mt19937 random(19);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    const auto point = [&] { return PrcPt(coordinate(random), coordinate(random), coordinate(random)); };
    struct Call {
        std::array<PrcPt, 3> t;
        PrcPt n;
        int flip;  // -1: oriented by n
    };
    std::vector<Call> calls;
    for (int i = 0; i < 3000; ++i) {
        const std::array<PrcPt, 3> t = {point(), point(), point()};
        const PrcPt n = point();
        // The same points again, the third point moved, the corners turned,
        // and the same points by each flip.
        calls.push_back({t, n, -1});
        calls.push_back({t, -n, -1});
        calls.push_back({{t[0], t[1], point()}, n, -1});
        calls.push_back({{t[1], t[2], t[0]}, n, -1});
        calls.push_back({t, n, 0});
        calls.push_back({t, n, 1});
        calls.push_back({{t[0], t[1], t[2] + PrcPt(0, 0, 1e-15)}, n, i % 2});
    }
    const auto frame = [](const Call& c, std::array<PrcPt, 3>& axes, std::uint8_t& flip) {
        const std::uint8_t in = static_cast<std::uint8_t>(c.flip);
        return BuildTriangleFrame(c.t[0], c.t[1], c.t[2], c.flip < 0 ? &c.n : nullptr, c.flip < 0 ? nullptr : &in,
                                  axes[0], axes[1], axes[2], flip);
    };
    // Alone: each call after framing an unrelated triangle.
    std::vector<std::array<PrcPt, 3>> alone(calls.size());
    std::vector<std::int32_t> results(calls.size());
    std::vector<std::uint8_t> flips(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        PrcPt x;
        PrcPt y;
        PrcPt z;
        std::uint8_t f = 0;
        const PrcPt up(0, 0, 1);
        ASSERT_EQ(BuildTriangleFrame(PrcPt(5, 5, 5), PrcPt(6, 5, 5), PrcPt(5, 7, 5), &up, nullptr, x, y, z, f), 0);
        results[i] = frame(calls[i], alone[i], flips[i]);
    }
    // In turn.
    std::uint32_t differing = 0;
    std::uint32_t framed = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        std::array<PrcPt, 3> axes;
        std::uint8_t flip = 0;
        const std::int32_t result = frame(calls[i], axes, flip);
        framed += result == 0 ? 1 : 0;
        const bool sameAxes = std::memcmp(axes.data(), alone[i].data(), sizeof axes) == 0;
        differing += result != results[i] || (result == 0 && (flip != flips[i] || !sameAxes)) ? 1 : 0;
    }
    EXPECT_GT(framed, 20000u);
    EXPECT_EQ(differing, 0u);
}

// An edge its caller normalised and noted gives a frame the very axes it
// gives normalised again, noted either way round: on edges along the axes
// (zero differences, of either sign of zero), of length one, tiny, huge and
// random, whatever note was held before.
TEST(NormalNumerics, ANotedEdgeGivesTheFrameOfTheEdgeNormalisedAgain) {
    std::mt19937 random(23);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    const auto point = [&] { return PrcPt(coordinate(random), coordinate(random), coordinate(random)); };
    std::vector<std::array<PrcPt, 3>> triangles = {
        {PrcPt(0, 0, 0), PrcPt(1, 0, 0), PrcPt(0, 1, 0)},            // a unit edge along x
        {PrcPt(-0.0, 0, 0), PrcPt(0, 2, 0), PrcPt(1, 1, 0)},         // -0 against +0
        {PrcPt(0, -0.0, 3), PrcPt(-0.0, 0, 1), PrcPt(1, 1, 2)},      // +0 against -0
        {PrcPt(2, 5, -0.0), PrcPt(2, 5, 4), PrcPt(7, 1, -0.0)},      // only z differs
        {PrcPt(1e-3, 1e-3, 0), PrcPt(1e-3, 2e-3, 0), PrcPt(0, 0, 1e-3)},
        {PrcPt(1e6, -1e6, 3), PrcPt(1e6, -1e6 + 7, 3), PrcPt(1e6 + 1, 0, 3)},
    };
    for (int i = 0; i < 3000; ++i) {
        std::array<PrcPt, 3> t = {point(), point(), point()};
        if (i % 3 == 0) {
            // An edge along a grid line: two coordinates equal.
            t[1].y = t[0].y;
            t[1].z = i % 2 == 0 ? t[0].z : -t[0].z * 0.0;
        }
        triangles.push_back(t);
    }
    const PrcPt n(0.3, -0.2, 0.9);
    const auto frame = [&](const std::array<PrcPt, 3>& t, std::array<PrcPt, 3>& axes, std::uint8_t& flip) {
        // An unrelated triangle first, so that the frame is built anew.
        PrcPt x;
        PrcPt y;
        PrcPt z;
        std::uint8_t f = 0;
        const PrcPt up(0, 0, 1);
        EXPECT_EQ(BuildTriangleFrame(PrcPt(5, 5, 5), PrcPt(6, 5, 5), PrcPt(5, 7, 5), &up, nullptr, x, y, z, f), 0);
        return BuildTriangleFrame(t[0], t[1], t[2], &n, nullptr, axes[0], axes[1], axes[2], flip);
    };
    std::uint32_t noted = 0;
    std::uint32_t differing = 0;
    for (const auto& t : triangles) {
        NoteUnitEdge(PrcPt(9, 9, 9), PrcPt(8, 9, 9), PrcPt(1, 0, 0));
        std::array<PrcPt, 3> alone;
        std::uint8_t aloneFlip = 0;
        const std::int32_t aloneResult = frame(t, alone, aloneFlip);
        for (const bool reversed : {false, true}) {
            const PrcPt& a = reversed ? t[1] : t[0];
            const PrcPt& b = reversed ? t[0] : t[1];
            PrcPt unit = a - b;
            if (unit.Normalize() != 0) {
                continue;
            }
            ++noted;
            NoteUnitEdge(a, b, unit);
            std::array<PrcPt, 3> axes;
            std::uint8_t flip = 0;
            const std::int32_t result = frame(t, axes, flip);
            differing += result != aloneResult ||
                                 (result == 0 && (flip != aloneFlip ||
                                                  std::memcmp(axes.data(), alone.data(), sizeof axes) != 0))
                             ? 1
                             : 0;
        }
    }
    EXPECT_GT(noted, 6000u);
    EXPECT_EQ(differing, 0u);
}

// A normal is rebuilt from the series of its two dequantised angles, taken
// for each code once per width: at every width, and back at a width used
// before, every code (a code past the width's maximum, which only damage
// gives, included) gives the normal of the series computed afresh.
TEST(NormalNumerics, RebuiltNormalsAreTheSeriesOfTheirCodesAtEveryWidth) {
    const PrcPt p0(0.1, -0.4, 0.2);
    const PrcPt p1(1.3, 0.2, -0.1);
    const PrcPt p2(0.4, 0.9, 0.7);
    std::uint32_t differing = 0;
    std::uint32_t rebuilt = 0;
    for (const int b : {10, 3, 15, 10, 1, 8}) {
        SetNormalQuantisationBits(static_cast<std::int8_t>(b));
        const std::uint32_t m = GetNormalCodeMax();
        std::vector<std::uint32_t> codes;
        for (std::uint32_t q = 0; q <= m; q += m > 1500 ? 37 : 1) {
            codes.push_back(q);
        }
        codes.insert(codes.end(), {m, m + 1, 0xFFFFu});
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const auto qa = static_cast<std::uint16_t>(codes[i]);
            const auto qb = static_cast<std::uint16_t>(codes[(i * 7 + 3) % codes.size()]);
            const std::uint8_t flip = static_cast<std::uint8_t>(i % 2);
            const std::uint32_t signs = static_cast<std::uint32_t>(i % 4);
            PrcPt back;
            ASSERT_EQ(ReconstructNormal(p0, p1, p2, flip, signs, qa, qb, back), 0);
            PrcPt x;
            PrcPt y;
            PrcPt z;
            std::uint8_t flipOut = 0;
            ASSERT_EQ(BuildTriangleFrame(p0, p1, p2, nullptr, &flip, x, y, z, flipOut), 0);
            const double a = qa * kHalfPi / m;
            const double e = qb * kHalfPi / m;
            double cx = SeriesCos(a) * SeriesCos(e);
            double cy = SeriesSin(a) * SeriesCos(e);
            cx = (signs & 1u) != 0 ? -cx : cx;
            cy = (signs & 2u) != 0 ? -cy : cy;
            PrcPt expected = (cx * x + cy * y) + SeriesSin(e) * z;
            expected.Normalize();
            ++rebuilt;
            differing += std::memcmp(&back, &expected, sizeof back) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(rebuilt, 3000u);
    EXPECT_EQ(differing, 0u);
    SetNormalQuantisationBits(10);
}

// Triangles a frame meets at its edges: edges along grid lines (zero
// differences of either sign), tiny, huge, flat and degenerate ones, then
// `count` random ones with coordinates shared between corners.
namespace {
std::vector<std::array<PrcPt, 3>> FrameCases(std::mt19937& random, int count) {
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    const auto point = [&] { return PrcPt(coordinate(random), coordinate(random), coordinate(random)); };
    std::vector<std::array<PrcPt, 3>> triangles = {
        {PrcPt(-0.0, 0, 0), PrcPt(0, 2, 0), PrcPt(-0.0, 1, 0)},       // -0 against +0, p2 on the p0 line
        {PrcPt(0, -0.0, 3), PrcPt(-0.0, 0, 1), PrcPt(1, -0.0, 3)},    // +0 against -0
        {PrcPt(1e-3, 1e-3, 0), PrcPt(1e-3, 2e-3, 0), PrcPt(0, 0, 1e-3)},
        {PrcPt(1e6, -1e6, 3), PrcPt(1e6, -1e6 + 7, 3), PrcPt(1e6 + 1, 0, 3)},
        {PrcPt(2, 5, 1), PrcPt(2, 7, 1), PrcPt(3, 6, 0)},              // p0 - p1 zero in x and z
        {PrcPt(0, 0, 0), PrcPt(1, 1, 1), PrcPt(2, 2, 2)},              // no area: the fall-back frame
        {PrcPt(0, 0, 0), PrcPt(1, 0, 0), PrcPt(0, 0, 0)},              // p2 on p0: no frame
    };
    for (int i = 0; i < count; ++i) {
        std::array<PrcPt, 3> t = {point(), point(), point()};
        if (i % 3 == 0) {
            t[2].x = t[i % 2].x;
            t[2].z = i % 4 == 0 ? -t[0].z * 0.0 : t[2].z;
        } else if (i % 3 == 1) {
            t[1].y = t[0].y;
        }
        triangles.push_back(t);
    }
    return triangles;
}
}  // namespace

// The walk's own frame state rebuilds, to the last bit and with the same
// status, the normal ReconstructNormal rebuilds: a frame built afresh, with
// the walk's unit edge given or not, a frame held for the triangle's later
// corners, and the unit edges it leaves, which the walk's gates take (as
// they are or negated) in place of normalising the edge again. Triangles
// with edges along grid lines (zero differences of either sign), tiny,
// huge, flat and random ones.
TEST(NormalNumerics, TheWalksFrameStateRebuildsReconstructNormalsNormal) {
    std::mt19937 random(41);
    const std::vector<std::array<PrcPt, 3>> triangles = FrameCases(random, 3000);
    const auto same = [](const PrcPt& a, const PrcPt& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    std::uint32_t rebuilt = 0;
    std::uint32_t differing = 0;
    std::uint32_t counter = 0;
    for (const auto& t : triangles) {
        for (const bool given : {false, true}) {
            PrcWalkFrame frame;
            PrcPt unit = t[0] - t[1];
            if (given) {
                if (unit.Normalize() != 0) {
                    continue;
                }
                frame.givenEdge = true;
                frame.unit01 = unit;
            }
            // A fresh frame, then two more corners on the frame held.
            for (int corner = 0; corner < 3; ++corner) {
                ++counter;
                const auto flip = static_cast<std::uint8_t>((counter >> 1) & 1u);
                const std::uint32_t signs = counter % 4;
                const auto qa = static_cast<std::uint16_t>((counter * 37) % 1024);
                const auto qb = static_cast<std::uint16_t>((counter * 101) % 1024);
                PrcPt expected(7, 7, 7);
                PrcPt back(7, 7, 7);
                const std::int32_t expectedResult = ReconstructNormal(t[0], t[1], t[2], flip, signs, qa, qb, expected);
                const std::int32_t result = ReconstructWalkNormal(frame, t[0], t[1], t[2], flip, signs, qa, qb, back);
                ++rebuilt;
                differing += result != expectedResult || !same(back, expected) ? 1 : 0;
                if (result != 0) {
                    break;
                }
            }
            if (!frame.held) {
                continue;
            }
            // The edges left: p2 - p0 and p2 - p1 normalised, and their
            // negations those of p0 - p2 and p1 - p2.
            for (int k = 0; k < 2; ++k) {
                PrcPt forward = t[2] - t[k];
                PrcPt backward = t[k] - t[2];
                const PrcPt& left = k == 0 ? frame.unit20 : frame.unit21;
                const PrcPt negated = NegatedUnit(backward, left);
                ASSERT_EQ(forward.Normalize(), 0);
                ASSERT_EQ(backward.Normalize(), 0);
                differing += !same(left, forward) || !same(negated, backward) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(rebuilt, 15000u);
    EXPECT_EQ(differing, 0u);
}

// The encoder walk's frame state against the thread's frame, over the
// frames above, both orders of the given edge, vertices of one normal and
// of several (their chains matching or coding again) and widths with and
// without sine boundaries: the same status, bits, codes, nodes and normals.
TEST(NormalNumerics, TheWalksEncoderFrameCodesEveryCornerAsTheThreadsFrame) {
    PoolScope scope;
    std::mt19937 random(43);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    const auto point = [&] { return PrcPt(coordinate(random), coordinate(random), coordinate(random)); };
    const auto floatNormal = [&] {
        PrcPt n = point();
        if (n.Normalize() != 0) {
            n = PrcPt(0, 0, 1);
        }
        return PrcPt(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
    };
    const std::vector<std::array<PrcPt, 3>> triangles = FrameCases(random, 600);
    const auto same = [](const PrcPt& a, const PrcPt& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const auto sameCodes = [](const RkgArray<std::uint16_t>& a, const RkgArray<std::uint16_t>& b) {
        return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size * sizeof *a.data) == 0);
    };
    const auto sameBits = [](const PrcByteBitStream& a, const PrcByteBitStream& b) {
        return a.bytes.size == b.bytes.size && a.bitPos == b.bitPos && a.lastBits == b.lastBits &&
               (a.bytes.size == 0 || std::memcmp(a.bytes.data, b.bytes.data, a.bytes.size) == 0);
    };
    std::uint32_t coded = 0;
    std::uint32_t failed = 0;
    std::uint32_t differing = 0;
    // One frame for the whole run, as the walk keeps it: its tables follow
    // the width.
    PrcCodeFrame frame;
    for (const std::int8_t width : {10, 4, 16, 17}) {
        SetNormalQuantisationBits(width);
        PrcByteBitStream threadBits;
        PrcByteBitStream walkBits;
        RkgArray<std::uint16_t> threadCodes;
        RkgArray<std::uint16_t> walkCodes;
        std::uint32_t t = 0;
        for (const auto& corners : triangles) {
            for (const bool given : {false, true}) {
                frame.held = false;
                frame.givenEdge = false;
                if (given) {
                    PrcPt unit = corners[0] - corners[1];
                    if (unit.Normalize() != 0) {
                        continue;
                    }
                    frame.givenEdge = true;
                    frame.unit01 = unit;
                }
                // Each corner's vertex twice: a vertex of several normals
                // codes its second or refers back to its first.
                PrcMeshVertex threadVertex[3];
                PrcMeshVertex walkVertex[3];
                for (int k = 0; k < 6; ++k) {
                    const int c = k % 3;
                    if (k < 3) {
                        threadVertex[c].normal.severalNormals = walkVertex[c].normal.severalNormals =
                            static_cast<std::uint8_t>(random() % 2);
                    }
                    const PrcPt n = k == 5 ? PrcPt(0, 0, 1) : floatNormal();
                    PrcPt expected(7, 7, 7);
                    PrcPt out(7, 7, 7);
                    const std::int32_t expectedResult = EncodeVertexNormal(
                        threadVertex[c].normal, t, corners[0], corners[1], corners[2], n, threadBits, threadCodes,
                        expected);
                    const std::int32_t result = EncodeWalkNormal(frame, walkVertex[c].normal, t, corners[0],
                                                                 corners[1], corners[2], n, walkBits, walkCodes, out);
                    ++t;
                    ++coded;
                    failed += expectedResult != 0 ? 1 : 0;
                    const PrcNormalNode* a = &threadVertex[c].normal;
                    const PrcNormalNode* b = &walkVertex[c].normal;
                    while (a->next != nullptr && b->next != nullptr) {
                        a = a->next;
                        b = b->next;
                    }
                    const bool alike = result == expectedResult && same(out, expected) && same(a->normal, b->normal) &&
                                       a->flipFlag == b->flipFlag && a->referenceIndex == b->referenceIndex &&
                                       (a->next == nullptr) == (b->next == nullptr) &&
                                       sameBits(threadBits, walkBits) && sameCodes(threadCodes, walkCodes);
                    differing += alike ? 0 : 1;
                    if (!alike || result != 0) {
                        break;
                    }
                }
            }
        }
    }
    SetNormalQuantisationBits(10);
    EXPECT_GT(coded, 20000u);
    EXPECT_GT(failed, 0u);
    EXPECT_EQ(differing, 0u);
}

TEST(NormalNumerics, QuantisesToTheNearerCodeWithTiesDown) {
    SetNormalQuantisationBits(8);
    EXPECT_EQ(GetNormalCodeMax(), 255u);
    std::uint16_t qa = 0;
    std::uint16_t qb = 0;
    const double azimuth = 0;
    const double elevation = kHalfPi / 2;
    QuantiseNormalAngles(azimuth, elevation, qa, qb);
    EXPECT_EQ(qb, 127u);
    SetNormalQuantisationBits(10);
}

TEST(NormalNumerics, TheWindingNormalCodesAsTopElevationAndTheOppositeFlips) {
    SetNormalQuantisationBits(10);
    const PrcPt p0(0, 0, 0);
    const PrcPt p1(1, 0, 0);
    const PrcPt p2(0, 1, 0);
    for (const double sign : {1.0, -1.0}) {
        double a = 0;
        double e = 0;
        std::uint32_t signs = 0;
        std::uint8_t flip = 9;
        ASSERT_EQ(ComputeNormalAngles(p0, p1, p2, PrcPt(0, 0, sign), a, e, signs, flip), 0);
        std::uint16_t qa = 0;
        std::uint16_t qb = 0;
        QuantiseNormalAngles(a, e, qa, qb);
        EXPECT_EQ(qb, 1023u);
        EXPECT_EQ(qa, 0u);
        EXPECT_EQ(flip, sign > 0 ? 0 : 1);
        PrcPt back;
        ASSERT_EQ(ReconstructNormal(p0, p1, p2, flip, signs, qa, qb, back), 0);
        EXPECT_NEAR(back.z, sign, 1e-12);
    }
    // Coincident points: no frame.
    PrcPt x;
    PrcPt y;
    PrcPt z;
    std::uint8_t flip = 0;
    const PrcPt n(0, 0, 1);
    EXPECT_EQ(BuildTriangleFrame(p0, p0, p2, &n, nullptr, x, y, z, flip), -1);
    EXPECT_EQ(BuildTriangleFrame(p0, p1, p2, nullptr, nullptr, x, y, z, flip), -1);
}

TEST(NormalNumerics, QuantisedNormalsComeBackWithinTheStepBound) {
    std::mt19937 random(209);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    for (int b = 1; b <= 15; ++b) {
        SetNormalQuantisationBits(static_cast<std::int8_t>(b));
        // Normalising through the float-rounded length leaves ~3e-8 in the
        // in-plane part, which the arc sine near 1 widens to ~2.5e-4: past
        // b = 13 that floor, not the step, bounds the error.
        const double bound = std::sqrt(2.0) * kHalfPi / ((1 << b) - 1) + (b > 13 ? 5e-4 : 1e-9);
        for (int i = 0; i < 200; ++i) {
            const PrcPt p0(coordinate(random), coordinate(random), coordinate(random));
            const PrcPt p1(coordinate(random), coordinate(random), coordinate(random));
            const PrcPt p2(coordinate(random), coordinate(random), coordinate(random));
            PrcPt n(coordinate(random), coordinate(random), coordinate(random));
            if (n.Normalize() != 0) {
                continue;
            }
            double a = 0;
            double e = 0;
            std::uint32_t signs = 0;
            std::uint8_t flip = 0;
            if (ComputeNormalAngles(p0, p1, p2, n, a, e, signs, flip) != 0) {
                continue;
            }
            std::uint16_t qa = 0;
            std::uint16_t qb = 0;
            QuantiseNormalAngles(a, e, qa, qb);
            PrcPt back;
            ASSERT_EQ(ReconstructNormal(p0, p1, p2, flip, signs, qa, qb, back), 0);
            double error = 0;
            ASSERT_EQ(AngleBetween(n, back, error), 0);
            EXPECT_LE(error, bound) << "b=" << b;
        }
    }
    SetNormalQuantisationBits(10);
}

// The encoder codes a corner as the angles, their quantisation and the
// rebuild do one after the other: the same codes, bits and rebuilt normal,
// also for normals whose angles fall next to a code boundary or the pole's
// step (where the codes cannot be read from the sines alone), on the frame's
// axes, opposite, unnormalised, zero, denormal or NaN.
TEST(NormalNumerics, TheEncoderCodesACornerAsTheAnglesQuantisedAndRebuilt) {
    std::mt19937 random(4021);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    const double nan = std::nan("");
    std::uint32_t compared = 0;
    std::uint32_t nearBoundary = 0;
    for (const int b : {1, 2, 3, 8, 10, 12, 16}) {
        SetNormalQuantisationBits(static_cast<std::int8_t>(b));
        const double m = static_cast<double>(GetNormalCodeMax());
        const double step = kHalfPi / m;
        for (int i = 0; i < 160; ++i) {
            PrcPt p0(coordinate(random), coordinate(random), coordinate(random));
            PrcPt p1(coordinate(random), coordinate(random), coordinate(random));
            PrcPt p2(coordinate(random), coordinate(random), coordinate(random));
            if (i % 8 == 0) {
                // On the axes: frames whose axes are the coordinate axes.
                p0 = PrcPt(0, 0, 0);
                p1 = PrcPt(1, 0, 0);
                p2 = PrcPt(0, i % 16 == 0 ? 1 : 2, 0);
            }
            PrcPt x;
            PrcPt y;
            PrcPt z;
            const std::uint8_t unflipped = 0;
            std::uint8_t flipped = 0;
            if (BuildTriangleFrame(p0, p1, p2, nullptr, &unflipped, x, y, z, flipped) != 0) {
                continue;
            }
            const auto inFrame = [&](double azimuth, double elevation, double sign) {
                return sign * (std::sin(elevation) * z +
                               std::cos(elevation) * (std::cos(azimuth) * x + std::sin(azimuth) * y));
            };
            std::vector<PrcPt> normals = {x, -x, y, -y, z, -z, 2.0 * z, 0.5 * y, PrcPt(0, 0, 0),
                                          PrcPt(4.9e-324, 0, 1), PrcPt(1e-310, -1e-310, -1), PrcPt(nan, 0, 1),
                                          PrcPt(coordinate(random), coordinate(random), coordinate(random))};
            // Angles at a code boundary (halfway between two codes) and the
            // pole's step, and a few guard widths to either side of them.
            const double boundary = (std::floor((coordinate(random) + 1) * m / 2) + 0.5) * step;
            for (const double offset : {0.0, 1e-15, -1e-15, 1e-13, -1e-13, 1e-12, -1e-12, 3e-12, -3e-12, 1e-9}) {
                const double sign = offset < 0 ? -1.0 : 1.0;
                const double other = (coordinate(random) + 1) * kHalfPi / 2;
                normals.push_back(inFrame(other, std::min(boundary + offset, kHalfPi), sign));
                normals.push_back(inFrame(boundary + offset, other, sign));
                normals.push_back(inFrame(other, kHalfPi - step + offset, sign));
                nearBoundary += 3;
            }
            for (PrcPt n : normals) {
                if (n.x == n.x && i % 3 == 0) {
                    n.Normalize();
                }
                double a = 0;
                double e = 0;
                std::uint32_t signs = 0;
                std::uint8_t flip = 0;
                const bool framed = ComputeNormalAngles(p0, p1, p2, n, a, e, signs, flip) == 0;
                std::uint16_t qa = 0;
                std::uint16_t qb = 0;
                PrcPt expected(0, 0, 0);
                if (framed) {
                    QuantiseNormalAngles(a, e, qa, qb);
                    ASSERT_EQ(ReconstructNormal(p0, p1, p2, flip, signs, qa, qb, expected), 0);
                }
                PrcMeshVertex vertex;
                PrcByteBitStream bits;
                RkgArray<std::uint16_t> codes;
                PrcPt out(0, 0, 0);
                const std::int32_t status = EncodeVertexNormal(vertex.normal, 7, p0, p1, p2, n, bits, codes, out);
                ASSERT_EQ(status, framed ? 0 : -1) << "b=" << b << " i=" << i;
                if (!framed) {
                    continue;
                }
                ++compared;
                ASSERT_EQ(codes.size, 2u);
                EXPECT_EQ(codes.data[0], qa) << "b=" << b << " i=" << i << " n=" << n.x << "," << n.y << "," << n.z;
                EXPECT_EQ(codes.data[1], qb) << "b=" << b << " i=" << i << " n=" << n.x << "," << n.y << "," << n.z;
                ASSERT_EQ(bits.bytes.size, 1u);
                // The several-normals flag, then the flip and the two signs.
                EXPECT_EQ(bits.bytes.data[0], (flip << 1) | ((signs & 3u) << 2)) << "b=" << b << " i=" << i;
                EXPECT_EQ(std::bit_cast<std::uint64_t>(out.x), std::bit_cast<std::uint64_t>(expected.x));
                EXPECT_EQ(std::bit_cast<std::uint64_t>(out.y), std::bit_cast<std::uint64_t>(expected.y));
                EXPECT_EQ(std::bit_cast<std::uint64_t>(out.z), std::bit_cast<std::uint64_t>(expected.z));
            }
        }
    }
    EXPECT_GT(compared, 20000u);
    EXPECT_GT(nearBoundary, 20000u);
    SetNormalQuantisationBits(10);
}

TEST(PrcByteBitStream, NineBitsMakeTwoBytesAndTheTenthReadFails) {
    PrcByteBitStream s;
    for (int i = 0; i < 9; ++i) {
        WriteFlagBit(s, i % 2);
    }
    EXPECT_EQ(s.bytes.size, 2u);
    EXPECT_EQ(s.lastBits, 1u);
    PrcByteBitStream r;
    r.bytes = s.bytes;
    r.lastBits = s.lastBits;
    std::uint8_t bit = 0;
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(ReadFlagBit(r, bit), 0);
        EXPECT_EQ(bit, i % 2);
    }
    EXPECT_EQ(ReadFlagBit(r, bit), -1);
    for (const auto& [maximum, width] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {8, 4}, {9, 5}}) {
        EXPECT_EQ(BoundedIndexWidth(maximum), width) << maximum;
    }
}

// One vertex coded over a sequence of corners, then decoded back.
struct CornerCase {
    PrcPt p0, p1, p2, n;
};

struct ChainRun {
    PrcByteBitStream bits;
    RkgArray<std::uint16_t> codes;
    std::vector<PrcPt> encoded;
    std::vector<std::size_t> bitsAfter;
};

ChainRun EncodeChain(std::uint8_t several, const std::vector<CornerCase>& corners) {
    ChainRun run;
    PrcMeshVertex vertex;
    vertex.normal.severalNormals = several;
    for (std::size_t t = 0; t < corners.size(); ++t) {
        const CornerCase& c = corners[t];
        PrcPt out;
        EXPECT_EQ(EncodeVertexNormal(vertex.normal, static_cast<std::uint32_t>(t), c.p0, c.p1, c.p2, c.n, run.bits,
                                     run.codes, out), 0);
        run.encoded.push_back(out);
        run.bitsAfter.push_back(run.bits.byteIndex * 8 + run.bits.bitPos);
    }
    return run;
}

void ExpectDecodesAlike(const ChainRun& run, const std::vector<CornerCase>& corners) {
    PrcByteBitStream bits;
    bits.bytes = run.bits.bytes;
    bits.lastBits = run.bits.lastBits;
    PrcMeshVertex vertex;
    const std::uint16_t* cursor = run.codes.data;
    const std::uint16_t* end = run.codes.data + run.codes.size;
    for (std::size_t t = 0; t < corners.size(); ++t) {
        const CornerCase& c = corners[t];
        PrcPt out;
        ASSERT_EQ(DecodeVertexNormal(vertex.normal, static_cast<std::uint32_t>(t), c.p0, c.p1, c.p2, bits, cursor,
                                     end, out), 0);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out.x), std::bit_cast<std::uint64_t>(run.encoded[t].x)) << t;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out.y), std::bit_cast<std::uint64_t>(run.encoded[t].y)) << t;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out.z), std::bit_cast<std::uint64_t>(run.encoded[t].z)) << t;
    }
    EXPECT_EQ(cursor, end);
    std::uint8_t bit = 0;
    EXPECT_EQ(ReadFlagBit(bits, bit), -1);
}

TEST(VertexNormalCoding, ASmoothVertexCodesItsFirstCornerOnly) {
    PoolScope scope;
    SetNormalQuantisationBits(10);
    const std::vector<CornerCase> corners = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.1, 0.2, 0.97}},
        {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0.3, 0, 0.95}},
        {{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    const ChainRun run = EncodeChain(0, corners);
    EXPECT_EQ(run.bitsAfter, (std::vector<std::size_t>{4, 4, 4}));
    EXPECT_EQ(run.codes.size, 2u);
    EXPECT_EQ(run.encoded[1].x, run.encoded[0].x);
    ExpectDecodesAlike(run, corners);
}

TEST(VertexNormalCoding, CornersOfACreaseVertexReuseTheirPrimariesByIndex) {
    PoolScope scope;
    SetNormalQuantisationBits(10);
    const PrcPt a(0, 0, 0);
    const PrcPt b(1, 0, 0);
    const PrcPt c(0, 1, 0);
    const PrcPt up(0, 0, 1);
    const PrcPt side(1, 0, 0.0);
    const PrcPt slant(0, 0.70710678118654752, 0.70710678118654752);
    const std::vector<CornerCase> corners = {
        {a, b, c, up},     // first: 4 bits, two codes
        {a, b, c, up},     // matches the only primary: bit 1 and a 1-bit index 0
        {a, b, c, side},   // no match: bit 0, flip and signs, two codes
        {a, b, c, slant},  // a third primary
        {a, b, c, side},   // the second of three primaries: index 1 in 2 bits
    };
    const ChainRun run = EncodeChain(1, corners);
    EXPECT_EQ(run.bitsAfter, (std::vector<std::size_t>{4, 6, 10, 14, 17}));
    EXPECT_EQ(run.codes.size, 6u);
    // Bits 15-16: the index 1, least significant first.
    PrcByteBitStream copy;
    copy.bytes = run.bits.bytes;
    copy.lastBits = run.bits.lastBits;
    std::uint8_t bit = 0;
    for (int i = 0; i < 14; ++i) {
        ReadFlagBit(copy, bit);
    }
    ReadFlagBit(copy, bit);
    EXPECT_EQ(bit, 1);  // found
    std::uint32_t index = 9;
    ASSERT_EQ(ReadBoundedIndex(copy, 2, index), 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(run.encoded[4].x, run.encoded[2].x);
    EXPECT_EQ(run.encoded[4].z, run.encoded[2].z);
    ExpectDecodesAlike(run, corners);
}

TEST(VertexNormalCoding, TheDecoderRefusesCodesAndBitsThatRunOut) {
    PoolScope scope;
    SetNormalQuantisationBits(10);
    const PrcPt a(0, 0, 0);
    const PrcPt b(1, 0, 0);
    const PrcPt c(0, 1, 0);
    PrcByteBitStream bits;
    WriteFlagBit(bits, 0);
    WriteFlagBit(bits, 0);
    WriteFlagBit(bits, 0);
    WriteFlagBit(bits, 0);
    const std::uint16_t codes[1] = {3};
    const std::uint16_t* cursor = codes;
    PrcMeshVertex vertex;
    PrcPt out;
    EXPECT_EQ(DecodeVertexNormal(vertex.normal, 0, a, b, c, bits, cursor, codes + 1, out), -1);
    // A reference to a primary that is not there.
    PrcByteBitStream several;
    WriteFlagBit(several, 1);
    for (int i = 0; i < 3; ++i) WriteFlagBit(several, 0);
    WriteFlagBit(several, 1);  // found
    WriteFlagBit(several, 1);  // index 1 of 1 bit: only one primary exists
    const std::uint16_t two[2] = {0, 1023};
    cursor = two;
    PrcMeshVertex v2;
    several.bitPos = 0;
    several.byteIndex = 0;
    ASSERT_EQ(DecodeVertexNormal(v2.normal, 0, a, b, c, several, cursor, two + 2, out), 0);
    EXPECT_EQ(DecodeVertexNormal(v2.normal, 1, a, b, c, several, cursor, two + 2, out), -1);
}

TEST(CreaseTests, ABorderEdgeIsACreaseAndTheAnswerIsCached) {
    PrcMeshVertex lo;
    PrcMeshVertex hi;
    PrcMeshEdge e;
    e.lo = &lo;
    e.hi = &hi;
    SetEdgeSideIndices(e, 0, 0, 0, 1);
    RkgArray<PrcPt> normals;
    const double degrees = 10;
    std::uint8_t out = 0;
    ASSERT_EQ(IsCreaseEdge(e, normals, &degrees, out), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(e.flags & 6u, 6u);

    // Two sides: the normals at the ends decide, then the cache answers.
    PrcMeshEdge inner;
    inner.lo = &lo;
    inner.hi = &hi;
    SetEdgeSideIndices(inner, 0, 0, 0, 1);
    SetEdgeSideIndices(inner, 1, 0, 3, 4);
    for (const PrcPt& n : {PrcPt(0, 0, 1), PrcPt(0, 0, 1), PrcPt(0, 0, 1), PrcPt(0, 0.05, 1), PrcPt(0, 0, 1)}) {
        normals.Append(n);
    }
    ASSERT_EQ(IsCreaseEdge(inner, normals, &degrees, out), 0);
    EXPECT_EQ(out, 0);
    normals.data[4] = PrcPt(0, 1, 1);
    ASSERT_EQ(IsCreaseEdge(inner, normals, &degrees, out), 0);
    EXPECT_EQ(out, 0);  // cached
    inner.flags = 0;
    ASSERT_EQ(IsCreaseEdge(inner, normals, &degrees, out), 0);
    EXPECT_EQ(out, 1);
}

namespace {

// A vertex with one interior edge: the corners of its two triangles at the
// vertex are 0 and 3, at the edge's other end 1 and 4.
struct OneEdgeVertex {
    PrcMeshVertex v;
    PrcMeshVertex other;
    PrcMeshEdge e;
    PrcEdgeLink end;
    OneEdgeVertex() {
        e.lo = &v;
        e.hi = &other;
        SetEdgeSideIndices(e, 0, 0, 0, 1);
        SetEdgeSideIndices(e, 1, 0, 3, 4);
        v.edges = PrcEdgeLink{&e, &end};
    }
    OneEdgeVertex(const OneEdgeVertex&) = delete;
    OneEdgeVertex& operator=(const OneEdgeVertex&) = delete;
};

}  // namespace

TEST(CreaseTests, MarkSeveralNormalsComparesEveryCornerWithTheFirst) {
    OneEdgeVertex one;
    PrcMeshVertex& v = one.v;
    SetNormalQuantisationBits(10);
    RkgArray<PrcPt> normals;
    for (int i = 0; i < 6; ++i) normals.Append(PrcPt(0, 0, 1));
    ASSERT_EQ(MarkSeveralNormals(v, normals), 0);
    EXPECT_EQ(v.normal.severalNormals, 0);
    normals.data[3] = PrcPt(0, 0.2, 1);
    ASSERT_EQ(MarkSeveralNormals(v, normals), 0);
    EXPECT_EQ(v.normal.severalNormals, 1);
}

// The compact corner normals give back every double bit for bit: float
// values in place, anything floats cannot hold (a computed normal, a NaN, a
// value out of float range or below its smallest step) from the side list.
TEST(CornerNormalStore, GivesBackEveryNormalBitForBit) {
    const double nan = std::nan("");
    struct Case {
        PrcPt n;
        bool inPlace;
    };
    const Case cases[] = {
        {PrcPt(0, 0, 1), true},
        {PrcPt(0.25f, -0.5f, 0.1f), true},
        {PrcPt(-0.0, 0.0, -1), true},
        {PrcPt(0.1, 0, 0), false},  // 0.1 is no float
        {PrcPt(0, 0.6, 0.8), false},
        {PrcPt(nan, 0, 1), false},
        {PrcPt(0, nan, 1), false},
        {PrcPt(1e300, 0, 0), false},
        {PrcPt(0, 1e-50, 1), false},
        {PrcPt(0.5f, 0.5f, 0.5f), true},
    };
    PrcCornerNormals normals;
    normals.Reserve(4);  // also across growth
    std::uint32_t wide = 0;
    for (const Case& c : cases) {
        normals.Push(c.n);
        wide += c.inPlace ? 0 : 1;
    }
    ASSERT_EQ(normals.size, std::size(cases));
    EXPECT_EQ(normals.wide.size, wide);
    for (std::uint32_t i = 0; i < normals.size; ++i) {
        SCOPED_TRACE(i);
        const PrcPt back = normals.At(i);
        EXPECT_EQ(std::memcmp(&back, &cases[i].n, sizeof(PrcPt)), 0);
        EXPECT_EQ(!std::isnan(normals.data[i].x), cases[i].inPlace);
    }
}

TEST(CreaseTests, CompactAndWideNormalsMarkAlike) {
    OneEdgeVertex one;
    PrcMeshVertex& v = one.v;
    PrcMeshEdge& e = one.e;
    SetNormalQuantisationBits(10);
    // The second corner just inside and just outside the match tolerance,
    // as a float and as a double floats cannot hold.
    const double step = GetNormalMatchTolerance();
    for (const double a : {0.5 * step, 2 * step, 0.1 * step + 1e-9, 3 * step + 1e-9}) {
        SCOPED_TRACE(a);
        RkgArray<PrcPt> plain;
        PrcCornerNormals compact;
        for (int i = 0; i < 6; ++i) {
            const PrcPt n = i == 3 ? PrcPt(0, std::sin(a), std::cos(a)) : PrcPt(0, 0, 1);
            plain.Append(n);
            compact.Push(n);
        }
        ASSERT_EQ(MarkSeveralNormals(v, plain), 0);
        const std::uint8_t expected = v.normal.severalNormals;
        EXPECT_EQ(expected, a > step ? 1 : 0);
        v.normal.severalNormals = 7;
        ASSERT_EQ(MarkSeveralNormals(v, compact), 0);
        EXPECT_EQ(v.normal.severalNormals, expected);
        // A crease bound below the angle marks the edge, one above does not.
        for (const double factor : {0.5, 1.5}) {
            const double degrees = a * 180 / 3.14159265358979323846 * factor;
            std::uint8_t fromPlain = 9;
            std::uint8_t fromCompact = 9;
            e.flags = 0;
            ASSERT_EQ(IsCreaseEdge(e, plain, &degrees, fromPlain), 0);
            e.flags = 0;
            ASSERT_EQ(IsCreaseEdge(e, compact, &degrees, fromCompact), 0);
            EXPECT_EQ(fromPlain, factor < 1 ? 1 : 0);
            EXPECT_EQ(fromCompact, fromPlain);
        }
    }
}

// Matches, marks and creases decide as the angle between the normals does,
// also for angles a rounding away from the bound they are held against (the
// match tolerance, the crease angle), for unnormalised normals and ones on
// the axes.
TEST(CreaseTests, MatchesMarksAndCreasesFollowTheAngleRightAtTheirBounds) {
    PoolScope scope;
    SetNormalQuantisationBits(10);
    OneEdgeVertex one;
    PrcMeshVertex& v = one.v;
    PrcMeshEdge& e = one.e;
    std::mt19937 random(9127);
    std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
    const double tolerance = GetNormalMatchTolerance();
    const double offsets[] = {0, 1e-16, -1e-16, 1e-14, -1e-14, 1e-13, -1e-13, 1e-12, -1e-12, 3e-12, -3e-12, 1e-6, -1e-6};
    const double creases[] = {0, 0.5, 10, 35, 90, 179, 180, 200};
    const auto turned = [&](const PrcPt& r, double angle) {
        // r turned by angle about an axis across it.
        PrcPt u = r;
        u.Normalize();
        PrcPt p = Cross(u, PrcPt(coordinate(random), coordinate(random), coordinate(random)));
        p.Normalize();
        return std::cos(angle) * u + std::sin(angle) * p;
    };
    std::uint32_t above = 0;
    std::uint32_t below = 0;
    for (int i = 0; i < 3000; ++i) {
        PrcPt r(coordinate(random), coordinate(random), coordinate(random));
        if (i % 10 == 0) {
            r = PrcPt(0, 0, i % 20 == 0 ? 1 : -1);
        }
        if (r.Normalize() != 0) {
            continue;
        }
        const double offset = offsets[i % std::size(offsets)];
        const double degrees = creases[(i / std::size(offsets)) % std::size(creases)];
        const double threshold = degrees * 3.14159265358979323846 / 180;
        const double scale = i % 7 == 0 ? 2.0 : 1.0;
        SCOPED_TRACE(::testing::Message() << "i=" << i << " offset=" << offset << " degrees=" << degrees);

        // The several-normals mark and the crease, against the match
        // tolerance and the crease angle.
        for (const double bound : {tolerance, threshold}) {
            const PrcPt n = scale * turned(r, bound * (1 + offset) + offset);
            RkgArray<PrcPt> normals;
            for (const PrcPt& c : {r, r, r, n, r, r}) {
                normals.Append(c);
            }
            double angle = 0;
            ASSERT_EQ(AngleBetween(r, n, angle), 0);
            ASSERT_EQ(MarkSeveralNormals(v, normals), 0);
            EXPECT_EQ(v.normal.severalNormals, angle > tolerance ? 1 : 0) << angle - tolerance;
            e.flags = 0;
            std::uint8_t crease = 9;
            ASSERT_EQ(IsCreaseEdge(e, normals, &degrees, crease), 0);
            EXPECT_EQ(crease, angle > threshold ? 1 : 0) << angle - threshold;
            (angle > bound ? above : below) += 1;
        }

        // A second corner of a vertex with several normals refers to the
        // first when within the tolerance of its rebuilt normal.
        const PrcPt p0(0, 0, 0);
        const PrcPt p1(1, 0, 0);
        const PrcPt p2(0, 1, 0);
        PrcMeshVertex vertex;
        vertex.normal.severalNormals = 1;
        PrcByteBitStream bits;
        RkgArray<std::uint16_t> codes;
        PrcPt first;
        ASSERT_EQ(EncodeVertexNormal(vertex.normal, 0, p0, p1, p2, r, bits, codes, first), 0);
        const PrcPt n = scale * turned(first, tolerance * (1 + offset) + offset);
        double angle = 0;
        ASSERT_EQ(AngleBetween(n, first, angle), 0);
        PrcPt second;
        ASSERT_EQ(EncodeVertexNormal(vertex.normal, 1, p0, p1, p2, n, bits, codes, second), 0);
        ASSERT_NE(vertex.normal.next, nullptr);
        EXPECT_EQ(vertex.normal.next->referenceIndex != kPrcNone, angle < tolerance) << angle - tolerance;
    }
    // Both sides of the bounds are met.
    EXPECT_GT(above, 1500u);
    EXPECT_GT(below, 1500u);
}

// ---- texture coordinates

struct UVTriangle {
    PrcMeshVertex a, b, d;
    PrcMeshEdge ab, ad;
};

PrcUVNode* List(std::vector<PrcUVNode>& store, std::initializer_list<std::pair<double, double>> layers) {
    PrcUVNode* first = nullptr;
    PrcUVNode** tail = &first;
    for (auto [u, v] : layers) {
        PrcUVNode* n = nullptr;
        GetCurrentMeshPools()->AllocUVNode(n);
        SetUVNode(*n, u, v);
        n->next = nullptr;
        *tail = n;
        tail = &n->next;
    }
    (void)store;
    return first;
}

void SetCorners(UVTriangle& tri, std::uint32_t t, PrcUVNode* a, PrcUVNode* b, PrcUVNode* d) {
    tri.ab = PrcMeshEdge{};
    tri.ab.lo = &tri.a;
    tri.ab.hi = &tri.b;
    SetEdgeSide(tri.ab, t, 0, 0, 1, a, b, 0, nullptr, nullptr);
    tri.ad = PrcMeshEdge{};
    tri.ad.lo = &tri.a;
    tri.ad.hi = &tri.d;
    SetEdgeSide(tri.ad, t, 0, 0, 2, a, d, 0, nullptr, nullptr);
}

TEST(CornerUVCoding, SetsAreEqualWithinTheRelativeTolerance) {
    PoolScope scope;
    std::vector<PrcUVNode> store;
    EXPECT_TRUE(UVListsEqual(List(store, {{1.0, 0.5}}), List(store, {{1.0 + 1e-9, 0.5}})));
    EXPECT_FALSE(UVListsEqual(List(store, {{1.0, 0.5}}), List(store, {{1.0 + 1e-6, 0.5}})));
    EXPECT_FALSE(UVListsEqual(List(store, {{1.0, 0.5}}), List(store, {{1.0, 0.5}, {0, 0}})));
}

TEST(CornerUVCoding, ReusedCornersCodeAsBitsAndIndicesAndNewOnesAsRawValues) {
    PoolScope scope;
    std::vector<PrcUVNode> store;
    UVTriangle tri;
    PrcCodedDoubleArray array;
    SetCorners(tri, 0, List(store, {{0.1, 0.2}}), List(store, {{0.3, 0.4}}), List(store, {{0.5, 0.6}}));
    ASSERT_EQ(EncodeCornerUV(array, &tri.a, &tri.b, &tri.d, tri.ab, tri.ad, 0), 0);
    EXPECT_EQ(array.values.size, 6u);
    EXPECT_EQ(array.values.data[2], 0.3);  // step 0: no prediction
    SetCorners(tri, 1, List(store, {{0.1, 0.2}}), List(store, {{0.3, 0.4}}), List(store, {{0.5, 0.6}}));
    ASSERT_EQ(EncodeCornerUV(array, &tri.a, &tri.b, &tri.d, tri.ab, tri.ad, 1), 0);
    EXPECT_EQ(array.values.size, 6u);
    EXPECT_EQ(array.references.size, 3u);
    array.reuseBits.FlushBits();
    EXPECT_EQ(array.reuseBits.words.data[0], 0b111000u);

    // The decoder rebuilds both triangles' coordinates and the same sets.
    UVTriangle decoded;
    std::uint32_t indexCursor = 0;
    std::uint32_t valueCursor = 0;
    RkgArray<double> out;
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(DecodeCornerUV(array, &decoded.a, &decoded.b, &decoded.d, 1, indexCursor, valueCursor, out), 0);
    }
    const std::vector<double> expected = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    EXPECT_EQ(std::vector<double>(out.data, out.data + out.size), expected);
    // Out of bits: an error, not a read past the buffer.
    EXPECT_EQ(DecodeCornerUV(array, &decoded.a, &decoded.b, &decoded.d, 1, indexCursor, valueCursor, out), -1);
}

TEST(CornerUVCoding, PredictionsFollowTheKnownCornersWithAStep) {
    PoolScope scope;
    std::vector<PrcUVNode> store;
    UVTriangle tri;
    PrcCodedDoubleArray array;
    array.step = 0.5;
    // Triangle 0: all new; triangle 1: A and B known, D predicted from their mean.
    SetCorners(tri, 0, List(store, {{1.0, 2.0}}), List(store, {{3.0, 4.0}}), List(store, {{5.0, 6.0}}));
    ASSERT_EQ(EncodeCornerUV(array, &tri.a, &tri.b, &tri.d, tri.ab, tri.ad, 0), 0);
    EXPECT_EQ(array.values.data[0], 1.0);  // no known corner: predicted 0
    EXPECT_EQ(array.values.data[2], 2.0);  // 3 - 1, predicted from A decoded before
    SetCorners(tri, 1, List(store, {{1.0, 2.0}}), List(store, {{3.0, 4.0}}), List(store, {{2.5, 3.5}}));
    tri.d.uvSets = nullptr;
    ASSERT_EQ(EncodeCornerUV(array, &tri.a, &tri.b, &tri.d, tri.ab, tri.ad, 1), 0);
    ASSERT_EQ(array.values.size, 8u);
    EXPECT_EQ(array.values.data[6], 0.5);   // 2.5 - mean(1, 3)
    EXPECT_EQ(array.values.data[7], 0.5);   // 3.5 - mean(2, 4)
    ASSERT_EQ(EncodeCodedDoubleArray(array), 0);
    array.reuseBits.FlushBits();

    UVTriangle decoded;
    std::uint32_t indexCursor = 0;
    std::uint32_t valueCursor = 0;
    RkgArray<double> out;
    ASSERT_EQ(DecodeCornerUV(array, &decoded.a, &decoded.b, &decoded.d, 1, indexCursor, valueCursor, out), 0);
    decoded.d.uvSets = nullptr;
    ASSERT_EQ(DecodeCornerUV(array, &decoded.a, &decoded.b, &decoded.d, 1, indexCursor, valueCursor, out), 0);
    const std::vector<double> expected = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 2.5, 3.5};
    EXPECT_EQ(std::vector<double>(out.data, out.data + out.size), expected);
}

TEST(CornerUVCoding, TwoLayersRoundTripAsOneSetPerCorner) {
    PoolScope scope;
    std::vector<PrcUVNode> store;
    UVTriangle tri;
    PrcCodedDoubleArray array;
    SetCorners(tri, 0, List(store, {{0.1, 0.2}, {9, 8}}), List(store, {{0.3, 0.4}, {7, 6}}),
               List(store, {{0.5, 0.6}, {5, 4}}));
    ASSERT_EQ(EncodeCornerUV(array, &tri.a, &tri.b, &tri.d, tri.ab, tri.ad, 0), 0);
    SetCorners(tri, 1, List(store, {{0.1, 0.2}, {9, 8}}), List(store, {{0.3, 0.4}, {1, 1}}),
               List(store, {{0.5, 0.6}, {5, 4}}));
    ASSERT_EQ(EncodeCornerUV(array, &tri.a, &tri.b, &tri.d, tri.ab, tri.ad, 1), 0);
    ASSERT_EQ(array.references.size, 2u);
    array.reuseBits.FlushBits();

    UVTriangle decoded;
    std::uint32_t indexCursor = 0;
    std::uint32_t valueCursor = 0;
    RkgArray<double> out;
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(DecodeCornerUV(array, &decoded.a, &decoded.b, &decoded.d, 2, indexCursor, valueCursor, out), 0);
    }
    const std::vector<double> expected = {0.1, 0.2, 9, 8, 0.3, 0.4, 7, 6, 0.5, 0.6, 5, 4,
                                          0.1, 0.2, 9, 8, 0.3, 0.4, 1, 1, 0.5, 0.6, 5, 4};
    EXPECT_EQ(std::vector<double>(out.data, out.data + out.size), expected);
    // B holds two sets of two layers each, as the encoder's B does.
    ASSERT_NE(decoded.b.uvSets, nullptr);
    ASSERT_NE(decoded.b.uvSets->next, nullptr);
    EXPECT_EQ(decoded.b.uvSets->next->uvList->next->u, 1.0);
}

}  // namespace
