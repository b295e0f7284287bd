/*
 * Keeps wires as one flat coordinate array plus a start word per wire, and translates between that
 * form and the runs of Rk3DWireTessData, where a count word is followed by float indices.
 * MakeCountWords turns starts into counts for ConvertToWireTessData, which MakeTessData wraps;
 * SetFromWireTessData goes the other way, and SetFromWireframe appends points and starts taken
 * from a point pool. Starts and runs are checked before the arrays they describe are replaced or
 * extended. Coordinates may be owned, mapped or lent, which decides whether they are moved, copied
 * or refused.
 */
#include "tessellation/stored/RkStoredWTessData.h"

#include "base/RkTypeIds.h"
#include "base/runtime/RkFileMapMgr.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/stored/StoredArrayMoves.h"
#include "tessellation/stored/StoredSwapEntry.h"

using palvex::detail::CopyArray;
using palvex::detail::LendArray;
using palvex::detail::MoveArray;
using palvex::detail::MoveOrCopyArray;

namespace {

constexpr std::uint32_t kCalculatedWireType = 1000220;
constexpr std::uint32_t kRawWireType = 1000221;
// PRC count words: bits 0-27 the count, 28 closing, 29 continuous.
constexpr std::uint32_t kWireCountMask = 0x0FFFFFFF;
// Only read here, from incoming runs; MakeCountWords never sets it. A run with this bit begins at
// the last point of the run before it.
constexpr std::uint32_t kContinuousBit = 0x20000000;

// One count word per wire, or false when the starts decrease or pass the
// point count.
bool MakeCountWords(const RkgArray<std::uint32_t>& starts, std::uint32_t pointCount, RkgArray<std::uint32_t>& words) {
    // A single wire may hold every point, so the whole point count has to fit the 28 count bits.
    if (pointCount > kWireCountMask) {
        return false;
    }
    // Starts may not decrease, or the subtraction of start from end below would wrap. Equal starts
    // pass and give an empty wire: 0, 3, 3 over 6 points become the counts 3, 0, 3.
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < starts.size; ++i) {
        const std::uint32_t start = starts.data[i] & RkStoredWTessData::kStartMask;
        if (start < previous || start > pointCount) {
            return false;
        }
        previous = start;
    }
    // Points before the first start would otherwise slide into the first
    // wire: they run as an open wire of their own.
    const std::uint32_t first = starts.data[0] & RkStoredWTessData::kStartMask;
    // Reading the first start needs a non-empty array, which the caller checks. Starts 2 and 5
    // over 9 points give the words 2, 3 and 4.
    if (first > 0) {
        words.Append(first);
    }
    for (std::uint32_t i = 0; i < starts.size; ++i) {
        const std::uint32_t start = starts.data[i] & RkStoredWTessData::kStartMask;
        const std::uint32_t end =
            i + 1 < starts.size ? starts.data[i + 1] & RkStoredWTessData::kStartMask : pointCount;
        // An empty last wire is dropped.
        if (i + 1 == starts.size && end == start) {
            break;
        }
        const bool closed = (starts.data[i] & RkStoredWTessData::kClosedBit) != 0;
        // The difference stays within bits 0-27 because pointCount does, so the closing bit can be
        // combined with it without a clash.
        words.Append((end - start) | (closed ? RkStoredWTessData::kClosedBit : 0));
    }
    return true;
}

}  // namespace

// The array member is destroyed after this body, so mapped starts have to be detached here or
// their storage would be freed as if it were owned.
RkStoredWTessData::~RkStoredWTessData() {
    if (IsMapped()) {
        (void)wireIndices.Detach();
    }
}

// Names the arrays in the same order as AttachOwner; the two must stay in step, since one writes
// the layout the other maps.
std::int32_t RkStoredWTessData::RecordFileOffset(std::FILE* file, std::uint32_t* total) {
    return palvex::detail::WriteSwapEntry(*this, file, total, coordinates, wireIndices);
}

std::int32_t RkStoredWTessData::AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) {
    return palvex::detail::MapSwapEntry(*this, manager, value, coordinates, wireIndices);
}

RKG_DEFINE_KIND(RkStoredWTessData, kRkStoredWTessDataType)

std::uint32_t RkStoredWTessData::EvaluateBox(Box3* box, const RkMatrix* matrix) {
    if (box == nullptr) {
        return 0xFFFFFFFF;
    }
    Box3InitEmpty(*box);
    // Steps by whole triples, so one or two trailing floats are ignored. Without any point the box
    // stays as Box3InitEmpty left it.
    for (std::uint32_t i = 0; i + 2 < coordinates.size; i += 3) {
        Point3 point(coordinates.data[i], coordinates.data[i + 1], coordinates.data[i + 2]);
        if (matrix != nullptr) {
            palvex::detail::PlaceTessPoint(*matrix, point);
        }
        (void)Box3AddPoint(*box, point, true);
    }
    return 0;
}

std::uint32_t RkStoredWTessData::ComputeTessellation(const RkExtractParameters& /*parameters*/, double /*value*/,
                                                     RkgArray<RkgCountedPtr<RkRepresentationItem>>& /*items*/) {
    return 0xFFFFFFFF;
}

// Null stands for no starts, meaning one run over all points. Otherwise the pointer leads to the
// member itself and is valid only while this object lives.
const RkgArray<std::uint32_t>* RkStoredWTessData::GetWireIndices() const {
    return wireIndices.size == 0 ? nullptr : &wireIndices;
}

bool RkStoredWTessData::IsWireClosed(std::int32_t i) const { return ((wireIndices[i] >> 28) & 1) != 0; }

// The words are built before out is touched, so bad starts leave the caller's target as it was. An
// empty out receives a new object, a filled one is reused.
std::uint32_t RkStoredWTessData::ConvertToWireTessData(RkgCountedPtr<Rk3DWireTessData>& out, std::uint8_t share) {
    const std::uint32_t pointCount = coordinates.size / 3;
    RkgArray<std::uint32_t> words;
    if (wireIndices.size != 0 && !MakeCountWords(wireIndices, pointCount, words)) {
        return 0xFFFFFFFF;
    }
    if (!out) {
        out = new Rk3DWireTessData;
    }
    Rk3DWireTessData& target = *out;
    // A borrowing target lets go of its earlier points unfreed.
    const bool targetOwns = (target.GetBorrowed() & RkBaseTessData::kBorrowedStorage) == 0;
    // targetOwns was taken before this change because it describes the target's earlier storage,
    // while the new flag describes the coordinates about to arrive.
    const std::uint8_t borrowed = target.GetBorrowed();
    target.SetBorrowed(static_cast<std::uint8_t>(share != 0 ? borrowed | RkBaseTessData::kBorrowedStorage
                                                            : borrowed & ~RkBaseTessData::kBorrowedStorage));
    // With share the target borrows these coordinates, so this object must outlive that use.
    // Otherwise they may move away, which is why pointCount and words were computed first.
    if (share != 0) {
        LendArray(coordinates, target.Coordinates(), targetOwns);
    } else {
        MoveOrCopyArray(coordinates, target.Coordinates(), IsMapped(), targetOwns);
    }
    target.SetCompressedFlag(IsCompressed() ? 1 : 0);
    RkgArray<std::uint32_t> runs;
    if (words.size != 0) {
        // The counts add up to pointCount, so this capacity is exact. The words 2 and 1 become the
        // runs 2, 0, 3, 1, 6: each count, then the float index of each of its points.
        runs.SetCapacity(pointCount + words.size);
        std::uint32_t floatIndex = 0;
        for (std::uint32_t w = 0; w < words.size; ++w) {
            runs.Append(words.data[w]);
            for (std::uint32_t p = 0; p < (words.data[w] & kWireCountMask); ++p, floatIndex += 3) {
                runs.Append(floatIndex);
            }
        }
    }
    // Without starts runs is empty, and moving it in still clears the wires the target had before.
    MoveArray(runs, target.WireIndices());
    return 0;
}

std::int32_t RkStoredWTessData::SetFromWireTessData(Rk3DWireTessData& tessellation) {
    if (!OwnsArrays()) {
        return -1;
    }
    RkgArray<std::uint32_t>& runs = tessellation.WireIndices();
    if (runs.size == 0) {
        wireIndices.Clear();
        return TransferArrays(tessellation) == 0 ? 0 : -1;
    }
    const RkgArray<float>& source = tessellation.Coordinates();
    // First pass: every index names a whole point, and the points to copy
    // are counted (a continuous run repeats the previous run's last point).
    std::uint64_t total = 0;
    // Tracks whether an earlier run gave a point; a continuous run with nothing before it has no
    // point to repeat. The second pass makes the same decision through last.
    bool anyPoint = false;
    for (std::uint32_t w = 0; w < runs.size;) {
        const std::uint32_t word = runs.data[w];
        const std::uint32_t count = word & kWireCountMask;
        if ((word & kContinuousBit) != 0 && anyPoint) {
            ++total;
        }
        std::uint32_t p = 0;
        // A last run whose count reaches past the array is cut at the array's end, in both passes
        // alike.
        for (; p < count && w + 1 + p < runs.size; ++p) {
            const std::uint32_t index = runs.data[w + 1 + p];
            // Indices count floats, so they must be multiples of 3. The sum is taken in 64 bits so
            // that an index near the 32-bit limit cannot wrap past the test.
            if (index % 3 != 0 || std::uint64_t{index} + 3 > source.size) {
                return -1;
            }
        }
        anyPoint = anyPoint || p > 0;
        total += p;
        w += 1 + p;
    }
    // Each start has 28 bits for its point index, which limits the total number of points,
    // repeated ones included.
    if (total * 3 > 0xFFFFFFFFu || total > kStartMask) {
        return -1;
    }
    RkgArray<float> points;
    RkgArray<std::uint32_t> starts;
    points.SetCapacity(static_cast<std::uint32_t>(total * 3));
    const auto appendPoint = [&](std::uint32_t index) {
        points.Append(source.data[index]);
        points.Append(source.data[index + 1]);
        points.Append(source.data[index + 2]);
    };
    // This value cannot be a real index, since the first pass required index + 3 to lie within a
    // 32-bit size.
    std::uint32_t last = 0xFFFFFFFF;
    for (std::uint32_t w = 0; w < runs.size;) {
        const std::uint32_t word = runs.data[w];
        const std::uint32_t count = word & kWireCountMask;
        // The start is noted before the repeated point is added, so that point belongs to this
        // wire. The runs 2, 0, 3, 0x20000001, 6 give starts 0 and 2 over four points, the second
        // wire being the points at 3 and 6. IsWireClosed gets the position of the count word, not
        // a wire number.
        starts.Append((points.size / 3) | (tessellation.IsWireClosed(static_cast<std::int32_t>(w)) ? kClosedBit : 0));
        if ((word & kContinuousBit) != 0 && last != 0xFFFFFFFF) {
            appendPoint(last);
        }
        std::uint32_t p = 0;
        for (; p < count && w + 1 + p < runs.size; ++p) {
            last = runs.data[w + 1 + p];
            appendPoint(last);
        }
        w += 1 + p;
    }
    // Both arrays were built in locals, so the failures above left the held wires alone.
    MoveArray(points, coordinates);
    MoveArray(starts, wireIndices);
    return 0;
}

std::int32_t RkStoredWTessData::MakeTessData(const RkGraphicsRequest& request, RkgCountedPtr<RkBaseTessData>& out) {
    RkgCountedPtr<Rk3DWireTessData> made(new Rk3DWireTessData);
    // The keep setting is passed as share, so a kept tessellation lends its coordinates to the
    // result. The caller's pointer is set only on success.
    if (ConvertToWireTessData(made, request.KeepStoredTessellation) != 0) {
        return -1;
    }
    out = made.GetPointer();
    return 0;
}

std::uint32_t RkStoredWTessData::DataSize() const { return 4 * (coordinates.size + wireIndices.size); }

RkStoredWCalcTessData::~RkStoredWCalcTessData() = default;

RKG_DEFINE_KIND(RkStoredWCalcTessData, kCalculatedWireType)

RkStoredWRawTessData::~RkStoredWRawTessData() = default;

RKG_DEFINE_KIND(RkStoredWRawTessData, kRawWireType)

std::uint32_t RkStoredWTessData::SetFromWireframe(const RkTessData& source) {
    const RkPoolOfPoints* const points = source.pool.GetPointer();
    if (points == nullptr || IsMapped()) {
        return 0xFFFFFFFF;
    }
    const std::uint32_t added = points->Coordinates.size / 3;
    const RkgArray<std::uint32_t>* starts = nullptr;
    // The type test guards the cast; a source of another type counts as having no starts.
    if (source.IsOfType(kRkWireframeTessDataType)) {
        starts = &static_cast<const RkWireframeTessData&>(source).startIndices;
        std::uint32_t previous = 0;
        for (std::uint32_t k = 0; k < starts->size; ++k) {
            // A start past the points, or one going back, would make a wire
            // of points the object never holds.
            if (starts->data[k] < previous || starts->data[k] > added) {
                return 0xFFFFFFFF;
            }
            previous = starts->data[k];
        }
    }
    const std::uint32_t held = coordinates.size / 3;
    // Added in 64 bits and checked before the first append, so a refusal leaves the held points
    // and starts unchanged.
    const std::uint64_t wanted = std::uint64_t{held} + added;
    if (wanted > kStartMask) {
        // Starts keep their flags above bit 27.
        return 0xFFFFFFFF;
    }
    coordinates.Reserve(coordinates.size + 3 * added);
    for (std::uint32_t f = 0; f < 3 * added; ++f) {
        coordinates.Append(points->Coordinates.data[f]);
    }
    if (starts == nullptr || starts->size == 0) {
        // Held points without starts of their own need no extra one: MakeCountWords later turns
        // the points before this start into a wire. With nothing held, no start is added.
        if (held > 0) {
            wireIndices.Append(held);
        }
        return 0;
    }
    wireIndices.Reserve(wireIndices.size + starts->size);
    for (std::uint32_t k = 0; k < starts->size; ++k) {
        // With 4 points held, source starts 0 and 3 become 4 and 7. The sum stays within
        // kStartMask, so the closing bit is clear and the appended wires are open.
        wireIndices.Append(held + starts->data[k]);
    }
    return 0;
}
