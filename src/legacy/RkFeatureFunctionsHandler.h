#pragma once
// The feature functions of a reader plug-in module: how the module turns the
// module objects of its features into byte blocks and back, lists the values
// of enumerated atoms, and keeps a session of its own across one file.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

struct FeatureModuleBlock;
struct FeatureEnumRecord;

// The functions are the library's built-in defaults until the module's are
// loaded; a function may also be null. Result 0 is success. The module's
// loading and its message module come with the legacy feature model: until
// then Load refuses, so a handler is usable only when a subclass loads its
// functions itself.
class PALVEX_API RkFeatureFunctionsHandler : public RkMemoryManageableObject {
public:
    using BlockFunction = int (*)(FeatureModuleBlock* record, const std::uint32_t* version, void* session);
    using EnumerationFunction = int (*)(FeatureEnumRecord* record, const std::uint32_t* version);
    using SessionFunction = void (*)(void** session);

    RkFeatureFunctionsHandler() noexcept;
    RkFeatureFunctionsHandler(const RkFeatureFunctionsHandler&) = delete;
    RkFeatureFunctionsHandler& operator=(const RkFeatureFunctionsHandler&) = delete;
    ~RkFeatureFunctionsHandler() override;

    // Loads the module and its feature functions: 0, or 0xFFFFFFFF.
    virtual std::uint32_t Load();

    // Every function differs from its built-in default.
    bool HasModuleFunctions() const noexcept;

    // The built-in defaults: blocks and enumerations fail, sessions are none.
    static int DefaultBlockFunction(FeatureModuleBlock* record, const std::uint32_t* version, void* session);
    static int DefaultEnumerationFunction(FeatureEnumRecord* record, const std::uint32_t* version);
    static void DefaultCreateSession(void** session);
    static void DefaultReleaseSession(void** session);

    BlockFunction Block = DefaultBlockFunction;
    EnumerationFunction Enumeration = DefaultEnumerationFunction;
    SessionFunction CreateSession = DefaultCreateSession;
    SessionFunction ReleaseSession = DefaultReleaseSession;
};
