#pragma once
// The module data of legacy features in the own format: each feature's module
// object, and the chain of further objects it links to, travel as byte blocks
// that the module makes and reads; a block shared by several features is
// written once per file and then named by its index.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkFeature;
class RkFeatureFunctionsHandler;
class RkFeatureParameter;
class RkSerialization;

// What the module's block function works on.
struct PALVEX_API FeatureModuleBlock {
    FeatureModuleBlock() noexcept = default;
    FeatureModuleBlock(const FeatureModuleBlock&) = delete;
    FeatureModuleBlock& operator=(const FeatureModuleBlock&) = delete;
    // Frees the data when it owns it.
    ~FeatureModuleBlock();
    // Frees owned data and clears the data fields.
    void DropData() noexcept;

    // 1: turn the object named by Key into data; 0: build an object from the
    // data into Key.
    std::uint8_t Mode = 0;
    // 0 for feature data, -1 for parameter data.
    std::int64_t Marker = 0;
    RkFeatureFunctionsHandler* Handler = nullptr;
    void* Key = nullptr;
    std::uint8_t* Data = nullptr;
    std::uint32_t Size = 0;
    // Writing: the chain's next object, set by the module; reading: the
    // object read before this one.
    void* Next = nullptr;
    // Data was made with new[] and is freed with the record.
    std::uint8_t OwnsData = 0;
};

struct PALVEX_API FeatureEnumEntry {
    std::uint32_t Value = 0;
    RkString Name;
};

// What the module's enumeration function fills (writing) or takes (reading).
struct PALVEX_API FeatureEnumRecord {
    std::uint8_t Mode = 0;
    RkFeatureFunctionsHandler* Handler = nullptr;
    void* ModuleObject = nullptr;
    RkgArray<FeatureEnumEntry> Entries;
};

// The handler when its module loads and gives its own functions; null
// otherwise. `absent`, when given, tells whether the pointer was null.
PALVEX_API RkFeatureFunctionsHandler* GetUsableHandler(RkFeatureFunctionsHandler* handler, bool* absent);

// One per read or write context. Writing, the block map takes a module object
// to its block index (0 until written) and the handler comes from the first
// feature written; reading, it takes a block index to the object read. The
// module's session is made on first use and released with the state.
class PALVEX_API FeatureModuleState {
public:
    FeatureModuleState() = default;
    FeatureModuleState(const FeatureModuleState&) = delete;
    FeatureModuleState& operator=(const FeatureModuleState&) = delete;
    ~FeatureModuleState();

    // The session goes back to the handler that made it; 0.
    std::uint32_t ReleaseSession() noexcept;

    // The chain from the record's key: per object a presence bit, a known
    // bit, and either the known index or the block (size, bytes, index); a
    // block the module cannot make ends the chain with size 0. 1.
    std::uint32_t WriteBlocks(RkSerialization& stream, FeatureModuleBlock& record, bool& firstWasNew);
    // Reads such a chain, letting the module rebuild each object; the first
    // object into `first`. 1, or 0 with the input's status set.
    std::uint32_t ReadBlocks(RkDeserialization& stream, FeatureModuleBlock& record, bool& firstWasNew,
                             void*& first);
    // Without a usable handler nothing is written, nor for a feature bound to
    // another handler than the context's (its first module's); 1.
    std::uint32_t WriteFeatureData(RkSerialization& stream, RkFeature& feature);
    std::uint32_t WriteParameterData(RkSerialization& stream, RkFeatureParameter& parameter);
    // A feature whose handler pointer is set has its blocks read even when the
    // module cannot be used. 1, or 0 with the input's status set.
    std::uint32_t ReadFeatureData(RkDeserialization& stream, RkFeature& feature);
    std::uint32_t ReadParameterData(RkDeserialization& stream, RkFeatureParameter& parameter);

    RkFeatureFunctionsHandler* GetHandler() const noexcept { return handler; }
    void* GetSession() const noexcept { return session; }
    const RkMapPtrToPtr& BlockMap() const noexcept { return blockMap; }

private:
    // The handler's session, made once when it has a creation function.
    void OpenSession(RkFeatureFunctionsHandler* from);
    // The record's handler's block function on the record; 0 when it is not
    // called.
    int CallBlock(FeatureModuleBlock& record, std::uint32_t version);

    RkMapPtrToPtr blockMap;
    RkMapPtrToPtr secondMap;
    RkFeatureFunctionsHandler* handler = nullptr;
    void* session = nullptr;
};
