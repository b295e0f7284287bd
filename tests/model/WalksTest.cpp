#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/RkPoint.h"
#include "model/ProductStructureTestItems.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "model/structure/RkVisitMarks.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/drawing/RkDrawing.h"
#include "visual/drawing/RkDrawingSheet.h"

using palvex::test::Probe;

namespace {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;
using DefinitionPtr = RkgCountedPtr<RkProductDefinition>;
using PartPtr = RkgCountedPtr<RkPartDefinition>;
using ModelPtr = RkgCountedPtr<RkModelFile>;
using PartList = RkgArray<PartPtr>;

class EmptyItem : public palvex::test::ProbeItem {
public:
    std::uint32_t EntityCount() const override { return 0; }
};

RkString Text(const char16_t* text) { return RkString(text); }

RkProductInformation* Information(const char16_t* fileName, std::uint32_t size = 0) {
    auto* information = new RkProductInformationGeneric;
    information->SetFileName(Text(fileName));
    information->SetFileSize(size);
    return information;
}

OccurrencePtr Occurrence(RkPartDefinition* part = nullptr, const char16_t* fileName = nullptr) {
    OccurrencePtr occurrence(new RkProductOccurence);
    occurrence->SetPartDefinition(part);
    if (fileName != nullptr) {
        occurrence->SetProductInformation(Information(fileName));
    }
    return occurrence;
}

PartPtr PartWith(std::uint32_t items) {
    PartPtr part(new RkPartDefinition);
    for (std::uint32_t i = 0; i < items; ++i) {
        part->AddRepresentationItem(Probe(), false);
    }
    return part;
}

DefinitionPtr Definition(const char16_t* fileName, std::uint32_t size = 0) {
    return DefinitionPtr(new RkProductDefinition(Information(fileName, size)));
}

void Link(RkProductDefinition& father, RkProductDefinition& son) {
    father.AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(&son), nullptr, nullptr)));
}

void SetBox(RkProductDefinition& definition, Point3 min, Point3 max) {
    definition.BoundingBox() = Box3(min, max);
}

bool IsMarked(const RkgObjectWithAdditionalData* object) { return GetVisitMark(object, nullptr); }

TEST(RkModelFileWalks, PartsOfSharedRootsAreListedOnceInOrderOfFirstUse) {
    const ModelPtr model(new RkModelFile);
    const PartPtr p = PartWith(1);
    const PartPtr q = PartWith(1);
    const OccurrencePtr roots[] = {Occurrence(p.GetPointer()), Occurrence(), Occurrence(q.GetPointer()),
                                   Occurrence(p.GetPointer())};
    for (const OccurrencePtr& root : roots) {
        model->AddProductOccurence(root.GetPointer(), false);
    }
    // A son sharing q below the first root comes before the third root's use.
    const OccurrencePtr son = Occurrence(q.GetPointer());
    roots[0]->AddProductOccurence(son);

    PartList parts;
    parts.Append(PartWith(0));
    parts.Append(PartWith(0));
    model->CollectPartDefinitions(parts);

    // Five occurrences: the two stale entries are kept, then p and q follow.
    ASSERT_EQ(parts.size, 4u);
    EXPECT_EQ(parts.data[2].GetPointer(), p.GetPointer());
    EXPECT_EQ(parts.data[3].GetPointer(), q.GetPointer());
    EXPECT_EQ(parts.capacity, parts.size);
    EXPECT_FALSE(IsMarked(p.GetPointer()));
    EXPECT_FALSE(IsMarked(q.GetPointer()));
    EXPECT_FALSE(IsMarked(son.GetPointer()));
    for (const OccurrencePtr& root : roots) {
        EXPECT_FALSE(IsMarked(root.GetPointer()));
    }
}

TEST(RkModelFileWalks, UnheldOccurrenceSurvivesItsPartCollectionAlsoWhenTheWalkRaises) {
    struct Case {
        const char* name;
        std::uint32_t prototypeChain;
        bool raises;
    };
    const Case cases[] = {{"plain", 1, false}, {"past the depth bound", 1100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PartPtr part = PartWith(1);
        auto* occurrence = new RkProductOccurence;
        occurrence->SetPartDefinition(part.GetPointer());
        RkProductOccurence* last = occurrence;
        for (std::uint32_t i = 0; i < c.prototypeChain; ++i) {
            const OccurrencePtr prototype(new RkProductOccurence);
            last->SetPrototype(prototype);
            last = prototype.GetPointer();
        }
        PartList parts;
        if (c.raises) {
            EXPECT_THROW(occurrence->CollectPartDefinitions(parts), RkStrongAssertFailed);
        } else {
            occurrence->CollectPartDefinitions(parts);
            ASSERT_EQ(parts.size, 1u);
            EXPECT_EQ(parts.data[0].GetPointer(), part.GetPointer());
        }
        EXPECT_EQ(occurrence->GetReferenceCount(), 0u);
        EXPECT_FALSE(IsMarked(occurrence));
        EXPECT_FALSE(IsMarked(part.GetPointer()));
        EXPECT_FALSE(IsMarked(last));
        const OccurrencePtr adopt(occurrence);
    }
}

TEST(RkModelFileWalks, RootOccurrencesAreThoseWithoutAFather) {
    const ModelPtr model(new RkModelFile);
    const OccurrencePtr free1 = Occurrence();
    const OccurrencePtr fathered = Occurrence();
    const OccurrencePtr free2 = Occurrence();
    fathered->SetFather(RkgCountedPtr<RkStep>(free1.GetPointer()));
    for (const OccurrencePtr* root : {&free1, &fathered, &free2}) {
        model->AddProductOccurence(root->GetPointer(), false);
    }
    RkProductOccurenceList list;
    list.Append(Occurrence());
    list.Append(Occurrence());
    list.Append(Occurrence());
    list.Append(Occurrence());
    EXPECT_EQ(model->GetRootProductOccurences(list), 5u);
    EXPECT_EQ(list.data[3].GetPointer(), free1.GetPointer());
    EXPECT_EQ(list.data[4].GetPointer(), free2.GetPointer());
    fathered->ClearFather();
}

// R1 (plain, son S) and R2 (container, son C, a configuration).
class DefinitionCategories : public ::testing::Test {
protected:
    void SetUp() override {
        Link(*r1, *s);
        Link(*r2, *c);
        r2->Status().flags = RkProductStatus::kContainerFlag;
        c->Status().flags = RkProductStatus::kConfigurationFlag;
        model->AddProductDefinition(r1.GetPointer());
        model->AddProductDefinition(r2.GetPointer());
    }

    ModelPtr model{new RkModelFile};
    DefinitionPtr r1 = Definition(u"r1"), s = Definition(u"s"), r2 = Definition(u"r2"), c = Definition(u"c");
};

TEST_F(DefinitionCategories, CountAndCollectTheSameDefinitionsAfterTheKeptEntries) {
    ASSERT_EQ(model->ProductDefinitions().size, 4u);
    struct Case {
        const char* name;
        std::uint32_t (RkModelFile::*count)();
        std::uint32_t (RkModelFile::*collect)(RkModelFile::DefinitionList&);
        std::vector<RkProductDefinition*> expected;
    };
    const Case cases[] = {
        {"roots", &RkModelFile::NumberOfRootProductDefinitions, &RkModelFile::GetRootProductDefinitions,
         {r1.GetPointer(), r2.GetPointer()}},
        {"root products", &RkModelFile::NumberOfRootProducts, &RkModelFile::RootProducts, {r1.GetPointer()}},
        {"containers", &RkModelFile::NumberOfContainerProductDefinitions, &RkModelFile::ContainerProductDefinitions,
         {r2.GetPointer()}},
        {"configurations", &RkModelFile::NumberOfConfigProductDefinitions, &RkModelFile::ConfigProductDefinitions,
         {c.GetPointer()}},
    };
    const DefinitionPtr stale = Definition(u"stale");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(((*model).*k.count)(), k.expected.size());
        RkModelFile::DefinitionList list;
        for (int i = 0; i < 5; ++i) {
            list.Append(stale);
        }
        const std::uint32_t size = ((*model).*k.collect)(list);
        ASSERT_EQ(size, 4u + k.expected.size());
        ASSERT_EQ(list.size, size);
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(list.data[i].GetPointer(), stale.GetPointer());
        }
        for (std::uint32_t i = 0; i < k.expected.size(); ++i) {
            EXPECT_EQ(list.data[4 + i].GetPointer(), k.expected[i]);
        }
    }
}

TEST(RkModelFileCounts, EntitiesSumDefinitionsAndDistinctPartsAndTessellatedOnesOnlyDefinitions) {
    const ModelPtr model(new RkModelFile);
    const DefinitionPtr definition = Definition(u"d");
    definition->AddRepresentationItem(Probe());
    definition->AddRepresentationItem(Probe());
    model->AddProductDefinition(definition.GetPointer());
    const PartPtr shared = PartWith(3);
    const PartPtr other = PartWith(1);
    for (RkPartDefinition* part : {shared.GetPointer(), shared.GetPointer(), other.GetPointer()}) {
        model->AddProductOccurence(Occurrence(part).GetPointer(), false);
    }
    EXPECT_EQ(model->EntityCount(), 2u + 3u + 1u);
    EXPECT_EQ(model->TessellatedEntityCount(), 2u);
}

TEST(RkModelFileEmptiness, ModelWithoutDefinitionsOrRootsIsEmpty) {
    const ModelPtr model(new RkModelFile);
    EXPECT_TRUE(model->HasNoEntities());
    EXPECT_TRUE(model->HasNoDrawingContent());
    EXPECT_TRUE(model->HasNoContent());
}

TEST(RkModelFileEmptiness, RootOccurrenceCheckNeedsInformationLoadAndEmptyItems) {
    struct Case {
        const char* name;
        bool countedItem;
        std::int32_t status;
        bool information;
        bool empty;
    };
    const Case cases[] = {
        {"item counting 0", false, 0, true, true},
        {"item counting 1", true, 0, true, false},
        {"not loaded", false, RkProductStatus::kNotLoaded, true, false},
        {"no information", false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelPtr model(new RkModelFile);
        const PartPtr part(new RkPartDefinition);
        part->AddRepresentationItem(c.countedItem ? Probe() : RkgCountedPtr<RkRepresentationItem>(new EmptyItem),
                                    false);
        const OccurrencePtr root = Occurrence(part.GetPointer(), c.information ? u"root.prt" : nullptr);
        root->Status().status = c.status;
        model->AddProductOccurence(root.GetPointer(), false);
        EXPECT_EQ(model->HasNoEntities(), c.empty);
    }
}

TEST(RkModelFileEmptiness, EmptinessLooksAtEffectiveSonsAndDrawingsWithSheets) {
    const ModelPtr model(new RkModelFile);
    const PartPtr part(new RkPartDefinition);
    const OccurrencePtr root = Occurrence(part.GetPointer(), u"root.prt");
    root->Status().status = 0;
    const OccurrencePtr son = Occurrence(PartWith(1).GetPointer(), u"son.prt");
    son->Status().status = 0;
    root->AddProductOccurence(son);
    model->AddProductOccurence(root.GetPointer(), false);
    EXPECT_FALSE(model->HasNoEntities());
    EXPECT_TRUE(model->HasNoDrawingContent());

    const RkgCountedPtr<RkDrawing> drawing(new RkDrawing);
    part->AddDrawing(drawing);
    EXPECT_TRUE(model->HasNoDrawingContent());
    drawing->AddSheet(RkgCountedPtr<RkDrawingSheet>(new RkDrawingSheet));
    EXPECT_FALSE(model->HasNoDrawingContent());
    EXPECT_FALSE(model->HasNoContent());
}

TEST(RkModelFileBoxes, WithoutDefinitionsTheBoxIsEmptyAndTheSizeTheDefault) {
    const ModelPtr model(new RkModelFile);
    EXPECT_FALSE(model->IsBoundingBoxValid());
    Box3 box(Point3(0, 0, 0), Point3(1, 1, 1));
    EXPECT_EQ(model->ComputeBoundingBox(&box), &box);
    EXPECT_EQ(box.min.x, 1.0);
    EXPECT_EQ(box.max.x, -1.0);
    EXPECT_EQ(box.min.y, 0.0);
    EXPECT_EQ(box.max.z, 0.0);
    EXPECT_EQ(model->ModelSize(), 10000.0);
}

TEST(RkModelFileBoxes, ModelBoxUnitesTheRootBoxesAndTheSizeIsTheLargestExtent) {
    struct Root {
        Point3 min;
        Point3 max;
    };
    struct Case {
        const char* name;
        std::vector<Root> roots;
        bool fatherEveryDefinition;
        bool valid;
        Box3 box;
        double size;
    };
    const Case cases[] = {
        {"two roots",
         {{{0, 0, 0}, {1, 1, 1}}, {{2, 0, 0}, {3, 1, 5}}},
         false,
         true,
         Box3(Point3(0, 0, 0), Point3(3, 1, 5)),
         5.0},
        {"y the largest", {{{0, 0, 0}, {1, 4, 2}}}, false, true, Box3(Point3(0, 0, 0), Point3(1, 4, 2)), 4.0},
        {"x the largest", {{{0, 0, 0}, {6, 4, 2}}}, false, true, Box3(Point3(0, 0, 0), Point3(6, 4, 2)), 6.0},
        {"a root with an empty box", {{{0, 0, 0}, {1, 1, 1}}, {{1, 0, 0}, {-1, 0, 0}}}, false, false, Box3(), 10000.0},
        {"no root", {{{0, 0, 0}, {1, 1, 1}}, {{0, 0, 0}, {2, 2, 2}}}, true, false, Box3(), 10000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelPtr model(new RkModelFile);
        std::vector<DefinitionPtr> definitions;
        for (const Root& root : c.roots) {
            definitions.push_back(Definition(u"d"));
            SetBox(*definitions.back(), root.min, root.max);
            model->AddProductDefinition(definitions.back().GetPointer());
        }
        if (c.fatherEveryDefinition) {
            // Each one the other's father: valid boxes, yet no root.
            definitions[0]->AddFather(RkgCountedPtr<RkStep>(definitions[1].GetPointer()));
            definitions[1]->AddFather(RkgCountedPtr<RkStep>(definitions[0].GetPointer()));
        }
        EXPECT_TRUE(model->IsBoundingBoxValid());
        Box3 box;
        model->ComputeBoundingBox(&box);
        EXPECT_EQ(box.max.x >= box.min.x, c.valid);
        const double got[] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        const double want[] = {c.box.min.x, c.box.min.y, c.box.min.z, c.box.max.x, c.box.max.y, c.box.max.z};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(got[i], want[i]) << i;
        }
        EXPECT_EQ(model->ModelSize(), c.size);
        for (const DefinitionPtr& definition : definitions) {
            definition->ClearFathers();
        }
    }
}

TEST(RkModelFileBoxes, ItemBearingDefinitionWithAnEmptyBoxInvalidatesAndResetEmptiesAll) {
    const ModelPtr model(new RkModelFile);
    const DefinitionPtr boxed = Definition(u"a");
    SetBox(*boxed, Point3(0, 0, 0), Point3(1, 1, 1));
    const DefinitionPtr itemised = Definition(u"b");
    model->AddProductDefinition(boxed.GetPointer());
    model->AddProductDefinition(itemised.GetPointer());
    EXPECT_TRUE(model->IsBoundingBoxValid());
    itemised->AddRepresentationItem(Probe());
    EXPECT_FALSE(model->IsBoundingBoxValid());
    EXPECT_EQ(model->ModelSize(), model->DoubleValue32());

    model->ResetBoundingBoxes();
    EXPECT_FALSE(boxed->IsBoundingBoxValid());
}

TEST(RkModelFileSearches, DefinitionOfTheSameFileIgnoresCaseAndReportsAChangedSize) {
    const ModelPtr model(new RkModelFile);
    const DefinitionPtr other = Definition(u"b.prt", 10);
    const DefinitionPtr first = Definition(u"a.prt", 10);
    const DefinitionPtr second = Definition(u"A.prt", 20);
    for (const DefinitionPtr* definition : {&other, &first, &second}) {
        model->AddProductDefinition(definition->GetPointer());
    }
    struct Case {
        std::uint32_t size;
        bool modified;
    };
    for (const Case c : {Case{10, false}, Case{99, true}}) {
        const RkgOwnedPtr<RkProductInformation> wanted(Information(u"A.PRT", c.size));
        bool modified = !c.modified;
        EXPECT_EQ(model->FindProductDefinition(wanted.Get(), &modified).GetPointer(), first.GetPointer());
        EXPECT_EQ(modified, c.modified);
    }
    const RkgOwnedPtr<RkProductInformation> missing(Information(u"c.prt"));
    EXPECT_TRUE(model->FindProductDefinition(missing.Get(), nullptr).IsNull());
    EXPECT_EQ(model->FindProductDefinitionByFileName(Text(u"B.Prt"), nullptr).GetPointer(), other.GetPointer());
}

TEST(RkModelFileSearches, OccurrenceByFileNameFindsRootsSonsAndExternalData) {
    const ModelPtr model(new RkModelFile);
    const OccurrencePtr plain = Occurrence(nullptr, u"plain.prt");
    const OccurrencePtr assembly = Occurrence(nullptr, u"asm.prt");
    const OccurrencePtr son = Occurrence(nullptr, u"son.prt");
    const OccurrencePtr grandson = Occurrence(nullptr, u"deep.prt");
    const OccurrencePtr unnamed = Occurrence();
    const OccurrencePtr external = Occurrence(nullptr, u"ext.prt");
    son->AddProductOccurence(unnamed);
    unnamed->AddProductOccurence(grandson);
    assembly->AddProductOccurence(son);
    // With a son of its own the root answers its own information, not that
    // of its external data.
    plain->AddProductOccurence(Occurrence());
    plain->SetExternalData(external);
    model->AddProductOccurence(plain.GetPointer(), false);
    model->AddProductOccurence(assembly.GetPointer(), false);

    struct Case {
        const char16_t* name;
        RkProductOccurence* expected;
    };
    const Case cases[] = {
        {u"PLAIN.PRT", plain.GetPointer()}, {u"Son.prt", son.GetPointer()},
        {u"DEEP.prt", grandson.GetPointer()}, {u"ext.PRT", external.GetPointer()},
        {u"none.prt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        bool modified = true;
        EXPECT_EQ(model->FindProductOccurenceByFileName(Text(c.name), &modified).GetPointer(), c.expected);
        if (c.expected != nullptr) {
            EXPECT_FALSE(modified);
        }
    }
    EXPECT_EQ(FindOccurenceInSons(assembly.GetPointer(), *plain->GetProductInformation(), nullptr).GetPointer(),
              nullptr);
}

TEST(RkModelFileSearches, SearchThroughACycleOfSonsRaises) {
    const ModelPtr model(new RkModelFile);
    const OccurrencePtr a = Occurrence();
    const OccurrencePtr b = Occurrence();
    a->AddProductOccurence(b);
    b->AddProductOccurence(a);
    model->AddProductOccurence(a.GetPointer(), false);
    EXPECT_THROW(model->FindProductOccurenceByFileName(Text(u"x.prt"), nullptr), RkStrongAssertFailed);
    a->ClearProductOccurences();
    b->ClearProductOccurences();
    a->ClearFather();
    b->ClearFather();
}

// Two points and a surface, plus a nested set of three points: 6 entities.
RkgCountedPtr<RkRepresentationItem> GeometricSetOfSix() {
    auto* nested = new RkGeometricSet;
    const RkgCountedPtr<RkRepresentationItem> nestedHeld(nested);
    for (int i = 0; i < 3; ++i) {
        nested->AddPoint(RkgCountedPtr<RkRepresentationItem>(new RkPoint), false);
    }
    auto* set = new RkGeometricSet;
    const RkgCountedPtr<RkRepresentationItem> held(set);
    set->AddPoint(RkgCountedPtr<RkRepresentationItem>(new RkPoint), false);
    set->AddPoint(RkgCountedPtr<RkRepresentationItem>(new RkPoint), false);
    set->AddSurface(Probe(), false);
    set->AddItem(nestedHeld, false);
    return held;
}

TEST(RkModelFileCounts, GeometricSetsAddTheirMembersAndNestedCountsWhereverTheySit) {
    struct Case {
        const char* name;
        bool inDefinition;
        bool inPart;
        std::uint32_t entities;
        std::uint32_t tessellated;
    };
    const Case cases[] = {
        {"in a definition", true, false, 6, 6},
        {"in a part", false, true, 6, 0},
        {"in both", true, true, 12, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelPtr model(new RkModelFile);
        if (c.inDefinition) {
            const DefinitionPtr definition = Definition(u"d");
            definition->AddRepresentationItem(GeometricSetOfSix());
            model->AddProductDefinition(definition.GetPointer());
        }
        if (c.inPart) {
            const PartPtr part(new RkPartDefinition);
            part->AddRepresentationItem(GeometricSetOfSix(), false);
            model->AddProductOccurence(Occurrence(part.GetPointer()).GetPointer(), false);
        }
        EXPECT_EQ(model->EntityCount(), c.entities);
        EXPECT_EQ(model->TessellatedEntityCount(), c.tessellated);
    }
}

// A model whose own default size differs from the library's.
class SizedModel : public RkModelFile {
public:
    double DoubleValue32() const override { return 250.0; }
};

TEST(RkModelFileBoxes, WithoutAUsableBoxTheSizeIsTheModelsOwnDefault) {
    struct Case {
        const char* name;
        std::uint32_t definitions;
        bool fatherEveryDefinition;
        bool emptyBox;
        double size;
    };
    const Case cases[] = {
        {"no definitions", 0, false, false, 250.0},
        {"every definition fathered", 2, true, false, 250.0},
        {"a root with an empty box", 2, false, true, 250.0},
        {"valid roots", 2, false, false, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<SizedModel> model(new SizedModel);
        std::vector<DefinitionPtr> definitions;
        for (std::uint32_t i = 0; i < c.definitions; ++i) {
            definitions.push_back(Definition(u"d"));
            SetBox(*definitions.back(), Point3(0, 0, 0), Point3(1, 4, 2));
            model->AddProductDefinition(definitions.back().GetPointer());
        }
        if (c.emptyBox) {
            SetBox(*definitions.back(), Point3(1, 0, 0), Point3(-1, 0, 0));
        }
        if (c.fatherEveryDefinition) {
            definitions[0]->AddFather(RkgCountedPtr<RkStep>(definitions[1].GetPointer()));
            definitions[1]->AddFather(RkgCountedPtr<RkStep>(definitions[0].GetPointer()));
        }
        EXPECT_EQ(model->ModelSize(), c.size);
        model->SetBoundingBoxes(true);
        EXPECT_EQ(model->ModelSize(), c.size) << "setting the boxes' flag changes no box";
        for (const DefinitionPtr& definition : definitions) {
            definition->ClearFathers();
        }
    }
}

}  // namespace

namespace {

TEST(RkOccurrenceChainEnd, FollowsThePrototypeBeforeTheExternalDataUntilNeither) {
    OccurrencePtr start(new RkProductOccurence());
    OccurrencePtr prototype(new RkProductOccurence());
    OccurrencePtr skipped(new RkProductOccurence());
    OccurrencePtr external(new RkProductOccurence());
    EXPECT_EQ(GetChainEndOccurrence(start.GetPointer()), start.GetPointer());
    EXPECT_EQ(GetChainEndOccurrence(nullptr), nullptr);
    start->SetPrototype(prototype);
    start->SetExternalData(skipped);
    prototype->SetExternalData(external);
    EXPECT_EQ(GetChainEndOccurrence(start.GetPointer()), external.GetPointer());
    // A chain that comes back on itself meets the walk bound.
    external->SetPrototype(start);
    EXPECT_THROW(GetChainEndOccurrence(start.GetPointer()), RkStrongAssertFailed);
    external->SetPrototype(OccurrencePtr());
    for (RkProductOccurence* o : {skipped.GetPointer(), external.GetPointer()}) {
        o->ClearFather();
    }
}

}  // namespace
