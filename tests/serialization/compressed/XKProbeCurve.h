#pragma once
// A curve that follows another one exactly, except where a test spoils it:
// evaluations that fail, first derivatives that vanish or turn, second
// derivatives that fail or double at chosen parameters, a gap, and the kind
// it claims to be.

#include <cmath>
#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace xktest {

class ProbeCurve : public RkgCurve {
public:
    explicit ProbeCurve(const RkgCountedPtr<RkgCurve>& base) : RkgCurve(3), base(base) {
        (void)SetInterval(base->GetInterval());
    }
    ProbeCurve(const ProbeCurve&) = default;

    std::uint32_t GetType() const override { return claimedType != 0 ? claimedType : RkgCurve::GetType(); }
    bool IsOfType(std::uint32_t type) const override {
        return (claimedType != 0 && type == claimedType) || RkgCurve::IsOfType(type);
    }

    RkgCountedPtr<RkgCurve> base;
    // Evaluations of this order and above fail everywhere (-1: none).
    int failFrom = -1;
    std::vector<double> secondDerivativeFails;
    std::vector<double> secondDerivativeDoubled;
    std::vector<double> zeroDerivative;
    // The first derivative turned about Z by `turnDegrees` at these.
    std::vector<double> turnedDerivative;
    double turnDegrees = 0.0;
    std::uint32_t claimedType = 0;
    // Points beyond this parameter are moved by jumpBy: a curve with a gap.
    double jumpAt = 1e300;
    Point3 jumpBy = Point3(0, 0, 0);

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override {
        if (failFrom >= 0 && static_cast<int>(order) >= failFrom) {
            return RkgStatusUndefined;
        }
        if (order >= 2 && Listed(secondDerivativeFails, s)) {
            return RkgStatusUndefined;
        }
        const std::int32_t status = base->Evaluate(s, order, nullptr, 1, out, leftSide);
        if (status != 0) {
            return status;
        }
        if (s > jumpAt) {
            out[0] = Point3(out[0].x + jumpBy.x, out[0].y + jumpBy.y, out[0].z + jumpBy.z);
        }
        if (order >= 1 && Listed(zeroDerivative, s)) {
            out[1] = Point3(0, 0, 0);
        }
        if (order >= 1 && Listed(turnedDerivative, s)) {
            const double a = turnDegrees * 3.14159265358979323846 / 180.0;
            const Point3 d = out[1];
            out[1] = Point3(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a), d.z);
        }
        if (order >= 2 && Listed(secondDerivativeDoubled, s)) {
            out[2] = Point3(2 * out[2].x, 2 * out[2].y, 2 * out[2].z);
        }
        return 0;
    }
    RkgCurve* CreateCopy() const override { return new ProbeCurve(*this); }

private:
    static bool Listed(const std::vector<double>& values, double s) {
        for (const double v : values) {
            if (std::fabs(v - s) < 1e-12) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace xktest
