// Seeds: fuzz/corpus/markup_layout
// A markup of any kind that has a representation (notes, coordinates, rich
// texts and rich-text notes, rich-text graphics, tables, graphics with and
// without texts, leader arrows, dimensions of every type with their value
// parts, formats, tolerances, dimension line, symbols, records, curve and
// extension lines) made from bytes: texts and RTF code, its
// position, anchor code, frame type, flag words, angle, leaders with chains,
// end symbols and stub selectors, some of them null or without positions as
// a damaged read leaves them, and a rich-text note or graphics markup whose
// drawing block embeds markups of its own (itself included). Laid out over
// the fake font manager through the entry's short form, once plainly and once
// in separate-buffers mode with a leader entry: no exception leaves the
// entry, the answer is 0, 200 or -1, the buffer validates unchanged, and a
// second request on the markup's own buffer keeps its size once the embedded
// drawings are merged.
#include <cstdint>
#include <string>
#include <vector>

#include "FeatureSymbolMarkups.h"
#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "MarkupSymbolKinds.h"
#include "MarkupWalkFuzz.h"
#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "geometry/RkCurve.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/kinds/RkMarkupText.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "support/FakeFontManager.h"
#include "support/MarkupFixtures.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwCurve.h"

namespace {

using Bytes = palvex::fuzz::InputBytes;

// The byte is read as signed and halved, so values run from -64.0 to 63.5 in half steps: 0x80
// gives -64.0, 0xFF gives -0.5. No NaN or infinity can come from here, and callers that scale the
// result stay finite too.
double Coordinate(Bytes& in) { return static_cast<double>(static_cast<std::int8_t>(in.Byte())) * 0.5; }

// Up to 12 printable characters, escapes and line breaks included.
std::u16string Text(Bytes& in) {
    static const char16_t kAlphabet[] = u"AB12 .<!>\\{}\r\nn(fnx)";
    const std::uint32_t length = in.Byte() % 13;
    std::u16string text;
    for (std::uint32_t i = 0; i < length; ++i) {
        // The - 1 leaves out the literal's terminating null, so no picked character is 0 and the
        // c_str() that callers pass on is not cut short.
        text.push_back(kAlphabet[in.Byte() % (sizeof(kAlphabet) / sizeof(kAlphabet[0]) - 1)]);
    }
    return text;
}

// A small RTF document (or any text the reader must refuse).
std::string Rtf(Bytes& in) {
    // Pieces are joined in whatever order the bytes give, so braces may be unbalanced and the
    // header may be absent or come late. Bytes 3, 0, 7, 9 take three pieces and give {\rtf1AB},
    // while a count byte of 10 gives an empty string.
    static const char* const kPieces[] = {"{\\rtf1", "{\\fonttbl{\\f0 Fake Sans;}}", "\\f0", "\\fs24 ", "\\b ",
                                          "\\i ",    "\\par ",                       "AB",  "{",       "}",
                                          "\\cf1 ",  "{\\colortbl;\\red255\\green0\\blue0;}"};
    const std::uint32_t count = in.Byte() % 10;
    std::string rtf;
    for (std::uint32_t i = 0; i < count; ++i) {
        rtf += kPieces[in.Byte() % (sizeof(kPieces) / sizeof(kPieces[0]))];
    }
    return rtf;
}

// One selector in four gives no position, one a space position and two a plane one. The callers
// test for null before they hand the pointer on, so a null here means a leader one point shorter
// or a markup that keeps the position it had.
RkMarkupPosition* Position(Bytes& in) {
    switch (in.Byte() % 4) {
    case 0:
        return nullptr;
    case 1:
        return palvex::test::Position3d(Coordinate(in), Coordinate(in), Coordinate(in));
    default:
        return palvex::test::Position2d(Coordinate(in), Coordinate(in));
    }
}

// Up to three points are asked for, but Position may decline each of them, so a leader can end up
// with none. No next leader is set here; the callers do that, which keeps a chain at two leaders
// at most.
RkgCountedPtr<RkMarkupLeader> Leader(Bytes& in) {
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    const std::uint32_t points = in.Byte() % 4;
    for (std::uint32_t i = 0; i < points; ++i) {
        RkMarkupPosition* position = Position(in);
        if (position != nullptr) {
            (void)leader->AddPosition(position);
        }
    }
    leader->SetEndSymbolCode(in.Byte() % 30);
    // Three times in four the selector is left as the constructor set it, so the default case is
    // laid out as well as arbitrary words.
    if (in.Byte() % 4 == 0) {
        leader->SetStubSelector(in.Long());
    }
    return leader;
}

void AddLeaders(Bytes& in, RkMarkup& markup) {
    const std::uint32_t count = in.Byte() % 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t form = in.Byte();
        // The null entry is appended to the array directly instead of through AddLeader. Of the
        // eight forms, 0 gives this null, 1 a leader with a second one chained to it, and the
        // other six a single leader.
        if (form % 8 == 0) {
            // A null entry, as a damaged read leaves it.
            const_cast<RkgArray<RkgCountedPtr<RkMarkupLeader>>&>(markup.Leaders())
                .Append(RkgCountedPtr<RkMarkupLeader>());
            continue;
        }
        RkgCountedPtr<RkMarkupLeader> leader = Leader(in);
        if (form % 8 == 1) {
            (void)leader->SetNextLeader(Leader(in).GetPointer());
        }
        (void)markup.AddLeader(leader.GetPointer());
    }
}

// A block with one polyline and the given markups.
RkgCountedPtr<RkDrawingBlock> Block(Bytes& in, const std::vector<RkMarkup*>& markups) {
    RkDrawingBlock* raw = nullptr;
    // A block that cannot be created comes back as a null pointer, which the callers store as the
    // markup's graphics, so the markup then simply has no drawing.
    if (RkDrawingBlock::Create(raw) != 0) {
        return RkgCountedPtr<RkDrawingBlock>();
    }
    RkgCountedPtr<RkDrawingBlock> block(raw);
    RkgArray<Point3> points;
    points.Append(Point3(Coordinate(in), Coordinate(in), 0.0));
    points.Append(Point3(Coordinate(in), Coordinate(in), 0.0));
    RkgCountedPtr<RkgCurve> curve;
    RkDrwCurve* entity = nullptr;
    // If either the polyline or its drawing entity is refused, the block goes without a curve but
    // still receives its markups. The two points may coincide, since each is drawn from the input
    // on its own.
    if (MakePolyline(points, 2, curve) == 0 && RkDrwCurve::Create(curve.GetPointer(), entity) == 0) {
        block->AddEntity(RkgCountedPtr<RkDrwEntity>(entity));
    }
    // The raw pointers are wrapped in new counted pointers although their makers still hold them,
    // so the reference count has to live in the object. A markup listed here that also owns the
    // block forms a reference cycle, which BreakCycles has to undo.
    for (RkMarkup* markup : markups) {
        (void)block->AddMarkup(RkgCountedPtr<RkMarkup>(markup));
    }
    return block;
}

// Declared ahead because MakeKind and MakeMarkup call each other. The depth argument ends the
// recursion: the entry starts at 0 and a kind embeds another markup only below 2, so at most three
// markups are nested.
RkgCountedPtr<RkMarkup> MakeMarkup(Bytes& in, std::uint32_t depth);

RkStringWithFont DimensionText(Bytes& in) {
    // One text in four is RTF code and carries the font name that goes with it; the others are
    // plain text and keep the default font. Either may be empty.
    if (in.Byte() % 4 == 0) {
        RkStringWithFont rtf(RkString(Rtf(in).c_str()));
        rtf.SetFont(RkString(u"QRV_RTF_CODE"));
        return rtf;
    }
    return RkStringWithFont(RkString(Text(in).c_str()));
}

RkDimLineSymbol* DimensionSymbol(Bytes& in) {
    if (in.Byte() % 4 == 0) {
        return nullptr;
    }
    return new RkDimLineSymbol(in.Byte() % 16, in.Byte() % 8 == 0 ? 3 : -1, 1.0f, static_cast<float>(Coordinate(in)),
                               static_cast<float>(Coordinate(in) * 10.0));
}

// A value part: kind, precision (a decimal step or a denominator), texts,
// deviations, a named or odd value format and a tolerance format.
RkDimValue* DimensionValue(Bytes& in) {
    static const char16_t* const kFormats[] = {u"DISTMM", u"NUM.DINC", u"FEET-INC", u"ANGLEDMS", u"NUM.ARAD",
                                               u"INC.ADMS"};
    auto* value = new RkDimValue();
    value->valueKind = in.Byte() % 5;
    value->precisionGiven = in.Byte() % 2;
    // The list mixes ordinary decimal steps and a denominator with values that make poor divisors:
    // zero, a negative one and one close to zero.
    const double steps[] = {0.01, 0.1, 0.5, 1.0, 16.0, 0.0, -2.0, 1e-9};
    value->precision = steps[in.Byte() % 8];
    value->valueText = DimensionText(in);
    for (RkStringWithFont& text : value->additionalTexts) {
        text = DimensionText(in);
    }
    value->firstValueParameter = Coordinate(in) * 0.1;
    value->secondValueParameter = Coordinate(in) * 0.1;
    value->firstValueString = RkString(Text(in).c_str());
    value->valueFlags = in.Word();
    const std::uint8_t format = in.Byte();
    // A multiple of 8 leaves the value without a format; otherwise the remainder by 6 picks the
    // name. Byte 15 takes ANGLEDMS (15 % 6 is 3) and, as 15 % 8 is 7, also gets the odd fields
    // below.
    if (format % 8 != 0) {
        RkgCountedPtr<RkDimValueFormat> made(new RkDimValueFormat());
        (void)SetNamedDimValueFormat(*made, RkString(kFormats[format % 6]));
        // These fields are written after the named format is set, so they hold whatever the name
        // filled in. The factor may be zero or negative.
        if (format % 8 == 7) {
            made->levelCount = in.Byte() % 5;
            made->fractionStyle = in.Byte() % 3;
            made->valueFactor = Coordinate(in);
        }
        value->valueFormat = made;
    }
    if (in.Byte() % 3 == 0) {
        auto* tolerance = new RkSimpleToleranceFormat();
        // The kind runs from -1 to 7, so a negative code is tried along with the others. The size
        // ratio below lies between -12.8 and 12.7 and may be zero.
        tolerance->kind = in.Byte() % 9 - 1;
        tolerance->zeroSumMode = in.Byte() % 2;
        tolerance->openingCharacter = in.Byte() % 20;
        tolerance->closingCharacter = in.Byte() % 20;
        tolerance->option16 = in.Byte() % 4;
        tolerance->sizeRatio = Coordinate(in) * 0.2;
        value->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(tolerance);
    }
    return value;
}

// A dimension of any type; its extension lines and vertex come from the
// markup's leaders (made by the caller).
RkMarkup* Dimension(Bytes& in) {
    auto* markup = new RkMarkupDimension();
    markup->dimensionKind = in.Byte() % 21;
    // Mostly a plane text position and extension lines of plane points, so
    // that most inputs get past the reading into the layouts.
    (void)markup->SetPosition(palvex::test::Position2d(Coordinate(in), Coordinate(in)));
    // There are one to three leaders with one to three points each, none of them null, unlike
    // those from Leader. MakeMarkup later appends leaders from AddLeaders behind these, null
    // entries included, and may replace the plane position set above.
    const std::uint32_t lines = 1 + in.Byte() % 3;
    for (std::uint32_t i = 0; i < lines; ++i) {
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        const std::uint32_t points = 1 + in.Byte() % 3;
        for (std::uint32_t k = 0; k < points; ++k) {
            (void)leader->AddPosition(palvex::test::Position2d(Coordinate(in), Coordinate(in)));
        }
        if (in.Byte() % 6 == 0) {
            (void)leader->SetNextLeader(Leader(in).GetPointer());
        }
        (void)markup->AddLeader(leader.GetPointer());
    }
    markup->SetFlagBit1(in.Byte() % 2 == 0);
    markup->measuredValue = Coordinate(in) * 3.0;
    // A third of the inputs take a code from 1000 to 1049, the rest one from 0 to 49.
    markup->valueSymbol = in.Byte() % 3 == 0 ? 1000u + in.Byte() % 50 : in.Byte() % 50;
    markup->prefixText = RkString(Text(in).c_str());
    markup->firstText = RkString(Text(in).c_str());
    if (in.Byte() % 4 != 0) {
        markup->value = DimensionValue(in);
    }
    // The second value does not depend on the first, so a dimension can have a second value and no
    // first. The dual display code is only changed when a second value exists.
    if (in.Byte() % 3 == 0) {
        markup->secondValue = DimensionValue(in);
        markup->dualDisplay = in.Byte() % 6;
    }
    markup->SetPlacement(in.Byte() % 10, Coordinate(in), Coordinate(in));
    markup->lineOption = in.Byte() % 4;
    markup->SetEndSettingA(in.Byte() % 10, in.Byte() % 4, in.Byte() % 5);
    markup->SetEndSettingB(in.Byte() % 2, in.Byte() % 4, in.Byte() % 4);
    markup->endSettingAOverride = in.Byte() % 8 == 0 ? 6 : 0;
    if (in.Byte() % 8 != 0) {
        auto* line = new RkDimLine();
        line->firstSymbol = DimensionSymbol(in);
        line->secondSymbol = DimensionSymbol(in);
        line->thirdSymbol = DimensionSymbol(in);
        line->lineMode = in.Byte() % 5;
        line->lineOption = in.Byte() % 6;
        // A third of the inputs give a single set bit, 16, 8, 4, 2 or 1, as 16 is shifted right by
        // 0 to 4; the others give 0, 1 or 2.
        line->lineCountValue = in.Byte() % 3 == 0 ? 16u >> (in.Byte() % 5) : in.Byte() % 3;
        line->lineAngle = Coordinate(in) * 10.0;
        if (in.Byte() % 2 == 0) {
            line->SetSecondDirection(in.Byte() % 10, Coordinate(in) * 10.0, Coordinate(in));
        }
        if (in.Byte() % 4 == 0) {
            auto* jog = new RkDimLineForeshortening();
            jog->firstFlag = in.Byte() % 2;
            jog->secondFlag = in.Byte() % 2;
            jog->value = Coordinate(in) * 10.0;
            jog->floatValue = static_cast<float>(Coordinate(in));
            (void)line->SetForeshortening(jog);
        }
        // Of six choices, 1 attaches a line whose interval starts at 0 and ends between 1 and 20,
        // so it is never empty; 2 attaches a curve object without geometry; the other four attach
        // nothing.
        const std::uint8_t curve = in.Byte() % 6;
        if (curve == 1) {
            line->extraReference = new RkCurve(
                new RkgLine(Point3(Coordinate(in), Coordinate(in), 0.0), Point3(Coordinate(in), Coordinate(in), 0.0),
                            Interval(0.0, 1.0 + in.Byte() % 20)));
        } else if (curve == 2) {
            line->extraReference = new RkCurve(nullptr);
        }
        markup->dimensionLine = line;
    }
    if (in.Byte() % 4 != 0) {
        auto* extension = new RkDimExtentionLine();
        extension->SetExtentionLine1(in.Byte() % 2 == 0, Coordinate(in), Coordinate(in));
        extension->SetExtentionLine2(in.Byte() % 2 == 0, Coordinate(in), Coordinate(in));
        if (in.Byte() % 3 == 0) {
            extension->funnel = new RkDimFunnel(in.Byte() % 3, in.Byte() % 2 == 0, Coordinate(in) * 10.0,
                                                Coordinate(in), Coordinate(in));
        }
        markup->extentionLine = extension;
    }
    return markup;
}

// The kinds that have a representation; the generator grows with them.
RkgCountedPtr<RkMarkup> MakeKind(Bytes& in, std::uint8_t kind, std::uint32_t depth) {
    switch (kind % 10) {
    case 0:
    case 1: {
        RkgCountedPtr<RkMarkupText> text(kind % 10 == 0 ? new RkMarkupText()
                                                        : static_cast<RkMarkupText*>(new RkMarkupCoordinate()));
        const std::uint32_t lines = in.Byte() % 4;
        for (std::uint32_t i = 0; i < lines; ++i) {
            text->lines.Append(RkString(Text(in).c_str()));
        }
        text->frameType = in.Byte() % 12;
        text->width = Coordinate(in);
        return RkgCountedPtr<RkMarkup>(text.GetPointer());
    }
    case 2:
    case 3:
    case 4: {
        RkMarkupRichText* made = nullptr;
        if (kind % 10 == 2) {
            made = new RkMarkupRichText();
        } else if (kind % 10 == 3) {
            made = new RkMarkupNoa();
        } else {
            made = new RkMarkupRichTextGraphics();
        }
        RkgCountedPtr<RkMarkupRichText> rich(made);
        const std::string rtf = Rtf(in);
        // Empty RTF skips the call, so the markup stays in the state of one whose text was never
        // set.
        if (!rtf.empty()) {
            rich->SetRtfText(rtf.data(), static_cast<std::int32_t>(rtf.size()));
        }
        rich->alternativeTexts.Append(RkString(Text(in).c_str()));
        rich->frameType = in.Byte() % 12;
        rich->wrappingWidth = Coordinate(in);
        // Only this kind of rich text gets a drawing block, and only above the depth limit. The
        // inner markup must stay held by its counted pointer until Block has added it, because the
        // vector keeps raw pointers.
        if (kind % 10 == 3 && depth < 2) {
            auto& noa = static_cast<RkMarkupNoa&>(*rich);
            noa.ownFlagWord = in.Byte();
            std::vector<RkMarkup*> embedded;
            RkgCountedPtr<RkMarkup> inner = MakeMarkup(in, depth + 1);
            if (inner) {
                embedded.push_back(inner.GetPointer());
            }
            noa.graphics = Block(in, embedded).GetPointer();
        }
        return RkgCountedPtr<RkMarkup>(rich.GetPointer());
    }
    case 5: {
        RkgCountedPtr<RkMarkupTable> table(new RkMarkupTable());
        const std::string rtf = Rtf(in);
        table->text = RkStringWithFont(RkString(rtf.c_str()));
        // Half of the tables lack the RTF font name, so RTF code also reaches the layout as
        // ordinary text.
        if (in.Byte() % 2 == 0) {
            table->text.SetFont(RkString(u"QRV_RTF_CODE"));
        }
        return RkgCountedPtr<RkMarkup>(table.GetPointer());
    }
    case 6:
    case 7: {
        RkgCountedPtr<RkMarkupGraphics> graphics(kind % 10 == 6 ? new RkMarkupGraphics()
                                                                : static_cast<RkMarkupGraphics*>(
                                                                      new RkMarkupGraphicsWithTexts()));
        std::vector<RkMarkup*> embedded;
        RkgCountedPtr<RkMarkup> inner = depth < 2 ? MakeMarkup(in, depth + 1) : RkgCountedPtr<RkMarkup>();
        if (inner) {
            embedded.push_back(inner.GetPointer());
        }
        // One graphics markup in four is put into its own block, next to the inner one if there is
        // any. Markup and block then hold each other, and dropping the outside references would
        // not free them.
        const bool self = in.Byte() % 4 == 0;
        if (self) {
            embedded.push_back(graphics.GetPointer());
        }
        RkgCountedPtr<RkDrawingBlock> block = Block(in, embedded);
        graphics->SetGraphics(block.GetPointer());
        return RkgCountedPtr<RkMarkup>(graphics.GetPointer());
    }
    case 8:
        return RkgCountedPtr<RkMarkup>(new RkMarkupArrow());
    default:
        // Kind codes 9, 29, ... stay symbols as the first seeds have them.
        if ((kind / 10) % 2 != 0) {
            // The tens digit decides: 19 / 10 is 1, so 19, 39 and on up to 239 make dimensions,
            // while 9, 29 and on up to 249 make the plain symbol below.
            return RkgCountedPtr<RkMarkup>(Dimension(in));
        }
        return RkgCountedPtr<RkMarkup>(new RkMarkupSymbol());
    }
}

RkgCountedPtr<RkMarkup> MakeMarkup(Bytes& in, std::uint32_t depth) {
    // Roughness, welding, fastener, locator and measurement-point markups
    // stand in for some of the plain symbols.
    RkgCountedPtr<RkMarkup> markup = palvex::fuzz::WithFeatureSymbols(in, MakeKind(in, in.Byte(), depth));
    // The order of these reads is the input format. Adding, dropping or moving one shifts the
    // meaning of every later byte, so stored corpus inputs would then build other markups.
    RkMarkupPosition* position = Position(in);
    if (position != nullptr) {
        (void)markup->SetPosition(position);
    }
    markup->frameAttachCode = in.Byte() % 2 == 0 ? 0xFFFFFFFFu : in.Byte() % 23;
    markup->flagWord = in.Word();
    markup->secondFlagWord = in.Word();
    // The angle runs from -1280 to 1270 in steps of 10, well past a full turn both ways.
    markup->angle = Coordinate(in) * 20.0;
    if (in.Byte() % 2 == 0) {
        auto* data = new RkSpecificBaseData(0, RkString(u"m"), 3, RkGraphics::kNoIndex);
        data->SetBehaviour(in.Byte() % 2);
        markup->SetSpecificBaseData(data);
    }
    AddLeaders(in, *markup);
    return markup;
}

// Graphics markups whose block embeds them hold themselves: the input's own
// cycles are broken before the markup goes.
void BreakCycles(RkMarkup& markup, std::uint32_t depth) {
    // Generated markups nest no deeper than 2, so this limit does not cut a real walk short; it
    // bounds the recursion should blocks refer to each other in a longer loop.
    if (depth > 3) {
        return;
    }
    RkStep* graphics = nullptr;
    if (markup.IsOfType(kRkMarkupGraphicsType)) {
        graphics = static_cast<RkMarkupGraphics&>(markup).GetGraphics();
    } else if (markup.IsOfType(kRkMarkupNoaType)) {
        graphics = static_cast<RkMarkupNoa&>(markup).graphics.GetPointer();
    }
    if (graphics == nullptr || !graphics->IsOfType(kRkDrawingBlockType)) {
        return;
    }
    auto* block = static_cast<RkDrawingBlock*>(graphics);
    // Inner markups are handled before this one lets go of its block. Once the block is released
    // they can no longer be reached from here, and an inner markup that holds itself would stay in
    // memory. The markup itself is skipped, as entering it again would only repeat the walk.
    for (std::uint32_t i = 0; i < block->GetMarkupCount(); ++i) {
        RkMarkup* inner = block->GetMarkup(i);
        if (inner != nullptr && inner != &markup) {
            BreakCycles(*inner, depth + 1);
        }
    }
    if (markup.IsOfType(kRkMarkupGraphicsType)) {
        static_cast<RkMarkupGraphics&>(markup).SetGraphics(nullptr);
    } else {
        static_cast<RkMarkupNoa&>(markup).graphics = RkgCountedPtr<RkStep>();
    }
}

bool IsAnswer(std::int32_t status) { return status == 0 || status == 200 || status == -1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared first so that it is destroyed last: the markup and the buffers made below go while
    // the session still exists.
    const palvex::fuzz::SessionScope session;
    palvex::test::InstallFakeFontManager();
    Bytes in(data, size);
    RkgCountedPtr<RkMarkup> markup = MakeMarkup(in, 0);
    // Read after the markup, this byte also steers the layout through its low bits. 0xF5 replaces
    // the markup with symbol kind 2 (245 % 3), applies the matrix in the first request (bit 0),
    // leaves the leader entry's matrix off (bit 1) and its drawing on (bit 2).
    const std::uint8_t mode = in.Byte();
    // Modes from 0xF0 lay out a GD&T frame, a datum or a balloon instead,
    // with a position and leaders made as above.
    if (mode >= 0xF0) {
        // The assignment below drops the first markup, so its cycles have to be broken now; the
        // call at the end only sees the replacement.
        BreakCycles(*markup, 0);
        markup = palvex::fuzz::MakeSymbolMarkup(
            in, mode % 3, [&in]() { return Text(in); }, [&in]() { return Rtf(in); });
        RkMarkupPosition* position = Position(in);
        if (position != nullptr) {
            (void)markup->SetPosition(position);
        }
        markup->frameAttachCode = in.Byte() % 2 == 0 ? 0xFFFFFFFFu : in.Byte() % 23;
        markup->flagWord = in.Word();
        AddLeaders(in, *markup);
    }

    RkMarkupTessScope scope;
    try {
        RkMarkupTessParam parameters;
        parameters.DefaultFontName = RkString(u"Fake Sans");
        parameters.ApplyMatrix = static_cast<std::uint8_t>(mode & 1);
        // The buffer starts out null and may still be null after an accepted answer, so the checks
        // on it are conditional.
        RkgCountedPtr<RkMarkupTessData> buffer;
        const std::int32_t status = scope.ComputeMarkupTessellation(markup.GetPointer(), parameters, buffer, false);
        PALVEX_FUZZ_CHECK(IsAnswer(status));
        if (buffer) {
            PALVEX_FUZZ_CHECK(palvex::fuzz::ValidatesUnchanged(*buffer));
        }

        // Separate buffers and a leader entry that moves its leader.
        RkMarkupTessParam separate;
        separate.DefaultFontName = RkString(u"Fake Sans");
        separate.SeparateBuffers = 1;
        RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
        entry->ApplyMatrix = static_cast<std::uint8_t>((mode >> 1) & 1);
        entry->Draw = static_cast<std::uint8_t>((mode >> 2) & 1);
        entry->Matrix.SetTranslation(Coordinate(in), Coordinate(in), 0.0);
        separate.LeaderEntries.Append(entry);
        // The cast to signed lets an unsigned all-ones answer count as -1.
        PALVEX_FUZZ_CHECK(IsAnswer(static_cast<std::int32_t>(markup->Tessellate(&separate, 0))));
        // Holding the buffer here keeps it alive even if the second request gives the markup
        // another one, so the pointer comparison below cannot match a new buffer at a reused
        // address.
        const RkgCountedPtr<RkMarkupTessData> own = markup->GetTessellation();
        if (own) {
            PALVEX_FUZZ_CHECK(palvex::fuzz::ValidatesUnchanged(*own));
            for (std::uint32_t i = 0; i < separate.LeaderBuffers.size; ++i) {
                if (separate.LeaderBuffers.data[i]) {
                    PALVEX_FUZZ_CHECK(palvex::fuzz::ValidatesUnchanged(*separate.LeaderBuffers.data[i]));
                }
            }
            // Merged embedded drawings are kept, never appended twice.
            if ((own->GetBehaviour() & 0x04) != 0) {
                const std::uint32_t codes = own->Codes().size;
                (void)markup->Tessellate(&separate, 0);
                PALVEX_FUZZ_CHECK(markup->GetTessellation() == own);
                PALVEX_FUZZ_CHECK(own->Codes().size == codes);
            }
        }

        // The dry run leaves the buffer as it was.
        if (buffer) {
            // The codes are copied right before the dry run, so a difference can only come from
            // that call and not from the requests on the markup's own buffer.
            const std::vector<std::uint32_t> codes = palvex::fuzz::BufferCodes(*buffer);
            RkgCountedPtr<RkKRi> kept;
            PALVEX_FUZZ_CHECK(IsAnswer(scope.ComputeMarkupTessellation(markup.GetPointer(), parameters, buffer, kept,
                                                                      true)));
            PALVEX_FUZZ_CHECK(palvex::fuzz::BufferCodes(*buffer) == codes);
        }
    } catch (...) {
        PALVEX_FUZZ_CHECK(false);
    }
    // This runs after the last request, since it takes the drawings out of the markup, and before
    // the counted pointer goes, which could not free a markup that still holds itself.
    BreakCycles(*markup, 0);
    return 0;
}
