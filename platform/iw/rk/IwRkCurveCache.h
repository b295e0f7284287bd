#pragma once
// The curve cache of an adapter curve. The adapter keeps no B-spline data,
// so its curve is cut adaptively instead: pieces are measured against their
// chord (deviation, turning, box and chord length) and halved until they
// pass, and each accepted piece is recorded as a byte copy of a sub-trimmed
// curve over it, so that everything built on the cache evaluates the
// library's curve exactly. The records point to the adapter, which must
// outlive the cache.

#include <cstdint>

#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkSubTrimCurve.h"
#include "iw/solvers/IwCurveCache.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwRkCurveCache : public IwCurveCache {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkCurveCache;

    // What MeasureSegment finds of a piece; every field starts at 0 and is
    // written only where the measure gets to it.
    struct Measures {
        double chordLength = 0.0;
        double squaredDeviation = 0.0;
        // Degrees.
        double turningAngle = 0.0;
        // The second largest extent of the box, when two exceed the limit.
        double boxExtent = 0.0;
        bool degenerate = false;
    };

    // The payload is one sub-trimmed curve.
    IwRkCurveCache(const IwCurve* curve, const IwExtent1d& interval, std::uint32_t withOrientedBoxes,
                   double chordTolerance, double angleTolerance, double boxLimit, std::uint32_t minSegmentCount,
                   std::uint32_t withTreeData, double lengthLimit, double minRelativeLength);
    ~IwRkCurveCache() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    // 1001: the records hold no control points.
    std::uint32_t GetSegmentControlPoints(std::uint32_t record, IwTA<IwVector3d>& poles,
                                          IwTA<double>& weights) const override;
    // The curve's copy in the cache's context trimmed to the cache interval;
    // a copy or trim that fails leaves none, and the next call tries again.
    const IwCurve* GetCurveCopy() override;
    // The segment must be a sub-trimmed curve (1007 otherwise): the record
    // holds a byte copy of it.
    std::uint32_t AddSegment(const IwCurve& segment, double chordLength, double squaredDeviation,
                             double turningAngle, const IwOrientedBox* box, std::uint32_t startContinuity,
                             std::uint32_t endContinuity) override;
    // The adaptive subdivision, depth first on a work stack, then the tree.
    // 1007 when both tolerances are 0 or a setting is NaN, 1001 for a curve
    // that is not an adapter, an interval disjoint from the curve's, a piece
    // without a usable chord, or more than kMaxRecords records (those so far
    // stay).
    std::uint32_t Build() override;
    // The record's sub-trimmed curve, null for a record that does not exist.
    const IwCurve* GetSegmentCurve(std::uint32_t record) const noexcept override;

    // Measures a piece over its natural interval against its chord, stopping
    // at the first limit it exceeds (limits of 0 are off); 1001 when a
    // closed piece gives no chord within six trial points.
    static std::uint32_t MeasureSegment(const IwCurve& segment, double squaredChordTolerance, double angleTolerance,
                                        double boxLimit, double lengthLimit, Measures& measures);

private:
    bool Accepts(const IwExtent1d& piece, const Measures& measures, double longest, bool split) const;
};
