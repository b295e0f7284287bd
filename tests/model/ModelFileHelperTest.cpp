#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkPointerAttribute.h"
#include "session/RkSessionGlobals.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/ModelFixture.h"
#include "model/ProductStructureTestItems.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "model/structure/RkModelFileHelper.h"
#include "geometry/references/RkStepEntityReference.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/RepresentationTestItems.h"
#include "support/SessionTest.h"
#include "visual/drawing/RkDrawing.h"

namespace {

using Helper = RkModelFileHelper;
using palvex::test::Annotate;
using palvex::test::BreakLinks;
using palvex::test::ExpectNoVisitMarks;
using palvex::test::ItemPtr;
using palvex::test::ModelFixture;
using palvex::test::Occurrence;
using palvex::test::OccurrencePtr;
using palvex::test::Part;
using palvex::test::PartPtr;
using palvex::test::Record;
using palvex::test::Son;
using palvex::test::Translation;
using palvex::test::ViewWithParameters;

constexpr std::uint32_t kPolyWire = 1000069;
constexpr std::uint32_t kDirection = 1000064;
constexpr std::uint32_t kPlane = 1000055;
constexpr std::uint32_t kNoKind = 0;

// Stands for item classes that come later: answers a kind id and, when
// given one, an own box.
class KindItem : public palvex::test::ProbeItem {
public:
    explicit KindItem(std::uint32_t kindId, const double* ownBox = nullptr) : kind(kindId) {
        if (ownBox != nullptr) {
            hasBox = true;
            for (int index = 0; index < 6; ++index) {
                box[index] = ownBox[index];
            }
        }
    }
    bool IsOfType(std::uint32_t type) const override {
        return (kind != kNoKind && type == kind) || ProbeItem::IsOfType(type);
    }
    std::uint32_t ComputeBoundingBox(double out[6], std::uint8_t /*flag*/) override {
        if (!hasBox) {
            return 0xFFFFFFFF;
        }
        for (int index = 0; index < 6; ++index) {
            out[index] = box[index];
        }
        return 0;
    }

private:
    std::uint32_t kind;
    bool hasBox = false;
    double box[6] = {};
};

ItemPtr Kind(std::uint32_t kind, const double* box = nullptr) { return ItemPtr(new KindItem(kind, box)); }

using palvex::test::BrepOfSource;
using palvex::test::CurveWithPoints;
using palvex::test::PolyFrom;

ItemPtr Curve() { return ItemPtr(new RkCurve); }
ItemPtr Point() { return ItemPtr(new RkPoint(Point3(1, 2, 3))); }
ItemPtr CurveWithBox(double length) {
    return ItemPtr(new palvex::test::BoxedCurve(Box3(Point3(0, 0, 0), Point3(length, 0, 0))));
}

// Only bit 0 tells: the other bits are set the other way round.
void SetShown(RkRepresentationItem& item, bool shown) {
    item.SetSpecificBaseData(new RkSpecificBaseData());
    constexpr std::uint16_t kOtherBits = 0xFFFE;
    item.GetSpecificBaseData()->SetBehaviour(shown ? RkGraphics::kShowBit : kOtherBits);
}

RkModellerAttribute Titled(const RkWChar* title) {
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(title));
    return attribute;
}

struct OptionCase {
    const char* name;
    std::uint8_t hidden;
    std::uint8_t construction;
    std::uint32_t pmi;
    std::uint8_t attributes;
    std::uint32_t conversion;
    std::uint8_t recentre;
    std::vector<std::uint32_t> types;
    std::uint8_t excludes;
    std::uint32_t expected;
};

using SessionOptions = palvex::test::SessionTest;

TEST_F(SessionOptions, DefaultReadOptionsRemoveHiddenItemsOnly) {
    const RkReadParameters* parameters = palvex::detail::DefaultReadParameters();
    ASSERT_NE(parameters, nullptr);
    Helper helper;
    helper.SetOptionsFromReadParameters(parameters->StandardOptions);
    EXPECT_EQ(helper.GetOptions(), Helper::RemoveHidden);
}

TEST(RkModelFileHelper, OptionWordFollowsTheReadOptions) {
    const OptionCase cases[] = {
        {"all on", 1, 1, 2, 1, 0, 0, {}, 1, 0x0},
        {"hidden off", 0, 1, 2, 1, 0, 0, {}, 1, 0x1},
        {"markups off", 1, 1, 0, 1, 0, 0, {}, 1, 0x20},
        {"all four off", 0, 0, 0, 0, 0, 0, {}, 1, 0xA9},
        {"curves and solids excluded", 1, 1, 2, 1, 0, 0, {1000052, 1000025}, 1, 0x42},
        {"curves and solids included", 1, 1, 2, 1, 0, 0, {1000052, 1000025}, 0, 0x0},
        {"surfaces excluded", 1, 1, 2, 1, 0, 0, {1000053}, 1, 0x4},
        {"other type excluded", 1, 1, 2, 1, 0, 0, {1000601}, 1, 0x0},
        {"conversion 2", 1, 1, 2, 1, 2, 0, {}, 1, 0x400},
        {"conversion 5", 1, 1, 2, 1, 5, 0, {}, 1, 0xA00},
        {"recentre", 1, 1, 2, 1, 0, 1, {}, 1, 0x100},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        StandardReadOptions options;
        options.HiddenObjects = c.hidden;
        options.ConstructionAndReferences = c.construction;
        options.PMI3D = c.pmi;
        options.Attributes = c.attributes;
        options.OptionNumber2 = c.conversion;
        options.OptionFlag4 = c.recentre;
        options.FilterExcludes = c.excludes;
        for (std::uint32_t type : c.types) {
            options.FilteredTypes.Append(type);
        }
        // A word set before is replaced.
        Helper helper(nullptr, 0xFFFFFFFF);
        helper.SetOptionsFromReadParameters(options);
        EXPECT_EQ(helper.GetOptions(), c.expected);
    }
}

TEST(RkModelFileHelper, ZeroWordChangesNothing) {
    ModelFixture model;
    PartPtr part = Part();
    ItemPtr curve = Curve();
    SetShown(*curve, false);
    part->AddRepresentationItem(curve, false);
    AddModellerAttribute(curve.GetPointer(), Titled(u"Density"));
    RkgCountedPtr<RkMarkup> markup(new RkMarkup);
    Annotate(*part, markup);
    part->AddView(RkgCountedPtr<RkView>(new RkView));
    part->AddDrawing(RkgCountedPtr<RkDrawing>(new RkDrawing));
    RkCartesianTransformation3d* location = Translation(100, 0, 0);
    OccurrencePtr root = model.Root(part, location);
    OccurrencePtr bare = model.Root(nullptr);
    const std::uint32_t partCount = part->GetReferenceCount();
    const std::uint32_t curveCount = curve->GetReferenceCount();
    const std::uint32_t markupCount = markup->GetReferenceCount();

    EXPECT_EQ(model.Apply(0), 0u);
    EXPECT_EQ(part->RepresentationItems().size, 1u);
    EXPECT_EQ(part->AnnotationEntities().size, 1u);
    EXPECT_EQ(part->Views().size, 1u);
    EXPECT_EQ(part->Drawings().size, 1u);
    EXPECT_EQ(root->Location().Get(), location);
    EXPECT_EQ(bare->Location().Get(), nullptr);
    EXPECT_NE(curve->GetModellerAttributes(), nullptr);
    EXPECT_EQ(part->GetReferenceCount(), partCount);
    EXPECT_EQ(curve->GetReferenceCount(), curveCount);
    EXPECT_EQ(markup->GetReferenceCount(), markupCount);
    EXPECT_EQ(Helper(nullptr, 0).ApplyOptions(), 0u);
}

TEST(RkModelFileHelper, WordWithoutModelFileRaises) {
    Helper helper(nullptr, Helper::RemoveHidden);
    EXPECT_THROW(helper.ApplyOptions(), RkStrongAssertFailed);
}

TEST(RkModelFileHelper, PlaceholdersDoNothing) {
    Helper helper(nullptr, 0x3);
    EXPECT_EQ(helper.ReservedOperation(), 0xFFFFFFFFu);
    EXPECT_EQ(helper.ReservedOperation(nullptr, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(helper.GetOptions(), 0x3u);
}

TEST(CollectPartDefinitionRecords, SharedPartGetsOneRecordWithEveryUse) {
    ModelFixture model;
    PartPtr shared = Part();
    PartPtr other = Part();
    OccurrencePtr first = model.Root(other);
    OccurrencePtr firstUse = Son(first, shared);
    OccurrencePtr second = model.Root(nullptr);
    OccurrencePtr secondUse = Son(second, shared);
    const std::uint32_t sharedCount = shared->GetReferenceCount();

    Helper helper(model.file.GetPointer(), Helper::RemoveHidden);
    {
        RkPartDefinitionRecordList records;
        RkViewList views;
        EXPECT_EQ(CollectPartDefinitionRecords(helper, records, views), 0u);
        ASSERT_EQ(records.size, 2u);
        EXPECT_EQ(records[0].partDefinition.GetPointer(), other.GetPointer());
        const RkPartDefinitionRecord& record = records[1];
        EXPECT_EQ(record.partDefinition.GetPointer(), shared.GetPointer());
        EXPECT_EQ(record.owner, &helper);
        ASSERT_EQ(record.occurrences.size, 2u);
        EXPECT_EQ(record.occurrences[0].GetPointer(), firstUse.GetPointer());
        EXPECT_EQ(record.occurrences[1].GetPointer(), secondUse.GetPointer());
        EXPECT_EQ(shared->GetReferenceCount(), sharedCount + 1);
        EXPECT_EQ(views.size, 0u);
    }
    EXPECT_EQ(shared->GetReferenceCount(), sharedCount);
}

TEST(RkPartDefinitionRecord, CopiesShareThePartAndTheListedObjects) {
    const RkPartDefinitionRecord empty;
    EXPECT_EQ(empty.partDefinition.GetPointer(), nullptr);
    EXPECT_EQ(empty.owner, nullptr);
    EXPECT_EQ(empty.occurrences.size + empty.removedEntities.size, 0u);
    EXPECT_GT(empty.box.min.x, empty.box.max.x);

    Helper helper;
    PartPtr part = Part();
    OccurrencePtr occurrence = Occurrence();
    ItemPtr removed = Curve();
    const std::uint32_t before[] = {part->GetReferenceCount(), occurrence->GetReferenceCount(),
                                    removed->GetReferenceCount()};
    {
        RkPartDefinitionRecordList records;
        RkPartDefinitionRecord record(part, &helper);
        record.occurrences.Append(occurrence);
        record.AddRemovedEntity(removed.GetPointer());
        record.AddRemovedEntity(removed.GetPointer());
        record.box = Box3(Point3(1, 2, 3), Point3(4, 5, 6));
        // Enough copies to move the list's storage more than once.
        for (int copy = 0; copy < 12; ++copy) {
            records.Append(record);
        }
        const RkPartDefinitionRecord& last = records[11];
        EXPECT_EQ(last.partDefinition.GetPointer(), part.GetPointer());
        EXPECT_EQ(last.owner, &helper);
        ASSERT_EQ(last.occurrences.size, 1u);
        EXPECT_EQ(last.occurrences[0].GetPointer(), occurrence.GetPointer());
        ASSERT_EQ(last.removedEntities.size, 1u);
        EXPECT_EQ(last.removedEntities[0].GetPointer(), removed.GetPointer());
        EXPECT_EQ(last.box.max.z, 6.0);
        EXPECT_EQ(part->GetReferenceCount(), before[0] + 13);
        EXPECT_EQ(occurrence->GetReferenceCount(), before[1] + 13);
        EXPECT_EQ(removed->GetReferenceCount(), before[2] + 13);
    }
    EXPECT_EQ(part->GetReferenceCount(), before[0]);
    EXPECT_EQ(occurrence->GetReferenceCount(), before[1]);
    EXPECT_EQ(removed->GetReferenceCount(), before[2]);
}

TEST(CollectPartDefinitionRecords, RecentringGathersFlaggedViewsOnly) {
    ModelFixture model;
    PartPtr part = Part();
    OccurrencePtr bare = model.Root(nullptr);
    RkgCountedPtr<RkView> flagged = ViewWithParameters(true);
    bare->AddView(flagged);
    bare->AddView(ViewWithParameters(false));
    bare->AddView(RkgCountedPtr<RkView>(new RkView));
    model.Root(part);
    RkgCountedPtr<RkView> partView = ViewWithParameters(true);
    part->AddView(partView);
    part->AddView(ViewWithParameters(false));

    const struct {
        std::uint32_t options;
        std::uint32_t views;
    } cases[] = {{Helper::RecentreModel, 2}, {Helper::RemoveHidden, 0}};
    for (const auto& c : cases) {
        Helper helper(model.file.GetPointer(), c.options);
        RkPartDefinitionRecordList records;
        RkViewList views;
        CollectPartDefinitionRecords(helper, records, views);
        EXPECT_EQ(records.size, 1u);
        ASSERT_EQ(views.size, c.views);
        if (c.views == 2) {
            EXPECT_EQ(views[0].GetPointer(), flagged.GetPointer());
            EXPECT_EQ(views[1].GetPointer(), partView.GetPointer());
        }
    }
}

class FilterTest : public ::testing::Test {
protected:
    // A record of a new part, filtered by these options.
    RkPartDefinitionRecord RecordWith(std::uint32_t options) {
        helper.SetOptions(options);
        return Record(helper);
    }
    bool Leaves(std::uint32_t options, const ItemPtr& item) {
        RkPartDefinitionRecord record = RecordWith(options);
        const bool leaves = FilterRepresentationItem(record, item.GetPointer());
        const bool listed = record.removedEntities.Find(RkgCountedPtr<RkPRCAllBase>(item.GetPointer())) >= 0;
        EXPECT_EQ(listed, leaves);
        return leaves;
    }
    Helper helper;
};

TEST_F(FilterTest, ItemsLeaveByKindAndOption) {
    ItemPtr hidden = Kind(kNoKind);
    SetShown(*hidden, false);
    ItemPtr hiddenCurve = Curve();
    SetShown(*hiddenCurve, false);
    ItemPtr shown = Kind(kNoKind);
    SetShown(*shown, true);
    const struct {
        const char* name;
        std::uint32_t options;
        ItemPtr item;
        bool leaves;
    } cases[] = {
        {"hidden", Helper::RemoveHidden, hidden, true},
        {"hidden kept without the option", Helper::RemoveWireframe, hidden, false},
        {"hidden curve kept without the option", Helper::RemoveSurfaces | Helper::RemoveSolids, hiddenCurve, false},
        {"shown", Helper::RemoveHidden, shown, false},
        {"no base data", Helper::RemoveHidden, Kind(kNoKind), false},
        {"point", Helper::RemoveWireframe, Point(), true},
        {"point set", Helper::RemoveWireframe, ItemPtr(new RkPointSet), true},
        {"curve", Helper::RemoveWireframe, Curve(), true},
        {"curve kept", Helper::RemoveSurfaces | Helper::RemoveSolids, Curve(), false},
        {"poly wire", Helper::RemoveWireframe, Kind(kPolyWire), true},
        {"B-rep model kept by wireframe", Helper::RemoveWireframe, BrepOfSource(1000026), false},
        {"markup item", Helper::RemoveMarkups, Kind(1000601), true},
        {"markup item kept", Helper::RemoveWireframe, Kind(1000601), false},
        {"direction", Helper::RemoveConstruction, Kind(kDirection), true},
        {"coordinate system", Helper::RemoveConstruction, ItemPtr(new RkCoordinateSystem), true},
        {"plane", Helper::RemoveConstruction, Kind(kPlane), true},
        {"plane kept", Helper::RemoveWireframe, Kind(kPlane), false},
        {"curve box at the limit", Helper::RemoveConstruction, CurveWithBox(24690.0), false},
        {"curve box past the limit", Helper::RemoveConstruction, CurveWithBox(24690.5), true},
        {"curve points at the limit", Helper::RemoveConstruction, CurveWithPoints({0, 0, 0, 24690, 0, 0}), false},
        {"curve points past the limit", Helper::RemoveConstruction, CurveWithPoints({0, 0, 0, 24690.5, 0, 0}),
         true},
        {"curve without box or points", Helper::RemoveConstruction, CurveWithPoints({}, false), false},
        {"curve tessellation without coordinates", Helper::RemoveConstruction, CurveWithPoints({}), false},
        {"untrimmed surface model", Helper::RemoveSurfaces, BrepOfSource(1000057), true},
        {"trimmed surface model", Helper::RemoveSurfaces, BrepOfSource(1000058), true},
        {"shell model", Helper::RemoveSurfaces, BrepOfSource(1000028), true},
        {"solid model kept by surfaces", Helper::RemoveSurfaces, BrepOfSource(1000026), false},
        {"solid model", Helper::RemoveSolids, BrepOfSource(1000026), true},
        {"shell model kept by solids", Helper::RemoveSolids, BrepOfSource(1000028), false},
        {"model of no shape class", Helper::RemoveSurfaces | Helper::RemoveSolids, BrepOfSource(0), false},
        {"faceted surface", Helper::RemoveSurfaces, PolyFrom(1000030), true},
        {"faceted surface kept by solids", Helper::RemoveSolids, PolyFrom(1000030), false},
        {"faceted solid", Helper::RemoveSolids, PolyFrom(1000029), true},
        {"faceted csg solid", Helper::RemoveSolids, PolyFrom(1000139), true},
        {"faceted solid kept by surfaces", Helper::RemoveSurfaces, PolyFrom(1000029), false},
        {"poly model of no source", Helper::RemoveSurfaces | Helper::RemoveSolids, PolyFrom(0), false},
        {"other kind", 0x1FF, Kind(kNoKind), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Leaves(c.options, c.item), c.leaves);
    }
}

RkgCountedPtr<RkGeometricSet> SetOfPointsAndCurves() {
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet);
    set->Points().Append(Point());
    set->Curves().Append(Curve());
    set->Curves().Append(Curve());
    return set;
}

TEST_F(FilterTest, EmptiedGeometricSetLeavesUnlessItHasAttributes) {
    for (const bool withAttribute : {false, true}) {
        SCOPED_TRACE(withAttribute);
        RkgCountedPtr<RkGeometricSet> set = SetOfPointsAndCurves();
        std::vector<RkRepresentationItem*> members = {set->Points()[0].GetPointer(), set->Curves()[0].GetPointer(),
                                                      set->Curves()[1].GetPointer()};
        if (withAttribute) {
            AddModellerAttribute(set.GetPointer(), Titled(u"Density"));
        }
        RkPartDefinitionRecord record = RecordWith(Helper::RemoveWireframe);
        EXPECT_EQ(FilterRepresentationItem(record, set.GetPointer()), !withAttribute);
        EXPECT_EQ(set->Points().capacity, 0u);
        EXPECT_EQ(set->Curves().capacity, 0u);
        for (RkRepresentationItem* member : members) {
            EXPECT_GE(record.removedEntities.Find(RkgCountedPtr<RkPRCAllBase>(member)), 0);
        }
        EXPECT_EQ(record.removedEntities.size, withAttribute ? 3u : 4u);
    }
}

TEST_F(FilterTest, HiddenOnlyMemberTakesItsSetAlong) {
    for (const bool withAttribute : {false, true}) {
        SCOPED_TRACE(withAttribute);
        RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet);
        ItemPtr member = Kind(kNoKind);
        SetShown(*member, false);
        set->Entities().Append(member);
        if (withAttribute) {
            AddModellerAttribute(set.GetPointer(), Titled(u"Density"));
        }
        RkPartDefinitionRecord record = RecordWith(Helper::RemoveHidden);
        EXPECT_EQ(FilterRepresentationItem(record, set.GetPointer()), !withAttribute);
        EXPECT_EQ(set->Entities().size, 0u);
        ASSERT_EQ(record.removedEntities.size, withAttribute ? 1u : 2u);
        EXPECT_EQ(record.removedEntities[0].GetPointer(), member.GetPointer());
    }
}

ItemPtr Hidden(const ItemPtr& item) {
    SetShown(*item, false);
    return item;
}

TEST_F(FilterTest, SetLeavesOnceItsMembersHaveLeft) {
    const struct {
        const char* name;
        std::uint32_t options;
        std::vector<ItemPtr> members;
        std::vector<bool> memberLeaves;
        bool withAttribute;
        bool setLeaves;
    } cases[] = {
        {"wireframe empties it", Helper::RemoveWireframe, {Point(), Curve(), Point()}, {true, true, true}, false, true},
        {"attribute keeps it empty", Helper::RemoveWireframe, {Point(), Curve()}, {true, true}, true, false},
        {"kept member keeps it",
         Helper::RemoveWireframe,
         {Curve(), BrepOfSource(1000026), Point()},
         {true, false, true},
         false,
         false},
        {"hidden only member", Helper::RemoveHidden, {Hidden(Kind(kNoKind))}, {true}, false, true},
        {"hidden only member, attribute", Helper::RemoveHidden, {Hidden(Kind(kNoKind))}, {true}, true, false},
        {"nothing to remove", Helper::RemoveHidden, {Curve()}, {false}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkSet> set(new RkSet);
        for (const ItemPtr& member : c.members) {
            set->AddItem(member.GetPointer());
        }
        if (c.withAttribute) {
            AddModellerAttribute(set.GetPointer(), Titled(u"Density"));
        }
        RkPartDefinitionRecord record = RecordWith(c.options);
        EXPECT_EQ(FilterRepresentationItem(record, set.GetPointer()), c.setLeaves);

        std::vector<RkPRCAllBase*> removed;
        std::vector<RkRepresentationItem*> kept;
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            if (c.memberLeaves[i]) {
                removed.push_back(c.members[i].GetPointer());
            } else {
                kept.push_back(c.members[i].GetPointer());
            }
        }
        if (c.setLeaves) {
            removed.push_back(set.GetPointer());
        }
        ASSERT_EQ(record.removedEntities.size, removed.size());
        for (std::size_t i = 0; i < removed.size(); ++i) {
            EXPECT_EQ(record.removedEntities[static_cast<std::int32_t>(i)].GetPointer(), removed[i]) << i;
        }
        ASSERT_EQ(set->Items().size, kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(set->Items()[static_cast<std::int32_t>(i)].GetPointer(), kept[i]) << i;
        }
    }
}

TEST_F(FilterTest, PointListIsNotFilteredMemberByMember) {
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet);
    ItemPtr point = Hidden(Point());
    set->Points().Append(point);
    ItemPtr curve = Hidden(Curve());
    set->Curves().Append(curve);
    RkPartDefinitionRecord record = RecordWith(Helper::RemoveHidden);
    EXPECT_FALSE(FilterRepresentationItem(record, set.GetPointer()));
    ASSERT_EQ(set->Points().size, 1u);
    EXPECT_EQ(set->Points()[0].GetPointer(), point.GetPointer());
    EXPECT_EQ(set->Curves().size, 0u);
    ASSERT_EQ(record.removedEntities.size, 1u);
    EXPECT_EQ(record.removedEntities[0].GetPointer(), curve.GetPointer());
}

TEST_F(FilterTest, NestedSetsLeaveInnermostFirst) {
    RkgCountedPtr<RkSet> outer(new RkSet);
    RkgCountedPtr<RkSet> inner(new RkSet);
    ItemPtr curve = Curve();
    inner->AddItem(curve.GetPointer());
    outer->AddItem(inner.GetPointer());
    RkPartDefinitionRecord record = RecordWith(Helper::RemoveWireframe);
    EXPECT_TRUE(FilterRepresentationItem(record, outer.GetPointer()));
    const RkPRCAllBase* expected[] = {curve.GetPointer(), inner.GetPointer(), outer.GetPointer()};
    ASSERT_EQ(record.removedEntities.size, 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(record.removedEntities[i].GetPointer(), expected[i]) << i;
    }
}

TEST_F(FilterTest, DamagedSetsRaiseAndLeaveNoMark) {
    RkgCountedPtr<RkGeometricSet> looped(new RkGeometricSet);
    looped->Entities().Append(ItemPtr(looped.GetPointer()));
    RkgCountedPtr<RkGeometricSet> holed(new RkGeometricSet);
    holed->Entities().Append(ItemPtr());
    for (RkGeometricSet* set : {looped.GetPointer(), holed.GetPointer()}) {
        RkPartDefinitionRecord record = RecordWith(Helper::RemoveHidden);
        EXPECT_THROW(FilterRepresentationItem(record, set), RkStrongAssertFailed);
        ExpectNoVisitMarks({set});
    }
    looped->Entities().Clear();
}

TEST(RkModelFileHelper, SetHoldingItselfRaisesOutOfApplyOptions) {
    ModelFixture model;
    PartPtr part = Part();
    RkgCountedPtr<RkGeometricSet> looped(new RkGeometricSet);
    looped->Entities().Append(ItemPtr(looped.GetPointer()));
    part->AddRepresentationItem(ItemPtr(looped.GetPointer()), false);
    OccurrencePtr root = model.Root(part);
    EXPECT_THROW(model.Apply(Helper::RemoveHidden), RkStrongAssertFailed);
    ExpectNoVisitMarks({root.GetPointer(), part.GetPointer(), looped.GetPointer()});
    EXPECT_EQ(part->RepresentationItems().size, 1u);
    looped->Entities().Clear();
}

TEST(RkModelFileHelper, DamagedPlainSetsRaiseOutOfApplyOptions) {
    for (const bool looped : {true, false}) {
        SCOPED_TRACE(looped ? "set holding itself" : "null member");
        ModelFixture model;
        PartPtr part = Part();
        RkgCountedPtr<RkSet> set(new RkSet);
        set->AddItem(new RkCurve);
        if (looped) {
            set->AddItem(set.GetPointer());
        } else {
            set->Items().Append(ItemPtr());
        }
        part->AddRepresentationItem(ItemPtr(set.GetPointer()), false);
        OccurrencePtr root = model.Root(part);
        EXPECT_THROW(model.Apply(Helper::RemoveHidden), RkStrongAssertFailed);
        ExpectNoVisitMarks({root.GetPointer(), part.GetPointer(), set.GetPointer()});
        set->Items().Clear();
    }
}

TEST(RkModelFileHelper, NullSonRaisesOutOfApplyOptions) {
    ModelFixture model;
    OccurrencePtr root = model.Root(Part());
    OccurrencePtr son = Son(root, Part());
    son->GetEffectiveSons().Append(OccurrencePtr());
    EXPECT_THROW(model.Apply(Helper::RemoveHidden | Helper::RecentreModel), RkStrongAssertFailed);
    ExpectNoVisitMarks({root.GetPointer(), son.GetPointer()});
    BreakLinks({son});
}

TEST(RkModelFileHelper, ConversionRequestLeavesItemsAsTheyAre) {
    for (const std::uint32_t request : {0x200u, 0x400u, 0x600u}) {
        SCOPED_TRACE(request);
        ModelFixture model;
        PartPtr part = Part();
        ItemPtr solid = BrepOfSource(1000026);
        ItemPtr surface = BrepOfSource(1000057);
        RkgCountedPtr<RkSet> set(new RkSet);
        set->AddItem(solid.GetPointer());
        set->AddItem(new RkCurve);
        ItemPtr curve = set->Items()[1];
        part->AddRepresentationItem(ItemPtr(set.GetPointer()), false);
        part->AddRepresentationItem(surface, false);
        model.Root(part);
        const std::uint32_t counts[] = {solid->GetReferenceCount(), surface->GetReferenceCount(),
                                        set->GetReferenceCount(), curve->GetReferenceCount()};

        EXPECT_EQ(model.Apply(request), 0u);
        ASSERT_EQ(part->RepresentationItems().size, 2u);
        EXPECT_EQ(part->RepresentationItems()[0].GetPointer(), set.GetPointer());
        EXPECT_EQ(part->RepresentationItems()[1].GetPointer(), surface.GetPointer());
        ASSERT_EQ(set->Items().size, 2u);
        EXPECT_EQ(set->Items()[0].GetPointer(), solid.GetPointer());
        EXPECT_EQ(set->Items()[1].GetPointer(), curve.GetPointer());
        const std::uint32_t after[] = {solid->GetReferenceCount(), surface->GetReferenceCount(),
                                       set->GetReferenceCount(), curve->GetReferenceCount()};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(after[i], counts[i]) << i;
        }
    }
}

// A concrete entry with a chosen key and second flag.
RkgAdditionalData* Entry(std::uint32_t key, std::uint8_t second) {
    return new RkPointerAttribute(key, nullptr, 1, second);
}

RkArrayOfModellerAttributes* AttributesTitled(std::initializer_list<const RkWChar*> titles) {
    auto* array = new RkArrayOfModellerAttributes;
    for (const RkWChar* title : titles) {
        array->attributes.Append(Titled(title));
    }
    return array;
}

TEST(StripNonReservedAttributes, KeepsReservedAndWorkingEntries) {
    RkStep object;
    object.AddAdditionalData(Entry(201, 1));
    object.AddAdditionalData(Entry(10500, 1));
    object.AddAdditionalData(Entry(10503, 0));
    object.AddAdditionalData(Entry(10000, 1));
    object.AddAdditionalData(AttributesTitled(
        {u"__PRC_RESERVED_ATTRIBUTE_PRCInternalVersion", u"Density", u"", u"x__PRC_RESERVED_ATTRIBUTE"}));
    StripNonReservedAttributes(&object);

    const RkgAdditionalDataList* list = object.AdditionalDataList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size, 3u);
    EXPECT_EQ((*list)[0]->GetKey(), 10503u);
    EXPECT_EQ((*list)[1]->GetKey(), 10000u);
    EXPECT_EQ((*list)[2]->GetKey(), 11000u);
    const auto& kept = static_cast<const RkArrayOfModellerAttributes&>(*(*list)[2]).attributes;
    ASSERT_EQ(kept.size, 1u);
    EXPECT_EQ(kept[0].GetTitle().Compare(u"__PRC_RESERVED_ATTRIBUTE_PRCInternalVersion"), 0);
}

TEST(StripNonReservedAttributes, EmptiedListLeavesTheObject) {
    RkStep object;
    object.AddAdditionalData(Entry(10501, 1));
    object.AddAdditionalData(AttributesTitled({u"Density", u"Mass"}));
    StripNonReservedAttributes(&object);
    EXPECT_EQ(object.AdditionalDataList(), nullptr);
}

TEST(StripNonReservedAttributes, ReservedOnlyAttributesStayAsTheyAre) {
    RkStep object;
    RkArrayOfModellerAttributes* array =
        AttributesTitled({u"__PRC_RESERVED_ATTRIBUTE_PRCInternalVersion", u"__PRC_RESERVED_ATTRIBUTE"});
    object.AddAdditionalData(array);
    StripNonReservedAttributes(&object);
    const RkgAdditionalDataList* list = object.AdditionalDataList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size, 1u);
    EXPECT_EQ((*list)[0].GetPointer(), array);
    EXPECT_EQ(array->attributes.size, 2u);
}

TEST(RkModelFileHelper, StrippingReachesPartItemsMembersMarkupsAndOccurrences) {
    ModelFixture model;
    PartPtr part = Part();
    RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet);
    ItemPtr member = Curve();
    set->Curves().Append(member);
    part->AddRepresentationItem(ItemPtr(set.GetPointer()), false);
    RkgCountedPtr<RkSet> plainSet(new RkSet);
    ItemPtr plainMember = Point();
    plainSet->AddItem(plainMember.GetPointer());
    part->AddRepresentationItem(ItemPtr(plainSet.GetPointer()), false);
    RkgCountedPtr<RkMarkup> markup(new RkMarkup);
    RkgCountedPtr<RkAnnotationItem> annotation = Annotate(*part, markup);
    OccurrencePtr root = model.Root(part);
    PartPtr sonPart = Part();
    ItemPtr sonItem = Curve();
    sonPart->AddRepresentationItem(sonItem, false);
    OccurrencePtr son = Son(root, sonPart);
    OccurrencePtr bareSon = Son(root, nullptr);
    std::vector<RkgObjectWithAdditionalData*> objects = {
        part.GetPointer(), set.GetPointer(), member.GetPointer(), plainSet.GetPointer(),
        plainMember.GetPointer(), markup.GetPointer(), annotation.GetPointer(), root.GetPointer(),
        sonPart.GetPointer(), sonItem.GetPointer(), son.GetPointer(), bareSon.GetPointer()};
    for (RkgObjectWithAdditionalData* object : objects) {
        AddModellerAttribute(object, Titled(u"Density"));
    }

    EXPECT_EQ(model.Apply(Helper::StripAttributes), 0u);
    for (RkgObjectWithAdditionalData* object : objects) {
        EXPECT_EQ(object->AdditionalDataList(), nullptr);
    }
    EXPECT_EQ(set->Curves().size, 1u);
    EXPECT_EQ(plainSet->Items().size, 1u);
}

TEST(RkModelFileHelper, RemovedMarkupLosesTheLinksToIt) {
    ModelFixture model;
    PartPtr part = Part();
    RkgCountedPtr<RkMarkup> markup(new RkMarkup);
    RkgCountedPtr<RkAnnotationItem> annotation = Annotate(*part, markup);
    part->AddView(RkgCountedPtr<RkView>(new RkView));
    part->AddDrawing(RkgCountedPtr<RkDrawing>(new RkDrawing));
    auto* filter = new RkFilter;
    filter->entityItem.entities.Append(
        RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(markup.GetPointer())));
    OccurrencePtr root = model.AddRoot(Occurrence(part, nullptr, filter));
    RkgCountedPtr<RkView> views[2] = {RkgCountedPtr<RkView>(new RkView), RkgCountedPtr<RkView>(new RkView)};
    RkgCountedPtr<RkMarkupLinkedItem> links[2];
    for (int index = 0; index < 2; ++index) {
        links[index] = RkgCountedPtr<RkMarkupLinkedItem>(
            new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(markup.GetPointer())));
        views[index]->AddLinkedItem(links[index]);
    }
    root->AddEntityReference(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(markup.GetPointer())));
    root->AddEntityReference(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(part.GetPointer())));

    model.Apply(Helper::RemoveMarkups | Helper::RemoveDrawings);
    EXPECT_EQ(part->AnnotationEntities().capacity, 0u);
    EXPECT_EQ(part->Views().capacity, 0u);
    EXPECT_EQ(part->Drawings().capacity, 0u);
    ASSERT_EQ(root->EntityReferences().size, 1u);
    EXPECT_EQ(root->EntityReferences()[0]->GetReferencedEntity(), part.GetPointer());
    EXPECT_EQ(root->GetEntityFilter()->entityItem.entities.size, 0u);
    for (const RkgCountedPtr<RkMarkupLinkedItem>& link : links) {
        EXPECT_EQ(link->GetReferencedEntity(), nullptr);
    }
    // The records held both until the call ended; the test and the item hold them now.
    EXPECT_EQ(markup->GetReferenceCount(), 2u);
    EXPECT_EQ(annotation->GetReferenceCount(), 1u);
}

// Tells when it dies.
class WatchedMarkup : public RkMarkup {
public:
    explicit WatchedMarkup(bool& flag) : destroyed(flag) {}
    ~WatchedMarkup() override { destroyed = true; }

private:
    bool& destroyed;
};

TEST(ProcessPartDefinitionRecord, RemovedMarkupsPrecedeAnnotationItemsAndLiveWithTheRecord) {
    bool destroyed = false;
    ModelFixture model;
    PartPtr part = Part();
    auto* markup = new WatchedMarkup(destroyed);
    RkAnnotationItem* annotation = Annotate(*part, RkgCountedPtr<RkMarkup>(markup)).GetPointer();
    RkgCountedPtr<RkView> view(new RkView);
    RkgCountedPtr<RkMarkupLinkedItem> link(new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(markup)));
    view->AddLinkedItem(link);
    OccurrencePtr root = model.Root(part);
    Helper helper(model.file.GetPointer(), Helper::RemoveMarkups);
    {
        RkPartDefinitionRecord record = Record(helper, part, {root});
        EXPECT_EQ(ProcessPartDefinitionRecord(record), 0u);
        ASSERT_EQ(record.removedEntities.size, 2u);
        EXPECT_EQ(record.removedEntities[0].GetPointer(), markup);
        EXPECT_EQ(record.removedEntities[1].GetPointer(), annotation);
        EXPECT_EQ(link->GetReferencedEntity(), nullptr);
        EXPECT_EQ(part->AnnotationEntities().size, 0u);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST(RkModelFileHelper, FilteringTakesItemsOutInOneWalk) {
    ModelFixture model;
    ItemPtr kept = Kind(kPlane);
    PartPtr part = Part({Curve(), Point(), kept, Kind(kPolyWire)});
    model.Root(part);
    model.Apply(Helper::RemoveWireframe);
    ASSERT_EQ(part->RepresentationItems().size, 1u);
    EXPECT_EQ(part->RepresentationItems()[0].GetPointer(), kept.GetPointer());
}

}  // namespace
