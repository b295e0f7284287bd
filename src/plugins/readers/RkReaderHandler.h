#pragma once
// A reader of the registry: its registration record and the five functions
// its module fills when it is loaded.

#include <cstdint>

#include "base/RkString.h"
#include "base/runtime/RkReaderData.h"
#include "rkgeom/core/RkgDefs.h"
#include "win/WinTypes.h"

class RkInfoFastCheck;
class RkInfoLoadFile;
class RkModelFile;
struct RkOutputFunctions;

// 0 when the file is of the reader's format; the check also sets the record's
// Status.
using RkFastCheckFunction = std::int32_t (*)(RkInfoFastCheck* record);
// A table laid out like RkOutputFunctions; 0 on success.
using RkSetPrintFunctionsFunction = std::int32_t (*)(const RkOutputFunctions* table);
// 0 on success, else a read status code.
using RkLoadFileFunction = std::int32_t (*)(RkInfoLoadFile* record, RkModelFile* modelFile);
using RkReaderFunction4 = std::int32_t (*)(void* argument);
using RkReaderFunction5 = std::int32_t (*)();

// The five slots, in slot order.
struct PALVEX_API RkReaderFunctions {
    RkFastCheckFunction FastCheck;
    RkSetPrintFunctionsFunction SetPrintFunctions;
    RkLoadFileFunction LoadFile;
    RkReaderFunction4 ReaderFunction4;
    RkReaderFunction5 ReaderFunction5;
};

class PALVEX_API RkReaderHandler {
public:
    // The texts are shared; the slots hold the default functions.
    RkReaderHandler(const RkString& name, const RkString& moduleFile, const RkString& messageModule,
                    std::uint32_t readerType);
    RkReaderHandler(const RkReaderHandler&) = delete;
    RkReaderHandler& operator=(const RkReaderHandler&) = delete;
    virtual ~RkReaderHandler();
    // Fills the slots from `module`; the base has no module entry: -2.
    virtual std::int32_t LoadFunctions(HMODULE module);

    RkReaderData Data;
    RkFastCheckFunction FastCheck;
    RkSetPrintFunctionsFunction SetPrintFunctions;
    RkLoadFileFunction LoadFile;
    RkReaderFunction4 ReaderFunction4;
    RkReaderFunction5 ReaderFunction5;
};

// The functions of an unfilled slot; RegisterReaderHandlers sets them.
PALVEX_API extern RkReaderFunctions DefaultReaderFunctions;

// Puts the default functions into the handler's slots.
PALVEX_API void ResetReaderFunctions(RkReaderHandler* handler);

namespace palvex::detail {

// The common load of a module reader: reset the slots, look up
// "<Name>LoadFunctions" and call it. -2 for a null module or a missing entry.
// An entry that fails leaves the slots at their defaults, so no function of
// a module that declared failure is ever called.
std::int32_t LoadModuleReaderFunctions(RkReaderHandler& handler, HMODULE module);

// Sets DefaultReaderFunctions to the library's defaults.
void SetDefaultReaderFunctions();

}  // namespace palvex::detail
