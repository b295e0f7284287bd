/*
 * Prints the log of a read and keeps a list of the subparts met on the way. AddSubpart, also
 * called by PrintSubpartStart, appends a record and makes it the current one; the SetSubpart
 * methods then change that record or one chosen by index; PrintAssemblySummary lists the records
 * below the statistics table and counts them by status. Names, paths and reasons go out as
 * arguments of a format, so a percent sign in them is printed as it stands.
 */
#include "model/logs/RkReadLogManager.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <string>

#include "model/logs/LogLines.h"
#include "win/WideFormat.h"

namespace {

// The log-line helpers.
using namespace palvex::detail;

constexpr double kNoUnit = -9090.0;
// Units of the buffer a status-table row is formatted into, its null included.
constexpr std::size_t kRowUnits = 1024;

// These values are also the indices of statusTexts and counts in PrintAssemblySummary, so a new
// status needs an entry in both and a higher limit in StatusSlot.
constexpr std::uint32_t kNotFound = 0;
constexpr std::uint32_t kLoaded = 1;
constexpr std::uint32_t kNotLoaded = 2;
constexpr std::uint32_t kEmptyConfiguration = 3;

void PrintTitledBanner(const RkWChar* title) {
    PrintLogNewline();
    palvex::detail::PrintDashLine();
    palvex::detail::PrintTitleLine(title);
    palvex::detail::PrintDashLine();
    PrintLogNewline();
}

void PrintSubpartBanner(const RkWChar* title) {
    PrintLogNewline();
    PrintLogLine(u"STEP:2011", u"========== %-22s =================================\n", title);
    PrintLogNewline();
}

// A status above 3 is listed as not found, which keeps the index inside the four-entry arrays;
// SetSubpartStatus stores its value unchecked.
std::uint32_t StatusSlot(std::uint32_t status) { return status > kEmptyConfiguration ? kNotFound : status; }

std::uint32_t Length(const RkString& text) { return static_cast<std::uint32_t>(text.GetLength()); }

}  // namespace

// The base is default-constructed and then filled by the assignment, which is therefore the one
// place that lists what a copy takes over.
RkReadLogManager::RkReadLogManager(const RkReadLogManager& other) : RkLogManager() { *this = other; }

RkReadLogManager& RkReadLogManager::operator=(const RkReadLogManager& other) {
    if (this == &other) {
        return *this;
    }
    // Silent and Records belong to the base, whose own assignment is not called. A field added to
    // either class must be added here too, or copies will lack it.
    Silent = other.Silent;
    Records = other.Records;
    HideFileInformation = other.HideFileInformation;
    Subparts = other.Subparts;
    CurrentSubpart = other.CurrentSubpart;
    HideFileName = other.HideFileName;
    LoadStatus = other.LoadStatus;
    Failure = other.Failure;
    return *this;
}

RkReadLogManager::~RkReadLogManager() = default;

void RkReadLogManager::PrintReaderHeader(const RkString& formatName, const RkString& filePath,
                                         const RkString& heading) {
    PrintLogNewline();
    if (!heading.IsEmpty()) {
        // The heading has no catalogue key, so it bypasses PrintLogLine and the print slot has to
        // be tested for null here.
        const RkOutputFunctions::PrintFunction print = GetOutputFunctions().print;
        if (print != nullptr) {
            print(u"%s\n", LogArgument(heading));
        }
    }
    PrintLogLine(u"STEP:2000", u"%s file reader.\n", LogArgument(formatName));
    if (!HideFileName) {
        PrintLogLine(u"STEP:2001", u"Reading data from file  : %s\n", LogArgument(filePath));
    }
    PrintLogNewline();
}

void RkReadLogManager::PrintReaderOptionsBanner() { PrintTitledBanner(LogText(u"STEP:2020", u"Reader options")); }

void RkReadLogManager::PrintLoadModelInformationBanner() {
    PrintTitledBanner(LogText(u"STEP:2025", u"Load model information"));
}

void RkReadLogManager::PrintReservedBanner() {}

void RkReadLogManager::PrintFileInformationBanner() {
    if (!HideFileInformation) {
        PrintTitledBanner(LogText(u"STEP:2040", u"File Information"));
    }
}

void RkReadLogManager::PrintModelName(const RkString& modelName) {
    PrintLogLine(u"STEP:2041", u"Model name                    : %s\n", LogArgument(modelName));
}

void RkReadLogManager::PrintVersion(const RkString& version) {
    PrintLogLine(u"STEP:2042", u"Version/Release               : %s\n", LogArgument(version));
}

void RkReadLogManager::PrintUnit(double unit) {
    // kNoUnit is compared exactly. The string owns the text, so the pointer passed below stays
    // valid during the print; %g turns 25.4 into "25.4" and 1000.0 into "1000".
    const std::u16string value = unit == kNoUnit ? std::u16string(LogText(u"STEP:2016", u"N/A")) : FormatWide(u"%g", unit);
    PrintLogLine(u"STEP:2043", u"Unit (multiple of mm)         : %s\n", value.c_str());
}

void RkReadLogManager::PrintFileInformation(const RkString& modelName, const RkString& version, double unit) {
    // Tested here as well as in the banner, because the name, version and unit lines do not look
    // at the flag themselves.
    if (HideFileInformation) {
        return;
    }
    PrintFileInformationBanner();
    PrintModelName(modelName);
    PrintVersion(version);
    PrintUnit(unit);
    PrintLogNewline();
}

void RkReadLogManager::PrintReadingPhaseBanner() { PrintTitledBanner(LogText(u"STEP:2050", u"Reading phase")); }

// The new subpart counts as not found until a SetSubpart method says otherwise, and its occurrence
// of -1 is listed as "?". The returned index lets a caller reach this record after another subpart
// has become the current one.
std::int32_t RkReadLogManager::PrintSubpartStart(const RkString& name, const RkString& path) {
    AddSubpart(name, path, kNotFound);
    Subparts[CurrentSubpart].Occurrence = -1;
    PrintSubpartBanner(LogText(u"STEP:2059", u"Start subpart analysis"));
    PrintLogLine(u"STEP:2061", u"Name                    : %s\n", LogArgument(name));
    PrintLogLine(u"STEP:2062", u"Path                    : %s\n", LogArgument(path));
    return CurrentSubpart;
}

std::int32_t RkReadLogManager::AddSubpart(const RkString& name, const RkString& path, std::uint32_t status) {
    RkSubpartRecord record;
    record.Name = name;
    record.Path = path;
    record.Status = status;
    record.Occurrence = 0;
    // Append and the increment belong together: CurrentSubpart is the index of the new record only
    // while both move in step. From -1, the first call returns 0 and the second 1.
    Subparts.Append(record);
    return ++CurrentSubpart;
}

// An index of -1 stands for the current subpart. If there is none, or the index is outside the
// list, the result is null and the setters do nothing: with three records, 2 gives the last and 3
// gives null.
RkSubpartRecord* RkReadLogManager::ChosenSubpart(std::int32_t index) {
    const std::int32_t chosen = CurrentSubpart != -1 && index == -1 ? CurrentSubpart : index;
    if (chosen < 0 || static_cast<std::uint32_t>(chosen) >= Subparts.size) {
        return nullptr;
    }
    return &Subparts[chosen];
}

void RkReadLogManager::SetSubpartLoaded(bool loaded, std::int32_t index) {
    if (RkSubpartRecord* const record = ChosenSubpart(index)) {
        // False means kNotFound here; to mark a record kNotLoaded, use SetSubpartStatus.
        record->Status = loaded ? kLoaded : kNotFound;
    }
}

void RkReadLogManager::SetSubpartStatus(std::uint32_t status, std::int32_t index) {
    if (RkSubpartRecord* const record = ChosenSubpart(index)) {
        record->Status = status;
    }
}

void RkReadLogManager::SetSubpartDepth(std::uint32_t depth, std::int32_t index) {
    if (RkSubpartRecord* const record = ChosenSubpart(index)) {
        record->Depth = depth;
    }
}

void RkReadLogManager::SetSubpartOccurrence(std::int32_t occurrence, std::int32_t index) {
    if (RkSubpartRecord* const record = ChosenSubpart(index)) {
        record->Occurrence = occurrence;
    }
}

void RkReadLogManager::PrintSubPartRefused(const RkString& name) {
    PrintLogLine(u"STEP:2067", u"Refused file name       : %s\n", LogArgument(name));
}

void RkReadLogManager::PrintReadFailure(const RkReadFailure& failure) {
    if (failure.What == RkReadFailure::kNoFailure) {
        return;
    }
    // The temporary text lives until the end of the whole call, so the pointer LogArgument takes
    // from it is valid while the line is printed.
    PrintLogLine(u"STEP:2068", u"Read stopped            : %s\n", LogArgument(ReadFailureText(failure)));
}

void RkReadLogManager::PrintSubpartEnd() { PrintSubpartBanner(LogText(u"STEP:2060", u"End subpart analysis")); }

void RkReadLogManager::PrintStatusTableHeader(std::uint32_t variant) {
    switch (variant) {
        case 1:
            PrintLogLine(u"STEP:2101", u"   OUT OF FILTER      SUCCESS          FAIL    NOT IMPLEMENTED    TYPE\n");
            break;
        case 2:
            PrintLogLine(u"STEP:2102", u"   OUT OF FILTER      SUCCESS          FAIL            WARNING    TYPE\n");
            break;
        default:
            PrintLogLine(u"STEP:2100", u"   OUT OF FILTER      SUCCESS          FAIL        NOT TREATED    TYPE\n");
            break;
    }
}

// The arguments after `variant` must match its default format, since the compiler cannot check
// them: four integers, then a text for 1, an integer and a text for 2, a text and an integer for
// other values. PrintStatusTableHeader has to be given the same variant.
void RkReadLogManager::PrintStatusTableRow(std::uint32_t variant, ...) {
    const RkWChar* format = nullptr;
    switch (variant) {
        case 1:
            format = GetMsgFormat(u"STEP:2106", u"  %8d        %8d        %8d        %8d        %s\n");
            break;
        case 2:
            format = GetMsgFormat(u"STEP:2107", u"  %8d        %8d        %8d        %8d        (%d) %s\n");
            break;
        default:
            format = GetMsgFormat(u"STEP:2105", u"  %8d        %8d        %8d        %8d        %s (%d)\n");
            break;
    }
    va_list arguments;
    va_start(arguments, variant);
    std::u16string row = FormatWideV(format, arguments);
    va_end(arguments);
    // Keeps at most 1023 units of the row, as the last of the 1024 is counted for the null.
    if (row.size() >= kRowUnits) {
        row.resize(kRowUnits - 1);
    }
    PrintComposedLine(RkString(row.c_str()));
}

void RkReadLogManager::PrintStatusTableTotal(std::uint32_t total1, std::uint32_t total2, std::uint32_t total3,
                                             std::uint32_t total4) {
    PrintLogLine(u"STEP:2110", u"  -------------------------------------------------------------------\n");
    PrintLogLine(u"STEP:2111", u"  %8d        %8d        %8d        %8d        TOTAL\n", static_cast<std::int32_t>(total1),
                 static_cast<std::int32_t>(total2), static_cast<std::int32_t>(total3),
                 static_cast<std::int32_t>(total4));
    PrintLogNewline();
}

void RkReadLogManager::PrintAssemblySummary() {
    if (Silent != 0) {
        return;
    }
    PrintStatistics();
    if (Subparts.size == 0) {
        return;
    }
    const RkString name(LogText(u"STEP:2092", u"Name"));
    const RkString status(LogText(u"STEP:2093", u"Status"));
    const RkString occurrence(LogText(u"STEP:2094", u"Occurence"));
    const RkString path(LogText(u"STEP:2095", u"Path"));
    const std::array<RkString, 4> statusTexts{
        RkString(LogText(u"STEP:2064", u"File not found")), RkString(LogText(u"STEP:2063", u"Loaded")),
        RkString(LogText(u"STEP:2066", u"Not loaded")), RkString(LogText(u"STEP:2065", u"Empty Config."))};
    std::uint32_t nameWidth = Length(name);
    for (std::uint32_t i = 0; i < Subparts.size; ++i) {
        nameWidth = std::max(nameWidth, Length(Subparts[static_cast<std::int32_t>(i)].Name));
    }
    const std::uint32_t statusWidth = std::max({Length(statusTexts[kNotFound]), Length(statusTexts[kLoaded]),
                                                Length(statusTexts[kEmptyConfiguration])});
    const std::uint32_t occurrenceWidth = Length(occurrence);

    PrintLogNewline();
    PrintLogLine(u"STEP:2073", u"Assembly:\n");
    PrintLogNewline();
    RkString header(u"  ");
    AppendLogCell(nameWidth + 2, false, false, false, 0, name, header);
    AppendLogCell(statusWidth + 2, false, false, false, 0, status, header);
    AppendLogCell(occurrenceWidth + 4, false, false, false, 1, occurrence, header);
    // The path is the last column, so the width of 2 sets no limit: AppendLogCell appends a longer
    // text unchanged.
    AppendLogCell(2, false, false, false, 0, path, header);
    header.Append(1, u"\n");
    PrintComposedLine(header);
    PrintLogNewline();

    std::array<std::int32_t, 4> counts{};
    for (std::uint32_t i = 0; i < Subparts.size; ++i) {
        const RkSubpartRecord& record = Subparts[static_cast<std::int32_t>(i)];
        const std::uint32_t slot = StatusSlot(record.Status);
        ++counts[slot];
        RkString occurrenceText(u"?");
        if (record.Occurrence != -1) {
            occurrenceText.Format(u"%d", record.Occurrence);
        }
        RkString line(u"  ");
        // The indent comes before the first cell and is not part of nameWidth, so it moves the
        // whole row: at depth 2 the name starts after four spaces.
        const std::u16string indent(record.Depth, u' ');
        line.Append(static_cast<int>(indent.size()), indent.c_str());
        AppendLogCell(nameWidth + 2, false, false, false, 0, record.Name, line);
        AppendLogCell(statusWidth + 2, false, false, false, 0, statusTexts[slot], line);
        AppendLogCell(occurrenceWidth + 4, false, false, false, 1, occurrenceText, line);
        AppendLogCell(2, false, false, false, 0, record.Path, line);
        line.Append(1, u"\n");
        PrintComposedLine(line);
    }
    PrintLogNewline();
    const RkOutputFunctions::PrintFunction print = GetOutputFunctions().print;
    // Sets the order of the printed lines, which differs from that of the status values; a status
    // no subpart has is left out. Three loaded and one not found give "Loaded : 3", then "File not
    // found : 1".
    for (const std::uint32_t slot : {kLoaded, kNotLoaded, kNotFound, kEmptyConfiguration}) {
        if (counts[slot] != 0 && print != nullptr) {
            print(u"  %s : %d\n", LogArgument(statusTexts[slot]), counts[slot]);
        }
    }
    PrintLogNewline();
}
