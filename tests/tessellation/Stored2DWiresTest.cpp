// The stored 2D tessellation: its index-array tree, element points with the
// records' matrices, boxes, extents and swapping.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/runtime/RkFileMapMgr.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/SwapSession.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"
#include "topology/swap/SwapOutEntity.h"

using storedtest::Fill;
using storedtest::Values;

namespace {

// An index entry is a single word. A plain number is a run of that many points, kMatrixEntry
// announces a matrix in the coordinates, and this flag combined with a record number leads to
// another record.
constexpr std::uint32_t kNested = RkAnyTessIndexArray::kNested;

// A translation by (dx, dy, dz) as its 32 float slots.
void AppendMatrix(RkStoredW2DTessData& t, double dx, double dy, double dz) {
    RkMatrix m;
    m.SetColumn(3, Point3(dx, dy, dz));
    const double* values = m;
    // The slots are appended first and filled afterwards, because appending may move the array.
    // Sixteen doubles take 128 bytes, exactly 32 floats; the bytes are copied unconverted, so a
    // matrix shares the float array with the points.
    const std::uint32_t at = t.coordinates.size;
    for (int i = 0; i < 32; ++i) {
        t.coordinates.Append(0.0f);
    }
    std::memcpy(t.coordinates.data + at, values, 16 * sizeof(double));
}

// Two floats make a point here. There is no stored z, and the point readers supply 0 for it.
void AppendPoints(RkStoredW2DTessData& t, const std::vector<float>& xy) {
    for (const float v : xy) {
        t.coordinates.Append(v);
    }
}

// Main record [run of 2 points, nested record 0]; record 0 [run of 3 points].
// Numbers: main 0, its run 1, the nested entry and record 0 number 2, the
// run of record 0 number 3.
void FillTree(RkStoredW2DTessData& t) {
    AppendPoints(t, {0, 0, 1, 0});
    t.mainIndexArray.AppendEntry(2);
    std::uint32_t nested = 0;
    // A new record notes the current coordinate count as its offset, here 4. The main record's
    // points must therefore be in place before this call and the record's own points must follow
    // it.
    ASSERT_EQ(t.AddIndexArray(nested), 0u);
    AppendPoints(t, {5, 5, 6, 5, 6, 6});
    t.GetIndexArray(nested)->AppendEntry(3);
    t.mainIndexArray.AppendEntry(kNested | RkAnyTessIndexArray::kDetached | nested);
    // The totals are derived from the entries, so this comes after the last entry has been
    // appended.
    ASSERT_EQ(t.ComputeCounts(), 0u);
}

}  // namespace

TEST(Stored2DWires, RecordsObjectsAndKinds) {
    RkgCountedPtr<RkStoredW2DTessData> t(new RkStoredW2DTessData(7));
    EXPECT_EQ(t->GetType(), 1000225u);
    for (const std::uint32_t kind : {1000225u, 1000214u, 1000211u, 1000040u}) {
        EXPECT_TRUE(t->IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(t->IsOfType(1000219));
    EXPECT_EQ(t->GetFlags(), 0u);
    EXPECT_EQ(t->GetIndexArray(0xFFFFFFFF), &t->mainIndexArray) << "the main record without any other";
    // An unknown record number raises, whereas GetObject below answers null for a bad index.
    EXPECT_THROW((void)t->GetIndexArray(0), RkStrongAssertFailed);

    AppendPoints(*t, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Starts at 9 so that the 0 expected afterwards proves the call wrote the number.
    std::uint32_t number = 9;
    ASSERT_EQ(t->AddIndexArray(number), 0u);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(t->GetIndexArray(0)->GetCoordinateOffset(), 10u);
    ASSERT_EQ(t->AddIndexArray(number), 0u);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(t->GetNumberOfIndexArrays(), 2u);
    // Ten floats give 40 bytes and the two added records 64; with the further 32 the size is 136.
    EXPECT_EQ(t->DataSize(), 4u * 10 + 32 * 2 + 32);

    const RkgCountedPtr<RkgCountedObject> object(new RkAnyTessData);
    const std::uint32_t before = object->GetReferenceCount();
    ASSERT_EQ(t->AddObject(object, number), 0u);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(object->GetReferenceCount(), before + 1);
    EXPECT_EQ(t->GetObject(0), object.GetPointer());
    EXPECT_EQ(t->GetObject(1), nullptr) << "the count itself: null, no failure";
    EXPECT_EQ(t->GetObject(-1), nullptr);
    EXPECT_EQ(t->GetNumberOfObjects(), 1u);
    // This drops the last reference to the tessellation, whose destruction must give back the one
    // it took on the object.
    t.Release();
    EXPECT_EQ(object->GetReferenceCount(), before) << "released with the tessellation";
}

TEST(Stored2DWires, TotalsCountTheMatrixAndNestedRecords) {
    RkStoredW2DTessData plain;
    AppendPoints(plain, {0, 0, 1, 0, 1, 1});
    plain.mainIndexArray.AppendEntry(3);
    ASSERT_EQ(plain.ComputeCounts(), 0u);
    EXPECT_EQ(plain.mainIndexArray.GetEntryTotal(), 1u);
    EXPECT_EQ(plain.mainIndexArray.GetFloatCount(), 6u);

    RkStoredW2DTessData placed;
    AppendMatrix(placed, 10, 0, 0);
    AppendPoints(placed, {0, 0, 1, 0, 1, 1});
    placed.mainIndexArray.AppendEntry(RkAnyTessIndexArray::kMatrixEntry);
    placed.mainIndexArray.AppendEntry(3);
    ASSERT_EQ(placed.ComputeCounts(), 0u);
    EXPECT_EQ(placed.mainIndexArray.GetEntryTotal(), 2u);
    // The matrix counts as 32 floats and three 2D points as 6, together 38. In the entry total the
    // matrix is one entry, like a run.
    EXPECT_EQ(placed.mainIndexArray.GetFloatCount(), 38u);
    RkgArray<float> points;
    RkgArray<std::uint32_t> counts;
    ASSERT_EQ(placed.GetElementPoints(0xFFFFFFFF, points, &counts), 0u);
    EXPECT_EQ(Values(points), (std::vector<float>{10, 0, 0, 11, 0, 0, 11, 1, 0})) << "read past the matrix, placed";
    // Counts are given per run of points, so the matrix entry adds none.
    EXPECT_EQ(Values(counts), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(placed.GetNumberOfPoints(), 3u);

    RkStoredW2DTessData tree;
    FillTree(tree);
    // The three are the main run, the nested entry and the run inside record 0. The float count
    // leaves out the record's 6 floats because it is detached, yet the point count still adds both
    // runs: 2 + 3 = 5.
    EXPECT_EQ(tree.mainIndexArray.GetEntryTotal(), 3u) << "nested entries count";
    EXPECT_EQ(tree.mainIndexArray.GetFloatCount(), 4u) << "a detached record takes no slots here";
    EXPECT_EQ(tree.GetNumberOfPoints(), 5u);
}

TEST(Stored2DWires, ElementsAreNumberedInPreorder) {
    RkStoredW2DTessData tree;
    FillTree(tree);
    struct Case {
        std::uint32_t element;
        bool found;
        std::uint32_t record;  // 0xFFFFFFFF: the main record
        std::uint32_t entry;
        std::vector<float> points;
    };
    // An entry of 0xFFFFFFFF means the whole record. Element 2 is both the nested entry and the
    // record it opens, and is reported as the record. Element 0 gathers the points of the whole
    // tree, and 4 is one past the last number.
    const std::vector<Case> cases = {
        {0, true, 0xFFFFFFFF, 0xFFFFFFFF, {0, 0, 0, 1, 0, 0, 5, 5, 0, 6, 5, 0, 6, 6, 0}},
        {1, true, 0xFFFFFFFF, 0, {0, 0, 0, 1, 0, 0}},
        {2, true, 0, 0xFFFFFFFF, {5, 5, 0, 6, 5, 0, 6, 6, 0}},
        {3, true, 0, 0, {5, 5, 0, 6, 5, 0, 6, 6, 0}},
        {4, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        std::uint8_t found = 9;
        RkAnyTessIndexArray* record = nullptr;
        std::uint32_t entry = 7;
        RkMatrix* placement = nullptr;
        // A number that does not exist is no failure here: the status stays 0 and found tells the
        // outcome. GetElementPoints answers 20 for the same number.
        ASSERT_EQ(tree.FindElement(c.element, found, record, entry, placement), 0u);
        EXPECT_EQ(placement, nullptr) << "no record carries a matrix";
        ASSERT_EQ(found != 0, c.found);
        RkgArray<float> points;
        RkgArray<std::uint32_t> counts;
        // A leftover value, so that the failing lookup can be seen to empty the array.
        counts.Append(99);
        if (!c.found) {
            EXPECT_EQ(tree.GetElementPoints(c.element, points, &counts), 20u);
            EXPECT_EQ(counts.size, 0u) << "emptied first";
            continue;
        }
        EXPECT_EQ(record, tree.GetIndexArray(c.record));
        EXPECT_EQ(entry, c.entry);
        ASSERT_EQ(tree.GetElementPoints(c.element, points, &counts), 0u);
        EXPECT_EQ(Values(points), c.points);
    }
}

TEST(Stored2DWires, NestedMatricesComposeOutermostFirst) {
    // Main [M1, nested 0]; record 0 [M2, nested 1]; record 1 [M3, run of 1].
    RkStoredW2DTessData t;
    AppendMatrix(t, 1, 0, 0);
    t.mainIndexArray.AppendEntry(RkAnyTessIndexArray::kMatrixEntry);
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // Each record is added before its matrix is appended, so its offset falls on that matrix: 32
    // for the first record and 64 for the second.
    ASSERT_EQ(t.AddIndexArray(first), 0u);
    AppendMatrix(t, 0, 2, 0);
    t.GetIndexArray(first)->AppendEntry(RkAnyTessIndexArray::kMatrixEntry);
    ASSERT_EQ(t.AddIndexArray(second), 0u);
    AppendMatrix(t, 0, 0, 4);
    AppendPoints(t, {10, 20});
    t.GetIndexArray(second)->AppendEntry(RkAnyTessIndexArray::kMatrixEntry);
    t.GetIndexArray(second)->AppendEntry(1);
    t.GetIndexArray(first)->AppendEntry(kNested | RkAnyTessIndexArray::kDetached | second);
    t.mainIndexArray.AppendEntry(kNested | RkAnyTessIndexArray::kDetached | first);
    ASSERT_EQ(t.ComputeCounts(), 0u);

    // The stored point (10, 20) has z 0. M3 adds 4 to z, M2 adds 2 to y and M1 adds 1 to x, giving
    // (11, 22, 4). Asking for the innermost run alone must give the same point, since the matrices
    // of the enclosing records still apply.
    const std::vector<float> expected = {11, 22, 4};
    RkgArray<float> points;
    ASSERT_EQ(t.GetElementPoints(0xFFFFFFFF, points, nullptr), 0u);
    EXPECT_EQ(Values(points), expected);
    // Numbers: main 0, M1 1, record 0 2, M2 3, record 1 4, M3 5, the run 6.
    ASSERT_EQ(t.GetElementPoints(6, points, nullptr), 0u);
    EXPECT_EQ(Values(points), expected);
    // The array still holds the previous three floats, so a size of 0 also shows that output is
    // replaced and not appended to.
    ASSERT_EQ(t.GetElementPoints(5, points, nullptr), 0u);
    EXPECT_EQ(points.size, 0u) << "a matrix entry has no points";
}

TEST(Stored2DWires, ARecordNestedInItselfRaises) {
    RkStoredW2DTessData t;
    std::uint32_t number = 0;
    ASSERT_EQ(t.AddIndexArray(number), 0u);
    // Record 0 names itself, and the main entry below makes it reachable. Without a guard each of
    // the three walks would recurse without end.
    t.GetIndexArray(number)->AppendEntry(kNested | number);
    t.mainIndexArray.AppendEntry(kNested | number);
    EXPECT_THROW((void)t.ComputeCounts(), RkStrongAssertFailed);
    EXPECT_THROW((void)t.GetNumberOfPoints(), RkStrongAssertFailed);
    RkgArray<float> points;
    EXPECT_THROW((void)t.GetElementPoints(0xFFFFFFFF, points, nullptr), RkStrongAssertFailed);
    // The walk that raised leaves nothing marked: a sound tree walks again.
    *t.GetIndexArray(number) = RkAnyTessIndexArray();
    // The main record still leads to record 0, which is now empty. A mark left on it by an earlier
    // walk would make this one raise again.
    EXPECT_EQ(t.ComputeCounts(), 0u);
}

TEST(Stored2DWires, BoxesAndExtentsLieInThePlane) {
    RkStoredW2DTessData t;
    Box3 box;
    // Having no coordinates is a success here and gives an inverted box, with min above max, so
    // callers must test for that rather than rely on the status.
    ASSERT_EQ(t.EvaluateBox(&box, nullptr), 0u);
    EXPECT_GT(box.min.x, box.max.x) << "empty";
    AppendPoints(t, {1, 2, -3, 4});
    ASSERT_EQ(t.EvaluateBox(&box, nullptr), 0u);
    EXPECT_EQ(box.min.x, -3.0);
    EXPECT_EQ(box.max.y, 4.0);
    EXPECT_EQ(box.min.z, 0.0);
    EXPECT_EQ(box.max.z, 0.0);
    RkMatrix lift;
    // The matrix is applied to the points before the box is taken: the plane at z 0 moves to z 5
    // and stays flat.
    lift.SetColumn(3, Point3(0, 0, 5));
    ASSERT_EQ(t.EvaluateBox(&box, &lift), 0u);
    EXPECT_EQ(box.min.z, 5.0);
    EXPECT_EQ(box.max.z, 5.0);
    OrientedBox3 extent;
    // The extent takes no matrix, so z is back at 0 after the lifted box.
    ASSERT_EQ(t.EvaluateExtent(extent), 0u);
    EXPECT_EQ(extent.xRange.min, -3.0);
    EXPECT_EQ(extent.yRange.max, 4.0);
    EXPECT_EQ(extent.zRange.min, 0.0);
    EXPECT_EQ(extent.zRange.max, 0.0);
}

namespace {
using Stored2DSwap = palvex::test::SwapSession;
}  // namespace

TEST_F(Stored2DSwap, ElementsKeepTheirPointsThroughTheSwapFile) {
    RkgCountedPtr<RkStoredW2DTessData> t(new RkStoredW2DTessData);
    FillTree(*t);
    // A second entity after the tree shows where the tree's data ends in the file.
    RkgCountedPtr<RkStoredWTessData> wire(new RkStoredWTessData);
    Fill(wire->coordinates, {0, 0, 0, 1, 1, 1});
    std::vector<std::vector<float>> before;
    // The four numbers are all the elements FillTree creates; their points are kept to compare
    // with those read after the swap.
    for (std::uint32_t element = 0; element < 4; ++element) {
        RkgArray<float> points;
        ASSERT_EQ(t->GetElementPoints(element, points, nullptr), 0u);
        before.push_back(Values(points));
    }
    // Remembered to show that swapping out moves the coordinates but leaves the index entries at
    // the same address.
    const std::uint32_t* const entries = t->GetIndexArray(0)->Entries().data;

    const RkgCountedPtr<RkProductTessellation> product(new RkProductTessellation);
    product->Results().Append(RkgCountedPtr<RkAnyTessData>(t.GetPointer()));
    product->Results().Append(RkgCountedPtr<RkAnyTessData>(wire.GetPointer()));
    RkString name;
    ASSERT_EQ(MakeSwapFileName(this, u"s2d", name), 0u);
    ASSERT_EQ(SwapOutEntityList(product.GetPointer(), name), 0);
    // Fatal checks, because the lines below read through the mapped view.
    ASSERT_TRUE(t->IsMapped());
    ASSERT_TRUE(wire->IsMapped());
    // The coordinates (10 floats) and one 32-byte record image.
    EXPECT_EQ(wire->GetFilePosition(), t->GetFilePosition() + 4 * 10 + 32);
    // Once mapped, the tessellation's owner is the file mapping, and its coordinate pointer must
    // point straight into that view at the stored file position.
    const std::uint8_t* const view = static_cast<const RkFileMapMgr*>(t->GetOwner())->GetData();
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(t->coordinates.data), view + t->GetFilePosition());
    // The record image follows the 10 coordinates, hence the 40 bytes skipped. Its first word, 4,
    // is the record's coordinate offset and its fourth, 6, the float count of its three points.
    std::uint32_t image[8];
    std::memcpy(image, view + t->GetFilePosition() + 40, sizeof(image));
    EXPECT_EQ(std::vector<std::uint32_t>(image, image + 8), (std::vector<std::uint32_t>{4, 1, 1, 6, 0, 0, 0, 0}))
        << "the record's fields, no address";
    EXPECT_EQ(t->GetIndexArray(0)->Entries().data, entries) << "entries stay in owned memory";
    for (std::uint32_t element = 0; element < 4; ++element) {
        RkgArray<float> points;
        // These reads combine both memories: entries from owned memory say which floats to take,
        // and the floats come from the mapped file.
        ASSERT_EQ(t->GetElementPoints(element, points, nullptr), 0u);
        EXPECT_EQ(Values(points), before[element]) << element;
    }
    std::uint32_t number = 0;
    EXPECT_EQ(t->AddIndexArray(number), 0u) << "records stay editable";
    // The new record starts behind the 10 mapped floats, so the coordinate count must survive the
    // swap.
    EXPECT_EQ(t->GetIndexArray(number)->GetCoordinateOffset(), 10u);
}
