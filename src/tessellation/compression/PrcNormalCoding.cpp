#include "tessellation/compression/PrcNormalCoding.h"

#include "tessellation/compression/PrcFloatRoot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;

// v / length, where division by one, exact, is skipped.
PrcPt Unit(const PrcPt& v, double length) { return length == 1.0 ? v : v / length; }

// a where the mask is all ones, b where it is zero, bit for bit.
[[gnu::always_inline]] inline double Pick(std::uint64_t mask, double a, double b) {
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) | (std::bit_cast<std::uint64_t>(b) & ~mask));
}
[[gnu::always_inline]] inline PrcPt Pick(std::uint64_t mask, const PrcPt& a, const PrcPt& b) {
    return PrcPt(Pick(mask, a.x, b.x), Pick(mask, a.y, b.y), Pick(mask, a.z, b.z));
}
// v with its signs turned where the mask has the sign bit: a negation, bit
// for bit, without a branch on a flag as good as random.
[[gnu::always_inline]] inline double TurnSign(double v, std::uint64_t mask) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) ^ mask);
}
constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

struct QuantisationSettings {
    std::uint32_t bits = 10;
    std::uint32_t codeMax = 1023;
    double step = kHalfPi / 1023;
    double tolerance = kHalfPi / 1023 * 1.4142135623730951;
};
QuantisationSettings settings;

std::uint16_t QuantiseAngle(double a, std::uint32_t m) {
    const double magnitude = std::fabs(a);
    double q = std::trunc(magnitude * m / kHalfPi);
    if (std::fabs(q * kHalfPi / m - magnitude) > std::fabs((q + 1) * kHalfPi / m - magnitude)) {
        q = q + 1;
    }
    return static_cast<std::uint16_t>(q);
}

PrcPt NormalAt(const RkgArray<PrcPt>& normals, std::uint32_t corner) {
    return normals.data[corner];
}
PrcPt NormalAt(const PrcCornerNormals& normals, std::uint32_t corner) {
    return normals.At(corner);
}

// The corner normal of a vertex in a triangle beside the edge, by corner index.
template <class Normals>
bool CornerNormal(const PrcMeshEdge& e, const PrcMeshVertex* v, std::uint32_t t, const Normals& normals,
                  PrcPt& out) {
    std::uint32_t corner = 0;
    if (CornerOfVertex(e, v, t, corner) != 0 || corner >= normals.size) {
        return false;
    }
    out = NormalAt(normals, corner);
    return true;
}

// The cosine AngleBetween takes the angle of, clamped as it clamps; 2 for a
// pair it cannot measure, which leaves that angle 0 (a right angle away, as
// a cosine of 1 is). The vectors come as their lengths and unit vectors
// (Unit of each): a frame measures each edge twice, and a vector's length and
// unit vector give those of its opposite by a change of sign.
double MeasuredCosine(const PrcPt& ua, double la, const PrcPt& ub, double lb) {
    if (!(la >= kPrcShortestVector) || !(lb >= kPrcShortestVector)) {
        return 2.0;
    }
    double c = PrcPt::Dot(ua, ub);
    if (c > 0.999999999999) {
        c = 1.0;
    } else if (c < -0.999999999999) {
        c = -1.0;
    }
    return c;
}

double AngleOfCosine(double c) { return c > 1.0 ? 0.0 : std::acos(c); }

}  // namespace

std::int32_t SetNormalQuantisationBits(std::int8_t b) {
    settings.bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(b));
    settings.codeMax = (std::uint32_t{1} << (settings.bits % 32)) - 1;
    settings.step = kHalfPi / settings.codeMax;
    settings.tolerance = settings.step * std::sqrt(2.0);
    return 0;
}

std::uint32_t GetNormalQuantisationBits() { return settings.bits; }
std::uint32_t GetNormalCodeMax() { return (std::uint32_t{1} << (settings.bits % 32)) - 1; }
double GetNormalAngleStep() { return settings.step; }
double GetNormalMatchTolerance() { return settings.tolerance; }

std::int32_t AngleBetween(const PrcPt& a, const PrcPt& b, double& out) {
    double c = 0;
    if (!palvex::detail::ClampedCosine(a, b, c)) {
        return -1;
    }
    out = std::acos(c);
    return 0;
}

void SetAngleBound(PrcAngleBound& b, double bound) {
    b.bound = bound;
    b.usable = bound > 1e-6 && bound < 3.0;
    b.cosine = b.usable ? std::cos(bound) : 0.0;
}

namespace {

// The bounds last compared with on this thread: the match tolerance and the
// crease angle, their cosines taken once a value.
struct AngleBounds {
    PrcAngleBound match;
    PrcAngleBound crease;
};
thread_local AngleBounds angleBounds;

const PrcAngleBound& MatchBound() {
    PrcAngleBound& b = angleBounds.match;
    if (!(b.bound == settings.tolerance)) [[unlikely]] {
        SetAngleBound(b, settings.tolerance);
    }
    return b;
}

const PrcAngleBound& CreaseBound(double threshold) {
    PrcAngleBound& b = angleBounds.crease;
    if (!(b.bound == threshold)) [[unlikely]] {
        SetAngleBound(b, threshold);
    }
    return b;
}

}  // namespace

std::int32_t BuildFallbackFrame(const PrcPt& x, PrcPt& y, PrcPt& z) {
    PrcPt copy = x;
    if (copy.Normalize() != 0) {
        return -1;
    }
    y = PrcPt(0, 1, 0);
    z = Cross(copy, y);
    if (PrcPt::Dot(z, z) < 1e-12) {
        y = PrcPt(0, 0, 1);
        z = Cross(copy, y);
        if (PrcPt::Dot(z, z) < 1e-12) {
            return -1;
        }
    }
    z.Normalize();
    return 0;
}

namespace {

// An edge a caller already normalised: unit is a - b normalised.
struct UnitEdgeNote {
    PrcPt a;
    PrcPt b;
    PrcPt unit;
    bool held = false;
};
thread_local UnitEdgeNote unitEdge;

bool SameBits(const PrcPt& a, const PrcPt& b) { return std::memcmp(&a, &b, sizeof(PrcPt)) == 0; }

// The normalised p1 - p0 (its difference `raw`) from the note when it is of
// these points, either way round; false otherwise. The other way round is the
// negation, exact in every step (a difference, the same length, a quotient),
// except that a zero difference is +0 either way.
bool NotedUnitEdge(const PrcPt& p0, const PrcPt& p1, const PrcPt& raw, PrcPt& out) {
    const UnitEdgeNote& note = unitEdge;
    if (!note.held) {
        return false;
    }
    if (SameBits(note.a, p1) && SameBits(note.b, p0)) {
        out = note.unit;
        return true;
    }
    if (SameBits(note.a, p0) && SameBits(note.b, p1)) {
        out = NegatedUnit(raw, note.unit);
        return true;
    }
    return false;
}

}  // namespace

void NoteUnitEdge(const PrcPt& a, const PrcPt& b, const PrcPt& unit) { unitEdge = {a, b, unit, true}; }

namespace {

// The corner of unit edges e1 = p1 - p0, e2 = p2 - p0 and e3 = p2 - p1
// nearest a right angle by the cosines measured from their lengths: all ones
// in `first` for the corner at p0, in `last` for that at p2. |acos c - pi/2|
// grows with |c|, so cosines apart by far more than acos's rounding order the
// corners as their angles do; only near ties are the angles taken.
[[gnu::noinline]] void MeasuredCorner(const PrcPt& e1, const PrcPt& e2, const PrcPt& e3, std::uint64_t& first,
                                      std::uint64_t& last) {
    using palvex::detail::InlineVectorLength;
    const double l1 = InlineVectorLength(e1);
    const double l2 = InlineVectorLength(e2);
    const double l3 = InlineVectorLength(e3);
    const PrcPt u1 = Unit(e1, l1);
    const PrcPt u2 = Unit(e2, l2);
    const PrcPt u3 = Unit(e3, l3);
    const double c0 = MeasuredCosine(u1, l1, u2, l2);
    const double c1 = MeasuredCosine(u3, l3, -u1, l1);
    const double c2 = MeasuredCosine(-u2, l2, -u3, l3);
    double d0 = std::min(std::fabs(c0), 1.0);
    double d1 = std::min(std::fabs(c1), 1.0);
    double d2 = std::min(std::fabs(c2), 1.0);
    const auto apart = [](double p, double q) { return std::fabs(p - q) > 1e-12 || (p == 1.0 && q == 1.0); };
    if (!apart(d0, d1) || !apart(d0, d2) || !apart(d1, d2)) {
        d0 = std::fabs(AngleOfCosine(c0) - kHalfPi);
        d1 = std::fabs(AngleOfCosine(c1) - kHalfPi);
        d2 = std::fabs(AngleOfCosine(c2) - kHalfPi);
    }
    first = 0 - std::uint64_t{d0 < d1 && d0 < d2};
    last = ~first & (0 - std::uint64_t{d2 <= d1});
}

// The frame's axes before it is oriented: x along the edge at the corner
// nearest a right angle, z across the triangle (y only as a fall-back sets
// it). -1 when the triangle gives none.
// e1 comes normalised; e2 = p2 - p0 and e3 = p2 - p1 are left normalised.
// In line in each frame builder: called, its vectors go through memory.
[[gnu::always_inline]] inline std::int32_t AxesOfUnitEdge(const PrcPt& e1, PrcPt& e2, PrcPt& e3, PrcPt& x, PrcPt& y,
                                                          PrcPt& z) {
    using palvex::detail::InlineNormalize;
    // Both roots in line, so that neither waits for a call of the other; e3
    // stays as it was when e2 does not normalise.
    if (InlineNormalize(e2) != 0 || InlineNormalize(e3) != 0) {
        return -1;
    }
    // The corner nearest a right angle gives the frame (all ones in `first`
    // for the corner at p0, in `last` for that at p2).
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    // The edges are unit to within their float-rounded lengths, so their
    // bare dot products are the measured cosines to within two parts in a
    // million: a cosine below both others by far more than that wins as the
    // measured ones would (how they would break a tie of the other two, or
    // clamp them near one, leaves it the least), without the lengths and
    // quotients these take. The tests are bitwise: each is as good as random.
    constexpr double kNearUnit = 1e-6;
    constexpr double kApart = 1e-5;
    const double a0 = std::fabs(PrcPt::Dot(e1, e2));
    const double a1 = std::fabs(PrcPt::Dot(e3, e1));
    const double a2 = std::fabs(PrcPt::Dot(e2, e3));
    const auto nearUnit = [](const PrcPt& e) { return std::fabs(PrcPt::Dot(e, e) - 1.0) < kNearUnit ? 1 : 0; };
    // e2 and e3 were just normalised here, and a vector InlineNormalize
    // normalises is always this near unit: its float square is finite
    // (an infinite one has no length) and at least the shortest length's
    // square, so the square's rounding to single precision, some 6e-8, is
    // the whole of the error. Only the given edge is asked.
    const int unit = nearUnit(e1);
    const bool wins0 = (a0 + kApart < a1) & (a0 + kApart < a2);
    const bool wins1 = (a1 + kApart < a0) & (a1 + kApart < a2);
    const bool wins2 = (a2 + kApart < a0) & (a2 + kApart < a1);
    if (unit & (wins0 | wins1 | wins2)) [[likely]] {
        first = 0 - std::uint64_t{wins0};
        last = 0 - std::uint64_t{wins2};
    } else {
        MeasuredCorner(e1, e2, e3, first, last);
    }
    // x = e1, -e2 or e3 and z = e1 x e2, e2 x e3 or -e3 x e1 by the corner,
    // selected by masks: which corner wins is as good as random to a branch.
    // A negation turns the sign bit alone, so -e2 is e2 turned and the first
    // factor of z is x itself at p0 and x turned at the others: two
    // selections of three vectors fewer, the same bits.
    const std::uint64_t turnX = last & kSignBit;
    const std::uint64_t turnFactor = ~first & kSignBit;
    const PrcPt picked = Pick(first, e1, Pick(last, e2, e3));
    x = PrcPt(TurnSign(picked.x, turnX), TurnSign(picked.y, turnX), TurnSign(picked.z, turnX));
    const PrcPt factor(TurnSign(x.x, turnFactor), TurnSign(x.y, turnFactor), TurnSign(x.z, turnFactor));
    z = Cross(factor, Pick(first, e2, Pick(last, e3, e1)));
    if (InlineNormalize(z) != 0 && BuildFallbackFrame(x, y, z) != 0) {
        return -1;
    }
    return 0;
}

std::int32_t FrameAxes(const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, PrcPt& x, PrcPt& y, PrcPt& z) {
    PrcPt e1 = p1 - p0;
    PrcPt e2 = p2 - p0;
    PrcPt e3 = p2 - p1;
    // The edge a caller noted from these very points normalises to the unit
    // it noted: the same differences, lengths and quotients.
    if (!NotedUnitEdge(p0, p1, e1, e1) && e1.Normalize() != 0) {
        return -1;
    }
    return AxesOfUnitEdge(e1, e2, e3, x, y, z);
}

// The axes of the last triangle framed. Its corners are coded one after the
// other, each framing the same three points, once to code and once to
// rebuild: the axes are a function of the points alone, and only their
// orientation differs from call to call.
struct FrameMemo {
    PrcPt corners[3];
    PrcPt x;
    PrcPt z;
    bool held = false;
};
thread_local FrameMemo lastFrame;

// BuildTriangleFrame on a memo the caller has at hand (a thread's storage is
// looked up at each use from a shared library).
[[gnu::always_inline]] inline std::int32_t FrameOnMemo(FrameMemo& memo, const PrcPt& p0, const PrcPt& p1,
                                                       const PrcPt& p2, const PrcPt* n, const std::uint8_t* flipIn,
                                                       PrcPt& x, PrcPt& y, PrcPt& z, std::uint8_t& flipOut) {
    if (memo.held && SameBits(memo.corners[0], p0) && SameBits(memo.corners[1], p1) &&
        SameBits(memo.corners[2], p2)) {
        x = memo.x;
        z = memo.z;
    } else {
        const PrcPt corners[3] = {p0, p1, p2};
        memo.held = false;
        if (FrameAxes(corners[0], corners[1], corners[2], x, y, z) != 0) {
            return -1;
        }
        memo = {{corners[0], corners[1], corners[2]}, x, z, true};
    }
    if (n != nullptr) {
        if (PrcPt::Dot(z, *n) >= 0) {
            flipOut = 0;
        } else {
            z = -z;
            flipOut = 1;
        }
    } else {
        flipOut = *flipIn;
        if (flipOut == 1) {
            z = -z;
        }
    }
    y = Cross(z, x);
    if (y.Normalize() != 0 && BuildFallbackFrame(x, y, z) != 0) {
        return -1;
    }
    return 0;
}

// The sine of n's elevation over the frame's plane (1 when the cosine with
// z falls outside [0, 1]) and the sine of its azimuth from x, clamped, with
// the sign bits of the in-plane part on x (1) and y (2).
[[gnu::always_inline]] inline void SinesInFrame(const PrcPt& n, const PrcPt& x, const PrcPt& y, const PrcPt& z,
                                                double& cz, double& cy, std::uint32_t& signBits) {
    cz = PrcPt::Dot(n, z);
    if (cz > 1.0 || cz < 0.0) {
        cz = 1.0;
    }
    PrcPt t = n - cz * z;
    palvex::detail::InlineNormalize(t);
    signBits = 0;
    if (PrcPt::Dot(t, x) < 0) {
        signBits |= 1u;
    }
    if (PrcPt::Dot(t, y) < 0) {
        signBits |= 2u;
    }
    cy = PrcPt::Dot(t, y);
    cy = cy > 1.0 ? 1.0 : (cy < -1.0 ? -1.0 : cy);
}

}  // namespace

std::int32_t BuildTriangleFrame(const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, const PrcPt* n,
                                const std::uint8_t* flipIn, PrcPt& x, PrcPt& y, PrcPt& z, std::uint8_t& flipOut) {
    if (n == nullptr && flipIn == nullptr) {
        return -1;
    }
    return FrameOnMemo(lastFrame, p0, p1, p2, n, flipIn, x, y, z, flipOut);
}

std::int32_t ComputeNormalAngles(const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, const PrcPt& n, double& azimuth,
                                 double& elevation, std::uint32_t& signBits, std::uint8_t& flip) {
    PrcPt x;
    PrcPt y;
    PrcPt z;
    if (BuildTriangleFrame(p0, p1, p2, &n, nullptr, x, y, z, flip) != 0) {
        return -1;
    }
    double cz = 0;
    double cy = 0;
    SinesInFrame(n, x, y, z, cz, cy, signBits);
    double e = std::asin(cz);
    double a = std::asin(std::fabs(cy));
    a = a < 0 ? 0 : (a > kHalfPi ? kHalfPi : a);
    e = e < 0 ? 0 : (e > kHalfPi ? kHalfPi : e);
    if (std::fabs(std::fabs(e) - kHalfPi) <= GetNormalAngleStep()) {
        a = 0;
    }
    azimuth = a;
    elevation = e;
    return 0;
}

std::int32_t QuantiseNormalAngles(const double& azimuth, const double& elevation, std::uint16_t& qa,
                                  std::uint16_t& qb) {
    const std::uint32_t m = GetNormalCodeMax();
    qb = QuantiseAngle(elevation, m);
    qa = QuantiseAngle(azimuth, m);
    return 0;
}

std::int32_t DequantiseNormalAngles(std::uint16_t qa, std::uint16_t qb, double& azimuth, double& elevation) {
    const std::uint32_t m = GetNormalCodeMax();
    azimuth = qa * kHalfPi / m;
    elevation = qb * kHalfPi / m;
    return 0;
}

namespace {

// The series of a dequantised angle, by its code: a code has one angle (for
// the code maximum of the run), so each is computed once per thread and
// maximum and then looked up. Codes past the maximum (damage) are computed
// each time.
struct SeriesOfCodes {
    std::uint32_t codeMax = 0;
    std::vector<double> sine;
    std::vector<double> cosine;
    std::vector<std::uint8_t> known;
};
thread_local SeriesOfCodes seriesOfCodes;

constexpr std::uint32_t kLargestTabulatedCodeMax = 0xFFFF;

[[gnu::noinline]] void SeriesOfNewCode(SeriesOfCodes& table, std::uint16_t q, double& sine, double& cosine) {
    if (q > table.codeMax || table.known.empty()) {
        double angle = 0;
        double unused = 0;
        DequantiseNormalAngles(q, q, angle, unused);
        sine = SeriesSin(angle);
        cosine = SeriesCos(angle);
        return;
    }
    if (table.known[q] == 0) {
        double angle = 0;
        double unused = 0;
        DequantiseNormalAngles(q, q, angle, unused);
        table.sine[q] = SeriesSin(angle);
        table.cosine[q] = SeriesCos(angle);
        table.known[q] = 1;
    }
    sine = table.sine[q];
    cosine = table.cosine[q];
}

// A code met before is looked up in line; the rest, out of line, as above.
inline void SeriesOfCode(SeriesOfCodes& table, std::uint16_t q, double& sine, double& cosine) {
    if (q <= table.codeMax && !table.known.empty() && table.known[q] != 0) [[likely]] {
        sine = table.sine[q];
        cosine = table.cosine[q];
        return;
    }
    SeriesOfNewCode(table, q, sine, cosine);
}

// The table for the current code maximum, emptied when the maximum changed.
SeriesOfCodes& SeriesTable() {
    SeriesOfCodes& table = seriesOfCodes;
    const std::uint32_t m = GetNormalCodeMax();
    if (table.codeMax != m || (table.known.empty() && m <= kLargestTabulatedCodeMax)) {
        table.codeMax = m;
        table.known.clear();
        if (m <= kLargestTabulatedCodeMax) {
            table.sine.assign(std::size_t{m} + 1, 0.0);
            table.cosine.assign(std::size_t{m} + 1, 0.0);
            table.known.assign(std::size_t{m} + 1, 0);
        }
    }
    return table;
}

// The normal of the two angle codes and sign bits in the oriented frame.
[[gnu::always_inline]] inline void NormalInFrame(SeriesOfCodes& table, const PrcPt& x, const PrcPt& y, const PrcPt& z,
                                                 std::uint32_t signBits, std::uint16_t qa, std::uint16_t qb, PrcPt& out) {
    double sinA = 0;
    double cosA = 0;
    double sinE = 0;
    double cosE = 0;
    SeriesOfCode(table, qa, sinA, cosA);
    SeriesOfCode(table, qb, sinE, cosE);
    const double cx = TurnSign(cosA * cosE, kSignBit * (signBits & 1u));
    const double cy = TurnSign(sinA * cosE, kSignBit * ((signBits >> 1) & 1u));
    const double cz = sinE;
    PrcPt n = (cx * x + cy * y) + cz * z;
    palvex::detail::InlineNormalize(n);
    out = n;
}

}  // namespace

std::int32_t ReconstructNormal(const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, std::uint8_t flip,
                               std::uint32_t signBits, std::uint16_t qa, std::uint16_t qb, PrcPt& out) {
    PrcPt x;
    PrcPt y;
    PrcPt z;
    std::uint8_t flipOut = 0;
    if (BuildTriangleFrame(p0, p1, p2, nullptr, &flip, x, y, z, flipOut) != 0 || flipOut != flip) {
        return -1;
    }
    NormalInFrame(SeriesTable(), x, y, z, signBits, qa, qb, out);
    return 0;
}

std::int32_t ReconstructWalkNormal(PrcWalkFrame& frame, const PrcPt& p0, const PrcPt& p1, const PrcPt& p2,
                                   std::uint8_t flip, std::uint32_t signBits, std::uint16_t qa, std::uint16_t qb,
                                   PrcPt& out) {
    // As BuildTriangleFrame with the flip given. The axes are made in the
    // frame and read from there: a copy of them just stored reads them wider
    // than they were written and waits for the stores to drain.
    PrcPt y;
    if (!frame.held) {
        PrcPt e1 = p1 - p0;
        frame.unit20 = p2 - p0;
        frame.unit21 = p2 - p1;
        if (frame.givenEdge) {
            e1 = NegatedUnit(e1, frame.unit01);
        } else if (palvex::detail::InlineNormalize(e1) != 0) {
            return -1;
        }
        if (AxesOfUnitEdge(e1, frame.unit20, frame.unit21, frame.x, y, frame.z) != 0) {
            return -1;
        }
        frame.held = true;
    }
    const PrcPt& x = frame.x;
    const std::uint64_t turn = kSignBit * std::uint64_t{flip == 1};
    PrcPt z(TurnSign(frame.z.x, turn), TurnSign(frame.z.y, turn), TurnSign(frame.z.z, turn));
    y = Cross(z, x);
    if (palvex::detail::InlineNormalize(y) != 0 && BuildFallbackFrame(x, y, z) != 0) {
        return -1;
    }
    // The series table stays where it is while the code maximum does.
    if (frame.series == nullptr || frame.seriesMax != GetNormalCodeMax()) {
        frame.series = &SeriesTable();
        frame.seriesMax = GetNormalCodeMax();
    }
    NormalInFrame(*static_cast<SeriesOfCodes*>(frame.series), x, y, z, signBits, qa, qb, out);
    return 0;
}

double SeriesSin(double x) {
    if (x == 0) {
        return 0;
    }
    while (x > kPi) {
        x = x - 2 * kPi;
    }
    while (x < -kPi) {
        x = x + 2 * kPi;
    }
    bool negate = false;
    if (x < 0) {
        x = -x;
        negate = true;
    }
    if (x > kHalfPi) {
        x = kPi - x;
    }
    double r = 0;
    if (x <= kPi / 4) {
        const double t = x * x * x;
        r = x - t / 6 + t * (x * x) / 120 - t * (x * x * x * x) / 5040;
    } else {
        r = SeriesCos(kHalfPi - x);
    }
    return negate ? -r : r;
}

double SeriesCos(double x) {
    if (x == 0) {
        return 1;
    }
    while (x > kPi) {
        x = x - 2 * kPi;
    }
    while (x < -kPi) {
        x = x + 2 * kPi;
    }
    x = std::fabs(x);
    bool negate = false;
    if (x > kHalfPi) {
        x = kPi - x;
        negate = true;
    }
    double r = 0;
    if (x <= kPi / 4) {
        const double x2 = x * x;
        r = 1 - x2 / 2 + x2 * x2 / 24 - x2 * x2 * x2 / 720;
    } else {
        r = SeriesSin(kHalfPi - x);
    }
    return negate ? -r : r;
}

namespace {

// WriteFlagBit in line, for the encoder's runs of flag bits.
[[gnu::always_inline]] inline void PutFlagBit(PrcByteBitStream& stream, std::uint8_t bit) {
    if (stream.bitPos == 0) {
        stream.bytes.Append(0);
        stream.current = stream.bytes.data + stream.byteIndex;
    }
    if (bit != 0) {
        *stream.current |= static_cast<std::uint8_t>(1u << stream.bitPos);
    }
    if (++stream.bitPos == 8) {
        stream.bitPos = 0;
        ++stream.byteIndex;
    }
    stream.lastBits = stream.bitPos;
}

}  // namespace

void WriteFlagBit(PrcByteBitStream& stream, std::uint8_t bit) { PutFlagBit(stream, bit); }

std::int32_t ReadFlagBit(PrcByteBitStream& stream, std::uint8_t& out) {
    const std::uint64_t read = stream.bitPos + std::uint64_t{8} * stream.byteIndex;
    const std::uint64_t size = stream.bytes.size;
    const std::uint64_t held = stream.lastBits == 0 || size == 0 ? 8 * size : stream.lastBits + 8 * size - 8;
    if (read >= held) {
        return -1;
    }
    if (stream.bitPos == 0 || stream.current == nullptr) {
        stream.current = stream.bytes.data + stream.byteIndex;
    }
    out = (*stream.current >> stream.bitPos) & 1u;
    if (++stream.bitPos == 8) {
        stream.bitPos = 0;
        ++stream.byteIndex;
    }
    return 0;
}

std::uint32_t BoundedIndexWidth(std::uint32_t maximum) {
    std::uint32_t n = 1;
    std::uint64_t p = 1;
    while (maximum > p) {
        p *= 2;
        ++n;
    }
    return n;
}

std::int32_t WriteBoundedIndex(PrcByteBitStream& stream, const std::uint32_t& value, const std::uint32_t& maximum) {
    const std::uint32_t n = BoundedIndexWidth(maximum);
    for (std::uint32_t i = 0; i < n; ++i) {
        WriteFlagBit(stream, (value >> i) & 1u);
    }
    return 0;
}

std::int32_t ReadBoundedIndex(PrcByteBitStream& stream, std::uint32_t maximum, std::uint32_t& out) {
    const std::uint32_t n = BoundedIndexWidth(maximum);
    out = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t bit = 0;
        if (ReadFlagBit(stream, bit) != 0) {
            return -1;
        }
        out |= std::uint32_t{bit} << i;
    }
    return 0;
}

namespace {

// The codes of the angles ComputeNormalAngles takes the arc sines of, read
// from the sines themselves: the arc sine grows with the sine, so the code of
// an angle is the count of code boundaries (the angles halfway between two
// codes) whose sines lie below its own. A sine within kSineGuard of a
// boundary's is left to the arc sine and QuantiseAngle, whose roundings (a
// few 1e-16) are far inside the guard, as is that of the boundaries' sines;
// the arc sine's slope of at least one keeps the margin an angle's too.
constexpr double kSineGuard = 1e-12;
constexpr std::uint32_t kLargestSineCodeMax = 0xFFFF;

struct SineCodes {
    // The settings the boundaries are of.
    std::uint32_t codeMax = 0;
    double step = 0;
    double scale = 0;
    // rise[k]: the sine of the angle halfway between codes k and k + 1.
    std::vector<double> rise;
    // The sine of the elevation a step short of the pole, from which the
    // azimuth is coded as 0.
    double pole = 2;
    bool usable = false;
};

void BuildSineCodes(SineCodes& table, std::uint32_t m, double step) {
    table.codeMax = m;
    table.step = step;
    table.usable = false;
    table.rise.clear();
    if (m == 0 || m > kLargestSineCodeMax || !(step > 0)) {
        return;
    }
    table.scale = m / kHalfPi;
    table.rise.resize(m);
    for (std::uint32_t k = 0; k < m; ++k) {
        table.rise[k] = std::sin((k + 0.5) * kHalfPi / m);
    }
    table.pole = std::sin(kHalfPi - step);
    // Boundaries must stand well apart for the guard to separate them.
    bool apart = table.rise[0] > 2 * kSineGuard && table.rise[m - 1] < 1 - 2 * kSineGuard;
    for (std::uint32_t k = 1; k < m && apart; ++k) {
        apart = table.rise[k] - table.rise[k - 1] > 4 * kSineGuard;
    }
    table.usable = apart;
}

// The boundaries of a code width (1 to 16 bits), built once per process on
// first use: the settings are the process's, and the tables only grow.
constexpr std::uint32_t kLargestSineBits = 16;
[[gnu::noinline]] const SineCodes* SineCodesOf(std::uint32_t bits) {
    if (bits == 0 || bits > kLargestSineBits) {
        return nullptr;
    }
    static std::once_flag built[kLargestSineBits + 1];
    static SineCodes tables[kLargestSineBits + 1];
    std::call_once(built[bits], [bits] {
        const std::uint32_t m = (std::uint32_t{1} << bits) - 1;
        BuildSineCodes(tables[bits], m, kHalfPi / m);
    });
    return &tables[bits];
}

// The encoder's per-thread state, plain data (one look-up of the thread's
// storage, no guard): the boundaries for the settings last seen and the
// thread's frame memo and series table, found once.
struct EncoderNormalState {
    const SineCodes* sines = nullptr;
    std::uint32_t codeMax = 0;
    double step = 0;
    FrameMemo* memo = nullptr;
    SeriesOfCodes* series = nullptr;
};
thread_local EncoderNormalState encoderNormals;

// The boundaries for the current settings; null when none fit them.
[[gnu::noinline]] void FindSineCodes(EncoderNormalState& state) {
    const SineCodes* table = SineCodesOf(settings.bits);
    if (table != nullptr && (!table->usable || table->codeMax != settings.codeMax || table->step != settings.step)) {
        table = nullptr;
    }
    state.sines = table;
    state.codeMax = settings.codeMax;
    state.step = settings.step;
}

// The code of the angle of sine s in [0, 1]; false when s is not in [0, 1]
// or too near a boundary.
inline bool CodeOfSine(const SineCodes& table, double s, std::uint16_t& q) {
    if (!(s >= 0.0 && s <= 1.0)) {
        return false;
    }
    // A start within a code or two: the arc sine to about 5e-5 (the
    // classic cubic under a root).
    const double guess =
        kHalfPi - std::sqrt(1.0 - s) * (1.5707288 + s * (-0.2121144 + s * (0.0742610 + s * -0.0187293)));
    const std::uint32_t m = table.codeMax;
    const double g = guess * table.scale + 0.5;
    std::uint32_t k = g <= 0 ? 0 : (g >= m ? m : static_cast<std::uint32_t>(g));
    const double* rise = table.rise.data();
    while (k > 0 && !(s > rise[k - 1])) {
        --k;
    }
    while (k < m && !(s < rise[k])) {
        ++k;
    }
    if ((k > 0 && s - rise[k - 1] <= kSineGuard) || (k < m && rise[k] - s <= kSineGuard)) {
        return false;
    }
    q = static_cast<std::uint16_t>(k);
    return true;
}

// QuantiseNormalAngles of the angles ComputeNormalAngles takes from the sine
// of the elevation sz (clamped as it clamps) and the absolute sine of the
// azimuth sy; false where those must be taken.
inline bool CodesOfSines(const SineCodes& table, double sz, double sy, std::uint16_t& qa, std::uint16_t& qb) {
    if (!CodeOfSine(table, sz, qb) || !(std::fabs(sz - table.pole) > kSineGuard)) {
        return false;
    }
    if (sz > table.pole) {
        qa = 0;
        return true;
    }
    return CodeOfSine(table, sy, qa);
}

// Codes n into the node: angles, codes, the rebuilt normal. As
// ComputeNormalAngles, QuantiseNormalAngles and ReconstructNormal one after
// the other, bit for bit, with one frame for all three: the rebuild's frame
// is the angles' (the same axes, oriented by the flip the angles chose).
bool CodeInto(PrcNormalNode& target, const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, const PrcPt& n,
              std::uint8_t& flip, std::uint32_t& signs, std::uint16_t& qa, std::uint16_t& qb) {
    EncoderNormalState& state = encoderNormals;
    if (state.memo == nullptr) {
        state.memo = &lastFrame;
    }
    PrcPt x;
    PrcPt y;
    PrcPt z;
    if (FrameOnMemo(*state.memo, p0, p1, p2, &n, nullptr, x, y, z, flip) != 0) {
        return false;
    }
    double cz = 0;
    double cy = 0;
    SinesInFrame(n, x, y, z, cz, cy, signs);
    if (state.codeMax != settings.codeMax || state.step != settings.step) [[unlikely]] {
        FindSineCodes(state);
    }
    if (state.sines == nullptr || !CodesOfSines(*state.sines, cz, std::fabs(cy), qa, qb)) [[unlikely]] {
        double a = 0;
        double e = 0;
        if (ComputeNormalAngles(p0, p1, p2, n, a, e, signs, flip) != 0) {
            return false;
        }
        QuantiseNormalAngles(a, e, qa, qb);
    }
    SeriesOfCodes* series = state.series;
    if (series == nullptr || series->codeMax != settings.codeMax ||
        (series->known.empty() && settings.codeMax <= kLargestTabulatedCodeMax)) [[unlikely]] {
        series = state.series = &SeriesTable();
    }
    NormalInFrame(*series, x, y, z, signs, qa, qb, target.normal);
    return true;
}

// CodeInto on the walk's frame: the axes the walk's triangle was framed in
// for an earlier corner, else FrameAxes' with the walk's unit edge in place
// of its note, oriented as FrameOnMemo orients them; the tables as found
// for the settings last seen. The same axes, codes and normal bit for bit.
bool CodeInFrame(PrcCodeFrame& frame, PrcNormalNode& target, const PrcPt& p0, const PrcPt& p1, const PrcPt& p2,
                 const PrcPt& n, std::uint8_t& flip, std::uint32_t& signs, std::uint16_t& qa, std::uint16_t& qb) {
    PrcPt y;
    if (!frame.held) {
        PrcPt e1 = p1 - p0;
        PrcPt e2 = p2 - p0;
        PrcPt e3 = p2 - p1;
        if (frame.givenEdge) {
            e1 = NegatedUnit(e1, frame.unit01);
        } else if (palvex::detail::InlineNormalize(e1) != 0) {
            return false;
        }
        if (AxesOfUnitEdge(e1, e2, e3, frame.x, y, frame.z) != 0) {
            return false;
        }
        frame.held = true;
    }
    const PrcPt x = frame.x;
    PrcPt z = frame.z;
    if (PrcPt::Dot(z, n) >= 0) {
        flip = 0;
    } else {
        z = -z;
        flip = 1;
    }
    y = Cross(z, x);
    if (palvex::detail::InlineNormalize(y) != 0 && BuildFallbackFrame(x, y, z) != 0) {
        return false;
    }
    double cz = 0;
    double cy = 0;
    SinesInFrame(n, x, y, z, cz, cy, signs);
    if (!frame.found || frame.codeMax != settings.codeMax || frame.step != settings.step) [[unlikely]] {
        EncoderNormalState state;
        FindSineCodes(state);
        frame.sines = state.sines;
        frame.codeMax = state.codeMax;
        frame.step = state.step;
        frame.found = true;
    }
    const auto* sines = static_cast<const SineCodes*>(frame.sines);
    if (sines == nullptr || !CodesOfSines(*sines, cz, std::fabs(cy), qa, qb)) [[unlikely]] {
        double a = 0;
        double e = 0;
        if (ComputeNormalAngles(p0, p1, p2, n, a, e, signs, flip) != 0) {
            return false;
        }
        QuantiseNormalAngles(a, e, qa, qb);
    }
    auto* series = static_cast<SeriesOfCodes*>(frame.series);
    if (series == nullptr || series->codeMax != settings.codeMax ||
        (series->known.empty() && settings.codeMax <= kLargestTabulatedCodeMax)) [[unlikely]] {
        series = &SeriesTable();
        frame.series = series;
    }
    NormalInFrame(*series, x, y, z, signs, qa, qb, target.normal);
    return true;
}

[[gnu::always_inline]] inline void WriteCodedBits(PrcByteBitStream& bits, std::uint8_t flip, std::uint32_t signs) {
    PutFlagBit(bits, flip);
    PutFlagBit(bits, signs & 1u);
    PutFlagBit(bits, (signs >> 1) & 1u);
}

bool ReadCoded(PrcNormalNode& target, const PrcPt& p0, const PrcPt& p1, const PrcPt& p2, PrcByteBitStream& bits,
               const std::uint16_t*& cursor, const std::uint16_t* end) {
    std::uint8_t flip = 0;
    std::uint8_t s0 = 0;
    std::uint8_t s1 = 0;
    if (ReadFlagBit(bits, flip) != 0 || ReadFlagBit(bits, s0) != 0 || ReadFlagBit(bits, s1) != 0) {
        return false;
    }
    if (cursor == nullptr || end - cursor < 2) {
        return false;
    }
    const std::uint16_t qa = cursor[0];
    const std::uint16_t qb = cursor[1];
    cursor += 2;
    target.flipFlag = flip;
    return ReconstructNormal(p0, p1, p2, flip, s0 | (std::uint32_t{s1} << 1), qa, qb, target.normal) == 0;
}

PrcNormalNode* LastOfChain(PrcNormalNode& node) {
    PrcNormalNode* last = &node;
    while (last->next != nullptr) {
        last = last->next;
    }
    return last;
}

}  // namespace

namespace {

[[gnu::always_inline]] inline void StoreCode(RkgArray<std::uint16_t>& codes, std::uint16_t q) {
    if (codes.size < codes.capacity) [[likely]] {
        codes.data[codes.size++] = q;
    } else {
        codes.Append(q);
    }
}

// EncodeVertexNormal with `code` coding a normal into a node. The codes are
// reserved for the walk's rate: their capacity test stays in line.
template <class Code>
[[gnu::always_inline]] inline std::int32_t EncodeNormalWith(PrcNormalNode& node, std::uint32_t t, const PrcPt& n,
                                                            PrcByteBitStream& bits, RkgArray<std::uint16_t>& codes,
                                                            PrcPt& out, Code code) {
    std::uint8_t flip = 0;
    std::uint32_t signs = 0;
    std::uint16_t qa = 0;
    std::uint16_t qb = 0;
    if (node.severalNormals == 0 || node.ownerTriangle == kPrcNone) {
        if (node.ownerTriangle != kPrcNone) {
            out = node.normal;
            return 0;
        }
        if (node.severalNormals != 0) {
            node.next = nullptr;
            node.previous = nullptr;
        }
        node.ownerTriangle = t;
        node.coded = 1;
        if (!code(node, flip, signs, qa, qb)) {
            return -1;
        }
        node.flipFlag = flip;
        PutFlagBit(bits, node.severalNormals != 0 ? 1 : 0);
        WriteCodedBits(bits, flip, signs);
        StoreCode(codes, qa);
        StoreCode(codes, qb);
        out = node.normal;
        return 0;
    }
    std::uint32_t primaryCount = 0;
    std::int64_t matchIndex = -1;
    const PrcNormalNode* match = nullptr;
    const PrcAngleBound& tolerance = MatchBound();
    for (const PrcNormalNode* at = &node; at != nullptr; at = at->next) {
        if (at->referenceIndex != kPrcNone) {
            continue;
        }
        ++primaryCount;
        if (match != nullptr) {
            ++matchIndex;
        }
        int order = 0;
        if (CompareAngle(n, at->normal, tolerance, order) != 0) {
            return -1;
        }
        if (order < 0) {
            match = at;
            matchIndex = 0;
        }
    }
    PrcMeshRecordPool* pools = GetCurrentMeshPools();
    PrcNormalNode* added = nullptr;
    if (pools == nullptr || pools->AllocNormalNode(added) != 0) {
        return -1;
    }
    PrcNormalNode* last = LastOfChain(node);
    added->previous = last;
    added->next = nullptr;
    last->next = added;
    added->ownerTriangle = t;
    added->coded = 1;
    added->flipFlag = 0;
    added->severalNormals = 1;
    PutFlagBit(bits, match != nullptr ? 1 : 0);
    if (match != nullptr) {
        added->normal = match->normal;
        added->referenceIndex = static_cast<std::uint32_t>(matchIndex);
        const std::uint32_t index = added->referenceIndex;
        const std::uint32_t maximum = primaryCount - 1;
        WriteBoundedIndex(bits, index, maximum);
        out = added->normal;
        return 0;
    }
    if (!code(*added, flip, signs, qa, qb)) {
        return -1;
    }
    added->flipFlag = flip;
    WriteCodedBits(bits, flip, signs);
    StoreCode(codes, qa);
    StoreCode(codes, qb);
    out = added->normal;
    return 0;
}

}  // namespace

std::int32_t EncodeVertexNormal(PrcNormalNode& node, std::uint32_t t, const PrcPt& p0, const PrcPt& p1,
                                const PrcPt& p2, const PrcPt& n, PrcByteBitStream& bits,
                                RkgArray<std::uint16_t>& codes, PrcPt& out) {
    return EncodeNormalWith(node, t, n, bits, codes, out,
                            [&](PrcNormalNode& target, std::uint8_t& flip, std::uint32_t& signs, std::uint16_t& qa,
                                std::uint16_t& qb) { return CodeInto(target, p0, p1, p2, n, flip, signs, qa, qb); });
}

std::int32_t EncodeWalkNormal(PrcCodeFrame& frame, PrcNormalNode& node, std::uint32_t t, const PrcPt& p0,
                              const PrcPt& p1, const PrcPt& p2, const PrcPt& n, PrcByteBitStream& bits,
                              RkgArray<std::uint16_t>& codes, PrcPt& out) {
    return EncodeNormalWith(node, t, n, bits, codes, out,
                            [&](PrcNormalNode& target, std::uint8_t& flip, std::uint32_t& signs, std::uint16_t& qa,
                                std::uint16_t& qb) {
                                return CodeInFrame(frame, target, p0, p1, p2, n, flip, signs, qa, qb);
                            });
}

std::int32_t DecodeVertexNormal(PrcNormalNode& node, std::uint32_t t, const PrcPt& p0, const PrcPt& p1,
                                const PrcPt& p2, PrcByteBitStream& bits, const std::uint16_t*& cursor,
                                const std::uint16_t* end, PrcPt& out) {
    if (node.ownerTriangle == kPrcNone) {
        std::uint8_t several = 0;
        if (ReadFlagBit(bits, several) != 0) {
            return -1;
        }
        node.severalNormals = several;
        node.coded = 1;
        node.ownerTriangle = t;
        if (!ReadCoded(node, p0, p1, p2, bits, cursor, end)) {
            return -1;
        }
        out = node.normal;
        return 0;
    }
    if (node.severalNormals == 0) {
        out = node.normal;
        return 0;
    }
    std::uint8_t found = 0;
    if (ReadFlagBit(bits, found) != 0) {
        return -1;
    }
    std::uint32_t primaryCount = 0;
    for (const PrcNormalNode* at = &node; at != nullptr; at = at->next) {
        primaryCount += at->referenceIndex == kPrcNone ? 1 : 0;
    }
    PrcMeshRecordPool* pools = GetCurrentMeshPools();
    PrcNormalNode* added = nullptr;
    if (pools == nullptr || pools->AllocNormalNode(added) != 0) {
        return -1;
    }
    PrcNormalNode* last = LastOfChain(node);
    added->previous = last;
    added->next = nullptr;
    last->next = added;
    added->ownerTriangle = t;
    added->coded = 1;
    added->severalNormals = 1;
    if (found == 0) {
        if (!ReadCoded(*added, p0, p1, p2, bits, cursor, end)) {
            return -1;
        }
        out = added->normal;
        return 0;
    }
    std::uint32_t index = 0;
    if (ReadBoundedIndex(bits, primaryCount - 1, index) != 0) {
        return -1;
    }
    added->referenceIndex = index;
    // Walk back past index + 1 primaries: the last one passed supplies the normal.
    std::uint32_t passed = 0;
    const PrcNormalNode* at = added->previous;
    for (; at != nullptr; at = at->previous) {
        if (at->referenceIndex == kPrcNone && ++passed == index + 1) {
            break;
        }
    }
    if (at == nullptr) {
        return -1;
    }
    added->normal = at->normal;
    out = added->normal;
    return 0;
}

namespace {

template <class Normals>
std::int32_t MarkSeveralNormalsIn(PrcMeshVertex& vertex, const Normals& normals) {
    bool haveReference = false;
    bool referenceMeasurable = false;
    PrcPt reference{0, 0, 0};
    bool stopped = false;
    for (const PrcEdgeLink* link = &vertex.edges; link != nullptr && link->edge != nullptr && !stopped;
         link = link->next) {
        const PrcMeshEdge& e = *link->edge;
        for (int side = 0; side < 2 && !stopped; ++side) {
            if (e.triangle[side] == kPrcNone) {
                continue;
            }
            PrcPt corner;
            if (!CornerNormal(e, &vertex, e.triangle[side], normals, corner)) {
                return -1;
            }
            if (!haveReference) {
                reference = corner;
                haveReference = true;
                continue;
            }
            // The same normal again (one normal per point) is no angle,
            // once the reference is known to be measurable.
            if (corner.x == reference.x && corner.y == reference.y && corner.z == reference.z &&
                referenceMeasurable) {
                continue;
            }
            int order = 0;
            if (CompareAngle(reference, corner, MatchBound(), order) != 0) {
                return -1;
            }
            referenceMeasurable = true;
            stopped = order > 0;
        }
    }
    vertex.normal.severalNormals = stopped ? 1 : 0;
    return 0;
}

template <class Normals>
std::int32_t IsCreaseEdgeIn(PrcMeshEdge& edge, const Normals& normals, const double* degrees, std::uint8_t& out) {
    if ((edge.flags & 2u) != 0) {
        out = (edge.flags & 4u) != 0 ? 1 : 0;
        return 0;
    }
    edge.flags |= 2u;
    if (edge.triangle[0] == kPrcNone || edge.triangle[1] == kPrcNone) {
        edge.flags |= 4u;
        out = 1;
        return 0;
    }
    const double threshold = (degrees != nullptr ? *degrees : 0.0) * kPi / 180;
    // The angle is never negative: above the threshold is its size above it.
    const PrcAngleBound& bound = CreaseBound(threshold);
    for (PrcMeshVertex* end : {edge.lo, edge.hi}) {
        PrcPt n1;
        PrcPt n0;
        int order = 0;
        if (!CornerNormal(edge, end, edge.triangle[1], normals, n1) ||
            !CornerNormal(edge, end, edge.triangle[0], normals, n0) || CompareAngle(n1, n0, bound, order) != 0) {
            edge.flags |= 4u;
            return -1;
        }
        if (order > 0) {
            edge.flags |= 4u;
            out = 1;
            return 0;
        }
    }
    out = 0;
    return 0;
}

}  // namespace

std::int32_t MarkSeveralNormals(PrcMeshVertex& vertex, const RkgArray<PrcPt>& normals) {
    return MarkSeveralNormalsIn(vertex, normals);
}
std::int32_t MarkSeveralNormals(PrcMeshVertex& vertex, const PrcCornerNormals& normals) {
    return MarkSeveralNormalsIn(vertex, normals);
}
std::int32_t IsCreaseEdge(PrcMeshEdge& edge, const RkgArray<PrcPt>& normals, const double* degrees,
                          std::uint8_t& out) {
    return IsCreaseEdgeIn(edge, normals, degrees, out);
}
std::int32_t IsCreaseEdge(PrcMeshEdge& edge, const PrcCornerNormals& normals, const double* degrees,
                          std::uint8_t& out) {
    return IsCreaseEdgeIn(edge, normals, degrees, out);
}

std::int32_t PrcByteBitStream::ReadIndex(std::uint32_t maximum, std::uint32_t& out) {
    return ReadBoundedIndex(*this, maximum, out);
}

std::int32_t PrcMeshVertex::CodeNormal(std::uint32_t t, const PrcPt& p0, const PrcPt& p1, const PrcPt& p2,
                                       const PrcPt& n, PrcByteBitStream& bits, RkgArray<std::uint16_t>& codes,
                                       PrcPt& out) {
    return EncodeVertexNormal(normal, t, p0, p1, p2, n, bits, codes, out);
}

std::int32_t PrcMeshVertex::DecodeNormal(std::uint32_t t, const PrcPt& p0, const PrcPt& p1, const PrcPt& p2,
                                         PrcByteBitStream& bits, const std::uint16_t*& cursor,
                                         const std::uint16_t* end, PrcPt& out) {
    return DecodeVertexNormal(normal, t, p0, p1, p2, bits, cursor, end, out);
}
