#include "geometry/features/RkCsgSelect.h"

// Booleans are recorded, never evaluated: a node without geometry of its own
// has nothing to show, and the caller's array stays as it was.
std::uint32_t RkCsgBooleanOperand::Extract(RkExtractParameters /*parameters*/, double /*tolerance*/,
                                           RkgArray<RkgCountedPtr<RkRepresentationItem>>& /*output*/) {
    return 0xFFFFFFFFu;
}
