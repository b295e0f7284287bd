// Listing, box and tessellation passes of PRC sets. The conversions to and
// from the classes a set stands for are in model/RkSetConversion.cpp.

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkGroupTessellation.h"
#include "geometry/RkSet.h"
#include "base/util/RkWalkDepth.h"

namespace {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

bool IsSet(const RkRepresentationItem& item) { return item.IsOfType(kRkSetType); }

// Keeps the first occurrence: an item met again, directly or through a nested set, is not listed
// twice. Entries the caller left in the list count as present too.
void AppendAbsent(RkSet::ItemList& out, const ItemPtr& item) {
    if (out.Find(item) < 0) {
        out.Append(item);
    }
}

}  // namespace

// A null item answers 200 and is not added. The walks below dereference every entry of items
// without a test, so a null must not get in.
std::uint32_t RkSet::AddRepresentationItem(const ItemPtr& item) {
    if (item.IsNull()) {
        return 200;
    }
    return AddItem(item.GetPointer());
}

std::uint32_t RkSet::GetElementsByKind(ItemList& pointsOut, ItemList& curvesOut, ItemList& surfacesOut,
                                       ItemList& entitiesOut) {
    return GatherElementsByKind(pointsOut, curvesOut, surfacesOut, entitiesOut, 0);
}

// Two passes put a set's own members before those of its nested sets: {A, S{B}, C}, with A, B and
// C of one kind, lists A, C, B. The output lists are not cleared; they collect over the whole
// recursion.
std::uint32_t RkSet::GatherElementsByKind(ItemList& pointsOut, ItemList& curvesOut, ItemList& surfacesOut,
                                          ItemList& entitiesOut, std::uint32_t depth) {
    // The depth grows by one per nested set and is checked before any member is touched, since the
    // recursion itself has no other bound.
    palvex::detail::CheckWalkDepth(depth);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const ItemPtr& item = items[static_cast<std::int32_t>(i)];
        RkRepresentationItem& member = *item.Get();
        if (member.IsOfType(kRkPointType)) {
            AppendAbsent(pointsOut, item);
        } else if (member.IsOfType(kRkCurveType)) {
            AppendAbsent(curvesOut, item);
        } else if (member.IsOfType(kRkBrepModelType) && static_cast<RkBrepModel&>(member).IsSurface()) {
            // The type test must come before the cast. A brep model that is not a surface goes on
            // to the last branch and lands in entitiesOut.
            AppendAbsent(surfacesOut, item);
        } else if (!IsSet(member)) {
            AppendAbsent(entitiesOut, item);
        }
    }
    // Sets were left out above and are opened only now.
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem& member = *items[static_cast<std::int32_t>(i)].Get();
        if (IsSet(member)) {
            static_cast<RkSet&>(member).GatherElementsByKind(pointsOut, curvesOut, surfacesOut, entitiesOut,
                                                             depth + 1);
        }
    }
    return 0;
}

std::uint32_t RkSet::GetElements(ItemList& out) { return GatherElements(out, 0); }

std::uint32_t RkSet::GatherElements(ItemList& out, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const ItemPtr& item = items[static_cast<std::int32_t>(i)];
        if (!IsSet(*item.Get())) {
            AppendAbsent(out, item);
        }
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem& member = *items[static_cast<std::int32_t>(i)].Get();
        if (IsSet(member)) {
            static_cast<RkSet&>(member).GatherElements(out, depth + 1);
        }
    }
    return 0;
}

// The result holds raw pointers and may repeat a model that two members share; nothing is filtered
// here.
std::uint32_t RkSet::GetPolyBrepModels(RkgArray<RkPolyBrepModel*>& models) {
    const palvex::detail::GroupWalkScope scope;
    models.Clear();
    RkgArray<RkPolyBrepModel*> found;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // found is reused without clearing, so each member has to replace its content, as this
        // method does with models.Clear(). A member that merely appended would bring earlier
        // models in again.
        items[static_cast<std::int32_t>(i)].Get()->GetPolyBrepModels(found);
        models.AppendArray(found);
    }
    return 0;
}

std::uint32_t RkSet::ComputeBoundingBox(double box[6], std::uint8_t flag) {
    return palvex::detail::ComputeGroupBox({&items}, flag, false, boundingBox, boxComputed, box);
}

std::uint32_t RkSet::MakePolyItem(std::uint8_t force, RkProductTessellation& tessellation, std::uint8_t* /*unused*/) {
    return palvex::detail::MakeGroupPolyItems(*this, {&items}, force, tessellation);
}

std::uint32_t RkSet::ComputeGraphics(RkGraphicsRequest& request) {
    return palvex::detail::ComputeGroupGraphics(*this, {&items}, request);
}

// Unlike GetPolyBrepModels, this hands the caller's list straight to the members and does not
// clear it first.
std::uint32_t RkSet::CollectGeometries(RkgArray<RkgCountedObjectWithType*>& geometries) {
    const palvex::detail::GroupWalkScope scope;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        items[static_cast<std::int32_t>(i)].Get()->CollectGeometries(geometries);
    }
    return 0;
}
