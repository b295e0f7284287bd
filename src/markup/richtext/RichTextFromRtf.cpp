/*
 * Turns an RTF text into laid-out rich text elements. BuildRichTextFromRtf parses the text, works
 * out font, size, color and spacing for each run, cuts the run's text with NextRtfPiece and makes
 * elements from the pieces. An RtfBuild keeps the place reached across pieces and runs, so that a
 * frame, fraction or table can span several runs. An element is tried as table content first, then
 * as part of a fraction, then as line or frame content. A fraction or table still open after the
 * last run is placed at the end, and only then is the root laid out.
 */
#include "markup/richtext/RichTextFromRtf.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/SymbolFontName.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RkFractionRichText.h"
#include "markup/richtext/RkRichText.h"
#include "markup/richtext/RkTableRichText.h"
#include "markup/richtext/RtfReader.h"

namespace {

// Widths and spacings below this magnitude count as zero.
constexpr double kZero = 1e-12;
constexpr EPRCCharSet kAnyCharSet = static_cast<EPRCCharSet>(0x40000000);
constexpr char16_t kDiameterSign = 0x2300;

// Piece kinds of NextRtfPiece.
enum RtfPieceKind : std::uint32_t {
    PiecePlain = 0,
    PieceLineEnd = 1,
    PieceFrameSeparator = 2,
    PieceFrameLineEnd = 3,
    PieceDiameter = 5,
};

// Null text becomes an empty string, so the cutting functions need no null test of their own.
std::u16string Units(const RkString& text) {
    return text.GetText() == nullptr ? std::u16string() : std::u16string(text.GetText(), text.GetLength());
}

RkString FromUnits(const std::u16string& units) {
    RkString result(u"");
    if (!units.empty()) {
        result.Append(static_cast<int>(units.size()), units.data());
    }
    return result;
}

// Drops the decimals and clamps to 16 bits: 10.9 gives 10 and 70000 gives 65535. The negated test
// also sends NaN to 0, which `size <= 0` would let through to the cast.
std::uint16_t TruncatedFontSize(float size) {
    if (!(size > 0.0f)) {
        return 0;
    }
    return size >= 65535.0f ? 65535 : static_cast<std::uint16_t>(size);
}

}  // namespace

// Blanks and words alternate, so "  ab c" is cut into lengths 2, 2, 1 and 1. A text that starts
// with a CR gives 0, a case NextRtfPiece has to handle to make progress.
std::int32_t RtfWordLength(const RkString& text) {
    const std::u16string units = Units(text);
    if (!units.empty() && units[0] == u' ') {
        std::size_t n = 0;
        while (n < units.size() && units[n] == u' ') {
            ++n;
        }
        return static_cast<std::int32_t>(n);
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u' ' || units[i] == u'\r') {
            return static_cast<std::int32_t>(i);
        }
    }
    return static_cast<std::int32_t>(units.size());
}

// `rest` is both input and output: the piece and the marker after it are cut off its front, and
// the caller repeats until the result is -1 or `rest` is empty. Otherwise the result is the length
// of the piece without its marker.
std::int32_t NextRtfPiece(RkString& piece, bool wordMode, std::uint32_t& kind, RkString& rest) {
    kind = PiecePlain;
    const std::u16string units = Units(rest);
    const std::size_t lineEnd = units.find(u"\r\n");
    if (wordMode) {
        std::int32_t n = RtfWordLength(rest);
        std::size_t skip = static_cast<std::size_t>(n);
        // For "ab\r\ncd" the word is 2 long and the line end stands at 2, so the piece is "ab", 4
        // units are skipped and "cd" is left. A line end further on waits for a later word.
        if (lineEnd != std::u16string::npos && static_cast<std::size_t>(n) == lineEnd) {
            kind = PieceLineEnd;
            skip += 2;
        } else if (n == 0 && !units.empty()) {
            // A CR without its LF: the word would be empty and the rest never
            // shrink, so the CR is a piece of its own.
            n = 1;
            skip = 1;
        }
        piece = FromUnits(units.substr(0, static_cast<std::size_t>(n)));
        rest = FromUnits(skip < units.size() ? units.substr(skip) : std::u16string());
        return n;
    }
    const std::size_t separator = units.find(u"\\frameseparator");
    const std::size_t frameEnd = units.find(u"\\framelineend");
    const std::size_t diameter = units.find(kDiameterSign);
    if (lineEnd == std::u16string::npos && separator == std::u16string::npos && frameEnd == std::u16string::npos &&
        diameter == std::u16string::npos) {
        piece = FromUnits(units);
        rest = FromUnits(std::u16string());
        return -1;
    }
    // A marker that was not found counts as standing at `length`. At least one was found, so the
    // minimum lies below `length` and can only match the position of a real marker.
    const std::size_t length = units.size();
    const std::size_t a = lineEnd == std::u16string::npos ? length : lineEnd;
    const std::size_t b = separator == std::u16string::npos ? length : separator;
    const std::size_t c = frameEnd == std::u16string::npos ? length : frameEnd;
    const std::size_t d = diameter == std::u16string::npos ? length : diameter;
    std::size_t p = std::min(std::min(a, b), std::min(c, d));
    std::size_t skip = 0;
    if (p == a) {
        kind = PieceLineEnd;
        skip = 2;
    } else if (p == b) {
        kind = PieceFrameSeparator;
        // The marker has 15 units, and the 16th is the character after it. In "A\frameseparator B"
        // p is 1, so 17 units are consumed and "B" is left.
        skip = 16;
    } else if (p == c) {
        kind = PieceFrameLineEnd;
        // Here the marker has 13 units, again plus the one character that follows it.
        skip = 14;
    } else if (p == d && p == 0) {
        kind = PieceDiameter;
        p = 1;
        skip = 0;
    }
    if (kind == PieceDiameter) {
        // The sign is swapped for a character of the symbol font, so the caller has to pair this
        // kind with that font.
        const char16_t sign = static_cast<char16_t>(GetSymbolFontCharacter(25));
        piece = FromUnits(std::u16string(1, sign));
    } else {
        piece = FromUnits(units.substr(0, p));
    }
    // A marker at the very end has no character after it. The clamp keeps `substr` in range, which
    // would throw for a start beyond the end.
    const std::size_t consumed = std::min(length, p + skip);
    rest = FromUnits(units.substr(consumed));
    return static_cast<std::int32_t>(p);
}

void ConvertOwnSymbolCharsToUnicode(RkString& text) {
    std::u16string units = Units(text);
    bool changed = false;
    for (char16_t& c : units) {
        const std::uint16_t unicode = GetSymbolFontCharUnicode(c);
        // A result of 63 leaves the character as it was, and the text is rebuilt only if at least
        // one character changed.
        if (unicode != 63) {
            c = unicode;
            changed = true;
        }
    }
    if (changed) {
        text = FromUnits(units);
    }
}

// Creates the rows and cells without content. The caller fills the cells and then has to call
// FinishRows, which is not done here. The result is null if the table could not be created.
RkgCountedPtr<RkTableRichText>& BuildRichTextTable(const std::vector<RtfTableRow>& rows,
                                                   RkgCountedPtr<RkTableRichText>& table, const RkFontKey& font,
                                                   bool symbol) {
    table = new RkTableRichText(font, symbol ? 1 : 0, kRichTextNoColor, 0.0f, 1.0f);
    if (!table) {
        return table;
    }
    table->SetDefaultTextHeight(RtfLastFontSize);
    for (const RtfTableRow& source : rows) {
        RkgCountedPtr<RkTableRowRichText> row;
        table->AddRow(row);
        if (!row) {
            break;
        }
        row->SetOpen(source.open);
        // The count is set first because the calls below address the cells by index.
        row->SetCellCount(static_cast<std::uint32_t>(source.cells.size()));
        for (std::size_t c = 0; c < source.cells.size(); ++c) {
            const auto column = static_cast<std::int32_t>(c);
            // A rightBoundary of 2500 gives a width of 50. Merge values other than 1 and 2 leave
            // the cell's merge kind untouched.
            row->SetCellWidth(column, static_cast<float>(source.cells[c].rightBoundary / 50.0));
            if (source.cells[c].verticalMerge == 1) {
                row->SetCellMergeKind(column, RkTableCellRichText::MergeFirst);
            } else if (source.cells[c].verticalMerge == 2) {
                row->SetCellMergeKind(column, RkTableCellRichText::MergeInner);
            }
        }
    }
    return table;
}

namespace {

// Where the builder stands while it places the elements of the runs.
struct RtfBuild {
    RkgCountedPtr<RkLinesRichText> root;
    // True when the next placed element has to open a new line: at the start and after a line end
    // outside a frame.
    bool lineStart = true;
    // The tail of the current line, where the next element is linked. A plain pointer that holds
    // no reference.
    RkBaseRichText* lastElement = nullptr;
    bool firstElement = true;
    // The open GD&T frame, null outside one. It is placed when created, so dropping this pointer
    // only ends the filling.
    RkgCountedPtr<RkGDTRichText> frame;
    // Elements gathered for the box being filled, handed to the frame at the next separator or
    // line end.
    RkgCountedPtr<RkBaseRichText> boxChain;
    // Frame line that receives boxes, -1 until the first line is added.
    std::int32_t lineIndex = -1;
    // Set when the next finished box has to open a new frame line instead of joining the current
    // one.
    bool newLinePending = false;
    RkgCountedPtr<RkBaseRichText> heldBox;
    // Separators seen since the last frame ended. While it is 0, text of a frame run still stands
    // before the frame.
    std::int32_t separatorCount = 0;
    // Marks the current piece as text in front of the frame, to be placed as an ordinary element.
    bool prefix = false;
    bool inFraction = false;
    RkgCountedPtr<RkFractionRichText> fraction;
    RkgCountedPtr<RkTableRichText> table;
    std::int32_t rowIndex = -1;
    std::int32_t cellIndex = 0;
    // The row number of the latest table run. Only a larger number moves rowIndex on.
    std::int32_t lastRowNumber = 0;
    // Keeps its value when a run's alignment lies outside 0 to 2, so such a run takes over the
    // earlier cell alignment.
    std::uint32_t cellAlignment = 0;

    // Links an element to the end of the current line, or opens a line with it. Null is ignored,
    // so a failed allocation leaves the line as it was.
    void Place(const RkgCountedPtr<RkBaseRichText>& element) {
        if (!element) {
            return;
        }
        if (lineStart) {
            root->AddLine(element);
            lineStart = false;
        } else if (lastElement != nullptr) {
            // SetNext replaces the old link, so lastElement has to be the true tail or the
            // elements behind it would be dropped.
            lastElement->SetNext(element);
        } else {
            root->AddLine(element);
        }
        lastElement = element.GetPointer();
        // A placed chain's last element is where the line goes on.
        while (lastElement->GetNext()) {
            lastElement = lastElement->GetNext().GetPointer();
        }
    }

    void AddToTableCell(const RkgCountedPtr<RkBaseRichText>& element, bool lineEnd) {
        RkTableRowRichText* row = table->GetRowPointer(static_cast<std::uint32_t>(rowIndex));
        // A cell index of -1 means that no cell of the row has been entered yet, and the element
        // is then left out.
        if (row == nullptr || cellIndex < 0) {
            return;
        }
        row->AddRichText(cellIndex, element, lineEnd);
        row->SetCellHorizontalAlignment(cellIndex, cellAlignment);
    }
};

}  // namespace

RkgCountedPtr<RkLinesRichText> BuildRichTextFromRtf(const RkString& rtf, RkMarkupTessParam& param,
                                                    bool forceSpacing) {
    if (rtf.GetText() == nullptr) {
        return {};
    }
    RtfReader reader;
    if (reader.Parse(rtf) != 0) {
        return {};
    }
    // A text without runs can still describe an empty table. Its font then comes from the reader's
    // first text font and the last font size, as there is no run to take it from.
    if (reader.RunCount() == 0) {
        if (reader.TableRows().empty()) {
            return {};
        }
        RkFontKey key;
        FontLibFindFontKey(reader.FirstTextFontName().GetText(), TruncatedFontSize(RtfLastFontSize), 0, key,
                           kAnyCharSet);
        if (key.IsInternal()) {
            key.LoadInternal();
        }
        RkgCountedPtr<RkTableRichText> table;
        BuildRichTextTable(reader.TableRows(), table, key, false);
        RkgCountedPtr<RkLinesRichText> root(new RkLinesRichText(true, 0.0f, kRichTextNoColor));
        if (!table || !root) {
            return {};
        }
        // The rows are finished and the table is in the root before Layout measures them.
        table->FinishRows();
        root->AddLine(table);
        RichTextLayoutState state;
        root->Layout(param, state);
        return root;
    }

    RtfBuild build;
    build.root = new RkLinesRichText(false, 0.0f, kRichTextNoColor);
    if (!build.root) {
        return {};
    }
    const double scale = param.UseTextScale != 0 ? param.TextScale : 1.0;
    // With a maximum width the text is cut into words and blanks, because a line can be split only
    // between elements. Without one a piece reaches to the next marker.
    const bool wordMode = std::fabs(static_cast<double>(param.MaxTextWidth) * scale) >= kZero;
    const std::u16string firstFont = Units(reader.FirstTextFontName());
    // Decided once from the first text font and then applied to the spacing of every run.
    const bool fnx = !firstFont.empty() && firstFont.find(u"(fnx)") != std::u16string::npos;

    RkFontKey textFont;
    RkFontKey symbolFont;
    RtfRunProperties last;
    float lastTextHeight = 0.0f;
    std::uint32_t lastColor = kRichTextNoColor;
    float lastScaleX = 1.0f;
    RkFontKey lastRunFont;
    RkString lastFontName;

    for (std::int32_t r = 0; r < reader.RunCount(); ++r) {
        RkString text;
        RtfRunProperties run;
        reader.GetRun(r, text, run);
        // A size of 3000 with a divisor of 1000 and a scale of 2 gives a height of 6.
        const float textHeight = static_cast<float>(run.size / param.TextSizeDivisor * scale);
        build.root->SetLineSpacing(static_cast<float>(run.lineSpacingSize / 1000.0),
                                   static_cast<float>(run.lineSpacing / 1000.0));

        RkString fontName = run.fontName;
        bool symbolRun = fontName.Compare(GetSymbolFontName()) == 0;
        bool ownSymbols = false;
        // The default symbol font is replaced by the own one. The characters are converted later,
        // piece by piece, which is what ownSymbols asks for.
        if (!symbolRun && fontName.Compare(kDefaultSymbolFontName) == 0) {
            ownSymbols = true;
            fontName = RkString(GetSymbolFontName());
            symbolRun = true;
        }
        const std::u16string name = Units(fontName);
        // `rfind` with position 0 tests only for a prefix. The characters are converted in `text`
        // itself, so this has to happen before `rest` is taken from it. symbolRun stays false, and
        // the run uses textFont, resolved below from the new name.
        if (!symbolRun && !name.empty() && name.rfind(u"CATIA Symbols", 0) == 0) {
            if (ConvertCatiaSymbolChars(text, name.find(u"(ps)") != std::u16string::npos)) {
                fontName = RkString(GetSymbolFontName());
            }
        }
        // Comes after the substitutions above, because both fonts are derived from the final name.
        ResolveRichTextFonts(fontName, RtfRunAttributeBits(run), param, textFont, symbolFont);
        if (fnx || forceSpacing) {
            param.Options = static_cast<std::uint8_t>(param.Options | 0x10);
        }
        // One source wins. An "(fnx)" text uses twipsExpansion even when that is 0, another run
        // its own charExpansion if set, and the parameter's spacing comes last. A charExpansion of
        // 2500 gives 0.025.
        float spacing = 0.0f;
        if (fnx) {
            spacing = static_cast<float>(run.twipsExpansion / 1000.0);
        } else if (run.charExpansion != 0) {
            spacing = static_cast<float>(run.charExpansion / 100000.0);
        } else if (std::fabs(static_cast<double>(param.CharSpacing)) >= kZero) {
            spacing = param.CharSpacing;
        }
        // Symbols are never stretched; for other runs a charScaleX of 800 gives 0.8.
        const float horizontalScale = symbolRun ? 1.0f : static_cast<float>(run.charScaleX / 1000.0);
        const std::int32_t colorValue = RtfRunColor(run);
        const std::uint32_t color = colorValue == -1 ? kRichTextNoColor : static_cast<std::uint32_t>(colorValue);

        RkString rest = text;
        // Runs at least once, so an empty run outside a frame still yields an element that carries
        // its font and height.
        for (;;) {
            RkString piece;
            std::uint32_t kind = PiecePlain;
            const std::int32_t length = NextRtfPiece(piece, wordMode, kind, rest);
            // The diameter sign was replaced by a symbol font character and needs that font even
            // within a text run.
            const RkFontKey& runFont = symbolRun || kind == PieceDiameter ? symbolFont : textFont;
            if (ownSymbols) {
                ConvertOwnSymbolCharsToUnicode(piece);
            }
            lastRunFont = runFont;

            // A piece inside an open frame.
            if (build.frame && (kind == PieceFrameLineEnd || kind == PieceLineEnd)) {
                if (build.boxChain) {
                    build.frame->AddBox(build.lineIndex, build.boxChain);
                    build.boxChain = nullptr;
                }
                if (kind == PieceFrameLineEnd) {
                    build.frame->NewRow();
                    build.frame = nullptr;
                    build.separatorCount = 0;
                } else {
                    build.newLinePending = true;
                }
            } else {
                // Tested before the separator is counted. In "A\frameseparator B\frameseparator
                // C\frameseparator " the "A" meets a count of 0 and goes in front of the frame,
                // while "B" and "C" meet 1 and 2 and become boxes.
                if (run.frameLineKind != 0 && build.separatorCount == 0 && !piece.IsEmpty()) {
                    build.prefix = true;
                }
                if (kind == PieceFrameSeparator && run.frameLineKind != 0) {
                    ++build.separatorCount;
                }
                // An empty piece in a frame run is only a marker and makes no element. Elsewhere
                // it does, so "a\r\n\r\nb" gives three lines with an empty one in the middle.
                if (!piece.IsEmpty() || run.frameLineKind == 0) {
                    RkgCountedPtr<RkRichText> element(new RkRichText(
                        piece, runFont, symbolRun, textHeight, 1.0f, color,
                        static_cast<std::uint32_t>(run.subSuperscript), static_cast<float>(run.textAngle),
                        horizontalScale, spacing, static_cast<std::uint32_t>(run.alignment)));
                    if (element) {
                        // Takes the run's own name, not the one substituted above.
                        element->SetFontName(run.fontName);
                        if (!piece.IsEmpty()) {
                            element->SetBorder(static_cast<std::uint32_t>(run.border));
                        }
                        build.root->SetAnchorPointType(run.anchorPointType);
                        // The first element alone decides the root's font, and its scale when
                        // option bit 0x08 is set.
                        if (build.firstElement) {
                            build.root->SetFontKey(textFont);
                            if ((param.Options & 0x08) != 0) {
                                build.root->SetScale(textHeight);
                            }
                            build.firstElement = false;
                        }
                        const RkgCountedPtr<RkBaseRichText> placed(element);
                        if (run.tableMark == 2 || run.tableMark == 6 || run.tableMark == 99) {
                            // From row 1 to row 3 rowIndex grows by 2. Mark 6 restarts at -1
                            // because a run with cellEnd set steps forward before it adds, and so
                            // lands in cell 0.
                            if (build.lastRowNumber < run.rowNumber) {
                                build.rowIndex += run.rowNumber - build.lastRowNumber;
                                build.cellIndex = run.tableMark == 6 ? -1 : 0;
                            }
                            if (run.alignment >= 0 && run.alignment <= 2) {
                                build.cellAlignment = static_cast<std::uint32_t>(run.alignment);
                            }
                            if (run.tableMark == 2) {
                                // Mark 2 alone creates the table, from all rows of the reader, and
                                // starts at its first cell. The other marks work only on a table
                                // that exists.
                                if (!build.table) {
                                    BuildRichTextTable(reader.TableRows(), build.table, runFont, symbolRun);
                                    build.rowIndex = 0;
                                    build.cellIndex = 0;
                                }
                                if (build.table) {
                                    build.AddToTableCell(placed, kind == PieceLineEnd);
                                }
                            } else if (run.tableMark == 6) {
                                if (run.cellEnd == 0) {
                                    if (build.table) {
                                        build.AddToTableCell(placed, kind == PieceLineEnd);
                                    }
                                } else {
                                    // The run belongs to the next cell, so the index moves first.
                                    // A MergeInner cell is stepped over: from cell 0, with cell 1
                                    // merged, the content goes to cell 2.
                                    ++build.cellIndex;
                                    if (build.table) {
                                        RkTableRowRichText* row =
                                            build.table->GetRowPointer(static_cast<std::uint32_t>(build.rowIndex));
                                        if (row != nullptr && build.cellIndex >= 0 &&
                                            row->GetCellMergeKind(build.cellIndex) == RkTableCellRichText::MergeInner) {
                                            ++build.cellIndex;
                                        }
                                        build.AddToTableCell(placed, kind == PieceLineEnd);
                                    }
                                }
                            } else if (build.table) {
                                // Until now the table was held only here. Placing it puts it into
                                // the line, and clearing the pointer lets a later mark 2 start
                                // another.
                                build.Place(build.table);
                                build.table->FinishRows();
                                build.table = nullptr;
                            }
                            build.lastRowNumber = run.rowNumber;
                        } else if (run.fractionPart >= 1 && run.fractionPart <= 4) {
                            if (!build.inFraction) {
                                build.inFraction = true;
                                build.fraction = new RkFractionRichText(
                                    runFont, symbolRun ? 1 : 0, 1.0f, color,
                                    static_cast<std::uint32_t>(run.fractionPart), static_cast<float>(run.textAngle),
                                    1.0f);
                            }
                            if (build.fraction) {
                                build.fraction->AddPart(placed, 1);
                            }
                        } else if (run.fractionPart == 10) {
                            if (build.fraction) {
                                build.fraction->AddPart(placed, 0);
                            }
                        } else {
                            // The first element after a fraction closes it. The fraction is placed
                            // before that element to keep the reading order.
                            if (run.fractionPart == 0 && build.fraction) {
                                build.Place(build.fraction);
                                build.inFraction = false;
                                build.fraction = nullptr;
                            }
                            if (run.frameLineKind == 0 || build.prefix) {
                                build.Place(placed);
                                // A separator marker outside a frame run has no box to close, so
                                // it becomes an element of its own in the line.
                                if (!build.prefix && kind == PieceFrameSeparator) {
                                    build.Place(RkgCountedPtr<RkBaseRichText>(
                                        new RkSeparatorRichText(color, textHeight)));
                                }
                                build.prefix = false;
                            } else {
                                if (!build.frame) {
                                    build.frame = new RkGDTRichText(color);
                                    if (build.frame) {
                                        // A gdtFrameFactor of 1500 and a fontSize of 3000 give 4.5
                                        // with a divisor and scale of 1.
                                        build.frame->SetFrameFactor(static_cast<float>(
                                            run.gdtFrameFactor / 1000.0 * run.fontSize / 1000.0 /
                                            param.TextSizeDivisor * scale));
                                        build.frame->NewRow();
                                        build.lineIndex = -1;
                                        build.Place(build.frame);
                                        build.newLinePending = true;
                                    }
                                }
                                if (build.frame) {
                                    // Pieces gather until a separator, so a diameter sign and the
                                    // value after it share one box.
                                    if (!build.boxChain) {
                                        build.boxChain = placed;
                                    } else {
                                        build.boxChain->AppendToChain(placed);
                                    }
                                    if (kind == PieceFrameSeparator) {
                                        if (!build.newLinePending) {
                                            build.frame->AddBox(build.lineIndex, build.boxChain);
                                        } else if (run.frameLineKind == 2 && build.lineIndex == 0 && build.heldBox) {
                                            build.lineIndex = build.frame->AddLine(build.heldBox);
                                            build.frame->AddBox(build.lineIndex, build.boxChain);
                                            if (build.lineIndex == 1) {
                                                build.frame->NewRow();
                                            }
                                            build.heldBox = nullptr;
                                        } else {
                                            build.lineIndex = build.frame->AddLine(build.boxChain);
                                            if (run.frameLineKind == 1 || build.lineIndex != 0) {
                                                build.frame->NewRow();
                                            }
                                            if (build.lineIndex == 0) {
                                                build.heldBox = build.boxChain;
                                            }
                                        }
                                        build.newLinePending = false;
                                        build.boxChain = nullptr;
                                    }
                                }
                            }
                            // The break is noted after the piece is placed, so the piece ends the
                            // old line. A frame can be open here only if this piece opened it, as
                            // later line ends take the branch at the top.
                            if (kind == PieceLineEnd) {
                                if (!build.frame) {
                                    build.lineStart = true;
                                } else {
                                    build.newLinePending = true;
                                }
                            }
                        }
                    }
                }
            }
            if (length == -1 || rest.IsEmpty()) {
                break;
            }
        }
        // Kept for the empty element after the loop, which has no run of its own.
        last = run;
        lastTextHeight = textHeight;
        lastColor = color;
        lastScaleX = horizontalScale;
        lastFontName = run.fontName;
    }

    if (build.inFraction) {
        build.Place(build.fraction);
        build.inFraction = false;
    } else if (build.lineStart && !build.table) {
        RkgCountedPtr<RkRichText> empty(new RkRichText(RkString(u""), lastRunFont, false, lastTextHeight, 1.0f,
                                                       lastColor, static_cast<std::uint32_t>(last.subSuperscript),
                                                       static_cast<float>(last.textAngle), lastScaleX, 0.0f,
                                                       static_cast<std::uint32_t>(last.alignment)));
        if (empty) {
            empty->SetFontName(lastFontName);
            build.root->AddLine(empty);
        }
    }
    // The text may end without the mark that closes a table.
    if (build.table) {
        build.Place(build.table);
        build.table->FinishRows();
    }
    RichTextLayoutState state;
    build.root->Layout(param, state);
    return build.root;
}
