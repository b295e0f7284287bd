/*
 * Applies, inverts and composes a transformation made of one stretch factor per axis followed by
 * an axis placement. Points go out through LocalToWorld and come back through WorldToLocal, which
 * undoes the two steps in reverse order. Compose multiplies 4x4 matrices and splits the product
 * into a scale and a frame again. The methods keep no state between calls and report 1000 for
 * success, 1006 for a missing object and 1007 for a degenerate length or factor.
 */
#include "iw/rk/IwRkScaledPlacement.h"

#include <array>
#include <new>

namespace {

// constinit turns a default constructor that can no longer run at compile time into a build error,
// so these objects stay usable from other static initialisers.
constinit const IwRkScaledPlacement kCurveIdentity{};
constinit const IwRkScaledPlacement kSurfaceIdentity{};

constexpr double kSmallFactor = 1e-12;

using Matrix = std::array<std::array<double, 4>, 4>;

// Columns X, Y, Z, origin, each stretched by its factor; last row (0, 0, 0, 1).
Matrix ToMatrix(const IwAxis2Placement& p, const IwVector3d& s) noexcept {
    const IwVector3d& x = p.GetXAxis();
    const IwVector3d& y = p.GetYAxis();
    const IwVector3d& z = p.GetZAxis();
    const IwVector3d& o = p.GetOrigin();
    return Matrix{{{x.x * s.x, y.x * s.y, z.x * s.z, o.x},
                   {x.y * s.x, y.y * s.y, z.y * s.z, o.y},
                   {x.z * s.x, y.z * s.y, z.z * s.z, o.z},
                   {0.0, 0.0, 0.0, 1.0}}};
}

// Points are column vectors, so in a·b the factor b acts first.
Matrix Multiply(const Matrix& a, const Matrix& b) noexcept {
    Matrix c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
    return c;
}

// 1007 below a squared length of 1e-24; a squared length within 1e-12 of 1
// is kept as it is, so unit input stays bit-identical.
std::uint32_t Normalize(IwVector3d& v) noexcept {
    const double squared = v.Dot(v);
    // The negated test also catches a NaN length; v is then left as it was.
    if (!(squared >= 1e-24)) return 1007;
    if (std::fabs(squared - 1.0) > 1e-12) v = v * (1.0 / std::sqrt(squared));
    return 1000;
}

}  // namespace

// Being noexcept, a null result makes the new expression yield null without running the
// constructor; the null checks after each new of this class depend on it.
void* IwRkScaledPlacement::operator new(std::size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }
void IwRkScaledPlacement::operator delete(void* block) noexcept { ::operator delete(block); }

const IwRkScaledPlacement& IwRkScaledPlacement::CurveIdentity() noexcept { return kCurveIdentity; }
const IwRkScaledPlacement& IwRkScaledPlacement::SurfaceIdentity() noexcept { return kSurfaceIdentity; }

std::uint32_t IwRkScaledPlacement::Clone(const IwRkScaledPlacement& source, IwRkScaledPlacement** out) noexcept {
    if (out == nullptr) return 1006;
    IwRkScaledPlacement* const copy = new IwRkScaledPlacement(source);
    if (copy == nullptr) return 1006;
    *out = copy;
    return 1000;
}

void IwRkScaledPlacement::LocalToWorld(const IwRkScaledPlacement& p, const IwVector3d& in, IwVector3d& out) noexcept {
    // With factor 2 on X, unturned axes and origin (10, 0, 0), the point (3, 0, 0) becomes (6, 0,
    // 0) here and (16, 0, 0) below.
    const IwVector3d stretched{p.scale.x * in.x, p.scale.y * in.y, p.scale.z * in.z};
    out = p.placement.TransformPoint(stretched);
}

void IwRkScaledPlacement::LocalToWorldVector(const IwRkScaledPlacement& p, const IwVector3d& in,
                                             IwVector3d& out) noexcept {
    const IwVector3d stretched{p.scale.x * in.x, p.scale.y * in.y, p.scale.z * in.z};
    out = p.placement.TransformVector(stretched);
}

std::uint32_t IwRkScaledPlacement::WorldToLocal(const IwRkScaledPlacement& p, const IwVector3d& in,
                                                IwVector3d& out) noexcept {
    // The placement was applied last, so it is undone first: (16, 0, 0) goes back to (6, 0, 0),
    // and dividing by the factor 2 gives (3, 0, 0).
    const IwVector3d placed = p.placement.Inverse().TransformPoint(in);
    return DivideComponents(placed, p.scale, out);
}

std::uint32_t IwRkScaledPlacement::DivideComponents(const IwVector3d& a, const IwVector3d& s,
                                                    IwVector3d& out) noexcept {
    // Written so that NaN divisors fail too.
    if (!(std::fabs(s.x) >= kSmallFactor) || !(std::fabs(s.y) >= kSmallFactor) || !(std::fabs(s.z) >= kSmallFactor))
        return 1007;
    // Factors are tested by magnitude, so a negative one divides normally: 6 / -2 gives -3.
    out = IwVector3d{a.x / s.x, a.y / s.y, a.z / s.z};
    return 1000;
}

std::uint32_t IwRkScaledPlacement::Compose(IwRkScaledPlacement& inOut, const IwAxis2Placement& P,
                                           const IwVector3d* S) noexcept {
    const Matrix a = ToMatrix(inOut.placement, inOut.scale);
    const Matrix b = ToMatrix(P, S != nullptr ? *S : IwVector3d{1.0, 1.0, 1.0});
    // The current transformation stands on the right and so acts before the appended one.
    const Matrix t = Multiply(b, a);
    const auto column = [&t](int j) { return IwVector3d{t[0][j], t[1][j], t[2][j]}; };
    // A column's length is the combined factor of its axis: 2 followed by a stretch of 3 gives (6,
    // 0, 0), hence 6.
    inOut.scale = IwVector3d{column(0).Length(), column(1).Length(), column(2).Length()};
    IwVector3d x = column(0);
    if (const std::uint32_t status = Normalize(x); status != 1000) return status;
    IwVector3d z = column(2);
    if (const std::uint32_t status = Normalize(z); status != 1000) return status;
    // The product's own second column contributes only its length. X and Z that are not
    // perpendicular give a cross product shorter than 1, and parallel ones end in 1007.
    IwVector3d y = z.Cross(x);
    if (const std::uint32_t status = Normalize(y); status != 1000) return status;
    IwAxis2Placement rebuilt;
    if (const std::uint32_t status = rebuilt.Set(column(3), x, y); status != 1000) return status;
    inOut.placement = rebuilt;
    return 1000;
}

std::uint32_t IwRkScaledPlacement::TransformBox(const IwRkScaledPlacement& p, const IwOrientedBox& local,
                                                IwExtent3d* world, IwOrientedBox* oriented) noexcept {
    if (world != nullptr) {
        *world = IwExtent3d{};
        // An empty box has no corners to carry over.
        if (!local.IsEmpty()) {
            // Bit k of the corner number picks the end on axis k: corner 5 (binary 101) takes max,
            // min, max.
            for (int corner = 0; corner < 8; ++corner) {
                IwVector3d point{0.0, 0.0, 0.0};
                for (int k = 0; k < 3; ++k) {
                    const double c = (corner >> k) & 1 ? local.extents[k].max : local.extents[k].min;
                    point = point + local.axes[k] * c;
                }
                LocalToWorld(p, point, point);
                world->Unite(point);
            }
        }
    }
    // A failure in this part leaves *oriented alone, although *world has already been filled.
    if (oriented != nullptr) {
        IwOrientedBox result;
        for (int k = 0; k < 3; ++k) {
            IwVector3d axis = p.placement.TransformVector(local.axes[k]);
            if (const std::uint32_t status = Normalize(axis); status != 1000) return status;
            result.axes[k] = axis;
        }
        const double factors[3] = {p.scale.x, p.scale.y, p.scale.z};
        for (int k = 0; k < 3; ++k) {
            const IwExtent1d& interval = local.extents[k];
            result.extents[k] = interval;
            if (interval.IsEmpty()) continue;
            // Intervals are measured from the frame's origin along each axis, so the new origin
            // adds its component. With d = 10, [1, 3] becomes [12, 16] for factor 2; for factor -2
            // the ends come out as 8 and 4 and are stored as [4, 8].
            const double d = p.placement.GetOrigin().Dot(result.axes[k]);
            const double lo = factors[k] * interval.min + d;
            const double hi = factors[k] * interval.max + d;
            result.extents[k] = lo <= hi ? IwExtent1d{lo, hi} : IwExtent1d{hi, lo};
        }
        *oriented = result;
    }
    return 1000;
}
