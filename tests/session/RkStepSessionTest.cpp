// Session start and end: the state a new session is in, the services it
// starts and stops, the font-manager calls, the model-file list and what
// works without a session.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

#include "FontLibRecorder.h"
#include "base/runtime/KitContext.h"
#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "base/output/RkPrint.h"
#include "session/RkSessionGlobals.h"
#include "session/RkStepSession.h"
#include "geometry/RkCoordinateSystem.h"
#include "iw/rk/IwRkContext.h"
#include "legacy/FeatureFunctionsHandlers.h"
#include "markup/SymbolFontName.h"
#include "plugins/readers/ReaderRegistry.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgInit.h"
#include "support/MessageFiles.h"
#include "triangulation/face/RkTessAlloc.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "visual/styles/RkLinePattern.h"

namespace {

using palvex::detail::CurrentSession;
using palvex::test::RecordedFontLibCalls;

std::vector<std::u16string>& RecordedFormats() {
    static std::vector<std::u16string> formats;
    return formats;
}

int RecordFormat(const RkWChar* format, ...) {
    RecordedFormats().emplace_back(format);
    return 0;
}

RkModelFile* Placeholder(std::uintptr_t tag) { return reinterpret_cast<RkModelFile*>(tag); }

std::vector<float> Floats(const RkgArray<float>& array) { return {array.data, array.data + array.size}; }

// Every observable part of a fresh session, so that two sessions can be
// compared and a reused one is caught.
void ExpectFreshSession(RkStepSession& session) {
    EXPECT_EQ(session.GetType(), 1000041u);

    struct PatternCase {
        std::int32_t index;
        std::vector<float> lengths;
    };
    const PatternCase patterns[] = {
        {0, {1000000.0f, 0.0f}}, {1, {1.5f, 0.5f}}, {6, {4.0f, 1.5f}}, {8, {0.0f, 1000000.0f}}, {9, {0.0f, 0.0f}},
    };
    const RkLinePatternTable& linePatterns = session.LinePatterns();
    ASSERT_EQ(linePatterns.Count(), 10u);
    ASSERT_EQ(linePatterns.BaseDataLists().size, 10u);
    for (const PatternCase& c : patterns) {
        const RkLinePattern& pattern = linePatterns.Patterns()[c.index];
        EXPECT_EQ(Floats(pattern.Lengths()), c.lengths) << "pattern " << c.index;
        EXPECT_EQ(pattern.Phase(), 0.0f);
        EXPECT_FALSE(pattern.IsRealLength());
        EXPECT_EQ(linePatterns.BaseDataLists()[c.index].size, 0u);
    }

    EXPECT_EQ(session.CoordinateSystems().size, 0u);
    EXPECT_EQ(session.Colors().ColorCount(), 0u);
    EXPECT_EQ(session.Materials().Count(), 0u);
    EXPECT_EQ(session.Pictures().Count(), 0u);
    EXPECT_EQ(session.TextureDefinitions().Count(), 0u);
    EXPECT_EQ(session.Patterns().Count(), 0u);
    EXPECT_EQ(session.LineStyles().Count(), 0u);
    EXPECT_EQ(session.Standards().GetCount(), 0u);
    EXPECT_EQ(session.ModelFiles()->size, 0u);
    EXPECT_EQ(session.CurrentModelFileIndex(), -1);
    EXPECT_EQ(session.CurrentModelFile(), nullptr);
    EXPECT_NE(session.CurrentModelName().GetText(), nullptr);
    EXPECT_EQ(session.CurrentModelName().GetLength(), 0);
    EXPECT_EQ(session.CurrentSmallestFaceThickness(), 0.001);
    EXPECT_EQ(session.CurrentDoubleValue2(), 1e-6);
    EXPECT_EQ(session.CurrentGranularity(), 0.001);
    EXPECT_EQ(session.CurrentDoubleValue32(), 10000.0);
    EXPECT_EQ(session.CurrentFlagValue(), 3);

    const RkTessAlloc* pool = RkStepSession::TessAlloc();
    ASSERT_NE(pool, nullptr);
    const std::uint32_t sizes[] = {pool->samples.size,  pool->doubles1.size, pool->indices1.size, pool->samples2.size,
                                   pool->doubles2.size, pool->pairs1.size,   pool->indices2.size, pool->doubles3.size,
                                   pool->doubles4.size, pool->pairs2.size,   pool->uvPairs.size};
    for (const std::uint32_t size : sizes) {
        EXPECT_EQ(size, 0u);
    }

    EXPECT_EQ(session.Swap().GetMemoryThreshold(), 0xFFFFFFFFu);
    EXPECT_EQ(session.Swap().GetMinimumBrepSize(), 50u);
    EXPECT_FALSE(session.Swap().HasFolder());
    EXPECT_EQ(session.Swap().GetPrefix(), nullptr);

    ASSERT_NE(palvex::detail::KitContext(), nullptr);
    EXPECT_TRUE(RkLinePattern::StandardDashArraysExist());
    EXPECT_EQ(ReaderRegistry().size, 36u);
    EXPECT_EQ(FeatureFunctionsHandlers().size, 3u);
    EXPECT_EQ(RkgSessionLevel(), 1u);
}

}  // namespace

TEST(RkStepSession, StartsWithTenPatternsAndEmptyTables) {
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    ASSERT_NE(CurrentSession(), nullptr);
    ExpectFreshSession(*CurrentSession());
    EndSession();
}

TEST(RkStepSession, EndingReleasesEveryServiceAndIsHarmlessWithoutASession) {
    EXPECT_EQ(EndSession(), 0u);
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    EXPECT_EQ(EndSession(), 0u);
    EXPECT_EQ(EndSession(), 0u);

    EXPECT_EQ(CurrentSession(), nullptr);
    EXPECT_EQ(RkStepSession::TessAlloc(), nullptr);
    EXPECT_EQ(palvex::detail::DefaultReadParameters(), nullptr);
    EXPECT_EQ(palvex::detail::KitContext(), nullptr);
    EXPECT_FALSE(RkLinePattern::StandardDashArraysExist());
    EXPECT_EQ(ReaderRegistry().data, nullptr);
    EXPECT_EQ(NullReaderHandler, nullptr);
    EXPECT_EQ(RkgSessionLevel(), 0u);
    const palvex::detail::SessionGlobals& globals = palvex::detail::SessionState();
    EXPECT_EQ(globals.readerRegistry, nullptr);
    EXPECT_EQ(globals.featureHandlers, nullptr);
    EXPECT_EQ(globals.dashPatterns, nullptr);
    EXPECT_EQ(globals.delaunay, nullptr);
}

TEST(RkStepSession, EndingFreesTheMessageSections) {
    char pattern[] = "/tmp/palvex-session-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    palvex::test::WriteMessageFile(folder + "/STEP.en", "FICHIER de MESSAGES:STEP:en\n", u"1:found\n");
    setenv("KOPALNG", "en", 1);
    // A section looked up while no folder is known stays without its file
    // until the sections are freed.
    unsetenv("KOPAMSGS");
    EXPECT_EQ(std::u16string(GetMsgText(u"STEP:1", u"default")), u"default");
    setenv("KOPAMSGS", folder.c_str(), 1);
    EXPECT_EQ(std::u16string(GetMsgText(u"STEP:1", u"default")), u"default");

    ASSERT_EQ(StartSession(0, nullptr), 0u);
    EndSession();
    EXPECT_EQ(std::u16string(GetMsgText(u"STEP:1", u"default")), u"found");

    FreeMessageFiles();
    unsetenv("KOPAMSGS");
    std::remove((folder + "/STEP.en").c_str());
    rmdir(folder.c_str());
}

TEST(RkStepSession, StartsAgainAfterEndingAsNew) {
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    RkStepSession& first = *CurrentSession();
    const float rgb[3] = {0.5f, 0.2f, 0.2f};
    first.FindOrAddLineStyle(rgb, 0.5f, nullptr);
    first.FindOrAddCoordinateSystem(new RkCoordinateSystem, 1e-12);
    first.AddModelFile(Placeholder(0x10));
    first.SetCurrentModelFile(Placeholder(0x10));
    RkStepSession::TessAlloc()->doubles1.Append(1.0);
    EndSession();

    ASSERT_EQ(StartSession(0, nullptr), 0u);
    ExpectFreshSession(*CurrentSession());
    EndSession();
}

TEST(RkStepSession, CallsTheFontManagerOnlyWhenAskedForFonts) {
    RkFontMgrInitializationData data;
    data.fontNames = {u"Sans"};
    data.defaultFontName = u"Serif";
    struct Case {
        const char* what;
        std::uint32_t createFonts;
        const RkFontMgrInitializationData* data;
        int creates;
        std::vector<std::u16string> symbolNames;
        std::vector<std::u16string> createdFonts;
        std::u16string createdDefault;
        // The family behind the symbol font: the host's, or Symbola.
        std::u16string createdSymbolFamily;
    };
    const Case cases[] = {
        {"with data", 1, &data, 1, {u"QRV SYMBOLS"}, {u"Sans"}, u"Serif", u""},
        {"without data", 1, nullptr, 1, {u"QRV SYMBOLS"}, {}, u"", u"Symbola"},
        {"without fonts", 0, nullptr, 0, {}, {}, u"", u""},
    };
    for (const Case& c : cases) {
        RecordedFontLibCalls() = {};
        ASSERT_EQ(StartSession(c.createFonts, c.data), 0u);
        EXPECT_EQ(RecordedFontLibCalls().deletes, 0) << c.what;
        EndSession();
        const palvex::test::FontLibCalls& calls = RecordedFontLibCalls();
        EXPECT_EQ(calls.creates, c.creates) << c.what;
        EXPECT_EQ(calls.deletes, 1) << c.what;
        EXPECT_EQ(calls.symbolNames, c.symbolNames) << c.what;
        if (c.creates == 1) {
            ASSERT_EQ(calls.createdWith.size(), 1u);
            EXPECT_EQ(calls.createdWith[0].fontNames, c.createdFonts) << c.what;
            EXPECT_EQ(calls.createdWith[0].defaultFontName, c.createdDefault) << c.what;
            EXPECT_EQ(calls.createdWith[0].symbolFontName, c.createdSymbolFamily) << c.what;
        }
    }
}

TEST(RkStepSession, AFailingStartStopsTheServicesItHadStarted) {
    RecordedFontLibCalls() = {};
    RecordedFontLibCalls().failCreate = true;
    EXPECT_THROW(StartSession(1, nullptr), std::bad_alloc);
    EXPECT_EQ(CurrentSession(), nullptr);
    EXPECT_EQ(RkStepSession::TessAlloc(), nullptr);
    EXPECT_EQ(palvex::detail::DefaultReadParameters(), nullptr);
    EXPECT_FALSE(RkLinePattern::StandardDashArraysExist());
    EXPECT_EQ(palvex::detail::SessionState().readerRegistry, nullptr);
    EXPECT_EQ(RkgSessionLevel(), 0u);
    EXPECT_EQ(RecordedFontLibCalls().deletes, 1);
    // The toolkit context was made before the session; ending removes it.
    EXPECT_NE(palvex::detail::KitContext(), nullptr);
    EndSession();
    EXPECT_EQ(palvex::detail::KitContext(), nullptr);
    // And a session starts normally afterwards.
    ASSERT_EQ(StartSession(1, nullptr), 0u);
    ExpectFreshSession(*CurrentSession());
    EndSession();
}

TEST(RkStepSession, KeepsTheSymbolFontForTheLengthOfTheSession) {
    ASSERT_EQ(StartSession(1, nullptr), 0u);
    std::uint8_t isDefault = 0;
    EXPECT_EQ(std::u16string(GetSymbolFontName(&isDefault)), u"QRV SYMBOLS");
    EXPECT_EQ(isDefault, 1);
    EndSession();
    // The session freed it: asking again sets the default anew.
    RecordedFontLibCalls() = {};
    GetSymbolFontName();
    EXPECT_EQ(RecordedFontLibCalls().symbolNames, std::vector<std::u16string>{u"QRV SYMBOLS"});
    SetSymbolFontName(nullptr);
}

TEST(RkStepSession, EndingForgetsTheDefaultFontNameARequestSet) {
    // A markup request names the default font process-wide; the next session
    // must not inherit it.
    RecordedFontLibCalls() = {};
    ASSERT_EQ(StartSession(1, nullptr), 0u);
    FontLibSetDefaultFontName(u"Serif");
    EndSession();
    const std::vector<std::u16string> expected = {u"Serif", u"<null>"};
    EXPECT_EQ(RecordedFontLibCalls().defaultNames, expected);
    EXPECT_EQ(RecordedFontLibCalls().deletes, 1);
}

TEST(RkStepSession, StartsTheToolkitContextWithItsPool) {
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    const IwRkContext* context = palvex::detail::KitContext();
    ASSERT_NE(context, nullptr);
    const std::uint32_t cacheSizes[] = {100, 20, 20, 20};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(context->GetCacheSize(i), cacheSizes[i]) << i;
    }
    const IwMemPool* pool = context->GetMemoryPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetContext(), context);
    EXPECT_EQ(pool->GetTypeId(), 11002u);
    EXPECT_TRUE(pool->IsKindOf(11002));
    EXPECT_TRUE(pool->IsKindOf(11001));
    EXPECT_FALSE(pool->IsKindOf(11003));
    EndSession();
}

TEST(RkStepSession, CurrentModelFileFollowsItsModelFileThroughRemovals) {
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    RkStepSession& session = *CurrentSession();
    RkModelFile* const a = Placeholder(0x10);
    RkModelFile* const b = Placeholder(0x20);
    RkModelFile* const c = Placeholder(0x30);

    session.AddModelFile(a);
    session.AddModelFile(b);
    session.AddModelFile(a);
    EXPECT_EQ(session.ModelFiles()->size, 2u);
    session.SetCurrentModelFile(b);
    session.RemoveModelFile(a);
    EXPECT_EQ(session.CurrentModelFileIndex(), 0);
    EXPECT_EQ(session.CurrentModelFile(), b);

    session.RemoveModelFile(b);
    EXPECT_EQ(session.CurrentModelFileIndex(), -1);
    EXPECT_EQ(session.CurrentModelFile(), nullptr);

    session.AddModelFile(a);
    session.SetCurrentModelFile(a);
    session.SetCurrentModelFile(c);
    EXPECT_EQ(session.CurrentModelFileIndex(), -1);
    session.SetCurrentModelFile(a);
    session.SetCurrentModelFile(nullptr);
    EXPECT_EQ(session.CurrentModelFileIndex(), -1);
    // Removing a model file that is not listed leaves the current one.
    session.SetCurrentModelFile(a);
    session.RemoveModelFile(c);
    EXPECT_EQ(session.CurrentModelFile(), a);
    EndSession();
}

TEST(RkStepSession, DefaultReadParametersHoldTheGeneralDefaults) {
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    const RkReadParameters* parameters = palvex::detail::DefaultReadParameters();
    ASSERT_NE(parameters, nullptr);
    const StandardReadOptions& standard = parameters->StandardOptions;
    EXPECT_EQ(standard.FilteredTypes.size, 0u);
    EXPECT_EQ(standard.FilterExcludes, 1);
    EXPECT_EQ(standard.OptionFlag1, 0);
    EXPECT_EQ(standard.ConstructionAndReferences, 1);
    EXPECT_EQ(standard.HiddenObjects, 0);
    EXPECT_EQ(standard.ActiveFilter, 0);
    EXPECT_EQ(standard.PMI3D, 2u);
    EXPECT_EQ(standard.DrawingReading, 0u);
    EXPECT_EQ(standard.ResultMode, 0);
    EXPECT_EQ(standard.TypeList2.size, 0u);
    EXPECT_EQ(standard.OptionFlag3, 1);
    EXPECT_EQ(standard.Attributes, 1);
    EXPECT_EQ(standard.OptionNumber3, -1);
    EXPECT_EQ(standard.OptionValue, 0u);
    EXPECT_EQ(std::u16string(standard.OptionText1.GetText()), u"");
    EXPECT_EQ(std::u16string(standard.OptionText2.GetText()), u"");
    EXPECT_EQ(standard.Factor, 1.0);
    EXPECT_EQ(standard.OptionFlag5, 1);

    EXPECT_EQ(parameters->OptionBlock1.Flags, (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(parameters->OptionBlock1.Value, 0u);
    EXPECT_EQ(parameters->OptionBlock2, (std::array<std::uint8_t, 5>{0, 0, 0, 0, 1}));

    const RkTessellationRecord& tessellation = parameters->Tessellation;
    EXPECT_EQ(tessellation.SizeToChordRatio, 600.0);
    EXPECT_EQ(tessellation.Angle, 40.0);
    EXPECT_EQ(tessellation.ChordHeight, 0.0);
    EXPECT_EQ(tessellation.MinimumAngle, 10.0);
    EXPECT_EQ(tessellation.RefinementDistance, 0.5);
    EXPECT_EQ(tessellation.Options, 1u);
    ASSERT_NE(tessellation.Results.GetPointer(), nullptr);
    EXPECT_EQ(tessellation.Results.GetPointer()->Items.size, 0u);
    EXPECT_EQ(tessellation.EdgeMap.GetPointer(), nullptr);
    EXPECT_EQ(tessellation.TessellateAfterRead, 1);
    EXPECT_EQ(tessellation.ByteOption2, 0);
    EXPECT_EQ(tessellation.ReadMode, 0u);
    EXPECT_EQ(tessellation.IntOption1, 8u);
    EXPECT_EQ(tessellation.IntOption2, 0u);

    const AssemblyReadOptions& assembly = parameters->AssemblyOptions;
    EXPECT_EQ(assembly.AssemblyFlag, 0);
    EXPECT_EQ(assembly.LoadGeometry, 1);
    EXPECT_EQ(assembly.SearchOptions.SearchItems.size, 0u);
    EXPECT_EQ(assembly.SearchOptions.SearchInOtherDDNAME, 1);
    EXPECT_EQ(assembly.SearchOptions.FileCache.size, 0u);
    EXPECT_EQ(assembly.AssemblyFlag2, 0);
    EXPECT_EQ(assembly.AssemblyFlag3, 0);

    EXPECT_EQ(parameters->ReadTargets.size, 0u);
    EXPECT_EQ(parameters->ParametersVersion, 0u);
    EXPECT_EQ(parameters->GetReaderType(), 0u);
    EndSession();
}

TEST(RkStepSession, WithoutASessionTheTablesAreOutOfReachButTheStaticOperationsWork) {
    EXPECT_EQ(CurrentSession(), nullptr);
    EXPECT_EQ(RkStepSession::TessAlloc(), nullptr);
    EXPECT_THROW(palvex::detail::RequireSession(), RkStrongAssertFailed);

    RkOutputFunctions table = DefaultOutputFunctions();
    table.print = &RecordFormat;
    RecordedFormats().clear();
    EXPECT_EQ(RkStepSession::SetOutputFunctions(&table), 0);
    PrintReportSummary();
    const RkOutputFunctions defaults = DefaultOutputFunctions();
    RkStepSession::SetOutputFunctions(&defaults);
    ASSERT_FALSE(RecordedFormats().empty());
    EXPECT_NE(RecordedFormats()[0].find(u"No error"), std::u16string::npos);

    EXPECT_EQ(RkStepSession::LoadMessageDll(RkString(u"/nonexistent/palvex-messages.so")), 0);
    EXPECT_EQ(RkStepSession::UnloadMessageDll(), 0);
}
