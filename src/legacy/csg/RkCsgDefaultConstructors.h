#pragma once
// The one table of default constructors behind the two CSG factories: each
// type id a factory accepts, the class it makes and whether it is a feature
// node that an entity's stream may name by index instead of in full.

#include <cstdint>

class RkStep;

namespace palvex::detail {

enum class CsgFamily : std::uint8_t {
    // Nodes, primitives, operations and feature nodes.
    Object,
    // Operation elements and section definitions.
    Element,
};

struct CsgConstructorRow {
    std::uint32_t type;
    CsgFamily family;
    // A feature node a stream may name by index.
    bool shared;
    // Null for a row whose class has no native form yet.
    RkStep* (*create)();
};

// The row of `type` in `family`; null when the family has none.
const CsgConstructorRow* FindCsgConstructor(CsgFamily family, std::uint32_t type) noexcept;

}  // namespace palvex::detail
