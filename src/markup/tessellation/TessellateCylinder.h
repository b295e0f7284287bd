#pragma once
// The mesh of a cylinder or cone frustum drawn into a markup buffer.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkKGraphicState;
class RkMarkupTessData;

// Appends the frustum along z (base radius at z = 0, top radius at `height`),
// every point through the state's top matrix: style 0 filled (one Triangles
// entry, 2 x slices triangles per stack), 1 rings at every stack level and
// the length lines, 2 the base and top rings (no base ring for a base radius
// of 0) and the length lines, each line a two-point polyline. Answers the
// triangles or polylines appended; any other style, or slices or stacks not
// above 0, appends nothing and answers 0.
PALVEX_API std::uint32_t TessellateCylinder(RkMarkupTessData& buffer, RkKGraphicState& state, double baseRadius,
                                            double topRadius, double height, std::int32_t slices,
                                            std::int32_t stacks, std::int32_t style);
