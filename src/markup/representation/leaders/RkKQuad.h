#pragma once
// The text boxes that leaders attach to in boxes mode: boxes of four corners
// in rows, as the symbol layouts fill them (the cells of a tolerance frame,
// for example), and the geometric questions the leader code asks of them.
// Corners run around the box (0 and 2 opposite, 1 and 3 opposite); the
// extent, inside and crossing queries take corners 1 and 3 as the opposite
// corners of an axis-aligned box of the layout plane.

#include <cstdint>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// Anchor codes of a box, row x 10 + column: row 0 the side corner 0 - corner
// 3, row 2 the side corner 1 - corner 2; column 0 the side corner 0 - corner
// 1, column 2 the side corner 3 - corner 2. -1 names no point (the query
// succeeds and leaves the out point alone). The leader code also knows 13
// and 23, the nearer end of the middle and of the last row, which have no
// point of their own.
class PALVEX_API RkKQuad {
public:
    RkKQuad() noexcept = default;
    // Written out so that rows store boxes as constructed elements: a row's
    // new storage holds zero corners.
    RkKQuad(const RkKQuad& other) noexcept;
    RkKQuad& operator=(const RkKQuad& other) noexcept;
    ~RkKQuad() = default;

    // Nothing for an index of 4 or more.
    void SetCorner(std::uint32_t index, const Point3& point) noexcept;
    // False for an index of 4 or more.
    bool GetCorner(std::uint32_t index, Point3& out) const noexcept;
    // False, out untouched, for a code outside the table.
    bool GetAnchorPoint(std::int32_t code, Point3& out) const noexcept;

    Point3 corners[4];
};

using RkKQuadRow = RkgArray<RkKQuad>;

// One row: nothing, or false, when the box index is not below its size.
PALVEX_API void QuadRowSetCorner(RkKQuadRow& row, std::uint32_t box, std::uint32_t corner, const Point3& point);
PALVEX_API bool QuadRowGetCorner(const RkKQuadRow& row, std::uint32_t box, std::uint32_t corner, Point3& out);
PALVEX_API bool QuadRowGetAnchorPoint(const RkKQuadRow& row, std::uint32_t box, std::int32_t code, Point3& out);

// Per coordinate: a takes the smaller, b the larger value.
PALVEX_API void Point3SortMinMax(Point3& a, Point3& b) noexcept;

// Replaces the sorted crossing distances along a segment of length `length`
// by the ones that bound its visible pieces: equal pairs (an edge shared by
// two boxes, a grazed corner) are dropped, a lone crossing stays only when
// the segment starts outside, and the last distance stays only when it is
// the segment's end (kept count even, start outside).
PALVEX_API void FilterBoxCrossings(RkgArray<double>& distances, bool startOutside, double length);

class PALVEX_API RkKQuadRows {
public:
    RkKQuadRows() noexcept = default;
    RkKQuadRows(const RkKQuadRows& other) = default;
    RkKQuadRows& operator=(const RkKQuadRows& other) = default;
    ~RkKQuadRows() = default;

    // Empties every row and drops the rows; the storage stays.
    void Clear() noexcept;
    // New rows are empty.
    void SetRowCount(std::uint32_t count);
    // Nothing for a row out of range. Boxes of new storage have zero
    // corners, boxes of reused storage keep theirs: the caller sets all.
    void SetQuadCount(std::uint32_t row, std::uint32_t count);
    std::uint32_t RowCount() const noexcept { return rows.size; }
    // 0 for a row out of range.
    std::uint32_t QuadCount(std::uint32_t row) const noexcept;
    // Nothing, or false, for a row or box out of range.
    void SetCorner(std::uint32_t row, std::uint32_t box, std::uint32_t corner, const Point3& point);
    bool GetCorner(std::uint32_t row, std::uint32_t box, std::uint32_t corner, Point3& out) const;

    // The box with the flat index (boxes of all rows, row by row): false for
    // code -1 and for an index without a box.
    bool GetAnchorPoint(std::int32_t flatIndex, std::int32_t code, Point3& out) const;
    // Codes 13 (middle row: code 10 of its first box, 12 of its last) and 23
    // (last row: 20 and 22): the end nearer the point, the right one on a
    // tie; side 0 left, 1 right; direction the unit vector left to right.
    bool FindNearestEnd(std::int32_t code, const Point3& point, Point3& end, std::int32_t& side,
                        Point3& direction) const;
    // The first of the nearest corners; out untouched without boxes. True.
    bool FindNearestCorner(const Point3& point, Point3& out) const;
    // Inside (bounds included) some box.
    bool ContainsPoint(const Point3& point) const;
    // The box of all boxes, then carried through the matrix's linear part
    // when given; false (min at +max double, max at -max double) without boxes.
    bool GetExtent(Point3& min, Point3& max, const RkMatrix* matrix) const;
    // Middle of the extent's left and right sides (at min.z).
    void GetLeftMidPoint(Point3& out, const RkMatrix* matrix) const;
    void GetRightMidPoint(Point3& out, const RkMatrix* matrix) const;
    float GetWidth(const RkMatrix* matrix) const;
    // The crossings of the segment with the boxes, ascending from `from`;
    // with filter, only those that bound visible pieces (FilterBoxCrossings).
    // False, out untouched, when the segment meets no box (a segment of
    // length 0 meets none). While stub clipping is on, a segment with both
    // ends inside boxes gives `from` alone.
    bool IntersectSegment(const Point3& from, const Point3& to, RkgArray<Point3>& out, bool filter) const;

    RkgArray<RkKQuadRow> rows;

private:
    const RkKQuad* QuadAt(std::int32_t flatIndex) const noexcept;
};

namespace palvex::detail {

// The process-wide stub-clipping flag: on while leader attachment draws a
// stub piece, read by RkKQuadRows::IntersectSegment.
PALVEX_API bool IsStubClippingOn() noexcept;

// Turns stub clipping on for its lifetime; off again however the scope ends.
class PALVEX_API StubClippingScope {
public:
    StubClippingScope() noexcept;
    StubClippingScope(const StubClippingScope&) = delete;
    StubClippingScope& operator=(const StubClippingScope&) = delete;
    ~StubClippingScope();
};

}  // namespace palvex::detail
