/*
 * Builds and tears down the link to a son definition, and passes the sorting of its two link lists
 * on to the lists themselves.
 */
#include "model/RkProductRelationship.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

RkProductRelationship::RkProductRelationship(const RkgCountedPtr<RkStep>& definition,
                                             RkCartesianTransformation3d* newPlacement, RkFilter* newFilter)
    : relatedDefinition(definition), placement(newPlacement), filter(newFilter) {}

RkProductRelationship::~RkProductRelationship() {
    // As the first member declared, the definition would otherwise be released last.
    relatedDefinition.Release();
    // The rest goes in reverse member order: markup links, items, filter, placement.
}

RKG_DEFINE_KIND(RkProductRelationship, kRkProductRelationshipType)

std::uint32_t RkProductRelationship::Write(void* argument) {
    return CallWriterEntry(kRkProductRelationshipWriter, this, argument);
}

void RkProductRelationship::SetBehaviourFlag(bool on) noexcept {
    // Only bit 0 changes: 0x06 turned on gives 0x07, and off again 0x06.
    flags = on ? static_cast<std::uint8_t>(flags | kBehaviourBit) : static_cast<std::uint8_t>(flags & ~kBehaviourBit);
}

void RkProductRelationship::SortItems() {
    // Sorts even a list that is not marked.
    items.Sort();
    linkedItems.Sort();
}
