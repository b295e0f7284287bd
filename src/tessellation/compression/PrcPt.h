#pragma once
// The value types of the compressed 3D tessellation: a 3D vector of doubles
// with its algebra, and the analysed mesh's point. Plain data, so their
// arrays grow by byte copies.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API PrcPt {
    double x;
    double y;
    double z;

    PrcPt() = default;
    constexpr PrcPt(double px, double py, double pz) : x(px), y(py), z(pz) {}

    static double Dot(const PrcPt& a, const PrcPt& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    PrcPt& Assign(const PrcPt& a) {
        if (&a != this) {
            x = a.x;
            y = a.y;
            z = a.z;
        }
        return *this;
    }
    // VectorLength: -1.0 when its iteration does not settle.
    static double Length(const PrcPt& a);
    // 0, or -1 (unchanged) below the single-precision epsilon. Defined
    // below, in line: the vector stays in registers for its callers.
    std::int32_t Normalize();
    // Each coordinate of source rounded to a multiple of step.
    void Quantize(const PrcPt& source, double step);
    // This is the direction d: w ⊥ d and u = w × d, unit; 0 or -1.
    std::int32_t BuildFrame(PrcPt& u, PrcPt& w) const;
};

inline PrcPt operator+(const PrcPt& a, const PrcPt& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline PrcPt operator-(const PrcPt& a, const PrcPt& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline PrcPt operator*(double s, const PrcPt& a) { return {s * a.x, s * a.y, s * a.z}; }
inline PrcPt operator*(const PrcPt& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline PrcPt operator/(const PrcPt& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline PrcPt operator-(const PrcPt& a) { return {-a.x, -a.y, -a.z}; }
inline PrcPt Cross(const PrcPt& a, const PrcPt& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct PALVEX_API PrcTessPt : PrcPt {
    // Twice the point's index in the tessellation, set by the analysis.
    std::uint32_t tag;
    std::uint8_t mark = 0;
};

// The single-precision epsilon: shorter vectors do not normalise.
constexpr double kPrcShortestVector = 1.1920928955078125e-7;

// The format's square root of a float-rounded square (VectorLength's
// iteration); defined beside PrcPt.
PALVEX_API double FloatSquareRoot(float square);

// The format's square root of a float-rounded sum of squares: the reader
// rebuilds the writer's normals from it bit for bit. Most lengths asked are
// of unit vectors, whose square rounds to one in single precision: one is
// its own root, answered here without a call.
inline double VectorLength(const PrcPt& v) {
    const auto f = static_cast<float>(v.x * v.x + v.y * v.y + v.z * v.z);
    return f == 1.0f ? 1.0 : FloatSquareRoot(f);
}

inline std::int32_t PrcPt::Normalize() {
    const double length = VectorLength(*this);
    if (!(length >= kPrcShortestVector)) {
        return -1;
    }
    // Division by one is exact: a unit vector stays as it is.
    if (length == 1.0) {
        return 0;
    }
    x /= length;
    y /= length;
    z /= length;
    return 0;
}

namespace palvex::detail {
// Forwards to SnapToGrid.
PALVEX_API double RoundToMultiple(double v, double step);
}  // namespace palvex::detail
