// Item numbering in name order, the size of a model's source files and the
// identifier record's graphics setters.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ModelFixture.h"
#include "base/RkGraphics.h"
#include "geometry/RkPoint.h"
#include "model/RkProductDefinition.h"
#include "model/structure/RkModelFileUtilities.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using palvex::test::ItemPtr;
using palvex::test::OccurrencePtr;
using palvex::test::PartPtr;

ItemPtr Item(const char16_t* name = nullptr) {
    ItemPtr item(new RkPoint());
    if (name != nullptr) {
        item->SetName(name);
    }
    return item;
}

OccurrencePtr Named(const OccurrencePtr& occurrence, const char16_t* name) {
    occurrence->SetName(name);
    return occurrence;
}

std::uint32_t Id(const RkStep& step) { return step.GetSpecificBaseData()->Identifiers().CadIdentifier; }

}  // namespace

TEST(ItemNumbers, ItemsAndSonsShareOneCounterInNameOrder) {
    // Items b, a (with records) and one without: a 0, b 1, the third a new
    // record numbered by its position, 2.
    const ItemPtr b = Item(u"b");
    const ItemPtr a = Item(u"a");
    const ItemPtr bare = Item();
    palvex::test::ModelFixture model;
    const OccurrencePtr root = model.Root(palvex::test::Part({b, bare, a}));
    // A part gives its items a record: this one loses it again.
    bare->SetSpecificBaseData(nullptr);
    const OccurrencePtr bareSon = palvex::test::Son(root);
    const OccurrencePtr z = Named(palvex::test::Son(root, palvex::test::Part({Item(u"q")})), u"z");
    const OccurrencePtr y = Named(palvex::test::Son(root), u"y");
    ASSERT_EQ(AssignItemNumbers(*model.file), 0u);
    EXPECT_EQ(Id(*a), 0u);
    EXPECT_EQ(Id(*b), 1u);
    ASSERT_NE(bare->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(Id(*bare), 2u);
    // The running counter goes on over the sons: y 2, z 3; the unnamed son
    // sorts last and takes its position, 2.
    EXPECT_EQ(Id(*y), 2u);
    EXPECT_EQ(Id(*z), 3u);
    ASSERT_NE(bareSon->GetSpecificBaseData(), nullptr);
    EXPECT_EQ(Id(*bareSon), 2u);
    // A son's own items start a counter of their own.
    EXPECT_EQ(Id(*z->GetEffectivePartDefinition()->RepresentationItems().data[0]), 0u);
    // A new record: layer and line style unset, shown, no name.
    const RkSpecificBaseData& made = *bare->GetSpecificBaseData();
    EXPECT_EQ(made.GetLayerIndex(), RkGraphics::kNoIndex);
    EXPECT_EQ(made.GetLineStyleIndex(), RkGraphics::kNoIndex);
    EXPECT_EQ(made.GetBehaviour(), RkGraphics::kShowBit);
    EXPECT_TRUE(made.PRCName().IsNull());
}

TEST(ItemNumbers, PrototypesAreNumberedAndCyclesRaiseInsteadOfRunningAway) {
    const ItemPtr first = Item(u"m");
    const ItemPtr second = Item(u"k");
    const OccurrencePtr prototype = palvex::test::Occurrence(palvex::test::Part({first, second}));
    const OccurrencePtr user = palvex::test::Occurrence();
    user->SetPrototype(prototype);
    ASSERT_EQ(NumberOccurrenceItems(*user), 0u);
    EXPECT_EQ(Id(*second), 0u);
    EXPECT_EQ(Id(*first), 1u);

    const OccurrencePtr one = palvex::test::Occurrence();
    const OccurrencePtr two = palvex::test::Occurrence();
    palvex::test::SonCycle(one, two);
    EXPECT_THROW(NumberOccurrenceItems(*one), RkStrongAssertFailed);
    palvex::test::BreakLinks({one, two, user});
}

namespace {

// A scratch directory removed with its files.
struct ScratchFiles {
    ScratchFiles() {
        char pattern[] = "/tmp/palvex-sizes-XXXXXX";
        directory = mkdtemp(pattern);
    }
    ~ScratchFiles() {
        for (const std::string& path : made) {
            std::remove(path.c_str());
        }
        rmdir(directory.c_str());
    }
    // A file of `size` bytes (sparse past its start); its path.
    std::string Make(const std::string& name, long long size) {
        const std::string path = directory + "/" + name;
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, size), 0);
        close(fd);
        made.push_back(path);
        return path;
    }
    std::string directory;
    std::vector<std::string> made;
};

RkProductDefinition* DefinitionOf(const std::string& path) {
    auto* information = new RkProductInformationGeneric;
    RkString name;
    Utf8ToRkString(path.c_str(), name);
    information->SetFileName(name);
    return new RkProductDefinition(information);
}

}  // namespace

TEST(SourceFilesSize, DistinctFilesAreSummedInSixtyFourBits) {
    ScratchFiles files;
    const std::string a = files.Make("a.prt", 10);
    const std::string accented = files.Make("\xc3\xa9t\xc3\xa9.prt", 20);
    {
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        // The same file twice counts once; a missing file and a definition
        // without file name count 0.
        model->AddProductDefinition(DefinitionOf(a));
        model->AddProductDefinition(DefinitionOf(accented));
        model->AddProductDefinition(DefinitionOf(a));
        model->AddProductDefinition(DefinitionOf(files.directory + "/missing.prt"));
        model->AddProductDefinition(new RkProductDefinition(new RkProductInformationGeneric));
        EXPECT_EQ(GetSourceFilesSize(*model), 30u);
    }
    // Two sparse files of 3 GiB: the sum does not fit in 32 bits.
    const std::string big1 = files.Make("big1", 3LL << 30);
    const std::string big2 = files.Make("big2", 3LL << 30);
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->AddProductDefinition(DefinitionOf(big1));
    EXPECT_EQ(GetSourceFilesSize(*model), 3u << 30);
    model->AddProductDefinition(DefinitionOf(big2));
    EXPECT_EQ(GetSourceFilesSize(*model), 0xFFFFFFFFu);
}

TEST(IdentifierRecordGraphics, SettersTouchTheirBitOnly) {
    RkGraphics graphics(1, 2, 0);
    graphics.SetBehaviourBit8(true);
    EXPECT_EQ(graphics.GetBehaviour(), 0x0008);
    graphics.SetBehaviourBit16(true);
    EXPECT_EQ(graphics.GetBehaviour(), 0x0018);
    graphics.SetBehaviourBit8Or16(false, true);
    EXPECT_EQ(graphics.GetBehaviour(), 0x0010);
    graphics.SetBehaviourBit8Or16(false, false);
    EXPECT_EQ(graphics.GetBehaviour(), 0x0000);

    RkGraphics record(7, 7, 0xFFFF);
    InitIdentifierRecordGraphics(record, 3, 4, false, true);
    EXPECT_EQ(record.GetLayerIndex(), 3);
    EXPECT_EQ(record.GetLineStyleIndex(), 4);
    // Hidden with father show priority, bit value 8 set, nothing else.
    EXPECT_EQ(record.GetBehaviour(), RkGraphics::kShowFatherPriorityBit | 0x0008);
    InitIdentifierRecordGraphics(record, 3, 4, true, false);
    EXPECT_EQ(record.GetBehaviour(), RkGraphics::kShowBit);

    const RkSpecificBaseData made(5, RkString(u"n"), 1, 2);
    EXPECT_EQ(made.GetBehaviour(), RkGraphics::kShowBit);
    EXPECT_EQ(made.Identifiers().CadIdentifier, 5u);
    EXPECT_EQ(made.GetLayerIndex(), 1);
}
