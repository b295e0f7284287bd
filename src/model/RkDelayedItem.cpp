/*
 * Constructs and assigns the records of delayed items. Each constructor allocates a result array
 * of its own; assignment drops that array and shares the other record's, so the elements of a
 * grown array still refer to the same results.
 */
#include "model/RkDelayedItem.h"

RkDelayedItem::RkDelayedItem() : Results(new RkArrayOfTessData) {}

RkDelayedItem::RkDelayedItem(RkBrepData* item, std::uint32_t value, std::uint32_t topoContextIndex,
                             std::uint32_t bodyIndex, double itemScale, double unitScale)
    : Item(item),
      Results(new RkArrayOfTessData),
      Value(value),
      TopoContextIndex(topoContextIndex),
      BodyIndex(bodyIndex),
      ItemScale(itemScale),
      UnitScale(unitScale) {}

RkDelayedItem& RkDelayedItem::operator=(const RkDelayedItem& other) {
    if (&other == this) {
        return *this;
    }
    // The item pointer is copied plain, so the new record does not keep the item alive either.
    Item = other.Item;
    Results = other.Results;
    Value = other.Value;
    TopoContextIndex = other.TopoContextIndex;
    BodyIndex = other.BodyIndex;
    ItemScale = other.ItemScale;
    UnitScale = other.UnitScale;
    CachedBytes = other.CachedBytes;
    return *this;
}

RkDelayedItem::~RkDelayedItem() = default;
