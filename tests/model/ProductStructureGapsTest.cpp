// Behaviours of the product structure that only show on long chains, on
// objects marked before a walk, on effective-location searches through the
// prototype's external data, and on copies of view sets.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/ProductStructureTestItems.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkFileStructure.h"
#include "model/RkPartDefinition.h"
#include "geometry/references/RkLinkedItem.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkView.h"
#include "model/structure/RkVisitMarks.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;
using DefinitionPtr = RkgCountedPtr<RkProductDefinition>;
using palvex::detail::kMaxWalkDepth;

OccurrencePtr NewOccurrence() { return OccurrencePtr(new RkProductOccurence); }

// Stands in for a plain occurrence where a test must prove destruction. The override relies on the
// base destructor being virtual, so releasing through an OccurrencePtr still reaches the counter.
class CountedOccurrence : public RkProductOccurence {
public:
    ~CountedOccurrence() override { ++died; }
    // Shared by the whole program and not reset by itself, so a test that reads it sets it to zero
    // before building its structure.
    static inline int died = 0;
};

// Chain lengths just inside and just past the walk bound: damaged input
// raises, a deep but sound structure does not.
constexpr std::uint32_t kInside = kMaxWalkDepth - 10;
// The margin of ten on both sides keeps the tests independent of whether a walk counts links or
// objects: a chain of n links has n + 1 objects, and that difference of one cannot carry either
// length across the bound.
constexpr std::uint32_t kPast = kMaxWalkDepth + 10;

// o[0] -> o[1] -> ... -> o[links] along prototypes. Every link is held by
// the vector, so the release never recurses deeply.
std::vector<OccurrencePtr> PrototypeChain(std::uint32_t links) {
    std::vector<OccurrencePtr> chain;
    // Runs to links inclusive because n links join n + 1 occurrences. With links = 3 it makes o[0]
    // to o[3], and the loop below sets three prototypes, leaving o[3] as the end of the chain.
    for (std::uint32_t i = 0; i <= links; ++i) {
        chain.push_back(NewOccurrence());
    }
    for (std::uint32_t i = 0; i < links; ++i) {
        chain[i]->SetPrototype(chain[i + 1]);
    }
    return chain;
}

// True stands for a raise or for a wrong answer. A false result therefore proves two things at
// once: nothing was raised, and the walk from o[0] arrived at the last occurrence. The other
// helpers with this signature follow the same convention.
bool FinalOccurrenceRaises(std::uint32_t links) {
    const std::vector<OccurrencePtr> chain = PrototypeChain(links);
    try {
        return chain.front()->GetFinalOccurrence() != chain.back().GetPointer();
    } catch (const RkStrongAssertFailed&) {
        return true;
    }
}

// d[0] father of d[1] father of ... d[links]; Depth is asked of the last.
bool DepthRaises(std::uint32_t links) {
    std::vector<DefinitionPtr> chain;
    for (std::uint32_t i = 0; i <= links; ++i) {
        chain.emplace_back(new RkProductDefinition);
    }
    for (std::uint32_t i = 0; i < links; ++i) {
        // The relationship wants a counted RkStep, so the raw address of an already held
        // definition is wrapped again. That works because the count lives in the object itself, so
        // both pointers share it.
        chain[i]->AddSon(RkgCountedPtr<RkProductRelationship>(
            new RkProductRelationship(RkgCountedPtr<RkStep>(chain[i + 1].GetPointer()), nullptr, nullptr)));
    }
    bool raised = false;
    try {
        // The expected depth equals the number of fathers above the last definition. With links =
        // 3, d[3] lies below d[2], d[1] and d[0], so the answer must be 3.
        raised = chain.back()->Depth() != links;
    } catch (const RkStrongAssertFailed&) {
        raised = true;
    }
    // Placed after the try block so the links are undone whether Depth answered or threw. The
    // vector still holds each definition here, so clearing one entry cannot destroy another that
    // the loop has yet to reach.
    for (const DefinitionPtr& definition : chain) {
        definition->ClearFathers();
        definition->ClearSons();
    }
    return raised;
}

// l[0] -> l[1] -> ... -> l[links] along linked entities; the last targets
// the answer.
bool FinalTargetRaises(std::uint32_t links) {
    const RkgCountedPtr<RkLinkedItem> answer(new RkLinkedItem);
    std::vector<RkgCountedPtr<RkLinkedItem>> chain;
    for (std::uint32_t i = 0; i <= links; ++i) {
        chain.emplace_back(new RkLinkedItem);
    }
    for (std::uint32_t i = 0; i < links; ++i) {
        chain[i]->SetLinkedEntity(chain[i + 1].GetPointer());
    }
    // No other link in the chain gets a target, so receiving this answer shows that the walk went
    // through to the end and did not stop at an earlier item.
    chain.back()->SetTarget(answer.GetPointer());
    try {
        return chain.front()->GetFinalTarget() != answer.GetPointer();
    } catch (const RkStrongAssertFailed&) {
        return true;
    }
}

// s[0] holds s[1] holds ... s[links]; the search is for an absent entity,
// so it goes all the way down.
bool FindPathRaises(std::uint32_t links) {
    std::vector<RkgCountedPtr<RkAnnotationSet>> chain;
    for (std::uint32_t i = 0; i <= links; ++i) {
        chain.emplace_back(new RkAnnotationSet);
    }
    for (std::uint32_t i = 0; i < links; ++i) {
        chain[i]->AddEntity(chain[i + 1].GetPointer());
    }
    // Belongs to none of the sets, so the search cannot end early with a hit. On a sound chain
    // FindPath must answer false, which is also what this helper returns for success.
    const RkgCountedPtr<RkAnnotationEntity> absent(new RkAnnotationItem);
    RkgArray<std::uint32_t> path;
    try {
        return chain.front()->FindPath(absent.GetPointer(), path);
    } catch (const RkStrongAssertFailed&) {
        return true;
    }
}

// A model whose single root starts a son chain `links` deep.
struct DeepModel {
    RkgCountedPtr<RkModelFile> model{new RkModelFile};
    // Declared after the model and therefore destroyed before it. The vector's references are gone
    // by the time the model is released, which leaves the model as the last outside holder of the
    // structure.
    std::vector<OccurrencePtr> chain;

    explicit DeepModel(std::uint32_t links) {
        for (std::uint32_t i = 0; i <= links; ++i) {
            chain.push_back(NewOccurrence());
        }
        for (std::uint32_t i = 0; i < links; ++i) {
            chain[i]->AddProductOccurence(chain[i + 1]);
        }
        model->AddProductOccurence(chain.front().GetPointer(), false);
    }
};

// Compares the collected count with links + 1, since the root is listed along with its
// descendants. A chain of three links must give four entries; a shorter list without a raise would
// also be reported as true.
bool WalkRaises(std::uint32_t links) {
    DeepModel deep(links);
    RkProductOccurenceList list;
    try {
        deep.model->CollectProductOccurences(list, nullptr, false);
        return list.size != links + 1;
    } catch (const RkStrongAssertFailed&) {
        return true;
    }
}

}  // namespace

TEST(ProductStructureWalks, RaiseOnlyPastTheDepthBound) {
    const struct {
        const char* name;
        // A plain function pointer is enough because the helpers capture nothing and share one
        // meaning of their result, so a further walk needs just one more row in the table.
        bool (*raises)(std::uint32_t links);
    } walks[] = {
        {"prototype chain", FinalOccurrenceRaises},
        {"definition fathers", DepthRaises},
        {"linked-entity chain", FinalTargetRaises},
        {"nested annotation sets", FindPathRaises},
        {"occurrence sons", WalkRaises},
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.name);
        EXPECT_FALSE(walk.raises(kInside)) << "a deep sound structure is walked";
        EXPECT_TRUE(walk.raises(kPast)) << "past the bound it raises";
    }
}

TEST(ProductStructureWalks, TeardownOfAStructurePastTheBoundFreesEverything) {
    CountedOccurrence::died = 0;
    // Goes 510 links beyond kMaxWalkDepth, a length at which the collecting walk raises. Releasing
    // the model has to cope with it all the same.
    const std::uint32_t links = kPast + 500;
    {
        // Declared before the father pointer, so it is destroyed after it. When the model goes, no
        // local pointer holds any part of the chain.
        const RkgCountedPtr<RkModelFile> model(new RkModelFile);
        OccurrencePtr father(new CountedOccurrence);
        model->AddProductOccurence(father.GetPointer(), false);
        for (std::uint32_t i = 0; i < links; ++i) {
            OccurrencePtr son(new CountedOccurrence);
            father->AddProductOccurence(son);
            // Moves the single local pointer one level down. From here on the occurrences above
            // are kept alive by the structure alone, and at the end of the loop the deepest one is
            // held by this pointer and by its father's son list, which gives the count of 2 below.
            father = son;
        }
        // Sons hold their fathers: only the teardown can break these cycles.
        EXPECT_EQ(father->GetReferenceCount(), 2u);
    }
    // One root plus one son for each pass of the loop. A lower number would mean that part of the
    // chain outlived the model.
    EXPECT_EQ(CountedOccurrence::died, static_cast<int>(links + 1));
}

// Builds a root with two sons, one of them marked in advance and having a son of its own. The walk
// takes a mark it finds as a sign that the object was already visited, so whoever leaves a mark
// behind hides a whole branch from later walks.
TEST(ProductStructureWalks, AnOccurrenceMarkedBeforeTheWalkCountsAsVisitedAndKeepsItsMark) {
    const RkgCountedPtr<RkModelFile> model(new RkModelFile);
    const OccurrencePtr root = NewOccurrence();
    const OccurrencePtr marked = NewOccurrence();
    const OccurrencePtr below = NewOccurrence();
    const OccurrencePtr sibling = NewOccurrence();
    root->AddProductOccurence(marked);
    marked->AddProductOccurence(below);
    root->AddProductOccurence(sibling);
    model->AddProductOccurence(root.GetPointer(), false);
    // The value 42 is arbitrary but distinct, so the check after the walk can tell this mark from
    // one that the walk might have written over it.
    ASSERT_TRUE(SetVisitMark(marked.GetPointer(), 42));

    RkProductOccurenceList list;
    model->CollectProductOccurences(list, nullptr, false);
    ASSERT_EQ(list.size, 2u) << "the marked occurrence and its subtree are passed over";
    EXPECT_EQ(list.data[0].GetPointer(), root.GetPointer());
    EXPECT_EQ(list.data[1].GetPointer(), sibling.GetPointer());
    std::uint32_t value = 0;
    EXPECT_TRUE(GetVisitMark(marked.GetPointer(), &value)) << "a mark the walk did not set stays";
    EXPECT_EQ(value, 42u);
    // The root was visited by the walk and carries no mark afterwards, so the walk takes back the
    // marks it set itself. Here only the presence is asked for, hence the null value pointer.
    EXPECT_FALSE(GetVisitMark(root.GetPointer(), nullptr));
    ClearVisitMark(marked.GetPointer());
}

TEST(RkProductOccurence, EffectiveLocationSearchesTheExternalDataAlongThePrototypeChain) {
    // Makes a new transformation on each call because every Location slot owns its object. The
    // transformations are built alike, so the test has to tell the slots apart by address and not
    // by value.
    const auto placement = [] { return new RkCartesianTransformation3d(RkgAxis2Placement(), false, 2.0); };
    const struct {
        const char* name;
        bool ownLocation;
        bool dataOnPrototype;   // the external data hangs on the prototype, not the occurrence
        bool dataLocation;
        bool dataPrototypeLocation;  // the external data's own prototype has a location
        int expected;  // 0 own, 1 prototype's, 2 external data's, 3 the data's prototype's
    } cases[] = {
        {"the prototype's external data wins over the own", true, true, true, false, 2},
        {"the data's own effective location is searched", true, false, false, true, 3},
        {"through the prototype, then the data's prototype", false, true, false, true, 3},
        {"a data chain without location falls back to the own", true, true, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OccurrencePtr prototype = NewOccurrence();
        // Set in all four cases although none expects index 1. It shows that a location found
        // through external data wins over the prototype's, and that without one the occurrence's
        // own location comes first.
        prototype->Location() = placement();
        const OccurrencePtr occurrence = NewOccurrence();
        occurrence->SetPrototype(prototype);
        if (c.ownLocation) {
            occurrence->Location() = placement();
        }
        const OccurrencePtr dataPrototype = NewOccurrence();
        if (c.dataPrototypeLocation) {
            dataPrototype->Location() = placement();
        }
        const OccurrencePtr data = NewOccurrence();
        data->SetPrototype(dataPrototype);
        if (c.dataLocation) {
            data->Location() = placement();
        }
        (c.dataOnPrototype ? prototype : occurrence)->SetExternalData(data);
        // The order must match the numbers in the expected column. In the third case the
        // occurrence has no location, its prototype leads to the data, the data has none either,
        // and the data's prototype supplies the slot at index 3.
        RkgOwnedPtr<RkTransformation3d>* const expected[] = {&occurrence->Location(), &prototype->Location(),
                                                             &data->Location(), &dataPrototype->Location()};
        EXPECT_EQ(occurrence->GetEffectiveLocation(), expected[c.expected]);
        data->ClearFather();
    }
}

TEST(RkAnnotationViewSet, CopyOfASetNeverKeepsADeadView) {
    const RkgCountedPtr<RkAnnotationViewSet> original(new RkAnnotationViewSet);
    // Lives outside the block below so that the copy survives the view. Its pointer can then be
    // checked after the view has died.
    RkgCountedPtr<RkAnnotationViewSet> copy;
    {
        const RkgCountedPtr<RkView> view(new RkView);
        original->SetView(view.GetPointer());
        // The copy takes over the view pointer but does not show up in the view's list, so the
        // view needs some other way to find it when it dies. The two null checks after the block
        // cover the registered set and the copy alike.
        copy = RkgCountedPtr<RkAnnotationViewSet>(new RkAnnotationViewSet(*original));
        EXPECT_EQ(copy->GetView(), view.GetPointer());
        EXPECT_EQ(view->AnnotationSets().size, 1u) << "a copy points at the view without joining its list";
    }
    EXPECT_EQ(original->GetView(), nullptr);
    EXPECT_EQ(copy->GetView(), nullptr) << "the dying view clears the copy's pointer too";

    // A copy that dies first leaves no stale entry behind for the view.
    const RkgCountedPtr<RkView> view(new RkView);
    original->SetView(view.GetPointer());
    { const RkAnnotationViewSet doomed(*original); }
    // Takes the original off the view's list, which should then be empty. Had the short-lived copy
    // entered itself and not left, the size would be 1 here.
    original->SetView(nullptr);
    EXPECT_EQ(view->AnnotationSets().size, 0u);
}

TEST(RkProductDefinition, ContentWithoutBoxDeeperDownEmptiesTheFathersBox) {
    const struct {
        const char* name;
        bool grandsonHasItems;
        bool emptied;
    } cases[] = {
        {"a grandson with items and no box", true, true},
        {"a grandson without content", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DefinitionPtr father(new RkProductDefinition);
        // Two opposite corners give the father a box from 0 to 1 on each axis. The second case
        // expects exactly this box back, because nothing below it has content.
        father->AddPointToBox(0, 0, 0);
        father->AddPointToBox(1, 1, 1);
        const DefinitionPtr son(new RkProductDefinition);
        const DefinitionPtr grandson(new RkProductDefinition);
        if (c.grandsonHasItems) {
            // The probe is an item without a box of its own. The son in between has neither items
            // nor box in both cases, so the difference in the result comes from the grandson, two
            // levels below the definition that is asked.
            grandson->AddRepresentationItem(palvex::test::Probe());
        }
        const auto link = [](RkProductDefinition& up, RkProductDefinition& down) {
            up.AddSon(RkgCountedPtr<RkProductRelationship>(
                new RkProductRelationship(RkgCountedPtr<RkStep>(&down), nullptr, nullptr)));
        };
        link(*father, *son);
        link(*son, *grandson);

        Box3 box;
        father->ComputeBoundingBox(box);
        if (c.emptied) {
            // A box whose minimum lies above its maximum is empty. The father's own corners are
            // thus discarded and not merely left unextended when content of unknown size lies
            // deeper down.
            EXPECT_GT(box.min.x, box.max.x);
        } else {
            EXPECT_EQ(box.min.x, 0.0);
            EXPECT_EQ(box.max.z, 1.0) << "the father's own box";
        }
        for (RkProductDefinition* definition : {father.GetPointer(), son.GetPointer(), grandson.GetPointer()}) {
            definition->ClearFathers();
            definition->ClearSons();
        }
    }
}

TEST(RkModelFile, TeardownReachesThePresetFileStructureAndViewsLinkingBack) {
    CountedOccurrence::died = 0;
    {
        const RkgCountedPtr<RkModelFile> model(new RkModelFile);
        // Reached only through the preset file structure: a father and son
        // holding each other.
        const OccurrencePtr held(new CountedOccurrence);
        // The son is held by its father's list and holds the father in turn. Once the local
        // pointers are gone, this pair keeps itself alive unless the teardown reaches it through
        // the preset file structure.
        held->AddProductOccurence(OccurrencePtr(new CountedOccurrence));
        model->SetPresetFileStructure(new RkFileStructure(held));
        // A root whose own view and whose part's view both link to it.
        const OccurrencePtr root(new CountedOccurrence);
        const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
        root->SetPartDefinition(part.GetPointer());
        for (const bool onPart : {false, true}) {
            const RkgCountedPtr<RkView> view(new RkView);
            // Closes a ring back to the root. The first pass gives root, view, linked item, root;
            // the second takes the longer way over the part: root, part, view, linked item, root.
            // Releasing the model has to break both.
            view->AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>(
                new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(root.GetPointer()))));
            if (onPart) {
                part->AddView(view);
            } else {
                root->AddView(view);
            }
        }
        model->AddProductOccurence(root.GetPointer(), false);
    }
    // Three counted occurrences were made: the held father, its son and the root. If one of the
    // rings stayed closed, at least one of them would be missing from the count.
    EXPECT_EQ(CountedOccurrence::died, 3);
}
