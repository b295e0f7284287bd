/*
 * Builds text and dimension markups on the heap for a given index, which goes into selected sizes,
 * positions and format names while the remaining values stay fixed. Both builders return the raw
 * pointer from new, so the caller takes charge of the object.
 */
#pragma once
// Markups numbered by an index: every number a markup carries follows its
// index, so markups read back can be told apart and put in order, and no
// two share a part by equality (formats by name, the others by their fields).
#include <cstdint>
#include <string>

#include "markup/RkMarkupLeader.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupText.h"
#include "support/MarkupFixtures.h"

namespace palvex::test {

// Appends the index in decimal, so prefix F with 12 gives F12; the digits are ASCII, so widening
// each char keeps its value.
inline std::u16string Numbered(const char16_t* prefix, std::uint32_t i) {
    std::u16string out(prefix);
    for (const char digit : std::to_string(i)) {
        out.push_back(static_cast<char16_t>(digit));
    }
    return out;
}

inline RkMarkupText* NumberedTextMarkup(std::uint32_t i) {
    auto* text = new RkMarkupText();
    text->lines.Append(RkString(u"note"));
    text->textProperties = new RkMarkupTextProperties();
    text->textProperties->SetCharacterMetrics(1.0 + i * 1e-3, 0.0, 1.0, 100);
    text->textPosition = new RkMarkupTextPosition3d();
    // The leader ends at (1, i), so even index 0 gives it a length. The temporary returned by
    // Leader lives until the statement ends, which keeps the raw pointer valid during AddLeader.
    text->AddLeader(Leader({{0.0, 0.0}, {1.0, static_cast<double>(i)}}, 1, new RkLeaderSymbol(2, 1.0 + i * 1e-3, 30.0))
                        .GetPointer());
    return text;
}

inline RkMarkupDimension* NumberedDimensionMarkup(std::uint32_t i) {
    const double d = static_cast<double>(i);
    auto* dimension = new RkMarkupDimension();
    dimension->measuredValue = 10.0 + d;
    dimension->textProperties = new RkMarkupTextProperties();
    dimension->textProperties->SetCharacterMetrics(1.0 + d * 1e-3, 0.0, 1.0, 100);
    dimension->extentionLine = new RkDimExtentionLine();
    dimension->extentionLine->SetExtentionLine1(true, 2.0 + d * 1e-3, 2.0);
    dimension->dimensionLine = new RkDimLine();
    // Both symbols take the same index-based size, 5.0 for index 3; their first arguments, 2 and
    // 3, keep them different within one markup.
    dimension->dimensionLine->firstSymbol = new RkDimLineSymbol(2, -1, 1.0f, 2.0f + static_cast<float>(d), 30.0f);
    dimension->dimensionLine->secondSymbol = new RkDimLineSymbol(3, -1, 1.0f, 2.0f + static_cast<float>(d), 30.0f);
    dimension->dimensionLine->lineAngle = d;
    dimension->value = new RkDimValue();
    dimension->value->valueFormat = new RkDimValueFormat();
    SetNamedDimValueFormat(*dimension->value->valueFormat, RkString(u"NUM.DIMM"));
    // Assigned after the named format is filled in, so the numbered name stays whatever that call
    // stores.
    dimension->value->valueFormat->name = RkString(Numbered(u"F", i).c_str());
    auto* tolerance = new RkSimpleToleranceFormat();
    SetNamedToleranceFormat(*tolerance, RkString(u"TOL_NUM2"));
    tolerance->name = RkString(Numbered(u"T", i).c_str());
    dimension->value->toleranceFormat = tolerance;
    return dimension;
}

}  // namespace palvex::test
