/*
 * Builds small product trees in a ModelFixture, prunes them and checks which roots, sons and file
 * structures are left. The reader type, load status and flags handed to ReaderOccurrence decide
 * what goes, so each tree sets just the values its rule depends on. Most tests prune through the
 * fixture; one calls the recursive walks directly on a cyclic pair. Trees damaged on purpose must
 * raise RkStrongAssertFailed and leave no visit mark behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/ModelFixture.h"
#include "model/ProductStructureTestItems.h"
#include "model/structure/RkConfigurationPruning.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/structure/RkModelFileHelper.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using palvex::test::AddSon;
using palvex::test::BreakLinks;
using palvex::test::ExpectNoVisitMarks;
using palvex::test::OccurrencePtr;
using palvex::test::Part;
using palvex::test::SonCycle;
using palvex::test::ModelFixture;
using palvex::test::ReaderOccurrence;

// Flag words for the last argument of ReaderOccurrence; zero sets neither the container nor the
// configuration bit.
constexpr std::uint32_t kPlain = 0;
constexpr std::uint32_t kContainer = RkProductStatus::kContainerFlag;
constexpr std::uint32_t kConfiguration = RkProductStatus::kConfigurationFlag;

// One row of the table test. Roots are compared by pointer after pruning, so build must return the
// very occurrences it added, not equal copies.
struct PruneCase {
    const char* name;
    // Builds the model; answers the roots expected to stay, in order.
    std::function<std::vector<OccurrencePtr>(ModelFixture&)> build;
    std::uint32_t fileStructures;
    // Ignored when build returns no root, since there is then no first root to ask.
    std::uint32_t firstRootSons;
};

TEST(PruneConfigurations, RemovesByReaderTypeAndLoadStatus) {
    const PruneCase cases[] = {
        {"unknown status of another reader",
         [](ModelFixture& m) {
             // Status -2 alone removes nothing: with type 5 both root and son stay, hence one file
             // structure and one son.
             OccurrencePtr root = m.AddRootWithStructure(ReaderOccurrence(5, -2));
             AddSon(root, ReaderOccurrence(5, -2));
             return std::vector<OccurrencePtr>{root};
         },
         1, 1},
        {"unknown type-2 root goes with its file structure",
         [](ModelFixture& m) {
             OccurrencePtr kept = m.AddRootWithStructure(ReaderOccurrence(5, 4));
             // Two roots bring two file structures; this one leaves with its own, so the count
             // falls from 2 to 1.
             m.AddRootWithStructure(ReaderOccurrence(2, -2));
             return std::vector<OccurrencePtr>{kept};
         },
         1, 0},
        {"every root unknown type 2",
         [](ModelFixture& m) {
             m.AddRootWithStructure(ReaderOccurrence(2, -2));
             m.AddRootWithStructure(ReaderOccurrence(2, -2));
             return std::vector<OccurrencePtr>{};
         },
         0, 0},
        {"type 22 not loaded goes, unknown stays",
         [](ModelFixture& m) {
             // The reverse of type 2: here -1 removes the root, while -2 lets the next one stay.
             m.AddRootWithStructure(ReaderOccurrence(22, -1));
             return std::vector<OccurrencePtr>{m.AddRootWithStructure(ReaderOccurrence(22, -2))};
         },
         1, 0},
        {"type-19 unknown plain root goes",
         [](ModelFixture& m) {
             m.AddRootWithStructure(ReaderOccurrence(19, -2));
             return std::vector<OccurrencePtr>{m.AddRootWithStructure(ReaderOccurrence(5, 4))};
         },
         1, 0},
        {"no product information stays",
         [](ModelFixture& m) {
             // Created directly instead of through ReaderOccurrence, so there is no reader type to
             // match. Status -1, which removes a type-22 root, is then not enough.
             OccurrencePtr bare(new RkProductOccurence);
             bare->Status().status = -1;
             return std::vector<OccurrencePtr>{m.AddRootWithStructure(bare)};
         },
         1, 0},
    };
    for (const PruneCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture model;
        // These handles also keep the expected occurrences alive, so the pointer comparison below
        // stays valid whatever pruning drops.
        const std::vector<OccurrencePtr> expected = c.build(model);
        model.PruneConfigurations();
        std::vector<RkProductOccurence*> wanted;
        for (const OccurrencePtr& root : expected) {
            wanted.push_back(root.GetPointer());
        }
        EXPECT_EQ(model.Roots(), wanted);
        // Must stop the test on a mismatch, because the loop below indexes up to this count. The
        // root comparison above does not stop it, which is why the loop is also bounded by
        // wanted.size().
        ASSERT_EQ(model.file->FileStructures().size, c.fileStructures);
        // The file structures left are those of the roots left.
        for (std::uint32_t index = 0; index < c.fileStructures && index < wanted.size(); ++index) {
            const RkFileStructure& structure = *model.file->FileStructures()[static_cast<std::int32_t>(index)];
            ASSERT_EQ(structure.ProductOccurences().size, 1u);
            EXPECT_EQ(structure.ProductOccurences()[0].GetPointer(), wanted[index]) << index;
        }
        if (!expected.empty()) {
            EXPECT_EQ(expected[0]->Sons().size, c.firstRootSons);
        }
    }
}

TEST(PruneConfigurations, LoadedConfigurationKeepsOnlyConfigurationsAndContainers) {
    ModelFixture model;
    OccurrencePtr container = model.AddRootWithStructure(ReaderOccurrence(19, 4, kContainer));
    OccurrencePtr loaded = ReaderOccurrence(19, 4, kConfiguration);
    // The configuration flag is enough to stay here: a plain type-19 root with the same status -2
    // is removed in the table test.
    OccurrencePtr unknown = ReaderOccurrence(19, -2, kConfiguration);
    AddSon(container, loaded);
    AddSon(container, unknown);
    // Loaded, but neither configuration nor container, so it leaves the roots despite its status
    // 4.
    model.AddRootWithStructure(ReaderOccurrence(19, 4));
    model.PruneConfigurations();
    EXPECT_EQ(model.Roots(), std::vector<RkProductOccurence*>{container.GetPointer()});
    ASSERT_EQ(container->Sons().size, 2u);
    EXPECT_EQ(container->Sons()[0].GetPointer(), loaded.GetPointer());
    EXPECT_EQ(container->Sons()[1].GetPointer(), unknown.GetPointer());
    // Only the root list shrinks in this case: two file structures were added and both remain,
    // although one root left.
    EXPECT_EQ(model.file->FileStructures().size, 2u);
}

TEST(PruneConfigurations, EmptiedContainerGoesUnlessItsPartHoldsItems) {
    for (const bool withItem : {false, true}) {
        SCOPED_TRACE(withItem);
        ModelFixture model;
        // The loaded configuration brings in the rule that only configurations and containers
        // stay.
        OccurrencePtr configuration = model.AddRootWithStructure(ReaderOccurrence(19, 4, kConfiguration));
        OccurrencePtr container = model.AddRootWithStructure(ReaderOccurrence(19, 4, kContainer));
        const palvex::test::PartPtr part = withItem ? Part({palvex::test::Probe()}) : Part();
        container->SetPartDefinition(part.GetPointer());
        // Leaves in both runs, so the container always ends up without sons and only the item in
        // its part decides whether it stays.
        OccurrencePtr plain = AddSon(container, ReaderOccurrence(19, 4));
        model.PruneConfigurations();
        // A son that leaves keeps its father link.
        EXPECT_EQ(plain->GetFather(), container.GetPointer());
        std::vector<RkProductOccurence*> wanted{configuration.GetPointer()};
        if (withItem) {
            wanted.push_back(container.GetPointer());
        }
        EXPECT_EQ(model.Roots(), wanted);
        EXPECT_EQ(container->Sons().size, 0u);
    }
}

TEST(PruneConfigurations, PrototypeSonsArePassedAndTheWalkGoesOn) {
    ModelFixture model;
    OccurrencePtr root = model.AddRootWithStructure(ReaderOccurrence(5, 4));
    OccurrencePtr prototype = ReaderOccurrence(5, 4);
    OccurrencePtr first = ReaderOccurrence(2, -2);
    OccurrencePtr second = ReaderOccurrence(2, -2);
    // Gives the second son something to lose. Both sons stay in the prototype's list, so only this
    // emptied subtree can show that the walk went past the first one.
    AddSon(second, ReaderOccurrence(5, 4));
    AddSon(prototype, first);
    AddSon(prototype, second);
    root->SetPrototype(prototype);
    model.PruneConfigurations();
    EXPECT_EQ(prototype->Sons().size, 2u);
    // The second son was reached: its subtree is emptied.
    EXPECT_EQ(second->Sons().size, 0u);
    BreakLinks({first, second});
}

TEST(PruneConfigurations, LeavingSonsGoTogetherAndTheKeptOnesKeepTheirOrder) {
    ModelFixture model;
    OccurrencePtr root = model.AddRootWithStructure(ReaderOccurrence(5, 4));
    // Leaving sons sit at 0, 2 and 4, so removal is tried at the front, in the middle and at the
    // end; 1 and 3 must move up to 0 and 1.
    const OccurrencePtr sons[] = {ReaderOccurrence(2, -2), ReaderOccurrence(5, 4), ReaderOccurrence(2, -2),
                                  ReaderOccurrence(5, 4), ReaderOccurrence(2, -2)};
    for (const OccurrencePtr& son : sons) {
        AddSon(root, son);
    }
    model.PruneConfigurations();
    ASSERT_EQ(root->Sons().size, 2u);
    EXPECT_EQ(root->Sons()[0].GetPointer(), sons[1].GetPointer());
    EXPECT_EQ(root->Sons()[1].GetPointer(), sons[3].GetPointer());
    // The list keeps no reference to the sons that left.
    for (const std::uint32_t gone : {0u, 2u, 4u}) {
        // The array holds the one reference that is left.
        EXPECT_EQ(sons[gone]->GetReferenceCount(), 1u) << gone;
    }
}

TEST(PruneConfigurations, OnceEveryOwnSonHasLeftThePrototypesSonsAreWalked) {
    ModelFixture model;
    OccurrencePtr root = model.AddRootWithStructure(ReaderOccurrence(5, 4));
    // The root's only own son. While it is present the root has sons of its own; once it leaves,
    // the prototype's are the effective ones.
    AddSon(root, ReaderOccurrence(2, -2));
    OccurrencePtr prototype = ReaderOccurrence(5, 4);
    OccurrencePtr inherited = AddSon(prototype, ReaderOccurrence(2, -2));
    AddSon(inherited, ReaderOccurrence(5, 4));
    root->SetPrototype(prototype);
    model.PruneConfigurations();
    EXPECT_EQ(root->Sons().size, 0u);
    // The prototype's son cannot leave from here, but the rule reached it.
    ASSERT_EQ(prototype->Sons().size, 1u);
    EXPECT_EQ(inherited->Sons().size, 0u);
    BreakLinks({inherited});
}

TEST(PruneConfigurations, DamagedTreesRaiseAndLeaveNoMark) {
    ModelFixture model;
    OccurrencePtr root = model.AddRootWithStructure(ReaderOccurrence(5, 4));
    OccurrencePtr son = AddSon(root, ReaderOccurrence(5, 4));
    OccurrencePtr grandson = ReaderOccurrence(5, 4);
    // The cycle lies below the root, so marks set on the way down must be taken back at several
    // levels when the exception passes through.
    SonCycle(son, grandson);
    EXPECT_THROW(model.PruneConfigurations(), RkStrongAssertFailed);
    ExpectNoVisitMarks({root.GetPointer(), son.GetPointer(), grandson.GetPointer()});
    // The two hold each other by counted references, so the cycle must be opened before the local
    // handles go.
    BreakLinks({son, grandson});
    // A helper that was given no model file raises as well.
    EXPECT_THROW(RkModelFileHelper().PruneConfigurations(), RkStrongAssertFailed);
}

TEST(PruneConfigurations, EveryRecursiveWalkRaisesOnACycle) {
    const struct {
        const char* name;
        std::uint32_t flags;
        // Returning void lets walks with different result types share the table; any result is
        // dropped.
        std::function<void(const OccurrencePtr&)> walk;
    } cases[] = {
        {"subtree clearing", kPlain, ClearOccurrenceSubtree},
        {"loaded configuration search", kPlain, HasLoadedConfiguration},
        {"pruning to configurations", kContainer, PruneToConfigurations},
        {"pruning unloaded occurrences", kPlain, PruneUnloadedOccurrence},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither row flag marks a configuration, so the search for a loaded one finds no match
        // that could end it before it comes back to the first occurrence.
        OccurrencePtr first = ReaderOccurrence(19, 4, c.flags);
        OccurrencePtr second = ReaderOccurrence(19, 4, c.flags);
        SonCycle(first, second);
        EXPECT_THROW(c.walk(first), RkStrongAssertFailed);
        ExpectNoVisitMarks({first.GetPointer(), second.GetPointer()});
        BreakLinks({first, second});
    }
}

TEST(PruneConfigurations, NullSonRaisesAndLeavesNoMark) {
    ModelFixture model;
    OccurrencePtr root = model.AddRootWithStructure(ReaderOccurrence(5, 4));
    OccurrencePtr son = AddSon(root, ReaderOccurrence(5, 4));
    // Appends the null straight to the list, one level below the root, so the walk has already
    // entered root and son when it meets it.
    son->GetEffectiveSons().Append(OccurrencePtr());
    EXPECT_THROW(model.PruneConfigurations(), RkStrongAssertFailed);
    // The failed run must leave the root list as it was.
    EXPECT_EQ(model.Roots(), std::vector<RkProductOccurence*>{root.GetPointer()});
    ExpectNoVisitMarks({root.GetPointer(), son.GetPointer()});
    BreakLinks({son});
}

}  // namespace
