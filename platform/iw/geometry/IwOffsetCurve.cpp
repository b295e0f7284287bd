/*
 * Evaluates a curve offset from an owned basis along the unit vector of C' × V, and keeps it
 * consistent under copying and mapping. Parameters pass straight to the basis, which also supplies
 * degree, interval and breaks. EvaluateOwn asks the basis for one derivative more than it returns
 * and has UnitDerivatives normalise the direction. The basis has a single owner, so copies
 * duplicate it and the destructor destroys it.
 */
#include "iw/geometry/IwOffsetCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
bool Finite(const IwVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Multiplying before dividing keeps b a whole number after each step, since it is then C(n-k+i,
// i): for C(4, 2) it runs 1, 3, 6.
double Binomial(std::uint32_t n, std::uint32_t k) {
    double b = 1.0;
    for (std::uint32_t i = 1; i <= k; ++i) b = b * static_cast<double>(n - k + i) / static_cast<double>(i);
    return b;
}

// Derivatives 0..n of w / |w| from those of w (Leibniz on w = q·s and on
// s² = w·w).
bool UnitDerivatives(const std::vector<IwVector3d>& w, std::vector<IwVector3d>& q) {
    // w must hold at least one entry, or the unsigned subtraction wraps.
    const std::uint32_t n = static_cast<std::uint32_t>(w.size()) - 1;
    std::vector<double> s(n + 1, 0.0);
    s[0] = w[0].Length();
    // A direction that is tiny beside its own first derivative counts as vanished. The negated
    // comparison also turns away NaN.
    if (!(s[0] > 1e-14 * std::max(1.0, w.size() > 1 ? w[1].Length() : 0.0)) || !std::isfinite(s[0])) return false;
    for (std::uint32_t k = 1; k <= n; ++k) {
        double square = 0.0;  // (w·w)^(k)
        for (std::uint32_t i = 0; i <= k; ++i) square += Binomial(k, i) * w[i].Dot(w[k - i]);
        double rest = 0.0;
        for (std::uint32_t i = 1; i < k; ++i) rest += Binomial(k, i) * s[i] * s[k - i];
        // Differentiating s² = w·w k times leaves 2·s[0]·s[k] as the one term with the unknown;
        // rest holds the products of lower orders. For w = (3, 4, 0) and w' = (1, 0, 0), s[0] = 5
        // and s[1] = 6 / 10 = 0.6.
        s[k] = (square - rest) / (2.0 * s[0]);
    }
    q.assign(n + 1, IwVector3d{0, 0, 0});
    for (std::uint32_t k = 0; k <= n; ++k) {
        IwVector3d v = w[k];
        // Needs q[0..k-1] finished, hence the ascending order. Continuing the example, q[0] =
        // (0.6, 0.8, 0) and q[1] = (0.128, -0.096, 0), perpendicular to q[0] as a unit vector's
        // derivative must be.
        for (std::uint32_t i = 0; i < k; ++i) v = v - q[i] * (Binomial(k, i) * s[k - i]);
        q[k] = v * (1.0 / s[0]);
    }
    return true;
}
}  // namespace

std::uint32_t IwOffsetCurve::CreateOffsetCurve(IwContext* context, IwCurve* basis, double distance,
                                               const IwVector3d& reference, IwOffsetCurve*& curve) {
    curve = nullptr;
    if (basis == nullptr || !std::isfinite(distance)) return 1007;
    IwVector3d v = basis->GetDimension() == 2 ? IwVector3d{0, 0, 1} : reference;
    if (!Finite(v) || v.Unitize() != 1000) return 1007;
    curve = new (context) IwOffsetCurve(basis, distance, v);
    return curve != nullptr ? 1000 : 1006;
}

IwOffsetCurve::IwOffsetCurve(IwCurve* basis, double distance, const IwVector3d& reference) noexcept
    : IwCurve(basis->GetDimension()), basis(basis), distance(distance), reference(reference) {
    ResetParametrisation();
}

// The basis was taken over at construction, so nobody else may destroy it.
IwOffsetCurve::~IwOffsetCurve() { basis->Destroy(1); }

std::uint32_t IwOffsetCurve::GetTypeId() const { return kTypeId; }
bool IwOffsetCurve::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwCurve::IsKindOf(typeId); }
std::uint32_t IwOffsetCurve::GetDegree() const { return basis->GetDegree(); }
IwExtent1d IwOffsetCurve::GetOwnInterval() const { return basis->GetInterval(); }
std::uint32_t IwOffsetCurve::GetOwnBreaks(IwTA<double>& breaks) const { return basis->GetBreakParameters(breaks); }

std::uint32_t IwOffsetCurve::EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const {
    IwTA<IwVector3d> c;
    const std::uint32_t status = basis->Evaluate(u, n + 1, fromLeft, c);
    if (status != 1000) return status;
    std::vector<IwVector3d> w(n + 1), q;
    // V is constant, so the k-th derivative of C' × V is just C^(k+1) × V; this is what the extra
    // basis order is for.
    for (std::uint32_t k = 0; k <= n; ++k) w[k] = c[k + 1].Cross(reference);
    if (!UnitDerivatives(w, q)) return 1001;
    for (std::uint32_t k = 0; k <= n; ++k) values[k] = c[k] + q[k] * distance;
    return 1000;
}

IwCurve* IwOffsetCurve::MakeCopy(IwContext* into) const {
    IwCurve* copy = nullptr;
    if (basis->Copy(into, copy) != 1000) return nullptr;
    IwOffsetCurve* const curve = new (into) IwOffsetCurve(copy, distance, reference);
    // No offset curve took the copied basis over, so it has to be released here.
    if (curve == nullptr) copy->Destroy(1);
    return curve;
}

std::uint32_t IwOffsetCurve::TransformOwn(const IwAffine3d& map) {
    // The columns of the linear part (the in-plane 2x2 one for a 2D curve)
    // must be orthogonal and of one length s: then the image is the offset
    // of the moved basis by s·d, on the other side under a reflection.
    const std::uint32_t dims = GetDimension();
    auto entry = [&](std::uint32_t i, std::uint32_t j) {
        const IwVector3d& row = map.rows[i];
        return j == 0 ? row.x : j == 1 ? row.y : row.z;
    };
    IwVector3d col[3];
    // Column j is the image of axis j. For a 2D curve the third row is dropped and the third
    // column is filled but not tested.
    for (std::uint32_t j = 0; j < 3; ++j) col[j] = {entry(0, j), entry(1, j), dims == 2 ? 0.0 : entry(2, j)};
    const double s = col[0].Length();
    if (!(s > 0.0) || !std::isfinite(s)) return 1007;
    for (std::uint32_t i = 0; i < dims; ++i) {
        if (std::fabs(col[i].Length() - s) > 1e-12 * s) return 1007;
        for (std::uint32_t j = i + 1; j < dims; ++j)
            if (std::fabs(col[i].Dot(col[j])) > 1e-12 * s * s) return 1007;
    }
    // Just the sign is used, to tell a reflection from a rotation.
    const double determinant = dims == 2 ? col[0].x * col[1].y - col[0].y * col[1].x
                                         : col[0].Cross(col[1]).Dot(col[2]);
    IwVector3d moved = dims == 2 ? IwVector3d{0, 0, 1} : map.Vector(reference);
    if (moved.Unitize() != 1000) return 1007;
    // The basis goes last: a refused map leaves it as it was.
    const std::uint32_t status = TransformPiece(*basis, map);
    if (status != 1000) return status;
    reference = moved;
    // A cross product of mirrored vectors comes out opposite to the mirrored cross product, so the
    // sign flips to keep the same side: scaling by -2 in 3D turns a distance of 3 into -6.
    distance *= determinant < 0 ? -s : s;
    return 1000;
}
