#include "triangulation/refinement/RefinementWords.h"

#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "triangulation/refinement/RefinementArena.h"

namespace {

// Slot handles are (index + 1) << 2; 2^30 records fit.
std::vector<TriangleQuality*>& Table() {
    static std::vector<TriangleQuality*> table;
    return table;
}

constexpr std::size_t kMaxRecords = (std::size_t{1} << 30) - 1;

std::vector<MeshTriangle*>* resetList = nullptr;

}  // namespace

MeshSlot palvex::detail::RegisterTriangleQuality(TriangleQuality* record) {
    std::vector<TriangleQuality*>& table = Table();
    if (table.size() >= kMaxRecords) {
        RaiseStrongAssert();
    }
    table.push_back(record);
    return static_cast<MeshSlot>(table.size() << 2);
}

TriangleQuality* palvex::detail::TriangleQualityAt(MeshSlot handle) noexcept {
    const std::vector<TriangleQuality*>& table = Table();
    const std::size_t index = (handle >> 2);
    if (index == 0 || index > table.size()) {
        return nullptr;
    }
    return table[index - 1];
}

void palvex::detail::ClearTriangleQualities() noexcept {
    std::vector<TriangleQuality*>& table = Table();
    table.clear();
    if (table.capacity() > (std::size_t{1} << 20)) {
        table.shrink_to_fit();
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
    if (resetList != nullptr) {
        resetList->push_back(t);
    }
}
