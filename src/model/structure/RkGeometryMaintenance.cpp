/*
 * Gives contexts that share curves or surfaces geometry of their own, and turns plain sets in
 * parts into geometric sets. For unsharing, CloneSharedGeometry passes one map through
 * ForEachGeometryOwner, which reports the curve or B-rep data of each item to
 * UnshareContextGeometry. The map remembers the first context seen for each geometry, so the
 * visiting order decides who keeps the original and who gets a clone. The conversion is separate:
 * BuildGeometricSets replaces each top-level set of a part with a converted copy, built
 * recursively with its nested sets.
 */
#include "model/structure/RkGeometryMaintenance.h"

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkSet.h"
#include "model/RkGeometricSet.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "base/util/RkWalkDepth.h"
#include "topology/RkBrepData.h"
#include "topology/RkWireBody.h"

namespace {

using palvex::detail::CheckWalkDepth;
using palvex::detail::NonNull;
using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

void VisitGeometryOwner(RkRepresentationItem& item, void* context, RkModelFile::GeometryOwnerFunction function,
                        std::uint32_t depth);

void VisitMembers(const RkGeometricSet::MemberList& members, void* context,
                  RkModelFile::GeometryOwnerFunction function, std::uint32_t depth) {
    for (std::uint32_t i = 0; i < members.size; ++i) {
        VisitGeometryOwner(NonNull(members[static_cast<std::int32_t>(i)].Get()), context, function, depth);
    }
}

// Only curves and B-rep models lead to geometry that can be unshared; for other items the null
// result makes the visit skip them.
RkgCountedObjectWithType* OwnerOf(RkRepresentationItem& item) {
    if (item.IsOfType(kRkCurveType)) {
        return static_cast<RkCurve&>(item).GetCurve();
    }
    if (item.IsOfType(kRkBrepModelType)) {
        return static_cast<RkBrepModel&>(item).GetBrepData();
    }
    return nullptr;
}

// The item's geometry owner by kind, or, for a geometric set, those of its
// curves, surfaces and other items in order; null owners are not reported.
void VisitGeometryOwner(RkRepresentationItem& item, void* context, RkModelFile::GeometryOwnerFunction function,
                        std::uint32_t depth) {
    CheckWalkDepth(depth);
    if (item.IsOfType(kRkGeometricSetType)) {
        const RkGeometricSet& set = static_cast<const RkGeometricSet&>(item);
        // The set's points are not visited, since OwnerOf has no owner for them. Members count one
        // level deeper, so a set nested in itself runs into the walk bound.
        VisitMembers(set.Curves(), context, function, depth + 1);
        VisitMembers(set.Surfaces(), context, function, depth + 1);
        VisitMembers(set.Entities(), context, function, depth + 1);
        return;
    }
    if (RkgCountedObjectWithType* const owner = OwnerOf(item)) {
        function(context, owner);
    }
}

void RecordWireEdge(RkMapPtrToPtr& map, const RkWireEdge* edge, const RkTopoContext* context) {
    if (edge != nullptr && edge->Curve()) {
        // The result is ignored on purpose: a wire edge keeps its curve even if another context
        // was first. Recording it still matters, because a B-rep edge of a different context that
        // is visited later and uses this curve will then be given a clone.
        MapKeepFirstValue(map, edge->Curve().GetPointer(), context);
    }
}

// The geometry to give the owner: a clone when another context recorded the
// geometry first and the clone is acceptable, else the geometry itself.
template <typename Geometry, typename Accept>
RkgCountedPtr<Geometry> OwnGeometry(RkMapPtrToPtr& map, const RkgCountedPtr<Geometry>& geometry,
                                    const RkTopoContext* context, Accept&& accept) {
    // Sharing inside one context is kept. If context A recorded surface S, a face of B using S
    // gets a clone, and a second face of B using S gets another one, because the map still names A
    // and clones are not recorded.
    if (!MapKeepFirstValue(map, geometry.GetPointer(), context)) {
        return geometry;
    }
    RkgCountedPtr<Geometry> clone;
    // A failed, missing or unacceptable clone is not an error: the item goes on sharing the
    // original.
    if (geometry->Clone(clone) != 0 || !clone || !accept(*clone)) {
        return geometry;
    }
    return clone;
}

bool AnyGeometry(const RkgGeometry& /*geometry*/) { return true; }

bool IsPlaneCurve(const RkgCurve& curve) { return curve.GetDimension() == 2; }

// Gives each item of the list whose geometry another context recorded first
// a copy of its own; items without geometry are passed over.
template <typename T, typename GeometryOf, typename Give, typename Accept>
void UnshareEach(RkMapPtrToPtr& map, const RkgArray<RkgCountedPtr<T>>& items, const RkTopoContext* context,
                 GeometryOf&& geometryOf, Give&& give, Accept&& accept) {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        T& item = NonNull(items[static_cast<std::int32_t>(i)].Get());
        // The lambdas return by value, so this is a counted reference of its own. It keeps the old
        // geometry alive while the setter replaces it. The setter runs even when the geometry
        // stays the same.
        const auto geometry = geometryOf(item);
        if (geometry) {
            give(item, OwnGeometry(map, geometry, context, accept));
        }
    }
}

void UnshareBrepData(RkMapPtrToPtr& map, RkBrepData& data) {
    using SurfacePtr = RkgCountedPtr<RkgSurface>;
    using CurvePtr = RkgCountedPtr<RkgCurve>;
    // Used only as an identity to compare. Without a context the value recorded is null, so all
    // data lacking one count as the same user and do not unshare from each other.
    const RkTopoContext* const context = data.TopoContext().GetPointer();
    // Faces, edges and coedges share the one map of the pass, so a curve first recorded by a wire
    // edge or by an edge of another context is recognised here too.
    RkBrepData::FaceList faces;
    data.GetFaces(faces, nullptr);
    UnshareEach(
        map, faces, context, [](const RkFace& face) { return face.Surface(); },
        [](RkFace& face, const SurfacePtr& surface) { face.SetSurface(surface); }, AnyGeometry);
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    data.GetEdges(edges);
    UnshareEach(
        map, edges, context, [](const RkEdge& edge) { return edge.Curve(); },
        [](RkEdge& edge, const CurvePtr& curve) { edge.SetCurve(curve.GetPointer()); }, AnyGeometry);
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    data.GetCoEdges(coedges);
    // Unlike surfaces and edge curves, a clone is taken here only if it has dimension 2, as a
    // curve in the parameter plane of a face must.
    UnshareEach(
        map, coedges, context, [](const RkCoEdge& coedge) { return coedge.CurveUV(); },
        [](RkCoEdge& coedge, const CurvePtr& curve) { coedge.SetCurveUV(curve.GetPointer()); }, IsPlaneCurve);
}

ItemPtr ConvertedSet(const RkSet& set, std::uint32_t depth);

// Sorts by the same kinds as RkGeometricSet::AddRepresentationItem, with one more case: a nested
// plain set is not added itself but replaced by its conversion, one level deeper. Other items are
// not copied, so the old and the new set refer to the same objects.
void AddConverted(RkGeometricSet& target, const ItemPtr& item, std::uint32_t depth) {
    RkRepresentationItem& member = NonNull(item.Get());
    if (member.IsOfType(kRkPointType)) {
        target.AddPoint(item, false);
    } else if (member.IsOfType(kRkCurveType)) {
        target.AddCurve(item, false);
    } else if (member.IsOfType(kRkBrepModelType) && static_cast<RkBrepModel&>(member).IsSurface()) {
        target.AddSurface(item, false);
    } else if (member.IsOfType(kRkSetType)) {
        target.AddItem(ConvertedSet(static_cast<const RkSet&>(member), depth + 1), false);
    } else {
        target.AddItem(item, false);
    }
}

ItemPtr ConvertedSet(const RkSet& set, std::uint32_t depth) {
    // Checked before anything is allocated; this is what ends the recursion for a set that
    // contains itself.
    CheckWalkDepth(depth);
    RkGeometricSet* const converted = new RkGeometricSet;
    // Takes ownership at once, so that a raise from a deeper level releases the half-built set.
    const ItemPtr held(converted);
    if (const RkSpecificBaseData* record = set.GetSpecificBaseData()) {
        // Each set gets its own record, so the source set can go without affecting the converted
        // one.
        converted->SetSpecificBaseData(new RkSpecificBaseData(*record));
    }
    if (const RkCoordinateSystem* system = set.GetCoordinateSystem()) {
        // The table keeps the copy when it is new; otherwise this holder
        // frees it.
        const RkgCountedPtr<RkCoordinateSystem> copy(new RkCoordinateSystem(*system));
        converted->AssignCoordinateSystem(copy.Get());
    }
    const RkSet::ItemList& items = set.Items();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        AddConverted(*converted, items[static_cast<std::int32_t>(i)], depth);
    }
    return held;
}

}  // namespace

// The first context stays recorded for good. Asking for S with A returns false and records A; S
// with A again returns false; S with B returns true and leaves A in place, so a later call with A
// still returns false.
bool MapKeepFirstValue(RkMapPtrToPtr& map, const void* geometry, const RkTopoContext* context) {
    // Keys are bare addresses: the map holds no reference and does not keep the geometry alive.
    const auto key = reinterpret_cast<std::uintptr_t>(geometry);
    const auto value = reinterpret_cast<std::uintptr_t>(context);
    std::uintptr_t recorded = 0;
    if (!map.Lookup(key, recorded)) {
        map[key] = value;
        return false;
    }
    return recorded != value;
}

// The untyped map parameter lets this function be passed directly to ForEachGeometryOwner, whose
// context argument arrives here as the map.
void UnshareContextGeometry(void* map, RkgCountedObjectWithType* owner) {
    RkMapPtrToPtr& contexts = NonNull(static_cast<RkMapPtrToPtr*>(map));
    RkgCountedObjectWithType& object = NonNull(owner);
    if (object.IsOfType(kRkSingleWireBodyType)) {
        const RkSingleWireBody& body = static_cast<const RkSingleWireBody&>(object);
        RecordWireEdge(contexts, body.WireEdge().GetPointer(), body.TopoContext().GetPointer());
        return;
    }
    if (object.IsOfType(kRkWireBodyType)) {
        const RkWireBody& body = static_cast<const RkWireBody&>(object);
        const RkWireBody::WireEdgeList& edges = body.WireEdges();
        for (std::uint32_t i = 0; i < edges.size; ++i) {
            RecordWireEdge(contexts, edges[static_cast<std::int32_t>(i)].GetPointer(), body.TopoContext().GetPointer());
        }
        return;
    }
    if (object.IsOfType(kRkBrepDataType)) {
        UnshareBrepData(contexts, static_cast<RkBrepData&>(object));
    }
}

RkGeometricSet* ConvertSetToGeometricSet(const RkSet& set) {
    ItemPtr converted = ConvertedSet(set, 0);
    // Detach gives up the local reference without freeing the set, so the caller has to put the
    // result into a holder of its own.
    return static_cast<RkGeometricSet*>(converted.Detach());
}

// Visits definitions in list order and their items in order, each item starting at depth 0. An
// owner reachable from several items is reported once for each of them.
void RkModelFile::ForEachGeometryOwner(void* context, GeometryOwnerFunction function) {
    const DefinitionList& definitions = ProductDefinitions();
    for (std::uint32_t i = 0; i < definitions.size; ++i) {
        const RkProductDefinition& definition = NonNull(definitions[static_cast<std::int32_t>(i)].Get());
        const RkProductDefinition::ItemList& items = definition.RepresentationItems();
        for (std::uint32_t j = 0; j < items.size; ++j) {
            VisitGeometryOwner(NonNull(items[static_cast<std::int32_t>(j)].Get()), context, function, 0);
        }
    }
}

void RkModelFile::CloneSharedGeometry() {
    // One map serves the whole model, so sharing between different definitions is found as well.
    // It lives only for this pass.
    RkMapPtrToPtr contexts(10);
    ForEachGeometryOwner(&contexts, UnshareContextGeometry);
}

std::uint32_t RkModelFile::BuildGeometricSets() {
    RkgArray<RkgCountedPtr<RkPartDefinition>> parts;
    CollectPartDefinitions(parts);
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        // A counted copy keeps the part alive while its items are being replaced.
        const RkgCountedPtr<RkPartDefinition> part = parts[static_cast<std::int32_t>(i)];
        const RkPartDefinition::ItemList& items = NonNull(part.Get()).RepresentationItems();
        for (std::uint32_t j = 0; j < items.size; ++j) {
            RkRepresentationItem& item = NonNull(items[static_cast<std::int32_t>(j)].Get());
            // Only sets directly in the part are looked for; those nested in them are converted
            // along with their holder.
            if (!item.IsOfType(kRkSetType)) {
                continue;
            }
            const ItemPtr converted(ConvertSetToGeometricSet(static_cast<const RkSet&>(item)));
            if (converted) {
                // The new set takes the same position, so the index stays in step with the list.
                // The old set may be freed by this, so item must not be used after it.
                part->ReplaceRepresentationItemAt(j, converted);
            }
        }
    }
    return 0;
}
