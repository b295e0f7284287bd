/*
 * Turns the result list of a recogniser run into values that a test can compare. RunOn fills the
 * list, Names gives its length and order, and CurveOf with At, Start and End then reads single
 * curves. CurveOf casts by position without checking the type, so the names should be checked
 * first. Failed evaluations are reported without stopping the test.
 */
#pragma once
// What the surface recogniser tests read back from the entities they get:
// names, curves and their ends, points on surfaces; and one run.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "legacy/extraction/RkSurfaceExtractor.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "support/RkStringText.h"

namespace surfacetest {

constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

inline std::vector<std::string> Names(const RkSurfaceExtractorResults& results) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < results.size; ++i) {
        // An item without a name still takes its place as an empty string, so positions match
        // those in the results.
        names.push_back(palvex::test::Utf8(results.data[i]->GetNameCopy()));
    }
    return names;
}

inline const RkgCurve& CurveOf(const RkSurfaceExtractorResults& results, std::uint32_t i) {
    const RkgCurve* curve = static_cast<const RkCurve&>(*results.data[i]).GetCurve();
    EXPECT_NE(curve, nullptr);
    return *curve;
}

inline Point3 At(const RkgCurve& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve.Evaluate(t, 0, nullptr, 0, &p), 0);
    return p;
}

inline Point3 Start(const RkgCurve& curve) { return At(curve, curve.GetInterval().min); }
inline Point3 End(const RkgCurve& curve) { return At(curve, curve.GetInterval().max); }

inline Point3 At(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.Evaluate(Point2(u, v), 0, nullptr, 0, &p), 0);
    return p;
}

inline bool Near(const Point3& a, const Point3& b, double tolerance = 1e-9) {
    return Point3Distance(a, b) <= tolerance;
}

// The tests rely on the default placement having its origin at (0, 0, 0) and its axis along Z.
inline RkgAxis2Placement World() { return RkgAxis2Placement(); }

// One run of the surface's recogniser, the box given when not null.
inline std::uint32_t RunOn(const RkgSurface* surface, RkSurfaceExtractorResults& results, const Box3* box,
                           std::uint8_t axisOption = 0, double tolerance = 1e-6,
                           RkCoordinateSystem* system = nullptr) {
    // The box is passed as a pointer to a pointer, so no box means a null outer pointer. The
    // address is that of the parameter and holds for this call alone.
    const Box3* const* boxArgument = box != nullptr ? &box : nullptr;
    return RunSurfaceExtractor(surface, tolerance, system, &results, boxArgument, axisOption);
}

}  // namespace surfacetest
