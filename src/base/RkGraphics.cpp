/*
 * Builds, copies and compares the optional name, graphics and identifier record, and sets up or
 * compares bare graphics records. Copying and equality handle the graphics base first, then the
 * record's own members.
 */
#include "base/RkGraphics.h"

#include "base/RkPRCBase.h"

RkSpecificBaseData::RkSpecificBaseData(std::uint32_t identifier, const RkString& text, std::uint16_t layerIndex,
                                       std::uint16_t lineStyleIndex)
    : RkGraphics(layerIndex, lineStyleIndex, 0) {
    // Behaviour starts at 0, so these two calls leave exactly 0x0001: shown, with no priority bit
    // set.
    SetShow(true, true);
    SetBehaviourBit8Or16(false, true);
    name.Assign(text.GetText());
    identifiers.CadIdentifier = identifier;
}

RkSpecificBaseData::RkSpecificBaseData(const RkSpecificBaseData& other)
    : RkGraphics(other), name(other.name), identifiers(other.identifiers) {}

// The graphics base is not named here, so it takes its defaults: both indices 0xFFFF and the show
// bit set.
RkSpecificBaseData::RkSpecificBaseData(const RkPRCBase& base)
    : name(base.PRCName()), identifiers(base.Identifiers()) {}

RkSpecificBaseData& RkSpecificBaseData::operator=(const RkSpecificBaseData& other) {
    if (this == &other) {
        return *this;
    }
    RkGraphics::operator=(other);
    name = other.name;
    identifiers = other.identifiers;
    return *this;
}

RkSpecificBaseData::~RkSpecificBaseData() = default;

bool RkSpecificBaseData::operator==(const RkSpecificBaseData& other) const noexcept {
    return RkGraphics::operator==(other) && identifiers == other.identifiers && name == other.name;
}

void InitIdentifierRecordGraphics(RkGraphics& record, std::uint16_t layerIndex, std::uint16_t lineStyleIndex,
                                  bool show, bool bit8) noexcept {
    // Overwrites the whole record, so no earlier behaviour bit survives; hidden with bit8 set ends
    // as 0x0004 | 0x0008 = 0x000C.
    record = RkGraphics(layerIndex, lineStyleIndex, 0);
    record.SetShow(show, true);
    record.SetBehaviourBit8(bit8);
}

bool GraphicsRecordEquals(const RkGraphics& a, const RkGraphics& b) noexcept {
    // Behaviours 0x4001 and 0x0001 differ only in 0x4000, which the mask drops, so they match here
    // but not under operator==.
    constexpr std::uint16_t kPublishedBits = 0x3FFF;
    return a.GetLayerIndex() == b.GetLayerIndex() && a.GetLineStyleIndex() == b.GetLineStyleIndex() &&
           ((a.GetBehaviour() ^ b.GetBehaviour()) & kPublishedBits) == 0;
}
