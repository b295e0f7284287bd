// Lines and planes decide once whether their closed form may answer a call;
// that decision is state kept in the object. Its faults would be a first
// call that answers otherwise than the later ones, a copy that keeps the
// decision of its source after its own map or frame changed, and a change to
// a copy that reaches the source.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

using rkgtest::Near;

namespace {

bool Same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

const double kLineParameters[] = {0.0, 0.3, 2.5, 5.0, std::nextafter(5.0, 0.0), -1.0, 7.5};

const Point2 kPlaneParameters[] = {{0.0, 0.0}, {3.5, -2.25}, {-7.0, 11.0}, {RkgUnboundedValue, -1.0}, {20000.0, 1.0}};

RkgCountedPtr<RkgCurve> Segment() {
    RkgCountedPtr<RkgCurve> line;
    EXPECT_EQ(MakeLineSegment(Point3(1.0, -2.0, 3.0), Point3(4.0, 2.0, 3.0), 3, line), RkgStatusSuccess);
    return line;
}

RkgCountedPtr<RkgSurface> TiltedPlane() {
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlane(rkgtest::TiltedFrame(), plane), RkgStatusSuccess);
    return plane;
}

}  // namespace

TEST(RkgClosedFormDecision, TheFirstCallAnswersAsTheLaterOnes) {
    for (double t : kLineParameters) {
        for (std::uint8_t extend : {0, 1}) {
            for (std::uint32_t order = 0; order <= 2; ++order) {
                const RkgCountedPtr<RkgCurve> line = Segment();
                Point3 first[3];
                Point3 later[3];
                ASSERT_EQ(line->Evaluate(t, order, nullptr, extend, first), RkgStatusSuccess);
                ASSERT_EQ(line->Evaluate(t, order, nullptr, extend, later), RkgStatusSuccess);
                for (std::uint32_t k = 0; k <= order; ++k) {
                    EXPECT_TRUE(Same(first[k], later[k])) << "t " << t << " extend " << int(extend) << " entry " << k;
                }
            }
        }
    }
    for (const Point2& uv : kPlaneParameters) {
        for (std::uint8_t extend : {0, 1}) {
            for (std::uint32_t order = 0; order <= 2; ++order) {
                const RkgCountedPtr<RkgSurface> plane = TiltedPlane();
                Point3 first[9];
                Point3 later[9];
                ASSERT_EQ(plane->Evaluate(uv, order, nullptr, extend, first), RkgStatusSuccess);
                ASSERT_EQ(plane->Evaluate(uv, order, nullptr, extend, later), RkgStatusSuccess);
                for (std::uint32_t k = 0; k < (order + 1) * (order + 1); ++k) {
                    EXPECT_TRUE(Same(first[k], later[k]))
                        << uv.x << ", " << uv.y << " extend " << int(extend) << " entry " << k;
                }
            }
        }
    }
}

// A decided line is copied and the copy changed: the copy answers in its new
// map or frame, and the source as before.
TEST(RkgClosedFormDecision, ACopyChangedAfterItsSourceDecidedAnswersForItsChange) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    struct Change {
        const char* name;
        std::function<void(RkgCurve&)> apply;
        // The copy's point at t from the source's answers.
        std::function<Point3(const RkgCurve& source, double t)> expected;
    };
    const Change changes[] = {
        {"reparametrized to [0, 1]",
         [](RkgCurve& c) { ASSERT_EQ(c.SetParameterInterval(Interval(0.0, 1.0)), RkgStatusSuccess); },
         [](const RkgCurve& s, double t) { return rkgtest::At(s, 5.0 * t, 1); }},
        {"moved by a tilted frame", [&](RkgCurve& c) { ASSERT_EQ(c.Transform(frame, nullptr), RkgStatusSuccess); },
         [&](const RkgCurve& s, double t) { return rkgtest::MapPoint(frame, Point3(1, 1, 1), rkgtest::At(s, t, 1)); }},
    };
    for (const Change& change : changes) {
        const RkgCountedPtr<RkgCurve> source = Segment();
        std::vector<Point3> before;
        for (double t : kLineParameters) {
            before.push_back(rkgtest::At(*source, t, 1));
        }
        RkgCountedPtr<RkgCurve> copy;
        ASSERT_EQ(source->Copy(copy), RkgStatusSuccess);
        // The copy decides too before it is changed.
        rkgtest::At(*copy, 1.0, 1);
        change.apply(*copy);
        for (std::size_t i = 0; i < before.size(); ++i) {
            const double t = change.name[0] == 'r' ? kLineParameters[i] / 5.0 : kLineParameters[i];
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_TRUE(Near(rkgtest::At(*copy, t, 1), change.expected(*source, t), 1e-12))
                    << change.name << " t " << t << " pass " << pass;
            }
            EXPECT_TRUE(Same(rkgtest::At(*source, kLineParameters[i], 1), before[i])) << change.name;
        }
    }
}

// The same for planes, against the general path of the changed copy itself.
TEST(RkgClosedFormDecision, APlaneCopyChangedAfterItsSourceDecidedAnswersAsTheGeneralPath) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    struct Change {
        const char* name;
        std::function<std::int32_t(RkgSurface&)> apply;
    };
    const Change changes[] = {
        {"moved", [&](RkgSurface& s) { return s.Transform(frame, nullptr); }},
        {"reparametrized",
         [](RkgSurface& s) { return s.SetParameterDomain(Box2(Point2(0.0, 0.0), Point2(1.0, 2.0))); }},
        {"swapped", [](RkgSurface& s) { return s.SwapUV(); }},
        {"reversed in u", [](RkgSurface& s) { return s.Reverse(1); }},
    };
    for (const Change& change : changes) {
        const RkgCountedPtr<RkgSurface> source = TiltedPlane();
        std::vector<Point3> before;
        for (const Point2& uv : kPlaneParameters) {
            Point3 grid[4];
            ASSERT_EQ(source->Evaluate(uv, 1, nullptr, 1, grid), RkgStatusSuccess);
            before.insert(before.end(), grid, grid + 4);
        }
        RkgCountedPtr<RkgSurface> copy;
        ASSERT_EQ(source->Copy(copy), RkgStatusSuccess);
        Point3 warm[4];
        ASSERT_EQ(copy->Evaluate(Point2(0.5, 0.5), 1, nullptr, 1, warm), RkgStatusSuccess);
        ASSERT_EQ(change.apply(*copy), RkgStatusSuccess) << change.name;
        const auto& general = static_cast<const RkgParamSurface&>(*copy);
        const Point2 inside[] = {{0.25, 0.5}, {0.0, 0.0}, {1.0, 2.0}, {0.75, 1.25}};
        for (const Point2& uv : inside) {
            for (std::uint8_t extend : {0, 1}) {
                for (std::uint32_t order = 0; order <= 2; ++order) {
                    Point3 fast[9];
                    Point3 slow[9];
                    ASSERT_EQ(copy->Evaluate(uv, order, nullptr, extend, fast), RkgStatusSuccess) << change.name;
                    ASSERT_EQ(general.RkgParamSurface::Evaluate(uv, order, nullptr, extend, slow), RkgStatusSuccess);
                    for (std::uint32_t k = 0; k < (order + 1) * (order + 1); ++k) {
                        EXPECT_TRUE(Near(fast[k], slow[k], 1e-12)) << change.name << " at " << uv.x << ", " << uv.y
                                                                    << " order " << order << " entry " << k;
                    }
                }
            }
        }
        for (std::size_t i = 0; i < std::size(kPlaneParameters); ++i) {
            Point3 grid[4];
            ASSERT_EQ(source->Evaluate(kPlaneParameters[i], 1, nullptr, 1, grid), RkgStatusSuccess);
            for (int k = 0; k < 4; ++k) {
                EXPECT_TRUE(Same(grid[k], before[4 * i + k])) << change.name << " source entry " << k;
            }
        }
    }
}

// Callers evaluate at once a plane none has decided yet: the one that takes
// the decision lays out the domain it tests before any caller reads it, and
// the others answer meanwhile through their guards. The planes are copies of
// a decided plane narrowed afterwards, so that a caller reading the wider
// domain the copy brought along would answer points outside the narrowed
// one unclamped.
TEST(RkgClosedFormDecision, CallersDecidingAtOnceAnswerAsOneCallerDoes) {
    const RkgCountedPtr<RkgSurface> source = TiltedPlane();
    Point3 warm[9];
    ASSERT_EQ(source->Evaluate(Point2(0.5, 0.5), 2, nullptr, 0, warm), RkgStatusSuccess);
    const Box2 narrowed(Point2(-1.0, -2.0), Point2(3.0, 4.0));
    const auto make = [&] {
        RkgCountedPtr<RkgSurface> plane;
        EXPECT_EQ(source->Copy(plane), RkgStatusSuccess);
        EXPECT_EQ(plane->SetDomain(narrowed), RkgStatusSuccess);
        return plane;
    };
    const Point2 uvs[] = {{0.0, 0.0},  {2.5, -1.5}, {-1.0, 4.0},  {3.0, -2.0},
                          {8.0, 1.0},  {-5.0, -7.0}, {1.0, 30.0}, {0.25, 3.75}};
    // One caller's answers, the general path's for each.
    std::vector<Point3> expected;
    const RkgCountedPtr<RkgSurface> reference = make();
    const auto& general = static_cast<const RkgParamSurface&>(*reference);
    for (const Point2& uv : uvs) {
        for (std::uint32_t order = 0; order <= 2; ++order) {
            Point3 grid[9];
            ASSERT_EQ(general.RkgParamSurface::Evaluate(uv, order, nullptr, 0, grid), RkgStatusSuccess);
            expected.insert(expected.end(), grid, grid + (order + 1) * (order + 1));
        }
    }
    constexpr int kCallers = 4;
    std::atomic<int> wrong{0};
    for (int round = 0; round < 200; ++round) {
        const RkgCountedPtr<RkgSurface> plane = make();
        std::atomic<int> waiting{0};
        std::vector<std::thread> callers;
        for (int c = 0; c < kCallers; ++c) {
            callers.emplace_back([&] {
                waiting.fetch_add(1);
                while (waiting.load() < kCallers) {
                }
                std::size_t at = 0;
                for (const Point2& uv : uvs) {
                    for (std::uint32_t order = 0; order <= 2; ++order) {
                        Point3 grid[9];
                        const std::uint32_t n = (order + 1) * (order + 1);
                        if (plane->Evaluate(uv, order, nullptr, 0, grid) != RkgStatusSuccess) {
                            wrong.fetch_add(1);
                        }
                        for (std::uint32_t k = 0; k < n; ++k) {
                            if (!Near(grid[k], expected[at + k], 1e-12)) {
                                wrong.fetch_add(1);
                            }
                        }
                        at += n;
                    }
                }
            });
        }
        for (std::thread& caller : callers) {
            caller.join();
        }
    }
    EXPECT_EQ(wrong.load(), 0);
}
