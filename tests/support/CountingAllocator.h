#pragma once
// The largest block asked for while a test watches, and blocks made to fail,
// through the global operators new and RKGEOM's aligned allocator. A program
// links CountingAllocator.cpp at most once: it replaces the global operators.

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

// While it lives, counts blocks the global operators hand out minus those
// they take back (RKGEOM's aligned array blocks are not seen): a scope that
// replaces what it frees nets 0.
class BlockBalance {
public:
    BlockBalance();
    ~BlockBalance();
    BlockBalance(const BlockBalance&) = delete;
    BlockBalance& operator=(const BlockBalance&) = delete;

    long long Net() const;
};

// While it lives, counts every block asked of the global operators and of
// RKGEOM's aligned allocator (failed requests included).
class BlockCount {
public:
    BlockCount();
    ~BlockCount();
    BlockCount(const BlockCount&) = delete;
    BlockCount& operator=(const BlockCount&) = delete;

    long long Blocks() const;
};

// While it lives, every throwing allocation of at least `bytes` (RKGEOM's
// aligned blocks included) fails with std::bad_alloc, and every block of
// RkgMemoryObject's class operators of that size answers null: how a test
// makes a read run out of memory or a copy fail.
class FailingBlocksFrom {
public:
    explicit FailingBlocksFrom(std::size_t bytes);
    ~FailingBlocksFrom();
    FailingBlocksFrom(const FailingBlocksFrom&) = delete;
    FailingBlocksFrom& operator=(const FailingBlocksFrom&) = delete;
};

}  // namespace palvex::test
