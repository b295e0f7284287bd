#pragma once
// The RTF reader of markup texts: a group stack of saved states over a keyword
// table of character, destination, property and special words, cutting the
// text into runs at every group end and every character-property change. It
// collects the font and colour tables and the library's own table rows, and
// leaves the last colour and font size seen in process-wide values for the
// markup engine.
//
// The reader takes text from files: group depth, control words, numbers and
// cell lists are bounded, and damaged text ends the parse with a status.

#include <cstdint>
#include <string>
#include <vector>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "rkgeom/core/RkgDefs.h"

// Deepest group nesting a text may hold; one more ends the parse with status 2.
inline constexpr std::int32_t kRtfMaxGroupDepth = 1024;
// Most cell boundaries a row (and the current cell list) may hold.
inline constexpr std::uint32_t kRtfMaxRowCells = 1024;
// Longest control word kept (longer ones are consumed and unknown) and most
// digits of a number kept (the value saturates to the i32 range).
inline constexpr int kRtfMaxKeywordLetters = 51;
inline constexpr int kRtfMaxNumberDigits = 35;

// Process-wide values of the last parse (unlocked: one parse at a time).
// Colour as 0x00BBGGRR of the last valid non-zero `cf`, -1 for none.
extern PALVEX_API std::uint32_t RtfLastTextColor;
// The last `fs` value / 1000.
extern PALVEX_API float RtfLastFontSize;
// Set by the markup engine while it builds a note's rich text.
extern PALVEX_API std::uint8_t RtfNoteMode;

struct PALVEX_API RtfCellBoundary {
    // Right boundary as read; the width of the cell once the parse is done.
    std::int32_t rightBoundary = 0;
    // 0 none, 1 first of a merged range, 2 merged into the cell above.
    std::int32_t verticalMerge = 0;
};

// A cell list with value semantics whose copies share one block until one of
// them changes: saved states and runs copy the current list at every group
// and run, and sharing keeps memory in step with the text.
class PALVEX_API RtfCellList {
public:
    RtfCellList() noexcept = default;
    RtfCellList(const RtfCellList& other) noexcept;
    RtfCellList& operator=(const RtfCellList& other) noexcept;
    ~RtfCellList();

    std::uint32_t Size() const noexcept {
        return block == nullptr ? 0u : static_cast<std::uint32_t>(block->cells.size());
    }
    const RtfCellBoundary& operator[](std::uint32_t i) const { return block->cells[i]; }
    void Append(const RtfCellBoundary& cell);
    void Clear() noexcept;
    // Whether both lists share one block (or are both empty).
    bool SharesWith(const RtfCellList& other) const noexcept { return block == other.block; }

private:
    // A plain count: a reader and its lists stay on one thread.
    struct Block {
        std::uint32_t references = 1;
        std::vector<RtfCellBoundary> cells;
    };

    Block* block = nullptr;
};

struct PALVEX_API RtfCharProps {
    std::uint8_t bold = 0;
    std::uint8_t underline = 0;
    std::uint8_t overline = 0;
    std::uint8_t strike = 0;
    std::uint8_t italic = 0;
    std::int32_t fontSize = 0;  // 0 = none
    std::int32_t colorIndex = 0;
    std::int32_t fontNumber = -1;  // -1 = none
    std::int32_t symbolFontSelector = 0;  // negative selects the symbol font
    std::uint8_t field = 0;
    std::uint8_t subSuperscript = 0;  // 0 none, 1 sub, 2 super
    std::int32_t frameLineKind = 0;
    std::int32_t fractionPart = 0;
    std::int32_t textAngle = 0;
    std::int32_t charScaleX = 1000;
    std::int32_t anchorPointType = -1;
    std::int32_t charExpansion = 0;
    std::int32_t twipsExpansion = 1000;
    std::int32_t lineSpacing = 1000;
    std::int32_t gdtFrameFactor = 2000;
    std::int32_t lineSpacingSize = 0;
    std::int32_t tableMark = 0;
    RtfCellList cells;
    std::int32_t verticalMerge = 0;
    std::uint8_t cellEnd = 0;
    std::int32_t rowNumber = 0;
    std::int32_t border = 0;
};

struct PALVEX_API RtfParaProps {
    std::int32_t leftIndent = 0;
    std::int32_t rightIndent = 0;
    std::int32_t firstIndent = 0;
    std::uint8_t justification = 0;  // 0 left, 1 right, 2 centre, 3 justified
    std::uint8_t verticalAlignment = 0;  // 0 top, 1 middle, 2 bottom
};

struct PALVEX_API RtfSectionProps {
    std::int32_t columns = 0;
    std::int32_t pageNumberX = 0;
    std::int32_t pageNumberY = 0;
    std::uint8_t breakKind = 0;
    std::uint8_t pageNumberFormat = 0;
};

struct PALVEX_API RtfDocProps {
    std::int32_t paperWidth = 0;
    std::int32_t paperHeight = 0;
    std::int32_t marginLeft = 0;
    std::int32_t marginTop = 0;
    std::int32_t marginRight = 0;
    std::int32_t marginBottom = 0;
    std::int32_t firstPageNumber = 0;
    std::uint8_t facingPages = 0;
    std::uint8_t landscape = 0;
};

struct PALVEX_API RtfSavedState {
    // Next older state on the stack; null in the run list.
    RtfSavedState* next = nullptr;
    RtfCharProps charProps;
    RtfParaProps paraProps;
    RtfSectionProps sectionProps;
    RtfDocProps docProps;
    std::uint32_t destination = 0;
    std::uint32_t inputState = 0;
    // Empty on the stack; the run's text in the run list.
    RkString text;
};

struct PALVEX_API RtfTableRow {
    std::vector<RtfCellBoundary> cells;
    // 1 from `trowd` until the next `cell` or `plain`.
    std::uint8_t open = 1;
};

// What a run hands out.
struct PALVEX_API RtfRunProperties {
    RkString fontName;
    std::int32_t red = -1;
    std::int32_t green = -1;
    std::int32_t blue = -1;
    std::int32_t fontSize = 0;
    float size = 0.0f;
    std::uint8_t bold = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t overline = 0;
    std::uint8_t strike = 0;
    std::int32_t subSuperscript = 0;
    std::int32_t frameLineKind = 0;
    std::int32_t fractionPart = 0;
    std::int32_t textAngle = 0;
    std::int32_t charScaleX = 1000;  // per mille
    std::int32_t anchorPointType = -1;
    std::int32_t charExpansion = 0;
    std::int32_t twipsExpansion = 1000;
    std::int32_t lineSpacing = 1000;
    std::int32_t lineSpacingSize = 0;
    std::int32_t gdtFrameFactor = 2000;
    std::int32_t alignment = 0;  // 0 left, 1 centre, 2 right, 3 justified
    std::int32_t verticalAlignment = 0;
    std::int32_t tableMark = 0;
    std::uint8_t cellEnd = 0;
    std::int32_t rowNumber = 0;
    std::int32_t border = 0;
};

// Kinds of keyword-table rows.
enum RtfKeywordKind : std::int32_t {
    RtfKindCharacter = 0,
    RtfKindDestination = 1,
    RtfKindProperty = 2,
    RtfKindSpecial = 3,
};

struct PALVEX_API RtfKeyword {
    const char* keyword;
    std::int32_t defaultValue;
    std::int32_t useDefault;
    std::int32_t kind;
    // The character, destination, property or special word.
    std::int32_t index;
};

inline constexpr int kRtfKeywordCount = 121;
// Searched in order, exact and case-sensitive; the first match wins.
extern PALVEX_API const RtfKeyword RtfKeywordTable[kRtfKeywordCount];

// Property sets of the property table.
enum RtfPropertySet : std::int32_t {
    RtfSetColor = 0,
    RtfSetFontNumber = 1,
    RtfSetCharacter = 2,
    RtfSetParagraph = 3,
    RtfSetSection = 4,
    RtfSetDocument = 5,
};

// Actions of the property table: store the value's low byte, or all 32 bits.
enum RtfPropertyAction : std::int32_t {
    RtfActionByte = 1,
    RtfActionWord = 2,
};

// Property indices of the keyword table's property rows.
enum RtfProperty : std::int32_t {
    RtfPropRed,
    RtfPropGreen,
    RtfPropBlue,
    RtfPropFontNumber,
    RtfPropBold,
    RtfPropItalic,
    RtfPropUnderline,
    RtfPropOverline,
    RtfPropStrike,
    RtfPropFontSize,
    RtfPropColorIndex,
    RtfPropSymbolFontSelector,
    RtfPropField,
    RtfPropSubSuperscript,
    RtfPropFrameLineKind,
    RtfPropFractionPart,
    RtfPropTextAngle,
    RtfPropCharScaleX,
    RtfPropAnchorPointType,
    RtfPropCharExpansion,
    RtfPropTwipsExpansion,
    RtfPropLineSpacing,
    RtfPropLineSpacingSize,
    RtfPropGdtFrameFactor,
    RtfPropTableMark,
    RtfPropVerticalMerge,
    RtfPropBorder,
    RtfPropUnicode,
    RtfPropCellBoundary,
    RtfPropLeftIndent,
    RtfPropRightIndent,
    RtfPropFirstIndent,
    RtfPropJustification,
    RtfPropVerticalAlignment,
    RtfPropColumns,
    RtfPropPageNumberX,
    RtfPropPageNumberY,
    RtfPropBreakKind,
    RtfPropPageNumberFormat,
    RtfPropPaperWidth,
    RtfPropPaperHeight,
    RtfPropMarginLeft,
    RtfPropMarginTop,
    RtfPropMarginRight,
    RtfPropMarginBottom,
    RtfPropFirstPageNumber,
    RtfPropFacingPages,
    RtfPropLandscape,
    RtfPropertyCount,
};

struct PALVEX_API RtfPropertyRow {
    std::int32_t action;
    std::int32_t set;
};

// Indexed by `RtfProperty`.
extern PALVEX_API const RtfPropertyRow RtfPropertyTable[RtfPropertyCount];

class PALVEX_API RtfReader {
public:
    // Input states and destinations.
    enum : std::uint32_t { InputNormal = 0, InputBinary = 1, InputHex = 2 };
    enum : std::uint32_t { DestinationNormal = 0, DestinationSkip = 1, DestinationFontTable = 2, DestinationColorTable = 3 };

    RtfReader();
    RtfReader(const RtfReader&) = delete;
    RtfReader& operator=(const RtfReader&) = delete;
    ~RtfReader();

    // 0 success; 1 a group closed that was not open; 2 a state could not be
    // saved (too deep, or a row with too many cells); 3 groups still open at the
    // end; 5 a table row of an unknown kind or action; 7 the text ends inside a
    // control word; 8 the text does not begin with "{".
    std::int32_t Parse(const RkString& text);

    std::int32_t RunCount() const noexcept { return static_cast<std::int32_t>(runs.size()); }
    // False when `index` is not a run's.
    bool GetRun(std::int32_t index, RkString& text, RtfRunProperties& properties) const;
    // GetRun with the fields handed out one by one (no colour gives 0xFFFFFFFF).
    bool GetRunFields(std::int32_t index, RkString& text, RkString& fontName, std::uint32_t& red,
                      std::uint32_t& green, std::uint32_t& blue, std::uint32_t& fontSize, std::uint8_t& bold,
                      std::uint8_t& italic, std::uint8_t& underline) const;
    const std::vector<RtfTableRow>& TableRows() const noexcept { return rows; }
    // Frees the font numbers, font names, colours and runs.
    void ReleaseTables();

    // The first font-table name other than the symbol font's, in the manager's form.
    const RkString& FirstTextFontName() const noexcept { return firstTextFontName; }
    // The font-table names in table order.
    const std::vector<RkString>& FontNames() const noexcept { return fontNames; }
    std::int32_t GroupDepth() const noexcept { return groupDepth; }

    // The steps of the parse, in the order the text drives them; each answers
    // a status as Parse does. `position` is the index in `text` of the
    // character after the backslash; it is left after the control word.
    std::int32_t ParseKeyword(const RkWChar* text, int length, int& position);
    std::int32_t TranslateKeyword(const std::string& word, std::int32_t number, bool hasNumber);
    std::int32_t ApplyPropertyChange(std::int32_t property, std::int32_t value);
    std::int32_t ChangeDestination(std::int32_t index);
    std::int32_t ParseSpecialKeyword(std::int32_t index);
    std::int32_t ParseChar(std::uint32_t c);
    std::int32_t PushState();
    std::int32_t PopState(bool restore);
    bool CurrentFontIsKanji() const;

private:
    struct Color {
        std::int32_t red;
        std::int32_t green;
        std::int32_t blue;
    };

    // Puts a decoded character where the destination in force collects text.
    void AppendToDestination(std::uint32_t c);
    void AppendPending(const char* ascii);
    void Clear();

    std::int32_t groupDepth = 0;
    std::uint32_t inputState = InputNormal;
    std::uint32_t destination = DestinationNormal;
    RtfCharProps charProps;
    RtfParaProps paraProps;
    RtfSectionProps sectionProps;
    RtfDocProps docProps;
    Color colorBeingDefined{0, 0, 0};
    std::int32_t fontNumberBeingDefined = -1;
    std::int32_t binaryCount = 0;
    std::int32_t lastNumber = 0;
    std::uint8_t skipIfUnknown = 0;
    std::uint32_t hexCount = 0;
    std::uint8_t hexBuffer[4] = {0, 0, 0, 0};
    RtfSavedState* stack = nullptr;
    std::u16string pendingText;
    std::u16string fontNameBeingDefined;
    std::uint8_t inColorTable = 0;
    std::uint8_t colorTableSeen = 0;
    std::uint8_t inFontTable = 0;
    std::uint8_t dropNext = 0;
    std::vector<std::int32_t> fontNumbers;
    std::vector<RkString> fontNames;
    std::vector<Color> colors;
    std::vector<RtfSavedState> runs;
    std::vector<RtfTableRow> rows;
    RkString firstTextFontName;
};

// The run's font attribute bits: bold 2, italic 4, underline 8, strike 16, overline 32.
PALVEX_API std::uint8_t RtfRunAttributeBits(const RtfRunProperties& properties);
// red | green << 8 | blue << 16, or -1 when a component is -1.
PALVEX_API std::int32_t RtfRunColor(const RtfRunProperties& properties);
// Maps a text written for the symbol font to the current symbol font's characters.
PALVEX_API void MapSymbolFontText(RkString& text);
// The texts of all runs of an RTF text, in order. False, with `out` the text
// unchanged, when the text does not parse; false for a null text.
PALVEX_API bool ParseRtfString(const RkStringWithFont& in, RkString& out);
// UTF-8 text as RTF source: units below 129 as they are, others as "\uN?".
// Braces and backslashes stay (the input is RTF source). False for an empty text.
PALVEX_API bool EscapeTextForRtf(const char* text, RkString& out);
