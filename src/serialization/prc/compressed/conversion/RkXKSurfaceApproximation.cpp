#include "serialization/prc/compressed/conversion/RkXKSurfaceApproximation.h"

std::int32_t InsertSortedWithTolerance(double x, RkgArray<double>& list, double t) {
    if (list.size == 0) {
        list.Append(x);
        return 0;
    }
    // A gap wide enough on both sides takes the value; else only the ends.
    for (std::uint32_t i = 0; i + 1 < list.size; ++i) {
        if (list.data[i] + t < x && x < list.data[i + 1] - t) {
            list.InsertAt(i + 1, x);
            return 0;
        }
    }
    if (x < list.data[0] - t) {
        list.InsertAt(0, x);
    } else if (x > list.data[list.size - 1] + t) {
        list.Append(x);
    }
    return 0;
}

std::int32_t ApproximateFaceSurfaceByBSpline(RkTopoContext& /*context*/, RkgCountedPtr<RkFace> /*face*/,
                                             RkgSurface& /*surface*/, std::uint8_t& ok, RkgBSplineSurface*& out) {
    ok = 0;
    out = nullptr;
    return -1;
}
