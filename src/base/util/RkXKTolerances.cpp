/*
 * Holds the process-wide tolerances of the compressed streams and rounds values to a grid.
 * SetXKToleranceState fills the five tolerances from one value, and QuantizeToTolerance divides by
 * the one set last. The snapping functions take their step as an argument and read no state.
 * Snapping and quantizing share one rounding helper that works on magnitudes; the sign is put back
 * afterwards.
 */
#include "base/util/RkXKTolerances.h"

#include <cmath>

namespace {

double xkEpsilon = 1e-9;
double xkTolerance = 0.0;
double xkTenthTolerance = 0.0;
double xkFineTolerance = 0.0;
double xkQuantizationStep = 0.0;
std::uint8_t xkKeepCoded = 0;
double xkCodedTolerance = -1.0;

// The rounding every grid coding shares: n = trunc(x), raised by one when
// n + 1 is not farther from x than n (a tie goes up).
template <class Real, class Count>
Count NearestCount(Real x) noexcept {
    // x must be non-negative and fit Count, so the callers pass a magnitude they have tested. 2.5
    // lies 0.5 from both 2 and 3 and gives 3; 2.4 stays 2.
    Count n = static_cast<Count>(x);
    if (!(std::fabs(static_cast<Real>(n + 1) - x) > std::fabs(static_cast<Real>(n) - x))) {
        n = n + 1;
    }
    return n;
}

}  // namespace

void SetXKEpsilon(double tolerance) noexcept { xkEpsilon = tolerance; }
const double* GetXKEpsilon() noexcept { return &xkEpsilon; }
void SetXKTolerance(double tolerance) noexcept { xkTolerance = tolerance; }
const double* GetXKTolerance() noexcept { return &xkTolerance; }
void SetXKTenthTolerance(double tolerance) noexcept { xkTenthTolerance = tolerance; }
const double* GetXKTenthTolerance() noexcept { return &xkTenthTolerance; }
void SetXKFineTolerance(double tolerance) noexcept { xkFineTolerance = tolerance; }
const double* GetXKFineTolerance() noexcept { return &xkFineTolerance; }
void SetXKQuantizationStep(double step) noexcept { xkQuantizationStep = step; }
const double* GetXKQuantizationStep() noexcept { return &xkQuantizationStep; }

void SetXKToleranceState(double tolerance) noexcept {
    SetXKEpsilon(1e-9);
    SetXKFineTolerance(tolerance / 100);
    SetXKTolerance(tolerance);
    SetXKTenthTolerance(tolerance / 10);
    SetXKQuantizationStep(tolerance / 100);
}

std::uint8_t IsXKKeepCodedGeometry() noexcept { return xkKeepCoded; }
void SetXKKeepCodedGeometry(std::uint8_t flag) noexcept { xkKeepCoded = flag; }
double GetXKCodedTolerance() noexcept { return xkCodedTolerance; }
void SetXKCodedTolerance(double tolerance) noexcept { xkCodedTolerance = tolerance; }

double SnapToGrid(double value, double step) noexcept {
    const double q = std::fabs(value / step);
    // Written as a negation so that NaN leaves here too; a step of 0 gives infinity or NaN and so
    // returns the value unchanged.
    if (!(q <= 4294967295.0)) {
        return value;
    }
    const double n = static_cast<double>(NearestCount<double, std::uint64_t>(q));
    return value > 0 ? n * step : -n * step;
}

float SnapToGridFloat(float value, float step) noexcept {
    const float q = std::fabs(value / step);
    if (!(q <= 4294967296.0f)) {
        return value;
    }
    const float n = static_cast<float>(NearestCount<float, std::uint64_t>(q));
    return value > 0 ? n * step : -n * step;
}

Point3& SnapPointToGrid(Point3& out, const Point3& point, double step) noexcept {
    out = Point3(SnapToGrid(point.x, step), SnapToGrid(point.y, step), SnapToGrid(point.z, step));
    return out;
}

std::uint32_t NumberOfBitsOfUnsignedInteger(std::uint32_t value) noexcept {
    std::uint32_t b = 1;
    // 64 bits wide: for a value above 2^31, p has to reach 2^32, which would wrap to 0 in 32 bits
    // and keep the loop running.
    std::uint64_t p = 1;
    while (value > p) {
        p *= 2;
        ++b;
    }
    return b;
}

std::uint32_t NumberOfBitsOfSignedInteger(std::int32_t value) noexcept {
    // Negated as unsigned, since -2147483648 has no positive counterpart in 32 signed bits.
    const std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return NumberOfBitsOfUnsignedInteger(magnitude) + 1;
}

std::int32_t QuantizeToTolerance(double value, std::uint8_t& bits, std::int32_t& integer) noexcept {
    const double x = std::fabs(value) / xkTolerance;
    // While the tolerance is still 0 the quotient is infinite or NaN, and the call is refused
    // here.
    if (!(x <= 1073741824.0)) {
        bits = 31;
        return -1;
    }
    // With t = 0.01 and value -0.05, n is 5, its field takes 4 bits, the sign makes 5, and integer
    // becomes -5.
    const std::uint32_t n = NearestCount<double, std::uint32_t>(x);
    const std::uint32_t width = NumberOfBitsOfUnsignedInteger(n) + 1;
    bits = static_cast<std::uint8_t>(width);
    if (width >= 32) {
        return -1;
    }
    integer = value < 0 ? -static_cast<std::int32_t>(n) : static_cast<std::int32_t>(n);
    return 0;
}

double PowerOfInteger(double base, std::int32_t exponent) noexcept {
    std::uint32_t e = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent) : static_cast<std::uint32_t>(exponent);
    double result = 1.0;
    double square = base;
    // Exponent 5 is binary 101: result takes base, passes over base^2 and takes base^4. Exponent 0
    // runs once and leaves 1.0.
    do {
        if ((e & 1u) != 0) {
            result *= square;
        }
        square *= square;
        e >>= 1;
    } while (e != 0);
    return exponent < 0 ? 1.0 / result : result;
}
