/*
 * Composes a texture coordinate matrix from 2D parameters and reads scale and rotation back out of
 * it. The parameters themselves are not kept: only the matrix and three flags are stored, so the
 * getters report what the composed matrix holds.
 */
#include "visual/materials/RkTextureTransformation.h"

#include <cmath>

#include "base/util/RkNumericHelpers.h"

namespace {

constexpr std::uint32_t kTextureTransformationType = 1001613;

RkMatrix Translation(double s, double t) {
    RkMatrix translation;
    translation.SetTranslation(s, t, 0.0);
    return translation;
}

}  // namespace

RkTextureTransformation::RkTextureTransformation(double translationS, double translationT, double centreS,
                                                 double centreT, double angle, double scaleS, double scaleT,
                                                 bool flipSValue, bool flipTValue) {
    Set2DParameters(translationS, translationT, centreS, centreT, angle, scaleS, scaleT, flipSValue, flipTValue);
}

RkTextureTransformation& RkTextureTransformation::operator=(const RkTextureTransformation& other) {
    if (&other != this) {
        RkMemoryManageableObject::operator=(other);
        matrix.Copy(other.matrix);
        flipS = other.flipS;
        flipT = other.flipT;
        is2D = other.is2D;
    }
    return *this;
}

RkTextureTransformation::~RkTextureTransformation() = default;

RKG_DEFINE_KIND(RkTextureTransformation, kTextureTransformationType)

std::uint32_t RkTextureTransformation::GetPRCType() const { return 713; }

// The rightmost factor acts first. With centre 0.5, scale 2, no rotation and no translation, s
// becomes 2 * (s + 0.5) - 0.5, so s = 0 lands on 0.5, and GetTranslationS then answers 0.5, not
// the 0 passed in.
void RkTextureTransformation::Set2DParameters(double translationS, double translationT, double centreS,
                                              double centreT, double angle, double scaleS, double scaleT,
                                              bool flipSValue, bool flipTValue) {
    // The sign of the given scale is dropped and only the flip decides: -2 without a flip acts as
    // 2, and 2 with a flip acts as -2.
    const double effectiveS = flipSValue ? -std::fabs(scaleS) : std::fabs(scaleS);
    const double effectiveT = flipTValue ? -std::fabs(scaleT) : std::fabs(scaleT);
    const RkMatrix p = Translation(translationS, translationT);
    const RkMatrix q = Translation(centreS, centreT);
    const RkMatrix n = Translation(-centreS, -centreT);
    RkMatrix r;
    r.RotationFromAngles(0.0, 0.0, angle, false);
    RkMatrix k;
    k.Scale(effectiveS, effectiveT, 1.0);
    matrix = n * k * r * q * p;
    flipS = flipSValue ? 1 : 0;
    flipT = flipTValue ? 1 : 0;
    is2D = 1;
}

// The flags are stored as given and not derived from the matrix. Pass 0 or 1: the getters treat
// every nonzero value alike, but IsEqual compares the bytes themselves.
void RkTextureTransformation::SetMatrix(const RkMatrix& value, std::uint8_t flipSValue, std::uint8_t flipTValue,
                                        std::uint8_t is2DValue) noexcept {
    matrix.Copy(value);
    flipS = flipSValue;
    flipT = flipTValue;
    is2D = is2DValue;
}

bool RkTextureTransformation::IsEqual(const RkTextureTransformation& other, double tolerance) const noexcept {
    if (flipS != other.flipS || flipT != other.flipT || is2D != other.is2D) {
        return false;
    }
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            // Written as a negated less-than so that a NaN difference counts as unequal. The
            // tolerance must be above zero, as with 0 even identical matrices fail.
            if (!(std::fabs(matrix.At(r, c) - other.matrix.At(r, c)) < tolerance)) {
                return false;
            }
        }
    }
    return true;
}

// A length has no sign, so a mirrored scale of -2 at angle 0 reads as 2; the mirror is known from
// GetFlipS.
double RkTextureTransformation::GetScaleS() const noexcept { return std::hypot(matrix[0], matrix[1]); }

double RkTextureTransformation::GetScaleT() const noexcept { return std::hypot(matrix[4], matrix[5]); }

// Measured on the composed first column, mirror included: a flip in S with scale 2 and angle 0
// gives the column (-2, 0) and thus pi.
double RkTextureTransformation::GetRotation() const noexcept {
    const double axis[2] = {1.0, 0.0};
    const double column[2] = {matrix[0], matrix[1]};
    double angle = 0.0;
    AngleBetween2dVectors(axis, column, angle);
    return angle;
}
