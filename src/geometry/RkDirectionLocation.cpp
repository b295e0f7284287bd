// Where a direction item is anchored.

#include "geometry/RkDirection.h"

double* RkDirection::GetLocation(double location[3]) const noexcept {
    for (int i = 0; i < 3; ++i) {
        location[i] = origin != nullptr ? origin[i] : 0.0;
    }
    return location;
}
