#pragma once
// The samples of one edge as the first face that sampled it left them, so
// that the neighbouring face appends the same pool points. Records live in
// the edge map of a request and outlive single runs, stamped with the run
// that made them.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/RkTessAlloc.h"

class RkgSurface;

class PALVEX_API RkEdgeTessellationRecord : public RkMemoryManageableObject {
public:
    RkEdgeTessellationRecord() noexcept = default;
    // A copy of the samples and the first stripe (counted; no stripe when
    // null), stamped with the run; no face data.
    RkEdgeTessellationRecord(const RkgArray<RkTessSamplePoint>& samples, std::uint32_t generation,
                             std::uint8_t hasUVCurve, RkStripe* firstStripe, const RkgSurface* surface);
    RkEdgeTessellationRecord(const RkEdgeTessellationRecord&) = delete;
    RkEdgeTessellationRecord& operator=(const RkEdgeTessellationRecord&) = delete;
    // Releases the face data, the stripes and the samples.
    ~RkEdgeTessellationRecord() override;

    RkgArray<RkTessSamplePoint> points;
    // The coedge that produced the samples had a UV curve of its own.
    std::uint8_t hasUVCurve = 0;
    RkgArray<RkgCountedPtr<RkStripe>> stripes;
    // The surface in whose domain the samples' UVs lie; not counted.
    const RkgSurface* surface = nullptr;
    // A clone of the recording face's tessellation data, or null.
    RkgCountedPtr<RkSolidFaceTessData> faceTessData;
    // The map's UseCount when the record was made.
    std::uint32_t generation = 0;
    // Its slot in the list of records its map made; kNotMade for one made
    // elsewhere.
    static constexpr std::uint32_t kNotMade = 0xFFFFFFFFu;
    std::uint32_t madeSlot = kNotMade;
};

namespace palvex::detail {
// The map's value for a record (its RkMemoryManageableObject base, which the
// map's destructor deletes) and back.
PALVEX_API std::uintptr_t EdgeRecordValue(RkEdgeTessellationRecord* record) noexcept;
PALVEX_API RkEdgeTessellationRecord* EdgeRecordOf(std::uintptr_t value) noexcept;
// The edge's index in the key map (which must exist), assigned as
// AssignIndex does when it has none: GetIndex then AssignIndex in one walk of
// the edge's bucket.
PALVEX_API std::int32_t EdgeIndexOf(RkEdgeTessellationMap& map, const RkEdge* edge);
}  // namespace palvex::detail
