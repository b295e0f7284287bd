// The encoded form of a B-spline face: the control net coded against the
// parallelogram prediction formed from the values a reader will have (so
// quantisation errors never add up along the net), the knots simplified and
// normalised, the weights quantised; and the exact surface a reader builds
// back from that form.

#include <cfloat>
#include <cmath>
#include <utility>

#include "base/util/RkNumericHelpers.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/faces/RkXKBSplineCoding.h"
#include "serialization/compressed/faces/RkXKFaces.h"

namespace {

// The first versions whose streams carry the closure flags, and the knot
// values and weights.
constexpr std::uint32_t kClosureVersion = 5096;
constexpr std::uint32_t kKnotValuesVersion = 3098;
// The 5-bit degree field; 31 is refused by the reader.
constexpr std::uint32_t kLargestDegree = 30;
// The 16-bit count of distinct knots.
constexpr std::uint32_t kLargestKnotCount = 65535;
// Control values have no escape to doubles: their magnitude field must not
// reach the saturated width.
constexpr std::uint32_t kLargestControlBits = 30;
constexpr std::uint32_t kDoubleBits = 31;
constexpr double kCountLimit = 2147483647.0;

// The smallest b (from 1, at most 31) with 2^(b-1) >= count; p = 2^(b-1).
std::uint32_t PowerBits(double count, double& p) {
    std::uint32_t b = 1;
    p = 1.0;
    while (count > p && b < kDoubleBits) {
        p *= 2.0;
        ++b;
    }
    return b;
}

// Unit length, or zero when too short (squared length not above 1e-24);
// false for the zero answer.
bool Unit(const Point3& v, Point3& out) {
    out = v;
    return Vector3Normalize(out) == 0;
}

Point3 Quantized(const Point3& v, double step) {
    Point3 out;
    QuantizePoint3(out, v, step);
    return out;
}

double LargestComponent(const Point3& v) {
    return std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
}

// The frame of an interior point from its three coded neighbours, and the
// parallelogram prediction; the arithmetic is the reader's, term for term.
struct Frame {
    Point3 e1;
    Point3 n;
    Point3 e2;
    Point3 prediction;
    bool degenerate = false;
};

Frame FrameAt(const RkgArray<Point3>& net, std::uint32_t countV, std::uint32_t i, std::uint32_t j) {
    const Point3& left = net.data[i * countV + j - 1];
    const Point3& up = net.data[(i - 1) * countV + j];
    const Point3& corner = net.data[(i - 1) * countV + j - 1];
    const Point3 a = Vector3Difference(left, corner);
    const Point3 b = Vector3Difference(up, corner);
    Frame f;
    const bool e1 = Unit(a, f.e1);
    const bool n = Unit(Vector3Cross(a, b), f.n);
    const bool e2 = Unit(Vector3Cross(f.n, f.e1), f.e2);
    f.degenerate = !e1 || !n || !e2;
    f.prediction = Vector3Difference(Vector3Add(up, left), corner);
    return f;
}

// The point a stored residual of `code` gives at the frame; false for a
// code outside 0..3.
bool Corrected(const Frame& f, std::uint32_t code, const Point3& stored, Point3& out) {
    switch (code) {
        case 0: out = f.prediction; return true;
        case 1: out = Vector3Add(f.prediction, Vector3Scale(f.n, stored.z)); return true;
        case 2:
            out = Vector3Add(f.prediction, Vector3Add(Vector3Scale(f.e1, stored.x), Vector3Scale(f.e2, stored.y)));
            return true;
        case 3: out = Vector3Add(f.prediction, stored); return true;
        default: return false;
    }
}

// A kept point lies within this part of the step (and a few roundings of
// its coordinates) of the point its code gives back: a read net gives back
// its own points but for roundings.
constexpr double kKeptCodeSlack = 1e-3;
constexpr double kKeptCodeRoundings = 16.0;

// The residual of a point in the code it was read with: true when that code
// gives the point back, which a surface changed since its read may not do.
bool KeptResidual(const Frame& f, std::uint32_t code, const Point3& r, const Point3& point, double s,
                  Point3& stored) {
    switch (code) {
        case 0: stored = r; break;
        case 1:
            if (f.degenerate) {
                return false;
            }
            stored = Point3(0.0, 0.0, QuantizeValue(Vector3Dot(r, f.n), s));
            break;
        case 2:
            if (f.degenerate) {
                return false;
            }
            stored = Point3(QuantizeValue(Vector3Dot(r, f.e1), s), QuantizeValue(Vector3Dot(r, f.e2), s), 0.0);
            break;
        case 3: stored = Quantized(r, s); break;
        default: return false;
    }
    Point3 back;
    const double slack = kKeptCodeSlack * s + kKeptCodeRoundings * DBL_EPSILON * LargestComponent(point);
    return Corrected(f, code, stored, back) && Point3Distance(back, point) <= slack;
}

// Definition points per direction, from the multiplicities; false below one.
bool PointCount(const RkgArray<std::uint32_t>& multiplicities, std::uint32_t degree, std::uint32_t& count) {
    std::uint64_t sum = 0;
    for (std::uint32_t k = 0; k < multiplicities.size; ++k) {
        sum += multiplicities.data[k];
    }
    if (sum < std::uint64_t{degree} + 2 || sum - degree - 1 > 0xFFFFFFFFu) {
        return false;
    }
    count = static_cast<std::uint32_t>(sum - degree - 1);
    return true;
}

// Every control point of one boundary row (alongU: row 0 and the last row)
// within `tolerance` of its partner: the reader copies the first onto the
// last, so that is the closure the stream can carry.
bool RowsMeet(const RkgArray<Point3>& net, std::uint32_t countU, std::uint32_t countV, bool alongU, double tolerance) {
    const std::uint32_t count = alongU ? countV : countU;
    for (std::uint32_t k = 0; k < count; ++k) {
        const Point3& a = alongU ? net.data[k] : net.data[k * countV];
        const Point3& b = alongU ? net.data[(countU - 1) * countV + k] : net.data[k * countV + countV - 1];
        if (!(Point3Distance(a, b) <= tolerance)) {
            return false;
        }
    }
    return true;
}

// The largest and smallest (above 1e-12) gaps of the knots relative to
// their range.
void RelativeGaps(const RkgArray<double>& knots, double& largest, double& smallest) {
    const double range = knots.data[knots.size - 1] - knots.data[0];
    largest = 0.0;
    smallest = DBL_MAX;
    for (std::uint32_t k = 1; k < knots.size; ++k) {
        const double g = (knots.data[k] - knots.data[k - 1]) / range;
        largest = std::fmax(largest, g);
        if (g > 1e-12 && g < smallest) {
            smallest = g;
        }
    }
}

// The explicit multiplicities and the repeat flags of one direction.
void CodeMultiplicities(const RkgArray<std::uint32_t>& merged, RkgArray<std::uint32_t>& explicitOnes,
                        RkgArray<std::uint8_t>& repeatFlags) {
    explicitOnes.Clear();
    repeatFlags.Clear();
    for (std::uint32_t k = 0; k < merged.size; ++k) {
        const bool repeats = k != 0 && merged.data[k] == explicitOnes.data[explicitOnes.size - 1];
        repeatFlags.Append(repeats ? 1 : 0);
        if (!repeats) {
            explicitOnes.Append(merged.data[k]);
        }
    }
}

struct KnotCoding {
    std::uint8_t mode = 0;
    double maxGap = 0.0;
    double step = 1e-12;
    std::uint32_t bits = kDoubleBits;
    RkgArray<double> stored;
};

// The knots of one direction (merged, n >= 2) in one of the three codings.
// The uniform test compares gaps relative to the range, like every other
// knot value here: a range far below 1 would otherwise pass as uniform
// knots whose relative gaps differ far beyond the tolerance.
void CodeKnots(const RkgArray<double>& knots, double tolerance, KnotCoding& out) {
    const std::uint32_t n = knots.size;
    const double range = knots.data[n - 1] - knots.data[0];
    double smallest = 0.0;
    RelativeGaps(knots, out.maxGap, smallest);
    double working = 0.0;
    bool doubles = true;
    const double count = std::ceil(out.maxGap / tolerance);
    if (count < kCountLimit) {
        double p = 1.0;
        if (PowerBits(count, p) < kDoubleBits) {
            working = 1.0 / p;
            doubles = false;
        }
    }
    const double first = knots.data[1] - knots.data[0];
    out.mode = 0;
    for (std::uint32_t k = 2; k < n && out.mode == 0; ++k) {
        if (std::fabs((knots.data[k] - knots.data[k - 1]) - first) / range > tolerance) {
            out.mode = 1;
        }
    }
    out.stored.Clear();
    if (out.mode == 1 && n >= 6) {
        const double inner = knots.data[2] - knots.data[1];
        bool equal = true;
        for (std::uint32_t k = 2; k + 1 < n && equal; ++k) {
            const double gap = knots.data[k] - knots.data[k - 1];
            equal = AreDoublesEqual(gap, inner);
        }
        if (equal) {
            out.mode = 2;
            const double ends[2] = {first / inner, (knots.data[n - 1] - knots.data[n - 2]) / inner};
            for (const double r : ends) {
                const bool shorter = r > 0.5 && r < 1.0 && std::fabs(r - 1.0) > 2.0 * tolerance;
                out.stored.Append(shorter ? r - 1.0 : r);
            }
            out.maxGap = std::fmax(std::fabs(out.stored.data[0]), std::fabs(out.stored.data[1]));
        }
    }
    if (out.mode == 1) {
        double k0 = knots.data[0];
        for (std::uint32_t k = 1; k + 1 < n; ++k) {
            double delta = (knots.data[k] - k0) / range;
            if (!doubles) {
                delta = QuantizeValue(delta, working);
            }
            out.stored.Append(delta);
            k0 += delta * range;
        }
    }
    // The bits of the stored values and their grid.
    out.bits = kDoubleBits;
    out.step = 1e-12;
    const double stepCount = std::ceil(out.maxGap / tolerance);
    if (stepCount < kCountLimit) {
        double p = 1.0;
        const std::uint32_t b = PowerBits(stepCount, p);
        out.step = 1.0 / p;
        out.bits = b > kLargestControlBits ? kDoubleBits : b;
    }
    if (out.mode == 0 || out.bits == kDoubleBits) {
        return;
    }
    // A field of b magnitude bits on the grid 1 / 2^(b-1) holds values below
    // 2: an end interval of twice the inner one or more goes as doubles
    // rather than be cut to the field. So does a positive end value that
    // would round to 0, which the reader takes for a whole inner interval.
    const double largest = std::ldexp(1.0, static_cast<int>(out.bits)) - 1.0;
    for (std::uint32_t k = 0; k < out.stored.size; ++k) {
        const double value = out.stored.data[k];
        const double quantized = QuantizeValue(value, out.step);
        if (std::fabs(value) / out.step >= largest + 0.5 || (value > 0.0 && !(quantized > 0.0))) {
            out.bits = kDoubleBits;
            return;
        }
    }
    for (std::uint32_t k = 0; k < out.stored.size; ++k) {
        out.stored.data[k] = QuantizeValue(out.stored.data[k], out.step);
    }
}

// A swapped surface's net in the surface's own parameters: u and v
// exchanged, so that the reader's surface is parametrised as the face's.
void Transpose(palvex::detail::BSplineSurfaceDefinition& def) {
    RkgArray<Point3> points(def.points);
    RkgArray<double> weights(def.weights);
    for (std::uint32_t i = 0; i < def.uCount; ++i) {
        for (std::uint32_t j = 0; j < def.vCount; ++j) {
            points.data[j * def.uCount + i] = def.points.data[i * def.vCount + j];
            if (weights.size != 0) {
                weights.data[j * def.uCount + i] = def.weights.data[i * def.vCount + j];
            }
        }
    }
    def.points = points;
    def.weights = weights;
    std::swap(def.uKnots, def.vKnots);
    std::swap(def.uMultiplicities, def.vMultiplicities);
    std::swap(def.uDegree, def.vDegree);
    std::swap(def.uCount, def.vCount);
}

// The definition knots repeated by their multiplicities.
RkgArray<double> Expanded(const RkgArray<double>& knots, const RkgArray<std::uint32_t>& multiplicities) {
    RkgArray<double> out;
    for (std::uint32_t k = 0; k < knots.size; ++k) {
        for (std::uint32_t m = 0; m < multiplicities.data[k]; ++m) {
            out.Append(knots.data[k]);
        }
    }
    return out;
}

}  // namespace

std::uint32_t XKControlValueBits(double value, double step) noexcept {
    const double x = value / step;
    if (!(x < kCountLimit)) {
        return kDoubleBits;
    }
    double p = 1.0;
    return PowerBits(std::trunc(x), p);
}

bool MergeCloseKnots(std::uint32_t degree, double& tolerance, RkgArray<std::uint32_t>& multiplicities,
                     RkgArray<double>& knots) {
    if (knots.size < 2 || knots.size != multiplicities.size) {
        return false;
    }
    const double range = knots.data[knots.size - 1] - knots.data[0];
    if (!(range > 0.0) || !(tolerance > 0.0) || !std::isfinite(tolerance)) {
        return false;
    }
    for (;;) {
        bool shrunk = false;
        for (std::uint32_t k = 1; k < knots.size; ++k) {
            if ((knots.data[k] - knots.data[k - 1]) / range <= tolerance &&
                std::uint64_t{multiplicities.data[k - 1]} + multiplicities.data[k] > std::uint64_t{degree} + 1) {
                tolerance /= 5.0;
                shrunk = true;
            }
        }
        if (!shrunk) {
            break;
        }
        if (tolerance < 1e-12) {
            return false;
        }
    }
    for (std::uint32_t k = 1; k < knots.size; ++k) {
        if ((knots.data[k] - knots.data[k - 1]) / range <= tolerance) {
            knots.data[k - 1] = (knots.data[k] + knots.data[k - 1]) / 2.0;
            multiplicities.data[k - 1] += multiplicities.data[k];
            knots.RemoveAt(k);
            multiplicities.RemoveAt(k);
        }
    }
    return true;
}

bool RkXKBSplineSurface::EncodeSurface(const RkgSurface* surface) {
    if (surface == nullptr || !surface->IsOfType(RkgTypeBSplineSurface)) {
        return false;
    }
    const auto& spline = static_cast<const RkgBSplineSurface&>(*surface);
    const double s = *GetXKTolerance() / 5.0;
    if (!(s > 0.0) || !std::isfinite(s)) {
        return false;
    }
    const std::uint32_t version = GetXKWriteVersion();
    palvex::detail::BSplineSurfaceDefinition def;
    if (def.Read(spline) != 0) {
        return false;
    }
    if (def.uMultiplicities.size == 0 || def.vMultiplicities.size == 0) {
        return false;
    }
    if (def.uMultiplicities.data[0] < def.uDegree + 1 || def.vMultiplicities.data[0] < def.vDegree + 1) {
        if (spline.GetDefinitionWithFlags(def.points, def.weights, def.uKnots, def.vKnots, def.uMultiplicities,
                                          def.vMultiplicities, &def.uDegree, &def.vDegree, &def.uCount,
                                          &def.vCount) != 0) {
            return false;
        }
    }
    // What the record's fields cannot hold is refused here, so that the face
    // takes another kind.
    if (def.uDegree > kLargestDegree || def.vDegree > kLargestDegree || def.uKnots.size < 2 ||
        def.vKnots.size < 2 || def.uKnots.size > kLargestKnotCount || def.vKnots.size > kLargestKnotCount ||
        def.uKnots.size != def.uMultiplicities.size || def.vKnots.size != def.vMultiplicities.size) {
        return false;
    }
    std::uint32_t countU = 0;
    std::uint32_t countV = 0;
    if (!PointCount(def.uMultiplicities, def.uDegree, countU) ||
        !PointCount(def.vMultiplicities, def.vDegree, countV) || std::uint64_t{countU} * countV != def.points.size ||
        (def.weights.size != 0 && def.weights.size != def.points.size)) {
        return false;
    }
    def.uCount = countU;
    def.vCount = countV;
    if (spline.IsUVSwapped()) {
        Transpose(def);
        std::swap(countU, countV);
    }
    const bool rational = spline.IsRational();
    if (rational && version < kKnotValuesVersion) {
        return false;
    }
    degreeU = def.uDegree;
    degreeV = def.vDegree;
    controlPointCountU = countU;
    controlPointCountV = countV;
    closedU = 0;
    closedV = 0;
    if (version >= kClosureVersion) {
        closedU = RowsMeet(def.points, countU, countV, true, s) ? 1 : 0;
        closedV = RowsMeet(def.points, countU, countV, false, s) ? 1 : 0;
    }

    // The net: the first point in full, row 0 and column 0 as quantised
    // differences, the interior as residuals in the shortest form. Q is the
    // net as the reader will rebuild it.
    const RkgArray<Point3>& p = def.points;
    controlPoints = p;
    pointCodes.Clear();
    pointCodes.Reserve(p.size);
    for (std::uint32_t k = 0; k < p.size; ++k) {
        pointCodes.Append(3);
    }
    RkgArray<Point3> q(p);
    // A surface read from compressed data keeps the codes it was read with
    // (in the surface's own order: a read surface is never swapped).
    RkgArray<std::uint32_t> kept;
    const bool keepCodes = IsXKKeepCodedGeometry() != 0 && !spline.IsUVSwapped() &&
                           KeptXKNetCodes(spline, kept) && kept.size == p.size;
    // Once the net is read, the reader copies column 0 onto the last column
    // (closed in v), then row 0 onto the last row (closed in u). Those points
    // are coded towards the copies they become, not towards the points of
    // the surface: they never reach the reader, while a read surface holds
    // the copies there, and must code as the surface it was read from did.
    const auto target = [&](std::uint32_t i, std::uint32_t j) {
        if (closedV != 0 && j > 0 && j + 1 == countV) {
            return q.data[i * countV];
        }
        if (closedU != 0 && i > 0 && i + 1 == countU) {
            return q.data[j];
        }
        return p.data[i * countV + j];
    };
    maxBoundaryComponent = 0.0;
    for (std::uint32_t j = 1; j < countV; ++j) {
        const Point3 d = Quantized(Vector3Difference(target(0, j), q.data[j - 1]), s);
        controlPoints.data[j] = d;
        maxBoundaryComponent = std::fmax(maxBoundaryComponent, LargestComponent(d));
        q.data[j] = Vector3Add(q.data[j - 1], d);
    }
    for (std::uint32_t i = 1; i < countU; ++i) {
        const std::uint32_t at = i * countV;
        const Point3 d = Quantized(Vector3Difference(target(i, 0), q.data[at - countV]), s);
        controlPoints.data[at] = d;
        maxBoundaryComponent = std::fmax(maxBoundaryComponent, LargestComponent(d));
        q.data[at] = Vector3Add(q.data[at - countV], d);
    }
    maxInteriorComponent = 0.0;
    for (std::uint32_t i = 1; i < countU; ++i) {
        for (std::uint32_t j = 1; j < countV; ++j) {
            const std::uint32_t at = i * countV + j;
            const Frame f = FrameAt(q, countV, i, j);
            const Point3 point = target(i, j);
            const Point3 r = Vector3Difference(point, f.prediction);
            std::uint32_t code = 3;
            Point3 stored = Quantized(r, s);
            Point3 keptStored;
            if (keepCodes && KeptResidual(f, kept.data[at], r, point, s, keptStored)) {
                code = kept.data[at];
                stored = keptStored;
            } else if (std::sqrt(Vector3Dot(r, r)) < s) {
                code = 0;
                stored = r;
            } else if (!f.degenerate) {
                const double a = QuantizeValue(Vector3Dot(r, f.e1), s);
                const double b = QuantizeValue(Vector3Dot(r, f.e2), s);
                const double c = QuantizeValue(Vector3Dot(r, f.n), s);
                if (std::fabs(c) < s) {
                    code = 2;
                    stored = Point3(a, b, 0.0);
                } else if (a * a + b * b < s * s) {
                    code = 1;
                    stored = Point3(0.0, 0.0, c);
                }
            }
            pointCodes.data[at] = code;
            controlPoints.data[at] = stored;
            if (code != 0) {
                maxInteriorComponent = std::fmax(maxInteriorComponent, LargestComponent(stored));
            }
            Corrected(f, code, stored, q.data[at]);
        }
    }
    // Beyond 30 bits the magnitudes would be cut to their field without a
    // word: such a net is refused.
    if (XKControlValueBits(maxBoundaryComponent, s) > kLargestControlBits ||
        XKControlValueBits(maxInteriorComponent, s) > kLargestControlBits) {
        return false;
    }

    // The knot tolerance from the size of the surface and its finest span.
    Box2 domain;
    spline.GetDomain(domain);
    Box3 box;
    Point3 centre(0, 0, 0);
    if (spline.ComputeBoundingBox(domain, box) == 0) {
        centre = Vector3Scale(Vector3Add(box.min, box.max), 0.5);
    }
    double radius2 = 0.0;
    for (std::uint32_t k = 0; k < p.size; ++k) {
        radius2 = std::fmax(radius2, Point3SquaredDistance(p.data[k], centre));
    }
    if (radius2 == 0.0) {
        radius2 = 1e-12;
    }
    const double orders = static_cast<double>(degreeU + 1) * static_cast<double>(degreeV + 1);
    double largest = 0.0;
    double smallest = 0.0;
    RelativeGaps(def.uKnots, largest, smallest);
    knotToleranceU = s / ((degreeU / smallest) * orders * std::sqrt(radius2));
    RelativeGaps(def.vKnots, largest, smallest);
    knotToleranceV = s / ((degreeV / smallest) * orders * std::sqrt(radius2));
    // A degree 0 direction would make the tolerance infinite and the merge
    // never end.
    if (!(knotToleranceU > 0.0) || !std::isfinite(knotToleranceU) || !(knotToleranceV > 0.0) ||
        !std::isfinite(knotToleranceV)) {
        return false;
    }
    RkgArray<std::uint32_t> mergedU(def.uMultiplicities);
    RkgArray<std::uint32_t> mergedV(def.vMultiplicities);
    RkgArray<double> knotsOfU(def.uKnots);
    RkgArray<double> knotsOfV(def.vKnots);
    if (!MergeCloseKnots(degreeU, knotToleranceU, mergedU, knotsOfU) ||
        !MergeCloseKnots(degreeV, knotToleranceV, mergedV, knotsOfV)) {
        return false;
    }
    CodeMultiplicities(mergedU, multiplicitiesU, repeatFlagsU);
    CodeMultiplicities(mergedV, multiplicitiesV, repeatFlagsV);
    KnotCoding u;
    KnotCoding v;
    CodeKnots(knotsOfU, knotToleranceU, u);
    CodeKnots(knotsOfV, knotToleranceV, v);
    // The oldest layout has uniform knots only.
    if (version < kKnotValuesVersion && (u.mode != 0 || v.mode != 0)) {
        return false;
    }
    knotModeU = u.mode;
    knotModeV = v.mode;
    maxKnotGapU = u.maxGap;
    maxKnotGapV = v.maxGap;
    knotStepU = u.step;
    knotStepV = v.step;
    knotBitsU = u.bits;
    knotBitsV = v.bits;
    knotsU = u.stored;
    knotsV = v.stored;

    // Weights: the step is the finest tolerance a weight has where its point
    // lies off the surface.
    weights.Clear();
    weightStep = 0.0;
    maxWeight = 0.0;
    weightBits = kDoubleBits;
    if (!rational) {
        return true;
    }
    for (std::uint32_t k = 0; k < def.weights.size; ++k) {
        if (!(def.weights.data[k] > 0.0) || !std::isfinite(def.weights.data[k])) {
            return false;
        }
    }
    const RkgArray<double> fullU = Expanded(def.uKnots, def.uMultiplicities);
    const RkgArray<double> fullV = Expanded(def.vKnots, def.vMultiplicities);
    double step = DBL_MAX;
    double smallestWeight = DBL_MAX;
    for (std::uint32_t i = 0; i < countU; ++i) {
        for (std::uint32_t j = 0; j < countV; ++j) {
            const std::uint32_t at = i * countV + j;
            const double w = def.weights.data[at];
            maxWeight = std::fmax(maxWeight, w);
            smallestWeight = std::fmin(smallestWeight, w);
            Point3 on;
            if (spline.Evaluate(Point2(fullU.data[i], fullV.data[j]), 0, nullptr, 1, &on) != 0) {
                return false;
            }
            const double d = Point3Distance(on, p.data[at]);
            double tolerance = 0.0;
            if (d > s) {
                tolerance = w * s / (d - s);
            } else if (d > 1e-12) {
                tolerance = w * s / d;
            } else {
                tolerance = w / 100.0;
            }
            if (tolerance > 1e-12 && tolerance < step) {
                step = tolerance;
            }
        }
    }
    if (step > maxWeight) {
        step = smallestWeight;
    }
    weightStep = step;
    weights = def.weights;
    const double count = maxWeight / weightStep;
    if (!(count < kCountLimit)) {
        return true;
    }
    double power = 1.0;
    const std::uint32_t b = PowerBits(std::trunc(count), power);
    weightBits = b > kLargestControlBits ? kDoubleBits : b;
    if (weightBits <= kLargestControlBits) {
        for (std::uint32_t k = 0; k < weights.size; ++k) {
            weights.data[k] = QuantizeValue(weights.data[k], weightStep);
        }
    }
    return true;
}

bool RebuildEncodedBSplineSurface(const RkXKBSplineSurface& face, RkgCountedPtr<RkgSurface>& out) {
    const std::uint32_t countU = face.controlPointCountU;
    const std::uint32_t countV = face.controlPointCountV;
    if (countU == 0 || countV == 0 || std::uint64_t{countU} * countV != face.controlPoints.size ||
        face.pointCodes.size != face.controlPoints.size) {
        return false;
    }
    RkgArray<Point3> q(face.controlPoints);
    for (std::uint32_t j = 1; j < countV; ++j) {
        q.data[j] = Vector3Add(q.data[j - 1], q.data[j]);
    }
    for (std::uint32_t i = 1; i < countU; ++i) {
        q.data[i * countV] = Vector3Add(q.data[(i - 1) * countV], q.data[i * countV]);
    }
    for (std::uint32_t i = 1; i < countU; ++i) {
        for (std::uint32_t j = 1; j < countV; ++j) {
            const std::uint32_t at = i * countV + j;
            if (!Corrected(FrameAt(q, countV, i, j), face.pointCodes.data[at], face.controlPoints.data[at],
                           q.data[at])) {
                return false;
            }
        }
    }
    // Multiplicities from the explicit values and the repeat flags.
    RkgArray<std::uint32_t> mults[2];
    RkgArray<double> knots[2];
    const RkgArray<std::uint32_t>* explicitOnes[2] = {&face.multiplicitiesU, &face.multiplicitiesV};
    const RkgArray<std::uint8_t>* flags[2] = {&face.repeatFlagsU, &face.repeatFlagsV};
    const RkgArray<double>* stored[2] = {&face.knotsU, &face.knotsV};
    const std::uint8_t modes[2] = {face.knotModeU, face.knotModeV};
    for (int d = 0; d < 2; ++d) {
        std::uint32_t next = 0;
        for (std::uint32_t k = 0; k < flags[d]->size; ++k) {
            if (flags[d]->data[k] != 0) {
                // A repeat needs a knot before it, as for the reader.
                if (k == 0) {
                    return false;
                }
                mults[d].Append(mults[d].data[k - 1]);
            } else {
                if (next >= explicitOnes[d]->size) {
                    return false;
                }
                mults[d].Append(explicitOnes[d]->data[next++]);
            }
        }
        const std::uint32_t n = mults[d].size;
        if (n < 2) {
            return false;
        }
        for (std::uint32_t k = 0; k < n; ++k) {
            knots[d].Append(static_cast<double>(k) / static_cast<double>(n - 1));
        }
        if (modes[d] == 1) {
            if (stored[d]->size != n - 2) {
                return false;
            }
            for (std::uint32_t k = 1; k + 1 < n; ++k) {
                knots[d].data[k] = stored[d]->data[k - 1] + knots[d].data[k - 1];
            }
        } else if (modes[d] == 2) {
            if (stored[d]->size != 2) {
                return false;
            }
            const double inner = 1.0 / static_cast<double>(n - 1);
            const double v0 = stored[d]->data[0];
            const double v1 = stored[d]->data[1];
            const double r0 = v0 > 0.0 ? v0 : v0 + 1.0;
            const double r1 = v1 > 0.0 ? v1 : v1 + 1.0;
            knots[d].data[0] = knots[d].data[1] - r0 * inner;
            knots[d].data[n - 1] = knots[d].data[n - 2] + r1 * inner;
        }
    }
    if (face.closedV != 0) {
        for (std::uint32_t i = 0; i < countU; ++i) {
            q.data[i * countV + countV - 1] = q.data[i * countV];
        }
    }
    if (face.closedU != 0) {
        for (std::uint32_t j = 0; j < countV; ++j) {
            q.data[(countU - 1) * countV + j] = q.data[j];
        }
    }
    for (RkgArray<double>& k : knots) {
        for (std::uint32_t i = 1; i < k.size; ++i) {
            if (k.data[i] - k.data[i - 1] < 1e-12) {
                k.data[i] += 1e-12;
            }
        }
    }
    RkgCountedPtr<RkgSurface> made;
    if (MakeBSplineSurface(q, face.weights.size != 0 ? &face.weights : nullptr, knots[0], knots[1], mults[0], mults[1],
                           face.degreeU, face.degreeV, 0, 0, made) != 0 ||
        made.IsNull()) {
        return false;
    }
    out = made;
    return true;
}

std::uint8_t BuildIsoBSplineSurface(const RkXKIsoBSplineSurface& face, RkgCountedPtr<RkgSurface>& out) {
    return RebuildEncodedBSplineSurface(face, out) ? 1 : 0;
}
