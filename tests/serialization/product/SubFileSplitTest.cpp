// The split of a product tree into file structures before a PRC write, and
// the binding of a serialization that runs it.
#include <gtest/gtest.h>

#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkModelFile.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/structure/RkVisitMarks.h"
#include "streaming/RkWriterData.h"
#include "model/options/RkApplicationUuid.h"
#include "streaming/RkPrcHeaderSection.h"
#include "streaming/RkSerialization.h"
#include "streaming/SubFileSplit.h"

namespace {

// Builds small product trees and checks how they are divided into file structures for a write. The
// helpers link occurrences into a model, Split runs WriteProductSubFiles on it, and the tests read
// the outcome from the write context: one child context per file structure, occurrence records in
// each, and root records that point to the child holding the root. Later tests go through
// AttachSerializationContext, which binds a stream to a context and model and runs the same split
// when it applies. The split also changes the model, adding file structures and clearing flags.
RkProductOccurence* Occurrence(bool withInformation = false) {
    return withInformation ? new RkProductOccurence(new RkProductInformationGeneric(), nullptr, nullptr)
                           : new RkProductOccurence();
}

// Passing true flags the root's position in the model, which MarkRootOccurrenceRecord later looks
// for. The returned raw pointer stays usable while the model holds the root.
RkProductOccurence* AddRoot(RkModelFile& model, bool withInformation = false) {
    RkProductOccurence* root = Occurrence(withInformation);
    model.AddProductOccurence(root, true);
    return root;
}

// Links both directions, since the father's list and the son's father are set by separate calls.
// The father's counted pointer keeps the son alive, so callers may go on using the raw pointer.
RkProductOccurence* AddSon(RkProductOccurence& father, RkProductOccurence* son) {
    father.AddProductOccurence(RkgCountedPtr<RkProductOccurence>(son));
    son->SetFather(RkgCountedPtr<RkStep>(&father));
    return son;
}

// The location carries nothing but a uniform scale, so a scale found in a record can be traced to
// this call.
void Place(RkProductOccurence& occurrence, double scale) {
    auto* location = new RkCartesianTransformation3d();
    location->SetUniformScale(scale);
    occurrence.Location() = location;
}

// Every record of the context and its children naming `occurrence`.
std::uint32_t RecordsOf(RkSerializationWriteContext& root, const RkProductOccurence* occurrence) {
    std::uint32_t count = 0;
    const auto countIn = [&](RkSerializationWriteContext& context) {
        const RkgArray<RkProductOccurenceRecord>& records = context.OccurrenceRecords();
        for (std::uint32_t i = 0; i < records.size; ++i) {
            count += records.data[i].Occurrence.GetPointer() == occurrence ? 1 : 0;
        }
    };
    countIn(root);
    // Goes one level down only; records in the children of a child context would not be counted.
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        countIn(*GetChildContext(root, i));
    }
    return count;
}

// The split runs in the constructor, after the default member initializers, so a test only
// declares a Split and reads its members. The context lives as long as the Split and must outlast
// the child contexts the test looks at.
struct Split {
    explicit Split(RkModelFile& model, RkModelFileWriterDataPrc* data = nullptr) {
        result = WriteProductSubFiles(context, data, model, &status);
    }
    RkSerializationWriteContext context;
    // Both outputs start at 99, a value no test expects, so one that was not written shows up as a
    // failure.
    std::int32_t status = 99;
    std::int32_t result = 99;
};

TEST(SubFileSplitTest, FileStructuresHoldingTheRootsWithInformationAreReused) {
    RkModelFile model;
    std::vector<RkgCountedPtr<RkFileStructure>> structures;
    for (int i = 0; i < 2; ++i) {
        RkProductOccurence* root = AddRoot(model, true);
        // The model already holds this root; wrapping the raw pointer again adds a second holder
        // for the same object.
        structures.emplace_back(new RkFileStructure(RkgCountedPtr<RkProductOccurence>(root)));
        model.FileStructures().Append(structures.back());
    }
    Split split(model);
    EXPECT_EQ(split.result, 0);
    EXPECT_EQ(split.status, 0);
    ASSERT_EQ(split.context.GetChildCount(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const RkFileStructureContext& record = GetChildContext(split.context, i)->FileStructureRecord();
        EXPECT_TRUE(record.IsExisting());
        // Child contexts follow the order of the model's structures: child i stands for structure
        // i.
        EXPECT_EQ(record.FileStructure(), structures[i].GetPointer());
        EXPECT_EQ(GetChildContext(split.context, i)->OccurrenceRecords().size, 1u);
    }
    EXPECT_TRUE(split.context.FileStructureRecord().IsExisting());
    ASSERT_EQ(split.context.RootRecords().size, 2u);
    EXPECT_TRUE(IsRootOccurrenceRecord(split.context.RootRecords().data[0]));
    // A root record leads to its file structure through the write context in its external data
    // reference, here root 1 to child 1.
    EXPECT_EQ(split.context.RootRecords().data[1].ExternalDataReference.WriteContext, GetChildContext(split.context, 1));
    EXPECT_EQ(split.context.GetReferencedSubFiles().size, 2u);
    EXPECT_EQ(GetSubFileInformation(model.ProductOccurences().data[0].GetPointer()), nullptr) << "removed after the pass";
}

TEST(SubFileSplitTest, ARootWithoutInformationKeepsItsExistingStructure) {
    // A file read and saved again keeps its identifiers whether its root
    // carries product information or not.
    RkModelFile model;
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure(RkgCountedPtr<RkProductOccurence>(AddRoot(model))));
    model.FileStructures().Append(structure);
    Split split(model);
    EXPECT_EQ(split.result, 0);
    EXPECT_EQ(split.status, 0);
    ASSERT_EQ(split.context.GetChildCount(), 1u);
    EXPECT_TRUE(GetChildContext(split.context, 0)->FileStructureRecord().IsExisting());
    EXPECT_EQ(GetChildContext(split.context, 0)->FileStructureRecord().FileStructure(), structure.GetPointer());
    EXPECT_TRUE(split.context.FileStructureRecord().IsExisting());
}

// The counts match, one root and one structure, but the structure holds an occurrence that is not
// a root of the model. Reuse depends on which occurrences are held, not on the numbers.
TEST(SubFileSplitTest, ARootNoStructureHoldsMakesTheExistingStructuresUnusable) {
    RkModelFile model;
    AddRoot(model);
    RkgCountedPtr<RkFileStructure> other(new RkFileStructure(RkgCountedPtr<RkProductOccurence>(Occurrence(false))));
    model.FileStructures().Append(other);
    Split split(model);
    EXPECT_EQ(split.result, 0);
    // The return value stays 0 while status is -1, so a caller that looks at the return value
    // alone does not notice that no child context was made.
    EXPECT_EQ(split.status, -1);
    EXPECT_EQ(split.context.GetChildCount(), 0u);
    EXPECT_FALSE(split.context.FileStructureRecord().IsExisting());
}

// Three roots and no structures: first and the second root get one each, while instance is left
// out because first is its prototype. That gives two structures, two children and two root
// records.
TEST(SubFileSplitTest, FewerFileStructuresThanRootsMakeOnePerRootWithoutPrototype) {
    RkModelFile model;
    RkProductOccurence* first = AddRoot(model);
    AddRoot(model);
    RkProductOccurence* instance = AddRoot(model);
    instance->SetPrototype(RkgCountedPtr<RkProductOccurence>(first));
    Split split(model);
    EXPECT_EQ(split.result, 0);
    EXPECT_EQ(split.status, 0);
    // The new structures are added to the model itself, so the split leaves the model changed.
    EXPECT_EQ(model.FileStructures().size, 2u);
    ASSERT_EQ(split.context.GetChildCount(), 2u);
    EXPECT_FALSE(GetChildContext(split.context, 0)->FileStructureRecord().IsExisting());
    EXPECT_EQ(model.FileStructures().data[0]->ProductOccurences().data[0].GetPointer(), first);
    EXPECT_EQ(split.context.RootRecords().size, 2u) << "the root with a prototype is not walked";
    EXPECT_EQ(RecordsOf(split.context, instance), 0u);
}

TEST(SubFileSplitTest, InternalOccurrencesNeverStartAFileStructureButTheChainEndIsCleared) {
    for (const bool internal : {false, true}) {
        SCOPED_TRACE(internal);
        RkModelFile model;
        RkProductOccurence* root = AddRoot(model);
        // The root is flagged internal on purpose: it still gets its file structure, and the flag
        // must be gone afterwards.
        root->Status().flags |= RkProductStatus::kInternalFlag;
        RkProductOccurence* son = AddSon(*root, Occurrence());
        RkProductOccurence* external = Occurrence();
        son->SetExternalData(RkgCountedPtr<RkProductOccurence>(external));
        if (internal) {
            external->Status().flags |= RkProductStatus::kInternalFlag;
        }
        Split split(model);
        EXPECT_EQ(split.result, 0);
        EXPECT_EQ(root->Status().flags & RkProductStatus::kInternalFlag, 0u);
        // The root's file structure, and one for the external data unless it is internal.
        ASSERT_EQ(split.context.GetChildCount(), internal ? 1u : 2u);
        // The internal flag decides only where the external occurrence is recorded; it is recorded
        // once in both runs.
        EXPECT_EQ(RecordsOf(split.context, external), 1u);
        // The structure of the external data is listed before the root's. Without the flag the
        // children are external at 0 and root at 1; with it the root's is the only child, at 0.
        RkSerializationWriteContext* rootContext = GetChildContext(split.context, internal ? 0 : 1);
        EXPECT_EQ(rootContext->FileStructureRecord().FileStructure()->ProductOccurences().data[0].GetPointer(), root);
    }
}

TEST(SubFileSplitTest, AnOccurrenceReachedTwiceIsRecordedOnce) {
    RkModelFile model;
    RkProductOccurence* root = AddRoot(model);
    RkgCountedPtr<RkProductOccurence> shared(Occurrence());
    for (int i = 0; i < 2; ++i) {
        // Two different sons point to the same prototype, so the walk reaches it twice by separate
        // paths.
        AddSon(*root, Occurrence())->SetPrototype(shared);
    }
    Split split(model);
    EXPECT_EQ(split.result, 0);
    EXPECT_EQ(RecordsOf(split.context, shared.GetPointer()), 1u);
    EXPECT_EQ(RecordsOf(split.context, root), 1u);
    // The shared prototype starts a file structure of its own, listed before the root's.
    ASSERT_EQ(split.context.GetChildCount(), 2u);
    // The root's context is taken from its root record and then compared with child 1, which
    // checks the reference and the order together.
    RkSerializationWriteContext* rootContext = split.context.RootRecords().data[0].ExternalDataReference.WriteContext;
    EXPECT_EQ(rootContext, GetChildContext(split.context, 1));
    const RkgArray<RkProductOccurenceRecord>& records = rootContext->OccurrenceRecords();
    // Sons are recorded before their father, so the father's record can name them by index and is
    // the last one in its context.
    const RkProductOccurenceRecord& last = records.data[records.size - 1];
    ASSERT_EQ(last.Occurrence.GetPointer(), root) << "the father comes after its sons";
    // Sharing a prototype does not merge the sons; each keeps an index of its own.
    EXPECT_EQ(last.SonIndices.size, 2u);
}

// One part is used under scales 2 and 3. It gets a single record whose scale is raised to the
// larger value, so 2 is stored first and then becomes 3.
TEST(SubFileSplitTest, APartDefinitionKeepsTheLargestScaleItIsUsedUnder) {
    RkModelFile model;
    RkProductOccurence* root = AddRoot(model);
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    RkProductOccurence* small = AddSon(*root, Occurrence());
    RkProductOccurence* large = AddSon(*root, Occurrence());
    Place(*small, 2.0);
    Place(*large, 3.0);
    small->SetPartDefinition(part.GetPointer());
    large->SetPartDefinition(part.GetPointer());
    Split split(model);
    EXPECT_EQ(split.result, 0);
    RkSerializationWriteContext* context = GetChildContext(split.context, 0);
    ASSERT_EQ(context->PartDefinitionRecords().size, 1u);
    const RkProductOccurenceRecord& record = context->PartDefinitionRecords().data[0];
    // Occurrence and scale come from different sons: the record keeps small as its occurrence but
    // takes its tree scale from large.
    EXPECT_EQ(record.Occurrence.GetPointer(), small) << "the first that reached it";
    EXPECT_DOUBLE_EQ(record.WriteSettings[RkSerializationWriteContext::kTreeScale], 3.0);
    // The unit factor has its own slot and stays at 1, so the scale of the tree is not mixed into
    // it.
    EXPECT_DOUBLE_EQ(record.WriteSettings[RkSerializationWriteContext::kUnitFactor], 1.0);
    EXPECT_EQ(GetSubFileInformation(part.GetPointer()), nullptr);
}

TEST(SubFileSplitTest, APrototypeCycleEndsTheSplitWithoutMarksLeft) {
    RkModelFile model;
    RkProductOccurence* root = AddRoot(model);
    RkProductOccurence* a = AddSon(*root, Occurrence());
    RkgCountedPtr<RkProductOccurence> b(Occurrence());
    a->SetPrototype(b);
    // Closes the loop: a has b as prototype and b has a, so following prototypes from a would not
    // end without a check.
    b->SetPrototype(RkgCountedPtr<RkProductOccurence>(a));
    Split split(model);
    EXPECT_EQ(split.result, -1);
    for (RkProductOccurence* o : {root, a, b.GetPointer()}) {
        // Marks and sub-file information are attached to the occurrences during the walk. They
        // have to go on the failing path too, or a later walk over the same tree would find them
        // and take occurrences for already visited.
        EXPECT_FALSE(GetVisitMark(o, nullptr));
        EXPECT_EQ(GetSubFileInformation(o), nullptr);
    }
    // The two occurrences hold each other through counted pointers; cutting one link lets both be
    // released.
    b->SetPrototype(RkgCountedPtr<RkProductOccurence>());
}

TEST(SubFileSplitTest, ASonCycleEndsTheSplitWithoutMarksLeft) {
    RkModelFile model;
    RkProductOccurence* root = AddRoot(model);
    RkProductOccurence* a = AddSon(*root, Occurrence());
    RkgCountedPtr<RkProductOccurence> b(Occurrence());
    // Here the loop runs through the son lists, a to b and back to a. The father links are not
    // needed for it, so AddSon is not used.
    a->AddProductOccurence(b);
    b->AddProductOccurence(RkgCountedPtr<RkProductOccurence>(a));
    Split split(model);
    EXPECT_EQ(split.result, -1);
    // The failing root leaves no root record behind, so the context does not list a root whose
    // subtree was not finished.
    EXPECT_EQ(split.context.RootRecords().size, 0u);
    for (RkProductOccurence* o : {root, a, b.GetPointer()}) {
        EXPECT_FALSE(GetVisitMark(o, nullptr));
        EXPECT_EQ(GetSubFileInformation(o), nullptr);
    }
    // Emptying b's son list cuts the ring of counted pointers, as in the prototype case.
    b->ClearProductOccurences();
}

TEST(SubFileSplitTest, TheOwnFileStructureCarriesAnApplicationUuidAndTheInternalVersion) {
    RkModelFile model;
    AddRoot(model);
    {
        Split split(model);
        // Without writer data the split falls back to the program's own UUID, computed here again
        // for the comparison.
        RkUuid own;
        MakeOwnApplicationUuid(own);
        ASSERT_NE(model.GetPresetFileStructure(), nullptr);
        EXPECT_EQ(*model.GetPresetFileStructure()->ApplicationUuid(), own);
        EXPECT_EQ(split.context.FileStructureRecord().FileStructure(), model.GetPresetFileStructure());
        // The forced file structure takes the same UUID.
        EXPECT_EQ(*model.FileStructures().data[0]->ApplicationUuid(), own);
        // Two separate infos, so that a version found on the model cannot hide a missing one on
        // the globals.
        RkSerializationFileInfo onModel;
        RkSerializationFileInfo onGlobals;
        TakePRCInternalVersionAttribute(model, onModel);
        TakePRCInternalVersionAttribute(*model.GetPresetFileStructure()->GetFileStructureGlobals(), onGlobals);
        EXPECT_EQ(onModel.SecondVersion, 8227u);
        EXPECT_EQ(onGlobals.SecondVersion, 8227u);
    }
    RkModelFileWriterDataPrc data;
    for (std::uint8_t i = 0; i < 16; ++i) {
        // The bytes run from 1 to 16. Each group of four becomes one word with its first byte
        // lowest, so 1, 2, 3, 4 give 0x04030201.
        data.ApplicationUuid[i] = static_cast<std::uint8_t>(i + 1);
    }
    // A second model is used, so the preset file structure of the first split plays no part here.
    RkModelFile other;
    AddRoot(other);
    Split split(other, &data);
    EXPECT_EQ(*other.GetPresetFileStructure()->ApplicationUuid(),
              (RkUuid{0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D}));
}

// Builds an attribute with a title and integer values in the given order. The order matters,
// because the merge compares with the last value and the tests compare whole attributes.
RkModellerAttribute Attribute(const char16_t* title, std::vector<std::uint32_t> values) {
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(title));
    for (const std::uint32_t value : values) {
        attribute.AddIntegerValue(value);
    }
    return attribute;
}

// Covers both ways of merging. A file structure without attributes receives a copy of the whole
// writer list. One that has a list is merged by title: a value equal to the last one is not added
// again, a different value is appended, and an unknown title is added as a new attribute.
TEST(SubFileSplitTest, WriterAttributesJoinTheFileStructures) {
    RkModelFileWriterDataPrc data;
    RkMemoryManageableObject source;
    auto* writer = new RkArrayOfModellerAttributes();
    writer->attributes.Append(Attribute(u"kept", {1}));
    writer->attributes.Append(Attribute(u"grown", {2}));
    writer->attributes.Append(Attribute(u"new", {5, 6}));
    source.AddAdditionalData(writer);
    data.AttributeSource = &source;

    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    RkSerializationWriteContext context;
    context.FileStructureRecord().SetFileStructure(structure.GetPointer());
    MergeWriterAttributes(context, data);
    const RkgCountedPtr<RkgAdditionalData> entry = structure->GetAdditionalData(kRkModellerAttributesKey);
    // The type is asserted before the static_cast below, which does no check of its own.
    ASSERT_TRUE(entry.GetPointer() != nullptr && entry->IsOfType(1001002));
    const auto* copied = static_cast<const RkArrayOfModellerAttributes*>(entry.GetPointer());
    // The structure gets an object of its own, so later changes to its attributes do not reach the
    // writer's list, which is merged a second time below.
    EXPECT_NE(copied, writer);
    EXPECT_EQ(copied->attributes.size, 3u);

    RkgCountedPtr<RkFileStructure> existing(new RkFileStructure());
    auto* own = new RkArrayOfModellerAttributes();
    own->attributes.Append(Attribute(u"kept", {1}));
    own->attributes.Append(Attribute(u"grown", {1}));
    existing->AddAdditionalData(own);
    // The same context is pointed at another structure; the merge works on whichever one the
    // record names.
    context.FileStructureRecord().SetFileStructure(existing.GetPointer());
    MergeWriterAttributes(context, data);
    ASSERT_EQ(own->attributes.size, 3u);
    EXPECT_EQ(own->attributes.data[0].values.size, 1u) << "the last value repeated";
    // The existing value 1 stays in front and the writer's 2 follows it, giving {1, 2}.
    EXPECT_EQ(own->attributes.data[1], Attribute(u"grown", {1, 2}));
    EXPECT_EQ(own->attributes.data[2], Attribute(u"new", {5, 6}));
}

// Four attachments, each with a fresh context and stream: no model, a model file, a lone file
// structure, and item-block mode. All return 1, so the return value does not tell whether a split
// took place.
TEST(SubFileSplitTest, AttachingBindsAndSplitsAModelOnce) {
    RkModelFile model;
    AddRoot(model);
    AddRoot(model);
    {
        RkSerializationWriteContext context;
        // Switched on beforehand, so the check below shows that attaching resets it even when
        // there is no model.
        context.FileInfo().SetItemBlocks(true);
        RkSerialization stream;
        EXPECT_EQ(AttachSerializationContext(stream, &context, nullptr, nullptr), 1u);
        EXPECT_FALSE(context.FileInfo().HasItemBlocks());
        EXPECT_EQ(stream.GetRootWriteContext(), nullptr);
        EXPECT_EQ(context.GetChildCount(), 0u);
    }
    {
        RkSerializationWriteContext context;
        RkSerialization stream;
        ASSERT_EQ(AttachSerializationContext(stream, &context, &model, nullptr), 1u);
        EXPECT_EQ(stream.GetRootWriteContext(), &context);
        EXPECT_EQ(stream.GetModelFile(), &model);
        // Binding fills in the compression version even though the caller set none.
        EXPECT_EQ(context.FileInfo().CompressionVersion, 8227u);
        EXPECT_EQ(context.RootRecords().size, 2u);
        EXPECT_EQ(context.GetChildCount(), 2u);
    }
    {
        // A file structure shares the model file's kind but has no product tree to split.
        RkgCountedPtr<RkFileStructure> structure(new RkFileStructure(model.ProductOccurences().data[0]));
        RkSerializationWriteContext context;
        RkSerialization stream;
        ASSERT_EQ(AttachSerializationContext(stream, &context, structure.GetPointer(), nullptr), 1u);
        EXPECT_EQ(stream.GetRootWriteContext(), &context);
        EXPECT_EQ(stream.GetModelFile(), structure.GetPointer());
        EXPECT_EQ(context.RootRecords().size, 0u);
        EXPECT_EQ(context.GetChildCount(), 0u);
    }
    {
        RkSerializationWriteContext context;
        context.ItemBlockMode = true;
        // Set to the opposite of what is expected, so the check below proves that item-block mode
        // turns compression off.
        context.FileInfo().SetCompressed(true);
        RkSerialization stream;
        ASSERT_EQ(AttachSerializationContext(stream, &context, &model, nullptr), 1u);
        EXPECT_EQ(context.GetChildCount(), 0u) << "no split in item-block mode";
        EXPECT_TRUE(context.FileInfo().HasItemBlocks());
        EXPECT_TRUE(context.FileInfo().IsNothingCompressed());
        EXPECT_TRUE(context.FileInfo().AlwaysWriteTessellation());
    }
}

// Round trip of the older header: two sub-file entries, a folder and a list of strings go in
// through the attach call and must come back from the reader. The model is not split at this
// version, so the child count stays 0.
TEST(SubFileSplitTest, AttachingBelow6300WritesTheOldFormHeaderSection) {
    PinnedWriteClock clock;
    RkModelFile model;
    SubFileTable table;
    for (const char16_t* name : {u"a.prc", u"b.prc"}) {
        SubFileEntry entry;
        entry.Record.Name = RkString(name);
        table.AddEntry(entry, nullptr);
    }
    table.Folder = RkString(u"parts");
    RkgArray<RkString> strings;
    strings.Append(RkString(u"first"));
    strings.Append(RkString(u"second"));
    // 6150 lies below 6300 and also between 6103 and 6173, where the header carries a reserved
    // Bool.
    RkSerializationWriteContext context(6150);
    context.FileInfo().LegacySubFileTable = &table;
    RkgArray<std::uint8_t> bytes;
    {
        RkgMemoryOutputSink sink(bytes);
        RkgOutputBuffer out(&sink, 0, 0);
        RkSerialization stream;
        stream.SetOutput(&out);
        ASSERT_EQ(AttachSerializationContext(stream, &context, &model, &strings), 1u);
        // A known number directly behind the header. It reads back as 777 only if the reader
        // consumed exactly what the header wrote; one bit too many or too few would shift it.
        stream.WriteUnsignedInteger(777);
        // The section is ended before the bytes are read, and the stream then lets go of the
        // output buffer while that buffer still exists.
        stream.EndSection();
        stream.SetOutput(nullptr);
    }
    EXPECT_EQ(context.GetChildCount(), 0u);
    PlainReader reader(ToVector(bytes), 0);
    ASSERT_EQ(ReadPrcFileStructureHeaders(reader.stream, &reader.context, &model), 1);
    const RkgArray<RkString>& names = reader.stream.HeaderRecord().Names;
    ASSERT_EQ(names.size, 2u);
    EXPECT_EQ(names.data[1], RkString(u"second"));
    const SubFileTable& read = reader.context.SubFiles();
    ASSERT_EQ(read.Entries.size, 2u);
    EXPECT_EQ(read.Entries.data[0].Record.Name, RkString(u"a.prc"));
    EXPECT_EQ(read.Folder, RkString(u"parts"));
    std::uint32_t after = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
    EXPECT_EQ(after, 777u) << "the reserved Bool of 6103 to 6173 was read";
}

}  // namespace

namespace {

// The mark depends on the position's flag in the model, not just on being listed there: flagged
// was added with true, plain with false.
TEST(SubFileSplitTest, RootRecordsAreMarkedAtTheModelsFlaggedPositions) {
    RkModelFile model;
    RkProductOccurence* flagged = AddRoot(model);
    RkProductOccurence* plain = Occurrence();
    model.AddProductOccurence(plain, false);
    RkProductOccurenceRecord record(plain);
    // Starts as marked, so the first check shows that the call clears a mark as well as setting
    // one.
    record.RootFlag = 1;
    MarkRootOccurrenceRecord(record, model);
    EXPECT_FALSE(IsRootOccurrenceRecord(record));
    record.Occurrence = flagged;
    MarkRootOccurrenceRecord(record, model);
    EXPECT_TRUE(IsRootOccurrenceRecord(record));
    // The mark travels with a copy, so records can be copied between arrays without marking them
    // again.
    const RkProductOccurenceRecord copy(record);
    EXPECT_TRUE(IsRootOccurrenceRecord(copy));
    EXPECT_EQ(copy.Occurrence.GetPointer(), flagged);
    // The record is still marked from the step before, so a false result means that the mark was
    // taken away.
    record.Occurrence = RkgCountedPtr<RkProductOccurence>(Occurrence());
    MarkRootOccurrenceRecord(record, model);
    EXPECT_FALSE(IsRootOccurrenceRecord(record)) << "not a root at all";
}

}  // namespace
