#pragma once
// What the product-information classes share in their PRC write and read.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
struct ProductStatusRecord;

namespace palvex::detail {

// The first version whose product informations carry their own class.
constexpr std::uint32_t kProductInformationClassVersion = 4113;
// Third versions below this carry one legacy status bool after the fields.
constexpr std::uint32_t kLegacyStatusBoolVersion = 7092;
// Third versions below this let that bool decide bit value 2 of word 1.
constexpr std::uint32_t kLegacyStatusBitVersion = 6300;
constexpr std::uint32_t kLegacyStatusBit = 2;

// A failed read: input status 1 unless a status is recorded; answers 0.
PALVEX_API std::uint32_t ProductReadFailed(RkDeserialization& stream);

// Reads one Bool; 0 after ProductReadFailed.
PALVEX_API std::uint32_t ReadProductBool(RkDeserialization& stream, bool& out);
PALVEX_API std::uint32_t ReadProductInteger(RkDeserialization& stream, std::int32_t& out);
PALVEX_API std::uint32_t ReadProductUnsigned(RkDeserialization& stream, std::uint32_t& out);
// An UnsignedInteger kept in 16 bits.
PALVEX_API std::uint32_t ReadProductShort(RkDeserialization& stream, std::uint16_t& out);
PALVEX_API std::uint32_t ReadProductDouble(RkDeserialization& stream, double& out);
PALVEX_API std::uint32_t ReadProductString(RkDeserialization& stream, RkString& out);
// A count, then that many texts replacing `out`. A count past the bits left
// is refused before anything is allocated; on failure `out` is unchanged.
PALVEX_API std::uint32_t ReadProductStrings(RkDeserialization& stream, RkgArray<RkString>& out);

// Below third version 7092 the bool that follows a class's fields: below 6300
// it sets or clears bit value 2 of word 1, from 6300 it is dropped. Answers 1
// when nothing is due or the bool was read.
PALVEX_API std::uint32_t ReadLegacyStatusBool(RkDeserialization& stream, ProductStatusRecord& status);
// The writer's side of the same bool, so that a stream written for an old
// third version reads back: bit value 2 below 6300, false from 6300. Answers
// the last write's result, 1 when nothing is due.
PALVEX_API std::uint32_t WriteLegacyStatusBool(RkSerialization& stream, const ProductStatusRecord& status);

// Set or clear `bit` of `word`.
inline void SetStatusBit(std::uint32_t& word, std::uint32_t bit, bool set) noexcept {
    word = set ? (word | bit) : (word & ~bit);
}

}  // namespace palvex::detail
