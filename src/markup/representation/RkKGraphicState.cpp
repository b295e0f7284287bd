#include "markup/representation/RkKGraphicState.h"

#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// The rotation of `degrees` about axis a (0 x, 1 y, 2 z).
RkMatrix Rotation(int axis, double degrees) {
    RkMatrix rotation;
    const double c = std::cos(degrees * kDegree);
    const double s = std::sin(degrees * kDegree);
    const int i = (axis + 1) % 3;
    const int j = (axis + 2) % 3;
    rotation.At(i, i) = c;
    rotation.At(i, j) = -s;
    rotation.At(j, i) = s;
    rotation.At(j, j) = c;
    return rotation;
}

}  // namespace

RkKGraphicState::RkKGraphicState() : matrices(1) {}

RkKGraphicState::~RkKGraphicState() = default;

void RkKGraphicState::PushMatrix() {
    const RkMatrix top = matrices.back();
    matrices.push_back(top);
}

std::uint32_t RkKGraphicState::PopMatrix() {
    if (matrices.size() > 1) {
        matrices.pop_back();
    }
    return static_cast<std::uint32_t>(matrices.size());
}

// A local product: the process-wide scratch of Matrix4Multiply is not needed.
void RkKGraphicState::MultMatrix(const double values[16]) {
    const RkMatrix other(values);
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

void RkKGraphicState::RotateX(double degrees) { MultMatrix(Rotation(0, degrees)); }
void RkKGraphicState::RotateY(double degrees) { MultMatrix(Rotation(1, degrees)); }
void RkKGraphicState::RotateZ(double degrees) { MultMatrix(Rotation(2, degrees)); }

const double* RkKGraphicState::TransformPoint(double x, double y, double z) {
    currentPoint = Point3(x, y, z);
    const Point3 out = matrices.back() * currentPoint;
    transformed[0] = out.x;
    transformed[1] = out.y;
    transformed[2] = out.z;
    return transformed;
}

void RkKGraphicState::PushColor() {
    const Color top = colors.empty() ? Color() : colors.back();
    colors.push_back(top);
}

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
    currentColor = colors.back();
    hasCurrentColor = true;
}

const std::uint8_t* RkKGraphicState::GetColor() const noexcept {
    return colors.empty() ? nullptr : colors.back().rgb;
}

const std::uint8_t* RkKGraphicState::GetCurrentColor() const noexcept {
    return hasCurrentColor ? currentColor.rgb : nullptr;
}
