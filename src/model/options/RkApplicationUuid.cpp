#include "model/options/RkApplicationUuid.h"

namespace {

// Fixed for the life of the format: files written by any version of the
// library carry it.
constexpr RkUuid kOwnApplicationUuid{0x50414C56, 0x45580001, 0x9E3779B9, 0x7F4A7C15};

}  // namespace

void MakeOwnApplicationUuid(RkUuid& out) noexcept { out = kOwnApplicationUuid; }

bool IsOwnApplicationUuid(const RkUuid& uuid) noexcept { return uuid == kOwnApplicationUuid; }
