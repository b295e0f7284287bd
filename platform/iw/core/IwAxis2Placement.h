#pragma once
// The toolkit's axis placement (origin and an orthonormal right-handed
// frame) and its oriented box.

#include <array>
#include <cstdint>

#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwAxis2Placement {
public:
    // The world frame at the origin.
    IwAxis2Placement() noexcept = default;

    // From an origin and the directions of X and Y: X is made unit, Y is
    // made perpendicular to it and unit, Z = X × Y. 1007 and the world frame
    // when X is degenerate or Y parallel to it.
    std::uint32_t Set(const IwVector3d& origin, const IwVector3d& xAxis, const IwVector3d& yAxis) noexcept;

    const IwVector3d& GetOrigin() const noexcept { return origin; }
    const IwVector3d& GetXAxis() const noexcept { return axes[0]; }
    const IwVector3d& GetYAxis() const noexcept { return axes[1]; }
    const IwVector3d& GetZAxis() const noexcept { return axes[2]; }

    // Local to world.
    IwVector3d TransformPoint(const IwVector3d& local) const noexcept;
    IwVector3d TransformVector(const IwVector3d& local) const noexcept;
    // The placement that takes world back to this one's local frame.
    IwAxis2Placement Inverse() const noexcept;

private:
    IwVector3d origin{0, 0, 0};
    std::array<IwVector3d, 3> axes{IwVector3d{1, 0, 0}, IwVector3d{0, 1, 0}, IwVector3d{0, 0, 1}};
};

// Three unit axes and the extent of the contents along each; by default the
// world axes with empty extents.
struct PALVEX_API IwOrientedBox {
    std::array<IwVector3d, 3> axes{IwVector3d{1, 0, 0}, IwVector3d{0, 1, 0}, IwVector3d{0, 0, 1}};
    std::array<IwExtent1d, 3> extents{};

    bool IsEmpty() const noexcept { return extents[0].IsEmpty() || extents[1].IsEmpty() || extents[2].IsEmpty(); }
    void Unite(const IwVector3d& p) noexcept {
        for (int i = 0; i < 3; ++i) extents[i].Unite(p.Dot(axes[i]));
    }
};
