/*
 * Gathers a (start, length) run for each face record's wires and triangulated entries, then reads
 * the entries in the order the layout walker gives them. The kind of each walked run decides
 * whether an entry must be a normal, a texture or a point index. A bad index ends the check at
 * once with its face or wire position, while tiling is judged last, because it needs the runs of
 * all records together. The tessellation is only read, so a test can call this at any stage.
 */
#pragma once
// The layout check every test that builds or edits stored face records runs
// afterwards: the records' wire runs and triangulated runs tile the two index
// arrays exactly, and every index lies in its array.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace storedtest {

inline ::testing::AssertionResult StoredLayoutHolds(const RkStoredSTessData& tessellation) {
    using Run = std::pair<std::uint64_t, std::uint64_t>;
    std::uint32_t count = 0;
    const RkAnySolidFaceTessData* const records = tessellation.GetFaceRecords(count);
    const std::uint32_t points = tessellation.coordinates.size;
    const std::uint32_t normalCount = tessellation.normals.size;
    const std::uint32_t textureCount = tessellation.textureCoordinates.size;
    const RkgArray<std::uint32_t>& wires = tessellation.wireIndices;
    const RkgArray<std::uint32_t>& entries = tessellation.triangulatedIndices;
    std::vector<Run> wireRuns;
    std::vector<Run> entryRuns;
    const auto wireLength = [](const RkgArray<std::uint16_t>& sizes) {
        std::uint64_t total = 0;
        for (std::uint32_t i = 0; i < sizes.size; ++i) {
            // The low 14 bits are the number of points and the bits above are flags, so a closing
            // wire stored as 2 | 0x8000 adds 2.
            total += sizes.data[i] & 0x3FFFu;
        }
        return total;
    };
    // An index is the offset of a point's x in the flat float array, so point 5 is stored as 15
    // and a value of 16 is refused.
    const auto badPoint = [&](std::uint32_t p) { return p % 3 != 0 || p >= points; };
    // A null record array counts as no faces; the tiling then holds only if both index arrays are
    // empty.
    for (std::uint32_t f = 0; f < count && records != nullptr; ++f) {
        const RkAnySolidFaceTessData& r = records[f];
        const Run groups[2] = {{r.startWire, wireLength(r.wireSizes)},
                               {r.startExtraWire, wireLength(r.extraWireSizes)}};
        for (const Run& run : groups) {
            // Empty runs are left out, so the start of a record without wires may hold any value.
            if (run.second != 0) {
                wireRuns.push_back(run);
            }
        }
        const std::uint64_t length = palvex::detail::CountFaceTessLayout(r).entries;
        if (length != 0) {
            entryRuns.push_back({r.startTriangulated, length});
        }
        // This has to come before the walk, because take reads entries.data with no bound of its
        // own. The sum is 64 bits wide and cannot wrap.
        if (r.startTriangulated + length > entries.size) {
            return ::testing::AssertionFailure() << "face " << f << " runs past the triangulated indices";
        }
        std::uint64_t at = r.startTriangulated;
        std::string fault;
        const auto take = [&](bool normal, bool texture) {
            const std::uint32_t value = entries.data[at++];
            if (normal && (value % 3 != 0 || value >= normalCount)) {
                fault = "normal index " + std::to_string(value);
            } else if (texture && (value % 2 != 0 || value >= textureCount)) {
                fault = "texture index " + std::to_string(value);
            } else if (!normal && !texture && badPoint(value)) {
                fault = "point index " + std::to_string(value);
            }
        };
        palvex::detail::WalkFaceTessLayout(r, [&](const palvex::detail::FaceTessRun& run) {
            const bool triangles = palvex::detail::IsFaceTessTriangleKind(run.kind);
            const bool textured = palvex::detail::IsFaceTessTexturedKind(run.kind);
            const bool oneNormal = (triangles && palvex::detail::IsFaceTessOneNormalKind(run.kind)) || run.singleNormal;
            // An entity without vertices reads nothing, not even its one normal.
            for (std::uint32_t e = 0; e < run.entities && run.vertices != 0; ++e) {
                if (oneNormal) {
                    take(true, false);
                }
                // With one texture index per vertex, a fan of 4 takes 1 + 4 * 2 = 9 entries if it
                // has one normal, and 4 * 3 = 12 if each vertex has its own.
                for (std::uint32_t v = 0; v < run.vertices; ++v) {
                    if (!oneNormal) {
                        take(true, false);
                    }
                    for (std::uint32_t t = 0; textured && t < r.textureIndexCount; ++t) {
                        take(false, true);
                    }
                    take(false, false);
                }
            }
            return fault.empty();
        });
        if (!fault.empty()) {
            return ::testing::AssertionFailure() << "face " << f << ": " << fault;
        }
    }
    for (std::uint32_t i = 0; i < wires.size; ++i) {
        if (badPoint(wires.data[i])) {
            return ::testing::AssertionFailure() << "wire index " << wires.data[i] << " at " << i;
        }
    }
    // Sorting by start lets records come in any order. Each run must begin where the last one
    // ended: (0, 6) and (6, 3) tile 9 entries, while (0, 6) and (5, 4) overlap and fail at 5.
    const auto tiles = [](std::vector<Run> runs, std::uint64_t size) {
        std::sort(runs.begin(), runs.end());
        std::uint64_t next = 0;
        for (const Run& run : runs) {
            if (run.first != next) {
                return false;
            }
            next += run.second;
        }
        return next == size;
    };
    if (!tiles(wireRuns, wires.size)) {
        return ::testing::AssertionFailure() << "the wire runs do not tile the " << wires.size << " wire indices";
    }
    if (!tiles(entryRuns, entries.size)) {
        return ::testing::AssertionFailure() << "the triangulated runs do not tile the " << entries.size
                                             << " triangulated indices";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace storedtest
