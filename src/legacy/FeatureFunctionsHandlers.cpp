#include "legacy/FeatureFunctionsHandlers.h"

RkgArray<void*>& FeatureFunctionsHandlers() { return palvex::detail::FeatureHandlerList(); }

std::int32_t LoadFeatureFunctionHandlers() { return 0; }

std::int32_t UnloadFeatureFunctionHandlers() {
    // No handler can be registered before the handler class exists.
    FeatureFunctionsHandlers().SetCapacity(0);
    return 0;
}

void* GetLoadedFeatureHandler(const RkString& /*name*/, const RkString& /*messageModule*/) { return nullptr; }
