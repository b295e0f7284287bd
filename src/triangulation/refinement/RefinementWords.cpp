/*
 * Keeps the quality records of the face being refined in a table that 32-bit triangle slots index,
 * with a parallel vector of stamps that change when a record's caches are reset. Registration
 * grows both vectors in step and clearing empties both, so a handle given out before a clear means
 * nothing afterwards.
 */
#include "triangulation/refinement/RefinementWords.h"

#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "triangulation/refinement/RefinementArena.h"

std::vector<TriangleQuality*> palvex::detail::triangleQualityTable;
std::vector<std::uint64_t> palvex::detail::triangleQualityStamps;

namespace {

// Slot handles are (index + 1) << 2; 2^30 records fit.
std::vector<TriangleQuality*>& Table() { return palvex::detail::triangleQualityTable; }

// With at most 2^30 - 1 records the largest handle is 2^32 - 4, which still fits the slot; one
// more would wrap to 0, the handle that means no record.
constexpr std::size_t kMaxRecords = (std::size_t{1} << 30) - 1;

std::vector<MeshTriangle*>* resetList = nullptr;

// Stamps only run forward.
std::vector<std::uint64_t>& stamps = palvex::detail::triangleQualityStamps;
std::uint64_t stampClock = 0;

}  // namespace

MeshSlot palvex::detail::RegisterTriangleQuality(TriangleQuality* record) {
    std::vector<TriangleQuality*>& table = Table();
    if (table.size() >= kMaxRecords) {
        RaiseStrongAssert();
    }
    table.push_back(record);
    stamps.resize(table.size(), 0);
    stamps.back() = ++stampClock;
    // The size after the push is index + 1, so the first record gets handle 4.
    return static_cast<MeshSlot>(table.size() << 2);
}

TriangleQuality* palvex::detail::TriangleQualityAt(MeshSlot handle) noexcept { return QualityAtInline(handle); }

void palvex::detail::ClearTriangleQualities() noexcept {
    std::vector<TriangleQuality*>& table = Table();
    table.clear();
    // stampClock keeps running, so a record of the next face cannot repeat a stamp given out for
    // this one.
    stamps.clear();
    if (table.capacity() > (std::size_t{1} << 20)) {
        table.shrink_to_fit();
        stamps.shrink_to_fit();
    }
}

TriangleQuality* palvex::detail::AttachNewQuality(MeshTriangle* t, RefinementArena& arena, std::uint32_t flags) {
    auto* record = static_cast<TriangleQuality*>(arena.Allocate(sizeof(TriangleQuality)));
    if (record == nullptr) {
        RaiseStrongAssert();
    }
    record->next = nullptr;
    record->squaredDeviation = -1.0;
    record->radiusEdgeRatio = -1.0;
    // The handle must be in the slot before NoteQualityReset, which finds the stamp through it.
    t->subsegment[0] = palvex::detail::RegisterTriangleQuality(record);
    t->subsegment[1] = flags;
    palvex::detail::NoteQualityReset(t);
    return record;
}

namespace {
bool planeMeasures = false;
}  // namespace

void palvex::detail::SetPlaneMeasures(bool on) noexcept { planeMeasures = on; }

bool palvex::detail::PlaneMeasures() noexcept { return planeMeasures; }

void palvex::detail::SetQualityResetList(std::vector<MeshTriangle*>* list) noexcept { resetList = list; }

void palvex::detail::NoteQualityReset(MeshTriangle* t) {
    const std::size_t index = t->subsegment[0] >> 2;
    if (index != 0 && index <= stamps.size()) {
        stamps[index - 1] = ++stampClock;
    }
    if (resetList != nullptr) {
        resetList->push_back(t);
    }
}
