/*
 * Records on an object which fathers refer to it, as a counted list attached through the object's
 * additional data. Adding creates the list on first use, and removing the last father detaches it
 * again, so the presence of a record tells that fathers exist. Two further queries test an
 * object's type against a fixed set of kinds and search one object's linked items for another
 * object.
 */
#include "base/RkCyclicReferenceFathers.h"

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkCountedArrayRemoval.h"
#include "base/hooks/RkLinkedItemAccess.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"

namespace {

// Answer of the removal when the object carries no record, as distinct from 0.
constexpr std::uint32_t kNoRecord = 0xFFFFFFFF;

RkArrayOfCyclicReferenceFathers* RecordOf(const RkgAdditionalData* entry) {
    if (entry == nullptr || !entry->IsOfType(kRkPointerAttributeType)) {
        return nullptr;
    }
    // Only this file stores anything under key 10200, and always this class.
    return static_cast<RkArrayOfCyclicReferenceFathers*>(static_cast<const RkPointerAttribute*>(entry)->GetValue());
}

}  // namespace

RkArrayOfCyclicReferenceFathers::~RkArrayOfCyclicReferenceFathers() = default;

std::int32_t RkArrayOfCyclicReferenceFathers::IndexOf(const RkPRCAllBase* father) const noexcept {
    for (std::uint32_t i = 0; i < fathers.size; ++i) {
        if (fathers.data[i].GetPointer() == father) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// The two arrays run in parallel, one count per father. Adding A twice and B once gives fathers A,
// B with counts 2, 1.
void RkArrayOfCyclicReferenceFathers::Add(RkgCountedPtr<RkPRCAllBase> father) {
    const std::int32_t index = IndexOf(father.GetPointer());
    if (index >= 0) {
        ++useCounts[index];
        return;
    }
    fathers.Append(father);
    useCounts.Append(1);
}

bool RkArrayOfCyclicReferenceFathers::Remove(const RkPRCAllBase* father) {
    const std::int32_t index = IndexOf(father);
    // The index test must come first, so that the decrement is not applied at -1. With a count of
    // 2, the first call only lowers it and answers false; the second removes the father and
    // answers true.
    if (index < 0 || --useCounts[index] != 0) {
        return false;
    }
    // Both arrays lose the same index, or later counts would belong to the wrong fathers.
    palvex::detail::RemoveCountedPtrAt(fathers, static_cast<std::uint32_t>(index));
    useCounts.RemoveAt(static_cast<std::uint32_t>(index));
    return true;
}

RkArrayOfCyclicReferenceFathers* CyclicReferenceFathers(RkgObjectWithAdditionalData* object) {
    // The caller gets a borrowed pointer, to be used only while the entry stays attached to the
    // object.
    return RecordOf(object->GetAdditionalData(kRkCyclicReferenceFathersKey).GetPointer());
}

const RkArrayOfCyclicReferenceFathers* CyclicReferenceFathers(const RkgObjectWithAdditionalData* object) {
    return RecordOf(object->GetAdditionalData(kRkCyclicReferenceFathersKey).GetPointer());
}

bool HasCyclicReferenceFathers(const RkgObjectWithAdditionalData* object) {
    return CyclicReferenceFathers(object) != nullptr;
}

std::uint32_t AddCyclicReferenceFather(RkgObjectWithAdditionalData* object, RkPRCAllBase* father) {
    const RkgCountedPtr<RkgAdditionalData> entry = object->GetAdditionalData(kRkCyclicReferenceFathersKey);
    RkgAdditionalData* const holder = entry.GetPointer();
    RkArrayOfCyclicReferenceFathers* record = RecordOf(holder);
    if (record == nullptr) {
        record = new RkArrayOfCyclicReferenceFathers();
        // A pointer attribute without a record is filled in place, which avoids a second entry
        // under the same key.
        if (holder != nullptr && holder->IsOfType(kRkPointerAttributeType)) {
            static_cast<RkPointerAttribute*>(holder)->SetValue(record);
        } else {
            object->AddAdditionalData(new RkPointerAttribute(kRkCyclicReferenceFathersKey, record, 0, 0));
        }
    }
    // The list stores a counted pointer, so a recorded father is kept alive until its last use is
    // removed.
    record->Add(RkgCountedPtr<RkPRCAllBase>(father));
    return 0;
}

std::uint32_t RemoveCyclicReferenceFather(RkgObjectWithAdditionalData* object, const RkPRCAllBase* father) {
    // The index is looked up rather than the entry alone, because detaching the record below needs
    // its place in the list.
    const std::int32_t index = object->FindAdditionalData(kRkCyclicReferenceFathersKey);
    if (index < 0) {
        return kNoRecord;
    }
    RkArrayOfCyclicReferenceFathers* const record =
        RecordOf((*object->GetAdditionalDataList())[index].GetPointer());
    if (record == nullptr) {
        return kNoRecord;
    }
    // The result is not read: a father that was not recorded changes nothing, and the call still
    // answers 0.
    record->Remove(father);
    if (record->GetCount() != 0) {
        return 0;
    }
    object->RemoveAdditionalDataAt(static_cast<std::uint32_t>(index));
    // An emptied list is taken off the object as well, so that no empty container stays behind.
    if (object->GetAdditionalDataList()->size == 0) {
        object->SetAdditionalDataList(nullptr);
    }
    return 0;
}

bool IsCyclicReferenceFatherHolder(const RkgCountedObjectWithType* object) {
    constexpr std::uint32_t kHolderKinds[] = {
        kRkProductRelationshipType, kRkRepresentationItemType, kRkTopoItemType,   kRkMarkupType,
        kRkMarkupLeaderType,        kRkReferenceOnTopoItemType, kRkProductOccurenceType, kRkPartDefinitionType,
    };
    for (const std::uint32_t kind : kHolderKinds) {
        if (object->IsOfType(kind)) {
            return true;
        }
    }
    return false;
}

bool IsLinkedFrom(const RkPRCAllBase* object, RkPRCAllBase* other) {
    if (other == nullptr) {
        return false;
    }
    std::uint32_t count = 0;
    const RkgCountedPtr<RkMarkupLinkedItem>* const items = other->GetLinkedItems(count);
    const palvex::detail::LinkedItemAccess& access = palvex::detail::LinkedItems();
    for (std::uint32_t i = 0; items != nullptr && i < count; ++i) {
        // Empty entries are skipped and targets are compared by address; the first match ends the
        // search.
        if (!items[i].IsNull() && access.target(*items[i].GetPointer()) == object) {
            return true;
        }
    }
    return false;
}
