/*
 * Answers all three version queries with the one constant kRkgPrcVersion, 8227.
 */
#include "rkgeom/stream/RkgStreamVersion.h"

std::uint32_t GetPRCVersion() {
    return kRkgPrcVersion;
}

std::uint32_t GetPRCSecondVersion() {
    return kRkgPrcVersion;
}

std::uint32_t GetStreamVersion() {
    return kRkgPrcVersion;
}
