/*
 * Keeps the matrix that places drawn points and the colours that drawing code compares before it
 * writes. The matrix operations build a local matrix and pass it to MultMatrix, which changes only
 * the top of the stack, so PushMatrix and PopMatrix can bracket a local frame. The matrix stack
 * never becomes empty, and the calls to back() rely on that. The colour stack can become empty, so
 * its methods test for it.
 */
#include "markup/representation/RkKGraphicState.h"

namespace {

// A colour given in [0, 1], truncated toward zero as the state's white is.
std::uint8_t ColorByte(double value) { return static_cast<std::uint8_t>(value * 255.0); }

RkMatrix Rotation(double ax, double ay, double az) {
    RkMatrix rotation;
    rotation.RotationFromAngles(ax, ay, az, true);
    return rotation;
}

}  // namespace

// No current colour is set although the stack holds white, so the first colour drawn is written
// even if it is white.
RkKGraphicState::RkKGraphicState() : matrices(1), colors(1) {
    const std::uint8_t white = ColorByte(1.0);
    colors.back().rgb[0] = white;
    colors.back().rgb[1] = white;
    colors.back().rgb[2] = white;
}

RkKGraphicState::~RkKGraphicState() = default;

void RkKGraphicState::LoadIdentity() noexcept { Matrix4Identity(matrices.back()); }

void RkKGraphicState::PushMatrix() {
    const RkMatrix top = matrices.back();
    matrices.push_back(top);
}

std::uint32_t RkKGraphicState::PopMatrix() {
    // The answer is 1 both after going from two matrices to one and when the last one is kept, so
    // it does not tell whether anything was removed.
    if (matrices.size() > 1) {
        matrices.pop_back();
    }
    return static_cast<std::uint32_t>(matrices.size());
}

// A local product: drawing never needs the process-wide scratch block, and
// the state stays usable while a caller holds Matrix4Multiply's.
void RkKGraphicState::MultMatrix(const double values[16]) {
    const RkMatrix other(values);
    // The order matters: after Translate(5, 0, 0) and Scale(2, 2, 2), the point (1, 0, 0) lands at
    // x = 7. The other way round it would land at 12.
    matrices.back() = matrices.back() * other;
}

void RkKGraphicState::Translate(double x, double y, double z) {
    RkMatrix translation;
    translation.SetTranslation(x, y, z);
    MultMatrix(translation);
}

void RkKGraphicState::Scale(double sx, double sy, double sz) {
    RkMatrix scaling;
    scaling.Scale(sx, sy, sz);
    MultMatrix(scaling);
}

void RkKGraphicState::RotateX(double degrees) { MultMatrix(Rotation(degrees, 0.0, 0.0)); }
void RkKGraphicState::RotateY(double degrees) { MultMatrix(Rotation(0.0, degrees, 0.0)); }
void RkKGraphicState::RotateZ(double degrees) { MultMatrix(Rotation(0.0, 0.0, degrees)); }

void RkKGraphicState::ShearX(double factor) {
    RkMatrix shear;
    // A factor of 0.5 moves (0, 2, 0) to (1, 2, 0) and leaves points with y = 0 in place.
    shear.At(0, 1) = factor;
    MultMatrix(shear);
}

double* RkKGraphicState::Transform(double point[3]) const noexcept {
    Point3 p(point[0], point[1], point[2]);
    Matrix4TransformPoint(matrices.back(), p, p, true);
    point[0] = p.x;
    point[1] = p.y;
    point[2] = p.z;
    return point;
}

double* RkKGraphicState::TransformVector(double vector[3]) const noexcept {
    const double* d = matrices.back();
    // The inputs are saved first because each result needs all three and the vector is overwritten
    // in place. Elements 12 to 14, the translation, are left out, so a direction is turned and
    // scaled but not moved.
    const double x = vector[0];
    const double y = vector[1];
    const double z = vector[2];
    vector[0] = d[0] * x + d[4] * y + d[8] * z;
    vector[1] = d[1] * x + d[5] * y + d[9] * z;
    vector[2] = d[2] * x + d[6] * y + d[10] * z;
    return vector;
}

const double* RkKGraphicState::TransformPoint(double x, double y, double z) {
    currentPoint = Point3(x, y, z);
    transformed[0] = x;
    transformed[1] = y;
    transformed[2] = z;
    return Transform(transformed);
}

void RkKGraphicState::PushColor() {
    const Color top = colors.empty() ? Color() : colors.back();
    colors.push_back(top);
}

// The current colour stays as it was, since popping writes nothing to the buffer. GetColor and
// GetCurrentColor can therefore differ afterwards.
void RkKGraphicState::PopColor() {
    if (!colors.empty()) {
        colors.pop_back();
    }
}

void RkKGraphicState::SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (colors.empty()) {
        colors.emplace_back();
    }
    colors.back().rgb[0] = red;
    colors.back().rgb[1] = green;
    colors.back().rgb[2] = blue;
    // WriteColor in RkKRi takes this as the colour the buffer already has. Setting a colour here
    // without writing it to the buffer makes a later unforced write of that colour be skipped.
    currentColor = colors.back();
    hasCurrentColor = true;
}

const std::uint8_t* RkKGraphicState::GetColor() const noexcept {
    return colors.empty() ? nullptr : colors.back().rgb;
}

const std::uint8_t* RkKGraphicState::GetCurrentColor() const noexcept {
    return hasCurrentColor ? currentColor.rgb : nullptr;
}
