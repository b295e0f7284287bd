/*
 * Gives each triangle as three point and normal pairs. All the GetNext forms go through Take,
 * which fills current and steps the walk; the pointer forms then turn current into addresses with
 * ToPointers. At the end Take returns before it writes, so the caller's arrays stay untouched.
 */
#include "tessellation/stored/iterators/RkAnyIteratorTriangleNormal.h"

RkAnyIteratorTriangleNormal::~RkAnyIteratorTriangleNormal() = default;

std::uint32_t RkAnyIteratorTriangleNormal::Take(std::int32_t* triangle, const std::uint8_t** colours) {
    if (!Seek(&RkAnySolidFaceTessDataIterator::AllTrianglesDone, true)) {
        return kEnd;
    }
    std::uint32_t v[3];
    TriangleCorners(static_cast<std::uint32_t>(step), v);
    // Points sit in the even slots and normals in the odd ones: corner 1 fills current[2] and
    // current[3].
    for (int i = 0; i < 3; ++i) {
        current[2 * i] = static_cast<std::int32_t>(*PointEntry(v[i]));
        current[2 * i + 1] = static_cast<std::int32_t>(*NormalEntry(v[i]));
        if (colours != nullptr) {
            colours[i] = VertexColour(v[i]);
        }
    }
    StepTriangle();
    if (triangle != nullptr && triangle != current) {
        for (int i = 0; i < 6; ++i) {
            triangle[i] = current[i];
        }
    }
    return 0;
}

void RkAnyIteratorTriangleNormal::ToPointers(const float** pointers) const {
    for (int i = 0; i < 3; ++i) {
        pointers[2 * i] = At(coordinates, static_cast<std::uint32_t>(current[2 * i]));
        pointers[2 * i + 1] = At(normals, static_cast<std::uint32_t>(current[2 * i + 1]));
    }
}

std::uint32_t RkAnyIteratorTriangleNormal::GetNext(std::int32_t* triangle) { return Take(triangle, nullptr); }

std::uint32_t RkAnyIteratorTriangleNormal::GetNext(std::int32_t* triangle, const std::uint8_t** colours) {
    return Take(triangle, colours);
}

std::uint32_t RkAnyIteratorTriangleNormal::GetNext(const float** pointers) {
    // With current itself as the target, Take skips its copy and ToPointers finds the indices in
    // place.
    if (Take(current, nullptr) != 0) {
        return kEnd;
    }
    ToPointers(pointers);
    return 0;
}

std::uint32_t RkAnyIteratorTriangleNormal::GetNext(const float** pointers, const std::uint8_t** colours) {
    if (Take(current, colours) != 0) {
        return kEnd;
    }
    ToPointers(pointers);
    return 0;
}
