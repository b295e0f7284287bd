/*
 * Keeps loose geometry in four member lists and answers counts and B-rep model queries over them.
 * Additions share one path, which also invalidates the cached bounding box. Nested sets sit among
 * the other entities, so counting and gathering reach their content through that list.
 */
#include "model/RkGeometricSet.h"

#include "base/RkTypeIds.h"
#include "model/structure/RkAdoptedItem.h"
#include "base/util/RkWalkDepth.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint32_t kPrcSetType = 239;

}  // namespace

void RkGeometricSet::Append(MemberList& list, const RkgCountedPtr<RkRepresentationItem>& item, bool mark) {
    // Returning early here leaves the cached box valid, since the members have not changed.
    if (item.IsNull()) {
        return;
    }
    list.Append(mark ? palvex::detail::AdoptedItem(item) : item);
    // The cached box no longer covers every member.
    boxComputed = 0;
}

// The box and its flag can be copied because the copy starts with the same members. A later
// addition to either set clears only that set's flag.
RkGeometricSet::RkGeometricSet(const RkGeometricSet& other)
    : RkRepresentationItem(other),
      points(other.points),
      curves(other.curves),
      surfaces(other.surfaces),
      entities(other.entities),
      boundingBox(other.boundingBox),
      boxComputed(other.boxComputed) {}

RkGeometricSet::~RkGeometricSet() = default;

RKG_DEFINE_KIND(RkGeometricSet, kRkGeometricSetType)

std::uint32_t RkGeometricSet::GetPRCType() const { return kPrcSetType; }

// Points, curves and surfaces count one each, while the entities are asked through the given
// member function. Two points, one curve and a nested set of three points give 3 + 3 = 6.
std::uint32_t RkGeometricSet::CountWith(std::uint32_t (RkRepresentationItem::*entityCount)() const) const {
    return points.size + curves.size + surfaces.size + palvex::detail::SumItemCounts(entities, entityCount);
}

std::uint32_t RkGeometricSet::EntityCount() const { return CountWith(&RkRepresentationItem::EntityCount); }

std::uint32_t RkGeometricSet::TessellatedEntityCount() const {
    return CountWith(&RkRepresentationItem::TessellatedEntityCount);
}

RKG_DEFINE_CLONE(RkGeometricSet, RkRepresentationItem)

RkRepresentationItem* RkGeometricSet::ShallowCopy() const { return new RkGeometricSet(*this); }

std::uint32_t RkGeometricSet::GetBrepModels(RkgArray<RkBrepModel*>& models) {
    // Emptied only at the outermost call; clearing inside the recursion would throw away the
    // models gathered so far.
    models.Clear();
    return GatherBrepModels(models, 0);
}

std::uint32_t RkGeometricSet::GatherBrepModels(RkgArray<RkBrepModel*>& models, std::uint32_t depth) {
    // The depth grows by one per nested set, so a set that contains itself is stopped here instead
    // of recursing without end.
    palvex::detail::CheckWalkDepth(depth);
    RkgArray<RkBrepModel*> found;
    for (std::uint32_t i = 0; i < surfaces.size; ++i) {
        // Collected in a separate array first, because GetBrepModels may empty the array it is
        // given, as this class's own does.
        surfaces[static_cast<std::int32_t>(i)].Get()->GetBrepModels(found);
        models.AppendArray(found);
    }
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        RkRepresentationItem* const entity = entities[static_cast<std::int32_t>(i)].Get();
        if (entity->IsOfType(kRkGeometricSetType)) {
            // Calls the gathering step directly rather than GetBrepModels, to carry the depth
            // along and add to the same array. Entities that are not geometric sets contribute
            // nothing.
            static_cast<RkGeometricSet*>(entity)->GatherBrepModels(models, depth + 1);
        }
    }
    return 0;
}

void RkGeometricSet::AddPoint(const RkgCountedPtr<RkRepresentationItem>& item, bool mark) {
    Append(points, item, mark);
}

void RkGeometricSet::AddCurve(const RkgCountedPtr<RkRepresentationItem>& item, bool mark) {
    Append(curves, item, mark);
}

void RkGeometricSet::AddSurface(const RkgCountedPtr<RkRepresentationItem>& item, bool mark) {
    Append(surfaces, item, mark);
}

void RkGeometricSet::AddItem(const RkgCountedPtr<RkRepresentationItem>& item, bool mark) {
    Append(entities, item, mark);
}

std::uint32_t RkGeometricSet::Write(void* argument) { return CallWriterEntry(kRkGeometricSetWriter, this, argument); }
