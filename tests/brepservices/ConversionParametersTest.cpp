// The conversion record, the holder of its type tables and the face-level
// cache record of toolkit B-reps: defaults, table copies, the reuse test and
// the record's own B-rep copies.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "brepservices/models/RkConversionParameters.h"
#include "brepservices/models/RkCurveSurfaceTypesHolder.h"
#include "brepservices/models/RkIwBrepPointer.h"
#include "iw/core/IwContext.h"
#include "iw/topology/IwBrep.h"
#include "model/structure/RkBrepConversionOptions.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

using Holder = RkgCountedPtr<RkCurveSurfaceTypesHolder>;

// Values count up from first and wrap past 255 through the cast, so Bytes(11, 1) holds 1 to 11 and
// Bytes(3, 9) holds 9, 10, 11. Bytes(3) and Bytes(4) share their first three values, which lets a
// test vary the length alone.
RkgArray<std::uint8_t> Bytes(std::uint32_t count, std::uint8_t first = 0) {
    RkgArray<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) bytes.Append(static_cast<std::uint8_t>(first + i));
    return bytes;
}

// The result is a snapshot that later edits of the array can't reach. As a vector it compares by
// size and then by element, and a failed EXPECT_EQ prints both byte lists.
std::vector<std::uint8_t> Content(const RkgArray<std::uint8_t>& bytes) {
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

TEST(ConversionParameters, DefaultRecordAndTheLandedNameAgree) {
    const RkConversionParameters p;
    EXPECT_EQ(p.approximationCount1, 3u);
    EXPECT_EQ(p.approximationCount2, 16u);
    EXPECT_EQ(p.unitScale, 1.0);
    EXPECT_EQ(p.tolerance, 0.0);
    EXPECT_EQ(p.targetScale, 0.0);
    // One comparison covers all the byte-sized fields, and a failure shows which position is not
    // zero. A field added to this list also needs the count of 16 below raised.
    const std::vector<std::uint8_t> bytes = {
        p.continueOnKitFailure, p.approximationFlag1, p.approximationFlag2, p.updateUVDomains,
        p.continueOnConversionError, p.createUVCurves, p.rebuildThroughKitIfFlagged, p.forceKitRebuild, p.reserved,
        p.repairUVCurvesThroughKit, p.computeUVCurves, p.unitizeUVDomains, p.unshareGeometry, p.approximationMode1,
        p.approximationMode2, p.forceParametrisation};
    // The parentheses matter: they build sixteen zeros, while braces would build the two elements
    // 16 and 0.
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(p.typeTable1, nullptr);
    EXPECT_EQ(p.typeTable2, nullptr);
    EXPECT_EQ(p.typeTable3, nullptr);

    // The landed options are the same record, so their defaults are these.
    static_assert(std::is_same_v<RkBrepConversionOptions, RkConversionParameters>);
}

TEST(CurveSurfaceTypesHolder, KeepsCopiesOfTheTablesInItsOwnOrder) {
    // The tables differ in both length and values, and typeTable3 stays null. A copy landing in
    // the wrong slot therefore shows up in the sizes 11, 2 and 0 checked below.
    RkgArray<std::uint8_t> table1 = Bytes(11, 1);
    RkgArray<std::uint8_t> table2 = Bytes(2, 100);
    RkConversionParameters p;
    p.typeTable1 = &table1;
    p.typeTable2 = &table2;
    const Holder holder(new RkCurveSurfaceTypesHolder(p));
    // The smart pointer adds the single reference counted here, so the object itself starts at
    // zero.
    EXPECT_EQ(holder->GetReferenceCount(), 1u) << "born uncounted";
    EXPECT_EQ(holder->typeTable2Copy.size, 2u);
    EXPECT_EQ(holder->typeTable1Copy.size, 11u);
    EXPECT_EQ(holder->typeTable3Copy.size, 0u);
    // Both snapshots have to be taken before the tables are altered, or the later checks would
    // compare against the altered bytes.
    const std::vector<std::uint8_t> first1 = Content(table1);
    const std::vector<std::uint8_t> first2 = Content(table2);

    // The caller's tables change and go; the holder's lists do not.
    table1.data[10] = 0xEE;
    // Together with the overwritten last byte, this makes the caller's table differ in size as
    // well as content: twelve bytes against the holder's eleven.
    table1.Append(7);
    table2.Clear();
    EXPECT_EQ(Content(holder->typeTable1Copy), first1);
    EXPECT_EQ(Content(holder->typeTable2Copy), first2);
    EXPECT_NE(holder->typeTable1Copy.data, table1.data) << "a copy, not the caller's storage";
}

TEST(CurveSurfaceTypesHolder, EqualityComparesEveryListBySizeAndContent) {
    // a is 0, 1, 2 and aLonger is 0, 1, 2, 3, so a comparison that stopped at the shorter length
    // would wrongly call them equal. b is 9, 10, 11: the same length as a with no byte in common.
    const RkgArray<std::uint8_t> a = Bytes(3);
    const RkgArray<std::uint8_t> aLonger = Bytes(4);
    const RkgArray<std::uint8_t> b = Bytes(3, 9);
    RkConversionParameters none;
    EXPECT_TRUE(RkCurveSurfaceTypesHolder(none).HoldsSameTypes(RkCurveSurfaceTypesHolder(none)))
        << "three empty lists each";

    // Array index 0 to 2 stands for typeTable1 to typeTable3. A null entry means the table is not
    // given, which the holder keeps as an empty list.
    struct Case {
        const char* name;
        const RkgArray<std::uint8_t>* left[3];
        const RkgArray<std::uint8_t>* right[3];
        bool equal;
    };
    // Each of the three middle rows differs in a single slot, so every list has a row that fails
    // if it is left out of the comparison. The swapped row holds the same lists on both sides and
    // differs by position alone.
    const Case cases[] = {
        {"same content everywhere", {&a, &b, &a}, {&a, &b, &a}, true},
        {"first table one byte longer", {&aLonger, &b, nullptr}, {&a, &b, nullptr}, false},
        {"second table other bytes", {&a, &a, nullptr}, {&a, &b, nullptr}, false},
        {"third table missing on one side", {nullptr, nullptr, &a}, {nullptr, nullptr, nullptr}, false},
        {"tables swapped between slots", {&a, &b, nullptr}, {&b, &a, nullptr}, false},
    };
    for (const Case& c : cases) {
        RkConversionParameters l, r;
        l.typeTable1 = c.left[0], l.typeTable2 = c.left[1], l.typeTable3 = c.left[2];
        r.typeTable1 = c.right[0], r.typeTable2 = c.right[1], r.typeTable3 = c.right[2];
        const RkCurveSurfaceTypesHolder left(l), right(r);
        EXPECT_EQ(left.HoldsSameTypes(right), c.equal) << c.name;
        // Asking both ways round catches a comparison that walks just its own list: in the
        // longer-table row the extra byte is on the left in one call and on the right in the
        // other.
        EXPECT_EQ(right.HoldsSameTypes(left), c.equal) << c.name << " (reversed)";
    }
}

// Toolkit B-reps for the cache records: a context and a B-rep with a few
// vertices, so that a copy can be told from its source.
class IwBrepPointerTest : public ::testing::Test {
protected:
    // The caller gets a raw pointer and passes it to a record, which takes the B-rep over; the
    // tests never delete it themselves. EXPECT_NE is used because ASSERT_NE can't return from a
    // function with a result, hence the separate null check before the vertices are made.
    IwBrep* MakeBrep() {
        IwBrep* brep = IwBrep::Create(&context, 1e-4);
        EXPECT_NE(brep, nullptr);
        if (brep != nullptr) {
            brep->MakeVertex(IwVector3d{1, 2, 3}, 1e-4);
            brep->MakeVertex(IwVector3d{4, 5, 6}, 1e-4);
        }
        return brep;
    }

    // As a fixture member the context outlives every record created in a test body, and so the
    // B-reps made in it.
    IwContext context{0, 0, 0, 0};
};

TEST_F(IwBrepPointerTest, RecordCarriesKeyFlagsParametersAndOneHolderReference) {
    RkConversionParameters p;
    p.tolerance = 0.25;
    p.computeUVCurves = 1;
    const Holder holder(new RkCurveSurfaceTypesHolder(p));
    {
        // The inner scope ends the record's life before the test does, so the holder's count can
        // be seen to go from 2 back to 1.
        RkgCountedPtr<RkIwBrepPointer> record(new RkIwBrepPointer(MakeBrep(), p, holder));
        EXPECT_EQ(record->GetKey(), 10100u);
        EXPECT_EQ(record->GetFlag1(), 1);
        EXPECT_EQ(record->GetFlag2(), 0);
        EXPECT_EQ(record->GetParameters().tolerance, 0.25);
        EXPECT_EQ(record->GetParameters().computeUVCurves, 1);
        EXPECT_EQ(record->GetTypesHolder(), holder.GetPointer());
        EXPECT_EQ(holder->GetReferenceCount(), 2u);
        EXPECT_TRUE(record->IsOfType(RkgAdditionalDataType)) << "answers as plain additional data";
    }
    EXPECT_EQ(holder->GetReferenceCount(), 1u) << "the record's reference went with it";

    // A record without a B-rep or holder is legal and clones as such.
    RkgCountedPtr<RkIwBrepPointer> empty(new RkIwBrepPointer(nullptr, p, Holder()));
    RkgCountedPtr<RkgAdditionalData> clone(empty->Clone());
    ASSERT_NE(clone.GetPointer(), nullptr);
    EXPECT_EQ(static_cast<RkIwBrepPointer*>(clone.GetPointer())->GetIwBrep(), nullptr);
}

TEST_F(IwBrepPointerTest, CloneOwnsADistinctBrepThatOutlivesTheSource) {
    RkConversionParameters p;
    const Holder holder(new RkCurveSurfaceTypesHolder(p));
    auto* source = new RkIwBrepPointer(MakeBrep(), p, holder);
    // Both flags are set to the opposite of what a new record starts with (1 and 0), so a clone
    // that merely ran the constructor would be noticed.
    source->SetFlag1(0);
    source->SetFlag2(1);
    // The source is counted by hand, from 0 to 1, so that the test can destroy it at a chosen
    // point while the clone lives on.
    source->AddReference();
    RkgCountedPtr<RkgAdditionalData> clone(source->Clone());
    ASSERT_NE(clone.GetPointer(), nullptr);
    const auto* copy = static_cast<const RkIwBrepPointer*>(clone.GetPointer());
    ASSERT_NE(copy->GetIwBrep(), nullptr);
    EXPECT_NE(copy->GetIwBrep(), source->GetIwBrep());
    EXPECT_EQ(copy->GetIwBrep()->GetContext(), source->GetIwBrep()->GetContext());
    EXPECT_EQ(copy->GetKey(), 10100u);
    EXPECT_EQ(copy->GetFlag1(), 0) << "flags come from the source";
    EXPECT_EQ(copy->GetFlag2(), 1);
    EXPECT_EQ(copy->GetReferenceCount(), 1u) << "only the clone's holder";
    EXPECT_EQ(copy->GetTypesHolder(), holder.GetPointer()) << "the holder is shared";
    // The three references are the local holder, the source record and its clone.
    EXPECT_EQ(holder->GetReferenceCount(), 3u);

    // RemoveReference returns the remaining count and leaves the deletion to the caller. Here it
    // goes from 1 to 0, the source is deleted and its reference to the types holder goes too.
    if (source->RemoveReference() == 0) delete source;
    EXPECT_EQ(holder->GetReferenceCount(), 2u);
    // The clone's B-rep is intact (a freed one would trip the sanitizer).
    const IwBrep& kept = *copy->GetIwBrep();
    // ASSERT rather than EXPECT, because the next line reads index 1. That is the second vertex
    // from MakeBrep, (4, 5, 6), hence y = 5.
    ASSERT_EQ(kept.GetVertices().GetSize(), 2u);
    EXPECT_EQ(kept.GetVertices()[1]->GetPoint().y, 5.0);
    EXPECT_TRUE(copy->IsBuiltWith(p, holder));
}

TEST(IwBrepPointer, IsBuiltWithComparesTheFieldsThatShapeTheBrep) {
    const RkgArray<std::uint8_t> table = Bytes(11);
    RkConversionParameters built;
    built.tolerance = 0.01;
    built.unitScale = 1.0;
    built.targetScale = 2.0;
    // The comparison works without a B-rep, so null is enough here.
    const RkIwBrepPointer record(nullptr, built, Holder());

    struct Case {
        std::string name;
        // std::function is needed because the table pointers row captures a variable, and such a
        // lambda doesn't convert to a plain function pointer.
        std::function<void(RkConversionParameters&)> change;
        bool equal;
    };
    const RkgArray<std::uint8_t>* const other = &table;
    // Each false row changes one field, so a field dropped from the comparison fails under its own
    // name. Tolerance and unitScale accept a difference of 5e-13 and refuse 2e-12, while the two
    // counts must match exactly. The last two rows list the fields that don't take part; a new
    // field in the record belongs in one group or the other.
    const std::vector<Case> cases = {
        {"nothing", [](RkConversionParameters&) {}, true},
        {"tolerance + 5e-13", [](RkConversionParameters& q) { q.tolerance += 5e-13; }, true},
        {"tolerance + 2e-12", [](RkConversionParameters& q) { q.tolerance += 2e-12; }, false},
        {"unitScale - 5e-13", [](RkConversionParameters& q) { q.unitScale -= 5e-13; }, true},
        {"unitScale - 2e-12", [](RkConversionParameters& q) { q.unitScale -= 2e-12; }, false},
        {"targetScale + 2e-12", [](RkConversionParameters& q) { q.targetScale += 2e-12; }, false},
        {"continueOnKitFailure", [](RkConversionParameters& q) { q.continueOnKitFailure = 1; }, false},
        {"approximationFlag1", [](RkConversionParameters& q) { q.approximationFlag1 = 1; }, false},
        {"approximationFlag2", [](RkConversionParameters& q) { q.approximationFlag2 = 1; }, false},
        {"approximationCount1", [](RkConversionParameters& q) { q.approximationCount1 = 4; }, false},
        {"approximationCount2", [](RkConversionParameters& q) { q.approximationCount2 = 15; }, false},
        {"updateUVDomains", [](RkConversionParameters& q) { q.updateUVDomains = 1; }, false},
        {"continueOnConversionError", [](RkConversionParameters& q) { q.continueOnConversionError = 1; }, false},
        {"createUVCurves", [](RkConversionParameters& q) { q.createUVCurves = 1; }, false},
        {"rebuildThroughKitIfFlagged", [](RkConversionParameters& q) { q.rebuildThroughKitIfFlagged = 1; }, false},
        {"forceKitRebuild", [](RkConversionParameters& q) { q.forceKitRebuild = 1; }, false},
        {"reserved byte", [](RkConversionParameters& q) { q.reserved = 1; }, false},
        {"repairUVCurvesThroughKit", [](RkConversionParameters& q) { q.repairUVCurvesThroughKit = 1; }, false},
        {"computeUVCurves", [](RkConversionParameters& q) { q.computeUVCurves = 1; }, false},
        {"unitizeUVDomains", [](RkConversionParameters& q) { q.unitizeUVDomains = 1; }, false},
        {"unshareGeometry", [](RkConversionParameters& q) { q.unshareGeometry = 1; }, false},
        {"table pointers", [other](RkConversionParameters& q) { q.typeTable1 = q.typeTable2 = q.typeTable3 = other; },
         true},
        {"trailing flags",
         [](RkConversionParameters& q) { q.approximationMode1 = q.approximationMode2 = q.forceParametrisation = 1; },
         true},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so changes don't add up from row to row.
        RkConversionParameters request = built;
        c.change(request);
        // Neither side has a holder, which leaves the parameter fields alone to decide the result.
        EXPECT_EQ(record.IsBuiltWith(request, Holder()), c.equal) << c.name;
    }
}

TEST(IwBrepPointer, IsBuiltWithComparesTheHoldersContentNotTheCallersTables) {
    const RkgArray<std::uint8_t> eleven = Bytes(11);
    // The first eleven bytes equal those of the other table, so the two differ by the final byte,
    // 11, and by length.
    const RkgArray<std::uint8_t> twelve = Bytes(12);
    RkConversionParameters withEleven, withTwelve;
    withEleven.typeTable1 = &eleven;
    withTwelve.typeTable1 = &twelve;
    const Holder built(new RkCurveSurfaceTypesHolder(withEleven));
    const RkIwBrepPointer record(nullptr, withEleven, built);
    // This record has a table pointer in its parameters but no holder, which separates the two
    // sources of type information.
    const RkIwBrepPointer bare(nullptr, withEleven, Holder());

    EXPECT_TRUE(record.IsBuiltWith(withEleven, built)) << "the same holder";
    // The temporary holder is a different object with the same bytes, so the match can't come from
    // comparing pointers.
    EXPECT_TRUE(record.IsBuiltWith(withEleven, Holder(new RkCurveSurfaceTypesHolder(withEleven))))
        << "an equal holder";
    EXPECT_FALSE(record.IsBuiltWith(withEleven, Holder(new RkCurveSurfaceTypesHolder(withTwelve))))
        << "one extra byte";
    EXPECT_FALSE(record.IsBuiltWith(withEleven, Holder())) << "a request without a holder";
    EXPECT_TRUE(bare.IsBuiltWith(withEleven, Holder())) << "both without a holder";
    EXPECT_FALSE(bare.IsBuiltWith(withEleven, built)) << "a request with one";
    // The record's pointer says twelve now, yet the lists are what decide.
    EXPECT_TRUE(record.IsBuiltWith(withTwelve, built));
}

}  // namespace
