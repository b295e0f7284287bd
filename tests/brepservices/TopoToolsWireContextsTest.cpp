// Wire contexts of one behaviour packed into one, from a part definition's
// items or from a list.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brepservices/uvtools/RkTopoTools.h"
#include "geometry/RkCurve.h"
#include "model/RkGeometricSet.h"
#include "model/RkPartDefinition.h"
#include "support/UVToolsBuilders.h"
#include "topology/RkWireBody.h"

namespace palvex::test {
namespace {

using CurveItemPtr = RkgCountedPtr<RkCurve>;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// A curve item whose wire body has a context of its own.
CurveItemPtr WireItem(std::uint8_t behaviour, double scale = 1.0) {
    const ContextPtr context(new RkTopoContext(behaviour));
    // The scale matters as well as the behaviour: contexts of equal behaviour but different scales
    // make the packing fail with -1.
    context->SetScale(scale);
    return CurveItemPtr(new RkCurve(Line3d().GetPointer(), context.GetPointer()));
}

// UnderlyingCurve gives the address of a counted pointer, hence the double dereference. The item
// must have a wire body.
RkTopoContext* ContextOf(const CurveItemPtr& item) { return (*item->UnderlyingCurve())->TopoContext().GetPointer(); }

ItemPtr AsItem(const CurveItemPtr& item) { return ItemPtr(item.GetPointer()); }

// The groups the items' contexts form: group[i] == group[j] when items i and
// j share a context.
std::vector<int> Groups(const std::vector<CurveItemPtr>& items) {
    std::vector<int> groups;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // An item starts as its own group and takes the group of the first earlier item with the
        // same context, so the number is the index of that first item: contexts A, A, B give 0, 0,
        // 2.
        int group = static_cast<int>(i);
        for (std::size_t j = 0; j < i; ++j) {
            if (ContextOf(items[j]) == ContextOf(items[i])) {
                group = groups[j];
                break;
            }
        }
        groups.push_back(group);
    }
    return groups;
}

enum class Source { Part, List };

struct PackCase {
    std::string name;
    // Behaviours and scales are read by the same index, one pair for each item, so both lists must
    // have the same length.
    std::vector<std::uint8_t> behaviours;
    std::vector<double> scales;
    // Places the items: into the part (geometric sets allowed), and when the
    // source is a list, which contexts it names.
    std::function<void(RkPartDefinition&, const std::vector<CurveItemPtr>&)> place;
    // The value 200 also serves as a mark: such a case is skipped when the source is a list.
    std::int32_t expected;
    std::vector<int> groups;      // after the call from the part (none: not checked)
    std::vector<int> listGroups;  // after the call from the list of the items' contexts
};

TEST(TopoToolsWireContexts, ContextsOfOneBehaviourAreMerged) {
    // Sets made to hold themselves, emptied after each case.
    std::vector<RkgCountedPtr<RkGeometricSet>> cycles;
    const auto plain = [](RkPartDefinition& part, const std::vector<CurveItemPtr>& items) {
        for (const CurveItemPtr& item : items) {
            part.AddRepresentationItem(AsItem(item), false);
        }
    };
    const std::vector<PackCase> cases = {
        {"behaviours 1, 1 and 3", {1, 1, 3}, {1, 1, 1}, plain, 0, {0, 0, 2}, {0, 0, 2}},
        {"three of one behaviour, two of another", {2, 5, 2, 5, 2}, {1, 1, 1, 1, 1}, plain, 0, {0, 1, 0, 1, 0},
         {0, 1, 0, 1, 0}},
        {"a context serving two bodies is never collected", {1, 1, 1}, {1, 1, 1},
         [](RkPartDefinition& part, const std::vector<CurveItemPtr>& items) {
             // The first two wire bodies share a context from the start.
             ASSERT_EQ((*items[1]->UnderlyingCurve())
                           ->SetTopoContext(RkgCountedPtr<RkTopoContext>(ContextOf(items[0]))),
                       0);
             // All three behaviours are equal, yet the groups stay 0, 0, 2: a context with two
             // bodies takes no part, and the third context alone has nothing to merge with.
             for (const CurveItemPtr& item : items) {
                 part.AddRepresentationItem(AsItem(item), false);
             }
         },
         0, {0, 0, 2}, {0, 0, 2}},
        {"a nested geometric set is searched through its curves and entities", {1, 1, 1, 1}, {1, 1, 1, 1},
         [](RkPartDefinition& part, const std::vector<CurveItemPtr>& items) {
             const RkgCountedPtr<RkGeometricSet> outer(new RkGeometricSet), inner(new RkGeometricSet);
             // From the part, the contexts of items 0 and 1 merge and those of 2 and 3 stay,
             // giving 0, 0, 2, 3. The list names all four contexts directly, so there they all
             // merge.
             inner->AddCurve(AsItem(items[0]), false);
             inner->AddEntity(AsItem(items[1]), false);
             // Points and surfaces hold no wire bodies: not searched.
             inner->AddPoint(AsItem(items[2]), false);
             inner->AddSurface(AsItem(items[3]), false);
             outer->AddEntity(ItemPtr(inner.GetPointer()), false);
             part.AddRepresentationItem(ItemPtr(outer.GetPointer()), false);
         },
         0, {0, 0, 2, 3}, {0, 0, 0, 0}},
        {"a geometric set holding itself is walked once", {1, 1}, {1, 1},
         [&cycles](RkPartDefinition& part, const std::vector<CurveItemPtr>& items) {
             const RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet);
             set->AddCurve(AsItem(items[0]), false);
             set->AddCurve(AsItem(items[1]), false);
             // The set is appended to its own entity array, so it holds a reference to itself; a
             // walk that did not notice visited sets would not end.
             set->Entities().Append(ItemPtr(set.GetPointer()));
             part.AddRepresentationItem(ItemPtr(set.GetPointer()), false);
             // The self-reference would keep the set alive for good, so the set is remembered here
             // and its entities are cleared after the case.
             cycles.push_back(set);
         },
         0, {0, 0}, {0, 0}},
        {"equal behaviours, different scales", {1, 1, 1}, {1, 1, 2}, plain, -1, {}, {}},
        {"a curve item without wire body", {1, 1}, {1, 1},
         [](RkPartDefinition& part, const std::vector<CurveItemPtr>& items) {
             for (const CurveItemPtr& item : items) {
                 part.AddRepresentationItem(AsItem(item), false);
             }
             // The item comes last, after two that could be merged; the expected groups 0, 1 show
             // that the error must be found before contexts are changed.
             part.AddRepresentationItem(ItemPtr(new RkCurve), false);
         },
         200, {0, 1}, {}},
    };
    for (const Source source : {Source::Part, Source::List}) {
        for (const PackCase& c : cases) {
            SCOPED_TRACE(c.name + (source == Source::Part ? " (part)" : " (list)"));
            std::vector<CurveItemPtr> items;
            for (std::size_t i = 0; i < c.behaviours.size(); ++i) {
                items.push_back(WireItem(c.behaviours[i], c.scales[i]));
            }
            const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
            // The part is filled for the list source too, because placing can change contexts, as
            // where two wire bodies are made to share one.
            c.place(*part, items);
            std::int32_t status = 0;
            if (source == Source::Part) {
                status = RkTopoTools::PackTopoContexts(part.GetPointer(), nullptr);
            } else {
                if (c.expected == 200) {
                    // This also skips the clearing at the end of the loop, so a case expecting 200
                    // must not add a set to cycles.
                    continue;  // a list names contexts, never items
                }
                RkgArray<RkgCountedPtr<RkTopoContext>> contexts;
                for (const CurveItemPtr& item : items) {
                    // A context shared by two items is named twice in the list, and the expected
                    // groups must hold for that too.
                    contexts.Append(RkgCountedPtr<RkTopoContext>(ContextOf(item)));
                }
                status = RkTopoTools::PackTopoContexts(nullptr, &contexts);
            }
            EXPECT_EQ(status, c.expected);
            const std::vector<int>& groups = source == Source::Part ? c.groups : c.listGroups;
            if (!groups.empty()) {
                EXPECT_EQ(Groups(items), groups);
            }
            // Every wire body stays in a context that lists it.
            for (const CurveItemPtr& item : items) {
                const RkTopoContext& context = *ContextOf(item);
                // Find answers an index, so 0 counts as found. A body that points at the merged
                // context without being in its list fails here.
                EXPECT_GE(context.Bodies().Find(item->UnderlyingCurve()->GetPointer()), 0);
            }
            for (const RkgCountedPtr<RkGeometricSet>& set : cycles) {
                // Clearing the entities drops the set's reference to itself, so releasing the
                // pointers in cycles afterwards can free it.
                set->Entities().Clear();
            }
            cycles.clear();
        }
    }
}

TEST(TopoToolsWireContexts, ExactlyOneSourceIsTaken) {
    const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    RkgArray<RkgCountedPtr<RkTopoContext>> contexts;
    // Neither source or both at once is an error, while an empty part or an empty list is valid
    // and has nothing to merge.
    EXPECT_EQ(RkTopoTools::PackTopoContexts(nullptr, nullptr), -1);
    EXPECT_EQ(RkTopoTools::PackTopoContexts(part.GetPointer(), &contexts), -1);
    EXPECT_EQ(RkTopoTools::PackTopoContexts(part.GetPointer(), nullptr), 0);
    EXPECT_EQ(RkTopoTools::PackTopoContexts(nullptr, &contexts), 0);
}

}  // namespace
}  // namespace palvex::test
