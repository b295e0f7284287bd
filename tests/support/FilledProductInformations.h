#pragma once
// One product information of each reader class, every own field away from
// its default, for the value and round-trip tables.

#include <memory>

#include "plugins/options/RkProductInformationCatvek.h"

namespace palvex::test {

inline void FillBase(RkProductInformation& information, const char16_t* fileName) {
    information.Strings().Append(RkString(u"first name"));
    information.Strings().Append(RkString(u"second name"));
    information.SetFileName(RkString(fileName));
    information.SetFileTime(1700000000u);
    information.SetFileSize(4096u);
    information.SetTolerancingStandard(RkString(u"ISO"));
}

inline std::unique_ptr<RkProductInformationCatvek> FilledCat() {
    auto cat = std::make_unique<RkProductInformationCatvek>();
    FillBase(*cat, u"/models/part.CATPart");
    cat->FirstNumber = 12;
    cat->SecondNumber = 3;
    cat->FirstKey = 77;
    cat->SecondKey = -5;
    cat->SourceStrings = {RkString(u"s1"), RkString(u"s2"), RkString(u"s3"),
                          RkString(u"s4"), RkString(u"s5"), RkString(u"s6")};
    cat->Measures = {0.01, 2e-6, 25.4, 2.0, 0.005, 5000.0};
    return cat;
}

}  // namespace palvex::test
