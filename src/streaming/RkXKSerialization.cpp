/*
 * Passes single values through to the owning serialization's bit stream and builds the bit codings
 * of the compressed records on them. The codings nest: a point picks one width for its three
 * coordinates, each coordinate goes out as a sign and a step count, and both parts end in the
 * fixed-width unsigned write. Without an owner each write answers 0, and a coding stops at its
 * first failed write and hands that 0 up. The version override and the quantization step hold for
 * the whole process, not for one writer.
 */
#include "streaming/RkXKSerialization.h"

#include <cmath>

#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/RkSerialization.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"

RkXKSerialHelper::~RkXKSerialHelper() = default;

RkXKSerialization::RkXKSerialization() noexcept = default;

RkXKSerialization::RkXKSerialization(RkSerialization* owner, std::uint32_t value) noexcept
    : setting(value), serialization(owner) {}

RkXKSerialization::~RkXKSerialization() = default;

// The link made by ShareReadBackLists is not carried over either, so a copy that is to record into
// the same lists has to be linked separately.
void RkXKSerialization::CopySettings(const RkXKSerialization& other) noexcept {
    setting = other.setting;
    resetFlag = other.resetFlag;
    toleranceFactor = other.toleranceFactor;
    Tolerance = other.Tolerance;
    secondTolerance = other.secondTolerance;
    readBackFlag = other.readBackFlag;
    thirdFlag = other.thirdFlag;
}

RkSerializationWriteContext* RkXKSerialization::GetSerializationContext() const noexcept {
    return serialization != nullptr ? serialization->GetWriteContext() : nullptr;
}

RkgCountedObjectWithType* RkXKSerialization::GetOwnerObject() const noexcept {
    return serialization != nullptr ? serialization->GetBoundObject() : nullptr;
}

RkPRCAllBase* RkXKSerialization::GetModelFile() const {
    return serialization != nullptr ? serialization->GetModelFile() : nullptr;
}

double RkXKSerialization::GetScaleFactor1() const noexcept {
    return serialization != nullptr ? serialization->GetItemScale() : 1.0;
}

double RkXKSerialization::GetScaleFactor2() const noexcept {
    return serialization != nullptr ? serialization->GetUnitScale() : 1.0;
}

RkProgressCounter* RkXKSerialization::GetProgressCounter() const noexcept {
    return serialization != nullptr ? &serialization->Progress() : nullptr;
}

std::uint32_t RkXKSerialization::WriteBit(std::uint32_t flag) {
    return serialization != nullptr ? serialization->WriteBit(flag, nullptr, 1) : 0;
}

std::uint32_t RkXKSerialization::WriteBoolean(std::uint8_t value) {
    return serialization != nullptr ? serialization->WriteBool(value, nullptr, 1) : 0;
}

std::uint32_t RkXKSerialization::WriteCharacter(std::uint8_t value) {
    return serialization != nullptr ? serialization->WriteCharacter(value, nullptr, 1) : 0;
}

std::uint32_t RkXKSerialization::WriteInteger(std::int32_t value) {
    return serialization != nullptr ? serialization->WriteInteger(value, nullptr, 1) : 0;
}

std::uint32_t RkXKSerialization::WriteUnsignedInteger(std::uint32_t value) {
    return serialization != nullptr ? serialization->WriteUnsignedInteger(value, nullptr, 1) : 0;
}

std::uint32_t RkXKSerialization::WriteUnsignedIntegerWithWidth(std::uint32_t value, std::int32_t) {
    return WriteUnsignedInteger(value);
}

std::uint32_t RkXKSerialization::WriteDouble(double value) {
    return serialization != nullptr ? serialization->WriteDouble(value, nullptr, 1) : 0;
}

std::uint32_t RkXKSerialization::WriteTypeId(std::uint32_t type) {
    return serialization != nullptr ? serialization->WriteTypeId(type, nullptr, 1) : 0;
}

std::uint32_t RkXKSerialization::WriteBooleanValue(std::uint32_t value) {
    return serialization != nullptr ? serialization->WriteBoolean(value, nullptr, 1) : 0;
}

std::uint32_t RkXKSerialization::WriteBits(std::uint32_t value, std::uint32_t count, std::uint32_t category) {
    return serialization != nullptr ? serialization->WriteBits(value, count, category) : 0;
}

namespace {
// 0: no test override.
std::uint32_t xkWriteVersionOverride = 0;

// A non-negative count of steps on the grid: a half goes down. The point's
// width and its coordinates must round alike, or a coordinate outgrows it.
std::uint64_t RoundedSteps(double steps) {
    // The cast drops the fraction: 2.5 gives 2 and stays there, 2.6 gives 2 and then goes up to 3.
    // The argument has to fit 64 bits, which both callers check before they call.
    std::uint64_t n = static_cast<std::uint64_t>(steps);
    if (steps - static_cast<double>(n) > 0.5) {
        ++n;
    }
    return n;
}
}  // namespace

std::uint32_t GetXKWriteVersion() noexcept {
    return xkWriteVersionOverride != 0 ? xkWriteVersionOverride : kRkgPrcVersion;
}

namespace palvex::detail {
// The answer is the previous override, not the effective version: it is 0 when none was set, so
// passing it back restores the earlier state exactly.
std::uint32_t SetXKWriteVersion(std::uint32_t version) noexcept {
    const std::uint32_t previous = xkWriteVersionOverride;
    xkWriteVersionOverride = version;
    return previous;
}
}  // namespace palvex::detail

// The fields go to RKGEOM's bit write whole: the bits are those of one
// Boolean per bit, most significant first, without a call per bit.
std::uint32_t WriteFixedWidthUnsignedInteger(RkXKSerialization& writer, std::uint32_t value, std::uint32_t width) {
    if (writer.GetBitStream() == nullptr || width > 64) {
        return 0;
    }
    // Nothing to write counts as success: a signed or quantized value of width 1 is a sign bit
    // alone and arrives here with width 0 for its magnitude.
    if (width == 0) {
        return 1;
    }
    // In 3 bits the limit is 8, so a 9 is written as 7 (111) and does not spill into the next
    // field. Widths of 32 and more skip the test, since the value fits and shifting a 32-bit one
    // by 32 is undefined.
    if (width < 32 && value >= (std::uint32_t{1} << width)) {
        value = (std::uint32_t{1} << width) - 1;
    }
    // Wider than a word: leading zeros, then the word.
    for (std::uint32_t zeros = width > 32 ? width - 32 : 0; zeros > 0;) {
        // A width of 40 sends 8 zeros here and then the 32-bit word below; a width of 64 sends 32
        // zeros.
        const std::uint32_t n = zeros > 32 ? 32 : zeros;
        if (writer.WriteBits(0, n, 0) == 0) {
            return 0;
        }
        zeros -= n;
    }
    return writer.WriteBits(value, width > 32 ? 32 : width, 0) != 0 ? 1 : 0;
}

std::uint32_t WriteNumberOfBitsThenUnsignedInteger(RkXKSerialization& writer, std::uint32_t value) {
    RkSerialization* owner = writer.GetBitStream();
    return owner != nullptr && palvex::detail::WriteSizedUnsigned(*owner, value) ? 1 : 0;
}

std::uint32_t WriteFixedWidthSignedInteger(RkXKSerialization& writer, std::int32_t value, std::uint32_t width) {
    if (width < 1 || width > 32) {
        return 0;
    }
    // Negating in unsigned arithmetic gives the lowest 32-bit integer its magnitude 2^31, where
    // negating the signed value would overflow. In width 32 that magnitude has only 31 bits and is
    // written as all ones. As an ordinary case, -5 in width 4 becomes 1 101.
    const std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    if (WriteFixedWidthUnsignedInteger(writer, value < 0 ? 1 : 0, 1) == 0) {
        return 0;
    }
    return WriteFixedWidthUnsignedInteger(writer, magnitude, width - 1);
}

std::uint32_t WriteQuantizedDouble(RkXKSerialization& writer, double value, double step, std::uint32_t width) {
    if (width < 1 || width > 63) {
        return 0;
    }
    // The sign bit below is taken from value alone, so the step is expected to be positive. With
    // step 0.1 and width 3, -0.26 is 2.6 steps, rounds to 3 and is written as 1 11.
    const double x = std::fabs(value / step);
    // The negated comparison also catches NaN, for instance from 0 / 0, which x >= 2^32 would let
    // through to the integer cast.
    if (!(x < 4294967296.0)) {
        return 0;
    }
    const std::uint64_t m = RoundedSteps(x);
    // Rounding can still reach 2^32 after the test above: 4294967295.75 steps round up to
    // 4294967296, which the conversion to 32 bits would turn into 0.
    const std::uint32_t magnitude = m > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m);
    // A negative value that rounds to no step is written as 0: with its sign
    // it would read back as -0.0, which writes unsigned, and a read body
    // would not write what its built form wrote.
    if (WriteFixedWidthUnsignedInteger(writer, value < 0 && magnitude != 0 ? 1 : 0, 1) == 0) {
        return 0;
    }
    return WriteFixedWidthUnsignedInteger(writer, magnitude, width - 1);
}

std::uint32_t WriteQuantizedPoint(RkXKSerialization& writer, const Point3& point, double step, std::uint32_t width) {
    return WriteQuantizedDouble(writer, point.x, step, width) != 0 &&
                   WriteQuantizedDouble(writer, point.y, step, width) != 0 &&
                   WriteQuantizedDouble(writer, point.z, step, width) != 0
               ? 1
               : 0;
}

std::uint32_t WriteXKPoint(RkXKSerialization& writer, const Point3& point) {
    const double s = *GetXKQuantizationStep();
    // fmax passes over a NaN when its other operand is a number, so m can look ordinary although
    // one coordinate is NaN. That is why each coordinate is tested for itself below.
    const double m = std::fmax(std::fabs(point.x), std::fmax(std::fabs(point.y), std::fabs(point.z)));
    const double steps = m / s;
    std::uint32_t b = 31;
    // Also a step of 0, a non-finite coordinate or step: the full point.
    if (steps <= 1073741824.0 && std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z)) {
        // The largest magnitude as its coordinate is written: 0.78 steps are
        // 1 and need a bit, which the truncated count lacks.
        const std::uint64_t k = RoundedSteps(steps);
        // One bit is for the sign, and p stays 2^(b - 1), the first magnitude that b bits cannot
        // hold. For k = 5, p runs through 1, 2, 4 and 8 and b ends at 4, a sign and three bits;
        // for k = 0 the sign bit alone is left.
        b = 1;
        std::uint64_t p = 1;
        while (k >= p && b <= 30) {
            p *= 2;
            ++b;
        }
        // 31 marks the full point, so the widest quantized coordinate has 30 bits, a sign and 29
        // for the magnitude. A largest coordinate of 2^29 steps or more therefore leaves the loop
        // with b = 31.
        if (b > 30) {
            b = 31;
        }
    }
    if (WriteFixedWidthUnsignedInteger(writer, b, 6) == 0) {
        return 0;
    }
    if (b == 31) {
        RkSerialization* owner = writer.GetBitStream();
        return owner != nullptr && point.Serialize(*owner) != 0 ? 1 : 0;
    }
    return WriteQuantizedPoint(writer, point, s, b);
}

namespace {

// bits holds the code right-aligned and width says how many bits to write, so leading zeros count:
// code 2 in 5 bits goes out as 00010. No three-bit code may begin a five-bit one. The table keeps
// to this because its five-bit codes start with 0 or with 111, and the three-bit ones are 100, 101
// and 110.
struct TypeCode {
    std::uint32_t type;
    std::uint32_t bits;
    std::uint32_t width;
};

// The whole prefix code: the first bit 1 for curves, 0 for faces and loop
// markers. Face code 15 (1001130) is read only.
constexpr TypeCode kTypeCodes[] = {
    {kRkXKLineType, 0b100, 3},
    {kRkXKCircleType, 0b101, 3},
    {kRkXKBSplineHermiteCurveType, 0b110, 3},
    {kRkXKReservedCurveType1, 0b11100, 5},
    {kRkXKCompositeCurveType, 0b11101, 5},
    {kRkXKReservedCurveType2, 0b11110, 5},
    {kRkXKLoopEndType, 0, 5},
    {kRkXKFaceEndType, 1, 5},
    {kRkXKIsoPlaneType, 2, 5},
    {kRkXKIsoCylinderType, 3, 5},
    {kRkXKIsoTorusType, 4, 5},
    {kRkXKIsoSphereType, 5, 5},
    {kRkXKIsoConeType, 6, 5},
    {kRkXKIsoBSplineSurfaceType, 7, 5},
    {kRkXKAnaPlaneType, 8, 5},
    {kRkXKAnaCylinderType, 9, 5},
    {kRkXKAnaTorusType, 10, 5},
    {kRkXKAnaSphereType, 11, 5},
    {kRkXKAnaConeType, 12, 5},
    {kRkXKAnaBSplineSurfaceType, 13, 5},
    {kRkXKAnaGenericFaceType, 14, 5},
};

}  // namespace

std::uint32_t WriteXKTypeCode(RkXKSerialization& writer, std::uint32_t type) {
    for (const TypeCode& code : kTypeCodes) {
        if (code.type == type) {
            return WriteFixedWidthUnsignedInteger(writer, code.bits, code.width);
        }
    }
    return 0;
}
