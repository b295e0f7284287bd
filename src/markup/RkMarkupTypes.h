#pragma once
// The PRC markup type and sub-type every markup reports, and the
// conversions between them and the library's two own enumerations: the
// markup kind (0 none, 1 text, 2 dimension, 3 circle centre, 4 measurement
// point, 5 locator, 6 datum, 7 welding, 8 fastener, 9 roughness, 10 GD&T
// feature control frame, 11 geometric reference) and the dimension kind
// (0 to 18). Pure table lookups.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// The PRC dimension sub-type of a dimension kind; 0 for a kind outside 0-18.
PALVEX_API std::uint32_t DimensionKindToPRCSubType(std::uint32_t dimensionKind);
// The PRC type and sub-type of a markup kind; a dimension takes its
// sub-type from the dimension kind. An unknown kind gives 0/0.
PALVEX_API void MarkupKindToPRCType(const std::uint32_t& markupKind, const std::uint32_t& dimensionKind,
                                    std::uint32_t& type, std::uint32_t& subType);
// The markup kind of a PRC pair; only a dimension (type 2) writes the
// dimension kind. GD&T (type 9) has no kind of its own and gives 0.
PALVEX_API void PRCTypeToMarkupKind(const std::uint32_t& type, const std::uint32_t& subType, std::uint32_t& markupKind,
                                    std::uint32_t& dimensionKind);
// 1 when the pair is a PRC pair, else 0. With `repair` a type above 15
// becomes 0 and a sub-type beyond its type's count becomes 0, and the check
// passes.
PALVEX_API std::uint32_t ValidatePRCMarkupType(std::uint32_t& type, std::uint32_t& subType, bool repair);

namespace palvex::detail {

// The pair that the markup base reports for a class of this type id.
void BaseMarkupType(std::uint32_t typeId, std::uint32_t& type, std::uint32_t& subType) noexcept;

}  // namespace palvex::detail
