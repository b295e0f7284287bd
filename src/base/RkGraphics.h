#pragma once
// The graphics record of an entity (layer, line style, behaviour bits) and the
// optional record of an RkStep built on it (graphics, name, identifiers).

#include <cstdint>

#include "base/RkIdentifierTriple.h"
#include "base/RkPRCName.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// No virtual table: it is the first part of every RkSpecificBaseData. The
// operations on the behaviour bits come with the visual attributes.
class PALVEX_API RkGraphics {
public:
    static constexpr std::uint16_t kNoIndex = 0xFFFF;
    // Bit 0 of the behaviour word: the entity is shown.
    static constexpr std::uint16_t kShowBit = 0x0001;
    // Bit 2: set by a propagated show operation to the inverse of bit 0.
    static constexpr std::uint16_t kHiddenSonsBit = 0x0004;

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

    // The least form of the show operation: sets or clears bit 0; with
    // `propagate`, bit 2 becomes the inverse of bit 0. The rest of the
    // behaviour operations come with the visual attributes.
    void SetShow(bool show, bool propagate) noexcept {
        const unsigned bits = behaviourBits;
        unsigned updated = show ? bits | kShowBit : bits & ~unsigned{kShowBit};
        if (propagate) {
            updated = show ? updated & ~unsigned{kHiddenSonsBit} : updated | kHiddenSonsBit;
        }
        behaviourBits = static_cast<std::uint16_t>(updated);
    }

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

// The optional record of an RkStep: graphics, name and identifiers.
class RkPRCBase;

// Owned by one RkStep through its pointer and created only when something is
// set, so that entities without graphics or names stay small.
class PALVEX_API RkSpecificBaseData : public RkGraphics {
public:
    // Default graphics, no name, identifiers 0.
    RkSpecificBaseData() noexcept = default;
    // Graphics with the two indices and show set, the name's text (null for
    // a null text) and `identifier` as the CAD identifier. RkStep's name
    // slots build their record with (0, name, 0xFFFF, 0xFFFF).
    RkSpecificBaseData(std::uint32_t identifier, const RkString& name, std::uint16_t layerIndex,
                       std::uint16_t lineStyleIndex);
    RkSpecificBaseData(const RkSpecificBaseData& other);
    // Default graphics with the name and the identifiers of a PRC base.
    explicit RkSpecificBaseData(const RkPRCBase& base);
    RkSpecificBaseData& operator=(const RkSpecificBaseData& other);
    ~RkSpecificBaseData();

    RkPRCName& PRCName() noexcept { return name; }
    const RkPRCName& PRCName() const noexcept { return name; }
    RkIdentifierTriple& Identifiers() noexcept { return identifiers; }
    const RkIdentifierTriple& Identifiers() const noexcept { return identifiers; }

    // Graphics first, then identifiers, then names (the cheap tests first).
    bool operator==(const RkSpecificBaseData& other) const noexcept;
    bool operator!=(const RkSpecificBaseData& other) const noexcept { return !(*this == other); }

private:
    RkPRCName name;
    RkIdentifierTriple identifiers;
};
