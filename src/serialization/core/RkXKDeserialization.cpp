#include "serialization/core/RkXKDeserialization.h"

namespace {

std::uint32_t xkReadVersion = 0;

}  // namespace

RkXKDeserialization::~RkXKDeserialization() = default;

void SetXKReadVersion(std::uint32_t version) noexcept { xkReadVersion = version; }

std::uint32_t GetXKReadVersion() noexcept { return xkReadVersion; }
