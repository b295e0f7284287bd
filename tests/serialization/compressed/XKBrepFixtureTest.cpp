// The compressed body of brep_compressed.prc, written by an independent
// writer: two bicubic B-spline patches without loops in one open shell.
// The body is taken from the inflated geometry section (its type code 156
// sits at bit 70) and read through ReadCompressedBrep.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "support/CountingAllocator.h"
#include "support/BrepCompressedFixture.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

// Start of the body in bits, not bytes. BodyBits subtracts it from the section's length in
// unsigned arithmetic, so it must not pass the section's end or the difference wraps.
constexpr std::uint32_t kBodyBit = palvex::test::kBrepCompressedBodyBit;

// The section's bits from `from` on, as bytes.
std::vector<std::uint8_t> BitsFrom(const std::vector<std::uint8_t>& bytes, std::uint32_t from, std::uint32_t count) {
    // Rounds up to whole bytes: 10 bits need (10 + 7) / 8 = 2. The zero fill matters because the
    // loop only ever sets bits, so the unused tail bits stay 0.
    std::vector<std::uint8_t> out((count + 7) / 8, 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t bit = from + i;
        // Bits count from the most significant end: bit 70 lies in byte 8 and is reached by a
        // shift of 7 - 6 = 1. The index is unchecked, so from + count must stay within the data.
        if (((bytes[bit / 8] >> (7 - bit % 8)) & 1) != 0) {
            out[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
        }
    }
    return out;
}

// One read with all it depends on. Members are initialised in declaration order, so bytes is
// filled before stream takes its address and current exists before record takes its pointer; keep
// that order.
struct BodyRead {
    explicit BodyRead(std::vector<std::uint8_t> data)
        : bytes(std::move(data)), context(8137), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1),
          current(new RkTopoContext()), record(RkTopoContextRecord::kRead, current.GetPointer()) {
        stream.SetReadContext(&context);
        context.GeometryReferences().SetCurrentRecord(&record);
    }
    // The record is destroyed before the context, being declared after it, so the context must let
    // go of the pointer first.
    ~BodyRead() { context.GeometryReferences().SetCurrentRecord(nullptr); }
    std::uint32_t Read() { return ReadCompressedBrep(stream, *body); }

    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
    RkgCountedPtr<RkTopoContext> current;
    RkTopoContextRecord record;
    RkgCountedPtr<RkBrepData> body = RkgCountedPtr<RkBrepData>(new RkBrepData());
};

// Tolerance and epsilon are set through free functions, outside any object, so a read can leave
// them changed for the next test; TearDown puts them back.
class XKBrepFixtureTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetXKToleranceState(0.0);
        SetXKEpsilon(1e-9);
    }
    const std::vector<std::uint8_t> section = palvex::test::BrepCompressedGeometrySection();
    std::uint32_t BodyBits() const { return static_cast<std::uint32_t>(section.size() * 8) - kBodyBit; }
};

TEST_F(XKBrepFixtureTest, TheTypeCodeSitsBeforeTheBody) {
    // PRC stores an unsigned integer as groups of a set bit and eight value bits, closed by a
    // clear bit: 156 fits one group and takes 1 + 8 + 1 = 10 bits.
    const std::vector<std::uint8_t> code = BitsFrom(section, 70, 10);
    RkDeserializationContext context(8137);
    RkDeserialization stream(code.data(), static_cast<std::uint32_t>(code.size()), 1);
    stream.SetReadContext(&context);
    std::uint32_t value = 0;
    ASSERT_EQ(stream.ReadUnsignedInteger(value), 1u);
    EXPECT_EQ(value, 156u);
}

// Checks the body from its header down to the control points. Coordinates are compared within
// 2e-5, a fifth of the 1e-4 the context holds after the read; knots and tolerance are compared as
// doubles.
TEST_F(XKBrepFixtureTest, TheTwoPatchesReadWithinTwoHundredthsOfTheTolerance) {
    BodyRead r(BitsFrom(section, kBodyBit, BodyBits()));
    ASSERT_EQ(r.Read(), 1u);
    EXPECT_EQ(r.stream.GetStatus(), 0u);
    RkXKDeserialization& xk = r.stream.XKDeserialization();
    EXPECT_EQ(xk.indexWidth, 1u);
    EXPECT_EQ(xk.firstOtherVertex, 0u);
    EXPECT_EQ(xk.firstOtherEdge, 0u);
    RkBrepData& body = *r.body;
    // The same pointer shows that the body took the context of the current record and did not make
    // its own.
    ASSERT_EQ(body.TopoContext().GetPointer(), r.current.GetPointer());
    EXPECT_DOUBLE_EQ(r.current->GetTolerance(), 1e-4);
    EXPECT_EQ(r.current->GetNoSwapFlag(), 1u);
    ASSERT_EQ(body.Connexes().size, 1u);
    ASSERT_EQ(body.Connexes().data[0]->Shells().size, 1u);
    const RkShell& shell = *body.Connexes().data[0]->Shells().data[0];
    EXPECT_FALSE(shell.IsClosed()) << "a sheet of two patches without loops is open";
    ASSERT_EQ(shell.Faces().size, 2u);
    for (std::uint32_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(shell.FaceOrientations().data[f], 1u);
        const RkFace& face = *shell.Faces().data[f];
        EXPECT_EQ(face.Loops().size, 0u);
        const auto* patch = dynamic_cast<const RkgBSplineSurface*>(face.Surface().GetPointer());
        ASSERT_NE(patch, nullptr);
        EXPECT_FALSE(patch->IsRational());
        EXPECT_FALSE(patch->IsPeriodic(1));
        EXPECT_FALSE(patch->IsPeriodic(0));
        RkgArray<Point3> points;
        RkgArray<double> weights;
        RkgArray<double> uKnots;
        RkgArray<double> vKnots;
        RkgArray<std::uint32_t> uMults;
        RkgArray<std::uint32_t> vMults;
        std::uint32_t uDegree = 0;
        std::uint32_t vDegree = 0;
        std::uint32_t uCount = 0;
        std::uint32_t vCount = 0;
        // GetDefinition answers 0 on success, unlike the stream reads, which answer 1.
        ASSERT_EQ(patch->GetDefinition(points, weights, uKnots, vKnots, uMults, vMults, &uDegree, &vDegree, &uCount,
                                       &vCount),
                  0);
        EXPECT_EQ(uDegree, 3u);
        EXPECT_EQ(vDegree, 3u);
        ASSERT_EQ(uCount, 4u);
        ASSERT_EQ(vCount, 4u);
        for (const auto* knots : {&uKnots, &vKnots}) {
            ASSERT_EQ(knots->size, 2u);
            EXPECT_DOUBLE_EQ(knots->data[0], 0.0);
            EXPECT_DOUBLE_EQ(knots->data[1], 1.0);
        }
        // Degree 3 with 4 control points needs 4 + 3 + 1 = 8 knots in each direction, here two end
        // knots of multiplicity 4.
        for (const auto* mults : {&uMults, &vMults}) {
            ASSERT_EQ(mults->size, 2u);
            EXPECT_EQ(mults->data[0], 4u);
            EXPECT_EQ(mults->data[1], 4u);
        }
        ASSERT_EQ(points.size, 16u);
        for (std::uint32_t i = 0; i < 4; ++i) {
            for (std::uint32_t j = 0; j < 4; ++j) {
                // Only the four inner points leave the plane z = 0; the second patch mirrors the
                // first downwards.
                const double h = (i == 1 || i == 2) && (j == 1 || j == 2) ? 0.1875 : 0.0;
                // j runs fastest. For f = 1, i = 2, j = 1 this is point 9, expected at (5/3, 1/3,
                // -0.1875): the second patch starts at x = 1, where the first ends.
                const Point3& p = points.data[4 * i + j];
                EXPECT_NEAR(p.x, f + i / 3.0, 2e-5) << i << j;
                EXPECT_NEAR(p.y, j / 3.0, 2e-5) << i << j;
                EXPECT_NEAR(p.z, f == 0 ? h : -h, 2e-5) << i << j;
            }
        }
    }
}

TEST_F(XKBrepFixtureTest, TheBodyEndingAtAnyByteFailsWithAStatusAndBoundedMemory) {
    // The body's own bits: what a whole read consumes.
    std::uint32_t used = 0;
    {
        BodyRead whole(BitsFrom(section, kBodyBit, BodyBits()));
        ASSERT_EQ(whole.Read(), 1u);
        // Bits handed in minus bits left over gives the bits the read consumed, without whatever
        // follows the body in the section.
        used = BodyBits() - static_cast<std::uint32_t>(whole.stream.GetInput()->BitsLeft(~std::uint64_t{0}));
    }
    // More than 1000 bits means at least 126 bytes, so the loop below has that many cuts to try.
    ASSERT_GT(used, 1000u);
    const std::vector<std::uint8_t> body = BitsFrom(section, kBodyBit, used);
    {
        BodyRead exact(body);
        EXPECT_EQ(exact.Read(), 1u) << "the body alone reads";
    }
    // Data that end at any byte before the last lack bits the read needs.
    // (Zero bits after a cut inside a byte may read as another body: the
    // width and counts that follow the tolerance all read 0.)
    for (std::size_t size = 0; size < body.size(); ++size) {
        SCOPED_TRACE(size);
        BodyRead r(std::vector<std::uint8_t>(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(size)));
        // The trace count is compared with its value before the read, since earlier failures have
        // already raised it.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        // Created after the reader, so the input copy is already allocated and the 64 KiB bound
        // (65536 bytes) applies to blocks requested from here on.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(r.Read(), 0u);
        EXPECT_NE(r.stream.GetStatus(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        EXPECT_LE(watch.Largest(), std::size_t{64} << 10);
        // A failed read must also take down its face sense map, or the next read would find it.
        EXPECT_EQ(GetFaceSenseMap(), nullptr);
    }
}

}  // namespace
