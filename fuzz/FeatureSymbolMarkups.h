#pragma once
// The symbol markups of the layout fuzz target made from bytes: roughness
// symbols (fields, codes, value records), line weldings (both sides, option
// word, tail texts), spot weldings, fasteners, locators and measurement
// points, with the codes and texts their layouts read. The caller adds the
// position and the leaders.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "base/RkString.h"
#include "base/RkTypeIds.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::fuzz {

// A short text of digits, letters, blanks, symbol escapes and line breaks,
// RTF code now and then (font "QRV_RTF_CODE").
inline RkStringWithFont SymbolText(InputBytes& in) {
    static const char* const kPieces[] = {"1", "6.3", "Ra", " ", "   ", "<!", "!>", "\r\n", "M", "=", "n", "X"};
    const std::uint32_t count = in.Byte() % 5;
    std::string text;
    for (std::uint32_t i = 0; i < count; ++i) {
        text += kPieces[in.Byte() % (sizeof(kPieces) / sizeof(kPieces[0]))];
    }
    const std::uint8_t form = in.Byte();
    if (form % 5 == 0) {
        text = "{{\\fonttbl{\\f0 Fake Sans;}}{\\f0\\fs" + std::to_string(in.Byte() * 100) + " " + text + "}}";
        RkStringWithFont rtf{RkString(text.c_str())};
        rtf.SetFont(RkString(u"QRV_RTF_CODE"));
        return rtf;
    }
    if (form % 5 == 1) {
        return RkStringWithFont();
    }
    return RkStringWithFont(RkString(text.c_str()));
}

// A code small enough to reach every branch, or a large or "none" one.
inline std::uint32_t SymbolCode(InputBytes& in, std::uint32_t range) {
    const std::uint8_t b = in.Byte();
    if (b == 255) {
        return 0xFFFFFFFFu;
    }
    if (b == 254) {
        return in.Long();
    }
    return b % range;
}

inline double SymbolValue(InputBytes& in) {
    return static_cast<double>(static_cast<std::int16_t>(in.Word())) / static_cast<double>(1 + in.Byte());
}

// Kind 0 roughness, 1 line welding, 2 spot welding, 3 fastener, 4 locator,
// 5 measurement point.
inline RkgCountedPtr<RkMarkup> MakeFeatureSymbolMarkup(InputBytes& in, std::uint8_t kind) {
    switch (kind % 6) {
    case 0: {
        RkgCountedPtr<RkMarkupRoughness> m(new RkMarkupRoughness());
        for (std::uint32_t i = 1; i <= 8; ++i) {
            m->SetField(i, SymbolText(in));
        }
        m->extraTextA = SymbolText(in);
        m->extraTextB = SymbolText(in);
        m->code1 = in.Byte() % 2;
        m->code2 = SymbolCode(in, 40);
        m->code3 = SymbolCode(in, 10);
        m->code4 = SymbolCode(in, 6);
        m->secondFlag = in.Byte() % 2;
        if (in.Byte() % 2 == 0) {
            RkgCountedPtr<RkRoughnessValues> values(new RkRoughnessValues());
            for (double& v : values->values) {
                v = SymbolValue(in);
            }
            values->unitCode = SymbolCode(in, 4);
            const double steps[] = {1.0, 0.1, 0.01, 0.001, 1e-7, 0.5, 0.0, -1.0};
            values->precision = steps[in.Byte() % 8];
            m->values = values;
        }
        return RkgCountedPtr<RkMarkup>(m.GetPointer());
    }
    case 1: {
        RkgCountedPtr<RkMarkupLineWelding> m(new RkMarkupLineWelding());
        for (RkWeldSide& side : m->sides) {
            side.weldKind = SymbolCode(in, 102);
            side.contour = SymbolCode(in, 7);
            side.finish = SymbolCode(in, 15);
            side.firstValueText = SymbolText(in);
            side.secondValueText = SymbolText(in);
            side.thirdValueText = SymbolText(in);
        }
        m->optionWord = static_cast<std::uint32_t>(in.Word()) << 8;
        m->commonText = in.Byte() % 2 == 0 ? RkString(u"") : RkString(u"x");
        const std::uint32_t tails = in.Byte() % 4;
        for (std::uint32_t i = 0; i < tails; ++i) {
            m->tailTexts.Append(SymbolText(in));
        }
        return RkgCountedPtr<RkMarkup>(m.GetPointer());
    }
    case 2: {
        RkgCountedPtr<RkMarkupSpotWelding> m(new RkMarkupSpotWelding());
        m->spotKind = SymbolCode(in, 4);
        m->stackCount = SymbolCode(in, 5);
        m->spotFlag = in.Byte();
        return RkgCountedPtr<RkMarkup>(m.GetPointer());
    }
    case 3: {
        RkgCountedPtr<RkMarkupFastener> m(new RkMarkupFastener());
        static const char16_t* const kNames[] = {u"capscr", u"thrho", u"genho", u"cbho", u"cbthrho",
                                                 u"dowel",  u"cbdowelho", u"CAPSCR", u"", u"cb"};
        const std::uint8_t name = in.Byte();
        m->typeName = name % 11 == 10 ? RkString() : RkString(kNames[name % 11 % 10]);
        return RkgCountedPtr<RkMarkup>(m.GetPointer());
    }
    case 4: {
        RkgCountedPtr<RkMarkupLocator> m(new RkMarkupLocator());
        m->locatorKind = SymbolCode(in, 6);
        m->locatorSubKind = SymbolCode(in, 6);
        m->axes = SymbolCode(in, 9);
        m->optionLetters = in.Byte();
        m->firstText = SymbolText(in);
        m->secondText = SymbolText(in);
        m->position = Point3(SymbolValue(in), SymbolValue(in), SymbolValue(in));
        const double steps[] = {1.0, 0.01, 1e-9, 0.0, -0.5, 1e300};
        m->coordinatePrecision = steps[in.Byte() % 6];
        return RkgCountedPtr<RkMarkup>(m.GetPointer());
    }
    default: {
        RkgCountedPtr<RkMarkupMeasurementPoint> m(new RkMarkupMeasurementPoint());
        static const char16_t* const kNumbers[] = {u"", u"1", u"2", u"3", u"4", u"5", u"-1", u"257", u"2a",
                                                   u"99999999999", u"-99999999999", u" 4", u"abc"};
        m->number = RkString(kNumbers[in.Byte() % 13]);
        return RkgCountedPtr<RkMarkup>(m.GetPointer());
    }
    }
}

// The generator's plain symbol (no representation) becomes one of the kinds
// above when the next byte has its high bit set (its low bits choose the
// kind); other markups are kept and read no byte.
inline RkgCountedPtr<RkMarkup> WithFeatureSymbols(InputBytes& in, const RkgCountedPtr<RkMarkup>& markup) {
    if (!markup || markup->GetType() != kRkMarkupSymbolType) {
        return markup;
    }
    const std::uint8_t choice = in.Byte();
    if ((choice & 0x80) == 0) {
        return markup;
    }
    return MakeFeatureSymbolMarkup(in, static_cast<std::uint8_t>((choice & 0x7F) % 6));
}

}  // namespace palvex::fuzz
