// The feature modules: the handler registry across sessions, the loading of
// a module's feature entry, the binding of features to the current handler,
// and the handler record as a module built elsewhere sees it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/FeatureProbe.h"
#include "modules/ReaderProbe.h"
#include "geometry/RkPoint.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "legacy/FeatureFunctionsHandlers.h"
#include "legacy/RkFeatureFunctionsHandler.h"
#include "model/RkModelFile.h"
#include "model/logs/RkReadLogManager.h"
#include "model/options/RkReadParameters.h"
#include "plugins/readers/ReadFileWithReader.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/FeatureModuleState.h"
#include "session/RkStepSession.h"
#include "support/RkStringText.h"
#include "support/TempTree.h"

namespace {

using palvex::detail::CurrentFeatureFunctionsHandler;
using palvex::detail::GenericFeatureFunctionsHandler;
using palvex::test::Utf8;

// The probe notes pointers as integers, so handlers and features are turned into the same form for
// comparison.
std::uintptr_t Address(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

// Counts exact matches since the last Clear. The whole text of an event must be given, including
// any name it carries, as in "loadfile Proevek".
std::size_t Count(const std::string& event) {
    const auto& events = readerprobe::Events();
    return static_cast<std::size_t>(std::count(events.begin(), events.end(), event));
}

// What the entry's hook saw: whether its handler was current, and the
// handler of a feature made inside the entry.
struct EntrySight {
    bool handlerCurrent = false;
    RkFeatureFunctionsHandler* featureHandler = nullptr;
};
// The hook is a plain function pointer that receives nothing but the handler, so what it sees has
// to be left in a global. SetUp resets it for each test.
EntrySight entrySight;

// Runs while the module's entry is still at work. The feature lives only for this call; its
// handler pointer is kept, which is enough to tell what a feature made by the module itself would
// be bound to.
void SeeEntry(void* handler) {
    entrySight.handlerCurrent = CurrentFeatureFunctionsHandler() == handler;
    const RkgCountedPtr<RkFeature> feature(new RkFeature());
    entrySight.featureHandler = feature->FunctionsHandler;
}

class FeatureModulesTest : public ::testing::Test {
protected:
    // The probe is cleared and set up before the session starts, so anything the start loads is
    // counted. That is what lets a test claim that no module was initialised.
    void SetUp() override {
        readerprobe::Clear();
        featureprobe_set_entry_mode(FEATUREPROBE_FILL_ALL);
        featureprobe_set_kind(0, -1);
        featureprobe_set_entry_hook(&SeeEntry);
        entrySight = EntrySight{};
        ASSERT_EQ(StartSession(0, nullptr), 0u);
    }
    // The session ends first, with the hook still in place, and the hook is then removed so that
    // it cannot fire in later tests. A test that ends the session itself starts another, so there
    // is one to end here.
    void TearDown() override {
        EndSession();
        featureprobe_set_entry_hook(nullptr);
    }

    // The handlers keep their order of registration: 0 is Proevek, 1 is Cv5vek and 2 is Ugvek. The
    // first test checks this order, and the indices used elsewhere depend on it.
    static RkFeatureFunctionsHandler* Proevek() { return FeatureFunctionsHandlers()[0]; }
    // The call does more than look up a name: on success the handler becomes current, and on
    // failure the generic one does and is answered. Features made afterwards are bound
    // accordingly.
    static RkFeatureFunctionsHandler* Load(const char* name) {
        return GetLoadedFeatureFunctionsHandler(RkString(name), RkString("proevek.msg"));
    }
};

TEST_F(FeatureModulesTest, TheSessionStartRegistersTheThreeModuleHandlersAndLoadsNone) {
    struct Row {
        const char* name;
        std::uint32_t readerType;
        const char* moduleFile;
    };
    const Row rows[] = {{"Proevek", 16, "provek30.dll"}, {"Cv5vek", 3, "cv5vek30.dll"}, {"Ugvek", 5, "ugvek30.dll"}};
    const RkgArray<RkFeatureFunctionsHandler*>& registry = FeatureFunctionsHandlers();
    ASSERT_EQ(registry.size, 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        RkFeatureFunctionsHandler* const handler = registry[static_cast<std::int32_t>(i)];
        EXPECT_EQ(Utf8(handler->ReaderData.Name), rows[i].name);
        EXPECT_EQ(Utf8(handler->ReaderData.ModuleFile), rows[i].moduleFile);
        EXPECT_EQ(handler->Module.ReaderType, rows[i].readerType);
        // The type is kept in the Module part of the record; the field of the same name in
        // ReaderData stays 0 for these handlers.
        EXPECT_EQ(handler->ReaderData.ReaderType, 0u);
        EXPECT_FALSE(handler->IsLoaded());
        EXPECT_EQ(handler->Module.ModuleContext, nullptr);
        EXPECT_EQ(handler->Block(), nullptr);
        EXPECT_EQ(GetFeatureFunctionsHandler(rows[i].readerType), handler);
    }
    ASSERT_NE(GenericFeatureFunctionsHandler(), nullptr);
    EXPECT_EQ(CurrentFeatureFunctionsHandler(), GenericFeatureFunctionsHandler());
    EXPECT_EQ(GenericFeatureFunctionsHandler()->Module.ReaderType, 0u);
    // No module handler has type 2, so the lookup falls back to the generic handler instead of
    // answering null.
    EXPECT_EQ(GetFeatureFunctionsHandler(2), GenericFeatureFunctionsHandler());
    EXPECT_EQ(readerprobe::InitialisersSinceClear("provek30"), 0);
    EXPECT_EQ(readerprobe::InitialisersSinceClear("ugvek30"), 0);
}

TEST_F(FeatureModulesTest, ALoadedProevekModuleBecomesCurrentWithItsMessageFile) {
    RkFeatureFunctionsHandler* const proevek = Load("Proevek");
    ASSERT_EQ(proevek, Proevek());
    EXPECT_EQ(CurrentFeatureFunctionsHandler(), proevek);
    EXPECT_TRUE(proevek->IsLoaded());
    EXPECT_EQ(Utf8(proevek->ReaderData.MessageModule), "proevek.msg");
    EXPECT_NE(proevek->Block(), nullptr);
    EXPECT_NE(proevek->ReleaseSession(), nullptr);
    // The entry is given the handler itself and fills that object's table in place.
    EXPECT_EQ(readerprobe::Noted("feature entry"), Address(proevek));
    EXPECT_TRUE(entrySight.handlerCurrent);
    // The handler has to be current before the entry is called, not just after it succeeds, or
    // features made inside the entry would be bound to the previous one.
    EXPECT_EQ(entrySight.featureHandler, proevek);
    // A feature made after the load is bound to it as well.
    const RkgCountedPtr<RkFeature> after(new RkFeature());
    EXPECT_EQ(after->FunctionsHandler, proevek);
    EXPECT_EQ(GetUsableHandler(after->FunctionsHandler, nullptr), proevek);
}

// Each row first loads Proevek, so the generic handler being current afterwards is a change made
// by the failed call and not what was there from the start.
TEST_F(FeatureModulesTest, ModulesThatCannotLoadLeaveTheGenericHandlerCurrent) {
    struct Row {
        const char* name;
        std::int32_t mode;
        const char* why;
    };
    const Row rows[] = {{"proevek", FEATUREPROBE_FILL_ALL, "the name differs in case"},
                        {"Ugvek", FEATUREPROBE_FILL_ALL, "its module has no feature entry"},
                        {"Cv5vek", FEATUREPROBE_FILL_ALL, "its module is missing"},
                        {"Nobody", FEATUREPROBE_FILL_ALL, "no handler has the name"},
                        {"Proevek", FEATUREPROBE_ANSWER_FIVE, "its entry answers 5"}};
    for (const Row& row : rows) {
        // A loaded module is current before each call.
        featureprobe_set_entry_mode(FEATUREPROBE_FILL_ALL);
        ASSERT_EQ(Load("Proevek"), Proevek());
        // The mode is set after the successful load, because it governs the next call of the
        // entry. In the last row the same module loads first and then fails with 5.
        featureprobe_set_entry_mode(row.mode);
        EXPECT_EQ(Load(row.name), GenericFeatureFunctionsHandler()) << row.why;
        EXPECT_EQ(CurrentFeatureFunctionsHandler(), GenericFeatureFunctionsHandler()) << row.why;
        const RkgCountedPtr<RkFeature> feature(new RkFeature());
        EXPECT_EQ(feature->FunctionsHandler, GenericFeatureFunctionsHandler()) << row.why;
    }
    // Ugvek's module exists (its reader loaded it) but gives no entry.
    EXPECT_FALSE(FeatureFunctionsHandlers()[2]->IsLoaded());
}

// LoadFunctions answers 0xFFFFFFFF whether the module is missing, has no entry or fails in it.
// InitFunctions, given null, answers 0xFFFFFFFE, on the base class as well as on the module
// handlers.
TEST_F(FeatureModulesTest, EntryAndModuleFailuresAnswerTheirOwnCodes) {
    RkFeatureFunctionsHandler* const cv5vek = FeatureFunctionsHandlers()[1];
    RkFeatureFunctionsHandler* const ugvek = FeatureFunctionsHandlers()[2];
    EXPECT_EQ(cv5vek->LoadFunctions(), 0xFFFFFFFFu);
    EXPECT_EQ(ugvek->LoadFunctions(), 0xFFFFFFFFu);
    EXPECT_EQ(ugvek->InitFunctions(nullptr), 0xFFFFFFFEu);
    EXPECT_EQ(Proevek()->InitFunctions(nullptr), 0xFFFFFFFEu);
    RkFeatureFunctionsHandler base;
    EXPECT_EQ(base.InitFunctions(nullptr), 0xFFFFFFFEu);
    // A handler of any other module file never loads one.
    RkFeatureFunctionsHandler other(RkString("Proevek"), RkString("catvek30.dll"), RkString(), 16);
    // The name and the type are those of Proevek and only the file differs, so it is the module
    // file that decides whether anything is loaded.
    EXPECT_EQ(other.LoadFunctions(), 0xFFFFFFFFu);
    EXPECT_EQ(readerprobe::InitialisersSinceClear("catvek30"), 0);

    // A failed entry leaves the handler that was current before it.
    EXPECT_EQ(CurrentFeatureFunctionsHandler(), GenericFeatureFunctionsHandler());
    featureprobe_set_entry_mode(FEATUREPROBE_ANSWER_FIVE);
    EXPECT_EQ(Proevek()->LoadFunctions(), 0xFFFFFFFFu);
    // The handler was current while its entry ran, although the entry then failed. The next check
    // shows that this was undone.
    EXPECT_TRUE(entrySight.handlerCurrent);
    EXPECT_EQ(CurrentFeatureFunctionsHandler(), GenericFeatureFunctionsHandler());
}

// The entry reports success here, so Load answers the Proevek handler and not the generic one.
// IsLoaded still says no, since it wants all of the first four slots. A handler from Load must
// therefore be tested before use, as GetUsableHandler does by answering null.
TEST_F(FeatureModulesTest, AModuleFillingThreeOfTheFirstFourSlotsIsNotLoaded) {
    featureprobe_set_entry_mode(FEATUREPROBE_THREE_SLOTS);
    RkFeatureFunctionsHandler* const proevek = Load("Proevek");
    EXPECT_EQ(proevek, Proevek());
    EXPECT_FALSE(proevek->IsLoaded());
    EXPECT_EQ(proevek->Block(), nullptr);
    EXPECT_EQ(GetUsableHandler(proevek, nullptr), nullptr);
    // A full load afterwards resets and refills the table.
    featureprobe_set_entry_mode(FEATUREPROBE_FILL_ALL);
    EXPECT_EQ(proevek->LoadFunctions(), 0u);
    EXPECT_TRUE(proevek->IsLoaded());
}

TEST_F(FeatureModulesTest, TheSessionEndReleasesTheModuleOnceAndKeepsTheHandlers) {
    RkFeatureFunctionsHandler* const proevek = Load("Proevek");
    ASSERT_TRUE(proevek->IsLoaded());
    // The context is read before the session ends, because the release clears it from the handler
    // and it is needed to check what was released.
    void* const context = proevek->Module.ModuleContext;
    ASSERT_NE(context, nullptr);
    const RkgCountedPtr<RkFeature> kept(new RkFeature());
    ASSERT_EQ(kept->FunctionsHandler, proevek);

    EndSession();
    EXPECT_EQ(Count("release"), 1u);
    EXPECT_EQ(readerprobe::Noted("release"), Address(context));
    EXPECT_EQ(FeatureFunctionsHandlers().size, 0u);
    EXPECT_EQ(CurrentFeatureFunctionsHandler(), nullptr);
    // The feature kept past its session meets the defaults, not freed memory.
    EXPECT_EQ(kept->FunctionsHandler, proevek);
    EXPECT_FALSE(kept->FunctionsHandler->IsLoaded());
    EXPECT_EQ(kept->FunctionsHandler->Module.ModuleContext, nullptr);
    EXPECT_EQ(kept->FunctionsHandler->Module.ReleaseFunction, nullptr);
    EXPECT_EQ(kept->FunctionsHandler->Block(), nullptr);

    ASSERT_EQ(StartSession(0, nullptr), 0u);
    // The new session registers the same object again and not a new one, so the pointer in the
    // kept feature stays valid, but the module is not loaded until it is asked for.
    EXPECT_EQ(Proevek(), proevek);
    EXPECT_EQ(proevek->Module.ModuleContext, nullptr);
    EXPECT_FALSE(kept->FunctionsHandler->IsLoaded());
    // Starting anew must not release the old context again, so the count from the first end stays
    // at 1.
    EXPECT_EQ(Count("release"), 1u);
}

TEST_F(FeatureModulesTest, AFeatureMadeDuringAProevekReadIsBoundToProevek) {
    palvex::test::TempTree tree;
    ASSERT_TRUE(tree.IsValid());
    const std::string path = tree.WriteFile("part.prt", "FAKE Proevek\nFEATURE\n");
    RkReadParameters parameters;
    RkModelFile modelFile;
    RkReadLogManager log;
    RkFileStructureList structures;
    // Read by the reader's type, as a caller that knows it.
    std::uint32_t readerType = 16;
    std::uint32_t status = 0;
    std::uint32_t callerValue = 0;
    ReadFileWithReader(parameters, nullptr, modelFile, log, 0, RkString(path.c_str()), &callerValue, 0, true,
                       structures, readerType, status, true, true);
    EXPECT_EQ(Count("loadfile Proevek"), 1u);
    // Both values were noted while the file was being loaded: the current handler, and the one a
    // feature made there was bound to. The read has to load the feature module before the reader
    // starts on the file.
    EXPECT_EQ(readerprobe::Noted("loadCurrentHandler"), Address(Proevek()));
    EXPECT_EQ(readerprobe::Noted("loadFeatureHandler"), Address(Proevek()));
}

// A separately built module writes through these offsets, so moving a field breaks it without a
// compile error. The values fit 8-byte pointers: the type at 48 is padded to put the context at
// 56, and eight slots from 72 end at 72 + 8 * 8 = 136, the full size.
TEST(FeatureHandlerRecord, TheModuleFieldsSitWhereTheModuleWritesThem) {
    RkFeatureFunctionsHandler handler;
    const auto base = reinterpret_cast<const unsigned char*>(&handler);
    const auto at = [base](const void* field) { return reinterpret_cast<const unsigned char*>(field) - base; };
    EXPECT_EQ(sizeof(RkFeatureFunctionsHandler), 136u);
    EXPECT_EQ(at(&handler.ReaderData), 8);
    EXPECT_EQ(at(&handler.Module.ReaderType), 48);
    EXPECT_EQ(at(&handler.Module.ModuleContext), 56);
    EXPECT_EQ(at(&handler.Module.ReleaseFunction), 64);
    EXPECT_EQ(at(&handler.Module.Functions[0]), 72);
    EXPECT_EQ(at(&handler.Module.Functions[7]), 128);
    // A reset table: the four defaults, then null.
    EXPECT_FALSE(handler.IsLoaded());
    for (std::uint32_t slot = 4; slot < 8; ++slot) {
        EXPECT_EQ(handler.Module.Functions[slot], nullptr) << slot;
    }
    // The defaults can be called with null, and their answers, 0xFFFFFFFF and -1, are the ones
    // that stand for no value and no kind.
    EXPECT_EQ(handler.ValueFunction()(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(handler.KindFunction()(nullptr), -1);
}

}  // namespace

namespace {

// A feature bound to a loaded Proevek module, with geometry so that the
// module's value is asked.
class FeatureModuleCallsTest : public FeatureModulesTest {
protected:
    // The order matters. The base starts the session, the load makes Proevek current, and only
    // then is the feature made, since it takes its handler when it is constructed.
    void SetUp() override {
        FeatureModulesTest::SetUp();
        ASSERT_EQ(Load("Proevek"), Proevek());
        feature = RkgCountedPtr<RkFeature>(new RkFeature());
        feature->AdoptGeometry(new RkPoint(Point3{0, 0, 0}));
    }
    // Released with the fixture, after TearDown has ended the session, so it outlives the loaded
    // module and relies on the handler staying in place.
    RkgCountedPtr<RkFeature> feature;
};

// Kinds 2 and 4 satisfy the first test, 3 and 4 the second, so 4 satisfies both. With status 7 the
// kind 4 is disregarded, as only status 0 counts as an answer.
TEST_F(FeatureModuleCallsTest, TheModulesKindDrivesTheKindTests) {
    struct Row {
        std::int32_t status;
        std::int32_t kind;
        bool kind2Or4;
        bool faceResult;
    };
    // Kind -1 is left untouched by the module.
    const Row rows[] = {{0, 2, true, false},  {0, 3, false, true},  {0, 4, true, true},
                        {0, -1, false, false}, {7, 4, false, false}, {0, 1, false, false}};
    for (const Row& row : rows) {
        featureprobe_set_kind(row.status, row.kind);
        EXPECT_EQ(feature->IsKind2Or4(), row.kind2Or4) << row.status << " " << row.kind;
        EXPECT_EQ(feature->HasFaceResult(), row.faceResult) << row.status << " " << row.kind;
    }
    // Six rows with two tests each make 12 queries: the kind is asked anew every time and not
    // remembered, so a changed answer takes effect at once.
    EXPECT_EQ(Count("kind"), 2 * std::size(rows));
}

TEST_F(FeatureModuleCallsTest, WithoutAnAnswerTheChildrenTellTheFaceResult) {
    // Status 7 means no answer, so the kind 3 that comes with it must not count. The child is
    // bound to the same module at first and has no answer either, which gives false.
    featureprobe_set_kind(7, 3);
    RkgCountedPtr<RkFeature> child(new RkFeature());
    auto* group = new RkFeatureParameterArray();
    group->Features.Append(child);
    ASSERT_EQ(feature->AddParameter(group), 0u);
    EXPECT_FALSE(feature->HasFaceResult());
    // The child answers for itself through a module that does answer.
    RkFeatureFunctionsHandler answering;
    // Slot 2 is the kind function. The unary plus turns the lambda into a plain function pointer,
    // which works because it captures nothing.
    answering.SetFunction(2, +[](void* query) {
        static_cast<RkFeatureKindQuery*>(query)->Kind = 3;
        return 0;
    });
    child->FunctionsHandler = &answering;
    EXPECT_TRUE(feature->HasFaceResult());
    EXPECT_FALSE(feature->IsKind2Or4());
}

TEST_F(FeatureModuleCallsTest, TheModuleValueNeedsGeometryAndAHandler) {
    featureprobe_set_value(42);
    EXPECT_EQ(feature->GetModuleValue(), 42u);
    // The module is handed the feature itself and not a copy of it or its geometry.
    EXPECT_EQ(readerprobe::Noted("value"), Address(feature.Get()));
    // Taking the geometry away is enough to get 0xFFFFFFFF, although the handler is still loaded
    // and would answer 42.
    feature->AdoptGeometry(nullptr);
    EXPECT_EQ(feature->GetModuleValue(), 0xFFFFFFFFu);

    // A copy keeps the handler; the base data copy drops it.
    RkgCountedPtr<RkFeature> source(new RkFeature());
    source->AdoptGeometry(new RkPoint(Point3{1, 0, 0}));
    source->Names.Append(RkString("hole"));
    source->Flags = 6;
    const RkgCountedPtr<RkFeature> copy(new RkFeature(*source));
    EXPECT_EQ(copy->FunctionsHandler, Proevek());
    EXPECT_EQ(copy->GetModuleValue(), 42u);
    // Names and flags come across, but the handler is set to null even though the source has one.
    // From here on the copy gets the defaults: no module value and no kind.
    copy->CopyBaseData(*source);
    EXPECT_EQ(copy->FunctionsHandler, nullptr);
    EXPECT_EQ(copy->GetModuleValue(), 0xFFFFFFFFu);
    EXPECT_FALSE(copy->IsKind2Or4());
    EXPECT_EQ(copy->Flags, 6u);
    ASSERT_EQ(copy->Names.size, 1u);
    EXPECT_EQ(Utf8(copy->Names[0]), "hole");
    // Outside a session nothing is current: a feature made then has no
    // handler and meets the defaults.
    EndSession();
    const RkgCountedPtr<RkFeature> outside(new RkFeature());
    EXPECT_EQ(outside->FunctionsHandler, nullptr);
    // A session has to be running again, since TearDown ends one.
    ASSERT_EQ(StartSession(0, nullptr), 0u);
}

}  // namespace
