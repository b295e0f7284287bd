#pragma once
// The read log of one load request. The operations count their calls; the
// texts they print come with the reader framework's logs.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkReadLogManager {
public:
    RkReadLogManager() noexcept = default;

    void PrintReaderHeader(const RkString& formatName, const RkString& filePath, const RkString& productName);
    void PrintReadingPhaseBanner();
    void PrintSummary();
    void PrintReaderStatistics();

    std::uint32_t ReaderHeaderCount = 0;
    std::uint32_t ReadingPhaseCount = 0;
    std::uint32_t SummaryCount = 0;
    std::uint32_t StatisticsCount = 0;
    // What the last reader header named.
    RkString FormatName;
    RkString FilePath;
};
