// The orders of the native model-file writer: product definitions after the
// definitions they use, with their largest placement scales, and occurrence
// records after their prototypes and sons, sharing part definitions.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "geometry/RkTransformation3d.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "model/structure/RkVisitMarks.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "streaming/RkNativeOccurrenceRecord.h"
#include "serialization/product/RkNativeTreeWalks.h"

namespace {

using DefinitionPtr = RkgCountedPtr<RkProductDefinition>;
using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;

DefinitionPtr Definition() { return DefinitionPtr(new RkProductDefinition()); }

// A placement at the origin with that uniform scale; none for 0.
RkCartesianTransformation3d* Scaled(double scale) {
    // Zero is a sentinel compared exactly, which works because callers pass the literal or leave
    // the default; the null then goes to the constructor in place of a placement.
    if (scale == 0.0) {
        return nullptr;
    }
    RkgAxis2Placement axes;
    // The frame sits at the origin with x and y along the world axes, so the scale is the only
    // thing that can change a result.
    axes.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCartesianTransformation3d(axes, false, scale);
}

// `father` uses `son`, placed with that uniform scale (none for 0).
void Use(const DefinitionPtr& father, const DefinitionPtr& son, double scale = 0.0) {
    RkCartesianTransformation3d* placement = Scaled(scale);
    // Sons are appended in call order, and the scales test depends on it: its expected order
    // follows the sequence of its Use calls.
    father->AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(son.GetPointer()), placement, nullptr)));
}

// Keeps the argument order, since a definition's position in this list is the number that the
// computed orders contain and the index under which its scale is stored.
RkProductDefinitionList List(std::initializer_list<DefinitionPtr> definitions) {
    RkProductDefinitionList list;
    for (const DefinitionPtr& definition : definitions) {
        list.Append(definition);
    }
    return list;
}

// Copies into a vector so that one EXPECT_EQ compares length and elements together.
std::vector<std::uint32_t> Values(const RkgArray<std::uint32_t>& array) {
    return std::vector<std::uint32_t>(array.data, array.data + array.size);
}

// Father and son links hold each other.
void Unlink(std::initializer_list<DefinitionPtr> definitions) {
    // Both directions are cleared on each definition, because clearing only some would leave
    // counted links that keep the others alive after the test's own pointers are gone.
    for (const DefinitionPtr& definition : definitions) {
        definition->ClearSons();
        definition->ClearFathers();
    }
}

}  // namespace

TEST(DefinitionOrder, UsedDefinitionsComeFirstAndUnplaceableOnesFail) {
    const DefinitionPtr a = Definition();
    const DefinitionPtr b = Definition();
    const DefinitionPtr outside = Definition();
    const DefinitionPtr c = Definition();
    const DefinitionPtr d = Definition();
    // Two separate graphs: a uses b, while c uses outside and d, and d uses c back, so c and d
    // form a loop.
    Use(a, b);
    Use(c, outside);
    Use(d, c);
    Use(c, d);
    struct Row {
        const char* what;
        RkProductDefinitionList list;
        std::uint32_t outsideFlags;
        std::int32_t result;
        std::vector<std::uint32_t> order;
    };
    // Orders hold list positions, not definitions: for {a, b} the son b is at position 1 and must
    // come first, which gives {1, 0}. The two failing rows set outside's flags to 2, so outside
    // cannot be what stops them; d does, unlisted in one and looping in the other.
    Row rows[] = {
        {"a son after its father in the list", List({a, b}), 0, 0, {1, 0}},
        {"a son outside the list without the flag", List({c}), 2, -1, {}},
        {"two definitions using each other", List({c, d}), 2, -1, {}},
    };
    // c uses the flagged outside definition and d, which is not listed and
    // carries no flag.
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share the same outside definition, so its flags are set again for each one and
        // no row depends on what the previous row left.
        outside->Status().flags = row.outsideFlags;
        RkgArray<std::uint32_t> order;
        EXPECT_EQ(ComputeProductDefinitionOrderWithoutScales(row.list, order), row.result);
        // The failing rows expect an empty vector: a result of -1 comes with no partial order.
        EXPECT_EQ(Values(order), row.order);
        // The walk marks the definitions themselves, and c is listed in two rows, so a mark left
        // behind by a failed walk could mislead the next one. The marks must be gone after success
        // and after failure.
        for (std::uint32_t i = 0; i < row.list.size; ++i) {
            EXPECT_FALSE(GetVisitMark(row.list.data[i].GetPointer(), nullptr)) << i;
        }
    }
    // Alone, a definition whose son lies outside needs the son's flag.
    const DefinitionPtr e = Definition();
    Use(e, outside);
    // With flags 2 the order holds one entry, e itself, because outside is accepted but has no
    // list position to report. With flags 0 the same graph gives -1 and an empty order.
    for (const std::uint32_t flags : {2u, 0u}) {
        outside->Status().flags = flags;
        RkgArray<std::uint32_t> order;
        EXPECT_EQ(ComputeProductDefinitionOrderWithoutScales(List({e}), order), flags != 0 ? 0 : -1);
        EXPECT_EQ(order.size, flags != 0 ? 1u : 0u);
    }
    Unlink({a, b, outside, c, d, e});
}

TEST(DefinitionOrder, ScalesAreTheLargestProductAlongAnyPath) {
    const DefinitionPtr top = Definition();
    const DefinitionPtr son = Definition();
    const DefinitionPtr grandson = Definition();
    const DefinitionPtr twice = Definition();
    const DefinitionPtr shrunk = Definition();
    // The paths from top are 2 then 3 to the grandson, 2 and 0.5 side by side to twice, and a lone
    // 0.5 to shrunk.
    Use(top, son, 2.0);
    Use(son, grandson, 3.0);
    Use(top, twice, 2.0);
    Use(top, twice, 0.5);
    Use(top, shrunk, 0.5);
    // Listed out of dependency order on purpose: grandson 0, top 1, shrunk 2, son 3, twice 4.
    const RkProductDefinitionList list = List({grandson, top, shrunk, son, twice});
    RkgArray<std::uint32_t> order;
    RkgArray<double> scales;
    ASSERT_EQ(ComputeProductDefinitionOrder(list, order, &scales), 0);
    // Depth first from the list: the grandson; then the top places its sons
    // in their order (son, twice, shrunk) before itself.
    EXPECT_EQ(Values(order), (std::vector<std::uint32_t>{0, 3, 4, 2, 1}));
    // Scales are indexed by list position, not by place in the computed order, so scales.data[1]
    // belongs to top even though top is ordered last.
    ASSERT_EQ(scales.size, 5u);
    EXPECT_EQ(scales.data[1], 1.0);
    EXPECT_EQ(scales.data[3], 2.0);
    // The product along top, son, grandson: 1 * 2 * 3 = 6.
    EXPECT_EQ(scales.data[0], 6.0);
    // Two uses by the same father, 2 and 0.5, keep the larger, and twice still appears once in the
    // order.
    EXPECT_EQ(scales.data[4], 2.0);
    // The only path gives 0.5, yet the expected value is 1: a shrinking placement does not take a
    // scale below 1.
    EXPECT_EQ(scales.data[2], 1.0);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        EXPECT_FALSE(GetVisitMark(list.data[i].GetPointer(), nullptr));
    }
    Unlink({top, son, grandson, twice, shrunk});
}

namespace {

OccurrencePtr Occurrence(RkPartDefinition* part = nullptr, double scale = 0.0) {
    return OccurrencePtr(new RkProductOccurence(nullptr, part, Scaled(scale), nullptr));
}

const RkNativeOccurrenceRecord& RecordOf(const RkNativeProductTreeTables& tree, const OccurrencePtr& occurrence) {
    for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
        if (tree.Records.data[i]->Occurrence.GetPointer() == occurrence.GetPointer()) {
            return *tree.Records.data[i];
        }
    }
    // ADD_FAILURE does not stop the test, so something must still be returned. The first record
    // serves, which requires a non-empty table; the test asserts four records before calling this.
    ADD_FAILURE() << "no record";
    return *tree.Records.data[0];
}

// The position in Records is also the index into Scales and the value that PrototypeIndex,
// SonIndices and PartIndex are compared with.
std::int32_t IndexOf(const RkNativeProductTreeTables& tree, const OccurrencePtr& occurrence) {
    for (std::uint32_t i = 0; i < tree.Records.size; ++i) {
        if (tree.Records.data[i]->Occurrence.GetPointer() == occurrence.GetPointer()) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// A missing list and an empty one both count as unmarked, so a walk may leave an empty list
// behind.
bool Marked(const RkgObjectWithAdditionalData& object) {
    const RkgAdditionalDataList* list = object.GetAdditionalDataList();
    return list != nullptr && list->size != 0;
}

// Sons, father and prototype are all counted links between occurrences, so each is dropped to let
// the tree be released.
void Cut(std::initializer_list<OccurrencePtr> occurrences) {
    for (const OccurrencePtr& occurrence : occurrences) {
        occurrence->ClearProductOccurences();
        occurrence->ClearFather();
        occurrence->SetPrototype(OccurrencePtr());
    }
}

}  // namespace

TEST(NativeTreeRecords, PrototypesSonsAndSharedPartsComeBeforeTheirUsers) {
    RkgCountedPtr<RkPartDefinition> shared(new RkPartDefinition());
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const OccurrencePtr prototype = Occurrence(shared.GetPointer());
    const OccurrencePtr root = Occurrence(nullptr, 2.0);
    const OccurrencePtr first = Occurrence(nullptr, 3.0);
    const OccurrencePtr second = Occurrence(shared.GetPointer());
    first->SetPrototype(prototype);
    root->AddProductOccurence(first);
    root->AddProductOccurence(second);
    // The prototype is a root too, listed after the root that uses it.
    model->AddProductOccurence(root.GetPointer(), false);
    // The prototype is reachable twice, through first and as a root of its own, but must get a
    // single record: four in all, not five.
    model->AddProductOccurence(prototype.GetPointer(), false);

    RkNativeProductTreeTables tree;
    // Set before the build, since the Scales checked at the end are produced by that call.
    tree.HasScales = true;
    ASSERT_EQ(BuildNativeTreeRecords(tree, *model, false), 0);
    ASSERT_EQ(tree.Records.size, 4u);
    // Positions are looked up so that only the relative order is tested; prototype 0, first 1,
    // second 2, root 3 would satisfy it.
    const std::int32_t p = IndexOf(tree, prototype);
    const std::int32_t f = IndexOf(tree, first);
    const std::int32_t s = IndexOf(tree, second);
    const std::int32_t r = IndexOf(tree, root);
    // Post-order: the prototype before the son that names it, sons before
    // the root.
    EXPECT_LT(p, f);
    EXPECT_LT(f, r);
    EXPECT_LT(s, r);
    EXPECT_EQ(RecordOf(tree, first).PrototypeIndex, p);
    const RkgArray<std::int32_t>& sons = RecordOf(tree, root).SonIndices;
    EXPECT_EQ(std::vector<std::int32_t>(sons.data, sons.data + sons.size), (std::vector<std::int32_t>{f, s}));
    // The flag is 1 for the two occurrences that the model lists as roots and 0 for first, which
    // is only a son.
    EXPECT_EQ(RecordOf(tree, root).SecondFlag, 1);
    EXPECT_EQ(RecordOf(tree, prototype).SecondFlag, 1);
    EXPECT_EQ(RecordOf(tree, first).SecondFlag, 0);
    // The first record meeting the shared part carries it.
    EXPECT_EQ(RecordOf(tree, prototype).OwnPart, 1);
    EXPECT_EQ(RecordOf(tree, prototype).PartIndex, p);
    EXPECT_EQ(RecordOf(tree, second).OwnPart, 0);
    EXPECT_EQ(RecordOf(tree, second).PartIndex, p);
    // Scales accumulate down the tree: the root 2, its son placed by 3 gives
    // 6, and the prototype met through it keeps its largest, 6.
    ASSERT_EQ(tree.Scales.size, 4u);
    EXPECT_EQ(tree.Scales.data[r], 2.0);
    EXPECT_EQ(tree.Scales.data[f], 6.0);
    // As a root on its own the prototype would have 1; the 6 reached through first is larger and
    // wins.
    EXPECT_EQ(tree.Scales.data[p], 6.0);
    // No placement of its own, so second has its father's 2 unchanged.
    EXPECT_EQ(tree.Scales.data[s], 2.0);
    for (const OccurrencePtr& o : {prototype, root, first, second}) {
        EXPECT_FALSE(Marked(*o));
    }
    EXPECT_FALSE(Marked(*shared));
    Cut({prototype, root, first, second});
}

TEST(NativeTreeRecords, ACycleGivesNoRecordAndLeavesNoMark) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const OccurrencePtr root = Occurrence();
    const OccurrencePtr son = Occurrence();
    const OccurrencePtr looping = Occurrence();
    root->AddProductOccurence(son);
    son->AddProductOccurence(looping);
    // Closes the loop through a prototype link where the way down used son links, so the walk has
    // to follow both kinds together to notice it.
    looping->SetPrototype(son);
    model->AddProductOccurence(root.GetPointer(), false);
    RkNativeProductTreeTables tree;
    EXPECT_EQ(BuildNativeTreeRecords(tree, *model, false), -1);
    EXPECT_EQ(tree.Records.size, 0u);
    for (const OccurrencePtr& o : {root, son, looping}) {
        EXPECT_FALSE(Marked(*o));
    }
    Cut({root, son, looping});
}
