#pragma once
// Surfaces in radians whose projection is exact: every UV image of a point
// inside the domain (both sides of a seam, the spread of a pole), in a fixed
// order, installed in the sampler's projection slot for a test's lifetime.
// A 2D line as UV curve.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "base/RkSourceForRkg.h"
#include "base/attributes/RkAttributeAccess.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

namespace exact {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

class ExactSurface : public RkgSurface {
public:
    Box2 domain;
    // Images whose coordinate lies within this of a closed bound get their
    // twin at the other bound.
    static constexpr double kSeam = 1e-9;

    virtual Point3 At(const Point2& uv) const = 0;
    // Images of the point in the periodic base range, before the seam twins.
    virtual void BaseImages(const Point3& p, std::vector<Point2>& out) const = 0;
    virtual bool ClosedU() const = 0;
    virtual bool ClosedV() const = 0;

    // Every image inside the domain: base images shifted by whole periods of
    // the closed directions, in ascending order of the shift.
    void Images(const Point3& p, std::vector<Point2>& out) const {
        std::vector<Point2> base;
        BaseImages(p, base);
        out.clear();
        const int turnsU = ClosedU() ? 3 : 0;
        const int turnsV = ClosedV() ? 3 : 0;
        for (const Point2& b : base) {
            for (int i = -turnsU; i <= turnsU; ++i) {
                for (int j = -turnsV; j <= turnsV; ++j) {
                    const Point2 q(b.x + i * kTwoPi, b.y + j * kTwoPi);
                    if (q.x >= domain.min.x - kSeam && q.x <= domain.max.x + kSeam && q.y >= domain.min.y - kSeam &&
                        q.y <= domain.max.y + kSeam) {
                        out.push_back(q);
                    }
                }
            }
        }
    }

    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double*, std::uint8_t, Point3* grid,
                          std::uint8_t, std::uint8_t) const override {
        const std::uint32_t side = order + 1;
        for (std::uint32_t k = 0; k < side * side; ++k) grid[k] = Point3();
        grid[0] = At(uv);
        if (order >= 1) {
            const double h = 1e-6;
            const Point3 a = At(Point2(uv.x, uv.y + h));
            const Point3 b = At(Point2(uv.x, uv.y - h));
            const Point3 c = At(Point2(uv.x + h, uv.y));
            const Point3 d = At(Point2(uv.x - h, uv.y));
            grid[1] = Point3((a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h));
            grid[side] = Point3((c.x - d.x) / (2 * h), (c.y - d.y) / (2 * h), (c.z - d.z) / (2 * h));
        }
        return 0;
    }
    void GetDomain(Box2& out) const override { out = domain; }
    using RkgSurface::GetDomain;
    std::int32_t SetDomain(const Box2& box) override {
        domain = box;
        return 0;
    }
    std::int32_t SetParameterDomain(const Box2&) override { return 0; }
    std::int32_t Reverse(std::uint8_t) override { return 0; }
    std::int32_t SwapUV() override { return 0; }
    bool IsUVSwapped() const override { return false; }
    bool IsPeriodic(std::uint8_t direction) const override { return direction == 1 ? ClosedU() : ClosedV(); }
    double GetPeriod(std::uint8_t) const override { return kTwoPi; }
    std::int32_t Transform(const RkgAxis2Placement&, const Point3*) override { return 0; }

protected:
    RkgSurface* CreateCopy() const override { return nullptr; }
};

inline double Angle(double y, double x) {
    double a = std::atan2(y, x);
    if (a < 0.0) a += kTwoPi;
    return a;
}

// (cos u, sin u, v).
class UnitCylinder : public ExactSurface {
public:
    explicit UnitCylinder(const Box2& box = Box2(Point2(0, -1), Point2(kTwoPi, 1))) { domain = box; }
    Point3 At(const Point2& uv) const override { return Point3(std::cos(uv.x), std::sin(uv.x), uv.y); }
    void BaseImages(const Point3& p, std::vector<Point2>& out) const override {
        out.push_back(Point2(Angle(p.y, p.x), p.z));
    }
    bool ClosedU() const override { return true; }
    bool ClosedV() const override { return false; }
};

// (cos v cos u, cos v sin u, sin v); a pole answers poleImages images whose u
// start at poleStart and step by poleStep.
class UnitSphere : public ExactSurface {
public:
    int poleImages = 5;
    double poleStart = 0.5;
    double poleStep = 1.2;
    UnitSphere() { domain = Box2(Point2(0, -std::numbers::pi / 2), Point2(kTwoPi, std::numbers::pi / 2)); }
    Point3 At(const Point2& uv) const override {
        return Point3(std::cos(uv.y) * std::cos(uv.x), std::cos(uv.y) * std::sin(uv.x), std::sin(uv.y));
    }
    void BaseImages(const Point3& p, std::vector<Point2>& out) const override {
        const double v = std::asin(std::max(-1.0, std::min(1.0, p.z)));
        if (std::hypot(p.x, p.y) < 1e-9) {
            for (int k = 0; k < poleImages; ++k) out.push_back(Point2(poleStart + k * poleStep, v));
            return;
        }
        out.push_back(Point2(Angle(p.y, p.x), v));
    }
    bool ClosedU() const override { return true; }
    bool ClosedV() const override { return false; }
};

// ((2 + cos v) cos u, (2 + cos v) sin u, sin v).
class Torus : public ExactSurface {
public:
    Torus() { domain = Box2(Point2(0, 0), Point2(kTwoPi, kTwoPi)); }
    Point3 At(const Point2& uv) const override {
        const double rho = 2.0 + std::cos(uv.y);
        return Point3(rho * std::cos(uv.x), rho * std::sin(uv.x), std::sin(uv.y));
    }
    void BaseImages(const Point3& p, std::vector<Point2>& out) const override {
        const double rho = std::hypot(p.x, p.y);
        out.push_back(Point2(Angle(p.y, p.x), Angle(p.z, rho - 2.0)));
    }
    bool ClosedU() const override { return true; }
    bool ClosedV() const override { return true; }
};

// One projection as the sampler asked for it.
struct ProjectionCall {
    Point3 point;
    double tolerance;
    bool hasGuess;
    Point2 guess;
};

inline std::vector<ProjectionCall>& Calls() {
    static std::vector<ProjectionCall> calls;
    return calls;
}

inline std::int32_t Project(const RkgSurface& surface, const Point3& point, double tolerance, const Point2* guess,
                            RkgArray<Point2>& out, std::uint8_t) {
    Calls().push_back({point, tolerance, guess != nullptr, guess != nullptr ? *guess : Point2()});
    out.size = 0;
    const auto* exactSurface = dynamic_cast<const ExactSurface*>(&surface);
    if (exactSurface == nullptr) return -1;
    std::vector<Point2> images;
    exactSurface->Images(point, images);
    for (const Point2& uv : images) out.Append(uv);
    return out.size != 0 ? 0 : -1;
}

// The exact projection in the sampler's slot while it lives.
class ScopedExactProjection {
public:
    ScopedExactProjection() : saved(palvex::detail::SurfaceProjection()) {
        Calls().clear();
        palvex::detail::InstallSurfaceProjectionAccess(palvex::detail::SurfaceProjectionAccess{&Project});
    }
    ~ScopedExactProjection() { palvex::detail::InstallSurfaceProjectionAccess(saved); }
    ScopedExactProjection(const ScopedExactProjection&) = delete;
    ScopedExactProjection& operator=(const ScopedExactProjection&) = delete;

private:
    palvex::detail::SurfaceProjectionAccess saved;
};

// The 2D segment from a to b over [0, 1].
class UVLine : public RkgCurve {
public:
    UVLine(const Point2& from, const Point2& to) : RkgCurve(2), a(from), b(to) {
        SetParametrization(RkgParam1d(Interval(0.0, 1.0)));
    }

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const override {
        out[0] = Point3(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), 0.0);
        if (order >= 1) out[1] = Point3(b.x - a.x, b.y - a.y, 0.0);
        for (std::uint32_t k = 2; k <= order; ++k) out[k] = Point3();
        return 0;
    }
    RkgCurve* CreateCopy() const override { return new UVLine(a, b); }

private:
    Point2 a;
    Point2 b;
};

// A ball of radius 0.5 rolling in the corner of the floor z = 0 and the wall
// y = 0; two such blends, equal but distinct. With distinctSpineUVs the
// spine's second plane has its origin at (10, 0.5, 3), so that the spine's
// UVs on its two surfaces differ.
inline RkgCountedPtr<RkgSurface> CornerBlend(bool distinctSpineUVs = false) {
    const auto plane = [](const Point3& origin, const Point3& x, const Point3& y) {
        RkgAxis2Placement frame;
        frame.Initialize(origin, x, y, 0);
        RkgCountedPtr<RkgSurface> out;
        EXPECT_EQ(MakePlane(frame, out), 0);
        return out;
    };
    const RkgCountedPtr<RkgSurface> floor = plane(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    const RkgCountedPtr<RkgSurface> wall = plane(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1));
    const RkgCountedPtr<RkgSurface> floorOffset = plane(Point3(0, 0, 0.5), Point3(1, 0, 0), Point3(0, 1, 0));
    const Point3 wallOrigin = distinctSpineUVs ? Point3(10, 0.5, 3) : Point3(0, 0.5, 0);
    const RkgCountedPtr<RkgSurface> wallOffset = plane(wallOrigin, Point3(1, 0, 0), Point3(0, 0, 1));
    RkgArray<RkgSpineRecord> records;
    for (int i = 0; i < 3; ++i) {
        RkgSpineRecord r;
        r.position = Point3(i, 0.5, 0.5);
        r.tangent = Point3(1, 0, 0);
        r.parameter = i;
        r.uv[0] = Point2(i, 0.5);
        r.uv[1] = Point2(i - wallOrigin.x, 0.5 - wallOrigin.z);
        records.Append(r);
    }
    RkgCountedPtr<RkgCurve> spine;
    EXPECT_EQ(MakeSpineCurve(floorOffset.Get(), wallOffset.Get(), records, spine), 0);
    RkgCountedPtr<RkgSurface> blend;
    EXPECT_EQ(MakeBlendSurface(spine.Get(), floor.Get(), wall.Get(), 0.5, 0.5, blend), 0);
    return blend;
}

// A plane with `identifier` under its work-object key.
inline RkgCountedPtr<RkgSurface> IdentifiedPlane(const Point3& origin, const Point3& x, const Point3& y,
                                                 std::uint32_t identifier) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(origin, x, y, 0), 0);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakePlane(frame, out), 0);
    auto* source = new RkSourceForRkg();
    source->BaseData().Identifiers().CadIdentifier = identifier;
    SetPointerAttribute10000(out.Get(), source);
    return out;
}

// The corner blend between the floor z = 0 (identifier 44) and the wall
// y = 0 (55), identifier 33, its spine on floorOffset z = 0.5 (11, uv =
// (x, y)) and wallOffset y = 0.5 with its origin at (10, 0.5, 3) (22, uv =
// (x - 10, z - 3)). A failed make leaves the blend null.
struct IdentifiedCorner {
    RkgCountedPtr<RkgSurface> floorOffset =
        IdentifiedPlane(Point3(0, 0, 0.5), Point3(1, 0, 0), Point3(0, 1, 0), 11);
    RkgCountedPtr<RkgSurface> wallOffset = IdentifiedPlane(Point3(10, 0.5, 3), Point3(1, 0, 0), Point3(0, 0, 1), 22);
    RkgCountedPtr<RkgSurface> floor = IdentifiedPlane(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 44);
    RkgCountedPtr<RkgSurface> wall = IdentifiedPlane(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 55);
    RkgCountedPtr<RkgCurve> spine;
    RkgCountedPtr<RkgSurface> blend;

    IdentifiedCorner() {
        RkgArray<RkgSpineRecord> records;
        for (int i = 0; i < 3; ++i) {
            RkgSpineRecord r;
            r.position = Point3(i, 0.5, 0.5);
            r.tangent = Point3(1, 0, 0);
            r.parameter = i;
            r.uv[0] = Point2(i, 0.5);
            r.uv[1] = Point2(i - 10, -2.5);
            records.Append(r);
        }
        EXPECT_EQ(MakeSpineCurve(floorOffset.Get(), wallOffset.Get(), records, spine), 0);
        EXPECT_EQ(MakeBlendSurface(spine.Get(), floor.Get(), wall.Get(), 0.5, 0.5, blend), 0);
        if (blend) {
            auto* source = new RkSourceForRkg();
            source->BaseData().Identifiers().CadIdentifier = 33;
            SetPointerAttribute10000(blend.Get(), source);
        }
    }
};

}  // namespace exact
