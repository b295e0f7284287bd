/*
 * Holds three numbers and a text that serve only to tell reads apart, and refuses every value
 * query. Names and file name arrive through CopyFromGeneric, since CopyFromRecord takes nothing
 * and still reports 0.
 */
#include "model/options/RkProductInformationPdfvek.h"

#include "model/options/RkProductInformationGeneric.h"
#include "model/options/ProductInformationRules.h"

// Defaulted, so Clone carries all four fields, and a field added later is copied too.
RkProductInformationPdfvek::RkProductInformationPdfvek(const RkProductInformationPdfvek& other) = default;

RkProductInformationPdfvek::~RkProductInformationPdfvek() = default;

RkProductInformation* RkProductInformationPdfvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationPdfvek::GetValue(std::uint16_t, RkString&) const { return false; }

bool RkProductInformationPdfvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationPdfvek::GetValue(std::uint16_t, double&) const { return false; }

bool RkProductInformationPdfvek::HasValue(std::uint16_t) const { return false; }

std::uint16_t RkProductInformationPdfvek::GetValueFlags() const { return 0; }

bool RkProductInformationPdfvek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationPdfvek::GetDefaultValue(std::uint16_t, double&) const { return false; }

std::uint32_t RkProductInformationPdfvek::ModellerType() const { return 32; }

std::uint32_t RkProductInformationPdfvek::CopyFromRecord(const RkOldProductInformation&) { return 0; }

// The numbers are compared before the text, so the case-insensitive comparison runs only when all
// three agree.
bool RkProductInformationPdfvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const pdf = palvex::detail::SameReaderAs(*this, other);
    return pdf != nullptr && SecondNumber == pdf->SecondNumber && ThirdNumber == pdf->ThirdNumber &&
           FirstNumber == pdf->FirstNumber && palvex::detail::SameTextNoCase(Text, pdf->Text);
}

// Leaves the three numbers and the text as they are, so the caller sets those separately. The
// generic's values and flags are not taken over, which fits a class that answers no codes.
void RkProductInformationPdfvek::CopyFromGeneric(const RkProductInformationGeneric& generic) {
    Strings() = generic.Strings();
    SetFileNameAndStat(*generic.GetFileName());
}
