/*
 * Holds text boxes as quads in rows and answers geometric questions on them: anchor points,
 * nearest ends and corners, extent, and where a segment crosses the boxes. Rows are sized first
 * with SetRowCount, then their boxes with SetQuadCount, and then filled by SetCorner, which
 * ignores an index that does not exist yet. Containment, extent and crossings work from corners 1
 * and 3 alone. IntersectSegment measures crossings as distances from the segment's start, sorts
 * them and passes them to FilterBoxCrossings when asked.
 */
#include "markup/representation/leaders/RkKQuad.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/util/RkNumericHelpers.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Set by the constructor of StubClippingScope and cleared by its destructor. IntersectSegment
// reads it, so a scope changes that method's result for all RkKQuadRows objects.
bool stubClipping = false;

Point3 Middle(const Point3& a, const Point3& b) {
    return Point3((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
}

// The axis-aligned box of corners 1 and 3.
Box3 QuadBox(const RkKQuad& quad) {
    // Corners 0 and 2 are not looked at, so a quad turned against the axes is represented by the
    // box over this diagonal.
    Point3 low = quad.corners[1];
    Point3 high = quad.corners[3];
    Point3SortMinMax(low, high);
    return Box3(low, high);
}

}  // namespace

namespace palvex::detail {

bool IsStubClippingOn() noexcept { return stubClipping; }

StubClippingScope::StubClippingScope() noexcept { stubClipping = true; }

StubClippingScope::~StubClippingScope() { stubClipping = false; }

}  // namespace palvex::detail

RkKQuad::RkKQuad(const RkKQuad& other) noexcept {
    for (int i = 0; i < 4; ++i) {
        corners[i] = other.corners[i];
    }
}

RkKQuad& RkKQuad::operator=(const RkKQuad& other) noexcept {
    if (this != &other) {
        for (int i = 0; i < 4; ++i) {
            corners[i] = other.corners[i];
        }
    }
    return *this;
}

void RkKQuad::SetCorner(std::uint32_t index, const Point3& point) noexcept {
    if (index < 4) {
        corners[index] = point;
    }
}

bool RkKQuad::GetCorner(std::uint32_t index, Point3& out) const noexcept {
    if (index >= 4) {
        return false;
    }
    out = corners[index];
    return true;
}

// The ones digit goes across, from the edge of corners 0 and 1 (0) to that of corners 3 and 2 (2);
// the tens digit goes from corners 0 and 3 (0) to corners 1 and 2 (2). A digit of 1 is halfway.
// With corners (0, 2), (0, 0), (4, 0) and (4, 2), code 12 gives (4, 1) and code 11 gives (2, 1).
bool RkKQuad::GetAnchorPoint(std::int32_t code, Point3& out) const noexcept {
    const Point3* c = corners;
    switch (code) {
    case -1:
        // True, but out is left as it was, so the caller must have set it.
        return true;
    case 0:
        out = c[0];
        return true;
    case 1:
        out = Middle(c[0], c[3]);
        return true;
    case 2:
        out = c[3];
        return true;
    case 10:
        out = Middle(c[0], c[1]);
        return true;
    case 11:
        out = Middle(Middle(c[1], c[2]), Middle(c[0], c[3]));
        return true;
    case 12:
        out = Middle(c[2], c[3]);
        return true;
    case 20:
        out = c[1];
        return true;
    case 21:
        out = Middle(c[1], c[2]);
        return true;
    case 22:
        out = c[2];
        return true;
    default:
        return false;
    }
}

void QuadRowSetCorner(RkKQuadRow& row, std::uint32_t box, std::uint32_t corner, const Point3& point) {
    if (box < row.size) {
        row.data[box].SetCorner(corner, point);
    }
}

bool QuadRowGetCorner(const RkKQuadRow& row, std::uint32_t box, std::uint32_t corner, Point3& out) {
    return box < row.size && row.data[box].GetCorner(corner, out);
}

bool QuadRowGetAnchorPoint(const RkKQuadRow& row, std::uint32_t box, std::int32_t code, Point3& out) {
    return box < row.size && row.data[box].GetAnchorPoint(code, out);
}

// Each axis is swapped on its own: (4, 0) and (1, 3) become (1, 0) and (4, 3).
void Point3SortMinMax(Point3& a, Point3& b) noexcept {
    if (b.x < a.x) {
        std::swap(a.x, b.x);
    }
    if (b.y < a.y) {
        std::swap(a.y, b.y);
    }
    if (b.z < a.z) {
        std::swap(a.z, b.z);
    }
}

// The distances must come in ascending order, since equal crossings are found by comparing
// neighbours.
void FilterBoxCrossings(RkgArray<double>& distances, bool startOutside, double length) {
    // The frame's rule for crossing fractions, with the segment's length
    // standing for its end (1.0 there).
    const auto atEnd = [length](double t) { return AreDoublesEqual(t, length); };
    const std::uint32_t n = distances.size;
    if (n == 0) {
        return;
    }
    if (n == 1) {
        if (!startOutside) {
            distances.SetCapacity(0);
        }
        return;
    }
    // Two crossings at the very end count as one for a segment that starts outside and as none
    // otherwise: with length 10, {10, 10} becomes {10} or empty.
    if (n == 2 && atEnd(distances.data[0]) && atEnd(distances.data[1])) {
        distances.SetCapacity(0);
        if (startOutside) {
            distances.Append(length);
        }
        return;
    }
    RkgArray<double> kept;
    std::uint32_t i = 0;
    while (i + 1 < n) {
        // Two equal neighbours are where one box ends and the next begins, so the segment does not
        // leave the boxes there: in {2, 4, 4, 7} both 4s are dropped. At the segment's end one of
        // the two is kept.
        if (AreDoublesEqual(distances.data[i], distances.data[i + 1])) {
            if (atEnd(distances.data[i])) {
                kept.Append(length);
            }
            i += 2;
        } else {
            kept.Append(distances.data[i]);
            i += 1;
        }
    }
    // An even number kept from an outside start means the segment is outside again before its end,
    // so a crossing at the end counts. With length 10, {2, 5, 10} keeps 2 and 5 and then gets 10.
    if (kept.size % 2 == 0 && atEnd(distances.data[n - 1]) && startOutside) {
        kept.Append(length);
    }
    distances = kept;
    if (kept.size == 0) {
        distances.SetCapacity(0);
    }
}

void RkKQuadRows::Clear() noexcept {
    for (std::uint32_t r = 0; r < rows.size; ++r) {
        // The rows are emptied while the old count still covers them; their storage stays for
        // reuse.
        rows.data[r].size = 0;
    }
    rows.size = 0;
}

void RkKQuadRows::SetRowCount(std::uint32_t count) {
    rows.Reserve(count);
    // Rows past the old size may be reused storage: they start empty.
    for (std::uint32_t r = rows.size; r < count; ++r) {
        rows.data[r].size = 0;
    }
    rows.size = count;
}

void RkKQuadRows::SetQuadCount(std::uint32_t row, std::uint32_t count) {
    if (row >= rows.size) {
        return;
    }
    RkKQuadRow& boxes = rows.data[row];
    boxes.Reserve(count);
    // The corners of added boxes are not set here, so the caller has to set all four of each.
    boxes.size = count;
}

std::uint32_t RkKQuadRows::QuadCount(std::uint32_t row) const noexcept {
    return row < rows.size ? rows.data[row].size : 0;
}

void RkKQuadRows::SetCorner(std::uint32_t row, std::uint32_t box, std::uint32_t corner, const Point3& point) {
    if (row < rows.size) {
        QuadRowSetCorner(rows.data[row], box, corner, point);
    }
}

bool RkKQuadRows::GetCorner(std::uint32_t row, std::uint32_t box, std::uint32_t corner, Point3& out) const {
    return row < rows.size && QuadRowGetCorner(rows.data[row], box, corner, out);
}

// The flat index counts boxes row by row. With rows of 2 and 3 boxes, index 3 leaves 1 after the
// first row and gives the second box of the second row; index 5 gives null. The pointer leads into
// the row's storage, so use it before the rows are resized.
const RkKQuad* RkKQuadRows::QuadAt(std::int32_t flatIndex) const noexcept {
    if (flatIndex < 0) {
        return nullptr;
    }
    std::uint32_t left = static_cast<std::uint32_t>(flatIndex);
    for (std::uint32_t r = 0; r < rows.size; ++r) {
        const RkKQuadRow& row = rows.data[r];
        if (left < row.size) {
            return &row.data[left];
        }
        left -= row.size;
    }
    return nullptr;
}

bool RkKQuadRows::GetAnchorPoint(std::int32_t flatIndex, std::int32_t code, Point3& out) const {
    // Refused here because the quad would answer true for -1 without setting out.
    if (code == -1) {
        return false;
    }
    const RkKQuad* quad = QuadAt(flatIndex);
    return quad != nullptr && quad->GetAnchorPoint(code, out);
}

bool RkKQuadRows::FindNearestEnd(std::int32_t code, const Point3& point, Point3& end, std::int32_t& side,
                                 Point3& direction) const {
    if (rows.size == 0) {
        return false;
    }
    std::uint32_t rowIndex = 0;
    std::int32_t leftCode = 0;
    std::int32_t rightCode = 0;
    if (code == 13) {
        // Whole-number division: 3 rows give row 1, and 4 rows give row 2, the later of the two
        // middle ones.
        rowIndex = rows.size / 2;
        leftCode = 10;
        rightCode = 12;
    } else if (code == 23) {
        rowIndex = rows.size - 1;
        leftCode = 20;
        rightCode = 22;
    } else {
        return false;
    }
    const RkKQuadRow& row = rows.data[rowIndex];
    if (row.size == 0) {
        return false;
    }
    Point3 left;
    Point3 right;
    // The left end comes from the row's first box and the right end from its last, so a row must
    // be stored from left to right.
    row.data[0].GetAnchorPoint(leftCode, left);
    row.data[row.size - 1].GetAnchorPoint(rightCode, right);
    direction = Vector3Difference(right, left);
    Vector3Normalize(direction);
    const double dL = Point3SquaredDistance(point, left);
    const double dR = Point3SquaredDistance(point, right);
    // At equal distance the right end wins. The direction runs from left to right whichever end is
    // chosen.
    if (dR > dL) {
        side = 0;
        end = left;
    } else {
        side = 1;
        end = right;
    }
    return true;
}

// True even without boxes, and out then keeps its value. Of equally near corners the first one met
// wins.
bool RkKQuadRows::FindNearestCorner(const Point3& point, Point3& out) const {
    double best = DBL_MAX;
    for (std::uint32_t r = 0; r < rows.size; ++r) {
        const RkKQuadRow& row = rows.data[r];
        for (std::uint32_t b = 0; b < row.size; ++b) {
            for (const Point3& corner : row.data[b].corners) {
                const double d = Point3SquaredDistance(point, corner);
                if (d < best) {
                    best = d;
                    out = corner;
                }
            }
        }
    }
    return true;
}

bool RkKQuadRows::ContainsPoint(const Point3& point) const {
    for (std::uint32_t r = 0; r < rows.size; ++r) {
        const RkKQuadRow& row = rows.data[r];
        for (std::uint32_t b = 0; b < row.size; ++b) {
            if (Box3ContainsPoint(QuadBox(row.data[b]), point, 0.0, false)) {
                return true;
            }
        }
    }
    return false;
}

bool RkKQuadRows::GetExtent(Point3& min, Point3& max, const RkMatrix* matrix) const {
    // Reversed start values, so that the first box replaces both. Without boxes they remain, and
    // min and max are no extent when the result is false.
    min = Point3(DBL_MAX, DBL_MAX, DBL_MAX);
    max = Point3(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    bool seen = false;
    for (std::uint32_t r = 0; r < rows.size; ++r) {
        const RkKQuadRow& row = rows.data[r];
        for (std::uint32_t q = 0; q < row.size; ++q) {
            Point3 a = row.data[q].corners[1];
            Point3 b = row.data[q].corners[3];
            if (b.x < a.x) {
                std::swap(a.x, b.x);
            }
            if (b.y < a.y) {
                std::swap(a.y, b.y);
            }
            min = Point3(std::min(min.x, a.x), std::min(min.y, a.y), std::min(min.z, a.z));
            max = Point3(std::max(max.x, b.x), std::max(max.y, b.y), std::max(max.z, b.z));
            seen = true;
        }
    }
    if (matrix != nullptr) {
        Matrix4TransformPoint(*matrix, min, min, false);
        Matrix4TransformPoint(*matrix, max, max, false);
    }
    return seen;
}

void RkKQuadRows::GetLeftMidPoint(Point3& out, const RkMatrix* matrix) const {
    Point3 min;
    Point3 max;
    GetExtent(min, max, matrix);
    out = Point3(min.x, (min.y + max.y) / 2.0, min.z);
}

void RkKQuadRows::GetRightMidPoint(Point3& out, const RkMatrix* matrix) const {
    Point3 min;
    Point3 max;
    GetExtent(min, max, matrix);
    out = Point3(max.x, (min.y + max.y) / 2.0, min.z);
}

float RkKQuadRows::GetWidth(const RkMatrix* matrix) const {
    Point3 min;
    Point3 max;
    GetExtent(min, max, matrix);
    return static_cast<float>(max.x - min.x);
}

bool RkKQuadRows::IntersectSegment(const Point3& from, const Point3& to, RkgArray<Point3>& out, bool filter) const {
    // While stub clipping is on, a segment with both ends in boxes is reported as meeting them at
    // its start. The ends may lie in different boxes; what is between them is not looked at.
    if (palvex::detail::IsStubClippingOn() && ContainsPoint(from) && ContainsPoint(to)) {
        out.Append(from);
        return true;
    }
    Point3 d = Vector3Difference(to, from);
    const double length = std::sqrt(Vector3Dot(d, d));
    // A segment without length crosses nothing (its direction is undefined).
    if (!(length > 0.0) || !std::isfinite(length)) {
        return false;
    }
    // With a direction of unit length, the t values of the box test are distances and can be
    // compared with length.
    d = Vector3Divide(d, length);
    RkgArray<double> distances;
    bool startOutside = true;
    bool met = false;
    for (std::uint32_t r = 0; r < rows.size; ++r) {
        const RkKQuadRow& row = rows.data[r];
        for (std::uint32_t q = 0; q < row.size; ++q) {
            double t1 = 0.0;
            double t2 = 0.0;
            if (Box3IntersectLine(QuadBox(row.data[q]), from, d, t1, t2) != 0) {
                continue;
            }
            if (t1 < 0.0 || t2 < 0.0) {
                startOutside = false;
                continue;
            }
            if (t1 <= length) {
                distances.Append(t1);
            }
            if (t2 > 0.0 && t2 <= length && !AreDoublesEqual(t2, t1)) {
                distances.Append(t2);
            }
            // Also reached when both distances lie beyond the segment's end: with length 10 and a
            // single box from 12 to 15 the result is true with no points, so a caller must look at
            // the size of out too.
            met = true;
        }
    }
    if (!met) {
        return false;
    }
    // The boxes were visited row by row, not in the order the segment meets them. The filter needs
    // ascending distances, and out then runs from the segment's start to its end.
    std::sort(distances.data, distances.data + distances.size);
    if (filter) {
        FilterBoxCrossings(distances, startOutside, length);
    }
    out.SetCapacity(0);
    out.Reserve(distances.size);
    for (std::uint32_t i = 0; i < distances.size; ++i) {
        out.Append(Vector3Add(from, Vector3Scale(d, distances.data[i])));
    }
    return true;
}
