#pragma once
// How base entities reach the linked items of markups and views. The items'
// class lives above base, so the session installs these at load, and the
// walks over cyclic-reference fathers go through them.

class RkMarkupLinkedItem;
class RkPRCAllBase;

namespace palvex::detail {

struct LinkedItemAccess {
    // The entity the item targets, null for none.
    RkPRCAllBase* (*target)(const RkMarkupLinkedItem& item) noexcept = nullptr;
    // Empties the item's target by one decrement and never deletes it: the
    // target may be the very object being destroyed or assigned.
    void (*forgetTarget)(RkMarkupLinkedItem& item) noexcept = nullptr;
};

void InstallLinkedItemAccess(const LinkedItemAccess& access) noexcept;
// What the load installed.
const LinkedItemAccess& LinkedItems() noexcept;

}  // namespace palvex::detail
