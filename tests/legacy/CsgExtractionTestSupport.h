/*
 * Turns the items of an extraction into plain values that a test can compare, and checks whole
 * outputs against a list of expected shapes. The small readers build on one another: an item is
 * cast to a curve item, its curve is taken, and kind, ends or circle data are read from that. An
 * item that does not fit gives null, 0 or a cleared flag, so a caller has to look at that before
 * using the rest. ExpectItems walks an output and its expected list side by side and hands each
 * pair to ExpectItem, which picks its checks by the expected kind.
 */
#pragma once
// Reading back what the CSG extractions make: names, curve ends, circles and
// where an item's coordinate system puts a point.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkExtractParameters.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"

namespace csgtest {

using Output = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// Everything except the mode keeps the value the default constructor gives it.
inline RkExtractParameters WithMode(std::uint32_t mode) {
    RkExtractParameters parameters;
    parameters.Mode = mode;
    return parameters;
}

// An item without a name and one with an empty name both come out as an empty string, so a
// comparison of names cannot tell them apart.
inline std::u16string NameOf(const RkRepresentationItem& item) {
    const RkWChar* name = item.GetName();
    return name != nullptr ? std::u16string(name) : std::u16string();
}

// Each entry is dereferenced, so the output must not hold empty handles.
inline std::vector<std::u16string> Names(const Output& output) {
    std::vector<std::u16string> names;
    for (std::uint32_t i = 0; i < output.size; ++i) {
        names.push_back(NameOf(*output.data[i]));
    }
    return names;
}

// Null for an item that is not a curve. The pointer is not a counted handle, so the item has to
// stay alive while the curve is in use.
inline const RkgCurve* CurveOf(const RkRepresentationItem& item) {
    const auto* curve = dynamic_cast<const RkCurve*>(&item);
    return curve != nullptr ? curve->GetCurve() : nullptr;
}

inline std::uint32_t KindOf(const RkRepresentationItem& item) {
    const RkgCurve* curve = CurveOf(item);
    return curve != nullptr ? curve->GetType() : 0;
}

// Items without a curve contribute a 0 instead of being left out, so positions here match
// positions in the output.
inline std::vector<std::uint32_t> Kinds(const Output& output) {
    std::vector<std::uint32_t> kinds;
    for (std::uint32_t i = 0; i < output.size; ++i) {
        kinds.push_back(KindOf(*output.data[i]));
    }
    return kinds;
}

// The point starts far away at 1e300, so an evaluation that writes nothing cannot pass for a
// result at the origin.
inline Point3 At(const RkgCurve& curve, double t) {
    Point3 p(1e300, 1e300, 1e300);
    const double tolerance = 5e-9;
    EXPECT_EQ(curve.Evaluate(t, 0, &tolerance, 0, &p), 0);
    return p;
}

// The ends are read at the limits of the curve's own interval, so no parameter range such as 0 to
// 1 is assumed.
inline Point3 StartOf(const RkgCurve& curve) { return At(curve, curve.GetInterval().min); }
inline Point3 EndOf(const RkgCurve& curve) { return At(curve, curve.GetInterval().max); }

inline double Distance(const Point3& a, const Point3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A macro rather than a function, so a failure is reported at the caller's line. The copy
// evaluates the actual point once, and the do/while makes the whole a single statement.
#define CSG_EXPECT_POINT(actual, ex, ey, ez, what)             \
    do {                                                       \
        const Point3 csgActual = (actual);                     \
        EXPECT_NEAR(csgActual.x, (ex), 1e-9) << (what) << " x"; \
        EXPECT_NEAR(csgActual.y, (ey), 1e-9) << (what) << " y"; \
        EXPECT_NEAR(csgActual.z, (ez), 1e-9) << (what) << " z"; \
    } while (0)

struct Circle {
    bool ok = false;
    Point3 centre;
    Point3 normal;
    double radius = 0.0;
};

// Callers look at ok first: it stays false for an item without a curve, for another kind of curve,
// and when the definition cannot be read.
inline Circle CircleOf(const RkRepresentationItem& item) {
    Circle circle;
    const RkgCurve* curve = CurveOf(item);
    if (curve == nullptr || !curve->IsOfType(RkgTypeCircle)) {
        return circle;
    }
    RkgAxis2Placement placement;
    if (static_cast<const RkgCircle&>(*curve).GetDefinition(placement, circle.radius) != 0) {
        return circle;
    }
    circle.ok = true;
    circle.centre = placement.GetOrigin();
    circle.normal = placement.GetZDirection();
    return circle;
}

// Where the item's coordinate system takes p (p itself without one).
inline Point3 Placed(const RkRepresentationItem& item, const Point3& p) {
    const RkCoordinateSystem* system = item.GetCoordinateSystem();
    if (system == nullptr) {
        return p;
    }
    const RkgCountedPtr<RkTransformation3d> t(system->GetTransformation());
    double v[3] = {p.x, p.y, p.z};
    if (t) {
        // The array is changed in place, and true marks it as a position, so the translation part
        // applies too.
        EXPECT_EQ(t->TransformPoint(v, true), 0u);
    }
    return Point3(v[0], v[1], v[2]);
}

inline RkgAxis2Placement Frame(const Point3& origin, const Point3& x, const Point3& y, const Point3& z) {
    RkgAxis2Placement placement;
    placement.SetFrame(origin, x, y, z);
    return placement;
}

// The axes stay those of the world and only the origin moves. The result is a bare new object,
// which the caller has to hand to an owner.
inline RkCartesianTransformation3d* Translation(const Point3& by) {
    return new RkCartesianTransformation3d(Frame(by, Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)), false, 1.0);
}

}  // namespace csgtest

namespace csgtest {

// One expected construction item: a segment a-b, a closed contour through
// the points in order, or a circle (centre a, normal b up to sign, radius).
struct ExpectedItem {
    enum Kind { Segment, Contour, CircleItem } kind;
    Point3 a;
    Point3 b;
    double radius = 0.0;
    std::vector<Point3> corners;
    bool closed = false;  // checked only when set
};

// The closed flag is left out of the braces and so keeps its default of false.
inline ExpectedItem SegmentOf(Point3 a, Point3 b) { return {ExpectedItem::Segment, a, b, 0.0, {}}; }
inline ExpectedItem ContourOf(std::vector<Point3> corners) {
    return {ExpectedItem::Contour, Point3(), Point3(), 0.0, std::move(corners)};
}
// The corners still have to repeat the first point at the end, since four sides are matched
// against five corners.
inline ExpectedItem ClosedContourOf(std::vector<Point3> corners) {
    ExpectedItem item = ContourOf(std::move(corners));
    item.closed = true;
    return item;
}
inline ExpectedItem CircleAt(Point3 centre, Point3 normal, double radius) {
    return {ExpectedItem::CircleItem, centre, normal, radius, {}};
}

// The assertions return from this function alone, so after a failure a caller's loop goes on to
// the next item.
inline void ExpectItem(const RkRepresentationItem& item, const ExpectedItem& expected, const std::string& what) {
    const RkgCurve* curve = CurveOf(item);
    ASSERT_NE(curve, nullptr) << what << ": a curve item";
    switch (expected.kind) {
        case ExpectedItem::Segment:
            ASSERT_EQ(curve->GetType(), static_cast<std::uint32_t>(RkgTypeLine)) << what;
            CSG_EXPECT_POINT(StartOf(*curve), expected.a.x, expected.a.y, expected.a.z, what + " start");
            CSG_EXPECT_POINT(EndOf(*curve), expected.b.x, expected.b.y, expected.b.z, what + " end");
            break;
        case ExpectedItem::Contour: {
            ASSERT_EQ(curve->GetType(), static_cast<std::uint32_t>(RkgTypeCompositeCurve)) << what;
            const auto& composite = static_cast<const RkgCompositeCurve&>(*curve);
            const auto& segments = composite.GetSegments();
            if (expected.closed) {
                EXPECT_TRUE(composite.GetClosedFlag()) << what << ": made as a closed contour";
            }
            // Guards the indexing below: with four segments there must be five corners, and the
            // last round reads corners[3] and corners[4]. It also rejects an empty list before
            // front() and back() are used.
            ASSERT_EQ(segments.size + 1, expected.corners.size()) << what;
            for (std::uint32_t i = 0; i < segments.size; ++i) {
                const Point3& p = expected.corners[i];
                const Point3& q = expected.corners[i + 1];
                CSG_EXPECT_POINT(StartOf(*segments.data[i]), p.x, p.y, p.z, what + " side start");
                CSG_EXPECT_POINT(EndOf(*segments.data[i]), q.x, q.y, q.z, what + " side end");
            }
            // The composite is evaluated over its own interval here, which is a separate check
            // from the ends of its parts.
            CSG_EXPECT_POINT(StartOf(*curve), expected.corners.front().x, expected.corners.front().y,
                             expected.corners.front().z, what + " contour start");
            CSG_EXPECT_POINT(EndOf(*curve), expected.corners.back().x, expected.corners.back().y,
                             expected.corners.back().z, what + " contour end");
            break;
        }
        case ExpectedItem::CircleItem: {
            const Circle circle = CircleOf(item);
            ASSERT_TRUE(circle.ok) << what << ": a circle";
            EXPECT_NEAR(circle.radius, expected.radius, 1e-9) << what;
            CSG_EXPECT_POINT(circle.centre, expected.a.x, expected.a.y, expected.a.z, what + " centre");
            // The absolute dot product is 1 for parallel unit vectors, so a reversed normal
            // passes. The expected normal must have unit length: (0, 0, 2) against (0, 0, 1) would
            // give 2 and fail.
            const double alignment = circle.normal.x * expected.b.x + circle.normal.y * expected.b.y +
                                     circle.normal.z * expected.b.z;
            EXPECT_NEAR(std::fabs(alignment), 1.0, 1e-9) << what << ": plane";
            break;
        }
    }
}

inline void ExpectItems(const Output& output, const std::vector<ExpectedItem>& expected, const std::string& what) {
    // Has to come before the loop, which uses one index for both lists.
    ASSERT_EQ(output.size, expected.size()) << what;
    for (std::uint32_t i = 0; i < output.size; ++i) {
        ExpectItem(*output.data[i], expected[i], what + " item " + std::to_string(i + 1));
        // A caller must not keep another handle to an item while checking, or the count would be
        // 2.
        EXPECT_EQ(output.data[i]->GetReferenceCount(), 1u) << what << ": one reference, the output's";
    }
}

}  // namespace csgtest
