#pragma once
// The toolkit's uniform spatial grid: a box cut into nx × ny × nz equal
// cells, items filed in every cell their extents meet, and a ray walked
// cell by cell (Amanatides–Woo) that hands out the items whose boxes it
// meets, each once per ray, in the order the walk reaches them.

#include <cstdint>
#include <vector>

#include "iw/core/IwObject.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

namespace IwGridIds {
inline constexpr std::uint32_t Grid = 16201;
inline constexpr std::uint32_t GridElement = 16202;
}  // namespace IwGridIds

// One filed item: the caller's value (never dereferenced) and its extent.
class PALVEX_API IwGridElement : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwGridIds::GridElement;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwGridElement() override;

    std::uint64_t GetItem() const noexcept { return item; }
    const IwExtent3d& GetExtent() const noexcept { return extent; }

private:
    friend class IwGrid;
    IwGridElement(std::uint64_t item, const IwExtent3d& extent, std::uint32_t order) noexcept
        : item(item), extent(extent), order(order) {}
    std::uint64_t item;
    IwExtent3d extent;
    // Filing order, the tie-break inside a step.
    std::uint32_t order;
    // The ray that last handed the element out.
    std::uint64_t lastRay = 0;
};

class PALVEX_API IwGrid : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwGridIds::Grid;
    // More cells than this are refused: the cell table alone would not fit.
    static constexpr std::uint64_t kMaxCells = std::uint64_t{1} << 24;

    // A grid over the box in the context, counts[0..2] cells along x, y, z.
    // null for an empty or non-finite box, a count of 0, more than kMaxCells
    // cells or a failed allocation.
    static IwGrid* Create(IwContext* context, const IwExtent3d& box, const std::uint32_t counts[3]);
    // Destroys the elements.
    ~IwGrid() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    const IwExtent3d& GetBox() const noexcept { return box; }
    std::uint32_t GetCount(std::uint32_t axis) const noexcept { return counts[axis < 3 ? axis : 2]; }
    std::uint32_t GetElementCount() const noexcept { return static_cast<std::uint32_t>(elements.size()); }
    // The elements filed in the cell (ix, iy, iz), most recently filed first;
    // empty outside the grid.
    void GetCellElements(std::uint32_t ix, std::uint32_t iy, std::uint32_t iz, IwTA<IwGridElement*>& out) const;

    // Files the item in every cell its extent meets; the parts outside the
    // box are clipped off (an extent wholly outside gets an element in no
    // cell). 1007 and nothing filed for an empty or non-finite extent, 1006
    // when the element cannot be had.
    std::uint32_t AddItem(std::uint64_t item, const IwExtent3d& extent);

    // Starts a walk from the origin along the direction (any length; the
    // walk measures distance along its unit form). missed = 1 when the ray
    // never meets the grid box, and the walk is then over. 1007 for a zero
    // or non-finite direction or a non-finite origin.
    virtual std::uint32_t SetUpRay(const IwVector3d& origin, const IwVector3d& direction, int& missed);
    // One cell of the walk: the lists are emptied, then receive the elements
    // of the cell whose boxes the ray meets inside it, not yet handed out on
    // this ray and entered within maxDistance, by increasing entry distance
    // (filing order on a tie), with the distances where the ray enters and
    // leaves each box. cellsReached is the number of cells the step reached
    // (0 once the walk is over); finished is set on the last cell, or when
    // the walk is over. 1001 without a ray set up, 1007 for a negative or
    // NaN maxDistance.
    virtual std::uint32_t WalkStep(double maxDistance, int& finished, int& cellsReached,
                                   IwTA<IwGridElement*>& found, IwTA<double>& entries, IwTA<double>& exits);

protected:
    IwGrid(const IwExtent3d& box, const std::uint32_t counts[3]);

private:
    struct Entry {
        IwGridElement* element;
        std::uint32_t next;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFU;

    std::uint64_t CellIndex(const std::uint32_t cell[3]) const noexcept;
    void CellBounds(const std::uint32_t cell[3], IwExtent3d& bounds) const noexcept;
    void Advance() noexcept;

    IwExtent3d box;
    std::uint32_t counts[3];
    double size[3];
    std::vector<IwGridElement*> elements;
    std::vector<std::uint32_t> heads;
    std::vector<Entry> entries;

    // The walk.
    std::uint64_t rayId = 0;
    bool walking = false;
    bool rayReady = false;
    IwVector3d origin{0, 0, 0};
    IwVector3d direction{0, 0, 0};
    double enter = 0.0;
    double leave = 0.0;
    std::uint32_t cell[3] = {0, 0, 0};
    int step[3] = {0, 0, 0};
    double nextBoundary[3] = {0, 0, 0};
    double delta[3] = {0, 0, 0};
};
