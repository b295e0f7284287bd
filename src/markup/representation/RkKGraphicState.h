#pragma once
// The drawing state of the markup representation engine: a matrix stack
// whose top places what is drawn, and a colour stack with the current
// colour. This is the state's least form: what the tessellation readers and
// the cylinder mesh need; the engine completes it.

#include <cstdint>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKGraphicState {
public:
    // One identity matrix, no colour.
    RkKGraphicState();
    RkKGraphicState(const RkKGraphicState&) = delete;
    RkKGraphicState& operator=(const RkKGraphicState&) = delete;
    ~RkKGraphicState();

    // Pushes a copy of the top matrix.
    void PushMatrix();
    // Removes the top matrix unless it is the only one; the stack size.
    std::uint32_t PopMatrix();
    // top = top x m (16 values, column-major).
    void MultMatrix(const double values[16]);
    void Translate(double x, double y, double z);
    void Scale(double sx, double sy, double sz);
    // Rotations about the axes, in degrees, multiplied on the right.
    void RotateX(double degrees);
    void RotateY(double degrees);
    void RotateZ(double degrees);
    // The 16 values of the top matrix.
    const double* GetMatrix() const noexcept { return matrices.back(); }
    const RkMatrix& TopMatrix() const noexcept { return matrices.back(); }
    std::uint32_t MatrixDepth() const noexcept { return static_cast<std::uint32_t>(matrices.size()); }
    // Keeps the point as the current point and answers it through the top
    // matrix, translation included: three doubles, valid until the next call.
    const double* TransformPoint(double x, double y, double z);
    const Point3& GetCurrentPoint() const noexcept { return currentPoint; }

    // Pushes a copy of the top colour (black on an empty stack).
    void PushColor();
    // Removes the top colour; nothing on an empty stack.
    void PopColor();
    // Sets the top colour (pushing one on an empty stack) and the current one.
    void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // The top colour's three bytes; null on an empty stack.
    const std::uint8_t* GetColor() const noexcept;
    // The current colour; null until one is set.
    const std::uint8_t* GetCurrentColor() const noexcept;

private:
    struct Color {
        std::uint8_t rgb[3] = {0, 0, 0};
    };

    std::vector<RkMatrix> matrices;
    std::vector<Color> colors;
    Color currentColor;
    bool hasCurrentColor = false;
    Point3 currentPoint;
    double transformed[3] = {0.0, 0.0, 0.0};
};
