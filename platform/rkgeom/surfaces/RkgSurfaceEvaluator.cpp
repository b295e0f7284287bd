#include "rkgeom/surfaces/RkgSurfaceEvaluator.h"

#include <cstring>
#include <typeinfo>

#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgClosedFormGrid.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

std::uint8_t Byte(std::uint32_t flags, int k) { return static_cast<std::uint8_t>(flags >> (8 * k)); }

// The implicit pair of a (u, v) inside the domain, mapped as the surface
// maps it (a value inside needs no clamping). False for a parameter outside
// or not a number: the surface answers those.
[[gnu::always_inline]] inline bool Prepare(const Box2& domain, const Point2& coefficient, const Point2& offset,
                                           const Point2& uv, palvex::detail::ClosedFormFrame& f) {
    using palvex::detail::Lanes;
    // (u, v) in one register: both bounds tested and both maps applied at
    // once, the same operations per direction.
    Lanes at;
    Lanes lo;
    Lanes hi;
    std::memcpy(&at, &uv, sizeof at);
    std::memcpy(&lo, &domain.min, sizeof lo);
    std::memcpy(&hi, &domain.max, sizeof hi);
    if (!palvex::detail::BothInside(at, lo, hi)) {
        return false;
    }
    Lanes a;
    Lanes b;
    std::memcpy(&a, &coefficient, sizeof a);
    std::memcpy(&b, &offset, sizeof b);
    const Lanes s = a * at + b;
    f.s = Point2(s[0], s[1]);
    f.a = coefficient;
    return true;
}

}  // namespace

RkgSurfaceEvaluator::RkgSurfaceEvaluator(const RkgSurface& evaluated) noexcept
    : entries{&BySurface, &BySurface, &BySurface, &BySurface},
      surface(evaluated),
      coefficient(1.0, 1.0),
      offset(0.0, 0.0),
      radius(0.0),
      minorRadius(0.0),
      spans(evaluated) {
    // Only these exact classes evaluate in these closed forms: a subclass may
    // bring its own implicit form.
    const std::type_info& kind = typeid(evaluated);
    if (kind == typeid(RkgPlane)) {
        TakeClosedForm<Kind::kPlane>();
    } else if (kind == typeid(RkgCylinder)) {
        radius = static_cast<const RkgCylinder&>(evaluated).GetRadius();
        TakeClosedForm<Kind::kCylinder>();
    } else if (kind == typeid(RkgSphere)) {
        radius = static_cast<const RkgSphere&>(evaluated).GetRadius();
        TakeClosedForm<Kind::kSphere>();
    } else if (kind == typeid(RkgTorus)) {
        radius = static_cast<const RkgTorus&>(evaluated).GetMajorRadius();
        minorRadius = static_cast<const RkgTorus&>(evaluated).GetMinorRadius();
        TakeClosedForm<Kind::kTorus>();
    } else if (kind == typeid(RkgBSplineSurface)) {
        for (Entry& e : entries) {
            e = &BySpans;
        }
    }
}

template <RkgSurfaceEvaluator::Kind kind>
void RkgSurfaceEvaluator::TakeClosedForm() noexcept {
    const auto& placed = static_cast<const RkgParamSurface&>(surface);
    const RkgParam2d& param = placed.GetParametrization();
    // Homogeneous transformations and exchanged directions stay with the
    // surface's general path.
    if (!placed.WorldFrame().affine || param.IsUVSwapped()) {
        return;
    }
    entries[0] = &Closed<kind, 0>;
    entries[1] = &Closed<kind, 1>;
    entries[2] = &Closed<kind, 2>;
    frame = placed.WorldFrame();
    const RkgParam1d& u = param.GetUParametrization();
    const RkgParam1d& v = param.GetVParametrization();
    domain = Box2(Point2(u.GetInterval().min, v.GetInterval().min), Point2(u.GetInterval().max, v.GetInterval().max));
    coefficient = Point2(u.GetCoefficient(), v.GetCoefficient());
    offset = Point2(u.GetOffset(), v.GetOffset());
    if constexpr (kind == Kind::kPlane) {
        // The closed form's own derivative grids, taken once.
        Point3 grid[9];
        palvex::detail::ClosedFormFrame f{Point2(0.0, 0.0), coefficient};
        palvex::detail::PlaneGrid(f, frame, 1, grid);
        std::memcpy(planeTail1, &grid[1], sizeof planeTail1);
        palvex::detail::PlaneGrid(f, frame, 2, grid);
        std::memcpy(planeTail2, &grid[1], sizeof planeTail2);
    }
}

std::int32_t RkgSurfaceEvaluator::BySurface(RkgSurfaceEvaluator& self, const Point2& uv, std::uint32_t order,
                                            Point3* grid, Flags flags) {
    return self.surface.Evaluate(uv, order, nullptr, Byte(flags, 0), grid, Byte(flags, 1), Byte(flags, 2));
}

std::int32_t RkgSurfaceEvaluator::BySpans(RkgSurfaceEvaluator& self, const Point2& uv, std::uint32_t order,
                                          Point3* grid, Flags flags) {
    return self.spans.Evaluate(uv, order, Byte(flags, 0), grid, Byte(flags, 1), Byte(flags, 2));
}

template <RkgSurfaceEvaluator::Kind kind, std::uint32_t kOrder>
std::int32_t RkgSurfaceEvaluator::Closed(RkgSurfaceEvaluator& self, const Point2& uv, std::uint32_t order,
                                         Point3* grid, Flags flags) {
    using namespace palvex::detail;
    ClosedFormFrame f;
    if (!Prepare(self.domain, self.coefficient, self.offset, uv, f)) [[unlikely]] {
        return BySurface(self, uv, order, grid, flags);
    }
    if constexpr (kind == Kind::kCylinder) {
        CylinderGrid(f, self.frame, kOrder, self.radius, grid);
    } else if constexpr (kind == Kind::kSphere) {
        SphereGrid(f, self.frame, kOrder, self.radius, grid);
    } else if constexpr (kind == Kind::kTorus) {
        TorusGrid(f, self.frame, kOrder, self.radius, self.minorRadius, grid);
    } else {
        const PlacedFrame& w = self.frame;
        const Packed p = Plus(Combine(f.s.x, Load(w.x), f.s.y, Load(w.y)), Load(w.origin));
        // The point, then the constant entries in 16-byte pieces: the
        // point's z shares its piece with the first constant (6 stores at
        // order 1).
        auto* bytes = reinterpret_cast<unsigned char*>(grid);
        std::memcpy(bytes, &p.xy, sizeof p.xy);
        if constexpr (kOrder == 0) {
            std::memcpy(bytes + 2 * sizeof(double), &p.z, sizeof(double));
        } else if constexpr (kOrder == 1) {
            const Lanes joint = {p.z, self.planeTail1[0]};
            std::memcpy(bytes + 2 * sizeof(double), &joint, sizeof joint);
            std::memcpy(bytes + 4 * sizeof(double), self.planeTail1 + 1, sizeof self.planeTail1 - sizeof(double));
        } else {
            const double* tail = self.planeTail2;
            const Lanes joint = {p.z, tail[0]};
            std::memcpy(bytes + 2 * sizeof(double), &joint, sizeof joint);
            // Mostly zeros: only the pieces holding dv and du are read, the
            // zeros come from a register.
            std::memcpy(bytes + 4 * sizeof(double), tail + 1, 2 * sizeof(double));
            std::memcpy(bytes + 8 * sizeof(double), tail + 5, 4 * sizeof(double));
            const Lanes zero = {0.0, 0.0};
            std::memcpy(bytes + 6 * sizeof(double), &zero, sizeof zero);
            // Spelled out: a loop here becomes a string store, slow at this
            // size.
            unsigned char* rest = bytes + 12 * sizeof(double);
            std::memcpy(rest, &zero, sizeof zero);
            std::memcpy(rest + 16, &zero, sizeof zero);
            std::memcpy(rest + 32, &zero, sizeof zero);
            std::memcpy(rest + 48, &zero, sizeof zero);
            std::memcpy(rest + 64, &zero, sizeof zero);
            std::memcpy(rest + 80, &zero, sizeof zero);
            std::memcpy(rest + 96, &zero, sizeof zero);
            std::memcpy(rest + 112, &zero, sizeof(double));
        }
    }
    return RkgStatusSuccess;
}
