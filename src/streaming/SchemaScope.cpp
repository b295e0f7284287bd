/*
 * Resolves schema variables from the innermost scope outwards and keeps the loop counters on one
 * stack in the outermost scope. Define writes into the scope it is called on and can hide an outer
 * variable, while Get and Assign stop at the nearest scope that has it. A loop gets a cursor to
 * its counter, and cursors must be popped in reverse order of their pushes.
 */
#include "streaming/SchemaScope.h"

void SchemaLoopCursor::Pop() {
    // Removes the top of the stack, not the entry at position. Clearing root then turns a second
    // Pop or a late Increment into a no-op.
    if (root != nullptr && root->loopCounters.size != 0) {
        root->loopCounters.RemoveAt(root->loopCounters.size - 1);
    }
    root = nullptr;
}

void SchemaLoopCursor::Increment() {
    if (root != nullptr && position < root->loopCounters.size) {
        ++root->loopCounters[static_cast<std::int32_t>(position)];
    }
}

std::uint32_t SchemaLoopCursor::Value() const {
    return root != nullptr && position < root->loopCounters.size
               ? root->loopCounters[static_cast<std::int32_t>(position)]
               : 0;
}

SchemaScope* SchemaScope::Root() noexcept {
    SchemaScope* scope = this;
    while (scope->parent != nullptr) {
        scope = scope->parent;
    }
    return scope;
}

const SchemaScope* SchemaScope::Root() const noexcept {
    const SchemaScope* scope = this;
    while (scope->parent != nullptr) {
        scope = scope->parent;
    }
    return scope;
}

void SchemaScope::Get(std::uint64_t& out, std::uint32_t index) const {
    for (const SchemaScope* scope = this; scope != nullptr; scope = scope->parent) {
        if (scope->Defines(index)) {
            out = scope->values[static_cast<std::int32_t>(index)];
            return;
        }
    }
    out = 0;
}

bool SchemaScope::Define(std::uint32_t index, std::uint64_t value) {
    if (index >= kMaxVariables) {
        return false;
    }
    // Skipped indices are filled in as not defined: defining 3 first leaves 0 to 2 to the outer
    // scopes.
    while (values.size <= index) {
        values.Append(0);
        defined.Append(0);
    }
    defined[static_cast<std::int32_t>(index)] = 1;
    values[static_cast<std::int32_t>(index)] = value;
    return true;
}

void SchemaScope::Assign(std::uint32_t index, std::uint64_t value) {
    for (SchemaScope* scope = this; scope != nullptr; scope = scope->parent) {
        if (scope->Defines(index)) {
            scope->values[static_cast<std::int32_t>(index)] = value;
            return;
        }
    }
}

std::uint32_t SchemaScope::GetLoopCounter(std::uint32_t depth) const {
    const RkgArray<std::uint32_t>& stack = Root()->loopCounters;
    // After pushes that left 7, 8 and 9, depth 0 gives 9 and depth 2 gives 7.
    return depth < stack.size ? stack[static_cast<std::int32_t>(stack.size - 1 - depth)] : 0;
}

void SchemaScope::PushLoopCounter(SchemaLoopCursor& out) {
    SchemaScope* root = Root();
    root->loopCounters.Append(0);
    out = SchemaLoopCursor(root, root->loopCounters.size - 1);
}
