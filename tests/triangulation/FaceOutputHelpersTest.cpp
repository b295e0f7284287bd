// The small helpers the face output relies on: normal flips, index triples and
// the line-style transparency lookup.

#include <gtest/gtest.h>

#include <cmath>

#include "session/RkStepSession.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/TriangleIndices.h"
#include "triangulation/face/LineStyleTransparency.h"
#include "visual/styles/RkCategory1LineStyle.h"

// AddNormal returns the offset of the first coordinate, not a count of normals: the second normal
// gets 3, and flipping it must change entries 3 to 5 and leave 0 to 2 alone.
TEST(RkNormalizedPoolOfPoints, FlipNormalNegatesOneTripleAndChecksItsIndices) {
    RkNormalizedPoolOfPoints pool;
    pool.AddNormal(1.0f, -2.0f, 3.0f);
    const std::uint32_t second = pool.AddNormal(0.0f, 0.5f, -0.25f);
    pool.FlipNormal(second);
    const float expected[] = {1.0f, -2.0f, 3.0f, -0.0f, -0.5f, 0.25f};
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(pool.NormalCoordinates.data[i], expected[i]) << i;
    }
    // EXPECT_EQ treats 0.0 and -0.0 as equal, so only the sign bit proves that the zero was
    // negated too.
    EXPECT_TRUE(std::signbit(pool.NormalCoordinates.data[3]));
    // A triple reaching past the array is refused and changes nothing.
    EXPECT_THROW(pool.FlipNormal(4), RkStrongAssertFailed);
    // Offset 4 would need entries 4, 5 and 6 of an array of six. Had the flip begun before the
    // check, entry 4 would now read 0.5.
    EXPECT_EQ(pool.NormalCoordinates.data[4], -0.5f);
    EXPECT_EQ(pool.NormalCoordinates.data[5], 0.25f);
}

TEST(IndexTriple, AssignmentCopiesAllThreeAndSurvivesSelfAssignment) {
    IndexTriple source;
    source.values[0] = 7;
    source.values[1] = 8;
    source.values[2] = 0xFFFFFFFF;
    IndexTriple target;
    target = source;
    EXPECT_EQ(target.values[0], 7u);
    EXPECT_EQ(target.values[1], 8u);
    EXPECT_EQ(target.values[2], 0xFFFFFFFFu);
    // The reference makes source and destination the same object, so the operator really runs on
    // itself.
    IndexTriple& alias = target;
    target = alias;
    EXPECT_EQ(target.values[1], 8u);
}

TEST(LineStyleTransparency, ReadsTheSessionTableAndIsOpaqueOutsideIt) {
    // This has to come before StartSession, as it covers the lookup with no session to ask.
    EXPECT_EQ(LineStyleTransparency(RkGraphics(0, 0, 1)), 0xFF) << "no session";
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    {
        const float rgb[3] = {0.5f, 0.2f, 0.2f};
        RkStepSession& session = *palvex::detail::CurrentSession();
        const std::uint16_t plain = session.FindOrAddLineStyle(rgb, 0.5f, nullptr);
        RkCategory1LineStyle seeThrough;
        seeThrough.SetTransparency(128);
        const std::uint16_t translucent = session.LineStyles().FindOrAdd(seeThrough, nullptr);
        // If both styles shared one index, the first two cases below would expect 255 and 128 from
        // the same entry.
        ASSERT_NE(plain, translucent);

        const struct {
            std::uint16_t index;
            std::uint8_t expected;
        } cases[] = {
            {plain, 255},
            {translucent, 128},
            {static_cast<std::uint16_t>(translucent + 1), 0xFF},
            {RkGraphics::kNoIndex, 0xFF},
        };
        // An index that names no style, be it one past the translucent entry or kNoIndex, must
        // answer 0xFF, the same value as the opaque style.
        for (const auto& c : cases) {
            EXPECT_EQ(LineStyleTransparency(RkGraphics(0, c.index, 1)), c.expected) << c.index;
        }
    }
    EndSession();
}
