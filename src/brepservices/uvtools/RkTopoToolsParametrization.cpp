// The UV parametrisations of a context's surfaces: converted to their kinds'
// own parameters, or mapped onto the unit square, with the face domains and
// UV curves on them carried along so that every UV point keeps its 3D point.

#include <cstdint>
#include <vector>

#include "brepservices/uvtools/RkTopoTools.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgDistinctGeometries.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace {

using palvex::detail::NonNull;
using FaceList = RkgArray<RkgCountedPtr<RkFace>>;

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

// How the UV points of one surface move: scaled, then shifted.
struct UVMap {
    Point2 scale;
    Point2 shift;
};

bool IsStoredDomainUnset(const RkFace& face) {
    const Box2& stored = face.StoredUVDomain();
    return stored.min.x > stored.max.x;
}

Box2 MapBox(const Box2& box, const UVMap& map) {
    return Box2(Point2(box.min.x * map.scale.x + map.shift.x, box.min.y * map.scale.y + map.shift.y),
                Point2(box.max.x * map.scale.x + map.shift.x, box.max.y * map.scale.y + map.shift.y));
}

// Moves the UV curves of every loop on a mapped surface (mapOf gives null for
// the others). Each curve object is moved once, however many coedges hold
// it; a curve that coedges on differently mapped surfaces share is first
// split, the later holders taking copies, so that no curve is moved twice
// or moved for a surface it does not lie on.
template <typename MapOf>
std::int32_t MoveUVCurves(RkTopoContext& context, MapOf&& mapOf) {
    RkgArray<RkgCountedPtr<RkLoop>> loops;
    context.CollectLoops(loops, nullptr);
    RkMapPtrToPtr owner(10);  // curve -> the map it moves with (its surface)
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        const RkLoop& loop = NonNull(loops.data[i].GetPointer());
        const std::uintptr_t surface = Key(loop.GetSurface());
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            RkCoEdge& coedge = NonNull(loop.CoEdges().data[k].GetPointer());
            const RkgCurve* curve = coedge.CurveUV().GetPointer();
            if (curve == nullptr) {
                continue;
            }
            std::uintptr_t first = 0;
            if (!owner.Lookup(Key(curve), first)) {
                owner[Key(curve)] = surface;
            } else if (first != surface && (mapOf(loop.GetSurface()) != nullptr ||
                                            mapOf(reinterpret_cast<const RkgSurface*>(first)) != nullptr)) {
                RkgCountedPtr<RkgCurve> copy;
                const std::int32_t status = curve->Clone(copy);
                if (status != 0) {
                    return status;
                }
                coedge.SetCurveUV(copy.GetPointer());
                owner[Key(copy.GetPointer())] = surface;
            }
        }
    }
    RkMapPtrToPtr moved(10);
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        const RkLoop& loop = NonNull(loops.data[i].GetPointer());
        const UVMap* map = mapOf(loop.GetSurface());
        if (map == nullptr) {
            continue;
        }
        RkgAxis2Placement placement;
        placement.Initialize(Point3(map->shift.x, map->shift.y, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
        const Point3 scale(map->scale.x, map->scale.y, 1.0);
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            RkgCurve* curve = NonNull(loop.CoEdges().data[k].GetPointer()).CurveUV().GetPointer();
            std::uintptr_t done = 0;
            if (curve == nullptr || moved.Lookup(Key(curve), done)) {
                continue;
            }
            const std::int32_t status = curve->Transform(placement, &scale);
            if (status != 0) {
                return status;
            }
            moved[Key(curve)] = 1;
        }
    }
    return 0;
}

// The maps of the changed surfaces, by surface.
class SurfaceMaps {
public:
    void Add(const RkgSurface* surface, const UVMap& map) {
        index[Key(surface)] = maps.size();
        maps.push_back(map);
    }
    const UVMap* Find(const RkgSurface* surface) const {
        std::uintptr_t at = 0;
        return surface != nullptr && index.Lookup(Key(surface), at) ? &maps[at] : nullptr;
    }

private:
    RkMapPtrToPtr index{10};
    std::vector<UVMap> maps;
};

}  // namespace

std::int32_t RkTopoTools::ConvertUVParametrization(RkTopoContext& context, double tolerance) {
    FaceList faces;
    context.MapTopoItems(faces, nullptr, 1);
    SurfaceMaps maps;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace& face = NonNull(faces.data[i].GetPointer());
        RkgSurface* surface = face.Surface().GetPointer();
        if (surface == nullptr || !surface->IsOfType(RkgTypeParamSurface)) {
            continue;
        }
        const UVMap* map = maps.Find(surface);
        if (map == nullptr) {
            // Once per surface, however many faces lie on it; its status is
            // not an answer, the factors are.
            Point2 factors(1.0, 1.0);
            (void)surface->ConvertParametrization(tolerance, factors);
            if (factors.x == 1.0 && factors.y == 1.0) {
                continue;  // a later face on it asks again
            }
            maps.Add(surface, UVMap{factors, Point2(0, 0)});
            map = maps.Find(surface);
        }
        // An unset domain follows the surface's, which is converted already.
        if (!IsStoredDomainUnset(face)) {
            Box2 domain;
            face.GetUVDomain(domain);
            face.SetUVDomain(MapBox(domain, *map));  // as computed, never reordered
        }
    }
    return MoveUVCurves(context, [&maps](const RkgSurface* surface) { return maps.Find(surface); });
}

std::int32_t RkTopoTools::UnitizeUVDomains(RkTopoContext& context, const RkgArray<std::int32_t>* types) {
    FaceList faces;
    context.MapTopoItems(faces, nullptr, 1);
    // The type list is searched rather than turned into a table indexed by
    // type id, so that an id far from the surface ids costs nothing.
    const auto selected = [types](const RkgSurface& surface) {
        if (types == nullptr) {
            return true;
        }
        for (std::uint32_t k = 0; k < types->size; ++k) {
            if (types->data[k] >= 15001 && static_cast<std::uint32_t>(types->data[k]) == surface.GetType()) {
                return true;
            }
        }
        return false;
    };
    RkgArray<RkgCountedPtr<RkgSurface>> surfaces, distinct;
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkgSurface& surface = NonNull(NonNull(faces.data[i].GetPointer()).Surface().GetPointer());
        if (selected(surface)) {
            surfaces.Append(RkgCountedPtr<RkgSurface>(&surface));
        }
    }
    const std::int32_t status = CollectDistinctGeometries(surfaces, distinct);
    if (status != 0) {
        return status;
    }
    SurfaceMaps maps;
    for (std::uint32_t k = 0; k < distinct.size; ++k) {
        RkgSurface* surface = distinct.data[k].GetPointer();
        const Box2 domain = surface->GetDomain();
        const double du = domain.max.x - domain.min.x;
        const double dv = domain.max.y - domain.min.y;
        if (du == 0.0 || dv == 0.0 || surface->NormalizeDomain() != 0) {
            continue;
        }
        maps.Add(surface, UVMap{Point2(1.0 / du, 1.0 / dv), Point2(-domain.min.x / du, -domain.min.y / dv)});
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        NonNull(faces.data[i].GetPointer()).UpdateLoops();
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace& face = NonNull(faces.data[i].GetPointer());
        const UVMap* map = maps.Find(face.Surface().GetPointer());
        Box2 domain;
        face.GetUVDomain(domain);
        if (map == nullptr || domain.max.x < domain.min.x || domain.max.y < domain.min.y || IsStoredDomainUnset(face)) {
            continue;
        }
        face.SetUVDomain(MapBox(domain, *map));
    }
    return MoveUVCurves(context, [&maps](const RkgSurface* surface) { return maps.Find(surface); });
}
