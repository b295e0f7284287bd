/*
 * Combines a constant table of measures, of which only code 4 counts as stored, with per-object
 * data that identifies a read. That data plays no part in the value queries; it decides whether
 * two objects are compatible, and there every copied field of this class must match. Exchange with
 * the old record goes through shared helpers in both directions.
 */
#include "model/options/RkProductInformationInvvek.h"

#include <cstring>

#include "model/options/ProductInformationRules.h"

namespace {

constexpr std::uint32_t kInvReaderType = 30;
constexpr std::uint16_t kStoredCodes = 4;
// Ordered by code from 1 to 32, which makes 10.0 the entry of code 4.
constexpr double kInvMeasures[6] = {0.001, 0.001, 10.0, 1.0, 1e-5, 10000.0};

// Order counts, so {1, 2} and {2, 1} differ, and two empty lists are the same. The size test comes
// first because the loop indexes both lists up to a.size.
bool SameList(const RkgArray<std::int32_t>& a, const RkgArray<std::int32_t>& b) {
    if (a.size != b.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.size; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

RkProductInformationInvvek::RkProductInformationInvvek() = default;

RkProductInformationInvvek::RkProductInformationInvvek(bool flag, std::int32_t number,
                                                       const std::uint8_t (&identifier)[16],
                                                       const RkgArray<std::int32_t>& firstList)
    : Flag(flag), Number(number), FirstList(firstList) {
    // The parameter is a reference to an array, so sizeof yields the full 16 bytes, which fill the
    // four 32-bit elements exactly; with a pointer parameter it would yield the pointer's size.
    // The bytes keep their order in memory, so the element values depend on the machine's byte
    // order.
    std::memcpy(Identifier.data(), identifier, sizeof(identifier));
}

RkProductInformationInvvek::RkProductInformationInvvek(const RkProductInformationInvvek& other)
    : RkProductInformation(other),
      Flag(other.Flag),
      Number(other.Number),
      Identifier(other.Identifier),
      FirstList(other.FirstList),
      SecondList(other.SecondList) {}

RkProductInformationInvvek::~RkProductInformationInvvek() = default;

RkProductInformation* RkProductInformationInvvek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationInvvek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationInvvek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationInvvek::GetValue(std::uint16_t code, double& out) const {
    return palvex::detail::FixedMeasure(kInvMeasures, kStoredCodes, code, out);
}

// With a single stored bit, equality suffices: 4 is true, while 5 and 0 are false.
bool RkProductInformationInvvek::HasValue(std::uint16_t code) const { return code == kStoredCodes; }

std::uint16_t RkProductInformationInvvek::GetValueFlags() const { return kStoredCodes; }

bool RkProductInformationInvvek::GetDefaultValue(std::uint16_t code, std::uint16_t& out) const {
    return GetValue(code, out);
}

bool RkProductInformationInvvek::GetDefaultValue(std::uint16_t code, double& out) const {
    // Passing 63 in place of kStoredCodes opens all six entries, so code 1 gives 0.001 here
    // although GetValue does not offer it.
    return palvex::detail::FixedMeasure(kInvMeasures, 63, code, out);
}

std::uint32_t RkProductInformationInvvek::ModellerType() const { return kInvReaderType; }

std::uint32_t RkProductInformationInvvek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    return 0;
}

std::uint32_t RkProductInformationInvvek::CopyToRecord(RkOldProductInformation& record) const {
    palvex::detail::FillReducedRecord(*this, record);
    return 0;
}

bool RkProductInformationInvvek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const inv = palvex::detail::SameReaderAs(*this, other);
    // The null test guards the accesses after it. The identifiers are compared as 16 raw bytes,
    // and both lists must agree in length and order.
    return inv != nullptr && std::memcmp(Identifier.data(), inv->Identifier.data(), sizeof(Identifier)) == 0 &&
           SameList(SecondList, inv->SecondList) && SameList(FirstList, inv->FirstList) && Flag == inv->Flag &&
           Number == inv->Number;
}
