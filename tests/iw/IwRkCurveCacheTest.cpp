// The curve cache of adapter curves: the adaptive cut into sub-trimmed
// pieces, the records it keeps, the manager that hands caches out and the
// curve lengths measured over the pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "IwNativeCurveFixture.h"
#include "IwNativeTestCurve.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkCurveCache.h"
#include "iw/rk/IwRkParam1d.h"
#include "iw/rk/IwRkSubTrimCurve.h"
#include "iw/rk/IwRkgCurve.h"
#include "iw/solvers/IwCurveCache.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

using iwtest::NativeTestCurve;

constexpr double kPi = 3.14159265358979323846;

struct DestroyCache {
    void operator()(IwCurveCache* cache) const noexcept { cache->Destroy(1); }
};
using CachePtr = std::unique_ptr<IwCurveCache, DestroyCache>;

// The limits a cache is made with.
struct Settings {
    double chord = 0.0;
    double angle = 0.0;
    double box = 0.0;
    std::uint32_t minSegments = 0;
    double length = 0.0;
    double minRelative = 0.0;
    std::uint32_t orientedBoxes = 1;
    std::uint32_t treeData = 1;
};

CachePtr MakeCache(const IwCurve& curve, const IwExtent1d& interval, const Settings& s) {
    return CachePtr(new (curve.GetContext()) IwRkCurveCache(&curve, interval, s.orientedBoxes, s.chord, s.angle,
                                                            s.box, s.minSegments, s.treeData, s.length,
                                                            s.minRelative));
}

IwVector3d PointAt(const IwCurve& curve, double t) {
    IwVector3d p{};
    EXPECT_EQ(curve.EvaluatePoint(t, p), 1000u) << t;
    return p;
}

// The largest distance of the curve over [a, b] from its chord line, and
// the chord's length, sampled finely.
struct ChordMeasure {
    double deviation = 0.0;
    double chord = 0.0;
};
ChordMeasure MeasureAgainstChord(const IwCurve& curve, const IwExtent1d& piece) {
    const IwVector3d p0 = PointAt(curve, piece.min), p1 = PointAt(curve, piece.max);
    const IwVector3d chord = p1 - p0;
    ChordMeasure m;
    m.chord = chord.Length();
    for (int i = 1; i < 200; ++i) {
        const IwVector3d p = PointAt(curve, piece.min + (piece.max - piece.min) * i / 200.0);
        const double s = m.chord > 0 ? (p - p0).Dot(chord) / chord.Dot(chord) : 0.0;
        m.deviation = std::max(m.deviation, (p - (p0 + chord * s)).Length());
    }
    return m;
}

// The records' intervals tile the interval from its start to its end, in
// increasing order, with each record's index fields at its position.
void ExpectTiling(const IwCurveCache& cache, const IwExtent1d& interval, const char* name) {
    ASSERT_GT(cache.GetRecordCount(), 0u) << name;
    double at = interval.min;
    for (std::uint32_t r = 0; r < cache.GetRecordCount(); ++r) {
        const IwCurveCacheRecord* const record = cache.GetRecord(r);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->index, r) << name;
        EXPECT_EQ(record->indexAgain, r) << name;
        EXPECT_EQ(record->payloadKind, 0u) << name;
        const IwExtent1d piece = cache.GetSegmentInterval(r);
        EXPECT_DOUBLE_EQ(piece.min, at) << name << " record " << r;
        EXPECT_LT(piece.min, piece.max) << name << " record " << r;
        at = piece.max;
    }
    EXPECT_DOUBLE_EQ(at, interval.max) << name;
}

// A native curve over [0, 1] that rests at the origin up to `rest`, runs
// out along x until 0.95 and comes back to the origin at 1: a closed curve
// whose chord from the start is found only past `rest`.
class RestingCurve : public NativeTestCurve {
public:
    double rest = 0.5;
    IwVector3d Point(double t) const {
        if (t <= rest) return {0, 0, 0};
        if (t <= 0.95) return {t - rest, 0, 0};
        return {(0.95 - rest) * (1.0 - t) / 0.05, 0, 0};
    }
    std::uint32_t EvaluatePointNative(double t, double, std::uint32_t, IwVector3d& point) const override {
        point = Point(t);
        return 1000;
    }
    std::uint32_t EvaluateNative(double t, std::uint32_t n, bool, double, std::uint32_t,
                                 IwVector3d* values) const override {
        values[0] = Point(t);
        for (std::uint32_t k = 1; k <= n; ++k) values[k] = {k == 1 && t > rest && t <= 0.95 ? 1.0 : 0.0, 0, 0};
        return 1000;
    }
};

// A native circle whose copies fail as many times as asked, then succeed.
class ReluctantCurve : public NativeTestCurve {
public:
    mutable int failures = 1;
    mutable int asked = 0;
    std::uint32_t Copy(IwContext* into, IwCurve*& copy) const override {
        ++asked;
        if (failures > 0) {
            --failures;
            copy = nullptr;
            return 1006;
        }
        return NativeTestCurve::Copy(into, copy);
    }
};

struct IwRkCurveCacheTest : iwtest::NativeCurveFixture {
    template <class Curve>
    Curve* Own(Curve* curve) {
        made.push_back(curve);
        return curve;
    }
    IwRkgCurve* Adapter(const RkgCountedPtr<RkgCurve>& curve) {
        IwCurve* adapter = nullptr;
        EXPECT_EQ(IwRkgCurve::Create(&context, curve, adapter), 1000u);
        return Own(static_cast<IwRkgCurve*>(adapter));
    }
    NativeTestCurve* CircleOfRadius(double radius) {
        NativeTestCurve* const c = Circle();
        c->radius = radius;
        return c;
    }
};

// Under the manager's settings a straight adapter needs one piece; it
// carries continuity 7 at both ends, its payload evaluates the curve, and
// the cache is kept and handed out again until the curve changes.
TEST_F(IwRkCurveCacheTest, TheManagersCacheOfAStraightAdapterIsOneRecord) {
    RkgCountedPtr<RkgCurve> segment;
    ASSERT_EQ(MakeLineSegment(Point3(1, 2, 3), Point3(7, 2, 11), 3, segment), 0);  // length 10 over [0, 10]
    struct Row {
        const char* name;
        IwCurve* curve;
        IwExtent1d interval;
    } rows[] = {{"native line", Line({-4, 6}), {-4, 6}}, {"RKGEOM segment", Adapter(segment), {0, 10}}};
    IwCacheMgrCrv* const manager = IwCacheMgrCrv::Of(&context);
    ASSERT_NE(manager, nullptr);
    // Any existing cache the caller hands in goes out as it is.
    IwRkCurveCache probe(rows[0].curve, {0, 1}, 0, 1.0, 0.0, 0.0, 0, 0, 0.0, 0.0);
    for (const Row& row : rows) {
        IwCurveCache* cache = nullptr;
        ASSERT_EQ(manager->GetCache(0, *row.curve, nullptr, cache), 1000u) << row.name;
        ASSERT_NE(cache, nullptr) << row.name;
        EXPECT_EQ(cache->GetTypeId(), 14101u) << row.name;
        for (std::uint32_t id : {14101u, 14100u, 11001u}) EXPECT_TRUE(cache->IsKindOf(id)) << row.name << id;
        for (std::uint32_t id : {14001u, 14301u, 12061u}) EXPECT_FALSE(cache->IsKindOf(id)) << row.name << id;
        EXPECT_EQ(cache->GetPayloadSize(), sizeof(IwRkSubTrimCurve)) << row.name;
        EXPECT_EQ(cache->GetRecordSize() % 8, 0u) << row.name;
        EXPECT_GE(cache->GetRecordSize(), IwCurveCache::kPayloadOffset + sizeof(IwRkSubTrimCurve)) << row.name;

        // The settings: a 250th of the five-chord length, 15 degrees.
        double chords = 0;
        ASSERT_EQ(row.curve->ChordLength(row.interval, 5, chords), 1000u);
        EXPECT_DOUBLE_EQ(cache->GetChordTolerance(), chords / 250.0) << row.name;
        EXPECT_EQ(cache->GetAngleTolerance(), 15.0) << row.name;
        EXPECT_EQ(cache->GetWithOrientedBoxes(), 1u) << row.name;
        EXPECT_EQ(cache->GetWithTreeData(), 1u) << row.name;
        EXPECT_EQ(cache->GetMinRelativeLength(), 0.0001) << row.name;

        ASSERT_EQ(cache->GetRecordCount(), 1u) << row.name;
        const IwCurveCacheRecord& record = *cache->GetRecord(0);
        EXPECT_EQ(record.startContinuity, 7u) << row.name;
        EXPECT_EQ(record.endContinuity, 7u) << row.name;
        EXPECT_LT(record.squaredDeviation, 1e-24) << row.name;
        EXPECT_LT(record.turningAngle, 1e-5) << row.name;
        EXPECT_EQ(cache->GetSegmentInterval(0), row.interval) << row.name;
        const IwCurve* const piece = cache->GetSegmentCurve(0);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->GetTypeId(), 14301u) << row.name;
        for (double f : {0.0, 0.3, 1.0}) {
            const double t = row.interval.min + f * (row.interval.max - row.interval.min);
            EXPECT_EQ(PointAt(*piece, t), PointAt(*row.curve, t)) << row.name << " at " << t;
        }
        // The oriented box holds the curve.
        ASSERT_FALSE(record.box.IsEmpty()) << row.name;
        for (int i = 0; i <= 20; ++i) {
            const IwVector3d p = PointAt(*row.curve, row.interval.min + (row.interval.max - row.interval.min) * i / 20);
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(record.box.extents[k].Contains(p.Dot(record.box.axes[k]), 1e-9)) << row.name << i;
        }

        // Kept: the same cache again, and an existing one is handed out as it is.
        IwCurveCache* again = nullptr;
        ASSERT_EQ(manager->GetCache(0, *row.curve, nullptr, again), 1000u);
        EXPECT_EQ(again, cache) << row.name;
        EXPECT_EQ(manager->FindCache(*row.curve, 0), cache) << row.name;
        IwCurveCache* handed = nullptr;
        ASSERT_EQ(manager->GetCache(0, *row.curve, &probe, handed), 1000u);
        EXPECT_EQ(handed, &probe) << row.name;
    }
    EXPECT_EQ(manager->GetCacheCount(0), 2u);

    // A change drops the cache; the next one covers the new interval.
    IwCurve* const line = rows[0].curve;
    ASSERT_EQ(line->TrimWithInterval({0, 5}), 1000u);
    EXPECT_EQ(manager->FindCache(*line, 0), nullptr);
    EXPECT_EQ(manager->GetCacheCount(0), 1u);
    IwCurveCache* rebuilt = nullptr;
    ASSERT_EQ(manager->GetCache(0, *line, nullptr, rebuilt), 1000u);
    ASSERT_EQ(rebuilt->GetRecordCount(), 1u);
    EXPECT_EQ(rebuilt->GetSegmentInterval(0), (IwExtent1d{0, 5}));
}

// The manager's refusals and the kinds it keeps apart.
TEST_F(IwRkCurveCacheTest, TheManagerRefusesWhatItCannotKeep) {
    IwCacheMgrCrv* const manager = IwCacheMgrCrv::Of(&context);
    EXPECT_EQ(IwCacheMgrCrv::Of(nullptr), nullptr);
    NativeTestCurve* const line = Line({0, 1});
    IwCurveCache* cache = reinterpret_cast<IwCurveCache*>(&context);
    EXPECT_EQ(manager->GetCache(4, *line, nullptr, cache), 1007u);
    EXPECT_EQ(cache, nullptr);

    // A curve without a context, and one of another context.
    NativeTestCurve loose;
    loose.straight = true;
    ASSERT_EQ(loose.SetParam(IwRkParam1d({0, 1}, 1, 0)), 1000u);
    EXPECT_EQ(manager->GetCache(0, loose, nullptr, cache), 1006u);
    IwContext other{0, 0, 0, 0};
    auto* const foreign = new (&other) NativeTestCurve();
    foreign->straight = true;
    ASSERT_EQ(foreign->SetParam(IwRkParam1d({0, 1}, 1, 0)), 1000u);
    EXPECT_EQ(manager->GetCache(0, *foreign, nullptr, cache), 1007u);
    EXPECT_EQ(cache, nullptr);
    // A failing build: nothing is kept.
    RestingCurve* const resting = Own(new (&context) RestingCurve());
    resting->rest = 0.8;
    ASSERT_EQ(resting->SetParam(IwRkParam1d({0, 1}, 1, 0)), 1000u);
    EXPECT_EQ(manager->GetCache(0, *resting, nullptr, cache), 1001u);
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(manager->GetCacheCount(0), 0u);

    // Each kind keeps its own, at most the context's size, the least
    // recently handed out going first.
    IwCurveCache* kind1 = nullptr;
    ASSERT_EQ(manager->GetCache(1, *line, nullptr, kind1), 1000u);
    EXPECT_EQ(manager->FindCache(*line, 0), nullptr);
    EXPECT_EQ(manager->FindCache(*line, 1), kind1);
    const std::uint32_t size = context.GetCacheSize(1);
    std::vector<NativeTestCurve*> lines;
    for (std::uint32_t i = 0; i < size; ++i) {
        lines.push_back(Line({0, 1.0 + i}));
        if (i == size / 2) {
            ASSERT_EQ(manager->GetCache(1, *line, nullptr, cache), 1000u);  // used again
        }
        ASSERT_EQ(manager->GetCache(1, *lines.back(), nullptr, cache), 1000u);
    }
    EXPECT_EQ(manager->GetCacheCount(1), size);
    EXPECT_EQ(manager->FindCache(*line, 1), kind1) << "used recently, kept";
    EXPECT_EQ(manager->FindCache(*lines[0], 1), nullptr) << "the least recent goes";
    foreign->Destroy(1);
}

// Refusals of the build, and the closed curve measured against the chord
// to a point past its middle: six trial points from 0.5 to 0.75.
TEST_F(IwRkCurveCacheTest, BuildRefusalsAndTheClosedCurvesChord) {
    NativeTestCurve* const circle = Circle();
    const Settings usual{0.05, 15.0, 0.0, 0, 0.0, 0.0001};
    Settings none = usual;
    none.chord = 0.0;
    none.angle = 0.0;
    Settings tiny = usual;
    tiny.chord = 1e-13;
    tiny.angle = -1e-13;
    Settings noNumber = usual;
    noNumber.chord = NAN;
    Settings noLength = usual;
    noLength.length = NAN;
    struct Refusal {
        const char* name;
        const IwCurve* curve;
        IwExtent1d interval;
        Settings settings;
        std::uint32_t status;
    };
    IwLine* toolkitLine = nullptr;
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {0, 0, 0}, {1, 0, 0}, {0, 1}, toolkitLine), 1000u);
    Own(toolkitLine);
    const Refusal refusals[] = {
        {"both tolerances 0", circle, {0, 360}, none, 1007},
        {"both below 1e-12", circle, {0, 360}, tiny, 1007},
        {"chord tolerance NaN", circle, {0, 360}, noNumber, 1007},
        {"length limit NaN", circle, {0, 360}, noLength, 1007},
        {"interval end NaN", circle, {0, NAN}, usual, 1007},
        {"not an adapter", toolkitLine, {0, 1}, usual, 1001},
        {"disjoint interval", circle, {400, 500}, usual, 1001},
        {"empty interval", circle, {}, usual, 1001},
    };
    for (const Refusal& row : refusals) {
        CachePtr cache = MakeCache(*row.curve, row.interval, row.settings);
        EXPECT_EQ(cache->Build(), row.status) << row.name;
        EXPECT_EQ(cache->GetRecordCount(), 0u) << row.name;
    }

    // Pieces shorter than 1e-6 are accepted whatever their measures: a
    // whole turn over a kit interval of 3e-6 ends in four of 7.5e-7.
    NativeTestCurve* const squeezed = Own(new (&context) NativeTestCurve());
    ASSERT_EQ(squeezed->SetParam(IwRkParam1d({0, 3e-6}, 1.2e8, 0)), 1000u);
    CachePtr short6 = MakeCache(*squeezed, {0, 3e-6}, {1e-9, 1.0, 0.0, 0, 0.0, 0.0});
    ASSERT_EQ(short6->Build(), 1000u);
    ASSERT_EQ(short6->GetRecordCount(), 4u);
    for (std::uint32_t r = 0; r < 4; ++r) {
        EXPECT_NEAR(short6->GetSegmentInterval(r).GetLength(), 7.5e-7, 1e-18) << r;
        // A quarter turn each: far beyond the chord tolerance.
        EXPECT_GT(short6->GetRecord(r)->squaredDeviation, 1e-9 * 1e-9 * 1e6) << r;
    }

    // A cache interval reaching past the curve keeps to the curve's.
    CachePtr wide = MakeCache(*circle, {-90, 720}, usual);
    ASSERT_EQ(wide->Build(), 1000u);
    ExpectTiling(*wide, {0, 360}, "wide");

    struct Closed {
        double rest;
        std::uint32_t status;
        std::uint32_t records;
    } closed[] = {{0.72, 1000, 1}, {0.74, 1000, 1}, {0.76, 1001, 0}, {0.9, 1001, 0}};
    for (const Closed& row : closed) {
        RestingCurve* const c = Own(new (&context) RestingCurve());
        c->rest = row.rest;
        ASSERT_EQ(c->SetParam(IwRkParam1d({0, 1}, 1, 0)), 1000u);
        CachePtr cache = MakeCache(*c, {0, 1}, usual);
        EXPECT_EQ(cache->Build(), row.status) << row.rest;
        EXPECT_EQ(cache->GetRecordCount(), row.records) << row.rest;
        IwRkCurveCache::Measures m;
        const IwRkSubTrimCurve whole(c, {0, 1});
        EXPECT_EQ(IwRkCurveCache::MeasureSegment(whole, 0.0025, 15.0, 0.0, 0.0, m), row.status) << row.rest;
        if (row.status == 1000) {
            // Straight out along the chord through the point at 0.75.
            EXPECT_LT(m.squaredDeviation, 1e-24) << row.rest;
            EXPECT_EQ(m.turningAngle, 0.0) << row.rest;
            EXPECT_FALSE(m.degenerate) << row.rest;
        }
    }
}

// Every accepted record meets each limit that was set, the records tile the
// interval in increasing order, and only the curve's ends carry its own
// continuity.
TEST_F(IwRkCurveCacheTest, EveryRecordMeetsTheLimitsThatWereSet) {
    struct Row {
        const char* name;
        IwExtent1d interval;
        Settings settings;
    } rows[] = {
        {"chord only (no angle limit)", {0, 360}, {0.03, 0.0, 0.0, 0, 0.0, 0.0}},
        {"angle only", {0, 360}, {0.0, 20.0, 0.0, 0, 0.0, 0.0}},
        {"chord and angle, part of the turn", {30, 300}, {0.002, 40.0, 0.0, 0, 0.0, 0.0}},
        {"box limit", {0, 360}, {0.0, 170.0, 0.5, 0, 0.0, 0.0}},
        {"length limit", {0, 360}, {0.0, 170.0, 0.0, 0, 0.3, 0.0}},
        {"a quarter at most", {0, 360}, {5.0, 170.0, 0.0, 4, 0.0, 0.0001}},
        {"a seventh at most", {0, 360}, {5.0, 170.0, 0.0, 7, 0.0, 0.0001}},
    };
    for (const Row& row : rows) {
        NativeTestCurve* const circle = Circle();
        CachePtr cache = MakeCache(*circle, row.interval, row.settings);
        ASSERT_EQ(cache->Build(), 1000u) << row.name;
        ExpectTiling(*cache, row.interval, row.name);
        const Settings& s = row.settings;
        const double longest = (row.interval.max - row.interval.min) / std::max<std::uint32_t>(1, s.minSegments);
        const std::uint32_t count = cache->GetRecordCount();
        EXPECT_GE(count, std::max<std::uint32_t>(2, s.minSegments)) << row.name;
        for (std::uint32_t r = 0; r < count; ++r) {
            const IwExtent1d piece = cache->GetSegmentInterval(r);
            const ChordMeasure m = MeasureAgainstChord(*circle, piece);
            const IwCurveCacheRecord& record = *cache->GetRecord(r);
            if (s.chord != 0) {
                EXPECT_LE(m.deviation, s.chord) << row.name << " record " << r;
            }
            // The circle turns as much as it runs; the measure's nine
            // samples see eight tenths of a piece's turn.
            if (s.angle != 0) {
                EXPECT_LE(record.turningAngle, s.angle) << row.name << " record " << r;
                EXPECT_LE(0.8 * (piece.max - piece.min), s.angle + 1e-9) << row.name << " record " << r;
            }
            if (s.length != 0) {
                EXPECT_LE(m.chord, s.length) << row.name << " record " << r;
            }
            if (s.box != 0) {
                IwExtent3d box;
                for (int i = 0; i <= 100; ++i)
                    box.Unite(PointAt(*circle, piece.min + (piece.max - piece.min) * i / 100));
                double extents[] = {box.x.GetLength(), box.y.GetLength(), box.z.GetLength()};
                std::sort(extents, extents + 3);
                // Measured over the samples short of the piece's end.
                EXPECT_LE(extents[1], s.box * 1.2) << row.name << " record " << r;
            }
            EXPECT_LE(piece.max - piece.min, longest + 1e-9) << row.name << " record " << r;
            EXPECT_LE(record.turningAngle, 90.0) << row.name;
            // The adapter closes with G1 at both ends; inside, 7.
            EXPECT_EQ(record.startContinuity, r == 0 ? 1u : 7u) << row.name << " record " << r;
            EXPECT_EQ(record.endContinuity, r + 1 == count ? 1u : 7u) << row.name << " record " << r;
        }
    }
}

// The box tree answers the records near a region and the record of a
// parameter; without tree data only the boxes.
TEST_F(IwRkCurveCacheTest, TheBoxTreeFindsTheRecords) {
    NativeTestCurve* const circle = Circle();
    for (std::uint32_t treeData : {1u, 0u}) {
        Settings s{0.01, 15.0, 0.0, 0, 0.0, 0.0001};
        s.treeData = treeData;
        CachePtr cache = MakeCache(*circle, {0, 360}, s);
        ASSERT_EQ(cache->Build(), 1000u);
        const IwCurveCacheTree& tree = cache->GetTree();
        ASSERT_FALSE(tree.IsEmpty());
        const std::uint32_t count = cache->GetRecordCount();
        for (double t : {0.0, 10.0, 89.9, 90.0, 181.0, 359.0, 360.0}) {
            // The point's records: those whose box holds it (one, or two at a joint).
            const IwVector3d p = PointAt(*circle, t);
            IwTA<std::uint32_t> found;
            tree.FindSegments({{p.x, p.x}, {p.y, p.y}, {p.z, p.z}}, 1e-9, found);
            ASSERT_GE(found.GetSize(), 1u) << t;
            bool holds = false;
            for (std::uint32_t i = 0; i < found.GetSize(); ++i) {
                EXPECT_LT(found[i], count);
                if (i > 0) {
                    EXPECT_GT(found[i], found[i - 1]) << "in record order";
                }
                holds = holds || cache->GetSegmentInterval(found[i]).Contains(t, 1e-9);
            }
            EXPECT_TRUE(holds) << t;
            EXPECT_LE(found.GetSize(), 3u) << t;
            std::uint32_t record = count;
            if (treeData == 0) {
                EXPECT_EQ(tree.FindSegmentAt(t, record), 1001u);
                continue;
            }
            ASSERT_EQ(tree.FindSegmentAt(t, record), 1000u) << t;
            EXPECT_TRUE(cache->GetSegmentInterval(record).Contains(t)) << t;
        }
        if (treeData != 0) {
            std::uint32_t record = 0;
            EXPECT_EQ(tree.FindSegmentAt(361.0, record), 1007u);
        }
        // Far from the circle: nothing.
        IwTA<std::uint32_t> found;
        tree.FindSegments({{5, 6}, {5, 6}, {0, 0}}, 1e-9, found);
        EXPECT_EQ(found.GetSize(), 0u);
    }
}

// Lengths of adapters are integrated over the pieces: never their chords.
TEST_F(IwRkCurveCacheTest, LengthsAreIntegratedOverThePieces) {
    RkgCountedPtr<RkgCurve> segment;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(3, 4, 0), 3, segment), 0);  // over [0, 5]
    // Degree 5, clamped, one interior knot.
    const Point3 poles[] = {Point3(0, 0, 0), Point3(1, 2, 0), Point3(2, -1, 1), Point3(3, 3, 0),
                            Point3(4, 0, -1), Point3(5, 2, 2), Point3(6, 0, 0)};
    const double knots[] = {0.0, 0.4, 1.0};
    const std::uint32_t multiplicities[] = {6, 1, 6};
    RkgCountedPtr<RkgCurve> spline;
    ASSERT_EQ(MakeBSplineCurve(RkgArray<Point3>(7, poles), nullptr, RkgArray<double>(3, knots),
                               RkgArray<std::uint32_t>(3, multiplicities), 5, 3, 0, spline),
              0);
    // The B-spline's length by five-point Gauss-Legendre over 2000 pieces
    // of RKGEOM's own derivative.
    double splineLength = 0.0;
    {
        const double x[] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
        const double w[] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                            0.2369268850561891};
        const int pieces = 2000;
        for (int i = 0; i < pieces; ++i) {
            const double a = double(i) / pieces, h = 1.0 / pieces;
            for (int k = 0; k < 5; ++k) {
                Point3 values[2];
                ASSERT_EQ(spline->Evaluate(a + h * (x[k] + 1) / 2, 1, nullptr, 0, values, 0), 0);
                splineLength += w[k] * h / 2 *
                                std::sqrt(values[1].x * values[1].x + values[1].y * values[1].y +
                                          values[1].z * values[1].z);
            }
        }
    }

    struct Row {
        const char* name;
        IwCurve* curve;
        IwExtent1d over;
        double expected;
        bool straight;
    } rows[] = {
        {"full native circle of radius 10", CircleOfRadius(10.0), {0, 360}, 20 * kPi, false},
        {"half of it", CircleOfRadius(10.0), {90, 270}, 10 * kPi, false},
        {"RKGEOM circle of radius 2", Adapter(RkgCountedPtr<RkgCurve>(new RkgCircle(RkgAxis2Placement(), 2.0))),
         {0, 360}, 4 * kPi, false},
        {"RKGEOM segment", Adapter(segment), {0, 5}, 5.0, true},
        {"RKGEOM degree-5 B-spline", Adapter(spline), {0, 1}, splineLength, false},
    };
    for (const Row& row : rows) {
        double length = -1;
        ASSERT_EQ(row.curve->ComputeLength(row.over, 1e-10, length), 1000u) << row.name;
        EXPECT_NEAR(length / row.expected, 1.0, 1e-6) << row.name;
        // The pieces the length was summed over are no chords of it: under
        // the same settings their chords fall short of a curved length.
        double estimate = 0;
        ASSERT_EQ(row.curve->ChordLength(row.over, 5, estimate), 1000u);
        CachePtr cache = MakeCache(*row.curve, row.over, {estimate / 10.0, 90.0, 0.0, 0, 0.0, 0.0001});
        ASSERT_EQ(cache->Build(), 1000u) << row.name;
        double chords = 0;
        for (std::uint32_t r = 0; r < cache->GetRecordCount(); ++r) {
            const IwExtent1d piece = cache->GetSegmentInterval(r);
            chords += (PointAt(*row.curve, piece.max) - PointAt(*row.curve, piece.min)).Length();
        }
        if (row.straight) {
            EXPECT_NEAR(chords, row.expected, 1e-12) << row.name;
        } else {
            EXPECT_LT(chords, row.expected * (1 - 1e-4)) << row.name << ": the chords would not do";
        }
    }
    // A circle-like curve under these settings is cut at least into halves.
    NativeTestCurve* const circle = CircleOfRadius(10.0);
    double estimate = 0;
    ASSERT_EQ(circle->ChordLength({0, 360}, 5, estimate), 1000u);
    CachePtr cache = MakeCache(*circle, {0, 360}, {estimate / 10.0, 90.0, 0.0, 0, 0.0, 0.0001});
    ASSERT_EQ(cache->Build(), 1000u);
    EXPECT_GE(cache->GetRecordCount(), 2u);
    ExpectTiling(*cache, {0, 360}, "circle under the length settings");

    // Bad arguments, and a point's length.
    double length = -1;
    EXPECT_EQ(circle->ComputeLength({10, 5}, 1e-10, length), 1007u);
    EXPECT_EQ(circle->ComputeLength({0, 360}, 0.0, length), 1007u);
    EXPECT_EQ(circle->ComputeLength({0, NAN}, 1e-10, length), 1007u);
    EXPECT_EQ(length, 0.0);
    length = -1;
    EXPECT_EQ(circle->ComputeLength({45, 45}, 1e-10, length), 1000u);
    EXPECT_EQ(length, 0.0);
}

// The curve copy: the adapter cache tries again after a failure and keeps
// what it got; the toolkit's own asks once.
TEST_F(IwRkCurveCacheTest, TheCurveCopyIsTriedAgainAfterAFailure) {
    ReluctantCurve* const curve = Own(new (&context) ReluctantCurve());
    ASSERT_EQ(curve->SetParam(IwRkParam1d({0, 360}, 1, 0)), 1000u);
    curve->failures = 2;
    CachePtr cache = MakeCache(*curve, {30, 120}, {0.01, 15.0, 0.0, 0, 0.0, 0.0001});
    EXPECT_EQ(cache->GetCurveCopy(), nullptr);
    EXPECT_EQ(cache->GetCurveCopy(), nullptr);
    const IwCurve* const copy = cache->GetCurveCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(curve->asked, 3);
    EXPECT_EQ(copy->GetNaturalInterval(), (IwExtent1d{30, 120}));
    EXPECT_EQ(copy->GetContext(), &context);
    for (double t : {30.0, 75.0, 120.0}) EXPECT_EQ(PointAt(*copy, t), PointAt(*curve, t)) << t;
    EXPECT_EQ(cache->GetCurveCopy(), copy);
    EXPECT_EQ(curve->asked, 3) << "kept, not asked again";

    // A trim that fails: the copy goes, and the next call tries again.
    CachePtr beyond = MakeCache(*curve, {300, 400}, {0.01, 15.0, 0.0, 0, 0.0, 0.0001});
    EXPECT_EQ(beyond->GetCurveCopy(), nullptr);
    EXPECT_EQ(beyond->GetCurveCopy(), nullptr);
    EXPECT_EQ(curve->asked, 5);

    // The toolkit's cache asks once and keeps that there is none.
    curve->failures = 1;
    CachePtr toolkit(new (&context) IwCurveCache(curve, {30, 120}, 1, 0.01, 15.0, 0.0, 0, 1, 0.0, 0.0001));
    EXPECT_EQ(toolkit->GetCurveCopy(), nullptr);
    EXPECT_EQ(toolkit->GetCurveCopy(), nullptr);
    EXPECT_EQ(curve->asked, 6);
    // Its constructor leaves an adapter's sizes to the adapter cache.
    EXPECT_EQ(toolkit->GetPayloadSize(), 0u);
    EXPECT_EQ(toolkit->GetRecordSize(), 0u);
    EXPECT_EQ(toolkit->Build(), 1001u);
    IwTA<IwVector3d> poles;
    IwTA<double> weights;
    ASSERT_EQ(cache->Build(), 1000u);
    EXPECT_EQ(cache->GetSegmentControlPoints(0, poles, weights), 1001u);
}

// An absolute acceptance length cannot bound the records of a tight
// tolerance on a long curve: the build stops at 10^5 records with 1001,
// keeping those it made, and releases the pieces still waiting.
TEST_F(IwRkCurveCacheTest, TheBuildStopsAtTheRecordCap) {
    NativeTestCurve* const circle = Circle();
    Settings tight{1e-12, 0.0, 0.0, 0, 0.0, 0.0};
    tight.orientedBoxes = 0;
    CachePtr cache = MakeCache(*circle, {0, 360}, tight);
    EXPECT_EQ(cache->Build(), 1001u);
    EXPECT_EQ(cache->GetRecordCount(), IwCurveCache::kMaxRecords);
    EXPECT_EQ(IwCurveCache::kMaxRecords, 100000u);
    // Those kept are in order from the start.
    EXPECT_EQ(cache->GetSegmentInterval(0).min, 0.0);
    for (std::uint32_t r = 1; r < cache->GetRecordCount(); r += 997)
        EXPECT_EQ(cache->GetSegmentInterval(r).min, cache->GetSegmentInterval(r - 1).max) << r;
}

}  // namespace

namespace {

// A native circle that tells a chosen continuity per break, or fails to.
class TellingCurve : public NativeTestCurve {
public:
    std::uint32_t answer = 1000;
    IwTA<IwContinuityType> told;
    std::uint32_t GetEndContinuity(IwContinuityType& lowest, IwTA<IwContinuityType>& perBreak) const override {
        perBreak = told;
        lowest = IW_CT_G0;
        return answer;
    }
};

}  // namespace

// With oriented boxes the build keeps the continuity of the curve's first and
// last break (smooth for a curve that names none) and passes the curve's
// failure to tell on; without them it asks nothing.
TEST_F(IwRkCurveCacheTest, TheEndContinuityComesFromTheCurvesFirstAndLastBreak) {
    struct Row {
        const char* name;
        std::uint32_t answer;
        IwTA<IwContinuityType> told;
        std::uint32_t orientedBoxes;
        std::uint32_t build;
        std::vector<IwContinuityType> kept;
    } rows[] = {
        {"three breaks", 1000, {IW_CT_G2, IW_CT_G0, IW_CT_C1}, 1, 1000, {IW_CT_G2, IW_CT_C1}},
        {"one break", 1000, {IW_CT_C2}, 1, 1000, {IW_CT_C2, IW_CT_C2}},
        {"no break", 1000, {}, 1, 1000, {IW_CT_SMOOTH, IW_CT_SMOOTH}},
        {"failure", 1006, {IW_CT_G1, IW_CT_G1}, 1, 1006, {}},
        {"failure unasked", 1006, {IW_CT_G1, IW_CT_G1}, 0, 1000, {}},
    };
    for (const Row& row : rows) {
        auto* const curve = Own(new (&context) TellingCurve());
        ASSERT_EQ(curve->SetParam(IwRkPeriodicParam1d({0, 360}, 0, 360)), 1000u);
        curve->answer = row.answer;
        curve->told = row.told;
        Settings settings{0.05, 15.0, 0.0, 0, 0.0, 0.0001};
        settings.orientedBoxes = row.orientedBoxes;
        const CachePtr cache = MakeCache(*curve, {0, 360}, settings);
        EXPECT_EQ(cache->Build(), row.build) << row.name;
        const IwTA<IwContinuityType>& kept = cache->GetEndContinuity();
        ASSERT_EQ(kept.GetSize(), row.kept.size()) << row.name;
        for (std::uint32_t i = 0; i < kept.GetSize(); ++i) EXPECT_EQ(kept[i], row.kept[i]) << row.name << " " << i;
        if (row.build == 1000) {
            EXPECT_GT(cache->GetRecordCount(), 0u) << row.name;
        }
    }
}
