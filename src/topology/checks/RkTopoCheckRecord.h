#pragma once
// The report of the level-by-level topology checks and the flags handed down
// from level to level.

#include <cstdint>

// Seven i32: the status, then the path of the item concerned (connex, shell,
// face, loop, coedge, last field). Record 0 of a report is the working
// position: each level writes its index field before it checks the item at
// that index; every later record is a copy of record 0 taken at a report,
// with the status set.
struct RkTopoCheckRecord {
    std::int32_t status = 0;
    std::int32_t connex = -1;
    std::int32_t shell = -1;
    std::int32_t face = -1;
    std::int32_t loop = -1;
    std::int32_t coedge = -1;
    std::int32_t last = -1;

    bool operator==(const RkTopoCheckRecord&) const = default;
};

// Bits of the check flags; other bits pass down unchanged.
struct RkTopoCheckFlags {
    // The face check does not compare a loop's surface with the face's.
    static constexpr std::uint8_t kSkipLoopSurface = 0x01;
    // The shell check may derive orientations again.
    static constexpr std::uint8_t kRepair = 0x04;
    // Set by the shell check for the checks of its faces.
    static constexpr std::uint8_t kInShell = 0x08;
    // Set by the shell check when the shell is closed, cleared otherwise.
    static constexpr std::uint8_t kClosedShell = 0x10;
    // A loop stops at its first failing coedge unless the merged status is
    // the acceptable 6.
    static constexpr std::uint8_t kStopEarly = 0x20;
};
