// The wire runs of a PRC wire tessellation: flags, colour counts, checks
// after reading, the fill from a wireframe and the polylines.
#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"

namespace {

// The sign is tested first, since a negative i would turn into a large unsigned value. Whether
// entry i really is a header is up to the caller; a point index would be read as flags.
std::uint32_t HeaderAt(const RkgArray<std::uint32_t>& runs, std::int32_t i) {
    if (i < 0 || static_cast<std::uint32_t>(i) >= runs.size) {
        RaiseStrongAssert();
    }
    return runs.data[i];
}

}  // namespace

bool Rk3DWireTessData::IsClosing(std::int32_t i) const { return (HeaderAt(wireIndices, i) & WireTessClosing) != 0; }

bool Rk3DWireTessData::IsContinuous(std::int32_t i) const {
    return (HeaderAt(wireIndices, i) & WireTessContinuous) != 0;
}

bool Rk3DWireTessData::GetColorMode(std::uint8_t& rgba) const noexcept {
    if (wireColors.size < 2) {
        return false;
    }
    // The flag is bit 0, so the answer is exactly 0 or 1.
    rgba = static_cast<std::uint8_t>(wireColors.data[0] & WireColorRgba);
    return true;
}

std::uint32_t Rk3DWireTessData::ComputeColorCount(bool perSegment) const {
    if (wireIndices.size == 0) {
        return Coordinates().size / 3;
    }
    std::uint32_t sum = 0;
    // Kept in 64 bits, because a large count in a header could carry a 32-bit position past its
    // limit and back into the array.
    std::uint64_t p = 0;
    while (p < wireIndices.size) {
        const std::uint32_t header = wireIndices.data[p];
        const std::uint32_t n = header & WireTessCountMask;
        const bool closing = (header & WireTessClosing) != 0;
        const bool continuous = (header & WireTessContinuous) != 0;
        if (perSegment) {
            // An open run of 4 points has 3 segments. Closing it adds the segment back to its
            // first point, and continuing adds the one from the previous run's last point, so
            // either makes 4.
            sum += closing || continuous ? n : (n != 0 ? n - 1 : 0);
        } else {
            sum += n + (closing ? 1u : 0u) + (continuous ? 1u : 0u);
        }
        // The empty run's own share is already in the sum: counted per point, an empty closing run
        // still adds 1.
        if (n < 1) {
            break;
        }
        p += std::uint64_t{n} + 1;
    }
    return sum;
}

bool Rk3DWireTessData::Validate() {
    const std::uint64_t floats = Coordinates().size;
    std::uint64_t p = 0;
    bool runsValid = true;
    while (runsValid && p < wireIndices.size) {
        const std::uint64_t n = wireIndices.data[p] & WireTessCountMask;
        // The header and its n indices must fit: a run of 3 at position 0 needs at least 4
        // entries. Testing this first keeps the index loop inside the array.
        if (p + n >= wireIndices.size) {
            runsValid = false;
            break;
        }
        for (std::uint64_t i = p + 1; i <= p + n; ++i) {
            // With 12 floats, index 9 names the last point; 10 is not the start of a point and 12
            // lies past the end.
            const std::uint64_t index = wireIndices.data[i];
            // A whole point: its three floats lie inside the coordinates.
            if (index % 3 != 0 || index + 3 > floats) {
                runsValid = false;
                break;
            }
        }
        p += n + 1;
    }
    // Colours cannot outlive the runs, because their expected number is worked out from them.
    if (!runsValid || wireColors.size == 1) {
        wireIndices.SetCapacity(0);
        wireColors.SetCapacity(0);
        return true;
    }
    if (wireColors.size != 0) {
        const std::uint8_t flags = wireColors.data[0];
        const std::uint64_t width = (flags & WireColorRgba) != 0 ? 4 : 3;
        // Only reached with valid runs, which ComputeColorCount walks without checking. One open
        // run of 4 points with both flag bits set needs 1 + 3 * 4 = 13 bytes.
        const std::uint64_t expected = 1 + ComputeColorCount((flags & WireColorPerSegment) != 0) * width;
        if (wireColors.size != expected) {
            wireColors.SetCapacity(0);
        }
    }
    return true;
}

std::int32_t Rk3DWireTessData::SetFromWireframe(const RkWireframeTessData& source) {
    const RkPoolOfPoints* pool = source.pool.GetPointer();
    if (pool == nullptr || Coordinates().size != 0) {
        return -1;
    }
    // Floats left over after the last whole point are not copied.
    const std::uint32_t m = pool->Coordinates.size / 3;
    const RkgArray<std::uint32_t>& starts = source.startIndices;
    const std::uint32_t k = starts.size;
    // Decreasing starts or starts past the points would wrap the lengths.
    for (std::uint32_t j = 0; j < k; ++j) {
        if (starts.data[j] > m || (j > 0 && starts.data[j] < starts.data[j - 1])) {
            return -1;
        }
    }
    // Changes begin here, after all the checks, so that a refused source leaves this object as it
    // was.
    RkgArray<float>& coordinates = Coordinates();
    coordinates.SetCapacity(3 * m);
    for (std::uint32_t i = 0; i < 3 * m; ++i) {
        coordinates.Append(pool->Coordinates.data[i]);
    }
    if (k == 0) {
        return 0;
    }
    wireIndices.SetCapacity(0);
    // Room for one header per run and one index per point. The lengths add up to m, because the
    // last run takes whatever is left.
    wireIndices.SetCapacity(m + k);
    std::uint32_t c = 0;
    std::uint32_t used = 0;
    for (std::uint32_t j = 0; j < k; ++j) {
        // Five points with starts 0 and 3 give lengths 3 and 2. The runs are then 3, 0, 3, 6,
        // followed by 2 with the continuous bit, 9, 12.
        const std::uint32_t length = j + 1 < k ? starts.data[j + 1] - starts.data[j] : m - used;
        used += length;
        wireIndices.Append(j == 0 ? length : (length | WireTessContinuous));
        // c is not reset between runs: it steps through the points as offsets of their x.
        for (std::uint32_t i = 0; i < length; ++i, c += 3) {
            wireIndices.Append(c);
        }
    }
    return 0;
}

std::uint32_t Rk3DWireTessData::GetCoordinatesOfPolylines(RkgArray<float>& points,
                                                          RkgArray<std::uint32_t>& counts) const {
    points.size = 0;
    counts.size = 0;
    const RkgArray<float>& coordinates = Coordinates();
    // Without runs all points form one polyline, and the answer 0 is the number of run entries,
    // not of polylines.
    if (wireIndices.size == 0) {
        const std::uint32_t pointCount = coordinates.size / 3;
        points.Reserve(3 * pointCount);
        for (std::uint32_t i = 0; i < 3 * pointCount; ++i) {
            points.Append(coordinates.data[i]);
        }
        counts.Append(pointCount);
        return 0;
    }
    const auto appendPoint = [&](std::uint32_t index) {
        if (std::uint64_t{index} + 3 > coordinates.size) {
            RaiseStrongAssert();
        }
        points.Append(coordinates.data[index]);
        points.Append(coordinates.data[index + 1]);
        points.Append(coordinates.data[index + 2]);
    };
    std::uint32_t r = 0;
    std::uint64_t p = 0;
    const std::uint64_t end = wireIndices.size;
    while (p < end) {
        const std::uint32_t header = wireIndices.data[p];
        const std::uint32_t n = header & WireTessCountMask;
        const std::uint64_t q = p + n + 1;
        if (q > end) {
            RaiseStrongAssert();
        }
        // r gathers the points of one polyline over its continuous runs, so only a run that starts
        // a new polyline clears it.
        if ((header & WireTessContinuous) == 0) {
            r = 0;
        }
        for (std::uint64_t i = p + 1; i < q; ++i) {
            appendPoint(wireIndices.data[i]);
        }
        r += n;
        if ((header & WireTessClosing) != 0) {
            // An empty run has no first point to repeat; the entry after its header would belong
            // to the next run or lie past the end. A closing run of 3 on its own yields 4 points
            // and the count 3.
            if (n != 0) {
                appendPoint(wireIndices.data[p + 1]);
            }
            counts.Append(r);
        } else if (q == end || (wireIndices.data[q] & WireTessContinuous) == 0) {
            // The count is written only once the next run does not continue this one: runs of 3
            // and a continuous 2 give the single count 5. The end test comes first because there
            // is no header to read at q == end.
            counts.Append(r);
        }
        p = q;
    }
    return wireIndices.size;
}
