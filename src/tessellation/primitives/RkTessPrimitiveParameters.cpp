/*
 * Turns a parameter record into what mesh generators need: points per full turn, an origin, and
 * style indices on finished face records. The point count comes from a chord step, an angle limit
 * and fixed bounds. Styling compares the number of styles with the number of records, so the
 * record array must be complete first.
 */
#include "tessellation/primitives/RkTessPrimitiveParameters.h"

#include <cmath>

#include "tessellation/primitives/PrimitiveMeshing.h"
#include "tessellation/stored/RkStoredTessData.h"

using namespace palvex::detail;

RkTessPrimitiveParameters::RkTessPrimitiveParameters() {
    origin.Reserve(3);
    origin.Append(0.0f);
    origin.Append(0.0f);
    origin.Append(0.0f);
}

std::uint32_t RkTessPrimitiveParameters::GetPointCount() const {
    // A count that is set is only clamped, not made odd: 50 stays 50.
    if (pointCount != 0) {
        if (pointCount < kMinPointCount) {
            return kMinPointCount;
        }
        return pointCount > kMaxPointCount ? kMaxPointCount : pointCount;
    }
    // Ratio 600 gives a step of about 0.1633 rad, so 38.47 steps a turn, cut and raised to 39,
    // evened to 40, plus the repeated point: 41.
    const float chord = 2.0f * std::acos(1.0f - 2.0f / chordRatio);
    double step = chord;
    // A limit of 0 or below would make the count unbounded: no limit then.
    if (maxAngle > 0.0f && !(static_cast<double>(maxAngle) > static_cast<double>(chord))) {
        // Also reached when the chord is NaN, as the negated comparison then holds.
        step = maxAngle;
    }
    const double turns = kPrimitiveTwoPi / step;
    // No chord step and no limit (a ratio of 1 or below): the least ring.
    if (std::isnan(turns)) {
        return kMinPointCount;
    }
    // Must precede the cast: an infinite quotient has no 32-bit value.
    if (!(turns < static_cast<double>(kMaxPointCount))) {
        return kMaxPointCount;
    }
    std::uint32_t n = static_cast<std::uint32_t>(turns) + 1;
    if ((n & 1u) != 0) {
        ++n;
    }
    ++n;
    if (n < kMinPointCount) {
        return kMinPointCount;
    }
    return n > kMaxPointCount ? kMaxPointCount : n;
}

void RkTessPrimitiveParameters::GetOrigin(float* x, float* y, float* z) const {
    const bool given = origin.size == 3;
    *x = given ? origin.data[0] : 0.0f;
    *y = given ? origin.data[1] : 0.0f;
    *z = given ? origin.data[2] : 0.0f;
}

void SetSingleStyleIndex(RkAnySolidFaceTessData& record, std::uint16_t value) {
    if (record.lineAttributes.capacity < 1) {
        record.lineAttributes.Reserve(1);
    }
    record.lineAttributes.size = 0;
    record.lineAttributes.Append(value);
}

void ApplyStyleIndices(const RkTessPrimitiveParameters& parameters, std::uint16_t textureIndexCount,
                       RkgArray<RkAnySolidFaceTessData>& records) {
    const RkgArray<std::uint16_t>& styles = parameters.styleIndices;
    // 0xFFFF doubles as "no single style".
    const std::uint16_t single = styles.size == 1 ? styles.data[0] : 0xFFFF;
    const bool perFace = styles.size == records.size;
    for (std::uint32_t i = 0; i < records.size; ++i) {
        RkAnySolidFaceTessData& record = records.data[i];
        record.textureIndexCount = textureIndexCount;
        if (perFace) {
            SetSingleStyleIndex(record, styles.data[i]);
        } else if (single < 0xFFFF) {
            SetSingleStyleIndex(record, single);
        }
    }
}
