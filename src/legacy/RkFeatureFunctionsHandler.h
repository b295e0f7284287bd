#pragma once
// The feature functions of a reader plug-in module: how the module answers
// questions about its features, turns their module data into byte blocks and
// back, lists the values of enumerated atoms, and keeps a session of its own
// across one file. Modules fill the handler's table by raw offset, so its
// layout is fixed (legacy/features/RkFeatureModuleAbi.h).

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/RkString.h"
#include "base/runtime/RkReaderData.h"
#include "legacy/features/RkFeatureModuleAbi.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgMemory.h"
#include "win/WinTypes.h"

static_assert(std::is_standard_layout_v<RkFeatureModuleFields>);
static_assert(offsetof(RkFeatureModuleFields, ReaderType) + RK_FEATURE_FIELDS_OFFSET == RK_FEATURE_READER_TYPE_OFFSET);
static_assert(offsetof(RkFeatureModuleFields, ModuleContext) + RK_FEATURE_FIELDS_OFFSET ==
              RK_FEATURE_MODULE_CONTEXT_OFFSET);
static_assert(offsetof(RkFeatureModuleFields, ReleaseFunction) + RK_FEATURE_FIELDS_OFFSET ==
              RK_FEATURE_RELEASE_FUNCTION_OFFSET);
static_assert(offsetof(RkFeatureModuleFields, Functions) + RK_FEATURE_FIELDS_OFFSET == RK_FEATURE_FUNCTIONS_OFFSET);
static_assert(sizeof(RkReaderData) == RK_FEATURE_FIELDS_OFFSET - sizeof(void*));

class PALVEX_API RkFeatureFunctionsHandler : public RkgMemoryObject {
public:
    using BlockFunction = RkFeatureFunction4;
    using EnumerationFunction = RkFeatureFunction5;
    using SessionFunction = RkFeatureFunction6;

    // Null texts, type 0, the table reset.
    RkFeatureFunctionsHandler();
    // The texts shared; no module context or release function; the table reset.
    RkFeatureFunctionsHandler(const RkString& name, const RkString& moduleFile, const RkString& messageFile,
                              std::uint32_t readerType);
    RkFeatureFunctionsHandler(const RkFeatureFunctionsHandler&) = delete;
    RkFeatureFunctionsHandler& operator=(const RkFeatureFunctionsHandler&) = delete;
    // Lets the module go (ReleaseModuleContext); the module stays loaded.
    virtual ~RkFeatureFunctionsHandler();

    // Fills the table from the loaded module: the base has no entry, -2.
    virtual std::uint32_t InitFunctions(HMODULE module);
    // Loads the module (one already in the process under that base name is
    // reused) and fills the table with this handler current: 0, or -1 with
    // the previous handler current again. Only the three feature modules can
    // be loaded.
    virtual std::uint32_t LoadFunctions();

    // None of slots 0 to 3 holds its default.
    bool IsLoaded() const noexcept;

    // Calls the release function once with the context, then clears both.
    void ReleaseModuleContext() noexcept;

    // Slots 4 to 7 by their types; null when the module gave none.
    BlockFunction Block() const noexcept { return reinterpret_cast<BlockFunction>(Module.Functions[4]); }
    EnumerationFunction Enumeration() const noexcept {
        return reinterpret_cast<EnumerationFunction>(Module.Functions[5]);
    }
    SessionFunction CreateSession() const noexcept { return reinterpret_cast<SessionFunction>(Module.Functions[6]); }
    SessionFunction ReleaseSession() const noexcept {
        return reinterpret_cast<RkFeatureFunction7>(Module.Functions[7]);
    }
    // Slots 2 and 3.
    RkFeatureFunction2 KindFunction() const noexcept {
        return reinterpret_cast<RkFeatureFunction2>(Module.Functions[2]);
    }
    RkFeatureFunction3 ValueFunction() const noexcept {
        return reinterpret_cast<RkFeatureFunction3>(Module.Functions[3]);
    }

    // Puts `function` into a slot, as a module does.
    void SetFunction(std::uint32_t slot, std::nullptr_t) noexcept {
        if (slot < RK_FEATURE_SLOT_COUNT) {
            Module.Functions[slot] = nullptr;
        }
    }
    template <class Function>
    void SetFunction(std::uint32_t slot, Function function) noexcept {
        if (slot < RK_FEATURE_SLOT_COUNT) {
            Module.Functions[slot] = reinterpret_cast<RkFeatureSlot>(function);
        }
    }

    RkReaderData ReaderData;
    // At offset 48: what the module reads and writes.
    RkFeatureModuleFields Module{};
};

// Slots 0 to 3 take the stored defaults, slots 4 to 7 null; the module
// context and release function stay.
PALVEX_API void ResetFeatureFunctions(RkFeatureFunctionsHandler* handler);

// The handlers of the three feature modules; each looks up its own entry.
class PALVEX_API ProevekFeatureFunctionsHandler : public RkFeatureFunctionsHandler {
public:
    explicit ProevekFeatureFunctionsHandler(const RkString& moduleFile);
    ~ProevekFeatureFunctionsHandler() override;
    std::uint32_t InitFunctions(HMODULE module) override;
};

class PALVEX_API Cv5vekFeatureFunctionsHandler : public RkFeatureFunctionsHandler {
public:
    explicit Cv5vekFeatureFunctionsHandler(const RkString& moduleFile);
    ~Cv5vekFeatureFunctionsHandler() override;
    std::uint32_t InitFunctions(HMODULE module) override;
};

class PALVEX_API UgvekFeatureFunctionsHandler : public RkFeatureFunctionsHandler {
public:
    explicit UgvekFeatureFunctionsHandler(const RkString& moduleFile);
    ~UgvekFeatureFunctionsHandler() override;
    std::uint32_t InitFunctions(HMODULE module) override;
};

namespace palvex::detail {

// The four stored defaults of slots 0 to 3.
PALVEX_API std::int32_t DefaultFeatureFunction0();
PALVEX_API std::int32_t DefaultFeatureFunction1();
PALVEX_API std::int32_t DefaultFeatureFunction2(void* query);
PALVEX_API std::uint32_t DefaultFeatureFunction3(void* feature);

// The current handler: features made now are bound to it. Null outside a
// session.
PALVEX_API RkFeatureFunctionsHandler*& CurrentFeatureFunctionsHandler() noexcept;
PALVEX_API RkFeatureFunctionsHandler*& GenericFeatureFunctionsHandler() noexcept;

}  // namespace palvex::detail
