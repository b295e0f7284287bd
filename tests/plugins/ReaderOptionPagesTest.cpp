#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "plugins/options/RkProductInformationCv5vek.h"
#include "plugins/options/RkReadCv5Parameters.h"
#include "plugins/options/RkReadIdeasParameters.h"
#include "plugins/readers/RkReadParameters.h"
#include "serialization/RkReadPrcParameters.h"
#include "support/PrintedText.h"

namespace {

using Strings = std::vector<std::string>;

struct FactoryRow {
    std::uint32_t type;
    const std::type_info& expected;
};

TEST(ReaderParameters, TheFactoryMakesEachReaderTypesOwnClass) {
    const FactoryRow rows[] = {
        {3, typeid(RkReadCv5Parameters)},
        {19, typeid(RkReadIdeasParameters)},
        {24, typeid(RkReadPrcParameters)},
        {2, typeid(RkReadParameters)},
    };
    const RkReadParameters caller;
    for (const FactoryRow& row : rows) {
        SCOPED_TRACE(row.type);
        const std::unique_ptr<RkReadParameters> made(MakeReadParametersForType(row.type, caller));
        EXPECT_EQ(typeid(*made), row.expected);
        if (row.expected != typeid(RkReadParameters)) {
            EXPECT_EQ(made->GetReaderType(), row.type);
        }
    }
}

// Every copy takes the general part, whatever the source.
template <class T, class Source>
void CopyWithGeneralPart(T& target, const Source& source) {
    target.CopyFrom(source);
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
    CopyWithGeneralPart(cv5, ideas);
    EXPECT_EQ(cv5.OptionValue, 5u);
    EXPECT_TRUE(cv5.OptionFlag);
    EXPECT_EQ(cv5.OptionText, RkString(u"kept"));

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
    CopyWithGeneralPart(otherIdeas, cv5);
    EXPECT_TRUE(otherIdeas.Flag1);
    EXPECT_FALSE(otherIdeas.Flag2);
    CopyWithGeneralPart(otherIdeas, ideas);
    EXPECT_FALSE(otherIdeas.Flag1);
    EXPECT_TRUE(otherIdeas.Flag2);
}

Strings Cv5Page(const RkProductInformationCv5vek& information) {
    palvex::test::PrintedText printed;
    information.PrintOptions();
    return printed.TakeCalls();
}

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
    cv5.SetTolerancingStandard(RkString(u"undef"));
    cv5.UnitKnown = false;
    EXPECT_EQ(Cv5Page(cv5), (Strings{"Tolerancing standard    : undef\n"}));
    cv5.SetTolerancingStandard(RkString(u"UNDEF"));
    EXPECT_EQ(Cv5Page(cv5), Strings{});
    cv5.SetTolerancingStandard(RkString());
    EXPECT_EQ(Cv5Page(cv5), (Strings{"Tolerancing standard    : \n"}));
}

}  // namespace
