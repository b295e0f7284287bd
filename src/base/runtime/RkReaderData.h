#pragma once
// The registration record of a plug-in module: the reader handlers and the
// feature-function handlers both begin with one, so it sits below both.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkReaderData {
public:
    // Three null texts, no type.
    RkReaderData();
    // The texts are shared.
    RkReaderData(const RkString& name, const RkString& moduleFile, const RkString& messageModule,
                 std::uint32_t readerType);
    RkReaderData(const RkReaderData&) = delete;
    RkReaderData& operator=(const RkReaderData&) = delete;
    virtual ~RkReaderData();

    // Shares `path`.
    void SetMessageModule(const RkString& path);

    // Compared exactly, case-sensitively.
    RkString Name;
    // The module root with ".dll" appended.
    RkString ModuleFile;
    RkString MessageModule;
    std::uint8_t MessageModuleLoaded = 0;
    // 0 for the null handler and the feature handlers.
    std::uint32_t ReaderType = 0;
};
