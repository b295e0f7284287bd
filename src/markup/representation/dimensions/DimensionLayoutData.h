#pragma once
// The working record of one dimension layout: what the shared layout steps
// read from the stored dimension markup (extension-line points, the
// dimension line's settings and symbols, text offsets) and what they hand
// from one step to the next. Each variant's BuildLayout keeps one on its
// stack; angles are radians unless a field says degrees.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDimLineSymbol;

// A colour of the record: three channels in [0, 1] (black by default) and
// whether the symbol it came from had a colour at all.
struct PALVEX_API DimensionLayoutColor {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    std::uint8_t given = 0;

    // Red in bits 0-7, green 8-15, blue 16-23; each channel x 255 truncated
    // (clamped to [0, 1] first, so a damaged colour cannot overflow).
    std::uint32_t Packed() const noexcept;
};

struct PALVEX_API DimensionLayoutData {
    DimensionLayoutData() = default;
    DimensionLayoutData(const DimensionLayoutData&) = delete;
    DimensionLayoutData& operator=(const DimensionLayoutData&) = delete;
    ~DimensionLayoutData() = default;

    // The markup's text position in plane coordinates; read only when the
    // representation has its placement.
    Point2 storedTextPosition;
    // The extension lines' points, attachment end first.
    RkgArray<Point2> firstPoints;
    RkgArray<Point2> secondPoints;
    std::int32_t firstCount = 0;
    std::int32_t secondCount = 0;
    // The lists were exchanged so that they turn the standard way.
    std::uint8_t swapped = 0;
    // Unit vector from first[last] to second[last].
    Point2 direction;
    Point2 centrePoint;
    Point2 endPoint;
    std::uint16_t arrowDirectionMode = 0;
    DimensionLayoutColor firstSymbolColor;
    DimensionLayoutColor secondSymbolColor;
    DimensionLayoutColor leaderSymbolColor;
    double lineAngle = 0.0;
    double textAngle = 0.0;
    std::uint16_t lineStyleIndex = 65535;
    std::uint32_t lineKind = 0;
    std::int32_t firstArrowKind = -1;
    std::int32_t secondArrowKind = -1;
    std::int32_t leaderArrowKind = -1;
    std::uint32_t leaderAngleCode = 6;
    double leaderAngle = 0.0;
    double directionAngle = 0.0;
    std::uint8_t textSide = 1;
    std::uint8_t useTextAngleMode = 1;
    // 0 means the default length.
    double leaderLength = 0.0;
    double textOffsetAlong = 0.0;
    // Already multiplied by the extra factor in force.
    double textOffsetAcross = 0.0;
    std::uint32_t textAngleMode = 0;
    std::uint32_t radiusMode = 0;
    std::uint8_t useStoredTextPosition = 0;
    // Size and opening angle (degrees) of the first and second end symbols.
    double firstSymbolShape[2] = {0.0, 0.0};
    double secondSymbolShape[2] = {0.0, 0.0};

    // The last point of each list by its count; the counts are checked
    // (RkStrongAssertFailed outside the list).
    const Point2& FirstLast() const { return firstPoints[firstCount - 1]; }
    const Point2& SecondLast() const { return secondPoints[secondCount - 1]; }
};

namespace palvex::detail {

// The colour of a dimension line symbol (its session colour, white when the
// index names none), as floats; defined beside the session colours.
PALVEX_API void DimLineSymbolColor(const RkDimLineSymbol& symbol, float rgb[3]);

}  // namespace palvex::detail
