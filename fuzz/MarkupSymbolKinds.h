/*
 * Turns input bytes into one markup, with `which % 3` choosing the kind. Each branch draws its
 * choices from the shared reader and mostly reduces them by a modulo, while the texts come from
 * the two callables. Loop counts are bounded and the reader answers 0 past its end, so short input
 * still yields a markup, handed back through a base handle.
 */
#pragma once
// GD&T, datum and balloon markups made from bytes for the layout fuzz
// target: frames of drawing, free-text and plain rows (characteristics,
// zones and modifiers beyond their tables, missing datums), around-texts,
// datum features and targets with hostile sizes and precisions, balloons of
// every shape with plain or RTF texts.

#include <cstdint>
#include <limits>
#include <string>

#include "FuzzSupport.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "markup/RkRow.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupGdt.h"

namespace palvex::fuzz {

// `text` and `rtf` are the target's own text makers.
template <typename TextMaker, typename RtfMaker>
RkgCountedPtr<RkMarkup> MakeSymbolMarkup(InputBytes& in, std::uint32_t which, TextMaker text, RtfMaker rtf) {
    // The modulo keeps the index inside the 13 entries: byte 24 gives 24 % 13 = 11, the NaN.
    // Exhausted input reads 0 and gives 0.0.
    const auto number = [&in]() {
        static const double kValues[] = {0.0, 1.0, 0.1, 0.15, 0.01, 2.25, -10.0, 1e-13, 1e300, -1e300, 1e-300,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity()};
        return kValues[in.Byte() % (sizeof(kValues) / sizeof(kValues[0]))];
    };
    switch (which % 3) {
    case 0: {
        RkgCountedPtr<RkMarkupGdt> gdt(new RkMarkupGdt());
        const std::uint32_t tolerances = in.Byte() % 4;
        for (std::uint32_t t = 0; t < tolerances; ++t) {
            // A byte divisible by 4 appends a tolerance without a frame and reads nothing more for
            // it, so the list can mix base objects and frames.
            if (in.Byte() % 4 == 0) {
                gdt->tolerances.Append(RkgCountedPtr<RkTolerance>(new RkTolerance()));
                continue;
            }
            RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
            const std::uint32_t rows = in.Byte() % 5;
            for (std::uint32_t r = 0; r < rows; ++r) {
                // Both bytes are read before the branch, whatever the row type. Bytes 4 and 20
                // give 4 % 3 = 1, an RkDftRow, with 20 % 17 = 3 as its rowKind.
                const std::uint8_t form = in.Byte();
                const std::uint32_t characteristic = in.Byte() % 17;
                if (form % 3 == 0) {
                    RkgCountedPtr<RkDrwRow> row(new RkDrwRow());
                    row->rowKind = characteristic;
                    row->valueText = RkString(text().c_str());
                    row->zonePrefix = in.Byte() % 5;
                    row->valueModifier = in.Byte() % 9;
                    row->freeState = in.Byte() % 2;
                    row->secondSymbol = in.Byte() % 2;
                    for (std::uint32_t d = 0; d < RkDrwRow::kReferenceCount; ++d) {
                        // An odd byte leaves this reference as constructed, so a set reference can
                        // follow an unset one.
                        if (in.Byte() % 2 == 0) {
                            row->SetReference(d, RkString(text().c_str()), in.Byte() % 9);
                        }
                    }
                    frame->rows.Append(RkgCountedPtr<RkRow>(row.GetPointer()));
                } else if (form % 3 == 1) {
                    RkgCountedPtr<RkDftRow> row(new RkDftRow());
                    row->rowKind = characteristic;
                    const std::uint32_t cells = in.Byte() % 4;
                    for (std::uint32_t c = 0; c < cells; ++c) {
                        row->cells.Append(RkString(rtf().c_str()));
                    }
                    frame->rows.Append(RkgCountedPtr<RkRow>(row.GetPointer()));
                } else {
                    frame->rows.Append(RkgCountedPtr<RkRow>(new RkRow(characteristic)));
                }
            }
            gdt->tolerances.Append(RkgCountedPtr<RkTolerance>(frame.GetPointer()));
        }
        for (std::uint32_t i = 0; i < RkMarkupGdt::kAdditionalTextCount; ++i) {
            if (in.Byte() % 2 == 0) {
                const std::string document = rtf();
                // Both iterators must come from the one named string; calling rtf() twice would
                // pair iterators of different strings. Each char becomes one char16_t, with no
                // decoding.
                const std::u16string wide(document.begin(), document.end());
                gdt->SetAdditionalText(i, wide.c_str());
            }
        }
        // The local handle keeps the object alive until the base handle holds it as well.
        return RkgCountedPtr<RkMarkup>(gdt.GetPointer());
    }
    case 1: {
        RkgCountedPtr<RkMarkupDatum> datum(new RkMarkupDatum());
        datum->firstText = RkString(text().c_str());
        datum->secondText = RkString(text().c_str());
        datum->target = in.Byte() % 2;
        datum->targetFlag = in.Byte() % 2;
        datum->individually = in.Byte() % 2;
        datum->targetSize = number();
        // An even byte gives -1 and reads no more; an odd one takes the next byte, 0 to 255, as
        // the code. Bytes 3 and 7 give 7, byte 4 gives -1.
        datum->targetCode = in.Byte() % 2 == 0 ? -1 : in.Byte();
        datum->precision = number();
        datum->frameDiameter = number();
        return RkgCountedPtr<RkMarkup>(datum.GetPointer());
    }
    default: {
        RkgCountedPtr<RkMarkupBalloon> balloon(new RkMarkupBalloon());
        balloon->kind = in.Byte() % 13;
        // Each call chooses anew, so one balloon can pair an RTF text with a plain one. Exhausted
        // input reads 0 and takes the RTF form.
        const auto make = [&]() {
            if (in.Byte() % 3 == 0) {
                RkStringWithFont document(RkString(rtf().c_str()));
                document.SetFont(RkString(u"QRV_RTF_CODE"));
                return document;
            }
            return RkStringWithFont(RkString(text().c_str()));
        };
        balloon->firstText = make();
        balloon->secondText = make();
        balloon->diameter = number();
        return RkgCountedPtr<RkMarkup>(balloon.GetPointer());
    }
    }
}

}  // namespace palvex::fuzz
