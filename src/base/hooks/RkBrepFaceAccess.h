#pragma once
// How base entities reach the faces of B-rep data by number. The B-rep data
// lives above base, so the session installs this at load.

#include <cstdint>

class RkStep;

namespace palvex::detail {

struct BrepFaceAccess {
    // The face of that global number in the B-rep data, null for none.
    RkStep* (*faceAt)(RkStep& brepData, std::uint32_t number) = nullptr;
};

void InstallBrepFaceAccess(const BrepFaceAccess& access) noexcept;
// What the load installed.
const BrepFaceAccess& BrepFaces() noexcept;

}  // namespace palvex::detail
