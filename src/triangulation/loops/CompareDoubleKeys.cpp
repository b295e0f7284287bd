/*
 * Compares two records by their leading doubles, copied out so alignment does not matter.
 */
#include "triangulation/loops/CompareDoubleKeys.h"

std::int32_t CompareDoubleKeys(const void* first, const void* second) {
    double a;
    double b;
    std::memcpy(&a, first, sizeof a);
    std::memcpy(&b, second, sizeof b);
    return a - b < 0.0 ? -1 : 1;
}
