/*
 * Keeps a flat two-dimensional tessellation: x, y float pairs in one coordinate array, and index
 * records that refer to it. Records nest by number, starting from a main record held apart from
 * the list, and reference-counted objects are numbered in a list of their own. Building appends
 * records and links each into its parent, so a parent must exist before its children. Swapping to
 * a file writes the coordinates and then the listed records, and attaching walks them in the same
 * order. Outlines are derived from a record's triangle groups by keeping the edges that occur
 * once.
 */
#include "tessellation/stored/RkStoredW2DTessData.h"

#include <algorithm>
#include <cstdio>

#include "base/runtime/RkFileMapMgr.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/stored/StoredArrayMoves.h"
#include "tessellation/stored/StoredSwapEntry.h"
#include "tessellation/stored/RkTessConversionBuffer.h"

namespace {

constexpr std::uint32_t kStored2DType = 1000225;
// Writing, attaching and the size estimate all count this many bytes per record, so the three must
// change together.
constexpr std::uint32_t kRecordImageBytes = 32;

}  // namespace

RkStoredW2DTessData::RkStoredW2DTessData(std::uint32_t /*unused*/) noexcept {}

RkStoredW2DTessData::~RkStoredW2DTessData() = default;

RKG_DEFINE_KIND(RkStoredW2DTessData, kStored2DType)

std::int32_t RkStoredW2DTessData::RecordFileOffset(std::FILE* file, std::uint32_t* total) {
    const std::int32_t status = RkAnyTessData::RecordFileOffset(file, total);
    if (status != 0) {
        return status;
    }
    // Summed in 64 bits because the product can pass 32: 200,000,000 records already need
    // 6,400,000,000 bytes.
    const std::uint64_t bytes = palvex::detail::SwapBytes(coordinates) + std::uint64_t{kRecordImageBytes} * indexArrays.size;
    // A 32-bit offset past the end would map the wrong bytes.
    if (GetFilePosition() + bytes > 0xFFFFFFFFu) {
        return -1;
    }
    if (!palvex::detail::WriteSwapArrays(file, total, coordinates)) {
        return -1;
    }
    for (std::uint32_t i = 0; i < indexArrays.size; ++i) {
        RkAnyTessIndexArray& record = indexArrays.data[i];
        // Four words are filled; the other four of the eight are written as zero.
        const std::uint32_t image[kRecordImageBytes / 4] = {record.GetCoordinateOffset(), record.GetCount(),
                                                            record.GetEntryTotal(), record.GetFloatCount()};
        if (std::fwrite(image, sizeof(image), 1, file) != 1) {
            return -1;
        }
        if (total != nullptr) {
            *total += kRecordImageBytes;
        }
        // Called once the record's image is written. A failure stops the loop, leaving the earlier
        // records already saved.
        if (const std::uint32_t saved = record.SaveExtra(); saved != 0) {
            return static_cast<std::int32_t>(saved);
        }
    }
    return 0;
}

std::int32_t RkStoredW2DTessData::AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) {
    const RkgCountedPtr<RkFileMapMgr> kept = manager;
    std::uint32_t bytes = 0;
    const std::int32_t status = palvex::detail::MapSwapEntry(*this, manager, &bytes, coordinates);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < indexArrays.size; ++i) {
        // The image is only counted here, not read back: the record objects stayed in memory and
        // restore just their extra part.
        bytes += kRecordImageBytes;
        if (const std::uint32_t restored = indexArrays.data[i].RestoreExtra(kept); restored != 0) {
            return static_cast<std::int32_t>(restored);
        }
    }
    // Written only after every record is restored, so a failing call leaves the caller's value
    // alone.
    if (value != nullptr) {
        *value = bytes;
    }
    return 0;
}

std::uint32_t RkStoredW2DTessData::EvaluateBox(Box3* box, const RkMatrix* matrix) {
    if (box == nullptr) {
        return 0xFFFFFFFF;
    }
    Box3InitEmpty(*box);
    // Testing i + 1 leaves out an unpaired last float: with 5 floats the points start at 0 and 2.
    // Without any points the box stays empty and the answer is still 0.
    for (std::uint32_t i = 0; i + 1 < coordinates.size; i += 2) {
        Point3 point(coordinates.data[i], coordinates.data[i + 1], 0.0);
        if (matrix != nullptr) {
            palvex::detail::PlaceTessPoint(*matrix, point);
        }
        (void)Box3AddPoint(*box, point, true);
    }
    return 0;
}

// Unlike EvaluateBox, this grows the box as passed in, so the caller must initialise it. Without
// coordinates it is left unchanged.
std::uint32_t RkStoredW2DTessData::EvaluateExtent(OrientedBox3& box) {
    const float* const points = GetCoordinates();
    const std::uint32_t count = GetNumberOfCoordinates() / 2;
    for (std::uint32_t p = 0; points != nullptr && p < count; ++p) {
        (void)OrientedBox3AddPoint(box, Point3(points[2 * p], points[2 * p + 1], 0.0));
    }
    return 0;
}

// Produces nothing at this level: the item list is untouched and the status is 0.
std::uint32_t RkStoredW2DTessData::ComputeTessellation(const RkExtractParameters& /*parameters*/, double /*value*/,
                                                       RkgArray<RkgCountedPtr<RkRepresentationItem>>& /*items*/) {
    return 0;
}

std::uint32_t RkStoredW2DTessData::DataSize() const {
    // The last term is for the main record, which is not in the list. Ten floats and two records
    // give 40 + 64 + 32 = 136.
    return 4 * coordinates.size + kRecordImageBytes * indexArrays.size + kRecordImageBytes;
}

std::uint32_t RkStoredW2DTessData::AddIndexArray(std::uint32_t& number) {
    RkAnyTessIndexArray record;
    // The record starts at the current end of the coordinates, so it must be added before its own
    // points are appended.
    record.SetCoordinateOffset(coordinates.size);
    number = indexArrays.Append(record);
    return 0;
}

std::uint32_t RkStoredW2DTessData::AddNestedIndexArray(std::uint32_t parent, std::uint32_t& number,
                                                       std::uint32_t flags) {
    // Checked first: the records move when one is added.
    (void)GetIndexArray(parent);
    if (const std::uint32_t status = AddIndexArray(number); status != 0) {
        return status;
    }
    // Looked up again because the append may have moved the records. Number and flags share one
    // word, so the flags must use bits that no record number reaches.
    GetIndexArray(parent)->AppendEntry(number | flags);
    return 0;
}

// 0xFFFFFFFF selects the main record; any other number past the list raises. A pointer into the
// list holds only until the next record is added.
RkAnyTessIndexArray* RkStoredW2DTessData::GetIndexArray(std::uint32_t number) {
    if (number == 0xFFFFFFFF) {
        return &mainIndexArray;
    }
    if (number >= indexArrays.size) {
        RaiseStrongAssert();
    }
    return &indexArrays.data[number];
}

const RkAnyTessIndexArray* RkStoredW2DTessData::GetIndexArray(std::uint32_t number) const {
    return const_cast<RkStoredW2DTessData*>(this)->GetIndexArray(number);
}

std::uint32_t RkStoredW2DTessData::AddObject(const RkgCountedPtr<RkgCountedObject>& object, std::uint32_t& number) {
    number = objects.Append(object);
    return 0;
}

// A negative or too large number gives null, where GetIndexArray would raise.
RkgCountedObject* RkStoredW2DTessData::GetObject(std::int32_t number) const {
    if (number < 0 || static_cast<std::uint32_t>(number) >= objects.size) {
        return nullptr;
    }
    return objects.data[number].GetPointer();
}

std::uint32_t RkStoredW2DTessData::GetNumberOfPoints() const { return mainIndexArray.CountPoints(*this); }

std::uint32_t RkStoredW2DTessData::ComputeCounts() {
    std::uint32_t floats = 0;
    // The float total is required by the call but dropped here; only the status is passed on.
    return mainIndexArray.ComputeTotals(*this, &floats);
}

// Entry 5 holds the number of groups; each group is a triangle count followed by three indices per
// triangle. Results are appended to counts and indices, which are not cleared first.
std::uint32_t RkStoredW2DTessData::ComputeOutlines(const RkAnyTessIndexArray& record,
                                                   RkgArray<std::uint32_t>& counts,
                                                   RkgArray<std::uint32_t>& indices) {
    const auto entry = [&record](std::uint64_t p) {
        // The position is kept in 64 bits so it cannot wrap, and is checked before narrowing to
        // the signed index.
        if (p > 0x7FFFFFFFu) {
            RaiseStrongAssert();
        }
        return record.GetIndex(static_cast<std::int32_t>(p));
    };
    const std::uint32_t groups = entry(5);
    std::uint64_t p = 6;
    RkgArray<RkTessEdge> edges;
    RkgArray<RkTessEdge> border;
    RkgArray<std::uint32_t> loop;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t triangles = entry(p++);
        // Also keeps the 32-bit 3 * triangles below from wrapping, since it cannot exceed the
        // record's count.
        if (std::uint64_t{triangles} * 3 > record.GetCount()) {
            // More triangles than the record has entries for.
            RaiseStrongAssert();
        }
        edges.size = 0;
        edges.Reserve(3 * triangles);
        const auto add = [&edges](std::uint32_t a, std::uint32_t b) {
            RkTessEdge edge;
            // Neighbouring triangles may walk a shared edge in opposite directions; ordering the
            // ends turns both 4-7 and 7-4 into (4, 7).
            const bool ordered = static_cast<std::int32_t>(a) <= static_cast<std::int32_t>(b);
            edge.first = ordered ? a : b;
            edge.second = ordered ? b : a;
            edges.Append(edge);
        };
        for (std::uint32_t t = 0; t < triangles; ++t) {
            const std::uint32_t a = entry(p);
            const std::uint32_t b = entry(p + 1);
            const std::uint32_t c = entry(p + 2);
            p += 3;
            add(a, b);
            add(b, c);
            // When c equals a, as in 4, 7, 4, the first two edges cancel each other. A 4-4 edge
            // would occur once and wrongly count as border.
            if (c != a) {
                add(c, a);
            }
        }
        // Sorting puts equal edges side by side, which the run count below depends on.
        std::sort(edges.data, edges.data + edges.size,
                  [](const RkTessEdge& x, const RkTessEdge& y) { return CompareTessEdges(x, y) < 0; });
        border.size = 0;
        for (std::uint32_t i = 0; i < edges.size;) {
            std::uint32_t j = i + 1;
            while (j < edges.size && CompareTessEdges(edges.data[i], edges.data[j]) == 0) {
                ++j;
            }
            // A run of one is an edge of a single triangle. Triangles 0 1 2 and 0 2 3 share 0-2,
            // leaving 0-1, 1-2, 2-3 and 0-3.
            if (j - i == 1) {
                border.Append(edges.data[i]);
            }
            i = j;
        }
        if (border.size == 0) {
            // A group without a border edge has no outline; the next one
            // may have.
            continue;
        }
        RkTessConversionBuffer chains;
        chains.EnterFace(border.data, border.size, 0);
        (void)chains.SelectFaceEdges(triangles, 0);
        loop.size = 0;
        std::uint64_t total = 0;
        std::uint32_t cursor = 0xFFFFFFFF;
        for (;;) {
            std::uint32_t added = 0;
            bool closed = false;
            // Each call appends a chain to the same loop, with the cursor carried between calls. A
            // nonzero status only ends this group; chains already gathered are kept.
            if (NextEdgeChain(chains, loop, added, cursor, closed) != 0 || added == 0) {
                break;
            }
            total += added;
        }
        if (total > 0) {
            // One count covers all chains of the group. Groups without an outline add none, so a
            // position in counts need not match the group number.
            counts.Append(static_cast<std::uint32_t>(total));
            indices.AppendArray(loop);
        }
    }
    return 0;
}
