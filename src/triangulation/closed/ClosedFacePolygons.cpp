// Closed polygons of a face closed in one direction: crossings found on the
// working polygons (each in the surface's sense), seam runs collapsed, the
// pole case closed along the boundary, bands built or polygons copied.

#include "triangulation/closed/ClosedFacePolygons.h"

#include <cmath>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkFace.h"
#include "triangulation/closed/SeamBands.h"
#include "triangulation/loops/CloseLoopPolygonGaps.h"

namespace {

// A loop past the end of the flags counts as not flagged, so a short array is valid input.
bool IsFlagged(const RkgArray<std::uint8_t>& flags, std::uint32_t i) { return i < flags.size && flags.data[i] != 0; }

// Runs with the surface unless its byte says otherwise.
bool RunsWithSurface(const RkSolidFaceTessDataLClosed& data, std::uint32_t i) {
    // A loop without a byte runs with the surface; one with any byte other than 1 is treated as
    // reversed.
    return i >= data.loopFlags.size || data.loopFlags.data[i] == 1;
}

const RkStripe* StripeOf(const RkArrayOfStripes& polygon, std::uint32_t s) {
    return polygon.stripes.data[s].GetPointer();
}

// The polygon's stripes cloned, in the surface's sense when reversed is set
// (stripes in reverse order, each reversed). false when a clone fails.
bool CloneStripes(const RkArrayOfStripes& source, bool reversed, RkArrayOfStripes& out) {
    // Null stripes are dropped, so out can hold fewer stripes than source and stripe numbers need
    // not match between the two. On failure out keeps the clones made so far.
    const std::uint32_t n = source.stripes.size;
    out.stripes.Reserve(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        // Reversing the stripe order and each stripe together reverses the whole walk: stripes (1
        // 2)(3 4) become (4 3)(2 1).
        const RkStripe* const stripe = StripeOf(source, reversed ? n - 1 - k : k);
        if (stripe == nullptr) {
            continue;
        }
        RkgCountedPtr<RkStripe> copy(stripe->Clone());
        if (!copy) {
            return false;
        }
        if (reversed) {
            copy->Reverse();
        }
        out.stripes.Append(copy);
    }
    return true;
}

// Whether the entry at at is a polygon entry of both index and UV.
bool HoldsEntry(const RkArrayOfStripes& polygon, std::uint32_t s, std::uint32_t e) {
    const RkStripe* const stripe = s < polygon.stripes.size ? StripeOf(polygon, s) : nullptr;
    return stripe != nullptr && e < stripe->uvs.size && e < stripe->pointIndices.size;
}

// True when r is the entry right after p in the same loop: the next one in the stripe, or entry 0
// of the next stripe when p is the last of its own. After entry 4 of a 5-entry stripe 0 comes
// stripe 1 entry 0. The step from the last stripe back to the first does not count.
bool Follows(const SeamPoint& p, const SeamPoint& r, const std::vector<RkArrayOfStripes*>& working) {
    if (r.loop != p.loop) {
        return false;
    }
    if (r.stripe == p.stripe && r.entry == p.entry + 1) {
        return true;
    }
    const RkArrayOfStripes& polygon = *working[p.loop];
    const RkStripe* const stripe = p.stripe < polygon.stripes.size ? StripeOf(polygon, p.stripe) : nullptr;
    return stripe != nullptr && p.entry + 1 == stripe->uvs.size && r.stripe == p.stripe + 1 && r.entry == 0;
}

// A loop edge lying on the seam makes its polygon zigzag between the bounds;
// such runs give crossings on consecutive entries, which go, the zigzag
// entries taking the UV of the run's last.
void CollapseSeamRuns(RkgArray<SeamPoint>& points, const std::vector<RkArrayOfStripes*>& working) {
    // Each crossing is two neighbouring records, so two crossings in a row make four. Crossings
    // 4-5 and 5-6 give entries 4, 5, 5, 6: follow, same entry, follow, which brings counter to 3.
    // Entry 5 takes the UV of entry 6 and all four records go. An odd run thus leaves one
    // crossing, an even run none.
    bool collapsed = true;
    while (collapsed && points.size != 0) {
        collapsed = false;
        std::uint32_t counter = 0;
        std::vector<std::uint32_t> remembered;
        for (std::uint32_t i = 1; i < points.size; ++i) {
            const SeamPoint& p = points.data[i - 1];
            const SeamPoint& r = points.data[i];
            if (Follows(p, r, working)) {
                // Remembers the positions reached by a step forward. The last one supplies the UV,
                // the others receive it. For crossings 4-5 and 6-7 all three steps are forward, so
                // entries 5 and 6 both take the UV of entry 7.
                remembered.push_back(i);
                ++counter;
            } else if (r.loop == p.loop && r.stripe == p.stripe && r.entry == p.entry && counter == 1) {
                ++counter;
            } else {
                // A gap between crossings, or a change of loop, starts the count afresh.
                counter = 0;
                remembered.clear();
            }
            if (counter == 3) {
                const SeamPoint last = points.data[remembered.back()];
                for (std::size_t k = 0; k + 1 < remembered.size(); ++k) {
                    const SeamPoint& m = points.data[remembered[k]];
                    if (HoldsEntry(*working[m.loop], m.stripe, m.entry)) {
                        // Writes into the working polygon, which for a loop running with the
                        // surface is the stored polygon itself.
                        working[m.loop]->stripes.data[m.stripe]->uvs.data[m.entry] = UVFloatPair{last.u, last.v};
                    }
                }
                // Each removal shifts the rest down, so the same position is removed four times,
                // taking records i - 3 to i. A counter of 3 needs three steps, so i is at least 3.
                for (int k = 0; k < 4; ++k) {
                    points.RemoveAt(i - 3);
                }
                collapsed = true;
                // The positions have shifted, so the scan starts again from the front. Each round
                // removes four records, which bounds the number of rounds.
                break;
            }
        }
    }
}

}  // namespace

// The comparison is exact: a step counts only when it goes from one bound straight to the opposite
// one. With u from 0 to 6, the step from 0 to 6 crosses, the step from 0.5 to 5.5 does not. The
// bounds must therefore be in the same float precision as the entries.
bool CrossesSeam(const UVFloatPair& a, const UVFloatPair& b, std::uint8_t closedU, std::uint8_t closedV, float umin,
                 float umax, float vmin, float vmax) {
    if (closedU != 0 && ((a.u == umin && b.u == umax) || (a.u == umax && b.u == umin))) {
        return true;
    }
    return closedV != 0 && ((a.v == vmin && b.v == vmax) || (a.v == vmax && b.v == vmin));
}

// Fills data.closedLoopStripes and returns 0, or -1 on failure, when data may already be partly
// changed. The order of the steps matters: runs are collapsed before the pole test, which expects
// a single crossing, and the pole case in turn decides whether bands are built.
std::int32_t BuildClosedFacePolygons(RkSolidFaceTessDataLClosed& data, const RkFace& face, const Box2& uvDomain,
                                     std::uint8_t closedU, std::uint8_t closedV,
                                     const RkGraphicParameters& parameters, double tolerance,
                                     const RkgArray<std::uint8_t>& seamLoopFlags) {
    RkPoolOfPoints* const pool = data.pool.GetPointer();
    if (pool == nullptr) {
        return -1;
    }
    // The bounds are narrowed to float because the polygon entries are floats and are compared
    // with them for equality.
    const auto umin = static_cast<float>(uvDomain.min.x);
    const auto umax = static_cast<float>(uvDomain.max.x);
    const auto vmin = static_cast<float>(uvDomain.min.y);
    const auto vmax = static_cast<float>(uvDomain.max.y);
    const std::uint32_t loopCount = data.loopStripes.size;

    // 1. Working polygons, all in the surface's sense; copies live here.
    std::vector<RkArrayOfStripes> copies(loopCount);
    // Loops that are not flagged keep a null pointer here. The pointers into copies stay valid
    // because that vector has its full size from the start.
    std::vector<RkArrayOfStripes*> working(loopCount, nullptr);
    for (std::uint32_t i = 0; i < loopCount; ++i) {
        if (!IsFlagged(seamLoopFlags, i)) {
            continue;
        }
        if (RunsWithSurface(data, i)) {
            // Points at the stored polygon, so UVs changed by collapsing seam runs change in
            // loopStripes too.
            working[i] = &data.loopStripes.data[i];
        } else {
            if (!CloneStripes(data.loopStripes.data[i], true, copies[i])) {
                return -1;
            }
            working[i] = &copies[i];
        }
    }

    // 2. Crossings, pair by pair around each flagged polygon.
    RkgArray<SeamPoint> seamPoints;
    RkgArray<std::uint32_t> seamIndices;
    Box2 loopBox;
    bool boxEmpty = true;
    const auto addToBox = [&](const UVFloatPair& uv) {
        // The first entry sets both corners, so the box does not depend on its initial value. One
        // box serves all flagged loops.
        if (boxEmpty) {
            loopBox = Box2(Point2(uv.u, uv.v), Point2(uv.u, uv.v));
            boxEmpty = false;
            return;
        }
        loopBox.min.x = std::fmin(loopBox.min.x, uv.u);
        loopBox.min.y = std::fmin(loopBox.min.y, uv.v);
        loopBox.max.x = std::fmax(loopBox.max.x, uv.u);
        loopBox.max.y = std::fmax(loopBox.max.y, uv.v);
    };
    for (std::uint32_t l = 0; l < loopCount; ++l) {
        if (working[l] == nullptr) {
            continue;
        }
        const RkArrayOfStripes& polygon = *working[l];
        bool havePrevious = false;
        bool haveFirst = false;
        std::uint32_t prevStripe = 0;
        std::uint32_t prevEntry = 0;
        std::uint32_t firstStripe = 0;
        // Handles the step from the previous entry to this one; the first call only records its
        // position. Stripe borders are steps like any other, so a crossing between two stripes is
        // found as well.
        const auto visit = [&](std::uint32_t s, std::uint32_t e, bool closing) {
            if (havePrevious) {
                const RkStripe& a = *StripeOf(polygon, prevStripe);
                const RkStripe& b = *StripeOf(polygon, s);
                if (CrossesSeam(a.uvs.data[prevEntry], b.uvs.data[e], closedU, closedV, umin, umax, vmin, vmax)) {
                    // Records both ends of the step, the end it leaves with 1 and the end it
                    // reaches with 0, in that order. Collapsing relies on the two being
                    // neighbours.
                    seamPoints.Append(SeamPoint{a.uvs.data[prevEntry].u, a.uvs.data[prevEntry].v, l, prevStripe,
                                                prevEntry, 1, -1});
                    seamPoints.Append(SeamPoint{b.uvs.data[e].u, b.uvs.data[e].v, l, s, e, 0, -1});
                    seamIndices.Append(a.pointIndices.data[prevEntry]);
                    seamIndices.Append(b.pointIndices.data[e]);
                }
                // An entry joins the box only when the next one is in the same stripe, so a stripe
                // of 4 entries adds its entries 0 to 2. The closing step is excluded even when the
                // polygon has just one stripe.
                if (prevStripe == s && !closing) {
                    addToBox(a.uvs.data[prevEntry]);
                }
            }
            havePrevious = true;
            prevStripe = s;
            prevEntry = e;
        };
        for (std::uint32_t s = 0; s < polygon.stripes.size; ++s) {
            const RkStripe* const stripe = StripeOf(polygon, s);
            if (stripe == nullptr) {
                continue;
            }
            // UVs and point indices are read at the same position, so the shorter array sets the
            // limit.
            const std::uint32_t count = stripe->uvs.size < stripe->pointIndices.size ? stripe->uvs.size
                                                                                     : stripe->pointIndices.size;
            for (std::uint32_t e = 0; e < count; ++e) {
                if (!haveFirst) {
                    haveFirst = true;
                    firstStripe = s;
                }
                visit(s, e, false);
            }
        }
        if (haveFirst) {
            // The step from the last entry back to the first may cross the seam too. If the
            // polygon already repeats its first UV at the end, both ends are equal and nothing is
            // recorded.
            visit(firstStripe, 0, true);
        }
    }

    // 3. Runs along the seam.
    CollapseSeamRuns(seamPoints, working);

    // 4. A lone polygon closed through a pole.
    bool poleClosed = false;
    // Two records are one crossing. The face has more loops than the single polygon stored for it.
    if (loopCount == 1 && face.Loops().size > 1 && data.loopStripes.data[0].stripes.size == 1 &&
        seamPoints.size == 2) {
        RkStripe* const stripe = data.loopStripes.data[0].stripes.data[0].GetPointer();
        // A null stripe or arrays of different length give a count of 0, which makes n 0 and fails
        // the n > 1 test before any entry is read.
        const std::uint32_t count = stripe != nullptr && stripe->uvs.size == stripe->pointIndices.size
                                        ? stripe->uvs.size
                                        : 0;
        const std::uint32_t n = count != 0 ? count - 1 : 0;
        const auto atEnd = [&](const SeamPoint& p) {
            return p.loop == 0 && p.stripe == 0 && (p.entry == n || p.entry + 1 == n);
        };
        // The crossing must be the polygon's last step, and both its ends must be the same pool
        // point: one position in space with two UVs on opposite sides of the seam.
        if (n > 1 && atEnd(seamPoints.data[0]) && atEnd(seamPoints.data[1]) &&
            stripe->pointIndices.data[n - 1] == stripe->pointIndices.data[n] && face.Surface()) {
            // Copied by value, since the stripe grows below and its entry n is overwritten.
            const UVFloatPair a = stripe->uvs.data[n - 1];
            const UVFloatPair b = stripe->uvs.data[n];
            const double du = static_cast<double>(a.u) - b.u;
            const double dv = static_cast<double>(a.v) - b.v;
            // Picks the direction of the jump. On a face closed both ways the larger difference
            // decides, and a tie goes to v.
            const bool vRule = (closedV != 0 && closedU == 0) ||
                               (closedU != 0 && closedV != 0 && std::fabs(du) <= std::fabs(dv));
            UVFloatPair p1;
            UVFloatPair p2;
            if (vRule) {
                p1 = dv >= 0.0 ? UVFloatPair{umin, a.v} : UVFloatPair{umax, a.v};
                p2 = dv >= 0.0 ? UVFloatPair{umin, vmin} : UVFloatPair{umax, vmax};
            } else {
                // The jump is replaced by a detour along the domain boundary. With u from 0 to 6,
                // v from 0 to 3, a = (6, 1) and b = (0, 1), du is 6, so the path runs up to (6,
                // 3), across to (0, 3) and back down to b. A negative du takes the vmin side
                // instead.
                p1 = du >= 0.0 ? UVFloatPair{a.u, vmax} : UVFloatPair{a.u, vmin};
                p2 = du >= 0.0 ? UVFloatPair{umin, vmax} : UVFloatPair{umax, vmin};
            }
            RkgArray<std::uint32_t> freshIndices;
            std::uint32_t index = stripe->pointIndices.data[n];
            const RkgSurface& surface = *face.Surface();
            // The three segments must be added in this order, each starting where the one before
            // it ends, for the boundary path to be continuous.
            AppendSampledSegment(surface, a, p1, parameters, freshIndices, *stripe, *pool, index);
            AppendSampledSegment(surface, p1, p2, parameters, freshIndices, *stripe, *pool, index);
            AppendSampledSegment(surface, p2, b, parameters, freshIndices, *stripe, *pool, index);
            // Entry n held b, the far side of the jump. With a in its place the polygon passes
            // from a straight into the added samples, and the jump is gone.
            stripe->uvs.data[n] = a;
            poleClosed = true;
        }
    }

    // 5. Bands.
    bool bandsBuilt = false;
    // A pole closure has already dealt with the crossing, so it must not be cut into bands as
    // well.
    if (seamPoints.size != 0 && !poleClosed) {
        if (!face.Surface()) {
            return -1;
        }
        // Has one pointer per loop, null for loops not flagged, so the loop number in a seam point
        // indexes it directly.
        std::vector<const RkArrayOfStripes*> bandInput(working.begin(), working.end());
        if (palvex::detail::BuildSeamBands(data, bandInput, seamPoints, seamIndices, loopBox, umin, umax, vmin, vmax,
                                           *face.Surface(), parameters, *pool) != 0) {
            return -1;
        }
        bandsBuilt = true;
    }

    // 6. The other polygons, copied from the stored ones.
    for (std::uint32_t i = 0; i < loopCount; ++i) {
        // Loops flagged 1 are represented by the bands once those exist. Without bands they are
        // copied here like the rest, including a polygon just closed through the pole.
        if (bandsBuilt && i < seamLoopFlags.size && seamLoopFlags.data[i] == 1) {
            continue;
        }
        RkArrayOfStripes copy;
        if (!CloneStripes(data.loopStripes.data[i], !RunsWithSurface(data, i), copy)) {
            return -1;
        }
        const std::uint32_t at = data.closedLoopStripes.Append(copy);
        CloseLoopPolygonGaps(data.closedLoopStripes.data[at], face, parameters, tolerance, *pool);
    }

    // 7. Bands are the outer polygons; else containment decides.
    return bandsBuilt ? 0 : data.ComputeOuterPolygons();
}
