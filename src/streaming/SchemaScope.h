#pragma once
// Variables and loop counters of the schema interpreter: a chain of scopes,
// each with its own variables; the outermost one also holds the loop stack.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class SchemaScope;

// The counter a loop pushed, popped when the loop ends. It keeps the
// counter's place in the stack, which inner loops may move in memory.
class PALVEX_API SchemaLoopCursor {
public:
    SchemaLoopCursor() noexcept = default;
    SchemaLoopCursor(SchemaScope* rootScope, std::uint32_t place) noexcept : root(rootScope), position(place) {}

    void Pop();
    void Increment();
    std::uint32_t Value() const;

private:
    SchemaScope* root = nullptr;
    std::uint32_t position = 0;
};

class PALVEX_API SchemaScope {
public:
    // Variable ids come from the stream: larger ones are refused rather than
    // grown into.
    static constexpr std::uint32_t kMaxVariables = 4096;

    explicit SchemaScope(SchemaScope* parentScope = nullptr) noexcept : parent(parentScope) {}
    SchemaScope(const SchemaScope&) = delete;
    SchemaScope& operator=(const SchemaScope&) = delete;

    // From the nearest scope that defines the variable; 0 when none does.
    void Get(std::uint64_t& out, std::uint32_t index) const;
    // False for an index at or above kMaxVariables.
    bool Define(std::uint32_t index, std::uint64_t value);
    // Into the nearest scope that defines the variable; nothing when none does.
    void Assign(std::uint32_t index, std::uint64_t value);
    // The counter `depth` below the top of the root's stack; 0 when not that deep.
    std::uint32_t GetLoopCounter(std::uint32_t depth) const;
    void PushLoopCounter(SchemaLoopCursor& out);

    SchemaScope* GetParent() const noexcept { return parent; }

private:
    friend class SchemaLoopCursor;

    SchemaScope* Root() noexcept;
    const SchemaScope* Root() const noexcept;
    bool Defines(std::uint32_t index) const noexcept { return index < defined.size && defined.data[index] != 0; }

    SchemaScope* parent;
    RkgArray<std::uint64_t> values;
    RkgArray<std::uint8_t> defined;
    RkgArray<std::uint32_t> loopCounters;
};
