/*
 * Exercises loading, unloading, matching and change detection on product occurrences, and the
 * lookups and classification done by the product structure record. Small helpers build the objects
 * in memory, and FixtureFile supplies a real file where a recorded size must be compared with the
 * one on disk. Many tests walk a table of cases, build a fresh tree for each row and name the row
 * through SCOPED_TRACE. Links between fathers and sons have to be taken apart before the handles
 * go, which Unlink does for trees, while cycles need their own teardown.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/RkGraphics.h"
#include "base/RkReferenceOnTopoItem.h"
#include "geometry/RkPoint.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/ProductStructureTestItems.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "model/structure/RkProductStructureRecord.h"
#include "model/RkView.h"
#include "model/structure/RkVisitMarks.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/drawing/RkDrawing.h"
#include "visual/drawing/RkDrawingSheet.h"

using palvex::test::Probe;

namespace {

using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;

// A file under $TMPDIR written with `size` bytes; removed with the object.
class FixtureFile {
public:
    // The process id in the name keeps test processes running at the same time apart. Within one
    // process the caller must pick distinct names, as an equal name would give two objects the
    // same file.
    FixtureFile(const char* name, std::size_t size) {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir != nullptr ? dir : "/tmp") + "/palvex_loading_" + std::to_string(::getpid()) + "_" + name;
        Write(size);
    }
    ~FixtureFile() { std::remove(path.c_str()); }
    // Opening the stream truncates the file, so a second call replaces the content: after
    // Write(10) and Write(25) the size is 25, not 35. The temporary stream is closed at the end of
    // the statement, so the new size is on disk before the caller goes on.
    void Write(std::size_t size) const { std::ofstream(path, std::ios::binary) << std::string(size, 'x'); }
    RkString Name() const { return RkString(path.c_str()); }
    // The path with its last letters upper-cased.
    RkString UpperName() const {
        std::string upper = path;
        // Starts behind the last slash, so the directory keeps its case and the whole file name,
        // prefix and extension included, is changed. The constructor puts a slash before the name,
        // so rfind finds one.
        for (std::size_t i = upper.rfind('/') + 1; i < upper.size(); ++i) {
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF, which a plain char can hold.
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
        }
        return RkString(upper.c_str());
    }

private:
    std::string path;
};

// Returns a raw pointer that the caller hands straight to an occurrence, a product definition or
// an RkgOwnedPtr. With stat the size of the existing file is recorded as well; without it only the
// name is set, which suits names such as "a.prt" that stand for no file.
RkProductInformation* Information(const RkString& name, bool stat = true) {
    auto* information = new RkProductInformationGeneric;
    if (stat) {
        information->SetFileNameAndStat(name);
    } else {
        information->SetFileName(name);
    }
    return information;
}

// Builds an occurrence with the given status and attaches the information, which may be null.
// Tests use the null default for occurrences that must have no file information of their own.
OccurrencePtr Occurrence(std::int32_t status, RkProductInformation* information = nullptr) {
    OccurrencePtr occurrence(new RkProductOccurence);
    occurrence->Status().status = status;
    occurrence->SetProductInformation(information);
    return occurrence;
}

// Sons hold their fathers; a tree outside a model is unlinked by hand.
void Unlink(RkProductOccurence& occurrence) {
    // Goes down to the sons before clearing the father of the occurrence itself, and leaves the
    // son lists as they are. The recursion ends only in a tree without cycles, which is why
    // SonCycle brings its own teardown.
    for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
        Unlink(*occurrence.Sons().data[i]);
    }
    occurrence.ClearFather();
}

// Read parameters reduced to the two settings these tests vary: the first argument becomes the
// result mode, the second the tessellation read mode.
struct Parameters : RkReadParameters {
    Parameters(std::int32_t level, std::uint32_t mode) {
        StandardOptions.ResultMode = level;
        Tessellation.ReadMode = mode;
    }
};

// The status that counts is the one at the end of the prototype chain: an instance at 4 whose
// prototype is at 1 still needs loading. When that status asks for nothing, a son at 1 is enough
// to make the answer true.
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
        // The reading mode is the same in each row, so the differing answers come from the
        // statuses alone.
        occurrence->Status().readingMode = 3;
        if (c.prototypeAtOne) {
            occurrence->SetPrototype(Occurrence(1));
        }
        // A son is present in each row, so the "loaded" row also shows that a son at 4 does not
        // ask for loading.
        occurrence->AddProductOccurence(Occurrence(c.sonAtOne ? 1 : 4));
        EXPECT_EQ(occurrence->NeedsLoading(parameters), c.needs);
        Unlink(*occurrence);
    }
}

// The information belongs to the prototype, but the update is called on the instance. Both move
// from unknown to 2 at result mode 1, and a changed file puts the instance, not the prototype, in
// the list.
TEST(RkOccurrenceLoading, UpdateAfterLoadListsChangedFilesOnceAndMovesTheChainOn) {
    const FixtureFile file("update.prt", 10);
    const OccurrencePtr prototype = Occurrence(RkProductStatus::kUnknown, Information(file.Name()));
    const OccurrencePtr instance = Occurrence(RkProductStatus::kUnknown);
    instance->SetPrototype(prototype);
    const Parameters parameters(1, 0);

    RkProductOccurenceList modified;
    // An unrelated entry is there from the start. A size of 1 after the first update therefore
    // shows both that an unchanged file adds nothing and that the list is not emptied.
    modified.Append(Occurrence(0));
    instance->UpdateAfterLoad(parameters, &modified);
    EXPECT_EQ(modified.size, 1u);
    EXPECT_EQ(instance->Status().status, 2);
    EXPECT_EQ(prototype->Status().status, 2);

    // The file grows from the recorded 10 bytes to 25. Two updates follow this one write, and the
    // size goes from 1 to 2 only, because the first update adds the instance and the second finds
    // nothing new.
    file.Write(25);
    instance->UpdateAfterLoad(parameters, &modified);
    instance->UpdateAfterLoad(parameters, &modified);
    ASSERT_EQ(modified.size, 2u);
    EXPECT_EQ(modified.data[1].GetPointer(), instance.GetPointer());
    // The present state is recorded: the file no longer counts as changed.
    EXPECT_EQ(prototype->GetProductInformation()->FileSize(), 25u);
}

// The chain runs from instance over middle to end. Only the last link takes the loaded status; the
// two before it stay unknown, even though the call was made on the first.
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
    // The members below are initialised before this body runs, so father and both references are
    // ready for use here. The filter given to the constructor is the entity filter, which is
    // separate from the display filter added further down.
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
        // For a son this call already reaches the occurrence through the father, and the next one
        // repeats it. For a root the father has no sons, so the occurrence depends on the second
        // call.
        Unlink(*father);
        Unlink(*occurrence);
    }

    OccurrencePtr father = Occurrence(0);
    OccurrencePtr occurrence;
    // Must stay declared before otherReference, whose initialiser reads this pointer; members are
    // initialised in the order of their declaration.
    OccurrencePtr other = Occurrence(0);
    RkgCountedPtr<RkStepEntityReference> itemReference{new RkStepEntityReference(Probe().GetPointer())};
    RkgCountedPtr<RkStepEntityReference> otherReference{new RkStepEntityReference(other.GetPointer())};
};

// Two effects are kept apart. Setting unknown or error clears the reference to the representation
// item on roots and sons alike, while the views, annotations, filters and the reference list
// itself go only from a root. Asking for the loaded status changes nothing.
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
        // The fixture adds one of each kind and two references, so a son expects 1, 1, 1 and 2,
        // and an emptied root expects 0 throughout.
        const std::uint32_t kept = c.dropsContent ? 0u : 1u;
        EXPECT_EQ(u.occurrence->Views().size, kept);
        EXPECT_EQ(u.occurrence->AnnotationEntities().size, kept);
        EXPECT_EQ(u.occurrence->DisplayFilters().size, kept);
        EXPECT_EQ(u.occurrence->EntityReferences().size, 2 * kept);
        EXPECT_EQ(u.occurrence->GetEntityFilter() != nullptr, !c.dropsContent);
        // The fixture has its own handle on the reference, so the cleared entity can be checked
        // even after a root has dropped its list. The reference to another occurrence keeps its
        // entity in each row.
        EXPECT_EQ(u.itemReference->GetReferencedEntity() == nullptr, c.acts);
        EXPECT_EQ(u.otherReference->GetReferencedEntity(), u.other.GetPointer());
    }
}

// With the unknown status only the son flagged for removal with its father goes, so one of two is
// left, and the prototype becomes unknown too. With the error status both sons go and the
// prototype stays at 4.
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
        // Sons removed from the root are no longer reached by Unlink, so each is cleared through
        // its local handle. For the son that stayed this merely repeats the clearing.
        marked->ClearFather();
        plain->ClearFather();
    }
}

// Unloading passes from an instance to its prototype, so a chain that leads back to its start has
// no end of its own. The call is expected to raise instead of recursing without limit.
TEST(RkOccurrenceLoading, UnloadingThroughAPrototypeCycleRaises) {
    const OccurrencePtr a = Occurrence(4);
    const OccurrencePtr b = Occurrence(4);
    a->SetPrototype(b);
    b->SetPrototype(a);
    EXPECT_THROW(a->SetLoadStatus(RkProductStatus::kUnknown), RkStrongAssertFailed);
    // An empty prototype breaks the ring of counted pointers, which would otherwise keep both
    // occurrences alive after the local handles are gone.
    b->SetPrototype(OccurrencePtr());
}

// Takes the persistent identifier first and the CAD identifier second, the order in which the
// matching table lists them. The raw pointer goes straight to SetSpecificBaseData.
RkSpecificBaseData* Identifiers(std::uint32_t persistent, std::uint32_t cad) {
    auto* data = new RkSpecificBaseData;
    data->Identifiers().CadPersistentIdentifier = persistent;
    data->Identifiers().CadIdentifier = cad;
    return data;
}

// A persistent identifier other than 0 decides alone: 7 and 7 match despite CAD ids 1 and 2, and 7
// and 8 differ despite equal CAD ids. When both are 0 the CAD ids decide, so 5 and 5 match but 5
// and 6 do not. Data on one side only is a mismatch, while no data on either side is a match.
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
        // The product matches in each row, as the names differ only in case. A false result on the
        // next line therefore comes from the identifiers and not from the file.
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
    // The flags are the only thing changed since the first call, which returned true with the same
    // file name, so the mismatch comes from them.
    status.flags = RkProductStatus::kContainerFlag;
    EXPECT_FALSE(occurrence->IsSameProduct(*same, status, false, nullptr));
    // An occurrence without product information does not count as the same occurrence, even with
    // the three options at 0.
    const OccurrencePtr bare = Occurrence(0);
    const std::uint8_t options[3] = {0, 0, 0};
    EXPECT_FALSE(occurrence->IsSameOccurrence(*bare, options, nullptr));
}

TEST(RkOccurrenceMatching, FindByFileIgnoresCaseAndSearchesTheSons) {
    const FixtureFile file("find.prt", 4);
    const OccurrencePtr root = Occurrence(0, Information(RkString("root.prt"), false));
    const OccurrencePtr son = Occurrence(0, Information(file.Name()));
    root->AddProductOccurence(son);
    // Starts at 1 so that the 0 expected after the first search proves that the call wrote it: the
    // file still has the 4 bytes recorded for the son.
    std::uint8_t modified = 1;
    EXPECT_EQ(root->FindByFile(file.Name(), &modified).GetPointer(), son.GetPointer());
    EXPECT_EQ(modified, 0);
    // The upper-case path names no file here, so its recorded size is 0.
    EXPECT_EQ(root->FindByFile(file.UpperName(), &modified).GetPointer(), son.GetPointer());
    // The name matches without regard to case, but the sizes are 0 and 4, so the file is reported
    // as modified. This needs a file system that distinguishes upper and lower case.
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(root->FindByFile(RkString("elsewhere.prt"), nullptr).IsNull());
    const std::uint32_t container = RkProductStatus::kContainerFlag;
    // The son's own information would match by name, but the container flag asked for is not set
    // on the son, so nothing is found.
    EXPECT_TRUE(root->FindByProductInformation(*son->GetProductInformation(), &container, nullptr).IsNull());
    Unlink(*root);
}

// A linked item is listed only if the occurrence has a father and the item carries specific base
// data. The two output arrays run in parallel: entry i of the first is the markup that holds item
// i of the second.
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
        // The occurrence is the second target; the first is an unrelated markup. The search thus
        // has to find the link through its second target.
        link->SetSecondTarget(occurrence.GetPointer());
        if (c.baseData) {
            link->SetSpecificBaseData(new RkSpecificBaseData);
        }
        markup->AddLinkedItem(link.GetPointer());
        RkgArray<RkgCountedPtr<RkPRCAllBase>> fathers;
        RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> items;
        // The return value is 0 in each row, even when an item is listed, so it cannot be read as
        // the number of results.
        EXPECT_EQ(occurrence->CollectReferringLinkedItems(fathers, items), 0u);
        ASSERT_EQ(items.size, c.listed ? 1u : 0u);
        ASSERT_EQ(fathers.size, items.size);
        if (c.listed) {
            EXPECT_EQ(fathers.data[0].GetPointer(), markup.GetPointer());
            EXPECT_EQ(items.data[0].GetPointer(), link.GetPointer());
        }
        // The link gives up its targets while the occurrence and the target markup still exist;
        // the handles go at the end of the loop body.
        link->SetTargets(nullptr, nullptr, markup.GetPointer());
        Unlink(*father);
    }
}

TEST(RkProductStructureRecord, FindsEntriesByFileNameIgnoringCase) {
    RkProductStructureRecord record;
    // The entry looked for is the second one, so expecting index 1 shows that the search goes past
    // a name that does not match.
    record.ProductDefinitions.Append(
        RkgCountedPtr<RkProductDefinition>(new RkProductDefinition(Information(RkString("b.prt"), false))));
    record.ProductDefinitions.Append(
        RkgCountedPtr<RkProductDefinition>(new RkProductDefinition(Information(RkString("a.prt"), false))));
    record.Occurrences.Append(Occurrence(0, Information(RkString("a.prt"), false)));
    EXPECT_EQ(record.FindProductDefinition(RkString("A.PRT")).GetPointer(), record.ProductDefinitions.data[1].GetPointer());
    EXPECT_EQ(record.FindProductOccurence(RkString("A.Prt")).GetPointer(), record.Occurrences.data[0].GetPointer());
    EXPECT_TRUE(record.FindProductDefinition(RkString("c.prt")).IsNull());
    // An occurrence without information makes the lookup raise once the search reaches it. The
    // name "c.prt" does not match the entry before it, so the search gets that far.
    record.Occurrences.Append(Occurrence(0));
    EXPECT_THROW(record.FindProductOccurence(RkString("c.prt")), RkStrongAssertFailed);
}

// The root is the only changed occurrence: 99 is recorded against 10 on disk, while the son's size
// agrees. The result is 0 when the record does not find the root, 1 when it does and its son is
// internal, and 2 when it does and the son lacks the internal flag.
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
        // In the "not found" row the list holds the son instead of staying empty, so the root is
        // missed by comparison and not for want of entries.
        record.Occurrences.Append(c.recorded ? root : son);

        RkProductOccurenceList found;
        RkProductOccurenceList notFound;
        EXPECT_EQ(record.ClassifyModifiedOccurrences(found, notFound), c.status);
        // A status other than 0 goes with the found list, 0 with the other one. The list not
        // picked must stay empty.
        RkProductOccurenceList& holder = c.status != 0 ? found : notFound;
        ASSERT_EQ(holder.size, 1u);
        EXPECT_EQ(holder.data[0].GetPointer(), root.GetPointer());
        EXPECT_EQ((c.status != 0 ? notFound : found).size, 0u);
        Unlink(*root);
    }
}

// The record has an occurrence but no root to start from, so both calls return 0. Each occurrence
// list begins with one entry, which shows that the early return neither clears nor extends them.
TEST(RkProductStructureRecord, WithoutRootsNothingIsClassified) {
    RkProductStructureRecord record;
    record.Occurrences.Append(Occurrence(0, Information(RkString("a.prt"), false)));
    RkProductOccurenceList found;
    found.Append(Occurrence(0));
    RkProductOccurenceList notFound;
    notFound.Append(Occurrence(0));
    EXPECT_EQ(record.ClassifyModifiedOccurrences(found, notFound), 0u);
    EXPECT_EQ(found.size, 1u);
    EXPECT_EQ(notFound.size, 1u);
    RkProductStructureRecord::DefinitionList definitionsFound;
    RkProductStructureRecord::DefinitionList definitionsNotFound;
    EXPECT_EQ(record.ClassifyModifiedProductDefinitions(definitionsFound, definitionsNotFound), 0u);
    EXPECT_EQ(definitionsFound.size + definitionsNotFound.size, 0u);
}

// The chain is root, changed, son, and only the middle one has a recorded size that differs from
// its file, 99 against 10.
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
    // Only the root is entered in the list, yet the changed definition below it is expected among
    // the found ones. Being listed itself is therefore not required.
    record.ProductDefinitions.Append(root);
    RkProductStructureRecord::DefinitionList found;
    RkProductStructureRecord::DefinitionList notFound;
    // The son lacks the internal flag.
    EXPECT_EQ(record.ClassifyModifiedProductDefinitions(found, notFound), 2u);
    ASSERT_EQ(found.size, 1u);
    EXPECT_EQ(found.data[0].GetPointer(), changed.GetPointer());
    // The definitions are linked in both directions through relationships, so sons and fathers are
    // cleared on all three before the handles go.
    for (RkProductDefinition* definition : {root.GetPointer(), changed.GetPointer(), son.GetPointer()}) {
        definition->ClearSons();
        definition->ClearFathers();
    }
}

// Which references lose their entity depends on the kind of entity. Representation items, topology
// references and markups are cleared, but a markup leader is not, nor are occurrences and views.
// Unknown and error give the same result.
TEST(RkOccurrenceLoading, UnloadingClearsOnlyReferencesToItemsTopologyAndMarkups) {
    struct Case {
        const char* name;
        RkgCountedPtr<RkPRCAllBase> entity;
        bool cleared;
    };
    const Case cases[] = {
        {"representation item", RkgCountedPtr<RkPRCAllBase>(new RkPoint), true},
        {"topology reference", RkgCountedPtr<RkPRCAllBase>(new RkReferenceOnTopoItem), true},
        {"markup", RkgCountedPtr<RkPRCAllBase>(new RkMarkup), true},
        {"markup leader", RkgCountedPtr<RkPRCAllBase>(new RkMarkupLeader), false},
        {"occurrence", RkgCountedPtr<RkPRCAllBase>(new RkProductOccurence), false},
        {"view", RkgCountedPtr<RkPRCAllBase>(new RkView), false},
    };
    for (const std::int32_t status : {RkProductStatus::kUnknown, RkProductStatus::kError}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(status));
            // A son keeps its reference list: only the referenced entities
            // change. It is at the new status already: no comparison stops it.
            const OccurrencePtr father = Occurrence(0);
            const OccurrencePtr occurrence = Occurrence(status);
            father->AddProductOccurence(occurrence);
            // A new reference is made for each row because clearing changes the reference and not
            // the entity. The entities are held by the table and serve both statuses.
            const RkgCountedPtr<RkStepEntityReference> reference(new RkStepEntityReference(c.entity.GetPointer()));
            occurrence->AddEntityReference(reference);
            occurrence->SetLoadStatus(status);
            ASSERT_EQ(occurrence->EntityReferences().size, 1u);
            EXPECT_EQ(reference->GetReferencedEntity(), c.cleared ? nullptr : c.entity.GetPointer());
            Unlink(*father);
        }
    }
}

// The answer is true only for an occurrence that has information, is loaded and has no sheet in
// its own part. Missing information or the not loaded status gives false even without a part, and
// a sheet in a son's part is ignored.
TEST(RkOccurrenceLoading, DrawingContentAsksInformationStatusAndThePartsDrawingsButNoSons) {
    struct Case {
        const char* name;
        bool information;
        std::int32_t status;
        int part;  // 0 none, 1 a drawing without sheet, 2 a drawing with a sheet
        bool sonWithSheet;
        bool empty;
    };
    const Case cases[] = {
        {"no part", true, 0, 0, false, true},
        {"drawing without sheet", true, 0, 1, false, true},
        {"drawing with a sheet", true, 0, 2, false, false},
        {"only a son has a sheet", true, 0, 0, true, true},
        {"no information", false, 0, 0, false, false},
        {"not loaded", true, RkProductStatus::kNotLoaded, 0, false, false},
    };
    // Each part gets a drawing without a sheet first. With 2 the drawing that has a sheet comes
    // second, so a check that looked only at the first drawing would fail the row.
    const auto partWith = [](int drawing) {
        const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
        const RkgCountedPtr<RkDrawing> sheetless(new RkDrawing);
        part->AddDrawing(sheetless);
        if (drawing == 2) {
            const RkgCountedPtr<RkDrawing> sheeted(new RkDrawing);
            sheeted->AddSheet(RkgCountedPtr<RkDrawingSheet>(new RkDrawingSheet));
            part->AddDrawing(sheeted);
        }
        return part;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OccurrencePtr occurrence =
            Occurrence(c.status, c.information ? Information(RkString("drawn.prt"), false) : nullptr);
        if (c.part != 0) {
            occurrence->SetPartDefinition(partWith(c.part).GetPointer());
        }
        if (c.sonWithSheet) {
            const OccurrencePtr son = Occurrence(0, Information(RkString("son.prt"), false));
            son->SetPartDefinition(partWith(2).GetPointer());
            occurrence->AddProductOccurence(son);
        }
        EXPECT_EQ(occurrence->HasNoDrawingContent(), c.empty);
        Unlink(*occurrence);
    }
}

// a and b each the other's son: damaged input that only the depth bound stops.
struct SonCycle {
    SonCycle() {
        for (const OccurrencePtr* o : {&a, &b}) {
            (*o)->Status().readingMode = 3;
        }
        a->AddProductOccurence(b);
        b->AddProductOccurence(a);
    }
    ~SonCycle() {
        // Both son lists are emptied before either father is cleared. Without this the two
        // occurrences would hold each other and outlive the fixture, and Unlink would go round the
        // ring without end.
        for (const OccurrencePtr* o : {&a, &b}) {
            (*o)->ClearProductOccurences();
        }
        for (const OccurrencePtr* o : {&a, &b}) {
            (*o)->ClearFather();
        }
    }
    // Both names differ from the "c.prt" that the walks look for, and both statuses are loaded, so
    // no walk can end early on a match or on a status that needs loading.
    OccurrencePtr a = Occurrence(RkProductStatus::kLoaded, Information(RkString("a.prt"), false));
    OccurrencePtr b = Occurrence(RkProductStatus::kLoaded, Information(RkString("b.prt"), false));
};

// Each of these walks goes down the sons without an end in the cycle and must raise. The lambdas
// capture nothing, which lets them be stored as plain function pointers in the table.
TEST(RkOccurrenceLoading, WalksThroughACycleOfSonsRaise) {
    const struct {
        const char* name;
        void (*walk)(RkProductOccurence&);
    } walks[] = {
        {"NeedsLoading", [](RkProductOccurence& o) { o.NeedsLoading(Parameters(0, 0)); }},
        {"HasNoEntities", [](RkProductOccurence& o) { o.HasNoEntities(); }},
        {"FindByProductInformation",
         [](RkProductOccurence& o) {
             const RkgOwnedPtr<RkProductInformation> absent(Information(RkString("c.prt"), false));
             o.FindByProductInformation(*absent, nullptr, nullptr);
         }},
        {"FindByFile", [](RkProductOccurence& o) { o.FindByFile(RkString("c.prt"), nullptr); }},
    };
    for (const auto& w : walks) {
        SCOPED_TRACE(w.name);
        // Built anew for each walk, so an exception that leaves one walk halfway cannot affect the
        // next one.
        const SonCycle cycle;
        EXPECT_THROW(w.walk(*cycle.a), RkStrongAssertFailed);
    }
}

// The same rule as for prototypes, this time along external data: a leads to b and b back to a,
// and unloading must raise instead of following the ring forever.
TEST(RkOccurrenceLoading, UnloadingThroughACycleOfExternalDataRaises) {
    const OccurrencePtr a = Occurrence(RkProductStatus::kLoaded);
    const OccurrencePtr b = Occurrence(RkProductStatus::kLoaded);
    a->SetExternalData(b);
    b->SetExternalData(a);
    EXPECT_THROW(a->SetLoadStatus(RkProductStatus::kUnknown), RkStrongAssertFailed);
    // External data cannot be cleared: a spare one breaks the cycle, and the
    // fathers that external data hold go too.
    const OccurrencePtr spare = Occurrence(0);
    b->SetExternalData(spare);
    for (const OccurrencePtr* o : {&a, &b, &spare}) {
        (*o)->ClearFather();
    }
}

// Classification copes with the cycle where the walks above raise: it returns normally and lists a
// and b once each, a first because it is the root. Only a is entered in the record, but b below it
// counts as found too.
TEST(RkProductStructureRecord, ClassifyingACycleListsEachModifiedOccurrenceOnceAndLeavesNoMark) {
    const FixtureFile fileA("cycle_a.prt", 10);
    const FixtureFile fileB("cycle_b.prt", 10);
    const SonCycle cycle;
    // Recorded sizes that differ from the files': both count as changed.
    cycle.a->SetProductInformation(Information(fileA.Name()));
    cycle.b->SetProductInformation(Information(fileB.Name()));
    cycle.a->GetProductInformation()->SetFileSize(99);
    cycle.b->GetProductInformation()->SetFileSize(99);
    RkProductStructureRecord record;
    record.RootOccurrence = cycle.a;
    record.Occurrences.Append(cycle.a);

    RkProductOccurenceList found;
    RkProductOccurenceList notFound;
    // Each has a son without the internal flag.
    EXPECT_EQ(record.ClassifyModifiedOccurrences(found, notFound), 2u);
    ASSERT_EQ(found.size, 2u);
    EXPECT_EQ(found.data[0].GetPointer(), cycle.a.GetPointer());
    EXPECT_EQ(found.data[1].GetPointer(), cycle.b.GetPointer());
    EXPECT_EQ(notFound.size, 0u);
    // The marks set during the walk must be gone afterwards, as a mark left behind could make a
    // later walk take the occurrence for one already visited.
    EXPECT_FALSE(GetVisitMark(cycle.a.GetPointer(), nullptr));
    EXPECT_FALSE(GetVisitMark(cycle.b.GetPointer(), nullptr));
}

// Records a size without touching the disk, so a test can compare two recorded sizes for names
// that stand for no file.
RkProductInformation* SizedInformation(const char* name, std::uint32_t size) {
    RkProductInformation* const information = Information(RkString(name), false);
    information->SetFileSize(size);
    return information;
}

// Shows whose information is compared. It is the occurrence's own by default, the prototype's once
// the instance has a part, and that of the external data only when the data is in error. The sizes
// 10, 30 and 20 belong to own, prototype and external data, so a modified value of 0 confirms the
// source as well.
TEST(RkOccurrenceMatching, SameFileComparesTheEffectiveOrThePrototypesInformationByContent) {
    enum External { kNone, kLoadedData, kDataInError };
    struct Case {
        const char* name;
        bool instance;  // own "own.prt", prototype "proto.prt"
        bool part;
        External external;
        const char* file;
        std::uint32_t size;
        bool same;
        std::uint8_t modified;
    };
    const Case cases[] = {
        {"no content: own name", false, false, kNone, "OWN.PRT", 10, true, 0},
        {"no content: own name, another size", false, false, kNone, "own.prt", 11, true, 1},
        {"no content: another name", false, false, kNone, "ext.prt", 10, false, 0},
        {"instance without content: own name", true, false, kNone, "own.prt", 10, true, 0},
        {"instance without content: prototype's name", true, false, kNone, "proto.prt", 30, false, 0},
        {"instance with a part: prototype's name", true, true, kNone, "Proto.prt", 30, true, 0},
        {"instance with a part: own name", true, true, kNone, "own.prt", 10, false, 0},
        {"loaded external data: own name", false, false, kLoadedData, "own.prt", 10, true, 0},
        {"loaded external data: its name", false, false, kLoadedData, "ext.prt", 20, false, 0},
        {"external data in error: its name", false, false, kDataInError, "EXT.prt", 20, true, 0},
        {"external data in error: own name", false, false, kDataInError, "own.prt", 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OccurrencePtr occurrence = Occurrence(0, SizedInformation("own.prt", 10));
        if (c.instance) {
            occurrence->SetPrototype(Occurrence(0, SizedInformation("proto.prt", 30)));
        }
        if (c.part) {
            occurrence->SetPartDefinition(RkgCountedPtr<RkPartDefinition>(new RkPartDefinition).GetPointer());
        }
        const OccurrencePtr data = Occurrence(c.external == kDataInError ? RkProductStatus::kError : 0,
                                              SizedInformation("ext.prt", 20));
        if (c.external != kNone) {
            occurrence->SetExternalData(data);
        }
        const RkgOwnedPtr<RkProductInformation> asked(SizedInformation(c.file, c.size));
        // Starts at a value that is neither 0 nor 1, so on a match the call must have written it.
        // On a mismatch the value is left unchecked.
        std::uint8_t modified = 7;
        EXPECT_EQ(occurrence->IsFromSameFile(*asked, &modified), c.same);
        if (c.same) {
            EXPECT_EQ(modified, c.modified);
        }
        // External data hold their father, so this link is cleared by hand. In rows without
        // external data the call has nothing to undo.
        data->ClearFather();
    }
}

// The status at the end of the prototype chain decides: an occurrence in error with a loaded
// prototype passes, and a loaded one with a prototype in error does not. Without information the
// answer is false even when loaded, whereas the unknown status is no error.
TEST(RkOccurrenceMatching, NotInErrorNeedsInformationAndAFinalStatusOtherThanError) {
    struct Case {
        const char* name;
        bool information;
        std::int32_t own;
        std::int32_t prototype;  // 0x7FFFFFFF: no prototype
        bool notInError;
    };
    // Must differ from each status that a row gives to a prototype, or that row would silently run
    // without one.
    constexpr std::int32_t kNoPrototype = 0x7FFFFFFF;
    const Case cases[] = {
        {"loaded", true, RkProductStatus::kLoaded, kNoPrototype, true},
        {"unknown", true, RkProductStatus::kUnknown, kNoPrototype, true},
        {"in error", true, RkProductStatus::kError, kNoPrototype, false},
        {"no information", false, RkProductStatus::kLoaded, kNoPrototype, false},
        {"prototype in error", true, RkProductStatus::kLoaded, RkProductStatus::kError, false},
        {"own error, prototype loaded", true, RkProductStatus::kError, RkProductStatus::kLoaded, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OccurrencePtr occurrence =
            Occurrence(c.own, c.information ? Information(RkString("own.prt"), false) : nullptr);
        if (c.prototype != kNoPrototype) {
            // An instance's effective information is its prototype's.
            occurrence->SetPrototype(Occurrence(c.prototype, Information(RkString("proto.prt"), false)));
        }
        EXPECT_EQ(occurrence->IsNotInError(), c.notInError);
    }
}

}  // namespace
