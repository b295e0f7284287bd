/*
 * These tests check how reader handlers are registered, found and filled with the functions of
 * their modules. A session registers the handlers with default functions; Load then looks one up
 * by name, brings in its module, runs the callback if one is set and calls the module's entry,
 * which fills the function slots. The readerprobe events record these steps, so the tests can
 * check their order as well as their result. A failed load gives the shared null handler and not a
 * null pointer, which is why many checks compare with NullReaderHandler. Ending the session
 * empties the registry, but loaded modules stay for the next one.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/ReaderProbe.h"
#include "plugins/readers/ReaderRegistry.h"
#include "model/options/RkInfoFastCheck.h"
#include "plugins/readers/RkReaderHandler.h"
#include "plugins/readers/PrcReaderFunctions.h"
#include "streaming/RkPrcFastCheck.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"

namespace {

struct Row {
    const char* name;
    const char* moduleFile;
    std::uint32_t type;
};

// The registration order, written out independently of the library's table.
constexpr std::array<Row, 36> kRows{{
    {"Catvek", "catvek30.dll", 2},       {"Cv5vek", "cv5vek30.dll", 3},     {"Cvvek", "cvvek30.dll", 4},
    {"Eucvek", "eucvek30.dll", 7},       {"Ideasvek", "ideasvek30.dll", 19}, {"Igevek", "igevek30.dll", 9},
    {"Jtvek", "jtvek30.dll", 20},        {"Proevek", "provek30.dll", 16},   {"Satvek", "satvek31.dll", 15},
    {"Setvek", "setvek30.dll", 17},      {"Stepvek", "stepvek30.dll", 18},  {"Stlvek", "stlvek30.dll", 12},
    {"Ugvek", "ugvek30.dll", 5},         {"Univek", "univek30.dll", 10},    {"Vdavek", "vdavek30.dll", 11},
    {"Wrlvek", "wrlvek30.dll", 13},      {"Xtvek", "xtvek30.dll", 6},       {"RWncvek", "rwncvek30.dll", 21},
    {"Slwvek", "slwvek30.dll", 22},      {"Cgrvek", "cgrvek30.dll", 23},    {"Xvlvek", "xvlvek30.dll", 25},
    {"Prcvek", "Palvex.dll", 24},        {"Hpglvek", "hpglvek30.dll", 26},  {"Topvek", "topvek30.dll", 27},
    {"Dxfvek", "dxfvek30.dll", 14},      {"Sdvek", "sdvek30.dll", 28},      {"R3dxmlvek", "r3dxmlvek30.dll", 29},
    {"Invvek", "invvek30.dll", 30},      {"Pdfvek", "pdfvek30.dll", 32},    {"u3dvek", "u3dvek30.dll", 33},
    {"Sevek", "sevek30.dll", 37},        {"Ifcvek", "stepvek30.dll", 34},   {"r3dsvek", "dccvek30.dll", 41},
    {"Objvek", "dccvek30.dll", 38},      {"Daevek", "dccvek30.dll", 40},    {"Kmzvek", "dccvek30.dll", 39},
}};

using palvex::test::Utf8;

RkReaderHandler* Load(const char* name) { return GetLoadedReaderHandler(RkString(name), RkString(u"")); }

// The slots are compared as pointers, so this tells whether a module has put in functions of its
// own without calling any of them.
bool HasDefaultSlots(const RkReaderHandler& handler) {
    return handler.FastCheck == DefaultReaderFunctions.FastCheck &&
           handler.SetPrintFunctions == DefaultReaderFunctions.SetPrintFunctions &&
           handler.LoadFile == DefaultReaderFunctions.LoadFile &&
           handler.ReaderFunction4 == DefaultReaderFunctions.ReaderFunction4 &&
           handler.ReaderFunction5 == DefaultReaderFunctions.ReaderFunction5;
}

// Writes into the same event list as the module probes, so the callback's place among the load
// steps can be read from it: type 38 gives "callback 38".
void RecordCallback(std::uint32_t readerType) { readerprobe::Record("callback " + std::to_string(readerType)); }

class ReaderRegistryTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Clearing comes after the session has started, so each test sees only the events that it
        // causes itself.
        readerprobe::Clear();
    }
    void TearDown() override {
        // Without this, a callback set by one test could still be in place when the next one loads
        // a reader.
        SetReaderLoadCallback(nullptr);
        SessionTest::TearDown();
    }
};

void ExpectRegisteredInOrderWithDefaultSlots() {
    const RkgArray<RkReaderHandler*>& registry = ReaderRegistry();
    // The sizes must agree before the loop indexes the registry by table position. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_EQ(registry.size, kRows.size());
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const RkReaderHandler& handler = *registry[static_cast<std::int32_t>(i)];
        SCOPED_TRACE(kRows[i].name);
        EXPECT_EQ(Utf8(handler.Data.Name), kRows[i].name);
        EXPECT_EQ(Utf8(handler.Data.ModuleFile), kRows[i].moduleFile);
        EXPECT_EQ(handler.Data.ReaderType, kRows[i].type);
        EXPECT_TRUE(handler.Data.MessageModule.IsEmpty());
        EXPECT_TRUE(HasDefaultSlots(handler));
    }
}

}  // namespace

TEST_F(ReaderRegistryTest, RegistersTheThirtySixReadersInTheirOrder) {
    ExpectRegisteredInOrderWithDefaultSlots();
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        // The first handler of a type is the one in the table's position.
        EXPECT_EQ(FindReaderHandlerByType(kRows[i].type), ReaderRegistry()[static_cast<std::int32_t>(i)]);
    }
    ASSERT_NE(NullReaderHandler, nullptr);
    EXPECT_TRUE(NullReaderHandler->Data.Name.IsEmpty());
    EXPECT_EQ(NullReaderHandler->Data.ReaderType, 0u);
    EXPECT_TRUE(HasDefaultSlots(*NullReaderHandler));
    // The null handler is kept apart from the registry, so going through the registered readers
    // never meets it.
    EXPECT_EQ(ReaderRegistry().Find(NullReaderHandler), -1);
}

TEST_F(ReaderRegistryTest, TypesOfNoReaderGiveTheNullHandler) {
    // These are the gaps in the table's numbers (1, 8, 31, 35 and 36) and the values just outside
    // its range, 0 and 42.
    for (const std::uint32_t type : {0u, 1u, 8u, 31u, 35u, 36u, 42u}) {
        EXPECT_EQ(FindReaderHandlerByType(type), NullReaderHandler) << type;
    }
    // This handler shares its module file with Stepvek, type 18. The search must go by type, since
    // the file name would not tell the two apart.
    const RkReaderHandler* const ifc = FindReaderHandlerByType(34);
    EXPECT_EQ(Utf8(ifc->Data.Name), "Ifcvek");
    EXPECT_EQ(Utf8(ifc->Data.ModuleFile), "stepvek30.dll");
}

TEST_F(ReaderRegistryTest, LoadsEveryReaderWhoseModuleAndEntryAnswer) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        RkReaderHandler* const handler = Load(row.name);
        const std::string name = row.name;
        if (name == "Cv5vek" || name == "r3dsvek" || name == "Kmzvek") {
            // No module functions can be had for these three, so they give the null handler, which
            // itself does not count as loaded.
            EXPECT_EQ(handler, NullReaderHandler);
            EXPECT_FALSE(IsReaderHandlerLoaded(handler));
        } else if (name == "Daevek") {
            // The entry of this reader succeeds and replaces LoadFile, so the handler is returned.
            // It is still not loaded, because that takes all three of the fast check, print and
            // load functions.
            ASSERT_EQ(handler, FindReaderHandlerByType(40));
            EXPECT_FALSE(IsReaderHandlerLoaded(handler));
            EXPECT_NE(handler->LoadFile, DefaultReaderFunctions.LoadFile);
        } else {
            ASSERT_EQ(handler, FindReaderHandlerByType(row.type));
            EXPECT_TRUE(IsReaderHandlerLoaded(handler));
        }
    }
    // After all the failed loads the shared null handler must be unchanged; a write into it would
    // show up for every later failure.
    EXPECT_TRUE(HasDefaultSlots(*NullReaderHandler));
}

TEST_F(ReaderRegistryTest, NamesCompareCaseSensitivelyAndSharedModulesLoadOnce) {
    EXPECT_EQ(Load("catvek"), NullReaderHandler);
    // The wrong case fails at the name lookup, before the module is touched.
    EXPECT_EQ(readerprobe::InitialisersSinceClear("catvek30"), 0);

    EXPECT_EQ(Load("Objvek"), FindReaderHandlerByType(38));
    EXPECT_EQ(Load("Daevek"), FindReaderHandlerByType(40));
    // Both readers live in one module. It is initialised once, while each reader's own entry runs
    // separately.
    EXPECT_EQ(readerprobe::InitialiserCount("dccvek30"), 1);
    EXPECT_EQ(readerprobe::Events(),
              readerprobe::Expected({"init dccvek30", "entry ObjvekLoadFunctions", "entry DaevekLoadFunctions"}));
}

TEST_F(ReaderRegistryTest, CallbackRunsBetweenTheModuleLoadAndItsEntry) {
    SetReaderLoadCallback(&RecordCallback);
    Load("Objvek");
    Load("Daevek");
    // This load fails without leaving an event: the callback is not run when the module does not
    // load.
    EXPECT_EQ(Load("Cv5vek"), NullReaderHandler);
    EXPECT_EQ(readerprobe::Events(), readerprobe::Expected({"init dccvek30", "callback 38", "entry ObjvekLoadFunctions",
                                                            "callback 40", "entry DaevekLoadFunctions"}));

    SetReaderLoadCallback(nullptr);
    readerprobe::Clear();
    // With the module already present and the callback removed, only the entry is left. It runs
    // again on each load, even for a reader that is already filled.
    Load("Objvek");
    EXPECT_EQ(readerprobe::Events(), std::vector<std::string>{"entry ObjvekLoadFunctions"});
}

TEST_F(ReaderRegistryTest, ThePrcReaderIsFilledInProcessFromTheLibraryItself) {
    RkReaderHandler* const prc = FindReaderHandlerByType(24);
    // True even before the load, while registration has left this handler with default slots. Type
    // 24 therefore counts as loaded without the comparison that decides for other readers.
    EXPECT_TRUE(IsReaderHandlerLoaded(prc));
    SetReaderLoadCallback(&RecordCallback);
    ASSERT_EQ(Load("Prcvek"), prc);
    // No module initialiser and no probe entry appear, only the callback, because the functions
    // come from the library.
    EXPECT_EQ(readerprobe::Events(), std::vector<std::string>{"callback 24"});
    EXPECT_EQ(prc->FastCheck, &PrcReaderFastCheck);
    EXPECT_EQ(prc->SetPrintFunctions, &PrcSetPrintFunctions);
    EXPECT_EQ(prc->LoadFile, &PrcLoadFile);
    EXPECT_EQ(prc->ReaderFunction4, DefaultReaderFunctions.ReaderFunction4);
    EXPECT_TRUE(IsReaderHandlerLoaded(prc));

    // The slot is the library's own fast check: a missing file is refused
    // with the status the check gives it directly.
    RkInfoFastCheck record(RkString("no-such-file.prc"));
    // Status starts at 0 so that the nonzero value checked below can only come from the fast
    // check.
    record.Status = 0;
    EXPECT_EQ(prc->FastCheck(&record), -1);
    RkInfoFastCheck direct(RkString("no-such-file.prc"));
    EXPECT_EQ(PrcReaderFastCheck(&direct), -1);
    EXPECT_EQ(record.Status, direct.Status);
    EXPECT_NE(record.Status, 0);
    EXPECT_EQ(PrcLoadFunctions(nullptr), -2);
}

TEST_F(ReaderRegistryTest, AFailingEntryLeavesTheDefaultSlots) {
    RkReaderHandler* const r3ds = FindReaderHandlerByType(41);
    EXPECT_EQ(Load("r3dsvek"), NullReaderHandler);
    // The module loaded and the entry was reached, so the failure comes from the entry itself and
    // not from an earlier step.
    EXPECT_EQ(readerprobe::Events().back(), "entry r3dsvekLoadFunctions");
    EXPECT_TRUE(HasDefaultSlots(*r3ds));
    RkInfoFastCheck record(RkString("x.3ds"));
    // The slot still holds a callable function after the failure; the default one answers -1.
    EXPECT_EQ(r3ds->FastCheck(&record), -1);
}

TEST_F(ReaderRegistryTest, ANewSessionRegistersAgainAndFindsLoadedModules) {
    ASSERT_TRUE(IsReaderHandlerLoaded(Load("Stepvek")));
    // The handlers and the null handler belong to the session. Pointers to them from before this
    // call must not be used afterwards; they have to be looked up again.
    EndSession();
    EXPECT_EQ(ReaderRegistry().size, 0u);
    EXPECT_EQ(NullReaderHandler, nullptr);
    ASSERT_EQ(StartSession(0, nullptr), 0u);

    ExpectRegisteredInOrderWithDefaultSlots();
    // The new handler starts with default slots, so it needs its own load although the module is
    // already there. The count of 1 below shows that the initialiser did not run again.
    EXPECT_TRUE(IsReaderHandlerLoaded(Load("Stepvek")));
    EXPECT_EQ(readerprobe::InitialiserCount("stepvek30"), 1);
}

TEST(ReaderHandler, LoadedMeansFastCheckPrintAndLoadFunctionsAreTheModules) {
    RkReaderHandler handler(RkString(u"R"), RkString(u"r.dll"), RkString(u""), 7);
    // Lambdas without captures convert to plain function pointers, which the slots hold. They only
    // need to differ from the defaults and are not called here.
    const auto check = [](RkInfoFastCheck*) -> std::int32_t { return 0; };
    const auto print = [](const RkOutputFunctions*) -> std::int32_t { return 0; };
    const auto load = [](RkInfoLoadFile*, RkModelFile*) -> std::int32_t { return 0; };
    struct Case {
        bool fastCheck, print, load, loaded;
    };
    // Each of the last three cases leaves out one function, and one missing function is enough for
    // "not loaded". ReaderFunction4 and ReaderFunction5 stay at their defaults throughout, so the
    // first case shows that they don't count.
    for (const Case c : {Case{true, true, true, true}, Case{false, true, true, false}, Case{true, false, true, false},
                         Case{true, true, false, false}}) {
        // Puts the defaults back, so a function set in one case does not carry over to the next.
        ResetReaderFunctions(&handler);
        if (c.fastCheck) handler.FastCheck = check;
        if (c.print) handler.SetPrintFunctions = print;
        if (c.load) handler.LoadFile = load;
        EXPECT_EQ(IsReaderHandlerLoaded(&handler), c.loaded);
    }
    // A handler whose module was never loaded has an entry function all the same; it answers -2.
    EXPECT_EQ(handler.LoadFunctions(nullptr), -2);
    EXPECT_FALSE(IsReaderHandlerLoaded(nullptr));
}
