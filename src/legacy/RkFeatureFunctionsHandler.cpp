#include "legacy/RkFeatureFunctionsHandler.h"

#include "base/runtime/RkModule.h"
#include "win/LibraryLoader.h"

namespace palvex::detail {

std::int32_t DefaultFeatureFunction0() { return -1; }
std::int32_t DefaultFeatureFunction1() { return -1; }
std::int32_t DefaultFeatureFunction2(void* /*query*/) { return -1; }
std::uint32_t DefaultFeatureFunction3(void* /*feature*/) { return 0xFFFFFFFF; }

RkFeatureFunctionsHandler*& CurrentFeatureFunctionsHandler() noexcept {
    static constinit RkFeatureFunctionsHandler* current = nullptr;
    return current;
}

RkFeatureFunctionsHandler*& GenericFeatureFunctionsHandler() noexcept {
    static constinit RkFeatureFunctionsHandler* generic = nullptr;
    return generic;
}

}  // namespace palvex::detail

namespace {

using EntryFunction = std::int32_t (*)(RkFeatureFunctionsHandler* handler);

// The stored defaults of slots 0 to 3, each compared with its own.
RkFeatureSlot DefaultSlot(std::uint32_t slot) noexcept {
    switch (slot) {
    case 0:
        return reinterpret_cast<RkFeatureSlot>(&palvex::detail::DefaultFeatureFunction0);
    case 1:
        return reinterpret_cast<RkFeatureSlot>(&palvex::detail::DefaultFeatureFunction1);
    case 2:
        return reinterpret_cast<RkFeatureSlot>(&palvex::detail::DefaultFeatureFunction2);
    case 3:
        return reinterpret_cast<RkFeatureSlot>(&palvex::detail::DefaultFeatureFunction3);
    default:
        return nullptr;
    }
}

// The only modules a handler may load, whatever text a caller gave it.
bool IsFeatureModuleFile(const RkString& file) {
    static const char16_t* const kFiles[] = {u"provek30.dll", u"cv5vek30.dll", u"ugvek30.dll"};
    const RkWChar* const text = file.GetText();
    if (text == nullptr) {
        return false;
    }
    for (const char16_t* candidate : kFiles) {
        const RkWChar* a = text;
        const char16_t* b = candidate;
        while (*a != u'\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == u'\0' && *b == u'\0') {
            return true;
        }
    }
    return false;
}

std::uint32_t InitFromEntry(RkFeatureFunctionsHandler& handler, HMODULE module, const char* entry) {
    ResetFeatureFunctions(&handler);
    if (module == nullptr) {
        return 0xFFFFFFFE;
    }
    FARPROC const address = GetProcAddress(module, entry);
    if (address == nullptr) {
        return 0xFFFFFFFE;
    }
    return static_cast<std::uint32_t>(reinterpret_cast<EntryFunction>(address)(&handler));
}

}  // namespace

void ResetFeatureFunctions(RkFeatureFunctionsHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    for (std::uint32_t slot = 0; slot < RK_FEATURE_SLOT_COUNT; ++slot) {
        handler->Module.Functions[slot] = DefaultSlot(slot);
    }
}

RkFeatureFunctionsHandler::RkFeatureFunctionsHandler() { ResetFeatureFunctions(this); }

RkFeatureFunctionsHandler::RkFeatureFunctionsHandler(const RkString& name, const RkString& moduleFile,
                                                     const RkString& messageFile, std::uint32_t readerType)
    : ReaderData(name, moduleFile, messageFile, 0) {
    Module.ReaderType = readerType;
    ResetFeatureFunctions(this);
}

RkFeatureFunctionsHandler::~RkFeatureFunctionsHandler() { ReleaseModuleContext(); }

void RkFeatureFunctionsHandler::ReleaseModuleContext() noexcept {
    const RkFeatureReleaseFunction release = Module.ReleaseFunction;
    void* const context = Module.ModuleContext;
    Module.ReleaseFunction = nullptr;
    Module.ModuleContext = nullptr;
    if (release != nullptr) {
        release(context);
    }
}

std::uint32_t RkFeatureFunctionsHandler::InitFunctions(HMODULE /*module*/) { return 0xFFFFFFFE; }

std::uint32_t RkFeatureFunctionsHandler::LoadFunctions() {
    if (!IsFeatureModuleFile(ReaderData.ModuleFile)) {
        return 0xFFFFFFFF;
    }
    HMODULE const module = LoadModule(ReaderData.ModuleFile.GetText());
    if (module == nullptr) {
        return 0xFFFFFFFF;
    }
    RkFeatureFunctionsHandler*& current = palvex::detail::CurrentFeatureFunctionsHandler();
    RkFeatureFunctionsHandler* const previous = current;
    current = this;
    if (InitFunctions(module) == 0) {
        return 0;
    }
    current = previous;
    return 0xFFFFFFFF;
}

bool RkFeatureFunctionsHandler::IsLoaded() const noexcept {
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
        if (Module.Functions[slot] == DefaultSlot(slot)) {
            return false;
        }
    }
    return true;
}

ProevekFeatureFunctionsHandler::ProevekFeatureFunctionsHandler(const RkString& moduleFile)
    : RkFeatureFunctionsHandler(RkString(u"Proevek"), moduleFile, RkString(u""), 16) {}
ProevekFeatureFunctionsHandler::~ProevekFeatureFunctionsHandler() = default;
std::uint32_t ProevekFeatureFunctionsHandler::InitFunctions(HMODULE module) {
    return InitFromEntry(*this, module, "ProevekLoadFeatureFunctions");
}

Cv5vekFeatureFunctionsHandler::Cv5vekFeatureFunctionsHandler(const RkString& moduleFile)
    : RkFeatureFunctionsHandler(RkString(u"Cv5vek"), moduleFile, RkString(u""), 3) {}
Cv5vekFeatureFunctionsHandler::~Cv5vekFeatureFunctionsHandler() = default;
std::uint32_t Cv5vekFeatureFunctionsHandler::InitFunctions(HMODULE module) {
    return InitFromEntry(*this, module, "Cv5vekLoadFeatureFunctions");
}

UgvekFeatureFunctionsHandler::UgvekFeatureFunctionsHandler(const RkString& moduleFile)
    : RkFeatureFunctionsHandler(RkString(u"Ugvek"), moduleFile, RkString(u""), 5) {}
UgvekFeatureFunctionsHandler::~UgvekFeatureFunctionsHandler() = default;
std::uint32_t UgvekFeatureFunctionsHandler::InitFunctions(HMODULE module) {
    return InitFromEntry(*this, module, "UgvekLoadFeatureFunctions");
}
