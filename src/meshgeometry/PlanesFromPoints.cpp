/*
 * Fits planes to point sets by least squares and builds plane surfaces, or a bounded triangle
 * face, from points. A fit gathers coordinate sums in one pass, sets up three small linear
 * systems, each treating another axis as the dependent one, and reads the normal from the system
 * with the strongest determinant. The plane makers pair that normal with the centroid and pass
 * both to PlaneThrough. Float coordinates are widened point by point and then share the same fit.
 * No state is kept between calls.
 */
#include "meshgeometry/PlanesFromPoints.h"

#include <cmath>

#include "base/util/RkNumericHelpers.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace {

// An absolute bound, so it depends on the unit of the coordinates. It also serves as the ratio in
// IsDominantDeterminant and as the lower bound for the dot product of two triangle sides.
constexpr double kSmallDeterminant = 1e-12;
// Lifts the determinants of a set of tiny extent over the threshold.
constexpr double kSmallSetScale = 10000.0;

// The sums over all points from which every fit matrix is filled. n is the point count, held as a
// double because it is the last diagonal entry of each matrix.
struct Moments {
    double xx = 0, yy = 0, zz = 0, xy = 0, yz = 0, zx = 0, x = 0, y = 0, z = 0, n = 0;

    void Add(const Point3& p) {
        xx += p.x * p.x;
        yy += p.y * p.y;
        zz += p.z * p.z;
        xy += p.x * p.y;
        yz += p.y * p.z;
        zx += p.z * p.x;
        x += p.x;
        y += p.y;
        z += p.z;
        n += 1.0;
    }
};

double Determinant(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The determinant of the matrix with one column replaced by the right side.
double ReplacedDeterminant(const double m[3][3], const double rhs[3], int column) {
    // Cramer's rule: this value over the full determinant is the unknown that belongs to `column`.
    double copy[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            copy[i][j] = j == column ? rhs[i] : m[i][j];
        }
    }
    return Determinant(copy);
}

// The determinant may be scaled or set to 0 while an axis is chosen; matrix and rhs stay as
// summed.
struct Fit {
    double matrix[3][3];
    double rhs[3];
    double determinant;
};

enum class Axis { None, Z, Y, X };

// fz solves z = a*x + b*y + c, fy solves y = a*x + b*z + c and fx solves x = a*y + b*z + c. A
// plane parallel to the dependent axis makes that determinant vanish, which is why all three are
// tried. The points (0,0,0), (1,0,0) and (0,1,0) give dz = 1 and dy = dx = 0, so Z is taken, a and
// b are 0 and the normal is (0, 0, -1).
bool FitNormal(const Moments& s, Point3& normal) {
    Fit fz{{{s.xx, s.xy, s.x}, {s.xy, s.yy, s.y}, {s.x, s.y, s.n}}, {s.zx, s.yz, s.z}, 0.0};
    Fit fy{{{s.xx, s.zx, s.x}, {s.zx, s.zz, s.z}, {s.x, s.z, s.n}}, {s.xy, s.yz, s.y}, 0.0};
    Fit fx{{{s.yy, s.yz, s.y}, {s.yz, s.zz, s.z}, {s.y, s.z, s.n}}, {s.xy, s.zx, s.x}, 0.0};
    double& dz = fz.determinant;
    double& dy = fy.determinant;
    double& dx = fx.determinant;
    dz = Determinant(fz.matrix);
    dy = Determinant(fy.matrix);
    dx = Determinant(fx.matrix);

    // The numerators go up with the determinants, so that a small set keeps
    // its true coefficients.
    double numeratorScale = 1.0;
    // Determinants shrink with the fourth power of the extent: a right triangle in the xy plane
    // with legs of 0.0005 has dz = 6.25e-14, which becomes 6.25e-10 and clears the bound.
    if (std::fabs(dz) < kSmallDeterminant && std::fabs(dy) < kSmallDeterminant && std::fabs(dx) < kSmallDeterminant) {
        dz *= kSmallSetScale;
        dy *= kSmallSetScale;
        dx *= kSmallSetScale;
        numeratorScale = kSmallSetScale;
    }

    const double az = std::fabs(dz), ay = std::fabs(dy), ax = std::fabs(dx);
    Axis axis = Axis::None;
    // A strictly largest magnitude wins outright if it is not zero, without a look at the
    // threshold. A tie for the largest goes on to the last branch.
    if (az > ay && az > ax && dz != 0.0) {
        axis = Axis::Z;
    } else if (ay > ax && ay > az && dy != 0.0) {
        axis = Axis::Y;
    } else if (ax > ay && ax > az && dx != 0.0) {
        axis = Axis::X;
    } else {
        using palvex::detail::IsDominantDeterminant;
        // Only when all three determinants reach the threshold is one that another dwarfs set to
        // 0, which keeps it from being picked below. The chain clears one at most.
        if (!(az < kSmallDeterminant || ay < kSmallDeterminant || ax < kSmallDeterminant)) {
            if (IsDominantDeterminant(dz, dy)) {
                dy = 0.0;
            } else if (IsDominantDeterminant(dz, dx)) {
                dx = 0.0;
            } else if (IsDominantDeterminant(dy, dz)) {
                dz = 0.0;
            } else if (IsDominantDeterminant(dy, dx)) {
                dx = 0.0;
            } else if (IsDominantDeterminant(dx, dz)) {
                dz = 0.0;
            } else if (IsDominantDeterminant(dx, dy)) {
                dy = 0.0;
            }
        }
        // The order of these tests settles ties: equal dz and dy give Z.
        if (std::fabs(dz) >= kSmallDeterminant) {
            axis = Axis::Z;
        } else if (std::fabs(dy) >= kSmallDeterminant) {
            axis = Axis::Y;
        } else if (std::fabs(dx) >= kSmallDeterminant) {
            axis = Axis::X;
        } else {
            // Collinear or coincident points end here, their determinants being zero up to
            // rounding. `normal` is left unwritten.
            return false;
        }
    }

    const Fit& fit = axis == Axis::Z ? fz : axis == Axis::Y ? fy : fx;
    // The constant term c is never solved for, because the plane is later placed through the
    // centroid.
    const double a = ReplacedDeterminant(fit.matrix, fit.rhs, 0) * numeratorScale / fit.determinant;
    const double b = ReplacedDeterminant(fit.matrix, fit.rhs, 1) * numeratorScale / fit.determinant;
    // This is the squared length of (a, b, -1), so the normal has length 1/sqrt(m): a = 1 and b =
    // 0 give (0.5, 0, -0.5).
    const double m = a * a + b * b + 1.0;
    // The dependent axis takes the -1, so the normal's component along it is negative whatever the
    // order of the points.
    switch (axis) {
        case Axis::Z:
            normal = Point3(a / m, b / m, -1.0 / m);
            break;
        case Axis::Y:
            normal = Point3(a / m, -1.0 / m, b / m);
            break;
        default:
            normal = Point3(-1.0 / m, a / m, b / m);
            break;
    }
    return true;
}

// `index` counts points, not floats, and is not checked here; callers keep it below a third of the
// array size.
Point3 FloatPoint(const RkgArray<float>& coordinates, std::uint32_t index) {
    const float* p = coordinates.data + 3 * index;
    return Point3(p[0], p[1], p[2]);
}

// The first exit leaves `plane` as it came in, so both callers set it to null beforehand.
std::int32_t PlaneThrough(const Point3& origin, const Point3& normal, RkgCountedPtr<RkgSurface>& plane) {
    RkgAxis2Placement placement;
    Frame3InitDefault(placement);
    // A normal without length gives no frame (three collinear points).
    if (Axis2PlacementFromAxis(placement, origin, normal) != 0) {
        return -1;
    }
    if (MakePlane(placement, plane) != 0 || plane.IsNull()) {
        plane = nullptr;
        return -1;
    }
    return 0;
}

}  // namespace

namespace palvex::detail {

// Compares signed values: q = 1e-6 needs p above 1e6. For a negative q the ratio test alone would
// also pass smaller values of p, so p > q is asked as well.
bool IsDominantDeterminant(double p, double q) { return p > q && p > q / kSmallDeterminant; }

std::int32_t ComputeCentroid(const RkgArray<Point3>& points, Point3& centroid) {
    if (points.size == 0) {
        return -1;
    }
    Point3 sum;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        sum = Vector3Add(sum, points.data[i]);
    }
    centroid = Vector3Scale(sum, 1.0 / points.size);
    return 0;
}

std::int32_t ComputeCentroidFloat(const RkgArray<float>& coordinates, Point3& centroid) {
    // Whole points only: 10 floats count as 3 points and the last float is ignored.
    const std::uint32_t count = coordinates.size / 3;
    if (count == 0) {
        return -1;
    }
    Point3 sum;
    for (std::uint32_t i = 0; i < count; ++i) {
        sum = Vector3Add(sum, FloatPoint(coordinates, i));
    }
    centroid = Vector3Scale(sum, 1.0 / count);
    return 0;
}

}  // namespace palvex::detail

bool FitPlaneNormal(const RkgArray<Point3>& points, Point3& normal) {
    if (points.size < 3) {
        return false;
    }
    Moments sums;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        sums.Add(points.data[i]);
    }
    return FitNormal(sums, normal);
}

bool FitPlaneNormalFloat(const RkgArray<float>& coordinates, Point3& normal) {
    const std::uint32_t count = coordinates.size / 3;
    if (count < 3) {
        return false;
    }
    Moments sums;
    for (std::uint32_t i = 0; i < count; ++i) {
        sums.Add(FloatPoint(coordinates, i));
    }
    return FitNormal(sums, normal);
}

std::int32_t MakePlaneFromPoints(const RkgArray<Point3>& points, RkgCountedPtr<RkgSurface>& plane) {
    plane = nullptr;
    if (points.size == 0) {
        return -1;
    }
    Point3 normal;
    if (!FitPlaneNormal(points, normal)) {
        return -1;
    }
    // A least-squares plane passes through the centroid of its points, so the centroid can serve
    // as the origin.
    Point3 centroid;
    if (palvex::detail::ComputeCentroid(points, centroid) != 0) {
        return -1;
    }
    return PlaneThrough(centroid, normal, plane);
}

std::int32_t MakePlaneFromFloatPoints(const RkgArray<float>& coordinates, RkgCountedPtr<RkgSurface>& plane,
                                      Point3& normal) {
    plane = nullptr;
    if (coordinates.size < 6) {
        return -1;
    }
    if (coordinates.size == 9) {
        const float* c = coordinates.data;
        // Differences in single precision, as the points are stored.
        const Point3 u(static_cast<float>(c[3] - c[0]), static_cast<float>(c[4] - c[1]),
                       static_cast<float>(c[5] - c[2]));
        const Point3 v(static_cast<float>(c[6] - c[0]), static_cast<float>(c[7] - c[1]),
                       static_cast<float>(c[8] - c[2]));
        // Taken when the sides at the first corner enclose an acute angle. The normal then follows
        // the order of the corners and has unit length; other triangles go through the general
        // fit.
        if (Vector3Dot(u, v) >= kSmallDeterminant) {
            normal = Vector3Cross(u, v);
            Vector3Normalize(normal);
        } else if (!FitPlaneNormalFloat(coordinates, normal)) {
            return -1;
        }
    } else if (!FitPlaneNormalFloat(coordinates, normal)) {
        return -1;
    }
    Point3 centroid;
    if (palvex::detail::ComputeCentroidFloat(coordinates, centroid) != 0) {
        return -1;
    }
    return PlaneThrough(centroid, normal, plane);
}

std::int32_t MakeTriangleFace(const Point3& p0, const Point3& p1, const Point3& p2, RkCoordinateSystem* system,
                              RkBrepModel*& out) {
    out = nullptr;
    Point3 u = Vector3Difference(p1, p0);
    Point3 w = Vector3Difference(p2, p0);
    Vector3Normalize(u);
    Vector3Normalize(w);
    // The corners run counterclockwise seen from the tip of n: (0,0,0), (1,0,0), (0,1,0) give (0,
    // 0, 1). Collinear corners leave n without length, and the placement below then fails.
    Point3 n = Vector3Cross(u, w);
    Vector3Normalize(n);

    RkgAxis2Placement placement;
    Frame3InitDefault(placement);
    std::int32_t status = Axis2PlacementFromAxis(placement, p0, n);
    if (status != 0) {
        return status;
    }
    RkgCountedPtr<RkgSurface> plane;
    status = MakePlane(placement, plane);
    if (status != 0) {
        return status;
    }
    // The first corner is repeated so that side k runs from corner k to k + 1 and the third side
    // closes the loop.
    const Point3* corners[4] = {&p0, &p1, &p2, &p0};
    RkgArray<RkgCountedPtr<RkgCurve>> sides;
    RkgArray<std::uint8_t> senses;
    for (int k = 0; k < 3; ++k) {
        RkgCountedPtr<RkgCurve> side;
        status = MakeLineSegment(*corners[k], *corners[k + 1], 3, side);
        if (status != 0) {
            return status;
        }
        sides.Append(side);
        senses.Append(1);
    }
    RkgCountedPtr<RkgCurve> boundary;
    status = MakeCompositeCurve(sides, true, &senses, 3, boundary);
    if (status != 0) {
        return status;
    }
    RkgArray<RkgCurve*> boundaries;
    // The list holds a plain pointer; `boundary` keeps the curve alive during the call.
    boundaries.Append(boundary.GetPointer());
    RkBrepModel::CreateFromBoundaries(plane.GetPointer(), &boundaries, nullptr, false, 15, out);
    // Success is read from the pointer, so a coordinate system is only given to a model that
    // exists.
    if (out == nullptr) {
        return -1;
    }
    out->AssignCoordinateSystem(system);
    return 0;
}
