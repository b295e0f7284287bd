// Point classification against one loop: the loop's UV polygon, made once by
// the sampling polygon builder, then a ray-crossing test per point.

#include "triangulation/stripes/ClassifyPointInLoop.h"

#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "triangulation/loops/IsPointInLoopPolygon.h"

namespace {

// In degrees, the unit in which the samplers read RkGraphicParameters::Angle.
constexpr double kCacheAngle = 30.0;

// A cache without result (or none at all) is built again.
bool CacheIsUsable(const RkGraphicParameters* cache) {
    return cache != nullptr && !cache->Results.IsNull() && cache->Results->Items.size > 0;
}

// The cache's face tessellation; null when its first result is another kind.
RkSolidFaceTessData* CachedFace(RkGraphicParameters& cache) {
    // Items.data[0] is read without a bounds check, so CacheIsUsable must have returned true for
    // this cache first.
    RkTessData* const item = cache.Results->Items.data[0].GetPointer();
    if (item == nullptr || !item->IsOfType(kRkSolidFaceTessDataType)) {
        return nullptr;
    }
    return static_cast<RkSolidFaceTessData*>(item);
}

// A new cache in the holder's place, then the loop's polygon into it. Null
// when the polygon cannot be made; the cache then stays, without result.
RkSolidFaceTessData* BuildCache(RkTopoContext& context, const RkgSurface* surface, const Box2& uvBox, RkLoop& loop,
                                double chordHeight, RkGraphicParameters*& holder) {
    // The holder is nulled between delete and new, so that an allocation that throws leaves the
    // caller a null pointer instead of one to a deleted cache.
    delete holder;
    holder = nullptr;
    holder = new RkGraphicParameters;
    RkGraphicParameters& cache = *holder;
    cache.ChordHeight = chordHeight;
    cache.Angle = kCacheAngle;
    cache.ExtraBandsFirst = 0;
    cache.ExtraBandsSecond = 0;

    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData(pool.GetPointer(), 1, 0xFFFF, 0xFFFF));
    face->outerLoopIndex = 0;

    // Defaults go in only when the context has no parameters yet, so values already set are kept.
    // This must come before the two getters below.
    if (!context.AreParametersSet()) {
        context.SetDefaultParameters();
    }
    SetTessSmallestThickness(context.GetSmallestFaceThickness());
    SetTessGranularity(context.GetGranularity());

    RkgCountedPtr<RkEdgeTessellationMap> edgeMap(new RkEdgeTessellationMap);
    edgeMap->CreateMaps();
    cache.EdgeMap = edgeMap;

    RkArrayOfStripes polygon;
    // The value 2 means that no orientation was reported. If GetUVPolygon changes it, the new
    // value is written to the loop, so building a cache can modify the loop.
    std::int8_t orientation = 2;
    if (loop.GetUVPolygon(&context, surface, 0, uvBox, pool.GetPointer(), &cache, true, &polygon, orientation,
                          nullptr, nullptr) != 0) {
        return nullptr;
    }
    if (orientation != 2) {
        loop.SetOrientationWithSurface(static_cast<std::uint8_t>(orientation));
    }
    // One stripe and one flag go in together, both at index 0, which is the outerLoopIndex set
    // above and the loop index ClassifyPointInLoop asks for.
    face->loopStripes.Append(polygon);
    face->loopFlags.Append(1);
    RkArrayOfTessData& results = *cache.Results;
    // Filled only after the polygon has succeeded: the early return above must leave nothing here
    // that CacheIsUsable would accept.
    results.Items.Clear();
    results.Items.Append(RkgCountedPtr<RkTessData>(face.GetPointer()));
    results.SetPoolOfPoints(pool.GetPointer());
    // The raw pointer outlives the local counted pointer because the cache's results now hold the
    // face too. It must not be used once the cache is deleted.
    return face.GetPointer();
}

}  // namespace

std::int32_t ClassifyPointInLoop(RkTopoContext* context, const RkgSurface* surface, const Box2* uvBox, RkLoop* loop,
                                 double chordHeight, RkGraphicParameters** holder, const Point2* uv,
                                 std::uint8_t& inside) {
    inside = 0;
    if (holder == nullptr || uv == nullptr) {
        return -1;
    }
    RkSolidFaceTessData* face = nullptr;
    // A usable cache whose first result is another kind is not rebuilt: CachedFace gives null, and
    // calls return -1 until the caller replaces the cache.
    if (CacheIsUsable(*holder)) {
        face = CachedFace(**holder);
    } else {
        if (context == nullptr || surface == nullptr || uvBox == nullptr || loop == nullptr) {
            return -1;
        }
        face = BuildCache(*context, surface, *uvBox, *loop, chordHeight, *holder);
    }
    if (face == nullptr) {
        return -1;
    }
    inside = IsPointInLoopPolygon(*face, 0, *uv) != 0 ? 1 : 0;
    return 0;
}

std::uint8_t IsPointInLoop(RkTopoContext* context, const RkgSurface* surface, const Box2* uvBox, RkLoop* loop,
                           double chordHeight, RkGraphicParameters** holder, const Point2* uv) {
    std::uint8_t inside = 0;
    if (ClassifyPointInLoop(context, surface, uvBox, loop, chordHeight, holder, uv, inside) != 0) {
        return 0;
    }
    return inside;
}
