#pragma once
// Operator new calls of the whole program, for the "allocations" counters of
// the programs linked with CountingNew.cpp.

namespace palvex::bench {

long AllocationCount() noexcept;
// Counts one allocation made outside operator new (RKGEOM's aligned blocks).
void CountAllocation() noexcept;

}  // namespace palvex::bench
