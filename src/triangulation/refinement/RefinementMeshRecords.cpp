#include "triangulation/refinement/RefinementMeshRecords.h"

#include <cmath>

#include "tessellation/stored/RkSolidFaceTessData.h"

void RefinementFaceRecord::ReleaseResult() noexcept {
    delete result;
    result = nullptr;
}

RefinementMeshState::RefinementMeshState(std::uint64_t chunkSize) : arena(chunkSize) {}

RefinementMeshState::~RefinementMeshState() {
    // Members go in reverse order: parameters, the sampler's references, the
    // two maps, the arena, then pool and B-rep data, as the teardown wants.
    // Face records live in the arena; the results they own go first.
    for (RefinementFaceRecord* record = faceRecords; record != nullptr; record = record->next) {
        record->ReleaseResult();
    }
    faceRecords = nullptr;
}

double palvex::detail::RefinementLengthTolerance(double bodyTolerance, double squaredDistance, double scale) {
    constexpr double kShareOfBound = 1e-4;
    if (bodyTolerance > 0.0 || !(squaredDistance > 0.0) || !(scale > 0.0)) {
        return bodyTolerance;
    }
    return kShareOfBound * std::sqrt(squaredDistance) / scale;
}
