#pragma once
// Sets the version the compressed writers choose their layouts by, for the
// life of a scope: the older layouts are tested through it. The library
// itself always writes its own version.

#include <cstdint>

#include "streaming/RkXKSerialization.h"

namespace palvex::detail {

class XKWriteVersionScope {
public:
    explicit XKWriteVersionScope(std::uint32_t version) noexcept : previous(SetXKWriteVersion(version)) {}
    XKWriteVersionScope(const XKWriteVersionScope&) = delete;
    XKWriteVersionScope& operator=(const XKWriteVersionScope&) = delete;
    ~XKWriteVersionScope() { SetXKWriteVersion(previous); }

private:
    std::uint32_t previous;
};

}  // namespace palvex::detail
