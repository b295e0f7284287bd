// Kit lines back to RKGEOM: the same points at the same kit parameters.

#include <gtest/gtest.h>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkLineConversion.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

// Expected points come from the kit line's own EvaluatePoint at the same t, so the rows hold
// however CreateLine treats a direction of length 2, 1 or sqrt 2. The two cases after the loop
// check refusals, and both must leave the output pointer null.
TEST(IwRkLineConversion, LinesComeBackPointForPointOverTheirInterval) {
    IwContext context{0, 0, 0, 0};
    const struct {
        std::uint32_t dimension;
        IwVector3d origin, direction;
        IwExtent1d interval;
    } rows[] = {
        {3, {1, 2, 3}, {0, 0, 2}, {-1.5, 4}},
        {3, {0, 0, 0}, {0.6, -0.8, 0}, {10, 11}},
        {2, {5, -1, 0}, {1, 1, 0}, {0, 3}},
    };
    for (const auto& row : rows) {
        // The interval minima -1.5, 10 and 0 differ, so the trace names the failing row.
        SCOPED_TRACE(row.interval.min);
        IwLine* line = nullptr;
        ASSERT_EQ(IwLine::CreateLine(&context, row.dimension, row.origin, row.direction, row.interval, line), 1000u);
        RkgCountedPtr<RkgCurve> out;
        ASSERT_EQ(ConvertKitLineToRkg(line, out), 0);
        ASSERT_FALSE(out.IsNull());
        EXPECT_EQ(out->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
        const Interval range = out->GetInterval();
        // Both ends are compared exactly: the conversion has to hand the kit interval on without
        // rounding it.
        EXPECT_EQ(range.min, row.interval.min);
        EXPECT_EQ(range.max, row.interval.max);
        const double tolerance = 5e-9;
        for (int i = 0; i <= 4; ++i) {
            // Five samples with both ends: for [-1.5, 4] they are -1.5, -0.125, 1.25, 2.625 and 4.
            const double t = row.interval.min + (row.interval.max - row.interval.min) * i / 4;
            IwVector3d expected{};
            ASSERT_EQ(line->EvaluatePoint(t, expected), 1000u);
            Point3 p;
            ASSERT_EQ(out->Evaluate(t, 0, &tolerance, 1, &p), 0);
            EXPECT_NEAR(p.x, expected.x, 1e-12);
            EXPECT_NEAR(p.y, expected.y, 1e-12);
            EXPECT_NEAR(p.z, expected.z, 1e-12);
        }
        line->Destroy(1);
    }
    RkgCountedPtr<RkgCurve> none;
    EXPECT_EQ(ConvertKitLineToRkg(nullptr, none), 200);
    EXPECT_TRUE(none.IsNull());
    // Another kind is not a line: a kit curve of an RKGEOM segment.
    RkgCountedPtr<RkgCurve> segment;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 0, 0), 3, segment), 0);
    IwCurve* adapter = nullptr;
    ASSERT_EQ(ConvertRkgCurveToKit(segment, false, &adapter), 0);
    // The adapter is a valid curve of another kind, so its status 20 is told apart from the 200
    // for a null line.
    EXPECT_EQ(ConvertKitLineToRkg(adapter, none), 20);
    EXPECT_TRUE(none.IsNull());
    adapter->Destroy(1);
}

}  // namespace
