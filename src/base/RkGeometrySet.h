#pragma once
// A set of RKGEOM geometry objects kept as the keys of a pointer map: the
// form in which the library hands geometry collections to RKGEOM.

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace palvex::detail {

class MapGeometrySink final : public RkgGeometrySink {
public:
    explicit MapGeometrySink(RkMapPtrToPtr& set) noexcept : set(set) {}

    bool Enter(const RkgGeometry& geometry) override {
        const auto key = reinterpret_cast<std::uintptr_t>(&geometry);
        std::uintptr_t ignored = 0;
        if (set.Lookup(key, ignored)) {
            return false;
        }
        set[key] = 0;
        return true;
    }

private:
    RkMapPtrToPtr& set;
};

}  // namespace palvex::detail
