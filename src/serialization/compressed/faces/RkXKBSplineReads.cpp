// The B-spline data of a compressed face: degrees, knot multiplicities, a
// predictively coded control net, knot values and weights, decoded into the
// fields of RkXKBSplineSurface.

#include <algorithm>
#include <cmath>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "serialization/compressed/core/XKReadChecks.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/faces/RkXKFaces.h"

namespace {


using palvex::detail::XKCountFits;

// Storage reserved before the values arrive; the arrays grow with them.
constexpr std::uint32_t kFirstElements = 1024;

// The multiplicity width of a degree: 2 bits below 4, 3 below 8, 4 below
// 16, 5 below 32 (degree + 1 compared).
std::uint32_t MultiplicityWidth(std::uint32_t degree) {
    const std::uint32_t order = degree + 1;
    return order < 4 ? 2 : order < 8 ? 3 : order < 16 ? 4 : 5;
}

// The distinct knots of one direction and their multiplicities: a 16-bit
// count, then per knot a repeat flag or the multiplicity.
std::uint32_t ReadMultiplicities(RkXKDeserialization& stream, std::uint32_t degree,
                                 RkgArray<std::uint32_t>& multiplicities) {
    if (degree >= 31) {
        return PALVEX_XK_FAIL(stream);
    }
    std::uint32_t count = 0;
    if (ReadBits(stream, 16, count) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    // Two distinct knots at least; each takes one flag bit at least.
    if (count < 2 || !XKCountFits(stream, count, 1)) {
        return PALVEX_XK_FAIL(stream);
    }
    const std::uint32_t width = MultiplicityWidth(degree);
    multiplicities.Clear();
    multiplicities.Reserve(std::min(count, kFirstElements));
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t repeat = 0;
        if (stream.ReadBit(&repeat) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        std::uint32_t value = 0;
        if (repeat != 0) {
            if (k == 0) {
                return PALVEX_XK_FAIL(stream);
            }
            value = multiplicities.data[k - 1];
        } else if (ReadBits(stream, width, value) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        multiplicities.Append(value);
    }
    return 1;
}

// The control points of one direction: the multiplicities' sum less the
// order; at least one.
bool CountOfPoints(const RkgArray<std::uint32_t>& multiplicities, std::uint32_t degree, std::uint32_t& count) {
    std::uint64_t sum = 0;
    for (std::uint32_t k = 0; k < multiplicities.size; ++k) {
        sum += multiplicities.data[k];
    }
    if (sum < static_cast<std::uint64_t>(degree) + 2) {
        return false;
    }
    count = static_cast<std::uint32_t>(sum - degree - 1);
    return true;
}

// A value of q + 1 bits on the step, or a double from q = 31 on.
std::uint32_t ReadCodedValue(RkXKDeserialization& stream, std::uint32_t q, double step, double& out) {
    if (q >= 31) {
        return stream.ReadDouble(&out);
    }
    return ReadQuantizedValue(stream, q + 1, step, out);
}

// One direction's knot values over the uniform spacing k / (n - 1): flag 1
// keeps it; 01 and 00 (the published layout's superset) give the interior
// intervals; 001 the two end intervals in units of the inner one.
std::uint32_t ReadKnotValues(RkXKDeserialization& stream, std::uint32_t count, RkgArray<double>& knots,
                             double& step) {
    knots.Clear();
    knots.Reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        knots.Append(static_cast<double>(k) / static_cast<double>(count - 1));
    }
    std::uint8_t uniform = 0;
    if (stream.ReadBit(&uniform) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    if (uniform != 0) {
        return 1;
    }
    std::uint8_t intervals = 0;
    if (stream.ReadBit(&intervals) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    bool ends = false;
    if (intervals == 0) {
        std::uint8_t endFlag = 0;
        if (stream.ReadBit(&endFlag) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        ends = endFlag != 0;
    }
    std::uint32_t q = 0;
    if (ReadBits(stream, 6, q) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    if (q <= 30) {
        step = 1.0 / PowerOfInteger(2.0, static_cast<std::int32_t>(q) - 1);
    }
    if (!ends) {
        for (std::uint32_t k = 1; k + 1 < count; ++k) {
            double value = 0.0;
            if (ReadCodedValue(stream, q, step, value) == 0) {
                return PALVEX_XK_FAIL(stream);
            }
            knots.data[k] = value + knots.data[k - 1];
        }
        return 1;
    }
    const double inner = 1.0 / static_cast<double>(count - 1);
    double first = 0.0;
    double last = 0.0;
    if (ReadCodedValue(stream, q, step, first) == 0 || ReadCodedValue(stream, q, step, last) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    const double r0 = first > 0.0 ? first : first + 1.0;
    const double r1 = last > 0.0 ? last : last + 1.0;
    knots.data[0] = knots.data[1] - r0 * inner;
    knots.data[count - 1] = knots.data[count - 2] + r1 * inner;
    return 1;
}

// Unit length, or zero when too short (squared length not above 1e-24).
Point3 Unit(const Point3& v) {
    Point3 out = v;
    Vector3Normalize(out);
    return out;
}

constexpr std::uint32_t kCodesPerWord = 16;

std::uint64_t PointsOf(const RkgSurface& surface) {
    if (!surface.IsOfType(RkgTypeBSplineSurface)) {
        return 0;
    }
    const auto& spline = static_cast<const RkgBSplineSurface&>(surface);
    return std::uint64_t{spline.GetControlPointCount(1)} * spline.GetControlPointCount(0);
}

}  // namespace

void KeepXKNetCodes(RkgSurface& surface, const RkgArray<std::uint32_t>& codes) {
    if (codes.size == 0 || PointsOf(surface) != codes.size) {
        return;
    }
    // The count first, then the codes, the first in the low bits.
    RkgCountedPtr<RkgAdditionalDataBaseTypes> entry(new RkgAdditionalDataBaseTypes(kRkXKNetCodesKey, 1, 0));
    entry->words.Reserve(1 + (codes.size + kCodesPerWord - 1) / kCodesPerWord);
    entry->words.Append(codes.size);
    for (std::uint32_t k = 0; k < codes.size; k += kCodesPerWord) {
        std::uint32_t word = 0;
        for (std::uint32_t b = 0; b < kCodesPerWord && k + b < codes.size; ++b) {
            word |= (codes.data[k + b] & 3u) << (2 * b);
        }
        entry->words.Append(word);
    }
    surface.RemoveAdditionalData(kRkXKNetCodesKey);
    surface.AddAdditionalData(entry.Get());
}

bool KeptXKNetCodes(const RkgSurface& surface, RkgArray<std::uint32_t>& codes) {
    codes.Clear();
    const RkgCountedPtr<RkgAdditionalData> kept = surface.GetAdditionalData(kRkXKNetCodesKey);
    if (kept.IsNull() || !kept->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return false;
    }
    const RkgArray<std::uint32_t>& words = static_cast<const RkgAdditionalDataBaseTypes&>(*kept).words;
    if (words.size == 0) {
        return false;
    }
    const std::uint32_t count = words.data[0];
    if (count == 0 || PointsOf(surface) != count ||
        words.size - 1 != (std::uint64_t{count} + kCodesPerWord - 1) / kCodesPerWord) {
        return false;
    }
    codes.Reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        codes.Append((words.data[1 + k / kCodesPerWord] >> (2 * (k % kCodesPerWord))) & 3u);
    }
    return true;
}

std::uint32_t RkXKBSplineSurface::Read(RkXKDeserialization& stream, RkXKBrepDataReader*, RkFace*, std::uint8_t*) {
    const std::uint32_t version = stream.GetVersion();
    if (ReadBits(stream, 5, degreeU) == 0 || ReadBits(stream, 5, degreeV) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    if (ReadMultiplicities(stream, degreeU, multiplicitiesU) == 0 ||
        ReadMultiplicities(stream, degreeV, multiplicitiesV) == 0) {
        return 0;
    }
    if (version >= 5096) {
        if (stream.ReadBit(&closedU) == 0 || stream.ReadBit(&closedV) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
    }
    std::uint32_t boundaryBits = 0;
    std::uint32_t interiorBits = 0;
    if (ReadBits(stream, 20, boundaryBits) == 0 || ReadBits(stream, 20, interiorBits) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    // The magnitudes of a quantised value hold 31 bits at most.
    if (boundaryBits + 1 > 32 || interiorBits + 1 > 32) {
        return PALVEX_XK_FAIL(stream);
    }
    std::uint32_t countU = 0;
    std::uint32_t countV = 0;
    if (!CountOfPoints(multiplicitiesU, degreeU, countU) || !CountOfPoints(multiplicitiesV, degreeV, countV)) {
        return PALVEX_XK_FAIL(stream);
    }
    // Every point of the net takes two bits at least.
    const std::uint64_t total = static_cast<std::uint64_t>(countU) * countV;
    if (total > 0xFFFFFFFFu || !XKCountFits(stream, total, 2)) {
        return PALVEX_XK_FAIL(stream);
    }
    controlPointCountU = countU;
    controlPointCountV = countV;

    const double step = *GetXKTolerance() / 5.0;
    const std::uint32_t boundaryWidth = boundaryBits + 1;
    const std::uint32_t interiorWidth = interiorBits + 1;
    controlPoints.Clear();
    controlPoints.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(total, kFirstElements)));
    // The first point, row 0 and column 0 are full values (code 3), as the
    // encoder has them.
    pointCodes.Clear();
    pointCodes.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(total, kFirstElements)));

    RkDeserialization* owner = stream.GetBitStream();
    Point3 origin;
    if (owner == nullptr || origin.Deserialize(*owner) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    // Row 0, then column 0 as differences to their predecessor; the net is
    // kept row-major, so column 0 waits beside it until its rows come.
    controlPoints.Append(origin);
    pointCodes.Append(3);
    for (std::uint32_t j = 1; j < countV; ++j) {
        Point3 delta;
        if (ReadQuantizedVector(stream, boundaryWidth, step, delta) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        controlPoints.Append(Vector3Add(controlPoints.data[j - 1], delta));
        pointCodes.Append(3);
    }
    RkgArray<Point3> column;
    column.Reserve(std::min(countU, kFirstElements));
    column.Append(origin);
    for (std::uint32_t i = 1; i < countU; ++i) {
        Point3 delta;
        if (ReadQuantizedVector(stream, boundaryWidth, step, delta) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        column.Append(Vector3Add(column.data[i - 1], delta));
    }
    // The interior from the parallelogram prediction, corrected along the
    // local normal, in the local tangent plane, or freely.
    for (std::uint32_t i = 1; i < countU; ++i) {
        controlPoints.Append(column.data[i]);
        pointCodes.Append(3);
        const std::uint32_t row = i * countV;
        const std::uint32_t above = row - countV;
        for (std::uint32_t j = 1; j < countV; ++j) {
            const Point3& left = controlPoints.data[row + j - 1];
            const Point3& up = controlPoints.data[above + j];
            const Point3& corner = controlPoints.data[above + j - 1];
            const Point3 a = Vector3Difference(left, corner);
            const Point3 b = Vector3Difference(up, corner);
            Point3 point = Vector3Difference(Vector3Add(up, left), corner);
            std::uint32_t code = 0;
            if (ReadBits(stream, 2, code) == 0) {
                return PALVEX_XK_FAIL(stream);
            }
            // The local frame only for the codes that correct along it.
            if (code == 1) {
                double c = 0.0;
                if (ReadQuantizedValue(stream, interiorWidth, step, c) == 0) {
                    return PALVEX_XK_FAIL(stream);
                }
                const Point3 n = Unit(Vector3Cross(a, b));
                point = Vector3Add(point, Vector3Scale(n, c));
            } else if (code == 2) {
                double first = 0.0;
                double second = 0.0;
                if (ReadQuantizedValue(stream, interiorWidth, step, first) == 0 ||
                    ReadQuantizedValue(stream, interiorWidth, step, second) == 0) {
                    return PALVEX_XK_FAIL(stream);
                }
                const Point3 e1 = Unit(a);
                const Point3 n = Unit(Vector3Cross(a, b));
                const Point3 e2 = Unit(Vector3Cross(n, e1));
                point = Vector3Add(point, Vector3Add(Vector3Scale(e1, first), Vector3Scale(e2, second)));
            } else if (code == 3) {
                Point3 delta;
                if (ReadQuantizedVector(stream, interiorWidth, step, delta) == 0) {
                    return PALVEX_XK_FAIL(stream);
                }
                point = Vector3Add(point, delta);
            }
            controlPoints.Append(point);
            pointCodes.Append(code);
        }
    }

    if (version < 3098) {
        // The oldest streams have uniform knots and no weights.
        for (RkgArray<double>* knots : {&knotsU, &knotsV}) {
            const std::uint32_t count = knots == &knotsU ? multiplicitiesU.size : multiplicitiesV.size;
            knots->Clear();
            knots->Reserve(count);
            for (std::uint32_t k = 0; k < count; ++k) {
                knots->Append(static_cast<double>(k) / static_cast<double>(count - 1));
            }
        }
        weights.Clear();
        return 1;
    }
    if (ReadKnotValues(stream, multiplicitiesU.size, knotsU, knotToleranceU) == 0 ||
        ReadKnotValues(stream, multiplicitiesV.size, knotsV, knotToleranceV) == 0) {
        return 0;
    }
    std::uint8_t rational = 0;
    if (stream.ReadBit(&rational) == 0) {
        return PALVEX_XK_FAIL(stream);
    }
    weights.Clear();
    if (rational != 0) {
        std::uint32_t q = 0;
        if (ReadBits(stream, 6, q) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        // Widths from 31 on are plain doubles, as the published layout has
        // it; a coded double may be short, so it counts one bit.
        if (!XKCountFits(stream, total, q >= 31 ? 1 : q + 1)) {
            return PALVEX_XK_FAIL(stream);
        }
        if (q <= 30 && stream.ReadDouble(&weightStep) == 0) {
            return PALVEX_XK_FAIL(stream);
        }
        weights.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(total, kFirstElements)));
        for (std::uint64_t k = 0; k < total; ++k) {
            double weight = 0.0;
            if (ReadCodedValue(stream, q, weightStep, weight) == 0) {
                return PALVEX_XK_FAIL(stream);
            }
            weights.Append(weight);
        }
    }
    if (version >= 5096) {
        // A closed direction repeats its first row (column) exactly.
        if (closedV != 0) {
            for (std::uint32_t i = 0; i < countU; ++i) {
                controlPoints.data[i * countV + countV - 1] = controlPoints.data[i * countV];
            }
        }
        if (closedU != 0) {
            for (std::uint32_t j = 0; j < countV; ++j) {
                controlPoints.data[(countU - 1) * countV + j] = controlPoints.data[j];
            }
        }
    }
    return 1;
}
