/*
 * Turns a face into polygons ready for triangulation, according to whether its surface closes in u
 * or v and whether a loop reaches the seam. A face open in both directions goes through plain loop
 * sampling. Otherwise each loop is sampled into a polygon; loops that cross the seam are rebuilt
 * by BuildClosedFacePolygons, and loops that miss it either become holes in the domain rectangle
 * or stay ordinary polygons. Vectors parallel to the loops carry the state between these steps.
 * Outside the rectangle case, the outer loop index is settled last, because finding it needs the
 * finished polygons.
 */
#include "triangulation/closed/TessellateClosedFace.h"

#include <algorithm>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "base/RkTypeIds.h"
#include "triangulation/closed/ClosedFacePolygons.h"
#include "triangulation/closed/SeamBands.h"
#include "triangulation/face/IsSurfaceClosedOnBox.h"
#include "triangulation/loops/BuildFaceLoopStripes.h"
#include "triangulation/loops/CloseLoopPolygonGaps.h"

namespace {

// The tessellation data stores loop indices unsigned and uses this for none, while the face uses a
// negative number; the two helpers below convert between them.
constexpr std::uint16_t kNoLoop = 0xFFFF;

std::uint16_t FaceDataIndex(std::int16_t faceIndex) {
    return faceIndex < 0 ? kNoLoop : static_cast<std::uint16_t>(faceIndex);
}

std::int16_t FaceIndexOf(std::uint16_t dataIndex) { return static_cast<std::int16_t>(dataIndex); }

// Connexes is called for its effect only, its result being dropped. It has to run before the face
// or one of its loops is changed, as each caller here does.
void BringIn(RkBrepData* data) {
    if (data != nullptr) {
        (void)data->Connexes();
    }
}

// The face's outer loop index once its data holds polygons: the data finds
// it when the face does not know it, and the two agree afterwards. status
// is ComputeOuterLoop's (0 when the face knew its index).
std::int32_t SettleOuterLoop(RkFace& face, RkSolidFaceTessData& tessData, RkBrepData* data, bool& found) {
    std::int32_t status = 0;
    if (face.GetOuterLoopIndex() < 0) {
        status = tessData.ComputeOuterLoop();
        if (status == 0 && tessData.outerLoopIndex != kNoLoop) {
            BringIn(data);
            face.SetOuterLoopIndex(FaceIndexOf(tessData.outerLoopIndex));
        }
    }
    // Read again, since the branch above may just have set it. When the face has an index it wins,
    // and the data's copy is overwritten with it.
    found = face.GetOuterLoopIndex() >= 0;
    if (found) {
        tessData.outerLoopIndex = FaceDataIndex(face.GetOuterLoopIndex());
    }
    return status;
}

bool IsSphere(const RkgSurface& surface) { return surface.IsOfType(RkgTypeSphere); }

// Spheres, tori, surfaces of revolution other than cylinders and cones, and
// B-spline surfaces can be closed without a seam any loop reaches: their
// domain rectangle may bound the face.
bool MayTakeTheDomainBoundary(const RkgSurface& surface) {
    if (surface.IsOfType(RkgTypeSphere) || surface.IsOfType(RkgTypeTorus) ||
        surface.IsOfType(RkgTypeBSplineSurface)) {
        return true;
    }
    return surface.IsOfType(RkgTypeSurfOfRevolution) && !surface.IsOfType(RkgTypeCylinder) &&
           !surface.IsOfType(RkgTypeCone);
}

// A loop that only runs back and forth along seam edges: every edge it uses
// is used exactly twice. Three uses of one edge and one of another do not
// pass, although their count of repeats matches.
bool UsesEachEdgeTwice(const RkLoop& loop) {
    std::vector<const RkEdge*> edges;
    const RkLoop::CoEdgeList& coedges = loop.CoEdges();
    for (std::uint32_t k = 0; k < coedges.size; ++k) {
        const RkCoEdge* const coedge = coedges.data[k].GetPointer();
        if (coedge == nullptr) {
            RaiseStrongAssert();
        }
        edges.push_back(coedge->Edge().GetPointer());
    }
    // An empty loop would otherwise pass, having no edge that breaks the rule, and an odd number
    // of uses cannot split into pairs.
    if (edges.empty() || edges.size() % 2 != 0) {
        return false;
    }
    // Sorting by address has no geometric meaning; it only brings equal edges together so that
    // runs can be counted. A, B, A, B gives two runs of 2 and passes; A, A, A, B gives a run of 3
    // and fails.
    std::sort(edges.begin(), edges.end());
    std::size_t k = 0;
    while (k < edges.size()) {
        std::size_t run = 1;
        while (k + run < edges.size() && edges[k + run] == edges[k]) {
            ++run;
        }
        if (run != 2) {
            return false;
        }
        k += run;
    }
    return true;
}

// Any orientation other than 1 becomes 0, so the flags stored in loopFlags are strictly 0 or 1.
std::uint8_t RunsWithSurface(const RkLoop& loop) { return loop.GetOrientationWithSurface() == 1 ? 1 : 0; }

const RkLoop& LoopAt(const RkFace& face, std::uint32_t i) {
    const RkLoop* const loop = face.Loops().data[i].GetPointer();
    if (loop == nullptr) {
        RaiseStrongAssert();
    }
    return *loop;
}

// Neither direction closed: the loop polygons by sampling, then the outer
// loop. Without B-rep data the face still takes the index found.
std::int32_t TessellateOpenFace(RkFace& face, RkTopoContext& context, RkShell* shell, std::int32_t faceIndex,
                                RkPoolOfPoints& pool, RkGraphicParameters& parameters,
                                RkgCountedPtr<RkSolidFaceTessData>& out, RkBrepData* data) {
    // The sampling path asks B-rep data for its connexes; a face without
    // one has nothing swapped out.
    RkgCountedPtr<RkBrepData> standIn;
    if (data == nullptr) {
        standIn = RkgCountedPtr<RkBrepData>(new RkBrepData);
    }
    const std::int32_t status = BuildFaceLoopStripes(face, context, shell, static_cast<std::uint32_t>(faceIndex),
                                                     pool, parameters, out, data != nullptr ? *data : *standIn);
    if (status != 0) {
        return status;
    }
    // A zero status alone is not enough: the settling below dereferences out.
    if (!out) {
        return -1;
    }
    bool found = false;
    (void)SettleOuterLoop(face, *out, data, found);
    // B-rep data given: the face keeps "unknown" as the data found it.
    return found || data != nullptr ? 0 : -1;
}

}  // namespace

// Sums the shoelace terms over all stripes as one closed polygon and compares its sense with the
// loop's. The unit square (0,0), (1,0), (1,1), (0,1) gives a doubled area of 2, so it is no hole
// when it runs with the surface and a hole when it runs against it.
bool LoopPolygonRunsAsHole(const RkArrayOfStripes& polygon, std::uint8_t runsWithSurface) {
    const RkgArray<RkgCountedPtr<RkStripe>>& stripes = polygon.stripes;
    bool started = false;
    UVFloatPair previous;
    // Finds the last UV of the polygon, skipping empty stripes, so that the first term added below
    // is the one closing the polygon from its end to its start.
    for (std::uint32_t s = stripes.size; s-- > 0;) {
        const RkStripe* const stripe = stripes.data[s].GetPointer();
        if (stripe != nullptr && stripe->uvs.size != 0) {
            previous = stripe->uvs.data[stripe->uvs.size - 1];
            started = true;
            break;
        }
    }
    double doubledArea = 0.0;
    const auto cross = [](const UVFloatPair& a, const UVFloatPair& b) {
        // The first factor of each product is widened so that the products and their difference
        // are formed in double, not float.
        return static_cast<double>(a.u) * b.v - static_cast<double>(a.v) * b.u;
    };
    for (std::uint32_t s = 0; started && s < stripes.size; ++s) {
        const RkStripe* const stripe = stripes.data[s].GetPointer();
        if (stripe == nullptr || stripe->uvs.size == 0) {
            continue;
        }
        const RkgArray<UVFloatPair>& uvs = stripe->uvs;
        // Joins this stripe to the one before. Where stripes repeat their common point the term is
        // zero, so shared ends do not disturb the sum.
        doubledArea += cross(previous, uvs.data[0]);
        for (std::uint32_t k = 0; k + 1 < uvs.size; ++k) {
            doubledArea += cross(uvs.data[k], uvs.data[k + 1]);
        }
        previous = uvs.data[uvs.size - 1];
    }
    // Zero area counts as counter-clockwise. A polygon that encloses nothing is therefore a hole
    // only when its loop runs against the surface.
    const bool counterClockwise = doubledArea >= 0.0;
    return runsWithSurface != 0 ? !counterClockwise : counterClockwise;
}

std::int32_t AddDomainBoundaryPolygon(RkSolidFaceTessDataLClosed& data,
                                      const std::vector<RkArrayOfStripes>& loopPolygons, const RkFace& face,
                                      const RkGraphicParameters& parameters) {
    RkPoolOfPoints* const pool = data.pool.GetPointer();
    const RkgSurface* const surface = face.Surface().GetPointer();
    if (pool == nullptr || surface == nullptr) {
        return -1;
    }
    Box2 domain;
    face.GetUVDomain(domain);
    const float u0 = static_cast<float>(domain.min.x);
    const float v0 = static_cast<float>(domain.min.y);
    const float u1 = static_cast<float>(domain.max.x);
    const float v1 = static_cast<float>(domain.max.y);
    // Counter-clockwise from (u0, v0), with the first corner repeated so that the fourth segment
    // leads back to the start.
    const UVFloatPair corners[5] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
    RkgCountedPtr<RkStripe> boundary(new RkStripe);
    // Kept across all four sides: where opposite sides are the same curve in space, the later one
    // finds the earlier one's points and the seam shares them.
    RkgArray<std::uint32_t> seamIndices;
    // No index for the very first sample; after that the value carries the end of each side into
    // the start of the next.
    std::uint32_t index = 0xFFFFFFFFu;
    for (int side = 0; side < 4; ++side) {
        if (AppendSampledSegment(*surface, corners[side], corners[side + 1], parameters, seamIndices, *boundary,
                                 *pool, index) != 0) {
            return -1;
        }
    }
    RkArrayOfStripes polygon;
    polygon.stripes.Append(boundary);
    // Only the rectangle is listed as outer. The loop polygons follow it in closedLoopStripes
    // unlisted, which leaves them as holes. Nothing is stored if a side fails before this.
    data.outerPolygonIndices.Append(data.closedLoopStripes.Append(polygon));
    for (const RkArrayOfStripes& loopPolygon : loopPolygons) {
        data.closedLoopStripes.Append(loopPolygon);
    }
    return 0;
}

std::int32_t TessellateClosedFace(RkFace& face, RkTopoContext& context, RkShell* shell, std::int32_t faceIndex,
                                  RkPoolOfPoints& pool, RkGraphicParameters& parameters,
                                  RkgCountedPtr<RkSolidFaceTessData>& out, RkBrepData* data) {
    RkgSurface* const surface = face.Surface().GetPointer();
    if (surface == nullptr) {
        return -1;
    }
    Box2 domain;
    face.GetUVDomain(domain);
    const double contextTolerance = context.GetTolerance();
    // The larger tolerance serves gap closing and the rebuilding at the seam; the closedness test
    // below uses the context's alone.
    const double tolerance = std::max(face.GetTolerance(), contextTolerance);
    const std::uint8_t closedU = IsSurfaceClosedOnBox(*surface, domain, 1, contextTolerance);
    const std::uint8_t closedV = IsSurfaceClosedOnBox(*surface, domain, 0, contextTolerance);
    if (closedU == 0 && closedV == 0) {
        return TessellateOpenFace(face, context, shell, faceIndex, pool, parameters, out, data);
    }

    // One entry per loop while the polygons are made.
    const std::uint32_t n = face.Loops().size;
    // These vectors, the flags and singular share one index per loop, and anything removed from
    // one must be removed from all of them.
    std::vector<RkArrayOfStripes> firstPolygons(n);
    std::vector<RkArrayOfStripes> secondPolygons(n);
    std::vector<std::uint8_t> seamLoopFlags(n, 0);
    std::vector<bool> singular(n, false);
    std::uint32_t singularCount = 0;
    bool allLoops = false;
    std::int32_t outerLoop = -1;
    bool reachesSeam = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        RkLoop* const loop = face.Loops().data[i].GetPointer();
        if (loop == nullptr) {
            RaiseStrongAssert();
        }
        if (!allLoops && loop->IsSingular()) {
            singular[i] = true;
            // This count is reached only if every loop took this branch, so no loop has been
            // sampled yet and starting over cannot sample one twice.
            if (++singularCount == n) {
                // Nothing but singular loops: they are the face's polygons.
                std::fill(singular.begin(), singular.end(), false);
                singularCount = 0;
                allLoops = true;
                // The loop's increment wraps this to 0, which unsigned arithmetic defines.
                // allLoops is set by now, so singular loops are sampled on the second pass and the
                // restart happens only once.
                i = static_cast<std::uint32_t>(-1);
            }
            continue;
        }
        // This loop gets no polygon of its own. Its index is kept because it decides below how the
        // face is bounded.
        if (loop->IsOfType(kRkOuterLoopType)) {
            outerLoop = static_cast<std::int32_t>(i);
            continue;
        }
        // 2 means that sampling determined no orientation, and the loop then keeps the one it has.
        // A determined orientation is stored before the status is checked, so it remains even when
        // sampling fails.
        std::int8_t orientation = 2;
        const std::int32_t status =
            loop->GetTessellationUV(&context, surface, faceIndex, domain, &pool, &parameters, &firstPolygons[i],
                                    &secondPolygons[i], seamLoopFlags[i], orientation);
        if (orientation != 2) {
            BringIn(data);
            loop->SetOrientationWithSurface(static_cast<std::uint8_t>(orientation));
        }
        if (status != 0) {
            return status;
        }
        if (seamLoopFlags[i] != 0) {
            reachesSeam = true;
        }
    }

    // The polygons in loop order without the domain outer loop's entry,
    // wherever that loop stands; loopOf names each one's loop.
    std::vector<std::uint32_t> loopOf;
    // With three loops and the domain outer loop at 0, loopOf becomes {1, 2}, so polygon 0 belongs
    // to loop 1. Later lookups of a loop must go through it.
    for (std::uint32_t i = 0; i < n; ++i) {
        if (static_cast<std::int32_t>(i) != outerLoop) {
            loopOf.push_back(i);
        }
    }
    if (outerLoop >= 0) {
        const auto at = static_cast<std::ptrdiff_t>(outerLoop);
        firstPolygons.erase(firstPolygons.begin() + at);
        secondPolygons.erase(secondPolygons.begin() + at);
        seamLoopFlags.erase(seamLoopFlags.begin() + at);
        singular.erase(singular.begin() + at);
    }
    const std::uint32_t polygonCount = static_cast<std::uint32_t>(firstPolygons.size());

    RkSolidFaceTessDataLClosed* closedData = nullptr;
    if (!reachesSeam) {
        bool allHoles = false;
        if (singularCount < polygonCount && MayTakeTheDomainBoundary(*surface)) {
            std::uint32_t notHoles = 0;
            // Meaningful only when notHoles is exactly 1, the one case in which it is read.
            std::uint32_t notHole = 0;
            for (std::uint32_t j = 0; j < polygonCount; ++j) {
                if (singular[j] || firstPolygons[j].stripes.size == 0) {
                    continue;
                }
                if (!LoopPolygonRunsAsHole(firstPolygons[j], RunsWithSurface(LoopAt(face, loopOf[j])))) {
                    ++notHoles;
                    notHole = j;
                }
            }
            // If every polygon is a hole, only the domain rectangle can bound the face. On a
            // sphere one exception is allowed: a loop that uses each edge twice runs back along
            // itself and bounds no region.
            allHoles = notHoles == 0 ||
                       (notHoles == 1 && IsSphere(*surface) && UsesEachEdgeTwice(LoopAt(face, loopOf[notHole])));
        }
        if (allHoles) {
            closedData = new RkSolidFaceTessDataLClosed(&pool, 1, kNoLoop, kNoLoop);
            // out takes ownership here; closedData remains a plain pointer to the same object,
            // used for the members of the closed type.
            out = closedData;
            closedData->faceDomain = domain;
            if (outerLoop < 0) {
                // Taken before the boundary loop is added, because the old count serves as the new
                // loop's index: with 2 loops it is 2.
                const std::uint32_t m = face.Loops().size;
                BringIn(data);
                const std::int32_t status = face.AddSurfaceBoundaryLoop();
                if (status != 0) {
                    return status;
                }
                face.SetOuterLoopIndex(static_cast<std::int16_t>(m));
                closedData->outerLoopIndex = static_cast<std::uint16_t>(m);
            } else {
                closedData->outerLoopIndex = static_cast<std::uint16_t>(outerLoop);
            }
            // The skipped singular loops have no polygon: an empty one listed
            // would make the data's loops invalid, and the face would never be
            // triangulated.
            std::vector<RkArrayOfStripes> polygons;
            for (std::uint32_t k = 0; k < polygonCount; ++k) {
                if (firstPolygons[k].stripes.size == 0) {
                    continue;
                }
                // Polygon and flag are appended together so that both lists keep the same index;
                // the local copy goes on to be listed behind the rectangle.
                closedData->loopStripes.Append(firstPolygons[k]);
                closedData->loopFlags.Append(RunsWithSurface(LoopAt(face, loopOf[k])));
                polygons.push_back(firstPolygons[k]);
            }
            return AddDomainBoundaryPolygon(*closedData, polygons, face, parameters);
        }
        // Emptying this makes the test in the shared loop below fail, so loopStripesAlt is filled
        // only for faces whose loops reach the seam.
        secondPolygons.clear();
        out = new RkSolidFaceTessData(&pool, 1, kNoLoop, kNoLoop);
        out->faceDomain = domain;
        // Gaps are closed here because this path does not go through BuildClosedFacePolygons,
        // which closes them itself. The result is ignored, so a polygon whose gaps stay open is
        // still listed.
        for (RkArrayOfStripes& polygon : firstPolygons) {
            if (polygon.stripes.size != 0) {
                (void)CloseLoopPolygonGaps(polygon, face, parameters, tolerance, pool);
            }
        }
    } else {
        closedData = new RkSolidFaceTessDataLClosed(&pool, 1, kNoLoop, kNoLoop);
        out = closedData;
        closedData->faceDomain = domain;
        // The domain outer loop stands for a face no loop bounds; a loop
        // crossing the seam contradicts it.
        if (outerLoop >= 0) {
            return -1;
        }
    }

    RkSolidFaceTessData& tessData = *out;
    // Flags of the loops that became polygons, in loopStripes' order.
    RkgArray<std::uint8_t> listedSeamFlags;
    for (std::uint32_t k = 0; k < polygonCount; ++k) {
        if (firstPolygons[k].stripes.size == 0) {
            continue;
        }
        tessData.loopStripes.Append(firstPolygons[k]);
        tessData.loopFlags.Append(RunsWithSurface(LoopAt(face, loopOf[k])));
        if (!secondPolygons.empty()) {
            tessData.loopStripesAlt.Append(secondPolygons[k]);
        }
        listedSeamFlags.Append(seamLoopFlags[k]);
    }
    if (reachesSeam) {
        // Runs after the lists are filled, since it reads loopStripes and loopFlags and expects
        // the flags in the same order.
        const std::int32_t status = BuildClosedFacePolygons(*closedData, face, domain, closedU, closedV, parameters,
                                                            tolerance, listedSeamFlags);
        if (status != 0) {
            return status;
        }
    }
    // found is not looked at: a face whose outer loop stays unknown still succeeds as long as the
    // search itself reports 0.
    bool found = false;
    return SettleOuterLoop(face, tessData, data, found);
}
