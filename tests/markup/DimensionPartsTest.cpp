// Dimension parts (values, funnels, extension lines and their settings,
// line symbols, dimension lines) and the dimension markup.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "support/RkStringText.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "visual/RkRgbColors.h"

namespace {

using palvex::test::Utf8;

// NaN is unequal to itself under IEEE rules, so the equality tests below use it to tell a member
// by member comparison from a byte comparison. Two records filled with the same NaN have to come
// out unequal.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Looking up a symbol's colour goes through the current session, so that test needs a fixture
// which provides one. The other tests here need no session and use plain TEST.
class DimensionPartColors : public palvex::test::SessionTest {};

}  // namespace

TEST(DimensionParts, Defaults) {
    const RkDimValue value;
    // A fresh value already carries a text, so an empty text is no sign of a value that was never
    // filled in.
    EXPECT_EQ(Utf8(value.valueText), "Fake");
    EXPECT_TRUE(value.valueText.GetFont().IsEmpty());
    EXPECT_EQ(value.valueKind, 0);
    EXPECT_EQ(value.precisionGiven, 1u);
    EXPECT_EQ(value.precision, 0.1);
    EXPECT_EQ(value.valueCount, 1u);
    EXPECT_FALSE(value.valueFormat);
    EXPECT_FALSE(value.toleranceFormat);
    EXPECT_EQ(value.tolerancePrecision, nullptr);

    const RkDimFunnel funnel;
    EXPECT_TRUE(funnel == RkDimFunnel(2, false, 45.0, 10.0, 5.0));
    const RkDimLineSymbol symbol;
    EXPECT_TRUE(symbol == RkDimLineSymbol(0, -1, 1.0f, 0.0f, 30.0f));

    const RkDimExtentionLine extension;
    // Both settings must start alike: shown, with 2.0 for each length. The equality rows further
    // down change one member from this state, so a new default here also changes what they test.
    for (const DimExtentionLineSetting* setting : {&extension.extentionLine1, &extension.extentionLine2}) {
        EXPECT_EQ(setting->shown, 1u);
        EXPECT_EQ(setting->firstLength, 2.0);
        EXPECT_EQ(setting->secondLength, 2.0);
    }
    EXPECT_EQ(extension.lineValue, 0.0);
    EXPECT_EQ(extension.lineStyle, 65535u);
    EXPECT_EQ(extension.lineFactor, 0.0f);
    EXPECT_EQ(extension.funnel.Get(), nullptr);

    const RkDimLine line;
    EXPECT_EQ(line.lineStyle, 65535u);
    // The default factor is 1.0 here but 0.0 on the extension line above, while both start with
    // style 65535. Code shared between the two must not assume one set of defaults.
    EXPECT_EQ(line.lineFactor, 1.0f);
    EXPECT_EQ(line.lineMode, 0u);
    EXPECT_EQ(line.lineOption, 0u);
    EXPECT_EQ(line.lineAngle, 0.0);
    EXPECT_EQ(line.lineCountValue, 0u);
    EXPECT_FALSE(line.firstSymbol || line.secondSymbol || line.thirdSymbol || line.extraReference);
    EXPECT_EQ(line.secondDirection, nullptr);
    EXPECT_EQ(line.foreshortening, nullptr);

    struct Row {
        const RkMemoryManageableObject* part;
        std::uint32_t id;
    };
    // The parts are reached through base pointers, so GetType and IsOfType are resolved by the
    // object's real class. Each part answers to 1000040 but not to 1000601, an id the dimension
    // markup does answer to.
    const Row ids[] = {{&value, 1000632}, {&funnel, 1000633}, {&extension, 1000634}, {&symbol, 1000635}, {&line, 1000636}};
    for (const Row& row : ids) {
        EXPECT_EQ(row.part->GetType(), row.id);
        EXPECT_TRUE(row.part->IsOfType(1000040));
        EXPECT_FALSE(row.part->IsOfType(1000601));
        EXPECT_EQ(row.part->GetPRCType(), 0u);
    }
}

// The flag record of one extension line: (flag, end overshoot = first
// length, start gap = second length), stored flag, start gap, end overshoot.
TEST(DimExtentionLineSetting, ConstructorOrderAndExactEquality) {
    // The two lengths differ on purpose: the constructor takes the first length before the second,
    // while the fields lie in memory the other way round. With equal lengths a swap would pass
    // unnoticed.
    const DimExtentionLineSetting record(1, 2.0, 3.0);
    EXPECT_EQ(record.shown, 1u);
    EXPECT_EQ(record.secondLength, 3.0);
    EXPECT_EQ(record.firstLength, 2.0);
    // The start gap is the field after the flag.
    static_assert(offsetof(DimExtentionLineSetting, secondLength) < offsetof(DimExtentionLineSetting, firstLength));

    struct Row {
        const char* name;
        DimExtentionLineSetting other;
        bool equal;
    };
    // Each row departs from the base (1, 2.0, 2.0) in a single member. A difference of 1e-10
    // already counts as unequal, so a comparison with a tolerance would fail the two length rows.
    const Row rows[] = {
        {"same values", DimExtentionLineSetting(1, 2.0, 2.0), true},
        {"flag", DimExtentionLineSetting(0, 2.0, 2.0), false},
        {"first length", DimExtentionLineSetting(1, 2.0000000001, 2.0), false},
        {"second length", DimExtentionLineSetting(1, 2.0, 2.0000000001), false},
        {"NaN first", DimExtentionLineSetting(1, kNaN, 2.0), false},
        {"NaN second", DimExtentionLineSetting(1, 2.0, kNaN), false},
    };
    const DimExtentionLineSetting base(1, 2.0, 2.0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(base == row.other, row.equal);
        EXPECT_EQ(row.other == base, row.equal);
        EXPECT_EQ(base != row.other, !row.equal);
    }
    // A record holding NaN is unequal even to itself, which rules out a shortcut that returns true
    // when both addresses are the same.
    const DimExtentionLineSetting nan(1, kNaN, kNaN);
    EXPECT_FALSE(nan == nan);
}

TEST(DimensionParts, ExtensionLineAccessors) {
    RkDimExtentionLine extension;
    extension.SetExtentionLine1(true, 3.0, 4.0);
    extension.SetExtentionLine2(false, 5.0, 6.0);
    bool shown = false;
    double first = 0;
    double second = 0;
    extension.GetExtentionLine1(shown, first, second);
    EXPECT_TRUE(shown);
    EXPECT_EQ(first, 3.0);
    EXPECT_EQ(second, 4.0);
    // 4.0 stands before 3.0 in the fields.
    EXPECT_EQ(extension.extentionLine1.secondLength, 4.0);
    EXPECT_EQ(extension.extentionLine1.firstLength, 3.0);
    // The outputs still hold true, 3.0 and 4.0 from the first line, so a getter that left one of
    // them alone, or read the wrong setting, would show here.
    extension.GetExtentionLine2(shown, first, second);
    EXPECT_FALSE(shown);
    EXPECT_EQ(first, 5.0);
    EXPECT_EQ(second, 6.0);

    extension.SetLineParameters(1.5, 7, 0.25f);
    double value = 0;
    std::uint16_t style = 0;
    float factor = 0;
    extension.GetLineParameters(value, style, factor);
    EXPECT_EQ(value, 1.5);
    EXPECT_EQ(style, 7u);
    EXPECT_EQ(factor, 0.25f);
}

TEST(DimensionParts, DimensionLineRecordsAndParameters) {
    RkDimLine line;
    // Setter and getter share one argument order: style, factor, option, count, mode, angle. The
    // mode is set to 0 while the variable read into starts at 99, so a mode that is never written
    // back cannot pass.
    line.SetLineParameters(3, 0.5f, 2, 9, 0, 45.0);
    std::uint16_t style = 0;
    float factor = 0;
    std::uint16_t option = 0;
    std::uint32_t count = 0;
    std::uint32_t mode = 99;
    double angle = 0;
    line.GetLineParameters(style, factor, option, count, mode, angle);
    EXPECT_EQ(style, 3u);
    EXPECT_EQ(factor, 0.5f);
    EXPECT_EQ(option, 2u);
    EXPECT_EQ(count, 9u);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(angle, 45.0);

    std::uint32_t kind = 77;
    double directionAngle = 7.0;
    double directionValue = 8.0;
    // No second direction is stored yet and the mode is 0, so the read must report false.
    EXPECT_FALSE(line.GetSecondDirection(kind, directionAngle, directionValue));
    line.SetSecondDirection(2, 30.0, 1.5);
    for (const std::uint32_t lineMode : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(lineMode);
        // Storing a second direction is not enough to read it back, because the line mode decides.
        // With modes 1 and 3 the getter returns true and yields 2, 30.0 and 1.5. With 0 and 2 it
        // returns false and leaves 77, 7.0 and 8.0 standing, so callers must check the result
        // before using the outputs.
        line.lineMode = lineMode;
        // The sentinels are set again on each pass, since a pass with mode 1 overwrites them and
        // would hide a write in the pass with mode 2.
        kind = 77;
        directionAngle = 7.0;
        directionValue = 8.0;
        const bool read = lineMode == 1 || lineMode == 3;
        EXPECT_EQ(line.GetSecondDirection(kind, directionAngle, directionValue), read);
        EXPECT_EQ(kind, read ? 2u : 77u);
        EXPECT_EQ(directionAngle, read ? 30.0 : 7.0);
        EXPECT_EQ(directionValue, read ? 1.5 : 8.0);
    }

    // The line takes ownership of this record, so nothing here deletes it. The pointer check
    // further down shows that the very object is kept and not a copy.
    auto* const first = new RkDimLineForeshortening();
    first->value = 0.5;
    EXPECT_EQ(line.SetForeshortening(first), 0u);
    RkDimLineForeshortening offered;
    offered.value = 9.0;
    // A line that already has a record refuses another and returns 1. Ownership moves when the
    // result is 0; after a 1 the caller still has to look after its own record.
    EXPECT_EQ(line.SetForeshortening(&offered), 1u);
    EXPECT_EQ(line.foreshortening.get(), first);
    EXPECT_EQ(line.foreshortening->value, 0.5);
    // The offered record is still the caller's (a stack object here: the
    // line must never free it).
    offered.value = 10.0;
    EXPECT_EQ(line.foreshortening->value, 0.5);

    RkDimLineSymbol symbol;
    symbol.SetSizeAndAngle(2.5f, 60.0f);
    float size = 0;
    float symbolAngle = 0;
    symbol.GetSizeAndAngle(size, symbolAngle);
    EXPECT_EQ(size, 2.5f);
    EXPECT_EQ(symbolAngle, 60.0f);
    EXPECT_EQ(symbol.symbolSize, 2.5f);
}

TEST(DimensionParts, DimensionLineEquality) {
    // These two symbols have equal contents but are separate objects. Together they show whether a
    // line compares its symbols by content or by pointer.
    const RkgCountedPtr<RkDimLineSymbol> a(new RkDimLineSymbol(1, -1, 1.0f, 2.0f, 30.0f));
    const RkgCountedPtr<RkDimLineSymbol> b(new RkDimLineSymbol(1, -1, 1.0f, 2.0f, 30.0f));
    const RkgCountedPtr<RkMemoryManageableObject> extra(new RkMemoryManageableObject());
    // Builds a line with its symbols, parameters, second direction and foreshortening filled in,
    // then applies one change. Each call allocates new records, so two unchanged lines are equal
    // only if the comparison looks inside the records instead of at their addresses.
    const auto make = [&](const std::function<void(RkDimLine&)>& change) {
        RkgCountedPtr<RkDimLine> line(new RkDimLine());
        line->firstSymbol = a;
        line->secondSymbol = a;
        line->extraReference = extra;
        line->SetLineParameters(3, 0.5f, 2, 9, 1, 45.0);
        line->SetSecondDirection(2, 30.0, 1.5);
        auto* record = new RkDimLineForeshortening();
        record->value = 0.5;
        record->shortValue = 4;
        line->SetForeshortening(record);
        change(*line);
        return line;
    };
    const auto base = make([](RkDimLine&) {});
    // The row with the distinct symbol relies on this: as the symbols are equal in content, an
    // unequal line can only come from comparing pointers.
    ASSERT_TRUE(*a == *b);
    struct Row {
        const char* name;
        std::function<void(RkDimLine&)> change;
        bool equal;
    };
    // The rows set out three rules. Symbols and the extra reference compare by pointer, plain
    // fields compare exactly, and the second direction and foreshortening compare by content,
    // where a missing record differs from a present one. A new field in the line needs a row of
    // its own here.
    const Row rows[] = {
        {"same symbols and fields", [](RkDimLine&) {}, true},
        {"equal distinct symbol", [&](RkDimLine& l) { l.firstSymbol = b; }, false},
        {"third symbol", [&](RkDimLine& l) { l.thirdSymbol = a; }, false},
        {"extra reference", [](RkDimLine& l) { l.extraReference = new RkMemoryManageableObject(); }, false},
        {"line style", [](RkDimLine& l) { l.lineStyle = 4; }, false},
        {"line factor", [](RkDimLine& l) { l.lineFactor = 0.75f; }, false},
        {"line option", [](RkDimLine& l) { l.lineOption = 0; }, false},
        {"count value", [](RkDimLine& l) { l.lineCountValue = 1; }, false},
        {"angle", [](RkDimLine& l) { l.lineAngle = 46.0; }, false},
        {"mode", [](RkDimLine& l) { l.lineMode = 3; }, false},
        {"no second direction", [](RkDimLine& l) { l.secondDirection.reset(); }, false},
        {"direction kind", [](RkDimLine& l) { l.secondDirection->directionKind = 3; }, false},
        {"direction NaN", [](RkDimLine& l) { l.secondDirection->directionValue = kNaN; }, false},
        {"no foreshortening", [](RkDimLine& l) { l.foreshortening.reset(); }, false},
        {"foreshortening flag", [](RkDimLine& l) { l.foreshortening->secondFlag = 1; }, false},
        {"foreshortening u16", [](RkDimLine& l) { l.foreshortening->shortValue = 5; }, false},
        {"foreshortening float", [](RkDimLine& l) { l.foreshortening->floatValue = 0.5f; }, false},
        {"foreshortening NaN", [](RkDimLine& l) { l.foreshortening->value = kNaN; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto other = make(row.change);
        // Comparing in both orders matters most for the rows that drop a record, because the null
        // pointer is then on the left once and on the right once, and neither side may be
        // dereferenced unchecked.
        EXPECT_EQ(*base == *other, row.equal);
        EXPECT_EQ(*other == *base, row.equal);
    }
    // Both without records.
    RkDimLine plain;
    RkDimLine plainToo;
    // Two missing records count as equal, so a null check that returned false as soon as either
    // side was empty would break this.
    EXPECT_TRUE(plain == plainToo);
}

TEST(DimensionParts, ExtensionLineAndSymbolEquality) {
    const auto withFunnel = [](double third) {
        RkgCountedPtr<RkDimExtentionLine> line(new RkDimExtentionLine());
        line->funnel = new RkDimFunnel(2, true, 45.0, 10.0, third);
        return line;
    };
    const auto a = withFunnel(5.0);
    const auto b = withFunnel(5.0);
    // The funnels are separate objects and the extension lines are still equal, so a funnel
    // compares by content. This is the opposite of the symbols on a dimension line.
    EXPECT_NE(a->funnel.Get(), b->funnel.Get());
    EXPECT_TRUE(*a == *b);
    EXPECT_FALSE(*a == *withFunnel(6.0));
    const RkDimExtentionLine without;
    EXPECT_FALSE(*a == without);
    EXPECT_FALSE(without == *a);
    EXPECT_TRUE(without == RkDimExtentionLine());
    struct Row {
        const char* name;
        std::function<void(RkDimExtentionLine&)> change;
    };
    // Each row moves one thing away from the defaults. Setting 1 loses just its flag, and setting
    // 2 gets 2.5 instead of 2.0 as its second length, so each setting takes part in the comparison
    // on its own.
    const Row changes[] = {
        {"setting 1", [](RkDimExtentionLine& l) { l.SetExtentionLine1(false, 2.0, 2.0); }},
        {"setting 2", [](RkDimExtentionLine& l) { l.SetExtentionLine2(true, 2.0, 2.5); }},
        {"line value", [](RkDimExtentionLine& l) { l.lineValue = 1.0; }},
        {"line style", [](RkDimExtentionLine& l) { l.lineStyle = 0; }},
        {"line factor", [](RkDimExtentionLine& l) { l.lineFactor = 1.0f; }},
        {"NaN", [](RkDimExtentionLine& l) { l.lineValue = kNaN; }},
    };
    for (const Row& row : changes) {
        SCOPED_TRACE(row.name);
        RkDimExtentionLine changed;
        row.change(changed);
        EXPECT_FALSE(changed == without);
    }

    const RkDimLineSymbol symbol(3, 6, 1.0f, 2.0f, 30.0f);
    EXPECT_TRUE(symbol == RkDimLineSymbol(3, 6, 1.0f, 2.0f, 30.0f));
    EXPECT_FALSE(symbol == RkDimLineSymbol(4, 6, 1.0f, 2.0f, 30.0f));
    EXPECT_FALSE(symbol == RkDimLineSymbol(3, 9, 1.0f, 2.0f, 30.0f));
    EXPECT_FALSE(symbol == RkDimLineSymbol(3, 6, 1.5f, 2.0f, 30.0f));
    EXPECT_FALSE(symbol == RkDimLineSymbol(3, 6, 1.0f, 2.5f, 30.0f));
    EXPECT_FALSE(symbol == RkDimLineSymbol(3, 6, 1.0f, 2.0f, 31.0f));
    // The funnel follows the same rule for NaN: identical arguments still give unequal funnels.
    EXPECT_FALSE(RkDimFunnel(2, false, kNaN, 10.0, 5.0) == RkDimFunnel(2, false, kNaN, 10.0, 5.0));
}

TEST_F(DimensionPartColors, SymbolColourComesFromTheSessionTable) {
    RkRgbColors& colors = palvex::detail::RequireSession().Colors();
    // The indices expected below count from the start of the table, so it has to be empty before
    // the first colour is stored.
    ASSERT_EQ(colors.Values().size, 0u);
    // The returned index counts floats, not colours. The first colour fills floats 0 to 2, so the
    // second one starts at 3.
    ASSERT_EQ(colors.StoreColor(0.25f, 0.5f, 0.75f), 0u);
    ASSERT_EQ(colors.StoreColor(1.0f, 0.0f, 0.0f), 3u);
    struct Row {
        std::int32_t index;
        double red;
        double green;
        double blue;
    };
    // A table of two colours: six floats.
    const Row rows[] = {{-1, 1.0, 1.0, 1.0},   {1, 1.0, 1.0, 1.0},  {6, 1.0, 1.0, 1.0},  {5, 1.0, 1.0, 1.0},
                        {9, 1.0, 1.0, 1.0},    {-3, 1.0, 1.0, 1.0}, {0, 0.25, 0.5, 0.75}, {3, 1.0, 0.0, 0.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        RkDimLineSymbol symbol;
        symbol.colorIndex = row.index;
        // The index has to be the first float of a stored colour. Here 0 and 3 find one, while 1
        // and 5 fall inside a triple, 6 and 9 lie past the end and -1 and -3 are negative. Those
        // all give white instead of an error or a read outside the table.
        const RkRgbColor color = symbol.GetColor();
        EXPECT_EQ(color.red, row.red);
        EXPECT_EQ(color.green, row.green);
        EXPECT_EQ(color.blue, row.blue);
    }
}

TEST(DimensionParts, CopiesShareOrOwnAsTheyShould) {
    RkDimExtentionLine extension;
    extension.funnel = new RkDimFunnel(1, true, 1.0, 2.0, 3.0);
    extension.SetExtentionLine2(false, 1.0, 2.0);
    const RkgCountedPtr<RkDimExtentionLine> extensionCopy(extension.Clone());
    ASSERT_TRUE(extensionCopy);
    ASSERT_NE(extensionCopy->funnel.Get(), nullptr);
    // The copy gets a funnel of its own, so a change to one line's funnel cannot reach the other.
    EXPECT_NE(extensionCopy->funnel.Get(), extension.funnel.Get());
    EXPECT_TRUE(*extensionCopy == extension);
    // A funnel held by its line reports this count, as does the value held by a copied dimension
    // below. Objects behind counted pointers report a plain number such as 1 or 2, so the count
    // tells the two kinds of holding apart.
    EXPECT_EQ(extensionCopy->funnel->GetReferenceCount(), 0xFFFFFFFFu);

    RkDimLine line;
    line.firstSymbol = new RkDimLineSymbol(2, -1, 1.0f, 1.0f, 30.0f);
    line.SetSecondDirection(1, 2.0, 3.0);
    auto* record = new RkDimLineForeshortening();
    record->value = 4.0;
    line.SetForeshortening(record);
    const RkgCountedPtr<RkDimLine> lineCopy(line.Clone());
    ASSERT_TRUE(lineCopy);
    // Symbols are shared between a line and its clone, while the two records below are duplicated.
    // The equality check at the end of this block depends on the sharing: a cloned symbol would be
    // a different pointer and make the lines unequal.
    EXPECT_EQ(lineCopy->firstSymbol.GetPointer(), line.firstSymbol.GetPointer());
    ASSERT_NE(lineCopy->secondDirection, nullptr);
    EXPECT_NE(lineCopy->secondDirection.get(), line.secondDirection.get());
    ASSERT_NE(lineCopy->foreshortening, nullptr);
    EXPECT_NE(lineCopy->foreshortening.get(), line.foreshortening.get());
    EXPECT_TRUE(*lineCopy == line);

    RkDimValue value;
    value.SetTolerancePrecision(0.01);
    // The second call replaces the first tolerance precision, and the clone must carry 0.001 in
    // storage of its own. The value format, by contrast, is shared with the clone.
    value.SetTolerancePrecision(0.001);
    value.valueFormat = new RkDimValueFormat();
    const RkgCountedPtr<RkDimValue> valueCopy(value.Clone());
    ASSERT_TRUE(valueCopy);
    ASSERT_NE(valueCopy->tolerancePrecision, nullptr);
    EXPECT_NE(valueCopy->tolerancePrecision.get(), value.tolerancePrecision.get());
    EXPECT_EQ(*valueCopy->tolerancePrecision, 0.001);
    EXPECT_EQ(valueCopy->valueFormat.GetPointer(), value.valueFormat.GetPointer());
    EXPECT_EQ(valueCopy->valueText.GetText(), value.valueText.GetText());
}

TEST(RkMarkupDimension, DefaultsTypesAndPlacement) {
    RkMarkupDimension dimension;
    EXPECT_FALSE(dimension.textProperties || dimension.extentionLine || dimension.dimensionLine);
    EXPECT_EQ(dimension.value.Get(), nullptr);
    EXPECT_EQ(dimension.secondValue.Get(), nullptr);
    EXPECT_EQ(dimension.dimensionKind, 0u);
    double x = 9;
    double y = 9;
    // Without a placement the result is 6, and both coordinates are still written: they change
    // from 9 to 0.0.
    EXPECT_EQ(dimension.GetPlacement(x, y), 6u);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    for (const bool a : {true, false}) {
        std::uint32_t enabled = 9;
        std::uint16_t endValue = 9;
        std::uint16_t ends = 9;
        a ? dimension.GetEndSettingA(enabled, endValue, ends) : dimension.GetEndSettingB(enabled, endValue, ends);
        EXPECT_EQ(enabled, 0u);
        EXPECT_EQ(endValue, 2u);
        EXPECT_EQ(ends, 0u);
    }
    EXPECT_EQ(dimension.optionWord, 0u);
    EXPECT_EQ(dimension.endSettingAOverride, 0u);

    struct Row {
        std::uint32_t kind;
        std::uint32_t subType;
    };
    // The subtype follows from the dimension kind, for example 4 gives 19 and 16 gives 6. A kind
    // as large as 0xFFFFFFFF is no error: the call still returns 0 with type 2, and the subtype is
    // 0.
    const Row kinds[] = {{0, 1}, {4, 19}, {16, 6}, {18, 3}, {19, 0}, {0xFFFFFFFF, 0}};
    for (const Row& row : kinds) {
        SCOPED_TRACE(row.kind);
        dimension.dimensionKind = row.kind;
        std::uint32_t type = 0;
        std::uint32_t subType = 99;
        EXPECT_EQ(dimension.GetMarkupType(type, subType), 0u);
        EXPECT_EQ(type, 2u);
        EXPECT_EQ(subType, row.subType);
    }

    dimension.SetPlacement(3, 1.5, -2.0);
    EXPECT_EQ(dimension.GetPlacement(x, y), 3u);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.0);
    dimension.SetEndSettingA(1, 4, 3);
    // The two settings get different numbers, so mixing up A and B would show. The first number is
    // kept as given, 5 here, and is not reduced to a flag.
    dimension.SetEndSettingB(5, 6, 1);
    std::uint32_t enabled = 0;
    std::uint16_t endValue = 0;
    std::uint16_t ends = 0;
    dimension.GetEndSettingA(enabled, endValue, ends);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(endValue, 4u);
    EXPECT_EQ(ends, 3u);
    dimension.GetEndSettingB(enabled, endValue, ends);
    EXPECT_EQ(enabled, 5u);
    EXPECT_EQ(endValue, 6u);
    EXPECT_EQ(ends, 1u);

    EXPECT_TRUE(dimension.IsDimensionMarkup());
    EXPECT_FALSE(dimension.IsTextMarkup());
    EXPECT_FALSE(dimension.IsDatumMarkup());
    EXPECT_FALSE(dimension.IsGdtMarkup());
    EXPECT_FALSE(dimension.IsRoughnessMarkup());
    EXPECT_EQ(dimension.GetType(), 1000617u);
    EXPECT_TRUE(dimension.IsOfType(1000601));
    EXPECT_FALSE(dimension.IsOfType(1000611));
    const RkgCountedPtr<RkMarkupTextProperties> properties(new RkMarkupTextProperties);
    dimension.textProperties = properties;
    EXPECT_EQ(dimension.TextProperties(), properties.GetPointer());
    // One reference is the local pointer and the other is the dimension's. TextProperties hands
    // out the object without adding a third.
    EXPECT_EQ(properties->GetReferenceCount(), 2u);
}

TEST(RkMarkupDimension, CopiesOwnValuesAndShareLines) {
    RkMarkupDimension dimension;
    dimension.value = new RkDimValue();
    dimension.value->valueText = RkStringWithFont(RkString(u"10"));
    dimension.dimensionLine = new RkDimLine();
    dimension.extentionLine = new RkDimExtentionLine();
    dimension.prefixText = RkString(u"R");
    dimension.measuredValue = 12.5;
    dimension.SetPlacement(3, 1.0, 2.0);
    dimension.SetEndSettingA(1, 4, 1);
    dimension.endSettingAOverride = 6;

    for (const bool shallow : {false, true}) {
        SCOPED_TRACE(shallow);
        // Clone and ShallowCopy are held to the same expectations: either way the value is
        // duplicated and the two line parts are shared.
        const RkgCountedPtr<RkMarkup> clone(shallow ? dimension.ShallowCopy() : dimension.Clone());
        ASSERT_TRUE(clone);
        auto& copy = static_cast<RkMarkupDimension&>(*clone);
        ASSERT_NE(copy.value.Get(), nullptr);
        EXPECT_NE(copy.value.Get(), dimension.value.Get());
        EXPECT_EQ(copy.value->GetReferenceCount(), 0xFFFFFFFFu);
        EXPECT_EQ(copy.secondValue.Get(), nullptr);
        EXPECT_EQ(copy.dimensionLine.GetPointer(), dimension.dimensionLine.GetPointer());
        EXPECT_EQ(copy.extentionLine.GetPointer(), dimension.extentionLine.GetPointer());
        EXPECT_EQ(Utf8(copy.prefixText), "R");
        EXPECT_EQ(copy.measuredValue, 12.5);
        double x = 0;
        double y = 0;
        EXPECT_EQ(copy.GetPlacement(x, y), 3u);
        EXPECT_EQ(y, 2.0);
        EXPECT_EQ(copy.endSettingA.value, 4u);
        EXPECT_EQ(copy.endSettingAOverride, 6u);

        // Writing to the copy's value must leave the original at "10", which fails if the value is
        // ever shared.
        copy.value->valueText = RkStringWithFont(RkString(u"20"));
        EXPECT_EQ(Utf8(dimension.value->valueText), "10");
        // The opposite check for the shared line: an angle set through the copy appears in the
        // original. The angle differs per pass, so 15.0 left by the first pass cannot satisfy the
        // second.
        copy.dimensionLine->lineAngle = shallow ? 30.0 : 15.0;
        EXPECT_EQ(dimension.dimensionLine->lineAngle, shallow ? 30.0 : 15.0);
    }

    // A value held elsewhere is copied in, a new one adopted.
    const RkgCountedPtr<RkDimValue> shared(new RkDimValue());
    dimension.secondValue = shared.GetPointer();
    EXPECT_NE(dimension.secondValue.Get(), shared.GetPointer());
    // The count stays at 1, so the dimension took no reference to the caller's value and later
    // changes to that value do not reach it.
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    dimension.secondValue = nullptr;
    EXPECT_EQ(dimension.secondValue.Get(), nullptr);
}
