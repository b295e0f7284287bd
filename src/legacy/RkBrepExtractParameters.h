#pragma once
// What the extraction of one entity (or one edge of it) out of tessellated
// data picks and in which form it hands the result out. Only the fields the
// poly B-rep extraction reads; the rest of the B-rep extraction's record
// joins with the legacy solid conversions.

#include <cstdint>

#include "geometry/RkExtractParameters.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkBrepExtractParameters : public RkExtractParameters {
public:
    // Nothing selected; faces and triangles as exact B-rep, fans and strips
    // kept tessellated.
    RkBrepExtractParameters() noexcept = default;
    RkBrepExtractParameters(const RkBrepExtractParameters& other) = default;
    RkBrepExtractParameters& operator=(const RkBrepExtractParameters& other) = default;
    ~RkBrepExtractParameters() override;

    // The running entity index; -1 selects nothing.
    std::int32_t EntityIndex = -1;
    // First sub-index of an edge (a poly face's loop); -1 none.
    std::int32_t SubIndex = -1;
    // Second sub-index of an edge; any other value than -1 asks for the edge.
    std::int32_t EdgeIndex = -1;
    // Poly faces and triangles: 0 exact B-rep, else a poly B-rep model.
    std::uint8_t FacesAsPolyBrep = 0;
    // Fans and strips: 0 one exact B-rep model per triangle, else a poly
    // B-rep model.
    std::uint8_t FansAndStripsAsPolyBrep = 1;
};
