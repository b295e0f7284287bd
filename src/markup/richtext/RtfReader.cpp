/*
 * Turns RTF text into a list of runs, each holding its text and a copy of the properties in force
 * when it was recorded. Parse walks the UTF-16 units and hands them to the group, keyword and
 * character handlers; TranslateKeyword looks a word up in RtfKeywordTable and passes property
 * words on to ApplyPropertyChange. Visible text gathers in pendingText until a character property
 * changes or a group closes, when PopState records it. GetRun resolves a run's font, colour and
 * size against the finished tables, so it belongs after Parse. Three globals are shared by all
 * readers.
 */
#include "markup/richtext/RtfReader.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "fontmgr/RkFontMgr.h"
#include "markup/SymbolFontName.h"

// Colour word of the last \cf that named an existing table entry, red in the low byte. The
// all-ones value means there was none; it cannot clash with a real word, whose top byte is 0.
std::uint32_t RtfLastTextColor = 0xFFFFFFFFu;
// The last \fs divided by 1000, across all readers. GetRun falls back on it for a run without a
// size of its own, so runs have to be read before another text is parsed.
float RtfLastFontSize = 0.0f;
// When nonzero, PopState gives a document without any text one blank run, and GetRun takes the
// first listed font for a run whose font number is -1.
std::uint8_t RtfNoteMode = 0;

namespace {

enum RtfCharacter : std::int32_t { CharParagraph = 10, CharBlank = 32, CharQuote = 34 };
// Index of the character row that writes its own text instead of its character.
constexpr std::int32_t kFrameSeparatorIndex = -10;

enum RtfDestinationIndex : std::int32_t { DestSkip = 1, DestColorTable = 2, DestFontTable = 3 };
enum RtfSpecialIndex : std::int32_t { SpecialBinary = 0, SpecialHex = 1, SpecialSkipUnknown = 2 };

// Table marks of the own row words.
constexpr std::int32_t kMarkRowStart = 2;
constexpr std::int32_t kMarkCell = 6;
constexpr std::int32_t kMarkRowEnd = 99;

// Own-rule properties that share a property index with an ordinary one.
enum RtfOwnRule : std::int32_t { RuleNone, RuleFrameLineEnd, RuleRowStart, RuleCell, RuleRowEnd };

// Clamps instead of wrapping; the difference of two 32-bit cell boundaries can need 33 bits.
std::int32_t SaturateToI32(long long value) {
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// Casting a NaN or an out-of-range double to an integer is undefined, so both are sorted out
// first: NaN gives 0, values out of range give the nearer limit, and the rest is cut toward zero,
// -2.9 to -2.
std::int32_t TruncateToI32(double value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

bool IsLetter(RkWChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(RkWChar c) { return c >= u'0' && c <= u'9'; }

// Answers -1 for anything but a hex digit; Parse stops its sum there.
int HexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

RkString ToRkString(const std::u16string& text) {
    RkString result(u"");
    if (!text.empty()) {
        result.Append(static_cast<int>(text.size()), text.data());
    }
    return result;
}

// GetText may answer null, from which a std::u16string must not be built.
std::u16string ToU16(const RkString& text) {
    return text.GetText() == nullptr ? std::u16string() : std::u16string(text.GetText(), text.GetLength());
}

}  // namespace

// Columns: word, default value, use-default flag, kind, index. With the flag set, a number in the
// text is ignored. The meaning of the index depends on the kind: a character code, a destination,
// a special or a row of RtfPropertyTable. The search runs from the top and the first equal word
// wins, so order matters for words listed twice. kRtfKeywordCount must match the number of rows,
// since the search visits the whole array.
const RtfKeyword RtfKeywordTable[kRtfKeywordCount] = {
    // Characters.
    {"par", 0, 0, RtfKindCharacter, CharParagraph},
    {"framelinereturn", 0, 0, RtfKindCharacter, CharParagraph},
    {"frameseparator", 0, 0, RtfKindCharacter, kFrameSeparatorIndex},
    {"\n", 0, 0, RtfKindCharacter, CharParagraph},
    {"\r", 0, 0, RtfKindCharacter, CharParagraph},
    {"tab", 0, 0, RtfKindCharacter, CharBlank},
    {"ldblquote", 0, 0, RtfKindCharacter, CharQuote},
    {"rdblquote", 0, 0, RtfKindCharacter, CharQuote},
    {"{", 0, 0, RtfKindCharacter, '{'},
    {"}", 0, 0, RtfKindCharacter, '}'},
    {"\\", 0, 0, RtfKindCharacter, '\\'},
    // Destinations.
    {"colortbl", 0, 0, RtfKindDestination, DestColorTable},
    {"fonttbl", 0, 0, RtfKindDestination, DestFontTable},
    {"author", 0, 0, RtfKindDestination, DestSkip},
    {"buptim", 0, 0, RtfKindDestination, DestSkip},
    {"colortbl", 0, 0, RtfKindDestination, DestSkip},  // never reached: the row above matches first
    {"comment", 0, 0, RtfKindDestination, DestSkip},
    {"creatim", 0, 0, RtfKindDestination, DestSkip},
    {"doccomm", 0, 0, RtfKindDestination, DestSkip},
    {"footer", 0, 0, RtfKindDestination, DestSkip},
    {"footerf", 0, 0, RtfKindDestination, DestSkip},
    {"footerl", 0, 0, RtfKindDestination, DestSkip},
    {"footerr", 0, 0, RtfKindDestination, DestSkip},
    {"footnote", 0, 0, RtfKindDestination, DestSkip},
    {"ftncn", 0, 0, RtfKindDestination, DestSkip},
    {"ftnsep", 0, 0, RtfKindDestination, DestSkip},
    {"ftnsepc", 0, 0, RtfKindDestination, DestSkip},
    {"header", 0, 0, RtfKindDestination, DestSkip},
    {"headerf", 0, 0, RtfKindDestination, DestSkip},
    {"headerl", 0, 0, RtfKindDestination, DestSkip},
    {"headerr", 0, 0, RtfKindDestination, DestSkip},
    {"info", 0, 0, RtfKindDestination, DestSkip},
    {"keywords", 0, 0, RtfKindDestination, DestSkip},
    {"operator", 0, 0, RtfKindDestination, DestSkip},
    {"pict", 0, 0, RtfKindDestination, DestSkip},
    {"printim", 0, 0, RtfKindDestination, DestSkip},
    {"private1", 0, 0, RtfKindDestination, DestSkip},
    {"revtim", 0, 0, RtfKindDestination, DestSkip},
    {"rxe", 0, 0, RtfKindDestination, DestSkip},
    {"stylesheet", 0, 0, RtfKindDestination, DestSkip},
    {"subject", 0, 0, RtfKindDestination, DestSkip},
    {"tc", 0, 0, RtfKindDestination, DestSkip},
    {"title", 0, 0, RtfKindDestination, DestSkip},
    {"txe", 0, 0, RtfKindDestination, DestSkip},
    {"xe", 0, 0, RtfKindDestination, DestSkip},
    // Specials.
    {"bin", 0, 0, RtfKindSpecial, SpecialBinary},
    {"'", 0, 0, RtfKindSpecial, SpecialHex},
    {"*", 0, 0, RtfKindSpecial, SpecialSkipUnknown},
    // Properties.
    {"red", 210, 0, RtfKindProperty, RtfPropRed},
    {"green", 210, 0, RtfKindProperty, RtfPropGreen},
    {"blue", 255, 0, RtfKindProperty, RtfPropBlue},
    {"u", 0, 0, RtfKindProperty, RtfPropUnicode},
    {"f", 0, 0, RtfKindProperty, RtfPropFontNumber},
    {"fs", 0, 0, RtfKindProperty, RtfPropFontSize},
    {"cf", 0, 0, RtfKindProperty, RtfPropColorIndex},
    {"dsindex", 1, 0, RtfKindProperty, RtfPropSymbolFontSelector},
    {"field", 1, 0, RtfKindProperty, RtfPropField},
    {"b", 1, 0, RtfKindProperty, RtfPropBold},
    {"i", 1, 0, RtfKindProperty, RtfPropItalic},
    {"ul", 1, 0, RtfKindProperty, RtfPropUnderline},
    {"ol", 1, 0, RtfKindProperty, RtfPropOverline},
    {"strike", 1, 0, RtfKindProperty, RtfPropStrike},
    {"ulnone", 0, 1, RtfKindProperty, RtfPropUnderline},
    {"olnone", 0, 1, RtfKindProperty, RtfPropOverline},
    {"sub", 1, 1, RtfKindProperty, RtfPropSubSuperscript},
    {"super", 2, 1, RtfKindProperty, RtfPropSubSuperscript},
    {"nosupersub", 0, 1, RtfKindProperty, RtfPropSubSuperscript},
    {"framelineend", 0, 1, RtfKindProperty, RtfPropFrameLineKind},
    {"framesingleline", 1, 1, RtfKindProperty, RtfPropFrameLineKind},
    {"framecompositeline", 2, 1, RtfKindProperty, RtfPropFrameLineKind},
    {"fractionnumerator", 0, 0, RtfKindProperty, RtfPropFractionPart},
    {"fractiondenominator", 10, 1, RtfKindProperty, RtfPropFractionPart},
    {"fractionend", 0, 1, RtfKindProperty, RtfPropFractionPart},
    {"textangle", 0, 0, RtfKindProperty, RtfPropTextAngle},
    {"charscalex", 0, 0, RtfKindProperty, RtfPropCharScaleX},
    {"anchorpointtype", 0, 0, RtfKindProperty, RtfPropAnchorPointType},
    {"expnd", 0, 0, RtfKindProperty, RtfPropCharExpansion},
    {"expndtwNs", 0, 0, RtfKindProperty, RtfPropTwipsExpansion},
    {"linespacing", 0, 0, RtfKindProperty, RtfPropLineSpacing},
    {"linespacingsize", 0, 0, RtfKindProperty, RtfPropLineSpacingSize},
    {"gdtframefactor", 0, 0, RtfKindProperty, RtfPropGdtFrameFactor},
    {"trowd", kMarkRowStart, 1, RtfKindProperty, RtfPropTableMark},
    {"cell", kMarkCell, 1, RtfKindProperty, RtfPropTableMark},
    {"row", kMarkRowEnd, 1, RtfKindProperty, RtfPropTableMark},
    {"cellx", 0, 0, RtfKindProperty, RtfPropCellBoundary},
    {"clvmgf", 1, 1, RtfKindProperty, RtfPropVerticalMerge},
    {"clvmrg", 2, 1, RtfKindProperty, RtfPropVerticalMerge},
    {"brdrs", 1, 1, RtfKindProperty, RtfPropBorder},
    {"dsbrfl", 2, 1, RtfKindProperty, RtfPropBorder},
    {"li", 0, 0, RtfKindProperty, RtfPropLeftIndent},
    {"ri", 0, 0, RtfKindProperty, RtfPropRightIndent},
    {"fi", 0, 0, RtfKindProperty, RtfPropFirstIndent},
    {"ql", 0, 1, RtfKindProperty, RtfPropJustification},
    {"qr", 1, 1, RtfKindProperty, RtfPropJustification},
    {"qc", 2, 1, RtfKindProperty, RtfPropJustification},
    {"qj", 3, 1, RtfKindProperty, RtfPropJustification},
    {"qt", 0, 1, RtfKindProperty, RtfPropVerticalAlignment},
    {"qm", 1, 1, RtfKindProperty, RtfPropVerticalAlignment},
    {"qb", 2, 1, RtfKindProperty, RtfPropVerticalAlignment},
    {"cols", 1, 0, RtfKindProperty, RtfPropColumns},
    {"pgnx", 0, 0, RtfKindProperty, RtfPropPageNumberX},
    {"pgny", 0, 0, RtfKindProperty, RtfPropPageNumberY},
    {"sbknone", 0, 1, RtfKindProperty, RtfPropBreakKind},
    {"sbkcol", 1, 1, RtfKindProperty, RtfPropBreakKind},
    {"sbkeven", 2, 1, RtfKindProperty, RtfPropBreakKind},
    {"sbkodd", 3, 1, RtfKindProperty, RtfPropBreakKind},
    {"sbkpage", 4, 1, RtfKindProperty, RtfPropBreakKind},
    {"pgndec", 0, 1, RtfKindProperty, RtfPropPageNumberFormat},
    {"pgnucrm", 1, 1, RtfKindProperty, RtfPropPageNumberFormat},
    {"pgnlcrm", 2, 1, RtfKindProperty, RtfPropPageNumberFormat},
    {"pgnucltr", 3, 1, RtfKindProperty, RtfPropPageNumberFormat},
    {"pgnlcltr", 4, 1, RtfKindProperty, RtfPropPageNumberFormat},
    {"paperw", 12240, 0, RtfKindProperty, RtfPropPaperWidth},
    {"paperh", 15480, 0, RtfKindProperty, RtfPropPaperHeight},
    {"margl", 1800, 0, RtfKindProperty, RtfPropMarginLeft},
    {"margr", 1800, 0, RtfKindProperty, RtfPropMarginRight},
    {"margt", 1440, 0, RtfKindProperty, RtfPropMarginTop},
    {"margb", 1440, 0, RtfKindProperty, RtfPropMarginBottom},
    {"pgnstart", 1, 1, RtfKindProperty, RtfPropFirstPageNumber},
    {"facingp", 1, 1, RtfKindProperty, RtfPropFacingPages},
    {"landscape", 1, 1, RtfKindProperty, RtfPropLandscape},
};

// Indexed directly by property number, so the rows must stand in the order of the RtfProp
// enumerators; a new property needs its row at the same place. The second column decides whether a
// change splits the pending text into a run, see ApplyPropertyChange.
const RtfPropertyRow RtfPropertyTable[RtfPropertyCount] = {
    {RtfActionWord, RtfSetColor},          // red
    {RtfActionWord, RtfSetColor},          // green
    {RtfActionWord, RtfSetColor},          // blue
    {RtfActionWord, RtfSetFontNumber},     // font number
    {RtfActionByte, RtfSetCharacter},      // bold
    {RtfActionByte, RtfSetCharacter},      // italic
    {RtfActionByte, RtfSetCharacter},      // underline
    {RtfActionByte, RtfSetCharacter},      // overline
    {RtfActionByte, RtfSetCharacter},      // strike
    {RtfActionWord, RtfSetCharacter},      // font size
    {RtfActionWord, RtfSetCharacter},      // colour index
    {RtfActionWord, RtfSetCharacter},      // symbol-font selector
    {RtfActionByte, RtfSetCharacter},      // field flag
    {RtfActionByte, RtfSetCharacter},      // sub/superscript
    {RtfActionWord, RtfSetCharacter},      // frame line kind
    {RtfActionWord, RtfSetCharacter},      // fraction part
    {RtfActionWord, RtfSetCharacter},      // text angle
    {RtfActionWord, RtfSetCharacter},      // horizontal character scale
    {RtfActionWord, RtfSetCharacter},      // anchor point type
    {RtfActionWord, RtfSetCharacter},      // character expansion
    {RtfActionWord, RtfSetCharacter},      // twips expansion
    {RtfActionWord, RtfSetCharacter},      // line spacing
    {RtfActionWord, RtfSetCharacter},      // line spacing size
    {RtfActionWord, RtfSetCharacter},      // GD&T frame factor
    {RtfActionWord, RtfSetCharacter},      // table mark
    {RtfActionWord, RtfSetCharacter},      // vertical merge mark
    {RtfActionWord, RtfSetCharacter},      // border
    {RtfActionWord, RtfSetCharacter},      // u (own rule)
    {RtfActionWord, RtfSetCharacter},      // cellx (own rule)
    {RtfActionWord, RtfSetParagraph},      // left indent
    {RtfActionWord, RtfSetParagraph},      // right indent
    {RtfActionWord, RtfSetParagraph},      // first-line indent
    {RtfActionByte, RtfSetParagraph},      // justification
    {RtfActionByte, RtfSetParagraph},      // vertical alignment
    {RtfActionWord, RtfSetSection},        // columns
    {RtfActionWord, RtfSetSection},        // page-number x
    {RtfActionWord, RtfSetSection},        // page-number y
    {RtfActionByte, RtfSetSection},        // break kind
    {RtfActionByte, RtfSetSection},        // page-number format
    {RtfActionWord, RtfSetDocument},       // paper width
    {RtfActionWord, RtfSetDocument},       // paper height
    {RtfActionWord, RtfSetDocument},       // left margin
    {RtfActionWord, RtfSetDocument},       // top margin
    {RtfActionWord, RtfSetDocument},       // right margin
    {RtfActionWord, RtfSetDocument},       // bottom margin
    {RtfActionWord, RtfSetDocument},       // first page number
    {RtfActionByte, RtfSetDocument},       // facing pages
    {RtfActionByte, RtfSetDocument},       // landscape
};

// Copies share one counted block, so opening a group or recording a run copies a pointer and not
// the boundaries themselves.
RtfCellList::RtfCellList(const RtfCellList& other) noexcept : block(other.block) {
    if (block != nullptr) {
        ++block->references;
    }
}

RtfCellList& RtfCellList::operator=(const RtfCellList& other) noexcept {
    if (other.block != nullptr) {
        ++other.block->references;
    }
    Clear();
    block = other.block;
    return *this;
}

RtfCellList::~RtfCellList() { Clear(); }

// Gives up this list's share; the block is deleted with the last one. Runs and saved groups
// therefore keep their boundaries when \row clears the current list.
void RtfCellList::Clear() noexcept {
    if (block != nullptr && --block->references == 0) {
        delete block;
    }
    block = nullptr;
}

// Copies on write: if the block is shared, say by three lists, this one moves to a block of its
// own and the old count falls to 2, so the other two do not see the new cell. A new Block has to
// start with a count of 1, because nothing here sets it.
void RtfCellList::Append(const RtfCellBoundary& cell) {
    if (block == nullptr) {
        block = new Block;
    } else if (block->references > 1) {
        Block* own = new Block;
        own->cells = block->cells;
        --block->references;
        block = own;
    }
    block->cells.push_back(cell);
}

RtfReader::RtfReader() = default;

RtfReader::~RtfReader() { Clear(); }

// Frees the states of groups still open, such as those left when Parse stops on an error. It is a
// loop over the links, so deep nesting costs no call stack.
void RtfReader::Clear() {
    while (stack != nullptr) {
        RtfSavedState* next = stack->next;
        delete stack;
        stack = next;
    }
}

// The two font lists are read with the same index and must be emptied together.
void RtfReader::ReleaseTables() {
    fontNumbers.clear();
    fontNames.clear();
    colors.clear();
    runs.clear();
}

// Answers 0 on success, 8 for text that is empty or does not start with an opening brace, 1 for a
// closing brace too many, 3 for groups left open, 7 for text ending right after a backslash or a
// keyword's minus sign, 2 when a limit is reached and 5 for a table row that cannot be applied. It
// resets two globals but not the reader's own state, so each text needs a new reader, as in
// ParseRtfString.
std::int32_t RtfReader::Parse(const RkString& text) {
    RtfLastFontSize = 0.0f;
    RtfLastTextColor = 0xFFFFFFFFu;
    const RkWChar* units = text.GetText();
    const int length = text.GetLength();
    int position = 0;
    while (position < length) {
        const RkWChar c = units[position];
        if (position == 0 && c != u'{') {
            return 8;
        }
        ++position;
        if (groupDepth < 0) {
            return 1;
        }
        std::int32_t status = 0;
        // Binary units bypass the syntax checks below, so braces and backslashes among them open
        // no group and start no keyword.
        if (inputState == InputBinary) {
            status = ParseChar(c);
        } else if (inputState == InputHex) {
            // Two units make one character: for \'e9 the sum is 14 x 16 + 9 = 233. A unit that is
            // no hex digit ends the sum early; if it is the first one the code is 0, which
            // AppendToDestination drops.
            hexBuffer[hexCount++] = static_cast<std::uint8_t>(c & 0xFF);
            if (hexCount == 2) {
                inputState = InputNormal;
                std::uint32_t code = 0;
                for (std::uint32_t i = 0; i < 2; ++i) {
                    const int digit = HexDigit(hexBuffer[i]);
                    if (digit < 0) {
                        break;
                    }
                    code = code * 16 + static_cast<std::uint32_t>(digit);
                }
                hexCount = 0;
                // The escaped character belongs to the destination in force, like
                // any other, and is the fallback a preceding \u drops.
                status = ParseChar(code);
            }
        } else if (c == 10 || c == 13) {
            // Line breaks of the source are not text.
        } else if (c == u'\\') {
            // Moves position past the word, its number and one delimiting blank, so the loop goes
            // on with the unit after them.
            status = ParseKeyword(units, length, position);
        } else if (c == u'{') {
            status = PushState();
        } else if (c == u'}') {
            status = PopState(true);
        } else {
            status = ParseChar(c);
        }
        if (status != 0) {
            return status;
        }
    }
    if (length == 0) {
        return 8;
    }
    if (groupDepth < 0) {
        return 1;
    }
    if (groupDepth > 0) {
        return 3;
    }
    // The \cellx values are right edges measured from the row's start; this turns them into
    // widths. Edges 1000, 2500 and 4000 become 1000, 1500 and 1500. The first edge already is a
    // width, so rows with fewer than two cells need no work.
    for (RtfTableRow& row : rows) {
        if (row.cells.size() < 2) {
            continue;
        }
        std::int32_t previous = row.cells[0].rightBoundary;
        for (std::size_t i = 1; i < row.cells.size(); ++i) {
            const std::int32_t boundary = row.cells[i].rightBoundary;
            row.cells[i].rightBoundary =
                SaturateToI32(static_cast<long long>(boundary) - static_cast<long long>(previous));
            // Holds the edge as it was read, since the cell's own field now contains a width.
            previous = boundary;
        }
    }
    return 0;
}

// On entry position is just behind the backslash. The word is either one unit that is no letter,
// which takes no number, or a row of letters with an optional signed number.
std::int32_t RtfReader::ParseKeyword(const RkWChar* text, int length, int& position) {
    if (position >= length) {
        return 7;
    }
    std::string word;
    std::int32_t number = 0;
    bool hasNumber = false;
    if (!IsLetter(text[position])) {
        const RkWChar symbol = text[position++];
        // Control words are ASCII; any other unit names no keyword.
        word.push_back(symbol < 128 ? static_cast<char>(symbol) : '\x01');
        return TranslateKeyword(word, 0, false);
    }
    bool tooLong = false;
    while (position < length && IsLetter(text[position])) {
        // Letters beyond the limit are still consumed, otherwise the rest of the word would turn
        // up as visible text.
        if (static_cast<int>(word.size()) < kRtfMaxKeywordLetters) {
            word.push_back(static_cast<char>(text[position]));
        } else {
            tooLong = true;
        }
        ++position;
    }
    bool negative = false;
    if (position < length && text[position] == u'-') {
        negative = true;
        ++position;
        if (position >= length) {
            return 7;
        }
    }
    long long magnitude = 0;
    int digits = 0;
    while (position < length && IsDigit(text[position])) {
        // Digits stop counting once the value exceeds 32 bits but are still consumed. The last
        // step starts from at most 2147483647, so the long long cannot overflow, and SaturateToI32
        // clamps the result.
        if (digits < kRtfMaxNumberDigits && magnitude <= std::numeric_limits<std::int32_t>::max()) {
            magnitude = magnitude * 10 + (text[position] - u'0');
        }
        ++digits;
        ++position;
        hasNumber = true;
    }
    if (hasNumber) {
        number = SaturateToI32(negative ? -magnitude : magnitude);
        // Kept without its sign, as the unit count for \bin.
        lastNumber = SaturateToI32(magnitude);
    }
    // One blank ends the word and is not text; a second one is. After \b, two blanks and an x
    // leave a blank and the x.
    if (position < length && text[position] == u' ') {
        ++position;
    }
    // The empty word takes the unknown-keyword path, so a \* before it still skips the group.
    if (tooLong) {
        word.clear();  // no keyword has this many letters
    }
    return TranslateKeyword(word, number, hasNumber);
}

std::int32_t RtfReader::TranslateKeyword(const std::string& word, std::int32_t number, bool hasNumber) {
    // Has no row in the keyword table, so it is caught before the search; otherwise it would count
    // as unknown. It closes the newest table row.
    if (word == "plain") {
        if (!rows.empty()) {
            rows.back().open = 0;
        }
        return 0;
    }
    const RtfKeyword* row = nullptr;
    if (!word.empty()) {
        for (const RtfKeyword& candidate : RtfKeywordTable) {
            if (std::strcmp(candidate.keyword, word.c_str()) == 0) {
                row = &candidate;
                break;
            }
        }
    }
    // After \* an unknown word turns the rest of its group into skipped text, until PopState
    // restores the outer destination. Without \* the word is ignored and the group's text stays.
    if (row == nullptr) {
        if (skipIfUnknown != 0) {
            destination = DestinationSkip;
        }
        skipIfUnknown = 0;
        return 0;
    }
    // A known word uses up the \* as well, so the mark reaches no further than the next looked-up
    // word.
    skipIfUnknown = 0;
    switch (row->kind) {
    case RtfKindCharacter:
        if (row->index == kFrameSeparatorIndex) {
            AppendPending("\\frameseparator ");
            return 0;
        }
        return ParseChar(static_cast<std::uint32_t>(row->index));
    case RtfKindDestination:
        return ChangeDestination(row->index);
    case RtfKindSpecial:
        return ParseSpecialKeyword(row->index);
    case RtfKindProperty:
        break;
    default:
        return 5;
    }
    const std::int32_t value = (row->useDefault != 0 || !hasNumber) ? row->defaultValue : number;
    const std::string& keyword = word;
    switch (row->index) {
    case RtfPropUnicode: {
        if (value != 0) {
            // RTF writes units above 32767 as negative numbers. For -3913 the remainder is -3913,
            // and adding 65536 gives 61623; a positive 61623 ends at the same value. Zero adds no
            // character but still drops the fallback.
            std::uint32_t c = static_cast<std::uint32_t>(((value % 65536) + 65536) % 65536);
            // In a kanji font the right double quotation mark, 8221, becomes the plain quote.
            if (c == 8221 && CurrentFontIsKanji()) {
                c = 34;
            }
            AppendToDestination(c);
        }
        // The fallback character that follows is dropped in whatever destination.
        dropNext = 1;
        return 0;
    }
    case RtfPropCellBoundary: {
        // The limit holds for both lists, as either may be the longer one: \row empties the
        // current list, while the newest row keeps its cells.
        if (charProps.cells.Size() >= kRtfMaxRowCells ||
            (!rows.empty() && rows.back().cells.size() >= kRtfMaxRowCells)) {
            return 2;
        }
        // The merge mark set by \clvmgf or \clvmrg has to come before its \cellx and serves one
        // cell. With \clvmgf\cellx2000\cellx4000 the cells are {2000, 1} and {4000, 0}.
        const RtfCellBoundary cell{value, charProps.verticalMerge};
        charProps.cells.Append(cell);
        if (!rows.empty()) {
            rows.back().cells.push_back(cell);
        }
        charProps.verticalMerge = 0;
        return 0;
    }
    default:
        break;
    }
    // The marker has to be in pendingText before ApplyPropertyChange flushes it, so that it ends
    // the run that still has the old line kind.
    if (keyword == "framelineend") {
        AppendPending("\\framelineend ");
    } else if (keyword == "cell") {
        // Set before the flush so that the cell's own text carries the mark. In \trowd A\cell
        // B\cell the run A gets cellEnd 1 with table mark 2, and B gets cellEnd 1 with mark 6,
        // because the new mark is stored after the flush.
        charProps.cellEnd = 1;
        if (!rows.empty()) {
            rows.back().open = 0;
        }
    } else if (keyword == "row") {
        // Starts the next row with an empty list; the cells in rows.back() are a separate copy and
        // stay.
        charProps.cells.Clear();
    } else if (keyword == "trowd") {
        rows.push_back(RtfTableRow{});
        // Stops at the largest value, since overflow of a signed integer is undefined.
        if (charProps.rowNumber < std::numeric_limits<std::int32_t>::max()) {
            ++charProps.rowNumber;
        }
    }
    return ApplyPropertyChange(row->index, value);
}

// Stores one property value. Skipped groups change nothing. Text gathered so far must keep its old
// properties, so the flush comes before the store.
std::int32_t RtfReader::ApplyPropertyChange(std::int32_t property, std::int32_t value) {
    if (destination == DestinationSkip) {
        return 0;
    }
    if (property < 0 || property >= RtfPropertyCount) {
        return 5;
    }
    const RtfPropertyRow& row = RtfPropertyTable[property];
    if (row.action != RtfActionByte && row.action != RtfActionWord) {
        return 5;
    }
    // The test depends on the order of the set enumerators. Changes in later sets do not split the
    // text: it takes the paragraph, section and document values in force when it is finally
    // recorded.
    if (row.set <= RtfSetCharacter && !pendingText.empty()) {
        // The pending text becomes a run with the properties before the change,
        // and the group's saved state is replaced by them.
        std::int32_t status = PopState(false);
        // Pop and push cancel out in groupDepth, so a split never looks like a closed group to
        // Parse.
        if (status == 0) {
            status = PushState();
        }
        if (status != 0) {
            return status;
        }
    }
    // Byte properties keep the low eight bits: 256 is stored as 0.
    const std::uint8_t byteValue = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFF);
    std::int32_t* word = nullptr;
    std::uint8_t* byte = nullptr;
    switch (property) {
    case RtfPropRed: word = &colorBeingDefined.red; break;
    case RtfPropGreen: word = &colorBeingDefined.green; break;
    case RtfPropBlue: word = &colorBeingDefined.blue; break;
    // In the font table \f numbers the font being defined; elsewhere it chooses the font of the
    // text.
    case RtfPropFontNumber: word = inFontTable != 0 ? &fontNumberBeingDefined : &charProps.fontNumber; break;
    case RtfPropBold: byte = &charProps.bold; break;
    case RtfPropItalic: byte = &charProps.italic; break;
    case RtfPropUnderline: byte = &charProps.underline; break;
    case RtfPropOverline: byte = &charProps.overline; break;
    case RtfPropStrike: byte = &charProps.strike; break;
    case RtfPropFontSize: word = &charProps.fontSize; break;
    case RtfPropColorIndex: word = &charProps.colorIndex; break;
    case RtfPropSymbolFontSelector: word = &charProps.symbolFontSelector; break;
    case RtfPropField: byte = &charProps.field; break;
    case RtfPropSubSuperscript: byte = &charProps.subSuperscript; break;
    case RtfPropFrameLineKind: word = &charProps.frameLineKind; break;
    case RtfPropFractionPart: word = &charProps.fractionPart; break;
    case RtfPropTextAngle: word = &charProps.textAngle; break;
    case RtfPropCharScaleX: word = &charProps.charScaleX; break;
    case RtfPropAnchorPointType: word = &charProps.anchorPointType; break;
    case RtfPropCharExpansion: word = &charProps.charExpansion; break;
    case RtfPropTwipsExpansion: word = &charProps.twipsExpansion; break;
    case RtfPropLineSpacing: word = &charProps.lineSpacing; break;
    case RtfPropLineSpacingSize: word = &charProps.lineSpacingSize; break;
    case RtfPropGdtFrameFactor: word = &charProps.gdtFrameFactor; break;
    case RtfPropTableMark: word = &charProps.tableMark; break;
    case RtfPropVerticalMerge: word = &charProps.verticalMerge; break;
    case RtfPropBorder: word = &charProps.border; break;
    case RtfPropLeftIndent: word = &paraProps.leftIndent; break;
    case RtfPropRightIndent: word = &paraProps.rightIndent; break;
    case RtfPropFirstIndent: word = &paraProps.firstIndent; break;
    case RtfPropJustification: byte = &paraProps.justification; break;
    case RtfPropVerticalAlignment: byte = &paraProps.verticalAlignment; break;
    case RtfPropColumns: word = &sectionProps.columns; break;
    case RtfPropPageNumberX: word = &sectionProps.pageNumberX; break;
    case RtfPropPageNumberY: word = &sectionProps.pageNumberY; break;
    case RtfPropBreakKind: byte = &sectionProps.breakKind; break;
    case RtfPropPageNumberFormat: byte = &sectionProps.pageNumberFormat; break;
    case RtfPropPaperWidth: word = &docProps.paperWidth; break;
    case RtfPropPaperHeight: word = &docProps.paperHeight; break;
    case RtfPropMarginLeft: word = &docProps.marginLeft; break;
    case RtfPropMarginTop: word = &docProps.marginTop; break;
    case RtfPropMarginRight: word = &docProps.marginRight; break;
    case RtfPropMarginBottom: word = &docProps.marginBottom; break;
    case RtfPropFirstPageNumber: word = &docProps.firstPageNumber; break;
    case RtfPropFacingPages: byte = &docProps.facingPages; break;
    case RtfPropLandscape: byte = &docProps.landscape; break;
    default: break;  // own rules: no property of their own
    }
    // At most one of the two pointers is set. The crossed branches keep the value when the table's
    // action and the field's type differ in width, and with both null nothing is written.
    if (row.action == RtfActionByte) {
        if (byte != nullptr) {
            *byte = byteValue;
        } else if (word != nullptr) {
            *word = byteValue;
        }
    } else if (word != nullptr) {
        *word = value;
    } else if (byte != nullptr) {
        *byte = byteValue;
    }
    // \fs counts in thousandths here: \fs2500 gives 2.5.
    if (property == RtfPropFontSize) {
        RtfLastFontSize = static_cast<float>(value / 1000.0);
    } else if (property == RtfPropColorIndex && value >= 1 && static_cast<std::size_t>(value) <= colors.size()) {
        const Color& color = colors[static_cast<std::size_t>(value) - 1];
        // Index 1 is the first table entry. Red 1, green 2 and blue 3 give 0x030201, the same
        // layout as RtfRunColor.
        RtfLastTextColor = (static_cast<std::uint32_t>(color.red) & 0xFF) |
                           ((static_cast<std::uint32_t>(color.green) & 0xFF) << 8) |
                           ((static_cast<std::uint32_t>(color.blue) & 0xFF) << 16);
    }
    return 0;
}

// Once a group is skipped, a table or other destination inside it is not opened; PopState ends the
// skipping when the group closes.
std::int32_t RtfReader::ChangeDestination(std::int32_t index) {
    if (destination == DestinationSkip) {
        return 0;
    }
    if (index == DestColorTable) {
        inColorTable = 1;
        colorTableSeen = 1;
        destination = DestinationColorTable;
    } else if (index == DestFontTable) {
        inFontTable = 1;
        destination = DestinationFontTable;
    } else {
        destination = DestinationSkip;
    }
    return 0;
}

std::int32_t RtfReader::ParseSpecialKeyword(std::int32_t index) {
    // \bin is obeyed even in skipped groups, because its data may contain braces that would upset
    // the group count.
    if (destination == DestinationSkip && index != SpecialBinary) {
        return 0;
    }
    switch (index) {
    case SpecialBinary:
        inputState = InputBinary;
        // For \bin3 ParseChar counts 3 down to 2, 1 and 0, and returns to normal input with the
        // third unit.
        binaryCount = lastNumber;
        return 0;
    case SpecialHex:
        inputState = InputHex;
        hexCount = 0;
        return 0;
    case SpecialSkipUnknown:
        skipIfUnknown = 1;
        return 0;
    default:
        return 5;
    }
}

std::int32_t RtfReader::ParseChar(std::uint32_t c) {
    if (inputState == InputBinary) {
        --binaryCount;
        if (binaryCount < 1) {
            inputState = InputNormal;
        }
    }
    if (dropNext != 0) {
        dropNext = 0;
        return 0;
    }
    AppendToDestination(c);
    return 0;
}

// The same character means different things by destination: text, part of a font name, or the end
// of a colour. In a skipped group it is discarded.
void RtfReader::AppendToDestination(std::uint32_t c) {
    switch (destination) {
    case DestinationNormal:
        // \par arrives as 10 and is stored as carriage return and line feed, so one paragraph end
        // adds two units to the run.
        if (c == 10) {
            pendingText.push_back(u'\r');
            pendingText.push_back(u'\n');
        } else if (c != 0) {
            pendingText.push_back(static_cast<char16_t>(c));
        }
        break;
    case DestinationFontTable:
        // The semicolon is not part of the name. The name is finished when its group closes, in
        // PopState.
        if (c != u';' && c != 0) {
            fontNameBeingDefined.push_back(static_cast<char16_t>(c));
        }
        break;
    case DestinationColorTable:
        // Each semicolon closes one entry, so the position in colors plus 1 is the number \cf
        // uses.
        if (c == u';') {
            colors.push_back(colorBeingDefined);
        }
        break;
    default:
        break;
    }
}

void RtfReader::AppendPending(const char* ascii) {
    // Marker texts belong to the visible text only.
    if (destination != DestinationNormal) {
        return;
    }
    for (const char* p = ascii; *p != 0; ++p) {
        pendingText.push_back(static_cast<char16_t>(*p));
    }
}

// Saves the properties for the matching closing brace. Pending text is not flushed: the inner
// group starts with the same properties, and the first character property to change will split it.
// Thus {a{b}} gives the one run ab.
std::int32_t RtfReader::PushState() {
    if (groupDepth >= kRtfMaxGroupDepth) {
        return 2;
    }
    RtfSavedState* saved = new (std::nothrow) RtfSavedState;
    if (saved == nullptr) {
        return 2;
    }
    saved->charProps = charProps;
    saved->paraProps = paraProps;
    saved->sectionProps = sectionProps;
    saved->docProps = docProps;
    saved->destination = destination;
    saved->inputState = inputState;
    saved->next = stack;
    stack = saved;
    ++groupDepth;
    // The outer input state is kept in the saved state; a new group starts with ordinary text.
    inputState = InputNormal;
    return 0;
}

// Closes a group, in this order: finish a font name, record the pending text with the inner
// properties, then bring back the outer ones. Restoring earlier would give the text the wrong
// properties. With restore false, as in ApplyPropertyChange, the text is recorded and the saved
// state removed, but the current properties stay.
std::int32_t RtfReader::PopState(bool restore) {
    if (inFontTable != 0 && !fontNameBeingDefined.empty()) {
        const RkString name = ToRkString(fontNameBeingDefined);
        // Remembers the first font that is not the symbol font, under its prefixed name; later
        // fonts leave it alone.
        if (firstTextFontName.IsEmpty() && name.Compare(GetSymbolFontName()) != 0) {
            std::u16string prefixed = fontNameBeingDefined;
            FontLibGetFontNameWithPrefix(prefixed, nullptr);
            firstTextFontName = ToRkString(prefixed);
        }
        // Name and number are added together to keep both lists in step, and -1 marks that no
        // number is waiting for the next font.
        fontNames.push_back(name);
        fontNumbers.push_back(fontNumberBeingDefined);
        fontNumberBeingDefined = -1;
        fontNameBeingDefined.clear();
    }
    // Depth 1 is the outermost group. A note without any text still gets one run this way, so its
    // properties can be read.
    if (pendingText.empty() && RtfNoteMode != 0 && groupDepth == 1 && runs.empty()) {
        pendingText.push_back(u' ');
    }
    bool recorded = false;
    if (!pendingText.empty()) {
        RtfSavedState run;
        run.charProps = charProps;
        run.paraProps = paraProps;
        run.sectionProps = sectionProps;
        run.docProps = docProps;
        run.destination = destination;
        run.inputState = inputState;
        run.text = ToRkString(pendingText);
        runs.push_back(std::move(run));
        pendingText.clear();
        recorded = true;
    }
    // A closing brace without an open group. Text gathered before it has already been recorded.
    if (stack == nullptr) {
        return 1;
    }
    // The flag falls when the group that opened the table closes. A group around a single font has
    // the same destination outside, so it leaves the flag set.
    if (destination != stack->destination) {
        if (destination == DestinationFontTable) {
            inFontTable = 0;
        } else if (destination == DestinationColorTable) {
            inColorTable = 0;
        }
    }
    if (restore) {
        // If the outer group is marked as a field, the symbol font chosen inside stays in force
        // after the brace; the other character properties go back.
        const std::int32_t selector = charProps.symbolFontSelector;
        charProps = stack->charProps;
        if (charProps.field != 0) {
            charProps.symbolFontSelector = selector;
        }
        paraProps = stack->paraProps;
        sectionProps = stack->sectionProps;
        docProps = stack->docProps;
        destination = stack->destination;
        inputState = stack->inputState;
    }
    // The recorded run has taken the cell mark. This comes after the restore, because the saved
    // properties may carry the mark too, and the next run would end a cell again.
    if (recorded) {
        charProps.cellEnd = 0;
    }
    RtfSavedState* top = stack;
    stack = top->next;
    delete top;
    --groupDepth;
    return 0;
}

// Looks at the first font with the current number, so it works only for fonts whose table has
// already been read. An unknown number answers false.
bool RtfReader::CurrentFontIsKanji() const {
    for (std::size_t i = 0; i < fontNumbers.size(); ++i) {
        if (fontNumbers[i] == charProps.fontNumber) {
            return i < fontNames.size() && fontNames[i].Find(u"kanji(fnx)") >= 0;
        }
    }
    return false;
}

// Translates a recorded run into the caller's terms. An index out of range answers false and
// leaves text and properties as they were.
bool RtfReader::GetRun(std::int32_t index, RkString& text, RtfRunProperties& properties) const {
    if (index < 0 || index >= RunCount()) {
        return false;
    }
    const RtfSavedState& run = runs[static_cast<std::size_t>(index)];
    const RtfCharProps& props = run.charProps;
    properties = RtfRunProperties{};
    text = run.text;
    // A size of 0 means the run had no \fs. It then gets the last size of the whole parse, even
    // one that came after the run.
    properties.fontSize = props.fontSize != 0 ? props.fontSize : TruncateToI32(RtfLastFontSize * 1000.0);
    properties.size = static_cast<float>(properties.fontSize / 1000.0);
    properties.bold = props.bold;
    properties.italic = props.italic;
    properties.underline = props.underline;
    properties.overline = props.overline;
    properties.strike = props.strike;
    properties.subSuperscript = props.subSuperscript;
    // Index 0 means black if the text had a colour table. Without one, or with an index beyond the
    // table, the defaults of RtfRunProperties remain.
    if (props.colorIndex == 0) {
        if (colorTableSeen != 0) {
            properties.red = properties.green = properties.blue = 0;
        }
    } else if (props.colorIndex >= 1 && static_cast<std::size_t>(props.colorIndex) <= colors.size()) {
        const Color& color = colors[static_cast<std::size_t>(props.colorIndex) - 1];
        properties.red = color.red;
        properties.green = color.green;
        properties.blue = color.blue;
    }
    std::u16string name;
    // From 0 up, the font is looked up by number. A negative selector takes the symbol font, and
    // the text has to be recoded to match that font.
    if (props.symbolFontSelector >= 0) {
        std::int32_t number = props.fontNumber;
        if (RtfNoteMode != 0 && number == -1 && !fontNumbers.empty()) {
            number = fontNumbers[0];
        }
        bool found = false;
        for (std::size_t i = 0; i < fontNumbers.size() && i < fontNames.size(); ++i) {
            if (fontNumbers[i] == number) {
                name = ToU16(fontNames[i]);
                found = true;
                break;
            }
        }
        // A number without a usable name: 0 takes the first listed font whatever its number, and
        // others get a fixed name.
        if (!found || name.empty()) {
            name = number == 0 && !fontNames.empty() ? ToU16(fontNames[0]) : std::u16string(u"QRV UNKNOWN");
        }
    } else {
        name = GetSymbolFontName();
        MapSymbolFontText(text);
    }
    bool ownScale = false;
    // May rewrite the name and reports whether the font brings its own scale; in that case 1000
    // replaces the run's \charscalex.
    FontLibGetFontNameWithPrefix(name, &ownScale);
    properties.fontName = ToRkString(name);
    properties.charScaleX = ownScale ? 1000 : props.charScaleX;
    properties.frameLineKind = props.frameLineKind;
    properties.fractionPart = props.fractionPart;
    properties.textAngle = props.textAngle;
    properties.anchorPointType = props.anchorPointType;
    properties.charExpansion = props.charExpansion;
    properties.twipsExpansion = props.twipsExpansion;
    properties.lineSpacing = props.lineSpacing;
    properties.lineSpacingSize = props.lineSpacingSize;
    properties.gdtFrameFactor = props.gdtFrameFactor;
    properties.tableMark = props.tableMark;
    properties.cellEnd = props.cellEnd;
    properties.rowNumber = props.rowNumber;
    properties.border = props.border;
    // The numbering differs: the reader counts left, right, centre, justified, the result left,
    // centre, right, justified, so 1 and 2 change places.
    switch (run.paraProps.justification) {
    case 1: properties.alignment = 2; break;
    case 2: properties.alignment = 1; break;
    case 3: properties.alignment = 3; break;
    default: properties.alignment = 0; break;
    }
    // Values above 2 have no meaning here and count as top.
    properties.verticalAlignment = run.paraProps.verticalAlignment <= 2 ? run.paraProps.verticalAlignment : 0;
    return true;
}

// A shorter form of GetRun for callers that want separate values. The colour parts are cast to
// unsigned, so a part of -1 arrives as 0xFFFFFFFF. On false only the index was looked at and no
// output is written.
bool RtfReader::GetRunFields(std::int32_t index, RkString& text, RkString& fontName, std::uint32_t& red,
                             std::uint32_t& green, std::uint32_t& blue, std::uint32_t& fontSize, std::uint8_t& bold,
                             std::uint8_t& italic, std::uint8_t& underline) const {
    RtfRunProperties properties;
    if (!GetRun(index, text, properties)) {
        return false;
    }
    fontName = properties.fontName;
    red = static_cast<std::uint32_t>(properties.red);
    green = static_cast<std::uint32_t>(properties.green);
    blue = static_cast<std::uint32_t>(properties.blue);
    fontSize = static_cast<std::uint32_t>(properties.fontSize);
    bold = properties.bold;
    italic = properties.italic;
    underline = properties.underline;
    return true;
}

// Packs the flags into one byte; bold with underline gives 2 + 8 = 10. Bit 1 is not used, and sub-
// and superscript are not included.
std::uint8_t RtfRunAttributeBits(const RtfRunProperties& properties) {
    std::uint8_t bits = 0;
    if (properties.bold != 0) {
        bits |= 2;
    }
    if (properties.italic != 0) {
        bits |= 4;
    }
    if (properties.underline != 0) {
        bits |= 8;
    }
    if (properties.strike != 0) {
        bits |= 16;
    }
    if (properties.overline != 0) {
        bits |= 32;
    }
    return bits;
}

// One part of -1 is enough to make the whole colour unset, answered as -1. Otherwise 255, 128, 0
// gives 255 + 128 x 256 = 33023.
std::int32_t RtfRunColor(const RtfRunProperties& properties) {
    if (properties.red == -1 || properties.green == -1 || properties.blue == -1) {
        return -1;
    }
    const std::uint32_t word = (static_cast<std::uint32_t>(properties.red) & 0xFF) |
                               ((static_cast<std::uint32_t>(properties.green) & 0xFF) << 8) |
                               ((static_cast<std::uint32_t>(properties.blue) & 0xFF) << 16);
    return static_cast<std::int32_t>(word);
}

namespace {

struct SymbolMapping {
    std::uint16_t from;
    std::uint16_t to;
};

// Used when the symbol font is the default one. Several sources may share a target, as 2330 and
// 9008 both give 34, so the mapping cannot be reversed.
constexpr SymbolMapping kOwnSymbolFontMapping[] = {
    {176, 176},   {177, 35},    {181, 55},    {2330, 34},   {2332, 121},  {2333, 122},  {2334, 118},
    {2335, 119},  {8452, 113},  {8486, 94},   {8599, 104},  {8615, 120},  {8736, 8218}, {8741, 102},
    {8804, 53},   {8805, 54},   {8869, 108},  {8960, 110},  {8978, 107},  {8979, 100},  {8982, 106},
    {9005, 103},  {9007, 105},  {9008, 34},   {9010, 121},  {9011, 122},  {9012, 118},  {9013, 119},
    {9022, 114},  {9402, 123},  {9403, 117},  {9409, 37},   {9410, 109},  {9413, 112},  {9415, 125},
    {9416, 115},  {9417, 116},  {9418, 173},  {9472, 33},   {9649, 99},   {9651, 51},   {9711, 101},
    {61440, 99},  {61525, 63},  {61526, 98},
};

// Used with any other symbol font; units without a row stay as they are.
constexpr SymbolMapping kForeignSymbolFontMapping[] = {
    {0xF055, 0xE400}, {0xF056, 0x2194}, {0xF000, 0x23E5}, {0x22A5, 0x27C2}, {0x233E, 0x25CE}, {0x2500, 0x23E4},
};

// Replaces unit for unit, so the length stays the same. The break keeps a replaced unit from being
// compared with the rows after it.
template <std::size_t N>
void MapThrough(std::u16string& text, const SymbolMapping (&table)[N]) {
    for (char16_t& c : text) {
        for (const SymbolMapping& mapping : table) {
            if (c == mapping.from) {
                c = static_cast<char16_t>(mapping.to);
                break;
            }
        }
    }
}

}  // namespace

void MapSymbolFontText(RkString& text) {
    std::u16string units = ToU16(text);
    if (units.empty()) {
        return;
    }
    if (RkString(GetSymbolFontName()).Compare(kDefaultSymbolFontName) == 0) {
        MapThrough(units, kOwnSymbolFontMapping);
    } else {
        MapThrough(units, kForeignSymbolFontMapping);
    }
    text = ToRkString(units);
}

// Joins the texts of all runs, with the line ends and frame markers the reader put in and the
// symbol text already recoded. If parsing fails, out receives the input unchanged along with
// false; a null input leaves it empty.
bool ParseRtfString(const RkStringWithFont& in, RkString& out) {
    out.Empty();
    if (in.GetText() == nullptr) {
        return false;
    }
    RtfReader reader;
    if (reader.Parse(in) != 0) {
        reader.ReleaseTables();
        out = in;
        return false;
    }
    std::u16string text;
    for (std::int32_t i = 0; i < reader.RunCount(); ++i) {
        RkString run;
        RtfRunProperties properties;
        reader.GetRun(i, run, properties);
        text += ToU16(run);
    }
    out = ToRkString(text);
    return true;
}

bool EscapeTextForRtf(const char* text, RkString& out) {
    out.Empty();
    RkString decoded;
    Utf8ToRkString(text, decoded);
    if (decoded.IsEmpty()) {
        return false;
    }
    std::u16string escaped;
    const RkWChar* units = decoded.GetText();
    for (int i = 0; i < decoded.GetLength(); ++i) {
        const RkWChar c = units[i];
        // Works on UTF-16 units, so a character outside the basic plane becomes two escapes. The
        // longest escape, for 65535, has eight characters and fits the buffer with its closing
        // zero.
        if (c < 129) {
            escaped.push_back(c);
        } else {
            char digits[16];
            std::snprintf(digits, sizeof digits, "\\u%u?", static_cast<unsigned>(c));
            for (const char* p = digits; *p != 0; ++p) {
                escaped.push_back(static_cast<char16_t>(*p));
            }
        }
    }
    out = ToRkString(escaped);
    return true;
}
