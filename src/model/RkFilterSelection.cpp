// The membership tests of a filter's criteria, its equality and the entity
// criterion's addition. The filter never evaluates a model itself: readers and
// hosts ask these questions value by value.

#include "visual/RkFilter.h"

#include "base/RkTypeIds.h"

namespace {

// Inclusive flags and modes are bytes used as booleans.
bool AsFlag(std::uint8_t value) { return value != 0; }

// Linear search by equality; an empty list contains nothing.
template <class T, class V>
bool Contains(const RkgArray<T>& values, V value) {
    for (std::uint32_t i = 0; i < values.size; ++i) {
        if (values.data[i] == value) {
            return true;
        }
    }
    return false;
}

// A listed value is selected when mode and inclusive flag agree, an unlisted one when they differ.
// With inclusive 1 and mode 1, listed values pass and the others fail; changing either one to 0
// reverses both answers, and changing both restores them. Going through AsFlag makes 2 and 1 count
// as the same setting.
bool Select(bool found, std::uint8_t inclusive, std::uint8_t mode) {
    return found ? AsFlag(mode) == AsFlag(inclusive) : AsFlag(mode) != AsFlag(inclusive);
}

// Follows from Select: in an empty list nothing is found, so every value passes exactly when the
// two flags differ. A list with entries can never select everything, as listed and unlisted values
// get opposite answers.
bool SelectsEvery(std::uint32_t size, std::uint8_t inclusive, std::uint8_t mode) {
    return size == 0 && AsFlag(inclusive) != AsFlag(mode);
}

// Entities match by address, not by content. Empty references are skipped.
bool ListsEntity(const RkEntityFilterItem& item, const RkPRCAllBase* entity) {
    for (std::uint32_t i = 0; i < item.entities.size; ++i) {
        const RkStepEntityReference* const reference = item.entities.data[i].GetPointer();
        if (reference != nullptr && reference->GetReferencedEntity() == entity) {
            return true;
        }
    }
    return false;
}

// Order does not matter: {3, 5} matches {5, 3}. The equal sizes let a search in one direction
// suffice as long as no value is repeated within a list.
template <class T>
bool SameValues(const RkFilterItem& item, const RkgArray<T>& values, const RkFilterItem& otherItem,
                const RkgArray<T>& otherValues) {
    if (AsFlag(item.inclusive) != AsFlag(otherItem.inclusive) || values.size != otherValues.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < values.size; ++i) {
        if (!Contains(otherValues, values.data[i])) {
            return false;
        }
    }
    return true;
}

bool SameEntities(const RkFilter& filter, const RkFilter& other) {
    const RkEntityFilterItem& item = filter.entityItem;
    if (AsFlag(item.inclusive) != AsFlag(other.entityItem.inclusive) ||
        item.entities.size != other.entityItem.entities.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < item.entities.size; ++i) {
        const RkStepEntityReference* const reference = item.entities.data[i].GetPointer();
        const RkgCountedPtr<RkPRCAllBase> entity(reference != nullptr ? reference->GetReferencedEntity() : nullptr);
        // The flags were found equal above, so passing this item's flag as the mode makes Select
        // answer true just for listed entities. The call is thus a plain membership test, even
        // when both criteria are exclusive (0 against 0).
        if (!other.IsEntitySelected(&entity, item.inclusive)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool RkFilter::IsColorSelected(std::uint32_t color, std::uint8_t mode) const {
    return Select(Contains(colorItem.colors, color), colorItem.inclusive, mode);
}

bool RkFilter::IsLayerSelected(std::uint16_t layer, std::uint8_t mode) const {
    return Select(Contains(layerItem.layers, layer), layerItem.inclusive, mode);
}

bool RkFilter::IsTypeSelected(std::uint32_t type, std::uint8_t mode) const {
    return Select(Contains(typeItem.types, type), typeItem.inclusive, mode);
}

bool RkFilter::IsEntitySelected(const RkgCountedPtr<RkPRCAllBase>* entity, std::uint8_t mode) const {
    // A null argument and an empty counted pointer are treated alike: both are looked up as a null
    // entity.
    const RkPRCAllBase* const object = entity != nullptr ? entity->GetPointer() : nullptr;
    return Select(ListsEntity(entityItem, object), entityItem.inclusive, mode);
}

bool RkFilter::IsValueSelected(std::uint64_t /*value*/, std::uint8_t /*mode*/) const { return false; }

bool RkFilter::SelectsEveryColor(std::uint8_t mode) const {
    return SelectsEvery(colorItem.colors.size, colorItem.inclusive, mode);
}

bool RkFilter::SelectsEveryLayer(std::uint8_t mode) const {
    return SelectsEvery(layerItem.layers.size, layerItem.inclusive, mode);
}

bool RkFilter::SelectsEveryType(std::uint8_t mode) const {
    return SelectsEvery(typeItem.types.size, typeItem.inclusive, mode);
}

bool RkFilter::SelectsEveryEntity(std::uint8_t mode) const {
    return SelectsEvery(entityItem.entities.size, entityItem.inclusive, mode);
}

bool RkFilter::IsEqual(const RkFilter& other) const {
    if (&other == this) {
        return true;
    }
    // The casts pick the base class comparison, so the inherited content is compared here and the
    // filter's own criteria below. A difference in either makes the filters unequal.
    if (static_cast<const RkPRCBase&>(*this) != static_cast<const RkPRCBase&>(other)) {
        return false;
    }
    return SameValues(colorItem, colorItem.colors, other.colorItem, other.colorItem.colors) &&
           SameValues(layerItem, layerItem.layers, other.layerItem, other.layerItem.layers) &&
           SameValues(typeItem, typeItem.types, other.typeItem, other.typeItem.types) && SameEntities(*this, other);
}

// IsOfType also accepts derived kinds, so a geometric set passes as a representation item. Null is
// refused before the type test, which needs an object.
bool RkFilter::IsAcceptedFilterEntity(const RkPRCAllBase* entity) {
    static constexpr std::uint32_t kAccepted[] = {kRkRepresentationItemType, kRkProductDefinitionType,
                                                  kRkProductRelationshipType, kRkProductOccurenceType};
    if (entity == nullptr) {
        return false;
    }
    for (const std::uint32_t type : kAccepted) {
        if (entity->IsOfType(type)) {
            return true;
        }
    }
    return false;
}

// A null entity is a state callers can hold (an empty counted pointer), so it
// is refused like any entity the criterion cannot name.
std::uint32_t RkFilter::AddEntity(const RkgCountedPtr<RkPRCAllBase>* entity) {
    RkPRCAllBase* const object = entity != nullptr ? entity->GetPointer() : nullptr;
    // A refused entity leaves the criterion unchanged, and the caller can tell only by this return
    // value.
    if (!IsAcceptedFilterEntity(object)) {
        return 0xFFFFFFFF;
    }
    // An entity already listed counts as success and is not added again. This keeps the entries
    // unique, which the size comparison in SameEntities relies on.
    if (ListsEntity(entityItem, object)) {
        return 0;
    }
    entityItem.entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(object)));
    return 0;
}
