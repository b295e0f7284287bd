/*
 * Approximates a cylinder or cone frustum by stepping around z and up the height, and passes each
 * point through the graphic state before it reaches the buffer. The exported function turns away
 * step counts it cannot divide by, derives the angle step and the radius step per stack, and lets
 * the style choose between the filled mesh and line work. The helpers append their primitives at
 * once and answer how many they added, and those counts make up the result.
 */
#include "markup/tessellation/TessellateCylinder.h"

#include <cmath>

#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKGraphicState.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

Point3 Placed(RkKGraphicState& state, double x, double y, double z) {
    // The three coordinates are copied out at once, so a caller can hold several placed points
    // without relying on how long the returned pointer stays good.
    const double* const p = state.TransformPoint(x, y, z);
    return Point3(p[0], p[1], p[2]);
}

void Line(RkMarkupTessData& buffer, const Point3& from, const Point3& to) {
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(from);
    buffer.AddPolyLinePoint(to);
    buffer.EndPolyLine();
}

// The ring at height z as slices two-point polylines: p(i-1) to p(i), then
// the closing one from the last point to the first.
std::uint32_t Ring(RkMarkupTessData& buffer, RkKGraphicState& state, double radius, double z, std::int32_t slices,
                   double da) {
    const auto at = [&](std::int32_t i) {
        return Placed(state, std::cos(i * da) * radius, std::sin(i * da) * radius, z);
    };
    for (std::int32_t i = 1; i < slices; ++i) {
        Line(buffer, at(i - 1), at(i));
    }
    // Asking for index 0 instead of `slices` gives exactly the starting point, free of rounding in
    // the full turn. With slices = 1 the loop above adds nothing and this line runs from point 0
    // to itself, so the returned count still holds.
    Line(buffer, at(slices - 1), at(0));
    return static_cast<std::uint32_t>(slices);
}

std::uint32_t LengthLines(RkMarkupTessData& buffer, RkKGraphicState& state, double baseRadius, double topRadius,
                          double height, std::int32_t slices, double da) {
    for (std::int32_t i = 0; i < slices; ++i) {
        const double c = std::cos(i * da);
        const double s = std::sin(i * da);
        Line(buffer, Placed(state, c * baseRadius, s * baseRadius, 0.0),
             Placed(state, c * topRadius, s * topRadius, height));
    }
    return static_cast<std::uint32_t>(slices);
}

std::uint32_t Filled(RkMarkupTessData& buffer, RkKGraphicState& state, double baseRadius, double height,
                     std::int32_t slices, std::int32_t stacks, double da, double dr) {
    const double dz = height / stacks;
    std::uint32_t triangles = 0;
    buffer.BeginTriangles();
    for (std::int32_t i = 0; i < stacks; ++i) {
        const double r = baseRadius + i * dr;
        const double z = i * dz;
        double px = 0.0;
        double py = 0.0;
        // Runs one step past the last slice: j = 0 only stores the first direction, and each later
        // j closes one quad against the previous direction. Angle 0 lies on the y axis here, while
        // the rings and length lines start on the x axis.
        for (std::int32_t j = 0; j <= slices; ++j) {
            // The seam closes exactly on the first point.
            const double x = j == slices ? 0.0 : std::sin(j * da);
            const double y = j == slices ? 1.0 : std::cos(j * da);
            if (j > 0) {
                const Point3 low0 = Placed(state, px * r, py * r, z);
                const Point3 high0 = Placed(state, px * (r + dr), py * (r + dr), z + dz);
                const Point3 low1 = Placed(state, x * r, y * r, z);
                // The quad is split along the diagonal from high0 to low1. For positive radii and
                // height both triangles wind so that their normals point away from the axis before
                // the state's transform; reordering the corners would flip them.
                buffer.AddTriangle(low0, high0, low1);
                const Point3 high1 = Placed(state, x * (r + dr), y * (r + dr), z + dz);
                buffer.AddTriangle(high0, high1, low1);
                triangles += 2;
            }
            px = x;
            py = y;
        }
    }
    buffer.EndTriangles();
    return triangles;
}

}  // namespace

std::uint32_t TessellateCylinder(RkMarkupTessData& buffer, RkKGraphicState& state, double baseRadius,
                                 double topRadius, double height, std::int32_t slices, std::int32_t stacks,
                                 std::int32_t style) {
    // The angle and stack steps divide by these.
    if (slices <= 0 || stacks <= 0) {
        return 0;
    }
    const double da = kTwoPi / slices;
    // Negative when the top is narrower: base 2, top 1 and 4 stacks give -0.25, so stack 2 starts
    // at radius 1.5.
    const double dr = (topRadius - baseRadius) / stacks;
    switch (style) {
        case 0:
            return Filled(buffer, state, baseRadius, height, slices, stacks, da, dr);
        case 1: {
            const double dz = height / stacks;
            std::uint32_t lines = 0;
            // Both ends count, so there are stacks + 1 rings: 8 slices and 2 stacks give 24 ring
            // lines, and 32 with the length lines.
            for (std::int32_t k = 0; k <= stacks; ++k) {
                lines += Ring(buffer, state, baseRadius + k * dr, k * dz, slices, da);
            }
            return lines + LengthLines(buffer, state, baseRadius, topRadius, height, slices, da);
        }
        case 2: {
            std::uint32_t lines = 0;
            if (baseRadius != 0.0) {
                lines += Ring(buffer, state, baseRadius, 0.0, slices, da);
                lines += Ring(buffer, state, topRadius, height, slices, da);
            }
            return lines + LengthLines(buffer, state, baseRadius, topRadius, height, slices, da);
        }
        default:
            return 0;
    }
}
