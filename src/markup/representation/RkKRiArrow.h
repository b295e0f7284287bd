#pragma once
// One end symbol of a line a markup draws (leader, dimension line, symbol
// line): a shape code 0-19 with its own optional size, opening angle and
// colour. Draw writes the shape at the drawing state's origin, +x running
// from the tip back along the line, and answers the length of line it
// covers from the tip.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkKGraphicState;
class RkMarkupTessData;

class PALVEX_API RkKRiArrow : public RkMemoryManageableObject {
public:
    // Kinds 20 and up draw nothing.
    static constexpr std::uint8_t kNoShape = 255;

    RkKRiArrow() noexcept = default;
    explicit RkKRiArrow(std::uint8_t arrowKind) noexcept : kind(arrowKind) {}
    // The dimension layouts' form: the two floats are not used.
    RkKRiArrow(std::uint8_t arrowKind, float, float) noexcept : kind(arrowKind) {}
    // The target gets its own colour bytes when the source has a colour.
    RkKRiArrow(const RkKRiArrow& other);
    RkKRiArrow& operator=(const RkKRiArrow& other);
    ~RkKRiArrow() override;

    void SetSize(double value) noexcept {
        size = value;
        hasSize = 1;
    }
    // Degrees; kind 19 takes it as its line width.
    void SetAngle(double value) noexcept {
        angle = value;
        hasAngle = 1;
    }
    // 0x00BBGGRR.
    void SetColor(std::uint32_t value);
    const std::uint8_t* GetColor() const noexcept { return color; }

    // The shape at the state's origin with the arrow's size, else the given
    // one; the state is left as found.
    double Draw(RkMarkupTessData& buffer, RkKGraphicState& state, float defaultSize) const;

    std::uint8_t kind = 0;
    // Turned by 180 degrees about z; Draw then answers 0.
    std::uint8_t reversed = 0;
    double size = 0.0;
    double angle = 0.0;
    std::uint8_t hasSize = 0;
    std::uint8_t hasAngle = 0;

private:
    std::uint8_t* color = nullptr;
};
