// The projection onto a plane whose kit parameters are two world coordinates
// reads the march's feet off the curve's points: every UV curve, its
// deviation and its march distance must stay those of the solves, bit for
// bit, over planes through and beside the axes, bounded or not, near the
// origin and far out, and lines, cubic B-splines and circle arcs on them,
// off them, inside and across the domain's boundary.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "IwResultChecks.h"
#include "IwRkgFixtures.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/rk/IwRkgSurface.h"
#include "iw/solvers/IwDropCurve.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"

namespace {

using iwcheck::UVCurves;
using namespace iwrkg;

struct GeneralStepsOnly {
    GeneralStepsOnly() : saved(palvex::detail::DropCurveReadsAxisPlaneFeet()) {
        palvex::detail::DropCurveReadsAxisPlaneFeet() = false;
    }
    ~GeneralStepsOnly() { palvex::detail::DropCurveReadsAxisPlaneFeet() = saved; }
    GeneralStepsOnly(const GeneralStepsOnly&) = delete;
    GeneralStepsOnly& operator=(const GeneralStepsOnly&) = delete;
    bool saved;
};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameBits(const IwVector3d& a, const IwVector3d& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Empty when both UV curves are the same B-spline over the same interval,
// else what differs.
std::string Difference(IwCurve& a, IwCurve& b) {
    if (!a.IsKindOf(IwTypeIds::BSplineCurve) || !b.IsKindOf(IwTypeIds::BSplineCurve)) return "not B-splines";
    IwBSplineCurveDefinition da, db;
    if (static_cast<IwBSplineCurve&>(a).GetDefinition(da) != 1000 ||
        static_cast<IwBSplineCurve&>(b).GetDefinition(db) != 1000)
        return "no definition";
    if (da.degree != db.degree || da.poles.GetSize() != db.poles.GetSize() ||
        da.knots.GetSize() != db.knots.GetSize() || da.weights.GetSize() != db.weights.GetSize())
        return "other shape";
    for (std::uint32_t i = 0; i < da.poles.GetSize(); ++i)
        if (!SameBits(da.poles[i], db.poles[i])) return "pole " + std::to_string(i);
    for (std::uint32_t i = 0; i < da.knots.GetSize(); ++i)
        if (!SameBits(da.knots[i], db.knots[i]) || da.multiplicities[i] != db.multiplicities[i])
            return "knot " + std::to_string(i);
    for (std::uint32_t i = 0; i < da.weights.GetSize(); ++i)
        if (!SameBits(da.weights[i], db.weights[i])) return "weight " + std::to_string(i);
    const IwExtent1d ia = a.GetInterval(), ib = b.GetInterval();
    if (!SameBits(ia.min, ib.min) || !SameBits(ia.max, ib.max)) return "interval";
    if (a.IsParameterReversed() != b.IsParameterReversed()) return "sense";
    return "";
}

struct PlaneCase {
    const char* name;
    Point3 origin;
    Point3 x;
    Point3 y;
    bool bounded;  // the plane's domain is [-2, 3] x [-2, 3]
    bool axis;     // its parameters are two world coordinates
    double shift = 0.0;  // the curves' plane coordinates lie about (shift, shift)
};

struct IwDropCurveAxisPlane : KitSession {
    std::mt19937_64 random{20270101};
    double shift = 0.0;
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }

    // The world point at plane coordinates (u, v) and height h.
    Point3 At(const RkgAxis2Placement& frame, double u, double v, double h) const {
        u += shift;
        v += shift;
        const Point3& o = frame.GetOrigin();
        const Point3& x = frame.GetXDirection();
        const Point3& y = frame.GetYDirection();
        const Point3& z = frame.GetZDirection();
        return Point3(o.x + u * x.x + v * y.x + h * z.x, o.y + u * x.y + v * y.y + h * z.y,
                      o.z + u * x.z + v * y.z + h * z.z);
    }

    // A line as the two-pole B-spline the compressed writer projects, over
    // [a, b]; a cubic B-spline of six poles; an arc of a circle in the plane;
    // a unit grid side.
    RkgCountedPtr<RkgCurve> Curve(int kind, const RkgAxis2Placement& frame, double spread, double h,
                                  double shift) {
        this->shift = shift;
        RkgCountedPtr<RkgCurve> curve;
        RkgArray<Point3> poles;
        RkgArray<double> knots;
        RkgArray<std::uint32_t> multiplicities;
        if (kind == 0 || kind == 3) {
            // Kind 3: a unit side of a grid on whole coordinates, over [0, 1],
            // its ends on zero coordinates too.
            const double grid[2][2] = {{std::floor(Uniform(-2, 2)), std::floor(Uniform(-2, 2))}, {0, 0}};
            const bool across = Uniform(0, 1) < 0.5;
            const double end[2] = {grid[0][0] + (across ? 1 : 0), grid[0][1] + (across ? 0 : 1)};
            for (int k = 0; k < 2; ++k) {
                poles.Append(kind == 3 ? At(frame, k == 0 ? grid[0][0] : end[0], k == 0 ? grid[0][1] : end[1], h)
                                       : At(frame, Uniform(-spread, spread), Uniform(-spread, spread), h));
            }
            const double a = kind == 3 ? 0.0 : Uniform(-3, 3);
            knots.Append(a);
            knots.Append(kind == 3 ? 1.0 : a + Uniform(0.5, 10));
            multiplicities.Append(2);
            multiplicities.Append(2);
            EXPECT_EQ(MakeBSplineCurve(poles, nullptr, knots, multiplicities, 1, 3, 0, curve), 0);
        } else if (kind == 1) {
            for (int k = 0; k < 6; ++k) poles.Append(At(frame, Uniform(-spread, spread), Uniform(-spread, spread), h));
            for (double t : {0.0, 0.4, Uniform(0.45, 0.9), 1.0}) knots.Append(t);
            for (std::uint32_t m : {4u, 1u, 1u, 4u}) multiplicities.Append(m);
            EXPECT_EQ(MakeBSplineCurve(poles, nullptr, knots, multiplicities, 3, 3, 0, curve), 0);
        } else {
            RkgAxis2Placement circleFrame;
            EXPECT_EQ(circleFrame.Initialize(At(frame, Uniform(-1, 1), Uniform(-1, 1), h), frame.GetXDirection(),
                                             frame.GetYDirection(), 0),
                      0);
            EXPECT_EQ(MakeCircle(circleFrame, Uniform(0.2, spread), curve), 0);
            const double from = Uniform(0, 180);
            EXPECT_EQ(curve->SetInterval(Interval(from, from + Uniform(20, 170))), 0);
        }
        return curve;
    }
};

TEST_F(IwDropCurveAxisPlane, FeetReadOffThePointsKeepEveryUVCurveBitForBit) {
    const PlaneCase planes[] = {
        {"z = 0", Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), false, true},
        {"z = 2.5", Point3(0, 0, 2.5), Point3(1, 0, 0), Point3(0, 1, 0), false, true},
        {"x = -3, axes turned", Point3(-3, 0, 0), Point3(0, -1, 0), Point3(0, 0, 1), false, true},
        {"y = 7, axes exchanged", Point3(0, 7, 0), Point3(0, 0, -1), Point3(1, 0, 0), false, true},
        {"z = 0.1, bounded", Point3(0, 0, 0.1), Point3(1, 0, 0), Point3(0, 1, 0), true, true},
        {"origin off the axes", Point3(1, 2, 0), Point3(1, 0, 0), Point3(0, 1, 0), false, false},
        {"tilted", Point3(0, 0, 0), Point3(0.6, 0.8, 0), Point3(0, 0, 1), false, false},
        {"z = -1e6, curves far out", Point3(0, 0, -1e6), Point3(0, 1, 0), Point3(-1, 0, 0), false, true, 3e5},
    };
    std::uint32_t compared = 0;
    std::uint32_t onAxisPlanes = 0;
    for (const PlaneCase& c : planes) {
        RkgAxis2Placement frame;
        ASSERT_EQ(frame.Initialize(c.origin, c.x, c.y, 0), 0) << c.name;
        RkgCountedPtr<RkgSurface> plane;
        ASSERT_EQ(MakePlane(frame, plane), 0) << c.name;
        if (c.bounded) {
            ASSERT_EQ(plane->SetDomain(Box2(Point2(-2, -2), Point2(3, 3))), 0) << c.name;
        }
        IwSurface* surface = nullptr;
        ASSERT_EQ(ConvertRkgSurfaceToKit(plane, false, false, &surface), 0) << c.name;
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(palvex::detail::IsAxisPlane(*surface), c.axis) << c.name;
        const IwExtent2d domain = surface->GetUVDomain();
        for (int kind = 0; kind < 4; ++kind) {
            for (int round = 0; round < 12; ++round) {
                // Mostly on the plane; a quarter lifted off it. On the
                // bounded plane a spread of 4 crosses its boundary.
                const double h = round % 4 == 3 ? 0.3 : 0.0;
                const double spread = round % 2 == 0 ? 1.5 : 4.0;
                const RkgCountedPtr<RkgCurve> rkg = Curve(kind, frame, spread, h, c.shift);
                ASSERT_FALSE(rkg.IsNull());
                IwCurve* curve = nullptr;
                ASSERT_EQ(ConvertRkgCurveToKit(rkg, false, &curve), 0);
                const IwExtent1d whole = curve->GetInterval();
                const IwExtent1d part{whole.min + 0.25 * whole.GetLength(), whole.max - 0.125 * whole.GetLength()};
                for (const IwExtent1d& interval : {whole, part}) {
                    for (const double tolerance : {1e-6, 1e-3}) {
                        std::ostringstream where;
                        where << c.name << ", kind " << kind << ", round " << round << ", interval "
                              << interval.min << ".." << interval.max << ", tolerance " << tolerance;
                        UVCurves read, solved;
                        double readDeviation = -1, solvedDeviation = -1, readMarch = -1, solvedMarch = -1;
                        const std::uint32_t readStatus = surface->DropCurve(
                            kit, domain, curve, interval, tolerance, &readDeviation, &readMarch, read.list);
                        std::uint32_t solvedStatus = 0;
                        {
                            const GeneralStepsOnly general;
                            solvedStatus = surface->DropCurve(kit, domain, curve, interval, tolerance,
                                                              &solvedDeviation, &solvedMarch, solved.list);
                        }
                        ASSERT_EQ(readStatus, solvedStatus) << where.str();
                        ASSERT_EQ(read.list.GetSize(), solved.list.GetSize()) << where.str();
                        for (std::uint32_t k = 0; k < read.list.GetSize(); ++k) {
                            EXPECT_EQ(Difference(*read.list[k], *solved.list[k]), "")
                                << where.str() << ", piece " << k;
                        }
                        EXPECT_TRUE(SameBits(readDeviation, solvedDeviation))
                            << where.str() << ": " << readDeviation << " against " << solvedDeviation;
                        EXPECT_TRUE(SameBits(readMarch, solvedMarch))
                            << where.str() << ": " << readMarch << " against " << solvedMarch;
                        ++compared;
                        if (c.axis && solvedStatus == 1000) ++onAxisPlanes;
                    }
                }
                curve->Destroy(1);
            }
        }
        surface->Destroy(1);
    }
    EXPECT_EQ(compared, 8u * 4u * 12u * 2u * 2u);
    // Most projections onto the axis planes succeed, so that the sweep
    // compares whole UV curves and not only refusals.
    EXPECT_GT(onAxisPlanes, 6u * 4u * 12u * 2u * 2u / 2u);
}

}  // namespace
