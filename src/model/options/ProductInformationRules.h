#pragma once
// The rules every reader's product information follows.

#include <cstdint>

#include "base/RkString.h"
#include "model/RkProductInformation.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// Code 128: the file name, when it is not empty.
PALVEX_API bool FileNameValue(const RkProductInformation& self, std::uint16_t code, RkString& out);
// The other is a product information of the same reader, and not generic.
PALVEX_API bool IsSameReader(const RkProductInformation& self, const RkProductInformation* other);
// The slot (0 to 5) of a measure code 1 to 32, -1 for any other code.
PALVEX_API int MeasureSlot(std::uint16_t code) noexcept;
// A measure of a fixed table: `values` for codes 1 to 32 in order, answered
// only for the codes of `answered`.
PALVEX_API bool FixedMeasure(const double (&values)[6], std::uint16_t answered, std::uint16_t code, double& out);
// The names and the file name of an old record, the stamp kept.
PALVEX_API void TakeNamesAndFile(RkProductInformation& self, const RkOldProductInformation& record);
// The reduced old record: names, file name, the six effective measures and
// the value flags; its texts and short value keep their defaults.
PALVEX_API void FillReducedRecord(const RkProductInformation& self, RkOldProductInformation& record);
// Both empty (null or ""), or equal ignoring case.
PALVEX_API bool SameTextNoCase(const RkString& a, const RkString& b);
// Both empty (null or ""), or equal unit by unit.
PALVEX_API bool SameText(const RkString& a, const RkString& b);
// -1, 0 or 1 as `a` sorts before, with or after `b`.
template <class T>
std::int32_t Order(T a, T b) noexcept {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The other as the own class when IsSameReader holds, else null.
template <class T>
const T* SameReaderAs(const T& self, const RkProductInformation* other) {
    return IsSameReader(self, other) ? dynamic_cast<const T*>(other) : nullptr;
}
// The object, or null when the allocation fails.
template <class T>
RkProductInformation* CloneOf(const T& self) noexcept {
    try {
        return new T(self);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace palvex::detail
