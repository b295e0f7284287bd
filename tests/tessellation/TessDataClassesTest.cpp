/*
 * Checks the data classes behind tessellations: which type ids they answer to, what a fresh object
 * returns, and how flags, array sizes, copies and checked indexing behave. The tests build objects
 * directly, use Fill where an array needs content, and read results back through fields and
 * accessors. Calls through a root pointer or reference stand beside qualified base calls, so
 * overrides and base versions are both pinned. Out parameters start with a value other than the
 * expected one, which proves that the call wrote them. The tests share no objects, so their order
 * does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"

namespace {

// Appends 0, 1, 2 and so on, so an element's value equals its index as long as the array was
// empty. Existing content stays in place and the new values follow it.
template <class T>
void Fill(RkgArray<T>& array, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        array.Append(static_cast<T>(i));
    }
}

}  // namespace

// Each row lists a class's own id followed by the ids of its ancestors up to 1000040. A class
// inserted into the tree needs its id in the rows of its descendants and in the list of all ids.
TEST(TessDataClasses, KindTestsFollowTheClassTree) {
    const RkAnyTessData any;
    const RkStoredTessData stored;
    const RkStoredSTessData surface;
    const RkStoredSCalcTessData surfaceCalc;
    const RkSCalcTessData calc;
    const RkCalcArrayOfSolidFaceTessData calcArray;
    const RkBaseTessData base;
    const Rk3DTessData mesh;
    const struct {
        const RkMemoryManageableObject* object;
        std::uint32_t type;
        std::vector<std::uint32_t> kinds;
    } cases[] = {
        {&any, 1000211, {1000211, 1000040}},
        {&stored, 1000214, {1000214, 1000211, 1000040}},
        {&surface, 1000215, {1000215, 1000214, 1000211, 1000040}},
        {&surfaceCalc, 1000218, {1000218, 1000215, 1000214, 1000211, 1000040}},
        {&calc, 1000212, {1000212, 1000218, 1000215, 1000214, 1000211, 1000040}},
        {&calcArray, 1000213, {1000213, 1000212, 1000218, 1000215, 1000214, 1000211, 1000040}},
        {&base, 1000227, {1000227, 1000040}},
        {&mesh, 1000228, {1000228, 1000227, 1000040}},
    };
    const std::uint32_t all[] = {1000211, 1000212, 1000213, 1000214, 1000215, 1000218, 1000227, 1000228, 1000040};
    for (const auto& c : cases) {
        EXPECT_EQ(c.object->GetType(), c.type);
        for (const std::uint32_t kind : all) {
            // Ids outside the row must be refused as well. For example, the 1000214 object accepts
            // 1000211 but has to answer false to 1000215, which is a descendant.
            const bool listed = std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
            EXPECT_EQ(c.object->IsOfType(kind), listed) << c.type << " asked " << kind;
        }
    }
}

TEST(TessDataClasses, RootDefaultsAnswerNotSupportedOrEmpty) {
    RkAnyTessData any;
    RkStoredSTessData surface;
    // The surface class goes through the same checks as the root, which pins that it inherits
    // these answers. The cast gives both list elements one pointer type, which the braced list
    // needs for deduction.
    for (RkAnyTessData* tessellation : {&any, static_cast<RkAnyTessData*>(&surface)}) {
        EXPECT_EQ(tessellation->ConvertToTriangles(), 0xFFFFFFFFu);
        EXPECT_EQ(tessellation->RecomputeFromRaw(), 0xFFFFFFFFu);
        EXPECT_EQ(tessellation->GetFaceEntity(0), 0xFFFFFFFFu);
        // Starts at 7 so that the zero checked below must have been written by GetFaces, even
        // though it returns null.
        std::uint32_t count = 7;
        EXPECT_EQ(tessellation->GetFaces(0, count), nullptr);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(tessellation->GetFace(0), nullptr);
    }
    std::uint8_t out = 9;
    EXPECT_FALSE(any.IsCalculatedEx(out));
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(any.GetFileFlags(), 0u);
    EXPECT_EQ(any.GetFilePosition(), 0u);
    EXPECT_EQ(any.GetOwner(), nullptr);

    RkBaseTessData base;
    std::uint32_t count = 7;
    EXPECT_EQ(base.GetFaceTessData(0), nullptr);
    EXPECT_EQ(base.GetFaceTessDatas(count), nullptr);
    EXPECT_EQ(count, 0u);
}

// Follows one surface object through its flag word. The steps build on each other, so the 32 of a
// fresh object is still there when the normals bit is set and cleared.
TEST(TessDataClasses, StoredSurfaceDefaultsAndFlags) {
    RkStoredSTessData surface;
    EXPECT_EQ(surface.GetFlags(), 32u);
    EXPECT_FALSE(surface.MustRecalculateNormals());
    EXPECT_EQ(surface.GetNormalsRecalculationFlags(), 0u);
    EXPECT_EQ(surface.GetCreaseAngle(), -1.0);
    EXPECT_EQ(surface.DataSize(), 0u);
    EXPECT_LT(surface.boundingSphere.radius, 0.0);

    surface.SetMustRecalculateNormals(1);
    EXPECT_TRUE(surface.MustRecalculateNormals());
    // Only bit 0x1000 is added: 0x0020 becomes 0x1020, and clearing it later gives 0x0020 back.
    EXPECT_EQ(surface.GetFlags(), 32u | 0x1000u);
    // The qualified call bypasses virtual dispatch and runs the base version, which must agree
    // with the surface's own answer after both setting and clearing.
    EXPECT_TRUE(surface.RkStoredTessData::MustRecalculateNormals());
    surface.SetMustRecalculateNormals(0);
    EXPECT_FALSE(surface.MustRecalculateNormals());
    EXPECT_EQ(surface.GetFlags(), 32u);
    EXPECT_FALSE(surface.RkStoredTessData::MustRecalculateNormals());
    // The flags byte is a byte, and the angle keeps a double's digits.
    surface.SetNormalsRecalculationFlags(3);
    EXPECT_EQ(surface.GetNormalsRecalculationFlags(), 3u);
    surface.SetCreaseAngle(25.8419);
    EXPECT_EQ(surface.GetCreaseAngle(), 25.8419);
    const RkAnyTessData& root = surface;
    EXPECT_EQ(root.GetCreaseAngle(), 25.8419);

    // Either of the bits 0x0100 and 0x0200 makes the surface calculated, but only 0x0200 turns the
    // out value to 1. With both set, as in 0x0300, the out value is still 1.
    const struct {
        std::uint16_t flags;
        bool calculated;
        bool calculatedEx;
        std::uint8_t out;
    } cases[] = {
        {0x0000, false, false, 0}, {0x0100, true, true, 0}, {0x0200, true, true, 1}, {0x0300, true, true, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(surface.SetFlags(c.flags), c.flags);
        std::uint8_t out = 9;
        EXPECT_EQ(surface.IsCalculated(), c.calculated) << c.flags;
        EXPECT_EQ(surface.IsCalculatedEx(out), c.calculatedEx) << c.flags;
        EXPECT_EQ(out, c.out) << c.flags;
    }
    // 0x0C10 is 0x0800 + 0x0400 + 0x0010, one bit for each of the three getters below.
    surface.SetFlags(0x0C10);
    EXPECT_TRUE(surface.GetFlag0x400());
    EXPECT_TRUE(surface.IsFlag0x800());
    EXPECT_TRUE(surface.IsFlag0x10());
}

TEST(TessDataClasses, DataSizeCountsEveryArray) {
    RkStoredSTessData surface;
    Fill(surface.coordinates, 9);
    Fill(surface.normals, 9);
    Fill(surface.triangulatedIndices, 3);
    // The size is in bytes: 9 coordinates, 9 normals and 3 indices are 21 elements of 4 bytes,
    // hence 84.
    EXPECT_EQ(surface.DataSize(), 84u);
    // The base version counts just one array of nine 4-byte elements, 36 bytes, and leaves the
    // rest to the override.
    EXPECT_EQ(surface.RkStoredTessData::DataSize(), 36u);
    // These counts are in single numbers, not in points: nine coordinates describe three points.
    EXPECT_EQ(surface.GetNumberOfCoordinates(), 9u);
    EXPECT_EQ(surface.GetNumberOfNormals(), 9u);
    Fill(surface.wireIndices, 2);
    Fill(surface.textureCoordinates, 4);
    // Two wire indices and four texture coordinates add 6 * 4 = 24 bytes to the earlier 84.
    EXPECT_EQ(surface.DataSize(), 108u);
    EXPECT_EQ(surface.GetNumberOfWireIndices(), 2u);
}

TEST(TessDataClasses, FaceRecordDefaultsAndAssignment) {
    RkAnySolidFaceTessData record;
    EXPECT_EQ(record.behaviour, 0x0001u);
    EXPECT_LT(record.boundingSphere.radius, 0.0);
    EXPECT_EQ(record.vertexColors.size, 0u);

    // The source differs from a fresh record in nested arrays, a carried word, the sphere and a
    // plain counter, so a member forgotten by the assignment shows up as a default value.
    RkAnySolidFaceTessData source;
    Fill(source.vertexColors, 4);
    Fill(source.triangulatedSizes, 2);
    source.carriedWords[2] = 5;
    source.boundingSphere.radius = 3.0;
    source.textureIndexCount = 11;
    record = source;
    ASSERT_EQ(record.vertexColors.size, 4u);
    // Assignment must duplicate the array storage. If both records held the same pointer, a change
    // to one would show in the other.
    EXPECT_NE(record.vertexColors.data, source.vertexColors.data);
    EXPECT_EQ(record.vertexColors[3], 3u);
    EXPECT_EQ(record.triangulatedSizes.size, 2u);
    EXPECT_EQ(record.carriedWords[2], 5u);
    EXPECT_EQ(record.boundingSphere.radius, 3.0);
    EXPECT_EQ(record.textureIndexCount, 11u);

    // With the second argument true, bit 0x4 is set to the opposite of bit 0x1, so 0x0001 becomes
    // 0x0004 and the next call turns it back.
    record.SetFlag0x1(false, true);
    EXPECT_EQ(record.behaviour, 0x0004u);
    record.SetFlag0x1(true, true);
    EXPECT_EQ(record.behaviour, 0x0001u);
    record.SetFlag0x4(true);
    // With the second argument false, bit 0x4 is left alone: 0x0005 loses 0x1 and stays at 0x0004.
    record.SetFlag0x1(false, false);
    EXPECT_EQ(record.behaviour, 0x0004u);
}

TEST(TessDataClasses, IndexedRecordAccessIsChecked) {
    RkStoredSCalcTessData calc;
    calc.faces.Append(RkAnySolidFaceTessData());
    calc.faces.Append(RkAnySolidFaceTessData());
    // The accessor hands out the address of the stored element, not a copy, so the pointer is tied
    // to the array's current storage.
    EXPECT_EQ(calc.GetFace(1), &calc.faces[1]);
    EXPECT_THROW(calc.GetFace(2), RkStrongAssertFailed);

    Rk3DTessData mesh;
    EXPECT_EQ(mesh.GetFaceCount(), 0u);
    // An empty mesh raises for index 0, unlike RkBaseTessData, whose default answers null for the
    // same call.
    EXPECT_THROW(mesh.GetFaceTessData(0), RkStrongAssertFailed);
    // The sized constructor yields three default-constructed records, which is why their behaviour
    // reads 1 below.
    mesh.faceRecords = RkgArray<RkFaceTessData>(3);
    EXPECT_EQ(mesh.GetFaceCount(), 3u);
    EXPECT_EQ(mesh.GetFaceTessData(2), &mesh.faceRecords[2]);
    EXPECT_EQ(mesh.faceRecords[2].behaviour, 1u);
    EXPECT_EQ(mesh.creaseAngle, -1.0);
    std::uint32_t count = 0;
    EXPECT_EQ(mesh.GetFaceTessDatas(count), mesh.faceRecords.data);
    EXPECT_EQ(count, 3u);
}

TEST(TessDataClasses, FaceRecordArraysCopyFromASource) {
    RkgArray<RkFaceTessData> source(2);
    source[1].triangulatedSizes.Append(6);
    source[1].usedEntities = 3;
    // Copies two records from a raw pointer. The elements have to be copied as objects: a bytewise
    // copy would leave both arrays owning the same nested triangulatedSizes storage.
    const RkgArray<RkFaceTessData> copy(2, source.data);
    ASSERT_EQ(copy.size, 2u);
    EXPECT_EQ(copy[1].usedEntities, 3u);
    ASSERT_EQ(copy[1].triangulatedSizes.size, 1u);
    EXPECT_NE(copy[1].triangulatedSizes.data, source[1].triangulatedSizes.data);
}

TEST(TessDataClasses, PendingFillsChangeNothing) {
    RkCalcArrayOfSolidFaceTessData calc;
    // Non-const: the fill takes the pool's storage.
    RkArrayOfTessData results;
    EXPECT_EQ(calc.SetFromArrayOfTessData(results), 0xFFFFFFFFu);
    EXPECT_EQ(calc.faces.size, 0u);
    Rk3DTessData mesh;
    EXPECT_NE(mesh.MakeFromArrayOfTessData(results), 0);
    EXPECT_EQ(mesh.GetFaceCount(), 0u);
}

TEST(RkNormalizedPoolOfPoints, IdentityClearAndBorrowedStorage) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    EXPECT_EQ(pool->GetType(), 1000086u);
    for (const std::uint32_t kind : {1000086u, 1000085u, 1000040u}) {
        EXPECT_TRUE(pool->IsOfType(kind)) << kind;
    }
    EXPECT_FALSE(pool->IsOfType(1000081u));
    EXPECT_EQ(pool->NormalCoordinates.size, 0u);

    pool->AddPoint(1, 2, 3);
    pool->AddNormal(0, 0, 1);
    // The storage addresses are kept so that the checks after Clear can tell an emptied array from
    // a released one. Clear resets the sizes, keeps data and capacity, and returns the pool
    // itself.
    const float* points = pool->Coordinates.data;
    const float* normals = pool->NormalCoordinates.data;
    EXPECT_EQ(pool->Clear(), pool.GetPointer());
    EXPECT_EQ(pool->Coordinates.size, 0u);
    EXPECT_EQ(pool->NormalCoordinates.size, 0u);
    EXPECT_EQ(pool->Coordinates.data, points);
    EXPECT_EQ(pool->NormalCoordinates.data, normals);
    EXPECT_GT(pool->NormalCoordinates.capacity, 0u);

    // A pool lending its storage to another: the borrower's end leaves it to
    // the lender (ASan reports a double free otherwise).
    {
        RkgCountedPtr<RkNormalizedPoolOfPoints> borrower(new RkNormalizedPoolOfPoints);
        // Only the pointer and capacity are lent; the borrower's size stays 0. BorrowedStorage has
        // to be set before the closing brace drops the last reference to the borrower.
        borrower->Coordinates.data = pool->Coordinates.data;
        borrower->Coordinates.capacity = pool->Coordinates.capacity;
        borrower->NormalCoordinates.data = pool->NormalCoordinates.data;
        borrower->NormalCoordinates.capacity = pool->NormalCoordinates.capacity;
        borrower->BorrowedStorage = 1;
    }
    // The kept capacity takes the new normal without reallocating, so it lands at index 0 of the
    // same storage the pool had before Clear and the loan.
    pool->AddNormal(1, 0, 0);
    EXPECT_EQ(pool->NormalCoordinates.data, normals);
    EXPECT_EQ(pool->NormalCoordinates[0], 1.0f);
}
