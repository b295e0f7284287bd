#pragma once
// Checks the compressed-record readers share: the input under a reader, the
// room a count needs before anything is sized, and the failure ending that
// marks the input and traces the failing line.

#include <cstdint>

#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkXKDeserialization.h"

namespace palvex::detail {

// The input under a compressed-record reader; null without one.
inline RkgInputBuffer* XKInputOf(RkXKDeserialization& stream) {
    RkDeserialization* owner = stream.GetBitStream();
    return owner != nullptr ? owner->GetInput() : nullptr;
}

// The bits left can hold `count` elements of at least `bits` each.
inline bool XKCountFits(RkXKDeserialization& stream, std::uint64_t count, std::uint32_t bits) {
    RkgInputBuffer* input = XKInputOf(stream);
    return input != nullptr && CountFits(*input, count, bits);
}

// Marks the input (status `code` unless one is set) and traces `file` at
// `line`; 0.
inline std::uint32_t XKReadFailedAt(RkXKDeserialization& stream, const char* file, std::uint32_t line,
                                    std::uint32_t code = kRkgInputDamaged) {
    if (RkgInputBuffer* input = XKInputOf(stream)) {
        input->Fail(code);
    }
    return TraceReadError(1, file, line);
}

}  // namespace palvex::detail

// The trace names the line that failed.
#define PALVEX_XK_FAIL(stream) \
    palvex::detail::XKReadFailedAt(stream, __FILE__, static_cast<std::uint32_t>(__LINE__))
