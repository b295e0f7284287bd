// Sub-files: the identity hook and its dependency table, the written hook,
// the closure a sub-file holds, the sub-file's layout, and what the main file
// keeps of the file structures written elsewhere.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <cstdio>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/options/RkProductInformationGeneric.h"
#include "serialization/product/RkPrcSubFiles.h"
#include "support/PrcModelFileStreams.h"
#include "support/SessionTest.h"
#include "support/FileBytes.h"

namespace {

using palvex::test::EmptyTreeModel;
using palvex::test::ModelFileRead;
using palvex::test::PrcHeaderWords;

// Each wide character is cut to one byte, which is exact for the ASCII names used here and would
// garble others. A string without text gives an empty result.
std::string Narrow(const RkString& text) {
    std::string out;
    for (const RkWChar* c = text.GetText(); c != nullptr && *c != 0; ++c) {
        out.push_back(static_cast<char>(*c));
    }
    return out;
}

std::string TempPath(const std::string& name) {
    // The process id keeps test processes that run at the same time from writing to each other's
    // files in the shared temporary folder.
    return ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
}

bool Exists(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link whose target is gone counts as absent, as does a path
    // that cannot be reached.
    return ::stat(path.c_str(), &status) == 0;
}


// What the hooks heard.
struct Heard {
    std::vector<std::string> paths;
    std::vector<RkUuid> uuids;
    std::vector<std::uint32_t> table;
    std::vector<std::string> written;
    std::uint32_t calls = 0;
    // The kinds and paths the identity hook hands back, by entry.
    std::vector<std::uint32_t> kinds;
    // Must be at least as long as `kinds` up to its last non-zero kind, since RecordIdentities
    // indexes it without a check. Entries whose kind is 0 are not used and hold an empty string.
    std::vector<std::string> targets;
    std::vector<RkUuid> newUuids;
};
// The hooks are plain function pointers with no argument for user data, so they can reach the test
// only through a global. SetUp clears it, and tests that write several times clear it again
// between writes.
Heard gHeard;

// Path and uuid are recorded before they are overwritten, so `paths` and `uuids` show what the
// writer proposed, not what the hook answered. The answers go back through the entries, which the
// writer reads after the call.
void RecordIdentities(RkFileStructureIdentity* entries, std::uint32_t count, const RkgArray<std::uint32_t>& table) {
    ++gHeard.calls;
    for (std::uint32_t i = 0; i < count; ++i) {
        gHeard.paths.push_back(Narrow(entries[i].Path));
        gHeard.uuids.push_back(entries[i].Uuid);
        if (i < gHeard.kinds.size() && gHeard.kinds[i] != 0) {
            entries[i].WriteKind = gHeard.kinds[i];
            entries[i].Path = RkString(gHeard.targets[i].c_str());
        }
        // An all-zero uuid in the list means no change, so a test can replace the uuid of the
        // second entry alone.
        if (i < gHeard.newUuids.size() && !gHeard.newUuids[i].IsZero()) {
            entries[i].Uuid = gHeard.newUuids[i];
        }
    }
    gHeard.table.assign(table.data, table.data + table.size);
}

void RecordWritten(const RkString& fileName, const RkFileStructureIdentity& identity) {
    gHeard.written.push_back(Narrow(fileName) + " kind " + std::to_string(identity.WriteKind));
}

// Installs both hooks for one test and takes them off again.
class PrcSubFilesTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        gHeard = Heard();
    }
    void TearDown() override {
        // The hooks are global to the library. One left installed would be called by later tests
        // in the same process, so both come off before the session ends.
        SetFileStructureIdentityHook(nullptr);
        SetFileStructureWrittenHook(nullptr);
        SessionTest::TearDown();
    }
    // Not part of SetUp, because one test needs the writer without hooks. Each setter returns the
    // hook that is now in place, which is what the two checks compare.
    void InstallHooks() {
        EXPECT_EQ(SetFileStructureIdentityHook(&RecordIdentities), &RecordIdentities);
        EXPECT_EQ(SetFileStructureWrittenHook(&RecordWritten), &RecordWritten);
    }
};

// Each file structure of the model gets a first root occurrence whose
// product information names `names[i]`.
void NameRoots(EmptyTreeModel& model, const std::vector<std::string>& names) {
    for (std::uint32_t i = 0; i < names.size(); ++i) {
        auto* information = new RkProductInformationGeneric();
        information->SetFileName(RkString(names[i].c_str()));
        RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence(information, nullptr, nullptr));
        model.Child(i).FileStructureRecord().FileStructure()->ProductOccurences().Append(root);
    }
}

// The write of the model as if into `mainFile`: the bytes stay in memory, the
// sub-files go beside that name.
std::vector<std::uint8_t> WriteBeside(EmptyTreeModel& written, const std::string& mainFile) {
    RkModelFileWriterDataPrc data;
    data.FileName = RkString(mainFile.c_str());
    palvex::test::ModelFileOutput out;
    palvex::test::WriteModelFile(written, out, &data);
    return out.Bytes();
}

// The model's first file structure holds a root of the model.
void MarkFirstAsRoot(EmptyTreeModel& model) {
    RkProductOccurenceRecord record;
    record.ExternalDataReference.WriteContext = &model.Child(0);
    record.ExternalDataReference.Index = 0;
    model.context.RootRecords().Append(record);
}

TEST_F(PrcSubFilesTest, WithoutHooksEverythingIsWrittenInFullAndNoTableIsStored) {
    EmptyTreeModel written(2);
    // A real dependency is present, so the missing table below is due to the missing hook and not
    // to an empty set of references.
    written.Child(1).GetReferencedSubFiles().Append(0);
    const std::vector<std::uint8_t> bytes = palvex::test::WriteModelFile(written);
    const PrcHeaderWords header(bytes);
    EXPECT_EQ(header.reserved, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(written.context.UncompressedFiles().size, 0u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(written.Child(i).FileStructureRecord().Identity().WriteKind, 1u);
    }
    EXPECT_EQ(gHeard.calls, 0u);
}

TEST_F(PrcSubFilesTest, TheIdentityHookHearsEveryFileStructureAndTheTableIsStored) {
    InstallHooks();
    EmptyTreeModel written(3);
    NameRoots(written, {"a.CATProduct", "b.CATPart", "c.CATPart"});
    written.Child(1).GetReferencedSubFiles().Append(0);
    written.Child(2).GetReferencedSubFiles().Append(0);
    written.Child(2).GetReferencedSubFiles().Append(1);
    const std::vector<std::uint8_t> bytes = palvex::test::WriteModelFile(written);
    ASSERT_EQ(gHeard.calls, 1u);
    EXPECT_EQ(gHeard.paths, (std::vector<std::string>{"a.CATProduct", "b.CATPart", "c.CATPart"}));
    // One run per file structure: its index, the number of structures it needs, then their
    // indices. Here that gives 0 with none, 1 with one (0), and 2 with two (0 and 1), so 2 + 3 + 4
    // = 9 words.
    const std::vector<std::uint32_t> table{0, 0, 1, 1, 0, 2, 2, 0, 1};
    EXPECT_EQ(gHeard.table, table);
    // The table travels as an uncompressed file of the model's header.
    ASSERT_EQ(written.context.UncompressedFiles().size, 1u);
    const RkUncompressedFile& file = written.context.UncompressedFiles().data[0];
    EXPECT_EQ(file.RawBitmap, 0u);
    // Each table word is stored in four bytes, so the nine words make 36.
    ASSERT_EQ(file.Bytes.size, 4 * table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(PrcHeaderWords::Word(std::vector<std::uint8_t>(file.Bytes.data, file.Bytes.data + file.Bytes.size),
                                       4 * i),
                  table[i]);
    }
    // Only the last file structure written in full is announced.
    EXPECT_EQ(gHeard.written, (std::vector<std::string>{"c.CATPart kind 1"}));
    ModelFileRead read(bytes);
    ASSERT_EQ(read.Read(), 1u);
    ASSERT_EQ(read.context.UncompressedFiles().size, 1u);
    EXPECT_EQ(read.context.UncompressedFiles().data[0].size, 4 * table.size());
}

TEST_F(PrcSubFilesTest, AFirstRootWithoutProductInformationStopsBeforeTheHook) {
    InstallHooks();
    EmptyTreeModel written(2);
    // One name for two file structures leaves the second without any root occurrence. The hook
    // needs a path for each entry, so the call returns 0 before the hook hears anything.
    NameRoots(written, {"a.prt"});
    EXPECT_EQ(ApplyFileStructureIdentityHook(written.context), 0u);
    RkgArray<std::uint8_t> bytes;
    EXPECT_EQ(gHeard.calls, 0u);
    // A root occurrence without information is no better.
    written.Child(1).FileStructureRecord().FileStructure()->ProductOccurences().Append(
        RkgCountedPtr<RkProductOccurence>(new RkProductOccurence()));
    EXPECT_EQ(ApplyFileStructureIdentityHook(written.context), 0u);
    EXPECT_EQ(gHeard.calls, 0u);
    // With no hook there is nothing to name, and the same incomplete model is accepted. The result
    // 0 above thus belongs to the hook's needs and is no general demand on a model.
    SetFileStructureIdentityHook(nullptr);
    EXPECT_EQ(ApplyFileStructureIdentityHook(written.context), 1u);
    EXPECT_EQ(RegisterFileStructureDependencies(written.context, bytes), 1u);
    EXPECT_EQ(written.context.UncompressedFiles().size, 0u);
}

// The sub-file's model-file entity, read field by field.
struct SubFileEntity {
    std::uint32_t descriptions = 0;
    std::uint32_t roots = 0;
    RkUuid uuid;
    std::uint32_t position = 0;
    std::uint8_t flag = 0;
    std::vector<std::uint32_t> indices;
};

// The steps depend on each other: the header gives the section offsets, the offsets place the
// stream, and the schema has to be loaded before the entity's type code can be read. The bytes are
// taken by value so that the buffer outlives the stream that reads from it.
SubFileEntity ReadSubFileEntity(std::vector<std::uint8_t> bytes) {
    SubFileEntity entity;
    RkDeserializationContext context;
    RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    in.SetReadContext(&context);
    EXPECT_EQ(in.ReadPrcHeader(), 1u);
    entity.descriptions = context.GetFileStructureContextCount();
    RkFileStructureContext& own = context.FileStructureRecord();
    in.GetInput()->SetSections(own.GetSectionOffsets().data[0], own.GetSectionSizes());
    EXPECT_EQ(context.SchemaRegistry().Load(in), 1u);
    std::uint32_t type = 0;
    EXPECT_EQ(in.ReadUnsignedInteger(type), 1u);
    EXPECT_EQ(type, 301u);
    RkModelFile model;
    // The qualified call reads just the base part of the entity. The override for a whole model
    // file would consume the fields that are picked up one at a time below.
    EXPECT_EQ(model.RkPRCBase::ReadPRC(in), 1u);
    std::uint8_t known = 0;
    double unit = 0;
    EXPECT_EQ(in.ReadBool(known), 1u);
    EXPECT_EQ(in.ReadDouble(unit), 1u);
    EXPECT_EQ(in.ReadUnsignedInteger(entity.roots), 1u);
    // The uuid, position and flag are read once, so the result is meaningful for a sub-file with
    // exactly one root; the caller checks `roots` for that.
    EXPECT_EQ(entity.uuid.Read(in), 1u);
    EXPECT_EQ(in.ReadUnsignedInteger(entity.position), 1u);
    EXPECT_EQ(in.ReadBool(entity.flag), 1u);
    for (std::uint32_t i = 0; i < entity.descriptions; ++i) {
        std::uint32_t index = 0;
        EXPECT_EQ(in.ReadUnsignedInteger(index), 1u);
        entity.indices.push_back(index);
    }
    return entity;
}

TEST_F(PrcSubFilesTest, ANonRootAskedForItsOwnFileGoesThereAndTheMainFileKeepsItsReference) {
    InstallHooks();
    const std::string root = TempPath("root.prc");
    const std::string part = TempPath("part.prc");
    // A file left by an earlier run whose process id has come round again would make the check
    // that no root file was written fail, so both paths are cleared first.
    std::remove(root.c_str());
    std::remove(part.c_str());
    // Both structures ask for kind 4, a file of their own. The first holds the model's root and is
    // turned back to kind 1; the second is written out and ends as kind 5, which tells later code
    // that its sub-file exists.
    gHeard.kinds = {4, 4};
    gHeard.targets = {root, part};
    EmptyTreeModel written(2);
    NameRoots(written, {"assembly.asm", "part.prt"});
    MarkFirstAsRoot(written);
    const std::vector<std::uint8_t> bytes = WriteBeside(written, TempPath("main.prc"));

    EXPECT_FALSE(Exists(root)) << "a root file structure is always written in full";
    EXPECT_EQ(written.Child(0).FileStructureRecord().Identity().WriteKind, 1u);
    EXPECT_EQ(written.Child(1).FileStructureRecord().Identity().WriteKind, 5u);
    const PrcHeaderWords header(bytes);
    // The reference form is a valid empty file structure: the published
    // reserved word 0.
    EXPECT_EQ(header.reserved, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(header.end, bytes.size());
    // The sub-file is announced before the last full file structure of the main file. The names
    // are those the entries came with, not the target paths the hook put in.
    EXPECT_EQ(gHeard.written, (std::vector<std::string>{"part.prt kind 5", "assembly.asm kind 1"}));

    const std::vector<std::uint8_t> sub = palvex::test::ReadFileBytes(part);
    ASSERT_FALSE(sub.empty());
    EXPECT_EQ(PrcHeaderWords(sub).end, sub.size());
    const SubFileEntity entity = ReadSubFileEntity(sub);
    EXPECT_EQ(entity.descriptions, 1u);
    EXPECT_EQ(entity.roots, 1u);
    EXPECT_EQ(entity.uuid, *written.Child(1).FileStructureRecord().GetFileStructureUuid());
    EXPECT_EQ(entity.position, written.Child(1).OccurrenceRecords().size);
    EXPECT_EQ(entity.flag, 1u);
    EXPECT_EQ(entity.indices, (std::vector<std::uint32_t>{0}));

    // Read back, both descriptions are published ones.
    RkDeserializationContext context;
    // Kind 5 is known to the writing side only. The header is read back to show that it does not
    // leak into the file, where both descriptions carry kind 1.
    RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    in.SetReadContext(&context);
    ASSERT_EQ(in.ReadPrcHeader(), 1u);
    EXPECT_EQ(context.GetFileStructureContext(0)->FileStructureRecord().Identity().WriteKind, 1u);
    EXPECT_EQ(context.GetFileStructureContext(1)->FileStructureRecord().Identity().WriteKind, 1u);
    std::remove(part.c_str());
}

TEST_F(PrcSubFilesTest, TheHooksUuidStaysForKindSixAndTheMainFileReadsBackWithItsReference) {
    InstallHooks();
    const std::string part = TempPath("kept-uuid.prc");
    const RkUuid kept{7, 7, 7, 7};
    // Kind 6 asks for a file of its own while keeping the uuid that the hook supplied. The first
    // entry stays as it is: kind 0, an empty target and a zero uuid.
    gHeard.kinds = {0, 6};
    gHeard.targets = {"", part};
    gHeard.newUuids = {RkUuid(), kept};
    EmptyTreeModel written(2);
    NameRoots(written, {"first.prt", "second.prt"});
    const std::vector<std::uint8_t> bytes = WriteBeside(written, TempPath("main.prc"));
    EXPECT_EQ(*written.Child(1).FileStructureRecord().GetFileStructureUuid(), kept);
    const std::vector<std::uint8_t> sub = palvex::test::ReadFileBytes(part);
    ASSERT_FALSE(sub.empty());
    // The uuid must agree in three places: the writing context, the sub-file and the reference
    // left in the main file. A reader can join the two files only through it.
    EXPECT_EQ(ReadSubFileEntity(sub).uuid, kept);

    ModelFileRead read(bytes);
    ASSERT_EQ(read.Read(), 1u);
    ASSERT_EQ(read.context.GetFileStructureContextCount(), 2u);
    const RkFileStructureContext& reference = read.context.GetFileStructureContext(1)->FileStructureRecord();
    EXPECT_EQ(*reference.GetFileStructureUuid(), kept);
    EXPECT_EQ(reference.Identity().WriteKind, 1u);
    std::remove(part.c_str());
}

TEST_F(PrcSubFilesTest, ASubFileNeedingAFileStructureOfTheMainFileLeavesTheMainOffsetsAlone) {
    InstallHooks();
    const std::string part = TempPath("needs-first.prc");
    gHeard.kinds = {0, 4};
    gHeard.targets = {"", part};
    EmptyTreeModel written(2);
    NameRoots(written, {"first.prt", "second.prt"});
    // The second structure needs the first, so the first is written twice: in reference form into
    // the sub-file and in full into the main file. The offsets recorded for the sub-file must not
    // replace those of the main file.
    written.Child(1).GetReferencedSubFiles().Append(0);
    const std::vector<std::uint8_t> bytes = WriteBeside(written, TempPath("main.prc"));
    const PrcHeaderWords header(bytes);
    EXPECT_LT(header.offsets[0][5], header.offsets[1][0]);

    // The sub-file holds the first in reference form, then the second.
    const std::vector<std::uint8_t> sub = palvex::test::ReadFileBytes(part);
    ASSERT_FALSE(sub.empty());
    const PrcHeaderWords subHeader(sub);
    ASSERT_EQ(subHeader.count, 2u);
    EXPECT_LT(subHeader.offsets[0][5], subHeader.offsets[1][0]);
    // The reference form of a structure that holds nothing is laid out as its
    // full form (globals with the linked tables in the user data), so here it
    // is the same bytes; the sub-file's second structure, which the main file
    // does not hold, starts after it.
    ASSERT_EQ(subHeader.offsets[0][5] - subHeader.offsets[0][0], header.offsets[0][5] - header.offsets[0][0]);
    EXPECT_TRUE(std::equal(sub.begin() + subHeader.offsets[0][0], sub.begin() + subHeader.offsets[0][5],
                           bytes.begin() + header.offsets[0][0]));
    // The structure the sub-file is about heads this list although it lies second in the file,
    // hence 1 and then 0.
    EXPECT_EQ(ReadSubFileEntity(sub).indices, (std::vector<std::uint32_t>{1, 0}));

    // The main header points at the first file structure where it lies.
    ModelFileRead read(bytes);
    EXPECT_EQ(read.Read(), 1u);
    EXPECT_EQ(read.stream.GetStatus(), 0u);
    std::remove(part.c_str());
}

TEST_F(PrcSubFilesTest, ASubFilePathNamingTheFileBeingWrittenIsRefused) {
    InstallHooks();
    const std::string output = TempPath("output.prc");
    {
        std::FILE* file = std::fopen(output.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("keep", file);
        std::fclose(file);
    }
    const std::string folder = ::testing::TempDir();
    // TempDir ends in a slash, so this gives a path such as /tmp/./1-output.prc: another string
    // for the same file. Comparing the two names as text would not notice the match.
    const std::string respelled = folder + "./" + output.substr(folder.size());
    for (const std::string& target : {output, respelled}) {
        SCOPED_TRACE(target);
        gHeard = Heard();
        gHeard.kinds = {0, 4};
        gHeard.targets = {"", target};
        RkModelFileWriterDataPrc data;
        data.FileName = RkString(output.c_str());
        EmptyTreeModel written(2);
        NameRoots(written, {"a.prt", "b.prt"});
        palvex::test::ModelFileOutput out;
        palvex::test::WriteModelFile(written, out, &data);
        // The main file's bytes went to memory, so the four letters can disappear only if the
        // sub-file was opened over the output.
        EXPECT_EQ(palvex::test::ReadFileBytes(output), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
        // Kind 1 stays, as for a file that cannot be opened.
        EXPECT_EQ(written.Child(1).FileStructureRecord().Identity().WriteKind, 1u);
        EXPECT_EQ(PrcHeaderWords(out.Bytes()).reserved, (std::vector<std::uint32_t>{0, 0}));
    }
    std::remove(output.c_str());
}

TEST_F(PrcSubFilesTest, TheClosureListsWhatAFileStructureNeedsOnceAndItselfLast) {
    struct Row {
        const char* name;
        std::vector<std::vector<std::uint32_t>> references;
        std::uint32_t index;
        std::uint32_t result;
        std::vector<std::uint32_t> order;
        std::vector<std::uint32_t> table;
    };
    // The table speaks of positions in `order`, not of child indices: "alone" asks for child 1,
    // yet its run starts with 0. In "shared need" child 0 is wanted by both 1 and 2 and is listed
    // once. In the cycle 1 comes before the 0 it needs, and that need appears as 0xFFFFFFFF, while
    // 0 finds 1 at position 0.
    const Row rows[] = {
        {"alone", {{}, {}}, 1, 1, {1}, {0, 0}},
        {"shared need", {{}, {0}, {0, 1}}, 2, 1, {0, 1, 2}, {0, 0, 1, 1, 0, 2, 2, 0, 1}},
        {"a cycle ends", {{1}, {0}}, 0, 1, {1, 0}, {0, 1, 0xFFFFFFFF, 1, 1, 0}},
        {"index past the children", {{}}, 1, 0, {}, {}},
        {"reference past the children", {{5}}, 0, 0, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EmptyTreeModel model(static_cast<std::uint32_t>(row.references.size()));
        RkgArray<RkSerializationWriteContext*> children;
        for (std::uint32_t i = 0; i < row.references.size(); ++i) {
            children.Append(&model.Child(i));
            for (const std::uint32_t reference : row.references[i]) {
                model.Child(i).GetReferencedSubFiles().Append(reference);
            }
        }
        RkgArray<std::uint32_t> order;
        RkgArray<std::uint32_t> table;
        EXPECT_EQ(ComputeSubFileClosure(children, row.index, order, table), row.result);
        // On failure only the return value is checked; nothing is promised about what the two
        // arrays hold then.
        if (row.result == 1) {
            EXPECT_EQ(std::vector<std::uint32_t>(order.data, order.data + order.size), row.order);
            EXPECT_EQ(std::vector<std::uint32_t>(table.data, table.data + table.size), row.table);
        }
    }
}

TEST_F(PrcSubFilesTest, OpeningASubFileClosesTheOldHandleAndOpensNothingForAnEmptyPath) {
    const std::string path = TempPath("opened.prc");
    std::FILE* handle = std::fopen(path.c_str(), "wb");
    ASSERT_NE(handle, nullptr);
    // The handle is passed by reference: the old file is closed and the variable set to null even
    // though nothing new is opened. A caller that kept its own copy of the old pointer would hold
    // a closed file.
    EXPECT_EQ(OpenSubFile(handle, RkString(), "wb"), nullptr);
    EXPECT_EQ(handle, nullptr);
    std::FILE* opened = OpenSubFile(handle, RkString(path.c_str()), "wb");
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, handle);
    // The return value and the handle are the same open file, so it is closed through one of them
    // only.
    std::fclose(handle);
    std::remove(path.c_str());

    // The path reaches the system as UTF-8.
    const std::string accented = TempPath("pi\xc3\xa8\xc3\xa7" "e.prc");
    std::FILE* none = nullptr;
    std::FILE* made = OpenSubFile(none, RkString(accented.c_str()), "wb");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_TRUE(Exists(accented));
    std::remove(accented.c_str());
}

TEST_F(PrcSubFilesTest, ASubFileNameIsTheLastComponentOfTheStoredPath) {
    using palvex::detail::SubFileLeaf;
    // Both slash and backslash separate components on each platform, so a path stored on Windows
    // is cut correctly elsewhere. What remains is empty for a trailing separator and for the names
    // . and .., which the writer then treats as having no usable name.
    const std::pair<const char*, const char*> rows[] = {
        {"part.prc", "part.prc"},
        {"/etc/passwd", "passwd"},
        {"../../home/user/.bashrc", ".bashrc"},
        {"C:\\parts\\..\\w.prc", "w.prc"},
        {"a/b\\c.prc", "c.prc"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"sub/..", ""},
        {"folder/", ""},
    };
    for (const auto& [stored, leaf] : rows) {
        EXPECT_EQ(SubFileLeaf(stored), leaf) << stored;
    }
}

// A folder of its own for one test, and a file outside it with known content.
class StoredPathWrite : public PrcSubFilesTest {
protected:
    void SetUp() override {
        PrcSubFilesTest::SetUp();
        std::string pattern = ::testing::TempDir() + "subfiles-XXXXXX";
        // mkdtemp writes the name it chose over the X characters in place, so `pattern` is the
        // real path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        outside = pattern;
        folder = outside + "/out";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        std::string victimPattern = "/tmp/victim-XXXXXX";
        // mkstemp both creates the file and opens it. Only the unique name is wanted, so the
        // descriptor is closed before Put writes the text.
        const int descriptor = ::mkstemp(victimPattern.data());
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
        victim = victimPattern;
        Put(victim, "victim");
        Put(outside + "/escaped.prc", "escaped");
    }
    void TearDown() override {
        std::remove(victim.c_str());
        // rmdir removes empty directories only, so the entries go first, then the inner folder,
        // then the outer one. A test that adds another file beside the output folder, or a
        // directory within it, has to remove that itself.
        for (const std::string& name : Entries(folder)) {
            std::remove((folder + "/" + name).c_str());
        }
        ::rmdir(folder.c_str());
        std::remove((outside + "/escaped.prc").c_str());
        ::rmdir(outside.c_str());
        PrcSubFilesTest::TearDown();
    }
    static void Put(const std::string& path, const std::string& text) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    static std::string Text(const std::string& path) {
        const std::vector<std::uint8_t> bytes = palvex::test::ReadFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
    // The names are sorted because readdir returns them in no fixed order, and the callers compare
    // against exact lists. A folder that cannot be opened gives an empty list.
    static std::vector<std::string> Entries(const std::string& path) {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(path.c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    names.push_back(name);
                }
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The second of two file structures asked into `stored`; the main file
    // named `mainFile`. The main file's bytes.
    std::vector<std::uint8_t> Write(const std::string& stored, EmptyTreeModel& written, const std::string& mainFile) {
        gHeard = Heard();
        InstallHooks();
        gHeard.kinds = {0, 4};
        gHeard.targets = {"", stored};
        NameRoots(written, {"a.prt", "b.prt"});
        return WriteBeside(written, mainFile);
    }
    // The main file holds the second file structure in full and reads back.
    static void ExpectHeldInFull(EmptyTreeModel& written, const std::vector<std::uint8_t>& bytes) {
        EXPECT_EQ(written.Child(1).FileStructureRecord().Identity().WriteKind, 1u);
        EXPECT_EQ(PrcHeaderWords(bytes).reserved, (std::vector<std::uint32_t>{0, 0}));
        ModelFileRead read(bytes);
        EXPECT_EQ(read.Read(), 1u);
        EXPECT_EQ(read.context.GetFileStructureContextCount(), 2u);
    }

    std::string outside;
    std::string folder;
    std::string victim;
};

TEST_F(StoredPathWrite, AStoredPathLandsInTheOutputFolderUnderItsLastComponentAndTouchesNothingElse) {
    const std::string victimName = victim.substr(victim.rfind('/') + 1);
    // `landed` is the last component of `stored`, and the folder always comes from the main file's
    // name. The absolute path, the two that climb with .. and the Windows path all end up inside
    // the output folder.
    const struct {
        std::string stored;
        std::string landed;
    } rows[] = {
        {victim, victimName},
        {"../escaped.prc", "escaped.prc"},
        {folder + "/../escaped.prc", "escaped.prc"},
        {"C:\\models\\..\\windows.prc", "windows.prc"},
        {"plain.prc", "plain.prc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        EmptyTreeModel written(2);
        Write(row.stored, written, folder + "/main.prc");
        EXPECT_EQ(written.Child(1).FileStructureRecord().Identity().WriteKind, 5u);
        const std::vector<std::uint8_t> sub = palvex::test::ReadFileBytes(folder + "/" + row.landed);
        // The size is an ASSERT because the next line builds a string from the first three bytes,
        // which would read past the end of a missing or empty file.
        ASSERT_GE(sub.size(), 3u);
        EXPECT_EQ(std::string(sub.begin(), sub.begin() + 3), "PRC");
        EXPECT_EQ(ReadSubFileEntity(sub).uuid, *written.Child(1).FileStructureRecord().GetFileStructureUuid());
        // Only the sub-file is made: no temporary is left behind.
        EXPECT_EQ(Entries(folder), (std::vector<std::string>{row.landed}));
        // Two rows land on escaped.prc, and the listing above expects a single entry, so each row
        // has to clear what it made.
        std::remove((folder + "/" + row.landed).c_str());
    }
    EXPECT_EQ(Text(victim), "victim");
    EXPECT_EQ(Text(outside + "/escaped.prc"), "escaped");
}

TEST_F(StoredPathWrite, ALinkInTheOutputFolderIsNeitherFollowedNorReplacedAndTheMainFileKeepsTheData) {
    ASSERT_EQ(::symlink(victim.c_str(), (folder + "/link.prc").c_str()), 0);
    // The second spelling names another folder but shrinks to the same last component, so both
    // runs meet the link in the output folder.
    for (const std::string& stored : {std::string("link.prc"), std::string("/elsewhere/link.prc")}) {
        SCOPED_TRACE(stored);
        EmptyTreeModel written(2);
        const std::vector<std::uint8_t> bytes = Write(stored, written, folder + "/main.prc");
        ExpectHeldInFull(written, bytes);
        EXPECT_EQ(Text(victim), "victim");
        // readlink does not terminate what it writes. The zeroed buffer and the one byte held back
        // make `target` a proper string.
        char target[4096] = {};
        ASSERT_GT(::readlink((folder + "/link.prc").c_str(), target, sizeof target - 1), 0);
        EXPECT_EQ(std::string(target), victim);
        // Just the link is listed, so the refused write left no temporary file beside it.
        EXPECT_EQ(Entries(folder), (std::vector<std::string>{"link.prc"}));
    }
}

TEST_F(StoredPathWrite, AnExistingPlainFileOfTheNameIsReplacedAsASaveReplacesItsOutput) {
    Put(folder + "/old.prc", "old content");
    // A second name of the same file outside the folder keeps the old content:
    // the new sub-file is a new file, not the old one truncated.
    ASSERT_EQ(::link((folder + "/old.prc").c_str(), (outside + "/hard.prc").c_str()), 0);
    EmptyTreeModel written(2);
    Write("/anywhere/old.prc", written, folder + "/main.prc");
    EXPECT_EQ(written.Child(1).FileStructureRecord().Identity().WriteKind, 5u);
    EXPECT_EQ(Text(folder + "/old.prc").substr(0, 3), "PRC");
    EXPECT_EQ(Text(outside + "/hard.prc"), "old content");
    // This second name lies outside the output folder, where TearDown removes only escaped.prc;
    // left there, it would keep the outer directory from being removed.
    std::remove((outside + "/hard.prc").c_str());
}

TEST_F(StoredPathWrite, WithoutAUsableNameOrOutputFileTheMainFileHoldsTheFileStructure) {
    ASSERT_EQ(::mkdir((folder + "/taken.prc").c_str(), 0700), 0);
    // The first three names shrink to nothing. The fourth meets the directory made above, the
    // fifth shrinks to main.prc and so to the output itself, and the last has no output name that
    // would give a folder. In each case the request for kind 4 falls back to kind 1 and the data
    // stays in the main file.
    const struct {
        const char* name;
        std::string stored;
        std::string mainFile;
    } rows[] = {
        {"no name", "", folder + "/main.prc"},
        {"a folder name", "parts/", folder + "/main.prc"},
        {"dot dot", "parts/..", folder + "/main.prc"},
        {"a folder is there", "taken.prc", folder + "/main.prc"},
        {"the main file itself", "/other/main.prc", folder + "/main.prc"},
        {"no output file", "part.prc", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EmptyTreeModel written(2);
        const std::vector<std::uint8_t> bytes = Write(row.stored, written, row.mainFile);
        ExpectHeldInFull(written, bytes);
        // The directory is still there and nothing has been added: a request that cannot be met
        // leaves no partial file in the folder.
        EXPECT_EQ(Entries(folder), (std::vector<std::string>{"taken.prc"}));
    }
    ::rmdir((folder + "/taken.prc").c_str());
    EXPECT_EQ(Text(victim), "victim");
}

}  // namespace
