/*
 * Builds sample product informations with fixed values, so that a test can write one, read it back
 * and compare it with a fresh sample. Each builder makes its reader class, has FillBase set the
 * part all classes share, then sets the fields of its own class, if it has any to set. The caller
 * owns the result, and each call makes a new object, so changing one sample does not touch
 * another. Values mostly differ within a sample, so two fields exchanged on the way show up in a
 * comparison.
 */
#pragma once
// One product information of each reader class, every own field away from
// its default, for the value and round-trip tables.

#include <memory>

#include "model/options/RkProductInformation3dxmlvek.h"
#include "model/options/RkProductInformationCatvek.h"
#include "model/options/RkProductInformationCgrvek.h"
#include "model/options/RkProductInformationCv5vek.h"
#include "model/options/RkProductInformationIdeasvek.h"
#include "model/options/RkProductInformationInvvek.h"
#include "model/options/RkProductInformationPdfvek.h"
#include "model/options/RkProductInformationProevek.h"
#include "model/options/RkProductInformationSdvek.h"
#include "model/options/RkProductInformationSlwvek.h"
#include "model/options/RkProductInformationStepvek.h"
#include "model/options/RkProductInformationUgvek.h"

namespace palvex::test {

// Takes the base class by reference, so every builder can pass its own type. The strings are
// appended, not replaced: a second call on the same object would leave four of them, while the
// other values would simply be set again.
inline void FillBase(RkProductInformation& information, const char16_t* fileName) {
    information.Strings().Append(RkString(u"first name"));
    information.Strings().Append(RkString(u"second name"));
    information.SetFileName(RkString(fileName));
    information.SetFileTime(1700000000u);
    information.SetFileSize(4096u);
    information.SetTolerancingStandard(RkString(u"ISO"));
}

// The key pair has one positive and one negative value, so a lost sign shows as well as an
// exchange.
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

// The second identifier block is the first one negated, so mixing up the two blocks, or dropping
// the signs, changes the result. The two flags beside the unit differ as well.
inline std::unique_ptr<RkProductInformationCv5vek> FilledCv5() {
    auto cv5 = std::make_unique<RkProductInformationCv5vek>();
    FillBase(*cv5, u"/models/part.model");
    cv5->FirstString = RkString(u"first");
    cv5->VersionMajor = 5;
    cv5->VersionMinor = 2;
    cv5->FirstIdentifierBlock = {1, 2, 3, 4};
    cv5->FirstIdentifierNumber = 9;
    cv5->ExtraNumber = 11;
    cv5->SecondIdentifierBlock = {-1, -2, -3, -4};
    cv5->SecondIdentifierNumber = 13;
    cv5->FirstFlag = false;
    cv5->UnitKnown = true;
    cv5->UnitValue = 1.0;
    cv5->SecondString = RkString(u"second");
    cv5->ThirdString = RkString(u"third");
    cv5->LastFlag = true;
    return cv5;
}

// The nested record holds 1 to 3 and 17, the outer values 21 to 23. The sets do not meet, so a
// misplaced number tells which level it came from.
inline std::unique_ptr<RkProductInformationIdeasvek> FilledIdeas() {
    auto ideas = std::make_unique<RkProductInformationIdeasvek>();
    FillBase(*ideas, u"/models/part.mf1");
    ideas->Additional.Name = RkString(u"ideas name");
    ideas->Additional.FirstNumber = 1;
    ideas->Additional.SecondNumber = 2;
    ideas->Additional.ThirdNumber = 3;
    ideas->Additional.Numbers.Append(17);
    ideas->FirstValue = 21;
    ideas->SecondValue = 22;
    ideas->ThirdValue = 23;
    return ideas;
}

// The first list and the identifier go in through the constructor, so they must be complete before
// the object is made; the second list is appended afterwards. The lists differ in length, two
// items against one, as well as in content.
inline std::unique_ptr<RkProductInformationInvvek> FilledInv() {
    RkgArray<std::int32_t> first;
    first.Append(3);
    first.Append(-4);
    const std::uint8_t identifier[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    auto inv = std::make_unique<RkProductInformationInvvek>(true, 8, identifier, first);
    FillBase(*inv, u"/models/part.ipt");
    inv->SecondList.Append(99);
    return inv;
}

inline std::unique_ptr<RkProductInformation3dxmlvek> Filled3dxml() {
    auto info = std::make_unique<RkProductInformation3dxmlvek>(314u);
    FillBase(*info, u"/models/part.3dxml");
    return info;
}

// Only the shared part is filled here; nothing is set on the class itself.
inline std::unique_ptr<RkProductInformationCgrvek> FilledCgr() {
    auto info = std::make_unique<RkProductInformationCgrvek>();
    FillBase(*info, u"/models/part.cgr");
    return info;
}

inline std::unique_ptr<RkProductInformationPdfvek> FilledPdf() {
    auto info = std::make_unique<RkProductInformationPdfvek>();
    FillBase(*info, u"/models/doc.pdf");
    info->FirstNumber = 1;
    info->SecondNumber = -2;
    info->ThirdNumber = 3;
    info->Text = RkString(u"Pdf Text");
    return info;
}

// The base name is not a piece of the file name, so a name worked out again from the path would
// not match the one stored.
inline std::unique_ptr<RkProductInformationProevek> FilledPro() {
    auto info = std::make_unique<RkProductInformationProevek>();
    FillBase(*info, u"/models/bracket.prt.5");
    info->Value1 = 0.02;
    info->UnitValue = 25.4;
    info->BaseName = RkString(u"streamed");
    info->FileKind = 1;
    return info;
}

// The four numbers go in by position, and being all different they reveal a changed argument
// order.
inline std::unique_ptr<RkProductInformationSdvek> FilledSd() {
    auto info = std::make_unique<RkProductInformationSdvek>(1, 2, 3, 4);
    FillBase(*info, u"/models/part.sd");
    return info;
}

inline std::unique_ptr<RkProductInformationSevek> FilledSe() {
    auto info = std::make_unique<RkProductInformationSevek>();
    FillBase(*info, u"/models/part.par");
    return info;
}

inline std::unique_ptr<RkProductInformationU3dvek> FilledU3d() {
    auto info = std::make_unique<RkProductInformationU3dvek>();
    FillBase(*info, u"/models/part.u3d");
    info->UnitValue = 2.5;
    return info;
}

inline std::unique_ptr<RkProductInformationStepvek> FilledStep() {
    auto info = std::make_unique<RkProductInformationStepvek>();
    FillBase(*info, u"/models/part.stp");
    info->UnitValue = 25.4;
    info->Value1 = 0.005;
    info->Number = -3;
    return info;
}

inline std::unique_ptr<RkProductInformationTopvek> FilledTop() {
    auto info = std::make_unique<RkProductInformationTopvek>(25.4);
    FillBase(*info, u"/models/part.top");
    return info;
}

inline std::unique_ptr<RkProductInformationXvlvek> FilledXvl() {
    auto info = std::make_unique<RkProductInformationXvlvek>();
    FillBase(*info, u"/models/part.xv3");
    info->Name = RkString(u"xvl name");
    return info;
}

inline std::unique_ptr<RkProductInformationUgvek> FilledUg() {
    auto info = std::make_unique<RkProductInformationUgvek>();
    FillBase(*info, u"/models/part.prt");
    info->Name1 = RkString(u"Part-A");
    info->Name2 = RkString(u"rev1");
    info->UnitValue = 25.4;
    info->Number = 7;
    return info;
}

// Covers a nested record together with a list of two entries, whose order a comparison can tell by
// their names.
inline std::unique_ptr<RkProductInformationSlwvek> FilledSlw() {
    auto info = std::make_unique<RkProductInformationSlwvek>();
    FillBase(*info, u"/models/part.sldprt");
    info->Additional.Text1 = RkString(u"t1");
    info->Additional.Text2 = RkString(u"t2");
    info->Additional.Number = 44;
    info->Additional.Text3 = RkString(u"t3");
    // 0xBEEF is 48879, above 32767, so passing it through a signed 16-bit type would turn it into
    // -16657.
    info->Additional.Code = 0xBEEF;
    RkSlwEntry first;
    first.Name = RkString(u"a");
    first.Value = 5;
    // Set on the first entry only, so the list holds one entry with a second value given and one
    // without.
    first.SetSecondValue(8);
    RkSlwEntry second;
    second.Name = RkString(u"b");
    second.Value = 6;
    info->Entries.Append(first);
    info->Entries.Append(second);
    return info;
}

}  // namespace palvex::test
