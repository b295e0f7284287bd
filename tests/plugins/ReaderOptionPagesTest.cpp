/*
 * The tests here cover the parameter classes of the single reader types: which class the factory
 * makes, what CopyFrom takes over and what the option pages print. The copy tests rest on one
 * rule, that the general options always come across while a class's own options come only from a
 * source of the same reader type, with a narrower set for PDF. The page tests capture the printed
 * calls and compare them with the standard section, printed separately by StandardSection, plus
 * the lines that the class adds. The last test does the same for the product information of one
 * reader, whose lines depend on whether its unit is known.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "model/options/RkProductInformationCv5vek.h"
#include "model/options/RkReadCv5Parameters.h"
#include "model/options/RkProductInformationProevek.h"
#include "model/options/RkProductInformationSdvek.h"
#include "model/options/RkProductInformationSlwvek.h"
#include "model/options/RkProductInformationUgvek.h"
#include "model/options/RkReadDxfParameters.h"
#include "model/options/RkReadIdeasParameters.h"
#include "model/options/RkReadPdfParameters.h"
#include "model/options/RkReadWrlParameters.h"
#include "model/options/RkReadParameters.h"
#include "model/options/RkReadPrcParameters.h"
#include "support/PrintedText.h"
#include "support/DynamicType.h"

namespace {

using Strings = std::vector<std::string>;

// Holding type_info by reference is fine here, since the objects that typeid yields live until the
// program ends.
struct FactoryRow {
    std::uint32_t type;
    const std::type_info& expected;
};

TEST(ReaderParameters, TheFactoryMakesEachReaderTypesOwnClass) {
    const FactoryRow rows[] = {
        {3, typeid(RkReadCv5Parameters)},   {5, typeid(RkReadUgParameters)},
        {12, typeid(RkReadSTLParameters)},  {13, typeid(RkReadWrlParameters)},
        {14, typeid(RkReadDxfParameters)},  {16, typeid(RkReadProParameters)},
        {19, typeid(RkReadIdeasParameters)}, {20, typeid(RkReadJtParameters)},
        {22, typeid(RkReadSlwParameters)},
        {32, typeid(RkReadPdfParameters)},  {33, typeid(RkReadU3DParameters)},
        {34, typeid(RkReadIfcParameters)},
        {24, typeid(RkReadPrcParameters)},
        {2, typeid(RkReadParameters)},
    };
    const RkReadParameters caller;
    for (const FactoryRow& row : rows) {
        SCOPED_TRACE(row.type);
        const std::unique_ptr<RkReadParameters> made(MakeReadParametersForType(row.type, caller));
        // The dynamic type is compared for equality, so a class derived from the expected one
        // would fail too, which a dynamic_cast would let pass.
        EXPECT_EQ(palvex::test::DynamicType(*made), row.expected);
        // Only the row for type 2 is left out. It gets the general class, which does not report
        // the type it was made for.
        if (row.expected != typeid(RkReadParameters)) {
            EXPECT_EQ(made->GetReaderType(), row.type);
        }
    }
}

// Every copy takes the general part, whatever the source.
template <class T, class Source>
void CopyWithGeneralPart(T& target, const Source& source) {
    target.CopyFrom(source);
    // This proves a copy only if the two values differed beforehand, as they do when cv5 goes from
    // 2 to 4 below. Where neither side sets ResultMode it holds trivially.
    EXPECT_EQ(target.StandardOptions.ResultMode, source.StandardOptions.ResultMode);
}

TEST(ReaderParameters, CopyFromTakesOwnOptionsOnlyFromTheSameReaderType) {
    RkReadCv5Parameters cv5;
    cv5.OptionValue = 5;
    cv5.OptionFlag = true;
    cv5.OptionText = RkString(u"kept");
    RkReadIdeasParameters ideas;
    ideas.StandardOptions.ResultMode = 3;
    ideas.Flag1 = false;
    RkReadJtParameters jt;
    jt.StandardOptions.ResultMode = 2;
    // The casts give both pointers the same base type, which the initialiser list needs. CopyFrom
    // then sees just a base reference and must find out the source's reader type at run time.
    for (const RkReadParameters* other : {static_cast<const RkReadParameters*>(&ideas),
                                          static_cast<const RkReadParameters*>(&jt)}) {
        cv5.CopyFrom(*other);
        // ResultMode becomes 3 and then 2, while the three own options outlast both copies.
        EXPECT_EQ(cv5.StandardOptions.ResultMode, other->StandardOptions.ResultMode);
        EXPECT_EQ(cv5.OptionValue, 5u);
        EXPECT_TRUE(cv5.OptionFlag);
        EXPECT_EQ(cv5.OptionText, RkString(u"kept"));
    }

    // OptionFlag is left at its default on purpose. The target's flag goes from true to false,
    // which shows that the value is overwritten and not merged with the old one.
    RkReadCv5Parameters source;
    source.OptionValue = 9;
    source.OptionText = RkString(u"taken");
    source.StandardOptions.ResultMode = 4;
    CopyWithGeneralPart(cv5, source);
    EXPECT_EQ(cv5.OptionValue, 9u);
    EXPECT_FALSE(cv5.OptionFlag);
    EXPECT_EQ(cv5.OptionText, RkString(u"taken"));

    RkReadIdeasParameters otherIdeas;
    otherIdeas.Flag2 = false;
    // The source is of another type, so Flag1 keeps its default true and Flag2 the false set
    // above. The next copy comes from the same type and swaps both values.
    CopyWithGeneralPart(otherIdeas, cv5);
    EXPECT_TRUE(otherIdeas.Flag1);
    EXPECT_FALSE(otherIdeas.Flag2);
    CopyWithGeneralPart(otherIdeas, ideas);
    EXPECT_FALSE(otherIdeas.Flag1);
    EXPECT_TRUE(otherIdeas.Flag2);
}

TEST(ReaderParameters, OwnOptionsStayWhenTheSourceIsOfAnotherType) {
    RkReadJtParameters jt;
    jt.DetailLevel = 2;
    jt.Flag = true;
    jt.Factor = 0.5f;
    RkReadIfcParameters ifc;
    ifc.StandardOptions.ResultMode = 6;
    CopyWithGeneralPart(jt, ifc);
    EXPECT_EQ(jt.DetailLevel, 2u);
    EXPECT_TRUE(jt.Flag);
    EXPECT_FLOAT_EQ(jt.Factor, 0.5f);

    RkReadProParameters pro;
    // Collecting the flags and numbers as 64-bit values lets one comparison check all six
    // defaults. Flag2 and Flag3 are the two that start as true.
    EXPECT_EQ((std::vector<std::uint64_t>{pro.Flag1, pro.Number1, pro.Value64, pro.Flag2, pro.Flag3, pro.Flag4}),
              (std::vector<std::uint64_t>{0, 0, 0, 1, 1, 0}));
    // This object serves twice: as a foreign source for pro, and further down as a source of the
    // same type for ug.
    RkReadUgParameters ugSource;
    ugSource.Names.Append(RkString(u"from ug"));
    pro.Flag1 = true;
    CopyWithGeneralPart(pro, ugSource);
    EXPECT_TRUE(pro.Flag1);

    RkReadSlwParameters slw;
    slw.Flag1 = true;
    slw.Text = RkString(u"slw");
    CopyWithGeneralPart(slw, RkReadProParameters());
    EXPECT_TRUE(slw.Flag1);
    EXPECT_EQ(slw.Text, RkString(u"slw"));
    // A default source of the same type resets the flag, so copying defaults is not treated as
    // having nothing to copy.
    CopyWithGeneralPart(slw, RkReadSlwParameters());
    EXPECT_FALSE(slw.Flag1);

    RkReadWrlParameters wrl;
    wrl.DetailLevel = 1;
    CopyWithGeneralPart(wrl, RkReadSTLParameters());
    EXPECT_EQ(wrl.DetailLevel, 1u);

    RkReadUgParameters ug;
    ug.Names.Append(RkString(u"own"));
    ug.Names.Append(RkString(u"second"));
    CopyWithGeneralPart(ug, ugSource);
    // The list is replaced, not extended: two names become the single one of the source. The size
    // is asserted before element 0 is read.
    ASSERT_EQ(ug.Names.size, 1u);
    EXPECT_EQ(ug.Names[0], RkString(u"from ug"));
    // A foreign source does not empty the list either.
    CopyWithGeneralPart(ug, RkReadCv5Parameters());
    EXPECT_EQ(ug.Names.size, 1u);
}

// Being of the same reader type is not enough for PDF: Datum comes across, but OptionValue keeps 8
// although the source holds 99. For DXF both name lists are taken, so an empty source clears them.
TEST(ReaderParameters, PdfAndDxfCopyOnlyTheirCopiedOptions) {
    RkReadPdfParameters pdf;
    pdf.SecondFlag = false;
    pdf.ThirdFlag = true;
    pdf.OptionValue = 8;
    RkReadPdfParameters source;
    source.Datum = true;
    source.OptionValue = 99;
    pdf.CopyFrom(source);
    EXPECT_TRUE(pdf.Datum);
    EXPECT_FALSE(pdf.SecondFlag);
    EXPECT_TRUE(pdf.ThirdFlag);
    EXPECT_EQ(pdf.OptionValue, 8u);

    RkReadDxfParameters dxf;
    dxf.FirstNames.Append(RkString(u"a"));
    dxf.SecondNames.Append(RkString(u"b"));
    dxf.CopyFrom(RkReadDxfParameters());
    EXPECT_EQ(dxf.FirstNames.size, 0u);
    EXPECT_EQ(dxf.SecondNames.size, 0u);
}

TEST(ReaderParameters, APdfFastCheckStartsAsTheDefaultRecord) {
    const RkPDFInfoFastCheck check;
    EXPECT_EQ(check.Status, RkInfoFastCheck::kNotChecked);
    EXPECT_EQ(check.Details.size, 0u);
    EXPECT_TRUE(check.Payload.IsNull());
    EXPECT_TRUE(check.FilePath.IsEmpty());
    EXPECT_EQ(check.Value, 0u);
}

// The parameter keeps its own class here, so PrintOptions is looked up in that class. Each call
// uses a new capture object and returns just the one page.
template <class T>
Strings PageOf(const T& parameters) {
    palvex::test::PrintedText printed;
    parameters.PrintOptions();
    return printed.TakeCalls();
}

// Only the first argument is true. This is the form of the section that the pages of several
// readers contain, so the expected text comes from the same object and follows its settings.
Strings StandardSection(const RkReadParameters& parameters) {
    palvex::test::PrintedText printed;
    parameters.PrintStandardReadOptions(true, false, false, false, false);
    return printed.TakeCalls();
}

// The first list is taken by value, so the caller's list stays as it was.
Strings Joined(Strings first, const Strings& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(ReaderOptionPages, DetailLevelsFollowTheStandardSection) {
    struct Row {
        std::uint32_t level;
        const char* text;
    };
    // Level 7 has no name. The line is still printed, with nothing between the colon and the line
    // break.
    const Row rows[] = {{0, "High"}, {1, "Medium"}, {2, "Low"}, {7, ""}};
    for (const Row& row : rows) {
        RkReadJtParameters jt;
        jt.DetailLevel = row.level;
        const Strings line{std::string("Detail level            : ") + row.text + "\n"};
        // The comparison covers the whole page, so the detail line must come last and nothing else
        // may be added.
        EXPECT_EQ(PageOf(jt), Joined(StandardSection(jt), line));
        RkReadWrlParameters wrl;
        wrl.DetailLevel = row.level;
        EXPECT_EQ(PageOf(wrl), Joined(StandardSection(wrl), line));
    }
}

TEST(ReaderOptionPages, PdfShowsTheDisplayLineOnlyWithTheDatum) {
    RkReadPdfParameters pdf;
    Strings page = PageOf(pdf);
    // The lambda refers to the page variable itself, so each new assignment to it below is what
    // the next search looks at.
    const auto has = [&page](const std::string& line) {
        return std::find(page.begin(), page.end(), line) != page.end();
    };
    EXPECT_TRUE(has("---- Specific read options                 ------------------------\n"));
    EXPECT_TRUE(has("Datum                         : No\n"));
    EXPECT_FALSE(has("Display visible datum         : No\n"));
    // Datum switches the display line on, and DisplaySetting then decides its answer. At its
    // default the line reads "No", and it turns to "Yes" with 1.
    pdf.Datum = true;
    page = PageOf(pdf);
    EXPECT_TRUE(has("Datum                         : Yes\n"));
    EXPECT_TRUE(has("Display visible datum         : No\n"));
    pdf.DisplaySetting = 1;
    page = PageOf(pdf);
    EXPECT_TRUE(has("Display visible datum         : Yes\n"));
}

TEST(ReaderOptionPages, UgDrawingLineIsYesOnlyForOne) {
    // The value 2 shows that the setting is not read as true or false: it prints "No" just like 0.
    for (std::uint32_t drawing : {0u, 1u, 2u}) {
        RkReadUgParameters ug;
        ug.StandardOptions.DrawingReading = drawing;
        const Strings page = PageOf(ug);
        // Calling back() on an empty vector is undefined, so an empty page has to stop the test
        // here.
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(page.back(), std::string("Drawing reading               : ") + (drawing == 1 ? "Yes" : "No") + "\n");
    }
}

TEST(ReaderOptionPages, DxfPrintsNothingAndIfcTheStandardSection) {
    const RkReadDxfParameters dxf;
    EXPECT_EQ(PageOf(dxf), Strings{});
    const RkReadIfcParameters ifc;
    EXPECT_EQ(PageOf(ifc), StandardSection(ifc));
}

Strings Cv5Page(const RkProductInformationCv5vek& information) {
    palvex::test::PrintedText printed;
    information.PrintOptions();
    return printed.TakeCalls();
}

// Two conditions act independently. The unit decides on the two dimension lines and the closing
// blank line, the standard on its own line, so with no unit and the text "UNDEF" the page is
// empty.
TEST(ReaderOptionPages, Cv5PrintsDimensionsWhileTheUnitIsKnown) {
    RkProductInformationCv5vek cv5;
    cv5.UnitKnown = true;
    cv5.UnitValue = 1.0;
    cv5.SetTolerancingStandard(RkString(u"ISO"));
    EXPECT_EQ(Cv5Page(cv5), (Strings{"Model dimension         : 100000.000000\n",
                                     "3d granularity          : 0.001000\n",
                                     "Tolerancing standard    : ISO\n", "\n"}));
    cv5.SetTolerancingStandard(RkString(u"UNDEF"));
    EXPECT_EQ(Cv5Page(cv5),
              (Strings{"Model dimension         : 100000.000000\n", "3d granularity          : 0.001000\n", "\n"}));
    // The special text is matched with its case: "undef" in small letters counts as an ordinary
    // name and is printed.
    cv5.SetTolerancingStandard(RkString(u"undef"));
    cv5.UnitKnown = false;
    EXPECT_EQ(Cv5Page(cv5), (Strings{"Tolerancing standard    : undef\n"}));
    cv5.SetTolerancingStandard(RkString(u"UNDEF"));
    EXPECT_EQ(Cv5Page(cv5), Strings{});
    // An empty standard is not the same as "UNDEF": the line appears with nothing after the colon.
    cv5.SetTolerancingStandard(RkString());
    EXPECT_EQ(Cv5Page(cv5), (Strings{"Tolerancing standard    : \n"}));
}

}  // namespace
