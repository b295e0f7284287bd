#include "triangulation/refinement/RefinementMeshRecords.h"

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
