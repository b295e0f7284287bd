#pragma once
// The graphics record of an entity: layer, line style and behaviour bits.

#include <cstdint>

#include "rkgeom/RkgDefs.h"

// No virtual table: it is the first part of every RkSpecificBaseData. The
// operations on the behaviour bits come with the visual attributes.
class PALVEX_API RkGraphics {
public:
    static constexpr std::uint16_t kNoIndex = 0xFFFF;
    // Bit 0 of the behaviour word: the entity is shown.
    static constexpr std::uint16_t kShowBit = 0x0001;

    RkGraphics() noexcept = default;
    RkGraphics(std::uint16_t layer, std::uint16_t lineStyle, std::uint16_t behaviour) noexcept
        : layerIndex(layer), lineStyleIndex(lineStyle), behaviourBits(behaviour) {}

    std::uint16_t GetLayerIndex() const noexcept { return layerIndex; }
    void SetLayerIndex(std::uint16_t index) noexcept { layerIndex = index; }
    // Index into the session's line-style table; kNoIndex = none.
    std::uint16_t GetLineStyleIndex() const noexcept { return lineStyleIndex; }
    void SetLineStyleIndex(std::uint16_t index) noexcept { lineStyleIndex = index; }
    std::uint16_t GetBehaviour() const noexcept { return behaviourBits; }
    void SetBehaviour(std::uint16_t bits) noexcept { behaviourBits = bits; }

    bool operator==(const RkGraphics& other) const noexcept {
        return layerIndex == other.layerIndex && lineStyleIndex == other.lineStyleIndex &&
               behaviourBits == other.behaviourBits;
    }
    bool operator!=(const RkGraphics& other) const noexcept { return !(*this == other); }

private:
    std::uint16_t layerIndex = kNoIndex;
    std::uint16_t lineStyleIndex = kNoIndex;
    std::uint16_t behaviourBits = kShowBit;
};
