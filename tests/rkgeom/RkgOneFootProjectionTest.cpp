// The one-foot projection gives the parameters of the first record that the
// projection of every foot gives, with its status, bit for bit: over planes
// placed, scaled and bounded, the curved kinds whose points have several
// feet, and points on, off and far off the surfaces.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

// Stricter than ==, which takes 0.0 and -0.0 as equal, and unlike it also true for two NaNs with
// the same bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct SurfaceCase {
    std::string name;
    RkgCountedPtr<RkgSurface> surface;
};

RkgAxis2Placement Frame(const Point3& origin, const Point3& x, const Point3& y) {
    RkgAxis2Placement frame;
    // EXPECT and not ASSERT, because a fatal assertion returns from the function without a value
    // and so cannot be used in one that returns something.
    EXPECT_EQ(frame.Initialize(origin, x, y, 0), 0);
    return frame;
}

// Builds eight surfaces, five of them planes. The totals at the end of the test rest on these
// numbers, so a surface added here changes them.
std::vector<SurfaceCase> Surfaces() {
    std::vector<SurfaceCase> out;
    const auto plane = [&](const std::string& name, const RkgAxis2Placement& frame) {
        RkgCountedPtr<RkgSurface> s;
        EXPECT_EQ(MakePlane(frame, s), 0);
        out.push_back({name, s});
        return s;
    };
    plane("plane z = 0", RkgAxis2Placement());
    plane("plane tilted and moved", Frame(Point3(1, 2, 3), Point3(0.6, 0.8, 0), Point3(0, 0, 1)));
    {
        // The lambda has already put the surface into the list and s shares it, so the domain set
        // here, like the transforms below, applies to the list's entry.
        const RkgCountedPtr<RkgSurface> s =
            plane("plane bounded", Frame(Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 1, 0)));
        EXPECT_EQ(s->SetDomain(Box2(Point2(-2, -1), Point2(3, 4))), 0);
    }
    {
        const RkgCountedPtr<RkgSurface> s =
            plane("plane scaled uniformly", Frame(Point3(-1, 0, 2), Point3(0, 1, 0), Point3(0, 0, 1)));
        const Point3 scale(2.5, 2.5, 2.5);
        EXPECT_EQ(s->Transform(Frame(Point3(0.5, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)), &scale), 0);
    }
    {
        // Not a similarity: no closed form.
        const RkgCountedPtr<RkgSurface> s = plane("plane stretched", RkgAxis2Placement());
        const Point3 scale(1.0, 3.0, 1.0);
        EXPECT_EQ(s->Transform(RkgAxis2Placement(), &scale), 0);
    }
    {
        RkgCountedPtr<RkgSurface> s;
        EXPECT_EQ(MakeCylinder(Frame(Point3(0, 1, 0), Point3(0, 0, 1), Point3(1, 0, 0)), 1.5, s), 0);
        out.push_back({"cylinder", s});
    }
    {
        RkgCountedPtr<RkgSurface> s;
        EXPECT_EQ(MakeSphere(RkgAxis2Placement(), 2.0, s), 0);
        out.push_back({"sphere", s});
    }
    {
        RkgCountedPtr<RkgSurface> s;
        EXPECT_EQ(MakeTorus(RkgAxis2Placement(), 5.0, 1.0, s), 0);
        out.push_back({"torus", s});
    }
    return out;
}

TEST(RkgOneFootProjection, KeepsTheFirstRecordOfEveryFootBitForBit) {
    // The fixed seed repeats the same points on each run, so a failure can be found again by its
    // surface and round.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> coordinate(-12.0, 12.0);
    const double tolerance = 1e-6;
    std::uint32_t alone = 0;
    std::uint32_t compared = 0;
    for (const SurfaceCase& c : Surfaces()) {
        ASSERT_FALSE(c.surface.IsNull()) << c.name;
        // A cast to a reference throws if the surface is of another kind, so no case is skipped
        // silently.
        const auto& surface = dynamic_cast<const RkgParamSurface&>(*c.surface);
        for (int round = 0; round < 400; ++round) {
            Point3 point(coordinate(random), coordinate(random), coordinate(random));
            if (round % 3 == 0) {
                // On the surface, at parameters inside its domain.
                const Box2 domain = surface.GetDomain();
                // The fraction runs from 0 to 1 in sixths, so both ends of the domain are hit; v
                // does the same in quarters. In round 3 the bounded plane gives u = -2 + 5 * 3/6 =
                // 0.5 and v = -1 + 5 * 3/4 = 2.75. A direction with no usable bounds takes a
                // random coordinate.
                const double u = std::isfinite(domain.min.x) && domain.max.x - domain.min.x < 1e6
                                     ? domain.min.x + (domain.max.x - domain.min.x) * (round % 7) / 6.0
                                     : coordinate(random);
                const double v = std::isfinite(domain.min.y) && domain.max.y - domain.min.y < 1e6
                                     ? domain.min.y + (domain.max.y - domain.min.y) * (round % 5) / 4.0
                                     : coordinate(random);
                ASSERT_EQ(surface.Evaluate(Point2(u, v), 0, &tolerance, 1, &point), 0) << c.name;
            }
            // Round 1 is not a multiple of 3, so the NaN is not replaced by a surface point. Each
            // surface gets exactly one such point.
            if (round == 1) {
                point.y = std::numeric_limits<double>::quiet_NaN();
            }
            RkgArray<SurfaceProjectionResult> records;
            const std::int32_t projected = surface.ProjectPoint(point, 1, nullptr, &tolerance, 0, records);
            // The -7 values are markers: a call that does not answer alone must leave them as they
            // are. Since one starts as true, the call also has to clear it itself.
            Point2 uv(-7.0, -7.0);
            bool one = true;
            const std::int32_t status = surface.ProjectPointToOneFoot(point, &tolerance, uv, one);
            const std::string where = c.name + ", round " + std::to_string(round);
            if (one) {
                ++alone;
                ASSERT_EQ(status, 0) << where;
                ASSERT_EQ(projected, 0) << where;
                // Checked with ASSERT because the next lines read the first record.
                ASSERT_EQ(records.size, 1u) << where;
                EXPECT_TRUE(SameBits(uv.x, records.data[0].uv.x) && SameBits(uv.y, records.data[0].uv.y))
                    << where << ": (" << uv.x << ", " << uv.y << ") against (" << records.data[0].uv.x << ", "
                    << records.data[0].uv.y << ")";
            } else if (status == RkgStatusNotOffered) {
                // The projection searches instead; nothing to compare.
            } else {
                // Here the short way gave no parameters but did settle the status, which must
                // match the full projection. A status of 0 then means several records or none, as
                // a single one should have been answered alone.
                EXPECT_EQ(status, projected) << where;
                if (status == 0) {
                    EXPECT_NE(records.size, 1u) << where;
                }
                EXPECT_TRUE(SameBits(uv.x, -7.0) && SameBits(uv.y, -7.0)) << where << ": parameters written";
            }
            ++compared;
        }
    }
    // Each round counts whichever branch it took, so this fails if a surface or a round drops out.
    EXPECT_EQ(compared, 8u * 400u);
    // The planes (four with a closed form) answer alone every time but for
    // the NaN point.
    EXPECT_GE(alone, 4u * 399u);
}

}  // namespace
