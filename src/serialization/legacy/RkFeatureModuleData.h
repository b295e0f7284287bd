#pragma once
// What a module's block function calls to hand its bytes to the record the
// module-data block gives it.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgDefs.h"
#include "streaming/FeatureModuleState.h"

// The record takes `data` (a different pointer frees a buffer the record owns
// first) and, in every case, the count. SetModuleData leaves the buffer with
// the caller; AdoptModuleData makes the record free it (delete[]) when it is
// replaced or the record ends. Null records are ignored.
PALVEX_API void SetModuleData(FeatureModuleBlock* record, std::uint8_t* data, std::uint32_t count);
PALVEX_API void AdoptModuleData(FeatureModuleBlock* record, std::uint8_t* data, std::uint32_t count);

class RkDeserialization;
class RkDeserializationContext;
class RkSerialization;
class RkSerializationWriteContext;

namespace palvex::detail {

// The module-data chain of a feature or parameter that has a feature: the
// context's writer, or an empty chain when it wrote nothing, so the stream
// always holds the chain the reader reads. Nothing without a context.
// 1, or 0 when the writer failed.
PALVEX_API std::uint32_t WriteModuleChain(
    RkSerialization& stream, const std::function<std::uint32_t(RkSerializationWriteContext&)>& write);
// The context's reader when a handler is bound (`bound`), else the empty
// chain. 1, or 0 (the caller reports the failure).
PALVEX_API std::uint32_t ReadModuleChain(RkDeserialization& stream, bool bound,
                                         const std::function<std::uint32_t(RkDeserializationContext&)>& read);

}  // namespace palvex::detail
