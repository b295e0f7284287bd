#pragma once
// The copy rule of every reader's read parameters.

#include <cstdint>

#include "model/options/RkReadParameters.h"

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

// The general and standard sections as the format pages print them, then
// the title of the format's own section.
PALVEX_API void PrintSpecificOptionsStart(const RkReadParameters& parameters);

// "Detail level            : %s\n" under `lineKey`, with the catalogue text of
// High, Medium or Low for levels 0 to 2 under `levelKeys`, empty for others.
PALVEX_API void PrintDetailLevelLine(std::uint32_t level, const RkWChar* const (&levelKeys)[3],
                                     const RkWChar* lineKey);

}  // namespace palvex::detail
