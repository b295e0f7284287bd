/*
 * Picks, by surface kind, how the inside of a face gets its fill points, and sets the grid counts
 * on the face data. BuildFillStripes settles planes, cones and cylinders with few loops at once.
 * For the rest it derives UV boxes from the loop stripes with ComputeStripeUVBoxes, so those
 * stripes must be in place first, and hands each non-empty box to the filler for its kind.
 * FillIsoLines gathers its counts in a RunningCounts that lives across the boxes, and these become
 * grid counts only after the last box.
 */
#include "triangulation/fill/BuildFillStripes.h"

#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/fill/FillAdaptiveGrid.h"
#include "triangulation/fill/FillBlendSections.h"
#include "triangulation/fill/FillGrids.h"
#include "triangulation/fill/IsoLineFill.h"
#include "triangulation/stripes/PolylineSamplers.h"

namespace {

constexpr std::uint32_t kAdaptiveBlendSections = 0x10;
// A cylinder with at most this many loop arrays is handled like a cone: counts only, no fill
// stripes.
constexpr std::uint32_t kMaxConeLikeLoops = 100;
constexpr double kDomainSlack = 1e-6;
constexpr double kTinyDiagonal = 1e-12;

// Every entry but each stripe's last; false at an entry that is not finite.
bool AddLoopEntries(Box2& box, const RkArrayOfStripes& loop) {
    // Writing i + 1 < size also keeps an empty stripe out, where size - 1 would wrap. On false the
    // box holds only part of the loop, and the callers drop it.
    for (std::uint32_t s = 0; s < loop.stripes.size; ++s) {
        const RkStripe& stripe = *loop.stripes.data[s];
        for (std::uint32_t i = 0; i + 1 < stripe.uvs.size; ++i) {
            const UVFloatPair& uv = stripe.uvs.data[i];
            if (!std::isfinite(uv.u) || !std::isfinite(uv.v)) {
                return false;
            }
            Box2AddPoint(box, Point2(uv.u, uv.v), true);
        }
    }
    return true;
}

// Only sides that stick out by more than the slack move. With a domain from 0 to 1, a side at
// -0.01 becomes 0 while one at -1e-7 stays.
void MoveOntoDomain(Box2& box, const Box2& domain) {
    if (box.min.x < domain.min.x - kDomainSlack) {
        box.min.x = domain.min.x;
    }
    if (box.max.x > domain.max.x + kDomainSlack) {
        box.max.x = domain.max.x;
    }
    if (box.min.y < domain.min.y - kDomainSlack) {
        box.min.y = domain.min.y;
    }
    if (box.max.y > domain.max.y + kDomainSlack) {
        box.max.y = domain.max.y;
    }
}

// The direction that is not turning gets 1. Without a swap a turning count of 1000 gives 1000 for
// u and 1 for v, with a swap 1 and 1000.
void SetCounts(RkSolidFaceTessData& tessData, bool swapped, std::uint16_t turning) {
    tessData.gridCountU = swapped ? 1 : turning;
    tessData.gridCountV = swapped ? turning : 1;
}

// A 16-bit count read back as a signed value, as the counts are kept.
std::uint32_t SignedShort(std::uint32_t m) {
    // Counts up to 32767 come back unchanged. 40000 becomes -25536 and is returned as 4294941760,
    // so the result is not always the smaller number.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(m)));
}

// The run counts are not reset between boxes, and each box adds their present value to the totals.
// If nU is 5 and then 4, runU goes 5, 9 and totalU ends at 14.
struct RunningCounts {
    std::uint32_t runU = 0;
    std::uint32_t runV = 0;
    std::uint32_t totalU = 0;
    std::uint32_t totalV = 0;
};

// Iso-lines at the densest probe's parameters, mapped onto the box so the
// first and last lie on its sides; each line without its two end samples.
std::int32_t FillIsoLines(const RkgSurface& surface, const Box2& box, const RkGraphicParameters& parameters,
                          RkSolidFaceTessData& tessData, RunningCounts& counts) {
    // Both lists are references into the scratch, and the loop below reads them between calls of
    // AppendIsoLineStripe, so that call must leave doubles3 and doubles4 alone.
    RkTessAlloc& scratch = palvex::detail::SamplerScratch();
    RkgArray<double>& listU = scratch.doubles3;
    RkgArray<double>& listV = scratch.doubles4;
    std::uint32_t nU = 0;
    std::uint32_t nV = 0;
    if (const std::int32_t status = ChooseIsoParameters(surface, box, parameters, nU, nV, listU, listV);
        status != 0) {
        return status;
    }
    const double du = box.max.x - box.min.x;
    const double dv = box.max.y - box.min.y;
    // A box that is practically a point gets no lines. The counts from earlier boxes are still
    // added to the totals at the end.
    if (std::sqrt(du * du + dv * dv) < kTinyDiagonal) {
        nU = 0;
        nV = 0;
    }
    counts.runU += nU;
    counts.runV += nV;
    // Lines run in one direction only: constant u when u needs strictly more of them, constant v
    // otherwise, ties included.
    const bool alongU = nU > nV;
    const RkgArray<double>& list = alongU ? listU : listV;
    // The list holds the densest probe's parameters, one per sample.
    const std::uint32_t wanted = alongU ? nU : nV;
    // The smaller of the two keeps the reads of list.data below within its size.
    const std::uint32_t lines = wanted < list.size ? wanted : list.size;
    const double lo = alongU ? box.min.x : box.min.y;
    const double hi = alongU ? box.max.x : box.max.y;
    const double first = lines != 0 ? list.data[0] : 0.0;
    const double width = lines != 0 ? list.data[lines - 1] - first : 0.0;
    for (std::uint32_t i = 0; i < lines; ++i) {
        // The list is stretched to fit the box: entries 0.2, 0.5, 0.8 give t = 0, 0.5, 1, hence 0,
        // 5, 10 on a box side from 0 to 10. With a single line the width is 0 and t stays 0, which
        // puts it on the low side instead of dividing by zero.
        const double t = width != 0.0 ? (list.data[i] - first) / width : 0.0;
        const double c = (1.0 - t) * lo + t * hi;
        const Point2 start = alongU ? Point2(c, box.min.y) : Point2(box.min.x, c);
        const Point2 end = alongU ? Point2(c, box.max.y) : Point2(box.max.x, c);
        RkArrayOfStripes array;
        if (const std::int32_t status =
                AppendIsoLineStripe(tessData, surface, start, end, parameters, array, true);
            status != 0) {
            return status;
        }
        if (array.stripes.size == 0) {
            continue;
        }
        // The longest line so far sets the count of the other direction, measured on the last
        // stripe the sampler added.
        const std::uint32_t m = array.stripes.data[array.stripes.size - 1]->pointIndices.size;
        std::uint32_t& across = alongU ? counts.runV : counts.runU;
        if (m > across) {
            across = SignedShort(m);
        }
        tessData.fillStripes.Append(array);
    }
    counts.totalU += counts.runU;
    counts.totalV += counts.runV;
    return 0;
}

}  // namespace

std::int32_t ComputeStripeUVBoxes(RkSolidFaceTessData& tessData, const RkgSurface& surface, RkgArray<Box2>& boxes) {
    boxes.size = 0;
    RkgArray<RkArrayOfStripes>& loops = tessData.GetLoopStripes();
    // A face not closed in one direction always yields one box, even without loop entries, so
    // callers have to test for an empty box themselves.
    if (!tessData.IsOfType(kRkSolidFaceTessDataLClosedType)) {
        Box2 box;
        for (std::uint32_t l = 0; l < loops.size; ++l) {
            if (!AddLoopEntries(box, loops.data[l])) {
                return -1;
            }
        }
        boxes.Append(box);
        return 0;
    }
    RkgArray<std::uint32_t> outer;
    tessData.GetOuterLoopIndices(outer);
    Box2 domain;
    surface.GetUVDomain(domain);
    for (std::uint32_t i = 0; i < outer.size; ++i) {
        // The index comes from the face data and is checked before it is used. Boxes of earlier
        // polygons stay in the array on this failure.
        if (outer.data[i] >= loops.size) {
            return -1;
        }
        Box2 box;
        if (!AddLoopEntries(box, loops.data[outer.data[i]])) {
            return -1;
        }
        MoveOntoDomain(box, domain);
        boxes.Append(box);
    }
    return 0;
}

std::int32_t BuildFillStripes(const RkgSurface& surface, const RkGraphicParameters& parameters,
                              RkSolidFaceTessData* tessData) {
    // Tested before the null check, so a plane succeeds even without face data.
    if (surface.IsOfType(RkgTypePlane)) {
        return 0;
    }
    if (tessData == nullptr) {
        return -1;
    }
    const bool swapped = surface.IsUVSwapped();
    const bool cylinder = surface.IsOfType(RkgTypeCylinder);
    if (surface.IsOfType(RkgTypeCone) || (cylinder && tessData->GetLoopStripes().size <= kMaxConeLikeLoops)) {
        SetCounts(*tessData, swapped, 1000);
        return 0;
    }
    if (cylinder) {
        // Placed before the boxes are filled, so FillCylinderGrid starts from these counts and may
        // replace them.
        SetCounts(*tessData, swapped, 65535);
    }
    RkgArray<Box2> boxes;
    if (const std::int32_t status = ComputeStripeUVBoxes(*tessData, surface, boxes); status != 0) {
        return status;
    }
    const bool blend = IsBlendAlongSpine(surface);
    RunningCounts counts;
    for (std::uint32_t b = 0; b < boxes.size; ++b) {
        const Box2& box = boxes.data[b];
        // A box without entries has no interior to fill.
        if (box.min.x > box.max.x || box.min.y > box.max.y) {
            continue;
        }
        std::int32_t status = 0;
        if (blend) {
            status = (parameters.Options & kAdaptiveBlendSections) != 0
                         ? FillBlendSectionsAdaptive(surface, box, parameters, *tessData)
                         : FillBlendSections(surface, box, parameters, *tessData);
        } else if (cylinder) {
            status = FillCylinderGrid(surface, Interval(box.min.x, box.max.x), Interval(box.min.y, box.max.y),
                                      parameters, *tessData);
            // 1001 is the sum of the pair 1000 and 1 that SetCounts gives a cone. Once the
            // cylinder fill leaves that sum, the remaining boxes are skipped.
            if (status == 0 && tessData->gridCountU + tessData->gridCountV == 1001) {
                return 0;
            }
        } else if (surface.IsOfType(RkgTypeTorus)) {
            // Each box's counts replace the u count and add to the v count.
            const std::uint8_t addToU = 0;
            status = FillTorusGrid(surface, box, &addToU, parameters, *tessData);
        } else if (surface.IsOfType(RkgTypeSphere)) {
            status = FillSphereGrid(surface, box, parameters, *tessData);
        } else if (box.max.x > box.min.x && box.max.y > box.min.y) {
            // Every other kind (B-spline and NURBS patches, revolutions,
            // extrusions, offsets, ...): lines placed by the surface's
            // bending in each direction, each cell within the chord height.
            status = FillAdaptiveGrid(surface, box, parameters, *tessData);
        } else {
            // Only a box with no width or no height gets here, since PlaceAdaptiveGrid refuses
            // such a box with -1.
            status = FillIsoLines(surface, box, parameters, *tessData, counts);
        }
        if (status != 0) {
            return status;
        }
    }
    // A count some filler has already set is kept. Otherwise the total less 2 is used, so a totalU
    // of 12 gives 10.
    if (tessData->gridCountU == 0) {
        tessData->gridCountU = static_cast<std::uint16_t>(counts.totalU - 2);
    }
    if (tessData->gridCountV == 0) {
        tessData->gridCountV = static_cast<std::uint16_t>(counts.totalV - 2);
    }
    return 0;
}

std::int32_t BuildFillStripesForFace(RkSolidFaceTessData& tessData, const RkgSurface& surface,
                                     const RkGraphicParameters& parameters) {
    return BuildFillStripes(surface, parameters, &tessData);
}
