/*
 * Turns the packed index array of a wire tessellation into a sequence of two-point segments and
 * finds the colours of their ends. In that array a header word carries a point count and flags,
 * and that many coordinate indices follow it. Construction counts the segments and opens the first
 * run; each request then goes through Next, which calls NextRun once the current run is used up.
 * The colour offsets advance in step with this walk, so plain and coloured requests can be mixed.
 * With no indices, the coordinates are taken as one polyline.
 */
#include "tessellation/prc/RkWireSegmentIterator.h"

#include "tessellation/prc/Rk3DWireTessData.h"

RkWireSegmentIterator::RkWireSegmentIterator(const Rk3DWireTessData& tessellation) {
    coordinateCount = tessellation.Coordinates().size;
    indices = tessellation.WireIndices().data;
    indexCount = tessellation.WireIndices().size;
    std::uint8_t rgba = 0;
    if (tessellation.GetColorMode(rgba)) {
        const RkgArray<std::uint8_t>& colors = tessellation.WireColors();
        // The first byte holds the flags, so offsets used with colorBase count from the byte after
        // it.
        colorBase = colors.data + 1;
        colorBytes = colors.size - 1;
        perSegmentColors = (colors.data[0] & WireColorPerSegment) != 0;
        colorSize = rgba != 0 ? 4 : 3;
    }
    if (indexCount == 0) {
        // Three floats make a point: 12 coordinates are 4 points and give 3 segments, while 0 or 1
        // point gives none.
        const std::uint32_t pointCount = coordinateCount / 3;
        segmentCount = pointCount > 0 ? pointCount - 1 : 0;
        segmentsLeft = segmentCount;
        return;
    }
    bool earlier = false;
    for (std::uint64_t p = 0; p < indexCount;) {
        const std::uint32_t header = indices[p];
        const std::uint32_t n = header & WireTessCountMask;
        // The last index of the run sits at p + n and must lie inside the array: a header of 3
        // points at 0 needs at least 4 entries.
        if (p + n >= indexCount) {
            break;
        }
        if (n != 0) {
            const bool closing = (header & WireTessClosing) != 0;
            const bool continuous = (header & WireTessContinuous) != 0;
            segmentCount += closing || (continuous && earlier) ? n : n - 1;
            // Set by runs with points alone, as afterFirstRun is in NextRun, so that this count
            // and the walk agree on which runs can be joined to.
            earlier = true;
        }
        p += std::uint64_t{n} + 1;
    }
    NextRun();
}

bool RkWireSegmentIterator::NextRun() {
    if (indexCount == 0 || runEnd >= indexCount) {
        return false;
    }
    if (afterFirstRun) {
        // runEnd still belongs to the run being left, so this must be read before runEnd moves on.
        previousLastPoint = indices[runEnd - 1];
    }
    std::int64_t at = runEnd;
    while (at < indexCount && (indices[at] & WireTessCountMask) == 0) {
        ++at;
    }
    const std::uint32_t n = at < indexCount ? indices[at] & WireTessCountMask : 0;
    if (at >= indexCount || at + n >= indexCount) {
        // No run with points left, or one past the end that Validate would
        // have removed: the walk ends.
        runEnd = indexCount;
        position = indexCount;
        return false;
    }
    const std::uint32_t header = indices[at];
    runLength = n;
    runClosing = (header & WireTessClosing) != 0;
    runContinuous = (header & WireTessContinuous) != 0;
    // Only a run that had points can be joined to: empty runs before this
    // one neither count nor leave a point.
    joinPending = runContinuous && afterFirstRun;
    segmentsLeft = runClosing || joinPending ? n : n - 1;
    afterFirstRun = true;
    position = at + 1;
    runEnd = position + n;
    runFirstPoint = indices[position];
    runColorBlock = nextColorBlock;
    // The block is sized by the flags, not by the segments handed out: a continuous run of 3
    // points with 3-byte colours takes (3 + 1) * 3 = 12 bytes, even when it is the first run and
    // has no join.
    nextColorBlock += (std::uint64_t{n} + (runContinuous ? 1u : 0u) + (runClosing ? 1u : 0u)) * colorSize;
    return true;
}

std::uint32_t RkWireSegmentIterator::Next(std::uint32_t out[2], SegmentKind& kind, std::uint32_t& innerPoint) {
    if (indexCount == 0) {
        if (segmentsLeft < 1) {
            return kEnd;
        }
        // One polyline through every point.
        const std::uint32_t s = segmentCount - static_cast<std::uint32_t>(segmentsLeft);
        out[0] = 3 * s;
        out[1] = 3 * s + 3;
        innerPoint = s;
        kind = SegmentKind::Inner;
        --segmentsLeft;
        return 0;
    }
    for (;;) {
        // A loop, because a run can have no segment of its own: a single open point gives n - 1 =
        // 0, yet it still becomes the point a later join starts from.
        while (segmentsLeft < 1) {
            if (!NextRun()) {
                return kEnd;
            }
        }
        if (joinPending) {
            out[0] = previousLastPoint;
            out[1] = indices[position];
            joinPending = false;
            kind = SegmentKind::Join;
            --segmentsLeft;
            return 0;
        }
        // position stops on the run's last index, which is where the closing segment starts.
        if (position < runEnd - 1) {
            out[0] = indices[position];
            out[1] = indices[position + 1];
            // runEnd - runLength is the place of the run's first index, so innerPoint counts from
            // 0 within the run.
            innerPoint = static_cast<std::uint32_t>(position - (runEnd - runLength));
            kind = SegmentKind::Inner;
            ++position;
            --segmentsLeft;
            return 0;
        }
        if (runClosing) {
            out[0] = indices[position];
            out[1] = runFirstPoint;
            kind = SegmentKind::Closing;
            --segmentsLeft;
            return 0;
        }
        segmentsLeft = 0;
    }
}

std::uint32_t RkWireSegmentIterator::GetNextSegment(std::uint32_t out[2]) {
    SegmentKind kind = SegmentKind::Inner;
    std::uint32_t inner = 0;
    if (Next(out, kind, inner) != 0) {
        return kEnd;
    }
    // Per-segment colours follow the segments whichever form hands them out.
    wireColorCursor += colorSize;
    return 0;
}

const std::uint8_t* RkWireSegmentIterator::ColorAt(std::uint64_t byteOffset) const noexcept {
    // The whole colour must fit: with 10 bytes and 3-byte colours, offset 7 is accepted and offset
    // 8 gives null.
    return byteOffset + colorSize <= colorBytes ? colorBase + byteOffset : nullptr;
}

std::uint32_t RkWireSegmentIterator::GetNextColoredSegment(std::uint32_t out[2], const std::uint8_t* colors[2]) {
    if (colorBase == nullptr) {
        colors[0] = nullptr;
        return GetNextSegment(out);
    }
    SegmentKind kind = SegmentKind::Inner;
    std::uint32_t inner = 0;
    // Taken before the cursor advances, since this is the offset of the segment about to be
    // returned.
    const std::uint64_t segmentColor = wireColorCursor;
    if (Next(out, kind, inner) != 0) {
        return kEnd;
    }
    wireColorCursor += colorSize;
    if (perSegmentColors) {
        colors[0] = colors[1] = ColorAt(segmentColor);
        return 0;
    }
    // Per point: a run's block holds its joining point's colour when it is
    // continuous, one per point, and the repeated first point's when closing.
    const std::uint64_t size = colorSize;
    // Without indices there is a single block at offset 0 and no joining colour, so segment s uses
    // colours s and s + 1.
    const std::uint64_t join = indexCount != 0 && runContinuous ? 1 : 0;
    std::uint64_t first = 0;
    switch (kind) {
        case SegmentKind::Join: first = runColorBlock; break;
        case SegmentKind::Inner: first = runColorBlock + (join + inner) * size; break;
        // The last point's colour is followed by the repeated first one: in a closing run of 3
        // that is not continuous, these are slots 2 and 3.
        case SegmentKind::Closing: first = runColorBlock + (join + runLength - 1) * size; break;
    }
    colors[0] = ColorAt(first);
    colors[1] = ColorAt(first + size);
    return 0;
}
