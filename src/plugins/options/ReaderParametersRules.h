#pragma once
// The copy rule of every reader's read parameters.

#include <cstdint>

#include "plugins/readers/RkReadParameters.h"

namespace palvex::detail {

// The general part from any source; then, only from parameters of the own
// reader type and class, the own options through `copyOwn`. Answers 0.
template <class T, class CopyOwn>
std::int32_t CopyReaderParameters(T& self, const RkReadParameters& source, CopyOwn copyOwn) {
    self.RkReadParameters::CopyFrom(source);
    const T* const own = dynamic_cast<const T*>(&source);
    if (own != nullptr && own != &self && source.GetReaderType() == self.GetReaderType()) {
        copyOwn(*own);
    }
    return 0;
}

}  // namespace palvex::detail
