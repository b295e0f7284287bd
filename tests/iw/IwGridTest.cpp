// The uniform grid: which cells an extent is filed in, what it refuses, and
// the ray walk checked against a brute-force reference over random boxes and
// rays: the same elements, each once, in order of where the ray enters them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/solvers/IwGrid.h"

namespace {

// unique_ptr skips the deleter for a null pointer, so the null that Create returns for a refused
// grid can be held in a GridPtr and compared with nullptr.
struct GridDeleter {
    void operator()(IwGrid* grid) const { delete grid; }
};
using GridPtr = std::unique_ptr<IwGrid, GridDeleter>;

// Takes the low corner first, then the high corner, and regroups them by axis. Nothing is swapped
// into order, so a caller can build an inverted extent on purpose: Box(1, 1, 1, 0, 2, 2) gives x =
// {1, 0}.
IwExtent3d Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return {{x0, x1}, {y0, y1}, {z0, z1}};
}

// The context is a member of the fixture, while the tests hold their grids in locals. The grids
// are therefore destroyed before the context they were created with.
struct Grid : ::testing::Test {
    IwContext context{0, 0, 0, 0};
    GridPtr Make(const IwExtent3d& box, std::uint32_t nx, std::uint32_t ny, std::uint32_t nz) {
        const std::uint32_t counts[3] = {nx, ny, nz};
        return GridPtr(IwGrid::Create(&context, box, counts));
    }
};

// The item values of a cell, sorted.
std::vector<std::uint64_t> CellItems(const IwGrid& grid, std::uint32_t ix, std::uint32_t iy, std::uint32_t iz) {
    IwTA<IwGridElement*> elements;
    grid.GetCellElements(ix, iy, iz, elements);
    std::vector<std::uint64_t> items;
    for (std::uint32_t i = 0; i < elements.GetSize(); ++i) items.push_back(elements[i]->GetItem());
    // The order of elements within a cell is not checked, so both this list and the expected one
    // are sorted before they are compared.
    std::sort(items.begin(), items.end());
    return items;
}

// Every step of a walk, flattened: the items and their entry distances.
struct Walk {
    std::vector<std::uint64_t> items;
    std::vector<double> entries;
    std::uint32_t steps = 0;
};

// Sets the ray up once, then steps until the grid reports the end, gathering what each step hands
// out. The arrays are reused and read from index 0 after every step, so a step has to replace
// their contents: one that appended would make earlier items show up again in the walk.
Walk WalkRay(IwGrid& grid, const IwVector3d& origin, const IwVector3d& direction, double maxDistance = 1e20) {
    Walk walk;
    // Neither 0 nor 1, so if SetUpRay fails without writing the flag, the walk comes back empty
    // with no steps taken.
    int missed = -1;
    EXPECT_EQ(grid.SetUpRay(origin, direction, missed), 1000u);
    if (missed != 0) return walk;
    IwTA<IwGridElement*> found;
    IwTA<double> entries, exits;
    int finished = 0;
    // The cap only ends the loop if finished is never set; the step count then returned is 100000.
    while (finished == 0 && walk.steps < 100000) {
        int cells = -1;
        EXPECT_EQ(grid.WalkStep(maxDistance, finished, cells, found, entries, exits), 1000u);
        ++walk.steps;
        EXPECT_EQ(found.GetSize(), entries.GetSize());
        EXPECT_EQ(found.GetSize(), exits.GetSize());
        for (std::uint32_t i = 0; i < found.GetSize(); ++i) {
            walk.items.push_back(found[i]->GetItem());
            walk.entries.push_back(entries[i]);
            EXPECT_LE(entries[i], exits[i]);
        }
    }
    return walk;
}

TEST_F(Grid, ExtentsAreFiledInTheCellsTheyMeetClippedToTheBox) {
    // 4 × 2 × 1 cells of size 1 over [0, 4] × [0, 2] × [0, 1].
    GridPtr grid = Make(Box(0, 0, 0, 4, 2, 1), 4, 2, 1);
    ASSERT_NE(grid, nullptr);
    struct Case {
        std::uint64_t item;
        IwExtent3d extent;
        std::uint32_t status;
        std::vector<std::array<std::uint32_t, 2>> cells;  // (ix, iy), iz = 0
    };
    const std::vector<Case> cases = {
        {1, Box(0.2, 0.2, 0.2, 0.8, 0.8, 0.8), 1000, {{0, 0}}},
        {2, Box(1.5, 0.5, 0.2, 2.5, 1.5, 0.8), 1000, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
        // Reaching out of the box on every side: clipped, so all cells.
        {3, Box(-5, -5, -5, 9, 9, 9), 1000, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        // Touching the boundary x = 3 from the left: both cells beside it.
        {4, Box(2.5, 0.1, 0.1, 3.0, 0.2, 0.2), 1000, {{2, 0}, {3, 0}}},
        // Wholly outside: an element, but in no cell.
        {5, Box(10, 10, 10, 11, 11, 11), 1000, {}},
        // Inverted on one axis: refused, nothing filed.
        {6, Box(1, 1, 1, 0, 2, 2), 1007, {}},
        {7, Box(0, 0, 0, std::numeric_limits<double>::infinity(), 1, 1), 1007, {}},
    };
    // Counts the accepted extents, not the filed ones: items 1 to 5 make 5, although item 5 lies
    // in no cell.
    std::uint32_t elements = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(grid->AddItem(c.item, c.extent), c.status) << "item " << c.item;
        if (c.status == 1000) ++elements;
    }
    EXPECT_EQ(grid->GetElementCount(), elements);
    for (std::uint32_t ix = 0; ix < 4; ++ix)
        for (std::uint32_t iy = 0; iy < 2; ++iy) {
            // All cases share one grid, so a cell is expected to hold every item whose list names
            // it. Cell (2, 0), for example, holds 2, 3 and 4: the spanning box, the clipped one
            // and the one touching x = 3.
            std::vector<std::uint64_t> expected;
            for (const Case& c : cases)
                for (const auto& cell : c.cells)
                    if (cell[0] == ix && cell[1] == iy) expected.push_back(c.item);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(CellItems(*grid, ix, iy, 0), expected) << "cell " << ix << ", " << iy;
        }
    // Column 4 is one past the last; asking for it must leave the array empty.
    EXPECT_TRUE(CellItems(*grid, 4, 0, 0).empty());
}

TEST_F(Grid, CreationRefusesBoxesAndCountsItCannotCut) {
    // The product still fits in 32 bits, so the refusal expected below concerns the number of
    // cells and not a wrapped product.
    const std::uint32_t big = 1u << 9;  // 2^27 cells in all
    struct Case {
        const char* what;
        IwExtent3d box;
        std::uint32_t counts[3];
        bool made;
    };
    // The flat box has zero thickness in z and is still cut into two layers there, so a cell size
    // of zero on an axis must be accepted. The infinite box is refused even with a single cell per
    // axis.
    const Case cases[] = {
        {"unit", Box(0, 0, 0, 1, 1, 1), {2, 3, 4}, true},
        {"flat box", Box(0, 0, 0, 1, 1, 0), {2, 2, 2}, true},
        {"empty box", IwExtent3d{}, {2, 2, 2}, false},
        {"zero count", Box(0, 0, 0, 1, 1, 1), {2, 0, 2}, false},
        {"too many cells", Box(0, 0, 0, 1, 1, 1), {big, big, big}, false},
        {"infinite box", Box(0, 0, 0, std::numeric_limits<double>::infinity(), 1, 1), {1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        GridPtr grid(IwGrid::Create(&context, c.box, c.counts));
        EXPECT_EQ(grid != nullptr, c.made) << c.what;
        if (grid == nullptr) continue;
        EXPECT_EQ(grid->GetContext(), &context);
        EXPECT_TRUE(grid->IsKindOf(IwGridIds::Grid));
        EXPECT_TRUE(grid->IsKindOf(IwTypeIds::Object));
        for (std::uint32_t axis = 0; axis < 3; ++axis) EXPECT_EQ(grid->GetCount(axis), c.counts[axis]);
    }
    EXPECT_EQ(IwGrid::Create(&context, Box(0, 0, 0, 1, 1, 1), nullptr), nullptr);
}

TEST_F(Grid, WalkGivesEachItemOnceAtItsFirstCellInWalkOrder) {
    // Ten cells along x; item 1 spans cells 2-6, item 2 sits in cell 4,
    // item 3 in cell 8 but off the ray, item 4 in cell 0.
    GridPtr grid = Make(Box(0, 0, 0, 10, 1, 1), 10, 1, 1);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->AddItem(1, Box(2.2, 0.1, 0.1, 6.5, 0.9, 0.9)), 1000u);
    ASSERT_EQ(grid->AddItem(2, Box(4.2, 0.4, 0.4, 4.8, 0.6, 0.6)), 1000u);
    ASSERT_EQ(grid->AddItem(3, Box(8.2, 0.8, 0.8, 8.8, 0.9, 0.9)), 1000u);
    ASSERT_EQ(grid->AddItem(4, Box(0.1, 0.1, 0.1, 0.9, 0.9, 0.9)), 1000u);
    struct Case {
        const char* what;
        IwVector3d origin, direction;
        double maxDistance;
        std::vector<std::uint64_t> items;
        std::vector<double> entries;
        std::uint32_t steps;
    };
    // Entries are lengths along the ray, whatever the length of the direction: with {2, 0, 0} from
    // x = -5, item 4 at x = 0.1 is entered at 5.1, not 2.55. An origin inside a box gives 0. A
    // step is one cell, empty or not: from cell 3 to cell 9 takes 7. With the limit 3 from x = 0.5
    // the walk ends at x = 3.5 in cell 3, after 4 steps, and item 2 at distance 3.7 is not
    // reached.
    const Case cases[] = {
        {"along +x from outside", {-5, 0.5, 0.5}, {2, 0, 0}, 1e20, {4, 1, 2}, {5.1, 7.2, 9.2}, 10},
        {"along -x", {15, 0.5, 0.5}, {-1, 0, 0}, 1e20, {1, 2, 4}, {8.5, 10.2, 14.1}, 10},
        {"from inside cell 3", {3.5, 0.5, 0.5}, {1, 0, 0}, 1e20, {1, 2}, {0.0, 0.7}, 7},
        {"cut at distance 3", {0.5, 0.5, 0.5}, {1, 0, 0}, 3.0, {4, 1}, {0.0, 1.7}, 4},
        {"across, through cell 4 only", {4.5, 0.5, -3}, {0, 0, 1}, 1e20, {1, 2}, {3.1, 3.4}, 1},
    };
    for (const Case& c : cases) {
        const Walk walk = WalkRay(*grid, c.origin, c.direction, c.maxDistance);
        EXPECT_EQ(walk.items, c.items) << c.what;
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // expected size.
        ASSERT_EQ(walk.entries.size(), c.entries.size()) << c.what;
        for (std::size_t i = 0; i < c.entries.size(); ++i) EXPECT_NEAR(walk.entries[i], c.entries[i], 1e-12) << c.what;
        EXPECT_EQ(walk.steps, c.steps) << c.what;
    }
}

TEST_F(Grid, RaysThatMissOrCannotBeWalkedSaySo) {
    GridPtr grid = Make(Box(0, 0, 0, 1, 1, 1), 2, 2, 2);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->AddItem(9, Box(0, 0, 0, 1, 1, 1)), 1000u);
    IwTA<IwGridElement*> found;
    IwTA<double> entries, exits;
    int finished = 0, cells = 0, missed = -1;
    // No ray yet.
    EXPECT_EQ(grid->WalkStep(1e20, finished, cells, found, entries, exits), 1001u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Refused {
        IwVector3d origin, direction;
    };
    // A direction of length 1e-30 is refused like a zero one, and a NaN is refused in the origin
    // as well as in the direction.
    for (const Refused& r : {Refused{{0, 0, 0}, {0, 0, 0}}, Refused{{0, 0, 0}, {1e-30, 0, 0}},
                             Refused{{nan, 0, 0}, {1, 0, 0}}, Refused{{0, 0, 0}, {1, nan, 0}}})
        EXPECT_EQ(grid->SetUpRay(r.origin, r.direction, missed), 1007u);
    // A refused ray leaves the flag as it was.
    EXPECT_EQ(missed, -1);
    struct Miss {
        IwVector3d origin, direction;
    };
    // The three misses are a ray starting beyond the box, one pointing away from it, and one
    // running parallel beside it. Missing is not an error: set-up returns 1000, and the next step
    // finishes at once with no cells.
    for (const Miss& m : {Miss{{2, 2, 2}, {1, 0, 0}}, Miss{{-1, 0.5, 0.5}, {-1, 0, 0}}, Miss{{-1, 2, 0.5}, {1, 0, 0}}}) {
        missed = -1;
        ASSERT_EQ(grid->SetUpRay(m.origin, m.direction, missed), 1000u);
        EXPECT_EQ(missed, 1);
        // A leftover entry, so that the size of 0 below shows that the step empties the array even
        // when there is nothing to walk.
        found.Add(nullptr);
        EXPECT_EQ(grid->WalkStep(1e20, finished, cells, found, entries, exits), 1000u);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(cells, 0);
        EXPECT_EQ(found.GetSize(), 0u);
    }
    EXPECT_EQ(grid->WalkStep(-1.0, finished, cells, found, entries, exits), 1007u);
    // A fresh ray hands the element out again.
    for (int round = 0; round < 2; ++round) EXPECT_EQ(WalkRay(*grid, {-1, 0.5, 0.5}, {1, 0, 0}).items,
                                                      std::vector<std::uint64_t>{9});
}

// The elements whose boxes the ray meets inside the grid box, with the
// distance where it first enters each there.
std::vector<std::pair<double, std::uint64_t>> Reference(const IwExtent3d& gridBox,
                                                        const std::vector<IwExtent3d>& boxes,
                                                        const IwVector3d& origin, IwVector3d direction) {
    // With a unit direction the parameters below are lengths, comparable with the distances the
    // grid reports.
    direction = direction * (1.0 / direction.Length());
    std::vector<std::pair<double, std::uint64_t>> hits;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // The range of the ray still inside the box, narrowed axis by axis. Starting at 0 drops
        // whatever lies behind the origin and gives an element around the origin the distance 0.
        double t0 = 0.0, t1 = std::numeric_limits<double>::infinity();
        bool meets = true;
        for (int axis = 0; axis < 3 && meets; ++axis) {
            const double o = axis == 0 ? origin.x : axis == 1 ? origin.y : origin.z;
            const double d = axis == 0 ? direction.x : axis == 1 ? direction.y : direction.z;
            const IwExtent1d& g = axis == 0 ? gridBox.x : axis == 1 ? gridBox.y : gridBox.z;
            const IwExtent1d& b = axis == 0 ? boxes[i].x : axis == 1 ? boxes[i].y : boxes[i].z;
            // Only the part of an element inside the grid counts. For a box from x = 8 to 12 and a
            // ray from x = -2 along +x, the range is 8 to 10, so the distances are 10 and 12.
            const double lo = std::max(g.min, b.min), hi = std::min(g.max, b.max);
            if (lo > hi) {
                meets = false;
            } else if (d == 0.0) {
                // A ray parallel to this axis is inside its range everywhere or nowhere. Dividing
                // would give infinities, or NaN for an origin exactly on a bound.
                meets = o >= lo && o <= hi;
            } else {
                double a = (lo - o) / d, c = (hi - o) / d;
                // A negative direction meets the high bound first.
                if (a > c) std::swap(a, c);
                t0 = std::max(t0, a);
                t1 = std::min(t1, c);
                // Equality counts as a hit, so a ray that only touches an edge or corner is
                // included.
                meets = t0 <= t1;
            }
        }
        // Items are numbered from 1 in the order of the boxes, matching the numbers passed to
        // AddItem.
        if (meets) hits.push_back({t0, i + 1});
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

TEST_F(Grid, WalkFindsWhatABruteForceSearchFindsInTheSameOrder) {
    std::mt19937 random(98);
    // Positions overshoot the grid by 1 on both sides, so some boxes straddle its boundary or lie
    // wholly outside. Sizes are positive, so no box is inverted and each must be accepted.
    std::uniform_real_distribution<double> inBox(-1.0, 11.0), extentSize(0.05, 2.5), unit(-1.0, 1.0);
    const IwExtent3d gridBox = Box(0, 0, 0, 10, 10, 10);
    // Three different counts, so that mixing up two axes would file elements in the wrong cells.
    GridPtr grid = Make(gridBox, 7, 5, 9);
    ASSERT_NE(grid, nullptr);
    std::vector<IwExtent3d> boxes;
    for (int i = 0; i < 400; ++i) {
        const double x = inBox(random), y = inBox(random), z = inBox(random);
        boxes.push_back(Box(x, y, z, x + extentSize(random), y + extentSize(random), z + extentSize(random)));
        ASSERT_EQ(grid->AddItem(static_cast<std::uint64_t>(i + 1), boxes.back()), 1000u);
    }
    std::uint32_t nonEmpty = 0;
    for (int ray = 0; ray < 300; ++ray) {
        // Maps -1 to 11 onto -8 to 16, which puts origins both inside and well outside the grid.
        IwVector3d origin{inBox(random) * 2 - 6, inBox(random) * 2 - 6, inBox(random) * 2 - 6};
        // Most rays aim at a point of the box, from outside or inside it.
        const IwVector3d target{inBox(random), inBox(random), inBox(random)};
        IwVector3d direction = ray % 3 == 0 ? IwVector3d{unit(random), unit(random), unit(random)} : target - origin;
        // Some rays run along the axes, where the walk steps on one axis only.
        if (ray % 10 == 0) direction = IwVector3d{0, 0, 0.5};
        if (ray % 10 == 1) direction = IwVector3d{-3, 0, 0};
        // The reference divides by this length.
        if (direction.Length() < 1e-3) continue;
        const auto expected = Reference(gridBox, boxes, origin, direction);
        const Walk walk = WalkRay(*grid, origin, direction);
        std::set<std::uint64_t> got(walk.items.begin(), walk.items.end()), want;
        for (const auto& hit : expected) want.insert(hit.second);
        // The set merges repeats, so it is smaller than the list if an item was handed out twice.
        // The set comparison after it ignores order, which is checked separately below.
        EXPECT_EQ(got.size(), walk.items.size()) << "ray " << ray << ": an item came twice";
        EXPECT_EQ(got, want) << "ray " << ray;
        // Walk order: where the ray enters each element inside the grid
        // never goes back.
        double previous = -1.0;
        for (const std::uint64_t item : walk.items) {
            const auto at = std::find_if(expected.begin(), expected.end(),
                                         [&](const auto& hit) { return hit.second == item; });
            // An unexpected item has already failed the set comparison; it has no reference
            // distance to compare.
            if (at == expected.end()) continue;
            // Elements entered at the same distance may come in either order, and the slack
            // absorbs rounding.
            EXPECT_GE(at->first, previous - 1e-9) << "ray " << ray << " item " << item;
            previous = at->first;
        }
        if (!expected.empty()) ++nonEmpty;
    }
    // Keeps the comparison from passing on empty results alone: more than half of the 300 rays
    // must meet something.
    EXPECT_GT(nonEmpty, 150u);
}

}  // namespace
