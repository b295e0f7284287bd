/*
 * Runs registered clean-ups in reverse order from a linked list threaded through the nodes
 * themselves.
 */
#include "base/hooks/RkLoadTimeGlobal.h"

namespace {

constinit palvex::detail::CleanupStack libraryCleanups;

}  // namespace

namespace palvex::detail {

void CleanupStack::Push(CleanupNode& node) noexcept {
    // The node must not already be on a stack, since its link is overwritten.
    node.next = top;
    top = &node;
}

void CleanupStack::RunAll() noexcept {
    while (top != nullptr) {
        CleanupNode& node = *top;
        top = node.next;
        node.next = nullptr;
        node.run(node.owner);
    }
}

CleanupStack& LibraryCleanups() noexcept { return libraryCleanups; }

}  // namespace palvex::detail
