#include "triangulation/face/TessellateProductItemHook.h"

namespace {

std::uint32_t DefaultHook(RkRepresentationItem* /*item*/, RkGraphicParameters& /*parameters*/) {
    return 0xFFFFFFFF;
}

RkTessellateProductItemFunction installedHook = &DefaultHook;

}  // namespace

void SetTessellateProductItemHook(RkTessellateProductItemFunction function) {
    installedHook = function != nullptr ? function : &DefaultHook;
}

std::uint32_t TessellateProductItemHook(RkRepresentationItem* item, RkGraphicParameters& parameters) {
    return installedHook(item, parameters);
}
