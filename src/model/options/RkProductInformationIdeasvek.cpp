/*
 * Answers measure queries from one constant table shared by all objects, so the fields of an
 * object never influence GetValue. Those fields matter for copying, for IsCompatibleWith and for
 * Compare, and each of these looks at its own subset of them. The additional information is
 * embedded in the product information and lives exactly as long as it does.
 */
#include "model/options/RkProductInformationIdeasvek.h"

#include "model/options/ProductInformationRules.h"
#include "rkgeom/core/RkgCountedObject.h"

namespace {

constexpr std::uint32_t kIdeasReaderType = 19;
constexpr std::uint16_t kStoredCodes = 1 | 4;
// One entry per code in the order 1, 2, 4, 8, 16, 32, so code 4 belongs to the third entry,
// 1000.0.
constexpr double kIdeasMeasures[6] = {1e-5, 1e-5, 1000.0, 1.0, 1e-7, 10000.0};

}  // namespace

RkReaderIdeasAdditionalInfo::RkReaderIdeasAdditionalInfo(const RkString& name, std::uint32_t first,
                                                         std::uint32_t second, std::uint32_t third)
    : Name(name), FirstNumber(first), SecondNumber(second), ThirdNumber(third) {}

// Written out because SecondObjects is deliberately left to its default; a new field that copies
// must keep has to be listed here.
RkReaderIdeasAdditionalInfo::RkReaderIdeasAdditionalInfo(const RkReaderIdeasAdditionalInfo& other)
    : RkOldReaderSpecificAdditionalInfo(other),
      Name(other.Name),
      FirstNumber(other.FirstNumber),
      SecondNumber(other.SecondNumber),
      ThirdNumber(other.ThirdNumber),
      Numbers(other.Numbers),
      FirstObjects(other.FirstObjects) {}

RkReaderIdeasAdditionalInfo::~RkReaderIdeasAdditionalInfo() = default;

RkProductInformationIdeasvek::RkProductInformationIdeasvek() { SetFileName(RkString(u"")); }

// Clone depends on this list. A field left out takes its default initialiser, as Generic does.
RkProductInformationIdeasvek::RkProductInformationIdeasvek(const RkProductInformationIdeasvek& other)
    : RkProductInformation(other),
      Additional(other.Additional),
      FirstValue(other.FirstValue),
      SecondValue(other.SecondValue),
      ThirdValue(other.ThirdValue) {}

RkProductInformationIdeasvek::~RkProductInformationIdeasvek() = default;

RkProductInformation* RkProductInformationIdeasvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationIdeasvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationIdeasvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationIdeasvek::GetValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kIdeasMeasures, kStoredCodes, code, out);
}

// Requires every bit of the code to be stored: 5 passes, while 3 fails because 3 & 5 is 1. Zero
// needs its own test, since 0 & 5 == 0 would otherwise count as a match. The file name code 128 is
// false here, but the text overload of GetValue does not consult this method.
bool RkProductInformationIdeasvek::HasValue(std::uint16_t code) const {
    return code != 0 && (code & kStoredCodes) == code;
}

std::uint16_t RkProductInformationIdeasvek::GetValueFlags() const { return kStoredCodes; }

bool RkProductInformationIdeasvek::GetDefaultValue(std::uint16_t code, std::uint16_t& out) const {
    return GetValue(code, out);
}

bool RkProductInformationIdeasvek::GetDefaultValue(std::uint16_t code, double& out) const {
    // The mask 63 is 1 | 2 | 4 | 8 | 16 | 32 and admits all six table entries, where GetValue
    // passes only the stored codes.
    return palvex::detail::FixedMeasure(kIdeasMeasures, 63, code, out);
}

std::uint32_t RkProductInformationIdeasvek::ModellerType() const { return kIdeasReaderType; }

std::uint32_t RkProductInformationIdeasvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

bool RkProductInformationIdeasvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    // Null when the other object does not qualify, so this test must stay first in the condition
    // below.
    const auto* const ideas = palvex::detail::SameReaderAs(*this, other);
    // Leaves the top bit of FirstValue out of the comparison: 0x00000005 and 0x80000005 count as
    // equal. The casts to unsigned keep the masking free of sign concerns.
    constexpr std::uint32_t kLow31 = 0x7FFFFFFFu;
    return ideas != nullptr && SecondValue == ideas->SecondValue && ThirdValue == ideas->ThirdValue &&
           Additional.SecondNumber == ideas->Additional.SecondNumber &&
           (static_cast<std::uint32_t>(FirstValue) & kLow31) == (static_cast<std::uint32_t>(ideas->FirstValue) & kLow31);
}

// The pointer refers to a member, so the caller must not delete it or use it after this object is
// gone.
RkOldReaderSpecificAdditionalInfo* RkProductInformationIdeasvek::OldReaderSpecificAdditionalInfo() const {
    return &Additional;
}

// A result of 0 does not mean equal objects: FirstValue and ThirdValue take no part, and against
// another type only the base order counts.
std::int32_t RkProductInformationIdeasvek::Compare(const RkProductInformation& other) const {
    const std::int32_t base = RkProductInformation::Compare(other);
    const auto* const ideas = dynamic_cast<const RkProductInformationIdeasvek*>(&other);
    if (base != 0 || ideas == nullptr) {
        return base;
    }
    const std::int32_t second = palvex::detail::Order(SecondValue, ideas->SecondValue);
    if (second != 0) {
        return second;
    }
    // The casts make the default 0xFFFFFFFF enter the comparison as -1 and not as the largest
    // number, unlike SecondValue, which is compared unsigned.
    return palvex::detail::Order(static_cast<std::int32_t>(Additional.SecondNumber),
                                 static_cast<std::int32_t>(ideas->Additional.SecondNumber));
}
