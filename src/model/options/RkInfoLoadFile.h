#pragma once
// The record a reader module's load function receives for one read: the file
// to read, the status the reader reports, the texts and entries it may fill,
// the read parameters of the read and the read log.

#include <cstdint>

#include "base/RkString.h"
#include "model/logs/RkReadFailure.h"
#include "model/logs/RkReadLogManager.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkReadParameters;

// A record a reader may fill; the library reads none of it.
struct PALVEX_API RkLoadFileEntry {
    // true clears bit 1, false sets it.
    void SetFlag1(bool value);
    // true sets bit 2, false clears it.
    void SetFlag2(bool value);
    // true sets bit 4, false clears it.
    void SetFlag4(bool value);

    std::int32_t Status = -1001;
    RkgArray<RkString> Texts;
    RkString Text;
    RkgArray<RkString> SecondTexts;
    RkString SecondText;
    RkString ThirdText;
    std::uint16_t Flags = 0;
    std::uint32_t Value = 0;
};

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
    RkgArray<RkLoadFileEntry> Entries;
    std::int32_t CurrentEntry = -1;
    RkString Label{u""};
    // Not owned: the caller's parameters outlive the read.
    RkReadParameters* ReadParameters = nullptr;
    // The log in which the reader reports.
    RkReadLogManager Log;
    // Passed through from the read entry's caller.
    std::uint64_t CallerContext = 0;
    std::uint32_t CallerValue = 0;
    std::uint64_t ExtraValue = 0;
    // Filled by the first failure the read reports; What stays kNoFailure on
    // success.
    RkReadFailure Failure;
};
