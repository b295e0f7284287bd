/*
 * Collects counts per entity type in Records and prints them as a text table on demand.
 * PrintStatistics hands Records by reference to a short-lived StatisticsTable, which looks up its
 * texts, fixes the column widths, then prints header, rows and totals, summing the totals as the
 * rows go by. Lines are composed cell by cell and sent out whole, so the columns line up only
 * while the cell widths of header, rows and total line add up to the same sums. The
 * conversion-error functions stand apart and share their wording through ConversionErrorLine.
 */
#include "model/logs/RkLogManager.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "model/logs/LogLines.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "win/WideFormat.h"

namespace {

using palvex::detail::LogArgument;
using palvex::detail::LogText;
using palvex::detail::PrintComposedLine;
using palvex::detail::PrintLogLine;
using palvex::detail::PrintLogNewline;

// The table's switches: rows with nothing to process are skipped, cells have
// borders. Nothing changes them.
constexpr bool kSkipEmptyRows = true;
constexpr bool kBorders = true;

constexpr std::uint32_t kCountWidth = 8;
constexpr std::uint32_t kLeft = 0;
constexpr std::uint32_t kCentred = 1;
constexpr std::uint32_t kRight = 2;

struct LabelRow {
    const RkWChar* key;
    const RkWChar* text;
    // Counts 7 more in the type column's width.
    bool wider;
};

// Rows 10 to 12 have no label; rows 13 to 22 share one key.
constexpr std::array<LabelRow, kRkLogTypeCount> kLabels{{
    {u"STEP:2200", u"Solid", true},
    {u"STEP:2201", u"Open shell", true},
    {u"STEP:2202", u"Surface", false},
    {u"STEP:2203", u"Faceted solid", true},
    {u"STEP:2204", u"Faceted surface", true},
    {u"STEP:2205", u"Curve", false},
    {u"STEP:2206", u"Point", false},
    {u"STEP:2207", u"Coordinate system", false},
    {u"STEP:2208", u"Plane", false},
    {u"STEP:2209", u"3D Note", false},
    {nullptr, u"", false},
    {nullptr, u"", false},
    {nullptr, u"", false},
    {u"STEP:22", u"Note", false},
    {u"STEP:22", u"Dimension", false},
    {u"STEP:22", u"Circle center", false},
    {u"STEP:22", u"Measurement point", false},
    {u"STEP:22", u"Locator", false},
    {u"STEP:22", u"Reference", false},
    {u"STEP:22", u"Welding", false},
    {u"STEP:22", u"Fastener", false},
    {u"STEP:22", u"Roughness", false},
    {u"STEP:22", u"Tolerance", false},
}};

// Guards the indexing of Records and CreatedAs, whose last valid index is 22. It has to run before
// a record is touched, so that a bad type changes no count.
void CheckType(std::uint32_t type) {
    if (type >= kRkLogTypeCount) {
        RaiseStrongAssert();
    }
}

RkString Count(std::uint32_t value) {
    RkString text;
    text.Format(u"%d", static_cast<std::int32_t>(value));
    return text;
}

std::uint32_t Length(const RkString& text) { return static_cast<std::uint32_t>(text.GetLength()); }

// The label "Solid" and the number 12 give "Solid [12]". The suffix takes three units plus the
// digits, so the 7 units that Layout adds for wider rows hold a number of up to four digits.
RkString NumberedLabel(const RkString& label, std::uint32_t number) {
    RkString text;
    text.Format(u"%ls [%d]", LogArgument(label), static_cast<std::int32_t>(number));
    return text;
}

// The looked-up texts and the column widths of one table.
struct TableLayout {
    std::array<RkString, kRkLogTypeCount> labels;
    RkString total;
    std::uint32_t typeWidth = 0;
    std::uint32_t failWidth = 0;
};

// Good for one Print only: the totals are members that are not reset, so a second Print would add
// every row to them again. The records are held by reference and must outlive the object.
class StatisticsTable {
public:
    explicit StatisticsTable(const std::array<RkLogTypeRecord, kRkLogTypeCount>& records) : records(records) {}

    void Print() {
        const RkString toBeProcessed(LogText(u"STEP:2084", u"TO BE PROCESSED"));
        const RkString fail(LogText(u"STEP:2085", u"FAIL"));
        const RkString created(LogText(u"STEP:2086", u"CREATED"));
        const RkString type(LogText(u"STEP:2087", u"TYPE"));
        // Must come before the first cell, since the widths in `layout` start at zero. With the
        // default texts typeWidth becomes 22 ("Faceted surface", 15 units, plus 7) and failWidth
        // 8.
        Layout(toBeProcessed, fail, created, type);

        PrintLogLine(u"STEP:2072", u"Standard:\n");
        PrintLogNewline();
        RkString header(u"  ");
        // Spans the two left cells of a row, kCountWidth + 1 for the count and typeWidth + 1 for
        // the label: 9 + 23 = 32 with the default texts.
        AppendLogCell(kCountWidth + layout.typeWidth + 2, kBorders, false, true, kCentred, toBeProcessed, header);
        AppendLogCell(layout.failWidth + 2, kBorders, false, true, kCentred, fail, header);
        AppendLogCell(kCountWidth + 1, false, false, false, kCentred, RkString(u""), header);
        AppendLogCell(layout.typeWidth + 1, false, false, false, kLeft, created, header);
        header.Append(1, u"\n");
        PrintComposedLine(header);
        separator = RkString(u"  ");
        // The 3 taken off are the two leading spaces and the newline, which the separator gets on
        // its own. With the default texts the header has 2 + 32 + 10 + 9 + 23 + 1 = 77 units,
        // which gives 74 dashes.
        const std::u16string dashes(static_cast<std::size_t>(std::max(header.GetLength() - 3, 0)), u'-');
        separator.Append(static_cast<int>(dashes.size()), dashes.c_str());
        separator.Append(1, u"\n");
        PrintComposedLine(separator);
        separatorJustPrinted = true;

        for (std::uint32_t i = 0; i < kRkLogTypeCount; ++i) {
            // A type with failures or created entities but nothing to be processed gets no row,
            // and its numbers stay out of the totals too, because PrintRow does the summing.
            if (!kSkipEmptyRows || records[i].ToBeProcessed != 0) {
                PrintRow(i);
            }
        }
        // A framed last row has already closed with the separator. When no row was printed,
        // lastRowFramed is still false, so the totals get a separator of their own below the
        // header's.
        if (!(lastRowFramed && separatorJustPrinted)) {
            PrintComposedLine(separator);
        }
        RkString line(u"  ");
        AppendLogCell(kCountWidth + 1, false, false, false, kRight, Count(totalToBeProcessed), line);
        AppendLogCell(layout.typeWidth + 1, kBorders, false, true, kCentred, RkString(u""), line);
        AppendLogCell(layout.failWidth + 2, kBorders, false, true, kCentred, Count(totalFailed), line);
        AppendLogCell(kCountWidth + 1, false, false, false, kRight, Count(totalCreated), line);
        AppendLogCell(layout.typeWidth + 1, false, false, false, kLeft, layout.total, line);
        line.Append(1, u"\n");
        PrintComposedLine(line);
        PrintLogNewline();
    }

private:
    void Layout(const RkString& toBeProcessed, const RkString& fail, const RkString& created, const RkString& type) {
        layout.typeWidth = std::max({Length(toBeProcessed), Length(fail), Length(created), Length(type)});
        for (std::uint32_t i = 0; i < kRkLogTypeCount; ++i) {
            const LabelRow& row = kLabels[i];
            layout.labels[i] = row.key == nullptr ? RkString(u"") : RkString(LogText(row.key, row.text));
            if (row.key != nullptr) {
                layout.typeWidth = std::max(layout.typeWidth, Length(layout.labels[i]) + (row.wider ? 7 : 0));
            }
        }
        layout.failWidth = std::max(kCountWidth, Length(fail));
        layout.total = LogText(u"STEP:2083", u"TOTAL");
    }

    // The created lines of a row; false when it has none.
    bool PrintCreatedLines(const RkLogTypeRecord& record, RkString& line) {
        // Counting stops at 2, because only none, one and several targets are told apart.
        std::uint32_t kinds = 0;
        for (std::uint32_t j = 0; j < kRkLogTypeCount && kinds < 2; ++j) {
            kinds += record.CreatedAs[j] != 0 ? 1 : 0;
        }
        if (kinds == 0) {
            return false;
        }
        bool first = true;
        for (std::uint32_t j = 0; j < kRkLogTypeCount; ++j) {
            if (record.CreatedAs[j] == 0) {
                continue;
            }
            totalCreated += record.CreatedAs[j];
            if (first) {
                // `line` holds the row's left cells but is not printed yet, so the separator comes
                // out above the whole row. It is left out when the line printed last was already a
                // separator.
                if (kinds == 2 && !separatorJustPrinted) {
                    PrintComposedLine(separator);
                }
                first = false;
            } else {
                // From the second target on, one blank cell replaces the three left cells of
                // kCountWidth + 1, typeWidth + 1 and failWidth + 2, hence the 4: 9 + 23 + 10 = 42
                // with the default texts.
                line = RkString(u"  ");
                AppendLogCell(kCountWidth + layout.typeWidth + layout.failWidth + 4, kBorders, true, true, kCentred,
                              RkString(u""), line);
            }
            const RkString label = record.CreatedAsNumber[j] != 0
                                       ? NumberedLabel(layout.labels[j], record.CreatedAsNumber[j])
                                       : layout.labels[j];
            AppendLogCell(kCountWidth + 1, false, false, false, kRight, Count(record.CreatedAs[j]), line);
            AppendLogCell(layout.typeWidth + 1, kBorders, false, true, kLeft, label, line);
            line.Append(1, u"\n");
            PrintComposedLine(line);
        }
        if (kinds >= 2) {
            PrintComposedLine(separator);
        }
        separatorJustPrinted = kinds >= 2;
        return true;
    }

    // Composes the left cells, then lets PrintCreatedLines finish and print the line. Only when
    // that returns false does this method add the plain Created count and print the line itself.
    void PrintRow(std::uint32_t index) {
        const RkLogTypeRecord& record = records[index];
        RkString line(u"  ");
        totalToBeProcessed += record.ToBeProcessed;
        AppendLogCell(kCountWidth + 1, kBorders, true, false, kRight, Count(record.ToBeProcessed), line);
        const RkString label = record.ShowLabelNumber ? NumberedLabel(layout.labels[index], record.LabelNumber)
                                                      : layout.labels[index];
        AppendLogCell(layout.typeWidth + 1, kBorders, false, true, kLeft, label, line);
        totalFailed += record.Failed;
        AppendLogCell(layout.failWidth + 2, kBorders, false, true, kCentred,
                      record.ToBeProcessed != 0 ? Count(record.Failed) : RkString(u""), line);
        lastRowFramed = PrintCreatedLines(record, line);
        if (lastRowFramed) {
            return;
        }
        separatorJustPrinted = false;
        // Reached only by a row without CreatedAs entries. A row that has them was summed from
        // those, so the two kinds of count are not added together.
        totalCreated += record.Created;
        if (record.Created != 0) {
            AppendLogCell(kCountWidth + 1, false, false, false, kRight, Count(record.Created), line);
            AppendLogCell(layout.typeWidth + 1, kBorders, false, true, kLeft, layout.labels[index], line);
        } else {
            AppendLogCell(kCountWidth + layout.typeWidth + 2, kBorders, false, true, kCentred, RkString(u""), line);
        }
        line.Append(1, u"\n");
        PrintComposedLine(line);
    }

    const std::array<RkLogTypeRecord, kRkLogTypeCount>& records;
    TableLayout layout;
    RkString separator;
    bool separatorJustPrinted = false;
    // The last printed row had created lines.
    bool lastRowFramed = false;
    std::uint32_t totalToBeProcessed = 0;
    std::uint32_t totalFailed = 0;
    std::uint32_t totalCreated = 0;
};

struct ConversionError {
    const RkWChar* key;
    const RkWChar* text;
};

// Only the default text has a conversion: error 5 gives "Error 5 in string conversion", while the
// other texts leave the number passed with them unused.
ConversionError ConversionErrorLine(std::uint32_t error) {
    switch (error) {
        case 42:      // the Windows run time's EILSEQ
        case EILSEQ:  // Linux's, 84
            return {u"STEP:2600", u"Error INVALID MULTIBYTE SEQUENCE in string conversion\n"};
        case 22:
            return {u"STEP:2601", u"Error INCOMPLETE MULTIBYTE SEQUENCE in string conversion\n"};
        case 7:
            return {u"STEP:2602", u"Error INSUFFICIENT BUFFER in string conversion\n"};
        default:
            return {u"STEP:2603", u"Error %d in string conversion\n"};
    }
}

constexpr RkWChar kSupportKey[] = u"STEP:2604";
constexpr RkWChar kSupportText[] = u"Please contact your support representative\n";

}  // namespace

RkLogManager::~RkLogManager() = default;

void RkLogManager::PrintSummary() {
    PrintLogNewline();
    palvex::detail::PrintDashLine();
    palvex::detail::PrintTitleLine(LogText(u"STEP:2070", u"Summary"));
    palvex::detail::PrintDashLine();
    PrintLogNewline();
}

void RkLogManager::PrintDetailsHeader() {
    PrintLogNewline();
    PrintLogLine(u"STEP:2071", u"Details:\n");
    PrintLogNewline();
}

void RkLogManager::PrintStatistics() {
    if (Silent != 0) {
        return;
    }
    // A new table for each call starts its totals at zero, and Records is only read, so printing
    // does not change the counts.
    StatisticsTable(Records).Print();
}

void RkLogManager::AddCount(std::uint32_t type, std::uint32_t kind, std::uint32_t amount) {
    CheckType(type);
    RkLogTypeRecord& record = Records[type];
    switch (kind) {
        case 0:
            record.ToBeProcessed += amount;
            break;
        case 1:
            record.Created += amount;
            break;
        case 2:
            record.Failed += amount;
            break;
        default:
            break;
    }
}

void RkLogManager::AddTypeCount(std::uint32_t type, std::uint32_t amount, std::uint32_t number) {
    CheckType(type);
    RkLogTypeRecord& record = Records[type];
    record.ToBeProcessed += amount;
    // Numbers of repeated calls add up: 2 and then 3 show as [5]. A number of 0 still turns the
    // bracket on, unlike in AddStatusCount.
    if (number != 0xFFFFFFFF) {
        record.LabelNumber += number;
        record.ShowLabelNumber = true;
    }
}

// Leaves ToBeProcessed and Created alone. The row appears only if ToBeProcessed is non-zero as
// well, and once an entry here is non-zero the table prints the entries instead of Created.
void RkLogManager::AddStatusCount(std::uint32_t targetType, std::uint32_t type, std::uint32_t amount,
                                  std::int32_t number) {
    CheckType(targetType);
    CheckType(type);
    RkLogTypeRecord& record = Records[type];
    record.CreatedAs[targetType] += amount;
    if (number != -1) {
        record.CreatedAsNumber[targetType] += static_cast<std::uint32_t>(number);
    }
}

void RkLogManager::AddFailure(std::uint32_t type, std::uint32_t amount) {
    CheckType(type);
    Records[type].Failed += amount;
}

void AppendLogCell(std::uint32_t width, bool bordersOn, bool leftBorder, bool rightBorder, std::uint32_t alignment,
                   const RkString& text, RkString& line) {
    const std::uint32_t length = Length(text);
    // Without this return the unsigned subtraction below would wrap for a text longer than the
    // cell.
    if (length > width) {
        line.Append(static_cast<int>(length), LogArgument(text));
        return;
    }
    if (!bordersOn) {
        leftBorder = false;
        rightBorder = false;
    }
    const std::uint32_t rest = width - length;
    std::uint32_t left = 0;
    // A right-aligned text keeps one space after it when there is room: "42" in a width of 9
    // leaves 7 units, 6 to the left and 1 to the right.
    if (alignment == kRight) {
        left = rest == 0 ? 0 : rest - 1;
    } else if (alignment != kLeft) {
        left = rest / 2;
    }
    // Worked out before a border shortens `left`; otherwise the border's unit would be added to
    // the right padding and the cell would grow by one.
    std::uint32_t right = width - left - length;
    if (leftBorder) {
        line.Append(1, u"|");
        // The border takes the place of one space. With no padding on its side it comes on top and
        // the cell exceeds `width` by one, so a bordered cell needs a width above the length of
        // its text.
        left = left == 0 ? 0 : left - 1;
    }
    const std::u16string leftPadding(left, u' ');
    line.Append(static_cast<int>(leftPadding.size()), leftPadding.c_str());
    line.Append(static_cast<int>(length), LogArgument(text));
    if (rightBorder) {
        right = right == 0 ? 0 : right - 1;
    }
    const std::u16string rightPadding(right, u' ');
    line.Append(static_cast<int>(rightPadding.size()), rightPadding.c_str());
    if (rightBorder) {
        line.Append(1, u"|");
    }
}

void ReportStringConversionError(std::uint32_t error) {
    const ConversionError line = ConversionErrorLine(error);
    PrintLogLine(line.key, line.text, static_cast<std::int32_t>(error));
    PrintLogLine(kSupportKey, kSupportText);
}

RkString StringConversionErrorText(std::uint32_t error) {
    const ConversionError line = ConversionErrorLine(error);
    // The number is filled in first and the support line is appended afterwards as plain text, so
    // it is not read as a format. With the default texts the result is two lines, each with its
    // newline.
    RkString text(FormatWide(GetMsgFormat(line.key, line.text), static_cast<std::int32_t>(error)).c_str());
    const RkString support(LogText(kSupportKey, kSupportText));
    text.Append(support.GetLength(), LogArgument(support));
    return text;
}

RkString NotAvailableText() { return RkString(LogText(u"STEP:1998", u"N/A")); }
