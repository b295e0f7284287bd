/*
 * Walks the members of a group to merge their boxes and to tessellate them with one common chord
 * height. The group's box comes first, its diagonal gives the chord height, and the members are
 * then visited with those parameters. Every walk over members holds a GroupWalkScope, and all of
 * them share one depth counter.
 */
#include "geometry/RkGroupTessellation.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "tessellation/RkProductTessellation.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/RkGraphicsRequest.h"

namespace palvex::detail {

namespace {

// Plain, unsynchronised state: walks must stay on one thread.
std::uint32_t groupWalkDepth = 0;

// A single point or a flat box is valid. An inverted box or a NaN coordinate fails a comparison
// and is refused.
bool IsValidBox(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

void CopyOut(const Box3& from, double box[6]) {
    const double values[6] = {from.min.x, from.min.y, from.min.z, from.max.x, from.max.y, from.max.z};
    for (int i = 0; i < 6; ++i) {
        box[i] = values[i];
    }
}

// An unbounded surface (an untrimmed plane) has no box to give the group.
bool IsUnboundedModel(RkRepresentationItem& member) {
    return member.IsOfType(kRkBrepModelType) && static_cast<RkBrepModel&>(member).IsUnbounded(nullptr);
}

template <class Visit>
void ForEachMember(std::initializer_list<const GroupMembers*> lists, Visit&& visit) {
    for (const GroupMembers* list : lists) {
        for (std::uint32_t i = 0; i < list->size; ++i) {
            visit(*(*list)[static_cast<std::int32_t>(i)].Get());
        }
    }
}

}  // namespace

GroupWalkScope::GroupWalkScope() {
    // The check comes before the increment: if it throws, the destructor does not run, and a count
    // already raised would never come down.
    CheckWalkDepth(groupWalkDepth);
    ++groupWalkDepth;
}

GroupWalkScope::~GroupWalkScope() { --groupWalkDepth; }

std::uint32_t ComputeGroupBox(std::initializer_list<const GroupMembers*> lists, std::uint8_t flag,
                              bool skipUnbounded, Box3& cached, std::uint8_t& computed, double box[6]) {
    // Once computed, neither the members nor the flag argument are looked at, so whoever changes
    // the members must clear the flag.
    if (computed != 0) {
        CopyOut(cached, box);
        return 0;
    }
    const GroupWalkScope scope;
    ForEachMember(lists, [&](RkRepresentationItem& member) {
        if (skipUnbounded && IsUnboundedModel(member)) {
            return;
        }
        double values[6];
        if (member.ComputeBoundingBox(values, flag) != 0) {
            return;
        }
        // The union grows what the cache already holds, so the caller must hand in an empty box
        // for the first walk.
        Box3Union(cached, Box3(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5])));
    });
    // The computed flag stays 0 here, so the next call walks the members again.
    if (!IsValidBox(cached)) {
        return 0xFFFFFFFF;
    }
    computed = 1;
    CopyOut(cached, box);
    return 0;
}

void FitParametersToGroup(RkRepresentationItem& group, RkGraphicParameters& parameters) {
    double values[6];
    if (group.ComputeBoundingBox(values, 1) != 0) {
        return;
    }
    const Box3 box(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5]));
    const Point3 d = Box3Diagonal(box);
    parameters.ModelBox = box;
    // A box of 3 by 4 by 12 has the diagonal 13; with a ratio of 100 the chord height becomes
    // 0.13.
    parameters.ChordHeight = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / parameters.SizeToChordRatio;
}

std::uint32_t MakeGroupPolyItems(RkRepresentationItem& group, std::initializer_list<const GroupMembers*> lists,
                                 std::uint8_t force, RkProductTessellation& tessellation) {
    const GroupWalkScope scope;
    const RkTessellationRecord saved = tessellation.Record();
    RkTessellationRecord fitted = saved;
    // Without a group box the copy stays equal to the saved record, and the members use the
    // caller's own values.
    FitParametersToGroup(group, fitted);
    tessellation.Record() = fitted;
    ForEachMember(lists, [&](RkRepresentationItem& member) { (void)member.MakePolyItem(force, tessellation, nullptr); });
    tessellation.Record() = saved;
    return 0;
}

std::uint32_t ComputeGroupGraphics(RkRepresentationItem& group, std::initializer_list<const GroupMembers*> lists,
                                   RkGraphicsRequest& request) {
    const GroupWalkScope scope;
    // The fit is written into the caller's request and remains there after the call.
    FitParametersToGroup(group, request);
    ForEachMember(lists, [&](RkRepresentationItem& member) { (void)member.ComputeGraphics(request); });
    return 0;
}

}  // namespace palvex::detail
