#pragma once
// The graphics record of an entity (layer, line style, behaviour bits) and the
// optional record of an RkStep built on it (graphics, name, identifiers).
// Members on other floors (see docs/layout.md): serialization/items, streaming.

#include <cstdint>

#include "base/RkIdentifierTriple.h"
#include "base/RkPRCName.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// No virtual table: it is the first part of every RkSpecificBaseData.
// Behaviour bits: 0x0001 show; then son/father priority pairs for show
// (0x0002/0x0004), colour (0x0008/0x0010), layer (0x0020/0x0040),
// transparency (0x0080/0x0100), line pattern (0x0200/0x0400) and line width
// (0x0800/0x1000); 0x2000 removed; 0x4000 the entity-filter mark.
class PALVEX_API RkGraphics {
public:
    static constexpr std::uint16_t kNoIndex = 0xFFFF;
    static constexpr std::uint16_t kShowBit = 0x0001;
    static constexpr std::uint16_t kShowSonPriorityBit = 0x0002;
    static constexpr std::uint16_t kShowFatherPriorityBit = 0x0004;
    static constexpr std::uint16_t kColorSonPriorityBit = 0x0008;
    static constexpr std::uint16_t kColorFatherPriorityBit = 0x0010;
    static constexpr std::uint16_t kLayerSonPriorityBit = 0x0020;
    static constexpr std::uint16_t kLayerFatherPriorityBit = 0x0040;
    static constexpr std::uint16_t kTransparencySonPriorityBit = 0x0080;
    static constexpr std::uint16_t kTransparencyFatherPriorityBit = 0x0100;
    static constexpr std::uint16_t kLinePatternSonPriorityBit = 0x0200;
    static constexpr std::uint16_t kLinePatternFatherPriorityBit = 0x0400;
    static constexpr std::uint16_t kLineWidthSonPriorityBit = 0x0800;
    static constexpr std::uint16_t kLineWidthFatherPriorityBit = 0x1000;
    static constexpr std::uint16_t kRemovedBit = 0x2000;
    static constexpr std::uint16_t kFilterMarkBit = 0x4000;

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

    // Sets or clears the show bit; with `propagate` a hidden entity also takes
    // father priority for show (so its hidden state binds its sons) and a
    // shown one drops it.
    void SetShow(bool show, bool propagate) noexcept {
        SetBit(kShowBit, show);
        if (propagate) {
            SetFatherShowPriority(!show);
        }
    }
    // Bit 0x0004 only.
    void SetFatherShowPriority(bool flag) noexcept { SetBit(kShowFatherPriorityBit, flag); }
    // Sets or clears bit value 8 (0x0008), 16 (0x0010), or the first of the
    // two when `first` holds, else the second.
    void SetBehaviourBit8(bool flag) noexcept { SetBit(kColorSonPriorityBit, flag); }
    void SetBehaviourBit16(bool flag) noexcept { SetBit(kColorFatherPriorityBit, flag); }
    void SetBehaviourBit8Or16(bool flag, bool first) noexcept {
        SetBit(first ? kColorSonPriorityBit : kColorFatherPriorityBit, flag);
    }

    // Each reads the son or the father bit of its pair, nothing else.
    bool ColorPriority(bool son) const noexcept {
        return HasBit(son ? kColorSonPriorityBit : kColorFatherPriorityBit);
    }
    bool LayerPriority(bool son) const noexcept {
        return HasBit(son ? kLayerSonPriorityBit : kLayerFatherPriorityBit);
    }
    bool TransparencyPriority(bool son) const noexcept {
        return HasBit(son ? kTransparencySonPriorityBit : kTransparencyFatherPriorityBit);
    }
    bool LinePatternPriority(bool son) const noexcept {
        return HasBit(son ? kLinePatternSonPriorityBit : kLinePatternFatherPriorityBit);
    }
    bool LineWidthPriority(bool son) const noexcept {
        return HasBit(son ? kLineWidthSonPriorityBit : kLineWidthFatherPriorityBit);
    }

    bool operator==(const RkGraphics& other) const noexcept {
        return layerIndex == other.layerIndex && lineStyleIndex == other.lineStyleIndex &&
               behaviourBits == other.behaviourBits;
    }
    bool operator!=(const RkGraphics& other) const noexcept { return !(*this == other); }

private:
    bool HasBit(std::uint16_t bit) const noexcept { return (behaviourBits & bit) != 0; }
    void SetBit(std::uint16_t bit, bool on) noexcept {
        behaviourBits = static_cast<std::uint16_t>(on ? behaviourBits | bit : behaviourBits & ~unsigned{bit});
    }

    std::uint16_t layerIndex = kNoIndex;
    std::uint16_t lineStyleIndex = kNoIndex;
    std::uint16_t behaviourBits = kShowBit;
};

// Layer and line style from the arguments, then a behaviour of its own: shown
// or hidden (with the show priority that follows), bit value 8 as `bit8`.
PALVEX_API void InitIdentifierRecordGraphics(RkGraphics& record, std::uint16_t layerIndex,
                                             std::uint16_t lineStyleIndex, bool show, bool bit8) noexcept;

// Layer and line style equal, behaviour equal in its published bits 0 to 13:
// the library's bits 14 and 15 never make two records differ.
PALVEX_API bool GraphicsRecordEquals(const RkGraphics& a, const RkGraphics& b) noexcept;

// The optional record of an RkStep: graphics, name and identifiers.
class RkPRCBase;
class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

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

    // The native form: graphics and name each by difference with the
    // stream's current ones, then the identifier pair. Serialize answers 1;
    // Deserialize 1, or 0 with status 1.
    std::uint32_t Serialize(RkSerialization& stream) const;
    std::uint32_t Deserialize(RkDeserialization& stream);
    // Registers the line style with the file structure being written.
    void PrepareSerialize(RkSerializationWriteContext& context) const;
    // The name alone, by difference with the stream's current name; the
    // stream forms are defined with the serializers.
    std::uint32_t WriteNameField(RkSerialization& stream) const;
    std::uint32_t ReadNameField(RkDeserialization& stream);

    // The PRC forms: the line style registered for the write; the name alone
    // (1, or 0 with status 1 on reading); below 6300 name and graphics (1),
    // from 6300 nothing (0).
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) const;
    std::uint32_t WriteName(RkSerialization& stream) const;
    std::uint32_t ReadName(RkDeserialization& stream);
    std::uint32_t WriteNameAndGraphics(RkSerialization& stream) const;
    std::uint32_t ReadNameAndGraphics(RkDeserialization& stream);

    // Graphics first, then identifiers, then names (the cheap tests first).
    bool operator==(const RkSpecificBaseData& other) const noexcept;
    bool operator!=(const RkSpecificBaseData& other) const noexcept { return !(*this == other); }

private:
    RkPRCName name;
    RkIdentifierTriple identifiers;
};
