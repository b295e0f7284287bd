#include "legacy/FeatureFunctionsHandlers.h"

namespace {

// Made at the first session start, deleted when the library unloads (static
// destruction runs before the load-time globals are torn down).
struct HandlerObjects {
    RkFeatureFunctionsHandler generic{RkString(u""), RkString(u""), RkString(u""), 0};
    ProevekFeatureFunctionsHandler proevek{RkString("provek30.dll")};
    Cv5vekFeatureFunctionsHandler cv5vek{RkString("cv5vek30.dll")};
    UgvekFeatureFunctionsHandler ugvek{RkString("ugvek30.dll")};
};

HandlerObjects& Objects() {
    static HandlerObjects objects;
    return objects;
}

bool SameName(const RkString& a, const RkString& b) {
    const RkWChar* x = a.GetText();
    const RkWChar* y = b.GetText();
    if (x == y) {
        return true;
    }
    if (x == nullptr || y == nullptr) {
        return false;
    }
    while (*x != u'\0' && *x == *y) {
        ++x;
        ++y;
    }
    return *x == *y;
}

}  // namespace

RkgArray<RkFeatureFunctionsHandler*>& FeatureFunctionsHandlers() { return palvex::detail::FeatureHandlerList(); }

std::int32_t LoadFeatureFunctionHandlers() {
    HandlerObjects& objects = Objects();
    RkgArray<RkFeatureFunctionsHandler*>& registry = FeatureFunctionsHandlers();
    registry.SetCapacity(0);
    ResetFeatureFunctions(&objects.generic);
    for (RkFeatureFunctionsHandler* handler :
         {static_cast<RkFeatureFunctionsHandler*>(&objects.proevek), static_cast<RkFeatureFunctionsHandler*>(&objects.cv5vek),
          static_cast<RkFeatureFunctionsHandler*>(&objects.ugvek)}) {
        ResetFeatureFunctions(handler);
        registry.Append(handler);
    }
    palvex::detail::GenericFeatureFunctionsHandler() = &objects.generic;
    palvex::detail::CurrentFeatureFunctionsHandler() = &objects.generic;
    return 0;
}

std::int32_t UnloadFeatureFunctionHandlers() {
    RkgArray<RkFeatureFunctionsHandler*>& registry = FeatureFunctionsHandlers();
    for (std::uint32_t i = 0; i < registry.size; ++i) {
        RkFeatureFunctionsHandler* const handler = registry.data[i];
        if (handler != nullptr) {
            handler->ReleaseModuleContext();
            ResetFeatureFunctions(handler);
        }
        registry.data[i] = nullptr;
    }
    registry.SetCapacity(0);
    if (RkFeatureFunctionsHandler* const generic = palvex::detail::GenericFeatureFunctionsHandler()) {
        generic->ReleaseModuleContext();
        ResetFeatureFunctions(generic);
    }
    palvex::detail::GenericFeatureFunctionsHandler() = nullptr;
    palvex::detail::CurrentFeatureFunctionsHandler() = nullptr;
    return 0;
}

RkFeatureFunctionsHandler* GetLoadedFeatureFunctionsHandler(const RkString& name, const RkString& messageFile) {
    RkFeatureFunctionsHandler* const generic = palvex::detail::GenericFeatureFunctionsHandler();
    palvex::detail::CurrentFeatureFunctionsHandler() = generic;
    const RkgArray<RkFeatureFunctionsHandler*>& registry = FeatureFunctionsHandlers();
    for (std::uint32_t i = 0; i < registry.size; ++i) {
        RkFeatureFunctionsHandler* const handler = registry.data[i];
        if (handler == nullptr || !SameName(handler->ReaderData.Name, name)) {
            continue;
        }
        if (handler->LoadFunctions() != 0) {
            return generic;
        }
        handler->ReaderData.SetMessageModule(messageFile);
        return handler;
    }
    return generic;
}

RkFeatureFunctionsHandler* GetFeatureFunctionsHandler(std::uint32_t readerType) {
    const RkgArray<RkFeatureFunctionsHandler*>& registry = FeatureFunctionsHandlers();
    for (std::uint32_t i = 0; i < registry.size; ++i) {
        RkFeatureFunctionsHandler* const handler = registry.data[i];
        if (handler != nullptr && handler->Module.ReaderType == readerType) {
            return handler;
        }
    }
    return palvex::detail::GenericFeatureFunctionsHandler();
}
