#include "base/util/RkXKTolerances.h"

#include <cmath>

namespace {

double xkTolerance = 0.0;
double xkFineTolerance = 0.0;

}  // namespace

void SetXKTolerance(double tolerance) noexcept { xkTolerance = tolerance; }

void SetXKFineTolerance(double tolerance) noexcept { xkFineTolerance = tolerance; }

const double* GetXKTolerance() noexcept { return &xkTolerance; }

const double* GetXKFineTolerance() noexcept { return &xkFineTolerance; }

double SnapToGrid(double value, double step) noexcept {
    const double q = std::fabs(value / step);
    if (!(q <= 4294967295.0)) {
        return value;
    }
    double n = std::floor(q);
    if (!(std::fabs((n + 1) - q) > std::fabs(n - q))) {
        n = n + 1;
    }
    return value > 0 ? n * step : -n * step;
}
