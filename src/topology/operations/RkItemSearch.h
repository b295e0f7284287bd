#pragma once
// The step that every container level of the item search shares: ask each
// child in order, and on the first find put the child's index at the front
// of the path.

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

class RkTopoItem;

namespace palvex::detail {

// `ask(child, found)` answers the child's status. A nonzero status is kept
// and the walk goes on; a zero status with `found` set ends it with 0. The
// last nonzero status (or 0) when nothing is found. A null child raises.
template <typename T, typename Ask>
std::int32_t SearchChildren(const RkgArray<RkgCountedPtr<T>>& children, RkgArray<std::uint32_t>* path,
                            RkTopoItem*& found, Ask&& ask) {
    found = nullptr;
    std::int32_t result = 0;
    for (std::uint32_t i = 0; i < children.size; ++i) {
        const std::int32_t status = ask(NonNull(children.data[i].GetPointer()), found);
        if (status != 0) {
            result = status;
            found = nullptr;
            continue;
        }
        if (found != nullptr) {
            if (path != nullptr) {
                path->InsertAt(0, i);
            }
            return 0;
        }
    }
    return result;
}

// A container level: itself for its own kind when the item is it; else its
// children are asked, with the children's kind for its own, and a find
// stands for this container when its own kind was asked.
// `ask(child, kind, found)` runs the child's step.
template <typename T, typename Ask>
std::int32_t SearchLevel(RkTopoItem* self, std::uint32_t ownKind, std::uint32_t childKind, std::uint32_t kind,
                         const RkTopoItem* item, RkTopoItem*& out, const RkgArray<RkgCountedPtr<T>>& children,
                         RkgArray<std::uint32_t>* path, Ask&& ask) {
    out = nullptr;
    if (kind == ownKind && item == self) {
        out = self;
        return 0;
    }
    const std::uint32_t asked = kind == ownKind ? childKind : kind;
    RkTopoItem* found = nullptr;
    const std::int32_t status = SearchChildren(children, path, found,
                                               [&](T& child, RkTopoItem*& answer) { return ask(child, asked, answer); });
    if (found != nullptr) {
        out = kind == ownKind ? self : found;
    }
    return status;
}

}  // namespace palvex::detail
