#include "legacy/RkFeatureFunctionsHandler.h"

RkFeatureFunctionsHandler::RkFeatureFunctionsHandler() noexcept = default;

RkFeatureFunctionsHandler::~RkFeatureFunctionsHandler() = default;

std::uint32_t RkFeatureFunctionsHandler::Load() { return HasModuleFunctions() ? 0 : 0xFFFFFFFF; }

bool RkFeatureFunctionsHandler::HasModuleFunctions() const noexcept {
    return Block != DefaultBlockFunction && Enumeration != DefaultEnumerationFunction &&
           CreateSession != DefaultCreateSession && ReleaseSession != DefaultReleaseSession;
}

int RkFeatureFunctionsHandler::DefaultBlockFunction(FeatureModuleBlock* /*record*/, const std::uint32_t* /*version*/,
                                                    void* /*session*/) {
    return -1;
}

int RkFeatureFunctionsHandler::DefaultEnumerationFunction(FeatureEnumRecord* /*record*/,
                                                          const std::uint32_t* /*version*/) {
    return -1;
}

void RkFeatureFunctionsHandler::DefaultCreateSession(void** session) {
    if (session != nullptr) {
        *session = nullptr;
    }
}

void RkFeatureFunctionsHandler::DefaultReleaseSession(void** session) {
    if (session != nullptr) {
        *session = nullptr;
    }
}
