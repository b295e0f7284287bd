// Sorting, listing, box and tessellation passes of geometric sets.

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkGroupTessellation.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "model/RkGeometricSet.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkgBoxHelpers.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;
using ItemArray = RkgArray<ItemPtr>;

bool IsSurfaceModel(RkRepresentationItem& item) {
    return item.IsOfType(kRkBrepModelType) && static_cast<RkBrepModel&>(item).IsSurface();
}

// Compares against everything already in the output, entries from the caller or from outer sets
// included: with A in the output and members A, B, B, only B is added, once. The search is linear,
// so the cost grows with the product of both lengths.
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
    // Scopes nest strictly with the recursion, so the last entry is this scope's own and the
    // destructor can drop it by shortening the array. The entry is a plain pointer and holds no
    // reference to the set.
    explicit CollectingScope(const RkGeometricSet* set) { collecting.Append(set); }
    CollectingScope(const CollectingScope&) = delete;
    CollectingScope& operator=(const CollectingScope&) = delete;
    ~CollectingScope() { collecting.size -= 1; }
};

}  // namespace

// Sorts the item into the list that the other passes expect. A B-rep model counts as a surface
// only when it says so itself; other B-rep models, nested geometric sets and the remaining kinds
// go among the entities. A null item is ignored.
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
    // A set that contains itself raises here when the bound is passed, unlike in CollectItems,
    // which stops quietly at the repeated set.
    palvex::detail::CheckWalkDepth(depth);
    // Upper bounds for this set's own members; duplicates and nested sets may leave some of the
    // room unused.
    pointsOut.Reserve(pointsOut.size + points.size);
    curvesOut.Reserve(curvesOut.size + curves.size);
    surfacesOut.Reserve(surfacesOut.size + surfaces.size);
    entitiesOut.Reserve(entitiesOut.size + entities.size);
    AppendAbsent(pointsOut, points, false);
    AppendAbsent(curvesOut, curves, false);
    AppendAbsent(surfacesOut, surfaces, false);
    AppendAbsent(entitiesOut, entities, true);
    // Nested sets are flattened after this set's own members are in place. For a set holding point
    // P and a nested set holding P and Q, the points come out as P, Q, and the nested set itself
    // is not listed.
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        RkRepresentationItem* const entity = entities[static_cast<std::int32_t>(i)].Get();
        if (entity->IsOfType(kRkGeometricSetType)) {
            static_cast<RkGeometricSet*>(entity)->GatherElementsByKind(pointsOut, curvesOut, surfacesOut,
                                                                      entitiesOut, depth + 1);
        }
    }
    return 0;
}

// Duplicates are removed within the four local arrays, not against what the caller's array already
// holds: an output that starts with P receives P again if the set has it. The result is grouped by
// kind, nested members included, not by nesting.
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
    // The result replaces the caller's content, whereas CollectItems and GetElements append to
    // theirs. Only the entities are asked; points, curves and surfaces do not contribute.
    models.Clear();
    RkgArray<RkPolyBrepModel*> found;
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        entities[static_cast<std::int32_t>(i)].Get()->GetPolyBrepModels(found);
        models.AppendArray(found);
    }
    return 0;
}

std::uint32_t RkGeometricSet::CollectItems(RkgArray<RkRepresentationItem*>& items) {
    // Only sets still being collected are stopped. If A holds B and B holds A, the listing gives
    // A's members, then B's, and ends at the second A with success. A set reached by two separate
    // branches is listed twice, because its scope has closed in between.
    if (collecting.Find(this) >= 0) {
        return 0;
    }
    const palvex::detail::GroupWalkScope scope;
    const CollectingScope listed(this);
    // Room for the direct members only; how many items the entities add is not known before they
    // are walked.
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

namespace {

void CopyBoxOut(const Box3& from, double box[6]) {
    // The minimum corner fills positions 0 to 2 and the maximum corner positions 3 to 5, the same
    // layout UniteMemberBox reads back.
    const double values[6] = {from.min.x, from.min.y, from.min.z, from.max.x, from.max.y, from.max.z};
    for (int i = 0; i < 6; ++i) {
        box[i] = values[i];
    }
}

// The member's own box united into the cached one; a member whose box
// fails is left out.
void UniteMemberBox(RkRepresentationItem& member, std::uint8_t flag, Box3& cached) {
    // Starts as an inverted box, minimum x 1 above maximum x -1, rather than as a point at the
    // origin.
    double values[6] = {1.0, 0.0, 0.0, -1.0, 0.0, 0.0};
    if (member.ComputeBoundingBox(values, flag) != 0) {
        return;
    }
    Box3Union(cached, Box3(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5])));
}

}  // namespace

// Follows the first entity of each set down until it meets something that is not a set (not empty)
// or a set without entities (empty). A set whose first entity is an empty set is therefore empty,
// whatever follows it in the list. Items other than geometric sets are never empty.
bool RkGeometricSet::IsItemEmpty(const RkRepresentationItem& item) {
    const RkRepresentationItem* at = &item;
    // A chain of sets each holding the next as its first entity: the walk
    // bound stops one that comes back to itself.
    for (std::uint32_t depth = 0;; ++depth) {
        palvex::detail::CheckWalkDepth(depth);
        if (!at->IsOfType(kRkGeometricSetType)) {
            return false;
        }
        const MemberList& held = static_cast<const RkGeometricSet&>(*at).entities;
        if (held.size == 0) {
            return true;
        }
        at = held[0].Get();
    }
}

std::uint32_t RkGeometricSet::ComputeBoundingBox(double box[6], std::uint8_t flag) {
    // Once a box is cached it is returned whatever the flag is, so the flag matters only for the
    // call that computes the box.
    if (boxComputed != 0) {
        CopyBoxOut(boundingBox, box);
        return 0;
    }
    const palvex::detail::GroupWalkScope scope;
    // The union is built in the member itself, so it must be reset first: an earlier failed call
    // may have left a partial result there.
    Box3InitEmpty(boundingBox);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        RkRepresentationItem& member = *points[static_cast<std::int32_t>(i)].Get();
        // Something else in the point list contributes the box it computes for itself; only real
        // points are added by coordinates.
        if (!member.IsOfType(kRkPointType)) {
            UniteMemberBox(member, flag, boundingBox);
            continue;
        }
        if (const Point3* const point = static_cast<const RkPoint&>(member).GetPoint()) {
            Box3AddPoint(boundingBox, *point, true);
        }
    }
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        // A null curve is passed over.
        if (RkRepresentationItem* const member = curves[static_cast<std::int32_t>(i)].GetPointer()) {
            UniteMemberBox(*member, flag, boundingBox);
        }
    }
    for (std::uint32_t i = 0; i < surfaces.size; ++i) {
        RkRepresentationItem& member = *surfaces[static_cast<std::int32_t>(i)].Get();
        // Empty sets are kept out before their box is asked for.
        if (!IsItemEmpty(member)) {
            UniteMemberBox(member, flag, boundingBox);
        }
    }
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        // Entities are asked with flag 0, not with the caller's flag, which reaches only the three
        // other lists.
        UniteMemberBox(*entities[static_cast<std::int32_t>(i)].Get(), 0, boundingBox);
    }
    // Without a usable member the box is still invalid; the caller's array is then left untouched.
    if (!Box3IsValid(boundingBox)) {
        // Nothing cached: the next call looks again.
        return 0xFFFFFFFF;
    }
    boxComputed = 1;
    CopyBoxOut(boundingBox, box);
    return 0;
}

std::uint32_t RkGeometricSet::MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation,
                                           std::uint8_t* /*unused*/) {
    // Points take part here, while ComputeGraphics below passes only curves, surfaces and
    // entities. The lists are handed over in the order in which they are named.
    return palvex::detail::MakeGroupPolyItems(*this, {&points, &curves, &surfaces, &entities}, force, tessellation);
}

std::uint32_t RkGeometricSet::ComputeGraphics(RkGraphicsRequest& request) {
    return palvex::detail::ComputeGroupGraphics(*this, {&curves, &surfaces, &entities}, request);
}
