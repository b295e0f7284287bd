/*
 * Turns log calls into counter steps without any output; two reader headers leave a count of 2 and
 * the second one's names.
 */
#include "plugins/RkReadLogManager.h"

void RkReadLogManager::PrintReaderHeader(const RkString& formatName, const RkString& filePath, const RkString&) {
    FormatName = formatName;
    FilePath = filePath;
    ++ReaderHeaderCount;
}

void RkReadLogManager::PrintReadingPhaseBanner() { ++ReadingPhaseCount; }

void RkReadLogManager::PrintSummary() { ++SummaryCount; }

void RkReadLogManager::PrintReaderStatistics() { ++StatisticsCount; }
