#pragma once
// The record a reader module's load function receives for one read: the file
// to read, the status the reader reports, the texts it may fill and the read
// parameters of the read.

#include <cstdint>

#include "base/RkString.h"
#include "plugins/RkReadLogManager.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkReadParameters;

// The per-entry records join with the read entry.
class PALVEX_API RkInfoLoadFile {
public:
    static constexpr std::int32_t kNotRead = -1001;

    // The path shared and the parameters kept unowned; either may be empty.
    explicit RkInfoLoadFile(const RkString& filePath = RkString(), RkReadParameters* readParameters = nullptr);
    RkInfoLoadFile(const RkInfoLoadFile&) = delete;
    RkInfoLoadFile& operator=(const RkInfoLoadFile&) = delete;
    virtual ~RkInfoLoadFile();

    RkString FilePath;
    std::int32_t Status = kNotRead;
    RkgArray<RkString> FileNames;
    std::int32_t CurrentEntry = -1;
    RkString Label{u""};
    // Not owned: the caller's parameters outlive the read.
    RkReadParameters* ReadParameters = nullptr;
    std::uint64_t CallerContext = 0;
    std::uint32_t CallerValue = 0;
    std::uint64_t ExtraValue = 0;
    RkReadLogManager Log;
};
