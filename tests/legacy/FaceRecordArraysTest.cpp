// Heap arrays of stored face records released from the first record's
// address; the leak checker sees any record or block left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "tessellation/stored/RkAnySolidFaceTessData.h"

namespace {

// Records that own heap storage, so that a record not destroyed leaks.
void Fill(RkAnySolidFaceTessData& record, std::uint32_t n) {
    for (std::uint32_t k = 0; k <= n; ++k) {
        record.triangulatedSizes.Append(k);
        record.wireEdgeNumbers.Append(k);
    }
}

TEST(FaceRecordArrays, ArraysAndSingleRecordsAreReleasedByTheirFlags) {
    for (const std::uint32_t count : {0u, 1u, 3u}) {
        SCOPED_TRACE(count);
        RkAnySolidFaceTessData* const records = RkAnySolidFaceTessData::NewArray(count);
        ASSERT_NE(records, nullptr);
        for (std::uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(records[i].triangulatedSizes.size, 0u);
            Fill(records[i], i + 4);
        }
        void* const block = records->VectorDeletingDestructor(3);
        // The block starts before the first record, where the count is kept.
        EXPECT_LT(static_cast<unsigned char*>(block), reinterpret_cast<unsigned char*>(records));
    }

    // Destroyed without freeing: the caller frees the block it is handed.
    RkAnySolidFaceTessData* const kept = RkAnySolidFaceTessData::NewArray(2);
    Fill(kept[0], 5);
    Fill(kept[1], 6);
    void* const block = kept->VectorDeletingDestructor(2);
    ::operator delete[](block);

    // One record: freed with bit 0, else only destroyed.
    RkAnySolidFaceTessData* const one = new RkAnySolidFaceTessData;
    Fill(*one, 7);
    EXPECT_EQ(one->VectorDeletingDestructor(1), one);
    alignas(RkAnySolidFaceTessData) unsigned char storage[sizeof(RkAnySolidFaceTessData)];
    RkAnySolidFaceTessData* const inPlace = new (storage) RkAnySolidFaceTessData;
    Fill(*inPlace, 8);
    EXPECT_EQ(inPlace->VectorDeletingDestructor(0), static_cast<void*>(storage));
}

}  // namespace
