#pragma once
// The process-wide state of the compressed streams: the tolerances and the
// grid they quantise on, the keep-coded-geometry mode, and the value codings
// that need no stream (snapping, bit counts). They sit on the ground floor
// because the tessellation codec, which rebuilds meshes on a lower floor than
// the stream readers, reads them too. One compressed read or write runs at a
// time in the process; nothing here is locked.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// The getters answer the address of the value: the mesh rebuild and the
// face readers hold on to it while a stream is read.
// Zero tolerance: 1e-9 at load.
PALVEX_API void SetXKEpsilon(double tolerance) noexcept;
PALVEX_API const double* GetXKEpsilon() noexcept;
// The stream's tolerance t: 0 at load.
PALVEX_API void SetXKTolerance(double tolerance) noexcept;
PALVEX_API const double* GetXKTolerance() noexcept;
// t / 10: kept beside the others, nothing reads it.
PALVEX_API void SetXKTenthTolerance(double tolerance) noexcept;
PALVEX_API const double* GetXKTenthTolerance() noexcept;
// t / 100: evaluation and projection tolerance.
PALVEX_API void SetXKFineTolerance(double tolerance) noexcept;
PALVEX_API const double* GetXKFineTolerance() noexcept;
// t / 100: the grid of the compressed points.
PALVEX_API void SetXKQuantizationStep(double step) noexcept;
PALVEX_API const double* GetXKQuantizationStep() noexcept;
// The five together, as every compressed write or read start sets them from
// its t: zero tolerance 1e-9, fine t/100, t, tenth t/10, step t/100.
PALVEX_API void SetXKToleranceState(double tolerance) noexcept;

// Keep-coded-geometry mode: while set, the face preparations take a face's
// stored values as they are. Flag 0 and coded tolerance -1.0 at load.
PALVEX_API std::uint8_t IsXKKeepCodedGeometry() noexcept;
PALVEX_API void SetXKKeepCodedGeometry(std::uint8_t flag) noexcept;
PALVEX_API double GetXKCodedTolerance() noexcept;
PALVEX_API void SetXKCodedTolerance(double tolerance) noexcept;
// Second name of IsXKKeepCodedGeometry.
inline std::uint8_t IsXKExactMode() noexcept { return IsXKKeepCodedGeometry(); }

// The nearest multiple of step, ties away from zero; n·step for value > 0,
// else −n·step (so 0 gives −0.0); the value unchanged beyond 4294967295 steps.
PALVEX_API double SnapToGrid(double value, double step) noexcept;
// The same in single precision, unchanged beyond 4294967296 steps.
PALVEX_API float SnapToGridFloat(float value, float step) noexcept;
// SnapToGrid on each coordinate; answers out.
PALVEX_API Point3& SnapPointToGrid(Point3& out, const Point3& point, double step) noexcept;
// Second names of SnapToGrid and SnapPointToGrid.
inline double QuantizeValue(double value, double step) noexcept { return SnapToGrid(value, step); }
inline double RoundToTolerance(double value, double step) noexcept { return SnapToGrid(value, step); }
inline void QuantizePoint3(Point3& out, const Point3& point, double step) noexcept {
    SnapPointToGrid(out, point, step);
}

// Bits of the unsigned field that holds value: the smallest b >= 1 with
// 2^(b-1) >= value (0 and 1 take 1, 2 takes 2, 3 and 4 take 3).
PALVEX_API std::uint32_t NumberOfBitsOfUnsignedInteger(std::uint32_t value) noexcept;
// A sign bit and the magnitude's bits.
PALVEX_API std::uint32_t NumberOfBitsOfSignedInteger(std::int32_t value) noexcept;
inline std::uint32_t SignedValueWidth(std::int32_t value) noexcept { return NumberOfBitsOfSignedInteger(value); }

// value / t rounded to the nearest integer (ties up), t the process-wide
// tolerance; bits is the signed field that holds it. 0, or -1 (integer left
// alone) when the value needs more than 31 bits or is no number.
PALVEX_API std::int32_t QuantizeToTolerance(double value, std::uint8_t& bits, std::int32_t& integer) noexcept;
inline std::int32_t QuantizeWithXKTolerance(double value, std::uint8_t& bits, std::int32_t& integer) noexcept {
    return QuantizeToTolerance(value, bits, integer);
}

// base^exponent by repeated squaring; the reciprocal for a negative exponent.
PALVEX_API double PowerOfInteger(double base, std::int32_t exponent) noexcept;
