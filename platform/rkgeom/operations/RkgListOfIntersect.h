#pragma once
// The edges of a closed UV polygon and the places where they meet one
// another. The loop code fills the segments in polygon order; the test finds
// every contact that is not the shared end of two neighbours, so that a loop
// whose polygon crosses, touches or folds back on itself is known before its
// orientation is trusted.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgArrayStorage.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// One edge of a UV polygon: its number, its two ends and a value its owner
// may attach (copied with the record, never read here).
class PALVEX_API CSegment {
public:
    CSegment() noexcept;
    CSegment(std::uint32_t number, const Point2& first, const Point2& second) noexcept;
    CSegment(const CSegment&) noexcept = default;
    CSegment& operator=(const CSegment&) noexcept = default;
    virtual ~CSegment();

    std::uint32_t index;
    Point2 start;
    Point2 end;
    double value;
};

// Segment blocks come from the aligned allocator, each slot a constructed
// record copied by assignment.
template <>
struct RkgArrayStorage<CSegment> : palvex::detail::ArrayAssignment<CSegment> {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::ElementAligned;
    static constexpr bool countsInsertedElement = false;
};

// Storage for exactly n records when n exceeds the capacity (records kept,
// size unchanged); nothing otherwise. Growing to 0x4000000 records or more
// raises RkStrongAssertFailed.
PALVEX_API void ReserveCSegments(RkgArray<CSegment>& segments, std::uint32_t n);
// The source's records assigned one by one behind the target's, after an
// exact reserve of the sum (source and target may be the same array).
PALVEX_API void AppendCSegments(RkgArray<CSegment>& target, const RkgArray<CSegment>& source);

class PALVEX_API RkgListOfIntersect {
public:
    RkgListOfIntersect() noexcept = default;
    RkgListOfIntersect(const RkgListOfIntersect&) = delete;
    RkgListOfIntersect& operator=(const RkgListOfIntersect&) = delete;
    virtual ~RkgListOfIntersect();

    // Both arrays become copies of the other's (sizes cut to 0, then
    // AppendCSegments): storage already large enough is kept, else grows to
    // exactly the other's size. Raises, changing nothing, when either array
    // of the other holds 0x4000000 records or more.
    virtual void Assign(const RkgListOfIntersect& other);

    // Reads the segments as one closed polygon in array order (each one's end
    // is the next one's start, the last one's the first one's) and lists in
    // `intersections` every contact beyond the tolerance (0: 1e-12 of the
    // polygon's extent): a crossing or touch of two segments that are not
    // neighbours, and a fold of neighbours back along each other. Each
    // record holds the first segment's position as index, the contact (both
    // ends of an overlap, else the point twice) and the second segment's
    // position as value. Segments shorter than the tolerance are skipped, so
    // repeated points do not count; a segment with a non-finite end is its
    // own record. Answers the number of records.
    std::uint32_t HasIntersections(double tolerance = 0.0);

    RkgArray<CSegment> segments;
    RkgArray<CSegment> intersections;
};
