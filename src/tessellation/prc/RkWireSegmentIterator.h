#pragma once
// Walks a PRC wire tessellation segment by segment: per run its joining
// segment (a continuous run after a run with points), its inner segments and
// its closing segment, with the colours of the two ends when asked for.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class Rk3DWireTessData;

// Borrows the tessellation's arrays, which must have passed Validate and
// stay unchanged. One walk: after the end every call answers 0xFFFFFFFF.
class PALVEX_API RkWireSegmentIterator {
public:
    static constexpr std::uint32_t kEnd = 0xFFFFFFFF;

    explicit RkWireSegmentIterator(const Rk3DWireTessData& wire);

    // 0 with the coordinate indices of the next segment's two ends; kEnd.
    std::uint32_t GetNextSegment(std::uint32_t out[2]);
    // The same with the colours of the two ends (the segment's colour twice
    // per segment). Without colours colors[0] is null and colors[1] left; a
    // colour the array does not hold (colours sized by a count that stopped
    // early) is a null pointer.
    std::uint32_t GetNextColoredSegment(std::uint32_t out[2], const std::uint8_t* colors[2]);

    std::uint32_t GetSegmentCount() const noexcept { return segmentCount; }

private:
    enum class SegmentKind : std::uint8_t { Join, Inner, Closing };

    // Moves to the next run that has a point; false at the end.
    bool NextRun();
    std::uint32_t Next(std::uint32_t out[2], SegmentKind& kind, std::uint32_t& innerPoint);
    const std::uint8_t* ColorAt(std::uint64_t byteOffset) const noexcept;

    std::uint32_t coordinateCount = 0;
    const std::uint32_t* indices = nullptr;
    std::uint32_t indexCount = 0;
    std::int64_t position = -1;
    std::uint32_t runLength = 0;
    bool runClosing = false;
    bool runContinuous = false;
    bool afterFirstRun = false;
    bool joinPending = false;
    std::uint32_t runFirstPoint = 0;
    // The last point of the previous run with points: where a join starts.
    std::uint32_t previousLastPoint = 0;
    std::int64_t runEnd = 0;
    std::uint32_t segmentCount = 0;
    std::int64_t segmentsLeft = 0;
    // Colours: the array's bytes after the flag byte, the next per-segment
    // colour, and the offsets of the current and the next run's per-point
    // blocks.
    const std::uint8_t* colorBase = nullptr;
    std::uint64_t colorBytes = 0;
    std::uint64_t wireColorCursor = 0;
    std::uint64_t runColorBlock = 0;
    std::uint64_t nextColorBlock = 0;
    bool perSegmentColors = false;
    std::uint32_t colorSize = 3;
};
