#pragma once
// Parametrisations: the map t -> a t + b from the caller's parameter to a
// kind's implicit one, with the range in the caller's parameter, and the pair
// of them that a surface carries (with its u/v exchange flag).

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

// One direction. The subclasses only pick the kind id and the period; they add
// no data, so curves hold this class by value and keep the kind through copies.
class PALVEX_API RkgParam1d : public RkgCountedObjectWithType {
public:
    // Identity map over the given interval, not periodic.
    explicit RkgParam1d(const Interval& range = Interval(-12345.0, 12345.0), double a = 1.0, double b = 0.0) noexcept;
    RkgParam1d(const RkgParam1d&) noexcept = default;
    RkgParam1d& operator=(const RkgParam1d&) noexcept = default;
    ~RkgParam1d() override;

    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    const Interval& GetInterval() const noexcept { return interval; }
    void SetRange(const Interval& range) noexcept { interval = range; }
    double GetCoefficient() const noexcept { return coefficient; }
    double GetOffset() const noexcept { return offset; }
    void SetCoefficients(double a, double b) noexcept;

    bool HasParameterMapping() const noexcept { return coefficient != 1.0 || offset != 0.0; }
    double MapParameter(double t) const noexcept { return coefficient * t + offset; }
    double UnmapParameter(double s) const noexcept { return (s - offset) / coefficient; }
    // The length in the caller's parameter that one full turn (2 pi) of the
    // implicit parameter takes: 360 for the degree kind, 2 pi for the identity.
    // Infinite for a zero coefficient.
    double GetSpan() const noexcept;

    // Periodic kinds repeat after GetPeriod() in the caller's parameter.
    bool IsPeriodic() const noexcept { return period > 0.0; }
    double GetPeriod() const noexcept { return period; }

    // The current interval mapped linearly onto target: the implicit parameter
    // at each point stays. Answers 0, or 9002 for an empty or inverted target.
    std::int32_t MapOnto(const Interval& target) noexcept;
    // t becomes lo + hi - t over the same interval.
    void Reverse() noexcept;
    // Caller parameters grow by the factor (lengths of a scaled curve): the
    // interval and offset scale, the coefficient stays.
    void ScaleLengths(double factor) noexcept;

protected:
    RkgParam1d(std::uint32_t type, const Interval& range, double a, double b, double periodLength) noexcept;

private:
    Interval interval;
    double coefficient;
    double offset;
    double period;
    std::uint32_t typeId;
};

// Repeats after the given period (caller units).
class PALVEX_API RkgPeriodicParam1d : public RkgParam1d {
public:
    RkgPeriodicParam1d(const Interval& range, double a, double b, double periodLength) noexcept;
};

// An angle in radians: the implicit period 2 pi.
class PALVEX_API RkgAngleParam1d : public RkgParam1d {
public:
    explicit RkgAngleParam1d(const Interval& range, double a = 1.0, double b = 0.0) noexcept;

protected:
    RkgAngleParam1d(std::uint32_t type, const Interval& range, double a, double b) noexcept;
};

// The radian variant of the angle kind.
class PALVEX_API RkgRadianParam1d : public RkgAngleParam1d {
public:
    explicit RkgRadianParam1d(const Interval& range, double a = 1.0, double b = 0.0) noexcept;
};

// An angle in degrees (a = pi / 180 unless given), period 360; not an angle
// kind (14412), whose period is 2 pi.
class PALVEX_API RkgDegreeParam1d : public RkgParam1d {
public:
    explicit RkgDegreeParam1d(const Interval& range = Interval(0.0, 360.0), double b = 0.0) noexcept;
};

// Two directions. When swapped, the caller's u feeds the kind's second
// parameter and v its first.
class PALVEX_API RkgParam2d : public RkgCountedObjectWithType {
public:
    RkgParam2d() noexcept;
    RkgParam2d(const RkgParam1d& u, const RkgParam1d& v, bool swapped = false) noexcept;
    RkgParam2d(const RkgParam2d&) noexcept = default;
    RkgParam2d& operator=(const RkgParam2d&) noexcept = default;
    ~RkgParam2d() override;

    RKG_ROOT_KIND();

    const RkgParam1d& GetUParametrization() const noexcept { return uParam; }
    const RkgParam1d& GetVParametrization() const noexcept { return vParam; }
    RkgParam1d& GetUParametrization() noexcept { return uParam; }
    RkgParam1d& GetVParametrization() noexcept { return vParam; }
    // The parametrisation feeding the kind's first (1) or second (0)
    // implicit parameter: the caller's u then v, exchanged when swapped.
    const RkgParam1d& GetParam(std::uint8_t implicitDirection) const noexcept {
        return (implicitDirection != 0) != swapped ? uParam : vParam;
    }
    const RkgParam1d& GetUParam() const noexcept { return GetUParametrization(); }
    const RkgParam1d& GetVParam() const noexcept { return GetVParametrization(); }
    const RkgParam1d& GetUMapping() const noexcept { return GetUParametrization(); }
    const RkgParam1d& GetVMapping() const noexcept { return GetVParametrization(); }
    const RkgParam1d& UParameterization() const noexcept { return GetUParametrization(); }
    const RkgParam1d& VParameterization() const noexcept { return GetVParametrization(); }

    Box2 GetDomain() const noexcept;
    void SetRange(const Box2& domain) noexcept;
    // (a_u, a_v).
    Point2 GetParameterScale() const noexcept;
    Point2 GetCoefficients() const noexcept { return GetParameterScale(); }
    // (b_u, b_v).
    Point2 GetOffsets() const noexcept { return Point2(uParam.GetOffset(), vParam.GetOffset()); }
    // Copies of the two directions installed (kinds and all); the swap flag stays.
    void SetParams(const RkgParam1d& u, const RkgParam1d& v) noexcept {
        uParam = u;
        vParam = v;
    }

    bool IsUVSwapped() const noexcept { return swapped; }
    // Exchanges the two directions (ranges, maps) and toggles the flag, so that
    // the new (u, v) is the old (v, u).
    void SwapUV() noexcept;
    // The kind's implicit pair for the caller's (u, v).
    Point2 Map(const Point2& uv) const noexcept;
    // The caller's (u, v) of an implicit pair.
    Point2 Unmap(const Point2& implicit) const noexcept;
    Point2 Apply(const Point2& uv) const noexcept { return Map(uv); }
    // Maps the domain linearly onto the unit square (the implicit pairs stay
    // where they were); 9002 for an empty domain.
    std::int32_t Normalize() noexcept;
    // The point with each periodic direction's coordinate brought into its
    // base period [interval min, interval min + period), in one step however
    // many periods away it lies; other directions and non-finite coordinates
    // stay as they are. callerParameters 1 reads and answers the caller's
    // (u, v), 0 an implicit pair.
    Point2 Normalize(const Point2& uv, std::uint8_t callerParameters) const noexcept;

private:
    RkgParam1d uParam;
    RkgParam1d vParam;
    bool swapped;
};

// The names other callers use for the two parametrisations.
using RkgParameterMapping = RkgParam1d;
using RkgParameterization = RkgParam1d;
using RkgUVParameterization = RkgParam2d;
using RkgParameterTransform2D = RkgParam2d;
