#pragma once
// The owned copies of wide strings the markup records hold (freed with delete[]).

#include <cstddef>
#include <new>
#include <string>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// A new[] copy, null for null; raises when it cannot be made.
inline RkWChar* CopyMarkupWideText(const RkWChar* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t length = std::char_traits<RkWChar>::length(text);
    auto* const copy = new (std::nothrow) RkWChar[length + 1];
    if (copy == nullptr) {
        RaiseStrongAssert();
    }
    std::char_traits<RkWChar>::copy(copy, text, length + 1);
    return copy;
}

}  // namespace palvex::detail
