// The tessellation pointer, the 2D index-array record (entries, edits,
// matrices, the slots of every entry kind in the three walks), the outlines
// of filled areas and the edge chains.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkAnyTessDataPointer.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/RkTessConversionBuffer.h"
#include "visual/styles/RkCategory1LineStyle.h"

using storedtest::Fill;
using storedtest::Values;

namespace {

// The word with all bits set has several uses here: the failure answer of the box calls, the
// absence of a single face, a missing second face on an edge, and a chain cursor that points
// nowhere.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
using Words = std::vector<std::uint32_t>;
using Floats = std::vector<float>;

// The faces are default-constructed, as the tests that use this helper depend only on their
// number, their addresses and the flags set later.
RkgCountedPtr<RkStoredSCalcTessData> FacesTess(std::uint32_t faces) {
    RkgCountedPtr<RkStoredSCalcTessData> tess(new RkStoredSCalcTessData);
    for (std::uint32_t f = 0; f < faces; ++f) {
        tess->faces.Append(RkAnySolidFaceTessData());
    }
    return tess;
}

// Adds bare x, y pairs to the shared coordinate array and no entry. The caller must append an
// entry for the same number of points, or the record will not cover these floats.
void AppendPoints(RkStoredW2DTessData& t, const Floats& xy) {
    for (const float v : xy) {
        t.coordinates.Append(v);
    }
}

// Column 3 carries the displacement; the other columns stay as the default constructor leaves
// them.
RkMatrix Translation(double dx, double dy, double dz) {
    RkMatrix m;
    m.SetColumn(3, Point3(dx, dy, dz));
    return m;
}

}  // namespace

TEST(RkAnyTessDataPointer, AFaceThePointeeLacksAndAMissingPointeeAnswerNeutrally) {
    const RkgCountedPtr<RkStoredSCalcTessData> five = FacesTess(5);
    // Five faces have the indices 0 to 4, so 5 is the first one missing. The other pointer uses -2
    // because -1 is taken: it designates the whole tessellation.
    RkAnyTessDataPointer pastEnd(five.GetPointer(), 5);
    RkAnyTessDataPointer negative(five.GetPointer(), -2);
    RkAnyTessDataPointer none;
    EXPECT_TRUE(pastEnd.IsOfType(1000222));
    EXPECT_TRUE(pastEnd.IsOfType(1000040));
    for (RkAnyTessDataPointer* pointer : {&pastEnd, &negative}) {
        // The count starts at 9 so that the 0 expected below must have been written by the call,
        // even though no record is returned.
        std::uint32_t count = 9;
        EXPECT_EQ(pointer->GetFaceRecords(count), nullptr);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(pointer->GetNumberOfFaces(), 1u) << "one face is designated, present or not";
        Box3 box;
        RkgArray<Box3> boxes;
        EXPECT_EQ(pointer->ComputeFaceBoxes(&box, boxes), kNone);
        RkgArray<float> points;
        EXPECT_FALSE(pointer->IterateEntitiesBounds(0, 0, -1, points));
    }
    std::uint32_t count = 9;
    EXPECT_EQ(none.GetFaceRecords(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(none.GetNumberOfFaces(), 0u);
    // A refused transparency query leaves its output alone, so the 7 survives. GetFaceRecords
    // differs: it sets its count to 0 when it finds nothing.
    std::uint8_t transparency = 7;
    EXPECT_FALSE(none.GetFaceTransparency(0, transparency));
    EXPECT_EQ(transparency, 7);
    RkgArray<Box3> boxes;
    EXPECT_EQ(none.ComputeFaceBoxes(nullptr, boxes), kNone);
    EXPECT_EQ(none.GetSingleFaceIndex(), kNone);
    EXPECT_FALSE(none.HasMixedTransparency());

    RkAnyTessDataPointer third(five.GetPointer(), 2);
    const RkAnySolidFaceTessData* const face = third.GetFaceRecords(count);
    EXPECT_EQ(count, 1u);
    // The record returned is the pointee's own element and not a copy, so it is valid only as long
    // as the face array of the pointee stays where it is.
    EXPECT_EQ(face, five->faces.data + 2);
    RkAnyTessDataPointer whole(five.GetPointer(), -1);
    EXPECT_EQ(whole.GetFaceRecords(count), five->faces.data);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(whole.GetNumberOfFaces(), 5u);
    EXPECT_FALSE(third.GetFaceTransparency(0, transparency)) << "one face: false";
}

TEST(RkAnyTessDataPointer, TheSingleFaceIndexNeedsFlag0x10) {
    // Designating the whole gives index 0, and only when there is exactly one face. Designating a
    // face gives that face's own index however many others exist. In both cases flag 0x10 must be
    // set, otherwise the answer is kNone.
    const struct {
        const char* name;
        std::uint32_t faces;
        bool flag;
        std::int32_t designated;
        std::uint32_t expected;
    } rows[] = {
        {"whole, one face, flag", 1, true, -1, 0},
        {"whole, two faces, flag", 2, true, -1, kNone},
        {"whole, one face, no flag", 1, false, -1, kNone},
        {"face 1 of 2, flag", 2, true, 1, 1},
        {"face 1 of 2, no flag", 2, false, 1, kNone},
    };
    for (const auto& row : rows) {
        const RkgCountedPtr<RkStoredSCalcTessData> tess = FacesTess(row.faces);
        // The rows without the flag set 0x20 instead of 0, which shows that some other flag is not
        // enough.
        tess->SetFlags(row.flag ? 0x10 : 0x20);
        const RkAnyTessDataPointer pointer(tess.GetPointer(), row.designated);
        EXPECT_EQ(pointer.GetSingleFaceIndex(), row.expected) << row.name;
    }
}

TEST(RkAnyTessDataPointer, OneFacesBoxesHoldExactlyThatFacesBox) {
    RkgCountedPtr<RkStoredSCalcTessData> tess(new RkStoredSCalcTessData);
    storedtest::FillTwoFaces(*tess);
    // Face 1 is the triangle p1 (1,0) p4 (2,0) p2 (1,1).
    RkAnyTessDataPointer triangle(tess.GetPointer(), 1);
    RkgArray<Box3> boxes;
    // Two stale boxes far away from the triangle on either side. If the call kept them the size
    // would be wrong, and if it merged them the limits checked below would reach -9 or 10.
    boxes.Append(Box3(Point3(-9, -9, -9), Point3(-8, -8, -8)));
    boxes.Append(Box3(Point3(9, 9, 9), Point3(10, 10, 10)));
    Box3 box;
    ASSERT_EQ(triangle.ComputeFaceBoxes(&box, boxes), 0u);
    ASSERT_EQ(boxes.size, 1u) << "the caller's boxes go";
    for (const Box3& b : {box, boxes.data[0]}) {
        EXPECT_EQ(b.min.x, 1.0);
        EXPECT_EQ(b.max.x, 2.0);
        EXPECT_EQ(b.min.y, 0.0);
        EXPECT_EQ(b.max.y, 1.0);
    }
    // The whole asks the pointee: one box per face, appended as the
    // pointee appends them.
    boxes.SetCapacity(0);
    // The list was emptied just before because this path appends, while the single-face path above
    // replaces what the caller had.
    RkAnyTessDataPointer whole(tess.GetPointer(), -1);
    Box3 total;
    ASSERT_EQ(whole.ComputeFaceBoxes(&total, boxes), 0u);
    EXPECT_EQ(total.max.x, 2.0);
    EXPECT_EQ(total.max.y, 1.0);
    RkgArray<Box3> own;
    Box3 ownTotal;
    // The pointee is asked directly, and its answer is the yardstick for what the pointer to the
    // whole handed back.
    ASSERT_EQ(tess->EvaluateBoxes(&ownTotal, &own, nullptr), 0u);
    ASSERT_EQ(boxes.size, own.size);
    EXPECT_EQ(boxes.data[0].max.x, own.data[0].max.x);
    // Entity bounds of the designated face, whatever face the caller names.
    RkgArray<float> viaPointer;
    RkgArray<float> direct;
    // The caller names face 0 but the pointer designates face 1, so the matching direct call has
    // to ask for face 1. The caller's face number is replaced.
    const bool pointerAnswer = triangle.IterateEntitiesBounds(0, 0, -1, viaPointer);
    const bool directAnswer = tess->GetEntityPoints(1, 0, -1, direct);
    EXPECT_EQ(pointerAnswer, directAnswer);
    EXPECT_EQ(Values(viaPointer), Values(direct));
}

namespace {

// Styles are looked up in the session's table, so these tests need a running session and cannot
// use plain TEST.
class PointerTransparency : public palvex::test::SessionTest {
protected:
    static std::uint16_t StoreStyle(std::uint8_t transparency) {
        RkStepSession& session = palvex::detail::RequireSession();
        RkCategory1LineStyle style;
        // The current number of stored styles serves as colour index, which gives each new style a
        // colour of its own. With a fixed colour FindOrAdd would find the first style of
        // transparency 10 again, and two different indices with equal transparency could not be
        // tested.
        style.SetLineColorIndex(session.LineStyles().Count());
        style.SetTransparency(transparency);
        return session.LineStyles().FindOrAdd(style, nullptr);
    }
};

}  // namespace

TEST_F(PointerTransparency, MixedWhenOneFaceHoldsTwoValidStylesOfDifferentTransparency) {
    const std::uint16_t ten = StoreStyle(10);
    const std::uint16_t twenty = StoreStyle(20);
    const std::uint16_t alsoTen = StoreStyle(10);
    ASSERT_NE(ten, alsoTen) << "distinct colour indices keep the styles apart";
    // Both indices lie far past the styles stored here. They differ from each other so that a
    // comparison of bare indices, instead of transparencies, would be caught.
    const std::uint16_t invalid = 60000;
    const std::uint16_t otherInvalid = 60001;
    using Styles = std::vector<std::vector<std::uint16_t>>;
    // The first style of a face sets the reference and later valid styles are compared with it. In
    // {10, invalid, 20} the invalid one is passed over and 20 differs from 10, so the face is
    // mixed. An invalid first style sets the reference to 255, from which 10 differs. Styles are
    // compared within one face and not between faces.
    const struct {
        const char* name;
        Styles faces;
        std::int32_t designated;
        bool mixed;
    } rows[] = {
        {"10 and 20 on one face", {{ten, twenty}}, -1, true},
        {"10 and 20 after an invalid style", {{ten, invalid, twenty}}, -1, true},
        {"one style per face", {{ten}, {twenty}}, -1, false},
        {"two styles of the same transparency", {{ten, alsoTen}}, -1, false},
        {"only invalid indices differ", {{ten, invalid, alsoTen, otherInvalid}}, -1, false},
        {"an invalid first style: reference 255", {{invalid, ten}}, -1, true},
        {"the designated face is not mixed", {{ten, twenty}, {ten, alsoTen}}, 1, false},
        {"the designated face is mixed", {{ten}, {ten, twenty}}, 1, true},
        {"the whole sees the mixed face", {{ten}, {ten, twenty}}, -1, true},
    };
    for (const auto& row : rows) {
        RkgCountedPtr<RkStoredSCalcTessData> tess(new RkStoredSCalcTessData);
        for (const auto& styles : row.faces) {
            RkAnySolidFaceTessData face;
            Fill(face.lineAttributes, styles);
            tess->faces.Append(face);
        }
        // The designated index limits the check to one face: the same two faces can be mixed as a
        // whole and not mixed through a pointer to one of them.
        const RkAnyTessDataPointer pointer(tess.GetPointer(), row.designated);
        EXPECT_EQ(pointer.HasMixedTransparency(), row.mixed) << row.name;
    }
}

TEST(RkAnyTessIndexArray, EntryKindsAndEdits) {
    using Edit = std::uint32_t (RkAnyTessIndexArray::*)(std::int32_t);
    // An entry keeps its kind in high bits and an index or count in low bits. The rows show
    // 0x40000000 as hidden, 0x10000000 as nested, 0x04000000 as a reference, 0x00200000 as
    // detached and 0x00100000 as a point set. An edit clears the bits that contradict the new
    // kind: 0x4C200005 made a point set loses 0x0C200000, gains 0x00100000 and keeps hidden,
    // giving 0x40100005.
    const struct {
        const char* name;
        std::uint32_t raw;
        Edit edit;
        std::uint32_t expected;
        bool pointSet, plain, object, detached, nested, special, visible;
    } rows[] = {
        {"object reference", 0x00000004, &RkAnyTessIndexArray::SetObjectReference, 0x04200004,
         false, false, true, true, false, true, true},
        {"object reference over a nested point set", 0x10100004, &RkAnyTessIndexArray::SetObjectReference, 0x04300004,
         false, false, true, true, false, true, true},
        {"point set over a nested entry", 0x10000005, &RkAnyTessIndexArray::SetPointSet, 0x00100005,
         true, false, false, false, false, false, true},
        {"point set keeps the hidden bit", 0x4C200005, &RkAnyTessIndexArray::SetPointSet, 0x40100005,
         true, false, false, false, false, false, false},
        {"plain reference over a detached object", 0x04200007, &RkAnyTessIndexArray::SetPlainReference,
         0x04000007, false, true, false, false, false, true, true},
        {"plain reference keeps the point-set bit", 0x00100007, &RkAnyTessIndexArray::SetPlainReference,
         0x04100007, false, true, false, false, false, true, true},
        {"hidden run", 0x00000003, &RkAnyTessIndexArray::SetHidden, 0x40000003,
         false, false, false, false, false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkAnyTessIndexArray array;
        // A neighbour in front of the edited entry, so that an edit that ignores its position
        // would change the 7.
        array.AppendEntry(7);
        array.AppendEntry(row.raw);
        ASSERT_EQ((array.*row.edit)(1), 0u);
        EXPECT_EQ(array.Entries().data[1], row.expected);
        EXPECT_EQ(array.Entries().data[0], 7u) << "only the edited entry changes";
        // The point-set bit counts only on an entry that is not a reference. 0x04300004 still
        // carries the bit, yet the row expects false here.
        EXPECT_EQ(array.IsPointSet(1), row.pointSet);
        EXPECT_EQ(array.IsPlainReference(1), row.plain);
        EXPECT_EQ(array.IsObjectReference(1), row.object);
        EXPECT_EQ(array.IsDetached(1), row.detached);
        EXPECT_EQ(array.IsNestedArray(1), row.nested);
        EXPECT_EQ(array.IsSpecialEntry(1), row.special);
        EXPECT_EQ(array.IsVisible(1), row.visible);
        // Past the end and negative: 20, nothing changes.
        for (const std::int32_t at : {2, -1}) {
            // An edit at a bad position reports 20 and changes nothing, whereas the reads tried at
            // the end of this test raise.
            EXPECT_EQ((array.*row.edit)(at), 20u);
        }
        EXPECT_EQ(array.SetEntry(2, 1), 20u);
        EXPECT_EQ(Values(array.Entries()), (Words{7, row.expected}));
    }
    RkAnyTessIndexArray array;
    EXPECT_EQ(array.AppendDetachedNested(3), 0u);
    EXPECT_EQ(array.Entries().data[0], 0x10200003u);
    // 0x08000020 is a matrix entry: the bit 0x08000000 marks it and the low part is 0x20, the 32
    // float slots that the matrix takes. GetIndex returns that low part and reports the entry as
    // special.
    EXPECT_EQ(array.SetEntry(0, 0x08000020), 0u);
    bool special = false;
    EXPECT_EQ(array.GetIndex(0, special), 32u);
    EXPECT_TRUE(special);
    EXPECT_TRUE(array.HasMatrix());
    EXPECT_THROW((void)array.GetIndex(1), RkStrongAssertFailed);
    EXPECT_THROW((void)array.IsObjectReference(-1), RkStrongAssertFailed);
}

TEST(RkAnyTessIndexArray, ClonesAreIndependentCopies) {
    RkStoredW2DTessData t;
    AppendPoints(t, {0, 0, 1, 1});
    t.mainIndexArray.SetCoordinateOffset(0);
    t.mainIndexArray.AppendEntry(2);
    // The totals are stored in the record by this call. It has to run before the clone is made,
    // since the copy is expected to bring along 1 entry and 4 floats without counting again.
    ASSERT_EQ(t.ComputeCounts(), 0u);
    // An invalid non-null address, so that a Clone that left the argument alone would fail the
    // checks on the copy.
    RkAnyTessIndexArray* copy = reinterpret_cast<RkAnyTessIndexArray*>(1);
    ASSERT_EQ(RkAnyTessIndexArray::Clone(t.mainIndexArray, copy), 0u);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Values(copy->Entries()), (Words{2}));
    EXPECT_EQ(copy->GetEntryTotal(), 1u);
    EXPECT_EQ(copy->GetFloatCount(), 4u);
    EXPECT_NE(copy->Entries().data, t.mainIndexArray.Entries().data);
    copy->AppendEntry(5);
    EXPECT_EQ(t.mainIndexArray.GetCount(), 1u);
    // The clone belongs to the caller, who has to delete it.
    delete copy;
}

TEST(RkAnyTessIndexArray, AnEmptyRecordHasTheIdentityAndAMatrixGoesFirst) {
    RkStoredW2DTessData t;
    double values[16];
    t.mainIndexArray.GetMatrix(t, values);
    // In a 4 by 4 matrix laid out flat the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(values[k], k % 5 == 0 ? 1.0 : 0.0) << k;
    }
    EXPECT_FALSE(t.mainIndexArray.HasMatrix());

    // A matrix whose doubles are no floats: the slots carry their bytes.
    RkMatrix placed = Translation(0.1, 1e300, -3.0);
    // This term adds a third of y to x, so the expected points at the end can tell a full matrix
    // product from a mere shift.
    placed.At(0, 1) = 1.0 / 3.0;
    // Sixteen doubles are 128 bytes, or 32 float slots, hence the size of 32 and the entry
    // 0x08000020. Each double is stored as its bytes across two slots. Converted to float, 1e300
    // would overflow and 1/3 would lose digits, so the comparison is made with memcmp.
    ASSERT_EQ(t.mainIndexArray.AppendMatrix(t, placed), 0u);
    EXPECT_EQ(t.coordinates.size, 32u);
    EXPECT_EQ(Values(t.mainIndexArray.Entries()), (Words{0x08000020}));
    EXPECT_EQ(std::memcmp(t.coordinates.data, static_cast<const double*>(placed), 128), 0);
    t.mainIndexArray.GetMatrix(t, values);
    EXPECT_EQ(std::memcmp(values, static_cast<const double*>(placed), 128), 0);

    // A record with entries takes no matrix.
    const Floats before = Values(t.coordinates);
    // The matrix has to be the first entry of a record. The refusal must come before any slot is
    // written, otherwise the shared coordinates would hold 32 floats that no entry covers.
    EXPECT_EQ(t.mainIndexArray.AppendMatrix(t, Translation(1, 0, 0)), kNone);
    EXPECT_EQ(Values(t.coordinates), before);
    EXPECT_EQ(Values(t.mainIndexArray.Entries()), (Words{0x08000020}));

    // A nested record's matrix lies at its own offset: run after 32 slots.
    std::uint32_t number = 0;
    ASSERT_EQ(t.AddNestedIndexArray(0xFFFFFFFF, number, RkAnyTessIndexArray::kNested | RkAnyTessIndexArray::kDetached),
              0u);
    EXPECT_EQ(Values(t.mainIndexArray.Entries()), (Words{0x08000020, 0x10200000 | number}));
    RkAnyTessIndexArray& nested = *t.GetIndexArray(number);
    // A nested record starts where the coordinate array ended when the record was added. Add the
    // record first and its floats afterwards, or it will point past its own data.
    EXPECT_EQ(nested.GetCoordinateOffset(), 32u);
    ASSERT_EQ(nested.AppendMatrix(t, Translation(10, 0, 0)), 0u);
    AppendPoints(t, {1, 2, 3, 4});
    nested.AppendEntry(2);
    ASSERT_EQ(t.ComputeCounts(), 0u);
    // 32 slots for the nested matrix and 4 for the two points.
    EXPECT_EQ(nested.GetFloatCount(), 36u);
    RkgArray<float> points;
    // Numbers: main 0, its matrix 1, the nested record 2, its matrix 3, run 4.
    ASSERT_EQ(t.GetElementPoints(4, points, nullptr), 0u);
    // Stored points have two coordinates and the points handed out have three, so two points give
    // 6 floats and the second x is at 3.
    ASSERT_EQ(points.size, 6u);
    // Both matrices apply. The point (1, 2) moves to (11, 2) by the nested one, and the outer one
    // makes x 11 + 2/3 + 0.1, about 11.767. The second point (3, 4) gives 13 + 4/3 + 0.1, about
    // 14.433.
    EXPECT_FLOAT_EQ(points.data[0], static_cast<float>(1 + 10 + 0.1 + 2.0 / 3.0));
    EXPECT_FLOAT_EQ(points.data[3], static_cast<float>(3 + 10 + 0.1 + 4.0 / 3.0));
}

TEST(RkAnyTessIndexArray, NestedRecordsAreAddedUnderTheirParent) {
    RkStoredW2DTessData t;
    // Five floats that no entry covers, so that the start offset of the records added below is a
    // number other than 0.
    AppendPoints(t, {0, 0, 0, 0, 0});
    std::uint32_t first = kNone;
    ASSERT_EQ(t.AddNestedIndexArray(0xFFFFFFFF, first, RkAnyTessIndexArray::kNested), 0u);
    std::uint32_t second = kNone;
    // The parent is the first nested record, not the main one. The new entry therefore lands in
    // that record as 0x10200001, nested and detached with number 1, and the main record keeps its
    // single entry.
    ASSERT_EQ(t.AddNestedIndexArray(first, second, RkAnyTessIndexArray::kNested | RkAnyTessIndexArray::kDetached),
              0u);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u);
    EXPECT_EQ(Values(t.mainIndexArray.Entries()), (Words{0x10000000}));
    EXPECT_EQ(Values(t.GetIndexArray(first)->Entries()), (Words{0x10200001}));
    EXPECT_EQ(t.GetIndexArray(second)->GetCoordinateOffset(), 5u);
    std::uint32_t third = kNone;
    // Record 7 does not exist. The parent has to be checked before the new record is made, as the
    // unchanged number of records below confirms.
    EXPECT_THROW((void)t.AddNestedIndexArray(7, third, 0), RkStrongAssertFailed);
    EXPECT_EQ(t.GetNumberOfIndexArrays(), 2u) << "no record added for a missing parent";
}

// An entry before a 2-point curve: every walk must find the curve's points
// after the entry's slots.
TEST(RkAnyTessIndexArray, EveryWalkPlacesTheCurveAfterTheEntriesBeforeIt) {
    // The values from 70 up cannot be confused with the slots of the first entry, which are
    // numbered from 1. A walk that misjudges the slots returns small numbers or a shifted pair.
    const Floats curve = {70, 71, 72, 73};
    const Floats curvePoints = {70, 71, 0, 72, 73, 0};
    const struct {
        const char* name;
        // Slots the first entry takes; the record it refers to holds
        // `referenced` when not empty.
        std::uint32_t slots;
        std::uint32_t raw;
        Words referenced;
        // Points the run walk of all elements gives before the curve's.
        Floats drawnBefore;
        // Counting and drawing differ: a hidden run and a point set are counted but not drawn. A
        // hidden run of 3 plus the curve of 2 counts 5 points, while the walk of all runs gives
        // only the curve.
        std::uint32_t countedPoints;
    } rows[] = {
        // A filled area of 3 points: f1, f2, flag, 2, total, 1, t = 0.
        {"filled area of 3 points", 2 * (2 + 3), 0x04000000, {0, 0, 0, 2, 3, 1, 0}, {}, 2},
        {"filled area of 1 point", 2 * (2 + 1), 0x04000000, {5, 5, 1, 2, 1, 1, 0}, {}, 2},
        {"hidden run of 3", 6, 0x40000003, {}, {}, 5},
        {"point set of 2", 4, 0x00100002, {}, {}, 4},
        {"visible run of 1", 2, 0x00000001, {}, {1, 2, 0}, 3},
        {"reference of another kind taking 4 slots", 4, 0x04400004, {}, {}, 2},
        {"detached object", 0, 0x04200000, {}, {}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkStoredW2DTessData t;
        std::uint32_t raw = row.raw;
        if (!row.referenced.empty()) {
            std::uint32_t number = 0;
            ASSERT_EQ(t.AddIndexArray(number), 0u);
            for (const std::uint32_t v : row.referenced) {
                t.GetIndexArray(number)->AppendEntry(v);
            }
            // The low part of a reference is the number of the record it refers to, known only
            // once the record has been added.
            raw |= number;
        }
        // The entry's slots: 1, 2, 3, ... so a misplaced read shows.
        for (std::uint32_t k = 0; k < row.slots; ++k) {
            t.coordinates.Append(static_cast<float>(k + 1));
        }
        // Runs carry no offsets; a walk finds their floats by adding up the slots of the entries
        // before them. The floats must therefore be appended in the order of the entries.
        AppendPoints(t, curve);
        t.mainIndexArray.AppendEntry(raw);
        t.mainIndexArray.AppendEntry(2);
        std::uint32_t floats = 0;
        ASSERT_EQ(t.mainIndexArray.ComputeTotals(t, &floats), 0u);
        EXPECT_EQ(floats, row.slots + 4) << "totals";
        EXPECT_EQ(t.mainIndexArray.GetFloatCount(), row.slots + 4);

        RkgArray<float> points;
        RkgArray<std::uint32_t> sizes;
        // Numbers: main 0, the entry 1, the curve 2.
        ASSERT_EQ(t.GetElementPoints(2, points, &sizes), 0u);
        EXPECT_EQ(Values(points), curvePoints) << "one run by its number";
        EXPECT_EQ(Values(sizes), (Words{2}));

        // 0xFFFFFFFF asks for all elements. The array still holds the curve from the call before,
        // so the comparison below also shows that the call replaces its output.
        ASSERT_EQ(t.GetElementPoints(0xFFFFFFFF, points, &sizes), 0u);
        Floats all = row.drawnBefore;
        all.insert(all.end(), curvePoints.begin(), curvePoints.end());
        EXPECT_EQ(Values(points), all) << "all runs";

        EXPECT_EQ(t.GetNumberOfPoints(), row.countedPoints);
        // This count is in floats of the three-coordinate output, so it is 3 times the number of
        // points and not 2.
        EXPECT_EQ(RkAnyTessIndexArray::CountPolylineFloats(t, t.mainIndexArray), 3 * row.countedPoints);
    }
}

TEST(RkAnyTessIndexArray, ASpecialEntrysNumberOrAPositionPastTheEntriesGivesNothing) {
    RkStoredW2DTessData t;
    AppendPoints(t, {1, 2, 3, 4});
    t.mainIndexArray.AppendEntry(0x04400004);
    t.mainIndexArray.AppendEntry(0);
    ASSERT_EQ(t.ComputeCounts(), 0u);
    RkgArray<float> points;
    RkgArray<std::uint32_t> sizes;
    // Both arrays begin with a value so that the sizes of 0 show the call emptied them even when
    // there is nothing to return.
    points.Append(9);
    sizes.Append(9);
    ASSERT_EQ(t.mainIndexArray.GetPolyline(t, 0, nullptr, points, &sizes), 0u);
    EXPECT_EQ(points.size, 0u);
    EXPECT_EQ(sizes.size, 0u);
    ASSERT_EQ(t.mainIndexArray.GetPolyline(t, 5, nullptr, points, &sizes), 0u);
    EXPECT_EQ(points.size, 0u);
    // An empty run still counts as a run: no points, but one size of 0. A special entry or a
    // position past the end leaves the sizes empty too.
    ASSERT_EQ(t.mainIndexArray.GetPolyline(t, 1, nullptr, points, &sizes), 0u);
    EXPECT_EQ(points.size, 0u) << "a run of no points";
    EXPECT_EQ(Values(sizes), (Words{0}));
}

TEST(RkAnyTessIndexArray, AReferenceToARecordTooShortRaises) {
    RkStoredW2DTessData t;
    std::uint32_t number = 0;
    ASSERT_EQ(t.AddIndexArray(number), 0u);
    // Four words are too few for a filled area, whose point total is the fifth. The count and the
    // walk each have to notice this themselves, so both are tried.
    for (const std::uint32_t v : {1u, 2u, 3u, 4u}) {
        t.GetIndexArray(number)->AppendEntry(v);
    }
    t.mainIndexArray.AppendEntry(0x04000000 | number);
    EXPECT_THROW((void)t.ComputeCounts(), RkStrongAssertFailed);
    RkgArray<float> points;
    EXPECT_THROW((void)t.GetElementPoints(0xFFFFFFFF, points, nullptr), RkStrongAssertFailed);
}

TEST(Stored2DOutlines, EachTriangleGroupGivesItsBoundaryLoops) {
    // Five leading words that the outline search passes over; the group count comes right after
    // them.
    const Words header = {0, 0, 0, 2, 0};
    const struct {
        const char* name;
        // An edge that occurs twice in a group, in either direction, is interior and drops out.
        // For the square, (0,1,2) and (0,2,3) share 0-2, and the remaining edges join to 0, 1, 2,
        // 3, 0. That is 5 numbers because the start is repeated. The same triangle given twice
        // leaves no edge, hence no border.
        Words groups;  // group count, then per group n and 3n point numbers
        // One count is given per group and not per loop: two separate triangles in one group make
        // 4 + 4 = 8. A group with no border adds no count at all.
        Words counts;
        Words indices;
    } rows[] = {
        {"a square of two triangles: one outline", {1, 2, 0, 1, 2, 0, 2, 3}, {5}, {0, 1, 2, 3, 0}},
        {"one triangle", {1, 1, 4, 5, 6}, {4}, {4, 5, 6, 4}},
        // (2, 3, 2) adds (2, 3) twice, not (2, 2): no edge of its own.
        {"a triangle whose first and third points agree adds two edges", {1, 2, 0, 1, 2, 2, 3, 2}, {4},
         {0, 1, 2, 0}},
        {"an empty group is skipped", {2, 0, 1, 4, 5, 6}, {4}, {4, 5, 6, 4}},
        {"a group without border is skipped", {3, 2, 0, 1, 2, 0, 1, 2, 0, 1, 7, 8, 9}, {4}, {7, 8, 9, 7}},
        {"two groups, two counts", {2, 1, 0, 1, 2, 2, 0, 1, 2, 0, 2, 3}, {4, 5}, {0, 1, 2, 0, 0, 1, 2, 3, 0}},
        {"two loops in one group: one count", {1, 2, 0, 1, 2, 5, 6, 7}, {8}, {0, 1, 2, 0, 5, 6, 7, 5}},
        {"no group", {0}, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkAnyTessIndexArray record;
        for (const std::uint32_t v : header) {
            record.AppendEntry(v);
        }
        for (const std::uint32_t v : row.groups) {
            record.AppendEntry(v);
        }
        RkgArray<std::uint32_t> counts;
        RkgArray<std::uint32_t> indices;
        // The seeds 99 and 98 must still be in front afterwards, as the call appends to both
        // arrays.
        counts.Append(99);
        indices.Append(98);
        ASSERT_EQ(RkStoredW2DTessData::ComputeOutlines(record, counts, indices), 0u);
        Words expectedCounts = {99};
        expectedCounts.insert(expectedCounts.end(), row.counts.begin(), row.counts.end());
        Words expectedIndices = {98};
        expectedIndices.insert(expectedIndices.end(), row.indices.begin(), row.indices.end());
        EXPECT_EQ(Values(counts), expectedCounts) << "appended";
        EXPECT_EQ(Values(indices), expectedIndices);
    }
    // A group claiming more triangles than the record holds.
    RkAnyTessIndexArray shortRecord;
    // After the five leading words comes one group that claims 2 triangles. It would need 6 point
    // numbers and has 3.
    for (const std::uint32_t v : {0u, 0u, 0u, 2u, 0u, 1u, 2u, 0u, 1u, 2u}) {
        shortRecord.AppendEntry(v);
    }
    RkgArray<std::uint32_t> counts;
    RkgArray<std::uint32_t> indices;
    EXPECT_THROW((void)RkStoredW2DTessData::ComputeOutlines(shortRecord, counts, indices), RkStrongAssertFailed);
    // This record has no entries at all, so there is not even a group count to read.
    RkAnyTessIndexArray headerOnly;
    EXPECT_THROW((void)RkStoredW2DTessData::ComputeOutlines(headerOnly, counts, indices), RkStrongAssertFailed);
}

TEST(TessEdges, ComparisonsAndSearch) {
    const auto edge = [](std::uint32_t a, std::uint32_t b, std::uint32_t f = 0) {
        RkTessEdge e;
        e.first = a;
        e.second = b;
        e.firstFace = f;
        return e;
    };
    const struct {
        // The full comparison takes the first point, then the second; the start comparison uses
        // the first point alone. Points compare as signed words, so 0x80000000 sorts before 0 and
        // 0xFFFFFFFF counts as -1. Faces play no part.
        RkTessEdge a, b;
        std::int32_t both, starts;
    } rows[] = {
        {edge(1, 2), edge(1, 2, 9), 0, 0},
        {edge(1, 2), edge(1, 3), -1, 0},
        {edge(2, 0), edge(1, 9), 1, 1},
        {edge(0x80000000u, 5), edge(0, 5), -1, -1},  // negative as a signed word
        {edge(3, 0xFFFFFFFFu), edge(3, 0), -1, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CompareTessEdges(row.a, row.b), row.both);
        // Swapping the arguments must flip the sign, which any sort built on this comparison
        // depends on.
        EXPECT_EQ(CompareTessEdges(row.b, row.a), -row.both);
        EXPECT_EQ(CompareTessEdgeStarts(row.a, row.b), row.starts);
    }
    RkgArray<RkTessEdge> edges;
    for (const RkTessEdge& e : {edge(5, 6), edge(1, 2), edge(2, 1), edge(1, 2, 4)}) {
        edges.Append(e);
    }
    // The edge (1, 2) is at positions 1 and 3 with different faces. The search gives the lower
    // position.
    EXPECT_EQ(FindTessEdge(edges, edge(1, 2, 7)), 1) << "the first, faces not compared";
    EXPECT_EQ(FindTessEdge(edges, edge(2, 1)), 2) << "the order counts";
    EXPECT_EQ(FindTessEdge(edges, edge(6, 5)), -1);
    EXPECT_EQ(FindTessEdge(RkgArray<RkTessEdge>(), edge(1, 2)), -1);
}

namespace {

// The chain rule read plainly, over the selection in order: the reference
// the indexed walk must agree with.
struct ReferenceChains {
    std::vector<RkTessEdge> edges;  // the selection, in order
    std::vector<bool> used;
    // The number of edges not yet used. Whoever fills the edges must set it along with the flags,
    // since Next only counts it down.
    std::uint32_t remaining = 0;

    // Appends one chain to out and reports its points in added. The answer is 0 while the walk
    // goes on and -1 once no edge is left. The cursor links the calls: an open chain leaves its
    // last point there and a closed one leaves kNone.
    std::int32_t Next(std::vector<std::uint32_t>& out, std::uint32_t& added, std::uint32_t& cursor, bool& closed) {
        added = 0;
        closed = false;
        // The size of the list stands for "not found", which also ends the search loops at the
        // first match.
        std::size_t start = edges.size();
        bool reversed = false;
        // The next chain first tries to continue from where the last one ended, whatever the faces
        // of the edge. An edge that touches the cursor with its second point is walked backwards.
        if (cursor != kNone) {
            for (std::size_t s = 0; s < edges.size() && start == edges.size(); ++s) {
                if (!used[s] && (edges[s].first == cursor || edges[s].second == cursor)) {
                    start = s;
                    reversed = edges[s].first != cursor;
                }
            }
        }
        // If no edge continues from the cursor, the first unused edge in selection order starts a
        // fresh chain in its own direction.
        for (std::size_t s = 0; s < edges.size() && start == edges.size(); ++s) {
            if (!used[s]) {
                start = s;
            }
        }
        if (start == edges.size()) {
            if (remaining == 0) {
                return -1;
            }
            // Reached only if remaining exceeds the number of unused edges. The cursor is dropped
            // and the chain is empty.
            cursor = kNone;
            return 0;
        }
        const RkTessEdge e0 = edges[start];
        const std::uint32_t s0 = reversed ? e0.second : e0.first;
        std::uint32_t x = reversed ? e0.first : e0.second;
        out.push_back(s0);
        out.push_back(x);
        added = 2;
        cursor = x;
        used[start] = true;
        --remaining;
        // The closing test comes after a further edge has been taken. An edge from a point to
        // itself therefore does not close a chain on its own, although its end already equals the
        // start.
        do {
            std::size_t next = edges.size();
            for (std::size_t s = 0; s < edges.size() && next == edges.size(); ++s) {
                const RkTessEdge& e = edges[s];
                // A chain stays between the same two faces as its first edge. Their order is
                // ignored, because neighbouring edges may name the pair either way round.
                const bool faces = (e.firstFace == e0.firstFace && e.secondFace == e0.secondFace) ||
                                   (e.firstFace == e0.secondFace && e.secondFace == e0.firstFace);
                if (!used[s] && faces && (e.first == x || e.second == x)) {
                    next = s;
                }
            }
            if (next == edges.size()) {
                return 0;
            }
            x = edges[next].first == x ? edges[next].second : edges[next].first;
            used[next] = true;
            --remaining;
            out.push_back(x);
            ++added;
            cursor = x;
        } while (x != s0);
        // With no point left to continue from, the next call starts at the first unused edge.
        closed = true;
        cursor = kNone;
        return 0;
    }
};

void AddEdge(RkTessConversionBuffer& set, std::uint32_t a, std::uint32_t b, std::uint32_t f1, std::uint32_t f2) {
    RkTessEdge e;
    e.first = a;
    e.second = b;
    e.firstFace = f1;
    e.secondFace = f2;
    set.EditEdges().Append(e);
}

}  // namespace

TEST(TessEdges, ChainsAroundOneFace) {
    const struct {
        const char* name;
        std::vector<std::vector<std::uint32_t>> edges;  // a, b, f1, f2
        std::uint32_t face;
        // In the second row the walk from 0 reaches 6, where the faces change from {1, 2} to {1,
        // 3}. The chain ends there, and the next one picks up at the cursor 6 and runs to 0. It
        // stays open, since its own start was 6.
        std::vector<Words> chains;
        std::vector<bool> closed;
    } rows[] = {
        {"a square between faces 1 and 2", {{0, 3, 1, 2}, {3, 6, 2, 1}, {6, 9, 1, 2}, {0, 9, 2, 1}}, 1,
         {{0, 3, 6, 9, 0}}, {true}},
        {"face 1 bordering 2 then 3", {{0, 3, 1, 2}, {3, 6, 1, 2}, {6, 9, 3, 1}, {0, 9, 1, 3}}, 1,
         {{0, 3, 6}, {6, 9, 0}}, {false, false}},
        {"an edge of another face is not selected", {{0, 3, 1, 2}, {3, 6, 4, 5}}, 1, {{0, 3}}, {false}},
        // The first chain stops at 4; the next starts afresh at (0, 2) and
        // finds (2, 4) taken.
        {"a run whose first edge lies in its middle gives two pieces", {{2, 4, 1, 2}, {0, 2, 1, 2}}, 1,
         {{2, 4}, {0, 2}}, {false, false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkTessConversionBuffer set;
        for (const auto& e : row.edges) {
            AddEdge(set, e[0], e[1], e[2], e[3]);
        }
        (void)set.SelectFaceEdges(0, row.face);
        RkgArray<std::uint32_t> points;
        // The cursor must be kNone before the first call and then be passed on unchanged, or a
        // chain would not continue where the last one stopped.
        std::uint32_t cursor = kNone;
        for (std::size_t c = 0; c < row.chains.size(); ++c) {
            // Chains are appended to the array, so it is emptied to compare one chain at a time.
            points.size = 0;
            std::uint32_t added = 0;
            // Starts as the opposite of the expected answer, so a call that does not set it fails.
            bool closed = !row.closed[c];
            ASSERT_EQ(NextEdgeChain(set, points, added, cursor, closed), 0) << c;
            EXPECT_EQ(Values(points), row.chains[c]) << c;
            EXPECT_EQ(added, row.chains[c].size());
            EXPECT_EQ(closed, row.closed[c]);
            EXPECT_EQ(cursor, row.closed[c] ? kNone : row.chains[c].back());
        }
        std::uint32_t added = 7;
        bool closed = true;
        // Once the edges are used up the answer is -1, and added and closed are reset as well, so
        // a caller does not see values from the last chain.
        EXPECT_EQ(NextEdgeChain(set, points, added, cursor, closed), -1);
        EXPECT_EQ(added, 0u);
        EXPECT_FALSE(closed);
    }
}

TEST(TessEdges, TheIndexedChainWalkAgreesWithThePlainRule) {
    // The seed is fixed and the standard defines the sequence of this generator, so a failing
    // round can be run again by its number.
    std::mt19937 random(20261230);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Few points for up to 30 edges, from 3 to 14 of them, make repeated edges, branches and
        // edges from a point to itself common. Those are the cases in which the order of the
        // search decides the chain.
        const std::uint32_t vertices = 3 + random() % 12;
        const std::uint32_t count = 1 + random() % 30;
        RkTessConversionBuffer set;
        for (std::uint32_t k = 0; k < count; ++k) {
            std::uint32_t a = random() % vertices;
            std::uint32_t b = random() % vertices;
            if (a > b) {
                std::swap(a, b);
            }
            // Faces 0-3 on either side, the face of the walk (1) often.
            const std::uint32_t f1 = random() % 2 == 0 ? 1 : random() % 4;
            // About one edge in five has no second face.
            const std::uint32_t f2 = random() % 5 == 0 ? kNone : random() % 4;
            AddEdge(set, a, b, f1, f2);
        }
        const std::uint32_t selectedCount = set.SelectFaceEdges(0, 1);
        ReferenceChains reference;
        for (std::uint32_t s = 0; s < set.Selected().size; ++s) {
            // The selection holds positions in the edge list. The edges are copied in selection
            // order, because both walks take the first one that fits and another order would give
            // other chains.
            reference.edges.push_back(set.Edges().data[set.Selected().data[s]]);
        }
        reference.used.assign(reference.edges.size(), false);
        reference.remaining = selectedCount;
        RkgArray<std::uint32_t> points;
        std::vector<std::uint32_t> expected;
        std::uint32_t cursor = kNone;
        std::uint32_t expectedCursor = kNone;
        // Each call that answers 0 uses up at least one edge, so 30 edges need at most 31 calls.
        // The limit of 100 only keeps a walk that makes no progress from running on.
        for (int step = 0; step < 100; ++step) {
            std::uint32_t added = 0;
            std::uint32_t expectedAdded = 0;
            bool closed = false;
            bool expectedClosed = false;
            const std::int32_t status = NextEdgeChain(set, points, added, cursor, closed);
            const std::int32_t expectedStatus = reference.Next(expected, expectedAdded, expectedCursor, expectedClosed);
            ASSERT_EQ(status, expectedStatus) << step;
            ASSERT_EQ(added, expectedAdded) << step;
            ASSERT_EQ(closed, expectedClosed) << step;
            ASSERT_EQ(cursor, expectedCursor) << step;
            // Neither array is emptied between steps, so the whole output so far is compared. The
            // checks assert because one wrong step would make the later ones meaningless.
            ASSERT_EQ(Values(points), expected) << step;
            if (status != 0) {
                break;
            }
        }
    }
}
