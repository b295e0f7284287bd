/*
 * Holds one function pointer for the whole process and forwards tessellation calls through it. It
 * starts at the default and null is replaced on installing, so the call needs no null test.
 */
#include "triangulation/face/TessellateProductItemHook.h"

namespace {

RkTessellateProductItemFunction installedHook = &DefaultTessellationHook;

}  // namespace

std::uint32_t DefaultTessellationHook(RkRepresentationItem* /*item*/, RkGraphicParameters& /*parameters*/) {
    return 0xFFFFFFFF;
}

RkTessellateProductItemFunction SetTessellateProductItemHook(RkTessellateProductItemFunction function) {
    installedHook = function != nullptr ? function : &DefaultTessellationHook;
    return installedHook;
}

std::uint32_t TessellateProductItemHook(RkRepresentationItem* item, RkGraphicParameters& parameters) {
    return installedHook(item, parameters);
}
