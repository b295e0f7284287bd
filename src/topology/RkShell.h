#pragma once
// An ordered list of faces, each with the orientation of its surface in the
// shell, and a closed flag.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkFace.h"
#include "topology/RkTopoItem.h"

// The two lists always have the same length; a face may be listed twice.
class PALVEX_API RkShell : public RkTopoItem {
public:
    using FaceList = RkgArray<RkgCountedPtr<RkFace>>;

    explicit RkShell(std::uint8_t closed = 1) noexcept : closed(closed) {}
    ~RkShell() override;

    // 1000010, then the topology chain; PRC 150.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    std::uint32_t GetPRCType() const override;

    // -1 for an orientation other than 0, 1 or 2 (nothing changes); else the
    // face and its orientation are appended. 0.
    std::int32_t AddFace(const RkgCountedPtr<RkFace>& face, std::uint8_t orientation);
    const FaceList& Faces() const noexcept { return faces; }
    const RkgArray<std::uint8_t>& FaceOrientations() const noexcept { return orientations; }
    bool IsClosed() const noexcept { return closed != 0; }

private:
    FaceList faces;
    RkgArray<std::uint8_t> orientations;
    std::uint8_t closed;
};
