/*
 * Builds a text note from a rich-text or plain text markup and keeps its position, text and
 * leaders. BuildFromMarkup stores the label, frame and leaders; CreateTexts later turns the label
 * into a laid-out text, through the RTF reader when isRtf is set and as plain text otherwise. The
 * link part may refer to the same laid-out text as richText, so both are reset together. Much of
 * the leader handling is passed on to the link part.
 */
#include "markup/representation/notes/RkKRiNote.h"

#include "base/RkStringWithFont.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RichTextFromRtf.h"
#include "markup/richtext/RkLinesRichText.h"
#include "markup/richtext/RtfReader.h"
#include "rkgeom/core/RkgKind.h"

namespace {

constexpr std::uint32_t kRichTextMarkupType = 1000612;
constexpr std::uint32_t kTextMarkupType = 1000611;

// The RTF reader's note mode for the length of a build: cleared on every
// exit, so a build that throws cannot leave it set for the next text.
class RtfNoteModeScope {
public:
    explicit RtfNoteModeScope(bool on) noexcept : active(on) {
        if (active) {
            RtfNoteMode = 1;
        }
    }
    // An inactive scope never writes the flag, so a mode that a caller has already set survives
    // it.
    ~RtfNoteModeScope() {
        if (active) {
            RtfNoteMode = 0;
        }
    }
    RtfNoteModeScope(const RtfNoteModeScope&) = delete;
    RtfNoteModeScope& operator=(const RtfNoteModeScope&) = delete;

private:
    bool active;
};

double ScaleFactor(const RkMarkupTessParam& parameters) noexcept {
    return parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
}

}  // namespace

// Adds the note bit to the flags the base constructors have set.
RkKRiNote::RkKRiNote() noexcept { SetFlags(GetFlags() | kFlagNote); }

RkKRiNote::RkKRiNote(const RkKRiNote& other)
    : RkKRiLink(other),
      positionPoint(other.positionPoint),
      anchorCode(other.anchorCode),
      leadersPresent(other.leadersPresent),
      positionFlag(other.positionFlag),
      isRtf(other.isRtf) {}

RkKRiNote& RkKRiNote::operator=(const RkKRiNote& other) {
    if (&other == this) {
        return *this;
    }
    RkKRiLink::operator=(other);
    positionPoint = other.positionPoint;
    anchorCode = other.anchorCode;
    leadersPresent = other.leadersPresent;
    positionFlag = other.positionFlag;
    isRtf = other.isRtf;
    minWidth = other.minWidth;
    minHeight = other.minHeight;
    // The link part's pointer is cleared before richText lets go of the text, so that it cannot
    // outlive it. The source's laid-out text is not taken over; CreateTexts builds a new one.
    if (LinkPart().RichText == richText.GetPointer()) {
        LinkPart().RichText = nullptr;
    }
    richText = nullptr;
    return *this;
}

RkKRiNote::~RkKRiNote() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiNote, kKindNote)

RKG_DEFINE_CLONE(RkKRiNote, RkKRi)

Point3 RkKRiNote::ThroughEntry(const Point3& point, const RkMarkupTessParam& parameters) const {
    // Only leader entry 0 can move the note. With a matrix that shifts by (5, 0, 0), the point (7,
    // 0, 0) comes back as (12, 0, 0); with IgnoreEntryMatrix set, without a usable entry or with
    // ApplyMatrix 0 it comes back unchanged.
    std::int32_t index = -1;
    const RkMarkupTessLeaderEntry* entry = parameters.GetUsableLeaderEntry(0, index);
    if (parameters.IgnoreEntryMatrix == 0 && entry != nullptr && entry->ApplyMatrix != 0) {
        Point3 out;
        Matrix4TransformPoint(entry->Matrix, point, out, true);
        return out;
    }
    return point;
}

bool RkKRiNote::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    out = ThroughEntry(positionPoint, parameters);
    return true;
}

bool RkKRiNote::ComputeReferencePoint(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    out = ThroughEntry(referencePoint, parameters);
    return true;
}

void RkKRiNote::SetFlagBit2(std::uint8_t on) {
    RkKRi::SetFlagBit2(on);
    // The leaders take the same bit, so that they follow the note.
    for (std::int32_t i = 0; i < LinkPart().GetLeaderCount(); ++i) {
        (void)LinkPart().SetLeaderFlagBit2(i, on != 0);
    }
}

void RkKRiNote::SetPositionPoint(const Point3& point, std::uint8_t flag) {
    positionPoint = point;
    positionFlag = flag;
}

void RkKRiNote::SetRtfText(const RkString& text) {
    // CreateTexts chooses its builder by this mark, so it belongs with the label.
    isRtf = 1;
    SetLabel(text);
}

bool RkKRiNote::UsesSecondPlacement() const {
    // The count is tested first, so leader 0 is queried only when there is one.
    return IsPlaced() != 0 && !GetSecondPlacement().IsNull() && LinkPart().GetLeaderCount() >= 1 &&
           !LinkPart().IsLeaderAnchorOnly(0);
}

// Returns 0 when read, -1 for a null markup, 1 for a text markup without lines and 2 for another
// kind. The non-zero returns come before the anchor code and the leaders are set, so these keep
// their earlier state.
std::int32_t RkKRiNote::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                        RkMarkupTessParam& parameters) {
    RkMarkup* markup = markupPointer.GetPointer();
    if (markup == nullptr) {
        return -1;
    }
    if (markup->IsOfType(kRichTextMarkupType)) {
        const RkMarkupRichText& rich = static_cast<const RkMarkupRichText&>(*markup);
        // Without RTF data the first alternative text becomes a plain label; with neither, the
        // label stays as it was.
        if (rich.rtfLength == 0 || rich.rtfData == nullptr) {
            if (rich.alternativeTexts.size >= 1) {
                SetLabel(rich.alternativeTexts.data[0]);
            }
        } else {
            RkString rtf;
            // A failed or empty conversion also keeps the old label, and the build still goes on
            // to return 0.
            if (EscapeTextForRtf(rich.rtfData, rtf) && !rtf.IsEmpty()) {
                SetRtfText(rtf);
            }
        }
        if (rich.frameType != 0) {
            SetFrameFlag(1);
            SetFrameType(rich.frameType);
        }
        LinkPart().TextKind = static_cast<std::int32_t>(rich.alignmentMode);
    } else if (markup->IsOfType(kTextMarkupType)) {
        const RkMarkupText& plain = static_cast<const RkMarkupText&>(*markup);
        if (plain.lines.size == 0) {
            return 1;
        }
        RkString text = plain.lines.data[0];
        static constexpr RkWChar kLineBreak[2] = {13, 10};
        for (std::uint32_t i = 1; i < plain.lines.size; ++i) {
            // The break goes between lines, not after the last: "a" and "b" give four characters,
            // a, 13, 10, b.
            text.Append(2, kLineBreak);
            const RkString& line = plain.lines.data[i];
            text.Append(line.GetLength(), line.GetText());
        }
        // True only for a single empty line, since two empty lines already contain a break. The
        // alternative text then stands in.
        if (text.IsEmpty() && plain.alternativeTexts.size >= 1) {
            text = plain.alternativeTexts.data[0];
        }
        SetLabel(text);
        if (plain.frameType != 0) {
            SetFrameFlag(1);
            SetFrameType(plain.frameType);
        }
        LinkPart().TextKind = static_cast<std::int32_t>(plain.alignmentMode);
    } else {
        return 2;
    }
    anchorCode = static_cast<std::int32_t>(markup->frameAttachCode);
    (void)BuildLeadersFromMarkup(markupPointer, parameters);
    return 0;
}

void RkKRiNote::CreateTexts(const RkMarkupTessParam& constParameters) {
    // The builders record options in the parameter, which the request owns.
    RkMarkupTessParam& parameters = const_cast<RkMarkupTessParam&>(constParameters);
    RkKRiMarkup::CreateTexts(parameters);
    if (LinkPart().RichText == richText.GetPointer()) {
        LinkPart().RichText = nullptr;
    }
    richText = nullptr;
    const RkString* label = Label();
    if (isRtf == 0) {
        const RkStringWithFont text(label != nullptr ? *label : RkString());
        richText = CreateRichText(text, parameters, 1.0f, 0.0f);
    } else {
        {
            // Note mode is on only for a framed note. The inner block ends it as soon as the text
            // is read, before the colour is taken.
            const RtfNoteModeScope noteMode(GetFrameType() != 0);
            const RkMarkup* source = GetSourceMarkup().GetPointer();
            const bool mode = source != nullptr && source->GetFlagBit11();
            richText = BuildRichTextFromRtf(label != nullptr ? *label : RkString(), parameters, mode);
        }
        TakeRtfTextColor();
    }
    if (!richText.IsNull()) {
        // MaxTextWidth 50 with a text scale of 2 in use fixes the width at 100; a limit of 0 sets
        // no fixed width.
        const float width = parameters.MaxTextWidth * static_cast<float>(ScaleFactor(parameters));
        if (width > 0.0f) {
            richText->SetFixedWidth(width, true);
        }
        firstLineAscent = richText->FirstLineAscent();
    }
    // Cleared after the build, so a builder that throws leaves the due mark as it was.
    SetTextsDue(0);
    ComputeDefaultTextScale(parameters);
}

bool RkKRiNote::SetLeaderHideFlag1(std::uint32_t i, std::uint8_t on) {
    return LinkPart().SetLeaderHideFlag1(static_cast<std::int32_t>(i), on != 0);
}

bool RkKRiNote::SetLeaderHideFlag2(std::uint32_t i, std::uint8_t on) {
    return LinkPart().SetLeaderHideFlag2(static_cast<std::int32_t>(i), on != 0);
}

bool RkKRiNote::IsLeaderHideFlag1(std::uint32_t i) const {
    return LinkPart().IsLeaderHideFlag1(static_cast<std::int32_t>(i));
}

bool RkKRiNote::IsLeaderHideFlag2(std::uint32_t i) const {
    return LinkPart().IsLeaderHideFlag2(static_cast<std::int32_t>(i));
}

bool RkKRiNote::SetLeaderFlagBit2(std::uint32_t i, std::uint8_t on) {
    // 0xFFFFFFFF addresses all leaders and has to be caught before the cast, which would turn it
    // into -1. The loop stops at the first failure, with the earlier leaders already changed; a
    // note without leaders gives true.
    if (i != 0xFFFFFFFFu) {
        return LinkPart().SetLeaderFlagBit2(static_cast<std::int32_t>(i), on != 0);
    }
    bool result = true;
    for (std::int32_t k = 0; k < LinkPart().GetLeaderCount(); ++k) {
        result = LinkPart().SetLeaderFlagBit2(k, on != 0);
        if (!result) {
            break;
        }
    }
    return result;
}

bool RkKRiNote::IsLeaderFlagBit2(std::uint32_t i) const {
    return LinkPart().IsLeaderFlagBit2(static_cast<std::int32_t>(i));
}

bool RkKRiNote::GetLeaderPointsWithPosition(std::int32_t i, RkgArray<Point3>& out,
                                            const RkMarkupTessParam& parameters) const {
    RkgCountedPtr<RkKRiArrow> firstArrow;
    if (!LinkPart().GetLeaderPoints(i, out, firstArrow)) {
        return false;
    }
    Point3 p = positionPoint;
    // The reverse of ThroughEntry, here with leader i's own entry: when entry matrices are
    // ignored, the position goes through the inverse instead. A shift by (5, 0, 0) takes (7, 0, 0)
    // to (2, 0, 0). A matrix that cannot be inverted leaves the position as it is.
    if (parameters.IgnoreEntryMatrix != 0 && i >= 0 && static_cast<std::uint32_t>(i) < parameters.LeaderEntries.size) {
        const RkMarkupTessLeaderEntry* entry = parameters.LeaderEntries.data[i].GetPointer();
        if (entry != nullptr && entry->ApplyMatrix != 0) {
            RkMatrix inverse(entry->Matrix);
            if (inverse.Invert()) {
                Matrix4TransformPoint(inverse, p, p, true);
            }
        }
    }
    // The note's position becomes the last point, after the leader's own points.
    out.Append(p);
    return true;
}

// The tens digit picks the height (0 top, 1 middle, 2 bottom) and the units digit the column from
// left to right. For a box 8 wide and 4 high, code 12 gives (8, 2). Code 20 has no case of its
// own: it reaches the default, whose (0, 0) is the bottom left corner, as do unknown codes.
Point2 RkKRiNote::AnchorPivot(std::int32_t code, double width, double height) noexcept {
    switch (code) {
    case 0: return Point2(0.0, height);
    case 1: return Point2(width / 2.0, height);
    case 2: return Point2(width, height);
    case 10: return Point2(0.0, height / 2.0);
    case 11: return Point2(width / 2.0, height / 2.0);
    case 12: return Point2(width, height / 2.0);
    case 21: return Point2(width / 2.0, 0.0);
    case 22: return Point2(width, 0.0);
    default: return Point2(0.0, 0.0);
    }
}
