#pragma once
// The one slot of each table of functions through which base reaches a
// higher area; the load fills it before anything reads it.

namespace palvex::detail {

template <typename Access>
Access& InstalledHook() noexcept {
    static constinit Access access;
    return access;
}

}  // namespace palvex::detail
