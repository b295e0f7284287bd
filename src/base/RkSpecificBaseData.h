#pragma once
// The optional record of an RkStep: graphics, name and identifiers.

#include "base/RkGraphics.h"
#include "base/RkIdentifierTriple.h"
#include "base/RkPRCName.h"
#include "base/RkString.h"
#include "rkgeom/RkgDefs.h"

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
