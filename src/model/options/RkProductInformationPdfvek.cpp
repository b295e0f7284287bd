#include "model/options/RkProductInformationPdfvek.h"

#include "model/RkProductInformationGeneric.h"
#include "model/options/ProductInformationRules.h"
#include "serialization/core/ProductInformationStreaming.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkSerialization.h"

RkProductInformationPdfvek::RkProductInformationPdfvek(const RkProductInformationPdfvek& other) = default;

RkProductInformationPdfvek::~RkProductInformationPdfvek() = default;

std::uint32_t RkProductInformationPdfvek::Serialize(RkSerialization& stream, const ProductStatusRecord& status) const {
    std::uint32_t result = RkProductInformation::Serialize(stream, status);
    if (stream.GetVersion() < palvex::detail::kProductInformationClassVersion) {
        return result;
    }
    stream.WriteInteger(FirstNumber);
    stream.WriteInteger(SecondNumber);
    stream.WriteInteger(ThirdNumber);
    return stream.WriteString(Text);
}

std::uint32_t RkProductInformationPdfvek::Deserialize(RkDeserialization& stream, ProductStatusRecord& status) {
    using namespace palvex::detail;
    return RkProductInformation::Deserialize(stream, status) != 0 && ReadProductInteger(stream, FirstNumber) != 0 &&
                   ReadProductInteger(stream, SecondNumber) != 0 && ReadProductInteger(stream, ThirdNumber) != 0 &&
                   ReadProductString(stream, Text) != 0
               ? 1
               : 0;
}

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

bool RkProductInformationPdfvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const pdf = palvex::detail::SameReaderAs(*this, other);
    return pdf != nullptr && SecondNumber == pdf->SecondNumber && ThirdNumber == pdf->ThirdNumber &&
           FirstNumber == pdf->FirstNumber && palvex::detail::SameTextNoCase(Text, pdf->Text);
}

void RkProductInformationPdfvek::CopyFromGeneric(const RkProductInformationGeneric& generic) {
    Strings() = generic.Strings();
    SetFileNameAndStat(*generic.GetFileName());
}
