// The adapters' parametrisation mappers: one direction, linear and periodic,
// and the surface pair with its exchange flag and kit domain.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "iw/rk/IwRkParam1d.h"
#include "iw/rk/IwRkParam2d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct MapperDeleter {
    void operator()(IwRkParam1d* m) const { m->Destroy(1); }
};
using Owned = std::unique_ptr<IwRkParam1d, MapperDeleter>;

Owned CloneOf(const IwRkParam1d& m) {
    IwRkParam1d* copy = nullptr;
    EXPECT_EQ(m.Clone(&copy), 1000u);
    return Owned(copy);
}

// Stricter than ==: 0.0 and -0.0 differ here, and two NaNs with the same bits agree.
bool BitIdentical(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every field a mapper change may touch, compared bit for bit.
void ExpectSameMapper(const IwRkParam1d& a, const IwRkParam1d& b) {
    EXPECT_EQ(a.GetTypeId(), b.GetTypeId());
    EXPECT_TRUE(BitIdentical(a.GetInterval().min, b.GetInterval().min));
    EXPECT_TRUE(BitIdentical(a.GetInterval().max, b.GetInterval().max));
    EXPECT_TRUE(BitIdentical(a.GetScale(), b.GetScale()));
    EXPECT_TRUE(BitIdentical(a.GetOffset(), b.GetOffset()));
    // The casts need both sides to be periodic; mappers of different kinds have already failed on
    // the type id above.
    if (a.IsKindOf(IwTypeIds::RkPeriodicParam1d) && b.IsKindOf(IwTypeIds::RkPeriodicParam1d)) {
        const auto& pa = static_cast<const IwRkPeriodicParam1d&>(a);
        const auto& pb = static_cast<const IwRkPeriodicParam1d&>(b);
        EXPECT_TRUE(BitIdentical(pa.GetPeriodStart(), pb.GetPeriodStart()));
        EXPECT_TRUE(BitIdentical(pa.GetNativePeriod(), pb.GetNativePeriod()));
        EXPECT_TRUE(BitIdentical(pa.GetImageStart(), pb.GetImageStart()));
    }
}

void ExpectIntervals(const IwTA<IwExtent1d>& got, std::initializer_list<IwExtent1d> want) {
    // ASSERT returns from this helper only. It keeps the loop from indexing past a shorter array,
    // while the calling test goes on.
    ASSERT_EQ(got.GetSize(), want.size());
    std::uint32_t i = 0;
    for (const IwExtent1d& w : want) {
        EXPECT_NEAR(got[i].min, w.min, 1e-12) << "interval " << i;
        EXPECT_NEAR(got[i].max, w.max, 1e-12) << "interval " << i;
        ++i;
    }
}

// The periodic mapper answers to its own id and to the linear one, so both kinds can be handled
// through the base. 14400 is the id of the surface pair, which neither accepts.
TEST(IwRkParam1d, KindsAndLinearMap) {
    const IwRkParam1d linear({0, 1}, 2, 3);
    const IwRkPeriodicParam1d periodic({0, 1}, 0, 1);
    struct Row {
        const IwRkParam1d* mapper;
        std::uint32_t id;
        bool isLinear, isPeriodicKind, periodic;
    };
    const Row rows[] = {{&linear, 14410, true, false, false}, {&periodic, 14411, true, true, true}};
    for (const Row& row : rows) {
        EXPECT_EQ(row.mapper->GetTypeId(), row.id);
        EXPECT_EQ(row.mapper->IsKindOf(14410), row.isLinear);
        EXPECT_EQ(row.mapper->IsKindOf(14411), row.isPeriodicKind);
        EXPECT_FALSE(row.mapper->IsKindOf(14400));
        EXPECT_EQ(row.mapper->IsPeriodic(), row.periodic);
        EXPECT_FALSE(row.mapper->IsAngular());
        EXPECT_DOUBLE_EQ(row.mapper->GetHalfTurn(), kPi);
        Owned clone = CloneOf(*row.mapper);
        ExpectSameMapper(*clone, *row.mapper);
        IwRkParam1d* identity = nullptr;
        ASSERT_EQ(row.mapper->CreateIdentity(&identity), 1000u);
        EXPECT_EQ(identity->GetTypeId(), row.id);
        EXPECT_EQ(identity->GetScale(), 1.0);
        EXPECT_EQ(identity->GetOffset(), 0.0);
        EXPECT_EQ(identity->GetInterval(), row.mapper->GetInterval());
        identity->Destroy(1);
        double factor = 0;
        IwRkParam1d* mutableCopy = clone.get();
        EXPECT_EQ(mutableCopy->ConvertAngleUnit(180, &factor), 1000u);
        EXPECT_EQ(factor, 1.0);
        EXPECT_EQ(mutableCopy->ToDegrees(nullptr), 1000u);
    }
    EXPECT_DOUBLE_EQ(linear.Map(0.5), 4.0);
    EXPECT_DOUBLE_EQ(linear.Unmap(4.0), 0.5);
    double period = 0;
    EXPECT_EQ(linear.GetPeriod(&period), 1001u);
    EXPECT_EQ(linear.ClampNative(10), 5.0);
    EXPECT_EQ(linear.ClampNative(-10), 3.0);
    // A linear mapper has no period to wrap by, so the true flag changes nothing: 7 clamps to 1
    // and 1.5 stays outside. With period 1 the same 1.5 folds to 0.5 and counts as inside.
    EXPECT_EQ(linear.ClampParameter(7, true), 1.0);
    EXPECT_FALSE(linear.ContainsParameter(1.5, true));
    EXPECT_TRUE(periodic.ContainsParameter(1.5, true));
    EXPECT_FALSE(periodic.ContainsParameter(1.5, false));
}

TEST(IwRkParam1d, ReverseAndReparametrizeKeepTheImage) {
    // Scale -1 over [0, 1].
    IwRkParam1d m({0, 1}, -1, 0);
    EXPECT_DOUBLE_EQ(m.Map(0.25), -0.25);
    // Reversal swaps which kit end meets which native end: the image stays [-1, 0], and Map(t)
    // turns from -t into t - 1.
    EXPECT_EQ(m.ReverseMapping(), 1000u);
    EXPECT_DOUBLE_EQ(m.Map(0.25), -0.75);
    EXPECT_EQ(m.GetInterval(), (IwExtent1d{0, 1}));

    // The same interval within 1e-12: nothing moves, not even a bit.
    IwRkParam1d r({1, 3}, 0.7, 0.1);
    Owned before = CloneOf(r);
    EXPECT_EQ(r.ReparametrizeMapping({1 + 1e-13, 3 - 1e-13}), 1000u);
    ExpectSameMapper(r, *before);
    // A zero-length or inverted target: refused, unchanged.
    EXPECT_EQ(r.ReparametrizeMapping({2, 2}), 1001u);
    ExpectSameMapper(r, *before);
    EXPECT_EQ(r.ReparametrizeMapping({4, 2}), 1007u);
    ExpectSameMapper(r, *before);
    // Onto [10, 20]: Map(t) is the former Map(1 + 0.2 (t - 10)).
    ASSERT_EQ(r.ReparametrizeMapping({10, 20}), 1000u);
    for (double t : {10.0, 12.5, 20.0}) EXPECT_NEAR(r.Map(t), before->Map(1 + 0.2 * (t - 10)), 1e-14);

    // A periodic mapper keeps its image start through both.
    IwRkPeriodicParam1d p({0.5, 2.5}, 0, 2 * kPi);
    // The image start is the low end of the native image, here 0.5. Reversal gives Map(t) = 3 - t
    // and the move to [0, 4] gives 2.5 - t / 2; both still cover [0.5, 2.5].
    const double image = p.GetImageStart();
    p.ReverseMapping();
    EXPECT_EQ(p.GetImageStart(), image);
    EXPECT_NEAR(p.Map(0.5), 2.5, 1e-15);
    ASSERT_EQ(p.ReparametrizeMapping({0, 4}), 1000u);
    EXPECT_EQ(p.GetImageStart(), image);
    EXPECT_NEAR(p.Map(4.0), 0.5, 1e-15);
}

// SetDomain restricts: a linear mapper accepts only an interval inside its present one, within a
// small tolerance, while SetInterval also takes wider ones. For a periodic mapper both look at the
// length, not the place. An inverted interval is 1001 from SetDomain but 1007 from SetInterval.
TEST(IwRkParam1d, DomainsAndIntervals) {
    struct Row {
        const char* what;
        bool periodic;
        IwExtent1d interval;
        std::uint32_t setDomain, setInterval;
    };
    const double P = 2 * kPi;
    const Row rows[] = {
        {"1e-13 beyond max", false, {0, 1 + 1e-13}, 1000, 1000},
        {"1e-9 beyond max", false, {0, 1 + 1e-9}, 1001, 1000},
        {"1e-9 before min", false, {-1e-9, 1}, 1001, 1000},
        {"inside", false, {0.25, 0.5}, 1000, 1000},
        {"inverted", false, {0.5, 0.25}, 1001, 1007},
        {"one period and 1e-13", true, {0, P * (1 + 1e-13)}, 1000, 1000},
        {"1.001 periods", true, {0, P * 1.001}, 1001, 1001},
        {"periodic, outside the interval", true, {10, 11}, 1000, 1000},
        {"periodic, inverted", true, {1, 0.5}, 1001, 1007},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const IwRkParam1d linear({0, 1}, 1, 0);
        // With a period of 2 pi, [10, 11] passes although it lies outside [0, 1], because it is
        // shorter than one period.
        const IwRkPeriodicParam1d periodic({0, 1}, 0, P);
        const IwRkParam1d& source = row.periodic ? static_cast<const IwRkParam1d&>(periodic) : linear;
        Owned forDomain = CloneOf(source);
        Owned forInterval = CloneOf(source);
        EXPECT_EQ(forDomain->SetDomain(row.interval), row.setDomain);
        EXPECT_EQ(forInterval->SetInterval(row.interval), row.setInterval);
        if (row.setDomain == 1000) {
            EXPECT_EQ(forDomain->GetInterval(), row.interval);
        } else {
            ExpectSameMapper(*forDomain, source);
        }
        if (row.setInterval != 1000) ExpectSameMapper(*forInterval, source);
    }
    // The image start follows the interval, at the image of max for a negative scale.
    IwRkPeriodicParam1d p({0, 1}, 0, P);
    p.ReverseMapping();  // Map(t) = 1 - t
    // The image of [0.25, 0.5] under 1 - t is [0.5, 0.75], so the start is Map(0.5) = 0.5 and not
    // Map(0.25) = 0.75.
    ASSERT_EQ(p.SetDomain({0.25, 0.5}), 1000u);
    EXPECT_DOUBLE_EQ(p.GetImageStart(), 0.5);
}

// Two windows of one period matter here: the native one from periodStart, [0, 2 pi), which Map
// lands in, and the image one from imageStart, [pi, 3 pi), which Unmap uses to choose a kit
// parameter.
TEST(IwRkPeriodicParam1d, WindowsWrapAndUnwrap) {
    const double P = 2 * kPi;
    // P = 2π over [π, 3π], periodStart 0, imageStart π.
    const IwRkPeriodicParam1d m({kPi, 3 * kPi}, 0, P);
    EXPECT_EQ(m.GetImageStart(), kPi);
    EXPECT_NEAR(m.Map(kPi), kPi, 1e-15);
    EXPECT_NEAR(m.Map(3 * kPi), kPi, 1e-15);
    EXPECT_NEAR(m.Map(2.5 * kPi), 0.5 * kPi, 1e-15);
    // Kit pi and 3 pi share the native value pi. Without a reference the window start is returned;
    // a reference at 3 pi picks the other end.
    EXPECT_EQ(m.Unmap(kPi), kPi);
    const double ref = 3 * kPi;
    EXPECT_EQ(m.Unmap(kPi, &ref), 3 * kPi);
    EXPECT_NEAR(m.Unmap(0.5 * kPi), 2.5 * kPi, 1e-15);
    // Near the far end of a step from the reference: the end closer to it.
    const double nearStart = 1.05 * kPi;
    const double step = 0.2 * kPi;
    // Native 0.9 pi unwraps to 2.9 pi, only 0.1 pi from the end 3 pi and so within the step. The
    // reference 1.05 pi is closer to the start, so pi is returned. The 1.5 pi below is near
    // neither end and stays.
    EXPECT_EQ(m.Unmap(2.9 * kPi - 2 * kPi, &nearStart, &step), kPi);
    EXPECT_NEAR(m.Unmap(1.5 * kPi, &nearStart, &step), 1.5 * kPi, 1e-15);

    // WrapNative: window end folds onto the start; unbounded values pass.
    EXPECT_EQ(m.WrapNative(20000, true), 20000);
    EXPECT_EQ(m.WrapNative(-20000, false), -20000);
    EXPECT_EQ(m.WrapNative(P, true), 0.0);
    EXPECT_NEAR(m.WrapNative(-0.5 * kPi, true), 1.5 * kPi, 1e-15);
    // The flag chooses the window: true folds into the native one, while false folds into the
    // image one, so 0.5 pi becomes 2.5 pi.
    EXPECT_NEAR(m.WrapNative(0.5 * kPi, false), 2.5 * kPi, 1e-15);

    // GetPeriod is in kit units: scale -2 halves it.
    IwRkPeriodicParam1d scaled({0, 2 * kPi}, 0, P);
    // Moving [0, 2 pi] onto [0, pi] gives scale 2, and reversal makes it -2. The period is divided
    // by the magnitude, so 2 pi / 2 = pi comes back positive.
    ASSERT_EQ(scaled.ReparametrizeMapping({0, kPi}), 1000u);
    scaled.ReverseMapping();
    ASSERT_EQ(scaled.GetScale(), -2.0);
    double period = 0;
    ASSERT_EQ(scaled.GetPeriod(&period), 1000u);
    EXPECT_DOUBLE_EQ(period, kPi);

    // Far-apart windows: truncation in double precision, no integer overflow.
    const IwRkPeriodicParam1d far({1e11, 1e11 + 1}, 0, 1);
    EXPECT_NEAR(far.Map(1e11 + 0.5), 0.5, 1e-4);
}

// Each accepted row maps a kit range to native pieces inside [0, 2 pi]. A range across the window
// end yields the piece up to the end first, then the one from the start; exactly one period yields
// the whole window as a single piece.
TEST(IwRkPeriodicParam1d, MapIntervalSplitsAtTheWindowEnd) {
    const double P = 2 * kPi;
    struct Row {
        const char* what;
        IwExtent1d kit, range;
        bool reversed;
        std::uint32_t status;
        std::initializer_list<IwExtent1d> want;
    };
    const Row rows[] = {
        {"across the end", {kPi / 2, 9 * kPi / 4}, {kPi / 2, 9 * kPi / 4}, false, 1000, {{kPi / 2, P}, {0, kPi / 4}}},
        {"one whole period", {kPi / 2, 5 * kPi / 2}, {kPi / 2, 5 * kPi / 2}, false, 1000, {{0, P}}},
        {"inside the window", {kPi / 2, 9 * kPi / 4}, {1, 2}, false, 1000, {{1, 2}}},
        {"more than a period", {0, P}, {0, P * 1.01}, false, 1007, {}},
        {"reversed, more than a period", {0, P}, {0, P * 1.01}, true, 1007, {}},
        {"reversed, inside", {0, kPi}, {1, 2}, true, 1000, {{kPi - 2, kPi - 1}}},
        {"reversed, across", {kPi / 2, 9 * kPi / 4}, {kPi / 2, 9 * kPi / 4}, true, 1000,
         {{kPi / 2, P}, {0, kPi / 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        IwRkPeriodicParam1d m(row.kit, 0, P);
        // Over [0, pi] the reversed map is pi - t, so [1, 2] gives [pi - 2, pi - 1]. Over [pi/2, 9
        // pi/4] it is 11 pi/4 - t, which sends the full interval onto itself and so gives the same
        // two pieces as without reversal.
        if (row.reversed) m.ReverseMapping();
        // An entry that no row expects, so the checks can tell whether the array was left alone,
        // replaced or added to.
        IwTA<IwExtent1d> out{IwExtent1d{-7, -6}};
        EXPECT_EQ(m.MapInterval(row.range, out), row.status);
        if (row.status != 1000) {
            ExpectIntervals(out, {{-7, -6}});  // untouched
        } else if (row.want.size() == 1) {
            ExpectIntervals(out, row.want);  // replaces
        } else {
            // Two pieces are appended after what the array held.
            ASSERT_EQ(out.GetSize(), 1 + row.want.size());
            EXPECT_EQ(out[0], (IwExtent1d{-7, -6}));
            IwTA<IwExtent1d> tail;
            for (std::uint32_t i = 1; i < out.GetSize(); ++i) tail.Add(out[i]);
            ExpectIntervals(tail, row.want);
        }
    }
}

TEST(IwRkPeriodicParam1d, UnmapIntervalAndClamp) {
    const double P = 2 * kPi;
    IwRkPeriodicParam1d m({kPi / 2, 9 * kPi / 4}, 0, P);
    // The array is reused without clearing, and each check sees only the new pieces: UnmapInterval
    // replaces the content even when it returns two, unlike MapInterval.
    IwTA<IwExtent1d> out;
    // A start above the end means that the range runs on through the window end: pi up to 2 pi,
    // then 0 to pi/4. The kit interval reaches past 2 pi, so this stays one piece ending at 9
    // pi/4.
    ASSERT_EQ(m.UnmapInterval({kPi, kPi / 4}, out), 1000u);
    ExpectIntervals(out, {{kPi, 9 * kPi / 4}});
    // Native 1 lies before the image window, so it comes back a period on.
    ASSERT_EQ(m.UnmapInterval({1, 2}, out), 1000u);
    ExpectIntervals(out, {{1 + P, kPi / 2 + P}, {kPi / 2, 2}});
    const IwRkPeriodicParam1d whole({0, P}, 0, P);
    ASSERT_EQ(whole.UnmapInterval({3 * kPi / 2, kPi / 2}, out), 1000u);
    ExpectIntervals(out, {{3 * kPi / 2, P}, {0, kPi / 2}});
    // Negative scale, T1 <= T2: two intervals, [T2, L0 + Pk] and [L0, T1].
    IwRkPeriodicParam1d r({0, kPi}, 0, P);
    r.ReverseMapping();  // Map(t) = π - t, image start 0
    // Under pi - t the ends trade places: native pi/2 becomes the lower kit end pi/2, and 0.25 the
    // upper one, pi - 0.25.
    ASSERT_EQ(r.UnmapInterval({0.25, kPi / 2}, out), 1000u);
    ExpectIntervals(out, {{kPi / 2, kPi - 0.25}});
    ASSERT_EQ(r.UnmapInterval({kPi / 2, 0.25}, out), 1000u);
    const double l0 = (r.GetImageStart() - r.GetOffset()) / r.GetScale();
    ExpectIntervals(out, {{kPi - 0.25, l0 + P}, {l0, kPi / 2}});

    struct Clamp {
        IwExtent1d kit;
        double t, want;
    };
    const Clamp clamps[] = {
        {{0, 1}, 0.5, 0.5},                  // inside
        {{0, 1}, 3 + P, 3},                  // wraps into the far part of the period
        {{0, 1}, 1.001 + P, 1},              // wraps just past max: max
        {{0, 1}, -0.001, P - 0.001},         // wraps to the period end, far from both ends
        {{0, P}, P + 0.001 * P * 0.5, P},    // a whole period: max above
        {{0, P}, -0.0001, 0},                // and min below
    };
    for (const Clamp& c : clamps) {
        // With scale 1 the kit period is 2 pi in each row. The interval [0, 1] covers only part of
        // it, which is why a wrapped value such as 3 may stay above the maximum.
        const IwRkPeriodicParam1d cm(c.kit, 0, P);
        EXPECT_NEAR(cm.ClampParameter(c.t, true), c.want, 1e-12) << c.t;
        // Without wrapping it is an ordinary clamp: 3 + 2 pi gives 1 here but 3 above.
        EXPECT_EQ(cm.ClampParameter(c.t, false), std::fmin(std::fmax(c.t, c.kit.min), c.kit.max));
    }
}

TEST(IwRkPeriodicParam1d, CopyFromAndMatchPeriodicMapper) {
    const double P = 2 * kPi;
    IwRkPeriodicParam1d target({0, 1}, 0, P);
    const IwRkPeriodicParam1d source({3, 4}, 1, 4);
    ASSERT_EQ(target.CopyFrom(&source), 1000u);
    ExpectSameMapper(target, source);
    // A linear source: base fields copied, then 1006.
    const IwRkParam1d linear({5, 6}, 2, 1);
    // The 1006 does not mean unchanged: the interval has already been replaced by then, while the
    // period start keeps the 1 taken over from the periodic source before.
    EXPECT_EQ(target.CopyFrom(&linear), 1006u);
    EXPECT_EQ(target.GetInterval(), linear.GetInterval());
    EXPECT_EQ(target.GetPeriodStart(), 1.0);
    EXPECT_EQ(target.CopyFrom(nullptr), 1006u);

    // Match a reversed source of kit period 720 restricted to [100, 200].
    IwRkPeriodicParam1d src({0, P}, 0, P);
    ASSERT_EQ(src.ReparametrizeMapping({0, 720}), 1000u);
    ASSERT_EQ(src.SetDomain({100, 200}), 1000u);
    src.ReverseMapping();
    IwRkPeriodicParam1d matched({0, P}, 0, P);
    // The target starts with scale 1 and a kit period of 2 pi; matching has to take over the
    // period, the direction and the interval of the source.
    ASSERT_EQ(IwRkPeriodicParam1d::MatchPeriodicMapper(src, matched), 1000u);
    double period = 0;
    ASSERT_EQ(matched.GetPeriod(&period), 1000u);
    EXPECT_NEAR(period, 720, 1e-9);
    EXPECT_LT(matched.GetScale(), 0.0);
    EXPECT_EQ(matched.GetInterval(), src.GetInterval());
    // A linear source has no period: target unchanged.
    Owned before = CloneOf(matched);
    EXPECT_EQ(IwRkPeriodicParam1d::MatchPeriodicMapper(linear, matched), 1001u);
    ExpectSameMapper(matched, *before);
    // A source interval longer than the period cannot become the domain.
    const IwRkPeriodicParam1d tooLong({0, 10}, 0, 1);
    IwRkPeriodicParam1d narrow({0, 1}, 0, 1);
    Owned narrowBefore = CloneOf(narrow);
    EXPECT_EQ(IwRkPeriodicParam1d::MatchPeriodicMapper(tooLong, narrow), 1001u);
    ExpectSameMapper(narrow, *narrowBefore);
}

// --- the surface pair ------------------------------------------------------------

IwRkParam2d Pair(const IwRkParam1d& u, const IwRkParam1d& v) {
    IwRkParam2d pair;
    EXPECT_EQ(pair.SetMappers(u, v), 1000u);
    return pair;
}

void ExpectSamePair(const IwRkParam2d& a, const IwRkParam2d& b) {
    EXPECT_EQ(a.IsSwapped(), b.IsSwapped());
    EXPECT_EQ(a.GetDomain(), b.GetDomain());
    for (int d = 0; d < 2; ++d) ExpectSameMapper(*a.GetKitMapper(d, false), *b.GetKitMapper(d, false));
}

TEST(IwRkParam2d, MappersDomainAndOrders) {
    IwRkParam2d empty;
    EXPECT_EQ(empty.GetTypeId(), 14400u);
    EXPECT_TRUE(empty.IsKindOf(14400));
    EXPECT_FALSE(empty.IsKindOf(14410));
    EXPECT_TRUE(empty.GetDomain().IsEmpty());
    double out[2] = {7, 7};
    const double kit[2] = {1, 2};
    EXPECT_EQ(empty.GetScales(out, false), 1001u);
    EXPECT_EQ(empty.KitToNative(out, kit, true), 1001u);
    EXPECT_EQ(out[0], 7.0);
    IwTA<IwExtent2d> boxes;
    EXPECT_EQ(empty.KitBoxToNativeBoxes({{0, 1}, {0, 1}}, boxes, true), 1001u);
    EXPECT_EQ(empty.RestrictMappers({{0, 1}, {0, 1}}), 1001u);

    IwRkParam2d pair = Pair(IwRkParam1d({0, 1}, 2, 0), IwRkParam1d({5, 7}, 3, 1));
    EXPECT_EQ(pair.GetDomain(), (IwExtent2d{{0, 1}, {5, 7}}));
    // Copies own their mappers.
    const IwRkParam2d copy(pair);
    // Separate mappers matter below: pair is swapped twice, and copy serves as the untouched
    // reference.
    EXPECT_NE(copy.GetKitMapper(0, false), pair.GetKitMapper(0, false));
    ExpectSamePair(copy, pair);

    ASSERT_EQ(pair.SwapMappers(), 1000u);
    EXPECT_TRUE(pair.IsSwapped());
    EXPECT_EQ(pair.GetDomain(), (IwExtent2d{{5, 7}, {0, 1}}));
    struct Row {
        bool nativeOrder;
        double scales[2], offsets[2];
    };
    // After the swap kit u carries the mapper of scale 3.
    const Row rows[] = {{false, {3, 2}, {1, 0}}, {true, {2, 3}, {0, 1}}};
    // Kit order follows the swap; native order undoes it, so native direction 0 still reports
    // scale 2 and offset 0.
    for (const Row& row : rows) {
        double s[2], o[2];
        ASSERT_EQ(pair.GetScales(s, row.nativeOrder), 1000u);
        ASSERT_EQ(pair.GetOffsets(o, row.nativeOrder), 1000u);
        EXPECT_EQ(s[0], row.scales[0]);
        EXPECT_EQ(s[1], row.scales[1]);
        EXPECT_EQ(o[0], row.offsets[0]);
        EXPECT_EQ(o[1], row.offsets[1]);
    }
    ASSERT_EQ(pair.SwapMappers(), 1000u);
    ExpectSamePair(pair, copy);

    // SetMappers replaces both and the domain.
    ASSERT_EQ(pair.SetMappers(IwRkParam1d({-1, 1}, 1, 0), IwRkParam1d({2, 3}, 1, 0)), 1000u);
    EXPECT_EQ(pair.GetDomain(), (IwExtent2d{{-1, 1}, {2, 3}}));
}

TEST(IwRkParam2d, KitAndNativeParameters) {
    // Both maps are the identity, so a change in the numbers can only come from the exchange: kit
    // (2, 7) is native (7, 2), and in kit order it stays (2, 7).
    IwRkParam2d swapped = Pair(IwRkParam1d({0, 10}, 1, 0), IwRkParam1d({0, 10}, 1, 0));
    ASSERT_EQ(swapped.SwapMappers(), 1000u);
    const double kit[2] = {2, 7};
    double native[2], back[2];
    ASSERT_EQ(swapped.KitToNative(native, kit, true), 1000u);
    EXPECT_EQ(native[0], 7.0);
    EXPECT_EQ(native[1], 2.0);
    ASSERT_EQ(swapped.NativeToKit(back, native, true), 1000u);
    EXPECT_EQ(back[0], 2.0);
    EXPECT_EQ(back[1], 7.0);
    ASSERT_EQ(swapped.KitToNative(native, kit, false), 1000u);
    EXPECT_EQ(native[0], 2.0);
    // Steps are native distances and are exchanged in the caller's array.
    double steps[2] = {0.1, 0.2};
    // The steps array is read and written: it goes in by native direction and comes out in kit
    // order, so a caller who uses it again has to allow for the new order.
    ASSERT_EQ(swapped.NativeToKit(back, native, true, kit, steps), 1000u);
    EXPECT_EQ(steps[0], 0.2);
    EXPECT_EQ(steps[1], 0.1);

    // A periodic u across the window end: two boxes, the one at the end first.
    const double P = 2 * kPi;
    IwRkParam2d periodic = Pair(IwRkPeriodicParam1d({kPi / 2, 9 * kPi / 4}, 0, P), IwRkParam1d({0, 1}, 1, 0));
    IwTA<IwExtent2d> boxes{IwExtent2d{{9, 9}, {9, 9}}};
    IwTA<std::uint32_t> splits;
    ASSERT_EQ(periodic.KitBoxToNativeBoxes({{kPi / 2, 9 * kPi / 4}, {0, 1}}, boxes, true, &splits), 1000u);
    ASSERT_EQ(boxes.GetSize(), 2u);
    EXPECT_NEAR(boxes[0].u.min, kPi / 2, 1e-12);
    EXPECT_NEAR(boxes[0].u.max, P, 1e-12);
    EXPECT_NEAR(boxes[1].u.min, 0, 1e-12);
    EXPECT_NEAR(boxes[1].u.max, kPi / 4, 1e-12);
    EXPECT_EQ(boxes[0].v, (IwExtent1d{0, 1}));
    EXPECT_EQ(boxes[1].v, (IwExtent1d{0, 1}));
    // The entry names the direction that was cut, counted in the order asked for by the flag.
    EXPECT_EQ(splits, (IwTA<std::uint32_t>{0}));
    // The same pair swapped: the periodic mapper is kit v's, native first.
    ASSERT_EQ(periodic.SwapMappers(), 1000u);
    splits.RemoveAll();
    ASSERT_EQ(periodic.KitBoxToNativeBoxes({{0, 1}, {kPi / 2, 9 * kPi / 4}}, boxes, true, &splits), 1000u);
    ASSERT_EQ(boxes.GetSize(), 2u);
    EXPECT_NEAR(boxes[0].u.max, P, 1e-12);
    EXPECT_EQ(splits, (IwTA<std::uint32_t>{0}));
    // In kit order the split direction is the second.
    splits.RemoveAll();
    ASSERT_EQ(periodic.KitBoxToNativeBoxes({{0, 1}, {kPi / 2, 9 * kPi / 4}}, boxes, false, &splits), 1000u);
    EXPECT_EQ(splits, (IwTA<std::uint32_t>{1}));
    EXPECT_EQ(periodic.KitBoxToNativeBoxes({{1, 0}, {0, 1}}, boxes, true), 1007u);
    EXPECT_EQ(periodic.KitBoxToNativeBoxes({{0, 1}, {0, 3 * kPi}}, boxes, true), 1007u);
}

TEST(IwRkParam2d, ChangesAreAllOrNothing) {
    // The interval [5, 7] of v fills its period of 2 exactly, so a longer v has to be refused by
    // each operation that keeps the period.
    const IwRkParam2d original = Pair(IwRkParam1d({0, 1}, 2, 0), IwRkPeriodicParam1d({5, 7}, 5, 2));
    struct Row {
        const char* what;
        int operation;  // 0 restrict, 1 unchecked, 2 reparametrize
        IwExtent2d box;
        std::uint32_t status;
    };
    const Row rows[] = {
        {"restrict, both inside", 0, {{0.25, 0.5}, {5.5, 6}}, 1000},
        {"restrict, v longer than the period", 0, {{0.25, 0.5}, {4, 7}}, 1001},
        {"restrict, u outside", 0, {{0.5, 2}, {5.5, 6}}, 1001},
        {"restrict, inverted v", 0, {{0.25, 0.5}, {6, 5.5}}, 1007},
        {"unchecked, u beyond", 1, {{-1, 2}, {5.5, 6}}, 1000},
        {"unchecked, v longer than the period", 1, {{-1, 2}, {0, 3}}, 1001},
        {"reparametrize", 2, {{10, 20}, {0, 1}}, 1000},
        {"reparametrize, zero-length v", 2, {{10, 20}, {1, 1}}, 1001},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        IwRkParam2d pair(original);
        // The unchecked form drops the containment test, not the period limit: u [-1, 2] passes,
        // but v [0, 3] is still longer than 2.
        const std::uint32_t status = row.operation == 0   ? pair.RestrictMappers(row.box)
                                     : row.operation == 1 ? pair.RestrictMappersUnchecked(row.box)
                                                          : pair.ReparametrizeMappers(row.box);
        EXPECT_EQ(status, row.status);
        // The rows with a good u and a bad v matter most: the u mapper has to be as before
        // although its own change was acceptable.
        if (status != 1000) {
            ExpectSamePair(pair, original);
            continue;
        }
        EXPECT_EQ(pair.GetDomain(), row.box);
        EXPECT_EQ(pair.GetKitMapper(0, false)->GetInterval(), row.box.u);
        EXPECT_EQ(pair.GetKitMapper(1, false)->GetInterval(), row.box.v);
        if (row.operation == 2) {
            // Same native image: the kit corners land where the old ones did.
            const double kitLo[2] = {row.box.u.min, row.box.v.min};
            const double oldLo[2] = {0, 5};
            double a[2], b[2];
            pair.KitToNative(a, kitLo, true);
            original.KitToNative(b, oldLo, true);
            EXPECT_NEAR(a[0], b[0], 1e-14);
            EXPECT_NEAR(a[1], b[1], 1e-14);
        }
    }
}

TEST(IwRkParam2d, SwapOfAnEmptyDomainIsRefusedAndReversalFollowsTheNativeOrder) {
    // Mappers without a domain: both intervals inverted (only the
    // constructor takes such an interval).
    IwRkParam2d emptyDomain;
    const IwRkParam1d a({1, 0}, 1, 0), b({3, 2}, 5, 0);
    ASSERT_EQ(emptyDomain.SetMappers(a, b), 1000u);
    ASSERT_TRUE(emptyDomain.GetDomain().IsEmpty());
    // Comparing the pointer later shows that the mapper object itself stayed in place, not just an
    // equal one.
    const IwRkParam1d* const before0 = emptyDomain.GetKitMapper(0, false);
    EXPECT_EQ(emptyDomain.SwapMappers(), 1007u);
    EXPECT_FALSE(emptyDomain.IsSwapped());
    EXPECT_EQ(emptyDomain.GetKitMapper(0, false), before0);
    EXPECT_TRUE(emptyDomain.GetDomain().IsEmpty());

    IwRkParam2d pair = Pair(IwRkParam1d({0, 1}, 2, 0), IwRkParam1d({0, 1}, 3, 0));
    ASSERT_EQ(pair.SwapMappers(), 1000u);
    // Native direction 1 is kit u's on a swapped pair.
    ASSERT_EQ(pair.ReverseNativeDirection(1), 1000u);
    // The map on kit u turns from 3t into 3 - 3t over the same [0, 1], so the scale changes sign
    // while the domain checked at the end stays.
    EXPECT_EQ(pair.GetKitMapper(0, false)->GetScale(), -3.0);
    EXPECT_EQ(pair.GetKitMapper(1, false)->GetScale(), 2.0);
    EXPECT_TRUE(pair.IsNativeDirectionReversed(1));
    EXPECT_FALSE(pair.IsNativeDirectionReversed(0));
    // Direction 2 does not exist: the query answers false, while the change is refused with 1001.
    EXPECT_FALSE(pair.IsNativeDirectionReversed(2));
    EXPECT_EQ(pair.ReverseNativeDirection(2), 1001u);
    EXPECT_EQ(pair.GetDomain(), (IwExtent2d{{0, 1}, {0, 1}}));
}

}  // namespace
