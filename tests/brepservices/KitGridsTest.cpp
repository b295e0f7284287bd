// A kit B-rep's face list and the ray grid over caller boxes: the faces in
// list order, boxes filed or not, rays that miss, cross one item in several
// cells or come back with the same array, and a walk that keeps failing.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/services/RkKitGrids.h"
#include "iw/solvers/IwGrid.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/KitBridgeBuilders.h"

namespace rkeval {
namespace {

using namespace palvex::test;

struct GridDeleter {
    void operator()(IwGrid* grid) const { DeleteIwGrid(grid); }
};
using GridPtr = std::unique_ptr<IwGrid, GridDeleter>;

using KitGridsTest = KitSession;

std::vector<std::uint64_t> Values(const RkgArray<std::uint64_t>& items) {
    return std::vector<std::uint64_t>(items.data, items.data + items.size);
}

TEST_F(KitGridsTest, FaceListsReplaceTheArrayInTheBrepsOrder) {
    SolidFixture cube = UnitCube();
    MarkFirstLoopsOuter(*cube.data);
    IwBrep* made = nullptr;
    ASSERT_EQ(ConvertBrepDataToIwBrep(cube.data.GetPointer(), false, &made, false, nullptr), 0);
    const KitBrep brep(made);
    const KitBrep empty(IwBrep::Create(kit, 1e-6));
    ASSERT_NE(empty, nullptr);
    IwFace* const stale = reinterpret_cast<IwFace*>(std::uintptr_t{0x10});
    struct Case {
        const char* what;
        IwBrep* brep;
        std::uint32_t before;
    };
    for (const Case& c : {Case{"cube into an empty array", brep.get(), 0}, Case{"cube over 9 entries", brep.get(), 9},
                          Case{"no faces over 3 entries", empty.get(), 3}, Case{"null B-rep", nullptr, 2}}) {
        RkgArray<IwFace*> faces;
        for (std::uint32_t i = 0; i < c.before; ++i) faces.Append(stale);
        EXPECT_EQ(GetIwBrepFaces(c.brep, faces), 0) << c.what;
        const std::uint32_t expected = c.brep != nullptr ? c.brep->GetFaces().GetSize() : 0;
        ASSERT_EQ(faces.size, expected) << c.what;
        EXPECT_GE(faces.capacity, expected) << c.what;
        for (std::uint32_t i = 0; i < expected; ++i)
            EXPECT_EQ(faces[static_cast<std::int32_t>(i)], c.brep->GetFaces()[i]) << c.what << " face " << i;
    }
    EXPECT_EQ(brep->GetFaces().GetSize(), 6u);
}

// Four unit boxes along x in the grid [0, 8] × [0, 1] × [0, 1] of 8 × 1 × 1
// cells: item 10 over cells 1-4, item 20 in cell 6, item 30 without a box,
// item 40 with an inverted box, item 0 (null) in cell 0.
struct Row {
    Box3 long_{Point3(1.2, 0.2, 0.2), Point3(4.8, 0.8, 0.8)};
    Box3 small{Point3(6.2, 0.2, 0.2), Point3(6.8, 0.8, 0.8)};
    Box3 inverted{Point3(3, 0.2, 0.2), Point3(2, 0.8, 0.8)};
    Box3 nullItem{Point3(0.1, 0.1, 0.1), Point3(0.9, 0.9, 0.9)};
    RkgArray<std::uint64_t> items;
    RkgArray<Box3*> boxes;
    Row() {
        const std::pair<std::uint64_t, Box3*> rows[] = {{10, &long_}, {20, &small}, {30, nullptr}, {40, &inverted},
                                                        {0, &nullItem}};
        for (const auto& row : rows) {
            items.Append(row.first);
            boxes.Append(row.second);
        }
    }
    GridPtr Make() const {
        const std::uint32_t counts[3] = {8, 1, 1};
        return GridPtr(CreateIwGrid(Box3(Point3(0, 0, 0), Point3(8, 1, 1)), counts, items, boxes));
    }
};

TEST_F(KitGridsTest, RaysGiveTheFiledItemsOnceInWalkOrder) {
    const Row row;
    const GridPtr grid = row.Make();
    ASSERT_NE(grid, nullptr);
    // Items without a box or with an inverted one were never filed.
    EXPECT_EQ(grid->GetElementCount(), 3u);
    EXPECT_EQ(grid->GetContext(), kit);
    struct Case {
        const char* what;
        Point3 origin, direction;
        std::vector<std::uint64_t> before, after;
        std::uint8_t missed;
    };
    const Case cases[] = {
        // Item 10 lies in four cells the ray crosses: once, at its first.
        {"along +x", Point3(-1, 0.5, 0.5), Point3(1, 0, 0), {}, {10, 20}, 0},
        {"along -x", Point3(9, 0.5, 0.5), Point3(-3, 0, 0), {}, {20, 10}, 0},
        {"from inside item 10", Point3(3, 0.5, 0.5), Point3(1, 0, 0), {}, {10, 20}, 0},
        {"across cell 6", Point3(6.5, 0.5, 5), Point3(0, 0, -1), {}, {20}, 0},
        // What the array holds is kept and never appended again.
        {"second call", Point3(-1, 0.5, 0.5), Point3(1, 0, 0), {10, 20}, {10, 20}, 0},
        {"after other values", Point3(-1, 0.5, 0.5), Point3(1, 0, 0), {7, 20}, {7, 20, 10}, 0},
        {"past the box", Point3(-1, 3, 0.5), Point3(1, 0, 0), {5}, {5}, 1},
        {"away from the box", Point3(-1, 0.5, 0.5), Point3(-1, 0, 0), {}, {}, 1},
    };
    for (const Case& c : cases) {
        RkgArray<std::uint64_t> found;
        for (const std::uint64_t value : c.before) found.Append(value);
        std::uint8_t missed = 7;
        EXPECT_EQ(FindIwGridItemsOnRay(grid.get(), c.origin, c.direction, &missed, found), 0) << c.what;
        EXPECT_EQ(missed, c.missed) << c.what;
        EXPECT_EQ(Values(found), c.after) << c.what;
    }
    // The same array twice in a row: the second call adds nothing.
    RkgArray<std::uint64_t> twice;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(FindIwGridItemsOnRay(grid.get(), Point3(-1, 0.5, 0.5), Point3(1, 0, 0), nullptr, twice), 0);
        EXPECT_EQ(Values(twice), (std::vector<std::uint64_t>{10, 20})) << "round " << round;
    }
}

TEST_F(KitGridsTest, RefusedRaysAndGridsAnswerMinusOneOrNull) {
    const Row row;
    const GridPtr grid = row.Make();
    ASSERT_NE(grid, nullptr);
    RkgArray<std::uint64_t> found;
    found.Append(3);
    std::uint8_t missed = 7;
    EXPECT_EQ(FindIwGridItemsOnRay(grid.get(), Point3(-1, 0.5, 0.5), Point3(0, 0, 0), &missed, found), -1);
    EXPECT_EQ(missed, 7) << "a refused ray leaves the flag alone";
    EXPECT_EQ(FindIwGridItemsOnRay(nullptr, Point3(0, 0, 0), Point3(1, 0, 0), &missed, found), -1);
    EXPECT_EQ(Values(found), std::vector<std::uint64_t>{3});

    const std::uint32_t counts[3] = {2, 2, 2};
    const std::uint32_t zero[3] = {2, 0, 2};
    EXPECT_EQ(CreateIwGrid(Box3(), counts, row.items, row.boxes), nullptr) << "empty grid box";
    EXPECT_EQ(CreateIwGrid(Box3(Point3(0, 0, 0), Point3(1, 1, 1)), zero, row.items, row.boxes), nullptr);
    EXPECT_EQ(CreateIwGrid(Box3(Point3(0, 0, 0), Point3(1, 1, 1)), nullptr, row.items, row.boxes), nullptr);
    DeleteIwGrid(nullptr);
}

TEST_F(KitGridsTest, ABoxArrayShorterThanTheItemsRaisesWithoutLeakingTheGrid) {
    Row row;
    RkgArray<Box3*> shorter;
    shorter.Append(row.boxes[0]);
    const std::uint32_t counts[3] = {8, 1, 1};
    EXPECT_THROW(CreateIwGrid(Box3(Point3(0, 0, 0), Point3(8, 1, 1)), counts, row.items, shorter),
                 RkStrongAssertFailed);
    // No items at all need no boxes.
    const RkgArray<std::uint64_t> none;
    const GridPtr empty(CreateIwGrid(Box3(Point3(0, 0, 0), Point3(8, 1, 1)), counts, none, shorter));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetElementCount(), 0u);
}

// A grid whose walk steps always fail.
class FailingGrid : public IwGrid {
public:
    explicit FailingGrid(const IwExtent3d& box) : IwGrid(box, kCounts) {}
    std::uint32_t WalkStep(double, int&, int&, IwTA<IwGridElement*>&, IwTA<double>&, IwTA<double>&) override {
        ++steps;
        return 1001;
    }
    std::uint32_t steps = 0;

private:
    static constexpr std::uint32_t kCounts[3] = {1, 1, 1};
};

TEST_F(KitGridsTest, AWalkThatKeepsFailingGivesUp) {
    // Made in the kit's context, so that it goes as the grids the library makes.
    FailingGrid* const made = new (kit) FailingGrid(IwExtent3d{{0, 1}, {0, 1}, {0, 1}});
    ASSERT_NE(made, nullptr);
    const GridPtr owner(made);
    FailingGrid* const grid = made;
    RkgArray<std::uint64_t> found;
    std::uint8_t missed = 7;
    EXPECT_EQ(FindIwGridItemsOnRay(grid, Point3(-1, 0.5, 0.5), Point3(1, 0, 0), &missed, found), -1);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(grid->steps, 100u);
    EXPECT_EQ(found.size, 0u);
}

}  // namespace
}  // namespace rkeval
