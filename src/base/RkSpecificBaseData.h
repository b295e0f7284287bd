#pragma once
// The optional record of an RkStep: graphics, name and identifiers.

#include "base/RkGraphics.h"
#include "base/RkIdentifierTriple.h"
#include "base/RkPRCName.h"
#include "rkgeom/RkgDefs.h"

class RkPRCBase;

// Owned by one RkStep through its pointer and created only when something is
// set, so that entities without graphics or names stay small. The values
// constructor (identifier, name string, layer, line style) joins with the
// strings; RkStep builds the same record from the default one meanwhile.
class PALVEX_API RkSpecificBaseData : public RkGraphics {
public:
    // Default graphics, no name, identifiers 0.
    RkSpecificBaseData() noexcept = default;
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
