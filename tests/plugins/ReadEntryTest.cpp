/*
 * Exercises choosing a reader for a file and reading it, with fake reader modules and with the
 * in-process PRC reader. A Read bundles the arguments and results of one call, and the fixture
 * writes small text files whose first line names the fake reader and whose second line tells it
 * what to do. The fake modules note what happens to them in readerprobe, a shared store cleared at
 * set-up, from which the order of loads, fast checks and nested reads is checked. Later tests
 * cover PRC fixtures, files that cannot be opened and small record types.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "modules/ReaderProbe.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/logs/RkReadLogManager.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "plugins/readers/ReaderRegistry.h"
#include "model/options/RkInfoFastCheck.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "plugins/readers/RkReaderHandler.h"
#include "streaming/RkPrcFastCheck.h"
#include "support/PrcRoundTrip.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "topology/RkBrepData.h"

namespace {

using palvex::test::Utf8;
using Strings = std::vector<std::string>;

// Leaves a trace such as callback 17 for the event lists. Installing it also lets the search load
// reader modules, which it does not do otherwise.
void RecordCallback(std::uint32_t readerType) { readerprobe::Record("callback " + std::to_string(readerType)); }

// One read with its results; every argument as a host passes it unless a
// test changes it first.
struct Read {
    RkReadParameters parameters;
    // Null means that the results go to modelFile; with a target the model file gains nothing.
    const RkReadTarget* target = nullptr;
    RkModelFile modelFile;
    RkReadLogManager log;
    // The type of the reader that asks for this read; with allowSame false it bars that same
    // reader from being used.
    std::uint32_t callerType = 0;
    // Decides whether readerType is obeyed: RunAs sets it, and with null the reader is searched
    // for by the file.
    void* context = nullptr;
    std::uint32_t callerValue = 0;
    bool allowSame = true;
    RkFileStructureList structures;
    // Goes in as the wanted type and comes back as the type of the reader that read the file; a
    // failed load leaves it alone.
    std::uint32_t readerType = 0;
    // 1 after a read that delivered, 2 otherwise. The return value alone does not tell, as it can
    // be 0 with status 2.
    std::uint32_t status = 0;
    bool append = true;
    bool take = true;

    // The results stay in the members, so a second Run on the same object starts from what the
    // first left there.
    std::int32_t Run(const std::string& path) {
        return ReadFileWithReader(parameters, target, modelFile, log, callerType, RkString(path.c_str()), context,
                                  callerValue, allowSame, structures, readerType, status, append, take);
    }
    // By type, as a caller that knows the reader.
    std::int32_t RunAs(std::uint32_t type, const std::string& path) {
        readerType = type;
        // A context that is not null makes the type count. One test also checks that this very
        // address reaches the reader.
        context = &callerValue;
        return Run(path);
    }
};

class ReadEntryTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Fatal, because without the temporary folder File has nowhere to write.
        ASSERT_TRUE(tree.IsValid());
        // Events of an earlier test would otherwise spoil the exact event lists.
        readerprobe::Clear();
    }
    void TearDown() override {
        // Callback and watched log outlive the test body. The log belongs to a local Read that is
        // gone by now, so the pointer to it must not stay.
        SetReaderLoadCallback(nullptr);
        readerprobe::WatchLog(nullptr);
        SessionTest::TearDown();
    }
    // Writes a file for a fake reader. OK 2 as the second line makes it deliver two roots, FAIL
    // -1006 makes the load fail, and NEST with a path and a type makes it read another file from
    // within its own load.
    std::string File(const std::string& name, const std::string& reader, const std::string& second) {
        return tree.WriteFile(name, "FAKE " + reader + "\n" + second + "\n");
    }

    palvex::test::TempTree tree;
};

// Picks the names of the readers whose fast check ran out of the event list, in the order they
// were asked.
Strings FastChecks() {
    Strings checks;
    for (const std::string& event : readerprobe::Events()) {
        if (event.rfind("fastcheck ", 0) == 0) {
            // The prefix has 10 characters including the space, so "fastcheck Stepvek" becomes
            // "Stepvek".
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
    // The cases mark the limits of the rule. Upper and lower case count in the extension and in
    // the reader name; .sd?a is taken literally, since .sdxa fails; Cvvek also takes a name
    // without extension and _pd.abc; .asm belongs to Sevek but not to Proevek.
    for (const Case c : {Case{"x.CATPart", "Cv5vek", true}, Case{"x.CatPart", "Cv5vek", false},
                         Case{"/d/_pd.abc", "Cvvek", true}, Case{"noext", "Cvvek", true},
                         Case{"x.asm", "Sevek", true}, Case{"x.asm", "Proevek", false}, Case{"x.sd?a", "Sdvek", true},
                         Case{"x.sdxa", "Sdvek", false}, Case{"x.prc", "Prcvek", true},
                         Case{"x.stp", "Nobody", false}, Case{"x.stp", "stepvek", false},
                         Case{"x.step", "Stepvek", true}, Case{"x.obj", "Objvek", false}}) {
        EXPECT_EQ(ReaderMatchesFileExtension(RkString(c.path), RkString(c.reader)), c.matches)
            << c.path << " " << c.reader;
    }
    // An empty reader name finds no row, even for an extension that a reader has.
    EXPECT_FALSE(ReaderMatchesFileExtension(RkString("x.stp"), RkString()));
}

// One fast check is recorded: the extension narrows the search to Stepvek, and its acceptance ends
// it.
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
    // The ending .dat points to no reader, so the second pass runs down the registry until Objvek
    // accepts the content.
    EXPECT_EQ(FindReaderForFile(RkString(File("b.dat", "Objvek", "OK 1").c_str()), name), 0);
    EXPECT_EQ(Utf8(name), "Objvek");
    // Readers without a module, with the in-process PRC check, or whose entry
    // failed answer through functions that record nothing.
    Strings expected;
    // The expected order is taken from the registry itself, so the test still holds when readers
    // are moved, as long as the three exceptions below fit.
    const RkgArray<RkReaderHandler*>& registry = ReaderRegistry();
    for (std::uint32_t i = 0; i < registry.size; ++i) {
        const std::string reader = Utf8(registry[static_cast<std::int32_t>(i)]->Data.Name);
        if (reader != "Cv5vek" && reader != "Prcvek" && reader != "r3dsvek") {
            expected.push_back(reader);
        }
        // Comes after the append, so that Objvek itself is the last one expected.
        if (reader == "Objvek") {
            break;
        }
    }
    EXPECT_EQ(FastChecks(), expected);
}

// Module readers keep the old rule: without the callback no module is
// loaded by the search, so one never loaded answers through its default
// fast check (the in-process PRC reader, asked too, refuses the file).
TEST_F(ReadEntryTest, WithoutTheCallbackOnlyLoadedModuleReadersAnswer) {
    // A marker: a search that finds nothing must not touch the name.
    RkString name("kept");
    const std::string path = File("c.stp", "Stepvek", "OK 1");
    EXPECT_EQ(FindReaderForFile(RkString(path.c_str()), name), -1);
    EXPECT_EQ(Utf8(name), "kept");
    EXPECT_EQ(readerprobe::Events(), Strings{});  // no module initialised, no entry run
    // Loads the module by hand; the same search on the same file then succeeds, still without a
    // callback.
    GetLoadedReaderHandler(RkString("Stepvek"), RkString(""));
    EXPECT_EQ(FindReaderForFile(RkString(path.c_str()), name), 0);
}

TEST_F(ReadEntryTest, AReadByTypeMovesTheResultsIntoTheCallersModelFile) {
    Read read;
    read.callerValue = 11;
    // Already in the model file, so the new structure must land at index 1 and not replace this
    // one.
    const RkgCountedPtr<RkFileStructure> existing(new RkFileStructure());
    read.modelFile.FileStructures().Append(existing);
    // Type 17 is Setvek, and OK 2 gives the two roots counted below.
    EXPECT_EQ(read.RunAs(17, File("s.set", "Setvek", "OK 2")), 0);
    EXPECT_EQ(read.status, 1u);
    EXPECT_EQ(read.readerType, 17u);
    ASSERT_EQ(read.structures.size, 1u);
    // Pointers are compared from here on: the caller must get the reader's own objects, not copies
    // of them.
    RkFileStructure* const structure = read.structures[0].GetPointer();
    EXPECT_EQ(structure->ProductOccurences().size, 2u);
    ASSERT_EQ(read.modelFile.FileStructures().size, 2u);
    EXPECT_EQ(read.modelFile.FileStructures()[1].GetPointer(), structure);
    // The reader's roots, in its order.
    ASSERT_EQ(read.modelFile.ProductOccurences().size, 2u);
    for (std::int32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(read.modelFile.ProductOccurences()[k].GetPointer(), structure->ProductOccurences()[k].GetPointer());
    }
    EXPECT_EQ(read.modelFile.GetPresetFileStructure(), structure);
    EXPECT_EQ(Utf8(read.modelFile.ProductInformation().GetFormatName()), "fake");
    EXPECT_EQ(readerprobe::Noted("callerValue"), 11u);
    EXPECT_EQ(readerprobe::Noted("callerContext"), reinterpret_cast<std::uintptr_t>(&read.callerValue));
}

// Shows two ways to get status 2 with return value 0. They differ in structures: the first hands
// one back, the second empties the list.
TEST_F(ReadEntryTest, AReportedNoReadAndAFailedLoadGiveStatusTwo) {
    Read reported;
    reported.parameters.StandardOptions.ResultMode = -2;
    EXPECT_EQ(reported.RunAs(17, File("r.set", "Setvek", "OK 1")), 0);
    EXPECT_EQ(reported.status, 2u);
    EXPECT_EQ(reported.structures.size, 1u);
    EXPECT_EQ(reported.modelFile.ProductOccurences().size, 0u);  // roots come with status 1 only

    Read failed;
    // Left over from before the call: a failed load empties the list, whereas a read that finds no
    // reader leaves it alone.
    failed.structures.Append(RkgCountedPtr<RkFileStructure>(new RkFileStructure()));
    failed.take = true;
    EXPECT_EQ(failed.RunAs(17, File("f.set", "Setvek", "FAIL -1006")), 0);
    EXPECT_EQ(failed.status, 2u);
    EXPECT_EQ(failed.structures.size, 0u);
    EXPECT_EQ(failed.modelFile.FileStructures().size, 0u);
    EXPECT_EQ(failed.modelFile.GetPresetFileStructure(), nullptr);
    EXPECT_EQ(failed.readerType, 17u);  // what the caller passed
    // With a null context the 99 is not looked up, so Setvek is found from the file and the call
    // returns 0. The 99 coming back shows that a failed load does not write the type.
    failed.readerType = 99;
    failed.context = nullptr;
    EXPECT_EQ(failed.Run(File("g.set", "Setvek", "FAIL -1006")), 0);
    EXPECT_EQ(failed.readerType, 99u);
}

TEST_F(ReadEntryTest, NoUsableReaderGivesWrongType) {
    Read none;
    // Must still be there afterwards, as no load was begun.
    none.structures.Append(RkgCountedPtr<RkFileStructure>(new RkFileStructure()));
    EXPECT_EQ(none.Run(File("n.xyz", "Nobody", "OK 1")), -1003);
    EXPECT_EQ(none.status, 2u);
    EXPECT_EQ(none.structures.size, 1u);

    // Asking for these types by number ends in -1003, although the file is there and can be
    // opened.
    for (const std::uint32_t type : {35u, 39u, 3u}) {
        Read byType;
        EXPECT_EQ(byType.RunAs(type, File("k.kmz", "Kmzvek", "OK 1")), -1003) << type;
        EXPECT_EQ(byType.status, 2u);
    }

    Read same;
    same.callerType = 17;
    // The caller is itself reader 17 and rules out the same reader, so the one reader asked for
    // drops out.
    same.allowSame = false;
    EXPECT_EQ(same.RunAs(17, File("same.set", "Setvek", "OK 1")), -1003);
    EXPECT_EQ(same.status, 2u);
    EXPECT_EQ(same.modelFile.FileStructures().size, 0u);
}

TEST_F(ReadEntryTest, AReadTargetReceivesTheReadAndNothingIsAppended) {
    Read read;
    RkReadTarget target;
    RkProductOccurence* const occurrence = new RkProductOccurence();
    // The target holds a counted reference, one of the two found at the end.
    target.TargetOccurence = occurrence;
    read.target = &target;
    const RkgCountedPtr<RkFileStructure> existing(new RkFileStructure());
    read.modelFile.FileStructures().Append(existing);
    // append is still true here; the target alone keeps the model file from growing.
    EXPECT_EQ(read.RunAs(17, File("t.set", "Setvek", "OK 1")), 0);
    EXPECT_EQ(readerprobe::Noted("firstRoot"), reinterpret_cast<std::uintptr_t>(occurrence));
    EXPECT_EQ(readerprobe::Noted("readTargets"), 1u);
    EXPECT_EQ(read.modelFile.FileStructures().size, 1u);
    EXPECT_EQ(read.modelFile.ProductOccurences().size, 0u);
    ASSERT_EQ(read.structures.size, 1u);
    // Find gets a temporary counted pointer. It is gone at the end of the statement and so does
    // not show in the count below.
    EXPECT_GE(read.structures[0]->ProductOccurences().Find(RkgCountedPtr<RkProductOccurence>(occurrence)), 0);
    EXPECT_EQ(occurrence->GetReferenceCount(), 2u);  // the target and the file structure
}

TEST_F(ReadEntryTest, TheCallersLogGoesToTheReaderAndBack) {
    Read read;
    // A count already present at index 1. The reader's own count of 3 goes to index 0, and both
    // must be there at the end.
    read.log.AddCount(1, 0, 5);
    // Lets the fake reader look at the caller's log during the load, when it must be silent while
    // the reader's log is not.
    readerprobe::WatchLog(&read.log);
    // A decoy: callerType is 0, and 0 is what the reader must see.
    read.parameters.StandardOptions.CallerReaderType = 33;
    EXPECT_EQ(read.RunAs(17, File("l.set", "Setvek", "OK 3")), 0);
    EXPECT_EQ(readerprobe::Noted("watchedLogSilent"), 1u);
    EXPECT_EQ(readerprobe::Noted("recordLogSilent"), 0u);
    // The reader runs with the caller's type, never the caller's own field.
    EXPECT_EQ(readerprobe::Noted("callerReaderType"), 0u);
    // The silence lasts only for the read, so the caller's log records again afterwards.
    EXPECT_EQ(read.log.Silent, 0u);
    EXPECT_EQ(read.log.Records[0].ToBeProcessed, 3u);
    EXPECT_EQ(read.log.Records[1].ToBeProcessed, 5u);
}

TEST_F(ReadEntryTest, ANestedReadLoadsTheCallingReaderAgainAfterEveryReturn) {
    const std::string part = File("p.stp", "Stepvek", "OK 1");
    Read read;
    // Reader 17 reads p.stp as type 18, Stepvek, from within its own load.
    EXPECT_EQ(read.RunAs(17, File("asm.set", "Setvek", "NEST " + part + " 18")), 0);
    // Setvek's entry runs a second time after the nested read, but its init does not. The last
    // event carries the nested return value 0 and status 1.
    EXPECT_EQ(readerprobe::Events(),
              readerprobe::Expected({"init setvek30", "entry SetvekLoadFunctions", "loadfile Setvek",
                                     "init stepvek30", "entry StepvekLoadFunctions", "loadfile Stepvek",
                                     "entry SetvekLoadFunctions", "nested Setvek 0 1"}));
    // The nested reader sees who called it: 17, the type of Setvek.
    EXPECT_EQ(readerprobe::Noted("callerReaderType"), 17u);

    // The nested read's roots are the calling reader's to place: none is
    // added to its model file behind its back, so none reaches this caller.
    EXPECT_EQ(read.modelFile.ProductOccurences().size, 0u);

    readerprobe::Clear();
    SetReaderLoadCallback(&RecordCallback);
    Read unknown;
    const std::string none = File("none.xyz", "Nobody", "OK 1");
    // Type 0 makes the nested read search for a reader, and it finds none.
    EXPECT_EQ(unknown.RunAs(17, File("asm2.set", "Setvek", "NEST " + none + " 0")), 0);
    const Strings& events = readerprobe::Events();
    // Guards the iterator arithmetic below, which needs at least three events.
    ASSERT_GE(events.size(), 3u);
    // Only the tail is compared, since the events before it depend on which readers the search
    // asks.
    EXPECT_EQ(Strings(events.end() - 3, events.end()),
              (Strings{"callback 17", "entry SetvekLoadFunctions", "nested Setvek -1003 2"}));

    // A nested file that cannot be opened: no reader is asked, the caller's
    // is loaded again all the same.
    readerprobe::Clear();
    Read missing;
    // The modules are loaded by now, so no init events appear. The second callback and entry are
    // the calling reader being restored, although the nested read ended with -1002 before choosing
    // a reader.
    EXPECT_EQ(missing.RunAs(17, File("asm3.set", "Setvek", "NEST " + tree.Path("missing.xyz") + " 0")), 0);
    EXPECT_EQ(readerprobe::Events(), (Strings{"callback 17", "entry SetvekLoadFunctions", "loadfile Setvek",
                                              "callback 17", "entry SetvekLoadFunctions", "nested Setvek -1002 2"}));
}

namespace {

// PALVEX_TEST_FIXTURES is a macro that the build has to define as the path of the fixture folder.
std::string Fixture(const std::string& relative) { return std::string(PALVEX_TEST_FIXTURES) + "/" + relative; }

// The root occurrences a fixture tree lists: its lines indented by exactly
// two spaces, in order.
Strings TreeRoots(const std::string& treeFile) {
    Strings roots;
    // A file that cannot be opened gives an empty list, so a caller has to check the size before
    // comparing.
    std::ifstream in(Fixture(treeFile));
    for (std::string line; std::getline(in, line);) {
        // The third character must be the quote, so deeper lines, which have a space there, are
        // skipped.
        if (line.rfind("  \"", 0) == 0) {
            // The name starts at 3 and ends before the next quote. For two spaces followed by
            // "root" in quotes, that quote is at 7, so 7 - 3 = 4 characters are taken.
            roots.push_back(line.substr(3, line.find('"', 3) - 3));
        }
    }
    return roots;
}

// Keeps the order of the model's list, so the result can be compared directly with TreeRoots.
Strings RootNames(RkModelFile& model) {
    Strings names;
    const RkProductOccurenceList& roots = model.ProductOccurences();
    for (std::uint32_t i = 0; i < roots.size; ++i) {
        names.push_back(Utf8(roots.data[i]->GetNameCopy()));
    }
    return names;
}

}  // namespace

// The in-process PRC reader needs no callback: its slots are filled before
// its fast check is asked, in the extension pass and in the fast-check pass.
TEST_F(ReadEntryTest, ThePrcReaderTakesPartInBothPassesWithoutTheCallback) {
    // The same handler is looked at before and after the searches, so the change of its FastCheck
    // slot shows through this pointer.
    const RkReaderHandler* const prc = FindReaderHandlerByType(24);
    ASSERT_EQ(prc->FastCheck, DefaultReaderFunctions.FastCheck);  // not loaded yet
    // The same content with another ending, so that the second round has to succeed through the
    // fast-check pass.
    const std::string bin = tree.Path("brep_analytic.bin");
    std::filesystem::copy_file(Fixture("prc/brep_analytic.prc"), bin);
    for (const std::string& path : {Fixture("prc/brep_analytic.prc"), bin}) {
        SCOPED_TRACE(path);
        RkString name;
        EXPECT_EQ(FindReaderForFile(RkString(path.c_str()), name), 0);
        EXPECT_EQ(Utf8(name), "Prcvek");
    }
    EXPECT_EQ(prc->FastCheck, &PrcReaderFastCheck);
    EXPECT_EQ(readerprobe::Events(), Strings{});  // no module was loaded
}

// The read entry as its header describes it: no load callback, and the
// caller's model file lists the file's roots, as the fixture's tree shows them.
TEST_F(ReadEntryTest, APrcFileReadsWithoutTheCallbackAndItsRootsComeBack) {
    struct Case {
        const char* file;
        const char* tree;
        // Expected number of roots. It guards against a tree file that is missing or parsed
        // wrongly, as an empty list could otherwise equal an empty result.
        std::size_t roots;
    };
    for (const Case c : {Case{"prc/brep_analytic.prc", "trees/brep_analytic.txt", 1},
                         Case{"prc/nurbs_wire_points.prc", "trees/nurbs_wire_points.txt", 1},
                         Case{"prc/assembly_two_parts.prc", "demo_assembly_two_parts.txt", 1}}) {
        SCOPED_TRACE(c.file);
        const Strings expected = TreeRoots(c.tree);
        ASSERT_EQ(expected.size(), c.roots);
        // The same bytes under a name no reader claims: found by fast check.
        const std::string copy = tree.Path(std::filesystem::path(c.file).stem().string() + ".bin");
        std::filesystem::copy_file(Fixture(c.file), copy);
        for (const std::string& path : {Fixture(c.file), copy}) {
            SCOPED_TRACE(path);
            Read read;
            // Does not stand in the way here, as callerType is 0 and the reader has type 24.
            read.allowSame = false;
            EXPECT_EQ(read.Run(path), 0);
            EXPECT_EQ(read.status, 1u);
            EXPECT_EQ(read.readerType, 24u);
            EXPECT_EQ(RootNames(read.modelFile), expected);
            EXPECT_EQ(read.log.LoadStatus, 0);
            EXPECT_EQ(read.log.Failure.What, RkReadFailure::kNoFailure);
            // Each root is held by a file structure handed back and appended.
            const RkProductOccurenceList& roots = read.modelFile.ProductOccurences();
            for (std::uint32_t k = 0; k < roots.size; ++k) {
                bool held = false;
                for (std::uint32_t i = 0; i < read.structures.size; ++i) {
                    // One structure that lists the root is enough; which one does not matter.
                    held = held || read.structures.data[i]->ProductOccurences().Find(roots.data[k]) >= 0;
                }
                EXPECT_TRUE(held) << k;
            }
            EXPECT_GE(read.modelFile.FileStructures().size, read.structures.size);
        }
    }
    EXPECT_EQ(readerprobe::Events(), Strings{});
}

// The read's temporary model file goes once its results moved over: the
// sons of the trees the caller's model now holds keep their fathers, so that
// a save still tells a son from a root.
TEST_F(ReadEntryTest, TheSonsOfATreeReadKeepTheirFathers) {
    Read read;
    read.allowSame = false;
    ASSERT_EQ(read.Run(Fixture("prc/assembly_two_parts.prc")), 0);
    ASSERT_EQ(read.status, 1u);
    ASSERT_EQ(read.modelFile.ProductOccurences().size, 1u);
    // Sons refer back to this very object, so pointer identity is the test. A father set to null
    // when the temporary model file goes would fail it.
    RkProductOccurence* const root = read.modelFile.ProductOccurences().data[0].GetPointer();
    ASSERT_EQ(root->Sons().size, 2u);
    for (std::uint32_t i = 0; i < root->Sons().size; ++i) {
        EXPECT_EQ(root->Sons().data[i]->GetFather(), root) << i;
    }
    read.modelFile.ClearProductOccurences();
}

TEST_F(ReadEntryTest, AReadIntoATargetLeavesTheFathersOfTheCallersTreesAlone) {
    Read read;
    const RkgCountedPtr<RkProductOccurence> held(new RkProductOccurence());
    const RkgCountedPtr<RkProductOccurence> son(new RkProductOccurence());
    // Makes held the father of son, the link that the read must not clear.
    held->AddProductOccurence(son);
    const RkgCountedPtr<RkFileStructure> existing(new RkFileStructure());
    existing->ProductOccurences().Append(held);
    read.modelFile.FileStructures().Append(existing);
    RkReadTarget target;
    RkProductOccurence* const occurrence = new RkProductOccurence();
    target.TargetOccurence = occurrence;
    read.target = &target;
    EXPECT_EQ(read.RunAs(17, File("t.set", "Setvek", "OK 1")), 0);
    EXPECT_EQ(son->GetFather(), held.GetPointer());
    son->ClearFather();
}

namespace {

// LoadFile is a plain function pointer and cannot capture, so the test hands the occurrence over
// through this variable. It has to be set before the load and is reset at the end.
RkProductOccurence* sharedRoot = nullptr;

// A reader whose load puts the shared occurrence and a new one as roots, one
// file structure holding both.
std::int32_t LoadSharedRoot(RkInfoLoadFile* /*record*/, RkModelFile* modelFile) {
    const RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    // The list is evaluated once, so a single new occurrence is made per call.
    for (RkProductOccurence* const occurrence : {sharedRoot, new RkProductOccurence()}) {
        modelFile->AddProductOccurence(occurrence, true);
        // The occurrence goes into the structure as well as the model file, because the structures
        // are handed back even when nothing is appended to the caller's model.
        structure->ProductOccurences().Append(RkgCountedPtr<RkProductOccurence>(occurrence));
    }
    modelFile->FileStructures().Append(structure);
    return 0;
}

}  // namespace

TEST_F(ReadEntryTest, ARootTheCallersModelHoldsAlreadyIsNotAddedAgain) {
    RkReaderHandler handler(RkString(u"Shared"), RkString(u"shared.dll"), RkString(u""), 99);
    handler.LoadFile = &LoadSharedRoot;
    // Keeps the occurrence alive across both blocks, whose model files come and go.
    const RkgCountedPtr<RkProductOccurence> shared(new RkProductOccurence());
    sharedRoot = shared.GetPointer();
    RkReadParameters parameters;
    {
        RkModelFile model;
        // The caller's model holds the shared root before the load delivers it a second time.
        model.AddProductOccurence(sharedRoot, true);
        RkInfoLoadFile record(RkString("x"), &parameters);
        RkFileStructureList structures;
        std::uint32_t type = 0;
        EXPECT_EQ(CallReaderLoad(handler, record, model, structures, type, true, false), 1u);
        // The type comes from the handler, which was constructed with 99.
        EXPECT_EQ(type, 99u);
        // Two and not three: the shared root was there already, and the new one is added behind
        // it.
        ASSERT_EQ(model.ProductOccurences().size, 2u);
        EXPECT_EQ(model.ProductOccurences()[0].GetPointer(), sharedRoot);
        EXPECT_NE(model.ProductOccurences()[1].GetPointer(), sharedRoot);
        EXPECT_EQ(model.FileStructures().size, 1u);
    }
    {
        // Without appending, the caller's model gains nothing.
        RkModelFile model;
        RkInfoLoadFile record(RkString("x"), &parameters);
        RkFileStructureList structures;
        std::uint32_t type = 0;
        EXPECT_EQ(CallReaderLoad(handler, record, model, structures, type, false, false), 1u);
        EXPECT_EQ(model.ProductOccurences().size, 0u);
        EXPECT_EQ(model.FileStructures().size, 0u);
        // The structure is still handed back; only the caller's model is left out.
        EXPECT_EQ(structures.size, 1u);
    }
    sharedRoot = nullptr;
}

// Checked before any reader is chosen: no reader is loaded or asked, the
// answer is -1002 and the log names the file. The PRC reader's own fast check
// gives such a file the same code.
TEST_F(ReadEntryTest, AFileThatCannotBeOpenedIsASystemErrorNamingIt) {
    SetReaderLoadCallback(&RecordCallback);  // a reader loaded would show
    struct Case {
        const char* what;
        std::string path;
        // The system's own wording, which the log message repeats after the path.
        const char* reason;
    };
    std::vector<Case> cases{{"missing", tree.Path("no-such-file.prc"), "No such file or directory"},
                            {"directory", tree.Path("folder.prc"), "Is a directory"}};
    // Above, the path was only computed; the folder has to exist before the loop runs.
    tree.MakeFolder("folder.prc");
    // Root opens every file, whatever its mode.
    if (geteuid() != 0) {
        const std::string locked = tree.WriteFile("locked.prc", "PRC");
        // Deleting a file depends on the rights of its folder, so this one does not hinder the
        // clean-up.
        std::filesystem::permissions(locked, std::filesystem::perms::none);
        cases.push_back({"no read permission", locked, "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Once by search and once by type 24, the PRC reader, since the check comes before either
        // way of choosing.
        for (const std::uint32_t byType : {0u, 24u}) {
            SCOPED_TRACE(byType);
            Read read;
            // Preset like the count below, to show that the early exit neither empties the list
            // nor resets the log.
            read.structures.Append(RkgCountedPtr<RkFileStructure>(new RkFileStructure()));
            read.log.AddCount(1, 0, 5);
            EXPECT_EQ(byType == 0 ? read.Run(c.path) : read.RunAs(byType, c.path), -1002);
            EXPECT_EQ(read.status, 2u);
            EXPECT_EQ(read.log.LoadStatus, -1002);
            EXPECT_EQ(read.log.Failure.What, RkReadFailure::kCannotOpen);
            EXPECT_EQ(Utf8(read.log.Failure.Reason), "cannot open " + c.path + ": " + c.reason);
            // For this kind of failure the text to show is the reason itself, with nothing added.
            EXPECT_EQ(Utf8(ReadFailureText(read.log.Failure)), Utf8(read.log.Failure.Reason));
            EXPECT_EQ(read.log.Records[1].ToBeProcessed, 5u);  // the rest of the log stays
            EXPECT_EQ(read.structures.size, 1u);               // untouched
            EXPECT_EQ(read.modelFile.FileStructures().size, 0u);
            EXPECT_EQ(read.modelFile.ProductOccurences().size, 0u);
        }
        RkInfoFastCheck check(RkString(c.path.c_str()));
        // The return value only says no; the cause is in Status.
        EXPECT_EQ(PrcReaderFastCheck(&check), -1);
        EXPECT_EQ(check.Status, -1002);
    }
    EXPECT_EQ(readerprobe::Events(), Strings{});
}

TEST_F(ReadEntryTest, AFileNoReaderTakesIsNotOfTheSpecifiedType) {
    // The ending is that of a PRC file but the content is refused by the fast check, so the
    // extension alone is not enough to choose the reader.
    const std::string text = Fixture("host/text.prc");
    Read read;
    EXPECT_EQ(read.Run(text), -1003);
    EXPECT_EQ(read.status, 2u);
    EXPECT_EQ(read.log.LoadStatus, -1003);
    // Only the code is logged; unlike for a file that cannot be opened, there is no failure entry.
    EXPECT_EQ(read.log.Failure.What, RkReadFailure::kNoFailure);
    EXPECT_EQ(read.modelFile.ProductOccurences().size, 0u);
    RkInfoFastCheck check(RkString(text.c_str()));
    EXPECT_EQ(PrcReaderFastCheck(&check), -1);
    EXPECT_EQ(check.Status, -1003);
}

TEST(ReadStatusMessages, GiveTheTextsOfTheirCodes) {
    EXPECT_EQ(std::u16string(GetReadStatusMessage(-1002)), u"System error (file existence, access rights...)\n");
    EXPECT_EQ(std::u16string(GetReadStatusMessage(-1003)), u"The file is not of specified type\n");
    EXPECT_EQ(std::u16string(GetReadStatusMessage(-1007)), u"Version not supported\n");
    EXPECT_EQ(std::u16string(GetReadStatusMessage(-1001)), u"Reader was not properly initialized\n");
    // Codes without a text give an empty string and not a null pointer, from which std::u16string
    // could not be built.
    EXPECT_EQ(std::u16string(GetReadStatusMessage(5)), u"");
    EXPECT_EQ(std::u16string(GetReadStatusMessage(0)), u"");
}

namespace {

// Counts the payloads destroyed; the test sets it back to 0 before it starts.
int payloadsDeleted = 0;

// A payload that reports its own end, so that the test can tell a shared payload from a leaked
// one.
struct CountedPayload : RkFastCheckPayload {
    ~CountedPayload() override { ++payloadsDeleted; }
};

}  // namespace

TEST(FastCheckRecord, AssignedRecordsShareOnePayload) {
    payloadsDeleted = 0;
    {
        // Both records live in this block, so that the count can be read after they are gone.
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
        // The status of the empty record is taken over, -1001, but its missing payload does not
        // displace the one in b.
        b.CopyFrom(empty);
        EXPECT_NE(b.Payload.GetPointer(), nullptr);
        EXPECT_EQ(b.Status, -1001);
    }
    // Exactly one: 0 would mean a leak, 2 a payload destroyed twice.
    EXPECT_EQ(payloadsDeleted, 1);
}

// The bit behind SetFlag1 is inverted: false sets it and true clears it. So the first three calls
// give 1 + 2 + 4 = 7, and taking away 1 and 4 leaves 2.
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

namespace {

// The face count of every B-rep model of the model's parts, occurrence by
// occurrence (a B-rep model without body counts -1).
std::vector<std::int64_t> BrepFaces(RkModelFile& model) {
    // Walks the trees with a stack instead of recursion. Occurrences come off the back, so the
    // last root is visited first; two lists can be compared because equal trees are walked in the
    // same order.
    std::vector<std::int64_t> faces;
    std::vector<RkProductOccurence*> open;
    for (std::uint32_t i = 0; i < model.ProductOccurences().size; ++i) {
        open.push_back(model.ProductOccurences().data[i].GetPointer());
    }
    while (!open.empty()) {
        RkProductOccurence* const occurrence = open.back();
        open.pop_back();
        for (std::uint32_t i = 0; i < occurrence->Sons().size; ++i) {
            open.push_back(occurrence->Sons().data[i].GetPointer());
        }
        const RkPartDefinition* const part = occurrence->GetPartDefinition();
        // An occurrence without a part is skipped by the null check, which has to come before the
        // use of part.
        for (std::uint32_t i = 0; part != nullptr && i < part->RepresentationItems().size; ++i) {
            const auto* brep = dynamic_cast<const RkBrepModel*>(part->RepresentationItems().data[i].GetPointer());
            if (brep != nullptr) {
                faces.push_back(brep->GetBrepData() != nullptr ? brep->GetBrepData()->FaceCount() : -1);
            }
        }
    }
    return faces;
}

}  // namespace

// The default read keeps the exact model: every B-rep model keeps the faces
// a plain read of the file gives, and a save of that read writes them.
TEST_F(ReadEntryTest, ADefaultPrcReadKeepsEveryBrepBodysFacesAndSavesThem) {
    for (const char* name : {"prc/brep_analytic.prc", "prc/brep_compressed.prc"}) {
        SCOPED_TRACE(name);
        // The reference: the same file loaded without going through the read entry.
        RkgCountedPtr<RkModelFile> plain(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(Fixture(name).c_str(), *plain).result, 1u);
        // Taken before the model is cleared, since the walk starts at its occurrences.
        const std::vector<std::int64_t> expected = BrepFaces(*plain);
        plain->ClearProductOccurences();
        // With an empty list, or with counts of 0 or -1, the comparisons below could pass although
        // no faces were kept.
        ASSERT_FALSE(expected.empty());
        for (const std::int64_t count : expected) {
            EXPECT_GT(count, 0);
        }

        Read read;
        ASSERT_EQ(read.Run(Fixture(name)), 0);
        ASSERT_EQ(read.status, 1u);
        EXPECT_EQ(BrepFaces(read.modelFile), expected);
        // The tessellation the read makes after it goes beside the B-rep.
        const RkPartDefinition* const part = read.modelFile.ProductOccurences().data[0]->GetPartDefinition();
        ASSERT_NE(part, nullptr);
        ASSERT_NE(part->GetTessellation(), nullptr);
        // The count is that of the whole file, so this holds while the B-rep models sit in the
        // part of the first root.
        EXPECT_EQ(part->GetTessellation()->Results().size, expected.size());

        const std::string saved = tree.Path("default_read_saved.prc");
        ASSERT_EQ(palvex::test::SavePrc(read.modelFile, saved.c_str()), 0u);
        // The trees of the read go before the saved file is loaded, so the counts that follow come
        // from the file.
        read.modelFile.ClearProductOccurences();
        RkgCountedPtr<RkModelFile> back(new RkModelFile());
        ASSERT_EQ(palvex::test::LoadPrc(saved.c_str(), *back).result, 1u);
        EXPECT_EQ(BrepFaces(*back), expected);
        back->ClearProductOccurences();
        // The second round saves to the same path, so the old file is removed; otherwise a save
        // that wrote nothing could be mistaken for a good one.
        std::filesystem::remove(saved);
    }
}
