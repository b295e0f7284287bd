#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReaderProbe.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkProductOccurence.h"
#include "model/logs/RkReadLogManager.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "plugins/readers/ReaderRegistry.h"
#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

using palvex::test::Utf8;
using Strings = std::vector<std::string>;

void RecordCallback(std::uint32_t readerType) { readerprobe::Record("callback " + std::to_string(readerType)); }

// One read with its results; every argument as a host passes it unless a
// test changes it first.
struct Read {
    RkReadParameters parameters;
    const RkReadTarget* target = nullptr;
    RkModelFile modelFile;
    RkReadLogManager log;
    std::uint32_t callerType = 0;
    void* context = nullptr;
    std::uint32_t callerValue = 0;
    bool allowSame = true;
    RkFileStructureList structures;
    std::uint32_t readerType = 0;
    std::uint32_t status = 0;
    bool append = true;
    bool take = true;

    std::int32_t Run(const std::string& path) {
        return ReadFileWithReader(parameters, target, modelFile, log, callerType, RkString(path.c_str()), context,
                                  callerValue, allowSame, structures, readerType, status, append, take);
    }
    // By type, as a caller that knows the reader.
    std::int32_t RunAs(std::uint32_t type, const std::string& path) {
        readerType = type;
        context = &callerValue;
        return Run(path);
    }
};

class ReadEntryTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(tree.IsValid());
        readerprobe::Clear();
    }
    void TearDown() override {
        SetReaderLoadCallback(nullptr);
        readerprobe::WatchLog(nullptr);
        SessionTest::TearDown();
    }
    std::string File(const std::string& name, const std::string& reader, const std::string& second) {
        return tree.WriteFile(name, "FAKE " + reader + "\n" + second + "\n");
    }

    palvex::test::TempTree tree;
};

Strings FastChecks() {
    Strings checks;
    for (const std::string& event : readerprobe::Events()) {
        if (event.rfind("fastcheck ", 0) == 0) {
            checks.push_back(event.substr(10));
        }
    }
    return checks;
}

}  // namespace

TEST(ReaderExtensions, MatchExactlyTheirRowsExtensions) {
    struct Case {
        const char* path;
        const char* reader;
        bool matches;
    };
    for (const Case c : {Case{"x.CATPart", "Cv5vek", true}, Case{"x.CatPart", "Cv5vek", false},
                         Case{"/d/_pd.abc", "Cvvek", true}, Case{"noext", "Cvvek", true},
                         Case{"x.asm", "Sevek", true}, Case{"x.asm", "Proevek", false}, Case{"x.sd?a", "Sdvek", true},
                         Case{"x.sdxa", "Sdvek", false}, Case{"x.prc", "Prcvek", true},
                         Case{"x.stp", "Nobody", false}, Case{"x.stp", "stepvek", false},
                         Case{"x.step", "Stepvek", true}, Case{"x.obj", "Objvek", false}}) {
        EXPECT_EQ(ReaderMatchesFileExtension(RkString(c.path), RkString(c.reader)), c.matches)
            << c.path << " " << c.reader;
    }
    EXPECT_FALSE(ReaderMatchesFileExtension(RkString("x.stp"), RkString()));
}

TEST_F(ReadEntryTest, TheExtensionPassAsksMatchingReadersFirst) {
    SetReaderLoadCallback(&RecordCallback);
    RkString name;
    EXPECT_EQ(FindReaderForFile(RkString(File("a.stp", "Stepvek", "OK 1").c_str()), name), 0);
    EXPECT_EQ(Utf8(name), "Stepvek");
    EXPECT_EQ(FastChecks(), Strings{"Stepvek"});
}

TEST_F(ReadEntryTest, TheFastCheckPassAsksEveryReaderInOrder) {
    SetReaderLoadCallback(&RecordCallback);
    RkString name;
    EXPECT_EQ(FindReaderForFile(RkString(File("b.dat", "Objvek", "OK 1").c_str()), name), 0);
    EXPECT_EQ(Utf8(name), "Objvek");
    // Readers without a module, with the in-process PRC check, or whose entry
    // failed answer through functions that record nothing.
    Strings expected;
    const RkgArray<RkReaderHandler*>& registry = ReaderRegistry();
    for (std::uint32_t i = 0; i < registry.size; ++i) {
        const std::string reader = Utf8(registry[static_cast<std::int32_t>(i)]->Data.Name);
        if (reader != "Cv5vek" && reader != "Prcvek" && reader != "r3dsvek") {
            expected.push_back(reader);
        }
        if (reader == "Objvek") {
            break;
        }
    }
    EXPECT_EQ(FastChecks(), expected);
}

TEST_F(ReadEntryTest, WithoutTheCallbackOnlyLoadedReadersAnswer) {
    RkString name("kept");
    const std::string path = File("c.stp", "Stepvek", "OK 1");
    EXPECT_EQ(FindReaderForFile(RkString(path.c_str()), name), -1);
    EXPECT_EQ(Utf8(name), "kept");
    GetLoadedReaderHandler(RkString("Stepvek"), RkString(""));
    EXPECT_EQ(FindReaderForFile(RkString(path.c_str()), name), 0);
}

TEST_F(ReadEntryTest, AReadByTypeMovesTheResultsIntoTheCallersModelFile) {
    Read read;
    read.callerValue = 11;
    const RkgCountedPtr<RkFileStructure> existing(new RkFileStructure());
    read.modelFile.FileStructures().Append(existing);
    EXPECT_EQ(read.RunAs(17, File("s.set", "Setvek", "OK 2")), 0);
    EXPECT_EQ(read.status, 1u);
    EXPECT_EQ(read.readerType, 17u);
    ASSERT_EQ(read.structures.size, 1u);
    RkFileStructure* const structure = read.structures[0].GetPointer();
    EXPECT_EQ(structure->ProductOccurences().size, 2u);
    ASSERT_EQ(read.modelFile.FileStructures().size, 2u);
    EXPECT_EQ(read.modelFile.FileStructures()[1].GetPointer(), structure);
    EXPECT_EQ(read.modelFile.ProductOccurences().size, 0u);
    EXPECT_EQ(read.modelFile.GetPresetFileStructure(), structure);
    EXPECT_EQ(Utf8(read.modelFile.ProductInformation().GetFormatName()), "fake");
    EXPECT_EQ(readerprobe::Noted("callerValue"), 11u);
    EXPECT_EQ(readerprobe::Noted("callerContext"), reinterpret_cast<std::uintptr_t>(&read.callerValue));
}

TEST_F(ReadEntryTest, AReportedNoReadAndAFailedLoadGiveStatusTwo) {
    Read reported;
    reported.parameters.StandardOptions.ResultMode = -2;
    EXPECT_EQ(reported.RunAs(17, File("r.set", "Setvek", "OK 1")), 0);
    EXPECT_EQ(reported.status, 2u);
    EXPECT_EQ(reported.structures.size, 1u);

    Read failed;
    failed.structures.Append(RkgCountedPtr<RkFileStructure>(new RkFileStructure()));
    failed.take = true;
    EXPECT_EQ(failed.RunAs(17, File("f.set", "Setvek", "FAIL -1006")), 0);
    EXPECT_EQ(failed.status, 2u);
    EXPECT_EQ(failed.structures.size, 0u);
    EXPECT_EQ(failed.modelFile.FileStructures().size, 0u);
    EXPECT_EQ(failed.modelFile.GetPresetFileStructure(), nullptr);
    EXPECT_EQ(failed.readerType, 17u);  // what the caller passed
    failed.readerType = 99;
    failed.context = nullptr;
    EXPECT_EQ(failed.Run(File("g.set", "Setvek", "FAIL -1006")), 0);
    EXPECT_EQ(failed.readerType, 99u);
}

TEST_F(ReadEntryTest, NoUsableReaderGivesWrongType) {
    Read none;
    none.structures.Append(RkgCountedPtr<RkFileStructure>(new RkFileStructure()));
    EXPECT_EQ(none.Run(File("n.xyz", "Nobody", "OK 1")), -1003);
    EXPECT_EQ(none.status, 2u);
    EXPECT_EQ(none.structures.size, 1u);

    for (const std::uint32_t type : {35u, 39u, 3u}) {
        Read byType;
        EXPECT_EQ(byType.RunAs(type, File("k.kmz", "Kmzvek", "OK 1")), -1003) << type;
        EXPECT_EQ(byType.status, 2u);
    }

    Read same;
    same.callerType = 17;
    same.allowSame = false;
    EXPECT_EQ(same.RunAs(17, File("same.set", "Setvek", "OK 1")), -1003);
    EXPECT_EQ(same.status, 2u);
    EXPECT_EQ(same.modelFile.FileStructures().size, 0u);
}

TEST_F(ReadEntryTest, AReadTargetReceivesTheReadAndNothingIsAppended) {
    Read read;
    RkReadTarget target;
    RkProductOccurence* const occurrence = new RkProductOccurence();
    target.TargetOccurence = occurrence;
    read.target = &target;
    const RkgCountedPtr<RkFileStructure> existing(new RkFileStructure());
    read.modelFile.FileStructures().Append(existing);
    EXPECT_EQ(read.RunAs(17, File("t.set", "Setvek", "OK 1")), 0);
    EXPECT_EQ(readerprobe::Noted("firstRoot"), reinterpret_cast<std::uintptr_t>(occurrence));
    EXPECT_EQ(readerprobe::Noted("readTargets"), 1u);
    EXPECT_EQ(read.modelFile.FileStructures().size, 1u);
    ASSERT_EQ(read.structures.size, 1u);
    EXPECT_GE(read.structures[0]->ProductOccurences().Find(RkgCountedPtr<RkProductOccurence>(occurrence)), 0);
    EXPECT_EQ(occurrence->GetReferenceCount(), 2u);  // the target and the file structure
}

TEST_F(ReadEntryTest, TheCallersLogGoesToTheReaderAndBack) {
    Read read;
    read.log.AddCount(1, 0, 5);
    readerprobe::WatchLog(&read.log);
    read.parameters.StandardOptions.CallerReaderType = 33;
    EXPECT_EQ(read.RunAs(17, File("l.set", "Setvek", "OK 3")), 0);
    EXPECT_EQ(readerprobe::Noted("watchedLogSilent"), 1u);
    EXPECT_EQ(readerprobe::Noted("recordLogSilent"), 0u);
    // The reader runs with the caller's type, never the caller's own field.
    EXPECT_EQ(readerprobe::Noted("callerReaderType"), 0u);
    EXPECT_EQ(read.log.Silent, 0u);
    EXPECT_EQ(read.log.Records[0].ToBeProcessed, 3u);
    EXPECT_EQ(read.log.Records[1].ToBeProcessed, 5u);
}

TEST_F(ReadEntryTest, ANestedReadLoadsTheCallingReaderAgainAfterEveryReturn) {
    const std::string part = File("p.stp", "Stepvek", "OK 1");
    Read read;
    EXPECT_EQ(read.RunAs(17, File("asm.set", "Setvek", "NEST " + part + " 18")), 0);
    EXPECT_EQ(readerprobe::Events(),
              (Strings{"init setvek30", "entry SetvekLoadFunctions", "loadfile Setvek", "init stepvek30",
                       "entry StepvekLoadFunctions", "loadfile Stepvek", "entry SetvekLoadFunctions",
                       "nested Setvek 0 1"}));
    EXPECT_EQ(readerprobe::Noted("callerReaderType"), 17u);

    readerprobe::Clear();
    SetReaderLoadCallback(&RecordCallback);
    Read unknown;
    EXPECT_EQ(unknown.RunAs(17, File("asm2.set", "Setvek", "NEST " + tree.Path("none.xyz") + " 0")), 0);
    const Strings& events = readerprobe::Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(Strings(events.end() - 3, events.end()),
              (Strings{"callback 17", "entry SetvekLoadFunctions", "nested Setvek -1003 2"}));
}

TEST(ReadStatusMessages, GiveTheTextsOfTheirCodes) {
    EXPECT_EQ(std::u16string(GetReadStatusMessage(-1003)), u"The file is not of specified type\n");
    EXPECT_EQ(std::u16string(GetReadStatusMessage(-1007)), u"Version not supported\n");
    EXPECT_EQ(std::u16string(GetReadStatusMessage(-1001)), u"Reader was not properly initialized\n");
    EXPECT_EQ(std::u16string(GetReadStatusMessage(5)), u"");
    EXPECT_EQ(std::u16string(GetReadStatusMessage(0)), u"");
}

namespace {

int payloadsDeleted = 0;

struct CountedPayload : RkFastCheckPayload {
    ~CountedPayload() override { ++payloadsDeleted; }
};

}  // namespace

TEST(FastCheckRecord, AssignedRecordsShareOnePayload) {
    payloadsDeleted = 0;
    {
        RkInfoFastCheck a(RkString("a.stp"));
        a.Payload = new CountedPayload();
        a.Status = 0;
        a.Details.Append(RkString("d"));
        RkInfoFastCheck b;
        b = a;
        EXPECT_EQ(b.Payload.GetPointer(), a.Payload.GetPointer());
        EXPECT_EQ(b.Status, 0);
        EXPECT_EQ(Utf8(b.FilePath), "a.stp");
        EXPECT_EQ(b.Details.size, 1u);
        // A source without payload leaves the target's.
        RkInfoFastCheck empty;
        b.CopyFrom(empty);
        EXPECT_NE(b.Payload.GetPointer(), nullptr);
        EXPECT_EQ(b.Status, -1001);
    }
    EXPECT_EQ(payloadsDeleted, 1);
}

TEST(LoadFileEntry, SettersChangeTheirOwnBits) {
    RkLoadFileEntry entry;
    EXPECT_EQ(entry.Status, -1001);
    entry.SetFlag1(false);
    entry.SetFlag2(true);
    entry.SetFlag4(true);
    EXPECT_EQ(entry.Flags, 7u);
    entry.SetFlag1(true);
    entry.SetFlag4(false);
    EXPECT_EQ(entry.Flags, 2u);
    entry.SetFlag2(false);
    EXPECT_EQ(entry.Flags, 0u);
}
