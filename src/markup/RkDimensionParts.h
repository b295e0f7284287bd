#pragma once
// The parts that dimension markups of a file structure share: value and
// tolerance display formats, dimension lines, their extension lines and line
// end symbols. They carry what the shared-part tables compare; their layout
// content comes with the dimension markups.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// The name that dimension parts are known by so far.
class PALVEX_API NamedDimensionPart : public RkMemoryManageableObject {
public:
    NamedDimensionPart() noexcept = default;
    explicit NamedDimensionPart(const RkString& name) : name(name) {}
    NamedDimensionPart(const NamedDimensionPart& other) = default;
    NamedDimensionPart& operator=(const NamedDimensionPart&) = delete;
    ~NamedDimensionPart() override;

    const RkString& GetName() const noexcept { return name; }
    void SetName(const RkString& value) { name = value; }

private:
    RkString name;
};

}  // namespace palvex::detail

// A named display format of a dimension value.
class PALVEX_API RkDimValueFormat : public palvex::detail::NamedDimensionPart {
public:
    using NamedDimensionPart::NamedDimensionPart;
    ~RkDimValueFormat() override;
};

// A named display format of a tolerance; the file holds one of its two kinds.
class PALVEX_API RkToleranceFormat : public palvex::detail::NamedDimensionPart {
public:
    using NamedDimensionPart::NamedDimensionPart;
    ~RkToleranceFormat() override;
};

class PALVEX_API RkSimpleToleranceFormat : public RkToleranceFormat {
public:
    using RkToleranceFormat::RkToleranceFormat;
    ~RkSimpleToleranceFormat() override;
    // 1000638.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};

class PALVEX_API RkCombinateToleranceFormat : public RkToleranceFormat {
public:
    using RkToleranceFormat::RkToleranceFormat;
    ~RkCombinateToleranceFormat() override;
    // 1000639.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};

// The line of a dimension; equal when the names are.
class PALVEX_API RkDimLine : public palvex::detail::NamedDimensionPart {
public:
    using NamedDimensionPart::NamedDimensionPart;
    ~RkDimLine() override;
    bool operator==(const RkDimLine& other) const noexcept { return GetName() == other.GetName(); }
};

// An extension line of a dimension; equal when the names are.
class PALVEX_API RkDimExtentionLine : public palvex::detail::NamedDimensionPart {
public:
    using NamedDimensionPart::NamedDimensionPart;
    ~RkDimExtentionLine() override;
    bool operator==(const RkDimExtentionLine& other) const noexcept { return GetName() == other.GetName(); }
};

// The end symbol of a dimension line: two codes and three sizes.
class PALVEX_API RkDimLineSymbol : public RkMemoryManageableObject {
public:
    RkDimLineSymbol() noexcept = default;
    RkDimLineSymbol(std::uint32_t kind, std::uint32_t code, float length, float width, float angle) noexcept
        : kind(kind), code(code), length(length), width(width), angle(angle) {}
    RkDimLineSymbol(const RkDimLineSymbol& other) = default;
    RkDimLineSymbol& operator=(const RkDimLineSymbol&) = delete;
    ~RkDimLineSymbol() override;

    // All five fields exactly equal.
    bool operator==(const RkDimLineSymbol& other) const noexcept {
        return kind == other.kind && code == other.code && length == other.length && width == other.width &&
               angle == other.angle;
    }

private:
    std::uint32_t kind = 0;
    std::uint32_t code = 0;
    float length = 0.0f;
    float width = 0.0f;
    float angle = 0.0f;
};
