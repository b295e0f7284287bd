#include "model/RkGeometricSet.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kPrcSetType = 239;

}  // namespace

RkGeometricSet::RkGeometricSet(const RkGeometricSet& other)
    : RkRepresentationItem(other),
      points(other.points),
      curves(other.curves),
      surfaces(other.surfaces),
      entities(other.entities),
      boundingBox(other.boundingBox),
      boxComputed(other.boxComputed) {}

RkGeometricSet::~RkGeometricSet() = default;

std::uint32_t RkGeometricSet::GetType() const { return kRkGeometricSetType; }

bool RkGeometricSet::IsOfType(std::uint32_t type) const {
    return type == kRkGeometricSetType || RkRepresentationItem::IsOfType(type);
}

std::uint32_t RkGeometricSet::GetPRCType() const { return kPrcSetType; }

std::uint32_t RkGeometricSet::CountWith(std::uint32_t (RkRepresentationItem::*entityCount)() const) const {
    return points.size + curves.size + surfaces.size + palvex::detail::SumItemCounts(entities, entityCount);
}

std::uint32_t RkGeometricSet::EntityCount() const { return CountWith(&RkRepresentationItem::EntityCount); }

std::uint32_t RkGeometricSet::TessellatedEntityCount() const {
    return CountWith(&RkRepresentationItem::TessellatedEntityCount);
}

RkRepresentationItem* RkGeometricSet::Clone() const { return new RkGeometricSet(*this); }

RkRepresentationItem* RkGeometricSet::ShallowCopy() const { return new RkGeometricSet(*this); }
