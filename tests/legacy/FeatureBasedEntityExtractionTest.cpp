// A feature-based entity's extraction (its result items' items, in order)
// and conversion (its items', sets through their members; a converted copy
// with deep copies of the trees), and the copy of the conversion options.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CsgExtractionTestSupport.h"
#include "base/RkReferenceOnTopoItem.h"
#include "base/RkTypeIds.h"
#include "geometry/RkExtractParameters.h"
#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/structure/RkBrepConversionOptions.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"

namespace {

using csgtest::Output;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using FeaturePtr = RkgCountedPtr<RkFeature>;

// Fixture for the tests that drive an entity through extraction and conversion; it adds nothing to
// its session base. The tests put probe items into the entity's lists, call the entity once, then
// compare what the probes noted about order, options and list sizes, so the entity's behaviour is
// checked from the item's side.
class FeatureBasedEntityExtraction : public palvex::test::SessionTest {};

// What the items of a test saw of their conversions.
struct ConversionLog {
    // The five vectors run in parallel: one `Convert` call appends one entry to each, so index i
    // describes the same call in all of them. A new vector must be filled in that same block of
    // `ProbeItem::Convert`.
    std::vector<const RkRepresentationItem*> converted;
    std::vector<std::uint8_t> field22;
    std::vector<std::uint32_t> field4;
    std::vector<std::uint32_t> faceReferences;
    std::vector<std::uint32_t> holders;
};

// A point whose extraction gives a shared item and one of its own, with a
// given status, and whose conversion is logged.
class ProbeItem : public RkPoint {
public:
    // Without a log the item converts silently, which is enough for the extraction test.
    ProbeItem(double x, ItemPtr sharedItem, std::uint32_t answer, ConversionLog* conversions = nullptr)
        : RkPoint(Point3(x, 0, 0)), shared(std::move(sharedItem)), status(answer), log(conversions) {}
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance, Output& output) override {
        (void)tolerance;
        // The item empties the list it is given. An entity that passed its own growing list to
        // each result item would keep just the last item's output, and the expected lists would
        // not match.
        output.size = 0;
        // One entry per call, so the length of the list shows how often the item was asked as well
        // as with which mode.
        modes.push_back(parameters.Mode);
        if (!shared.IsNull()) {
            output.Append(shared);
        }
        // The offset keeps an item's own output apart from the shared point: the probe at x = 1
        // gives 101, the one at 2 gives 102, and the shared item stays at 7.
        output.Append(ItemPtr(new RkPoint(Point3(GetPoint()->x + 100, 0, 0))));
        return status;
    }
    std::uint32_t Convert(const RkBrepConversionOptions& options,
                          RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& references,
                          RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& referenceHolders) override {
        if (log != nullptr) {
            log->converted.push_back(this);
            log->field22.push_back(options.approximationMode1);
            log->field4.push_back(options.approximationCount1);
            log->faceReferences.push_back(references.size);
            log->holders.push_back(referenceHolders.size);
        }
        // A failure on every call, logged or not, so that an entity which passed item results on
        // could not answer 0 in the conversion test.
        return 0xFFFFFFFFu;
    }

    ItemPtr shared;
    std::uint32_t status;
    // Borrowed, not owned: whoever creates the item must keep the log alive for as long as the
    // item may be converted.
    ConversionLog* log;
    std::vector<std::uint32_t> modes;
};

std::vector<double> Xs(const Output& output) {
    std::vector<double> xs;
    for (std::uint32_t i = 0; i < output.size; ++i) {
        const auto* point = dynamic_cast<const RkPoint*>(output.data[i].GetPointer());
        // -1.0 marks an entry that is no point or has no geometry. None of the expected lists
        // contains it, so a wrong kind of item shows up as a mismatch instead of a crash.
        xs.push_back(point != nullptr && point->GetPoint() != nullptr ? point->GetPoint()->x : -1.0);
    }
    return xs;
}

// Each row turns a list of statuses into result items. With {200, 0xFFFFFFFF, 0} the answer is
// 0xFFFFFFFF: a later failure replaces an earlier one, while a later success does not reset it.
TEST_F(FeatureBasedEntityExtraction, ResultItemsExtractInOrderAndTheLastFailureIsAnswered) {
    const ItemPtr shared(new RkPoint(Point3(7, 0, 0)));
    struct Row {
        const char* what;
        std::vector<std::uint32_t> statuses;
        std::uint32_t answer;
    };
    const Row rows[] = {
        {"all succeed", {0, 0}, 0},
        {"one lacks geometry", {0, 200, 0}, 200},
        {"the last failure is kept", {200, 0xFFFFFFFFu, 0}, 0xFFFFFFFFu},
        {"no result item", {}, 0},
    };
    for (const Row& row : rows) {
        const RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity());
        std::vector<ProbeItem*> results;
        std::vector<double> expected;
        for (std::size_t i = 0; i < row.statuses.size(); ++i) {
            auto* item = new ProbeItem(static_cast<double>(i + 1), shared, row.statuses[i]);
            // The returned index must equal i, which ties the order of extraction to the order of
            // adding. The raw pointer stays usable afterwards because the entity holds the item.
            ASSERT_EQ(entity->AddResultItem(ItemPtr(item), nullptr), i) << row.what;
            results.push_back(item);
            // Two values per result item, the shared point first: two items give 7, 101, 7, 102.
            expected.push_back(7);
            expected.push_back(static_cast<double>(i + 101));
        }
        // A reference item is never asked.
        auto* reference = new ProbeItem(50, ItemPtr(), 0);
        entity->AddReferenceItem(ItemPtr(reference), nullptr);

        Output output;
        // A leftover at x = -5 that no expected list contains. It matters most in the row without
        // result items, where just the entity itself can have emptied the list.
        output.Append(ItemPtr(new RkPoint(Point3(-5, 0, 0))));
        EXPECT_EQ(entity->Extract(csgtest::WithMode(2), 1e-6, output), row.answer) << row.what;
        EXPECT_EQ(Xs(output), expected) << row.what << ": emptied first, the shared item once per result";
        for (ProbeItem* item : results) {
            // A vector of exactly one 2 checks two things: the item was asked once, and the mode
            // reached it unchanged.
            EXPECT_EQ(item->modes, std::vector<std::uint32_t>{2}) << row.what << ": its own copy of the parameters";
        }
        EXPECT_TRUE(reference->modes.empty()) << row.what;
        // The shared item itself, once per result item that gave it.
        for (std::size_t i = 0; i < row.statuses.size(); ++i) {
            // Every result item contributes two entries, so its shared one sits at the even index
            // 2 * i. Comparing pointers tells the item itself from a copy at the same place.
            EXPECT_EQ(output.data[2 * i].GetPointer(), shared.GetPointer()) << row.what;
        }
    }
}

// An entity with a result set of two probes, one probe result, a probe
// reference item and a tree whose feature names the probe result as a face
// reference.
struct ConvertibleEntity {
    // Checks in here are `EXPECT` ones because the fatal `ASSERT` macros return from the function,
    // which a constructor does not allow.
    ConvertibleEntity() {
        auto* set = new RkSet();
        for (double x : {1.0, 2.0}) {
            // The set shares ownership of its members; the raw pointers kept in `members` serve
            // for comparing identities and are valid while the entity lives.
            auto* member = new ProbeItem(x, ItemPtr(), 0, &log);
            members.push_back(member);
            set->AddRepresentationItem(ItemPtr(member));
        }
        EXPECT_NE(entity->AddResultItem(ItemPtr(set), nullptr), 0xFFFFFFFFu);
        lone = new ProbeItem(3, ItemPtr(), 0, &log);
        EXPECT_NE(entity->AddResultItem(ItemPtr(lone), nullptr), 0xFFFFFFFFu);
        reference = new ProbeItem(4, ItemPtr(), 0, &log);
        entity->AddReferenceItem(ItemPtr(reference), nullptr);

        const FeaturePtr feature(new RkFeature());
        auto* face = new RkFeatureReferenceGeometry(ItemPtr(lone));
        // Kind and index make this a reference to a face of `lone`. It is the one face reference
        // the conversion test expects every item to be shown.
        face->TopologyReference.SetItemKind(kRkFaceType);
        face->TopologyReference.Indices().Append(0);
        EXPECT_NE(feature->AddResultReference(face), 0xFFFFFFFFu);
        auto* parameter = new RkFeatureParameterSingle(42);
        parameter->Feature = feature;
        // `AddFeature` takes the parameter over and stores a copy, so `parameter` must not be used
        // after this call. The stored one is reached through `FeatureParameters()`.
        EXPECT_NE(entity->AddFeature(parameter), 0xFFFFFFFFu);
        entity->SetName(u"Bracket");
    }

    // Declared before the entity and therefore destroyed after it, so the items' pointers into the
    // log stay valid for their whole life.
    ConversionLog log;
    RkgCountedPtr<RkOldFeatureBasedEntity> entity{new RkOldFeatureBasedEntity()};
    std::vector<ProbeItem*> members;
    ProbeItem* lone = nullptr;
    ProbeItem* reference = nullptr;
};

TEST_F(FeatureBasedEntityExtraction, ConvertHandsEveryItemTheOptionsWithItsModeAndTheTreesFaceReferences) {
    ConvertibleEntity source;
    RkBrepConversionOptions options;
    // A value set by the test, so that finding 77 in all four log entries shows the caller's
    // options reached each item.
    options.approximationCount1 = 77;
    RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>> callerReferences;
    RkgArray<RkgCountedPtr<RkgCountedObjectWithType>> holders;
    // One entry makes the caller's list recognisable: the items log its size, and a fresh empty
    // list would be logged as 0.
    holders.Append(RkgCountedPtr<RkgCountedObjectWithType>(new RkPoint(Point3(0, 0, 0))));
    // The items answer failure: the entity does not look.
    EXPECT_EQ(source.entity->Convert(options, callerReferences, holders), 0u);
    const std::vector<const RkRepresentationItem*> expected = {source.members[0], source.members[1], source.lone,
                                                               source.reference};
    EXPECT_EQ(source.log.converted, expected) << "the set's members, not the set; then the reference item";
    // The items see mode 1 although the caller's options still hold 0 after the call, so the
    // entity must set the mode on options of its own.
    EXPECT_EQ(source.log.field22, std::vector<std::uint8_t>(4, 1));
    EXPECT_EQ(source.log.field4, std::vector<std::uint32_t>(4, 77));
    EXPECT_EQ(source.log.faceReferences, std::vector<std::uint32_t>(4, 1)) << "the tree's one face reference";
    EXPECT_EQ(source.log.holders, std::vector<std::uint32_t>(4, 1)) << "the caller's list passed on";
    EXPECT_EQ(options.approximationMode1, 0u) << "the caller's options are not changed";
    // The face reference lives on in its feature, unpinned.
    const RkFeature& feature = *source.entity->FeatureParameters().data[0]->GetFirstFeature();
    // The topology reference is a member inside the reference geometry, not a separate heap
    // object. The items were given counted pointers to it, and a count back at 0 shows that all of
    // them let go without ending its life.
    EXPECT_EQ(feature.ResultReferences.data[0]->TopologyReference.GetReferenceCount(), 0u);
}

TEST_F(FeatureBasedEntityExtraction, ACreatedConversionHasDeepCopiesOfTheTreesAndNoItems) {
    ConvertibleEntity source;
    RkBrepConversionOptions options;
    RkOldFeatureBasedEntity* made = nullptr;
    ASSERT_EQ(source.entity->CreateConverted(options, made), 0u);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetReferenceCount(), 0u) << "handed out for the caller to hold";
    // The object arrives with a count of 0, so this pointer becomes its first holder and frees it
    // when the test ends, also when a later `ASSERT` returns early.
    const RkgCountedPtr<RkOldFeatureBasedEntity> converted(made);
    EXPECT_EQ(converted->ResultItems().size, 0u);
    EXPECT_EQ(converted->ReferenceItems().size, 0u);
    EXPECT_EQ(csgtest::NameOf(*converted), u"Bracket");
    // The name is equal but the record is not shared, so changing the base data of one entity
    // leaves the other alone.
    EXPECT_NE(converted->GetSpecificBaseData(), source.entity->GetSpecificBaseData());
    // Fatal on purpose: the loop below uses one index for both lists.
    ASSERT_EQ(converted->FeatureParameters().size, source.entity->FeatureParameters().size);
    for (std::uint32_t i = 0; i < converted->FeatureParameters().size; ++i) {
        const RkFeatureParameter* copy = converted->FeatureParameters().data[i].Get();
        const RkFeatureParameter* original = source.entity->FeatureParameters().data[i].Get();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, original);
        EXPECT_EQ(copy->GetType(), original->GetType());
        EXPECT_EQ(copy->ModuleData, 42u);
        const RkFeature* feature = copy->GetFirstFeature();
        ASSERT_NE(feature, nullptr);
        EXPECT_NE(feature, original->GetFirstFeature()) << "a deep copy";
        // `Find` answers -1 for an address that is not among the owners. The copied feature must
        // list the new entity, and the source's feature must not.
        EXPECT_NE(feature->Owners.Find(made), -1) << "registered with the new entity";
        EXPECT_EQ(original->GetFirstFeature()->Owners.Find(made), -1) << "the source's tree is not";
    }
    // The items moved nowhere and were not converted.
    EXPECT_EQ(source.entity->ResultItems().size, 2u);
    // An empty log means that no item's `Convert` ran, in contrast to `Convert` on the entity,
    // which reaches all four probes.
    EXPECT_TRUE(source.log.converted.empty());
}

TEST(BrepConversionOptions, ACopyCopiesEveryFieldAndSharesTheTables) {
    const RkgArray<std::uint8_t> table1, table2, table3;
    RkBrepConversionOptions options;
    // Each field gets a value of its own, so a copy that skips a field or swaps two is noticed.
    // The numbers 19 to 21 are left out where the three table pointers sit.
    options.continueOnKitFailure = 1;
    options.approximationFlag1 = 2;
    options.approximationFlag2 = 3;
    options.approximationCount1 = 4;
    options.approximationCount2 = 5;
    options.tolerance = 6.5;
    options.updateUVDomains = 7;
    options.continueOnConversionError = 8;
    options.createUVCurves = 9;
    options.rebuildThroughKitIfFlagged = 10;
    options.forceKitRebuild = 11;
    options.reserved = 12;
    options.repairUVCurvesThroughKit = 13;
    options.computeUVCurves = 14;
    options.unitScale = 15.5;
    options.targetScale = 16.5;
    options.unitizeUVDomains = 17;
    options.unshareGeometry = 18;
    options.typeTable1 = &table1;
    options.typeTable2 = &table2;
    options.typeTable3 = &table3;
    options.approximationMode1 = 22;
    options.approximationMode2 = 23;
    options.forceParametrisation = 24;
    const RkBrepConversionOptions copy(options);
    // Converting to double puts integer and floating fields into one vector; all the values used
    // are exact in a double. A field added here needs its value at the same position in
    // `expected`.
    const std::vector<double> fields = {
        double(copy.continueOnKitFailure), double(copy.approximationFlag1), double(copy.approximationFlag2),
        double(copy.approximationCount1), double(copy.approximationCount2), copy.tolerance,
        double(copy.updateUVDomains), double(copy.continueOnConversionError), double(copy.createUVCurves),
        double(copy.rebuildThroughKitIfFlagged), double(copy.forceKitRebuild), double(copy.reserved),
        double(copy.repairUVCurvesThroughKit), double(copy.computeUVCurves), copy.unitScale, copy.targetScale,
        double(copy.unitizeUVDomains), double(copy.unshareGeometry), double(copy.approximationMode1),
        double(copy.approximationMode2), double(copy.forceParametrisation)};
    const std::vector<double> expected = {1, 2, 3, 4, 5, 6.5, 7, 8, 9, 10, 11, 12, 13, 14, 15.5, 16.5, 17, 18, 22, 23, 24};
    EXPECT_EQ(fields, expected);
    // The tables are the caller's: copied as pointers, not duplicated.
    EXPECT_EQ(copy.typeTable1, &table1);
    EXPECT_EQ(copy.typeTable2, &table2);
    EXPECT_EQ(copy.typeTable3, &table3);
}

}  // namespace
