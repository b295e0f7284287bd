/*
 * Checks how a geometric set files its members, marks them as adopted and gathers brep models. The
 * first two tests run the same steps over a table of add methods, each paired with the list it
 * should fill. Adding with the mark sets a bit on the item itself, so what one set does affects
 * how the next set takes the same item. The last test covers the search through nested sets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkPoint.h"
#include "model/RkGeometricSet.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using AddMember = void (RkGeometricSet::*)(const ItemPtr&, bool);
using MemberListOf = const RkGeometricSet::MemberList& (RkGeometricSet::*)() const;

// Pairs an add method with its list through member pointers, so that one loop can test them all.
struct ListCase {
    const char* name;
    AddMember add;
    MemberListOf list;
};

// AddItem and AddEntity are two names that fill the same list, so Entities appears twice.
const ListCase kLists[] = {
    {"points", &RkGeometricSet::AddPoint, &RkGeometricSet::Points},
    {"curves", &RkGeometricSet::AddCurve, &RkGeometricSet::Curves},
    {"surfaces", &RkGeometricSet::AddSurface, &RkGeometricSet::Surfaces},
    {"other items", &RkGeometricSet::AddItem, &RkGeometricSet::Entities},
    {"other items by the dispatcher's name", &RkGeometricSet::AddEntity, &RkGeometricSet::Entities},
};

// An item may have no base data record at all, and that counts as unmarked.
bool CarriesAdoptionBit(const RkRepresentationItem& item) {
    const RkSpecificBaseData* record = item.GetSpecificBaseData();
    return record != nullptr && (record->GetBehaviour() & kRkAdoptedItemBit) != 0;
}

// Sums the four lists, so that an item filed in a second list as well would show up.
std::uint32_t TotalMembers(const RkGeometricSet& set) {
    return set.Points().size + set.Curves().size + set.Surfaces().size + set.Entities().size;
}

}  // namespace

TEST(RkGeometricSetMembers, EachAddGoesToItsOwnListAndUnmarkedItemsStayUntouched) {
    for (const ListCase& c : kLists) {
        RkGeometricSet set;
        const ItemPtr item(new RkPoint);
        (set.*c.add)(item, false);
        (set.*c.add)(ItemPtr(), false);
        ASSERT_EQ(TotalMembers(set), 1u) << c.name << ": null adds nothing";
        ASSERT_EQ((set.*c.list)().size, 1u) << c.name;
        EXPECT_EQ((set.*c.list)()[0].GetPointer(), item.GetPointer()) << c.name;
        EXPECT_EQ(item->GetSpecificBaseData(), nullptr) << c.name << ": no record is made without the mark";
    }
}

TEST(RkGeometricSetMembers, TheMarkSetsTheAdoptionBitAndAnItemMarkedElsewhereIsCloned) {
    for (const ListCase& c : kLists) {
        RkGeometricSet first;
        RkGeometricSet second;
        const ItemPtr item(new RkPoint(Point3(1, 2, 3)));
        (first.*c.add)(item, true);
        ASSERT_EQ((first.*c.list)().size, 1u) << c.name;
        EXPECT_EQ((first.*c.list)()[0].GetPointer(), item.GetPointer()) << c.name;
        EXPECT_TRUE(CarriesAdoptionBit(*item)) << c.name;

        (second.*c.add)(item, true);
        ASSERT_EQ((second.*c.list)().size, 1u) << c.name;
        RkRepresentationItem* const clone = (second.*c.list)()[0].GetPointer();
        EXPECT_NE(clone, item.GetPointer()) << c.name;
        EXPECT_TRUE(clone->IsOfType(kRkPointType)) << c.name;
        EXPECT_TRUE(CarriesAdoptionBit(*clone)) << c.name;
        EXPECT_TRUE(CarriesAdoptionBit(*item)) << c.name << ": the first holder's item keeps its mark";

        // The mark asked for decides, not the one already present: adding without it stores the
        // same object although the item is marked.
        RkGeometricSet third;
        (third.*c.add)(item, false);
        EXPECT_EQ((third.*c.list)()[0].GetPointer(), item.GetPointer()) << c.name << ": unmarked adds share";
    }
}

TEST(RkGeometricSetMembers, BrepModelsComeFromTheSurfacesAndTheNestedGeometricSets) {
    // All four are brep models, so whether one is found depends only on the list that holds it.
    const ItemPtr surface(new RkBrepModel);
    const ItemPtr nestedSurface(new RkBrepModel);
    const ItemPtr looseModel(new RkBrepModel);
    const ItemPtr curveModel(new RkBrepModel);
    auto* nested = new RkGeometricSet;
    const ItemPtr nestedHeld(nested);
    nested->AddSurface(nestedSurface, false);
    RkGeometricSet set;
    set.AddItem(looseModel, false);
    set.AddCurve(curveModel, false);
    set.AddItem(nestedHeld, false);
    set.AddSurface(surface, false);

    RkgArray<RkBrepModel*> models;
    // This entry must be gone afterwards, which shows that the call empties the array before
    // filling it.
    models.Append(static_cast<RkBrepModel*>(looseModel.GetPointer()));
    ASSERT_EQ(set.GetBrepModels(models), 0u);
    const std::vector<RkRepresentationItem*> found(models.data, models.data + models.size);
    // The set's own surfaces come before those of nested sets, although the nested set was added
    // first. The models in the curve list and among the other items are left out.
    EXPECT_EQ(found, (std::vector<RkRepresentationItem*>{surface.GetPointer(), nestedSurface.GetPointer()}));

    // The set now contains itself, so the search would have no end; it must raise instead.
    nested->AddItem(nestedHeld, false);
    EXPECT_THROW(set.GetBrepModels(models), RkStrongAssertFailed) << "a set nested in itself";
    nested->Entities().Clear();  // breaks the cycle for the leak check
}
