/*
 * Checks a model file's lists of roots, definitions and filters, the walk over its occurrences,
 * and its teardown when the structure below it forms cycles. The tests build small graphs by hand
 * and read the result from reference counts, from leftover marks, or from a shared counter of
 * births and deaths that the counting subclasses raise. That counter lives for the whole program,
 * so a test that uses it resets it before it builds anything. The last test runs inside a session
 * and checks which model file the session calls current as model files come and go.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "session/RkStepSession.h"
#include "base/RkTypeIds.h"
#include "legacy/RkImportedSolid.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/ProductStructureTestItems.h"
#include "model/RkModelFile.h"
#include "model/structure/RkVisitMarks.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/SessionTest.h"

using palvex::test::Probe;

namespace {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;
using DefinitionPtr = RkgCountedPtr<RkProductDefinition>;
using ModelPtr = RkgCountedPtr<RkModelFile>;

OccurrencePtr NewOccurrence() { return OccurrencePtr(new RkProductOccurence); }

// The son is wrapped in a fresh counted pointer, so it must be a heap object that a counted
// pointer of the caller already holds. Linking two definitions both ways makes a reference cycle,
// which the tests use on purpose.
RkgCountedPtr<RkProductRelationship> Link(RkProductDefinition& father, RkProductDefinition& son) {
    RkgCountedPtr<RkProductRelationship> relationship(
        new RkProductRelationship(RkgCountedPtr<RkStep>(&son), nullptr, nullptr));
    father.AddSon(relationship);
    return relationship;
}

// Lives and deaths of the instrumented objects of one test.
struct Census {
    int born = 0;
    int died = 0;
};
// Answers a reference to one static object, so assigning Census() to it sets both counts back to
// zero for the next test.
Census& Objects() {
    static Census census;
    return census;
}

// The destructor is an override, so the base destructor is virtual and a death is counted even
// when the last release goes through a base pointer. The other counting classes rely on the same.
class CountedOccurrence : public RkProductOccurence {
public:
    CountedOccurrence() { ++Objects().born; }
    ~CountedOccurrence() override { ++Objects().died; }
};

class CountedDefinition : public RkProductDefinition {
public:
    CountedDefinition() { ++Objects().born; }
    ~CountedDefinition() override { ++Objects().died; }
};

class CountedMarkup : public RkMarkup {
public:
    CountedMarkup() { ++Objects().born; }
    ~CountedMarkup() override { ++Objects().died; }
};

class CountedPart : public RkPartDefinition {
public:
    CountedPart() { ++Objects().born; }
    ~CountedPart() override { ++Objects().died; }
};

// A markup with one link, held by an annotation item appended to the
// holder's tree.
template <class Holder>
RkMarkup* AddLinkedMarkup(Holder& holder, RkPRCAllBase* main, RkPRCAllBase* second) {
    // Each call adds one to the born count, because the markup is a counting one. The answered
    // pointer does not own the markup: it stays valid only while the holder's tree keeps the
    // annotation item.
    auto* markup = new CountedMarkup;
    RkgCountedPtr<RkAnnotationEntity> item(new RkAnnotationItem);
    static_cast<RkAnnotationItem&>(*item).GetMarkup() = markup;
    auto* link = new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(main));
    // The second target may be null, and so may the main one; both are handed on unchecked.
    link->SetSecondTarget(second);
    markup->AddLinkedItem(link);
    holder.AddAnnotationEntity(item);
    return markup;
}

// Records what a derived model file is asked through its own slots.
class ProbeModel : public RkModelFile {
public:
    // Each override counts the call and then runs the base operation, so the model behaves as
    // usual. Test code that calls these slots raises the counts too, which is why a count has to
    // be checked before the test reads the list itself.
    DefinitionList& ProductDefinitions() override {
        ++definitionCalls;
        return RkModelFile::ProductDefinitions();
    }
    RkProductOccurenceList& ProductOccurences() override {
        ++occurrenceCalls;
        return RkModelFile::ProductOccurences();
    }
    void AddProductDefinition(RkProductDefinition* definition) override {
        ++addCalls;
        RkModelFile::AddProductDefinition(definition);
    }
    int definitionCalls = 0;
    int occurrenceCalls = 0;
    int addCalls = 0;
};

}  // namespace

TEST(RkModelFile, StartsEmptyWithTheDefaultValues) {
    const ModelPtr model(new RkModelFile);
    // Fatal, since the next line builds a string from this pointer: a new model has an empty name,
    // not a null one.
    ASSERT_NE(model->ModelName(), nullptr);
    EXPECT_EQ(RkString(model->ModelName()), RkString(u""));
    EXPECT_EQ(model->ProductOccurences().size, 0u);
    EXPECT_EQ(model->ProductDefinitions().size, 0u);
    EXPECT_EQ(model->FileStructures().size, 0u);
    EXPECT_EQ(model->Filters().size, 0u);
    ASSERT_NE(model->GetModellerInformation(), nullptr);
    EXPECT_EQ(model->GetModellerInformation()->ModellerType(), 0u);
    EXPECT_EQ(model->GetType(), kRkModelFileType);
    EXPECT_EQ(model->GetPRCType(), 301u);
    EXPECT_TRUE(model->IsOfType(kRkPRCBaseType));
    const struct {
        double value;
        double expected;
    } values[] = {{model->Unit(), 1.0},          {model->DoubleValue1(), 0.001}, {model->DoubleValue2(), 1e-6},
                  {model->DoubleValue16(), 0.001}, {model->DoubleValue8(), 1.0},  {model->DoubleValue32(), 10000.0}};
    // Exact comparison works because the defaults are stored values and not results of arithmetic.
    for (const auto& v : values) {
        EXPECT_EQ(v.value, v.expected);
    }
    EXPECT_EQ(model->FlagValue(), 3);
    // Without a target, writing answers 0xFFFFFFFF, for the model as for a bare relationship.
    EXPECT_EQ(model->Write(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(RkProductRelationship().Write(nullptr), 0xFFFFFFFFu);
}

TEST(RkModelFile, ModellerInformationSetsTheTypeOnlyWhenGiven) {
    const ModelPtr model(new RkModelFile);
    auto* information = new RkModellerInformation(12, u"writer");
    // The record starts with type 12 and gets 7 as a further type. The model must take over 12, so
    // the added type does not displace the first.
    information->AddModellerType(7);
    model->SetModellerInformation(information, RkString(u"named"), 1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(model->ProductInformation().ModellerType(), 12u);
    EXPECT_EQ(RkString(model->ModelName()), RkString(u"named"));
    // The seven numbers are told apart by their values: this one is the sixth argument, and the
    // flag below is the seventh.
    EXPECT_EQ(model->DoubleValue32(), 6.0);
    EXPECT_EQ(model->FlagValue(), 7);

    // A null record replaces the stored one, yet the type already copied into the product
    // information stays 12. The two are therefore separate state, and a null record does not reset
    // the type.
    model->SetModellerInformation(nullptr, RkString(), 1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(model->GetModellerInformation(), nullptr);
    EXPECT_EQ(model->ProductInformation().ModellerType(), 12u) << "kept";
    EXPECT_EQ(RkString(model->ModelName()), RkString(u"")) << "a name without text gives the empty name";
}

// Flags are kept as positions in the root list, not on the roots, so removing a root has to shift
// the positions behind it.
TEST(RkModelFile, RootRemovalKeepsTheFlaggedPositionsOnTheirRoots) {
    const ModelPtr model(new RkModelFile);
    const OccurrencePtr roots[] = {NewOccurrence(), NewOccurrence(), NewOccurrence()};
    model->AddProductOccurence(roots[0].GetPointer(), true);
    model->AddProductOccurence(roots[1].GetPointer(), false);
    model->AddProductOccurence(roots[2].GetPointer(), true);

    // Before this call the flagged positions are 0 and 2. Taking out position 1 moves the third
    // root down, so its entry must become 1.
    model->RemoveProductOccurence(roots[1]);
    // Bound by reference, so the later size checks see the list as it is after each further
    // change.
    const auto& flagged = model->FlaggedRootPositions();
    ASSERT_EQ(flagged.size, 2u);
    EXPECT_EQ(flagged.data[0], 0u);
    EXPECT_EQ(flagged.data[1], 1u);
    EXPECT_EQ(roots[1]->GetReferenceCount(), 1u) << "the root's reference is released";
    // A root that was never added is ignored: roots and flagged positions keep their sizes.
    model->RemoveProductOccurence(NewOccurrence());
    EXPECT_EQ(model->ProductOccurences().size, 2u);
    EXPECT_EQ(flagged.size, 2u);

    model->ClearProductOccurences();
    EXPECT_EQ(model->ProductOccurences().size, 0u);
    EXPECT_EQ(flagged.size, 2u) << "kept as they are";
}

// Adding a definition also adds the sons below it. The cycle between d and e shows that a
// definition already on the list ends the recursion; otherwise the first add would not return.
TEST(RkModelFile, DefinitionsAndFiltersAreListedOnce) {
    const ModelPtr model(new RkModelFile);
    const DefinitionPtr d(new RkProductDefinition);
    const DefinitionPtr e(new RkProductDefinition);
    Link(*d, *e);
    Link(*e, *d);
    model->AddProductDefinition(d.GetPointer());
    model->AddProductDefinition(d.GetPointer());
    // Two entries after adding d twice: d itself, then e through the link from d. A father comes
    // before its son.
    ASSERT_EQ(model->ProductDefinitions().size, 2u);
    EXPECT_EQ(model->ProductDefinitions().data[0].GetPointer(), d.GetPointer());
    EXPECT_EQ(model->ProductDefinitions().data[1].GetPointer(), e.GetPointer());

    EXPECT_EQ(model->GetProductDefinitionIndex(e.GetPointer()), 1u);
    // The count is compared relatively, because the relationship from d holds e as well as the
    // local pointer and the list.
    const std::uint32_t listed = e->GetReferenceCount();
    // Removal answers the position the definition had, here 1, and 0xFFFFFFFF when it is not on
    // the list.
    EXPECT_EQ(model->RemoveProductDefinition(e), 1u);
    EXPECT_EQ(model->RemoveProductDefinition(e), 0xFFFFFFFFu);
    EXPECT_EQ(e->GetReferenceCount(), listed - 1) << "the list's reference is released";

    const RkgCountedPtr<RkFilter> filter(new RkFilter);
    model->AddFilter(filter);
    model->AddFilter(filter);
    EXPECT_EQ(model->Filters().size, 1u);
    // One reference is the local pointer's and one the list's; a third would mean that the refused
    // second add had kept its own.
    EXPECT_EQ(filter->GetReferenceCount(), 2u) << "the repeated reference is given back";
    // Puts e back on the list, so that the model holds both halves of the cycle when it goes.
    model->AddProductDefinition(e.GetPointer());
}

TEST(RkModelFile, DerivedSlotsAreReachedFromTheOperationsThatUseThem) {
    const RkgCountedPtr<ProbeModel> model(new ProbeModel);
    const DefinitionPtr d(new RkProductDefinition);
    const DefinitionPtr e(new RkProductDefinition);
    Link(*d, *e);
    model->AddProductDefinition(d.GetPointer());
    // One call comes from the test for d and one from the recursion for e.
    EXPECT_EQ(model->addCalls, 2) << "the recursion goes through the slot";

    RkProductOccurenceList list;
    // The index array is optional: null is accepted when only the list is wanted.
    model->CollectProductOccurences(list, nullptr, false);
    EXPECT_EQ(model->occurrenceCalls, 1);

    model->ReleaseProductDefinitions();
    // Has to stand before the next line, whose own call through the slot raises the count to 2.
    // The value 1 also shows that adding d did not go through this slot.
    EXPECT_EQ(model->definitionCalls, 1);
    // Capacity and not size is checked: the release gives back the storage as well as the entries.
    EXPECT_EQ(model->ProductDefinitions().capacity, 0u);
    EXPECT_EQ(d->Sons().size, 0u);
    EXPECT_EQ(e->Fathers().size, 0u);
}

// A markup and its leader can each carry an old link record as additional data. Releasing the
// definitions has to reach both through the annotation tree.
TEST(RkModelFile, ReleasingDefinitionsStripsOldMarkupLinkRecords) {
    const ModelPtr model(new RkModelFile);
    const DefinitionPtr definition(new RkProductDefinition);
    RkMarkup* markup = AddLinkedMarkup(*definition, nullptr, nullptr);
    auto* leader = new RkMarkupLeader;
    markup->AddLeader(leader);
    const RkgCountedPtr<RkProductRelationship> record(new RkProductRelationship);
    SetOldMarkupLinkedItems(*markup, record.GetPointer());
    SetOldMarkupLinkedItems(*leader, record.GetPointer());
    model->AddProductDefinition(definition.GetPointer());

    model->ReleaseProductDefinitions();
    // The bare markup pointer can still be read here because the local definition pointer outlives
    // the release.
    EXPECT_TRUE(OldMarkupLinkedItems(*markup).IsNull());
    EXPECT_TRUE(OldMarkupLinkedItems(*leader).IsNull());
    // Only the local reference is left, so both attached ones were given back and not just hidden.
    EXPECT_EQ(record->GetReferenceCount(), 1u);
}

TEST(RkModelFile, DestructionRunsEveryDestructorWhateverCyclesTheStructureForms) {
    Objects() = Census();
    {
        // Declared first and so destroyed last: the local pointers below are gone by then, and
        // just the links inside the structure keep the objects alive. The model's destructor has
        // to break those links itself.
        const ModelPtr model(new RkModelFile);
        // Occurrences holding their fathers, with a part.
        const OccurrencePtr root(new CountedOccurrence);
        const OccurrencePtr occurrence(new CountedOccurrence);
        root->AddProductOccurence(occurrence);
        model->AddProductOccurence(root.GetPointer(), false);
        const RkgCountedPtr<RkPartDefinition> part(new CountedPart);
        const RkgCountedPtr<RkRepresentationItem> item = Probe();
        part->AddRepresentationItem(item, false);
        occurrence->SetPartDefinition(part.GetPointer());
        // A markup of the occurrence's tree naming it as context, and one of
        // its part linking to it.
        AddLinkedMarkup(*occurrence, item.GetPointer(), occurrence.GetPointer());
        AddLinkedMarkup(*part, occurrence.GetPointer(), nullptr);
        // An occurrence whose son only a file structure reaches.
        const OccurrencePtr held(new CountedOccurrence);
        // The son is held by no local pointer, and its father is not added as a root. The teardown
        // must follow file structures as well, or this pair would stay alive through its father
        // link.
        held->AddProductOccurence(OccurrencePtr(new CountedOccurrence));
        model->FileStructures().Append(RkgCountedPtr<RkFileStructure>(new RkFileStructure(held)));
        // Definitions that are each other's father and son, one with a view
        // linking to its own item.
        const DefinitionPtr d(new CountedDefinition);
        const DefinitionPtr e(new CountedDefinition);
        Link(*d, *e);
        Link(*e, *d);
        const RkgCountedPtr<RkRepresentationItem> definitionItem = Probe();
        d->AddRepresentationItem(definitionItem);
        RkgCountedPtr<RkView> view(new RkView);
        view->AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>(new RkMarkupLinkedItem(definitionItem)));
        d->AddView(view);
        // Only d is added; e gets onto the list through the link from d.
        model->AddProductDefinition(d.GetPointer());
        // Root, occurrence, part, two markups, the held occurrence with its son, and two
        // definitions make 9. Checked inside the block, so that the comparison below cannot pass
        // on too few objects.
        ASSERT_EQ(Objects().born, 9);
    }
    EXPECT_EQ(Objects().died, Objects().born);
}

// The shared occurrence can be reached twice, as a son of the first root and as the prototype of
// the second, but may be listed only once. The walk puts marks on objects to know them again and
// has to take them off, also when it raises.
TEST(RkModelFile, WalkListsEachOccurrenceOnceAndLeavesOnlyForeignEntries) {
    const ModelPtr model(new RkModelFile);
    const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
    const OccurrencePtr shared(new RkProductOccurence(nullptr, part, nullptr, nullptr));
    const OccurrencePtr first = NewOccurrence();
    first->AddProductOccurence(shared);
    const OccurrencePtr second(new RkProductOccurence(nullptr, part, nullptr, nullptr));
    second->SetPrototype(shared);
    const OccurrencePtr bare = NewOccurrence();
    model->AddProductOccurence(first.GetPointer(), false);
    model->AddProductOccurence(second.GetPointer(), false);
    model->AddProductOccurence(bare.GetPointer(), false);
    // The PRC write context's own entry under the mark key.
    const RkgCountedPtr<RkPRCAllBase> context(new RkPRCBase);
    // Stored under the same key as the walk's marks, so cleaning up by key alone would delete it
    // too.
    first->AddAdditionalData(new RkPointerAttribute(kRkVisitMarkKey, context.GetPointer(), 1, 0));

    RkProductOccurenceList list;
    RkgArray<std::uint32_t> indices;
    model->CollectProductOccurences(list, &indices, false);
    const RkProductOccurence* expected[] = {first.GetPointer(), shared.GetPointer(), second.GetPointer(),
                                            bare.GetPointer()};
    // The two occurrences over the same part share index 1, which is also the list position of the
    // first of them. Those without a part get 0xFFFFFFFF.
    const std::uint32_t expectedIndices[] = {0xFFFFFFFF, 1, 1, 0xFFFFFFFF};
    ASSERT_EQ(list.size, 4u);
    ASSERT_EQ(indices.size, 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list.data[i].GetPointer(), expected[i]) << i;
        EXPECT_EQ(indices.data[i], expectedIndices[i]) << i;
        // False for the first root too, although it still has an entry under the key: a foreign
        // entry does not pass for a mark.
        EXPECT_FALSE(GetVisitMark(list.data[i].GetPointer(), nullptr)) << i;
    }
    EXPECT_FALSE(GetVisitMark(part.GetPointer(), nullptr));
    EXPECT_GE(first->FindAdditionalData(kRkVisitMarkKey), 0) << "a foreign entry under the key stays";

    // A null son deep in the tree raises, and the walk still leaves no mark.
    shared->GetEffectiveSons().Append(OccurrencePtr());
    RkProductOccurenceList again;
    // The index array still holds the four entries of the first walk; the list is a new one.
    EXPECT_THROW(model->CollectProductOccurences(again, &indices, false), RkStrongAssertFailed);
    for (const RkProductOccurence* o : expected) {
        EXPECT_FALSE(GetVisitMark(o, nullptr));
    }
    EXPECT_FALSE(GetVisitMark(part.GetPointer(), nullptr));
    EXPECT_GE(first->FindAdditionalData(kRkVisitMarkKey), 0);
    shared->ClearProductOccurences();
}

// Damage is put in by appending null pointers straight to the lists, past the add operations.
TEST(RkModelFile, BuildsAndTearsDownWithoutASessionAndPastDamage) {
    Objects() = Census();
    {
        const ModelPtr model(new RkModelFile);
        const OccurrencePtr root(new CountedOccurrence);
        root->AddProductOccurence(OccurrencePtr(new CountedOccurrence));
        root->GetEffectiveSons().Append(OccurrencePtr());
        model->AddProductOccurence(root.GetPointer(), false);
        model->ProductDefinitions().Append(DefinitionPtr());
        // This test uses no session fixture, so everything above was built with no current
        // session.
        EXPECT_EQ(palvex::detail::CurrentSession(), nullptr);
    }
    // The root and its son died, although a null entry follows the son in the list.
    EXPECT_EQ(Objects().died, 2) << "a null son or definition does not stop the teardown";
}

class RkModelFileInSession : public palvex::test::SessionTest {};

TEST_F(RkModelFileInSession, DestroyingAModelKeepsAnotherCurrentAndLeavesNoneForItself) {
    RkStepSession& session = palvex::detail::RequireSession();
    auto* a = new RkModelFile;
    // Distinct values in each place let the session's answers below be matched to their arguments:
    // 0.5 is the thickness, 0.25 the granularity, 99.0 and 9 the last two.
    auto* b = new RkModelFile(nullptr, RkString(u"B"), 0.5, 1e-5, 2.0, 1.0, 0.25, 99.0, 9);
    RkgCountedPtr<RkModelFile> holdA(a);
    RkgCountedPtr<RkModelFile> holdB(b);
    // Constructing a model file is enough to enter it in the session; nothing here adds it.
    ASSERT_EQ(session.ModelFiles()->size, 2u);
    session.SetCurrentModelFile(b);
    EXPECT_EQ(session.CurrentGranularity(), 0.25);
    EXPECT_EQ(session.CurrentSmallestFaceThickness(), 0.5);
    EXPECT_EQ(session.CurrentDoubleValue32(), 99.0);
    EXPECT_EQ(session.CurrentFlagValue(), 9);
    EXPECT_EQ(session.CurrentModelName(), RkString(u"B"));

    // The session's list does not keep a model alive, so dropping this pointer destroys the first
    // model. It was not the current one, and the current one must stay.
    holdA = nullptr;
    EXPECT_EQ(session.CurrentModelFile(), b);
    holdB = nullptr;
    // The destroyed model was current, so the session must forget it and not keep a dangling
    // pointer.
    EXPECT_EQ(session.CurrentModelFile(), nullptr);
    EXPECT_EQ(session.ModelFiles()->size, 0u);
    // With no current model the session answers the default and not the 0.25 of the model that has
    // gone.
    EXPECT_EQ(session.CurrentGranularity(), 0.001) << "a new model file's value";
}
