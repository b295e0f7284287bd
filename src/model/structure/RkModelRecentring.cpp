/*
 * Computes world boxes for part records and shifts a whole model so that the centre of its box
 * lands on the origin. Part boxes come from the items; each is carried through the locations of
 * its occurrences up to a root, and the union gives the centre. The opposite of that centre
 * becomes a placement applied to the roots and the views. ComputePartBox has to fill a record's
 * box before the world box or the recentring reads it.
 */
#include "model/structure/RkModelRecentring.h"

#include <cstdint>

#include "geometry/RkTransformation3d.h"
#include "model/structure/RkModelFileHelper.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "visual/RkLights.h"

namespace {

// The father walk casts to an occurrence on the strength of this type test alone, so the value
// must stay that of the occurrence type.
constexpr std::uint32_t kOccurrenceType = 1000901;

// Flat boxes pass, since equal bounds are accepted: a plane with z from 0 to 0 is valid. An
// inverted box fails, and so does one with a NaN bound, because comparisons with NaN are false.
bool IsValidBox(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

bool IsRoot(RkModelFile& file, const RkProductOccurence* occurrence) {
    const RkProductOccurenceList& roots = file.ProductOccurences();
    for (std::uint32_t index = 0; index < roots.size; ++index) {
        if (roots[static_cast<std::int32_t>(index)] == occurrence) {
            return true;
        }
    }
    return false;
}

// The caller owns the clone. Copying keeps the composition that follows from touching the location
// stored in the occurrence or in whatever it takes its effective location from.
RkTransformation3d* CopyOfEffectiveLocation(RkProductOccurence& occurrence) {
    RkgOwnedPtr<RkTransformation3d>* location = occurrence.GetEffectiveLocation();
    if (location == nullptr || location->Get() == nullptr) {
        return nullptr;
    }
    return location->Get()->Clone();
}

// The location of the occurrence followed by those of its fathers; null
// when none has one. Answers the last occurrence of the chain.
RkProductOccurence* WorldTransformation(RkProductOccurence& occurrence, RkgOwnedPtr<RkTransformation3d>& total) {
    total = CopyOfEffectiveLocation(occurrence);
    RkProductOccurence* top = nullptr;
    top = &occurrence;
    std::uint32_t steps = 0;
    // The walk ends at the first father that is missing or is not an occurrence. Fathers without a
    // location are passed over but still count towards the bound.
    while (top->GetFather() != nullptr && top->GetFather()->IsOfType(kOccurrenceType)) {
        palvex::detail::CheckWalkDepth(++steps);
        top = static_cast<RkProductOccurence*>(top->GetFather());
        RkgOwnedPtr<RkTransformation3d>* location = top->GetEffectiveLocation();
        if (location == nullptr || location->Get() == nullptr) {
            continue;
        }
        // Each father's location is applied after what has been gathered so far. A part shifted by
        // 1 along x under a father shifted by 10 ends up shifted by 11.
        total = total.Get() != nullptr ? total.Get()->ComposedWith(*location->Get()) : location->Get()->Clone();
    }
    return top;
}

Box3 TransformedBox(const Box3& box, const RkTransformation3d* transformation) {
    Box3 result;
    if (transformation == nullptr) {
        Box3AddPoint(result, box.min, true);
        Box3AddPoint(result, box.max, true);
        return result;
    }
    // Two opposite corners are not enough once a rotation is involved. A unit square turned by 45
    // degrees about its corner at the origin sends (0,0) and (1,1) to the same x, a width of 0,
    // while all corners together give about 1.414.
    Point3 corners[8];
    Box3Corners(box, corners);
    for (Point3& corner : corners) {
        double point[3] = {corner.x, corner.y, corner.z};
        transformation->TransformPoint(point, true);
        Box3AddPoint(result, Point3(point[0], point[1], point[2]), true);
    }
    return result;
}

// The first source the item has decides, even when it cannot answer: its
// PRC tessellation, else its stored tessellation, else its own box. True
// when that source answered 0.
bool ItemBox(RkRepresentationItem& item, Box3& box) {
    if (const RkBaseTessData* tessellation = item.BaseTessData()) {
        return tessellation->ComputeBoundingBox(box, 0) == 0;
    }
    if (RkAnyTessData* stored = item.GetStoredTessellation().GetPointer()) {
        return stored->EvaluateBox(&box, nullptr) == 0;
    }
    // The first three values are the minimum and the last three the maximum. They start inverted,
    // with x running from 1 to -1, so they do not describe a real extent until the item writes its
    // own.
    double values[6] = {1.0, 0.0, 0.0, -1.0, 0.0, 0.0};
    if (item.ComputeBoundingBox(values, 0) != 0) {
        return false;
    }
    box = Box3(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5]));
    return true;
}

void Place(Point3& point, const RkgAxis2Placement& placement) { point = placement.ToGlobal(point); }

// Point and spot lights have a location; ambient and directional ones have
// nothing to move. A light claiming a located kind without being a point
// light class is left alone.
void MoveLight(RkLight& light, const RkgAxis2Placement& placement) {
    constexpr std::uint32_t kPointLightKind = 1;
    constexpr std::uint32_t kSpotLightKind = 3;
    const std::uint32_t kind = light.GetLightType();
    if (kind != kPointLightKind && kind != kSpotLightKind) {
        return;
    }
    if (auto* located = dynamic_cast<RkPointLight*>(&light)) {
        located->SetLocation(placement.ToGlobal(located->GetLocation()));
    }
}

std::uint32_t RecentreAt(const RkgCountedPtr<RkProductOccurence>& occurrence, const RkgAxis2Placement& placement,
                         std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    if (!occurrence) {
        RaiseStrongAssert();
    }
    // A container's own location is left as it is. Moving it as well as its sons would apply the
    // translation twice to everything below.
    if (occurrence->IsContainer(nullptr)) {
        RkProductOccurenceList sons;
        occurrence->CollectSons(sons);
        for (std::uint32_t index = 0; index < sons.size; ++index) {
            RecentreAt(sons[static_cast<std::int32_t>(index)], placement, depth + 1);
        }
        return 0;
    }
    const RkCartesianTransformation3d translation(placement, false, 1.0);
    RkgOwnedPtr<RkTransformation3d>* location = occurrence->GetEffectiveLocation();
    // The result is a new transformation built before the assignment, because the effective
    // location may be the very one being replaced. Storing it as the occurrence's own location
    // leaves an inherited one unchanged for others that use it.
    RkTransformation3d* moved = location != nullptr && location->Get() != nullptr
                                    ? location->Get()->ComposedWith(translation)
                                    : translation.Clone();
    occurrence->Location() = moved;
    RkgArray<RkSceneDisplayParameters>& scenes = occurrence->SceneDisplayParameters();
    for (std::uint32_t index = 0; index < scenes.size; ++index) {
        TranslateSceneDisplayParameters(scenes[static_cast<std::int32_t>(index)], placement);
    }
    return 0;
}

}  // namespace

std::int32_t ComputeRecordWorldBox(const RkPartDefinitionRecord& record, Box3& out) {
    // The output is emptied before the first return, so a caller never sees a stale box after -1.
    Box3InitEmpty(out);
    if (!IsValidBox(record.box)) {
        return -1;
    }
    if (record.owner == nullptr || record.owner->GetModelFile() == nullptr) {
        RaiseStrongAssert();
    }
    RkModelFile& file = *record.owner->GetModelFile();
    for (std::uint32_t index = 0; index < record.occurrences.size; ++index) {
        RkProductOccurence* occurrence = record.occurrences[static_cast<std::int32_t>(index)].GetPointer();
        if (occurrence == nullptr) {
            RaiseStrongAssert();
        }
        RkgOwnedPtr<RkTransformation3d> world;
        // A chain that does not end at one of the file's roots adds nothing. If that holds for all
        // occurrences, the answer is still 0 with an empty box, so callers have to test the box
        // too.
        if (IsRoot(file, WorldTransformation(*occurrence, world))) {
            Box3Union(out, TransformedBox(record.box, world.Get()));
        }
    }
    return 0;
}

std::uint32_t RecentreOccurrence(const RkgCountedPtr<RkProductOccurence>& occurrence,
                                 const RkgAxis2Placement& placement) {
    return RecentreAt(occurrence, placement, 0);
}

std::uint32_t TranslateSceneDisplayParameters(RkSceneDisplayParameters& parameters,
                                              const RkgAxis2Placement& placement) {
    // The lights and the camera are changed in place, so a second call with the same placement
    // moves them again.
    const RkgArray<RkgOwnedPtr<RkLight>>& lights = parameters.Lights();
    for (std::uint32_t index = 0; index < lights.size; ++index) {
        MoveLight(palvex::detail::NonNull(lights.data[index].Get()), placement);
    }
    if (RkCamera* camera = parameters.GetCamera()) {
        Place(camera->position, placement);
        Place(camera->target, placement);
    }
    if (const Point3* centre = parameters.GetRotationCenter()) {
        const Point3 placed = placement.ToGlobal(*centre);
        const double values[3] = {placed.x, placed.y, placed.z};
        parameters.SetRotationCenter(values);
    }
    return 0;
}

namespace palvex::detail {

void ComputePartBox(RkPartDefinitionRecord& record) {
    // Starting from empty makes a repeated call recompute the box instead of growing the old one.
    // The record must have its part definition set.
    Box3InitEmpty(record.box);
    const RkPartDefinition::ItemList& items = record.partDefinition->RepresentationItems();
    for (std::uint32_t index = 0; index < items.size; ++index) {
        RkRepresentationItem* item = items[static_cast<std::int32_t>(index)].GetPointer();
        if (item == nullptr) {
            RaiseStrongAssert();
        }
        Box3 box;
        if (ItemBox(*item, box)) {
            Box3Union(record.box, box);
        }
    }
}

void RecentreModel(RkModelFile& file, const RkPartDefinitionRecordList& records, const RkViewList& views) {
    Box3 model;
    for (std::uint32_t index = 0; index < records.size; ++index) {
        Box3 world;
        if (ComputeRecordWorldBox(records[static_cast<std::int32_t>(index)], world) == 0 && IsValidBox(world)) {
            Box3Union(model, world);
        }
    }
    if (!IsValidBox(model)) {
        return;
    }
    // With x running from 10 to 30 the centre is 20, the placement's origin gets x = -20, and the
    // model then runs from -10 to 10. The axes passed are the unrotated x and y, so points are
    // shifted without being turned.
    const Point3 centre((model.min.x + model.max.x) * 0.5, (model.min.y + model.max.y) * 0.5,
                        (model.min.z + model.max.z) * 0.5);
    RkgAxis2Placement placement;
    placement.Initialize(Point3(-centre.x, -centre.y, -centre.z), Point3(1.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), 0);
    // A copy of the roots: a root's own list is not changed by the moves.
    const RkProductOccurenceList roots = file.ProductOccurences();
    for (std::uint32_t index = 0; index < roots.size; ++index) {
        RecentreOccurrence(roots[static_cast<std::int32_t>(index)], placement);
    }
    // Views get the same placement as the roots, which keeps cameras and lights in step with the
    // moved geometry.
    for (std::uint32_t index = 0; index < views.size; ++index) {
        RkView* view = views[static_cast<std::int32_t>(index)].GetPointer();
        if (view == nullptr) {
            RaiseStrongAssert();
        }
        if (RkSceneDisplayParameters* parameters = view->GetSceneDisplayParameters()) {
            TranslateSceneDisplayParameters(*parameters, placement);
        }
    }
}

}  // namespace palvex::detail
