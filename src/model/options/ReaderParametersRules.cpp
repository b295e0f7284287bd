/*
 * Prints the parts that the read option pages of the formats have in common: the opening sections
 * and the detail level line.
 */
#include "model/options/ReaderParametersRules.h"

#include "model/logs/LogLines.h"

namespace palvex::detail {

void PrintSpecificOptionsStart(const RkReadParameters& parameters) {
    parameters.PrintGeneralReadOptions(false, false, false, false);
    parameters.PrintStandardReadOptions(true, true, true, true, false);
    PrintSectionHeader(LogText(u"STEP:1120", u"Specific read options"));
    PrintLogNewline();
}

void PrintDetailLevelLine(std::uint32_t level, const RkWChar* const (&levelKeys)[3], const RkWChar* lineKey) {
    static constexpr const RkWChar* kLevelTexts[3] = {u"High", u"Medium", u"Low"};
    // The range test guards both three-entry arrays. Level 1 looks up levelKeys[1] with "Medium";
    // level 3 or more still prints the line, with nothing after the colon.
    const RkWChar* const detail = level < 3 ? LogText(levelKeys[level], kLevelTexts[level]) : u"";
    PrintLogLine(lineKey, u"Detail level            : %s\n", detail);
}

}  // namespace palvex::detail
