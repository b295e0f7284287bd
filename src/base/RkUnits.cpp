#include "base/RkUnits.h"

#include <cmath>
#include <iterator>

namespace {

struct Unit {
    double millimetres;
    const RkWChar* name;
};

constexpr Unit kUnits[] = {
    {25.4 / 72.0, u"points"}, {25.4, u"inch"},       {1.0, u"mm"},       {10.0, u"cm"},
    {25.4 / 6.0, u"picas"},   {304.79999999999995, u"ft"}, {914.4, u"yd"}, {1000.0, u"m"},
    {1000000.0, u"km"},       {1609344.0, u"mi"},
};

constexpr double kFactorTolerance = 0.01;

}  // namespace

double UnitToMillimetres(std::uint32_t unit) {
    return unit < std::size(kUnits) ? kUnits[unit].millimetres : 1.0;
}

RkString UnitNameOfFactor(double factor) {
    for (const Unit& unit : kUnits) {
        if (std::fabs(unit.millimetres - factor) < kFactorTolerance) {
            return RkString(unit.name);
        }
    }
    return RkString();
}
