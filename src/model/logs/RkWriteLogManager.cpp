/*
 * Prints the pages of a write log through the shared line helpers: a header naming format, model
 * and file, two titles, and the inherited statistics table. Of these pages, only the statistics
 * one tests Silent here; the others go straight to the helpers.
 */
#include "model/logs/RkWriteLogManager.h"

#include "model/logs/LogLines.h"

namespace {

// The catalogue text found under the key is printed, with the given title passed along as its
// default wording.
void PrintTitleBetweenBlankLines(const RkWChar* key, const RkWChar* title) {
    using namespace palvex::detail;
    PrintLogNewline();
    PrintTitleLine(LogText(key, title));
    PrintLogNewline();
}

}  // namespace

RkWriteLogManager::~RkWriteLogManager() = default;

void RkWriteLogManager::PrintWriterHeader(const RkString& formatName, const RkString& modelName,
                                          const RkString& fileName) {
    using namespace palvex::detail;
    PrintLogNewline();
    PrintLogLine(u"STEP:2400", u"%s file writer\n", LogArgument(formatName));
    PrintLogLine(u"STEP:2401", u"Exporting model : %s\n", LogArgument(modelName));
    PrintLogLine(u"STEP:2402", u"In file         : %s\n", LogArgument(fileName));
    PrintLogNewline();
}

void RkWriteLogManager::PrintWriterOptions() { PrintTitleBetweenBlankLines(u"STEP:2410", u"Writer options"); }

// Being virtual, this is the place where a derived class can print the options of its own format.
void RkWriteLogManager::PrintFormatOptions() {}

void RkWriteLogManager::PrintWriterStatistics() {
    if (Silent == 0) {
        PrintStatistics();
    }
}

void RkWriteLogManager::PrintWritingPhase() { PrintTitleBetweenBlankLines(u"STEP:2411", u"Writing phase"); }
