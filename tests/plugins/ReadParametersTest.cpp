/*
 * These tests fix the text that the read parameter pages print and the rules by which one
 * parameter object is copied into another. The page tests set fields, run a print method while a
 * PrintedText object captures its output, and compare the captured calls with lines built by Line
 * and StandardLines. The copy tests fill a source through Change and then set CopyFrom, which
 * leaves some fields out, against the copy constructor, which takes the same fields over. The
 * factory test joins the two halves: an object made for a reader type must have the right class
 * and still carry the caller's general options.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/RkStep.h"
#include "model/options/RkReadParameters.h"
#include "model/options/RkReadPrcParameters.h"
#include "support/PrintedText.h"

namespace {

using Strings = std::vector<std::string>;

// Pads the label to 30 columns before the colon: "Solids" has 6 characters and so gets 24 spaces.
// The label must not exceed 30 characters, because the subtraction is unsigned and would wrap to a
// huge count.
std::string Line(const std::string& label, const std::string& value) {
    return label + std::string(30 - label.size(), ' ') + ": " + value + "\n";
}

// The capture object has to exist before the print call. Each element of the result is the text of
// one print call, so the comparisons also fix how the output is divided into calls.
Strings StandardPage(const RkReadParameters& parameters) {
    palvex::test::PrintedText printed;
    parameters.PrintStandardReadOptions(false, false, false, false, false);
    return printed.TakeCalls();
}

// The eight option lines of the standard page, in order.
Strings StandardLines(const char* solids, const char* surfaces, const char* wireframes, const char* pmi) {
    // Only the four geometry and PMI values vary between the tests. The other four are fixed here,
    // so a test that changes hidden objects, references, the active filter or attributes can't use
    // this helper.
    return {"\n",
            "---- Standard read options                 ------------------------\n",
            "\n",
            Line("Solids", solids),
            Line("Surfaces", surfaces),
            Line("Wireframes", wireframes),
            Line("3D PMI", pmi),
            Line("Hidden objects", "No"),
            Line("Construction & References", "Yes"),
            Line("Active Filter", "No"),
            Line("Attributes", "Yes")};
}

}  // namespace

TEST(ReadParametersPages, DefaultsPrintTheirStandardGeneralAndAssemblyPages) {
    RkReadParameters parameters;
    EXPECT_EQ(StandardPage(parameters), StandardLines("Yes", "Yes", "Yes", "Yes"));

    palvex::test::PrintedText printed;
    parameters.PrintGeneralReadOptions(true, true, true, true);
    EXPECT_EQ(printed.TakeCalls(), (Strings{"---- General read options                  ------------------------\n",
                                            "\n", Line("Reading Mode", "Brep")}));
    parameters.Tessellation.ReadMode = 2;
    parameters.PrintGeneralReadOptions(false, false, false, false);
    EXPECT_EQ(printed.TakeCalls().back(), Line("Reading Mode", "Tessellation"));
    // This must still print Brep. A plain unsigned test such as "2 or more" would take the value
    // for tessellation.
    parameters.Tessellation.ReadMode = 0xFFFFFFFF;  // -1 as a signed number
    parameters.PrintGeneralReadOptions(false, false, false, false);
    EXPECT_EQ(printed.TakeCalls().back(), Line("Reading Mode", "Brep"));

    parameters.PrintAssemblyReadOptions(false, false, false, false);
    EXPECT_EQ(printed.TakeCalls(), (Strings{"\n", "---- General assembly read options         ------------------------\n",
                                            "\n", Line("Load product structure only", "No")}));
    // The printed line is the inverse of the field: LoadGeometry 0 means that only the structure
    // is loaded, so the answer is "Yes".
    parameters.AssemblyOptions.LoadGeometry = 0;
    parameters.PrintAssemblyReadOptions(false, false, true, false);
    const Strings lines = printed.TakeCalls();
    // The third argument lengthens the page from four lines to eight. The size is asserted first
    // because the indexes 3 and 7 below would otherwise run past a shorter page.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], Line("Load product structure only", "Yes"));
    EXPECT_EQ(lines[7], Line("Search in other DDNAME", "Yes"));
}

TEST(ReadParametersPages, TheFilterDecidesTheKindsItLists) {
    RkReadParameters parameters;
    // With FilterExcludes at its default, these two types together turn the Wireframes line to
    // "No" and leave the other kinds alone.
    parameters.StandardOptions.FilteredTypes.Append(1000052);
    parameters.StandardOptions.FilteredTypes.Append(1000601);
    EXPECT_EQ(StandardPage(parameters), StandardLines("Yes", "Yes", "No", "Yes"));
    // The list still holds both types, yet every kind is back to "Yes": with 0 here the listed
    // types no longer take a kind off the page.
    parameters.StandardOptions.FilterExcludes = 0;
    EXPECT_EQ(StandardPage(parameters), StandardLines("Yes", "Yes", "Yes", "Yes"));
    // Excluding again, now with four listed types and PMI3D set, turns the remaining three lines
    // to "No" as well. Wireframes stays "No" because the first two types were never removed.
    parameters.StandardOptions.FilterExcludes = 1;
    parameters.StandardOptions.FilteredTypes.Append(1000025);
    parameters.StandardOptions.FilteredTypes.Append(1000053);
    parameters.StandardOptions.PMI3D = 1;
    EXPECT_EQ(StandardPage(parameters), StandardLines("No", "No", "No", "No"));
}

namespace {

// A source with every field away from its default.
void Change(RkReadParameters& source, std::uint32_t version) {
    StandardReadOptions& options = source.StandardOptions;
    options.ResultMode = -2;
    options.FilteredTypes.Append(1000025);
    options.Attributes = 0;
    options.HiddenObjects = 1;
    options.Factor = 2.5;
    options.CallerReaderType = 17;
    source.Tessellation.ReadMode = 2;
    source.OptionBlock1.Value = 7;
    source.OptionBlock2[0] = 1;
    source.AssemblyOptions.LoadGeometry = 0;
    source.ParametersVersion = version;
    // The default target makes the list non-empty, so a copy that wrongly took it would show. It
    // also gives the copy constructor test an element 0 to fill.
    source.ReadTargets.Append(RkReadTarget());
}

}  // namespace

TEST(ReadParametersCopy, CopyFromAppliesTheVersionRuleAndNeverTheCallersOwnFields) {
    // The values sit on both sides of the rule. 6008 is the last version that holds the filter
    // group back and 6009 the first that lets it through; 0 also lets it through, while 1 shows
    // that other small numbers do not.
    for (const std::uint32_t version : {6008u, 6009u, 0u, 1u}) {
        SCOPED_TRACE(version);
        RkReadParameters source;
        Change(source, version);
        // A new target for each version, so a field that was not copied shows its default and not
        // a value left by the previous pass.
        RkReadParameters target;
        EXPECT_EQ(target.CopyFrom(source), 0);
        const bool filterCopied = version == 0 || version > 6008;
        // These five fields are copied whatever the version is, the version number itself
        // included.
        EXPECT_EQ(target.StandardOptions.ResultMode, -2);
        EXPECT_EQ(target.Tessellation.ReadMode, 2u);
        EXPECT_EQ(target.OptionBlock1.Value, 7u);
        EXPECT_EQ(target.OptionBlock2[0], 1u);
        EXPECT_EQ(target.ParametersVersion, version);
        EXPECT_EQ(target.StandardOptions.FilteredTypes.size, filterCopied ? 1u : 0u);
        EXPECT_EQ(target.StandardOptions.Attributes, filterCopied ? 0u : 1u);
        EXPECT_EQ(target.StandardOptions.HiddenObjects, filterCopied ? 1u : 0u);
        EXPECT_EQ(target.StandardOptions.Factor, filterCopied ? 2.5 : 1.0);
        // Even with versions 0 and 6009 these three keep the target's defaults: reader type 0,
        // LoadGeometry 1 and an empty target list.
        EXPECT_EQ(target.StandardOptions.CallerReaderType, 0u);
        EXPECT_EQ(target.AssemblyOptions.LoadGeometry, 1u);
        EXPECT_EQ(target.ReadTargets.size, 0u);
    }
}

TEST(ReadParametersCopy, TheCopyConstructorTakesEverythingAndSharesTheTargets) {
    RkReadParameters source;
    // Version 6008 is chosen because CopyFrom would hold back the filter and attributes for it.
    // The copy constructor takes them all the same, so it does not apply the version rule.
    Change(source, 6008);
    // There is no delete for this object: the target's counted pointer below becomes its owner.
    RkStep* const occurrence = new RkStep();
    source.ReadTargets[0].TargetOccurence = occurrence;
    AddSearchDirectory(source.AssemblyOptions.SearchOptions.SearchItems, RkString("/a/"), RkString("a"), true);
    {
        const RkReadParameters copy(source);
        EXPECT_EQ(copy.StandardOptions.CallerReaderType, 17u);
        EXPECT_EQ(copy.StandardOptions.Attributes, 0u);
        EXPECT_EQ(copy.StandardOptions.FilteredTypes.size, 1u);
        EXPECT_EQ(copy.AssemblyOptions.LoadGeometry, 0u);
        EXPECT_EQ(copy.AssemblyOptions.SearchOptions.SearchItems.size, 1u);
        EXPECT_EQ(copy.ParametersVersion, 6008u);
        ASSERT_EQ(copy.ReadTargets.size, 1u);
        EXPECT_EQ(copy.ReadTargets[0].TargetOccurence.GetPointer(), occurrence);
        // One reference belongs to the source's target and one to the copy's. The two lists are
        // therefore separate, but their elements point to the same step.
        EXPECT_EQ(occurrence->GetReferenceCount(), 2u);
    }
    // The copy has gone out of scope and given back its reference, which leaves only the source's.
    EXPECT_EQ(occurrence->GetReferenceCount(), 1u);
}

TEST(ReadParametersFactory, GivesThePrcClassForTypeTwentyFourAndTheGeneralOneElsewhere) {
    RkReadParameters caller;
    caller.StandardOptions.ResultMode = -2;
    // The factory returns a new object that the caller has to delete, hence the unique_ptr.
    const std::unique_ptr<RkReadParameters> general(MakeReadParametersForType(2, caller));
    // The general class answers 0, not the type 2 that was asked for.
    EXPECT_EQ(general->GetReaderType(), 0u);
    EXPECT_EQ(dynamic_cast<RkReadPrcParameters*>(general.get()), nullptr);
    EXPECT_EQ(general->StandardOptions.ResultMode, -2);

    const std::unique_ptr<RkReadParameters> made(MakeReadParametersForType(24, caller));
    auto* const prc = dynamic_cast<RkReadPrcParameters*>(made.get());
    ASSERT_NE(prc, nullptr);
    EXPECT_EQ(prc->GetReaderType(), 24u);
    EXPECT_EQ(prc->Flag1, 0u);
    EXPECT_EQ(prc->Flag2, 1u);
    EXPECT_EQ(prc->StandardOptions.ResultMode, -2);

    RkReadPrcParameters source;
    source.Flag1 = 1;
    source.Flag2 = 0;
    source.StandardOptions.ResultMode = 3;
    prc->CopyFrom(source);
    EXPECT_EQ(prc->Flag1, 1u);
    EXPECT_EQ(prc->Flag2, 0u);
    RkReadPrcParameters fresh;
    // A general source has no Flag1 or Flag2 to give, so both stay at their defaults of 0 and 1
    // while ResultMode is still taken over.
    fresh.CopyFrom(caller);
    EXPECT_EQ(fresh.Flag1, 0u);
    EXPECT_EQ(fresh.Flag2, 1u);
    EXPECT_EQ(fresh.StandardOptions.ResultMode, -2);
}

TEST(StandardReadOptions, SetFactorTakesZeroAsOne) {
    StandardReadOptions options;
    options.SetFactor(25.4);
    EXPECT_EQ(options.Factor, 25.4);
    // Zero replaces the earlier 25.4 with 1.0; it is not ignored. Other values are stored
    // unchanged, so exact comparison works.
    options.SetFactor(0.0);
    EXPECT_EQ(options.Factor, 1.0);
}
