#include "plugins/readers/ReaderRegistry.h"

#include <array>
#include <string>
#include <string_view>

#include "base/runtime/RkModule.h"
#include "legacy/FeatureFunctionsHandlers.h"
#include "plugins/readers/ReaderHandlers.h"
#include "model/options/RkAssemblySearchOptions.h"
#include "plugins/readers/PrcReaderFunctions.h"

namespace {

constexpr std::uint32_t kPrcReaderType = 24;
// The PRC reader lives in the library itself.
constexpr RkWChar kLibraryModuleFile[] = u"Palvex.dll";
// The root that stands for the PRC reader among the module files visited.
constexpr RkWChar kPrcModuleRoot[] = u"prcvek30";

using HandlerFactory = RkReaderHandler* (*)(const RkString& moduleFile);

template <class Handler>
RkReaderHandler* Make(const RkString& moduleFile) {
    return new Handler(moduleFile);
}

struct RegistryRow {
    const RkWChar* root;  // null for the library's own reader
    HandlerFactory make;
};

constexpr std::array<RegistryRow, 36> kRows{{
    {u"catvek30", &Make<CatvekReaderHandler>},       {u"cv5vek30", &Make<Cv5vekReaderHandler>},
    {u"cvvek30", &Make<CvvekReaderHandler>},         {u"eucvek30", &Make<EucvekReaderHandler>},
    {u"ideasvek30", &Make<IdeasvekReaderHandler>},   {u"igevek30", &Make<IgevekReaderHandler>},
    {u"jtvek30", &Make<JtvekReaderHandler>},         {u"provek30", &Make<ProevekReaderHandler>},
    {u"satvek31", &Make<SatvekReaderHandler>},       {u"setvek30", &Make<SetvekReaderHandler>},
    {u"stepvek30", &Make<StepvekReaderHandler>},     {u"stlvek30", &Make<StlvekReaderHandler>},
    {u"ugvek30", &Make<UgvekReaderHandler>},         {u"univek30", &Make<UnivekReaderHandler>},
    {u"vdavek30", &Make<VdavekReaderHandler>},       {u"wrlvek30", &Make<WrlvekReaderHandler>},
    {u"xtvek30", &Make<XtvekReaderHandler>},         {u"rwncvek30", &Make<RWncvekReaderHandler>},
    {u"slwvek30", &Make<SlwvekReaderHandler>},       {u"cgrvek30", &Make<CgrvekReaderHandler>},
    {u"xvlvek30", &Make<XvlvekReaderHandler>},       {nullptr, &Make<PrcvekReaderHandler>},
    {u"hpglvek30", &Make<HpglvekReaderHandler>},     {u"topvek30", &Make<TopvekReaderHandler>},
    {u"dxfvek30", &Make<DxfvekReaderHandler>},       {u"sdvek30", &Make<SdvekReaderHandler>},
    {u"r3dxmlvek30", &Make<R3dxmlvekReaderHandler>}, {u"invvek30", &Make<InvvekReaderHandler>},
    {u"pdfvek30", &Make<PdfvekReaderHandler>},       {u"u3dvek30", &Make<u3dvekReaderHandler>},
    {u"sevek30", &Make<SevekReaderHandler>},         {u"stepvek30", &Make<IfcvekReaderHandler>},
    {u"dccvek30", &Make<r3dsvekReaderHandler>},      {u"dccvek30", &Make<ObjvekReaderHandler>},
    {u"dccvek30", &Make<DaevekReaderHandler>},       {u"dccvek30", &Make<KmzvekReaderHandler>},
}};

// The module-file-name buffer: a root of a row and ".dll".
std::u16string& ModuleFileNameBuffer() {
    static std::u16string buffer;
    return buffer;
}

void VisitModuleFile(const RkWChar* /*moduleFile*/) {}

}  // namespace

constinit RkReaderHandler* NullReaderHandler = nullptr;
constinit RkReaderLoadCallback ReaderLoadCallback = nullptr;

RkgArray<RkReaderHandler*>& ReaderRegistry() { return palvex::detail::ReaderHandlerList(); }

std::int32_t RegisterReaderHandlers() {
    palvex::detail::SetDefaultReaderFunctions();
    const RkString empty(u"");
    NullReaderHandler = new RkReaderHandler(empty, empty, empty, 0);
    ResetReaderFunctions(NullReaderHandler);
    RkgArray<RkReaderHandler*>& registry = ReaderRegistry();
    for (const RegistryRow& row : kRows) {
        const RkString moduleFile(row.root == nullptr ? kLibraryModuleFile : MakeModuleFileName(row.root));
        registry.Append(row.make(moduleFile));
    }
    return 0;
}

std::int32_t ReleaseReaderHandlers() {
    RkgArray<RkReaderHandler*>& registry = ReaderRegistry();
    for (std::uint32_t i = 0; i < registry.size; ++i) {
        delete registry[static_cast<std::int32_t>(i)];
        registry[static_cast<std::int32_t>(i)] = nullptr;
    }
    registry.SetCapacity(0);
    delete NullReaderHandler;
    NullReaderHandler = nullptr;
    return 0;
}

const RkWChar* MakeModuleFileName(const RkWChar* root) {
    std::u16string& buffer = ModuleFileNameBuffer();
    buffer = root == nullptr ? u"" : root;
    buffer += u".dll";
    return buffer.c_str();
}

RkReaderHandler* FindReaderHandlerByType(std::uint32_t readerType) {
    const RkgArray<RkReaderHandler*>& registry = ReaderRegistry();
    for (std::uint32_t i = 0; i < registry.size; ++i) {
        RkReaderHandler* const handler = registry[static_cast<std::int32_t>(i)];
        if (handler->Data.ReaderType == readerType) {
            return handler;
        }
    }
    return NullReaderHandler;
}

RkReaderHandler* GetLoadedReaderHandler(const RkString& name, const RkString& messageModule) {
    const RkgArray<RkReaderHandler*>& registry = ReaderRegistry();
    RkReaderHandler* handler = nullptr;
    for (std::uint32_t i = 0; i < registry.size && handler == nullptr; ++i) {
        if (palvex::detail::SameRkText(registry[static_cast<std::int32_t>(i)]->Data.Name, name)) {
            handler = registry[static_cast<std::int32_t>(i)];
        }
    }
    if (handler == nullptr) {
        return NullReaderHandler;
    }
    HMODULE const module = LoadModule(handler->Data.ModuleFile.GetText());
    if (module == nullptr) {
        return NullReaderHandler;
    }
    if (ReaderLoadCallback != nullptr) {
        ReaderLoadCallback(handler->Data.ReaderType);
    }
    handler->Data.SetMessageModule(messageModule);
    if (handler->Data.ReaderType == kPrcReaderType) {
        PrcLoadFunctions(handler);
        GetLoadedFeatureFunctionsHandler(name, messageModule);
        return handler;
    }
    if (handler->LoadFunctions(module) != 0) {
        return NullReaderHandler;
    }
    GetLoadedFeatureFunctionsHandler(name, messageModule);
    return handler;
}

bool IsReaderHandlerLoaded(const RkReaderHandler* handler) {
    if (handler == nullptr) {
        return false;
    }
    if (handler->Data.ReaderType == kPrcReaderType) {
        return true;
    }
    if (handler->FastCheck == DefaultReaderFunctions.FastCheck ||
        handler->SetPrintFunctions == DefaultReaderFunctions.SetPrintFunctions) {
        return false;
    }
    return handler->LoadFile != DefaultReaderFunctions.LoadFile;
}

void SetReaderLoadCallback(RkReaderLoadCallback callback) { ReaderLoadCallback = callback; }

void VisitReaderModuleFiles() {
    std::array<const RkWChar*, kRows.size()> visited{};
    std::size_t count = 0;
    for (const RegistryRow& row : kRows) {
        const RkWChar* const root = row.root == nullptr ? kPrcModuleRoot : row.root;
        bool seen = false;
        for (std::size_t i = 0; i < count && !seen; ++i) {
            seen = std::u16string_view(visited[i]) == root;
        }
        if (!seen) {
            visited[count++] = root;
            VisitModuleFile(MakeModuleFileName(root));
        }
    }
}
