/*
 * Shifts a point by a vector, one coordinate after another.
 */
#include "base/util/RkPointOperations.h"

std::uint32_t AddVectorToPoint(Point3& point, const double vector[3]) {
    point.x += vector[0];
    point.y += vector[1];
    point.z += vector[2];
    return 0;
}
