#pragma once
// The largest block asked for while a test watches, through the global
// operators new and RKGEOM's aligned allocator. Link CountingAllocator.cpp
// into one test program only: it replaces the global operators.

#include <cstddef>

namespace palvex::test {

class LargestBlockWatch {
public:
    LargestBlockWatch();
    ~LargestBlockWatch();
    LargestBlockWatch(const LargestBlockWatch&) = delete;
    LargestBlockWatch& operator=(const LargestBlockWatch&) = delete;

    std::size_t Largest() const;
};

}  // namespace palvex::test
