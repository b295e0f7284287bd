#pragma once
// The drawing state of a markup tessellation request: a matrix stack whose
// top places every point written, a colour stack, the last point placed and
// the colour last written into the buffer. Drawing code compares a colour
// with the current one and writes a colour entry only when it changes.
// Exported for reader plug-ins; no virtual table.

#include <cstdint>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkKGraphicState {
public:
    // One identity matrix, the colour stack holding white, no current colour.
    RkKGraphicState();
    RkKGraphicState(const RkKGraphicState&) = delete;
    RkKGraphicState& operator=(const RkKGraphicState&) = delete;
    ~RkKGraphicState();

    void LoadIdentity() noexcept;
    // Pushes a copy of the top matrix.
    void PushMatrix();
    // Removes the top matrix unless it is the only one; the stack size left.
    std::uint32_t PopMatrix();
    // Every matrix operation post-multiplies: top = top x M, so what is given
    // last applies first to the points drawn afterwards.
    void MultMatrix(const double values[16]);
    void Translate(double x, double y, double z);
    void Scale(double sx, double sy, double sz);
    // Rotations about the axes, in degrees.
    void RotateX(double degrees);
    void RotateY(double degrees);
    void RotateZ(double degrees);
    // x' = x + k y (k: the tangent of a slant angle).
    void ShearX(double factor);
    // The point replaced by top x point, translation included; answers it.
    double* Transform(double point[3]) const noexcept;
    // The linear part of the top applied to the vector, in place.
    double* TransformVector(double vector[3]) const noexcept;
    // Keeps (x, y, z) as the current point and answers it placed by the top
    // matrix: three doubles, overwritten by the next call.
    const double* TransformPoint(double x, double y, double z);

    // The 16 values of the top matrix.
    const double* GetMatrix() const noexcept { return matrices.back(); }
    const RkMatrix& TopMatrix() const noexcept { return matrices.back(); }
    std::uint32_t MatrixDepth() const noexcept { return static_cast<std::uint32_t>(matrices.size()); }
    // The current point as given, before placement.
    const Point3& GetCurrentPoint() const noexcept { return currentPoint; }

    // Pushes a copy of the top colour; on an empty stack, white.
    void PushColor();
    // Removes the top colour, the last one too; nothing on an empty stack.
    void PopColor();
    // Top colour and current colour; an empty stack gets the colour pushed.
    void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void SetColor(const std::uint8_t rgb[3]) { SetColor(rgb[0], rgb[1], rgb[2]); }
    // The top colour's three bytes; null once the last colour was popped.
    const std::uint8_t* GetColor() const noexcept;
    // The colour last set; null until the first SetColor.
    const std::uint8_t* GetCurrentColor() const noexcept;

private:
    struct Color {
        std::uint8_t rgb[3] = {0xFF, 0xFF, 0xFF};
    };

    std::vector<RkMatrix> matrices;
    std::vector<Color> colors;
    Color currentColor;
    bool hasCurrentColor = false;
    Point3 currentPoint;
    double transformed[3] = {0.0, 0.0, 0.0};
};
