// Outer polygons and outer loop of a face closed in one direction: the
// closed polygons decide which bound the face, and the lowest point of those
// names the loop the face stores as its outer loop.

#include <cmath>
#include <cstdint>
#include <limits>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/loops/IsPointInLoopPolygon.h"

namespace {

// Does no range check: s must be below the polygon's stripe count. The result may be null.
const RkStripe* StripeAt(const RkArrayOfStripes& polygon, std::uint32_t s) {
    return polygon.stripes.data[s].GetPointer();
}

// A null stripe counts as empty, so loops bounded by this count pass over it without a test of
// their own.
std::uint32_t EntryCount(const RkStripe* stripe) { return stripe != nullptr ? stripe->uvs.size : 0; }

}  // namespace

// A closed polygon is outer when its first entry lies in no other closed polygon. With polygon 1
// inside polygon 0 and polygon 2 apart from both, the list becomes 0, 2. Returns -1 when the list
// ends up empty.
std::int32_t RkSolidFaceTessDataLClosed::ComputeOuterPolygons() {
    outerPolygonIndices.size = 0;
    if (loopStripes.size == 0) {
        return -1;
    }
    if (loopStripes.size == 1) {
        outerPolygonIndices.Append(0);
        return 0;
    }
    RkgArray<RkArrayOfStripes>& closed = GetLoopStripes();
    for (std::uint32_t i = 0; i < closed.size; ++i) {
        const RkArrayOfStripes& polygon = closed.data[i];
        const RkStripe* const first = polygon.stripes.size != 0 ? StripeAt(polygon, 0) : nullptr;
        // Also catches a polygon without stripes, where first is null. Entry 0 is read right
        // after, so neither case may get past this point.
        if (EntryCount(first) == 0) {
            RaiseStrongAssert();
        }
        const Point2 start(first->uvs.data[0].u, first->uvs.data[0].v);
        bool inside = false;
        for (std::uint32_t j = 0; j < closed.size && !inside; ++j) {
            // A polygon is not tested against itself, since its start lies on its own boundary.
            // Only an answer of 1 counts as inside.
            inside = j != i && IsPointInLoopPolygon(*this, static_cast<std::int32_t>(j), start) == 1;
        }
        if (!inside) {
            outerPolygonIndices.Append(i);
        }
    }
    return outerPolygonIndices.size != 0 ? 0 : -1;
}

// outerLoopIndex holds 0xFFFF, meaning none, until a loop is found, and keeps it on each -1
// return. The search takes two passes over the outer polygons: the first measures their v range,
// the second picks the lowest entry with a tolerance scaled to that range.
std::int32_t RkSolidFaceTessDataLClosed::ComputeOuterLoop() {
    outerLoopIndex = 0xFFFF;
    if (loopStripes.size == 0) {
        return -1;
    }
    if (loopStripes.size == 1) {
        outerLoopIndex = 0;
        return 0;
    }
    RkgArray<std::uint32_t> outer;
    GetOuterLoopIndices(outer);
    if (outer.size == 0) {
        // The list of outer polygons is computed here only when it is still empty, then read
        // again.
        if (ComputeOuterPolygons() != 0) {
            return -1;
        }
        GetOuterLoopIndices(outer);
    }
    RkgArray<RkArrayOfStripes>& closed = GetLoopStripes();
    // Visits every entry of every listed polygon in list, stripe and entry
    // order; an index past the closed polygons or a null stripe holds none.
    const auto forEachEntry = [&](auto&& visit) {
        for (std::uint32_t k = 0; k < outer.size; ++k) {
            if (outer.data[k] >= closed.size) {
                continue;
            }
            const RkArrayOfStripes& polygon = closed.data[outer.data[k]];
            for (std::uint32_t s = 0; s < polygon.stripes.size; ++s) {
                const RkStripe* const stripe = StripeAt(polygon, s);
                for (std::uint32_t e = 0; e < EntryCount(stripe); ++e) {
                    visit(outer.data[k], s, e, stripe->uvs.data[e]);
                }
            }
        }
    };
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    forEachEntry([&](std::uint32_t, std::uint32_t, std::uint32_t, const UVFloatPair& uv) {
        lowest = std::fmin(lowest, uv.v);
        highest = std::fmax(highest, uv.v);
    });
    // The tolerance follows the height of the polygons: v from 0 to 2 gives 0.00002. When all v
    // are equal it is 0, the tie test below cannot pass, and the first entry visited stays the
    // best.
    const double eps = (highest - lowest) / 100000.0;
    Point2 best(std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    bool seen = false;
    std::uint32_t bestPolygon = 0;
    std::uint32_t bestStripe = 0;
    std::uint32_t bestEntry = 0;
    forEachEntry([&](std::uint32_t p, std::uint32_t s, std::uint32_t e, const UVFloatPair& uv) {
        const double u = uv.u;
        const double v = uv.v;
        // Clearly lower wins; at about the same height the smaller u wins. With a height of 1, eps
        // is 0.00001, so (1, 0.000005) replaces (3, 0) although its v is slightly larger.
        if (best.y - eps > v || (std::fabs(v - best.y) < eps && best.x > u)) {
            best = Point2(u, v);
            bestPolygon = p;
            bestStripe = s;
            bestEntry = e;
            seen = true;
        }
    });
    if (!seen) {
        return -1;
    }
    // Once around the polygon from the lowest entry: the first entry that a
    // loop polygon holds too names the outer loop (entries made on the
    // domain boundary belong to no loop).
    const RkArrayOfStripes& polygon = closed.data[bestPolygon];
    // Limits the walk to one lap, so a polygon whose entries all miss ends the search.
    std::uint32_t total = 0;
    for (std::uint32_t s = 0; s < polygon.stripes.size; ++s) {
        total += EntryCount(StripeAt(polygon, s));
    }
    std::uint32_t s = bestStripe;
    std::uint32_t e = bestEntry;
    for (std::uint32_t visited = 0; visited < total; ++visited) {
        // Steps over empty stripes and wraps to stripe 0. With stripes of 3, 0 and 2 entries, the
        // position after stripe 0 entry 2 is stripe 2 entry 0. It ends because the best entry
        // proves that at least one stripe is not empty.
        while (e >= EntryCount(StripeAt(polygon, s))) {
            e = 0;
            s = s + 1 < polygon.stripes.size ? s + 1 : 0;
        }
        const UVFloatPair& uv = StripeAt(polygon, s)->uvs.data[e];
        std::uint32_t found = 0xFFFFFFFF;
        FindLoopOfUVPoint(Point2(uv.u, uv.v), loopStripes, found, pool.GetPointer());
        // The stored index has 16 bits and 0xFFFF means none, so only smaller loop numbers can be
        // kept.
        if (found != 0xFFFFFFFF && found < 0xFFFF) {
            outerLoopIndex = static_cast<std::uint16_t>(found);
            return 0;
        }
        ++e;
    }
    return -1;
}

// Linear search by exact UV, without tolerance; when several loops hold the same UV, the lowest
// index wins. found is 0xFFFFFFFF when no loop holds it.
void RkSolidFaceTessDataLClosed::FindLoopOfUVPoint(const Point2& uv, const RkgArray<RkArrayOfStripes>& loops,
                                                   std::uint32_t& found, const RkPoolOfPoints* /*pool*/) const {
    found = 0xFFFFFFFF;
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkArrayOfStripes& loop = loops.data[l];
        for (std::uint32_t s = 0; s < loop.stripes.size; ++s) {
            const RkStripe* const stripe = StripeAt(loop, s);
            for (std::uint32_t e = 0; e < EntryCount(stripe); ++e) {
                // Widening a float to double is exact, so a point built from a copied entry still
                // equals the original.
                if (static_cast<double>(stripe->uvs.data[e].u) == uv.x &&
                    static_cast<double>(stripe->uvs.data[e].v) == uv.y) {
                    found = l;
                    return;
                }
            }
        }
    }
}
