#pragma once
// The two triangles of one quad of a point grid, as the gathering benchmarks
// build their B-rep face tessellations.

#include <cstdint>

#include "tessellation/stored/RkSolidFaceTessData.h"

namespace palvex::bench {

// The quad whose first corner is float index `a` in a grid `nu` points wide;
// each corner's normal has the point's index.
inline void AppendGridQuad(RkSolidFaceTessData& face, std::uint32_t a, std::uint32_t nu) {
    const std::uint32_t b = a + 3;
    const std::uint32_t c = a + 3 * nu;
    const std::uint32_t d = c + 3;
    TriangleIndices lower;
    lower.SetPoints(a, b, d);
    lower.SetNormals(a, b, d);
    TriangleIndices upper;
    upper.SetPoints(a, d, c);
    upper.SetNormals(a, d, c);
    face.triangles.Append(lower);
    face.triangles.Append(upper);
}

}  // namespace palvex::bench
