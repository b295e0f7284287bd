#include "session/RkStepSession.h"

#include <new>

#include "base/runtime/KitContext.h"
#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "session/RkSessionGlobals.h"
#include "fontmgr/RkFontMgr.h"
#include "geometry/RkCoordinateSystem.h"
#include "legacy/FeatureFunctionsHandlers.h"
#include "markup/SymbolFontName.h"
#include "model/RkModelFile.h"
#include "plugins/readers/ReaderRegistry.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgInit.h"
#include "rkgeom/core/RkgMemory.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/face/TriangulateFace.h"
#include "visual/styles/RkCategory1LineStyle.h"

namespace palvex::detail {

// Each placeholder starts its service when built and stops it when deleted;
// allocated with the class allocator, so a failed allocation leaves the
// service unstarted and its global null.
class ReaderRegistryService : public RkgMemoryObject {
public:
    ReaderRegistryService() { RegisterReaderHandlers(); }
    ~ReaderRegistryService() { ReleaseReaderHandlers(); }
};

class FeatureHandlerService : public RkgMemoryObject {
public:
    FeatureHandlerService() { LoadFeatureFunctionHandlers(); }
    ~FeatureHandlerService() { UnloadFeatureFunctionHandlers(); }
};

class StandardDashPatternService : public RkgMemoryObject {
public:
    StandardDashPatternService() { RkLinePattern::CreateStandardDashArrays(); }
    ~StandardDashPatternService() { RkLinePattern::DeleteStandardDashArrays(); }
};

class DelaunaySessionService : public RkgMemoryObject {
public:
    DelaunaySessionService() { InitDelaunayGlobals(); }
    ~DelaunaySessionService() { ReleaseDelaunayGlobals(); }
};

RkStepSession* CurrentSession() noexcept { return SessionState().session; }

RkStepSession& RequireSession() {
    RkStepSession* const session = CurrentSession();
    if (session == nullptr) {
        RaiseStrongAssert();
    }
    return *session;
}

RkReadParameters* DefaultReadParameters() noexcept { return SessionState().readParameters; }

}  // namespace palvex::detail

namespace {

using palvex::detail::SessionState;

// Values of a model file that has none of its own.
constexpr double kDefaultSmallestFaceThickness = 0.001;
constexpr double kDefaultDoubleValue2 = 1e-6;
constexpr double kDefaultGranularity = 0.001;
constexpr double kDefaultDoubleValue32 = 10000.0;
constexpr std::uint16_t kDefaultFlagValue = 3;
// The transparency of a style without one.
constexpr std::uint8_t kNoTransparency = 255;

// Deletes the object behind a global and clears the global first, so that the
// service's own stop never sees itself still registered.
template <class T>
void DeleteGlobal(T*& global) {
    T* const object = global;
    global = nullptr;
    delete object;
}

void StartFonts(const RkFontMgrInitializationData* fontData) {
    if (fontData != nullptr) {
        FontLibCreateFontMgr(*fontData);
    } else {
        // Symbols are backed by Symbola, which has the standard characters
        // of every symbol code; without it the default font stands in.
        RkFontMgrInitializationData defaults;
        defaults.symbolFontName = u"Symbola";
        FontLibCreateFontMgr(defaults);
    }
    SetSymbolFontName(new RkString(kDefaultSymbolFontName));
}

// The process services in the reverse order of their start; each step
// tolerates a service that never started.
void StopServices() {
    palvex::detail::SessionGlobals& globals = SessionState();
    SetSymbolFontName(nullptr);
    // A markup request names the default font for the session's manager; a
    // later session starts without it.
    FontLibSetDefaultFontName(nullptr);
    FontLibDeleteFontMgr();
    DeleteGlobal(globals.readParameters);
    DeleteGlobal(globals.scratchPool);
    DeleteGlobal(globals.delaunay);
    DeleteGlobal(globals.featureHandlers);
    DeleteGlobal(globals.readerRegistry);
    DeleteGlobal(globals.dashPatterns);
}

void StartServices(RkLinePatternTable& linePatterns, bool createFonts,
                   const RkFontMgrInitializationData* fontData) {
    palvex::detail::SessionGlobals& globals = SessionState();
    globals.readerRegistry = new palvex::detail::ReaderRegistryService;
    globals.featureHandlers = new palvex::detail::FeatureHandlerService;
    globals.dashPatterns = new palvex::detail::StandardDashPatternService;
    globals.scratchPool = new RkTessAlloc;
    globals.delaunay = new palvex::detail::DelaunaySessionService;
    globals.readParameters = new (std::nothrow) RkReadParameters;
    if (globals.dashPatterns != nullptr) {
        linePatterns.InitStandardPatterns();
    }
    if (createFonts) {
        StartFonts(fontData);
    }
}

}  // namespace

RkStepSession::RkStepSession(bool createFonts, const RkFontMgrInitializationData* fontData) {
    // The tables are members and unwind by themselves; the services are
    // process globals and must be stopped by hand.
    try {
        StartServices(linePatterns, createFonts, fontData);
    } catch (...) {
        StopServices();
        throw;
    }
    RkgInit();
}

RkStepSession::~RkStepSession() {
    StopServices();
    RkgExit();
}

RkTessAlloc* RkStepSession::TessAlloc() { return SessionState().scratchPool; }

RkModelFile* RkStepSession::CurrentModelFile() const {
    if (currentModelFile < 0 || static_cast<std::uint32_t>(currentModelFile) >= modelFiles.size) {
        return nullptr;
    }
    return modelFiles.data[currentModelFile];
}

void RkStepSession::SetCurrentModelFile(RkModelFile* modelFile) {
    currentModelFile = modelFile == nullptr ? -1 : modelFiles.Find(modelFile);
}

void RkStepSession::AddModelFile(RkModelFile* modelFile) { modelFiles.AppendUnique(modelFile); }

void RkStepSession::RemoveModelFile(RkModelFile* modelFile) {
    if (CurrentModelFile() == modelFile) {
        currentModelFile = -1;
    }
    RkModelFile* const current = CurrentModelFile();
    modelFiles.Remove(modelFile);
    if (current != nullptr) {
        currentModelFile = modelFiles.Find(current);
    }
}

std::uint16_t RkStepSession::FindOrAddLineStyle(const float rgb[3], float width,
                                                const RkPRCBaseWithFileStructure* baseData) {
    const std::uint32_t colorIndex = colors.StoreColor(rgb[0], rgb[1], rgb[2]);
    const RkCategory1LineStyle style(colorIndex, false, RkLinePattern::Solid(), width, kNoTransparency, false);
    return lineStyles.FindOrAdd(style, baseData);
}

std::uint16_t RkStepSession::FindOrAddLineStyle(const RkgArray<float>& colours,
                                                RkgArray<std::uint32_t>& colourIndices, std::uint32_t which,
                                                float width, const RkPRCBaseWithFileStructure* baseData) {
    colors.StoreColors(colours, colourIndices);
    const std::uint32_t colorIndex = colourIndices[static_cast<std::int32_t>(which)];
    const RkCategory1LineStyle style(colorIndex, false, RkLinePattern::Solid(), width, kNoTransparency, false);
    return lineStyles.FindOrAdd(style, baseData);
}

// The current model file's values; without one, what a new model file holds.
RkString RkStepSession::CurrentModelName() const {
    const RkModelFile* model = CurrentModelFile();
    const RkWChar* name = model != nullptr ? model->ModelName() : nullptr;
    return RkString(name != nullptr ? name : u"");
}

double RkStepSession::CurrentSmallestFaceThickness() const {
    const RkModelFile* model = CurrentModelFile();
    return model != nullptr ? model->DoubleValue1() : kDefaultSmallestFaceThickness;
}

double RkStepSession::CurrentDoubleValue2() const {
    const RkModelFile* model = CurrentModelFile();
    return model != nullptr ? model->DoubleValue2() : kDefaultDoubleValue2;
}

double RkStepSession::CurrentGranularity() const {
    const RkModelFile* model = CurrentModelFile();
    return model != nullptr ? model->DoubleValue16() : kDefaultGranularity;
}

double RkStepSession::CurrentDoubleValue32() const {
    const RkModelFile* model = CurrentModelFile();
    return model != nullptr ? model->DoubleValue32() : kDefaultDoubleValue32;
}

std::uint16_t RkStepSession::CurrentFlagValue() const {
    const RkModelFile* model = CurrentModelFile();
    return model != nullptr ? model->FlagValue() : kDefaultFlagValue;
}

void RkStepSession::ResetTables() {
    // coordinate systems:
    coordinateSystems.Clear();
    lineStyles.Clear();
    colors.Clear();
    materials.Clear();
    patterns.Clear();
    standards.Clear();
    modelFiles.Clear();
    currentModelFile = -1;
}

std::int32_t RkStepSession::SetOutputFunctions(const RkOutputFunctions* table) {
    ::SetOutputFunctions(table);
    return 0;
}

std::int32_t RkStepSession::LoadMessageDll(const RkString& path) { return ::LoadMessageDll(path.GetText()); }

std::int32_t RkStepSession::UnloadMessageDll() {
    ::UnloadMessageDll();
    return 0;
}

std::uint32_t StartSession(std::uint32_t createFonts, const RkFontMgrInitializationData* fontData) {
    // A process killed during its session left its swap folder behind.
    palvex::detail::SweepDeadSwapFoldersAtSessionStart();
    CreateKitContext();
    SessionState().session = new RkStepSession(createFonts != 0, fontData);
    return 0;
}

std::uint32_t EndSession() {
    palvex::detail::SessionGlobals& globals = SessionState();
    if (globals.session != nullptr) {
        delete globals.session;
        globals.session = nullptr;
    }
    DestroyKitContext();
    FreeMessageFiles();
    return 0;
}

RkStepSession* GetStepSession() noexcept { return palvex::detail::CurrentSession(); }
