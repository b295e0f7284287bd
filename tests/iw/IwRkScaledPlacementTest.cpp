// The scaled placement of the adapters: mappings both ways, composition and
// boxes.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "iw/rk/IwRkScaledPlacement.h"

namespace {

// Builds a frame from its origin and its x and y directions; z follows as x cross y. The status is
// checked here so that a refused frame shows up at once.
IwAxis2Placement Frame(const IwVector3d& origin, const IwVector3d& x, const IwVector3d& y) {
    IwAxis2Placement p;
    EXPECT_EQ(p.Set(origin, x, y), 1000u);
    return p;
}

void ExpectNear(const IwVector3d& a, const IwVector3d& b, double tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Covers the two shared identities, which must be distinct objects, and a default-constructed one.
// Only the last is allocated here, hence the single delete at the end.
TEST(IwRkScaledPlacement, IdentitiesMapEverythingToItselfAndKeepTolerances) {
    const IwRkScaledPlacement* const identities[] = {&IwRkScaledPlacement::CurveIdentity(),
                                                     &IwRkScaledPlacement::SurfaceIdentity(),
                                                     new IwRkScaledPlacement()};
    EXPECT_NE(identities[0], identities[1]);
    const IwVector3d samples[] = {{0, 0, 0}, {1, -2, 3}, {-1e6, 1e-9, 7.25}};
    for (const IwRkScaledPlacement* p : identities) {
        for (const IwVector3d& v : samples) {
            IwVector3d out{};
            IwRkScaledPlacement::LocalToWorld(*p, v, out);
            // Exact equality on purpose: multiplying by 1 and adding 0 does not round, even with
            // 1e-9 beside -1e6.
            EXPECT_EQ(out, v);
            IwRkScaledPlacement::LocalToWorldVector(*p, v, out);
            EXPECT_EQ(out, v);
            EXPECT_EQ(IwRkScaledPlacement::WorldToLocal(*p, v, out), 1000u);
            EXPECT_EQ(out, v);
        }
        EXPECT_DOUBLE_EQ(IwRkLocalTolerance(0.3, *p), 0.3);
        EXPECT_DOUBLE_EQ(IwRkWorldTolerance(0.3, *p), 0.3);
    }
    delete identities[2];
}

// A local point is first multiplied by the scale, then turned into the frame's axes, then moved by
// its origin. In the first row (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (1, 4, 3).
TEST(IwRkScaledPlacement, StretchThenPlaceAndBack) {
    const IwAxis2Placement frame = Frame({1, 2, 3}, {0, 1, 0}, {-1, 0, 0});  // Z stays (0, 0, 1)
    struct Row {
        IwVector3d scale, local, world;
        double tolerance;  // 0.3 in the world becomes this locally
    };
    // The tolerance is divided by the root mean square of the factors. For (1, 3, -2) that is
    // sqrt(14 / 3) = 2.16, so 0.3 becomes about 0.139; the sign of a factor plays no part.
    const Row rows[] = {
        {{2, 2, 2}, {1, 0, 0}, {1, 4, 3}, 0.15},
        {{2, 2, 2}, {0, 1, 0}, {-1, 2, 3}, 0.15},
        {{1, 3, -2}, {1, 1, 1}, {-2, 3, 1}, 0.3 * std::sqrt(3.0) / std::sqrt(14.0)},
    };
    for (const Row& row : rows) {
        const IwRkScaledPlacement p(frame, row.scale);
        IwVector3d out{};
        IwRkScaledPlacement::LocalToWorld(p, row.local, out);
        ExpectNear(out, row.world, 1e-15);
        IwVector3d back{};
        EXPECT_EQ(IwRkScaledPlacement::WorldToLocal(p, out, back), 1000u);
        ExpectNear(back, row.local, 1e-15);
        // Same storage in and out.
        IwVector3d inPlace = row.local;
        // Input and output are one object, so the mapping must read all three components before it
        // writes the first; otherwise later terms would use values already mapped.
        IwRkScaledPlacement::LocalToWorld(p, inPlace, inPlace);
        EXPECT_EQ(inPlace, out);
        // Directions take no origin.
        IwRkScaledPlacement::LocalToWorldVector(p, row.local, out);
        ExpectNear(out, row.world - frame.GetOrigin(), 1e-15);
        EXPECT_NEAR(IwRkLocalTolerance(0.3, p), row.tolerance, 1e-15);
        EXPECT_NEAR(IwRkWorldTolerance(row.tolerance, p), 0.3, 1e-15);
    }
}

// Puts the bad factor in x, y and z in turn. The magnitude decides, so -1e-13 is refused as well,
// and NaN must fail although every ordered comparison with it is false.
TEST(IwRkScaledPlacement, TinyFactorsAreRefusedAndTheOutputIsUntouched) {
    const IwVector3d factors[] = {{1e-13, 1, 1}, {1, -1e-13, 1}, {1, 1, 0}, {1, 1, NAN}};
    for (const IwVector3d& s : factors) {
        const IwRkScaledPlacement p(IwAxis2Placement{}, s);
        IwVector3d out{7, 8, 9};
        EXPECT_EQ(IwRkScaledPlacement::WorldToLocal(p, {1, 2, 3}, out), 1007u);
        // For the factors (1, 1, 0) x and y could be divided, so all three must be checked before
        // anything is written.
        EXPECT_EQ(out, (IwVector3d{7, 8, 9}));
        EXPECT_EQ(IwRkScaledPlacement::DivideComponents({1, 2, 3}, s, out), 1007u);
        EXPECT_EQ(out, (IwVector3d{7, 8, 9}));
    }
    IwVector3d out{};
    // 1e-12 is still accepted, which places the limit between it and 1e-13.
    EXPECT_EQ(IwRkScaledPlacement::DivideComponents({1, 2, 3}, {1e-12, -2, 4}, out), 1000u);
    EXPECT_EQ(out, (IwVector3d{1e12, -1, 0.75}));
}

TEST(IwRkScaledPlacement, CloneCopiesPlacementAndScale) {
    const IwRkScaledPlacement source(Frame({4, 5, 6}, {0, 0, 1}, {1, 0, 0}), {2, -3, 0.5});
    IwRkScaledPlacement* copy = nullptr;
    // The copy is a separate object that the caller deletes; a null target is answered with 1006.
    ASSERT_EQ(IwRkScaledPlacement::Clone(source, &copy), 1000u);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &source);
    EXPECT_EQ(copy->GetScale(), source.GetScale());
    EXPECT_EQ(copy->GetPlacement().GetOrigin(), source.GetPlacement().GetOrigin());
    EXPECT_EQ(copy->GetPlacement().GetZAxis(), source.GetPlacement().GetZAxis());
    delete copy;
    EXPECT_EQ(IwRkScaledPlacement::Clone(source, nullptr), 1006u);
}

TEST(IwRkScaledPlacement, ComposeAppendsTheFurtherTransformation) {
    // Onto the identity: exactly P and S.
    const IwAxis2Placement permuted = Frame({1.5, -2, 8}, {0, 1, 0}, {0, 0, 1});
    IwRkScaledPlacement p;
    const IwVector3d s{2, 3, 4};
    ASSERT_EQ(IwRkScaledPlacement::Compose(p, permuted, &s), 1000u);
    // Exact comparison works because the axes of permuted are coordinate axes, so composing them
    // with the identity involves no rounding.
    EXPECT_EQ(p.GetScale(), s);
    EXPECT_EQ(p.GetPlacement().GetOrigin(), permuted.GetOrigin());
    EXPECT_EQ(p.GetPlacement().GetXAxis(), permuted.GetXAxis());
    EXPECT_EQ(p.GetPlacement().GetYAxis(), permuted.GetYAxis());
    EXPECT_EQ(p.GetPlacement().GetZAxis(), permuted.GetZAxis());

    // In general the composite maps a point as the two steps in turn do.
    const IwAxis2Placement first = Frame({1, 0, -1}, {0.6, 0.8, 0}, {-0.8, 0.6, 0});
    const IwAxis2Placement second = Frame({-3, 2, 5}, {0, 0.6, 0.8}, {1, 0, 0});
    IwRkScaledPlacement composite(first, {2, 2, 2});
    // Compose overwrites its first argument, so the state before it is kept to map the samples in
    // two steps.
    const IwRkScaledPlacement before = composite;
    // Both scales are uniform, so they commute with the rotations and one frame with one scale can
    // express the result. The local origin goes to (1, 0, -1), is halved to (0.5, 0, -0.5) and
    // ends at (-3, 1.9, 5.7).
    const IwVector3d s2{0.5, 0.5, 0.5};
    ASSERT_EQ(IwRkScaledPlacement::Compose(composite, second, &s2), 1000u);
    const IwRkScaledPlacement step2(second, s2);
    const IwVector3d samples[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5, 9}};
    for (const IwVector3d& v : samples) {
        IwVector3d once{}, twice{}, direct{};
        IwRkScaledPlacement::LocalToWorld(before, v, once);
        IwRkScaledPlacement::LocalToWorld(step2, once, twice);
        IwRkScaledPlacement::LocalToWorld(composite, v, direct);
        ExpectNear(direct, twice, 1e-13);
    }
    ExpectNear(composite.GetScale(), {1, 1, 1}, 1e-15);

    // Without S the placement alone is appended.
    IwRkScaledPlacement unscaled(IwAxis2Placement{}, {1, 2, 3});
    ASSERT_EQ(IwRkScaledPlacement::Compose(unscaled, permuted), 1000u);
    EXPECT_EQ(unscaled.GetScale(), (IwVector3d{1, 2, 3}));
    EXPECT_EQ(unscaled.GetPlacement().GetOrigin(), permuted.GetOrigin());

    // A collapsed axis cannot be normalised.
    IwRkScaledPlacement flat;
    // A factor of 0 shrinks the x axis to length 0, leaving no direction to keep, so the call
    // reports 1007.
    const IwVector3d collapse{0, 1, 1};
    EXPECT_EQ(IwRkScaledPlacement::Compose(flat, permuted, &collapse), 1007u);
}

TEST(IwRkScaledPlacement, TransformBoxBoundsTheGeometryAlsoWhenMirrored) {
    // Without outputs: nothing to do, success.
    IwOrientedBox local;
    // The intervals are not symmetric about 0, so a mirrored factor changes them visibly: -1 turns
    // [1, 3] into [-3, -1].
    local.extents = {IwExtent1d{1, 3}, IwExtent1d{-2, 0.5}, IwExtent1d{0, 1}};
    const IwRkScaledPlacement identity;
    EXPECT_EQ(IwRkScaledPlacement::TransformBox(identity, local, nullptr, nullptr), 1000u);

    const IwAxis2Placement frame = Frame({3, -1, 2}, {0.6, 0.8, 0}, {0, 0, 1});
    const IwVector3d scales[] = {{2, 3, 4}, {-1, 1, 1}, {1, -2, 0.5}, {-1, -1, -3}};
    // A fixed seed gives the same samples on every run, so a failure can be repeated.
    std::mt19937 random(89);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const IwVector3d& s : scales) {
        const IwRkScaledPlacement p(frame, s);
        IwExtent3d world;
        IwOrientedBox oriented;
        ASSERT_EQ(IwRkScaledPlacement::TransformBox(p, local, &world, &oriented), 1000u);
        // A negative factor swaps the ends of an interval; if minimum and maximum were not put
        // back in order, the interval would be empty.
        for (int k = 0; k < 3; ++k) EXPECT_FALSE(oriented.extents[k].IsEmpty());
        for (int i = 0; i < 1000; ++i) {
            IwVector3d sample{};
            double* const c[3] = {&sample.x, &sample.y, &sample.z};
            for (int k = 0; k < 3; ++k)
                *c[k] = local.extents[k].min + unit(random) * (local.extents[k].max - local.extents[k].min);
            IwRkScaledPlacement::LocalToWorld(p, sample, sample);
            EXPECT_TRUE(world.Contains(sample, 1e-12));
            for (int k = 0; k < 3; ++k) {
                // Extents are measured from the world origin, so the frame's position is part of
                // them. With factor 2 the x interval becomes [2, 6], and the frame origin adds 3 *
                // 0.6 - 1 * 0.8 = 1, giving [3, 7].
                const double along = sample.Dot(oriented.axes[k]);
                ASSERT_TRUE(oriented.extents[k].Contains(along, 1e-12))
                    << "scale (" << s.x << ", " << s.y << ", " << s.z << ") axis " << k << ": " << along;
            }
        }
        // Tight: each interval is as long as the stretched local one.
        EXPECT_NEAR(oriented.extents[0].GetLength(), 2 * std::fabs(s.x), 1e-12);
        // The local interval [-2, 0.5] is 2.5 long, so a factor of -2 gives 5. Containment alone
        // would also accept a box that is far too large.
        EXPECT_NEAR(oriented.extents[1].GetLength(), 2.5 * std::fabs(s.y), 1e-12);
    }
}

}  // namespace
