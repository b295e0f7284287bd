// Mesh deviation: centroids of one mesh against a box tree of the other.
#include "tessellation/prc/MeshDeviation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgLine.h"

namespace {

// Compared with squared lengths, so it stands for corners closer than 1e-6 and no square root is
// needed.
constexpr double kDegenerateSquared = 1e-12;
// Nodes below this count are not split. A larger node can still stay a leaf when no plane divides
// it well enough.
constexpr std::uint32_t kLeafSize = 20;

Point3 Sub(const Point3& a, const Point3& b) noexcept { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Point3& a, const Point3& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Squared(const Point3& a, const Point3& b) noexcept {
    const Point3 d = Sub(a, b);
    return Dot(d, d);
}
double Axis(const Point3& p, int axis) noexcept { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Emptiness is read from x alone, so an empty box has to carry max.x below min.x. A flat box or a
// single point has equal bounds and counts as filled.
bool IsEmpty(const Box3& box) noexcept { return box.max.x < box.min.x; }

// The first point replaces both corners, which keeps the inverted bounds of an empty box out of
// the min and max below.
void AddPoint(Box3& box, const Point3& p) noexcept {
    if (IsEmpty(box)) {
        box.min = p;
        box.max = p;
        return;
    }
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

// An empty box is skipped because its inverted corners would otherwise be added as if they were
// points.
void AddBox(Box3& box, const Box3& other) noexcept {
    if (!IsEmpty(other)) {
        AddPoint(box, other.min);
        AddPoint(box, other.max);
    }
}

// The margin widens the box along each axis, so this is a coarse test that may let too much
// through. With margin 1, a point off a corner by (1, 1, 1) passes although it is 1.73 away. A
// point on the widened border counts as inside.
bool Contains(const Box3& box, const Point3& p, double margin) noexcept {
    return !IsEmpty(box) && p.x >= box.min.x - margin && p.x <= box.max.x + margin && p.y >= box.min.y - margin &&
           p.y <= box.max.y + margin && p.z >= box.min.z - margin && p.z <= box.max.z + margin;
}

// The segment distance of a triangle too flat to have a plane; the corners
// when the segment cannot be measured.
double FlatTriangleSquaredDistance(const Point3& p, const Point3& v0, const Point3& v1, const Point3& v2) {
    const double a = Squared(v1, v0);
    const double c = Squared(v2, v0);
    const double side = Squared(v1, v2);
    const Point3* from = &v1;
    const Point3* to = &v2;
    if (a > c && a > side) {
        from = &v0;
        to = &v1;
    } else if (c > a && c > side) {
        from = &v0;
        to = &v2;
    }
    double distance = 0.0;
    // A return of 0 means the segment was measured. The result is a plain distance and is squared
    // here because the callers compare squared ones.
    if (RkgDistancePointSegment(*from, *to, p, distance) == 0) {
        return distance * distance;
    }
    return std::min({Squared(p, v0), Squared(p, v1), Squared(p, v2)});
}

}  // namespace

double PointTriangleSquaredDistance(const Point3& p, const Point3& v0, const Point3& v1, const Point3& v2,
                                    const Point3& e0, const Point3& e1, double& s, double& t) {
    // diff runs from p to v0, so the squared distance at (s, t) is a s^2 + 2b s t + c t^2 + 2d s +
    // 2e t + f. The branches below find its minimum where s >= 0, t >= 0 and s + t <= 1.
    const Point3 diff = Sub(v0, p);
    const double a = Dot(e0, e0);
    const double b = Dot(e0, e1);
    const double c = Dot(e1, e1);
    const double d = Dot(e0, diff);
    const double e = Dot(e1, diff);
    const double f = Dot(diff, diff);
    const double det = std::fabs(a * c - b * b);
    // Both values are still multiplied by det, so the region tests compare with 0 and det instead
    // of 1. For corners (0,0,0), (1,0,0), (0,1,0) and p = (0.25, 0.25, 2), det is 1 and s = t =
    // 0.25: the inside case, with height -2 and result 4.
    s = b * e - c * d;
    t = b * d - a * e;
    // This has to come before the division by det, which would blow up for nearly parallel edges.
    if (det < 1e-24) {
        s = 0.0;
        t = 0.0;
        return FlatTriangleSquaredDistance(p, v0, v1, v2);
    }
    if (s + t <= det) {
        if (s < 0.0) {
            if (t < 0.0) {
                // Corner v0's region: the nearer of the two edges through it.
                if (d < 0.0) {
                    // A negative d means the distance falls when leaving v0 along e0. The foot on
                    // that edge is -d / a, held at 1 so it does not run past v1.
                    t = 0.0;
                    s = -d >= a ? 1.0 : -d / a;
                } else {
                    s = 0.0;
                    // With e at or above 0 the corner v0 is nearest; with -e at or above c the
                    // foot lies at or past v2 and is held there.
                    t = e >= 0.0 ? 0.0 : (-e >= c ? 1.0 : -e / c);
                }
            } else {
                s = 0.0;
                t = e >= 0.0 ? 0.0 : (-e >= c ? 1.0 : -e / c);
            }
        } else if (t < 0.0) {
            t = 0.0;
            s = d >= 0.0 ? 0.0 : (-d >= a ? 1.0 : -d / a);
        } else {
            s /= det;
            t /= det;
            // Inside: the distance to the plane, the same number without the
            // cancellation of the general form, so a point on the triangle
            // measures exactly 0.
            const Point3 n{e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x};
            // height is the signed distance times the length of n, so squaring it and dividing by
            // n·n gives the squared distance without a root. s and t were divided by det first
            // because QueryNode builds the nearest point from them.
            const double height = Dot(n, diff);
            return height * height / Dot(n, n);
        }
    } else if (s < 0.0) {
        // Corner v2's region.
        const double tmp0 = b + d;
        const double tmp1 = c + e;
        // The difference tmp1 - tmp0 tells whether the distance falls when moving from v2 towards
        // v1. If so the minimum lies on that side, whose squared length is denom; otherwise it
        // lies on the edge v0 v2, where s is 0.
        if (tmp1 > tmp0) {
            const double numer = tmp1 - tmp0;
            const double denom = a - 2.0 * b + c;
            s = numer >= denom ? 1.0 : numer / denom;
            t = 1.0 - s;
        } else {
            s = 0.0;
            t = tmp1 <= 0.0 ? 1.0 : (e >= 0.0 ? 0.0 : -e / c);
        }
    } else if (t < 0.0) {
        // Corner v1's region.
        const double tmp0 = b + e;
        const double tmp1 = a + d;
        // The mirror of the case above with e0 and e1 exchanged: a positive difference moves from
        // v1 towards v2, otherwise the foot is sought on the edge v0 v1.
        if (tmp1 > tmp0) {
            const double numer = tmp1 - tmp0;
            const double denom = a - 2.0 * b + c;
            t = numer >= denom ? 1.0 : numer / denom;
            s = 1.0 - t;
        } else {
            t = 0.0;
            s = tmp1 <= 0.0 ? 1.0 : (d >= 0.0 ? 0.0 : -d / a);
        }
    } else {
        // Beyond the edge v1 v2.
        const double numer = c + e - b - d;
        // For the unit right triangle above and p = (1, 1, 0), numer is 1 and denom 2, so s = t =
        // 0.5 and the squared distance is 0.5. A numer of 0 or less keeps v2.
        if (numer <= 0.0) {
            s = 0.0;
        } else {
            const double denom = a - 2.0 * b + c;
            s = numer >= denom ? 1.0 : numer / denom;
        }
        t = 1.0 - s;
    }
    // Rounding can push a distance near 0 slightly below it. The absolute value keeps the result
    // usable for QueryNode, which takes its square root.
    return std::fabs(s * (a * s + b * t + 2.0 * d) + t * (b * s + c * t + 2.0 * e) + f);
}

double PointTriangleSquaredDistance(const Point3& p, const Point3* triangle) {
    double s = 0.0;
    double t = 0.0;
    return PointTriangleSquaredDistance(p, triangle[0], triangle[1], triangle[2], Sub(triangle[1], triangle[0]),
                                        Sub(triangle[2], triangle[0]), s, t);
}

// The tree keeps references to both arrays, not copies, so they must outlive it and stay unchanged
// while it is queried. One or two numbers left over after the last whole triangle are ignored.
TriangleBoxTree::TriangleBoxTree(const RkgArray<Point3>& pointArray, const RkgArray<std::uint32_t>& triangleArray)
    : points(pointArray), triangles(triangleArray) {
    const std::uint32_t count = triangles.size / 3;
    boxes.Reserve(count);
    for (std::uint32_t n = 0; n < count; ++n) {
        Box3 box;
        for (std::uint32_t k = 0; k < 3; ++k) {
            AddPoint(box, Corner(n, k));
        }
        // Stored for left-out triangles too, so that a triangle number indexes boxes directly.
        boxes.Append(box);
        AddBox(root.box, box);
        const Point3& a = Corner(n, 0);
        const Point3& b = Corner(n, 1);
        const Point3& c = Corner(n, 2);
        if (Squared(a, b) >= kDegenerateSquared && Squared(b, c) >= kDegenerateSquared &&
            Squared(a, c) >= kDegenerateSquared) {
            root.triangles.Append(n);
        }
    }
    // Splitting reads the root box and the triangle boxes, so it can only start once the loop has
    // filled both.
    Split(root);
}

TriangleBoxTree::~TriangleBoxTree() = default;

// Only the point number is checked here; triangle and k must already be in range.
const Point3& TriangleBoxTree::Corner(std::uint32_t triangle, std::uint32_t k) const {
    const std::uint32_t point = triangles.data[3 * triangle + k];
    if (point >= points.size) {
        RaiseStrongAssert();
    }
    return points.data[point];
}

// Divides a node by one axis plane and recurses. Both children must hold at least 5% of the
// triangles, so neither is empty and each is smaller than its parent, which ends the recursion. An
// empty root still counts as one leaf.
void TriangleBoxTree::Split(Node& node) {
    const std::uint32_t n = node.triangles.size;
    const auto leaf = [&] {
        largestLeaf = std::max(largestLeaf, n);
        ++leafCount;
    };
    if (n < kLeafSize) {
        leaf();
        return;
    }
    // Six candidates: the box middle on x, y, z, then the centroid mean on
    // x, y, z; the first whose count below it is closest to half wins.
    double candidates[6];
    for (int axis = 0; axis < 3; ++axis) {
        candidates[axis] = (Axis(node.box.min, axis) + Axis(node.box.max, axis)) * 0.5;
        double sum = 0.0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t tri = node.triangles.data[i];
            sum += (Axis(Corner(tri, 0), axis) + Axis(Corner(tri, 1), axis) + Axis(Corner(tri, 2), axis)) / 3.0;
        }
        candidates[3 + axis] = sum / n;
    }
    const std::uint32_t half = n / 2;
    int chosen = 0;
    std::uint32_t bestGap = 0xFFFFFFFFu;
    for (int k = 0; k < 6; ++k) {
        const int axis = k % 3;
        std::uint32_t below = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (Axis(boxes.data[node.triangles.data[i]].max, axis) < candidates[k]) {
                ++below;
            }
        }
        // The counts are unsigned, so the smaller is taken from the larger. With n = 41, half is
        // 20: 17 below gives gap 3 and beats 25 below, which gives 5.
        const std::uint32_t gap = below > half ? below - half : half - below;
        if (gap < bestGap) {
            bestGap = gap;
            chosen = k;
        }
    }
    const int axis = chosen % 3;
    auto low = std::make_unique<Node>();
    auto high = std::make_unique<Node>();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t tri = node.triangles.data[i];
        // Must mirror the counting test above. A triangle that straddles the plane goes high
        // because its box maximum reaches it, so the child boxes may overlap and a query may have
        // to visit both.
        Node& child = Axis(boxes.data[tri].max, axis) >= candidates[chosen] ? *high : *low;
        child.triangles.Append(tri);
        AddBox(child.box, boxes.data[tri]);
    }
    // A child under 5% of the triangles makes the split not worth its nodes.
    if (20ull * low->triangles.size < n || 20ull * high->triangles.size < n) {
        leaf();
        return;
    }
    // The list is cleared only after the balance test, since a node that stays a leaf still needs
    // it.
    node.triangles.Clear();
    node.children[0] = std::move(low);
    node.children[1] = std::move(high);
    Split(*node.children[0]);
    Split(*node.children[1]);
}

// best is an input as well: it is the squared distance to beat in both modes, and when shrinking
// its root is the reach of the search. It must therefore be set, and not negative, before the
// call.
bool TriangleBoxTree::Query(const Point3& p, double radius, bool shrink, double& best, Point3& nearest) const {
    return QueryNode(root, p, radius, shrink, best, nearest);
}

bool TriangleBoxTree::QueryNode(const Node& node, const Point3& p, double radius, bool shrink, double& best,
                                Point3& nearest) const {
    // Taken afresh on entry, so the child visited second is tested against the best distance the
    // first one left behind.
    const double r = shrink ? std::sqrt(best) : radius;
    if (!Contains(node.box, p, r)) {
        return false;
    }
    if (!node.IsLeaf()) {
        const bool inLow = Contains(node.children[0]->box, p, 0.0);
        const bool inHigh = Contains(node.children[1]->box, p, 0.0);
        // The child that alone contains p goes first, as it is likely to lower best early and let
        // the other be skipped. In the remaining cases the low child leads.
        const int first = inHigh && !inLow ? 1 : 0;
        const bool a = QueryNode(*node.children[first], p, radius, shrink, best, nearest);
        // Both calls are made before the results are joined; writing them inside the || would skip
        // the second child once the first had found something.
        const bool b = QueryNode(*node.children[1 - first], p, radius, shrink, best, nearest);
        return a || b;
    }
    bool found = false;
    for (std::uint32_t i = 0; i < node.triangles.size; ++i) {
        const std::uint32_t tri = node.triangles.data[i];
        const double reach = shrink ? std::sqrt(best) : radius;
        if (!Contains(boxes.data[tri], p, reach)) {
            continue;
        }
        const Point3& v0 = Corner(tri, 0);
        const Point3 e0 = Sub(Corner(tri, 1), v0);
        const Point3 e1 = Sub(Corner(tri, 2), v0);
        double s = 0.0;
        double t = 0.0;
        const double d = PointTriangleSquaredDistance(p, v0, Corner(tri, 1), Corner(tri, 2), e0, e1, s, t);
        // The strict comparison keeps the triangle found first when two are equally near.
        if (d < best) {
            best = d;
            nearest = {v0.x + s * e0.x + t * e1.x, v0.y + s * e0.y + t * e1.y, v0.z + s * e0.z + t * e1.z};
            found = true;
            if (shrink && !Contains(node.box, p, std::sqrt(best))) {
                break;
            }
        }
    }
    return found;
}

namespace {

// Shared by both passes, so the second replaces the result only with a larger distance. The start
// of -1 lets even a distance of 0 register, and a value still negative at the end means no
// centroid was measured.
struct Worst {
    double squared = -1.0;
    Point3 centroid;
    Point3 nearest;
};

// One pass: every centroid of `from` against the tree of the other mesh.
// False when a centroid found no triangle at all.
bool Pass(const RkgArray<Point3>& points, const RkgArray<std::uint32_t>& triangles, const TriangleBoxTree& other,
          double tolerance, const RkgArray<double>* tolerances, RkgArray<std::uint32_t>* outside, bool& within,
          Worst& worst) {
    const std::uint32_t count = triangles.size / 3;
    if (tolerances != nullptr && tolerances->size < count) {
        RaiseStrongAssert();
    }
    for (std::uint32_t n = 0; n < count; ++n) {
        Point3 c;
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t point = triangles.data[3 * n + k];
            if (point >= points.size) {
                RaiseStrongAssert();
            }
            // c first gathers the sum of the corners, so it relies on a new Point3 being zero.
            c = {c.x + points.data[point].x, c.y + points.data[point].y, c.z + points.data[point].z};
        }
        c = {c.x / 3.0, c.y / 3.0, c.z / 3.0};
        double best = std::numeric_limits<double>::max();
        Point3 nearest;
        // The radius shrinks with the best distance, so every centroid finds
        // its true nearest point and the largest distance is a real one.
        if (!other.Query(c, 0.0, true, best, nearest)) {
            // A tree without triangles fails on the first centroid. A mesh without triangles asks
            // nothing and passes, whatever the other one holds.
            return false;
        }
        const double allowed = tolerances != nullptr ? tolerances->data[n] : tolerance;
        // Squares are compared to spare the root, and a distance equal to the tolerance is within.
        // Tolerance 0.1 against best 0.0225 gives 0.01 < 0.0225: outside. The loop goes on
        // afterwards, so the list and the worst distance cover the whole mesh.
        if (allowed * allowed < best) {
            within = false;
            if (outside != nullptr) {
                outside->Append(n);
            }
        }
        if (best > worst.squared) {
            worst.squared = best;
            worst.centroid = c;
            worst.nearest = nearest;
        }
    }
    return true;
}

}  // namespace

std::int32_t MeshDeviation(const RkgArray<Point3>& pointsA, const RkgArray<std::uint32_t>& trianglesA,
                           const RkgArray<Point3>& pointsB, const RkgArray<std::uint32_t>& trianglesB,
                           double tolerance, bool& within, double* largest, MeshDeviationDetails* details) {
    within = true;
    // Both trees are built before the first pass, so a bad point number in either mesh raises even
    // when the pass B to A would not run.
    const TriangleBoxTree treeA(pointsA, trianglesA);
    const TriangleBoxTree treeB(pointsB, trianglesB);
    Worst worst;
    std::uint32_t passes = 1;
    // Leaves largest, the worst points and the pass count as the caller had them. An empty A
    // against a filled B ends here: the first pass has nothing to ask, and the second finds
    // nothing in A's tree.
    const auto fail = [&] {
        within = false;
        return -1;
    };
    if (!Pass(pointsA, trianglesA, treeB, tolerance, details != nullptr ? details->tolerancesA : nullptr,
              details != nullptr ? details->outsideA : nullptr, within, worst)) {
        return fail();
    }
    if (within) {
        passes = 2;
        if (!Pass(pointsB, trianglesB, treeA, tolerance, details != nullptr ? details->tolerancesB : nullptr,
                  details != nullptr ? details->outsideB : nullptr, within, worst)) {
            return fail();
        }
    }
    if (largest != nullptr) {
        // The measured distance: the nearest point itself carries rounding.
        *largest = worst.squared < 0.0 ? 0.0 : std::sqrt(worst.squared);
    }
    if (details != nullptr) {
        details->worstCentroid = worst.centroid;
        details->worstNearest = worst.nearest;
        details->passes = passes;
    }
    return 0;
}
