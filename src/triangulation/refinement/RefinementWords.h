#pragma once
// The refinement's words on engine records. A vertex started for refinement
// carries two words behind its record: its successor on its boundary loop
// (the low bit is the vertex's `singular` flag) and the coedge of the loop
// segment that starts at it. A triangle's first two subsegment slots hold
// its TriangleQuality handle and its refineFlags: the refinement makes no
// subsegments. Slots are 32 bits, so the quality record is reached through
// a table of the current face's records, its handle kept clear of the slot's
// two low bits, which the engine reads as marks.

#include <cmath>
#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgDefs.h"
#include "triangulation/engine/DelaunayEngine.h"

class RkCoEdge;
class RefinementArena;

// x moved by whole periods to within half a period of ref on a periodic
// axis; x itself otherwise.
inline double NearestPeriodicImage(double x, double ref, bool periodic, double period) noexcept {
    return periodic && period > 0.0 ? x + period * std::round((ref - x) / period) : x;
}

// Brings a coordinate of a periodic axis into [lo, hi) by at most two
// periods each way (its callers hold values within a period of the box), a
// value within 1e-12 of hi taking lo.
inline void FoldIntoPeriod(double& x, double lo, double hi, double period) noexcept {
    if (x >= hi) {
        x -= period;
    }
    if (x < lo) {
        x += period;
    }
    if (x >= hi) {
        x -= period;
    }
    if (hi - x < 1e-12) {
        x = lo;
    }
}

// ---- Vertex words ----------------------------------------------------------------

constexpr std::uint64_t kSingularBit = 1;

inline MeshVertex* LoopNext(MeshVertex* v) noexcept {
    return reinterpret_cast<MeshVertex*>(RefineData(v)[0] & ~kSingularBit);
}
inline bool IsSingularVertex(MeshVertex* v) noexcept { return (RefineData(v)[0] & kSingularBit) != 0; }
inline bool IsOnLoop(MeshVertex* v) noexcept { return LoopNext(v) != nullptr; }
// Sets the successor and keeps the vertex's own singular bit.
inline void SetLoopNext(MeshVertex* v, MeshVertex* next) noexcept {
    RefineData(v)[0] = reinterpret_cast<std::uint64_t>(next) | (RefineData(v)[0] & kSingularBit);
}
inline void SetSingularVertex(MeshVertex* v) noexcept { RefineData(v)[0] |= kSingularBit; }
inline RkCoEdge* LoopCoedge(MeshVertex* v) noexcept { return reinterpret_cast<RkCoEdge*>(RefineData(v)[1]); }
inline void SetLoopCoedge(MeshVertex* v, const RkCoEdge* c) noexcept {
    RefineData(v)[1] = reinterpret_cast<std::uint64_t>(c);
}

// ---- Triangle words -------------------------------------------------------------

struct PALVEX_API TriangleQuality {
    // Next triangle of a DirtyList (or of the outside flood's queue).
    MeshTriangle* next;
    // Caches of the quality loop; -1 while not computed.
    double squaredDeviation;
    double radiusEdgeRatio;
};

// refineFlags bits.
constexpr std::uint32_t kEdgeChecked[3] = {1, 2, 4};
constexpr std::uint32_t kEdgeCheckedAll = 7;
constexpr std::uint32_t kInDirtyList = 8;
constexpr std::uint32_t kOutsideFlag = 0x20;
constexpr std::uint32_t kSmallFlag = 0x40;

namespace palvex::detail {
// Registers a quality record and answers its slot handle (never 0).
PALVEX_API MeshSlot RegisterTriangleQuality(TriangleQuality* record);
PALVEX_API TriangleQuality* TriangleQualityAt(MeshSlot handle) noexcept;
// Forgets every registered record: a new face, or a new attempt, begins.
PALVEX_API void ClearTriangleQualities() noexcept;
}  // namespace palvex::detail

namespace palvex::detail {
// The current face's records by slot handle; read through QualityOf, which
// the refinement's loops call for every triangle they touch.
PALVEX_API extern std::vector<TriangleQuality*> triangleQualityTable;
inline TriangleQuality* QualityAtInline(MeshSlot handle) noexcept {
    const std::size_t index = (handle >> 2);
    if (index == 0 || index > triangleQualityTable.size()) {
        return nullptr;
    }
    return triangleQualityTable[index - 1];
}
}  // namespace palvex::detail

inline TriangleQuality* QualityOf(const MeshTriangle* t) noexcept {
    return palvex::detail::QualityAtInline(t->subsegment[0]);
}
inline std::uint32_t& RefineFlags(MeshTriangle* t) noexcept { return t->subsegment[1]; }
inline bool HasRefineFlag(MeshTriangle* t, std::uint32_t flag) noexcept { return (t->subsegment[1] & flag) != 0; }

namespace palvex::detail {
// A fresh record {null, -1, -1} from the arena, attached to t; the flags
// become `flags`. RkStrongAssertFailed when the arena is exhausted.
PALVEX_API TriangleQuality* AttachNewQuality(MeshTriangle* t, RefinementArena& arena, std::uint32_t flags);

// While a list is set, every triangle whose quality caches are reset (a new
// one, one an insertion or a flip changed) is appended to it, so that the
// quality loop measures only those instead of the whole mesh. Null: none
// are listed.
PALVEX_API void SetQualityResetList(std::vector<MeshTriangle*>* list) noexcept;
PALVEX_API void NoteQualityReset(MeshTriangle* t);
// Per registered record, a number that changes whenever its triangle's
// caches are reset, which every change of its corners does (a new record
// has a number of its own).
PALVEX_API extern std::vector<std::uint64_t> triangleQualityStamps;
// t's number; 0 for a triangle without record.
inline std::uint64_t QualityStamp(const MeshTriangle* t) noexcept {
    const std::size_t index = t->subsegment[0] >> 2;
    return index != 0 && index <= triangleQualityStamps.size() ? triangleQualityStamps[index - 1] : 0;
}

// Whether the face under refinement measures its triangles' angles (the
// quality test, the flips, the circumcentres) in the parameter plane scaled
// by its chord metric rather than in space. Off unless the driver sets it
// for a face whose metric came from its curvature and whose parametrisation
// has no singular point.
PALVEX_API void SetPlaneMeasures(bool on) noexcept;
PALVEX_API bool PlaneMeasures() noexcept;
}  // namespace palvex::detail

// Vertices of a triangle with the tags masked off.
inline MeshVertex* CornerOf(const MeshTriangle* t, int i) noexcept { return CornerVertex(t->corner[i]); }
