#include "legacy/RkImportedSolid.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint32_t kRkCsgPrimitiveType = 1000103;

RkPointerAttribute* OldLinksAttribute(const RkgObjectWithAdditionalData& object) {
    const RkgCountedPtr<RkgAdditionalData> entry = object.GetAdditionalData(kRkAttachedObjectKey);
    if (entry.IsNull() || !entry->IsOfType(kRkPointerAttributeType)) {
        return nullptr;
    }
    return static_cast<RkPointerAttribute*>(entry.GetPointer());
}

}  // namespace

std::uint32_t RkImportedSolid::GetType() const { return kRkImportedSolidType; }

bool RkImportedSolid::IsOfType(std::uint32_t type) const {
    return type == kRkImportedSolidType || type == kRkCsgPrimitiveType || RkCsgSelect::IsOfType(type);
}

RkProductOccurence* RkImportedSolid::ImportedOccurrence() const noexcept { return importedOccurrence.GetPointer(); }

RkgCountedPtr<RkgCountedObject> OldMarkupLinkedItems(const RkgObjectWithAdditionalData& object) {
    const RkPointerAttribute* attribute = OldLinksAttribute(object);
    return RkgCountedPtr<RkgCountedObject>(attribute != nullptr ? attribute->GetValue() : nullptr);
}

void SetOldMarkupLinkedItems(RkgObjectWithAdditionalData& object, RkgCountedObject* target) {
    if (RkPointerAttribute* attribute = OldLinksAttribute(object)) {
        attribute->SetValue(target);
        return;
    }
    object.AddAdditionalData(new RkPointerAttribute(kRkAttachedObjectKey, target, 1, 0));
}

void RemoveOldMarkupLinkedItems(RkgObjectWithAdditionalData& object) {
    object.RemoveAdditionalData(kRkAttachedObjectKey);
}

std::uint32_t RkImportedSolid::Write(void* argument) { return CallWriterEntry(kRkImportedSolidWriter, this, argument); }
