#pragma once
// Names of the items an extraction creates, from the "STEP" message section.

#include <cstddef>

#include "base/RkStep.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

namespace palvex::extraction {

// Longest name a formatted text gives, in UTF-16 units.
constexpr std::size_t kMaxItemNameLength = 255;

// The text for `key` used as a format with the values that follow: the
// catalogue's text only when it takes the same arguments as `defaultFormat`,
// values printed in the C locale, cut to kMaxItemNameLength units (never in
// the middle of a surrogate pair).
RkString FormatItemName(const RkWChar* key, const RkWChar* defaultFormat, ...);

// The catalogue's text for `key`, or `defaultText`, as it is.
RkString ItemName(const RkWChar* key, const RkWChar* defaultText);

// Sets the catalogue's text for `key` (or `defaultText`) as the item's name.
void NameItem(RkStep& item, const RkWChar* key, const RkWChar* defaultText);

}  // namespace palvex::extraction
