#pragma once
// The B-rep services over a topological context that the B-rep data hands
// a body to, under the names it calls them by. With a body, its items only;
// without one, the whole context.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkBody;
class RkTopoContext;

class PALVEX_API RkTopoContextTools {
public:
    // The names the B-rep data uses for RkTopoTools' operations: removal of
    // the 3D curves or the UV curves where the other kind covers them,
    // completion of the faces' curves while behaviour bit 1 asks for it, face
    // domains recomputed (the flag asks for exact ones) and surface domains
    // fitted to them, unit UV domains and converted UV parametrisations.
    static std::int32_t ClearCurves3d(RkTopoContext& context, const RkBody* body);
    static std::int32_t ClearUVCurves(RkTopoContext& context, const RkBody* body);
    static std::int32_t RepairPeriodicUVCurves(RkTopoContext& context, const RkBody* body);
    static std::int32_t UpdateUVDomains(RkTopoContext& context, const RkBody* body, std::uint8_t flag);
    static std::int32_t AdjustUVDomains(RkTopoContext& context, const RkgArray<std::int32_t>* types);
    static std::int32_t AdjustUVDomainsByValue(RkTopoContext& context, double tolerance);
};
