#pragma once
// The B-rep services over a topological context that the B-rep data hands
// a body to: curves removed where the other kind covers them, periodic UV
// curves repaired, UV domains recomputed or adjusted. With a body, its
// faces (or coedges) only; without one, the whole context.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkBody;
class RkTopoContext;

class PALVEX_API RkTopoContextTools {
public:
    // The edges' 3D curves removed when every coedge has a UV curve; -1
    // (nothing removed) when one has none.
    static std::int32_t ClearCurves3d(RkTopoContext& context, const RkBody* body);
    // The coedges' UV curves removed when every edge has a 3D curve; -1
    // (nothing removed) when one has none.
    static std::int32_t ClearUVCurves(RkTopoContext& context, const RkBody* body);
    // 0 while behaviour bit 1 is clear; else each face repaired (-1 for a
    // body not in the context); a whole-context pass without error clears
    // the bit. The last failed face status.
    static std::int32_t RepairPeriodicUVCurves(RkTopoContext& context, const RkBody* body);
    // Each face's UpdateUVDomain (the flag asks for exact domains); the last
    // failed face status.
    static std::int32_t UpdateUVDomains(RkTopoContext& context, const RkBody* body, std::uint8_t flag);
    // Unit UV domains (RkTopoTools::UnitizeUVDomains) and converted UV
    // parametrisations (RkTopoTools::ConvertUVParametrization).
    static std::int32_t AdjustUVDomains(RkTopoContext& context, const RkgArray<std::int32_t>* types);
    static std::int32_t AdjustUVDomainsByValue(RkTopoContext& context, double tolerance);
};
