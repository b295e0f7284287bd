#pragma once
// The Delaunay benchmark's inputs, shared with the test that pins the
// engine's output on them: uniform points, a grid, a circle of segments with
// random points inside, and a run of small uniform faces.

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/face/RemoveOutsideTriangles.h"

namespace delaunayinputs {

struct Input {
    std::vector<DelaunayInputPoint> points;
    // Pairs of indices into points, inserted as constraints.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> segments;
};

// The point numbered ordinal; its pool index is its offset in the pool's
// coordinates (three per point), as the pool's AddPoint answers it.
inline DelaunayInputPoint Point(double u, double v, std::uint32_t ordinal) {
    return {static_cast<float>(u), static_cast<float>(v), static_cast<float>(u), static_cast<float>(v), 0.0f,
            3 * ordinal};
}

inline Input Uniform(std::int64_t n, std::uint32_t seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Input in;
    in.points.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const double u = unit(rng);
        const double v = unit(rng);
        in.points.push_back(Point(u, v, static_cast<std::uint32_t>(i)));
    }
    return in;
}

inline Input Grid(std::int64_t side) {
    Input in;
    for (std::int64_t i = 0; i < side; ++i) {
        for (std::int64_t j = 0; j < side; ++j) {
            in.points.push_back(Point(static_cast<double>(i) / side, static_cast<double>(j) / side,
                                      static_cast<std::uint32_t>(i * side + j)));
        }
    }
    return in;
}

inline Input CircleWithInterior(std::int64_t boundary, std::int64_t interior) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Input in;
    for (std::int64_t i = 0; i < boundary; ++i) {
        const double a = 2 * M_PI * static_cast<double>(i) / static_cast<double>(boundary);
        in.points.push_back(Point(std::cos(a), std::sin(a), static_cast<std::uint32_t>(i)));
        in.segments.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>((i + 1) % boundary)});
    }
    while (static_cast<std::int64_t>(in.points.size()) < boundary + interior) {
        const double u = 0.98 * unit(rng);
        const double v = 0.98 * unit(rng);
        if (u * u + v * v < 0.98 * 0.98) {
            in.points.push_back(Point(u, v, static_cast<std::uint32_t>(in.points.size())));
        }
    }
    return in;
}

// The small faces of the many-faces case: 20 to 200 uniform points each.
inline std::vector<Input> SmallFaces(int count) {
    std::mt19937 rng(3);
    std::vector<Input> faces;
    for (int i = 0; i < count; ++i) {
        faces.push_back(Uniform(20 + static_cast<std::int64_t>(rng() % 181)));
    }
    return faces;
}

// A pool holding the input's 3D points at the indices the input names.
inline void FillPool(const Input& in, RkPoolOfPoints& pool) {
    for (const DelaunayInputPoint& p : in.points) {
        pool.AddPoint(p.x, p.y, p.z);
    }
}

// One face: start, vertices, construction, constraints and outside removal
// when there are segments. `visit` sees the engine before it stops; the
// answer is the count of triangles kept.
template <class Visit>
std::int64_t Triangulate(const Input& in, RkPoolOfPoints& pool, Visit&& visit) {
    DelaunayEngineState& e = delaunayEngine;
    e.uScale = e.vScale = 1.0;
    e.uPeriodic = e.vPeriodic = 0;
    e.recentTriangle = nullptr;
    StartDelaunayEngine(false);
    DelaunayEngineGuard stop;
    // The vertex numbers name the segments' ends; without segments there is
    // nothing to hold them for.
    std::vector<std::int32_t> numbers;
    if (!in.segments.empty()) {
        numbers.reserve(in.points.size());
    }
    for (const DelaunayInputPoint& p : in.points) {
        const std::int32_t number = AddVertexUV(p);
        if (!in.segments.empty()) {
            numbers.push_back(number);
        }
    }
    std::int64_t triangles = 0;
    if (BuildDelaunay() == 0) {
        e.meshBuilt = 1;
        for (const auto& [a, b] : in.segments) {
            InsertSegment(static_cast<std::uint32_t>(numbers[a]), static_cast<std::uint32_t>(numbers[b]), &pool,
                          nullptr);
        }
        triangles = e.trianglePool.liveItems;
        if (!in.segments.empty()) {
            RemoveOutsideTriangles(true, 1e-6, 1e-6);
            triangles = 0;
            BeginPoolWalk(e.trianglePool);
            for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
                triangles += IsInfected(t) ? 0 : 1;
            }
        }
    }
    visit();
    return triangles;
}

inline std::int64_t Triangulate(const Input& in, RkPoolOfPoints& pool) {
    return Triangulate(in, pool, [] {});
}

}  // namespace delaunayinputs
