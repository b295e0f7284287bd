// Sorting, listing, box and tessellation passes of geometric sets.

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkGroupTessellation.h"
#include "geometry/RkPolyBrepModel.h"
#include "model/RkGeometricSet.h"
#include "base/util/RkWalkDepth.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using ItemArray = RkgArray<ItemPtr>;

bool IsSurfaceModel(RkRepresentationItem& item) {
    return item.IsOfType(kRkBrepModelType) && static_cast<RkBrepModel&>(item).IsSurface();
}

void AppendAbsent(ItemArray& out, const RkGeometricSet::MemberList& members, bool skipSets) {
    for (std::uint32_t i = 0; i < members.size; ++i) {
        const ItemPtr& member = members[static_cast<std::int32_t>(i)];
        if (skipSets && member.Get()->IsOfType(kRkGeometricSetType)) {
            continue;
        }
        if (out.Find(member) < 0) {
            out.Append(member);
        }
    }
}

// The geometric sets whose items are being collected, innermost last. A set
// met again among its own members (damaged input) is not entered twice: its
// items are already being collected, and item listings run on every
// definition that is added, so they must not fail.
RkgArray<const RkGeometricSet*> collecting;

class CollectingScope {
public:
    explicit CollectingScope(const RkGeometricSet* set) { collecting.Append(set); }
    CollectingScope(const CollectingScope&) = delete;
    CollectingScope& operator=(const CollectingScope&) = delete;
    ~CollectingScope() { collecting.size -= 1; }
};

}  // namespace

void RkGeometricSet::AddRepresentationItem(const ItemPtr& item, bool take) {
    if (item.IsNull()) {
        return;
    }
    if (item->IsOfType(kRkPointType)) {
        AddPoint(item, take);
    } else if (item->IsOfType(kRkCurveType)) {
        AddCurve(item, take);
    } else if (IsSurfaceModel(*item)) {
        AddSurface(item, take);
    } else {
        AddItem(item, take);
    }
}

std::uint32_t RkGeometricSet::GetElementsByKind(ItemArray& pointsOut, ItemArray& curvesOut, ItemArray& surfacesOut,
                                                ItemArray& entitiesOut) {
    return GatherElementsByKind(pointsOut, curvesOut, surfacesOut, entitiesOut, 0);
}

std::uint32_t RkGeometricSet::GatherElementsByKind(ItemArray& pointsOut, ItemArray& curvesOut,
                                                   ItemArray& surfacesOut, ItemArray& entitiesOut,
                                                   std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    pointsOut.Reserve(pointsOut.size + points.size);
    curvesOut.Reserve(curvesOut.size + curves.size);
    surfacesOut.Reserve(surfacesOut.size + surfaces.size);
    entitiesOut.Reserve(entitiesOut.size + entities.size);
    AppendAbsent(pointsOut, points, false);
    AppendAbsent(curvesOut, curves, false);
    AppendAbsent(surfacesOut, surfaces, false);
    AppendAbsent(entitiesOut, entities, true);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        RkRepresentationItem* const entity = entities[static_cast<std::int32_t>(i)].Get();
        if (entity->IsOfType(kRkGeometricSetType)) {
            static_cast<RkGeometricSet*>(entity)->GatherElementsByKind(pointsOut, curvesOut, surfacesOut,
                                                                      entitiesOut, depth + 1);
        }
    }
    return 0;
}

std::uint32_t RkGeometricSet::GetElements(ItemArray& out) {
    ItemArray foundPoints, foundCurves, foundSurfaces, foundEntities;
    GetElementsByKind(foundPoints, foundCurves, foundSurfaces, foundEntities);
    out.Reserve(out.size + foundPoints.size + foundCurves.size + foundSurfaces.size + foundEntities.size);
    out.AppendArray(foundPoints);
    out.AppendArray(foundCurves);
    out.AppendArray(foundSurfaces);
    out.AppendArray(foundEntities);
    return 0;
}

std::uint32_t RkGeometricSet::GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) {
    const palvex::detail::GroupWalkScope scope;
    models.Clear();
    RkgArray<RkPolyBrepModel*> found;
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        entities[static_cast<std::int32_t>(i)].Get()->GetPolyBrepModels(found);
        models.AppendArray(found);
    }
    return 0;
}

std::uint32_t RkGeometricSet::CollectItems(RkgArray<RkRepresentationItem*>& items) {
    if (collecting.Find(this) >= 0) {
        return 0;
    }
    const palvex::detail::GroupWalkScope scope;
    const CollectingScope listed(this);
    items.Reserve(items.size + points.size + curves.size + surfaces.size);
    for (const MemberList* list : {&points, &curves, &surfaces}) {
        for (std::uint32_t i = 0; i < list->size; ++i) {
            items.Append((*list)[static_cast<std::int32_t>(i)].Get());
        }
    }
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        entities[static_cast<std::int32_t>(i)].Get()->CollectItems(items);
    }
    return 0;
}

std::uint32_t RkGeometricSet::ComputeBoundingBox(double box[6], std::uint8_t flag) {
    return palvex::detail::ComputeGroupBox({&points, &curves, &surfaces, &entities}, flag, true, boundingBox,
                                           boxComputed, box);
}

std::uint32_t RkGeometricSet::MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                                           std::uint8_t* /*unused*/) {
    return palvex::detail::MakeGroupPolyItems(*this, {&points, &curves, &surfaces, &entities}, force, tessellation);
}

std::uint32_t RkGeometricSet::ComputeGraphics(RkGraphicsRequest& request) {
    return palvex::detail::ComputeGroupGraphics(*this, {&curves, &surfaces, &entities}, request);
}
