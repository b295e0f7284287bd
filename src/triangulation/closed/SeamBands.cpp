// Bands across the seam: pairing of the crossings along the boundary,
// boundary paths sampled on the surface, and the walk that joins polygon
// stretches of polygon and paths into closed bands.

#include "triangulation/closed/SeamBands.h"

#include <cmath>

#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/loops/ComputeLoopOrientation.h"
#include "triangulation/stripes/PolylineSamplers.h"
#include "triangulation/stripes/StripePoints.h"

namespace {

// Marks an index not assigned yet. AppendSampledSegment compares against it to decide whether its
// first sample continues an earlier path or needs a pool point of its own.
constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;

// The test is exact, so a record has to carry the very bound value. A corner lies on two sides:
// (umax, vmin) passes for side 0 and side 1, and the caller's order of trying sides decides which
// one it gets.
bool OnSide(const SeamPoint& p, int side, double umin, double umax, double vmin, double vmax) {
    switch (side) {
        case 0: return static_cast<double>(p.v) == vmin;
        case 1: return static_cast<double>(p.u) == umax;
        case 2: return static_cast<double>(p.v) == vmax;
        default: return static_cast<double>(p.u) == umin;
    }
}

// Whether b comes after a along one side, counter-clockwise.
bool ComesAfter(const SeamPoint& a, const SeamPoint& b, int side) {
    // Bottom and right run towards larger values, top and left towards smaller ones, so the
    // comparison turns round for sides 2 and 3. Equal positions do not count as after.
    switch (side) {
        case 0: return b.u > a.u;
        case 1: return b.v > a.v;
        case 2: return b.u < a.u;
        default: return b.v < a.v;
    }
}

// The records from first on in steps of two, in boundary order; false when
// one lies on no side.
bool SortAlongBoundary(const RkgArray<SeamPoint>& points, std::uint32_t first, double umin, double umax, double vmin,
                       double vmax, std::vector<SeamPoint>& sorted) {
    std::vector<SeamPoint> pending;
    for (std::uint32_t i = first; i < points.size; i += 2) {
        pending.push_back(points.data[i]);
    }
    // Keeps a corner record, which fits two sides, from being inserted twice. The size comparison
    // at the end relies on this.
    std::vector<bool> placed(pending.size(), false);
    for (int side = 0; side < 4; ++side) {
        // Insertion never goes before this position, so records of earlier sides stay in front and
        // only records of the same side are compared.
        const std::size_t sideStart = sorted.size();
        for (std::size_t k = 0; k < pending.size(); ++k) {
            if (placed[k] || !OnSide(pending[k], side, umin, umax, vmin, vmax)) {
                continue;
            }
            SeamPoint record = pending[k];
            record.side = side;
            std::size_t at = sideStart;
            // Stops at the first record strictly after the new one, so records at equal positions
            // keep their input order. With u = 1 and 3 placed on the bottom, u = 2 passes the 1
            // and is inserted before the 3.
            while (at < sorted.size() && !ComesAfter(record, sorted[at], side)) {
                ++at;
            }
            sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), record);
            placed[k] = true;
        }
    }
    return sorted.size() == pending.size();
}

// The corner that ends a side going counter-clockwise.
UVFloatPair CornerAfter(int side, double umin, double umax, double vmin, double vmax) {
    // Side 0 ends at (umax, vmin), 1 at (umax, vmax), 2 at (umin, vmax) and 3 at (umin, vmin),
    // which is where the next side starts.
    const double u = side == 0 || side == 1 ? umax : umin;
    const double v = side == 1 || side == 2 ? vmax : vmin;
    return UVFloatPair{static_cast<float>(u), static_cast<float>(v)};
}

// An exact comparison holds here although BuildSeamBands passes its bounds as float, because 12345
// has an exact float representation.
bool IsUnbounded(double bound) { return std::fabs(bound) == 12345.0; }

const RkStripe* StripeOf(const RkArrayOfStripes* polygon, std::uint32_t s) {
    return polygon != nullptr && s < polygon->stripes.size ? polygon->stripes.data[s].GetPointer() : nullptr;
}

// One entry of a working polygon.
struct EntryRef {
    std::uint32_t loop = 0;
    std::uint32_t stripe = 0;
    std::uint32_t entry = 0;
    // Entries are equal by place, not by UV. Two entries with the same coordinates stay distinct,
    // which the walk needs to recognise where it started.
    bool operator==(const EntryRef&) const = default;
};

// Both arrays are checked because the band copies a pool index and a UV from the same entry.
bool Holds(const std::vector<const RkArrayOfStripes*>& working, const EntryRef& at) {
    const RkStripe* const stripe = at.loop < working.size() ? StripeOf(working[at.loop], at.stripe) : nullptr;
    return stripe != nullptr && at.entry < stripe->pointIndices.size && at.entry < stripe->uvs.size;
}

// Dereferences without a check, so the reference must have passed Holds. BuildSeamBands tests its
// paired records up front, and Advance yields only entries that are held.
const RkStripe& StripeAt(const std::vector<const RkArrayOfStripes*>& working, const EntryRef& at) {
    return *StripeOf(working[at.loop], at.stripe);
}

// The following entry around the polygon; stripes without entries are
// stepped over. false when the polygon holds no entry at all.
bool Advance(const std::vector<const RkArrayOfStripes*>& working, EntryRef& at) {
    const RkArrayOfStripes& polygon = *working[at.loop];
    EntryRef next = at;
    ++next.entry;
    // One try for the current stripe and one for each stripe of the polygon, the current one
    // included. With stripes of 3, 0 and 2 entries, the step from stripe 0, entry 2 tries (0, 3)
    // and (1, 0) and lands on (2, 0). A polygon with a single entry comes back to itself.
    for (std::uint32_t tries = 0; tries <= polygon.stripes.size; ++tries) {
        if (Holds(working, next)) {
            at = next;
            return true;
        }
        next.entry = 0;
        next.stripe = next.stripe + 1 < polygon.stripes.size ? next.stripe + 1 : 0;
    }
    return false;
}

EntryRef RefOf(const SeamPoint& p) { return EntryRef{p.loop, p.stripe, p.entry}; }

}  // namespace

std::int32_t PairSeamPoints(const RkgArray<SeamPoint>& points, double umin, double umax, double vmin, double vmax,
                            RkgArray<SeamPoint>& paired) {
    if (points.size % 2 != 0) {
        return -1;
    }
    paired.size = 0;
    paired.SetCapacity(points.size);
    std::vector<SeamPoint> leaving;
    std::vector<SeamPoint> entering;
    if (!SortAlongBoundary(points, 0, umin, umax, vmin, vmax, leaving) ||
        !SortAlongBoundary(points, 1, umin, umax, vmin, vmax, entering)) {
        return -1;
    }
    // With an even count both lists are empty together. Returning here keeps leaving[0] below
    // valid.
    if (leaving.empty()) {
        return 0;
    }
    // Stays 0 when no entering point follows the first leaving one, which is the wrap to the start
    // of the boundary.
    std::size_t j = 0;
    for (std::size_t k = 0; k < entering.size(); ++k) {
        if (IsAtOrAfterOnBoundary(leaving[0], entering[k])) {
            j = k;
            break;
        }
    }
    // Both lists have the same length, so the wrapping j uses each entering point once. With the
    // first leaving point on the right and entering points on the bottom and top, the first pair
    // takes the top one and the second pair wraps to the bottom one.
    for (const SeamPoint& l : leaving) {
        paired.Append(l);
        paired.Append(entering[j]);
        j = j + 1 < entering.size() ? j + 1 : 0;
    }
    return 0;
}

// Looks forward only as far as the end of the left side and does not wrap; PairSeamPoints does
// that. The sides must be set already, since a on side -1 gives false.
bool IsAtOrAfterOnBoundary(const SeamPoint& a, const SeamPoint& b) {
    switch (a.side) {
        case 0: return (b.side == 0 && b.u > a.u) || (b.side >= 1 && b.side <= 3);
        case 1: return (b.side == 1 && b.v >= a.v) || b.side == 2 || b.side == 3;
        case 2: return (b.side == 2 && a.u >= b.u) || b.side == 3;
        case 3: return b.side == 3 && a.v >= b.v;
        default: return false;
    }
}

bool FindPoolPointByPosition(const RkgArray<std::uint32_t>& indices, const RkPoolOfPoints& pool, const Point3& point,
                             std::uint32_t& found) {
    const RkgArray<float>& xyz = pool.Coordinates;
    for (std::uint32_t k = 0; k < indices.size; ++k) {
        const std::uint32_t i = indices.data[k];
        // Each index is the offset of an x coordinate with y and z behind it. Subtracting rather
        // than adding 3 cannot overflow: with 9 floats, offset 6 leaves 3 and passes, while 7
        // leaves 2 and is skipped.
        if (i > xyz.size || xyz.size - i < 3) {
            continue;
        }
        // The tolerance applies to each axis separately, and the first match in list order wins
        // even if a later point is nearer.
        if (std::fabs(static_cast<double>(xyz.data[i]) - point.x) <= 1e-6 &&
            std::fabs(static_cast<double>(xyz.data[i + 1]) - point.y) <= 1e-6 &&
            std::fabs(static_cast<double>(xyz.data[i + 2]) - point.z) <= 1e-6) {
            found = i;
            return true;
        }
    }
    return false;
}

std::int32_t AppendSampledSegment(const RkgSurface& surface, const UVFloatPair& a, const UVFloatPair& b,
                                  const RkGraphicParameters& parameters, RkgArray<std::uint32_t>& seamIndices,
                                  RkStripe& band, RkPoolOfPoints& pool, std::uint32_t& index) {
    // A reference into the sampler scratch, not a local array, so the samples must be read
    // completely before anything refills it.
    RkgArray<RkTessSamplePoint>& samples = palvex::detail::SamplerScratch().samples;
    SampleUVSegment(surface, nullptr, a, b, parameters, samples);
    if (samples.size == 0) {
        return -1;
    }
    band.SetCapacity(band.pointIndices.size + samples.size);
    Box3 valid;
    Box3Inflate(valid, *GetTessBox(), 10000.0);
    // The index of a sample met on the seam before, else a new pool point
    // the later paths along the seam can find.
    const auto appendShared = [&](RkTessSamplePoint& sample) {
        // Sharing works by position. The path along the opposite side of the seam meets the same
        // 3D points and picks up the indices registered here. Reads of previous.poolIndex below
        // rely on either branch leaving the index in the sample.
        std::uint32_t found = kNoIndex;
        if (FindPoolPointByPosition(seamIndices, pool, sample.point, found)) {
            AddIndexedPointToStripe(sample, band, found);
        } else {
            sample.poolIndex = kNoIndex;
            seamIndices.Append(AddSamplePointToStripe(sample, band, pool));
        }
    };
    RkTessSamplePoint& head = samples.data[0];
    if (Box3ContainsPoint(valid, head.point) == 0) {
        return -1;
    }
    // A walk seeds this with the polygon's own pool point, and each further segment with the last
    // index of the one before, so consecutive segments meet at a corner in one pool point.
    if (index == kNoIndex) {
        appendShared(head);
    } else {
        AddIndexedPointToStripe(head, band, index);
    }
    for (std::uint32_t k = 1; k < samples.size; ++k) {
        RkTessSamplePoint& sample = samples.data[k];
        const RkTessSamplePoint& previous = samples.data[k - 1];
        if (Box3ContainsPoint(valid, sample.point) == 0) {
            index = previous.poolIndex;
            return -1;
        }
        // Different UVs can give one 3D point, as along a pole. Reusing the previous index also
        // covers a first sample whose given index is not in seamIndices, where the search by
        // position could miss it.
        if (sample.point.x == previous.point.x && sample.point.y == previous.point.y &&
            sample.point.z == previous.point.z) {
            AddIndexedPointToStripe(sample, band, previous.poolIndex);
        } else {
            appendShared(sample);
        }
    }
    index = samples.data[samples.size - 1].poolIndex;
    return 0;
}

std::int32_t AppendBoundaryWalk(const RkgSurface& surface, const SeamPoint& from, const SeamPoint& to, double umin,
                                double umax, double vmin, double vmax, const RkGraphicParameters& parameters,
                                RkgArray<std::uint32_t>& seamIndices, const Box2& loopBox, RkStripe& band,
                                RkPoolOfPoints& pool, std::uint32_t startIndex) {
    // Only the local copies of the bounds change. Without the loop box, the corners would be taken
    // at the marker value instead of near the face.
    umin = IsUnbounded(umin) ? loopBox.min.x : umin;
    umax = IsUnbounded(umax) ? loopBox.max.x : umax;
    vmin = IsUnbounded(vmin) ? loopBox.min.y : vmin;
    vmax = IsUnbounded(vmax) ? loopBox.max.y : vmax;
    // An end on no side would send the walk around for ever.
    if (from.side < 0 || from.side > 3 || to.side < 0 || to.side > 3) {
        return -1;
    }
    std::uint32_t index = startIndex;
    const UVFloatPair start{from.u, from.v};
    const UVFloatPair end{to.u, to.v};
    if (to.side == from.side) {
        return AppendSampledSegment(surface, start, end, parameters, seamIndices, band, pool, index);
    }
    UVFloatPair corner = CornerAfter(from.side, umin, umax, vmin, vmax);
    if (AppendSampledSegment(surface, start, corner, parameters, seamIndices, band, pool, index) != 0) {
        return -1;
    }
    // From side 0 to side 2 the path runs to (umax, vmin), then along side 1 to (umax, vmax), then
    // along side 2 to the end. The longest case, such as side 3 to side 2, passes three corners.
    for (int side = (from.side + 1) % 4;; side = (side + 1) % 4) {
        if (side == to.side) {
            return AppendSampledSegment(surface, corner, end, parameters, seamIndices, band, pool, index);
        }
        const UVFloatPair next = CornerAfter(side, umin, umax, vmin, vmax);
        if (AppendSampledSegment(surface, corner, next, parameters, seamIndices, band, pool, index) != 0) {
            return -1;
        }
        corner = next;
    }
}

namespace palvex::detail {

// Alternates boundary paths with polygon stretches until a band returns to its first leaving
// point. Take a face closed in u with one loop at v = 0 running towards umax and one at v = 1
// running back. The band climbs the right side from 0 to 1, follows the upper loop to umin,
// descends the left side and follows the lower loop to its start.
std::int32_t BuildSeamBands(RkSolidFaceTessDataLClosed& data, const std::vector<const RkArrayOfStripes*>& working,
                            const RkgArray<SeamPoint>& seamPoints, RkgArray<std::uint32_t>& seamIndices,
                            const Box2& loopBox, float umin, float umax, float vmin, float vmax,
                            const RkgSurface& surface, const RkGraphicParameters& parameters, RkPoolOfPoints& pool) {
    RkgArray<SeamPoint> paired;
    if (PairSeamPoints(seamPoints, umin, umax, vmin, vmax, paired) != 0) {
        return -1;
    }
    // Checked before any walk, because the lambdas below and StripeAt read these entries without
    // testing them.
    for (std::uint32_t k = 0; k < paired.size; ++k) {
        if (!Holds(working, RefOf(paired.data[k]))) {
            return -1;
        }
    }
    // Both records of a pair are marked together. Each round of the outer loop consumes at least
    // the pair it starts from, so the loop ends.
    std::vector<bool> used(paired.size, false);
    const auto indexOf = [&](const SeamPoint& p) {
        return StripeAt(working, RefOf(p)).pointIndices.data[p.entry];
    };
    const auto walk = [&](std::uint32_t e, RkStripe& band) {
        return AppendBoundaryWalk(surface, paired.data[e], paired.data[e + 1], umin, umax, vmin, vmax, parameters,
                                  seamIndices, loopBox, band, pool, indexOf(paired.data[e]));
    };
    for (;;) {
        std::uint32_t s = 0;
        while (s < paired.size && used[s]) {
            s += 2;
        }
        if (s >= paired.size) {
            return 0;
        }
        RkgCountedPtr<RkStripe> band(new RkStripe);
        bool complete = false;
        bool abandoned = false;
        if (walk(s, *band) != 0) {
            return -1;
        }
        used[s] = used[s + 1] = true;
        EntryRef start = RefOf(paired.data[s + 1]);
        while (!complete) {
            EntryRef next = start;
            std::int32_t match = -1;
            for (;;) {
                // Coming back to the entering entry means the polygon has no leaving entry to
                // continue from, so the band cannot be joined.
                if (!Advance(working, next) || next == start) {
                    return -1;
                }
                for (std::uint32_t e = 0; e < paired.size && match < 0; e += 2) {
                    if (RefOf(paired.data[e]) == next) {
                        match = static_cast<std::int32_t>(e);
                    }
                }
                // The leaving entry itself is not copied here; the boundary path or the closing
                // step that follows adds it.
                if (match >= 0) {
                    break;
                }
                const RkStripe& stripe = StripeAt(working, next);
                band->pointIndices.Append(stripe.pointIndices.data[next.entry]);
                band->uvs.Append(stripe.uvs.data[next.entry]);
            }
            const auto e = static_cast<std::uint32_t>(match);
            // Back at the first leaving point. Repeating the band's first pool index closes it
            // exactly, while the UV comes from the polygon entry.
            if (e == s) {
                band->pointIndices.Append(band->pointIndices.data[0]);
                band->uvs.Append(StripeAt(working, next).uvs.data[next.entry]);
                complete = true;
                break;
            }
            if (walk(e, *band) != 0) {
                return -1;
            }
            // This pair already belongs to a band, so the current one is given up. The pairs it
            // has marked stay used, and the search goes on with the next free one.
            if (used[e] || used[e + 1]) {
                complete = true;
                abandoned = true;
                break;
            }
            used[e] = used[e + 1] = true;
            start = RefOf(paired.data[e + 1]);
        }
        if (abandoned) {
            continue;
        }
        RkArrayOfStripes polygon;
        polygon.stripes.Append(band);
        std::uint8_t orientation = 2;
        if (ComputeLoopOrientation(&polygon, pool, &orientation, nullptr, nullptr) != 0) {
            continue;
        }
        // Polygons running with the surface joined by counter-clockwise paths should enclose their
        // area counter-clockwise; any other result means the pairing did not fit the loops.
        if (orientation != 1) {
            return -1;
        }
        const std::uint32_t at = data.closedLoopStripes.Append(polygon);
        data.outerPolygonIndices.Append(at);
    }
}

}  // namespace palvex::detail
