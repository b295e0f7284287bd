// The first version of each markup class, by type id.

#include "serialization/markup/MarkupVersionSupport.h"

#include "rkgeom/core/RkgCountedObject.h"

namespace {

constexpr std::uint32_t kFirstMarkupType = 1000611;
constexpr std::uint32_t kLastMarkupType = 1000640;
// A class that is never written on its own.
constexpr std::uint32_t kNever = 0xFFFFFFFF;

// By type id from 1000611 to 1000640.
constexpr std::uint32_t kMinimumVersion[kLastMarkupType - kFirstMarkupType + 1] = {
    3148,                                                    // text
    4037,   4037,   4037,   4037,                            // rich text, balloon, datum, GD&T
    4281,   4281,                                            // roughness, dimension
    kNever,                                                  // leader
    4353,   4353,   4353,   4353,   4353,                    // locator .. fastener
    5084,   5084,                                            // graphics, rich-text graphics
    5094,                                                    // coordinate
    5292,                                                    // graphics with texts
    5357,   5357,                                            // symbol, arrow
    kNever, kNever, kNever, kNever, kNever, kNever, kNever,  // tolerance .. dimension line
    kNever, kNever, kNever,                                  // tolerance formats
    6262,                                                    // NOA
};

}  // namespace

bool IsMarkupSupportedInVersion(const RkgCountedObjectWithType* markup, std::uint32_t version) {
    if (markup == nullptr) {
        return false;
    }
    const std::uint32_t type = markup->GetType();
    if (type < kFirstMarkupType || type > kLastMarkupType) {
        return false;
    }
    const std::uint32_t minimum = kMinimumVersion[type - kFirstMarkupType];
    return minimum != kNever && version >= minimum;
}

bool IsMarkupTypeInVersion(const RkgCountedObjectWithType* markup, std::uint32_t version) {
    return IsMarkupSupportedInVersion(markup, version);
}
