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
