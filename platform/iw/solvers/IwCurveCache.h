#pragma once
// The toolkit's curve cache: a curve's interval cut into segments, each kept
// as a fixed-size record with its measures, an oriented box and a payload
// that evaluates the segment, and a bounding-volume tree of the records'
// boxes. The toolkit's own cache keeps one record per B-spline span (for
// other curves, per piece between breaks) with the span's knots and
// weighted poles; the adapter cache (IwRkCurveCache) subdivides adaptively
// and keeps sub-trimmed curves. The manager in the context hands caches out
// by curve and kind.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwContext.h"
#include "iw/core/IwObject.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/geometry/IwCurve.h"
#include "rkgeom/core/RkgDefs.h"

// The fixed part of every record; the payload follows at kPayloadOffset.
struct PALVEX_API IwCurveCacheRecord {
    std::uint32_t index = 0;
    std::uint32_t indexAgain = 0;
    std::uint32_t startContinuity = IW_CT_SMOOTH;
    std::uint32_t endContinuity = IW_CT_SMOOTH;
    double chordLength = 0.0;
    double squaredDeviation = 0.0;
    // Degrees.
    double turningAngle = 0.0;
    IwOrientedBox box{};
    // 0 a sub-trimmed curve, 1 B-spline span data.
    std::uint8_t payloadKind = 0;
};

// The head of a kind-1 payload; the knots (2·degree + 2) and the weighted
// poles (x·w, y·w, z·w, w; degree + 1 of them) follow as doubles. A curve
// without control data keeps the interval only (poleCount 0): its segment
// is the curve itself over it.
struct PALVEX_API IwCurveSpanHeader {
    std::uint32_t degree = 0;
    std::uint32_t poleCount = 0;
    std::uint32_t rational = 0;
    // The segment in the curve's toolkit parameters.
    IwExtent1d interval{};
};

// A bounding-volume tree over the records, which lie in parameter order:
// every node covers a run of consecutive records, halved at each level.
class PALVEX_API IwCurveCacheTree {
public:
    struct Node {
        IwExtent3d box{};
        // The parameters the node's records cover (kept with tree data only).
        IwExtent1d interval{};
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        // Children; 0 for a leaf (the root is never a child).
        std::uint32_t left = 0;
        std::uint32_t right = 0;
    };

    // One box (and one interval) per record, in record order; 1001 for none.
    std::uint32_t Build(const std::vector<IwExtent3d>& boxes, const std::vector<IwExtent1d>& intervals,
                        bool withTreeData);
    bool IsEmpty() const noexcept { return nodes.empty(); }
    bool HasTreeData() const noexcept { return withData; }
    const std::vector<Node>& GetNodes() const noexcept { return nodes; }

    // The records whose boxes come within the tolerance of the region, in
    // record order.
    void FindSegments(const IwExtent3d& region, double tolerance, IwTA<std::uint32_t>& records) const;
    // The first record whose interval holds t; 1001 without tree data,
    // 1007 when no record does.
    std::uint32_t FindSegmentAt(double t, std::uint32_t& record) const;

private:
    std::vector<Node> nodes;
    bool withData = false;
};

class PALVEX_API IwCurveCache : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::CurveCache;
    // Records come from the store in blocks of this many.
    static constexpr std::uint32_t kRecordsPerBlock = 25;
    // A build never keeps more records than this (1001 beyond).
    static constexpr std::uint32_t kMaxRecords = 100000;
    static constexpr std::size_t kPayloadOffset = (sizeof(IwCurveCacheRecord) + 7) / 8 * 8;

    // The curve must outlive the cache. For a curve that is not an adapter
    // the payload holds one span of the curve's degree; an adapter cache
    // sets its own payload size.
    IwCurveCache(const IwCurve* curve, const IwExtent1d& interval, std::uint32_t withOrientedBoxes,
                 double chordTolerance, double angleTolerance, double boxLimit, std::uint32_t minSegmentCount,
                 std::uint32_t withTreeData, double lengthLimit, double minRelativeLength);
    IwCurveCache(const IwCurveCache&) = delete;
    IwCurveCache& operator=(const IwCurveCache&) = delete;
    ~IwCurveCache() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    // The span's poles (not weighted) and weights (empty for a non-rational
    // span); 1007 for a record that does not exist, 1001 for one without
    // control data.
    virtual std::uint32_t GetSegmentControlPoints(std::uint32_t record, IwTA<IwVector3d>& poles,
                                                  IwTA<double>& weights) const;
    // A copy of the curve restricted to the cache interval, owned by the
    // cache; asked for once.
    virtual const IwCurve* GetCurveCopy();
    // Appends a record of the segment: both indexes the record count, the
    // measures, the continuities, and the box when oriented boxes are kept.
    // Here the payload is span data over the segment's natural interval.
    virtual std::uint32_t AddSegment(const IwCurve& segment, double chordLength, double squaredDeviation,
                                     double turningAngle, const IwOrientedBox* box, std::uint32_t startContinuity,
                                     std::uint32_t endContinuity);
    // One record per span (per piece between breaks), then the tree.
    virtual std::uint32_t Build();

    // An adapter cache for an adapter curve (kind 14300), else a toolkit
    // one, made in the curve's context with these settings and not built;
    // the caller destroys it. Null when the memory cannot be had. (Defined
    // with the adapter cache, which it makes.)
    static IwCurveCache* Create(const IwCurve& curve, const IwExtent1d& interval, std::uint32_t withOrientedBoxes,
                                double chordTolerance, double angleTolerance, double boxLimit,
                                std::uint32_t minSegmentCount, std::uint32_t withTreeData, double lengthLimit,
                                double minRelativeLength);

    const IwCurve* GetCurve() const noexcept { return m_pCurve; }
    const IwExtent1d& GetInterval() const noexcept { return m_interval; }
    std::uint32_t GetRecordCount() const noexcept { return m_recordCount; }
    std::uint32_t GetRecordSize() const noexcept { return m_recordSize; }
    std::uint32_t GetPayloadSize() const noexcept { return m_payloadSize; }
    // Null for a record that does not exist.
    const IwCurveCacheRecord* GetRecord(std::uint32_t record) const noexcept;
    const void* GetPayload(std::uint32_t record) const noexcept;
    // The segment's parameters: the stored curve's natural interval (kind
    // 0) or the span's (kind 1); empty for a record that does not exist.
    IwExtent1d GetSegmentInterval(std::uint32_t record) const noexcept;
    // The curve that evaluates the segment over GetSegmentInterval: the
    // cached curve for kind 1; the stored sub-trimmed curve for kind 0,
    // which only the adapter cache knows (null here).
    virtual const IwCurve* GetSegmentCurve(std::uint32_t record) const noexcept;
    const IwCurveCacheTree& GetTree() const noexcept { return m_tree; }
    // The curve's continuity at its start and end, gathered with oriented
    // boxes.
    const IwTA<IwContinuityType>& GetEndContinuity() const noexcept { return m_endContinuity; }

    std::uint32_t GetWithOrientedBoxes() const noexcept { return m_withOrientedBoxes; }
    double GetChordTolerance() const noexcept { return m_chordTolerance; }
    double GetAngleTolerance() const noexcept { return m_angleTolerance; }
    double GetBoxLimit() const noexcept { return m_boxLimit; }
    std::uint32_t GetMinSegmentCount() const noexcept { return m_minSegmentCount; }
    std::uint32_t GetWithTreeData() const noexcept { return m_withTreeData; }
    double GetLengthLimit() const noexcept { return m_lengthLimit; }
    double GetMinRelativeLength() const noexcept { return m_minRelativeLength; }

protected:
    // The record size follows: the header and the payload, to a multiple of 8.
    void SetPayloadSize(std::uint32_t bytes) noexcept;
    // Empties the store; the record size stays.
    void ResetRecords() noexcept;
    // A zeroed record at the end of the store with its header filled in
    // from the arguments; null when the store cannot grow or is full.
    IwCurveCacheRecord* AppendRecord(const IwCurveCacheRecord& header);
    void* GetPayload(std::uint32_t record) noexcept;
    // The completion step of every build: the tree over the records' boxes.
    // 1001 with no record; a segment's box failure is reported unchanged.
    std::uint32_t CompleteBuild();
    // With oriented boxes asked for, keeps the curve's continuity at its
    // first and last break (smooth when it reports none). 1000, or the
    // curve's failure to tell.
    std::uint32_t RecordEndContinuity();

    const IwCurve* m_pCurve;
    IwExtent1d m_interval;
    std::uint32_t m_withOrientedBoxes;
    double m_chordTolerance;
    double m_angleTolerance;
    double m_boxLimit;
    std::uint32_t m_minSegmentCount;
    std::uint32_t m_withTreeData;
    double m_lengthLimit;
    double m_minRelativeLength;
    IwTA<IwContinuityType> m_endContinuity;
    IwCurve* m_pCopy = nullptr;
    bool m_copyMade = false;

private:
    // A record of span data of the curve over a piece of its toolkit
    // parameters.
    std::uint32_t AddSpan(const IwExtent1d& piece, const IwOrientedBox* box, std::uint32_t startContinuity,
                          std::uint32_t endContinuity);

    IwCurveCacheTree m_tree;
    // Record blocks of kRecordsPerBlock fixed-size records, 8-byte aligned.
    std::vector<std::unique_ptr<std::uint64_t[]>> m_records;
    std::uint32_t m_recordCount = 0;
    std::uint32_t m_payloadSize = 0;
    std::uint32_t m_recordSize = 0;
};

// The curve caches of one context. Kind k keeps at most the context's cache
// size k; the least recently handed out goes first. A change or the
// destruction of a curve drops its caches; the next request builds a new one.
class PALVEX_API IwCacheMgrCrv : public IwContextPart, private IwChangeObserver {
public:
    static constexpr std::uint32_t kKindCount = IwContext::kCacheCount;

    explicit IwCacheMgrCrv(IwContext& context) noexcept : context(&context) {}
    IwCacheMgrCrv(const IwCacheMgrCrv&) = delete;
    IwCacheMgrCrv& operator=(const IwCacheMgrCrv&) = delete;
    ~IwCacheMgrCrv() override;

    // The context's manager, made on first use; null without a context.
    static IwCacheMgrCrv* Of(IwContext* context);

    // The cache of the curve for the kind: the existing one when given (or
    // kept here already), else one built over the curve's natural interval
    // (an adapter cache for an adapter curve) and kept. 1006 for a curve
    // without a context, 1007 for another kind or a curve of another
    // context (whose changes this one never hears of); a failing build
    // leaves nothing and reports its status.
    std::uint32_t GetCache(std::uint32_t kind, const IwCurve& curve, IwCurveCache* existing, IwCurveCache*& cache);
    // The cache kept for the curve and kind, null when there is none.
    IwCurveCache* FindCache(const IwCurve& curve, std::uint32_t kind) const noexcept;
    std::uint32_t GetCacheCount(std::uint32_t kind) const noexcept;

private:
    struct Entry {
        const IwCurve* curve;
        IwCurveCache* cache;
        std::uint64_t used;
    };
    // The kind-0 route: the settings from the curve's size, built at once.
    std::uint32_t BuildCache(const IwCurve& curve, IwCurveCache*& cache);
    void Keep(std::uint32_t kind, const IwCurve& curve, IwCurveCache* cache);
    void ObjectChanged(const IwObject* object, int event) override;
    void Drop(const IwObject* object);
    bool FindAnywhere(const IwCurve* curve) const noexcept;

    IwContext* context;
    std::vector<Entry> entries[kKindCount];
    std::uint64_t clock = 0;
};
