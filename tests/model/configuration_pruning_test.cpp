#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/ProductStructureTestItems.h"
#include "model/RkConfigurationPruning.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkModelFileHelper.h"
#include "model/RkProductInformationGeneric.h"
#include "model/RkVisitMarks.h"
#include "rkgeom/RkStrongAssertFailed.h"

namespace {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;

constexpr std::uint32_t kPlain = 0;
constexpr std::uint32_t kContainer = RkProductStatus::kContainerFlag;
constexpr std::uint32_t kConfiguration = RkProductStatus::kConfigurationFlag;

OccurrencePtr Occurrence(std::uint32_t reader, std::int32_t status, std::uint32_t flags = kPlain) {
    auto* information = new RkProductInformationGeneric;
    information->SetModellerType(reader);
    OccurrencePtr occurrence(new RkProductOccurence(information, nullptr, nullptr, nullptr));
    occurrence->Status().status = status;
    occurrence->Status().flags = flags;
    return occurrence;
}

struct Model {
    RkgCountedPtr<RkModelFile> file{new RkModelFile};
    // Each root gets a file structure of its own.
    OccurrencePtr Root(const OccurrencePtr& root) {
        file->AddProductOccurence(root.GetPointer(), false);
        RkgCountedPtr<RkFileStructure> structure(new RkFileStructure);
        structure->ProductOccurences().Append(root);
        file->FileStructures().Append(structure);
        return root;
    }
    void Prune() { RkModelFileHelper(file.GetPointer(), 0).PruneConfigurations(); }
    std::vector<RkProductOccurence*> Roots() {
        std::vector<RkProductOccurence*> roots;
        for (std::uint32_t index = 0; index < file->ProductOccurences().size; ++index) {
            roots.push_back(file->ProductOccurences()[static_cast<std::int32_t>(index)].GetPointer());
        }
        return roots;
    }
};

struct PruneCase {
    const char* name;
    // Builds the model; answers the roots expected to stay, in order.
    std::function<std::vector<OccurrencePtr>(Model&)> build;
    std::uint32_t fileStructures;
    std::uint32_t firstRootSons;
};

TEST(PruneConfigurations, RemovesByReaderTypeAndLoadStatus) {
    const PruneCase cases[] = {
        {"unknown status of another reader",
         [](Model& m) {
             OccurrencePtr root = m.Root(Occurrence(5, -2));
             root->AddProductOccurence(Occurrence(5, -2));
             return std::vector<OccurrencePtr>{root};
         },
         1, 1},
        {"unknown type-2 root goes with its file structure",
         [](Model& m) {
             m.Root(Occurrence(2, -2));
             return std::vector<OccurrencePtr>{m.Root(Occurrence(5, 4))};
         },
         1, 0},
        {"every root unknown type 2",
         [](Model& m) {
             m.Root(Occurrence(2, -2));
             m.Root(Occurrence(2, -2));
             return std::vector<OccurrencePtr>{};
         },
         0, 0},
        {"type 22 not loaded goes, unknown stays",
         [](Model& m) {
             m.Root(Occurrence(22, -1));
             return std::vector<OccurrencePtr>{m.Root(Occurrence(22, -2))};
         },
         1, 0},
        {"type-19 unknown plain root goes",
         [](Model& m) {
             m.Root(Occurrence(19, -2));
             return std::vector<OccurrencePtr>{m.Root(Occurrence(5, 4))};
         },
         1, 0},
        {"no product information stays",
         [](Model& m) {
             OccurrencePtr bare(new RkProductOccurence);
             bare->Status().status = -1;
             return std::vector<OccurrencePtr>{m.Root(bare)};
         },
         1, 0},
    };
    for (const PruneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        const std::vector<OccurrencePtr> expected = c.build(model);
        model.Prune();
        std::vector<RkProductOccurence*> wanted;
        for (const OccurrencePtr& root : expected) {
            wanted.push_back(root.GetPointer());
        }
        EXPECT_EQ(model.Roots(), wanted);
        EXPECT_EQ(model.file->FileStructures().size, c.fileStructures);
        if (!expected.empty()) {
            EXPECT_EQ(expected[0]->Sons().size, c.firstRootSons);
        }
    }
}

TEST(PruneConfigurations, LoadedConfigurationKeepsOnlyConfigurationsAndContainers) {
    Model model;
    OccurrencePtr container = model.Root(Occurrence(19, 4, kContainer));
    OccurrencePtr loaded = Occurrence(19, 4, kConfiguration);
    OccurrencePtr unknown = Occurrence(19, -2, kConfiguration);
    container->AddProductOccurence(loaded);
    container->AddProductOccurence(unknown);
    model.Root(Occurrence(19, 4));
    model.Prune();
    EXPECT_EQ(model.Roots(), std::vector<RkProductOccurence*>{container.GetPointer()});
    ASSERT_EQ(container->Sons().size, 2u);
    EXPECT_EQ(container->Sons()[0].GetPointer(), loaded.GetPointer());
    EXPECT_EQ(container->Sons()[1].GetPointer(), unknown.GetPointer());
    EXPECT_EQ(model.file->FileStructures().size, 2u);
}

TEST(PruneConfigurations, EmptiedContainerGoesUnlessItsPartHoldsItems) {
    for (const bool withItem : {false, true}) {
        SCOPED_TRACE(withItem);
        Model model;
        OccurrencePtr configuration = model.Root(Occurrence(19, 4, kConfiguration));
        OccurrencePtr container = model.Root(Occurrence(19, 4, kContainer));
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
        if (withItem) {
            part->AddRepresentationItem(palvex::test::Probe(), false);
        }
        container->SetPartDefinition(part.GetPointer());
        container->AddProductOccurence(Occurrence(19, 4));
        model.Prune();
        std::vector<RkProductOccurence*> wanted{configuration.GetPointer()};
        if (withItem) {
            wanted.push_back(container.GetPointer());
        }
        EXPECT_EQ(model.Roots(), wanted);
        EXPECT_EQ(container->Sons().size, 0u);
    }
}

TEST(PruneConfigurations, PrototypeSonsArePassedAndTheWalkGoesOn) {
    Model model;
    OccurrencePtr root = model.Root(Occurrence(5, 4));
    OccurrencePtr prototype = Occurrence(5, 4);
    OccurrencePtr first = Occurrence(2, -2);
    OccurrencePtr second = Occurrence(2, -2);
    second->AddProductOccurence(Occurrence(5, 4));
    prototype->AddProductOccurence(first);
    prototype->AddProductOccurence(second);
    root->SetPrototype(prototype);
    model.Prune();
    EXPECT_EQ(prototype->Sons().size, 2u);
    // The second son was reached: its subtree is emptied.
    EXPECT_EQ(second->Sons().size, 0u);
    first->ClearFather();
    second->ClearFather();
}

TEST(PruneConfigurations, DamagedTreesRaiseAndLeaveNoMark) {
    Model model;
    OccurrencePtr root = model.Root(Occurrence(5, 4));
    OccurrencePtr son = Occurrence(5, 4);
    OccurrencePtr grandson = Occurrence(5, 4);
    root->AddProductOccurence(son);
    son->AddProductOccurence(grandson);
    grandson->AddProductOccurence(son);
    EXPECT_THROW(model.Prune(), RkStrongAssertFailed);
    for (const OccurrencePtr& occurrence : {root, son, grandson}) {
        EXPECT_FALSE(GetVisitMark(occurrence.GetPointer(), nullptr));
    }
    grandson->ClearProductOccurences();
    son->ClearFather();
    grandson->ClearFather();
    EXPECT_THROW(RkModelFileHelper().PruneConfigurations(), RkStrongAssertFailed);
}

}  // namespace
