#include "base/RkPRCAllBase.h"

#include "base/RkAdditionalDataKeys.h"
#include "base/RkArrayOfModellerAttributes.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"
#include "rkgeom/RkStrongAssertFailed.h"

namespace {

// What to do with a null father or a null linked item in the record.
enum class NullEntries { Raise, Skip };

// Returns false when a null entry ends the walk (Skip) and raises for Raise.
bool AcceptsEntry(bool isNull, NullEntries nullEntries) {
    if (!isNull) {
        return true;
    }
    if (nullEntries == NullEntries::Raise) {
        RaiseStrongAssert();
    }
    return false;
}

// Looks at each father's linked items. Clearing the links that target this
// object waits for the linked-item class, which no father can yet return with
// a target; the null checks already hold. The destructor passes Skip, because
// a destructor never throws.
void CheckFathersLinks(const RkArrayOfCyclicReferenceFathers& record, NullEntries nullEntries) {
    for (std::uint32_t i = 0; i < record.GetCount(); ++i) {
        RkPRCAllBase* const father = record.GetFather(i);
        if (!AcceptsEntry(father == nullptr, nullEntries)) {
            continue;
        }
        std::uint32_t count = 0;
        const RkgCountedPtr<RkMarkupLinkedItem>* const items = father->GetLinkedItems(count);
        for (std::uint32_t j = 0; items != nullptr && j < count; ++j) {
            AcceptsEntry(items[j].IsNull(), nullEntries);
        }
    }
}

void DetachFromFathers(RkPRCAllBase& object, NullEntries nullEntries) {
    if (object.GetAdditionalDataList() == nullptr) {
        return;
    }
    const std::int32_t index = object.FindAdditionalData(kRkCyclicReferenceFathersKey);
    if (index < 0) {
        return;
    }
    const RkArrayOfCyclicReferenceFathers* const record = CyclicReferenceFathers(&object);
    if (record == nullptr) {
        return;
    }
    CheckFathersLinks(*record, nullEntries);
    object.RemoveAdditionalDataAt(static_cast<std::uint32_t>(index));
    if (object.GetAdditionalDataList()->size == 0) {
        object.SetAdditionalDataList(nullptr);
    }
}

}  // namespace

RkPRCAllBase& RkPRCAllBase::operator=(const RkPRCAllBase& other) {
    if (this == &other) {
        return *this;
    }
    RemoveCyclicReferenceFathers();
    RkMemoryManageableObject::operator=(other);
    return *this;
}

RkPRCAllBase::~RkPRCAllBase() { DetachFromFathers(*this, NullEntries::Skip); }

RkgCountedPtr<RkMarkupLinkedItem>* RkPRCAllBase::GetLinkedItems(std::uint32_t& count) {
    count = 0;
    return nullptr;
}

RkArrayOfModellerAttributes* RkPRCAllBase::GetModellerAttributes() {
    return palvex::detail::ModellerAttributesOf(*this);
}

RkArrayOfModellerAttributes* RkPRCAllBase::GetModellerAttributes() const {
    return palvex::detail::ModellerAttributesOf(*this);
}

bool RkPRCAllBase::HasModellerAttributes() { return GetModellerAttributes() != nullptr; }

void RkPRCAllBase::WritePRC(RkSerialization&) {}

std::uint32_t RkPRCAllBase::PrepareWritePRC(RkSerializationWriteContext&) { return 0; }

std::uint32_t RkPRCAllBase::ReadPRC(RkDeserialization&) { return 0; }

void RkPRCAllBase::PrepareSerialize(RkSerializationWriteContext&) {}

void RkPRCAllBase::RemoveCyclicReferenceFathers() { DetachFromFathers(*this, NullEntries::Raise); }
