/*
 * Each call takes one triangle from the base walk: Seek finds it among the loose triangles, fans
 * and strips, TriangleCorners picks its three vertices, and their point entries go through the
 * triangle field to the caller.
 */
#include "tessellation/stored/iterators/RkAnyIteratorTriangle.h"

RkAnyIteratorTriangle::~RkAnyIteratorTriangle() = default;

std::uint32_t RkAnyIteratorTriangle::GetNext(std::int32_t* corners) {
    if (!Seek(&RkAnySolidFaceTessDataIterator::AllTrianglesDone, true)) {
        return kEnd;
    }
    std::uint32_t v[3];
    TriangleCorners(static_cast<std::uint32_t>(step), v);
    for (int i = 0; i < 3; ++i) {
        triangle[i] = static_cast<std::int32_t>(*PointEntry(v[i]));
    }
    // Stepping waits until the entries are read, since a loose triangle moves the cursor on at
    // once.
    StepTriangle();
    if (corners != nullptr && corners != triangle) {
        for (int i = 0; i < 3; ++i) {
            corners[i] = triangle[i];
        }
    }
    return 0;
}

std::uint32_t RkAnyIteratorTriangle::GetNext(const float** pointers) {
    if (GetNext(triangle) != 0) {
        return kEnd;
    }
    for (int i = 0; i < 3; ++i) {
        pointers[i] = At(coordinates, static_cast<std::uint32_t>(triangle[i]));
    }
    return 0;
}
