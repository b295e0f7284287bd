// The parameter records of extraction and the array of canonical face axes.

#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/RkExtractParameters.h"
#include "geometry/RkPoint.h"
#include "legacy/RkBrepExtractParameters.h"
#include "legacy/extraction/RkCanonicFaceAxe.h"
#include "legacy/extraction/RkFeatureExtractParameters.h"

namespace {

// Pins the values with which the parameter records start, how they copy, and how the array of face
// axes stores and grows. Flags holds the fields common to the three records, and Of reads them
// through the base class, so one table can compare all of them. Axe builds records whose values
// follow from their index, which lets the growth test recognise each one after the array has moved
// them.
struct Flags {
    std::uint32_t mode;
    std::uint8_t basis, canonic, edges, axis;
};

Flags Of(const RkExtractParameters& p) {
    // The braces fill Flags by position, so this order must match the order of its members.
    return Flags{p.Mode, p.ExtractBasisSurfaces, p.ExtractCanonicElements, p.ExtractEdges, p.AxisOption};
}

// The records agree in all flags and differ in the mode alone: 3 for the plain one, 1 for the two
// derived ones.
TEST(ExtractionParameters, EachRecordStartsWithItsModeAndTheCommonFlags) {
    const RkExtractParameters plain;
    const RkBrepExtractParameters brep;
    const RkFeatureExtractParameters feature;
    const struct {
        const char* name;
        Flags flags;
        std::uint32_t mode;
    } rows[] = {
        {"plain", Of(plain), 3},
        {"brep", Of(brep), 1},
        {"feature", Of(feature), 1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.flags.mode, row.mode) << row.name;
        EXPECT_EQ(row.flags.basis, 1) << row.name;
        EXPECT_EQ(row.flags.canonic, 1) << row.name;
        EXPECT_EQ(row.flags.edges, 1) << row.name;
        EXPECT_EQ(row.flags.axis, 0) << row.name;
    }
    EXPECT_EQ(plain.GetType(), 1000040u);
    EXPECT_EQ(feature.ExtractedItems.size, 0u);
}

// An index of -1 means that nothing is chosen: a face request with all three at -1 succeeds and
// adds no items.
TEST(ExtractionParameters, FaceSelectionStartsEmptyWithSplitFaceItems) {
    const RkBrepExtractParameters p;
    EXPECT_EQ(p.FaceIndex, -1);
    EXPECT_EQ(p.LoopIndex, -1);
    EXPECT_EQ(p.EdgeIndex, -1);
    EXPECT_EQ(p.FaceList, nullptr);
    EXPECT_EQ(p.WholeFaces, 0);
    EXPECT_EQ(p.SingleItemPerFace, 1);
    EXPECT_EQ(p.FaceItemForm, 1);
    EXPECT_EQ(p.EdgeTolerance, 0.0);
}

TEST(ExtractionParameters, TheFiveValueFormAndTheCopyKeepEveryField) {
    // Neighbouring flags have different values, so two swapped arguments would show in the copy.
    const RkExtractParameters given(2, 0, 1, 0, 1);
    const RkExtractParameters copy(given);
    EXPECT_EQ(Of(copy).mode, 2u);
    EXPECT_EQ(Of(copy).basis, 0);
    EXPECT_EQ(Of(copy).canonic, 1);
    EXPECT_EQ(Of(copy).edges, 0);
    EXPECT_EQ(Of(copy).axis, 1);
}

// The local pointer and the parent hold the item, which makes 2; the child's copy makes 3, and
// leaving the block brings it back to 2.
TEST(ExtractionParameters, ACopyOfTakenItemsSharesThemAndGrowsOnItsOwn) {
    RkgCountedPtr<RkRepresentationItem> item(new RkPoint());
    RkFeatureExtractParameters parent;
    parent.ExtractedItems.Append(item);
    ASSERT_EQ(item->GetReferenceCount(), 2u);
    {
        RkFeatureExtractParameters child(parent);
        EXPECT_EQ(item->GetReferenceCount(), 3u);
        ASSERT_EQ(child.ExtractedItems.size, 1u);
        EXPECT_EQ(child.ExtractedItems[0].GetPointer(), item.GetPointer());
        // Growing the child must leave the parent at one item, which shows that the two arrays
        // don't share storage.
        child.ExtractedItems.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint()));
        EXPECT_EQ(parent.ExtractedItems.size, 1u);
        EXPECT_EQ(child.Mode, 1u);
    }
    EXPECT_EQ(item->GetReferenceCount(), 2u) << "the copy released what it shared";
}

// Index 8 gives Point[0] = 8 and Radius = 2. Quarters are exact in binary, so the tests can
// compare with EXPECT_EQ.
RkCanonicFaceAxe Axe(std::uint32_t index) {
    const double point[3] = {1.0 * index, 2.0, 3.0};
    const double direction[3] = {0.0, 0.0, 1.0};
    const double x[3] = {1.0, 0.0, 0.0};
    return RkCanonicFaceAxe(index, point, direction, x, 4.5, 0.25 * index);
}

TEST(CanonicFaceAxe, DefaultIsZeroAndTheFullFormKeepsFieldOrder) {
    const RkCanonicFaceAxe zero;
    EXPECT_EQ(zero.FaceIndex, 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(zero.Point[i], 0.0);
        EXPECT_EQ(zero.Direction[i], 0.0);
        EXPECT_EQ(zero.XDirection[i], 0.0);
    }
    EXPECT_EQ(zero.Length, 0.0);
    EXPECT_EQ(zero.Radius, 0.0);

    RkCanonicFaceAxe assigned;
    assigned = Axe(8);
    EXPECT_EQ(assigned.FaceIndex, 8u);
    EXPECT_EQ(assigned.Point[0], 8.0);
    EXPECT_EQ(assigned.Point[2], 3.0);
    EXPECT_EQ(assigned.Direction[2], 1.0);
    EXPECT_EQ(assigned.XDirection[0], 1.0);
    EXPECT_EQ(assigned.Length, 4.5);
    EXPECT_EQ(assigned.Radius, 2.0);
}

// A full array grows by five or by a tenth of its capacity, whichever is more: 5 becomes 10, 50
// becomes 55 and 100 becomes 110. With 4 or 49 records there is still room, so the capacity stays.
TEST(CanonicFaceAxe, TheArrayGrowsByFiveThenByATenthAndKeepsItsRecords) {
    const struct {
        std::uint32_t filled;
        std::uint32_t capacityAfterOneMore;
    } rows[] = {{0, 5}, {4, 5}, {5, 10}, {49, 50}, {50, 55}, {100, 110}};
    for (const auto& row : rows) {
        RkCanonicFaceAxeArray axes;
        for (std::uint32_t i = 0; i < row.filled; ++i) {
            axes.Append(Axe(i));
        }
        // Growth alone need not stop at exactly 100; setting the capacity makes the array full, so
        // the next Append has to grow it.
        if (row.filled == 100) {
            axes.SetCapacity(100);
        }
        ASSERT_EQ(axes.size, row.filled);
        // Append returns the index of the new record, which equals the size before the call.
        EXPECT_EQ(axes.Append(Axe(row.filled)), row.filled) << row.filled;
        EXPECT_EQ(axes.capacity, row.capacityAfterOneMore) << row.filled;
        // Reads back old records as well as the new one, since growing may have moved them to
        // other storage.
        for (std::uint32_t i = 0; i <= row.filled; ++i) {
            ASSERT_EQ(axes[static_cast<std::int32_t>(i)].FaceIndex, i) << row.filled;
            ASSERT_EQ(axes[static_cast<std::int32_t>(i)].Radius, 0.25 * i) << row.filled;
        }
    }
}

}  // namespace
