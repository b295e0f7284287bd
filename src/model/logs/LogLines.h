#pragma once
// How every log line is printed: the catalogue text of a message key through
// slot 0 of the output table, a catalogue format taken only when its
// conversions match the default's, outside text always an argument.

#include <cstdint>

#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// The text of a string argument: "" for an absent text.
inline const RkWChar* LogArgument(const RkString& text) noexcept {
    return text.GetText() == nullptr ? u"" : text.GetText();
}

// The catalogue text of a key used as a word or an argument; never null.
PALVEX_API const RkWChar* LogText(const RkWChar* key, const RkWChar* defaultText);

// One line of key and default format, with its arguments.
template <class... Arguments>
void PrintLogLine(const RkWChar* key, const RkWChar* defaultFormat, Arguments... arguments) {
    const RkOutputFunctions::PrintFunction print = GetOutputFunctions().print;
    if (print != nullptr) {
        print(GetMsgFormat(key, defaultFormat), arguments...);
    }
}

// A bare "\n".
PALVEX_API void PrintLogNewline();
// A composed line, through "%s".
PALVEX_API void PrintComposedLine(const RkString& line);
// "Yes" ("STEP:1058") or "No" ("STEP:1059").
PALVEX_API const RkWChar* YesNoText(bool yes);
// "---- <title, left in 37> ------------------------\n" ("STEP:2013").
PALVEX_API void PrintSectionHeader(const RkWChar* title);
// "---------- <title, left in 17> --------------------------------------\n"
// ("STEP:2010").
PALVEX_API void PrintTitleLine(const RkWChar* title);
// The 67 dashes of "STEP:2012".
PALVEX_API void PrintDashLine();

}  // namespace palvex::detail
