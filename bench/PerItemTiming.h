#pragma once
// Per-item rows of list and table builds: only the calls are timed (the
// items are made before and the list torn down after, untimed), and beside
// the time each row reports the pages the kernel handed to the timed part,
// the cost a list pays for fresh memory on top of its own work. A plain
// twin of the same footprint (a vector of pointers, a flat table of the
// same bytes, each item touched as the call touches it) shows what the
// machine alone costs at each size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace palvex::bench {

inline long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Accumulates the timed part of each iteration and sets the row's counters:
// seconds per item and fresh pages per thousand items.
class PerItemClock {
public:
    explicit PerItemClock(std::uint64_t itemsPerIteration) : items(itemsPerIteration) {}

    void Start() {
        faultsAtStart = MinorFaults();
        start = std::chrono::steady_clock::now();
    }
    void Stop(benchmark::State& state) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        faults += MinorFaults() - faultsAtStart;
        seconds += elapsed;
        ++iterations;
        state.SetIterationTime(elapsed);
    }
    void Report(benchmark::State& state, const char* perItem) const {
        const double count = static_cast<double>(items) * static_cast<double>(iterations > 0 ? iterations : 1);
        state.counters[perItem] = seconds / count;
        state.counters["pages/1k"] = 1000.0 * static_cast<double>(faults) / count;
    }

private:
    std::uint64_t items;
    std::chrono::steady_clock::time_point start;
    long faultsAtStart = 0;
    long faults = 0;
    double seconds = 0.0;
    std::uint64_t iterations = 0;
};

// The slots of a flat table at most half full for n keys.
inline std::size_t HalfFullSlots(std::size_t n) {
    std::size_t slots = 64;
    while (slots < 2 * n) {
        slots *= 2;
    }
    return slots;
}

// Writes the value at slot 2 i of a flat table kept at most half full,
// doubling the table first when it would pass half, as the library's tables
// grow.
template <class T>
inline void PlaceHalfFull(std::vector<T>& table, std::size_t i, T value) {
    if (2 * (i + 1) > table.size()) {
        std::vector<T> larger(2 * table.size(), T{});
        std::copy(table.begin(), table.end(), larger.begin());
        table.swap(larger);
    }
    table[2 * i] = value;
}

// The sizes of the per-item rows, 10^3 to 10^6 items, timed by hand.
inline benchmark::internal::Benchmark* PerItemSizes(benchmark::internal::Benchmark* row) {
    return row->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace palvex::bench
