#pragma once
// Meshes the compressed-tessellation tests write: one face over a list of
// triangles, and a height field whose points are stored in a scrambled order
// so that neighbours lie far apart in the arrays.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tessellation/prc/Rk3DTessData.h"

namespace palvex::test {

// One face over the triangles, its normals one per point or the first one.
inline void AppendOneFace(Rk3DTessData& tess, const std::vector<std::array<std::uint32_t, 3>>& triangles,
                          bool normalPerPoint) {
    RkFaceTessData face;
    face.usedEntities = 0x0002;
    face.startTriangulated = tess.triangulatedIndices.size;
    face.triangulatedSizes.Append(static_cast<std::uint32_t>(triangles.size()));
    for (const auto& t : triangles) {
        for (const std::uint32_t p : t) {
            tess.triangulatedIndices.Append(normalPerPoint ? 3 * p : 0);
            tess.triangulatedIndices.Append(3 * p);
        }
    }
    tess.faceRecords.Append(face);
}

// nx x ny points `step` apart at the heights given, point i stored at
// (i * scramble) mod (nx * ny) (scramble prime to the count), in one face
// without faces flag whose normals are recomputed at a 35° crease angle.
inline void AppendShuffledHeightField(Rk3DTessData& tess, std::uint32_t nx, std::uint32_t ny, std::uint32_t scramble,
                                      double step, const std::function<double(std::uint32_t, std::uint32_t)>& height) {
    tess.SetFlags(0);
    const std::uint32_t count = nx * ny;
    const auto slot = [&](std::uint32_t i) { return static_cast<std::uint32_t>((std::uint64_t{i} * scramble) % count); };
    std::vector<float> coordinates(3 * std::size_t{count});
    for (std::uint32_t j = 0; j < ny; ++j) {
        for (std::uint32_t i = 0; i < nx; ++i) {
            const std::uint32_t s = slot(j * nx + i);
            coordinates[3 * s] = static_cast<float>(step * i);
            coordinates[3 * s + 1] = static_cast<float>(step * j);
            coordinates[3 * s + 2] = static_cast<float>(height(i, j));
        }
    }
    for (const float c : coordinates) {
        tess.Coordinates().Append(c);
    }
    tess.normals.Append(0);
    tess.normals.Append(0);
    tess.normals.Append(1);
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (std::uint32_t j = 0; j + 1 < ny; ++j) {
        for (std::uint32_t i = 0; i + 1 < nx; ++i) {
            const std::uint32_t a = slot(j * nx + i);
            const std::uint32_t b = slot(j * nx + i + 1);
            const std::uint32_t c = slot((j + 1) * nx + i);
            const std::uint32_t d = slot((j + 1) * nx + i + 1);
            triangles.push_back({a, b, d});
            triangles.push_back({a, d, c});
        }
    }
    AppendOneFace(tess, triangles, false);
    tess.mustRecalculateNormals = 1;
    tess.creaseAngle = 35.0;
}

}  // namespace palvex::test
