// One object saved into a native file of its own: the refusals, the version
// defaults given to the context, the output form of each version, the output
// table taken over by copy, and saves that fail (missing folder, a file size
// limit, a corrupted record) leaving neither a truncated file nor a changed
// one at the path, nor a temporary file beside it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "base/output/RkOutputFunctions.h"
#include "markup/RkRow.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/kinds/RkMarkupText.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/product/RkNativeObjectFile.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

class NativeObjectFileTest : public palvex::test::SessionTest {
protected:
    void TearDown() override {
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
        palvex::test::SessionTest::TearDown();
    }
    palvex::test::TempTree tree;
};

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in the folder, so that a test sees every file a save left.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Lines of scattered letters: the current form deflates its sections, so
// repeated text would take almost no room in the file.
RkgCountedPtr<RkMarkupText> Note(std::uint32_t lines) {
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText());
    std::uint32_t seed = 12345;
    for (std::uint32_t i = 0; i < lines; ++i) {
        std::u16string line;
        for (int c = 0; c < 40; ++c) {
            seed = seed * 1103515245u + 12345u;
            line.push_back(static_cast<char16_t>(u'!' + (seed >> 16) % 90));
        }
        note->lines.Append(RkString(line.c_str()));
    }
    note->width = 12.5;
    return note;
}

// What the object's native record is at `version` through the output form
// of that version into memory, written by hand.
std::vector<std::uint8_t> RecordBytes(RkStep& object, std::uint32_t version) {
    RkSerializationWriteContext context(version);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    {
        RkSerialization stream;
        std::unique_ptr<RkgOutputBuffer> output;
        if (version < 6300) {
            output = std::make_unique<RkgLegacyOutput>(stream, &sink);
        } else {
            output = std::make_unique<RkgOutputBuffer>(&sink, 1000000, 1);
        }
        stream.SetOutput(output.get());
        AttachSerializationContext(stream, &context, &object, nullptr);
        object.Serialize(stream);
        stream.EndSection();
        EXPECT_TRUE(output->Flush());
        stream.SetOutput(nullptr);
    }
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

RkString PathOf(const std::string& path) {
    RkString out;
    Utf8ToRkString(path.c_str(), out);
    return out;
}

int CountedNotify = 0;
void CountNotify() { ++CountedNotify; }

}  // namespace

TEST_F(NativeObjectFileTest, WithoutRecordContextOrObjectNothingIsWritten) {
    const RkgCountedPtr<RkMarkupText> note = Note(1);
    RkSerializationWriteContext context;
    RkNativeSaveRecord withoutContext;
    withoutContext.FilePath = PathOf(tree.Path("note.bin"));
    RkNativeSaveRecord withoutObject = withoutContext;
    withoutObject.WriteContext = &context;
    EXPECT_EQ(WriteObjectToNativeFile(note.GetPointer(), nullptr), -2099);
    EXPECT_EQ(WriteObjectToNativeFile(note.GetPointer(), &withoutContext), -2099);
    EXPECT_EQ(WriteObjectToNativeFile(nullptr, &withoutObject), -2099);
    EXPECT_TRUE(FolderNames(tree.Path()).empty());
}

TEST_F(NativeObjectFileTest, EachVersionWritesItsOutputFormAndUnsetVersionsGetTheDefaults) {
    const RkgCountedPtr<RkMarkupText> note = Note(3);
    struct Case {
        const char* name;
        std::uint32_t version;   // given to the context; 0 for none
        std::uint32_t written;   // the version the record is written at
    };
    for (const Case& c : {Case{"no version", 0, 8227}, Case{"old form", 6299, 6299}, Case{"current form", 6300, 6300}}) {
        SCOPED_TRACE(c.name);
        RkSerializationWriteContext context(c.version == 0 ? 8227 : c.version);
        if (c.version == 0) {
            context.FileInfo().Version = 0;
            context.FileInfo().MinimalVersionForRead = 0;
            context.FileInfo().SecondVersion = 0;
            context.FileInfo().CompressionVersion = 0;
        }
        RkNativeSaveRecord record;
        const std::string path = tree.Path(std::string(c.name) + ".bin");
        record.FilePath = PathOf(path);
        record.WriteContext = &context;
        ASSERT_EQ(WriteObjectToNativeFile(note.GetPointer(), &record), 0);
        const RkSerializationFileInfo& info = context.FileInfo();
        EXPECT_EQ(info.Version, c.written);
        EXPECT_EQ(info.MinimalVersionForRead, 7094u);
        if (c.version == 0) {
            EXPECT_EQ(info.SecondVersion, 8227u);
            EXPECT_EQ(info.CompressionVersion, 8227u);
        }
        EXPECT_EQ(FileBytes(path), RecordBytes(*note, c.written));
        // Made for its owner alone.
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    // The legacy form is another stream than the current one.
    EXPECT_NE(RecordBytes(*note, 6299), RecordBytes(*note, 6300));
    // Nothing beside the files saved.
    EXPECT_EQ(FolderNames(tree.Path()), (std::vector<std::string>{"current form.bin", "no version.bin", "old form.bin"}));
}

TEST_F(NativeObjectFileTest, ASavedMarkupReadsBackWithTheNativeReaderAndReplacesTheOldFile) {
    RkgCountedPtr<RkMarkupGdt> gdt(new RkMarkupGdt());
    gdt->SetAdditionalText(1, u"note");
    RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
    RkgCountedPtr<RkDrwRow> row(new RkDrwRow(2));
    row->valueText = RkString(u"0.1");
    row->SetReference(0, RkString(u"A"), 4);
    frame->rows.Append(RkgCountedPtr<RkRow>(row.GetPointer()));
    gdt->tolerances.Append(RkgCountedPtr<RkTolerance>(frame.GetPointer()));
    gdt->frameWidth = 4.0;
    const std::string path = tree.WriteFile("gdt.bin", "what was there before");
    RkSerializationWriteContext context;
    RkNativeSaveRecord record;
    record.FilePath = PathOf(path);
    record.WriteContext = &context;
    ASSERT_EQ(WriteObjectToNativeFile(gdt.GetPointer(), &record), 0);
    EXPECT_EQ(FolderNames(tree.Path()), std::vector<std::string>{"gdt.bin"});

    const std::vector<std::uint8_t> bytes = FileBytes(path);
    RkDeserializationContext readContext(8227);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    stream.SetReadContext(&readContext);
    RkgCountedPtr<RkMarkup> back;
    ASSERT_EQ(CreateMarkupFromTypeId(stream, back), 1u);
    EXPECT_EQ(stream.GetStatus(), 0u);
    ASSERT_TRUE(back && back->GetType() == kRkMarkupGdtType);
    const auto& read = static_cast<const RkMarkupGdt&>(*back);
    ASSERT_NE(read.additionalTexts[1], nullptr);
    EXPECT_EQ(std::u16string(read.additionalTexts[1]), u"note");
    EXPECT_EQ(read.frameWidth, 4.0);
    ASSERT_EQ(read.tolerances.size, 1u);
    ASSERT_TRUE(read.tolerances.data[0]->IsFeatureFrameControl());
    const auto& readFrame = static_cast<const RkFeatureFrameControl&>(*read.tolerances.data[0]);
    ASSERT_EQ(readFrame.rows.size, 1u);
    ASSERT_TRUE(readFrame.rows.data[0]->IsDrwRow());
    const auto& readRow = static_cast<const RkDrwRow&>(*readFrame.rows.data[0]);
    EXPECT_EQ(readRow.valueText, RkString(u"0.1"));
    ASSERT_NE(readRow.GetReference(0), nullptr);
    EXPECT_EQ(readRow.GetReference(0)->modifier, 4u);
}

TEST_F(NativeObjectFileTest, FailedSavesLeaveThePathAsItWasAndNoTemporaryFile) {
    // A GD&T markup with a hole in its tolerances cannot be written whole.
    RkgCountedPtr<RkMarkupGdt> broken(new RkMarkupGdt());
    broken->tolerances.Append(RkgCountedPtr<RkTolerance>());
    const RkgCountedPtr<RkMarkupText> note = Note(1);
    struct Case {
        const char* name;
        std::string path;
        RkStep* object;
        std::int32_t result;
    };
    const std::string existing = tree.WriteFile("kept/old.bin", "old content");
    const Case cases[] = {
        {"a folder that does not exist", tree.Path("missing/note.bin"), note.GetPointer(), -2002},
        {"a corrupted record over an existing file", existing, broken.GetPointer(), -2099},
        {"a path that is a folder", tree.Path("kept"), note.GetPointer(), -2002},
        {"an empty path", std::string(), note.GetPointer(), -2002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkSerializationWriteContext context(8227);
        context.FileInfo().Version = 0;
        context.FileInfo().CompressionVersion = 0;
        RkNativeSaveRecord record;
        record.FilePath = PathOf(c.path);
        record.WriteContext = &context;
        EXPECT_EQ(WriteObjectToNativeFile(c.object, &record), c.result);
        // The defaults are given before anything else.
        EXPECT_EQ(context.FileInfo().Version, 8227u);
        EXPECT_EQ(context.FileInfo().MinimalVersionForRead, 7094u);
        EXPECT_EQ(context.FileInfo().CompressionVersion, 8227u);
        EXPECT_EQ(FolderNames(tree.Path()), (std::vector<std::string>{"kept"}));
        EXPECT_EQ(FolderNames(tree.Path("kept")), std::vector<std::string>{"old.bin"});
        const std::vector<std::uint8_t> old = FileBytes(existing);
        EXPECT_EQ(std::string(old.begin(), old.end()), "old content");
    }
}

TEST_F(NativeObjectFileTest, AFileSizeLimitGivesASystemErrorAndLeavesNoFile) {
    // Far more than the limit, so the file cannot take the record.
    const RkgCountedPtr<RkMarkupText> note = Note(2000);
    const std::string folder = tree.Path();
    const std::string path = tree.Path("note.bin");
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "a new file");
        if (existing) {
            tree.WriteFile("note.bin", "old content");
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The process would be killed at the limit; ignored, the write
            // fails with EFBIG instead.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                ::_exit(2);
            }
            RkSerializationWriteContext context;
            RkNativeSaveRecord record;
            record.FilePath = PathOf(path);
            record.WriteContext = &context;
            ::_exit(WriteObjectToNativeFile(note.GetPointer(), &record) == -2002 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        if (existing) {
            EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"note.bin"});
            const std::vector<std::uint8_t> old = FileBytes(path);
            EXPECT_EQ(std::string(old.begin(), old.end()), "old content");
        } else {
            EXPECT_TRUE(FolderNames(folder).empty());
        }
    }
    // Without the limit the same record is saved.
    RkSerializationWriteContext context;
    RkNativeSaveRecord record;
    record.FilePath = PathOf(path);
    record.WriteContext = &context;
    ASSERT_EQ(WriteObjectToNativeFile(note.GetPointer(), &record), 0);
    EXPECT_GT(FileBytes(path).size(), 4096u);
}

TEST_F(NativeObjectFileTest, TheRecordsOutputTableIsCopiedIntoTheProcessTableAndStaysThere) {
    const RkgCountedPtr<RkMarkupText> note = Note(1);
    const RkOutputFunctions before = GetOutputFunctions();
    RkSerializationWriteContext context;
    RkNativeSaveRecord record;
    record.FilePath = PathOf(tree.Path("plain.bin"));
    record.WriteContext = &context;
    ASSERT_EQ(WriteObjectToNativeFile(note.GetPointer(), &record), 0);
    EXPECT_EQ(std::memcmp(&GetOutputFunctions(), &before, sizeof(RkOutputFunctions)), 0);

    auto table = std::make_unique<RkOutputFunctions>(DefaultOutputFunctions());
    table->notify11 = CountNotify;
    record.OutputFunctions = table.get();
    record.FilePath = PathOf(tree.Path("with table.bin"));
    ASSERT_EQ(WriteObjectToNativeFile(note.GetPointer(), &record), 0);
    // The caller's table may go: the process keeps its own copy.
    table.reset();
    EXPECT_EQ(GetOutputFunctions().notify11, &CountNotify);
    EXPECT_EQ(GetOutputFunctions().print, DefaultOutputFunctions().print);
}
