#pragma once
// Pools of points made from literal coordinates, for the tessellation tests.

#include <initializer_list>

#include "tessellation/containers/RkPoolOfPoints.h"

namespace palvex::test {

inline RkgCountedPtr<RkPoolOfPoints> PoolOf(std::initializer_list<float> values) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (const float v : values) {
        pool->Coordinates.Append(v);
    }
    return pool;
}

}  // namespace palvex::test
