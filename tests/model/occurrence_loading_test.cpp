#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/RkGraphics.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/ProductStructureTestItems.h"
#include "model/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductStructureRecord.h"
#include "plugins/RkReadParameters.h"
#include "rkgeom/RkStrongAssertFailed.h"

using palvex::test::Probe;

namespace {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;

// A file under $TMPDIR written with `size` bytes; removed with the object.
class FixtureFile {
public:
    FixtureFile(const char* name, std::size_t size) {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir != nullptr ? dir : "/tmp") + "/palvex_loading_" + std::to_string(::getpid()) + "_" + name;
        Write(size);
    }
    ~FixtureFile() { std::remove(path.c_str()); }
    void Write(std::size_t size) const { std::ofstream(path, std::ios::binary) << std::string(size, 'x'); }
    RkString Name() const { return RkString(path.c_str()); }
    // The path with its last letters upper-cased.
    RkString UpperName() const {
        std::string upper = path;
        for (std::size_t i = upper.rfind('/') + 1; i < upper.size(); ++i) {
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
        }
        return RkString(upper.c_str());
    }

private:
    std::string path;
};

RkProductInformation* Information(const RkString& name, bool stat = true) {
    auto* information = new RkProductInformationGeneric;
    if (stat) {
        information->SetFileNameAndStat(name);
    } else {
        information->SetFileName(name);
    }
    return information;
}

OccurrencePtr Occurrence(std::int32_t status, RkProductInformation* information = nullptr) {
    OccurrencePtr occurrence(new RkProductOccurence);
    occurrence->Status().status = status;
    occurrence->SetProductInformation(information);
    return occurrence;
}

// Sons hold their fathers; a tree outside a model is unlinked by hand.
void Unlink(RkProductOccurence& occurrence) {
    for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
        Unlink(*occurrence.Sons().data[i]);
    }
    occurrence.ClearFather();
}

struct Parameters : RkReadParameters {
    Parameters(std::int32_t level, std::uint32_t mode) {
        StandardOptions.ResultMode = level;
        Tessellation.ReadMode = mode;
    }
};

TEST(RkOccurrenceLoading, NeedsLoadingAsksTheFinalStatusThenTheEffectiveSons) {
    struct Case {
        const char* name;
        std::int32_t own;
        bool prototypeAtOne;
        bool sonAtOne;
        bool needs;
    };
    const Case cases[] = {
        {"final record at 1", 1, false, false, true},
        {"loaded", 4, false, false, false},
        {"loaded with a son at 1", 4, false, true, true},
        {"loaded instance of a prototype at 1", 4, true, false, true},
    };
    const Parameters parameters(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OccurrencePtr occurrence = Occurrence(c.own);
        occurrence->Status().readingMode = 3;
        if (c.prototypeAtOne) {
            occurrence->SetPrototype(Occurrence(1));
        }
        occurrence->AddProductOccurence(Occurrence(c.sonAtOne ? 1 : 4));
        EXPECT_EQ(occurrence->NeedsLoading(parameters), c.needs);
        Unlink(*occurrence);
    }
}

TEST(RkOccurrenceLoading, UpdateAfterLoadListsChangedFilesOnceAndMovesTheChainOn) {
    const FixtureFile file("update.prt", 10);
    const OccurrencePtr prototype = Occurrence(RkProductStatus::kUnknown, Information(file.Name()));
    const OccurrencePtr instance = Occurrence(RkProductStatus::kUnknown);
    instance->SetPrototype(prototype);
    const Parameters parameters(1, 0);

    RkProductOccurenceList modified;
    modified.Append(Occurrence(0));
    instance->UpdateAfterLoad(parameters, &modified);
    EXPECT_EQ(modified.size, 1u);
    EXPECT_EQ(instance->Status().status, 2);
    EXPECT_EQ(prototype->Status().status, 2);

    file.Write(25);
    instance->UpdateAfterLoad(parameters, &modified);
    instance->UpdateAfterLoad(parameters, &modified);
    ASSERT_EQ(modified.size, 2u);
    EXPECT_EQ(modified.data[1].GetPointer(), instance.GetPointer());
    // The present state is recorded: the file no longer counts as changed.
    EXPECT_EQ(prototype->GetProductInformation()->FileSize(), 25u);
}

TEST(RkOccurrenceLoading, SetLoadedMarksTheEndOfThePrototypeChain) {
    const OccurrencePtr end = Occurrence(RkProductStatus::kUnknown);
    const OccurrencePtr middle = Occurrence(RkProductStatus::kUnknown);
    const OccurrencePtr instance = Occurrence(RkProductStatus::kUnknown);
    middle->SetPrototype(end);
    instance->SetPrototype(middle);
    instance->SetLoaded();
    EXPECT_EQ(end->Status().status, RkProductStatus::kLoaded);
    EXPECT_EQ(middle->Status().status, RkProductStatus::kUnknown);
    EXPECT_EQ(instance->Status().status, RkProductStatus::kUnknown);
}

// A root or a son with views, an annotation, filters and two references:
// one to a representation item, one to another occurrence.
struct Unloadable {
    explicit Unloadable(bool root) {
        occurrence = OccurrencePtr(new RkProductOccurence(nullptr, nullptr, new RkFilter));
        occurrence->Status().status = RkProductStatus::kLoaded;
        if (!root) {
            father->AddProductOccurence(occurrence);
        }
        occurrence->AddView(RkgCountedPtr<RkView>(new RkView));
        occurrence->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(new RkAnnotationItem));
        occurrence->AddDisplayFilter(RkgCountedPtr<RkFilter>(new RkFilter));
        occurrence->AddEntityReference(itemReference);
        occurrence->AddEntityReference(otherReference);
    }
    ~Unloadable() {
        Unlink(*father);
        Unlink(*occurrence);
    }

    OccurrencePtr father = Occurrence(0);
    OccurrencePtr occurrence;
    OccurrencePtr other = Occurrence(0);
    RkgCountedPtr<RkStepEntityReference> itemReference{new RkStepEntityReference(Probe().GetPointer())};
    RkgCountedPtr<RkStepEntityReference> otherReference{new RkStepEntityReference(other.GetPointer())};
};

TEST(RkOccurrenceLoading, UnloadingDropsARootsContentAndClearsReferencesToContent) {
    struct Case {
        const char* name;
        bool root;
        std::int32_t status;
        bool acts;
        bool dropsContent;
    };
    const Case cases[] = {
        {"loaded does nothing", true, RkProductStatus::kLoaded, false, false},
        {"unknown on a root", true, RkProductStatus::kUnknown, true, true},
        {"unknown on a son", false, RkProductStatus::kUnknown, true, false},
        {"error on a root", true, RkProductStatus::kError, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Unloadable u(c.root);
        u.occurrence->SetLoadStatus(c.status);
        EXPECT_EQ(u.occurrence->Status().status, c.acts ? c.status : RkProductStatus::kLoaded);
        const std::uint32_t kept = c.dropsContent ? 0u : 1u;
        EXPECT_EQ(u.occurrence->Views().size, kept);
        EXPECT_EQ(u.occurrence->AnnotationEntities().size, kept);
        EXPECT_EQ(u.occurrence->DisplayFilters().size, kept);
        EXPECT_EQ(u.occurrence->EntityReferences().size, 2 * kept);
        EXPECT_EQ(u.occurrence->GetEntityFilter() != nullptr, !c.dropsContent);
        EXPECT_EQ(u.itemReference->GetReferencedEntity() == nullptr, c.acts);
        EXPECT_EQ(u.otherReference->GetReferencedEntity(), u.other.GetPointer());
    }
}

TEST(RkOccurrenceLoading, UnknownStatusRemovesMarkedSonsAfterThePrototypeAndErrorRemovesAll) {
    struct Case {
        std::int32_t status;
        std::uint32_t sonsLeft;
    };
    for (const Case c : {Case{RkProductStatus::kUnknown, 1}, Case{RkProductStatus::kError, 0}}) {
        SCOPED_TRACE(c.status);
        const OccurrencePtr root = Occurrence(4);
        const OccurrencePtr prototype = Occurrence(4);
        root->SetPrototype(prototype);
        const OccurrencePtr marked = Occurrence(4);
        marked->Status().flags = RkProductOccurence::kRemovedWithFatherFlag;
        const OccurrencePtr plain = Occurrence(4);
        root->AddProductOccurence(marked);
        root->AddProductOccurence(plain);
        root->SetLoadStatus(c.status);
        ASSERT_EQ(root->Sons().size, c.sonsLeft);
        if (c.sonsLeft != 0) {
            EXPECT_EQ(root->Sons().data[0].GetPointer(), plain.GetPointer());
        }
        EXPECT_EQ(prototype->Status().status, c.status == RkProductStatus::kUnknown ? RkProductStatus::kUnknown : 4);
        Unlink(*root);
        marked->ClearFather();
        plain->ClearFather();
    }
}

TEST(RkOccurrenceLoading, UnloadingThroughAPrototypeCycleRaises) {
    const OccurrencePtr a = Occurrence(4);
    const OccurrencePtr b = Occurrence(4);
    a->SetPrototype(b);
    b->SetPrototype(a);
    EXPECT_THROW(a->SetLoadStatus(RkProductStatus::kUnknown), RkStrongAssertFailed);
    b->SetPrototype(OccurrencePtr());
}

RkSpecificBaseData* Identifiers(std::uint32_t persistent, std::uint32_t cad) {
    auto* data = new RkSpecificBaseData;
    data->Identifiers().CadPersistentIdentifier = persistent;
    data->Identifiers().CadIdentifier = cad;
    return data;
}

TEST(RkOccurrenceMatching, SameOccurrenceWithIdentifiersAsksTheSpecificBaseData) {
    struct Case {
        const char* name;
        bool firstData;
        bool secondData;
        std::uint32_t persistent[2];
        std::uint32_t cad[2];
        bool same;
    };
    const Case cases[] = {
        {"persistent 0, same CAD id", true, true, {0, 0}, {5, 5}, true},
        {"persistent 7 and 7", true, true, {7, 7}, {1, 2}, true},
        {"persistent 0, other CAD ids", true, true, {0, 0}, {5, 6}, false},
        {"persistent 7 and 8", true, true, {7, 8}, {5, 5}, false},
        {"one side without data", true, false, {0, 0}, {0, 0}, false},
        {"both without data", false, false, {0, 0}, {0, 0}, true},
    };
    const std::uint8_t options[3] = {1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OccurrencePtr first = Occurrence(0, Information(RkString("same.prt"), false));
        const OccurrencePtr second = Occurrence(0, Information(RkString("SAME.prt"), false));
        if (c.firstData) {
            first->SetSpecificBaseData(Identifiers(c.persistent[0], c.cad[0]));
        }
        if (c.secondData) {
            second->SetSpecificBaseData(Identifiers(c.persistent[1], c.cad[1]));
        }
        EXPECT_TRUE(first->IsSameProduct(*second->GetProductInformation(), second->Status(), true, nullptr));
        EXPECT_EQ(first->IsSameOccurrence(*second, options, nullptr), c.same);
    }
}

TEST(RkOccurrenceMatching, SameProductNeedsTheFileAndEqualFlags) {
    const OccurrencePtr occurrence = Occurrence(0, Information(RkString("a.prt"), false));
    const RkgOwnedPtr<RkProductInformation> same(Information(RkString("A.PRT"), false));
    const RkgOwnedPtr<RkProductInformation> other(Information(RkString("b.prt"), false));
    RkProductStatus status;
    EXPECT_TRUE(occurrence->IsSameProduct(*same, status, false, nullptr));
    EXPECT_FALSE(occurrence->IsSameProduct(*other, status, false, nullptr));
    status.flags = RkProductStatus::kContainerFlag;
    EXPECT_FALSE(occurrence->IsSameProduct(*same, status, false, nullptr));
    const OccurrencePtr bare = Occurrence(0);
    const std::uint8_t options[3] = {0, 0, 0};
    EXPECT_FALSE(occurrence->IsSameOccurrence(*bare, options, nullptr));
}

TEST(RkOccurrenceMatching, FindByFileIgnoresCaseAndSearchesTheSons) {
    const FixtureFile file("find.prt", 4);
    const OccurrencePtr root = Occurrence(0, Information(RkString("root.prt"), false));
    const OccurrencePtr son = Occurrence(0, Information(file.Name()));
    root->AddProductOccurence(son);
    std::uint8_t modified = 1;
    EXPECT_EQ(root->FindByFile(file.Name(), &modified).GetPointer(), son.GetPointer());
    EXPECT_EQ(modified, 0);
    // The upper-case path names no file here, so its recorded size is 0.
    EXPECT_EQ(root->FindByFile(file.UpperName(), &modified).GetPointer(), son.GetPointer());
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(root->FindByFile(RkString("elsewhere.prt"), nullptr).IsNull());
    const std::uint32_t container = RkProductStatus::kContainerFlag;
    EXPECT_TRUE(root->FindByProductInformation(*son->GetProductInformation(), &container, nullptr).IsNull());
    Unlink(*root);
}

TEST(RkOccurrenceMatching, ReferringLinkedItemsNeedAFatherTheSecondTargetAndBaseData) {
    struct Case {
        const char* name;
        bool fathered;
        bool baseData;
        bool listed;
    };
    const Case cases[] = {
        {"son, item with base data", true, true, true},
        {"son, item without base data", true, false, false},
        {"root", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OccurrencePtr father = Occurrence(0);
        const OccurrencePtr occurrence = Occurrence(0);
        if (c.fathered) {
            father->AddProductOccurence(occurrence);
        }
        const RkgCountedPtr<RkMarkup> markup(new RkMarkup);
        const RkgCountedPtr<RkMarkup> target(new RkMarkup);
        const RkgCountedPtr<RkMarkupLinkedItem> link(new RkMarkupLinkedItem(target));
        link->SetSecondTarget(occurrence.GetPointer());
        if (c.baseData) {
            link->SetSpecificBaseData(new RkSpecificBaseData);
        }
        markup->AddLinkedItem(link.GetPointer());
        RkgArray<RkgCountedPtr<RkPRCAllBase>> fathers;
        RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> items;
        EXPECT_EQ(occurrence->CollectReferringLinkedItems(fathers, items), 0u);
        ASSERT_EQ(items.size, c.listed ? 1u : 0u);
        ASSERT_EQ(fathers.size, items.size);
        if (c.listed) {
            EXPECT_EQ(fathers.data[0].GetPointer(), markup.GetPointer());
            EXPECT_EQ(items.data[0].GetPointer(), link.GetPointer());
        }
        link->SetTargets(nullptr, nullptr, markup.GetPointer());
        Unlink(*father);
    }
}

TEST(RkProductStructureRecord, FindsEntriesByFileNameIgnoringCase) {
    RkProductStructureRecord record;
    record.ProductDefinitions.Append(
        RkgCountedPtr<RkProductDefinition>(new RkProductDefinition(Information(RkString("b.prt"), false))));
    record.ProductDefinitions.Append(
        RkgCountedPtr<RkProductDefinition>(new RkProductDefinition(Information(RkString("a.prt"), false))));
    record.Occurrences.Append(Occurrence(0, Information(RkString("a.prt"), false)));
    EXPECT_EQ(record.FindProductDefinition(RkString("A.PRT")).GetPointer(), record.ProductDefinitions.data[1].GetPointer());
    EXPECT_EQ(record.FindProductOccurence(RkString("A.Prt")).GetPointer(), record.Occurrences.data[0].GetPointer());
    EXPECT_TRUE(record.FindProductDefinition(RkString("c.prt")).IsNull());
    record.Occurrences.Append(Occurrence(0));
    EXPECT_THROW(record.FindProductOccurence(RkString("c.prt")), RkStrongAssertFailed);
}

TEST(RkProductStructureRecord, ClassifiesModifiedOccurrencesByWhetherTheRecordFindsThem) {
    const FixtureFile rootFile("root.prt", 10);
    const FixtureFile sonFile("son.prt", 10);
    struct Case {
        const char* name;
        bool recorded;
        bool internalSon;
        std::uint32_t status;
    };
    const Case cases[] = {
        {"found, internal son", true, true, 1},
        {"found, external son", true, false, 2},
        {"not found", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded size differs from the file's: the root counts as changed.
        RkProductInformation* information = Information(rootFile.Name());
        information->SetFileSize(99);
        const OccurrencePtr root = Occurrence(0, information);
        const OccurrencePtr son = Occurrence(0, Information(sonFile.Name()));
        son->Status().flags = c.internalSon ? RkProductStatus::kInternalFlag : 0;
        root->AddProductOccurence(son);
        RkProductStructureRecord record;
        record.RootOccurrence = root;
        record.Occurrences.Append(c.recorded ? root : son);

        RkProductOccurenceList found;
        RkProductOccurenceList notFound;
        EXPECT_EQ(record.ClassifyModifiedOccurrences(found, notFound), c.status);
        RkProductOccurenceList& holder = c.status != 0 ? found : notFound;
        ASSERT_EQ(holder.size, 1u);
        EXPECT_EQ(holder.data[0].GetPointer(), root.GetPointer());
        EXPECT_EQ((c.status != 0 ? notFound : found).size, 0u);
        Unlink(*root);
    }
}

TEST(RkProductStructureRecord, WithoutRootsNothingIsClassified) {
    RkProductStructureRecord record;
    record.Occurrences.Append(Occurrence(0, Information(RkString("a.prt"), false)));
    RkProductOccurenceList found;
    found.Append(Occurrence(0));
    RkProductOccurenceList notFound;
    EXPECT_EQ(record.ClassifyModifiedOccurrences(found, notFound), 0u);
    EXPECT_EQ(found.size, 1u);
    EXPECT_EQ(notFound.size, 0u);
    RkProductStructureRecord::DefinitionList definitionsFound;
    RkProductStructureRecord::DefinitionList definitionsNotFound;
    EXPECT_EQ(record.ClassifyModifiedProductDefinitions(definitionsFound, definitionsNotFound), 0u);
    EXPECT_EQ(definitionsFound.size + definitionsNotFound.size, 0u);
}

TEST(RkProductStructureRecord, ClassifiesModifiedDefinitionsBelowTheRoot) {
    const FixtureFile file("definition.prt", 10);
    RkProductInformation* information = Information(file.Name());
    information->SetFileSize(99);
    const RkgCountedPtr<RkProductDefinition> root(new RkProductDefinition(Information(RkString("top.prt"), false)));
    const RkgCountedPtr<RkProductDefinition> changed(new RkProductDefinition(information));
    const RkgCountedPtr<RkProductDefinition> son(new RkProductDefinition(Information(RkString("leaf.prt"), false)));
    root->AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(changed.GetPointer()), nullptr, nullptr)));
    changed->AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(son.GetPointer()), nullptr, nullptr)));
    RkProductStructureRecord record;
    record.RootProductDefinition = root;
    record.ProductDefinitions.Append(root);
    RkProductStructureRecord::DefinitionList found;
    RkProductStructureRecord::DefinitionList notFound;
    // The son lacks the internal flag.
    EXPECT_EQ(record.ClassifyModifiedProductDefinitions(found, notFound), 2u);
    ASSERT_EQ(found.size, 1u);
    EXPECT_EQ(found.data[0].GetPointer(), changed.GetPointer());
    for (RkProductDefinition* definition : {root.GetPointer(), changed.GetPointer(), son.GetPointer()}) {
        definition->ClearSons();
        definition->ClearFathers();
    }
}

}  // namespace
