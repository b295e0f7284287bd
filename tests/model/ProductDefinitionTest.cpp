/*
 * Exercises the status record of a product definition and the tree that definitions form: sons,
 * depth, tessellation, bounding boxes, unloading, search by file and transfer of content. Trees
 * are built with Link, which wraps the son in a relationship and hands it to the father's AddSon;
 * that call also enters the father in the son's list. Father and son then hold counted references
 * to each other, so a test that links definitions finishes with BreakCycles. Probe items take the
 * place of real geometry and report their tessellation through counters shared by the whole
 * program.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "base/RkTypeIds.h"
#include "legacy/RkImportedSolid.h"
#include "model/ProductStructureTestItems.h"
#include "model/RkGeometricSet.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/structure/RkProductStatus.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

using palvex::test::Probe;

namespace {

using DefinitionPtr = RkgCountedPtr<RkProductDefinition>;
using RelationshipPtr = RkgCountedPtr<RkProductRelationship>;
using LinkPtr = RkgCountedPtr<RkProductRelationshipItem>;

// Builds the frame from the origin and three unit axes, the first two turned by the angle: for a
// quarter of pi they are about (0.707, 0.707, 0) and (-0.707, 0.707, 0). The result is a raw
// allocation, so the caller has to pass it to an owner at once, as Link does with the
// relationship.
RkCartesianTransformation3d* RotationAboutZ(double angle) {
    RkgAxis2Placement placement;
    placement.SetFrame(Point3(0, 0, 0), Point3(std::cos(angle), std::sin(angle), 0),
                       Point3(-std::sin(angle), std::cos(angle), 0), Point3(0, 0, 1));
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

// Without a placement the son counts as lying in the father's own coordinates. The father keeps
// the relationship alive, so the result can be dropped; tests hold on to it to remove that very
// link later or to add items to it.
RelationshipPtr Link(RkProductDefinition& father, RkProductDefinition& son,
                     RkCartesianTransformation3d* placement = nullptr) {
    RelationshipPtr relationship(new RkProductRelationship(RkgCountedPtr<RkStep>(&son), placement, nullptr));
    father.AddSon(relationship);
    return relationship;
}

// Definitions count each other as fathers and sons: a tree built outside a
// model file breaks its cycles itself.
void BreakCycles(std::initializer_list<RkProductDefinition*> definitions) {
    // Both directions are cleared, because a single list left filled would still hold counted
    // references. The pointers are raw, so the caller's own counted pointers must outlive this
    // loop while the lists let go of theirs.
    for (RkProductDefinition* definition : definitions) {
        definition->ClearFathers();
        definition->ClearSons();
    }
}

// Two opposite corners are enough, since each added point widens the box. The definition should
// have no box yet, or the old extent stays included.
void SetBox(RkProductDefinition& definition, const Point3& min, const Point3& max) {
    definition.AddPointToBox(min.x, min.y, min.z);
    definition.AddPointToBox(max.x, max.y, max.z);
}

// Changes the caller's object in place and returns the same object, so calls on one set of
// parameters overwrite each other. Other options keep their values.
RkReadParameters& LevelAndMode(RkReadParameters& parameters, std::int32_t level, std::uint32_t mode) {
    parameters.StandardOptions.ResultMode = level;
    parameters.Tessellation.ReadMode = mode;
    return parameters;
}

}  // namespace

TEST(RkProductStatus, MapsLoadStatusesToAndFromPRC) {
    const RkProductStatus defaults;
    EXPECT_EQ(defaults.flags, 0u);
    EXPECT_EQ(defaults.status, -2);
    EXPECT_EQ(defaults.readingMode, 3u);

    // Several statuses share a PRC value: 0, 2 and 4 all give 4, while -2 and 6 both give 0. The
    // way back therefore can't restore each status.
    const struct {
        std::int32_t status;
        std::uint8_t prc;
    } toPrc[] = {{-2, 0}, {-1, 2}, {0, 4}, {2, 4}, {4, 4}, {5, 1}, {6, 0}};
    for (const auto& c : toPrc) {
        RkProductStatus record;
        record.status = c.status;
        EXPECT_EQ(record.GetPRCLoadStatus(), c.prc) << c.status;
        // Set only after the first check, so the same record shows the mapping with and without
        // the flag.
        record.flags = RkProductStatus::kNotLoadableFlag;
        EXPECT_EQ(record.GetPRCLoadStatus(), 3) << "not loadable wins over " << c.status;
    }

    // The last column holds the flags after the call, which passes in 0x04. PRC value 3 adds 0x20,
    // giving 0x24. Its status is -2, which alone would map to 0, so it is the added flag that
    // brings 3 back in the round trip.
    const struct {
        std::uint32_t prc;
        std::int32_t status;
        std::uint32_t flags;
    } fromPrc[] = {{1, 5, 0x04}, {2, -1, 0x04}, {3, -2, 0x24}, {4, 4, 0x04}, {7, -2, 0x04}, {0, -2, 0x04}};
    for (const auto& c : fromPrc) {
        RkProductStatus record;
        // Starting from 4 makes a status that was left untouched show up in the rows that expect
        // something else.
        record.status = 4;
        record.SetFromPRC(0x04, c.prc);
        EXPECT_EQ(record.status, c.status) << c.prc;
        EXPECT_EQ(record.flags, c.flags) << c.prc;
        // 7 can't come back: it is recorded as -2, and that maps to 0.
        if (c.prc >= 1 && c.prc <= 4) {
            EXPECT_EQ(record.GetPRCLoadStatus(), c.prc) << "round trip";
        }
    }
}

TEST(RkProductStatus, UpdatesAfterLoadAndDecidesOnLoading) {
    RkReadParameters parameters;
    LevelAndMode(parameters, 0, 2);
    const struct {
        // Just the status -2 moves on: to 1 for a plain definition and to 4 for a container.
        // Statuses 3 and 5 stay, yet the reading mode is taken from the parameters in all five
        // rows.
        std::uint32_t flags;
        std::int32_t before;
        std::int32_t after;
    } cases[] = {{0, -2, 1}, {RkProductStatus::kContainerFlag, -2, 4}, {0, 5, 5},
                 {RkProductStatus::kContainerFlag, 5, 5}, {0, 3, 3}};
    for (const auto& c : cases) {
        RkProductStatus record;
        record.flags = c.flags;
        record.status = c.before;
        record.UpdateAfterLoad(parameters);
        EXPECT_EQ(record.status, c.after) << c.flags << " " << c.before;
        EXPECT_EQ(record.readingMode, 2u);
    }

    RkProductStatus record;
    record.status = 1;
    record.readingMode = 3;
    // With status 1 and recorded mode 3, a request for level 0 needs loading in mode 0 but not in
    // mode 3. Status 4 below needs none, even at level 9.
    EXPECT_TRUE(record.NeedsLoading(LevelAndMode(parameters, 0, 0))) << "the recorded mode decides";
    EXPECT_TRUE(record.NeedsLoading(LevelAndMode(parameters, 1, 0))) << "the level decides";
    EXPECT_FALSE(record.NeedsLoading(LevelAndMode(parameters, 0, 3))) << "the mode decides";
    record.status = 4;
    EXPECT_FALSE(record.NeedsLoading(LevelAndMode(parameters, 9, 0)));

    record.SetStatus(5);
    EXPECT_EQ(record.readingMode, 3u);
}

TEST(RkProductDefinition, KeepsFathersAndSonsInStep) {
    const DefinitionPtr rootHeld(new RkProductDefinition);
    RkProductDefinition& root = *rootHeld;
    DefinitionPtr son(new RkProductDefinition);
    EXPECT_EQ(root.GetType(), kRkProductDefinitionType);
    EXPECT_EQ(root.GetPRCType(), 0u);
    EXPECT_TRUE(root.IsOfType(kRkStepType));
    EXPECT_FALSE(root.IsOfType(kRkPartDefinitionType));
    EXPECT_EQ(root.Write(nullptr), 0xFFFFFFFFu);
    ASSERT_NE(root.GetProductInformation(), nullptr);

    const RelationshipPtr relationship = Link(root, *son);
    Link(root, *son);
    EXPECT_EQ(root.Sons().size, 2u) << "sons are not deduplicated";
    EXPECT_EQ(son->Fathers().size, 1u) << "fathers are";
    // A geometric set is a step too, so the call compiles, but it is ignored without an error and
    // the count stays at 1.
    son->AddFather(RkgCountedPtr<RkStep>(new RkGeometricSet));
    EXPECT_EQ(son->Fathers().size, 1u) << "only definitions and imported solids";
    EXPECT_EQ(son->Depth(), 1u);

    // A relationship that names no son is refused with an exception rather than skipped, so
    // callers must set the son before adding it.
    EXPECT_THROW(root.AddSon(RelationshipPtr(new RkProductRelationship)), RkStrongAssertFailed);

    // The father is listed once however many relationships join the pair. Removing one of the two
    // therefore already empties the son's father list, although the second relationship is still
    // among the root's sons.
    root.RemoveSon(relationship);
    EXPECT_EQ(root.Sons().size, 1u);
    EXPECT_EQ(son->Fathers().size, 0u);

    root.Status().flags = RkProductStatus::kContainerFlag | RkProductStatus::kDefaultFlag;
    std::uint8_t isDefault = 0;
    // The default flag is reported through the pointer, which may be null, as the IsConfig call
    // shows.
    EXPECT_TRUE(root.IsContainer(&isDefault));
    EXPECT_EQ(isDefault, 1);
    EXPECT_FALSE(root.IsConfig(nullptr));

    RkgCountedPtr<RkFilter> filter(new RkFilter);
    root.AddFilter(filter);
    root.AddFilter(filter);
    EXPECT_EQ(root.Filters().size, 1u);
    BreakCycles({&root, son.GetPointer()});
}

TEST(RkProductDefinition, DepthFollowsTheDeepestDefinitionFather) {
    const DefinitionPtr topHeld(new RkProductDefinition);
    RkProductDefinition& top = *topHeld;
    DefinitionPtr middle(new RkProductDefinition);
    DefinitionPtr bottom(new RkProductDefinition);
    Link(top, *middle);
    Link(*middle, *bottom);
    // Gives the bottom two fathers, at depths 0 and 1. The deeper one counts, so the result is 1 +
    // 1 = 2, where the direct link alone would give 1.
    Link(top, *bottom);
    EXPECT_EQ(top.Depth(), 0u);
    EXPECT_EQ(middle->Depth(), 1u);
    EXPECT_EQ(bottom->Depth(), 2u);

    DefinitionPtr used(new RkProductDefinition);
    Link(top, *used);
    // The solid is accepted as a second father but adds no level of its own: the larger of 0 and
    // 0, plus one, is 1.
    used->AddFather(RkgCountedPtr<RkStep>(new RkImportedSolid));
    EXPECT_EQ(used->Fathers().size, 2u);
    EXPECT_EQ(used->Depth(), 1u) << "an imported solid counts 0";
    BreakCycles({&top, middle.GetPointer(), bottom.GetPointer(), used.GetPointer()});
}

TEST(RkProductDefinition, TessellatesSubProductsWithTessellationsOfTheirOwn) {
    // The counters outlive a single test, so without this reset the exact counts below would
    // include earlier calls.
    palvex::test::ResetProbes();
    const DefinitionPtr rootHeld(new RkProductDefinition);
    RkProductDefinition& root = *rootHeld;
    root.AddRepresentationItem(Probe());
    DefinitionPtr sub(new RkProductDefinition);
    // This flag makes the son a sub-product that is tessellated along with its parent. The other
    // son keeps the default flags and is left out.
    sub->Status().flags = RkProductStatus::kInternalFlag;
    sub->AddRepresentationItem(Probe());
    sub->AddRepresentationItem(Probe());
    DefinitionPtr external(new RkProductDefinition);
    external->AddRepresentationItem(Probe());
    Link(root, *sub);
    Link(root, *external);

    RkReadParameters parameters;
    parameters.Tessellation.Angle = 12.0;
    // The result is 0, as for a completed call, although nothing was tessellated; a caller can't
    // tell the two apart by the return value.
    EXPECT_EQ(sub->TessellateAfterRead(parameters), 0u);
    EXPECT_EQ(palvex::test::Probes().polyItems, 0) << "a sub-product waits for its parent";
    EXPECT_EQ(root.TessellateAfterRead(parameters), 0u);
    EXPECT_EQ(palvex::test::Probes().polyItems, 3) << "the root's item and the sub-product's two";
    ASSERT_NE(root.GetTessellation(), nullptr);
    ASSERT_NE(sub->GetTessellation(), nullptr);
    // The parameters given to the root reach the sub-product, which keeps them in a tessellation
    // of its own.
    EXPECT_EQ(sub->GetTessellation()->Record().Angle, 12.0);
    EXPECT_EQ(external->GetTessellation(), nullptr) << "other sons are tessellated on their own";
    BreakCycles({&root, sub.GetPointer(), external.GetPointer()});
}

TEST(RkProductDefinition, BoxOfARotatedSonUsesAllEightCorners) {
    const DefinitionPtr fatherHeld(new RkProductDefinition);
    RkProductDefinition& father = *fatherHeld;
    DefinitionPtr son(new RkProductDefinition);
    son->AddRepresentationItem(Probe());
    SetBox(*son, Point3(0, 0, 0), Point3(1, 1, 1));
    // Turning the unit cube by 45 degrees sends (1, 0) to (h, h), (0, 1) to (-h, h) and (1, 1) to
    // (0, 2h). Turning just the minimum and maximum corners would give x from 0 to 0 and lose the
    // width of 2h.
    Link(father, *son, RotationAboutZ(M_PI / 4));

    Box3 box;
    father.ComputeBoundingBox(box);
    const double h = std::sqrt(2.0) / 2;
    EXPECT_NEAR(box.min.x, -h, 1e-12);
    EXPECT_NEAR(box.min.y, 0.0, 1e-12);
    EXPECT_NEAR(box.min.z, 0.0, 1e-12);
    EXPECT_NEAR(box.max.x, h, 1e-12);
    EXPECT_NEAR(box.max.y, 2 * h, 1e-12);
    EXPECT_NEAR(box.max.z, 1.0, 1e-12);
    BreakCycles({&father, son.GetPointer()});
}

TEST(RkProductDefinition, OnlyASonWithItemsAndNoBoxEmptiesTheFathersBox) {
    // The two runs differ solely in whether the son without a box has an item. The definitions are
    // new in each run, which is why the cycles are broken inside the loop.
    for (const bool sonHasItems : {true, false}) {
        const DefinitionPtr fatherHeld(new RkProductDefinition);
    RkProductDefinition& father = *fatherHeld;
        SetBox(father, Point3(0, 0, 0), Point3(1, 1, 1));
        DefinitionPtr placed(new RkProductDefinition);
        SetBox(*placed, Point3(2, 2, 2), Point3(3, 3, 3));
        DefinitionPtr unboxed(new RkProductDefinition);
        if (sonHasItems) {
            unboxed->AddRepresentationItem(Probe());
        }
        Link(father, *placed);
        Link(father, *unboxed);

        Box3 box;
        father.ComputeBoundingBox(box);
        if (sonHasItems) {
            // Emptiness shows as a minimum above the maximum. Items without a box have an unknown
            // extent, so even the known ranges 0 to 1 and 2 to 3 are given up; without items the
            // two simply join to 0 to 3.
            EXPECT_GT(box.min.x, box.max.x) << "an empty box";
        } else {
            EXPECT_EQ(box.min.x, 0.0);
            EXPECT_EQ(box.max.x, 3.0) << "the empty son adds nothing";
        }
        BreakCycles({&father, placed.GetPointer(), unboxed.GetPointer()});
    }
}

TEST(RkProductDefinition, UnloadingActsOnceAndKeepsOnlyExternalSonsWhenUnknown) {
    const DefinitionPtr definitionHeld(new RkProductDefinition);
    RkProductDefinition& definition = *definitionHeld;
    // The status must differ from the -2 set below, because setting the current status again has
    // no effect.
    definition.Status().status = 4;
    DefinitionPtr internal(new RkProductDefinition);
    internal->Status().flags = RkProductStatus::kInternalFlag;
    DefinitionPtr external(new RkProductDefinition);
    Link(definition, *internal);
    Link(definition, *external);
    definition.AddRepresentationItem(Probe());
    definition.AddPointToBox(1, 1, 1);

    // Drops the items, the box and the internal son, and also takes this definition off that son's
    // father list. The external son remains linked.
    definition.SetLoadStatus(-2);
    EXPECT_EQ(definition.RepresentationItems().size, 0u);
    EXPECT_FALSE(definition.IsBoundingBoxValid());
    ASSERT_EQ(definition.Sons().size, 1u);
    EXPECT_EQ(RkProductDefinition::SonDefinition(*definition.Sons().data[0]), external.GetPointer());
    EXPECT_EQ(internal->Fathers().size, 0u);

    // Put back by hand while the status is already -2: a second unloading would remove it, so its
    // survival shows that the call returned early. The change to 4 keeps it as well.
    definition.AddRepresentationItem(Probe());
    definition.SetLoadStatus(-2);
    EXPECT_EQ(definition.RepresentationItems().size, 1u) << "the same status does nothing";
    definition.SetLoadStatus(4);
    EXPECT_EQ(definition.RepresentationItems().size, 1u);

    // Status 5 clears more than -2 does: the external son that survived before goes too.
    definition.SetLoadStatus(5);
    EXPECT_EQ(definition.Sons().size, 0u);
    EXPECT_EQ(definition.Status().readingMode, 3u);
    BreakCycles({&definition, internal.GetPointer(), external.GetPointer()});
}

TEST(RkProductDefinition, UnloadingCutsTheLinksOfFathersAndGrandfathersIntoItsContent) {
    const DefinitionPtr grandfatherHeld(new RkProductDefinition);
    RkProductDefinition& grandfather = *grandfatherHeld;
    DefinitionPtr father(new RkProductDefinition);
    DefinitionPtr unloaded(new RkProductDefinition);
    const RkgCountedPtr<RkRepresentationItem> item = Probe();
    unloaded->AddRepresentationItem(item);
    const RelationshipPtr lower = Link(*father, *unloaded);
    const RelationshipPtr upper = Link(grandfather, *father);

    // Two links lead from the lower relationship to the item about to vanish. The first ends
    // there, while the second has a linked entity of its own and so goes on.
    LinkPtr intoItem(new RkProductRelationshipItem);
    intoItem->SetTarget(item.GetPointer());
    LinkPtr chained(new RkProductRelationshipItem);
    chained->SetTarget(item.GetPointer());
    chained->SetLinkedEntity(new RkProductRelationshipItem);
    lower->AddItem(intoItem);
    lower->AddItem(chained);

    // Both links of the upper relationship target the lower one and continue with one of its
    // links: this one with the link that will be cut, the next with the link that stays.
    LinkPtr continuing(new RkProductRelationshipItem);
    continuing->SetTarget(lower.GetPointer());
    continuing->SetLinkedEntity(intoItem.GetPointer());
    LinkPtr unrelated(new RkProductRelationshipItem);
    unrelated->SetTarget(lower.GetPointer());
    unrelated->SetLinkedEntity(chained.GetPointer());
    upper->AddItem(continuing);
    upper->AddItem(unrelated);

    // Unloading works upwards. In the father's relationship the link ending at the lost item loses
    // its target and is removed; in the grandfather's, the link that continued into it is removed
    // as well. The other link of each pair stays.
    unloaded->SetLoadStatus(5);
    // Readable after the removal because the test still holds its own counted pointer to the link.
    EXPECT_EQ(intoItem->GetTarget(), nullptr);
    ASSERT_EQ(lower->Items().size, 1u);
    EXPECT_EQ(lower->Items().data[0].GetPointer(), chained.GetPointer()) << "a link with its own linked entity stays";
    ASSERT_EQ(upper->Items().size, 1u);
    EXPECT_EQ(upper->Items().data[0].GetPointer(), unrelated.GetPointer());
    BreakCycles({&grandfather, father.GetPointer(), unloaded.GetPointer()});
}

TEST(RkProductDefinition, FindsDefinitionsByFileIgnoringCase) {
    const DefinitionPtr rootHeld(new RkProductDefinition);
    RkProductDefinition& root = *rootHeld;
    DefinitionPtr son(new RkProductDefinition);
    son->GetProductInformation()->SetFileName(RkString(u"/no/such/Folder/Part.prt"));
    Link(root, *son);

    // Case is ignored in the folders as well as in the file name. The root was given no file name,
    // and the search passes over it to the son.
    EXPECT_EQ(root.FindByFile(RkString(u"/NO/SUCH/folder/PART.PRT"), nullptr).GetPointer(), son.GetPointer());
    EXPECT_TRUE(root.FindByFile(RkString(u"/no/such/Folder/Other.prt"), nullptr).IsNull());
    BreakCycles({&root, son.GetPointer()});
}

// The search reaches any depth, past a son without the file, and its result
// is one reference more on the definition found, whose holders keep theirs.
TEST(RkProductDefinition, FindsAtAnyDepthAndTheResultAddsOneReference) {
    const DefinitionPtr root(new RkProductDefinition);
    DefinitionPtr other(new RkProductDefinition);
    DefinitionPtr father(new RkProductDefinition);
    DefinitionPtr grandson(new RkProductDefinition);
    root->GetProductInformation()->SetFileName(RkString(u"/no/such/root.prt"));
    other->GetProductInformation()->SetFileName(RkString(u"/no/such/other.prt"));
    father->GetProductInformation()->SetFileName(RkString(u"/no/such/father.prt"));
    grandson->GetProductInformation()->SetFileName(RkString(u"/no/such/grandson.prt"));
    Link(*root, *other);
    // Linked second, so the search has to go on after a son that doesn't match before it gets here
    // and on to the grandson.
    Link(*root, *father);
    Link(*father, *grandson);

    const struct {
        const char* name;
        const char16_t* file;
        RkProductDefinition* expected;
    } cases[] = {
        {"the root itself", u"/no/such/root.prt", root.GetPointer()},
        {"a son after one without the file", u"/no/such/father.prt", father.GetPointer()},
        {"a son's son", u"/no/such/grandson.prt", grandson.GetPointer()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the search. The inner block ends the life of the result, so the count must
        // rise by exactly one inside it and fall back after it; a leaked or missing reference
        // would show in one of the two checks.
        const std::uint32_t before = c.expected->GetReferenceCount();
        {
            const DefinitionPtr found = root->FindByFile(RkString(c.file), nullptr);
            ASSERT_EQ(found.GetPointer(), c.expected);
            EXPECT_EQ(c.expected->GetReferenceCount(), before + 1);
        }
        EXPECT_EQ(c.expected->GetReferenceCount(), before);
    }
    EXPECT_TRUE(root->FindByFile(RkString(u"/no/such/absent.prt"), nullptr).IsNull());
    BreakCycles({root.GetPointer(), other.GetPointer(), father.GetPointer(), grandson.GetPointer()});
}

TEST(RkProductDefinition, TakingContentMovesItAndLeavesTheSourceEmpty) {
    const DefinitionPtr targetHeld(new RkProductDefinition);
    RkProductDefinition& target = *targetHeld;
    DefinitionPtr source(new RkProductDefinition);
    DefinitionPtr son(new RkProductDefinition);
    source->AddRepresentationItem(Probe());
    source->SetName(u"source");
    source->GetProductInformation()->SetFileName(RkString(u"/a.prt"));
    Link(*source, *son);

    EXPECT_EQ(target.TakeContentFrom(*source), 0u);
    EXPECT_EQ(target.RepresentationItems().size, 1u);
    EXPECT_EQ(source->RepresentationItems().size, 0u);
    EXPECT_EQ(target.Sons().size, 1u);
    EXPECT_EQ(source->Sons().size, 0u);
    // The son gains the target as a father but isn't taken off the source, so the lists are out of
    // step after a move: the source has no sons, yet the son still names it.
    EXPECT_EQ(son->Fathers().size, 2u) << "the source stays among the fathers";
    EXPECT_EQ(target.GetNameCopy(), RkString(u"source"));
    // The information object itself changes hands, leaving a null pointer behind. Code that goes
    // on using the source must check for it.
    EXPECT_EQ(source->GetProductInformation(), nullptr) << "a differing information is taken over";
    BreakCycles({&target, source.GetPointer(), son.GetPointer()});
}
