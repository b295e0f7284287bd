/*
 * Builds, lays out and draws a feature control frame with its four surrounding texts and its
 * leaders. BuildFromMarkup turns a markup into rows, group breaks and around-texts; CreateTexts
 * measures them; GenerateGraphics runs that layout when it is due, places the frame on the anchor
 * and draws it. Drawing fills two box lists in the link part, one for the row cells and one for
 * the around-texts, and the leader step works on them afterwards. The frame's local origin is the
 * start of the top row, and row i lies i row heights below it. Layout must therefore come before
 * any offset or box is computed.
 */
#include "markup/representation/symbols/gdt/RkKRiTolerance.h"

#include <cmath>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkRow.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/SymbolColor.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RkBaseRichText.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

namespace {

// The first three codes guard a static_cast further down: the cast is valid because IsOfType has
// accepted the object first. The fourth limits the shift beside a referenced markup to markups
// with that kind of position.
constexpr std::uint32_t kGdtMarkupType = 1000615;
constexpr std::uint32_t kFrameControlType = 1000631;
constexpr std::uint32_t kReferencePositionType = 1000753;
constexpr std::uint32_t kPosition3dType = 1000752;

// Symbol codes of the modifiers 1 to 7.
constexpr std::uint32_t kModifierSymbols[8] = {0, 28, 27, 29, 26, 36, 30, 31};

// The first rotation, turned upright for an upside-down frame.
double UprightAngle(const RkKRiPlacement& placement) {
    // Angles are in degrees and the sum is not reduced: 180 becomes 360, 270 becomes 450, while
    // exactly 90 stays 90. GenerateGraphics and DrawFrameAndTexts must both use this angle, or the
    // attachment offset would be turned differently from the frame.
    double a = placement.Angle;
    if (a > 90.0 && a <= 270.0) {
        a += 180.0;
    }
    return a;
}

RkMatrix LinearMatrix(const RkKRiPlacement& placement, const RkMarkupTessParam& parameters) {
    RkMatrix matrix;
    placement.GetMatrix(matrix, parameters);
    // The anchor is applied separately, so a translation left in here would move the frame twice.
    matrix.SetTranslation(0.0, 0.0, 0.0);
    return matrix;
}

double ScaleFactor(const RkMarkupTessParam& parameters) {
    return parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
}

}  // namespace

// Adds the note flag to whatever flags the base constructor has set.
RkKRiTolerance::RkKRiTolerance() { SetFlags(GetFlags() | kFlagNote); }

// The row array holds counted pointers, so the copy refers to the same RkKToleranceLine objects: a
// cell added to an existing row through one object also shows in the other.
RkKRiTolerance::RkKRiTolerance(const RkKRiTolerance& other)
    : RkKRiLink(other),
      anchor3d(other.anchor3d),
      savedAnchor3d(other.savedAnchor3d),
      rows(other.rows),
      groupBreaks(other.groupBreaks),
      descent(other.descent),
      rowHeight(other.rowHeight),
      richTextMode(other.richTextMode) {
    for (std::uint32_t i = 0; i < kAroundCount; ++i) {
        aroundTexts[i] = other.aroundTexts[i];
    }
}

RkKRiTolerance& RkKRiTolerance::operator=(const RkKRiTolerance& other) {
    if (this == &other) {
        return *this;
    }
    RkKRiLink::operator=(other);
    anchor3d = other.anchor3d;
    savedAnchor3d = other.savedAnchor3d;
    richTextMode = other.richTextMode;
    rows = other.rows;
    groupBreaks = other.groupBreaks;
    for (std::uint32_t i = 0; i < kAroundCount; ++i) {
        aroundTexts[i] = other.aroundTexts[i];
    }
    descent = other.descent;
    rowHeight = other.rowHeight;
    return *this;
}

RkKRiTolerance::~RkKRiTolerance() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiTolerance, kKindTolerance)

RKG_DEFINE_CLONE(RkKRiTolerance, RkKRi)

void RkKRiTolerance::GetLabel2(RkString& out) const {
    RkString base;
    RkKRi::GetLabel2(base);
    out = base.IsEmpty() ? RkString(u"") : base;
    bool first = true;
    for (std::uint32_t r = 0; r < rows.size; ++r) {
        // The separator is written before the check for datum cells, so a row without datums still
        // leaves its slash once the list is open. Datums A and B, then a row with C, give "
        // (A|B/C)"; a second row without datums gives " (A|B/)"; a leading row without datums adds
        // nothing.
        if (r != 0 && !first) {
            out.Append(1, u"/");
        }
        const RkKToleranceLine& row = *rows[static_cast<std::int32_t>(r)];
        if (row.firstDatumCell == kNoToleranceIndex) {
            continue;
        }
        for (std::uint32_t c = row.firstDatumCell; c < row.cellTexts.size; ++c) {
            if (first) {
                out.Append(2, u" (");
                first = false;
            }
            if (c != row.firstDatumCell) {
                out.Append(1, u"|");
            }
            const RkString& text = row.cellTexts[static_cast<std::int32_t>(c)];
            if (!text.IsEmpty()) {
                out.Append(1, text.GetText());
            }
        }
    }
    if (!first) {
        out.Append(1, u")");
    }
}

bool RkKRiTolerance::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    std::int32_t index = -1;
    const RkMarkupTessLeaderEntry* entry = parameters.GetUsableLeaderEntry(0, index);
    // The entry's matrix applies when it is not bypassed, leader 0 has a usable entry and that
    // entry asks for it. In all other cases the anchor passes through unchanged.
    if (parameters.IgnoreEntryMatrix == 0 && entry != nullptr && entry->ApplyMatrix != 0) {
        Matrix4TransformPoint(entry->Matrix, anchor3d, out, true);
    } else {
        out = anchor3d;
    }
    return true;
}

void RkKRiTolerance::SetFlagBit2(std::uint8_t on) {
    RkKRi::SetFlagBit2(on);
    for (std::int32_t i = 0; i < LinkPart().GetLeaderCount(); ++i) {
        (void)LinkPart().SetLeaderFlagBit2(i, on != 0);
    }
}

// Sets the working anchor alone. GenerateGraphics overwrites it from savedAnchor3d, so a new point
// affects drawing after ApplyPositionPoint has been called.
void RkKRiTolerance::SetPositionPoint(const Point3& point, std::uint8_t) { anchor3d = point; }

void RkKRiTolerance::ApplyPositionPoint() { savedAnchor3d = anchor3d; }

std::int32_t RkKRiTolerance::AddRow(std::uint32_t characteristic) {
    RkgCountedPtr<RkKToleranceLine> row(new RkKToleranceLine(characteristic));
    return static_cast<std::int32_t>(rows.Append(row));
}

std::int32_t RkKRiTolerance::AddRichRow(const RkgCountedPtr<RkBaseRichText>& symbol) {
    RkgCountedPtr<RkKToleranceLine> row(new RkKToleranceLine(0));
    row->SetSymbolRichText(symbol);
    return static_cast<std::int32_t>(rows.Append(row));
}

bool RkKRiTolerance::AddTextCell(std::int32_t row, const RkString& text, bool datum, bool rtf) {
    // An index of -1 from AddRow is not turned away here, so callers test it first, as
    // AddFeatureControlFrame does.
    if (row >= 0 && row >= RowCount()) {
        return false;
    }
    rows[row]->AddTextCell(text, datum, rtf);
    return true;
}

bool RkKRiTolerance::AddRichCell(std::int32_t row, const RkgCountedPtr<RkBaseRichText>& text) {
    if (row >= 0 && row >= RowCount()) {
        return false;
    }
    rows[row]->AddRichCell(text);
    return true;
}

// The recorded value is the index the next row will get, so the call belongs before the first row
// of a new group. As the row count does not shrink while building, the breaks come out in
// ascending order, with repeats when no row was added in between.
void RkKRiTolerance::AddGroupBreak() { groupBreaks.Append(rows.size); }

void RkKRiTolerance::AppendText(std::uint32_t index, std::int32_t, const RkString& text) {
    if (index >= kAroundCount || text.IsEmpty()) {
        return;
    }
    aroundTexts[index].Append(text.GetLength(), text.GetText());
}

void RkKRiTolerance::SetRtfText(std::uint32_t index, const RkStringWithFont& text) {
    if (index >= kAroundCount) {
        return;
    }
    aroundTexts[index] = text;
    // The font name serves as the mark for RTF content. It is set after the assignment so that the
    // assignment cannot replace it.
    aroundTexts[index].SetFont(RkString(u"QRV_RTF_CODE"));
}

float RkKRiTolerance::GetRowHeight() const noexcept { return rows.size == 0 ? 0.0f : rowHeight; }

RkString RkKRiTolerance::ModifierSymbolText(std::uint32_t modifier) {
    // Slot 0 of the table is a filler that lets the code index it directly; this test keeps 0 and
    // anything past the table's end out. Modifier 1, for example, gives the escape of symbol 28.
    if (modifier == 0 || modifier > 7) {
        return RkString(u"");
    }
    return SymbolEscape(kModifierSymbols[modifier]);
}

// Adds one group break before the first frame, one between frames and one at the end. Two frames
// of two and three rows, each of a single kind, give the breaks 0, 2, 5. Rows and breaks are
// appended to what the object already holds, so it is meant to be filled from an empty state.
std::int32_t RkKRiTolerance::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                             RkMarkupTessParam& parameters) {
    if (markupPointer.IsNull()) {
        return -1;
    }
    if (!markupPointer->IsOfType(kGdtMarkupType)) {
        return 1;
    }
    const RkMarkupGdt& markup = static_cast<const RkMarkupGdt&>(*markupPointer);
    AddGroupBreak();
    const RkgArray<RkgCountedPtr<RkTolerance>>& tolerances = markup.tolerances;
    for (std::uint32_t k = 0; k < tolerances.size; ++k) {
        const RkgCountedPtr<RkTolerance>& tolerance = tolerances[static_cast<std::int32_t>(k)];
        if (tolerance.IsNull() || !tolerance->IsOfType(kFrameControlType)) {
            continue;
        }
        AddFeatureControlFrame(
            RkgCountedPtr<RkFeatureFrameControl>(static_cast<RkFeatureFrameControl*>(tolerance.GetPointer())));
        // The last tolerance gets its break from the call after the loop. If that last entry is
        // skipped as null or of another type, the closing break repeats the previous one, for
        // example 0, 2, 2, and DrawRowTexts has to cope with equal values.
        if (k + 1 != tolerances.size) {
            AddGroupBreak();
        }
    }
    AddGroupBreak();
    // Right, left, below, above: the stored order of the around-texts.
    const std::uint32_t order[4][2] = {{3, kAroundRight}, {2, kAroundLeft}, {1, kAroundBelow}, {0, kAroundAbove}};
    for (const auto& pair : order) {
        const RkWChar* text = markup.additionalTexts[pair[0]];
        if (text != nullptr) {
            SetRtfText(pair[1], RkStringWithFont(RkString(text)));
        }
    }
    attachmentCode = static_cast<std::int32_t>(markup.frameAttachCode);
    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& leaders = markup.Leaders();
    // A markup without leaders passes; one whose first leader is null or has no positions fails.
    // On that return the rows, breaks, texts and attachment code already stored remain, but the
    // source markup is not set and no leaders are built.
    if (leaders.size >= 1 && (leaders[0].IsNull() || leaders[0]->Positions().size == 0)) {
        return -1;
    }
    SetSourceMarkup(markupPointer);
    (void)BuildLeadersFromMarkup(markupPointer, parameters);
    return 0;
}

// Appends the frame's rows and puts a break wherever the row kind changes, so kinds 4, 4, 7 in an
// empty object record a break at 2. The breaks around the whole frame are the caller's task.
void RkKRiTolerance::AddFeatureControlFrame(const RkgCountedPtr<RkFeatureFrameControl>& frame) {
    if (frame.IsNull()) {
        return;
    }
    const RkgArray<RkgCountedPtr<RkRow>>& frameRows = frame->rows;
    for (std::uint32_t r = 0; r < frameRows.size; ++r) {
        const RkRow* row = frameRows[static_cast<std::int32_t>(r)].GetPointer();
        if (row == nullptr) {
            continue;
        }
        if (r > 0) {
            const RkRow* previous = frameRows[static_cast<std::int32_t>(r - 1)].GetPointer();
            // A null predecessor also starts a new group, since it offers no kind to compare with.
            if (previous == nullptr || previous->rowKind != row->rowKind) {
                AddGroupBreak();
            }
        }
        const std::int32_t index = AddRow(row->rowKind);
        if (index < 0) {
            continue;
        }
        if (row->IsDrwRow()) {
            const RkDrwRow& drw = static_cast<const RkDrwRow&>(*row);
            // The tolerance cell is joined in a fixed order: zone prefix, value, modifier, then
            // the two optional symbols. Prefix 1, value "0.1" and modifier 1 give the escape of
            // symbol 25, then "0.1", then the escape of symbol 28.
            RkString cell(u"");
            switch (drw.zonePrefix) {
            case 1: cell = SymbolEscape(25); break;
            case 2: cell = RkString(u"R"); break;
            case 3: {
                const RkString diameter = SymbolEscape(25);
                cell = RkString(u"S");
                cell.Append(diameter.GetLength(), diameter.GetText());
                break;
            }
            default: break;
            }
            const auto append = [&cell](const RkString& part) {
                if (!part.IsEmpty()) {
                    cell.Append(part.GetLength(), part.GetText());
                }
            };
            append(drw.valueText);
            if (drw.valueModifier != 0) {
                append(ModifierSymbolText(drw.valueModifier));
            }
            if (drw.freeState != 0) {
                append(SymbolEscape(26));
            }
            if (drw.secondSymbol != 0) {
                append(SymbolEscape(31));
            }
            (void)AddTextCell(index, cell, false, false);
            // Datum cells follow the tolerance cell because GetLabel2 lists everything from the
            // first datum cell to the end of the row. Missing references are skipped without
            // leaving an empty cell.
            for (std::uint32_t d = 0; d < RkDrwRow::kReferenceCount; ++d) {
                const RkDrwRowReference* reference = drw.GetReference(d);
                if (reference == nullptr) {
                    continue;
                }
                RkString datum = reference->text.IsEmpty() ? RkString(u"") : reference->text;
                if (reference->modifier != 0) {
                    const RkString modifier = ModifierSymbolText(reference->modifier);
                    datum.Append(modifier.GetLength(), modifier.GetText());
                }
                (void)AddTextCell(index, datum, true, false);
            }
        } else if (row->IsDftRow()) {
            // These cells are passed on as RTF and not marked as datums, whatever they contain.
            const RkDftRow& dft = static_cast<const RkDftRow&>(*row);
            for (std::uint32_t c = 0; c < dft.cells.size; ++c) {
                (void)AddTextCell(index, dft.cells[static_cast<std::int32_t>(c)], false, true);
            }
        }
    }
}

// Measures the rows first, then derives the frame's extent, and builds the around rich texts last.
// An h of 0 leaves the row height to the rows themselves.
void RkKRiTolerance::CreateTexts(RkMarkupTessParam& parameters, float h) {
    RkKRiMarkup::CreateTexts(parameters);
    float textHeight = GetTextScale();
    frameHeight = 0.0;
    descent = 0.0f;
    rowHeight = h;
    float widest = 0.0f;
    for (std::uint32_t r = 0; r < rows.size; ++r) {
        RkKToleranceLine& row = *rows[static_cast<std::int32_t>(r)];
        // The same text height, descent and row height variables are handed to each row in turn;
        // their values after the loop feed the frame height and the stored text scale.
        row.Layout(parameters, textHeight, descent, rowHeight, richTextMode != 0);
        if (row.width > widest) {
            widest = row.width;
        }
    }
    SetTextScale(textHeight);
    if (std::fabs(static_cast<double>(h)) >= 1e-12) {
        // With a fixed row height the text is centred in the row: h 10 and text height 6 give a
        // descent of 2. This replaces the descent from the row layout.
        descent = (h - textHeight) / 2.0f;
    }
    frameHeight = static_cast<float>(rows.size) * rowHeight;
    frameWidth = rows.size != 0 ? widest : 0.0f;
    for (std::uint32_t i = 0; i < kAroundCount; ++i) {
        if (aroundTexts[i].IsEmpty()) {
            continue;
        }
        aroundRichTexts[i] = CreateRichText(aroundTexts[i], parameters, 1.0f, 0.0f);
        TakeRtfTextColor();
    }
    // Clears the due mark, so GenerateGraphics does not repeat the layout until it is set again.
    SetTextsDue(0);
    ComputeDefaultTextScale(parameters);
}

// Gives the origin of an around-text relative to the top row's start. A left, above or below text
// that has no rich text, or an unknown index, yields 0, 0. The frame extent must be current.
void RkKRiTolerance::ComputeTextOffset(std::uint32_t index, float h, double& x, double& y) const {
    x = 0.0;
    y = 0.0;
    switch (index) {
    case kAroundLeft:
        if (aroundRichTexts[kAroundLeft]) {
            // Moving left by its own width makes the text end where the frame begins.
            x = -aroundRichTexts[kAroundLeft]->Width();
        }
        break;
    case kAroundRight: x = frameWidth; break;
    case kAroundAbove:
        if (aroundRichTexts[kAroundAbove]) {
            y = 1.1 * h;
        }
        break;
    case kAroundBelow:
        if (aroundRichTexts[kAroundBelow]) {
            const RkBaseRichText& below = *aroundRichTexts[kAroundBelow];
            const float h3 = below.Height() + below.LineSpacing();
            const double w3 = below.Width();
            const double r = aroundRichTexts[kAroundRight] ? aroundRichTexts[kAroundRight]->Height() : 0.0f;
            // When the text below is wider than the frame it reaches under the right text, so a
            // right text taller than the frame decides the depth instead. With h 10, frame height
            // 20, and height plus line spacing of 8, y becomes -20 - 8 + 9 = -19.
            const double depth = (w3 > frameWidth && r > frameHeight) ? r : frameHeight;
            y = -depth - h3 + 0.9 * h;
        }
        break;
    default: break;
    }
}

void RkKRiTolerance::ComputeAttachmentOffset(Point3& p) const {
    if (rows.size == 0) {
        return;
    }
    // The box of every row's corners: x from 0 to the widest row, y from
    // the last row's bottom to the top row's top.
    const double h = rowHeight;
    double width = 0.0;
    for (std::uint32_t i = 0; i < rows.size; ++i) {
        const double w = rows[static_cast<std::int32_t>(i)]->width;
        width = w > width ? w : width;
    }
    const double height = static_cast<double>(rows.size) * h;
    // Puts the frame's bottom left corner on the anchor; the switch then moves on from there.
    // Codes 0 to 2 attach at the top, 10 to 12 at mid-height, 21 and 22 at the bottom; 20 and
    // unknown codes keep the bottom left. Three rows of height 10 and width 40 with code 11 give x
    // -20 and y 20 - 15 = +5.
    p.y += height - h;
    switch (attachmentCode) {
    case 0: p.y -= height; break;
    case 1: p.x -= width / 2.0; p.y -= height; break;
    case 2: p.x -= width; p.y -= height; break;
    case 10: p.y -= height / 2.0; break;
    case 11: p.x -= width / 2.0; p.y -= height / 2.0; break;
    case 12: p.x -= width; p.y -= height / 2.0; break;
    case 21: p.x -= width / 2.0; break;
    case 22: p.x -= width; break;
    default: break;
    }
}

void RkKRiTolerance::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                      RkKGraphicState& state) {
    // Starting again from the saved anchor keeps the offset below from adding up over repeated
    // drawings.
    anchor3d = savedAnchor3d;
    if (parameters.UseOffset != 0) {
        anchor3d.x += parameters.OffsetVector.x;
        anchor3d.y += parameters.OffsetVector.y;
        anchor3d.z += parameters.OffsetVector.z;
    }
    const RkKRiPlacement* placement = GetMainPlacement().GetPointer();
    const std::uint8_t* lineColor = LineColor(parameters);
    const std::uint8_t* ownColor = GetOwnColor();
    Point3 origin;
    if (!GetAnchor3d(origin, parameters, state)) {
        return;
    }
    if (GetTextsDue() != 0) {
        // A fixed font height sets the rows to twice that height, so 3.5 gives 7. Otherwise 0 lets
        // the row layout decide.
        const float h = (parameters.Options & RkMarkupTessParam::kOptionFnxFont) != 0
                            ? 2.0f * parameters.FixedTextHeight
                            : 0.0f;
        CreateTexts(parameters, h);
    }
    Point3 normal(0.0, 0.0, 0.0);
    if (placement != nullptr) {
        normal = placement->Axes.GetZDirection();
    } else if ((parameters.Options & RkMarkupTessParam::kOptionPlaced) != 0 && !GetSecondPlacement().IsNull()) {
        normal = GetSecondPlacement()->Axes.GetZDirection();
    }
    // Starts from the saved anchor, without the drawing offset or the entry matrix, but receives
    // the same attachment shift as the origin below.
    Point3 endPoint = savedAnchor3d;
    // Without drawable leaders the whole drawing is left out, frame and texts included, though the
    // layout above may already have run.
    if (!LinkPart().HasDrawableLeaders(parameters)) {
        return;
    }
    RkMatrix linear;
    if (placement != nullptr) {
        Point3 p = origin;
        ComputeAttachmentOffset(p);
        // The attachment shift is computed in the frame's own axes. It is turned by the same
        // matrix and rotations that DrawFrameAndTexts applies, so that it runs along the drawn
        // frame; the push and pop leave the state as it was.
        double delta[3] = {p.x - origin.x, p.y - origin.y, p.z - origin.z};
        linear = LinearMatrix(*placement, parameters);
        state.PushMatrix();
        state.MultMatrix(linear);
        state.RotateZ(UprightAngle(*placement));
        state.RotateZ(placement->Slant);
        state.Transform(delta);
        state.PopMatrix();
        origin = Point3(origin.x + delta[0], origin.y + delta[1], origin.z + delta[2]);
        endPoint = Point3(endPoint.x + delta[0], endPoint.y + delta[1], endPoint.z + delta[2]);
    }
    LinkPart().BoxesMode = 1;
    LinkPart().PrimaryBoxes.Clear();
    DrawFrameAndTexts(buffer, parameters, state, origin);

    RkMarkup* markup = GetSourceMarkup().GetPointer();
    if (placement != nullptr && markup != nullptr && markup->IsOfType(kGdtMarkupType)) {
        Point3 min;
        Point3 max;
        // Measures the boxes just drawn and stores their size along the placement's axes. This
        // must come before AttachLeaderToText, which overwrites a cell box with a text's box and
        // would falsify the extent.
        if (LinkPart().PrimaryBoxes.GetExtent(min, max, nullptr)) {
            const Point3 d(max.x - min.x, max.y - min.y, max.z - min.z);
            const Point3& xAxis = placement->Axes.GetXDirection();
            const Point3& yAxis = placement->Axes.GetYDirection();
            markup->frameWidth = std::fabs(d.x * xAxis.x + d.y * xAxis.y + d.z * xAxis.z);
            markup->frameHeight = std::fabs(d.x * yAxis.x + d.y * yAxis.y + d.z * yAxis.z);
        }
    }
    if (markup != nullptr && markup->GetFlagBit10()) {
        (void)AttachLeaderToText();
    }
    const float lineWidth = static_cast<float>(parameters.ArrowSize * ScaleFactor(parameters));
    (void)LinkPart().DrawLeaders(buffer, parameters, state, origin, lineColor, ownColor, lineWidth, 1, normal,
                                 &endPoint, placement != nullptr ? &linear : nullptr, 1, nullptr);
}

void RkKRiTolerance::DrawFrameAndTexts(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                       RkKGraphicState& state, const Point3& anchor) {
    const RkKRiPlacement* placement = GetMainPlacement().GetPointer();
    if (placement == nullptr) {
        buffer.BeginFrameDrawMode(static_cast<float>(anchor.x), static_cast<float>(anchor.y),
                                  static_cast<float>(anchor.z));
        state.PushMatrix();
        const RkMarkup* markup = GetSourceMarkup().GetPointer();
        RkMarkupPosition* position = markup != nullptr ? markup->GetPosition() : nullptr;
        // A frame positioned relative to another markup is shifted by that markup's extent and
        // attachment code. With height 20, width 50, code 11 and an own code of 0, the shifts are
        // -10 and +20 in y and -25 in x.
        if (position != nullptr && position->IsOfType(kReferencePositionType)) {
            const auto& reference = static_cast<const RkMarkupPositionReference&>(*position);
            const RkMarkup* other = nullptr;
            if (reference.GetLinkedItem() != nullptr) {
                try {
                    other = reference.ReferencedMarkup();
                } catch (const RkStrongAssertFailed&) {
                    // A reference that cannot be resolved counts as none, and the frame is drawn
                    // without the shift.
                    other = nullptr;
                }
            }
            const RkMarkupPosition* otherPosition = other != nullptr ? other->GetPosition() : nullptr;
            if (otherPosition != nullptr && otherPosition->IsOfType(kPosition3dType)) {
                const double h = other->frameHeight;
                const double w = other->frameWidth;
                const std::uint32_t c = other->frameAttachCode;
                const std::uint32_t own = reference.GetAttachCode();
                if (c <= 2) {
                    state.Translate(0.0, -h, 0.0);
                } else if (c >= 10 && c <= 12) {
                    state.Translate(0.0, -h / 2.0, 0.0);
                }
                if (c == 2 || c == 12 || c == 22) {
                    state.Translate(-w, 0.0, 0.0);
                } else if (c == 1 || c == 11 || c == 21) {
                    state.Translate(-w / 2.0, 0.0, 0.0);
                }
                if (own <= 2 || (own >= 10 && own <= 12)) {
                    state.Translate(0.0, h, 0.0);
                }
            }
        }
    } else {
        const RkMatrix linear = LinearMatrix(*placement, parameters);
        state.PushMatrix();
        state.Translate(anchor.x, anchor.y, anchor.z);
        state.MultMatrix(linear);
        state.RotateZ(UprightAngle(*placement));
        state.RotateZ(placement->Slant);
    }
    const std::uint8_t* own = GetOwnColor();
    if (own != nullptr) {
        const std::uint8_t* current = state.GetCurrentColor();
        // The colour is sent when it differs from the current one, and buffer and state are
        // changed together so that later comparisons hold.
        if (current == nullptr || current[0] != own[0] || current[1] != own[1] || current[2] != own[2]) {
            buffer.SetColor(own[0], own[1], own[2]);
            state.SetColor(own);
        }
    }
    DrawRowTexts(buffer, parameters, state);
    const float h = rows.size != 0 ? rowHeight : 0.0f;

    RkKQuadRows& textBoxes = LinkPart().SecondaryBoxes;
    textBoxes.Clear();
    textBoxes.SetRowCount(1);
    std::uint32_t drawn = 0;
    for (std::uint32_t i = 0; i < kAroundCount; ++i) {
        if (!aroundRichTexts[i]) {
            continue;
        }
        double x = 0.0;
        double y = 0.0;
        ComputeTextOffset(i, h, x, y);
        state.PushMatrix();
        state.Translate(x, y, 0.0);
        DrawRichText(*aroundRichTexts[i], buffer, parameters, state, false, false, 0);
        state.PopMatrix();
        ++drawn;
    }
    // The quad count must be set before corners are stored, and it is known after the first pass.
    // Both passes skip the same missing texts, so k numbers the drawn ones without gaps, which
    // AttachLeaderToText relies on.
    textBoxes.SetQuadCount(0, drawn);
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < kAroundCount; ++i) {
        if (!aroundRichTexts[i]) {
            continue;
        }
        double x = 0.0;
        double y = 0.0;
        ComputeTextOffset(i, h, x, y);
        float w = 0.0f;
        float th = 0.0f;
        (void)aroundRichTexts[i]->GetSize(w, th);
        state.PushMatrix();
        state.Translate(x, y, 0.0);
        const auto corner = [&](std::uint32_t index, double cx, double cy) {
            const double* p = state.TransformPoint(cx, cy, 0.0);
            textBoxes.SetCorner(0, k, index, Point3(p[0], p[1], p[2]));
        };
        // Corner numbers run from 0 at the top left through 1 bottom left and 2 bottom right to 3
        // top right.
        corner(1, 0.0, 0.0);
        corner(2, w, 0.0);
        corner(3, w, th);
        corner(0, 0.0, th);
        state.PopMatrix();
        ++k;
    }
    palvex::detail::ApplySymbolColor(*this, buffer, parameters, state, 0);
    if (IsBaselineAnchored(parameters)) {
        // Lowers the cell frames by the descent. The texts are already drawn at this point and
        // keep their place; the pop below removes the shift.
        state.Translate(0.0, -descent, 0.0);
    }
    DrawRowFrames(buffer, parameters, state, &LinkPart().PrimaryBoxes);
    state.PopMatrix();
    if (placement == nullptr) {
        buffer.EndFrameDrawMode();
    }
}

void RkKRiTolerance::DrawRowTexts(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                  RkKGraphicState& state) const {
    const std::uint32_t breaks = groupBreaks.size;
    std::uint32_t g = 0;
    for (std::uint32_t i = 0; i < rows.size; ++i) {
        bool drawSymbol = true;
        float offset = 0.0f;
        if (breaks != 0) {
            drawSymbol = false;
            // The first row of a group draws the symbol, centred over the group. With breaks 0, 2,
            // 5 and row height 10, row 0 shifts it by -5 and row 2 by -10, while rows 1, 3 and 4
            // draw none. A group without a later break keeps offset 0.
            if (g < breaks && i == groupBreaks[static_cast<std::int32_t>(g)]) {
                drawSymbol = true;
                // Equal breaks (a frame without rows) start no group of their
                // own: the group runs to the next greater break.
                while (g < breaks && groupBreaks[static_cast<std::int32_t>(g)] <= i) {
                    ++g;
                }
                if (g < breaks) {
                    const std::uint32_t rowsInGroup = groupBreaks[static_cast<std::int32_t>(g)] - i;
                    offset = -static_cast<float>(rowsInGroup - 1) * rowHeight / 2.0f;
                }
            }
        }
        state.PushMatrix();
        state.Translate(0.0, -static_cast<double>(i) * rowHeight, 0.0);
        rows[static_cast<std::int32_t>(i)]->DrawTexts(buffer, parameters, state, drawSymbol, offset, descent,
                                                      richTextMode != 0);
        state.PopMatrix();
    }
}

void RkKRiTolerance::DrawRowFrames(RkMarkupTessData& buffer, const RkMarkupTessParam&, RkKGraphicState& state,
                                   RkKQuadRows* boxes) const {
    if (boxes != nullptr) {
        boxes->Clear();
        boxes->SetRowCount(rows.size);
    }
    bool above = false;
    bool below = true;
    std::uint32_t seen = 0;
    std::uint32_t cursor = 0;
    const std::uint32_t breaks = groupBreaks.size;
    for (std::uint32_t i = 0; i < rows.size; ++i) {
        if (breaks != 0 && cursor < breaks) {
            // Resetting the count first lets a one-row group find no neighbour above. With breaks
            // 0, 2, 5, row 0 has a neighbour below, row 1 above, row 2 below, row 3 both and row 4
            // above.
            if (i == groupBreaks[static_cast<std::int32_t>(cursor)]) {
                above = false;
                seen = 0;
            }
            if (cursor + 1 < breaks && i + 1 == groupBreaks[static_cast<std::int32_t>(cursor + 1)]) {
                ++cursor;
                above = seen != 0;
                below = false;
            } else {
                above = seen != 0;
                below = true;
            }
        }
        // The last row has nothing below it, even when no closing break was recorded.
        if (i + 1 == rows.size) {
            below = false;
        }
        state.PushMatrix();
        state.Translate(0.0, -static_cast<double>(i) * rowHeight, 0.0);
        rows[static_cast<std::int32_t>(i)]->DrawFrame(buffer, state, above, below, rowHeight, boxes, i);
        state.PopMatrix();
        ++seen;
    }
}

bool RkKRiTolerance::AttachLeaderToText() {
    RkKLinkRiGi& link = LinkPart();
    if (link.GetLeaderCount() < 1) {
        return false;
    }
    // The first leader alone is considered: one code names the cell box it is anchored to, the
    // other the side. Left and right sides prefer the text above and fall back to the text beside
    // them; other sides leave the boxes untouched.
    const std::int32_t box = link.GetLeaderAnchorCode1(0);
    const std::int32_t side = link.GetLeaderAnchorCode2(0);
    std::int32_t source = -1;
    if (side == 0 || side == 10 || side == 20) {
        source = aroundRichTexts[kAroundAbove] ? kAroundAbove : (aroundRichTexts[kAroundLeft] ? kAroundLeft : -1);
    } else if (side == 2 || side == 12 || side == 22) {
        source = aroundRichTexts[kAroundAbove] ? kAroundAbove : (aroundRichTexts[kAroundRight] ? kAroundRight : -1);
    }
    if (source < 0 || box < 0) {
        return false;
    }
    // The text's box: its rank among the drawn around-texts.
    std::uint32_t rank = 0;
    // With left and above texts but no right text, the text above has index 2 yet rank 1, matching
    // the gapless numbering in DrawFrameAndTexts.
    for (std::int32_t i = 0; i < source; ++i) {
        if (aroundRichTexts[i]) {
            ++rank;
        }
    }
    for (std::uint32_t corner = 0; corner < 4; ++corner) {
        Point3 point;
        if (link.SecondaryBoxes.GetCorner(0, rank, corner, point)) {
            link.PrimaryBoxes.SetCorner(0, static_cast<std::uint32_t>(box), corner, point);
        }
    }
    return true;
}
