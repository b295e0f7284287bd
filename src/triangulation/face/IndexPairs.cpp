/*
 * Orders, searches and counts vertex-index pairs, and holds the stripe array's methods that check,
 * copy and bound its stripes. Sorting uses one signed ordering that puts equal pairs side by side,
 * so a single pass over the runs can count them. Pairs are matched as stored: (3, 5) and (5, 3)
 * differ, so a caller must bring its edges into one order first.
 */
#include "triangulation/face/IndexPairs.h"

#include <cstdlib>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"

namespace {

// Compares rather than subtracts, since a difference such as -2147483648 - 1 would overflow.
std::int32_t CompareSigned(std::uint32_t a, std::uint32_t b) {
    const auto sa = static_cast<std::int32_t>(a);
    const auto sb = static_cast<std::int32_t>(b);
    return sa > sb ? 1 : sa < sb ? -1 : 0;
}

int CompareForSort(const void* a, const void* b) {
    return CompareIndexPairs(static_cast<const IndexPair*>(a), static_cast<const IndexPair*>(b));
}

bool SamePair(const IndexPair& a, const IndexPair& b) { return a.first == b.first && a.second == b.second; }

}  // namespace

std::int32_t CompareIndexPairs(const IndexPair* a, const IndexPair* b) {
    const std::int32_t byFirst = CompareSigned(a->first, b->first);
    return byFirst != 0 ? byFirst : CompareSigned(a->second, b->second);
}

std::uint32_t FindIndexPair(const RkgArray<IndexPair>& pairs, const IndexPair& key) {
    for (std::uint32_t i = 0; i < pairs.size; ++i) {
        if (SamePair(pairs.data[i], key)) {
            return i;
        }
    }
    return 0xFFFFFFFFu;
}

bool EveryIndexPairTwice(RkgArray<IndexPair>& pairs) {
    if (pairs.size == 0) {
        return false;
    }
    // Positions found with FindIndexPair before this sort no longer hold after it.
    std::qsort(pairs.data, pairs.size, sizeof(IndexPair), CompareForSort);
    // Sorted, equal pairs stand together: each run must be two long.
    std::uint32_t i = 0;
    while (i < pairs.size) {
        std::uint32_t end = i + 1;
        while (end < pairs.size && SamePair(pairs.data[end], pairs.data[i])) {
            ++end;
        }
        // A A B B C fails at C with a run of 1; A A A fails with a run of 3.
        if (end - i != 2) {
            return false;
        }
        i = end;
    }
    return true;
}

bool RkArrayOfStripes::IsComplete() const {
    if (stripes.size == 0) {
        return false;
    }
    for (std::uint32_t s = 0; s < stripes.size; ++s) {
        if (!stripes.data[s].Get()->IsConsistent()) {
            return false;
        }
    }
    return true;
}

RkArrayOfStripes* RkArrayOfStripes::Clone() const {
    auto* copy = new RkArrayOfStripes;
    if (copy == nullptr) {
        return nullptr;
    }
    // An exception while filling must not leak the partial copy, so it is deleted before the
    // exception goes on.
    try {
        copy->stripes.Reserve(stripes.size);
        for (std::uint32_t s = 0; s < stripes.size; ++s) {
            RkStripe* const stripe = stripes.data[s].Get()->Clone();
            if (stripe == nullptr) {
                delete copy;
                return nullptr;
            }
            copy->stripes.Append(RkgCountedPtr<RkStripe>(stripe));
        }
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

void RkArrayOfStripes::ComputeBoundingBox(Box3& box, const RkPoolOfPoints& points, const RkMatrix* matrix) const {
    // Starting from the empty box lets the first union yield the first stripe's box; without
    // stripes the result stays empty.
    Box3InitEmpty(box);
    for (std::uint32_t s = 0; s < stripes.size; ++s) {
        Box3 stripeBox;
        stripes.data[s].Get()->ComputeBoundingBox(stripeBox, points, matrix);
        Box3Union(box, stripeBox);
    }
}
