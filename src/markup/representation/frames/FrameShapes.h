/*
 * Reduces a numeric frame type code to one of fourteen drawn shapes or to None, so that code
 * building an outline can switch on the shape instead of on the codes.
 */
#pragma once
// The shape each frame type code draws.

#include <cstdint>

namespace palvex::detail {

enum class FrameShape : std::uint8_t {
    None,
    Rectangle,
    PointedBox,
    Obround,
    Circle,
    Square,
    Diamond,
    Triangle,
    Ellipse,
    Octagon,
    Rhombus,
    Parallelogram,
    Hexagon,
    DoubleCircle,
    FlaggedCircle,
};

// Codes 22-50 and above 76 are rectangles.
constexpr FrameShape FrameShapeOf(std::uint32_t code) noexcept {
    // Codes 51-71 repeat the shapes of codes 1-21 in the same order, so a code and the code 50
    // above it must stay together: 14 and 64 both give FlaggedCircle.
    switch (code) {
    case 0:
        return FrameShape::None;
    case 2:
    case 52:
    case 72:
        return FrameShape::Square;
    case 3:
    case 4:
    case 18:
    case 53:
    case 54:
    case 68:
    case 73:
        return FrameShape::Circle;
    case 5:
    case 55:
        return FrameShape::Diamond;
    case 6:
    case 56:
    case 74:
        return FrameShape::Triangle;
    case 7:
    case 8:
    case 9:
    case 57:
    case 58:
    case 59:
        return FrameShape::PointedBox;
    case 10:
    case 12:
    case 13:
    case 60:
    case 62:
    case 63:
        return FrameShape::Obround;
    case 11:
    case 61:
        return FrameShape::Ellipse;
    case 14:
    case 64:
        return FrameShape::FlaggedCircle;
    case 15:
    case 19:
    case 65:
    case 69:
        return FrameShape::DoubleCircle;
    case 16:
    case 66:
        return FrameShape::Octagon;
    case 17:
    case 67:
        return FrameShape::Rhombus;
    case 21:
    case 71:
        return FrameShape::Parallelogram;
    case 75:
    case 76:
        return FrameShape::Hexagon;
    // Codes 1, 20, 51 and 70 land here too. Only code 0 yields None, so an unknown code still gets
    // an outline.
    default:
        return FrameShape::Rectangle;
    }
}

}  // namespace palvex::detail
