/*
 * Connects markup buffers with the session's colour and fill-pattern tables. SetColor and
 * SetSymbol first obtain a table index and then append it to the code stream, while GetMainFont
 * walks that stream to find the font and the colour in force. A symbol's shape is drawn into a
 * buffer of its own, wrapped as a picture pattern and entered in the pattern table, with a slot
 * per shape remembering the result. The word order SetColor writes is the one GetMainFont reads.
 */
#include "visual/drawing/RkMarkupSymbolPatterns.h"

#include "fontmgr/RkFontKey.h"
#include "markup/RkMarkupTessData.h"
#include "markup/tessellation/MarkupTessWalk.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/RkRgbColors.h"
#include "visual/drawing/RkVPicturePattern.h"
#include "visual/styles/RkPatterns.h"

namespace {

constexpr std::uint32_t kColorCode = 0x05600002;
constexpr std::uint32_t kColorKindBits = 0x01600000;
constexpr std::uint32_t kSymbolCode = 0x05200001;
constexpr double kSixth = 0.16666666666666666;

// The values also select the slot in RkPatterns::SymbolPattern, so they are more than labels for
// DrawShape.
enum Shape : std::uint32_t { kPlus = 0, kAsterisk = 1, kCross = 2, kDisc = 3 };

// Each stroke is its own polyline, so no line joins the end of one stroke to the start of the
// next.
void Segment(RkMarkupTessData& buffer, double x0, double y0, double x1, double y1) {
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Point3(x0, y0, 0.0));
    buffer.AddPolyLinePoint(Point3(x1, y1, 0.0));
    buffer.EndPolyLine();
}

void DrawShape(RkMarkupTessData& buffer, std::uint32_t shape) {
    switch (shape) {
        case kPlus:
            Segment(buffer, -0.5, 0.0, 0.5, 0.0);
            Segment(buffer, 0.0, -0.5, 0.0, 0.5);
            break;
        case kAsterisk:
            Segment(buffer, -0.5, 0.0, 0.5, 0.0);
            Segment(buffer, -0.5, 0.5, 0.5, -0.5);
            Segment(buffer, 0.5, 0.5, -0.5, -0.5);
            break;
        case kCross:
            Segment(buffer, -0.5, -0.5, 0.5, 0.5);
            Segment(buffer, -0.5, 0.5, 0.5, -0.5);
            break;
        default: {
            // The corners sit at one sixth and one half, so the octagon is not regular: its
            // upright and level sides are 1/3 long, its slanted ones about 0.47. Any shape value
            // not listed above is drawn this way too.
            const double octagon[9][2] = {{-0.5, kSixth},  {-0.5, -kSixth}, {-kSixth, -0.5},
                                          {kSixth, -0.5},  {0.5, -kSixth},  {0.5, kSixth},
                                          {kSixth, 0.5},   {-kSixth, 0.5},  {-0.5, kSixth}};
            buffer.BeginPolygon();
            for (const auto& point : octagon) {
                buffer.AddPolygonPoint(Point3(point[0], point[1], 0.0));
            }
            buffer.EndPolygon();
            break;
        }
    }
}

std::uint32_t CreateSymbolPattern(std::uint32_t shape) {
    RkgCountedPtr<RkMarkupTessData> picture(new RkMarkupTessData());
    if (picture.IsNull()) {
        RaiseStrongAssert();
    }
    DrawShape(*picture, shape);
    RkVPicturePattern* made = nullptr;
    if (RkVPicturePattern::CreateFromPicture(picture, Point2(1.0, 1.0), made) != 0 || made == nullptr) {
        RaiseStrongAssert();
    }
    // The counted pointer holds the new pattern during the lookup and lets go on return, also when
    // the table answers with an equal pattern it already had.
    const RkgCountedPtr<RkPattern> pattern(made);
    return palvex::detail::SessionPatterns().FindOrAdd(pattern, nullptr);
}

// Kinds start at 1 and shapes at 0, so the two must not be mixed. Any other kind, 0 included,
// becomes a disc.
std::uint32_t ShapeOfKind(std::uint32_t kind) {
    switch (kind) {
        case 1:
            return kPlus;
        case 2:
            return kAsterisk;
        case 3:
            return kCross;
        default:
            return kDisc;
    }
}

// The session's pattern of a shape: the one this session's table took
// before while it still stands at its index, else built and entered again.
std::uint32_t SessionSymbolPattern(std::uint32_t shape) {
    RkPatterns& patterns = palvex::detail::SessionPatterns();
    RkPatterns::SymbolPatternSlot& slot = patterns.SymbolPattern(shape);
    // The order matters: the index must be valid before the entry is read. Comparing pointers then
    // shows whether the remembered pattern is still the one at that index; if another has taken
    // its place, the shape is built again.
    if (!slot.Pattern.IsNull() && patterns.IsValidIndex(static_cast<std::int32_t>(slot.Index)) &&
        patterns.Entries().data[slot.Index].GetPointer() == slot.Pattern.GetPointer()) {
        return slot.Index;
    }
    const std::uint32_t index = CreateSymbolPattern(shape);
    slot.Index = index;
    // Taken from the table and not from the pattern just built, because the table may have
    // answered with an older equal one, and the pointer test above compares against the table's
    // entry.
    slot.Pattern = patterns.Entries()[static_cast<std::int32_t>(index)];
    return index;
}

}  // namespace

std::uint32_t SessionColorIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const RkRgbColor color(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                           static_cast<float>(blue / 255.0));
    return palvex::detail::SessionColors().StoreColor(color);
}

std::uint32_t CreatePlusSymbolPattern() { return CreateSymbolPattern(kPlus); }
std::uint32_t CreateAsteriskSymbolPattern() { return CreateSymbolPattern(kAsterisk); }
std::uint32_t CreateCrossSymbolPattern() { return CreateSymbolPattern(kCross); }
std::uint32_t CreateDiscSymbolPattern() { return CreateSymbolPattern(kDisc); }

void RkMarkupTessData::SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Red goes in the lowest byte: (255, 128, 0) packs to 0x000080FF. GetMainFont unpacks in the
    // same order.
    const std::uint32_t rgb = std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16;
    const std::uint32_t index = SessionColorIndex(red, green, blue);
    // A Color entry ending the stream takes the new colour: nothing was drawn
    // in the old one.
    if (codes.size >= 4) {
        const std::uint32_t word = codes.data[codes.size - 4];
        if ((word & kExtraDataFlag) != 0 && (word & kKindMask) == kColorKindBits) {
            // The packed colour and the table index describe the same colour, so both are replaced
            // together.
            codes.data[codes.size - 2] = rgb;
            codes.data[codes.size - 1] = index;
            return;
        }
    }
    palvex::detail::ReserveMore(codes, 4);
    codes.Append(kColorCode);
    codes.Append(0);
    codes.Append(rgb);
    codes.Append(index);
}

void RkMarkupTessData::SetSymbol(float x, float y, float z, std::uint32_t kind) {
    // The pattern is obtained before anything is appended, so if making it raises, the buffer
    // holds no half-written entry.
    const std::uint32_t pattern = SessionSymbolPattern(ShapeOfKind(kind));
    palvex::detail::ReserveMore(codes, 3);
    codes.Append(kSymbolCode);
    codes.Append(3);
    AppendPoint(x, y, z);
    codes.Append(pattern);
}

bool RkMarkupTessData::GetMainFont(RkFontKey& key, RkRgbColor& color) const {
    // The codes alone answer: a texts-only copy has its fonts but no floats.
    if (codes.size == 0) {
        return false;
    }
    RkRgbColor current(0.0, 0.0, 0.0);
    bool found = false;
    // The walk goes on while the callback returns true. Each Color entry updates the running
    // colour, and each font takes the colour in force at that point, black if none came before.
    // The first font that is not a symbol font ends the walk. Red, symbol font, blue, text font
    // therefore gives the text font in blue; with symbol fonts only, the last one stands.
    palvex::detail::WalkMarkupTess(codes, [&](const palvex::detail::MarkupTessCursor& at) {
        if (palvex::detail::IsMarkupEntryOfKind(at, kColor)) {
            const std::uint32_t rgb = palvex::detail::MarkupCodeAt(codes, at.n + 2);
            // The colour comes from the packed bytes and not from the index stored after them, so
            // the session's colour table is not consulted.
            current = RkRgbColor((rgb & 0xFFu) / 255.0, (rgb >> 8 & 0xFFu) / 255.0, (rgb >> 16 & 0xFFu) / 255.0);
        } else if (palvex::detail::IsMarkupEntryOfKind(at, kFont)) {
            key = palvex::detail::MarkupFontKey(palvex::detail::MarkupCodeAt(codes, at.n + 2),
                                                palvex::detail::MarkupCodeAt(codes, at.n + 3));
            color = current;
            found = true;
            // A symbol font is kept only while no other font follows.
            return key.IsQRVSymbols();
        }
        return true;
    });
    return found;
}

bool RkMarkupTessData::GetMainFont(RkString& familyName, std::uint16_t& size, std::uint8_t& flags,
                                   RkRgbColor& color) const {
    familyName = RkString(u"");
    size = 0;
    flags = 0;
    RkFontKey key;
    // When a font is found but its key is not valid, the answer is false although the colour has
    // already been written. Name, size and flags keep their cleared values.
    if (!GetMainFont(key, color) || !key.IsValid()) {
        return false;
    }
    familyName = RkString(key.GetFontFamilyName());
    size = key.GetFontSize();
    // The flags add up: bold and underlined give 2 + 8 = 10. Bit 0 is never set here.
    flags = static_cast<std::uint8_t>((key.IsBold() ? 2 : 0) | (key.IsItalic() ? 4 : 0) |
                                      (key.IsUnderlined() ? 8 : 0) | (key.IsStrikeOut() ? 16 : 0) |
                                      (key.IsOverlined() ? 32 : 0));
    return true;
}
