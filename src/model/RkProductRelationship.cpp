#include "model/RkProductRelationship.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

RkProductRelationship::RkProductRelationship(const RkgCountedPtr<RkStep>& definition,
                                             RkCartesianTransformation3d* newPlacement, RkFilter* newFilter)
    : relatedDefinition(definition), placement(newPlacement), filter(newFilter) {}

RkProductRelationship::~RkProductRelationship() {
    relatedDefinition.Release();
    // The rest goes in reverse member order: markup links, items, filter, placement.
}

std::uint32_t RkProductRelationship::GetType() const { return kRkProductRelationshipType; }

std::uint32_t RkProductRelationship::Write(void* argument) {
    return CallWriterEntry(kRkProductRelationshipWriter, this, argument);
}

bool RkProductRelationship::IsOfType(std::uint32_t type) const {
    return type == kRkProductRelationshipType || RkStep::IsOfType(type);
}

void RkProductRelationship::SetBehaviourFlag(bool on) noexcept {
    flags = on ? static_cast<std::uint8_t>(flags | kBehaviourBit) : static_cast<std::uint8_t>(flags & ~kBehaviourBit);
}

void RkProductRelationship::SortItems() {
    items.Sort();
    linkedItems.Sort();
}
