/*
 * Walks the vertices of a stored face's triangulated entities and hands out points, normals or
 * both. In each iterator the entry form seeks, keeps the entries it found and steps on, while the
 * float form calls it and looks the kept entries up in the arrays; both move the same cursor, so
 * calls may be mixed.
 */
#include "tessellation/stored/iterators/RkAnyIteratorPoint.h"

RkAnyIteratorPoint::~RkAnyIteratorPoint() = default;

std::uint32_t RkAnyIteratorPoint::GetNext(const std::uint32_t** entries) {
    if (!Seek(&RkAnySolidFaceTessDataIterator::AllVerticesDone, true)) {
        return kEnd;
    }
    // Read before StepVertex, which moves the cursor on.
    pointEntry = PointEntry(static_cast<std::uint32_t>(step));
    StepVertex();
    if (entries != nullptr) {
        entries[0] = pointEntry;
    }
    return 0;
}

std::uint32_t RkAnyIteratorPoint::GetNext(const float** pointers) {
    // The cast picks the entry overload, since a bare nullptr would fit both. Unlike that form,
    // this one needs a non-null argument.
    if (GetNext(static_cast<const std::uint32_t**>(nullptr)) != 0) {
        return kEnd;
    }
    pointers[0] = At(coordinates, *pointEntry);
    return 0;
}

RkAnyIteratorNormal::~RkAnyIteratorNormal() = default;

std::uint32_t RkAnyIteratorNormal::GetNext(const std::uint32_t** entries) {
    if (!Seek(&RkAnySolidFaceTessDataIterator::AllVerticesDone, false)) {
        return kEnd;
    }
    normalEntry = NormalEntry(static_cast<std::uint32_t>(step));
    if (!InLooseTriangles() && HasEntityNormal()) {
        // The entity's one normal stands for all of its vertices.
        step = static_cast<std::int32_t>(VertexCount());
    } else {
        StepVertex();
    }
    if (entries != nullptr) {
        entries[0] = normalEntry;
    }
    return 0;
}

std::uint32_t RkAnyIteratorNormal::GetNext(const float** pointers) {
    if (GetNext(static_cast<const std::uint32_t**>(nullptr)) != 0) {
        return kEnd;
    }
    pointers[0] = At(normals, *normalEntry);
    return 0;
}

RkAnyIteratorPointNormal::~RkAnyIteratorPointNormal() = default;

std::uint32_t RkAnyIteratorPointNormal::GetNext(const std::uint32_t** entries) {
    if (!Seek(&RkAnySolidFaceTessDataIterator::AllVerticesDone, false)) {
        return kEnd;
    }
    const auto k = static_cast<std::uint32_t>(step);
    pointEntry = PointEntry(k);
    normalEntry = NormalEntry(k);
    // Steps by single vertices even where an entity has one normal, because every point must come
    // out with its partner.
    StepVertex();
    if (entries != nullptr) {
        entries[0] = pointEntry;
        entries[1] = normalEntry;
    }
    return 0;
}

std::uint32_t RkAnyIteratorPointNormal::GetNext(const float** pointers) {
    if (GetNext(static_cast<const std::uint32_t**>(nullptr)) != 0) {
        return kEnd;
    }
    pointers[0] = At(coordinates, *pointEntry);
    pointers[1] = At(normals, *normalEntry);
    return 0;
}
