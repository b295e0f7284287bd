// The toolkit's own curve cache: one record per B-spline span with the
// span's knots and weighted poles (per piece between breaks for other
// curves), the box tree over the records, and the manager's caches of
// toolkit curves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCompositeCurve.h"
#include "iw/geometry/IwCurve.h"
#include "iw/solvers/IwCurveCache.h"

namespace {

struct DestroyObject {
    void operator()(IwRootObject* object) const noexcept { object->Destroy(1); }
};
using CachePtr = std::unique_ptr<IwCurveCache, DestroyObject>;
using CurvePtr = std::unique_ptr<IwCurve, DestroyObject>;

IwVector3d PointAt(const IwCurve& curve, double t) {
    IwVector3d p{};
    EXPECT_EQ(curve.EvaluatePoint(t, p), 1000u) << t;
    return p;
}

IwBSplineCurve* Spline(IwContext* context, const IwBSplineCurveDefinition& d) {
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(context, 3, d, curve), 1000u);
    return curve;
}

// A cubic with three spans over [0, 3] that turns in space.
IwBSplineCurveDefinition Cubic() {
    IwBSplineCurveDefinition d;
    d.degree = 3;
    d.knots = {0, 1, 2, 3};
    d.multiplicities = {4, 1, 1, 4};
    d.poles = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 3, 2}, {4, 0, -1}, {5, 1, 0}};
    return d;
}

// The full circle of radius 2 as four rational quadratic arcs over [0, 1].
IwBSplineCurveDefinition Circle() {
    IwBSplineCurveDefinition d;
    d.degree = 2;
    d.knots = {0, 0.25, 0.5, 0.75, 1};
    d.multiplicities = {3, 2, 2, 2, 3};
    const double r = 2.0, w = std::sqrt(0.5);
    d.poles = {{r, 0, 0}, {r, r, 0}, {0, r, 0}, {-r, r, 0}, {-r, 0, 0}, {-r, -r, 0}, {0, -r, 0}, {r, -r, 0}, {r, 0, 0}};
    d.weights = {1, w, 1, w, 1, w, 1, w, 1};
    return d;
}

// The span of a record rebuilt from its payload as a B-spline of its own:
// 2d + 2 knots and d + 1 poles.
CurvePtr SpanCurve(const IwCurveCache& cache, std::uint32_t record) {
    const auto* const payload = static_cast<const unsigned char*>(cache.GetPayload(record));
    const auto* const span = reinterpret_cast<const IwCurveSpanHeader*>(payload);
    IwBSplineCurveDefinition d;
    d.degree = span->degree;
    const double* const knots = reinterpret_cast<const double*>(payload + (sizeof(IwCurveSpanHeader) + 7) / 8 * 8);
    for (std::uint32_t k = 0; k < 2 * d.degree + 2; ++k) {
        if (d.knots.GetSize() > 0 && d.knots[d.knots.GetSize() - 1] == knots[k]) {
            ++d.multiplicities[d.multiplicities.GetSize() - 1];
        } else {
            d.knots.Add(knots[k]);
            d.multiplicities.Add(1);
        }
    }
    IwTA<double> weights;
    EXPECT_EQ(cache.GetSegmentControlPoints(record, d.poles, weights), 1000u);
    if (span->rational != 0) d.weights = weights;
    return CurvePtr(Spline(nullptr, d));
}

// Records tile the interval; each span's own B-spline draws the curve over
// the record: at own parameter u(t), the linear map between the curve's
// natural interval and its own one (ownMin, ownMax), run backwards when
// the curve is reversed.
void ExpectSpansDrawTheCurve(const IwCurveCache& cache, const IwCurve& curve, const IwExtent1d& interval,
                             std::uint32_t records, double ownMin, double ownMax, const char* name) {
    ASSERT_EQ(cache.GetRecordCount(), records) << name;
    const IwExtent1d natural = curve.GetNaturalInterval();
    double at = interval.min;
    for (std::uint32_t r = 0; r < records; ++r) {
        const IwCurveCacheRecord& record = *cache.GetRecord(r);
        EXPECT_EQ(record.index, r) << name;
        EXPECT_EQ(record.indexAgain, r) << name;
        EXPECT_EQ(record.payloadKind, 1u) << name;
        EXPECT_EQ(cache.GetSegmentCurve(r), &curve) << name;
        const IwExtent1d piece = cache.GetSegmentInterval(r);
        EXPECT_NEAR(piece.min, at, 1e-12) << name << " record " << r;
        EXPECT_LT(piece.min, piece.max) << name << " record " << r;
        at = piece.max;
        const CurvePtr span = SpanCurve(cache, r);
        ASSERT_NE(span, nullptr) << name;
        for (double f : {0.0, 0.2, 0.5, 0.9, 1.0}) {
            const double t = piece.min + f * (piece.max - piece.min);
            double g = (t - natural.min) / natural.GetLength();
            if (curve.IsParameterReversed()) g = 1.0 - g;
            IwVector3d onSpan{};
            ASSERT_EQ(span->EvaluatePoint(ownMin + g * (ownMax - ownMin), onSpan), 1000u);
            EXPECT_LT((onSpan - PointAt(curve, t)).Length(), 1e-12) << name << " record " << r << " at " << t;
        }
        // The record's own box holds its part of the curve too.
        if (cache.GetWithOrientedBoxes() != 0) {
            for (int i = 0; i <= 20; ++i) {
                const IwVector3d p = PointAt(curve, piece.min + (piece.max - piece.min) * i / 20);
                for (int k = 0; k < 3; ++k)
                    EXPECT_TRUE(record.box.extents[k].Contains(p.Dot(record.box.axes[k]), 1e-12))
                        << name << " record " << r;
            }
        }
        // The tree's leaf box is the hull of the span's poles: it holds the curve.
        IwTA<std::uint32_t> found;
        const IwVector3d mid = PointAt(curve, piece.GetMid());
        cache.GetTree().FindSegments({{mid.x, mid.x}, {mid.y, mid.y}, {mid.z, mid.z}}, 1e-12, found);
        bool listed = false;
        for (std::uint32_t i = 0; i < found.GetSize(); ++i) listed = listed || found[i] == r;
        EXPECT_TRUE(listed) << name << " record " << r;
    }
    EXPECT_NEAR(at, interval.max, 1e-12) << name;
}

TEST(IwCurveCache, OneRecordPerSpanWithTheSpansData) {
    IwContext context{0, 0, 0, 0};
    struct Row {
        const char* name;
        IwBSplineCurveDefinition definition;
        IwExtent1d reparametrised;  // empty: as made
        bool reversed;
        IwExtent1d interval;
        IwExtent1d covered;
        std::uint32_t records;
        // The first pole of the span the curve starts in.
        std::uint32_t firstPole;
    } rows[] = {
        {"cubic", Cubic(), {}, false, {0, 3}, {0, 3}, 3, 0},
        {"cubic, part of it", Cubic(), {}, false, {0.5, 2.5}, {0.5, 2.5}, 3, 0},
        {"cubic, beyond it", Cubic(), {}, false, {-1, 9}, {0, 3}, 3, 0},
        {"cubic over [10, 40]", Cubic(), {10, 40}, false, {10, 40}, {10, 40}, 3, 0},
        {"cubic reversed", Cubic(), {}, true, {0, 3}, {0, 3}, 3, 0},
        {"rational circle", Circle(), {}, false, {0, 1}, {0, 1}, 4, 0},
        {"rational circle, from a quarter", Circle(), {}, false, {0.3, 1}, {0.3, 1}, 3, 2},
    };
    for (const Row& row : rows) {
        CurvePtr curve(Spline(&context, row.definition));
        if (!row.reparametrised.IsEmpty()) {
            ASSERT_EQ(curve->ReparametrizeWithInterval(row.reparametrised), 1000u);
        }
        if (row.reversed) {
            ASSERT_EQ(curve->ReverseParameter(), 1000u);
        }
        CachePtr cache(new (&context) IwCurveCache(curve.get(), row.interval, 1, 0.0, 0.0, 0.0, 0, 1, 0.0, 0.0));
        // The payload holds one span of the curve's degree: its head, 2d + 2
        // knots and d + 1 weighted poles.
        const std::uint32_t d = row.definition.degree;
        EXPECT_EQ(cache->GetPayloadSize(), (sizeof(IwCurveSpanHeader) + 7) / 8 * 8 + 8 * (2 * d + 2 + 4 * (d + 1)))
            << row.name;
        EXPECT_EQ(cache->GetRecordSize() % 8, 0u) << row.name;
        EXPECT_EQ(cache->GetTypeId(), 14100u);
        EXPECT_TRUE(cache->IsKindOf(11001));
        EXPECT_FALSE(cache->IsKindOf(14101));
        ASSERT_EQ(cache->Build(), 1000u) << row.name;
        const IwTA<double>& knots = row.definition.knots;
        ExpectSpansDrawTheCurve(*cache, *curve, row.covered, row.records, knots[0], knots[knots.GetSize() - 1],
                                row.name);
        // Poles: the span's own, d + 1 consecutive ones of the curve.
        IwTA<IwVector3d> poles;
        IwTA<double> weights;
        const std::uint32_t last = row.records - 1;
        ASSERT_EQ(cache->GetSegmentControlPoints(row.reversed ? last : 0, poles, weights), 1000u);
        ASSERT_EQ(poles.GetSize(), d + 1) << row.name;
        for (std::uint32_t k = 0; k <= d; ++k)
            EXPECT_EQ(poles[k], row.definition.poles[row.firstPole + k]) << row.name;
        EXPECT_EQ(weights.GetSize(), row.definition.weights.GetSize() == 0 ? 0u : d + 1) << row.name;
        EXPECT_EQ(cache->GetSegmentControlPoints(row.records, poles, weights), 1007u);
        // With oriented boxes the ends carry the curve's own continuity.
        IwContinuityType lowest{};
        IwTA<IwContinuityType> perBreak;
        ASSERT_EQ(curve->GetEndContinuity(lowest, perBreak), 1000u);
        EXPECT_EQ(cache->GetRecord(0)->startContinuity, std::uint32_t{perBreak[0]}) << row.name;
        EXPECT_EQ(cache->GetRecord(last)->endContinuity, std::uint32_t{perBreak[perBreak.GetSize() - 1]})
            << row.name;
        for (std::uint32_t r = 0; r + 1 < row.records; ++r) EXPECT_EQ(cache->GetRecord(r)->endContinuity, 7u);
    }
}

// Curves without control data: one record per piece between breaks, the
// curve itself evaluating each, no control points.
TEST(IwCurveCache, OtherCurvesArePiecesBetweenTheirBreaks) {
    IwContext context{0, 0, 0, 0};
    IwLine* a = nullptr;
    IwLine* b = nullptr;
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {0, 0, 0}, {1, 0, 0}, {0, 1}, a), 1000u);
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {1, 0, 0}, {0, 1, 0}, {0, 1}, b), 1000u);
    IwCompositeCurve* corner = nullptr;
    ASSERT_EQ(IwCompositeCurve::CreateComposite(&context, 3, IwTA<IwCurve*>{a, b}, corner), 1000u);
    CurvePtr owned(corner);
    CachePtr cache(new (&context) IwCurveCache(corner, {0, 2}, 0, 0.0, 0.0, 0.0, 0, 0, 0.0, 0.0));
    ASSERT_EQ(cache->Build(), 1000u);
    ASSERT_EQ(cache->GetRecordCount(), 2u);
    EXPECT_EQ(cache->GetSegmentInterval(0), (IwExtent1d{0, 1}));
    EXPECT_EQ(cache->GetSegmentInterval(1), (IwExtent1d{1, 2}));
    IwTA<IwVector3d> poles;
    IwTA<double> weights;
    EXPECT_EQ(cache->GetSegmentControlPoints(0, poles, weights), 1001u);
    EXPECT_EQ(cache->GetSegmentCurve(1), corner);
    // The tree without tree data finds by boxes only.
    IwTA<std::uint32_t> found;
    cache->GetTree().FindSegments({{1, 1}, {0.5, 0.5}, {0, 0}}, 1e-12, found);
    ASSERT_EQ(found.GetSize(), 1u);
    EXPECT_EQ(found[0], 1u);
    std::uint32_t record = 0;
    EXPECT_EQ(cache->GetTree().FindSegmentAt(1.5, record), 1001u);
    // A cache interval the curve does not reach.
    CachePtr away(new (&context) IwCurveCache(corner, {5, 6}, 0, 0.0, 0.0, 0.0, 0, 0, 0.0, 0.0));
    EXPECT_EQ(away->Build(), 1001u);
    EXPECT_EQ(away->GetRecordCount(), 0u);
}

// The manager builds the toolkit's own cache for a toolkit curve.
TEST(IwCurveCache, TheManagerBuildsTheToolkitsCacheForAToolkitCurve) {
    IwContext context{0, 0, 0, 0};
    CurvePtr curve(Spline(&context, Cubic()));
    IwCurveCache* cache = nullptr;
    ASSERT_EQ(IwCacheMgrCrv::Of(&context)->GetCache(0, *curve, nullptr, cache), 1000u);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetTypeId(), 14100u);
    ExpectSpansDrawTheCurve(*cache, *curve, {0, 3}, 3, 0.0, 3.0, "manager's");
    // Its destruction drops the cache (LeakSanitizer sees the rest).
    curve.reset();
    EXPECT_EQ(IwCacheMgrCrv::Of(&context)->GetCacheCount(0), 0u);
}

}  // namespace

namespace {

// With oriented boxes the toolkit's cache keeps the curve's continuity at its
// first and last break as the curve tells it: a gap between the ends of an
// open cubic, a joint where a closed circle meets itself; without them it
// keeps none.
TEST(IwCurveCache, TheEndContinuityIsTheCurvesAtItsEnds) {
    IwContext context{0, 0, 0, 0};
    const CurvePtr cubic(Spline(&context, Cubic()));
    const CurvePtr circle(Spline(&context, Circle()));
    ASSERT_NE(cubic, nullptr);
    ASSERT_NE(circle, nullptr);
    struct Row {
        const char* name;
        const IwCurve* curve;
        IwExtent1d interval;
        bool endsMeet;
    } rows[] = {{"cubic", cubic.get(), {0, 3}, false}, {"circle", circle.get(), {0, 1}, true}};
    for (const Row& row : rows) {
        IwContinuityType lowest = IW_CT_SMOOTH;
        IwTA<IwContinuityType> perBreak;
        ASSERT_EQ(row.curve->GetEndContinuity(lowest, perBreak), 1000u) << row.name;
        ASSERT_GT(perBreak.GetSize(), 0u) << row.name;
        EXPECT_EQ(perBreak[0] != IW_CT_G0, row.endsMeet) << row.name;

        CachePtr kept(new (&context) IwCurveCache(row.curve, row.interval, 1, 0.0, 0.0, 0.0, 0, 0, 0.0, 0.0));
        ASSERT_EQ(kept->Build(), 1000u) << row.name;
        ASSERT_EQ(kept->GetEndContinuity().GetSize(), 2u) << row.name;
        EXPECT_EQ(kept->GetEndContinuity()[0], perBreak[0]) << row.name;
        EXPECT_EQ(kept->GetEndContinuity()[1], perBreak[perBreak.GetSize() - 1]) << row.name;

        CachePtr plain(new (&context) IwCurveCache(row.curve, row.interval, 0, 0.0, 0.0, 0.0, 0, 0, 0.0, 0.0));
        ASSERT_EQ(plain->Build(), 1000u) << row.name;
        EXPECT_EQ(plain->GetEndContinuity().GetSize(), 0u) << row.name;
    }
}

}  // namespace
