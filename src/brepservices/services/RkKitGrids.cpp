/*
 * Copies a B-rep's face pointers into a caller's array and files caller items by box in a toolkit
 * grid that rays are walked through. CreateIwGrid hands out a filled grid, FindIwGridItemsOnRay
 * searches it and DeleteIwGrid ends it. The ray is set up in the grid itself and the walk steps
 * are then asked without it, so two searches on one grid must not be interleaved.
 */
#include "brepservices/services/RkKitGrids.h"

#include <memory>

#include "iw/core/IwTA.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkContext.h"
#include "iw/solvers/IwGrid.h"
#include "iw/topology/IwBrep.h"

namespace {

// A walk step the toolkit keeps refusing is given up after this many tries
// in a row instead of being requested for ever.
constexpr std::uint32_t kMaxFailedSteps = 100;
constexpr double kWalkDistance = 1e20;

struct GridDeleter {
    void operator()(IwGrid* grid) const noexcept { DeleteIwGrid(grid); }
};

}  // namespace

std::int32_t GetIwBrepFaces(IwBrep* brep, RkgArray<IwFace*>& faces) {
    IwTA<IwFace*> list;
    if (brep != nullptr) list = brep->GetFaces();
    const std::uint32_t count = list.GetSize();
    faces.Reserve(count);
    faces.size = 0;
    for (std::uint32_t i = 0; i < count; ++i) faces.Append(list[i]);
    return 0;
}

IwGrid* CreateIwGrid(const Box3& box, const std::uint32_t* counts, const RkgArray<std::uint64_t>& items,
                     const RkgArray<Box3*>& boxes) {
    if (counts == nullptr) return nullptr;
    IwExtent3d extent;
    BoxToIwExtent3d(extent, box);
    const std::uint32_t copied[3] = {counts[0], counts[1], counts[2]};
    // Held so that a short box array, which raises, leaks no grid.
    std::unique_ptr<IwGrid, GridDeleter> grid(IwGrid::Create(IwRkGetKitContext(), extent, copied));
    if (grid == nullptr) return nullptr;
    // The loop runs over the items, so boxes beyond the last item are ignored.
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const Box3* const itemBox = boxes[static_cast<std::int32_t>(i)];
        if (itemBox == nullptr) continue;
        IwExtent3d itemExtent;
        BoxToIwExtent3d(itemExtent, *itemBox);
        // An empty box files nothing; the grid says so and nothing else changes.
        (void)grid->AddItem(items[static_cast<std::int32_t>(i)], itemExtent);
    }
    return grid.release();
}

void DeleteIwGrid(IwGrid* grid) { delete grid; }

std::int32_t FindIwGridItemsOnRay(IwGrid* grid, const Point3& origin, const Point3& direction, std::uint8_t* missed,
                                  RkgArray<std::uint64_t>& items) {
    if (grid == nullptr) return -1;
    IwVector3d from{0, 0, 0}, along{0, 0, 0};
    PointToIwVector3d(origin, from);
    PointToIwVector3d(direction, along);
    int misses = 0;
    // A refused ray returns before *missed is written, so the flag means something only when the
    // result is 0.
    if (grid->SetUpRay(from, along, misses) != 1000) return -1;
    if (missed != nullptr) *missed = misses != 0 ? 1 : 0;
    if (misses != 0) return 0;
    IwTA<IwGridElement*> elements;
    IwTA<double> entries, exits;
    int finished = 0;
    // finished is tested after the elements are read, so what the last step delivers is still
    // appended.
    do {
        int cells = 0;
        // The count starts again after a step that succeeds: 99 refusals and then a success go on,
        // the 100th refusal in a row gives -1, and items appended by then stay.
        std::uint32_t failures = 0;
        while (grid->WalkStep(kWalkDistance, finished, cells, elements, entries, exits) != 1000)
            if (++failures == kMaxFailedSteps) return -1;
        for (std::uint32_t k = 0; k < elements.GetSize(); ++k) {
            const std::uint64_t item = elements[k]->GetItem();
            if (item != 0) (void)items.AppendUnique(item);
        }
    } while (finished == 0);
    return 0;
}
