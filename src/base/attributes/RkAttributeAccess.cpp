#include "base/attributes/RkAttributeAccess.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgCountedPtr.h"

std::uint32_t SetPointerAttribute(RkgObjectWithAdditionalData* object, std::uint32_t key, RkgCountedObject* pointer) {
    if (object == nullptr) {
        return 0;
    }
    // The new entry takes its reference before the old one is removed: the
    // pointer may be kept alive by that old entry alone.
    RkPointerAttribute* const entry = new RkPointerAttribute(key, pointer, 1, 0);
    object->RemoveAdditionalData(key);
    object->AddAdditionalData(entry);
    return 0;
}

RkgCountedObject* GetPointerAttribute(const RkgObjectWithAdditionalData* object, std::uint32_t key) {
    if (object == nullptr) {
        return nullptr;
    }
    // Looked at in place: the conversion asks this of every item several
    // times, and a counted copy would write to each entry it reads.
    const std::int32_t index = object->FindAdditionalData(key);
    if (index < 0) {
        return nullptr;
    }
    const RkgAdditionalData* entry = object->GetAdditionalDataList()->data[index].GetPointer();
    if (entry == nullptr || !entry->IsOfType(kRkPointerAttributeType)) {
        return nullptr;
    }
    return static_cast<const RkPointerAttribute*>(entry)->GetValue();
}

void RemovePointerAttribute(RkgObjectWithAdditionalData* object, std::uint32_t key) {
    if (object != nullptr) {
        object->RemoveAdditionalData(key);
    }
}

std::uint32_t SetPointerAttribute10000(RkgObjectWithAdditionalData* object, RkgCountedObject* pointer) {
    return SetPointerAttribute(object, kRkWorkObjectKey, pointer);
}

RkgCountedObject* GetPointerAttribute10000(const RkgObjectWithAdditionalData* object) {
    return GetPointerAttribute(object, kRkWorkObjectKey);
}

void RemovePointerAttribute10000(RkgObjectWithAdditionalData* object) {
    RemovePointerAttribute(object, kRkWorkObjectKey);
}

std::uint32_t SetPointerAttribute10001(RkgObjectWithAdditionalData* object, RkgCountedObject* pointer) {
    // The compressed code reads an entry under this key as the item's coded
    // geometry: an entry holding nothing would stand for geometry that is not
    // there, so null only takes the entry away.
    if (pointer == nullptr) {
        RemovePointerAttribute10001(object);
        return 0;
    }
    return SetPointerAttribute(object, kRkCompressedGeometryKey, pointer);
}

RkgCountedObject* GetPointerAttribute10001(const RkgObjectWithAdditionalData* object) {
    return GetPointerAttribute(object, kRkCompressedGeometryKey);
}

void RemovePointerAttribute10001(RkgObjectWithAdditionalData* object) {
    RemovePointerAttribute(object, kRkCompressedGeometryKey);
}
