#pragma once
// The text properties that markup texts of a file structure share: flag
// bytes, font, size and the optional block of spacing values.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// Only the fields that the shared-part table compares; their meaning comes
// with the markup model. The optional block is absent while its first value
// is -1.0.
class PALVEX_API RkMarkupTextProperties : public RkMemoryManageableObject {
public:
    static constexpr double kNoBlock = -1.0;

    RkMarkupTextProperties() noexcept = default;
    RkMarkupTextProperties(const RkMarkupTextProperties& other) = default;
    RkMarkupTextProperties& operator=(const RkMarkupTextProperties&) = delete;
    ~RkMarkupTextProperties() override;

    bool HasBlock() const noexcept { return BlockValues[0] != kNoBlock; }

    std::uint8_t LeadingBytes[4] = {0, 0, 0, 0};
    RkString FontName;
    double Size = 0.0;
    std::uint16_t Style = 0;
    double BlockValues[3] = {kNoBlock, 0.0, 0.0};
    std::uint32_t BlockCode = 0;
    std::uint32_t TrailingCode = 0;
};
