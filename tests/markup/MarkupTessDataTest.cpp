// The markup buffer's point and polyline entries: code words, float counts
// and floats in entry order.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "markup/RkMarkupTessData.h"

namespace {

// Fills one buffer step by step and compares its code and float arrays with exact contents. Each
// primitive adds two code words, while its coordinates go to the separate float array.
std::vector<std::uint32_t> Codes(const RkMarkupTessData& buffer) {
    return std::vector<std::uint32_t>(buffer.Codes().data, buffer.Codes().data + buffer.Codes().size);
}

TEST(MarkupTessData, PrimitivesWriteTheirCodeThenTheirFloatCount) {
    RkMarkupTessData buffer;
    buffer.BeginPolyLine();
    buffer.EndPolyLine();
    EXPECT_EQ(Codes(buffer), (std::vector<std::uint32_t>{0x00000000, 0}));

    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Point3(1, 2, 3));
    // The first point took floats 0 to 2, so the second starts at 3.
    EXPECT_EQ(buffer.AddPolyLinePoint(4.0f, 5.0f, 6.0f), 3u) << "index of the point's first float";
    buffer.AddPolyLinePoint(Point3(0.1, 0, 0));
    // Three points of three floats are pending; EndPolyLine turns them into the count and starts
    // again from zero.
    EXPECT_EQ(buffer.PendingFloatCount(), 9u);
    buffer.EndPolyLine();
    EXPECT_EQ(buffer.PendingFloatCount(), 0u);

    buffer.BeginPoints();
    buffer.AddPoint(Point3(7, 8, 9));
    buffer.EndPoints();
    // Read in pairs: the empty polyline, the polyline with 9 floats, the point with 3. Together
    // that makes 12 floats.
    EXPECT_EQ(Codes(buffer), (std::vector<std::uint32_t>{0, 0, 0, 9, 0x05E00000, 3}));
    ASSERT_EQ(buffer.Floats().size, 12u);
    EXPECT_EQ(buffer.Floats().data[0], 1.0f);
    EXPECT_EQ(buffer.Floats().data[5], 6.0f);
    EXPECT_EQ(buffer.Floats().data[6], 0.1f) << "rounded to the nearest float";
    EXPECT_EQ(buffer.Floats().data[11], 9.0f);

    const RkMarkupTessData copy(buffer);
    // Changes only the original, after the copy was taken.
    buffer.BeginPoints();
    EXPECT_EQ(copy.Codes().size, 6u) << "the copy has arrays of its own";
    EXPECT_EQ(copy.Floats().size, 12u);
}

}  // namespace
