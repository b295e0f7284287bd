/*
 * Keeps a sub-file record on an object by hanging a heap copy of it, wrapped in a pointer
 * attribute, on the object's additional data list. Attaching, reading and removing search that
 * list for the first entry that has both the shared key and the pointer-attribute type. A null
 * object or an absent list counts as nothing found, so callers need no check of their own.
 */
#include "streaming/RkSerializationSubFileInformation.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"

namespace {

// The pointer entry under the key; visit marks may share the key.
RkPointerAttribute* InformationEntry(const RkgObjectWithAdditionalData* object) {
    const RkgAdditionalDataList* list = object != nullptr ? object->GetAdditionalDataList() : nullptr;
    for (std::uint32_t i = 0; list != nullptr && i < list->size; ++i) {
        RkgAdditionalData* entry = list->data[i].GetPointer();
        // The type test must come before the cast: an entry of another type under this key is
        // passed over.
        if (entry != nullptr && entry->GetKey() == kRkVisitMarkKey && entry->IsOfType(kRkPointerAttributeType)) {
            return static_cast<RkPointerAttribute*>(entry);
        }
    }
    return nullptr;
}

}  // namespace

RkSerializationSubFileInformation::~RkSerializationSubFileInformation() = default;

void AttachSubFileInformation(RkgObjectWithAdditionalData* object,
                              const RkSerializationSubFileInformation& information) {
    if (object == nullptr) {
        return;
    }
    auto* copy = new RkSerializationSubFileInformation(information);
    // Reusing the entry found keeps a second one from building up, which RemoveSubFileInformation
    // would leave behind since it stops at the first match.
    if (RkPointerAttribute* entry = InformationEntry(object)) {
        entry->SetValue(copy);
        return;
    }
    object->AddAdditionalData(new RkPointerAttribute(kRkVisitMarkKey, copy, 1, 0));
}

RkSerializationSubFileInformation* GetSubFileInformation(const RkgObjectWithAdditionalData* object) {
    const RkPointerAttribute* entry = InformationEntry(object);
    // The caller gets the attached record itself, so changes made through the pointer stay on the
    // object.
    return entry != nullptr ? static_cast<RkSerializationSubFileInformation*>(entry->GetValue()) : nullptr;
}

void RemoveSubFileInformation(RkgObjectWithAdditionalData* object) {
    const RkgAdditionalDataList* list = object != nullptr ? object->GetAdditionalDataList() : nullptr;
    for (std::uint32_t i = 0; list != nullptr && i < list->size; ++i) {
        const RkgAdditionalData* entry = list->data[i].GetPointer();
        if (entry != nullptr && entry->GetKey() == kRkVisitMarkKey && entry->IsOfType(kRkPointerAttributeType)) {
            object->RemoveAdditionalDataAt(i);
            return;
        }
    }
}
