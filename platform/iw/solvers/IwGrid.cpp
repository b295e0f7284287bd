/*
 * Cuts a finite box into equal cells, files items in the cells their extents touch, and walks one
 * ray at a time through those cells. AddItem prepends an entry to the chain of each touched cell;
 * the chains are index links through one shared array, with a head per cell. SetUpRay must succeed
 * before WalkStep: it clips the ray to the box and prepares the per-axis boundary distances, which
 * Advance then consumes cell by cell. The walk state and the ray marks on the elements belong to
 * the grid, so two rays cannot be walked in turns on one grid.
 */
#include "iw/solvers/IwGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool IsFinite(const IwVector3d& v) noexcept { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(const IwExtent3d& e) noexcept {
    return std::isfinite(e.x.min) && std::isfinite(e.x.max) && std::isfinite(e.y.min) && std::isfinite(e.y.max) &&
           std::isfinite(e.z.min) && std::isfinite(e.z.max);
}

const IwExtent1d& Axis(const IwExtent3d& e, int axis) noexcept { return axis == 0 ? e.x : axis == 1 ? e.y : e.z; }
double Coordinate(const IwVector3d& v, int axis) noexcept { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The part [t0, t1] of the ray's parameters inside the box (slabs, closed).
// false when the ray misses it.
bool ClipRay(const IwVector3d& origin, const IwVector3d& direction, const IwExtent3d& box, double& t0,
             double& t1) noexcept {
    // t0 and t1 come in holding the range to cut and are only ever narrowed, so the caller's start
    // values count. With origin 1, direction 2 and slab [3, 7], this axis allows 1 to 3. On a miss
    // they may already be partly changed.
    for (int axis = 0; axis < 3; ++axis) {
        const IwExtent1d& slab = Axis(box, axis);
        const double o = Coordinate(origin, axis);
        const double d = Coordinate(direction, axis);
        // A ray parallel to the slab is settled by position alone; dividing would give 0/0, a NaN,
        // for an origin lying on a face.
        if (d == 0.0) {
            if (o < slab.min || o > slab.max) return false;
            continue;
        }
        double a = (slab.min - o) / d;
        double b = (slab.max - o) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// The cell of a coordinate along one axis, clamped into the grid.
std::uint32_t CellOf(double value, double low, double cellSize, std::uint32_t count) noexcept {
    // An axis on which the box is flat has cell size 0, and everything falls into cell 0. The
    // negated tests here and below also send a NaN to cell 0 before the cast to an integer.
    if (!(cellSize > 0.0)) return 0;
    const double index = std::floor((value - low) / cellSize);
    if (!(index > 0.0)) return 0;
    // The upper face of the box belongs to the last cell: with low 0, cell size 2 and 5 cells, the
    // value 10 gives index 5 and is filed in cell 4.
    if (index >= static_cast<double>(count)) return count - 1;
    return static_cast<std::uint32_t>(index);
}

}  // namespace

std::uint32_t IwGridElement::GetTypeId() const { return kTypeId; }
bool IwGridElement::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwObject::IsKindOf(typeId); }
IwGridElement::~IwGridElement() = default;

std::uint32_t IwGrid::GetTypeId() const { return kTypeId; }
bool IwGrid::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwObject::IsKindOf(typeId); }

IwGrid::IwGrid(const IwExtent3d& gridBox, const std::uint32_t cellCounts[3]) : box(gridBox) {
    std::uint64_t cells = 1;
    for (int axis = 0; axis < 3; ++axis) {
        // Create already refuses a count of 0; this keeps the division below sound for a derived
        // class that calls the constructor directly.
        counts[axis] = std::max<std::uint32_t>(cellCounts[axis], 1);
        size[axis] = Axis(box, axis).GetLength() / counts[axis];
        cells *= counts[axis];
    }
    heads.assign(static_cast<std::size_t>(cells), kNone);
}

IwGrid* IwGrid::Create(IwContext* context, const IwExtent3d& gridBox, const std::uint32_t cellCounts[3]) {
    if (cellCounts == nullptr || gridBox.IsEmpty() || !IsFinite(gridBox)) return nullptr;
    std::uint64_t cells = 1;
    for (int axis = 0; axis < 3; ++axis) {
        if (cellCounts[axis] == 0) return nullptr;
        cells *= cellCounts[axis];
        // Tested after each factor, so the product is at most 2^24 before the next 32-bit count
        // multiplies it and cannot overflow 64 bits.
        if (cells > kMaxCells) return nullptr;
    }
    try {
        return new (context) IwGrid(gridBox, cellCounts);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IwGrid::~IwGrid() {
    // The grid owns its elements, while chains and result lists only point at them, so pointers
    // handed out by a walk end with the grid.
    for (IwGridElement* element : elements) element->Destroy(1);
}

std::uint64_t IwGrid::CellIndex(const std::uint32_t c[3]) const noexcept {
    // x runs fastest, then y, then z: with counts 4, 3, 2 the cell (1, 2, 1) is (1 * 3 + 2) * 4 +
    // 1 = 21.
    return (static_cast<std::uint64_t>(c[2]) * counts[1] + c[1]) * counts[0] + c[0];
}

void IwGrid::CellBounds(const std::uint32_t c[3], IwExtent3d& bounds) const noexcept {
    IwExtent1d* const out[3] = {&bounds.x, &bounds.y, &bounds.z};
    for (int axis = 0; axis < 3; ++axis) {
        const IwExtent1d& whole = Axis(box, axis);
        out[axis]->min = whole.min + size[axis] * c[axis];
        // The last cell ends on the box exactly, whatever the rounding.
        out[axis]->max = c[axis] + 1 == counts[axis] ? whole.max : whole.min + size[axis] * (c[axis] + 1);
    }
}

void IwGrid::GetCellElements(std::uint32_t ix, std::uint32_t iy, std::uint32_t iz, IwTA<IwGridElement*>& out) const {
    if (ix >= counts[0] || iy >= counts[1] || iz >= counts[2]) return;
    const std::uint32_t c[3] = {ix, iy, iz};
    // Elements are appended to whatever out already holds.
    for (std::uint32_t k = heads[static_cast<std::size_t>(CellIndex(c))]; k != kNone; k = entries[k].next)
        out.Add(entries[k].element);
}

std::uint32_t IwGrid::AddItem(std::uint64_t item, const IwExtent3d& extent) {
    if (extent.IsEmpty() || !IsFinite(extent)) return 1007;
    try {
        IwGridElement* const element =
            new (GetContext()) IwGridElement(item, extent, static_cast<std::uint32_t>(elements.size()));
        if (element == nullptr) return 1006;
        // Owned from here on, before the clipping, so an extent outside the box still counts in
        // GetElementCount and is destroyed with the grid.
        elements.push_back(element);
        // Clipped to the box: outside it there are no cells.
        std::uint32_t low[3], high[3];
        for (int axis = 0; axis < 3; ++axis) {
            const IwExtent1d& whole = Axis(box, axis);
            const IwExtent1d& own = Axis(extent, axis);
            if (own.max < whole.min || own.min > whole.max) return 1000;
            low[axis] = CellOf(std::max(own.min, whole.min), whole.min, size[axis], counts[axis]);
            high[axis] = CellOf(std::min(own.max, whole.max), whole.min, size[axis], counts[axis]);
        }
        std::uint32_t c[3];
        // Both ends are included. Over a box from 0 to 10 in 5 cells, an extent from 1 to 4 gives
        // cells 0 to 2, since a maximum on a cell boundary also counts for the cell above it.
        for (c[2] = low[2]; c[2] <= high[2]; ++c[2])
            for (c[1] = low[1]; c[1] <= high[1]; ++c[1])
                for (c[0] = low[0]; c[0] <= high[0]; ++c[0]) {
                    std::uint32_t& head = heads[static_cast<std::size_t>(CellIndex(c))];
                    // The new entry takes the old head as its successor before the head moves to
                    // it. Links are indices because the array may be reallocated as it grows.
                    entries.push_back({element, head});
                    head = static_cast<std::uint32_t>(entries.size() - 1);
                }
        return 1000;
    } catch (const std::bad_alloc&) {
        return 1006;
    }
}

std::uint32_t IwGrid::SetUpRay(const IwVector3d& rayOrigin, const IwVector3d& rayDirection, int& missed) {
    IwVector3d unit = rayDirection;
    // Nothing of the walk state has been touched yet, so a refused ray leaves an earlier walk as
    // it was.
    if (!IsFinite(rayOrigin) || !IsFinite(rayDirection) || unit.Unitize() != 1000) return 1007;
    // Unitize leaves lengths within 1e-12 of 1; the walk wants the exact
    // distance along the ray.
    const double length = unit.Length();
    unit = unit * (1.0 / length);
    rayReady = true;
    // A new id makes the marks of earlier rays stale without visiting the elements. Ids start at 1
    // here, so the initial mark 0 matches no ray.
    ++rayId;
    origin = rayOrigin;
    direction = unit;
    // Starting at 0 cuts off the part of the box behind the origin; an origin inside the box
    // enters at distance 0.
    enter = 0.0;
    leave = kInfinity;
    walking = ClipRay(origin, direction, box, enter, leave);
    missed = walking ? 0 : 1;
    if (!walking) return 1000;
    const IwVector3d start = origin + direction * enter;
    for (int axis = 0; axis < 3; ++axis) {
        const IwExtent1d& whole = Axis(box, axis);
        const double d = Coordinate(direction, axis);
        cell[axis] = CellOf(Coordinate(start, axis), whole.min, size[axis], counts[axis]);
        // With no movement across cells on this axis, the infinite distance keeps Advance from
        // choosing it while another axis has a finite one.
        if (d == 0.0 || !(size[axis] > 0.0)) {
            step[axis] = 0;
            nextBoundary[axis] = kInfinity;
            delta[axis] = kInfinity;
            continue;
        }
        step[axis] = d > 0.0 ? 1 : -1;
        // The face ahead is the cell's upper one when moving up and its lower one when moving
        // down. For a box from 0 to 10 in 5 cells, origin -1 and direction +1, the ray enters cell
        // 0 at distance 1, its next boundary is at 3 and each further one 2 later.
        const double boundary = whole.min + size[axis] * (cell[axis] + (d > 0.0 ? 1 : 0));
        nextBoundary[axis] = (boundary - Coordinate(origin, axis)) / d;
        delta[axis] = size[axis] / std::fabs(d);
    }
    return 1000;
}

void IwGrid::Advance() noexcept {
    int axis = 0;
    // The nearest boundary is crossed first. On a tie the lower axis wins, so a ray through a cell
    // edge changes one index at a time and passes through a cell it only touches.
    if (nextBoundary[1] < nextBoundary[axis]) axis = 1;
    if (nextBoundary[2] < nextBoundary[axis]) axis = 2;
    const double t = nextBoundary[axis];
    // The index is tested before it moves: it is unsigned, and stepping down from 0 would wrap
    // round.
    const bool leavesGrid = step[axis] == 0 || (step[axis] > 0 && cell[axis] + 1 >= counts[axis]) ||
                            (step[axis] < 0 && cell[axis] == 0);
    if (!(t <= leave) || leavesGrid) {
        walking = false;
        return;
    }
    cell[axis] = step[axis] > 0 ? cell[axis] + 1 : cell[axis] - 1;
    enter = t;
    nextBoundary[axis] += delta[axis];
}

std::uint32_t IwGrid::WalkStep(double maxDistance, int& finished, int& cellsReached, IwTA<IwGridElement*>& found,
                               IwTA<double>& entered, IwTA<double>& left) {
    found.RemoveAll();
    entered.RemoveAll();
    left.RemoveAll();
    cellsReached = 0;
    if (!rayReady) return 1001;
    if (!(maxDistance >= 0.0)) return 1007;
    // enter is where the ray enters the current cell.
    if (!walking || enter > maxDistance) {
        walking = false;
        finished = 1;
        return 1000;
    }
    cellsReached = 1;
    IwExtent3d bounds;
    CellBounds(cell, bounds);
    struct Hit {
        IwGridElement* element;
        double key, t0, t1;
    };
    std::vector<Hit> hits;
    for (std::uint32_t k = heads[static_cast<std::size_t>(CellIndex(cell))]; k != kNone; k = entries[k].next) {
        IwGridElement* const element = entries[k].element;
        if (element->lastRay == rayId) continue;
        // The box inside this cell: an element is handed out at the first
        // cell where the ray meets it, not at the first cell it is filed in.
        IwExtent3d inCell;
        for (int axis = 0; axis < 3; ++axis) {
            const IwExtent1d& own = Axis(element->extent, axis);
            const IwExtent1d& here = Axis(bounds, axis);
            IwExtent1d* const target = axis == 0 ? &inCell.x : axis == 1 ? &inCell.y : &inCell.z;
            target->min = std::max(own.min, here.min);
            target->max = std::min(own.max, here.max);
        }
        // Clipping starts from the current cell's entry, so the sort key is never less than enter.
        // An element rejected here stays unmarked and can still be found in a later cell.
        double t0 = enter, t1 = leave;
        if (inCell.IsEmpty() || !ClipRay(origin, direction, inCell, t0, t1) || t0 > maxDistance) continue;
        // The reported distances are those of the whole box, measured from the origin, and may
        // reach beyond this cell; the entry is 0 when the origin lies inside the box.
        double whole0 = 0.0, whole1 = kInfinity;
        (void)ClipRay(origin, direction, element->extent, whole0, whole1);
        element->lastRay = rayId;
        hits.push_back({element, t0, whole0, whole1});
    }
    // Filing order makes the ranking of equal keys definite, which std::sort alone does not
    // promise.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.key != b.key ? a.key < b.key : a.element->order < b.element->order;
    });
    for (const Hit& hit : hits) {
        found.Add(hit.element);
        entered.Add(hit.t0);
        left.Add(hit.t1);
    }
    Advance();
    // The next cell lies beyond the limit: the walk ends here too.
    if (walking && enter > maxDistance) walking = false;
    finished = walking ? 0 : 1;
    return 1000;
}
