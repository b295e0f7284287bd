/*
 * Builds small graphs of product definitions and relationships by hand, runs the assembly tree
 * build over them and checks the occurrences, prototypes, parts and file structures that come out.
 * DefinitionTree holds the model and the load parameters: a test adds definitions, joins them with
 * Use, attaches records, placements, filters or markup links, and then calls Build, after which
 * Root and Son walk the result. The usual outcome is a root whose sons are instances sharing one
 * prototype per definition, with the part on the prototype. Pointer comparisons tell objects
 * shared with the definition from copies made by the build.
 */
#include "model/structure/RkAssemblyTreeBuild.h"

#include <string>

#include <gtest/gtest.h>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkReferenceOnTopoItem.h"
#include "geometry/RkPoint.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkView.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/drawing/RkDrawing.h"

namespace {

// A missing text is shown as a marker, since constructing a std::u16string from a null pointer is
// undefined; a null name then fails a comparison instead of crashing.
std::u16string Text(const RkWChar* text) { return text == nullptr ? u"<null>" : std::u16string(text); }

// Hand-built product definitions inside one model, and the build over them.
class DefinitionTree {
public:
    // Two distinct values that the file structure test expects to read back from the globals of
    // the structures the build makes.
    DefinitionTree() {
        parameters.Tessellation.SizeToChordRatio = 123.0;
        parameters.Tessellation.Angle = 17.0;
    }

    // The fixture keeps no handle of its own: the returned pointer is good as long as the model
    // lists the definition, and a build with release set empties that list.
    RkProductDefinition* Definition(const char* fileName) {
        auto* information = new RkProductInformationGeneric;
        information->SetFileName(RkString(fileName));
        auto* definition = new RkProductDefinition(information);
        model->AddProductDefinition(definition);
        return definition;
    }
    // The single point is enough content for the build to make a part; a plain Definition with no
    // items, drawings or annotations gets none.
    RkProductDefinition* Part(const char* fileName) {
        RkProductDefinition* const definition = Definition(fileName);
        definition->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkPoint));
        return definition;
    }
    // The order of the calls gives the index that Son later takes. The parent keeps the
    // relationship, so the pointer outlives the local handle and can be given a record, filter or
    // placement before the build.
    static RkProductRelationship* Use(RkProductDefinition* parent, RkProductDefinition* son) {
        const RkgCountedPtr<RkProductRelationship> relationship(
            new RkProductRelationship(RkgCountedPtr<RkStep>(son), nullptr, nullptr));
        parent->AddSon(relationship);
        return relationship.GetPointer();
    }
    // A failed ASSERT_EQ returns from this helper alone, so the calling test goes on after it.
    // Tests that expect an exception call BuildAssemblyTree directly.
    void Build(bool release = false) {
        const RkInfoLoadFile record(RkString("assembly.asm"), &parameters);
        ASSERT_EQ(model->BuildAssemblyTree(record, release), 0u);
    }
    RkProductOccurence& Root(std::uint32_t index = 0) {
        return *model->ProductOccurences()[static_cast<std::int32_t>(index)];
    }
    static RkProductOccurence& Son(const RkProductOccurence& occurrence, std::uint32_t index) {
        return *occurrence.Sons()[static_cast<std::int32_t>(index)];
    }

    RkReadParameters parameters;
    RkgCountedPtr<RkModelFile> model{new RkModelFile};
};

RkgCountedPtr<RkAnnotationItem> AnnotationWithMarkup(RkMarkup* markup) {
    const RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem);
    item->GetMarkup() = markup;
    return item;
}

// The temporary item lives until the end of the statement, by which time the entity pointer made
// from it has taken its own reference.
void Annotate(RkProductDefinition* definition, RkMarkup* markup) {
    definition->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(AnnotationWithMarkup(markup).GetPointer()));
}

// A chain is built from its end: the last link is made first and handed in as next. The head then
// names the context, such as a relationship, and the tail the entity itself.
RkgCountedPtr<RkOldMarkupLinkedItem> OldLink(RkMemoryManageableObject* target, RkLinkedItem* next = nullptr) {
    const RkgCountedPtr<RkOldMarkupLinkedItem> link(new RkOldMarkupLinkedItem);
    link->SetTarget(target);
    link->SetLinkedEntity(next);
    return link;
}

TEST(BuildAssemblyTree, DefinitionUsedTwiceGivesTwoInstancesOfOnePrototypeWithThePart) {
    DefinitionTree tree;
    RkProductDefinition* const assembly = tree.Definition("asm.prt");
    RkProductDefinition* const part = tree.Part("bolt.prt");
    DefinitionTree::Use(assembly, part);
    DefinitionTree::Use(assembly, part);
    tree.Build();

    ASSERT_EQ(tree.model->ProductOccurences().size, 1u);
    const RkProductOccurence& root = tree.Root();
    ASSERT_EQ(root.Sons().size, 2u);
    const RkProductOccurence& first = DefinitionTree::Son(root, 0);
    const RkProductOccurence& second = DefinitionTree::Son(root, 1);
    EXPECT_NE(&first, &second);
    ASSERT_NE(first.GetPrototype(), nullptr);
    EXPECT_EQ(first.GetPrototype(), second.GetPrototype());
    EXPECT_EQ(first.GetFather(), &root);
    // The part hangs on the shared prototype, so the instances have none of their own and reach it
    // through GetPrototype. The root has no part because asm.prt has no content.
    EXPECT_EQ(first.GetPartDefinition(), nullptr);
    EXPECT_EQ(second.GetPartDefinition(), nullptr);
    EXPECT_EQ(root.GetPartDefinition(), nullptr);
    const RkPartDefinition* const shared = first.GetPrototype()->GetPartDefinition();
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->RepresentationItems().size, 1u);
    // The same item object, not a copy: the part refers to the definition's own representation
    // item.
    EXPECT_EQ(shared->RepresentationItems()[0].GetPointer(), part->RepresentationItems()[0].GetPointer());
}

TEST(BuildAssemblyTree, PrototypesOfAnotherFileGetTheirOwnFileStructure) {
    struct Case {
        const char* sonFile;
        bool internal;
        std::uint32_t structures;
    };
    // File names are compared without regard to case: ASM.Prt matches the root's asm.prt, so the
    // prototype is internal and the root's structure is the sole one. wheel.prt differs, so its
    // prototype is external and brings a second structure.
    const Case cases[] = {
        {"ASM.Prt", true, 1},
        {"wheel.prt", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sonFile);
        DefinitionTree tree;
        RkProductDefinition* const assembly = tree.Definition("asm.prt");
        RkProductDefinition* const son = tree.Part(c.sonFile);
        DefinitionTree::Use(assembly, son);
        // Using the son twice shows that a structure is made per prototype rather than per use:
        // two uses of wheel.prt still give 1 + 1 structures.
        DefinitionTree::Use(assembly, son);
        tree.Build();

        RkModelFile::FileStructureList& structures = tree.model->FileStructures();
        ASSERT_EQ(structures.size, c.structures);
        EXPECT_EQ(structures[0]->ProductOccurences()[0].GetPointer(), &tree.Root());
        RkProductOccurence* const prototype = DefinitionTree::Son(tree.Root(), 0).GetPrototype();
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ((prototype->Status().flags & RkProductStatus::kInternalFlag) != 0, c.internal);
        for (std::uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(DefinitionTree::Son(tree.Root(), i).Status().flags & RkProductStatus::kInternalFlag,
                      prototype->Status().flags & RkProductStatus::kInternalFlag);
        }
        if (!c.internal) {
            ASSERT_EQ(structures[1]->ProductOccurences().size, 1u);
            EXPECT_EQ(structures[1]->ProductOccurences()[0].GetPointer(), prototype);
        }
        for (std::uint32_t i = 0; i < structures.size; ++i) {
            const RkGraphicParameters& globals =
                structures[static_cast<std::int32_t>(i)]->GetFileStructureGlobals()->TessellationParameters();
            EXPECT_EQ(globals.SizeToChordRatio, 123.0);
            EXPECT_EQ(globals.Angle, 17.0);
        }
    }
}

TEST(BuildAssemblyTree, OneFileStructurePerRootAndPerExternalPrototype) {
    DefinitionTree tree;
    RkProductDefinition* const first = tree.Definition("one.asm");
    RkProductDefinition* const second = tree.Definition("two.asm");
    RkProductDefinition* const shared = tree.Part("shared.prt");
    DefinitionTree::Use(first, shared);
    DefinitionTree::Use(second, shared);
    // Differs from its father's file name in case alone, so its prototype counts as internal and
    // adds no structure.
    DefinitionTree::Use(second, tree.Part("TWO.ASM"));
    tree.Build();

    EXPECT_EQ(tree.model->ProductOccurences().size, 2u);
    // Two roots and the one prototype of shared.prt; the same-file son is internal.
    EXPECT_EQ(tree.model->FileStructures().size, 3u);
    // The mapping from definition to prototype spans the roots: both trees instantiate the same
    // object.
    EXPECT_EQ(DefinitionTree::Son(tree.Root(0), 0).GetPrototype(), DefinitionTree::Son(tree.Root(1), 0).GetPrototype());
}

// The holder depends on the definition's place. top is a root without a prototype and keeps its
// entities on the occurrence, middle is an assembly and puts them on its prototype, and leaf has
// content and no sons, so they go to its part.
TEST(BuildAssemblyTree, AnnotationsAndViewsGoToPartPrototypeOrOccurrence) {
    DefinitionTree tree;
    RkProductDefinition* const top = tree.Definition("top.asm");
    RkProductDefinition* const middle = tree.Definition("middle.asm");
    RkProductDefinition* const leaf = tree.Part("leaf.prt");
    DefinitionTree::Use(top, middle);
    DefinitionTree::Use(middle, leaf);
    RkProductDefinition* const holders[] = {top, middle, leaf};
    RkgCountedPtr<RkAnnotationItem> annotations[3];
    RkgCountedPtr<RkView> views[3];
    for (int i = 0; i < 3; ++i) {
        annotations[i] = AnnotationWithMarkup(new RkMarkup);
        views[i] = new RkView;
        holders[i]->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(annotations[i].GetPointer()));
        holders[i]->AddView(views[i]);
    }
    tree.Build();

    const RkProductOccurence& root = tree.Root();
    const RkProductOccurence& middleInstance = DefinitionTree::Son(root, 0);
    const RkProductOccurence& middlePrototype = *middleInstance.GetPrototype();
    // Goes down through middle's prototype, whose son is an instance of leaf.prt; that instance's
    // prototype holds the part.
    const RkProductOccurence& leafPrototype = *DefinitionTree::Son(middlePrototype, 0).GetPrototype();
    const RkPartDefinition& leafPart = *leafPrototype.GetPartDefinition();
    struct Expected {
        const char* holder;
        const RkAnnotationEntityList& entities;
        const RkViewList& views;
        int index;
    };
    const Expected expected[] = {
        {"root occurrence (no prototype)", root.AnnotationEntities(), root.Views(), 0},
        {"assembly prototype", middlePrototype.AnnotationEntities(), middlePrototype.Views(), 1},
        {"leaf part", leafPart.AnnotationEntities(), leafPart.Views(), 2},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.holder);
        ASSERT_EQ(e.entities.size, 1u);
        EXPECT_EQ(e.entities[0].GetPointer(), annotations[e.index].GetPointer());
        ASSERT_EQ(e.views.size, 1u);
        EXPECT_EQ(e.views[0].GetPointer(), views[e.index].GetPointer());
    }
    // An instance, or a prototype that has a part to hold them, must not repeat the entities found
    // above.
    EXPECT_EQ(middleInstance.AnnotationEntities().size, 0u);
    EXPECT_EQ(leafPrototype.AnnotationEntities().size, 0u);
    EXPECT_EQ(leafPrototype.Views().size, 0u);
}

TEST(BuildAssemblyTree, RelationshipRecordGivesNameAndShowBehaviour) {
    struct Case {
        const char* name;
        bool hidden;
        const char16_t* relationshipName;
        std::uint16_t behaviour;
        std::u16string occurrenceName;
    };
    // A name on the relationship's record wins; when the record has none, the son takes the
    // definition's name, so the second row yields Wheel.
    const Case cases[] = {
        {"hidden and named", true, u"Front", 2, u"Front"},
        {"shown and unnamed", false, nullptr, RkGraphics::kShowBit, u"Wheel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefinitionTree tree;
        RkProductDefinition* const assembly = tree.Definition("car.asm");
        RkProductDefinition* const wheel = tree.Part("wheel.prt");
        wheel->SetName(u"Wheel");
        RkProductRelationship* const relationship = DefinitionTree::Use(assembly, wheel);
        auto* const record = new RkSpecificBaseData;
        record->SetShow(!c.hidden, false);
        record->PRCName().Assign(c.relationshipName);
        relationship->SetSpecificBaseData(record);
        tree.Build();

        const RkSpecificBaseData* const built = DefinitionTree::Son(tree.Root(), 0).GetSpecificBaseData();
        ASSERT_NE(built, nullptr);
        // The occurrence gets a record of its own, so a change to it leaves the relationship's
        // record alone.
        EXPECT_NE(built, record);
        EXPECT_EQ(built->GetBehaviour(), c.behaviour);
        EXPECT_EQ(Text(built->PRCName().GetText()), c.occurrenceName);
    }
}

TEST(BuildAssemblyTree, DefinitionWithoutContentGetsNoPart) {
    DefinitionTree tree;
    RkProductDefinition* const assembly = tree.Definition("asm.prt");
    DefinitionTree::Use(assembly, tree.Definition("empty.prt"));
    DefinitionTree::Use(assembly, tree.Part("full.prt"));
    tree.Build();

    EXPECT_EQ(tree.Root().GetPartDefinition(), nullptr);
    // empty.prt still gets a prototype, which is why it can be dereferenced here; what it lacks is
    // a part.
    EXPECT_EQ(DefinitionTree::Son(tree.Root(), 0).GetPrototype()->GetPartDefinition(), nullptr);
    EXPECT_NE(DefinitionTree::Son(tree.Root(), 1).GetPrototype()->GetPartDefinition(), nullptr);
}

TEST(BuildAssemblyTree, RelationshipFilterNamesTheSonWithTheSameCadPersistentId) {
    DefinitionTree tree;
    RkProductDefinition* const top = tree.Definition("top.asm");
    RkProductDefinition* const sub = tree.Definition("sub.asm");
    RkProductRelationship* const toSub = DefinitionTree::Use(top, sub);
    // The ids run against the order of the sons, so id 7 has to be matched by value: it belongs to
    // the son at index 1.
    const std::uint32_t sonIds[] = {9, 7};
    RkProductRelationship* sonRelationships[2];
    for (int i = 0; i < 2; ++i) {
        sonRelationships[i] = DefinitionTree::Use(sub, tree.Part(i == 0 ? "a.prt" : "b.prt"));
        auto* const record = new RkSpecificBaseData;
        record->Identifiers().CadPersistentIdentifier = sonIds[i];
        sonRelationships[i]->SetSpecificBaseData(record);
    }
    // A relationship of the filter naming id 7, one naming an id no son has,
    // one without a record, and a plain entity.
    const RkgCountedPtr<RkProductRelationship> unmatched(new RkProductRelationship);
    unmatched->SetSpecificBaseData(new RkSpecificBaseData);
    unmatched->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = 42;
    const RkgCountedPtr<RkProductRelationship> withoutRecord(new RkProductRelationship);
    const RkgCountedPtr<RkPoint> plain(new RkPoint);
    auto* const filter = new RkFilter;
    // The build carries over the entity item and its inclusive mark; the colours, layers and types
    // set here are expected to be gone from the built filter.
    filter->entityItem.inclusive = 1;
    filter->colorItem.colors.Append(3);
    filter->layerItem.layers.Append(4);
    filter->typeItem.types.Append(5);
    RkPRCAllBase* const listed[] = {sonRelationships[1], unmatched.GetPointer(), plain.GetPointer(),
                                    withoutRecord.GetPointer()};
    for (RkPRCAllBase* const entity : listed) {
        filter->entityItem.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(entity)));
    }
    toSub->SetFilter(filter);
    tree.Build();

    const RkProductOccurence& instance = DefinitionTree::Son(tree.Root(), 0);
    const RkFilter* const built = instance.GetEntityFilter();
    ASSERT_NE(built, nullptr);
    EXPECT_NE(built, toSub->GetFilter());
    const RkgArray<RkgCountedPtr<RkStepEntityReference>>& entities = built->entityItem.entities;
    // Four entities go in and two come out: the relationship with id 7 becomes a reference to that
    // son and the plain point is kept, while id 42 and the relationship without a record are
    // dropped. The survivors stay in their order.
    ASSERT_EQ(entities.size, 2u);
    // The target is the son below this instance, not its counterpart below the prototype, so the
    // filter is tied to this use of sub.asm.
    EXPECT_EQ(entities[0]->GetReferencedEntity(), &DefinitionTree::Son(instance, 1));
    EXPECT_EQ(entities[1]->GetReferencedEntity(), plain.GetPointer());
    EXPECT_EQ(built->entityItem.inclusive, 1);
    EXPECT_EQ(built->colorItem.colors.size, 0u);
    EXPECT_EQ(built->layerItem.layers.size, 0u);
    EXPECT_EQ(built->typeItem.types.size, 0u);
}

TEST(BuildAssemblyTree, RelationshipItemsOverrideGraphicsBelowTheRelationship) {
    DefinitionTree tree;
    RkProductDefinition* const top = tree.Definition("top.asm");
    RkProductDefinition* const sub = tree.Part("sub.asm");
    RkProductRelationship* const toSub = DefinitionTree::Use(top, sub);
    RkProductRelationship* const toLeaf = DefinitionTree::Use(sub, tree.Part("leaf.prt"));
    const RkgCountedPtr<RkProductRelationship> elsewhere(new RkProductRelationship);
    RkRepresentationItem* const subItem = sub->RepresentationItems()[0].GetPointer();
    struct Override {
        RkMemoryManageableObject* target;
        std::uint16_t layer;  // 0xFFFF: the item carries no record
    };
    // Layer 5 on the item becomes an entity reference of the instance, and layer 6 on toLeaf goes
    // to the record of the instance's son. Layer 7 names a relationship outside sub.asm and has no
    // effect, and the fourth item has no record and adds nothing, so one reference is left.
    const Override overrides[] = {
        {subItem, 5}, {toLeaf, 6}, {elsewhere.GetPointer(), 7}, {subItem, RkGraphics::kNoIndex}};
    for (const Override& o : overrides) {
        const RkgCountedPtr<RkProductRelationshipItem> item(new RkProductRelationshipItem);
        item->SetTarget(o.target);
        auto* const data = new RkLinkedItemData;
        if (o.layer != RkGraphics::kNoIndex) {
            data->SetSpecificBaseData(new RkSpecificBaseData);
            data->GetSpecificBaseData()->SetLayerIndex(o.layer);
        }
        item->SetData(data);
        toSub->AddItem(item);
    }
    tree.Build();

    const RkProductOccurence& instance = DefinitionTree::Son(tree.Root(), 0);
    const RkProductOccurence::ReferenceList& references = instance.EntityReferences();
    ASSERT_EQ(references.size, 1u);
    EXPECT_EQ(references[0]->GetReferencedEntity(), subItem);
    ASSERT_NE(references[0]->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(references[0]->GetSpecificBaseData()->GetLayerIndex(), 5);
    const RkSpecificBaseData* const sonRecord = DefinitionTree::Son(instance, 0).GetSpecificBaseData();
    ASSERT_NE(sonRecord, nullptr);
    EXPECT_EQ(sonRecord->GetLayerIndex(), 6);
    // The prototype stays clear of the overrides, which belong to this one use of sub.asm.
    EXPECT_EQ(instance.GetPrototype()->EntityReferences().size, 0u);
}

TEST(BuildAssemblyTree, OldLinkChainBecomesOneMarkupLinkInTheSonsContext) {
    DefinitionTree tree;
    RkProductDefinition* const assembly = tree.Definition("asm.prt");
    RkProductDefinition* const part = tree.Part("part.prt");
    RkProductRelationship* const relationship = DefinitionTree::Use(assembly, part);
    RkRepresentationItem* const item = part->RepresentationItems()[0].GetPointer();

    const RkgCountedPtr<RkMarkup> markup(new RkMarkup);
    const RkgCountedPtr<RkOldMarkupLinkedItem> last = OldLink(item);
    // The head targets the relationship and the tail the item, which together mean the item as
    // seen through that use of the part. The build folds the two into one link with the item as
    // main target and the son occurrence as second target.
    const RkgCountedPtr<RkOldMarkupLinkedItem> first = OldLink(relationship, last.GetPointer());
    AddOldMarkupLinkedItem(markup.GetPointer(), first);
    // The item already knows the markup as a father before the build, whereas the son occurrence
    // can be registered only once the build has made it; the check at the end looks at the latter.
    AddCyclicReferenceFather(item, markup.GetPointer());
    const RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader);
    const RkgCountedPtr<RkMarkupLeader> nextLeader(new RkMarkupLeader);
    // nextLeader is reachable only through leader, so the conversion has to follow the chain of
    // leaders and not just the first one.
    leader->SetNextLeader(nextLeader.GetPointer());
    AddOldMarkupLinkedItem(nextLeader.GetPointer(), first);
    markup->AddLeader(leader.GetPointer());
    Annotate(assembly, markup.GetPointer());
    tree.Build();

    RkProductOccurence& son = DefinitionTree::Son(tree.Root(), 0);
    ASSERT_EQ(markup->LinkedItems().size, 1u);
    RkMarkupLinkedItem* const converted = markup->LinkedItems()[0].GetPointer();
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->GetMainTarget(), item);
    EXPECT_EQ(converted->GetSecondTarget(), &son);
    // The old link is shared by the markup and the second leader and is converted once, so both
    // end up with the same new object. The first leader had no old link and gets none.
    EXPECT_EQ(nextLeader->GetLinkedItem(), converted);
    EXPECT_EQ(leader->GetLinkedItem(), nullptr);
    const RkArrayOfCyclicReferenceFathers* const fathers = CyclicReferenceFathers(&son);
    ASSERT_NE(fathers, nullptr);
    EXPECT_EQ(fathers->GetFather(0), markup.GetPointer());
}

TEST(ConvertMarkupLinks, MakesOneLinkedItemPerOldLinkByTargetKind) {
    const RkgCountedPtr<RkPoint> point(new RkPoint);
    const RkgCountedPtr<RkReferenceOnTopoItem> topology(new RkReferenceOnTopoItem);
    const RkgCountedPtr<RkMarkup> otherMarkup(new RkMarkup);
    const RkgCountedPtr<RkMarkupLeader> otherLeader(new RkMarkupLeader);
    const RkgCountedPtr<RkProductRelationship> notLinkable(new RkProductRelationship);
    struct Case {
        const char* kind;
        RkMemoryManageableObject* target;
        bool made;
    };
    const Case cases[] = {
        {"no target", nullptr, true},
        {"representation item", point.GetPointer(), true},
        {"topological reference", topology.GetPointer(), true},
        {"markup", otherMarkup.GetPointer(), true},
        {"markup leader", otherLeader.GetPointer(), true},
        {"another kind", notLinkable.GetPointer(), false},
    };
    const RkgCountedPtr<RkMarkup> markup(new RkMarkup);
    RkgArray<RkgCountedPtr<RkOldMarkupLinkedItem>> oldLinks;
    for (const Case& c : cases) {
        oldLinks.Append(OldLink(c.target));
        // Appended in table order, and a kind that cannot be linked leaves a null entry, so index
        // i of the markup's linked items matches row i: six entries, the last one null.
        AddOldMarkupLinkedItem(markup.GetPointer(), oldLinks.data[oldLinks.size - 1]);
    }
    const RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader);
    // Shares the link to point, so the leader must receive the object already made for index 1.
    AddOldMarkupLinkedItem(leader.GetPointer(), oldLinks[1]);
    markup->AddLeader(leader.GetPointer());
    RkAnnotationEntityList entities;
    entities.Append(RkgCountedPtr<RkAnnotationEntity>(AnnotationWithMarkup(markup.GetPointer()).GetPointer()));
    ConvertMarkupLinks(entities);

    ASSERT_EQ(markup->LinkedItems().size, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].kind);
        const RkMarkupLinkedItem* const item = markup->LinkedItems()[static_cast<std::int32_t>(i)].GetPointer();
        ASSERT_EQ(item != nullptr, cases[i].made);
        if (item != nullptr) {
            EXPECT_EQ(static_cast<RkMemoryManageableObject*>(item->GetMainTarget()), cases[i].target);
            EXPECT_EQ(item->GetSecondTarget(), nullptr);
        }
    }
    EXPECT_EQ(leader->GetLinkedItem(), markup->LinkedItems()[1].GetPointer());
    EXPECT_TRUE(markup->IsLinkedToEntity());
    markup->SetLinkedItemCount(0);
}

TEST(BuildAssemblyTree, ReleaseDropsDefinitionsAndOldLinkRecords) {
    DefinitionTree tree;
    RkProductDefinition* const assembly = tree.Definition("asm.prt");
    RkProductDefinition* const part = tree.Part("part.prt");
    RkProductRelationship* const relationship = DefinitionTree::Use(assembly, part);
    const RkgCountedPtr<RkMarkup> markup(new RkMarkup);
    const RkgCountedPtr<RkOldMarkupLinkedItem> last = OldLink(part->RepresentationItems()[0].GetPointer());
    // last is used in two ways, as the tail of the markup's chain and as the sole link of the
    // leader, so the release has to clear records on both holders.
    AddOldMarkupLinkedItem(markup.GetPointer(), OldLink(relationship, last.GetPointer()));
    const RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader);
    AddOldMarkupLinkedItem(leader.GetPointer(), last);
    markup->AddLeader(leader.GetPointer());
    Annotate(assembly, markup.GetPointer());
    tree.Build(true);

    // From here on assembly, part and relationship must not be used: the model no longer lists the
    // definitions. The occurrences and the annotation survive without them.
    EXPECT_EQ(tree.model->ProductDefinitions().size, 0u);
    EXPECT_EQ(tree.model->ProductOccurences().size, 1u);
    EXPECT_EQ(tree.Root().AnnotationEntities().size, 1u);
    // A negative index means the key is absent, so the old link records are gone from the markup
    // and its leader.
    EXPECT_LT(markup->FindAdditionalData(kRkAttachedObjectKey), 0);
    EXPECT_LT(leader->FindAdditionalData(kRkAttachedObjectKey), 0);
}

TEST(BuildAssemblyTree, ConfigurationMetTwiceCopiesItsProductToBothOccurrences) {
    DefinitionTree tree;
    RkProductDefinition* const assembly = tree.Definition("asm.prt");
    RkProductDefinition* const configuration = tree.Part("config.prt");
    // A configuration is not given a prototype; each occurrence carries the product information
    // and the status word itself.
    configuration->Status().flags = RkProductStatus::kConfigurationFlag;
    configuration->Status().status = RkProductStatus::kLoaded;
    configuration->Status().readingMode = 1;
    DefinitionTree::Use(assembly, configuration);
    DefinitionTree::Use(assembly, configuration);
    // Meeting the same configuration a second time is a repeat and not a cycle, so it must not
    // raise as the cycle test does.
    ASSERT_NO_THROW(tree.Build());

    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const RkProductOccurence& occurrence = DefinitionTree::Son(tree.Root(), i);
        EXPECT_EQ(occurrence.GetPrototype(), nullptr);
        const RkProductInformation* const information = occurrence.GetProductInformation();
        ASSERT_NE(information, nullptr);
        EXPECT_NE(information, configuration->GetProductInformation());
        EXPECT_EQ(Text(information->GetFileName()->GetText()), u"config.prt");
        EXPECT_EQ(occurrence.Status().flags, RkProductStatus::kConfigurationFlag);
        EXPECT_EQ(occurrence.Status().status, RkProductStatus::kLoaded);
        EXPECT_EQ(occurrence.Status().readingMode, 1u);
    }
}

TEST(BuildAssemblyTree, RootTakesDefinitionRecordAttributesAndStatusWord) {
    DefinitionTree tree;
    RkProductDefinition* const root = tree.Part("root.prt");
    root->SetName(u"Root");
    root->Status().status = RkProductStatus::kLoaded;
    // The status value is carried to the root but the view flag is not: flags is expected to be 0
    // after the build.
    root->Status().flags = RkProductStatus::kViewFlag;
    root->AddAdditionalData(new RkPointerAttribute(12345, nullptr, 1, 0));
    tree.Build();

    const RkProductOccurence& occurrence = tree.Root();
    EXPECT_EQ(Text(occurrence.GetName()), u"Root");
    EXPECT_NE(occurrence.GetSpecificBaseData(), root->GetSpecificBaseData());
    EXPECT_GE(occurrence.FindAdditionalData(12345), 0);
    EXPECT_EQ(occurrence.Status().status, RkProductStatus::kLoaded);
    EXPECT_EQ(occurrence.Status().flags, 0u);
    ASSERT_NE(occurrence.GetPartDefinition(), nullptr);
}

TEST(BuildAssemblyTree, PrototypeTakesOverThePartsRecordAndAttributes) {
    DefinitionTree tree;
    RkProductDefinition* const assembly = tree.Definition("asm.prt");
    RkProductDefinition* const bolt = tree.Part("bolt.prt");
    bolt->SetName(u"Bolt");
    bolt->AddAdditionalData(new RkPointerAttribute(12345, nullptr, 1, 0));
    DefinitionTree::Use(assembly, bolt);
    DefinitionTree::Use(assembly, bolt);
    tree.Build();

    const RkProductOccurence& prototype = *DefinitionTree::Son(tree.Root(), 0).GetPrototype();
    EXPECT_EQ(Text(prototype.GetName()), u"Bolt");
    EXPECT_GE(prototype.FindAdditionalData(12345), 0);
    const RkPartDefinition& part = *prototype.GetPartDefinition();
    // The record and the attributes move up from the part to the prototype, so the part is left
    // with neither.
    EXPECT_EQ(part.GetSpecificBaseData(), nullptr);
    EXPECT_EQ(part.GetAdditionalDataList(), nullptr);
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The relationships carry no record, so the instances get none either; the name Bolt is
        // read from the prototype.
        EXPECT_EQ(DefinitionTree::Son(tree.Root(), i).GetSpecificBaseData(), nullptr);
    }
}

TEST(BuildAssemblyTree, InstancesOfAnAssemblyLeaveTheirSonsPlacementToThePrototype) {
    DefinitionTree tree;
    RkProductDefinition* const top = tree.Definition("top.asm");
    RkProductDefinition* const sub = tree.Definition("sub.asm");
    RkProductRelationship* const toSub = DefinitionTree::Use(top, sub);
    DefinitionTree::Use(top, sub);
    RkProductRelationship* const toLeaf = DefinitionTree::Use(sub, tree.Part("leaf.prt"));
    // Only the first use of sub has a placement, and it lands on the first instance as a copy. The
    // placement of the leaf lands on the prototype's son, where both instances of sub.asm share
    // it.
    toSub->SetPlacement(new RkCartesianTransformation3d);
    toLeaf->SetPlacement(new RkCartesianTransformation3d);
    tree.Build();

    RkProductOccurence& first = DefinitionTree::Son(tree.Root(), 0);
    RkProductOccurence& prototype = *first.GetPrototype();
    ASSERT_NE(first.Location().Get(), nullptr);
    EXPECT_NE(first.Location().Get(), toSub->GetPlacement());
    EXPECT_EQ(DefinitionTree::Son(tree.Root(), 1).Location().Get(), nullptr);
    ASSERT_NE(DefinitionTree::Son(prototype, 0).Location().Get(), nullptr);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        RkProductOccurence& instance = DefinitionTree::Son(tree.Root(), i);
        ASSERT_EQ(instance.Sons().size, 1u);
        RkProductOccurence& instanceSon = DefinitionTree::Son(instance, 0);
        EXPECT_EQ(instanceSon.Location().Get(), nullptr);
        // An instance's son has the prototype's son as its own prototype, and its null location
        // leaves the placement to that object.
        EXPECT_EQ(instanceSon.GetPrototype(), &DefinitionTree::Son(prototype, 0));
    }
}

TEST(BuildAssemblyTree, DefinitionCycleRaisesAndLeavesNothingBehind) {
    DefinitionTree tree;
    RkProductDefinition* const d = tree.Definition("d.prt");
    RkProductDefinition* const e = tree.Definition("e.prt");
    RkProductDefinition* const f = tree.Part("f.prt");
    DefinitionTree::Use(d, e);
    DefinitionTree::Use(e, f);
    // Closes the loop e, f, e. d stands outside it and is used by nobody, so the build has a root
    // from which it runs into the cycle.
    DefinitionTree::Use(f, e);
    const RkInfoLoadFile record(RkString("d.prt"), &tree.parameters);
    EXPECT_THROW(tree.model->BuildAssemblyTree(record, false), RkStrongAssertFailed);
    // The failed build must not leave half a tree: no occurrence and no file structure remain, and
    // the three definitions are still listed.
    EXPECT_EQ(tree.model->ProductOccurences().size, 0u);
    EXPECT_EQ(tree.model->FileStructures().size, 0u);
    EXPECT_EQ(tree.model->ProductDefinitions().size, 3u);
}

TEST(BuildAssemblyTree, AnnotationSetHoldingItselfRaises) {
    DefinitionTree tree;
    RkProductDefinition* const leaf = tree.Part("leaf.prt");
    const RkgCountedPtr<RkAnnotationSet> set(new RkAnnotationSet);
    set->AddEntity(set.GetPointer());
    leaf->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(set.GetPointer()));
    const RkInfoLoadFile record(RkString("leaf.prt"), &tree.parameters);
    EXPECT_THROW(tree.model->BuildAssemblyTree(record, false), RkStrongAssertFailed);
    // Takes the set out of itself again, since the build stopped before the end and left the self
    // reference in place.
    set->RemoveEntity(set.GetPointer(), false);
}

TEST(BuildAssemblyTree, OnlyItemsDrawingsOrLeafAnnotationsGiveAPart) {
    struct Case {
        const char* name;
        bool item;
        bool drawing;
        bool annotation;
        bool ownSon;  // an assembly: its annotations go to its prototype
        bool part;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, false},
        {"an item", true, false, false, false, true},
        {"a drawing", false, true, false, false, true},
        {"an annotation on a leaf", false, false, true, false, true},
        {"an annotation on an assembly", false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DefinitionTree tree;
        RkProductDefinition* const top = tree.Definition("top.asm");
        RkProductDefinition* const son = c.item ? tree.Part("son.prt") : tree.Definition("son.prt");
        DefinitionTree::Use(top, son);
        if (c.drawing) {
            son->AddDrawing(RkgCountedPtr<RkDrawing>(new RkDrawing));
        }
        if (c.annotation) {
            Annotate(son, new RkMarkup);
        }
        if (c.ownSon) {
            // A son of its own turns son.prt into an assembly, so its annotation no longer gives
            // rise to a part and stays on the prototype.
            DefinitionTree::Use(son, tree.Definition("inner.prt"));
        }
        tree.Build();

        const RkProductOccurence& prototype = *DefinitionTree::Son(tree.Root(), 0).GetPrototype();
        const RkPartDefinition* const part = prototype.GetPartDefinition();
        ASSERT_EQ(part != nullptr, c.part);
        if (part != nullptr) {
            EXPECT_EQ(part->Drawings().size, c.drawing ? 1u : 0u);
            EXPECT_EQ(part->AnnotationEntities().size, c.annotation ? 1u : 0u);
        } else {
            // Covers both rows without a part: 0 entities when the son has nothing, 1 for the
            // annotated assembly.
            EXPECT_EQ(prototype.AnnotationEntities().size, c.annotation ? 1u : 0u);
        }
    }
}

TEST(BuildAssemblyTree, ConfigurationMetTwiceBuildsTheSubtreeOfEachOccurrence) {
    DefinitionTree tree;
    RkProductDefinition* const assembly = tree.Definition("asm.prt");
    RkProductDefinition* const configuration = tree.Definition("config.prt");
    // The flag makes the build treat the two uses as separate occurrences without a shared
    // prototype, so the bolt below is instantiated under each of them.
    configuration->Status().flags = RkProductStatus::kConfigurationFlag;
    DefinitionTree::Use(configuration, tree.Part("bolt.prt"));
    DefinitionTree::Use(assembly, configuration);
    DefinitionTree::Use(assembly, configuration);
    tree.Build();

    const RkProductOccurence& first = DefinitionTree::Son(tree.Root(), 0);
    const RkProductOccurence& second = DefinitionTree::Son(tree.Root(), 1);
    ASSERT_EQ(first.Sons().size, 1u);
    ASSERT_EQ(second.Sons().size, 1u);
    const RkProductOccurence& firstBolt = DefinitionTree::Son(first, 0);
    const RkProductOccurence& secondBolt = DefinitionTree::Son(second, 0);
    EXPECT_NE(&firstBolt, &secondBolt);
    EXPECT_EQ(firstBolt.GetFather(), &first);
    EXPECT_EQ(secondBolt.GetFather(), &second);
    // The bolt is mapped once: both sons instantiate its one prototype.
    ASSERT_NE(firstBolt.GetPrototype(), nullptr);
    EXPECT_EQ(firstBolt.GetPrototype(), secondBolt.GetPrototype());
    EXPECT_NE(firstBolt.GetPrototype()->GetPartDefinition(), nullptr);
}

TEST(BuildAssemblyTree, InstancesMirrorTheRemovalMarkOfTheirPrototype) {
    // The unmarked pass shows that the build does not set the bit by itself.
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked" : "unmarked");
        DefinitionTree tree;
        RkProductDefinition* const assembly = tree.Definition("asm.prt");
        RkProductDefinition* const bolt = tree.Part("bolt.prt");
        const std::uint32_t mark = marked ? RkProductOccurence::kRemovedWithFatherFlag : 0u;
        bolt->Status().flags = mark;
        DefinitionTree::Use(assembly, bolt);
        DefinitionTree::Use(assembly, bolt);
        tree.Build();

        const RkProductOccurence& prototype = *DefinitionTree::Son(tree.Root(), 0).GetPrototype();
        // The bit set on the definition reaches the prototype and both instances, so an instance
        // can be tested without going to its prototype.
        EXPECT_EQ(prototype.Status().flags & RkProductOccurence::kRemovedWithFatherFlag, mark);
        for (std::uint32_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(DefinitionTree::Son(tree.Root(), i).Status().flags & RkProductOccurence::kRemovedWithFatherFlag,
                      mark);
        }
    }
}

}  // namespace
