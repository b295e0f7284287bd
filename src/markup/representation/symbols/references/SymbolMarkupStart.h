#pragma once
// The start both reference symbols (datums and balloons) read their markup
// with: source markup and leaders, then the leader axis when the markup has
// no plane or no leader, else the placement over the first leader's point.

#include <cstdint>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/representation/RkKRiMarkup.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgPoint.h"

class RkgPlane;
class RkMarkupTessParam;

namespace palvex::detail {

struct SymbolMarkupStart {
    RkMarkupPosition* position = nullptr;
    const RkgPlane* plane = nullptr;
    // The first leader, with at least one position; set when the answer is 1.
    const RkMarkupLeader* leader = nullptr;
    // The placement's matrix over the first leader's point.
    RkMatrix matrix;
};

// -1 refused (leaders not built, no position, an empty first leader); 0 done
// (no plane or no leader: the leader axis is set); 1 placed over the first
// leader, whose points the caller reads next.
template <class Symbol>
std::int32_t StartSymbolMarkup(Symbol& symbol, const RkgCountedPtr<RkMarkup>& markupPointer,
                               RkMarkupTessParam& parameters, SymbolMarkupStart& out) {
    const RkMarkup& markup = *markupPointer;
    symbol.SetSourceMarkup(markupPointer);
    if (symbol.BuildLeadersFromMarkup(markupPointer, parameters) != 0) {
        return -1;
    }
    RkMarkupPosition* position = markup.GetPosition();
    if (position == nullptr) {
        return -1;
    }
    out.position = position;
    out.plane = position->GetPlane();
    const RkgArray<RkgCountedPtr<RkMarkupLeader>>& leaders = markup.Leaders();
    Point3 p;
    (void)position->GetPoint3d(p);
    if (out.plane == nullptr) {
        if (leaders.size == 0) {
            symbol.SetLeaderAxis(p, p);
            return 0;
        }
        const RkMarkupLeader* first = leaders.data[0].GetPointer();
        if (first == nullptr || first->Positions().size == 0) {
            return -1;
        }
        Point3 end;
        RkMarkupPosition* last = first->Positions().data[first->Positions().size - 1].GetPointer();
        if (last != nullptr) {
            (void)last->GetPoint3d(end);
        }
        symbol.SetLeaderAxis(end, p);
        return 0;
    }
    if (leaders.size == 0) {
        symbol.SetLeaderAxis(p, p);
        (void)ComputeMarkupPlacement(symbol, markup, position, parameters, nullptr);
        return 0;
    }
    const RkMarkupLeader* leader = leaders.data[0].GetPointer();
    if (leader == nullptr || leader->Positions().size == 0) {
        return -1;
    }
    (void)ComputeMarkupPlacement(symbol, markup, leader->Positions().data[0].GetPointer(), parameters, &out.matrix);
    out.leader = leader;
    return 1;
}

}  // namespace palvex::detail
