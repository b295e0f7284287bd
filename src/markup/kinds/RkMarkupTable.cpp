/*
 * Builds the RTF text of a table from cells, rows and a maker, and defines the table markup that
 * can carry such text. A row's text is its definition, its cells and its end, in that order;
 * file-local helpers gather the pieces in a buffer and Flush passes them to the target string. The
 * maker's steps all append to the same code string, so the font and colour tables have to be added
 * before ComputeRtfCode, which ends with the closing brace.
 */
#include "markup/kinds/RkMarkupTable.h"

#include <cmath>
#include <limits>
#include <string>

#include "base/hooks/RkWriterEntries.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

namespace {

constexpr std::uint32_t kTableCellType = 1000661;
constexpr std::uint32_t kTableRowType = 1000662;

// The pieces are gathered in a plain buffer and reach the RTF string in one
// append each call: RkString::Append copies the whole text, so appending
// piece by piece would make a table's code quadratic in its size.
using Buffer = std::u16string;

// A null text adds nothing; the test is needed because a u16string cannot append a null pointer.
// Copying stops at the first zero unit.
void AppendText(Buffer& out, const RkString& text) {
    if (const RkWChar* const units = text.GetText()) {
        out += units;
    }
}

void Flush(RkString& rtf, const Buffer& out) {
    if (!out.empty()) {
        rtf.Append(static_cast<int>(out.size()), out.data());
    }
}

// Decimal digits without the locale.
void AppendInteger(Buffer& out, std::int64_t number) {
    // Room enough for any 64-bit number: 19 digits and a sign for the lowest one. The digits are
    // filled in from the end.
    char16_t digits[24];
    int at = 24;
    const bool negative = number < 0;
    // The negation is done unsigned, since negating the lowest signed value would overflow.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    // The body runs at least once so that 0 gives "0". 1250 is stored as 0, 5, 2, 1 from the back
    // and so reads forwards.
    do {
        digits[--at] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        digits[--at] = u'-';
    }
    out.append(digits + at, digits + 24);
}

// A font name as RTF text: braces and backslashes would end or open groups
// and control words of the font table, so they are escaped.
void AppendEscaped(Buffer& out, const RkString& name) {
    const RkWChar* const text = name.GetText();
    if (text == nullptr) {
        return;
    }
    for (const RkWChar* p = text; *p != 0; ++p) {
        if (*p == u'{' || *p == u'}' || *p == u'\\') {
            out.push_back(u'\\');
        }
        out.push_back(*p);
    }
}

// One boundary definition: the vertical merge word of the flags, then
// "\cellx" and the number.
void AppendCellDefinition(Buffer& out, std::uint16_t flags, float columnValue) {
    // With both vertical flags set, the start of the range wins.
    if ((flags & RkTableCell::kMergeDown) != 0) {
        out += u"\\clvmgf";
    } else if ((flags & RkTableCell::kMergedFromAbove) != 0) {
        out += u"\\clvmrg";
    }
    out += u"\\cellx";
    AppendInteger(out, palvex::detail::RtfCellBoundary(columnValue));
}

void WriteSeparator(const RkTableCell& cell, Buffer& out, bool firstCell) {
    if ((cell.flags & (RkTableCell::kMergedFromLeft | RkTableCell::kMergedFromAbove)) != 0) {
        return;
    }
    // "\cell" closes the cell before this one, so the first cell of a row has nothing to close.
    out += firstCell ? u"\\plain" : u"\\cell\\plain";
}

// The text is written even when the separator is left out, so a continuation's text follows
// straight on the text before it.
void WriteCell(const RkTableCell& cell, Buffer& out, bool firstCell) {
    WriteSeparator(cell, out, firstCell);
    AppendText(out, cell.text);
}

void WriteDefinition(const RkgArray<RkTableCell>& cells, const RkgArray<float>& columnValues, Buffer& out) {
    // Columns without a cell and cells without a column get no boundary. With either array empty
    // only "\trowd" is written, and n - 1 is never evaluated.
    const std::uint32_t n = columnValues.size < cells.size ? columnValues.size : cells.size;
    out += u"\\trowd";
    for (std::uint32_t i = 0; i < n; ++i) {
        // A single column counts as the first, not the last.
        if (i == 0) {
            out += u"\\tscfirstrow";
        } else if (i == n - 1) {
            out += u"\\tsclastrow";
        }
        // The flags are taken before the loop below moves i, which then picks the column value of
        // the group's last cell. Flags 0x100, 0x200, 0 with column values 10, 20, 30 give two
        // boundaries: 1000 for the group and 1500 for the third cell.
        const std::uint16_t own = cells.data[i].flags;
        if ((own & RkTableCell::kMergeRight) != 0) {
            // The group's vertical merge is its first cell's; its boundary
            // is its last cell's.
            while (i + 1 < n && (cells.data[i + 1].flags & RkTableCell::kMergedFromLeft) != 0) {
                ++i;
                // The test at the top of the outer loop does not see cells skipped here, so a
                // group reaching the last column is marked at this point.
                if (i == n - 1) {
                    out += u"\\tsclastrow";
                }
            }
        }
        AppendCellDefinition(out, own, columnValues.data[i]);
    }
}

void WriteRow(const RkgArray<RkTableCell>& cells, const RkgArray<float>& columnValues, Buffer& out) {
    WriteDefinition(cells, columnValues, out);
    for (std::uint32_t i = 0; i < cells.size; ++i) {
        WriteCell(cells.data[i], out, i == 0);
    }
    out += u"\\row";
}

}  // namespace

namespace palvex::detail {

std::int32_t RtfCellBoundary(float columnValue) noexcept {
    // Widened before multiplying, so a large finite float cannot overflow to infinity. 12.35
    // becomes about 617.5 and ends as 617; -0.03 becomes about -1.5 and ends as -1.
    const double boundary = static_cast<double>(columnValue) * 50.0;
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(boundary)) {
        return 0;
    }
    if (boundary >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (boundary <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(boundary);
}

}  // namespace palvex::detail

// Table markup.

RkMarkupTable::~RkMarkupTable() = default;

RKG_DEFINE_KIND(RkMarkupTable, kRkMarkupTableType)

std::uint32_t RkMarkupTable::Write(void* argument) { return CallWriterEntry(kRkMarkupTableWriter, this, argument); }

RkMarkup* RkMarkupTable::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupTable::ShallowCopy() const { return Clone(); }

// Cell.

RkTableCell& RkTableCell::operator=(const RkTableCell& other) {
    // Only the three fields are assigned; the base part of the target is left as it was.
    if (&other != this) {
        value = other.value;
        text = other.text;
        flags = other.flags;
    }
    return *this;
}

RkTableCell::~RkTableCell() = default;

RKG_DEFINE_KIND(RkTableCell, kTableCellType)

RkTableCell* RkTableCell::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

std::uint32_t RkTableCell::WriteRtf(RkString& rtf, bool firstCell) const {
    Buffer out;
    WriteCell(*this, out, firstCell);
    Flush(rtf, out);
    return 0;
}

std::uint32_t RkTableCell::WriteRtfSeparator(RkString& rtf, bool firstCell) const {
    Buffer out;
    WriteSeparator(*this, out, firstCell);
    Flush(rtf, out);
    return 0;
}

// Row.

RkTableRow::RkTableRow(const RkTableRow& other) : RkMemoryManageableObject(other) {
    // Set before the append, so the copy gets the source's capacity and not just room for its
    // cells.
    cells.SetCapacity(other.cells.capacity);
    cells.AppendArray(other.cells);
}

RkTableRow& RkTableRow::operator=(const RkTableRow& other) {
    if (&other != this) {
        cells = other.cells;
    }
    return *this;
}

RkTableRow::~RkTableRow() = default;

RKG_DEFINE_KIND(RkTableRow, kTableRowType)

std::uint32_t RkTableRow::WriteRtf(const RkgArray<float>& columnValues, RkString& rtf) const {
    Buffer out;
    WriteRow(cells, columnValues, out);
    Flush(rtf, out);
    return 0;
}

RkTableRow* RkTableRow::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

std::uint32_t RkTableRow::WriteRtfDefinition(const RkgArray<float>& columnValues, RkString& rtf) const {
    Buffer out;
    WriteDefinition(cells, columnValues, out);
    Flush(rtf, out);
    return 0;
}

std::uint32_t RkTableRow::WriteRtfEnd(RkString& rtf) const {
    // 4 is the length of "\row", the backslash included.
    rtf.Append(4, u"\\row");
    return 0;
}

// Maker.

RkTableMaker::~RkTableMaker() = default;

std::uint32_t RkTableMaker::AddRtfFontTable(const RkgArray<RkString>& fonts) {
    if (fonts.size == 0) {
        return 0;
    }
    Buffer out = u"{\\fonttbl";
    for (std::uint32_t i = 0; i < fonts.size; ++i) {
        out += u"{\\f";
        // Font numbers start at 1, so cell text must name fonts.data[0] as "\f1". The index is
        // widened first so that adding 1 cannot wrap.
        AppendInteger(out, std::int64_t{i} + 1);
        out += u" ";
        AppendEscaped(out, fonts.data[i]);
        out += u";}";
    }
    out += u"}";
    Flush(code, out);
    return 0;
}

std::uint32_t RkTableMaker::AddRtfColorTable(const RkgArray<RkString>& colors) {
    if (colors.size == 0) {
        return 0;
    }
    Buffer out = u"{\\colortbl";
    for (std::uint32_t i = 0; i < colors.size; ++i) {
        out += u"{";
        // Not escaped, unlike a font name: the entry consists of control words, and escaping their
        // backslashes would turn them into plain text.
        AppendText(out, colors.data[i]);
        out += u";}";
    }
    out += u"}";
    Flush(code, out);
    return 0;
}

std::uint32_t RkTableMaker::ComputeRtfCode() {
    // Each row goes through its own WriteRtf into a string of its own, so
    // that the code grows once per call rather than once per row.
    Buffer out;
    for (std::uint32_t i = 0; i < rows.size; ++i) {
        // A fresh string for each row, since WriteRtf appends and a reused one would repeat the
        // earlier rows.
        RkString row;
        rows.data[i].WriteRtf(columnValues, row);
        AppendText(out, row);
    }
    // Written even when there are no rows.
    out += u"}";
    Flush(code, out);
    code.SetFont(RkString(u"QRV_RTF_CODE"));
    return 0;
}
