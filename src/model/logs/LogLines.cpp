/*
 * Writes log lines through the installed print function or PrintLogLine, and looks up texts so
 * that callers get an empty string instead of null.
 */
#include "model/logs/LogLines.h"

namespace palvex::detail {

const RkWChar* LogText(const RkWChar* key, const RkWChar* defaultText) {
    const RkWChar* const text = GetMsgText(key, defaultText);
    return text == nullptr ? u"" : text;
}

void PrintLogNewline() {
    const RkOutputFunctions::PrintFunction print = GetOutputFunctions().print;
    if (print != nullptr) {
        print(u"\n");
    }
}

void PrintComposedLine(const RkString& line) {
    const RkOutputFunctions::PrintFunction print = GetOutputFunctions().print;
    if (print != nullptr) {
        // The line goes in as an argument, not as the format, so a percent sign in it is printed
        // as it stands.
        print(u"%s", LogArgument(line));
    }
}

const RkWChar* YesNoText(bool yes) { return yes ? LogText(u"STEP:1058", u"Yes") : LogText(u"STEP:1059", u"No"); }

void PrintSectionHeader(const RkWChar* title) {
    // The title is padded on the right to 37 characters; a longer one is not cut but pushes the
    // closing dashes along.
    PrintLogLine(u"STEP:2013", u"---- %-37s ------------------------\n", title);
}

void PrintTitleLine(const RkWChar* title) {
    PrintLogLine(u"STEP:2010", u"---------- %-17s --------------------------------------\n", title);
}

void PrintDashLine() {
    PrintLogLine(u"STEP:2012", u"-------------------------------------------------------------------\n");
}

}  // namespace palvex::detail
